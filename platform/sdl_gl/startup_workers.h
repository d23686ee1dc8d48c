#pragma once
// The threads that start-up runs beside the main one, for the backend's services that fork:
// SDL shows a message box from a child process, and a child starts with whatever locks the
// parent's other threads held at the fork (the sanitizers' allocator among them) locked for
// ever. A box therefore waits for these threads first.

// Waits until the font faces prepared ahead are done (font_wrapper.cpp).
void WaitForFontPreparation();
// Waits for the shader files compiled ahead, at most as long as a compilation may take
// (shader_compiler.cpp).
void WaitForShaderPrecompile();
