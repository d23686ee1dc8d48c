#pragma once
// The keyboard panel: a full-size keyboard of 86 caps whose seven action caps take the
// colour of their action's state; the others are grey.
#include <array>
#include <cstddef>

#include "graphics/hud_shapes.h"
#include "input/input_state.h"

inline constexpr size_t KeyboardCapCount = 86;

struct KeyCap {
    HudElement element;
    // The action whose state colours the cap; null for a grey cap.
    KeyBinding ActionBindingsRecord::*action = nullptr;
};

// The caps in drawing order: function row, the navigation block's two rows, number row, top
// letter row, home row (Enter last, over the top row's last key), bottom letter row, space
// row, arrow keys.
extern const std::array<KeyCap, KeyboardCapCount> KeyboardLayout;

// Draws the panel with its origin at (x, y) HUD pixels. The caps follow the actions, not the
// configured key codes: a rebound action still lights its default cap.
void DrawKeyboardPanel(float x, float y);
