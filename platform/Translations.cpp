#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tp
{

namespace
{

// The platform's texts that Debian's Chinese catalogue lacks, in the program's own words
// (the file dialog's type column: "Folder").
class MissingTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int) const override
    {
        struct Text {
            const char* context;
            const char* source;
            const char* text;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
            {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Unknown", "未知"},
        };
        Q_UNUSED(disambiguation);
        for (const Text& t : texts)
            if (qstrcmp(t.context, context) == 0 && qstrcmp(t.source, source) == 0)
                return QString::fromUtf8(t.text);
        return QString();
    }
};

} // namespace

QStringList installChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Installed first, so the platform's catalogues (searched before it) win where they have a text.
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList loaded;
    for (const char* catalogue : {"qtbase", "qtmultimedia", "qtserialport"}) {
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(chinese, QLatin1String(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(t);
            loaded << QLatin1String(catalogue);
        } else {
            delete t;
        }
    }
    return loaded;
}

} // namespace tp
