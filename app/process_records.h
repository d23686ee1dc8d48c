#pragma once
// The records whose constructors build tables before the entry runs, in one translation unit so
// that they are built in this order and destroyed in the reverse order after the entry returns.
// The other process-wide records (CpuUsage, PhysicsBodies, the shader programs, ...) are
// defined beside their headers; their constructors touch nothing but the record itself.
#include "input/input_tables.h"

// The mouse and keyboard tables, then the four controller slots in slot order.
extern InputTablesLifetime InputTables;
extern ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount];
