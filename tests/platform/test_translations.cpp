/*
 * Checks that the widgets Qt supplies itself, such as dialog buttons, a text field's menu and the
 * file dialog, show Chinese once tp::installChineseTranslations has run. Each test installs the
 * translations before it builds a widget, so none depends on another having run. Two tests search
 * for leftover English with a pattern instead of expecting exact words. The file dialog test
 * prepares a folder with one known file, collects texts from a callback while the dialog is open,
 * and compares them after it has closed.
 */
#include "Dialogs.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

// The platform's own texts speak the program's language once the translations are in.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void standardTextsAreChinese()
    {
        const QStringList loaded = tp::installChineseTranslations();
        QVERIFY2(loaded.contains(QStringLiteral("qtbase")), qPrintable(loaded.join(',')));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        // The ampersand that marks a shortcut key is part of a button's text, so it is removed
        // before the exact comparison.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("取消"));
        QVERIFY(box.button(QDialogButtonBox::Save)->text().contains(QStringLiteral("保存")));

        // The right-click menu of a text field.
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        // The test has to delete the menu. Declared after the field, it is destroyed first, while
        // the field still exists.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.join(' ').contains(QStringLiteral("复制")), qPrintable(texts.join(' ')));

        // The file dialog's type column names a folder in Chinese, though the platform's
        // catalogue lacks the text.
        QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    }

    // The buttons of message boxes and dialogs carry no English word.
    void standardButtonsAreChinese()
    {
        tp::installChineseTranslations();
        // Two Latin letters in a row count as an English word, so a lone shortcut letter passes:
        // “确定(&O)” is accepted, “OK” is not.
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No | QDialogButtonBox::Open | QDialogButtonBox::Save |
                             QDialogButtonBox::Close | QDialogButtonBox::Apply);
        for (QAbstractButton* b : box.buttons())
            QVERIFY2(!b->text().contains(word), qPrintable(b->text()));
        QMessageBox message(QMessageBox::Question, QStringLiteral("系统提示"), QStringLiteral("确定吗？"),
                            QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        for (QAbstractButton* b : message.buttons())
            QVERIFY2(!b->text().contains(word), qPrintable(b->text()));
    }

    // The file dialog lists sizes and dates in the program's words, and speaks Chinese.
    void fileDialogListsInChinese()
    {
        tp::installChineseTranslations();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("货品.txt"));
        // 3 * 1024 + 512 is 3584 bytes, or 3.5 times 1024, hence the 3.5 KB expected below.
        tp::test::writeFileBytes(path, QByteArray(3 * 1024 + 512, 'x'));
        {
            // The time is set after the content, as a later write would replace it. The block
            // closes the file before the dialog lists it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(9, 30)),
                                  QFileDevice::FileModificationTime));
        }
        QStringList shown;
        QStringList words;
        // The callback must be in place before tp::Dialogs::file is called below, since that call
        // does not return until the dialog closes.
        tp::test::whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // Qt's own widget dialog gives its detail list this object name; a native system
            // dialog would have no such child.
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view);
            QAbstractItemModel* model = view->model();
            // the folder is read in the background
            QTRY_VERIFY_WITH_TIMEOUT(model->rowCount(view->rootIndex()) == 1 &&
                                         !model->index(0, 3, view->rootIndex()).data().toString().isEmpty(),
                                     20000);
            // The columns are name, size, type and date. Cells are kept apart from headings
            // because a cell such as 3.5 KB rightly holds Latin letters and would fail the
            // pattern.
            for (int c = 0; c < 4; ++c) {
                shown << model->index(0, c, view->rootIndex()).data().toString();
                words << model->headerData(c, Qt::Horizontal).toString();
            }
            for (QAbstractButton* b : dialog->findChildren<QPushButton*>())
                if (b->isVisible())
                    words << b->text();
            for (QLabel* l : dialog->findChildren<QLabel*>())
                if (l->isVisible())
                    words << l->text();
        });
        QCOMPARE(tp::Dialogs::file(nullptr, tp::DialogKind::OpenFile, QStringLiteral("文本文件 (*.txt)"),
                                   QStringLiteral("txt"), folder.path()),
                 QString());
        // (the type column names the file's kind from the system's file types)
        shown.removeAt(2);
        QCOMPARE(shown, (QStringList{QStringLiteral("货品.txt"), QStringLiteral("3.5 KB"),
                                     QStringLiteral("2026-12-18 09:30")}));
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        for (const QString& text : words)
            QVERIFY2(!text.contains(word), qPrintable(text));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
