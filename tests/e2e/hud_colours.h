#pragma once
// The colours of caps and buttons, 0xRRGGBB: an untracked key, a tracked one up, pressed in
// this frame, held, released in this frame.
namespace HudColour {
inline constexpr unsigned Grey = 0x666666;
inline constexpr unsigned White = 0xFFFFFF;
inline constexpr unsigned Green = 0x00FF00;
inline constexpr unsigned Blue = 0x0000FF;
inline constexpr unsigned Red = 0xFF0000;
} // namespace HudColour

// The colour of a cap or button in a state (a digit of frames.txt): white when an action is
// bound to it and it is up, grey when nothing is bound; green in the frame of its press, blue
// while held, red in the frame of its release.
inline unsigned ButtonStateColour(char digit, bool bound) {
    switch (digit) {
    case '1':
        return HudColour::Green;
    case '2':
        return HudColour::Blue;
    case '3':
        return HudColour::Red;
    default:
        return bound ? HudColour::White : HudColour::Grey;
    }
}
