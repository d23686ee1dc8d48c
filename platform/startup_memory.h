#pragma once
// Memory that only starting the program needed.

// Hands back what start-up alone used, once it is over: freed heap pages, and the code of the
// libraries that only start-up calls (the shader compiler, the font lookup and rasteriser).
// Nothing changes for the program: a page it touches again comes back on that touch.
void ReleaseStartupMemory();
