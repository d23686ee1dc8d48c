#pragma once
// Memory that only starting the program needed.
#include <cstdint>

// Hands back what start-up alone used, once it is over: freed heap pages, fontconfig's
// configuration, and the code pages of the executable and of the libraries only start-up
// calls (the shader compiler, the font lookup and rasteriser). Nothing changes for the
// program: a page it touches again comes back on that touch.
void ReleaseStartupMemory();

// Drops the resident code and constant pages of the executable or library that holds the
// function at code, for a library whose start-up work is done and whose frame work touches
// few of its pages; those come back from the page cache as they run.
void ReleaseCodePages(uintptr_t code);
