// libFuzzer target of the journal reader: whatever the bytes, checking them ends without a
// fault, and a journal the check accepts decodes event by event to its end event with the
// frame count it claims, as a replay will read it.
#include <cstdio>
#include <cstdlib>

#include "services/journal_events.h"
#include "services/journal_reader.h"

namespace {
void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "journal reader broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JournalContents contents;
    if (ParseJournal(data, size, &contents) != JournalProblem::NoProblem) {
        return 0;
    }
    Check(contents.configLength <= JournalConfigCapacity, "a config text beyond its limit");
    Check(contents.events >= data && contents.events + contents.eventsSize == data + size,
          "events outside the file");
    JournalDecoder in{contents.events, contents.eventsSize, 0};
    JournalReadings readings;
    JournalEvent event;
    uint64_t frames = 0;
    for (;;) {
        Check(DecodeJournalEvent(in, readings, &event), "an accepted event that does not decode");
        Check(event.kind != JournalInputReport ||
                  (event.reportBytes > 0 && event.reportBytes <= RawInputReportCapacity),
              "a report size out of bounds");
        if (event.kind == JournalFrame) {
            ++frames;
        }
        if (event.kind == JournalEnd) {
            break;
        }
    }
    Check(in.AtEnd(), "bytes after the end event");
    Check(frames == contents.frames && event.values[0] == frames, "a frame count that lies");
    return 0;
}
