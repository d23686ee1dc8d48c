#include "platform/sdl_gl/x11_backlog.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <cstdint>

namespace {
// Waiting events above which the input among them is thinned. A frame rarely sees more than a
// handful.
constexpr int BacklogLimit = 1024;
constexpr int KeyCount = 256;
constexpr int ButtonCount = 32;
constexpr int OtherCapacity = 256;
constexpr int KeptCapacity = KeyCount + ButtonCount + 1 + OtherCapacity;

struct KeptEvent {
    uint64_t order = 0; // 0 while empty
    XEvent event{};
};

struct X11Backlog {
    Display* pumping = nullptr; // the connection being pumped; null outside a pump
    bool watching = false;
    KeptEvent keys[KeyCount];
    KeptEvent buttons[ButtonCount];
    KeptEvent motion;
    KeptEvent others[OtherCapacity];
    KeptEvent* kept[KeptCapacity];
};

X11Backlog Backlog;

void Keep(KeptEvent& slot, const XEvent& event, uint64_t order) {
    slot.order = order;
    slot.event = event;
}

void Thin(Display* display) {
    const int waiting = XEventsQueued(display, QueuedAlready);
    if (waiting <= BacklogLimit) {
        return;
    }
    int others = 0;
    uint64_t order = 0;
    for (int i = 0; i < waiting && others < OtherCapacity; ++i) {
        XEvent event;
        XNextEvent(display, &event);
        ++order;
        switch (event.type) {
        case KeyPress:
        case KeyRelease:
            Keep(Backlog.keys[event.xkey.keycode % KeyCount], event, order);
            break;
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.button < ButtonCount) {
                Keep(Backlog.buttons[event.xbutton.button], event, order);
            }
            break;
        case MotionNotify:
            Keep(Backlog.motion, event, order);
            break;
        case GenericEvent:
            // XInput2 reports carry their data apart from the event; Xlib frees it at the next
            // event taken.
            break;
        default:
            Keep(Backlog.others[others++], event, order);
            break;
        }
    }
    int count = 0;
    auto gather = [&count](KeptEvent& slot) {
        if (slot.order != 0) {
            Backlog.kept[count++] = &slot;
        }
    };
    for (KeptEvent& slot : Backlog.keys) {
        gather(slot);
    }
    for (KeptEvent& slot : Backlog.buttons) {
        gather(slot);
    }
    gather(Backlog.motion);
    for (int i = 0; i < others; ++i) {
        gather(Backlog.others[i]);
    }
    std::sort(Backlog.kept, Backlog.kept + count,
              [](const KeptEvent* a, const KeptEvent* b) { return a->order < b->order; });
    // Put back at the head of the queue, so the last one goes back first.
    for (int i = count - 1; i >= 0; --i) {
        XPutBackEvent(display, &Backlog.kept[i]->event);
        Backlog.kept[i]->order = 0;
    }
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
