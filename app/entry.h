#pragma once
// The process entry: start-up sequence, frame loop and shutdown.
#include "platform/window.h"

// Runs Velmora; the command line is ignored. Returns the exit code.
int WinMain(InstanceHandle instance, InstanceHandle previousInstance, const char* commandLine,
            int showCommand);
