#include "platform/sdl_gl/x11_backlog.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <iterator>

#include "platform/sdl_gl/x11_raw_motion.h"

namespace {
// Waiting events above which they are thinned. A frame rarely sees more than a handful.
constexpr int BacklogLimit = 1024;
constexpr int KeyCount = 256;

struct X11Backlog {
    Display* pumping = nullptr; // the connection being pumped; null outside a pump
    bool watching = false;
    int gone = 0; // events waiting when the last pass ended, or fewer once SDL took some
};

X11Backlog Backlog;

// What one pass remembers of the events it has gone through so far. The pointers are into
// Xlib's queue, which nothing changes while the pass runs.
struct ThinningPass {
    int opcode = 0;                 // XInput's, while the raw motion is read apart; 0 otherwise
    XEvent* position = nullptr;     // the last pointer position, while no other input came after it
    XEvent* release[KeyCount] = {}; // per key code, its last release, while no press came after
};

ThinningPass Pass;

// Makes a waiting event one SDL passes over: a client message for no window.
void MakeVoid(Display* display, XEvent* event) {
    if (event->type == GenericEvent && event->xcookie.data != nullptr) {
        // A waiting XInput2 event holds its data until it is taken; it will not be.
        XFree(event->xcookie.data);
    }
    XClientMessageEvent nothing{};
    nothing.type = ClientMessage;
    nothing.serial = event->xany.serial;
    nothing.display = display;
    nothing.window = None;
    nothing.format = 32;
    event->xclient = nothing;
}

bool IsPosition(const XEvent& event, int opcode) {
    return event.type == MotionNotify ||
           (event.type == GenericEvent && opcode != 0 && event.xcookie.extension == opcode &&
            event.xcookie.evtype == XI_Motion && event.xcookie.data != nullptr);
}

// True when the two positions are of the same pointer in the same window.
bool SamePointer(const XEvent& a, const XEvent& b) {
    if (a.type != b.type) {
        return false;
    }
    if (a.type == MotionNotify) {
        return a.xmotion.window == b.xmotion.window;
    }
    const auto* first = static_cast<const XIDeviceEvent*>(a.xcookie.data);
    const auto* second = static_cast<const XIDeviceEvent*>(b.xcookie.data);
    return first->event == second->event && first->deviceid == second->deviceid;
}

// XCheckIfEvent's test, which it runs on each waiting event where it waits, in order; it
// matches none, so none is taken.
Bool ThinWaitingEvent(Display* display, XEvent* event, XPointer) {
    const int opcode = Pass.opcode;
    if (event->type == GenericEvent && opcode != 0 && event->xcookie.extension == opcode &&
        event->xcookie.evtype == XI_RawMotion) {
        MakeVoid(display, event);
        return False;
    }
    if (IsPosition(*event, opcode)) {
        if (Pass.position != nullptr && SamePointer(*Pass.position, *event)) {
            MakeVoid(display, Pass.position);
        }
        Pass.position = event;
        return False;
    }
    switch (event->type) {
    case KeyPress: {
        XEvent*& release = Pass.release[event->xkey.keycode % KeyCount];
        // The same test as SDL's, on the key's time in milliseconds.
        if (release != nullptr && event->xkey.time - release->xkey.time < 2) {
            MakeVoid(display, release);
        }
        release = nullptr;
        Pass.position = nullptr;
        break;
    }
    case KeyRelease:
        Pass.release[event->xkey.keycode % KeyCount] = event;
        Pass.position = nullptr;
        break;
    case ButtonPress:
    case ButtonRelease:
        Pass.position = nullptr;
        break;
    default:
        // Other events (also the ones made void) do not end a run of positions.
        break;
    }
    return False;
}

void Thin(Display* display) {
    const int waiting = XEventsQueued(display, QueuedAlready);
    Backlog.gone = std::min(Backlog.gone, waiting);
    // The events stay where they wait, so a pass goes through those of the last one again:
    // it runs once the waiting events have doubled, which keeps the passes' work in proportion
    // to the events.
    if (waiting <= BacklogLimit || waiting <= 2 * Backlog.gone) {
        return;
    }
    Pass.opcode = X11XInputOpcode();
    Pass.position = nullptr;
    std::fill(std::begin(Pass.release), std::end(Pass.release), nullptr);
    XEvent unused;
    XCheckIfEvent(display, &unused, ThinWaitingEvent, nullptr);
    Backlog.gone = XEventsQueued(display, QueuedAlready);
}

// Runs for every event SDL queues, so also inside the pump, after each X event it handled.
int ThinDuringPump(void*, SDL_Event*) {
    if (Backlog.pumping != nullptr) {
        Thin(Backlog.pumping);
    }
    return 0;
}

Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}
} // namespace

void PumpSdlEventsBounded(SDL_Window* window) {
    Display* display = X11DisplayOf(window);
    if (display != nullptr) {
        if (!Backlog.watching) {
            SDL_AddEventWatch(ThinDuringPump, nullptr);
            Backlog.watching = true;
        }
        XEventsQueued(display, QueuedAfterReading);
        Thin(display);
        Backlog.pumping = display;
    }
    SDL_PumpEvents();
    Backlog.pumping = nullptr;
}
