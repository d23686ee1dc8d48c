#include "app/process_records.h"

CpuUsageSampler CpuUsage;
std::vector<PhysicsBody*> PhysicsBodies;
ShaderProgram MainProgram;
ShaderProgram SceneProgram;
ShaderProgram PlainProgram;
