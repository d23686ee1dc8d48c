#!/usr/bin/env python3
"""Writes hud_rects_WxH.txt: where the HUD's rectangles stand in a W x H window.

The figures below are the layout of the keyboard, mouse and controller panels as designed
(panel units, 1 unit = 2200 pixels; an element is anchored at the middle of its bottom edge;
the sticks' discs in HUD pixels from the panel origin), written out here on their own so that
the tests that probe the HUD do not take their places from the tables the program draws with.
Exact decimal arithmetic; no rounding.

    python3 tests/data/make_hud_rects.py 1600 900 > tests/data/hud_rects_1600x900.txt
    python3 tests/data/make_hud_rects.py 800 600 > tests/data/hud_rects_800x600.txt
    python3 tests/data/make_hud_rects.py 1920 1080 > tests/data/hud_rects_1920x1080.txt
"""
import sys
from decimal import Decimal as D

WIDTH, HEIGHT = int(sys.argv[1]), int(sys.argv[2])
SCALE = D(2200)
KEYBOARD = (D(0), D(300))
MOUSE = (D(90), D(330))
CONTROLLER = (D(0), D(300))

rects = []  # (panel, name, colour, ax, ay, w, h, origin)


def add(panel, name, colour, ax, ay, w, h, origin):
    rects.append((panel, name, colour, D(ax), D(ay), D(w), D(h), origin))


def key(name, ax, ay, w, h, bound=False):
    add("key", name, "white" if bound else "grey", ax, ay, w, h, KEYBOARD)


# Function row: Esc, then three groups of four; the last key of the second group stands 0.001
# to the left of the group's pitch.
key("Esc", "0.107775", "-0.090", "0.010", "0.009")
for group, start in enumerate(["0.124775", "0.179775", "0.234775"]):
    for i in range(4):
        ax = D(start) + D("0.013") * i
        if group == 1 and i == 3:
            ax = D("0.217775")
        key(f"F{group * 4 + i + 1}", ax, "-0.090", "0.009", "0.009")
# Navigation block, upper then lower row.
for name, ax in zip(["Insert", "Home", "PageUp"], ["0.28875", "0.30275", "0.31675"]):
    key(name, ax, "-0.078", "0.009", "0.008")
for name, ax in zip(["Delete", "End", "PageDown"], ["0.28875", "0.30275", "0.31675"]):
    key(name, ax, "-0.090", "0.009", "0.008")
# Number row.
for i, name in enumerate("` 1 2 3 4 5 6 7 8 9 0 - =".split()):
    key(name, D("0.107775") + D("0.015") * i, "-0.105", "0.010", "0.010")
key("Backspace", "0.3105", "-0.105", "0.026", "0.010")
# Top letter row (W and E are bound).
key("Tab", "0.11275", "-0.120", "0.0195", "0.010")
for i, name in enumerate("Q W E R T Y U I O P [ ] \\".split()):
    key(name, D("0.1325") + D("0.015") * i, "-0.120", "0.010", "0.010", name in ("W", "E"))
# Home row (A, S and D are bound); Enter reaches up to the top of the top letter row.
key("CapsLock", "0.114", "-0.135", "0.022", "0.010")
for i, name in enumerate("A S D F G H J K L ; ' #".split()):
    key(name, D("0.135") + D("0.015") * i, "-0.135", "0.010", "0.010", name in ("A", "S", "D"))
key("Enter", "0.317", "-0.135", "0.014", "0.025")
# Bottom letter row (left Shift is bound).
key("LeftShift", "0.110", "-0.150", "0.014", "0.010", True)
for i, name in enumerate("\\ Z X C V B N M , . /".split()):
    key("ISO\\" if i == 0 else name, D("0.1275") + D("0.015") * i, "-0.150", "0.010", "0.010")
key("RightShift", "0.3055", "-0.150", "0.036", "0.010")
# Space row (Space is bound).
for i, name in enumerate(["LeftCtrl", "LeftWin", "LeftAlt", "Fn"]):
    key(name, D("0.10775") + D("0.015") * i, "-0.165", "0.010", "0.010")
