#pragma once
// Qt key events as Windows virtual-key shortcut values (TShortCut): the key's virtual-key code
// plus Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
//
// Letters give 0x41..0x5A, main-row digits 0x30..0x39, keypad digits (KeypadModifier) 0x60..0x69,
// F1..F24 0x70..0x87, 無変換 0x1D, 変換 0x1C, and the editing and cursor keys their usual codes.
// Punctuation follows the US layout, as the key names of the shortcut text do: unshifted, the
// character typed decides (";" is 0xBA); with Shift, the key's place on the keyboard decides when
// the platform reports it (the X key code), so that Shift+2 is the "2" key whatever symbol the
// layout puts on it, and otherwise the US pairs ("@" is Shift+2, ":" is Shift+;).
// A modifier key pressed on its own, and a key without a code, give 0.

#include "ShortCut.h"

#include <Qt>
#include <QtGlobal>

#include <cstdint>

class QKeyEvent;

// nativeScanCode: the X key code of the key (8 + the Linux input code) when the platform
// reports one, else 0.
std::uint8_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// 0 when VirtualKeyOf gives 0. Qt's Backtab is Tab with Shift.
TShortCut ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// The event's key, modifiers and, on X11 and Wayland, its X key code.
TShortCut ShortCutOf(const QKeyEvent& event);
