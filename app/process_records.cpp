/*
 * Defines the input tables and the four controller slot records, each slot record built over its
 * ControllerSlots entry.
 */
#include "app/process_records.h"

InputTablesLifetime InputTables;
ControllerSlotLifetime ControllerSlotTables[GamepadSlotCount] = {
    ControllerSlotLifetime(ControllerSlots[0]), ControllerSlotLifetime(ControllerSlots[1]),
    ControllerSlotLifetime(ControllerSlots[2]), ControllerSlotLifetime(ControllerSlots[3])};
