/*
 * Turns a family name into a face file path and index through fontconfig. For the Courier
 * families, each preferred face is tried first by exact name. Otherwise, or when none is
 * installed, a pattern of the family plus a generic family goes to fontconfig's matcher. BestMatch
 * consumes every pattern it is given, and the match is destroyed once its file and index are
 * copied out.
 */
#include "platform/sdl_gl/font_faces.h"

#include <cstring>

#include "platform/sdl_gl/wide_text.h"

namespace {
// Installed faces preferred for the fixed-pitch families, best first.
constexpr const char* PreferredFixedPitchFaces[] = {"Liberation Mono"};

// Folds case for ASCII letters only, and the strings are equal only when both end together. So
// "COURIER" matches "courier", but "Courier" does not match "Courier New".
bool SameFamily(const wchar_t* a, const wchar_t* b) {
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        const wchar_t lowerA = (*a >= L'A' && *a <= L'Z') ? *a + (L'a' - L'A') : *a;
        const wchar_t lowerB = (*b >= L'A' && *b <= L'Z') ? *b + (L'a' - L'A') : *b;
        if (lowerA != lowerB) {
            return false;
        }
    }
    return *a == *b;
}

bool FixedPitchFamily(const wchar_t* family) {
    return SameFamily(family, L"Courier") || SameFamily(family, L"Courier New");
}

const FcChar8* FcText(const char* text) {
    return reinterpret_cast<const FcChar8*>(text);
}

// True when one of the match's family names is exactly family.
bool MatchHasFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    // A match may list several family names, which are read until fontconfig has none at that
    // position.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name != nullptr && FcStrCmpIgnoreCase(name, FcText(family)) == 0) {
            return true;
        }
    }
    return false;
}

// fontconfig's best match for the pattern, which this takes over; null when none.
FcPattern* BestMatch(FcConfig* config, FcPattern* pattern) {
    // Asks for scalable faces only. The configuration's substitutions and then the defaults are
    // applied before matching, as FcFontMatch requires.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The installed face of exactly that family, or null.
FcPattern* InstalledFace(FcConfig* config, const char* family) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, FcText(family));
    FcPattern* match = BestMatch(config, pattern);
    if (match != nullptr && !MatchHasFamily(match, family)) {
        FcPatternDestroy(match); // fontconfig offered a substitute: the face is not installed
        match = nullptr;
    }
    return match;
}

// The family itself through fontconfig's aliases, then the generic family.
FcPattern* AliasedFace(FcConfig* config, const wchar_t* family, bool fixedPitch) {
    char utf8Family[256];
    WideToUtf8(family, utf8Family, sizeof utf8Family);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, FcText(utf8Family));
    // The family's own name comes before the generic one, so its faces rank above the fallback.
    // FC_MONO also asks for fixed spacing.
    FcPatternAddString(pattern, FC_FAMILY, FcText(fixedPitch ? "monospace" : "sans-serif"));
    if (fixedPitch) {
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    }
    return BestMatch(config, pattern);
}
} // namespace

Status FindFaceFile(FcConfig* config, const wchar_t* family, std::vector<char>* file, int* index) {
    const bool fixedPitch = FixedPitchFamily(family);
    FcPattern* match = nullptr;
    if (fixedPitch) {
        for (const char* preferred : PreferredFixedPitchFaces) {
            match = InstalledFace(config, preferred);
            if (match != nullptr) {
                break;
            }
        }
    }
    if (match == nullptr) {
        match = AliasedFace(config, family, fixedPitch);
    }

    Status status = StatusNotFound;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        path != nullptr) {
        const char* text = reinterpret_cast<const char*>(path);
        // The terminating zero is kept so that file->data() works as a C string.
        file->assign(text, text + std::strlen(text) + 1);
        // A face without an index is taken as the file's first face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) {
            *index = 0;
        }
        status = StatusOk;
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    return status;
}
