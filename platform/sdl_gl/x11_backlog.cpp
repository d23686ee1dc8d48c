#include "platform/sdl_gl/x11_backlog.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "platform/sdl_gl/x11_raw_motion.h"

namespace {
// Waiting events above which they are held back. A frame rarely sees more than a handful.
constexpr int BacklogLimit = 1024;
// Events SDL is handed at a time while some are held back.
constexpr int BatchSize = 512;
// Events held back at most; beyond, the newest wait in SDL's queue, still in order.
constexpr int HeldCapacity = 131072;
// Set in the marker's x, with no width or height, which no Expose the server sends has.
constexpr int MarkerTag = 0x56454C4D;

struct HeldEvent {
    XEvent event{};
    bool claimed = false; // the event's XInput2 data is held here (it is copied when put back)
};

struct X11Backlog {
    Display* pumping = nullptr; // the connection being pumped; null outside a pump
    bool watching = false;
    ::Window window = None;       // SDL's window, which the marker is addressed to
    bool markerOut = false;       // a marker waits in SDL's queue after the batch handed out
    HeldEvent held[HeldCapacity]; // a ring, oldest first
    int first = 0;
    int count = 0;
    HeldEvent batch[BatchSize + 1]; // the events before the marker while more are held
};

X11Backlog Backlog;

enum class Kind {
    Kept,     // kept in its place
    Position, // a pointer position: the last of a run stands for the run
    Dropped,
};

// SDL passes over pointer positions while the mouse is relative (the raw motion is read apart
// then) and over the releases of the wheel's buttons (4 to 7).
Kind KindOf(const XEvent& event) {
    const int opcode = X11XInputOpcode();
    const bool relative = opcode != 0 && SDL_GetRelativeMouseMode() == SDL_TRUE;
    const Kind position = relative ? Kind::Dropped : Kind::Position;
    if (event.type == MotionNotify) {
        return position;
    }
    if (event.type == ButtonRelease) {
        return event.xbutton.button >= 4 && event.xbutton.button <= 7 ? Kind::Dropped : Kind::Kept;
    }
    if (event.type != GenericEvent || opcode == 0 || event.xcookie.extension != opcode) {
        return Kind::Kept;
    }
    switch (event.xcookie.evtype) {
    case XI_Motion:
        return position;
    case XI_RawMotion:
    case XI_RawButtonPress:
    case XI_RawButtonRelease:
        // SDL makes relative motion of the raw motion, which is read apart, and only notes
        // that the buttons changed from the raw buttons; the core button events carry them.
        return Kind::Dropped;
    default:
        return Kind::Kept;
    }
}

bool IsMarker(const XEvent& event) {
    return event.type == Expose && event.xexpose.window == Backlog.window &&
           event.xexpose.send_event == True && event.xexpose.x == MarkerTag &&
           event.xexpose.width == 0 && event.xexpose.height == 0;
}

XEvent Marker(Display* display) {
    XEvent marker{};
    marker.xexpose.type = Expose;
    marker.xexpose.send_event = True;
    marker.xexpose.display = display;
    marker.xexpose.window = Backlog.window;
    marker.xexpose.x = MarkerTag;
    return marker;
}

// Takes the next waiting event, its XInput2 data claimed: unclaimed, it would be freed when
// the next one is taken.
void Take(Display* display, HeldEvent& slot) {
    XNextEvent(display, &slot.event);
    slot.claimed =
        slot.event.type == GenericEvent && XGetEventData(display, &slot.event.xcookie) == True;
}

void Release(Display* display, HeldEvent& slot) {
    if (slot.claimed) {
        XFreeEventData(display, &slot.event.xcookie);
        slot.claimed = false;
    }
}

void PutBack(Display* display, HeldEvent& slot) {
    XPutBackEvent(display, &slot.event);
    Release(display, slot);
}

HeldEvent& HeldAt(int index) {
    return Backlog.held[(Backlog.first + index) % HeldCapacity];
}

// True when the position replaces the one held last: a position of the same kind for the
// same window.
bool FollowsPosition(const HeldEvent& last, const XEvent& event) {
    const XEvent& before = last.event;
    if (before.type != event.type) {
        return false;
    }
    if (event.type == MotionNotify) {
        return before.xmotion.window == event.xmotion.window;
    }
    if (before.xcookie.extension != event.xcookie.extension ||
        before.xcookie.evtype != event.xcookie.evtype || before.xcookie.data == nullptr ||
        event.xcookie.data == nullptr) {
        return false;
    }
    const auto* a = static_cast<const XIDeviceEvent*>(before.xcookie.data);
    const auto* b = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    return a->event == b->event && a->deviceid == b->deviceid;
}

// Holds back up to count of the waiting events, oldest first, as far as there is room.
void HoldWaiting(Display* display, int count) {
    for (int i = 0; i < count && Backlog.count < HeldCapacity; ++i) {
        HeldEvent& slot = HeldAt(Backlog.count);
        Take(display, slot);
        const Kind kind = KindOf(slot.event);
        if (kind == Kind::Dropped) {
            Release(display, slot);
            continue;
        }
        if (kind == Kind::Position && Backlog.count > 0) {
            HeldEvent& last = HeldAt(Backlog.count - 1);
            if (FollowsPosition(last, slot.event)) {
                Release(display, last);
                last = slot;
                slot.claimed = false;
                continue;
            }
        }
        ++Backlog.count;
    }
}

// Hands SDL the oldest held events, with a marker after them while more are held. Whatever
// waits in SDL's queue now (when the held ones ran out of room) is newer and stays behind.
void HandOutBatch(Display* display) {
    const int count = Backlog.count < BatchSize ? Backlog.count : BatchSize;
    Backlog.markerOut = Backlog.count > count;
    if (Backlog.markerOut) {
        XEvent marker = Marker(display);
        XPutBackEvent(display, &marker);
    }
    for (int i = count - 1; i >= 0; --i) {
        PutBack(display, HeldAt(i));
    }
    Backlog.first = (Backlog.first + count) % HeldCapacity;
    Backlog.count -= count;
}

// While a batch is out: the events SDL read after the marker are held back behind the ones
// held already; the batch's rest and the marker go back where they were.
void HoldBehindMarker(Display* display, int waiting) {
    int before = 0;
    bool found = false;
    while (before < waiting && before <= BatchSize && !found) {
        HeldEvent& slot = Backlog.batch[before++];
        Take(display, slot);
        found = IsMarker(slot.event);
    }
    if (found) {
        HoldWaiting(display, waiting - before);
    }
    for (int i = before - 1; i >= 0; --i) {
        PutBack(display, Backlog.batch[i]);
    }
    Backlog.markerOut = found;
}

Bool FindMarker(Display*, XEvent* event, XPointer found) {
    if (IsMarker(*event)) {
        *reinterpret_cast<bool*>(found) = true;
    }
    return False;
}

// True while the marker waits in SDL's queue; looks without taking anything.
bool MarkerWaiting(Display* display) {
    bool found = false;
    XEvent unused;
    XCheckIfEvent(display, &unused, FindMarker, reinterpret_cast<XPointer>(&found));
    return found;
}

// Before the pump and after each event SDL makes in it (sdlEvent); null before the pump.
void Thin(Display* display, const SDL_Event* sdlEvent) {
    const int waiting = XEventsQueued(display, QueuedAlready);
    if (Backlog.markerOut) {
        // The marker becomes a window's expose event when SDL reaches it.
        const bool exposed = sdlEvent != nullptr && sdlEvent->type == SDL_WINDOWEVENT &&
                             sdlEvent->window.event == SDL_WINDOWEVENT_EXPOSED;
        if (!exposed || MarkerWaiting(display)) {
            if (waiting > BacklogLimit) {
                HoldBehindMarker(display, waiting);
            }
            return;
        }
        Backlog.markerOut = false;
    } else if (Backlog.count == 0 && waiting <= BacklogLimit) {
        return;
    }
    // No marker waits: what waits is newer than what is held.
    HoldWaiting(display, waiting);
    HandOutBatch(display);
}

// Runs for every event SDL queues, so also inside the pump, after each X event it handled.
int ThinDuringPump(void*, SDL_Event* event) {
    if (Backlog.pumping != nullptr) {
        Thin(Backlog.pumping, event);
    }
    return 0;
}

Display* X11DisplayOf(SDL_Window* window, ::Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    *xwindow = info.info.x11.window;
    return info.info.x11.display;
}
} // namespace

void PumpSdlEventsBounded(SDL_Window* window) {
    ::Window xwindow = None;
    Display* display = X11DisplayOf(window, &xwindow);
    if (display != nullptr) {
        if (!Backlog.watching) {
            SDL_AddEventWatch(ThinDuringPump, nullptr);
            Backlog.watching = true;
        }
        if (!Backlog.markerOut && Backlog.count == 0) {
            Backlog.window = xwindow;
        }
        XEventsQueued(display, QueuedAfterReading);
        Thin(display, nullptr);
        Backlog.pumping = display;
    }
    SDL_PumpEvents();
    Backlog.pumping = nullptr;
}
