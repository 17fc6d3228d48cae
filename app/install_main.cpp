// Creates a new shop (database and setup.ini) in a program folder where none exists.
#include "Installer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QCoreApplication::applicationDirPath();
    try {
        if (tp::installShop(folder))
            std::printf("New shop database created in %s/data\n", qPrintable(folder));
        if (tp::installHotkeys(folder))
            std::printf("Cashier hotkeys written to %s/hotkey.dat\n", qPrintable(folder));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Install failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
