#pragma once
// X errors of the calls that make a window's OpenGL, backend-internal. Xlib's own handler ends
// the process on the first error, so a driver that refuses a context (the server answering
// GLX's CreateContext with BadValue) ended the program with no box. Between the two calls
// below every X error is noted instead.
#include <SDL.h>

void BeginNotingXErrors();
// Waits until the server has answered every request made since BeginNotingXErrors (on the
// window's connection; none is needed elsewhere than on X11), puts the previous handler back
// and tells whether an X error came meanwhile.
bool EndNotingXErrors(SDL_Window* window);
