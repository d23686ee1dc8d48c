/*
 * Encodes and decodes one journal event: a kind byte, then a payload that depends on the kind.
 * Clock, tick, times and working-set readings are written as signed differences from the last
 * reading of the same kind. Encoder and decoder each update their own JournalReadings in the same
 * order, so a stream decodes correctly only from its start. The decoder rejects values the event's
 * fields cannot hold, so an event it accepts always fits them.
 */
#include "services/journal_events.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
int64_t Difference(uint64_t value, uint64_t previous) {
    // Wrapping subtraction: value 5 after previous 10 gives 2^64−5, read as −5. The result is
    // exact even across a wrap.
    return static_cast<int64_t>(value - previous);
}

void EncodeReading(JournalEncoder& out, uint64_t& previous, uint64_t value) {
    out.Signed(Difference(value, previous));
    previous = value;
}

bool DecodeReading(JournalDecoder& in, uint64_t& previous, uint64_t* value) {
    int64_t difference = 0;
    if (!in.Signed(&difference)) {
        return false;
    }
    *value = previous + static_cast<uint64_t>(difference);
    previous = *value;
    return true;
}

// A 64-bit value that must be a signed 32-bit one (clock readings, statuses, exit codes).
bool Fits32(uint64_t value) {
    // For example, 2^64−1 reads as −1 and fits; 2^31 does not.
    const auto v = static_cast<int64_t>(value);
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool DecodeBounded(JournalDecoder& in, uint64_t limit, uint64_t* value) {
    // The limit is inclusive.
    return in.Varint(value) && *value <= limit;
}

bool DecodeSigned16(JournalDecoder& in, int16_t* value) {
    int64_t v = 0;
    if (!in.Signed(&v) || v < std::numeric_limits<int16_t>::min() ||
        v > std::numeric_limits<int16_t>::max()) {
        return false;
    }
    *value = static_cast<int16_t>(v);
    return true;
}

void EncodeReport(JournalEncoder& out, const JournalEvent& event) {
    out.Varint(event.reportBytes);
    // Bytes are packed four at a time into an int32_t in memory order. The last word is
    // zero-padded, so 6 bytes give two words, the second holding bytes 4 and 5.
    for (uint32_t at = 0; at < event.reportBytes; at += 4) {
        int32_t word = 0;
        std::memcpy(&word, event.report + at, std::min<uint32_t>(4, event.reportBytes - at));
        out.Signed(word);
    }
}

bool DecodeReport(JournalDecoder& in, JournalEvent* event) {
    uint64_t bytes = 0;
    // Zero bytes are refused, as the live path never records an empty report.
    if (!DecodeBounded(in, RawInputReportCapacity, &bytes) || bytes == 0) {
        return false;
    }
    event->reportBytes = static_cast<uint32_t>(bytes);
    // Cleared so bytes past reportBytes are zero, as in a freshly made event.
    std::memset(event->report, 0, sizeof event->report);
    for (uint32_t at = 0; at < event->reportBytes; at += 4) {
        int64_t word = 0;
        if (!in.Signed(&word) || !Fits32(static_cast<uint64_t>(word))) {
            return false;
        }
        const auto word32 = static_cast<int32_t>(word);
        // Only the bytes still left are copied, so the padding of the last word never spills past
        // reportBytes.
        std::memcpy(event->report + at, &word32, std::min<uint32_t>(4, event->reportBytes - at));
    }
    return true;
}

void EncodeGamepad(JournalEncoder& out, const JournalEvent& event) {
    out.Varint(event.slot);
    out.Signed(event.status);
    // For a failed read, only the slot and status are written.
    if (event.status != StatusOk) {
        return;
    }
    const GamepadState& pad = event.pad;
    out.Varint(pad.packetNumber);
    out.Varint(pad.buttons);
    out.Byte(pad.leftTrigger);
    out.Byte(pad.rightTrigger);
    out.Signed(pad.thumbLX);
    out.Signed(pad.thumbLY);
    out.Signed(pad.thumbRX);
    out.Signed(pad.thumbRY);
}

bool DecodeGamepad(JournalDecoder& in, JournalEvent* event) {
    uint64_t slot = 0;
    int64_t status = 0;
    // A slot must be below GamepadSlotCount, and a status must fit 32 bits.
    if (!DecodeBounded(in, GamepadSlotCount - 1, &slot) || !in.Signed(&status) ||
        !Fits32(static_cast<uint64_t>(status))) {
        return false;
    }
    event->slot = static_cast<uint32_t>(slot);
    event->status = static_cast<Status>(status);
    event->pad = GamepadState{};
    if (event->status != StatusOk) {
        return true;
    }
    GamepadState& pad = event->pad;
    uint64_t packet = 0;
    uint64_t buttons = 0;
    // Each field is checked against its type's range before the narrowing casts below.
    if (!DecodeBounded(in, UINT32_MAX, &packet) || !DecodeBounded(in, UINT16_MAX, &buttons) ||
        !in.Byte(&pad.leftTrigger) || !in.Byte(&pad.rightTrigger) ||
        !DecodeSigned16(in, &pad.thumbLX) || !DecodeSigned16(in, &pad.thumbLY) ||
        !DecodeSigned16(in, &pad.thumbRX) || !DecodeSigned16(in, &pad.thumbRY)) {
        return false;
    }
    pad.packetNumber = static_cast<uint32_t>(packet);
    pad.buttons = static_cast<uint16_t>(buttons);
    return true;
}

bool DecodeOk(JournalDecoder& in, JournalEvent* event) {
    uint8_t ok = 0;
    // Only 0 or 1 is accepted.
    if (!in.Byte(&ok) || ok > 1) {
        return false;
    }
    event->ok = ok == 1;
    return true;
}
} // namespace

