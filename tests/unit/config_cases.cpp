/*
 * Reads a table of configuration test cases and describes parsed settings in the same text form,
 * so the two can be compared field by field. Each "case:" line starts a case from a copy of the
 * defaults, and the lines after it add file bytes, an encoding, "file: none" or expected values.
 * Every value is normalised by the kind of its field in Fields, and DescribeSettings produces the
 * same normalised text from a SettingsRecord. Problems are collected as "path:line: message"
 * strings rather than stopping the read.
 */
#include "unit/config_cases.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
enum class FieldKind { Bool, Int, Float, Rect };

struct Field {
    const char* name;
    FieldKind kind;
};

// Every setting a table may name, with the kind that decides how Canonical normalises its value;
// ReadConfigCases requires the defaults to name all of them.
constexpr Field Fields[] = {
    {"Fullscreen", FieldKind::Bool},
    {"WindowWidth", FieldKind::Int},
    {"WindowHeight", FieldKind::Int},
    {"WindowX", FieldKind::Int},
    {"WindowY", FieldKind::Int},
    {"Borderless", FieldKind::Bool},
    {"ClipRect", FieldKind::Rect},
    {"AspectRatio", FieldKind::Float},
    {"VSync", FieldKind::Bool},
    {"TripleBuffering", FieldKind::Bool},
    {"Debug", FieldKind::Bool},
    {"CameraWobble", FieldKind::Bool},
    {"mSensibility", FieldKind::Float},
    {"xSensibility", FieldKind::Float},
    {"InvertMouseXAxis", FieldKind::Bool},
    {"InvertMouseYAxis", FieldKind::Bool},
    {"InvertControllerXAxis", FieldKind::Bool},
    {"InvertControllerYAxis", FieldKind::Bool},
    {"kForward", FieldKind::Int},
    {"kBackward", FieldKind::Int},
    {"kLeft", FieldKind::Int},
    {"kRight", FieldKind::Int},
    {"kSprint", FieldKind::Int},
    {"kJump", FieldKind::Int},
    {"kAction", FieldKind::Int},
};

// Nine significant digits are enough for any float to read back unchanged, so table values and
// stored settings print alike, for example 0.5 as "0.5".
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Reads an integer in decimal or with the prefix 0x; false when text is not one whole integer.
bool ParseInteger(const std::string& text, long long* value) {
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 0);
    // The empty check is needed because for empty text end points at the terminator, which would
    // otherwise pass.
    return !text.empty() && *end == '\0';
}

// The canonical text of a table value, or empty when the value does not suit the field.
std::string Canonical(const Field& field, const std::string& text) {
    long long number = 0;
    switch (field.kind) {
    case FieldKind::Bool:
        // Any nonzero integer counts as true: "0x10" gives "1" and "0" gives "0", while a word
        // such as "true" is rejected.
        return ParseInteger(text, &number) ? (number != 0 ? "1" : "0") : "";
    case FieldKind::Int:
        // Integers are rewritten in decimal, so "0x20" is stored as "32".
        return ParseInteger(text, &number) ? std::to_string(number) : "";
    case FieldKind::Float: {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        return !text.empty() && *end == '\0' ? FloatText(value) : "";
    }
    case FieldKind::Rect: {
        // Needs exactly four comma-separated integers, each rewritten in decimal: "0x10,2,3,4"
        // gives "16,2,3,4", while three parts or a part that is not an integer give empty.
        std::string result;
        std::stringstream parts(text);
        std::string part;
        int count = 0;
        while (std::getline(parts, part, ',')) {
            if (!ParseInteger(part, &number)) {
                return "";
            }
            result += (count++ > 0 ? "," : "") + std::to_string(number);
        }
        return count == 4 ? result : "";
    }
    }
    return "";
}

