#pragma once
// Building the tables of tracked keys and buttons: the mouse and keyboard lists and the
// controller slots, with their labels and codes.
#include <cstdint>

#include "input/input_state.h"

// Builds the mouse and keyboard records and both lists; the action bindings are left without
// code and label until the input stage binds them.
void BuildInputTables();
// Empties both lists.
void DestroyInputTables();
// Builds a controller slot's sixteen records and its list; index is left as it is.
void BuildControllerSlot(ControllerSlot& slot);
// Empties a controller slot's list.
void DestroyControllerSlot(ControllerSlot& slot);
// Sets a record's code and label.
void SetBinding(KeyBinding& record, uint16_t code, const char* label);

// Builds the mouse and keyboard tables on construction and empties them on destruction; one of
// the records built before the entry.
struct InputTablesLifetime {
    InputTablesLifetime() { BuildInputTables(); }
    ~InputTablesLifetime() { DestroyInputTables(); }
    InputTablesLifetime(const InputTablesLifetime&) = delete;
    InputTablesLifetime& operator=(const InputTablesLifetime&) = delete;
};

// The same for one controller slot.
struct ControllerSlotLifetime {
    explicit ControllerSlotLifetime(ControllerSlot& built) : slot(built) {
        BuildControllerSlot(slot);
    }
    ~ControllerSlotLifetime() { DestroyControllerSlot(slot); }
    ControllerSlotLifetime(const ControllerSlotLifetime&) = delete;
    ControllerSlotLifetime& operator=(const ControllerSlotLifetime&) = delete;
    ControllerSlot& slot;
};
