/*
 * Translates between Qt keys and the numeric key codes kept in hotkey lines. Two tables hold the
 * irregular keys; letters, digits, function keys and pad digits are computed from offsets, and
 * keyOfHotkeyValue undoes the same offsets. A pressed key goes through virtualKeyCode to a bare
 * code and on to the first matching line, while hotkeyValue adds the modifiers to that code. The
 * slot table fixes the order in which hotkeyFileText pairs values with actions.
 */
#include "VirtualKeys.h"

#include <QHash>

namespace tp
{

namespace
{

struct KeyPair {
    int qt;
    int vk;
};

// Keys outside the runs of letters, digits and function keys.
constexpr KeyPair kMainKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Punctuation of the main block (US layout), with the shifted characters of the same key.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // The shifted digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Keys of the numeric pad (with the keypad modifier).
constexpr KeyPair kPadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
    {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111}, {Qt::Key_Enter, 13},  {Qt::Key_Return, 13},
};

// Back from a code: the unshifted key of the main block.
QHash<int, int> qtKeyOfCode()
{
    // The first pair of a code wins, so kMainKeys must list the unshifted key ahead of its shifted
    // partner: 187 answers Key_Equal, not Key_Plus. The shifted digits enter the map as well, but
    // keyOfHotkeyValue settles the digit codes before it asks here.
    QHash<int, int> map;
    for (const KeyPair& p : kMainKeys)
        if (!map.contains(p.vk))
            map.insert(p.vk, p.qt);
    return map;
}

} // namespace

int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The pad is tested first because both blocks share Qt keys: Key_5 is 96 + 5 = 101 here and 53
    // further down.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        for (const KeyPair& p : kPadKeys)
            if (p.qt == qtKey)
                return p.vk;
        // Pad keys without Num Lock come as the cursor keys; they fall through below.
    }
    // Only the pad table lists Key_Enter, so this covers one that arrives without the keypad
    // modifier.
    if (qtKey == Qt::Key_Enter)
        return 13;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const KeyPair& p : kMainKeys)
        if (p.qt == qtKey)
            return p.vk;
    return 0;
}

int hotkeyValue(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int code = virtualKeyCode(qtKey, modifiers);
    // Modifiers added to 0 would give a value such as 8192 that names no key.
    if (code == 0)
        return 0;
    int value = code;
    // Codes stay below 256 and the flags lie above the low byte, so adding equals setting bits:
    // Ctrl+F1 is 112 + 16384 = 16496.
    if (modifiers & Qt::ShiftModifier)
        value += HotkeyShift;
    if (modifiers & Qt::ControlModifier)
        value += HotkeyCtrl;
    if (modifiers & Qt::AltModifier)
        value += HotkeyAlt;
    return value;
}

QKeyCombination keyOfHotkeyValue(int value)
{
    Qt::KeyboardModifiers mods;
    if (value & HotkeyShift)
        mods |= Qt::ShiftModifier;
    if (value & HotkeyCtrl)
        mods |= Qt::ControlModifier;
    if (value & HotkeyAlt)
        mods |= Qt::AltModifier;
    const int code = value & 0xFF;
    Qt::Key key = Qt::Key_unknown;
    if (code >= 'A' && code <= 'Z')
        key = Qt::Key(Qt::Key_A + (code - 'A'));
    else if (code >= '0' && code <= '9')
        key = Qt::Key(Qt::Key_0 + (code - '0'));
    else if (code >= 112 && code <= 135)
        key = Qt::Key(Qt::Key_F1 + (code - 112));
    else if (code >= 96 && code <= 105) {
        key = Qt::Key(Qt::Key_0 + (code - 96));
        // Without this modifier the way back through virtualKeyCode would give 48 to 57 instead of
        // 96 to 105.
        mods |= Qt::KeypadModifier;
    } else if (code >= 106 && code <= 111 && code != 108) {
        // Code 110 belongs to both Key_Period and Key_Comma; the first match, Key_Period, is
        // taken. Code 108 has no pair and is left to the map, which answers Key_unknown.
        for (const KeyPair& p : kPadKeys)
            if (p.vk == code) {
                key = Qt::Key(p.qt);
                break;
            }
        mods |= Qt::KeypadModifier;
    } else {
        static const QHash<int, int> back = qtKeyOfCode();
        key = Qt::Key(back.value(code, Qt::Key_unknown));
    }
    return QKeyCombination(mods, key);
}

int hotkeyActionOfCode(const QStringList& hotkeys, int virtualKey)
{
    const QString name = QString::number(virtualKey);
    for (const QString& line : hotkeys) {
        const int eq = line.indexOf(QLatin1Char('='));
        // The key is compared as text, so blanks around it do not matter but a leading zero does:
        // "0122=8" is no line for 122.
        if (eq < 0 || line.left(eq).trimmed() != name)
            continue;
        bool ok = false;
        const int action = line.mid(eq + 1).trimmed().toInt(&ok);
        // The search ends at the first line of the key even if its action is unusable: "122=x"
        // ahead of "122=8" answers -1.
        return ok && action >= 0 && action <= 9 ? action : -1;
    }
    return -1;
}

int hotkeyAction(const QStringList& hotkeys, int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int code = virtualKeyCode(qtKey, modifiers);
    return code == 0 ? -1 : hotkeyActionOfCode(hotkeys, code);
}

const QList<HotkeySlot>& hotkeySlots()
{
    static const QList<HotkeySlot> table = {
        {"hkOpenMem", "打开会员查找窗口", 8, 122},
        {"hkOpenGoods", "打开商品查找窗口", 9, 114},
        {"hkReckon", "销售结帐", 0, 121},
        {"hkBack", "退货结帐", 3, 109},
        {"hkMod", "修改销售记录", 1, 107},
        {"hkHangup", "挂单", 5, 116},
        {"hkGetBill", "取单", 6, 117},
        {"hkMoneyBox", "打开钱箱", 4, 119},
        {"hkLookScr", "锁定屏幕", 7, 123},
        {"hkZS", "设置记录为赠送", 2, 118},
    };
    return table;
}

QByteArray hotkeyFileText(const QList<int>& values)
{
    QByteArray out;
    const QList<HotkeySlot>& all = hotkeySlots();
    for (int i = 0; i < all.size(); ++i) {
        // A list that is too short is completed with the initial values; surplus entries are
        // ignored.
        const int value = i < values.size() ? values.at(i) : all.at(i).initialValue;
        out += QByteArray::number(quint16(value)) + '=' + QByteArray::number(all.at(i).action) + "\r\n";
    }
    return out;
}

QByteArray initialHotkeyFileText()
{
    QList<int> values;
    for (const HotkeySlot& s : hotkeySlots())
        values << s.initialValue;
    return hotkeyFileText(values);
}

} // namespace tp
