#pragma once
// A tiny GL program for drawing tests: position through world, view and projection as row
// vectors from the constant buffer at binding 0, pixel colour = vertex colour x tint (in the
// pixel stage, so the tint is read when pixels are made).

// Compiles the program, makes it current and gives the shared vertex array the ColorVertex
// layout. False with the compiler's log on standard error when it fails.
bool UseColorProgram();
