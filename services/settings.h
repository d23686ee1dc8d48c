#pragma once
// Every value read from "config.ini", plus the derived clip rectangle and aspect ratio.
// Written once by LoadSettings before the console and the window exist; read-only after.
#include <cstdint>

#include "platform/window.h"

struct SettingsRecord {
    bool Fullscreen = false;
    int32_t WindowWidth = 0; // pixels; the desktop's width in full-screen
    int32_t WindowHeight = 0;
    int32_t WindowX = 0;
    int32_t WindowY = 0;
    bool Borderless = false;
    ScreenRect ClipRect;      // the window's outer rectangle in screen coordinates
    float AspectRatio = 0.0f; // WindowWidth / WindowHeight
    bool VSync = false;
    bool TripleBuffering = false;
    bool Debug = false;
    bool CameraWobble = false;
    float mSensibility = 0.0f; // mouse look sensitivity
    float xSensibility = 0.0f; // controller look sensitivity
    bool InvertMouseXAxis = false;
    bool InvertMouseYAxis = false;
    bool InvertControllerXAxis = false;
    bool InvertControllerYAxis = false;
    // Virtual-key codes of the seven actions.
    int32_t kForward = 0;
    int32_t kBackward = 0;
    int32_t kLeft = 0;
    int32_t kRight = 0;
    int32_t kSprint = 0;
    int32_t kJump = 0;
    int32_t kAction = 0;
};

extern SettingsRecord Settings;
// The file LoadSettings reads: "./config.ini", or a replayed journal's copy of its text.
extern const wchar_t* ConfigFilePath;

// Reads "config.ini" from the working directory; missing files, sections and keys give
// the defaults. Also prefills the CPU-usage history.
void LoadSettings();
// The window size the file at ConfigFilePath gives, as LoadSettings reads it; false for a
// full-screen window, whose size is the desktop's.
bool ReadConfigWindowSize(int32_t* width, int32_t* height);

// The run-time library's text-to-double reading: optional white space and sign, digits with
// an optional decimal point and exponent; 0.0 when no number starts the text.
double ParseLeadingDouble(const wchar_t* text);
