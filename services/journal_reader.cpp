#include "services/journal_reader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "services/journal_events.h"
#include "services/journal_format.h"

JournalProblem ParseJournal(const uint8_t* data, size_t size, JournalContents* contents) {
    *contents = JournalContents{};
    JournalDecoder in{data, size, 0};
    uint8_t magic[4] = {};
    for (uint8_t& byte : magic) {
        if (!in.Byte(&byte)) {
            return JournalProblem::Truncated;
        }
    }
    if (std::memcmp(magic, JournalMagic, sizeof magic) != 0) {
        return JournalProblem::BadMagic;
    }
    uint16_t version = 0;
    uint16_t flags = 0;
    if (!in.U16(&version) || !in.U16(&flags) || !in.U32(&contents->windowWidth) ||
        !in.U32(&contents->windowHeight) || !in.U32(&contents->configLength)) {
        contents->problemOffset = in.offset;
        return version != 0 && version != JournalVersion ? JournalProblem::BadVersion
                                                         : JournalProblem::Truncated;
    }
    if (version != JournalVersion) {
        return JournalProblem::BadVersion;
    }
    if (contents->configLength > JournalConfigCapacity ||
        contents->configLength > size - in.offset) {
        contents->problemOffset = in.offset;
        return contents->configLength > JournalConfigCapacity ? JournalProblem::BadConfig
                                                              : JournalProblem::Truncated;
    }
    contents->config = data + in.offset;
    in.offset += contents->configLength;
    contents->events = data + in.offset;

    JournalReadings last;
    JournalEvent event;
    uint64_t frames = 0;
    for (;;) {
        contents->problemOffset = in.offset;
        if (in.AtEnd()) {
            return JournalProblem::Truncated;
        }
        if (!DecodeJournalEvent(in, last, &event)) {
            // An event cut off by the end of the file is a truncation, not a bad event.
            return in.offset >= size ? JournalProblem::Truncated : JournalProblem::BadEvent;
        }
        if (event.kind == JournalFrame) {
            ++frames;
        } else if (event.kind == JournalEnd) {
            break;
        }
    }
    if (event.values[0] != frames) {
        return JournalProblem::BadFrameCount;
    }
    if (!in.AtEnd()) {
        contents->problemOffset = in.offset;
        return JournalProblem::TrailingBytes;
    }
    contents->frames = frames;
    contents->eventsSize = static_cast<size_t>(data + size - contents->events);
    contents->problemOffset = 0;
    return JournalProblem::NoProblem;
}

JournalProblem ReadJournalFile(const char* path, std::vector<uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::path file(path);
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        return JournalProblem::Missing;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return JournalProblem::NotAFile;
    }
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        return JournalProblem::ReadFailed;
    }
    if (size > JournalFileCapacity) {
        return JournalProblem::TooLarge;
    }
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        return JournalProblem::Missing;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), stream);
    // One byte more would mean the file grew while it was read.
    const bool grew = std::fgetc(stream) != EOF;
    std::fclose(stream);
    return read == bytes.size() && !grew ? JournalProblem::NoProblem : JournalProblem::ReadFailed;
}

const wchar_t* JournalProblemText(JournalProblem problem) {
    switch (problem) {
    case JournalProblem::NoProblem:
        return L"no problem";
    case JournalProblem::Missing:
        return L"the file cannot be opened";
    case JournalProblem::NotAFile:
        return L"it is not a regular file";
    case JournalProblem::TooLarge:
        return L"it is larger than a journal can be";
    case JournalProblem::ReadFailed:
        return L"it could not be read whole";
    case JournalProblem::BadMagic:
        return L"it is not a Velmora journal";
    case JournalProblem::BadVersion:
        return L"it was written in another journal format version";
    case JournalProblem::Truncated:
        return L"it ends before its last frame (the file is cut short)";
    case JournalProblem::BadConfig:
        return L"its config.ini text is larger than a config file can be";
    case JournalProblem::BadEvent:
        return L"it holds an event that is unknown or damaged";
    case JournalProblem::BadFrameCount:
        return L"its frame count does not match the frames it holds";
    case JournalProblem::TrailingBytes:
        return L"it holds data after its end";
    }
    return L"it cannot be read";
}
