#include "app/process_records.h"

CpuUsageSampler CpuUsage;
std::vector<PhysicsBody*> PhysicsBodies;
