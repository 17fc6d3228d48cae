#pragma once

#include <QByteArray>
#include <QKeyCombination>
#include <QList>
#include <QStringList>

// hotkey.dat keeps its keys as Windows virtual-key values: the key code in the low byte
// plus 8192 for Shift, 16384 for Ctrl and 32768 for Alt. These map Qt keys to those
// numbers and back.
namespace tp
{

enum HotkeyModifier { HotkeyShift = 8192, HotkeyCtrl = 16384, HotkeyAlt = 32768 };

// The bare virtual-key code of a Qt key, 0 when it has none. The keypad modifier tells
// the numeric-pad keys from the main ones ("+" on the pad is 107, beside Backspace 187).
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The hotkey value of a key with its modifiers (Shift, Ctrl, Alt added), 0 without a code.
int hotkeyValue(int qtKey, Qt::KeyboardModifiers modifiers);
// Back from a hotkey value to a Qt key with its modifiers; numeric-pad keys carry the
// keypad modifier. Qt::Key_unknown when the code has no key here.
QKeyCombination keyOfHotkeyValue(int value);

// The action of a pressed key: the bare code of the key, in decimal, looked up in the list
// of "value=action" lines (the first line of that value). -1 when there is no such line or
// its action is not a number from 0 to 9. The modifiers held do not take part, so a line
// saved with a modifier never fires.
int hotkeyAction(const QStringList& hotkeys, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int hotkeyActionOfCode(const QStringList& hotkeys, int virtualKey);

// The ten configurable cashier actions in the order the hotkey dialog lists them, each with
// its control, its label and the key it has before anything was saved.
struct HotkeySlot {
    const char* control;
    const char* label;
    int action;
    int initialValue;
};
const QList<HotkeySlot>& hotkeySlots();
// The text of hotkey.dat: one "value=action" line per slot, in slot order, each ended by
// CR LF; `values` holds the keys in slot order (values above 65535 keep their low 16 bits).
QByteArray hotkeyFileText(const QList<int>& values);
// The file as a first save of the dialog writes it.
QByteArray initialHotkeyFileText();

} // namespace tp
