/*
 * Resets the settings to their defaults with a windowed size and its aspect ratio, then creates
 * and shows the main window.
 */
#include "gpu/test_window.h"

#include "app/main_window.h"
#include "services/app_state.h"
#include "services/settings.h"

bool ShowTestMainWindow(int width, int height) {
    Settings = SettingsRecord{};
    Settings.WindowWidth = width;
    Settings.WindowHeight = height;
    // For 1600 x 900 this gives about 1.78.
    Settings.AspectRatio = static_cast<float>(width) / static_cast<float>(height);
    CreateMainWindow(nullptr);
    if (MainWindow == nullptr) {
        return false;
    }
    ShowPlatformWindow(MainWindow, ShowCommandNormal);
    return true;
}