// Exact, case-sensitive match against the names in Fields; null when none matches.
const Field* FindField(const std::string& name) {
    for (const Field& field : Fields) {
        if (name == field.name) {
            return &field;
        }
    }
    return nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds ASCII capitals to lower case, so 'B' and 'b' both give 11.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// Expands the escapes of a file line; false on a malformed escape.
bool Unescape(const std::string& text, std::string* out) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        // There is no escape for a newline; a newline enters only through a line that starts with
        // '|'.
        switch (text[i]) {
        case 't':
            *out += '\t';
            break;
        case 'r':
            *out += '\r';
            break;
        case '\\':
            *out += '\\';
            break;
        case 'x': {
            // Takes exactly two hex digits: "\x4A" appends the byte 0x4A, and i then skips both
            // digits.
            if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) {
                return false;
            }
            *out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
            break;
        }
        case '{': {
            // "\{N}C" appends the character after the brace N times, so "\{3}a" gives "aaa"; a
            // count that is not positive appends nothing, and a missing brace or character is
            // malformed.
            const size_t close = text.find('}', i);
            if (close == std::string::npos || close + 1 >= text.size()) {
                return false;
            }
            const long count = std::strtol(text.substr(i + 1, close - i - 1).c_str(), nullptr, 10);
            out->append(static_cast<size_t>(count > 0 ? count : 0), text[close + 1]);
            // i now points at the repeated character, and the loop's increment moves past it.
            i = close + 1;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The UTF-8 text as UTF-16 with its byte-order mark, in either byte order.
std::string Utf16(const std::string& text, bool bigEndian) {
    // The text starts with the byte-order mark for the chosen order.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&out, bigEndian](uint32_t u) {
        const auto low = static_cast<char>(u & 0xFF);
        const auto high = static_cast<char>(u >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte decides the continuation count: below 0x80 none, from 0xF0 three, from
        // 0xE0 two, otherwise one.
        const int follow = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // 0x3F >> follow keeps the lead byte's payload bits, 0x1F, 0x0F or 0x07; for "é" (C3 A9),
        // 0xC3 & 0x1F = 3, and then (3 << 6) | 0x29 = 0xE9.
        uint32_t c = follow == 0 ? lead : lead & (0x3Fu >> follow);
        // The bound stops at the end of the text when a sequence is cut short.
        for (int k = 1; k <= follow && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        i += static_cast<size_t>(follow) + 1;
        // Code points above the 16-bit range become a surrogate pair: U+1F600 gives 0xF600 after
        // subtraction, so D800+0x3D = D83D and DC00+0x200 = DE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// Adds "FIELD=VALUE ..." to values; false on an unknown field or a value that does not suit it.
bool ReadAssignments(const std::string& text, std::map<std::string, std::string>* values,
                     std::string* problem) {
    // Splitting on whitespace means a value can never contain a space.
    std::stringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        const Field* field =
            equals == std::string::npos ? nullptr : FindField(word.substr(0, equals));
        const std::string value =
            field != nullptr ? Canonical(*field, word.substr(equals + 1)) : std::string();
        // An empty result covers a word with no '=', an unknown name and an unsuitable or empty
        // value; reading stops at that word, and words before it stay stored.
        if (value.empty()) {
            *problem = "cannot read \"" + word + "\"";
            return false;
        }
        (*values)[field->name] = value;
    }
    return true;
}
} // namespace

std::vector<ConfigCase> ReadConfigCases(const std::string& path, std::vector<std::string>* errors) {
    std::ifstream table(path);
    if (!table) {
        errors->push_back("cannot open " + path);
        return {};
    }
    std::map<std::string, std::string> defaults;
    std::vector<ConfigCase> cases;
    enum class Encoding { Utf8, Utf16Le, Utf16Be } encoding = Encoding::Utf8;
    std::string line;
    // Converts the finished case's bytes only after all its lines are read, so an encoding line
    // may appear anywhere within the case; the encoding then resets to UTF-8 for the next case.
    auto finish = [&] {
        if (!cases.empty() && encoding != Encoding::Utf8) {
            cases.back().bytes = Utf16(cases.back().bytes, encoding == Encoding::Utf16Be);
        }
        encoding = Encoding::Utf8;
    };
    // Comment and blank lines are counted too, so messages point at the right line of the file.
    for (int number = 1; std::getline(table, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::string problem;
        // rfind from position 0 matches only at the start, so this is a prefix test.
        auto starts = [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; };
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (starts("defaults:")) {
            if (!ReadAssignments(line.substr(9), &defaults, &problem)) {
                errors->push_back(where + problem);
            }
        } else if (starts("case:")) {
            finish();
            ConfigCase next;
            next.name = line.substr(line.find_first_not_of(' ', 5));
            next.line = number;
            // A case copies the defaults read so far, so a defaults line that comes after a case
            // does not change that case.
            next.expected = defaults;
            cases.push_back(next);
        } else if (cases.empty()) {
            errors->push_back(where + "a case must start with \"case:\"");
        } else if (starts("encoding: utf-16le")) {
            encoding = Encoding::Utf16Le;
        } else if (starts("encoding: utf-16be")) {
            encoding = Encoding::Utf16Be;
        } else if (starts("file: none")) {
            cases.back().hasFile = false;
        } else if (line[0] == '|' || line[0] == '>') {
            if (!Unescape(line.substr(1), &cases.back().bytes)) {
                errors->push_back(where + "malformed escape");
            }
            if (line[0] == '|') {
                cases.back().bytes += '\n';
            }
        } else if (starts("expect on windows:")) {
            // The Windows build reads with the system's own functions; where they differ from
            // the rules above, these values replace the case's expectations there.
            std::map<std::string, std::string> windows = cases.back().expected;
            // Parsed on every platform so a bad line is reported everywhere, though only the
            // Windows build keeps the result.
            if (!ReadAssignments(line.substr(18), &windows, &problem)) {
                errors->push_back(where + problem);
            }
#ifdef _WIN32
            cases.back().expected = windows;
#endif
        } else if (starts("expect:")) {
            if (!ReadAssignments(line.substr(7), &cases.back().expected, &problem)) {
                errors->push_back(where + problem);
            }
        } else {
            errors->push_back(where + "cannot read this line");
        }
    }
    // Completes the last case, which no later "case:" line finishes.
    finish();
    // The keys are always names from Fields, so the count matches only when each field has a
    // default.
    if (defaults.size() != std::size(Fields)) {
        errors->push_back(path + ": the defaults must name every setting");
    }
    return cases;
}

// Gives each name in Fields the same text Canonical gives a table value, with booleans as "1" or
// "0", floats through FloatText and ClipRect as left,top,right,bottom, so it compares directly
// with a case's expected map.
std::map<std::string, std::string> DescribeSettings(const SettingsRecord& s) {
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    auto number = [](int32_t value) { return std::to_string(value); };
    const ScreenRect& clip = s.ClipRect;
    return {
        {"Fullscreen", flag(s.Fullscreen)},
        {"WindowWidth", number(s.WindowWidth)},
        {"WindowHeight", number(s.WindowHeight)},
        {"WindowX", number(s.WindowX)},
        {"WindowY", number(s.WindowY)},
        {"Borderless", flag(s.Borderless)},
        {"ClipRect", number(clip.left) + "," + number(clip.top) + "," + number(clip.right) + "," +
                         number(clip.bottom)},
        {"AspectRatio", FloatText(s.AspectRatio)},
        {"VSync", flag(s.VSync)},
        {"TripleBuffering", flag(s.TripleBuffering)},
        {"Debug", flag(s.Debug)},
        {"CameraWobble", flag(s.CameraWobble)},
        {"mSensibility", FloatText(s.mSensibility)},
        {"xSensibility", FloatText(s.xSensibility)},
        {"InvertMouseXAxis", flag(s.InvertMouseXAxis)},
        {"InvertMouseYAxis", flag(s.InvertMouseYAxis)},
        {"InvertControllerXAxis", flag(s.InvertControllerXAxis)},
        {"InvertControllerYAxis", flag(s.InvertControllerYAxis)},
        {"kForward", number(s.kForward)},
        {"kBackward", number(s.kBackward)},
        {"kLeft", number(s.kLeft)},
        {"kRight", number(s.kRight)},
        {"kSprint", number(s.kSprint)},
        {"kJump", number(s.kJump)},
        {"kAction", number(s.kAction)},
    };
}
