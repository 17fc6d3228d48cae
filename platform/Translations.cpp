#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tp
{

QStringList installChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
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
