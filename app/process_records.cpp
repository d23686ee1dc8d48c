#include "app/process_records.h"

CpuUsageSampler CpuUsage;
ShaderProgram MainProgram;
ShaderProgram SceneProgram;
ShaderProgram PlainProgram;
