#include "platform/sdl_gl/x11_raw_motion.h"

#include <X11/extensions/XInput2.h>

namespace {
// XInput2 names devices by numbers below this.
constexpr int DeviceCount = 256;
// Events read in one call at most; what is left waits for the next, so one flood cannot hold
// a frame for long.
constexpr int ReadLimit = 65536;

struct AxisState {
    bool absolute = false; // the device reports positions, not movements
    bool seen = false;     // last holds a position
    double last = 0.0;
};

struct X11RawMotionReader {
    Display* display = nullptr;
    int opcode = 0; // XInput's major opcode, which its events carry
    AxisState axes[DeviceCount][2];
};

X11RawMotionReader Reader;

// The device's movement along an axis from the value its event reports.
double Movement(int device, int axis, double value) {
    if (device < 0 || device >= DeviceCount || !Reader.axes[device][axis].absolute) {
        return value;
    }
    AxisState& state = Reader.axes[device][axis];
    const double movement = state.seen ? value - state.last : 0.0;
    state.last = value;
    state.seen = true;
    return movement;
}

// Which devices report positions; a device plugged in later counts as one that moves.
void ReadAxisModes(Display* display) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const int id = devices[i].deviceid;
        for (int c = 0; c < devices[i].num_classes && id >= 0 && id < DeviceCount; ++c) {
            if (devices[i].classes[c]->type != XIValuatorClass) {
                continue;
            }
            const auto* valuator =
                reinterpret_cast<const XIValuatorClassInfo*>(devices[i].classes[c]);
            if (valuator->number == 0 || valuator->number == 1) {
                Reader.axes[id][valuator->number].absolute = valuator->mode == XIModeAbsolute;
            }
        }
    }
    XIFreeDeviceInfo(devices);
}

void AddRawMotion(const XIRawEvent& raw, double* dx, double* dy) {
    // The values are packed: one for each axis set in the mask, in axis order.
    const double* value = raw.raw_values;
    const int axes = raw.valuators.mask_len * 8;
    for (int axis = 0; axis < axes && axis < 2; ++axis) {
        if (!XIMaskIsSet(raw.valuators.mask, axis)) {
            continue;
        }
        const double movement = Movement(raw.sourceid, axis, *value++);
        *(axis == 0 ? dx : dy) += movement;
    }
}
} // namespace

bool StartX11RawMotion(Display* display) {
    StopX11RawMotion();
    Display* own = XOpenDisplay(DisplayString(display));
    if (own == nullptr) {
        return false;
    }
    // From version 2.1 on, raw events come also while another client (SDL's connection, which
    // confines the cursor) grabs the pointer.
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    const bool usable = XQueryExtension(own, "XInputExtension", &opcode, &event, &error) &&
                        XIQueryVersion(own, &major, &minor) == Success &&
                        (major > 2 || (major == 2 && minor >= 1));
    // The master pointers' raw events: one for each movement of any pointer device.
    unsigned char mask[XIMaskLen(XI_RawMotion)] = {};
    XISetMask(mask, XI_RawMotion);
    XIEventMask events{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    if (!usable || XISelectEvents(own, DefaultRootWindow(own), &events, 1) != Success) {
        XCloseDisplay(own);
        return false;
    }
    Reader = X11RawMotionReader{};
    Reader.opcode = opcode;
    ReadAxisModes(own);
    XSync(own, False);
    Reader.display = own;
    // SDL's own connection asked for the raw events too, for relative motion (read here now)
    // and to note that buttons changed; without them a flood of pointer input sends it half
    // as many events.
    unsigned char none[XIMaskLen(XI_RawMotion)] = {};
    XIEventMask nothing{XIAllMasterDevices, static_cast<int>(sizeof none), none};
    XISelectEvents(display, DefaultRootWindow(display), &nothing, 1);
    XFlush(display);
    return true;
}

void StopX11RawMotion() {
    if (Reader.display != nullptr) {
        XCloseDisplay(Reader.display);
        Reader.display = nullptr;
    }
}

bool X11RawMotionRuns() {
    return Reader.display != nullptr;
}

int X11XInputOpcode() {
    return Reader.display != nullptr ? Reader.opcode : 0;
}

void ReadX11RawMotion(double* dx, double* dy) {
    Display* display = Reader.display;
    if (display == nullptr) {
        return;
    }
    int read = 0;
    // Reads what the connection holds, without waiting, until it holds nothing more.
    for (int waiting = XEventsQueued(display, QueuedAfterReading); waiting > 0 && read < ReadLimit;
         waiting = XEventsQueued(display, QueuedAfterReading)) {
        for (; waiting > 0 && read < ReadLimit; --waiting, ++read) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie& cookie = event.xcookie;
            if (event.type != GenericEvent || cookie.extension != Reader.opcode ||
                cookie.evtype != XI_RawMotion || !XGetEventData(display, &cookie)) {
                continue;
            }
            AddRawMotion(*static_cast<const XIRawEvent*>(cookie.data), dx, dy);
            XFreeEventData(display, &cookie);
        }
    }
}
