/*
 * Reads relative pointer motion from the compositor over SDL's Wayland connection. It uses an
 * event queue and display wrapper of its own, so its registry, seat, pointer and relative-pointer
 * objects deliver their events only there and SDL's dispatch never sees them. All state lives in
 * one global, so only one run exists at a time. Start binds the globals and the pointer in two
 * round trips on that queue. The motion handler adds each event's unaccelerated delta to running
 * totals. Read dispatches what SDL's pump has already queued, adds the totals to the caller's
 * values and zeroes them.
 */
#include "platform/sdl_gl/wayland_relative_motion.h"

#include <wayland-client.h>

#include <cstring>

#include "relative-pointer-unstable-v1-client-protocol.h"

namespace {
// Every Wayland object this module makes, plus the motion totals. A null queue means the module is
// stopped.
struct WaylandRelativeMotion {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* wrapper = nullptr; // the display's proxy on the queue
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    // The version the seat was bound with; it decides how the seat and its pointer are let go.
    uint32_t seatVersion = 0;
    zwp_relative_pointer_manager_v1* manager = nullptr;
    wl_pointer* pointer = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    double dx = 0.0; // the motion received since the last read
    double dy = 0.0;
};

// The single module state. Stop assigns it a fresh default value, which is also its state before
// the first Start.
WaylandRelativeMotion Motion;

// The device's movement before the compositor's acceleration, as raw input reports it.
void OnRelativeMotion(void*, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t, wl_fixed_t,
                      wl_fixed_t dxUnaccelerated, wl_fixed_t dyUnaccelerated) {
    // Each event's fixed-point value is converted to double and added rather than stored, so
    // several events between two reads add up.
    Motion.dx += wl_fixed_to_double(dxUnaccelerated);
    Motion.dy += wl_fixed_to_double(dyUnaccelerated);
}

const zwp_relative_pointer_v1_listener RelativeListener = {OnRelativeMotion};

// The relative pointer was made from the pointer, so it goes first. The pointer's release request
// exists only on seats bound at WL_POINTER_RELEASE_SINCE_VERSION or later; with an older seat, the
// proxy is only destroyed on the client side.
void ReleasePointer() {
    if (Motion.relative != nullptr) {
        zwp_relative_pointer_v1_destroy(Motion.relative);
        Motion.relative = nullptr;
    }
    if (Motion.pointer != nullptr) {
        if (Motion.seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(Motion.pointer);
        } else {
            wl_pointer_destroy(Motion.pointer);
        }
        Motion.pointer = nullptr;
    }
}

// The pointer of the seat comes and goes with its capability. Its own events (enter, motion,
// buttons) have no listener and are dropped: SDL's pointer handles them.
void OnSeatCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    // A pointer is made only when there is none yet and the manager was bound. A repeated
    // capability event that still has a pointer keeps the existing one.
    if (hasPointer && Motion.pointer == nullptr && Motion.manager != nullptr) {
        Motion.pointer = wl_seat_get_pointer(seat);
        Motion.relative =
            zwp_relative_pointer_manager_v1_get_relative_pointer(Motion.manager, Motion.pointer);
        zwp_relative_pointer_v1_add_listener(Motion.relative, &RelativeListener, nullptr);
    } else if (!hasPointer) {
        ReleasePointer();
    }
}

// The seat's name is not needed, but the listener needs a function for each event.
void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

// The first seat, as SDL takes the first.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    // Later seats, and a second relative-pointer manager, are ignored because their fields are
    // already set.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && Motion.seat == nullptr) {
        // Binds at most version 5: a compositor offering 8 is bound at 5, and one offering 3 is
        // bound at 3.
        Motion.seatVersion = version < 5 ? version : 5;
        // The registry sits on the private queue, so the objects bound through it, and those made
        // from them, send their events there too.
        Motion.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, Motion.seatVersion));
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0 &&
               Motion.manager == nullptr) {
        Motion.manager = static_cast<zwp_relative_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};
} // namespace

// Stops any earlier run first, so a second Start does not leak the first run's objects.
bool StartWaylandRelativeMotion(wl_display* display) {
    StopWaylandRelativeMotion();
    Motion.display = display;
    Motion.queue = wl_display_create_queue(display);
    // Requests sent through the wrapper make objects on the private queue, while the display
    // itself stays on SDL's default queue.
    Motion.wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (Motion.queue == nullptr || Motion.wrapper == nullptr) {
        StopWaylandRelativeMotion();
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(Motion.wrapper), Motion.queue);
    Motion.registry = wl_display_get_registry(Motion.wrapper);
    wl_registry_add_listener(Motion.registry, &RegistryListener, nullptr);
    // The globals, then the seat's capabilities (which make the pointer).
    if (wl_display_roundtrip_queue(display, Motion.queue) < 0 || Motion.manager == nullptr ||
        Motion.seat == nullptr) {
        // Without the manager or a seat nothing can be read, so everything made so far is released
        // and false is returned.
        StopWaylandRelativeMotion();
        return false;
    }
    wl_seat_add_listener(Motion.seat, &SeatListener, nullptr);
    if (wl_display_roundtrip_queue(display, Motion.queue) < 0) {
        StopWaylandRelativeMotion();
        return false;
    }
    // Motion delivered during the round trips is dropped, so the first read starts from zero.
    Motion.dx = 0.0;
    Motion.dy = 0.0;
    return true;
}

void StopWaylandRelativeMotion() {
    ReleasePointer();
    if (Motion.manager != nullptr) {
        zwp_relative_pointer_manager_v1_destroy(Motion.manager);
    }
    if (Motion.seat != nullptr) {
        if (Motion.seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(Motion.seat);
        } else {
            wl_seat_destroy(Motion.seat);
        }
    }
    if (Motion.registry != nullptr) {
        wl_registry_destroy(Motion.registry);
    }
    if (Motion.wrapper != nullptr) {
        wl_proxy_wrapper_destroy(Motion.wrapper);
    }
    if (Motion.queue != nullptr) {
        wl_event_queue_destroy(Motion.queue);
    }
    // Resets every field to its default, so Runs reports false and a later Start begins clean. The
    // display is only forgotten, never closed.
    Motion = WaylandRelativeMotion{};
}

bool WaylandRelativeMotionRuns() {
    // The queue is set only between a successful Start and Stop, because every failing path in
    // Start calls Stop.
    return Motion.queue != nullptr;
}

void ReadWaylandRelativeMotion(double* dx, double* dy) {
    // When the module is stopped, *dx and *dy are left as they are.
    if (Motion.queue == nullptr) {
        return;
    }
    // SDL's pump has read the connection; this hands out what it queued here.
    wl_display_dispatch_queue_pending(Motion.display, Motion.queue);
    *dx += Motion.dx;
    *dy += Motion.dy;
    // The totals are zeroed so the same motion is not handed out twice.
    Motion.dx = 0.0;
    Motion.dy = 0.0;
}
