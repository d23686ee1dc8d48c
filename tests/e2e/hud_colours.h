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
