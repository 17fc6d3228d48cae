/*
 * Turns the hotkey list into one key value per control, shows such a value as text, and writes the
 * values back to their file. The values carry no action with them: a value belongs to the slot at
 * the same index of hotkeySlots(), so their order must be kept from assignHotkeys() through to
 * saveHotkeys(). Reading is all or nothing, and a refused list leaves the caller's values alone.
 */
#include "HotkeySetup.h"

#include "SafeFile.h"
#include "VirtualKeys.h"

namespace tp::admin
{

namespace
{
// Cuts at the first "="; a line without one is all name. Nothing is trimmed here, so "112" and
// "112 " are different names to assignHotkeys().
QString nameOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}
// Keeps any later "=": "112=3=4" gives "3=4". A line without "=" gives an empty text, which
// assignHotkeys() refuses as not a number.
QString valueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}
// The name of a key without its modifiers; empty for a key without one here.
QString keyName(Qt::Key key)
{
    // Qt's codes for these keys equal the character codes of the capital letters and digits, so
    // the code itself is the label.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(char16_t(key)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("退格");
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; hotkeyText() adds the Shift itself, so both share one name.
    case Qt::Key_Backtab:
        return QStringLiteral("Tab");
    case Qt::Key_Clear:
        return QStringLiteral("清除");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("回车");
    case Qt::Key_Shift:
        return QStringLiteral("Shift");
    case Qt::Key_Control:
        return QStringLiteral("Ctrl");
    case Qt::Key_Alt:
        return QStringLiteral("Alt");
    case Qt::Key_Pause:
        return QStringLiteral("Pause");
    case Qt::Key_CapsLock:
        return QStringLiteral("大写锁定");
    case Qt::Key_Escape:
        return QStringLiteral("ESC");
    case Qt::Key_Space:
        return QStringLiteral("空格");
    case Qt::Key_PageUp:
        return QStringLiteral("PageUp");
    case Qt::Key_PageDown:
        return QStringLiteral("PageDown");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Print:
        return QStringLiteral("PrintScreen");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Meta:
        return QStringLiteral("Win");
    case Qt::Key_Menu:
        return QStringLiteral("菜单键");
    case Qt::Key_NumLock:
        return QStringLiteral("NumLock");
    case Qt::Key_ScrollLock:
        return QStringLiteral("ScrollLock");
    default:
        break;
    }
    // The punctuation keys by the character they print unshifted.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(char16_t(key)));
    return QString();
}

} // namespace

QString hotkeyText(int value)
{
    if (value == 0)
        return QStringLiteral("无");
    const QKeyCombination combination = keyOfHotkeyValue(value);
    const QString name = keyName(combination.key());
    // The raw number, without modifiers, keeps a key unknown to keyName() distinguishable in the
    // dialog.
    if (name.isEmpty())
        return QString::number(value);
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    QString text;
    if (mods & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (mods & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (mods & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    // The keypad flag tells where the key sits, not that another key is held, so it stands next to
    // the name without a "+", as in "Ctrl+小键盘 -".
    if (mods & Qt::KeypadModifier)
        text += QStringLiteral("小键盘 ");
    return text + name;
}

Outcome assignHotkeys(const QStringList& hotkeyList, QList<int>& values)
{
    const QList<HotkeySlot>& table = hotkeySlots();
    QList<int> out;
    for (const HotkeySlot& s : table)
        out << s.initialValue;
    for (const QString& line : hotkeyList) {
        if (line.trimmed().isEmpty())
            continue;
        const QString name = nameOf(line);
        QString actionText;
        // The first line with the same name decides the action for its repeats as well. With
        // "112=3" and then "112=5", both passes give 112 to action 3, and action 5 gets nothing
        // from the second line.
        for (const QString& other : hotkeyList)
            if (nameOf(other) == name) {
                actionText = valueOf(other);
                break;
            }
        bool ok = false;
        const int action = actionText.trimmed().toInt(&ok);
        if (!ok)
            return Outcome::refuse(QStringLiteral("快捷键文件 hotkey.dat 中的“%1”不是有效的整数值（行“%2”）")
                                       .arg(actionText, line));
        // An action without a slot passes silently, and its key value is not even parsed. When two
        // names carry the same action, the later line overwrites the earlier: "112=3", "113=3"
        // leaves 113.
        for (int i = 0; i < table.size(); ++i) {
            if (table.at(i).action != action)
                continue;
            const int value = name.trimmed().toInt(&ok);
            if (!ok)
                return Outcome::refuse(
                    QStringLiteral("快捷键文件 hotkey.dat 中的“%1”不是有效的整数值（行“%2”）")
                        .arg(name, line));
            out[i] = value;
        }
    }
    values = out;
    return Outcome::done();
}

void saveHotkeys(const QString& path, const QList<int>& values)
{
    writeFileSafely(path, hotkeyFileText(values));
}

} // namespace tp::admin
