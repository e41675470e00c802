/*
 * Turns a Qt key press into a one-byte virtual key code, and that code plus its modifiers into a
 * TShortCut. Digits, letters and function keys are computed from their ranges; the rest are looked
 * up in tables, by the Qt key or by the physical place of the key. Zero means "no key" all the way
 * through: a failed lookup returns it, the next table is then tried, and a final zero becomes an
 * empty shortcut. The event overload decides whether the scan code can be used and then hands over
 * to the overload that takes plain values.
 */
#include "KeyTranslation.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {

// From is a Qt key in most tables but an X key code in kKeyPlaces, so a lookup must pass the
// matching kind. To must not be 0, which Find returns for no match.
struct TKeyRow {
    int From;
    std::uint8_t To;
};

// Keys whose code does not depend on the layout or the keypad.
constexpr TKeyRow kNamedKeys[] = {
    { Qt::Key_Backspace, 0x08 },
    { Qt::Key_Tab, 0x09 },
    { Qt::Key_Backtab, 0x09 },
    { Qt::Key_Clear, 0x0C },
    { Qt::Key_Return, 0x0D },
    { Qt::Key_Enter, 0x0D },
    { Qt::Key_Pause, 0x13 },
    { Qt::Key_CapsLock, 0x14 },
    { Qt::Key_Hiragana_Katakana, 0x15 },
    { Qt::Key_Katakana, 0x15 },
    { Qt::Key_Hiragana, 0x15 },
    { Qt::Key_Kanji, 0x19 },
    { Qt::Key_Escape, 0x1B },
    { Qt::Key_Henkan, VK_CONVERT },
    { Qt::Key_Muhenkan, VK_NONCONVERT },
    { Qt::Key_Space, 0x20 },
    { Qt::Key_PageUp, 0x21 },
    { Qt::Key_PageDown, 0x22 },
    { Qt::Key_End, 0x23 },
    { Qt::Key_Home, 0x24 },
    { Qt::Key_Left, 0x25 },
    { Qt::Key_Up, 0x26 },
    { Qt::Key_Right, 0x27 },
    { Qt::Key_Down, 0x28 },
    { Qt::Key_Print, 0x2C },
    { Qt::Key_Insert, 0x2D },
    { Qt::Key_Delete, 0x2E },
    { Qt::Key_Help, 0x2F },
    { Qt::Key_Menu, 0x5D },
    { Qt::Key_Sleep, 0x5F },
    { Qt::Key_NumLock, 0x90 },
    { Qt::Key_ScrollLock, 0x91 },
    { Qt::Key_Back, 0xA6 },
    { Qt::Key_Forward, 0xA7 },
    { Qt::Key_Refresh, 0xA8 },
    { Qt::Key_Stop, 0xA9 },
    { Qt::Key_Search, 0xAA },
    { Qt::Key_Favorites, 0xAB },
    { Qt::Key_HomePage, 0xAC },
    { Qt::Key_VolumeMute, 0xAD },
    { Qt::Key_VolumeDown, 0xAE },
    { Qt::Key_VolumeUp, 0xAF },
    { Qt::Key_MediaNext, 0xB0 },
    { Qt::Key_MediaPrevious, 0xB1 },
    { Qt::Key_MediaStop, 0xB2 },
    { Qt::Key_MediaPlay, 0xB3 },
    { Qt::Key_MediaTogglePlayPause, 0xB3 },
    { Qt::Key_LaunchMail, 0xB4 },
    { Qt::Key_Eisu_toggle, 0xF0 },
    { Qt::Key_Zenkaku_Hankaku, 0xF3 },
};

// The keypad's operator keys, told apart from the main-row punctuation by KeypadModifier.
constexpr TKeyRow kKeypadOperators[] = {
    { Qt::Key_Asterisk, 0x6A },
    { Qt::Key_Plus, 0x6B },
    { Qt::Key_Comma, 0x6C },
    { Qt::Key_Minus, 0x6D },
    { Qt::Key_Period, 0x6E },
    { Qt::Key_Slash, 0x6F },
};

// What the punctuation keys of the US layout type without Shift.
constexpr TKeyRow kUnshiftedPunctuation[] = {
    { Qt::Key_Semicolon, 0xBA },
    { Qt::Key_Equal, 0xBB },
    { Qt::Key_Comma, 0xBC },
    { Qt::Key_Minus, 0xBD },
    { Qt::Key_Period, 0xBE },
    { Qt::Key_Slash, 0xBF },
    { Qt::Key_QuoteLeft, 0xC0 },
    { Qt::Key_BracketLeft, 0xDB },
    { Qt::Key_Backslash, 0xDC },
    { Qt::Key_BracketRight, 0xDD },
    { Qt::Key_Apostrophe, 0xDE },
};

// What the keys of the US layout type with Shift.
constexpr TKeyRow kShiftedSymbols[] = {
    { Qt::Key_Exclam, 0x31 },
    { Qt::Key_At, 0x32 },
    { Qt::Key_NumberSign, 0x33 },
    { Qt::Key_Dollar, 0x34 },
    { Qt::Key_Percent, 0x35 },
    { Qt::Key_AsciiCircum, 0x36 },
    { Qt::Key_Ampersand, 0x37 },
    { Qt::Key_Asterisk, 0x38 },
    { Qt::Key_ParenLeft, 0x39 },
    { Qt::Key_ParenRight, 0x30 },
    { Qt::Key_Colon, 0xBA },
    { Qt::Key_Plus, 0xBB },
    { Qt::Key_Less, 0xBC },
    { Qt::Key_Underscore, 0xBD },
    { Qt::Key_Greater, 0xBE },
    { Qt::Key_Question, 0xBF },
    { Qt::Key_AsciiTilde, 0xC0 },
    { Qt::Key_BraceLeft, 0xDB },
    { Qt::Key_Bar, 0xDC },
    { Qt::Key_BraceRight, 0xDD },
    { Qt::Key_QuoteDbl, 0xDE },
};

