// The journal's side of the message queue: what the drain takes and the window procedure sees.
#include "services/app_state.h"
#include "services/journal.h"
#include "services/journal_state.h"
#include "services/journal_writer.h"

void JournalWindowMessage(uint32_t message) {
    if (message == WindowMessageClose) {
        RecordJournalEvent(MakeJournalEvent(JournalClose));
    } else if (message == WindowMessageSetFocus || message == WindowMessageKillFocus) {
        JournalEvent event = MakeJournalEvent(JournalFocus);
        event.values[0] = message == WindowMessageSetFocus ? 1 : 0;
        RecordJournalEvent(event);
    }
}

bool JournalPeekMessage(WindowMessage* message) {
    if (!Journal.replaying) {
        if (!PeekWindowMessage(message)) {
            return false;
        }
        if (message->message == WindowMessageQuit) {
            JournalEvent event = MakeJournalEvent(JournalQuit);
            event.values[0] = static_cast<uint64_t>(static_cast<int64_t>(message->wParam));
            RecordJournalEvent(event);
        }
        return true;
    }
    const JournalEvent* event = PeekReplayEvent();
    if (event != nullptr && event->kind == JournalInputReport) {
        *message = WindowMessage{MainWindow, WindowMessageInput, 0, ReplayHandle};
        return true;
    }
    // The last recorded frame, or a replay that stopped fitting the program, takes the quit
    // message in its drain, so the loop ends after it.
    if (Journal.quitDue || Journal.ended) {
        Journal.quitDue = false;
        if (!Journal.quitTaken) {
            Journal.quitTaken = true;
            *message = WindowMessage{nullptr, WindowMessageQuit,
                                     static_cast<uintptr_t>(Journal.quitCode), 0};
            return true;
        }
    }
    // Live messages still reach the window (painting, closing), but not the live devices'
    // input: neither raw reports nor the keyboard and mouse messages made from them.
    WindowMessage live;
    while (PeekWindowMessage(&live)) {
        const uint32_t m = live.message;
        const bool keyboard = m >= 0x0100 && m <= 0x0109;
        const bool mouse = m >= 0x0200 && m <= 0x020E;
        if (m != WindowMessageInput && !keyboard && !mouse) {
            if (m == WindowMessageQuit && !Journal.quitTaken) {
                // The window was closed (by a user, or a signal asking it to) before the last
                // recorded frame: the replay ends here, with its own exit code.
                Journal.quitTaken = true;
                Journal.endedEarly = true;
                live.wParam = static_cast<uintptr_t>(ReplayEndedEarlyExitCode);
            }
            *message = live;
            return true;
        }
    }
    return false;
}
