#include "app/main_window.h"

#include "input/raw_input_handler.h"
#include "services/app_state.h"
#include "services/debug_console.h"
#include "services/journal.h"
#include "services/settings.h"

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    JournalWindowMessage(message);
    if (message == WindowMessageDestroy) {
        PostQuit(0);
        return 0;
    }
    // The loop's drain hands input reports over itself; one reaches the procedure only from a
    // modal loop of the system's (the window dragged, its menu open), whose frames count it.
    if (message == WindowMessageInput && GameState != GameStarting && !JournalReplaying()) {
        HandleRawInput(WindowMessage{window, message, wParam, lParam});
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

void CreateMainWindow(InstanceHandle instance) {
    LogWrite(L"Creating main window handle...");
    WindowClassDesc windowClass;
    windowClass.name = L"WindowClass";
    windowClass.procedure = MainWindowProc;
    windowClass.instance = instance;
    windowClass.backgroundColor = 0;
    RegisterWindowClass(windowClass);

    // Full-screen windows keep the captioned style at the desktop's size; the device stage
    // switches them to full-screen.
    WindowDesc window;
    window.className = L"WindowClass";
    window.title = L"Velmora";
    window.frame = Settings.Borderless ? WindowFrame::Popup : WindowFrame::Captioned;
    window.x = Settings.WindowX;
    window.y = Settings.WindowY;
    window.width = Settings.WindowWidth;
    window.height = Settings.WindowHeight;
    window.instance = instance;
    MainWindow = CreatePlatformWindow(window);
    LogWrite(L" done\n");
}