void EncodeJournalEvent(JournalEncoder& out, JournalReadings& last, const JournalEvent& event) {
    out.Byte(event.kind);
    switch (event.kind) {
    case JournalClock:
        EncodeReading(out, last.clock, event.values[0]);
        break;
    case JournalTick:
        EncodeReading(out, last.tick, event.values[0]);
        break;
    case JournalSystemTimes:
    case JournalProcessTimes: {
        // The flag is written even for a failed reading. A failure then writes no readings and
        // leaves previous unchanged, and the decoder's loop on event->ok does the same.
        out.Byte(event.ok ? 1 : 0);
        const bool system = event.kind == JournalSystemTimes;
        uint64_t* previous = system ? last.system : last.process;
        for (int i = 0; event.ok && i < (system ? 3 : 2); ++i) {
            EncodeReading(out, previous[i], event.values[i]);
        }
        break;
    }
    case JournalWorkingSet:
        out.Byte(event.ok ? 1 : 0);
        if (event.ok) {
            EncodeReading(out, last.workingSet, event.values[0]);
        }
        break;
    case JournalTotalMemory:
        out.Byte(event.ok ? 1 : 0);
        if (event.ok) {
            // Written whole, not as a difference, so last has no entry for it.
            out.Varint(event.values[0]);
        }
        break;
    case JournalInputReport:
        EncodeReport(out, event);
        break;
    case JournalGamepad:
        EncodeGamepad(out, event);
        break;
    case JournalFocus:
    case JournalEnd:
        out.Varint(event.values[0]);
        break;
    case JournalQuit:
        out.Signed(static_cast<int64_t>(event.values[0]));
        break;
    case JournalFrame:
    case JournalClose:
        break;
    }
}

bool DecodeJournalEvent(JournalDecoder& in, JournalReadings& last, JournalEvent* event) {
    uint8_t kind = 0;
    if (!in.Byte(&kind)) {
        return false;
    }
    event->kind = static_cast<JournalEventKind>(kind);
    // Reset so kinds without an ok flag decode as ok.
    event->ok = true;
    switch (kind) {
    case JournalFrame:
    case JournalClose:
        return true;
    case JournalClock:
        // The clock must also fit a signed 32-bit value, as the live reading does.
        return DecodeReading(in, last.clock, &event->values[0]) && Fits32(event->values[0]);
    case JournalTick:
        return DecodeReading(in, last.tick, &event->values[0]);
    case JournalSystemTimes:
    case JournalProcessTimes: {
        if (!DecodeOk(in, event)) {
            return false;
        }
        const bool system = kind == JournalSystemTimes;
        uint64_t* previous = system ? last.system : last.process;
        for (int i = 0; event->ok && i < (system ? 3 : 2); ++i) {
            if (!DecodeReading(in, previous[i], &event->values[i])) {
                return false;
            }
        }
        return true;
    }
    case JournalWorkingSet:
        return DecodeOk(in, event) &&
               (!event->ok || DecodeReading(in, last.workingSet, &event->values[0]));
    case JournalTotalMemory:
        return DecodeOk(in, event) && (!event->ok || in.Varint(&event->values[0]));
    case JournalInputReport:
        return DecodeReport(in, event);
    case JournalGamepad:
        return DecodeGamepad(in, event);
    case JournalFocus:
        // A focus value is only 0 or 1.
        return DecodeBounded(in, 1, &event->values[0]);
    case JournalEnd:
        return in.Varint(&event->values[0]);
    case JournalQuit: {
        int64_t code = 0;
        if (!in.Signed(&code) || !Fits32(static_cast<uint64_t>(code))) {
            return false;
        }
        event->values[0] = static_cast<uint64_t>(code);
        return true;
    }
    default:
        // An unknown kind byte is refused, ending the replay.
        return false;
    }
}
