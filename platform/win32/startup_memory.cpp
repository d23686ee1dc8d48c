// Windows pages a program's code in on demand and takes back what a working set does not use
// when memory runs short, so there is nothing to hand back by hand.
#include "platform/startup_memory.h"

void ReleaseStartupMemory() {}

void ReleaseCodePages(uintptr_t) {}
