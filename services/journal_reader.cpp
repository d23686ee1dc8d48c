/*
 * Loads a journal file into memory and checks all of it before a replay uses it. ReadJournalFile
 * fetches the bytes and refuses other kinds of file and oversized files by their size.
 * ParseJournal then walks the header, the build names, the config text and every event, counting
 * frame events against the end event's count. A journal with no end event is cut back to its last
 * whole frame. JournalProblemText and JournalBuildsText turn the result and the header's names
 * into sentences for the user.
 */
#include "services/journal_reader.h"

#include <cstring>

#include "services/journal_events.h"
#include "services/journal_format.h"

namespace {
// Read: a whole valid name; Cut: the data ended inside it; Bad: a zero or too-large length, or a
// byte outside the range.
enum class NameRead : uint8_t { Read, Cut, Bad };

// A length byte and that many bytes of printable ASCII, into name (JournalNameCapacity + 1).
NameRead ReadName(JournalDecoder& in, char* name) {
    uint8_t length = 0;
    if (!in.Byte(&length)) {
        return NameRead::Cut;
    }
    if (length == 0 || length > JournalNameCapacity) {
        return NameRead::Bad;
    }
    for (uint8_t i = 0; i < length; ++i) {
        uint8_t byte = 0;
        if (!in.Byte(&byte)) {
            return NameRead::Cut;
        }
        // Printable ASCII without the space, so a name never holds blanks or control bytes.
        if (byte < 0x21 || byte > 0x7E) {
            return NameRead::Bad;
        }
        name[i] = static_cast<char>(byte);
    }
    name[length] = '\0';
    return NameRead::Read;
}
} // namespace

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
    const bool fixed = in.U16(&version) && in.U16(&flags) && in.U32(&contents->windowWidth) &&
                       in.U32(&contents->windowHeight) && in.U32(&contents->configLength);
    contents->version = version;
    const bool readable = version >= JournalFirstVersion && version <= JournalVersion;
    if (!fixed) {
        contents->problemOffset = in.offset;
        // A version that was read but lies out of range reports BadVersion even though the rest of
        // the header is cut. Version 0, read or missing, reports Truncated.
        return version != 0 && !readable ? JournalProblem::BadVersion : JournalProblem::Truncated;
    }
    // Version 2 and every later one name their build here, so that even a journal this
    // program cannot read says which build wrote it.
    NameRead named = NameRead::Read;
    // Names are read before the version check, so that a journal of a later version still says
    // which build wrote it.
    if (version >= 2) {
        named = ReadName(in, contents->buildVersion);
        if (named == NameRead::Read) {
            named = ReadName(in, contents->buildPlatform);
        }
        if (named != NameRead::Read) {
            // Both names are cleared together, so a non-empty buildVersion always comes with a
            // buildPlatform.
            contents->buildVersion[0] = '\0';
            contents->buildPlatform[0] = '\0';
        }
    }
    // Checks run in this order: version, then flags, then names, so an unknown version outranks
    // the other faults.
    if (!readable) {
        return JournalProblem::BadVersion;
    }
    if (flags != 0) {
        // The flags start after the 4 magic bytes and the 2 version bytes.
        contents->problemOffset = 6;
        return JournalProblem::BadFlags;
    }
    if (named != NameRead::Read) {
        contents->problemOffset = in.offset;
        return named == NameRead::Cut ? JournalProblem::Truncated : JournalProblem::BadBuildName;
    }
    // Subtracting from size cannot wrap, because the offset never passes size.
    if (contents->configLength > JournalConfigCapacity ||
        contents->configLength > size - in.offset) {
        contents->problemOffset = in.offset;
        return contents->configLength > JournalConfigCapacity ? JournalProblem::BadConfig
                                                              : JournalProblem::Truncated;
    }
    contents->config = data + in.offset;
    in.offset += contents->configLength;
    contents->events = data + in.offset;
    const size_t eventsStart = in.offset;

    JournalReadings last;
    JournalEvent event;
    uint64_t frames = 0;
    size_t lastFrameEvent = eventsStart;
    for (;;) {
        // Set at each event's start, so a BadEvent points at the first byte of the event that
        // failed.
        contents->problemOffset = in.offset;
        const size_t at = in.offset;
        if (in.AtEnd()) {
            break;
        }
        if (!DecodeJournalEvent(in, last, &event)) {
            // An event cut off by the end of the file is where the file was cut, not a bad
            // event.
            if (in.offset < size) {
                return JournalProblem::BadEvent;
            }
            break;
        }
        if (event.kind == JournalFrame) {
            ++frames;
            // The start of the latest frame event, where an unended journal is cut.
            lastFrameEvent = at;
        } else if (event.kind == JournalEnd) {
            if (event.values[0] != frames) {
                return JournalProblem::BadFrameCount;
            }
            if (!in.AtEnd()) {
                contents->problemOffset = in.offset;
                return JournalProblem::TrailingBytes;
            }
            contents->frames = frames;
            contents->ended = true;
            // With an end event, the events run to the end of the file, the end event included.
            contents->eventsSize = size - eventsStart;
            contents->problemOffset = 0;
            return JournalProblem::NoProblem;
        }
    }
    // No end event: the frames held whole, those before the last frame event.
    if (frames < 2) {
        // Without an end, the last frame may be partial, so at least two frame events are needed
        // for one whole frame. For example, three frame events keep 2 frames, and the events stop
        // where the third frame event starts.
        return JournalProblem::Truncated;
    }
    contents->frames = frames - 1;
    contents->eventsSize = lastFrameEvent - eventsStart;
    return JournalProblem::NoProblem;
}

