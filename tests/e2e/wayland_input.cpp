// A keyboard and a pointer for tests on a wlroots compositor, through its virtual-keyboard and
// virtual-pointer protocols. The keyboard exists, with a US keymap, from before "ready" is
// printed until standard input ends, so a program started in between always has one.
//
// Commands, one a line on standard input; each is answered with "done" once the compositor has
// taken it:
//   key CODE 1|0          press or release a key by its Linux input code (17 is W)
//   move DX DY            move the pointer by a relative amount
//   moveto X Y W H        move the pointer to X, Y of a W x H layout
//   button CODE 1|0       press or release a button by its Linux input code (272 is left)
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "test_virtual_keyboard-client-protocol.h"
#include "test_virtual_pointer-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr uint32_t KeymapFormatXkbV1 = 1;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

uint32_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap of a US keyboard, as text in a file the compositor can map.
bool SendUsKeymap(zwp_virtual_keyboard_v1* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    char* text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text != nullptr) {
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, KeymapFormatXkbV1, fd,
                                           static_cast<uint32_t>(size));
            sent = true;
        }
        if (fd >= 0) {
            close(fd);
        }
        std::free(text);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}
} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_input: no compositor\n");
        return 1;
    }
    Globals globals;
    const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.keyboards == nullptr || globals.pointers == nullptr) {
        std::fprintf(stderr, "wayland_input: the compositor lacks a seat or a virtual device\n");
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    if (!SendUsKeymap(keyboard) || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wayland_input: no keymap\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        unsigned code = 0;
        unsigned down = 0;
        int dx = 0;
        int dy = 0;
        unsigned width = 0;
        unsigned height = 0;
        if (std::sscanf(line, "key %u %u", &code, &down) == 2) {
            zwp_virtual_keyboard_v1_key(keyboard, NowMs(), code, down);
        } else if (std::sscanf(line, "move %d %d", &dx, &dy) == 2) {
            zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_int(dx),
                                           wl_fixed_from_int(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (std::sscanf(line, "moveto %d %d %u %u", &dx, &dy, &width, &height) == 4) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), static_cast<uint32_t>(dx),
                                                    static_cast<uint32_t>(dy), width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (std::sscanf(line, "button %u %u", &code, &down) == 2) {
            zwlr_virtual_pointer_v1_button(pointer, NowMs(), code, down);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            std::fprintf(stderr, "wayland_input: unknown command %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "wayland_input: the compositor went away\n");
            return 1;
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
