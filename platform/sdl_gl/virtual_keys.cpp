/*
 * Maps an SDL key event to a Windows virtual-key code. VirtualKeyOf tries four steps in order, and
 * the first answer other than VirtualKeyNone wins. First the keypad, with its Num Lock and Shift
 * state. Then the keyboard layout's table, when the key reports the symbol the layout gives it.
 * Then the letter the key reports. Last, the key's position on a US keyboard. PositionalVirtualKey
 * is that last step and is also exposed on its own.
 */
#include "platform/sdl_gl/virtual_keys.h"

#include "platform/sdl_gl/keyboard_layout.h"

namespace {
// The keypad's digit and decimal keys act as the navigation block with Num Lock off, and with
// Shift held while it is on.
uint16_t KeypadKey(SDL_Scancode scancode, bool numLock) {
    // Only the keypad's digit and decimal keys are handled here. Any other scancode returns
    // VirtualKeyNone, so VirtualKeyOf moves on; the keypad's operators and Enter are mapped by
    // position instead.
    switch (scancode) {
    case SDL_SCANCODE_KP_0:
        return numLock ? 0x60 : 0x2D; // Insert
    case SDL_SCANCODE_KP_1:
        return numLock ? 0x61 : 0x23; // End
    case SDL_SCANCODE_KP_2:
        return numLock ? 0x62 : 0x28; // Down
    case SDL_SCANCODE_KP_3:
        return numLock ? 0x63 : 0x22; // Page Down
    case SDL_SCANCODE_KP_4:
        return numLock ? 0x64 : 0x25; // Left
    case SDL_SCANCODE_KP_5:
        return numLock ? 0x65 : 0x0C; // Clear
    case SDL_SCANCODE_KP_6:
        return numLock ? 0x66 : 0x27; // Right
    case SDL_SCANCODE_KP_7:
        return numLock ? 0x67 : 0x24; // Home
    case SDL_SCANCODE_KP_8:
        return numLock ? 0x68 : 0x26; // Up
    case SDL_SCANCODE_KP_9:
        return numLock ? 0x69 : 0x21; // Page Up
    case SDL_SCANCODE_KP_PERIOD:
    // SDL has two keypad decimal scancodes, and both map the same way.
    case SDL_SCANCODE_KP_DECIMAL:
        return numLock ? 0x6E : 0x2E; // Delete
    default:
        return VirtualKeyNone;
    }
}

} // namespace

