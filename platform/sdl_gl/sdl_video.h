#pragma once
// What the SDL backend's services share among themselves; never included outside platform/.
#include "platform/window.h"

#include <SDL.h>

// Sets the hints every SDL start of this process uses.
void ApplySdlHints();
// Starts SDL's video subsystem once, for the rest of the process; false when it cannot start.
// A display named by the environment that SDL cannot reach at first is asked again for about
// two seconds before SDL's fallback (a driver that draws nowhere) is kept.
bool EnsureSdlVideo();
// True when SDL's video runs on a display a user sees (not a driver that draws nowhere).
bool SdlReachesADisplay();
// True when the video driver SDL runs draws on a display (it falls back to offscreen or dummy
// drivers when none can be reached).
bool SdlDriverDrawsOnADisplay();
SDL_Window* SdlWindowOf(WindowHandle window);
// True when making the window's OpenGL met an X error (a driver that refuses its contexts).
bool SdlWindowGlRefused(WindowHandle window);
// The window created last, or null.
WindowHandle LatestPlatformWindow();
// Asks the window manager for the frame's decorations (a captioned frame gets a caption and a
// close box only, a pop-up none) and for no minimise, maximise or sizing at the given size.
void ApplyFrameHints(SDL_Window* window, WindowFrame frame, int width, int height);
// True when SDL's video runs on a Wayland compositor.
bool SdlVideoIsWayland();
// On Wayland, before the window is shown: a window made with SDL_WINDOW_ALLOW_HIGHDPI at the
// given size in device pixels is given its size in the output's logical units, so that it is
// that many device pixels on a scaled output, drawn one to one. Elsewhere nothing changes.
void SizeWindowInDevicePixels(SDL_Window* window, int width, int height);
// Elsewhere than on X11 (Wayland), once the window is shown: the compositor is asked for no
// other size than the window's.
void KeepWindowSize(SDL_Window* window);

// True when the window system shows the window's pixels at full opacity whatever alpha its
// framebuffer holds (an X visual without alpha).
bool WindowShownOpaque(SDL_Window* window);

// From the first window on, SIGINT, SIGTERM and SIGHUP ask the latest window to close at the
// next drain. A message box gives them back their usual action, since no drain comes while it
// is shown: the program ends at once, and its box with it.
void LeaveCloseSignalsToTheSystem();

// Implemented by the raw-input service: turns an input event into a WindowMessageInput
// message for the window that receives input. False when the event carries no input report.
bool TranslateSdlInputEvent(const SDL_Event& event, WindowMessage* message);
// Once a drain, after the pump: the pointer's own motion since the last drain as one mouse
// report, while the cursor is confined and a reader runs (see pointer_motion.h); false when
// there is none.
bool TakePointerMotionMessage(WindowMessage* message);
// Messages that one event made beyond the first (AltGr's left Ctrl), one per call, in order;
// false when there is none. Taken before the next event.
bool TakePendingSdlInputMessage(WindowMessage* message);
