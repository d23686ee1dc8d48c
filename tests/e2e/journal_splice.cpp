/*
 * Edits recorded journals by decoding each event and encoding it again, with separate
 * JournalReadings for the reading and the writing side, because each coding carries state from one
 * event to the next. EditedJournal builds a new header with another window size and config text,
 * copies the events up to a chosen frame, adds controller events after chosen frame events, and
 * ends with a fresh end event. RewriteClockAsTick replaces a single clock reading with a tick
 * reading. RewriteCpuSamples rewrites the process-time readings. The two rewrites keep the
 * original header bytes and write the result through WriteBytes.
 */
#include "e2e/journal_splice.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/journal_events.h"
#include "services/journal_reader.h"

namespace {
// The events a controller's report brings: the report itself (a controller's report is only a
// header), then the poll of the four slots, where each button that goes down reads the clock
// (for its press time; the clock stands still at `clock`).
std::vector<JournalEvent> ReportEvents(const ControllerReport& report, uint64_t clock) {
    std::vector<JournalEvent> events;
    JournalEvent input = MakeJournalEvent(JournalInputReport);
    RawInputHeader header;
    header.type = RawInputTypeHid;
    // The header's size equals the header alone, so the report event carries no payload after it.
    header.size = sizeof header;
    header.device = 7;
    input.reportBytes = sizeof header;
    std::memcpy(input.report, &header, sizeof header);
    events.push_back(input);
    for (uint32_t slot = 0; slot < GamepadSlotCount; ++slot) {
        JournalEvent poll = MakeJournalEvent(JournalGamepad);
        poll.slot = slot;
        if (slot == 0) {
            poll.status = StatusOk;
            // The packet number is taken from the report's frame, so reports in different frames
            // give different numbers.
            poll.pad.packetNumber = static_cast<uint32_t>(report.frame);
            poll.pad.buttons = report.buttons;
            poll.pad.leftTrigger = report.leftTrigger;
            poll.pad.rightTrigger = report.rightTrigger;
        } else {
            poll.status = GamepadNotConnected;
        }
        events.push_back(poll);
        if (slot == 0) {
            // One clock reading for each press: buttons 0x0005 with the left trigger at 30 give
            // popcount 2 + 1 = 3 readings, all with the same clock value.
            const int presses = std::popcount(report.buttons) + (report.leftTrigger != 0 ? 1 : 0) +
                                (report.rightTrigger != 0 ? 1 : 0);
            for (int i = 0; i < presses; ++i) {
                JournalEvent reading = MakeJournalEvent(JournalClock);
                reading.values[0] = clock;
                events.push_back(reading);
            }
        }
    }
    return events;
}

// Little-endian: 0x01020304 is appended as 04 03 02 01.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        out.push_back(static_cast<uint8_t>(value >> (8 * byte)));
    }
}
} // namespace

