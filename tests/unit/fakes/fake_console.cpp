/*
 * Appends everything written to FakeConsole.written; opening marks the console opened and fails
 * only when openFails is set.
 */
#include "platform/console.h"
#include "unit/fakes/fakes.h"

FakeConsoleRecord FakeConsole;

bool OpenConsole() {
    FakeConsole.opened = true;
    return !FakeConsole.openFails;
}

Status WriteConsoleText(const wchar_t* text) {
    FakeConsole.written += text;
    return StatusOk;
}

void PlaceConsoleWindow(int32_t, int32_t) {}
