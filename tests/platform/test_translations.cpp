#include "Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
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
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