// X key codes (8 + the Linux input code) of the main block's digit and punctuation keys, and the
// code of the key in each place on a US keyboard; the ISO and JIS extra keys as Windows codes them.
constexpr TKeyRow kKeyPlaces[] = {
    { 10, 0x31 }, { 11, 0x32 }, { 12, 0x33 }, { 13, 0x34 }, { 14, 0x35 }, { 15, 0x36 }, { 16, 0x37 },
    { 17, 0x38 }, { 18, 0x39 }, { 19, 0x30 }, { 20, 0xBD }, { 21, 0xBB }, { 34, 0xDB }, { 35, 0xDD },
    { 47, 0xBA }, { 48, 0xDE }, { 49, 0xC0 }, { 51, 0xDC }, { 59, 0xBC }, { 60, 0xBE }, { 61, 0xBF },
    { 94, 0xE2 }, // ISO: the key beside the left Shift
    { 97, 0xE2 }, // JIS: ろ
    { 132, 0xDC }, // JIS: ￥
};

// The first matching row wins, so a second row with the same From would have no effect.
template <std::size_t N> std::uint8_t Find(const TKeyRow (&rows)[N], int from)
{
    const auto* row
        = std::find_if(std::begin(rows), std::end(rows), [from](const TKeyRow& r) { return r.From == from; });
    return row == std::end(rows) ? 0 : row->To;
}

bool IsModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Picks the code of an ASCII symbol's key from three tables, whose order depends on Shift. A scan
// code of 0 is in no row of kKeyPlaces, so without a usable scan code the symbol alone decides.
std::uint8_t PunctuationKey(int qtKey, bool shift, quint32 nativeScanCode)
{
    if (!shift) {
        if (const std::uint8_t key = Find(kUnshiftedPunctuation, qtKey))
            return key;
        // A symbol that needs Shift on a US keyboard may be typed without it elsewhere. An
        // unshifted colon with scan code 48 gives 0xDE by its place; with scan code 0 it falls
        // through to the shifted table and gives 0xBA.
        if (const std::uint8_t key = Find(kKeyPlaces, static_cast<int>(nativeScanCode)))
            return key;
        return Find(kShiftedSymbols, qtKey);
    }
    // With Shift the place comes first, because layouts differ in what Shift types. A double quote
    // from scan code 11 is the 2 key, 0x32, where the symbol table would say 0xDE.
    if (const std::uint8_t key = Find(kKeyPlaces, static_cast<int>(nativeScanCode)))
        return key;
    if (const std::uint8_t key = Find(kShiftedSymbols, qtKey))
        return key;
    return Find(kUnshiftedPunctuation, qtKey);
}

// Scan codes of other platforms may number the keys differently and would match wrong rows of
// kKeyPlaces. The prefix test also takes in variants such as "wayland-egl".
bool ReportsXKeyCodes()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

std::uint8_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Modifiers go first: a layout may put one on a punctuation key, and the lookup by place at
    // the end would then return that key's code.
    if (IsModifierKey(qtKey))
        return 0;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The keypad has digit codes of its own: 5 gives 0x65 there and 0x35 on the main row.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::uint8_t>((keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint8_t>(0x41 + (qtKey - Qt::Key_A));
    // F1 gives 0x70 and F24 gives 0x87, so the whole range fits in a byte.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::uint8_t>(0x70 + (qtKey - Qt::Key_F1));
    // This has to come before the punctuation lookup, which would turn the keypad's minus into
    // 0xBD instead of 0x6D. Keypad keys not in this table, such as Enter, go on to the lookups
    // below.
    if (keypad) {
        if (const std::uint8_t key = Find(kKeypadOperators, qtKey))
            return key;
    }
    if (const std::uint8_t key = Find(kNamedKeys, qtKey))
        return key;
    if (qtKey > Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        return PunctuationKey(qtKey, modifiers.testFlag(Qt::ShiftModifier), nativeScanCode);
    // A symbol outside ASCII (the JIS ￥ key, a national letter on a punctuation key): its place.
    return Find(kKeyPlaces, static_cast<int>(nativeScanCode));
}

TShortCut ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    const std::uint8_t key = VirtualKeyOf(qtKey, modifiers, nativeScanCode);
    // An unknown key or a modifier pressed alone gives 0, not a shortcut made of modifier bits
    // only.
    if (key == 0)
        return 0;
    TShortCut shortCut = key;
    // Qt reports Shift+Tab as Key_Backtab, which shares code 0x09 with Tab. Adding scShift for it
    // keeps the two apart even if the modifiers lack Shift.
    if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Backtab)
        shortCut |= scShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        shortCut |= scCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        shortCut |= scAlt;
    return shortCut;
}

TShortCut ShortCutOf(const QKeyEvent& event)
{
    // With 0 in place of the scan code, lookups by place find nothing and the Qt key alone
    // decides.
    const quint32 scanCode = ReportsXKeyCodes() ? event.nativeScanCode() : 0;
    return ShortCutOf(event.key(), event.modifiers(), scanCode);
}
