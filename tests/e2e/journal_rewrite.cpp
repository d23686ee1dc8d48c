#include "e2e/journal_rewrite.h"

#include <cstdio>

#include "services/journal_events.h"
#include "services/journal_reader.h"

bool RewriteCpuSamples(const std::string& from, const std::string& to,
                       const std::vector<int>& percents) {
    std::vector<uint8_t> bytes;
    JournalContents contents;
    if (percents.empty() || ReadJournalFile(from.c_str(), bytes) != JournalProblem::NoProblem ||
        ParseJournal(bytes.data(), bytes.size(), &contents) != JournalProblem::NoProblem) {
        return false;
    }
    const size_t header = static_cast<size_t>(contents.events - bytes.data());
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header));
    out.resize(header + contents.eventsSize + 1024 * 1024);
    JournalEncoder encoder{out.data(), header, out.size()};
    JournalDecoder decoder{contents.events, contents.eventsSize, 0};
    JournalReadings readLast;
    JournalReadings writeLast;
    uint64_t systemBefore = 0; // user and kernel time of the last system reading
    uint64_t systemNow = 0;
    uint64_t process = 0; // the process time written so far
    size_t measured = 0;
    JournalEvent event;
    while (!decoder.AtEnd()) {
        if (!DecodeJournalEvent(decoder, readLast, &event) || !encoder.Room(JournalMaxEventSize)) {
            return false;
        }
        if (event.kind == JournalSystemTimes && event.ok) {
            systemBefore = systemNow;
            systemNow = event.values[1] + event.values[2];
        } else if (event.kind == JournalProcessTimes && event.ok) {
            // The first reading is the sampler's starting point; each later one a measurement
            // over the system time since the one before. Rounding up makes the truncated
            // percentage come out exact.
            if (measured > 0) {
                const uint64_t span = systemNow - systemBefore;
                const auto percent =
                    static_cast<uint64_t>(percents[(measured - 1) % percents.size()]);
                process += (percent * span + 99) / 100;
            }
            ++measured;
            event.values[0] = 0;
            event.values[1] = process;
        }
        EncodeJournalEvent(encoder, writeLast, event);
    }
    out.resize(encoder.size);
    std::FILE* file = std::fopen(to.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}
