#include "platform/sdl_gl/keyboard_layout.h"

#include <SDL_syswm.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <cstring>

#include "platform/sdl_gl/sdl_video.h"
#include "platform/sdl_gl/virtual_keys.h"

namespace {
// The keys whose codes depend on the layout. The digit row keeps its codes on every layout.
constexpr SDL_Scancode MainBlock[] = {
    SDL_SCANCODE_A,           SDL_SCANCODE_B,
    SDL_SCANCODE_C,           SDL_SCANCODE_D,
    SDL_SCANCODE_E,           SDL_SCANCODE_F,
    SDL_SCANCODE_G,           SDL_SCANCODE_H,
    SDL_SCANCODE_I,           SDL_SCANCODE_J,
    SDL_SCANCODE_K,           SDL_SCANCODE_L,
    SDL_SCANCODE_M,           SDL_SCANCODE_N,
    SDL_SCANCODE_O,           SDL_SCANCODE_P,
    SDL_SCANCODE_Q,           SDL_SCANCODE_R,
    SDL_SCANCODE_S,           SDL_SCANCODE_T,
    SDL_SCANCODE_U,           SDL_SCANCODE_V,
    SDL_SCANCODE_W,           SDL_SCANCODE_X,
    SDL_SCANCODE_Y,           SDL_SCANCODE_Z,
    SDL_SCANCODE_1,           SDL_SCANCODE_2,
    SDL_SCANCODE_3,           SDL_SCANCODE_4,
    SDL_SCANCODE_5,           SDL_SCANCODE_6,
    SDL_SCANCODE_7,           SDL_SCANCODE_8,
    SDL_SCANCODE_9,           SDL_SCANCODE_0,
    SDL_SCANCODE_MINUS,       SDL_SCANCODE_EQUALS,
    SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_BACKSLASH,   SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE,  SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_COMMA,       SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH,       SDL_SCANCODE_NONUSBACKSLASH,
};
constexpr int MainBlockSize = static_cast<int>(sizeof MainBlock / sizeof MainBlock[0]);

// Codes handed to keys whose own code another key's symbol took.
constexpr uint16_t SparePunctuationCodes[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0,
                                              0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE2};

struct KeyboardLayout {
    bool read = false;
    uint16_t codes[SDL_NUM_SCANCODES] = {};
    bool altGrRead = false;
    bool altGr = false;
};

KeyboardLayout Layout;

bool IsLetter(SDL_Keycode sym) {
    return sym >= SDLK_a && sym <= SDLK_z;
}

bool IsDigitKey(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0;
}

// The code of a punctuation symbol: that of the US key that types it unshifted ('+' shares
// the key of '=').
uint16_t PunctuationCode(SDL_Keycode sym) {
    switch (sym) {
    case ';':
        return 0xBA;
    case '=':
    case '+':
        return 0xBB;
    case ',':
        return 0xBC;
    case '-':
        return 0xBD;
    case '.':
        return 0xBE;
    case '/':
        return 0xBF;
    case '`':
        return 0xC0;
    case '[':
        return 0xDB;
    case '\\':
        return 0xDC;
    case ']':
        return 0xDD;
    case '\'':
        return 0xDE;
    default:
        return VirtualKeyNone;
    }
}

// Gives each main-block key a code no other key of the block has: letters by their letter,
// digits by their place; on a layout that types all Latin letters, a key whose symbol is
// punctuation found elsewhere on a US keyboard gets that punctuation's code (Dvorak, the
// French comma key); a non-Latin layout keeps the US codes by place. Keys left over keep
// their place's code, or a spare punctuation code when another key took it.
void ReadLayout() {
    KeyboardLayout& layout = Layout;
    bool taken[256] = {};
    bool given[MainBlockSize] = {};
    SDL_Keycode syms[MainBlockSize];
    int letters = 0;
    bool letterSeen[26] = {};
    auto give = [&](int i, uint16_t code) {
        if (code == VirtualKeyNone || taken[code]) {
            return false;
        }
        taken[code] = true;
        given[i] = true;
        layout.codes[MainBlock[i]] = code;
        return true;
    };
    for (int i = 0; i < MainBlockSize; ++i) {
        syms[i] = SDL_GetKeyFromScancode(MainBlock[i]);
        layout.codes[MainBlock[i]] = VirtualKeyNone;
    }
    for (int i = 0; i < MainBlockSize; ++i) {
        if (IsDigitKey(MainBlock[i])) {
            give(i, PositionalVirtualKey(MainBlock[i]));
        } else if (IsLetter(syms[i]) && give(i, static_cast<uint16_t>('A' + (syms[i] - SDLK_a)))) {
            const int letter = static_cast<int>(syms[i] - SDLK_a);
            letters += letterSeen[letter] ? 0 : 1;
            letterSeen[letter] = true;
        }
    }
    if (letters == 26) {
        for (int i = 0; i < MainBlockSize; ++i) {
            const uint16_t code = PunctuationCode(syms[i]);
            if (!given[i] && code != PositionalVirtualKey(MainBlock[i])) {
                give(i, code);
            }
        }
    }
    for (int i = 0; i < MainBlockSize; ++i) {
        if (!given[i]) {
            give(i, PositionalVirtualKey(MainBlock[i]));
        }
    }
    for (int i = 0; i < MainBlockSize; ++i) {
        for (uint16_t spare : SparePunctuationCodes) {
            if (given[i] || give(i, spare)) {
                break;
            }
        }
    }
    layout.read = true;
}

// Asks the X server what the key named RALT types at the first level of the active group.
bool ReadRightAltIsAltGr() {
    SDL_Window* window = SdlWindowOf(LatestPlatformWindow());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) {
        return false;
    }
    bool altGr = false;
    XkbStateRec state{};
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
        keyboard->names->keys != nullptr &&
        XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            if (std::strncmp(keyboard->names->keys[code].name, "RALT", XkbKeyNameLength) == 0) {
                const KeySym sym =
                    XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), state.group, 0);
                altGr = sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch;
                break;
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return altGr;
}
} // namespace

void ForgetKeyboardLayout() {
    Layout.read = false;
    Layout.altGrRead = false;
}

uint16_t LayoutVirtualKey(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return VirtualKeyNone;
    }
    if (!Layout.read) {
        ReadLayout();
    }
    const uint16_t code = Layout.codes[scancode];
    return code != 0 ? code : VirtualKeyNone;
}

bool RightAltIsAltGr() {
    if (!Layout.altGrRead) {
        Layout.altGr = ReadRightAltIsAltGr();
        Layout.altGrRead = true;
    }
    return Layout.altGr;
}
