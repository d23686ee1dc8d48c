#pragma once
// The frame dump of a replay or a recording: with VELMORA_DUMP=DIR, DIR/frames.txt gets one
// line a frame (its number, a hash of the whole back buffer, the player's position, the
// camera's yaw and pitch, the game state, every tracked button's state, the cubes' positions
// and the CPU graph's newest sample), and the frames listed in VELMORA_DUMP_FRAMES (numbers, ranges
// such as 40-60, or "last") are saved as DIR/frame-N.png. A recorded run writes the same lines as
// its replay; its last frame, not known before the run ends, is saved when the dump closes.

// Reads the environment once the device exists; a dump without a replay or a recording is
// refused with a line on standard error.
void OpenFrameDump();
// Reads back and describes the frame just drawn, as it will be presented.
void DumpFrame();
void CloseFrameDump();
