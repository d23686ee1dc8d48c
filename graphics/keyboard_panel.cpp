#include "graphics/keyboard_panel.h"

namespace {
using Action = KeyBinding ActionBindingsRecord::*;

struct LayoutBuilder {
    std::array<KeyCap, KeyboardCapCount> caps{};
    size_t count = 0;

    constexpr void Add(double ax, double ay, double w, double h, Action action = nullptr) {
        caps[count++] = KeyCap{HudElement{static_cast<float>(ax), static_cast<float>(ay),
                                          static_cast<float>(w), static_cast<float>(h)},
                               action};
    }

    // keys caps of w x h at ax = start + step * i; the cap at actionIndex takes action.
    constexpr void AddRun(int keys, double start, double step, double ay, double w, double h,
                          int actionIndex = -1, Action action = nullptr) {
        for (int i = 0; i < keys; ++i) {
            Add(start + step * i, ay, w, h, i == actionIndex ? action : nullptr);
        }
    }
};

constexpr std::array<KeyCap, KeyboardCapCount> BuildKeyboardLayout() {
    LayoutBuilder b;
    // 1. Function row: Esc and three groups of four; the second group's last key stands
    // 0.001 left of its run.
    b.Add(0.107775, -0.090, 0.010, 0.009);
    b.AddRun(4, 0.124775, 0.013, -0.090, 0.009, 0.009);
    b.AddRun(3, 0.179775, 0.013, -0.090, 0.009, 0.009);
    b.Add(0.217775, -0.090, 0.009, 0.009);
    b.AddRun(4, 0.234775, 0.013, -0.090, 0.009, 0.009);
    // 2 and 3. Navigation block.
    b.AddRun(3, 0.28875, 0.014, -0.078, 0.009, 0.008);
    b.AddRun(3, 0.28875, 0.014, -0.090, 0.009, 0.008);
    // 4. Number row and Backspace.
    b.AddRun(13, 0.107775, 0.015, -0.105, 0.010, 0.010);
    b.Add(0.3105, -0.105, 0.026, 0.010);
    // 5. Tab, then the top letter row: W at i = 1, E at i = 2.
    b.Add(0.11275, -0.120, 0.0195, 0.010);
    for (int i = 0; i < 13; ++i) {
        const Action action = i == 1   ? &ActionBindingsRecord::kForward
                              : i == 2 ? &ActionBindingsRecord::kAction
                                       : nullptr;
        b.Add(0.1325 + 0.015 * i, -0.120, 0.010, 0.010, action);
    }
    // 6. Caps Lock, the home row (A, S, D at i = 0, 1, 2), Enter reaching up into row 5.
    b.Add(0.114, -0.135, 0.022, 0.010);
    for (int i = 0; i < 12; ++i) {
        const Action action = i == 0   ? &ActionBindingsRecord::kLeft
                              : i == 1 ? &ActionBindingsRecord::kBackward
                              : i == 2 ? &ActionBindingsRecord::kRight
                                       : nullptr;
        b.Add(0.135 + 0.015 * i, -0.135, 0.010, 0.010, action);
    }
    b.Add(0.317, -0.135, 0.014, 0.025);
    // 7. Left Shift, the bottom letter row, right Shift.
    b.Add(0.110, -0.150, 0.014, 0.010, &ActionBindingsRecord::kSprint);
    b.AddRun(11, 0.1275, 0.015, -0.150, 0.010, 0.010);
    b.Add(0.3055, -0.150, 0.036, 0.010);
    // 8. Space row.
    b.AddRun(4, 0.10775, 0.015, -0.165, 0.010, 0.010);
    b.Add(0.19775, -0.165, 0.070, 0.010, &ActionBindingsRecord::kJump);
    b.AddRun(3, 0.24275, 0.015, -0.165, 0.010, 0.010);
    // 9. Arrow keys: Up, then Left, Down, Right.
    b.Add(0.30275, -0.163, 0.010, 0.008);
    b.AddRun(3, 0.28875, 0.014, -0.175, 0.010, 0.008);
    if (b.count != KeyboardCapCount) {
        throw "the keyboard layout must hold 86 caps";
    }
    return b.caps;
}
} // namespace

constinit const std::array<KeyCap, KeyboardCapCount> KeyboardLayout = BuildKeyboardLayout();

void DrawKeyboardPanel(float x, float y) {
    BeginPanel(x, y);
    HudElement elements[KeyboardCapCount];
    Float4 tints[KeyboardCapCount];
    for (size_t i = 0; i < KeyboardCapCount; ++i) {
        const KeyCap& cap = KeyboardLayout[i];
        elements[i] = cap.element;
        tints[i] =
            cap.action != nullptr ? ButtonStateColor(ActionBindings.*cap.action) : InactiveGrey;
    }
    DrawPanelElements(elements, tints, KeyboardCapCount);
}
