/*
 * Lets the user assign keys to the cashier actions. Each THotkeyEdit turns a key press into one
 * hotkey value, and the form holds one such field per entry of hotkeySlots(), in the same order,
 * which is what pairs fields, actions and values. The caller runs FormShow before showing the
 * dialog, to replace the initial keys with those of HotkeyList; saving writes the fields' values
 * to a file.
 */
#include "TShortkeySetFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "HotkeySetup.h"
#include "MsgBox.h"
#include "SafeFile.h"
#include "ShowOutcome.h"
#include "VirtualKeys.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

THotkeyEdit::THotkeyEdit(QWidget* parent) : QLineEdit(parent)
{
    // Read-only keeps typed characters out of the text, which only setHotkey writes; the strong
    // focus policy keeps the field reachable by click and by Tab.
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
}

void THotkeyEdit::setHotkey(int value)
{
    // Value and text change together here; keys() reads the value, never the text.
    m_value = value;
    setText(tp::admin::hotkeyText(value));
}

void THotkeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Tab and Esc go to the base class so that moving between fields and leaving the dialog still
    // work. A modifier on its own is no hotkey yet: for Ctrl+F5 the Ctrl press passes through
    // here, and the F5 press that follows carries Ctrl in its modifiers.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Shift ||
        key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int value = tp::hotkeyValue(key, event->modifiers());
    // Zero means the key yields no hotkey value, and the previous one is kept. The event is
    // accepted either way, so that Enter, for one, does not travel on to the dialog and press its
    // default button.
    if (value)
        setHotkey(value);
    event->accept();
}

TShortkeySetFrm::TShortkeySetFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("ShortkeySetFrm"));
    setWindowTitle(QStringLiteral("前台营业快捷键设置"));
    auto* group = new QGroupBox(QStringLiteral("快捷键设置（设置后重新启动软件生效）"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(group);
    for (const tp::HotkeySlot& entry : tp::hotkeySlots()) {
        auto* edit = new THotkeyEdit(group);
        edit->setObjectName(QLatin1String(entry.control));
        edit->setHotkey(entry.initialValue);
        form->addRow(QString::fromUtf8(entry.label), edit);
        keyEdits << edit;
    }
    auto* notes = new QLabel(QStringLiteral("其它快捷键说明\n"
                                            "1、按“ESC”可取消当前销售单\n"
                                            "2、按“F2”可定位到会员查找框\n"
                                            "3、按“F4”可定位到商品查找输入框\n"
                                            "4、按“↑”或“↓”可定位记录\n"
                                            "5、按“Delete”可删除选择销售商品记录\n\n"
                                            "其它说明信息\n"
                                            "快捷键“ESC”、“F2”、“F4”、“F10”、“↑”、“↓”、“Delete”\n"
                                            "已经使用（系统默认），在设置快捷键时请不要设置这些键。"),
                             this);
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("保存"), saveButton);
    connect(saveButton, &QPushButton::clicked, this, &TShortkeySetFrm::BitBtn1Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(notes);
    layout->addLayout(buttons);
}

bool TShortkeySetFrm::FormShow()
{
    const QList<tp::HotkeySlot>& table = tp::hotkeySlots();
    for (int i = 0; i < keyEdits.size(); ++i)
        tp::setTag(keyEdits.at(i), table.at(i).action);
    QList<int> values;
    // On a failure the message is shown and the method leaves before any field takes a new key.
    const tp::Outcome o = tp::admin::assignHotkeys(HotkeyList, values);
    if (!o.ok) {
        tp::showOutcome(this, o);
        return false;
    }
    // Stops at the shorter list: with ten fields and eight values, the last two keep the initial
    // keys set in the constructor.
    for (int i = 0; i < keyEdits.size() && i < values.size(); ++i)
        keyEdits.at(i)->setHotkey(values.at(i));
    return true;
}

QList<int> TShortkeySetFrm::keys() const
{
    QList<int> out;
    for (const THotkeyEdit* e : keyEdits)
        out << e->hotkey();
    return out;
}

void TShortkeySetFrm::BitBtn1Click()
{
    try {
        // Only the file is written and HotkeyList is not assigned, in keeping with the group
        // title, which says that a restart is needed. If writing fails, the dialog stays open with
        // the chosen keys.
        tp::admin::saveHotkeys(AppPath + QStringLiteral("hotkey.dat"), keys());
    } catch (const tp::FileWriteError& e) {
        tp::MsgBox::error(this, QStringLiteral("快捷键没有保存：") + e.message());
        return;
    }
    accept();
}
