/*
 * The single context record, null until the device stage fills it.
 */
#include "graphics/graphics_context.h"

GraphicsContextRecord GraphicsContext;
