#pragma once
// The main window as the program creates it, for tests and benchmarks that drive the device.

// Settings for a windowed width x height window (aspect ratio included), then the main
// window created and shown. False when there is no window.
bool ShowTestMainWindow(int width, int height);