uint16_t PositionalVirtualKey(SDL_Scancode scancode) {
    // SDL numbers A to Z in one run, so the offset from A is added to 0x41: SDL_SCANCODE_C gives
    // 0x43.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<uint16_t>(0x41 + (scancode - SDL_SCANCODE_A));
    }
    // SDL orders the digit row 1..9, 0; the codes are '0'..'9'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_5 gives 0x31 + 4 = 0x35. SDL_SCANCODE_0 comes last in SDL's run, so it is
        // mapped to 0x30 in the switch below.
        return static_cast<uint16_t>(0x31 + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        // F1 to F12 give 0x70 to 0x7B.
        return static_cast<uint16_t>(0x70 + (scancode - SDL_SCANCODE_F1));
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        // In SDL, F13 to F24 are a separate run of scancodes, but their codes continue on from
        // F12: F13 gives 0x7C and F24 gives 0x7C + 11 = 0x87.
        return static_cast<uint16_t>(0x7C + (scancode - SDL_SCANCODE_F13));
    }
    // The remaining keys are mapped one by one. Where SDL reports the same key under two
    // scancodes, both cases share one code.
    switch (scancode) {
    case SDL_SCANCODE_0:
        return 0x30;
    case SDL_SCANCODE_CANCEL:
        return 0x03;
    case SDL_SCANCODE_BACKSPACE:
        return 0x08;
    case SDL_SCANCODE_TAB:
        return 0x09;
    case SDL_SCANCODE_CLEAR:
        return 0x0C;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    // Keypad Enter has no code of its own and reports as Return.
    case SDL_SCANCODE_KP_ENTER:
        return 0x0D;
    case SDL_SCANCODE_PAUSE:
        return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x14;
    case SDL_SCANCODE_LANG1: // Kana / Hangul
        return 0x15;
    case SDL_SCANCODE_LANG2: // Hanja
        return 0x19;
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    case SDL_SCANCODE_INTERNATIONAL4: // Convert (Henkan)
        return 0x1C;
    case SDL_SCANCODE_INTERNATIONAL5: // Nonconvert (Muhenkan)
        return 0x1D;
    case SDL_SCANCODE_SPACE:
        return 0x20;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_END:
        return 0x23;
    case SDL_SCANCODE_HOME:
        return 0x24;
    case SDL_SCANCODE_LEFT:
        return 0x25;
    case SDL_SCANCODE_UP:
        return 0x26;
    case SDL_SCANCODE_RIGHT:
        return 0x27;
    case SDL_SCANCODE_DOWN:
        return 0x28;
    case SDL_SCANCODE_SELECT:
        return 0x29;
    case SDL_SCANCODE_EXECUTE:
        return 0x2B;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0x2C;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_DELETE:
        return 0x2E;
    case SDL_SCANCODE_HELP:
        return 0x2F;
    case SDL_SCANCODE_LGUI:
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU:
        return 0x5D;
    case SDL_SCANCODE_SLEEP:
        return 0x5F;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
        return 0x6B;
    case SDL_SCANCODE_KP_COMMA:
        return 0x6C; // separator
    case SDL_SCANCODE_KP_MINUS:
        return 0x6D;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x91;
    case SDL_SCANCODE_LSHIFT:
        return 0xA0;
    case SDL_SCANCODE_RSHIFT:
        return 0xA1;
    case SDL_SCANCODE_LCTRL:
        return 0xA2;
    case SDL_SCANCODE_RCTRL:
        return 0xA3;
    case SDL_SCANCODE_LALT:
        return 0xA4;
    case SDL_SCANCODE_RALT:
        return 0xA5;
    case SDL_SCANCODE_AC_BACK:
        return 0xA6;
    case SDL_SCANCODE_AC_FORWARD:
        return 0xA7;
    case SDL_SCANCODE_AC_REFRESH:
        return 0xA8;
    case SDL_SCANCODE_AC_STOP:
    // Both stop scancodes give the one browser-stop code.
    case SDL_SCANCODE_STOP:
        return 0xA9;
    case SDL_SCANCODE_AC_SEARCH:
        return 0xAA;
    case SDL_SCANCODE_AC_BOOKMARKS:
        return 0xAB;
    case SDL_SCANCODE_AC_HOME:
        return 0xAC;
    case SDL_SCANCODE_MUTE:
    // Both mute scancodes give the one mute code.
    case SDL_SCANCODE_AUDIOMUTE:
        return 0xAD;
    case SDL_SCANCODE_VOLUMEDOWN:
        return 0xAE;
    case SDL_SCANCODE_VOLUMEUP:
        return 0xAF;
    case SDL_SCANCODE_AUDIONEXT:
        return 0xB0;
    case SDL_SCANCODE_AUDIOPREV:
        return 0xB1;
    case SDL_SCANCODE_AUDIOSTOP:
        return 0xB2;
    case SDL_SCANCODE_AUDIOPLAY:
        return 0xB3;
    case SDL_SCANCODE_MAIL:
        return 0xB4;
    case SDL_SCANCODE_MEDIASELECT:
        return 0xB5;
    case SDL_SCANCODE_COMPUTER:
        return 0xB6;
    case SDL_SCANCODE_CALCULATOR:
        return 0xB7;
    // Punctuation, by its place on a US keyboard.
    case SDL_SCANCODE_SEMICOLON:
        return 0xBA;
    case SDL_SCANCODE_EQUALS:
        return 0xBB;
    case SDL_SCANCODE_COMMA:
        return 0xBC;
    case SDL_SCANCODE_MINUS:
        return 0xBD;
    case SDL_SCANCODE_PERIOD:
        return 0xBE;
    case SDL_SCANCODE_SLASH:
        return 0xBF;
    case SDL_SCANCODE_GRAVE:
        return 0xC0;
    case SDL_SCANCODE_INTERNATIONAL1: // the Brazilian and Japanese key beside right Shift
        return 0xC1;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: // shares its scan code with the backslash key
        return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
        return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH: // the ISO key beside left Shift
        return 0xE2;
    default:
        return VirtualKeyNone;
    }
}

uint16_t VirtualKeyOf(const SDL_Keysym& key) {
    // Shift undoes Num Lock for the keypad keys. With Num Lock on, Shift held and KP_7 pressed,
    // numLock is false, so the result is 0x24 (Home) instead of 0x67.
    const bool numLock = (key.mod & KMOD_NUM) != 0 && (key.mod & KMOD_SHIFT) == 0;
    const uint16_t keypad = KeypadKey(key.scancode, numLock);
    // A keypad key is settled before the layout is asked, so the layout never remaps the keypad.
    if (keypad != VirtualKeyNone) {
        return keypad;
    }
    // The layout's table holds for the symbol the layout puts on the key; a key that reports
    // another symbol is judged by its own.
    if (key.sym == SDL_GetKeyFromScancode(key.scancode)) {
        // The layout's table answers for the main block; VirtualKeyNone lets the key fall through
        // to the next steps.
        const uint16_t code = LayoutVirtualKey(key.scancode);
        if (code != VirtualKeyNone) {
            return code;
        }
    }
    // When the layout gave no code, a key whose symbol is a lowercase letter gets that letter's
    // code wherever the key sits. For example, a layout that puts z where a US keyboard has y
    // gives 0x5A.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return static_cast<uint16_t>(0x41 + (key.sym - SDLK_a));
    }
    // Everything else goes by position, which may itself give VirtualKeyNone.
    return PositionalVirtualKey(key.scancode);
}