key("Space", "0.19775", "-0.165", "0.070", "0.010", True)
for i, name in enumerate(["RightAlt", "Menu", "RightCtrl"]):
    key(name, D("0.24275") + D("0.015") * i, "-0.165", "0.010", "0.010")
# Arrow keys.
key("Up", "0.30275", "-0.163", "0.010", "0.008")
for name, ax in zip(["Left", "Down", "Right"], ["0.28875", "0.30275", "0.31675"]):
    key(name, ax, "-0.175", "0.010", "0.008")

# Mouse: three buttons over a body.
add("mouse", "LeftButton", "white", "0.100", "-0.050", "0.0075", "0.010", MOUSE)
add("mouse", "MiddleButton", "white", "0.110", "-0.050", "0.0035", "0.010", MOUSE)
add("mouse", "RightButton", "white", "0.120", "-0.050", "0.0075", "0.010", MOUSE)
add("mouse", "Body", "grey", "0.110", "-0.0775", "0.028", "0.0235", MOUSE)

# Controller: the fourteen button quads, in drawing order (over a grey body that is not a
# rectangle and is not listed).
for name, ax, ay, w, h in [
    ("Back", "0.225", "-0.045", "0.0045", "0.004"),
    ("Start", "0.235", "-0.045", "0.0045", "0.004"),
    ("DPadLeft", "0.2075", "-0.045", "0.005", "0.005"),
    ("DPadRight", "0.2175", "-0.045", "0.005", "0.005"),
    ("DPadDown", "0.2125", "-0.050", "0.005", "0.005"),
    ("DPadUp", "0.2125", "-0.040", "0.005", "0.005"),
    ("X", "0.2425", "-0.045", "0.005", "0.005"),
    ("B", "0.2525", "-0.045", "0.005", "0.005"),
    ("A", "0.2475", "-0.050", "0.005", "0.005"),
    ("Y", "0.2475", "-0.040", "0.005", "0.005"),
    ("LeftTrigger", "0.2125", "-0.0325", "0.0075", "0.0075"),
    ("RightTrigger", "0.2475", "-0.0325", "0.0075", "0.0075"),
    ("LeftBumper", "0.2125", "-0.0325", "0.010", "0.0025"),
    ("RightBumper", "0.2475", "-0.0325", "0.010", "0.0025"),
]:
    add("controller", name, "white", ax, ay, w, h, CONTROLLER)

# The sticks: a grey well, then a white knob centred in it at rest, drawn after the buttons.
# Centres in HUD pixels from the panel origin; a disc is listed by its bounding square.
discs = []  # (name, colour, x, y, radius)
for name, colour, radius in [("Well", "grey", "15.4"), ("Knob", "white", "9.9")]:
    for side, x in [("Left", "487.3"), ("Right", "524.7")]:
        discs.append((side + name, colour, D(x), D("-116.6"), D(radius)))


def text(value):
    s = format(value.normalize(), "f")
    return s


def main():
    counts = {}
    for r in rects:
        counts[r[0]] = counts.get(r[0], 0) + 1
    assert counts == {"key": 86, "mouse": 4, "controller": 14}, counts
    assert len(discs) == 4
    print(f"# The HUD's rectangles in a {WIDTH} x {HEIGHT} window, in drawing order, written by")
    print("# tests/data/make_hud_rects.py from the panels' layout figures. Window pixels from the")
    print("# top-left corner, y down; edges are exact (a pixel's centre is at +0.5). The stick")
    print("# lines are discs, given by their bounding squares.")
    print("# panel name colour left right top bottom")
    for panel, name, colour, ax, ay, w, h, (ox, oy) in rects:
        left = WIDTH // 2 + ox + SCALE * (ax - w / 2)
        right = WIDTH // 2 + ox + SCALE * (ax + w / 2)
        top = HEIGHT // 2 - (oy + SCALE * (ay + h))
        bottom = HEIGHT // 2 - (oy + SCALE * ay)
        print(panel, name, colour, *(text(v) for v in (left, right, top, bottom)))
    ox, oy = CONTROLLER
    for name, colour, x, y, radius in discs:
        column = WIDTH // 2 + ox + x
        row = HEIGHT // 2 - (oy + y)
        edges = (column - radius, column + radius, row - radius, row + radius)
        print("stick", name, colour, *(text(v) for v in edges))


main()