JournalProblem ReadJournalFile(const char* path, std::vector<uint8_t>& bytes,
                               FileIdentity* identity) {
    FileHandle file = NoFile;
    uint64_t size = 0;
    FileIdentity found;
    const FileProblem opened = OpenFileToRead(path, &file, &size, &found);
    if (opened != FileProblem::NoProblem) {
        // Every other open failure is reported as Missing.
        return opened == FileProblem::NotAFile ? JournalProblem::NotAFile : JournalProblem::Missing;
    }
    // The identity is given even when the file is then refused as too large or fails to read.
    if (identity != nullptr) {
        *identity = found;
    }
    // Checked before the resize, so an oversized file is never allocated for.
    if (size > JournalFileCapacity) {
        CloseFile(file);
        return JournalProblem::TooLarge;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t read = ReadFileAt(file, 0, bytes.data(), bytes.size());
    // One byte more would mean the file grew while it was read.
    uint8_t more = 0;
    // A byte at offset size exists only if the file is now longer than its size when it was
    // opened.
    const bool grew = ReadFileAt(file, size, &more, 1) != 0;
    CloseFile(file);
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
    case JournalProblem::BadFlags:
        return L"its header holds flags this program does not know";
    case JournalProblem::BadBuildName:
        return L"its header names its build with bytes that are no name";
    case JournalProblem::Truncated:
        return L"it ends before its first whole frame (the file is cut short)";
    case JournalProblem::BadConfig:
        return L"its config.ini text is larger than a config file can be";
    case JournalProblem::BadEvent:
        return L"it holds an event that is unknown or damaged";
    case JournalProblem::BadFrameCount:
        return L"its frame count does not match the frames it holds";
    case JournalProblem::TrailingBytes:
        return L"it holds data after its end";
    }
    // Reached only by a value that is none of the listed ones.
    return L"it cannot be read";
}

std::wstring JournalBuildsText(const JournalContents& contents) {
    const auto wide = [](const char* text) { return std::wstring(text, text + std::strlen(text)); };
    std::wstring text;
    // A non-empty version means both names were read in full.
    if (contents.buildVersion[0] != '\0') {
        text = L"It was recorded by Velmora " + wide(contents.buildVersion) + L" on " +
               wide(contents.buildPlatform) + L"; this";
    } else if (contents.version == 1) {
        text = L"It was recorded by a build that does not name itself (journal format 1); this";
    } else {
        // A header of version 2 or later whose names were cut or bad names no build.
        text = L"This";
    }
    return text + L" is Velmora " + wide(JournalBuildVersion()) + L" on " +
           wide(JournalBuildPlatform()) + L".";
}
