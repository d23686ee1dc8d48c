#pragma once
// The optional debug console: the start-up log, a status line rewritten about twenty times
// a second, and the shutdown lines. Nothing is written unless Settings.Debug is set.
#include "platform/status.h"

struct DebugConsoleRecord {
    bool open = false;
    float statusAccumulator = 0.0f; // seconds gathered since the status line was written
};

extern DebugConsoleRecord DebugConsole;

void OpenDebugConsole();
// Writes the text unchanged; 0, or the failed write's status (callers ignore it).
Status LogWrite(const wchar_t* text);
// Writes "ERROR: ", the status in signed decimal, and a line break.
void LogError(Status status);
// Rewrites the status line with the mouse totals once 0.05 s of frame time has gathered.
void WriteStatusLine();
