#pragma once
// GL objects that the backend's services share; never included outside platform/.
//
// Input assembly: one vertex array object stands for the input-assembler state. The device
// service creates it with the context and binds it (with the vertex buffer at binding 0 and
// the index buffer) whenever vertex or index buffers are set; the shader service's input
// layouts set its attribute formats. Text drawing may bind objects of its own; callers
// re-bind the vertex buffer and the shader program afterwards.
//
// Orientation: the device sets glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE), so normalised
// y = +1 lands on framebuffer row 0, which holds the top of the picture, and depth runs
// from 0 to 1; clockwise triangles (as seen on the screen) are front faces. Drawing that
// makes its own clip coordinates (the text) asks PictureTopClipY where the top lies.
//
// Programs: the shader service binds its vertex and pixel stages through a program pipeline
// object, with glUseProgram(0) first so that a program left in use by text drawing does not
// take precedence. Constant buffers are bound at uniform-buffer binding 0.
#include <epoxy/gl.h>

// The shared vertex array object; 0 before the device exists.
GLuint SharedVertexArray();

// The normalised y (+1 or -1) that lands on the top row of the picture in the bound draw
// target, from the clip origin and the target's row order: textures hold the top row first,
// the window's framebuffer the bottom row.
float PictureTopClipY();
