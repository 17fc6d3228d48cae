#include "Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("取消"));
        QVERIFY(box.button(QDialogButtonBox::Save)->text().contains(QStringLiteral("保存")));

        // The right-click menu of a text field.
        QLineEdit edit;
        edit.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.join(' ').contains(QStringLiteral("复制")), qPrintable(texts.join(' ')));

        // The file dialog's type column names a folder in Chinese, though the platform's
        // catalogue lacks the text.
        QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