std::vector<uint8_t> EditedJournal(const std::vector<uint8_t>& journal, const std::string& config,
                                   uint32_t width, uint32_t height,
                                   const std::vector<ControllerReport>& reports,
                                   uint64_t lastFrame) {
    JournalContents contents;
    if (ParseJournal(journal.data(), journal.size(), &contents) != JournalProblem::NoProblem ||
        lastFrame == 0 || lastFrame > contents.frames) {
        return {};
    }
    for (const ControllerReport& report : reports) {
        // Reports must fall in frames 1..lastFrame, because the copy stops there.
        if (report.frame == 0 || report.frame > lastFrame) {
            return {};
        }
    }
    // After the first 8 bytes come the new width, height and config length as 32-bit values;
    // version 2 and later also carry the build version and platform, each behind a one-byte
    // length; the config text follows.
    std::vector<uint8_t> out(journal.begin(), journal.begin() + 8); // magic, version, flags
    AppendU32(out, width);
    AppendU32(out, height);
    AppendU32(out, static_cast<uint32_t>(config.size()));
    if (contents.version >= 2) {
        for (const std::string name : {contents.buildVersion, contents.buildPlatform}) {
            out.push_back(static_cast<uint8_t>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
        }
    }
    out.insert(out.end(), config.begin(), config.end());

    std::vector<uint8_t> buffer(JournalMaxEventSize);
    JournalReadings readIn;
    JournalReadings readOut;
    // Every event is encoded into a scratch buffer of the largest event size and then appended.
    // readOut must carry over between calls, so events have to be appended in journal order.
    auto append = [&](const JournalEvent& event) {
        JournalEncoder encoder{buffer.data(), 0, buffer.size()};
        EncodeJournalEvent(encoder, readOut, event);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(encoder.size));
    };
    JournalDecoder in{contents.events, contents.eventsSize, 0};
    uint64_t frames = 0;
    while (!in.AtEnd()) {
        JournalEvent event;
        if (!DecodeJournalEvent(in, readIn, &event)) {
            return {};
        }
        // The original end event is never copied. With lastFrame 2, the first two frame events and
        // all events after them are kept, up to the third frame event.
        if (event.kind == JournalEnd || (event.kind == JournalFrame && frames == lastFrame)) {
            break;
        }
        append(event);
        if (event.kind == JournalFrame) {
            ++frames;
            for (const ControllerReport& report : reports) {
                if (report.frame == frames) {
                    // readIn.clock is the clock value decoded so far, so the added press readings
                    // do not move time forward.
                    for (const JournalEvent& added : ReportEvents(report, readIn.clock)) {
                        append(added);
                    }
                }
            }
        }
    }
    JournalEvent end = MakeJournalEvent(JournalEnd);
    // The new end event records lastFrame as the frame count.
    end.values[0] = lastFrame;
    append(end);
    return out;
}

namespace {
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The result of fclose is checked too, because buffered data is written only when the file is
    // closed.
    return std::fclose(file) == 0 && written;
}
} // namespace

bool RewriteClockAsTick(const std::string& from, const std::string& to, uint64_t frame) {
    std::vector<uint8_t> bytes;
    JournalContents contents;
    if (ReadJournalFile(from.c_str(), bytes) != JournalProblem::NoProblem ||
        ParseJournal(bytes.data(), bytes.size(), &contents) != JournalProblem::NoProblem) {
        return false;
    }
    const size_t header = static_cast<size_t>(contents.events - bytes.data());
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header));
    // Room for one more event than the original held, so a replacement that encodes longer still
    // fits; Room is checked before each event.
    out.resize(header + contents.eventsSize + JournalMaxEventSize);
    JournalEncoder encoder{out.data(), header, out.size()};
    JournalDecoder decoder{contents.events, contents.eventsSize, 0};
    JournalReadings readLast;
    JournalReadings writeLast;
    uint64_t frames = 0;
    bool rewritten = false;
    JournalEvent event;
    while (!decoder.AtEnd()) {
        if (!DecodeJournalEvent(decoder, readLast, &event) || !encoder.Room(JournalMaxEventSize)) {
            return false;
        }
        // frames counts the frame events read so far, so frame 11 covers the events after the
        // eleventh frame event; only the first clock reading there is replaced.
        frames += event.kind == JournalFrame ? 1 : 0;
        if (!rewritten && frames == frame && event.kind == JournalClock) {
            // The tick count as it last stood: a value the reader takes.
            event = MakeJournalEvent(JournalTick);
            // The tick value last decoded, as the event's coding requires.
            event.values[0] = readLast.tick;
            rewritten = true;
        }
        EncodeJournalEvent(encoder, writeLast, event);
    }
    out.resize(encoder.size);
    // When that frame holds no clock reading, nothing is written and the result is false.
    return rewritten && WriteBytes(to, out);
}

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
    // 1 MiB of slack, because the rewritten process times can encode longer than the recorded
    // ones.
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
                // With span 333 and percent 50: (16650 + 99) / 100 = 167, and 167 * 100 / 333
                // truncates to 50; without the +99 it would be 166, which truncates to 49.
                const uint64_t span = systemNow - systemBefore;
                const auto percent =
                    static_cast<uint64_t>(percents[(measured - 1) % percents.size()]);
                process += (percent * span + 99) / 100;
            }
            ++measured;
            event.values[0] = 0;
            // The process time written is cumulative; values[0] is cleared, so the whole amount
            // sits in values[1].
            event.values[1] = process;
        }
        EncodeJournalEvent(encoder, writeLast, event);
    }
    out.resize(encoder.size);
    return WriteBytes(to, out);
}
