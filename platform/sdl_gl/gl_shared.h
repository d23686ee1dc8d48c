#pragma once
// GL objects that the backend's services share; never included outside platform/.
//
// Input assembly: one vertex array object stands for the input-assembler state. The device
// service creates it with the context and binds it (with the vertex buffer at binding 0 and
// the index buffer) whenever vertex or index buffers are set; the shader service's input
// layouts set its attribute formats. Text drawing may bind objects of its own; callers
// re-bind the vertex buffer and the shader program afterwards.
//
// Programs: the shader service binds its vertex and pixel stages through a program pipeline
// object, with glUseProgram(0) first so that a program left in use by text drawing does not
// take precedence. Constant buffers are bound at uniform-buffer binding 0.
#include <epoxy/gl.h>

// The shared vertex array object; 0 before the device exists.
GLuint SharedVertexArray();
