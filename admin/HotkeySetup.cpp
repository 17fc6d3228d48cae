#include "HotkeySetup.h"

#include "SafeFile.h"
#include "VirtualKeys.h"

namespace tp::admin
{

namespace
{
QString nameOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}
QString valueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}
} // namespace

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
