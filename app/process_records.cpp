#include "app/process_records.h"

CpuUsageSampler CpuUsage;
std::vector<PhysicsBody*> PhysicsBodies;
ShaderProgram MainProgram;
ShaderProgram SceneProgram;
ShaderProgram PlainProgram;
InputTablesLifetime InputTables;
ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount] = {
    ControllerSlotLifetime(ControllerSlots[0]), ControllerSlotLifetime(ControllerSlots[1]),
    ControllerSlotLifetime(ControllerSlots[2]), ControllerSlotLifetime(ControllerSlots[3])};
