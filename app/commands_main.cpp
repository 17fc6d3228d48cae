// Prints the command map (every menu command, page button and bar button of the main window)
// as Markdown, for scripts/command-map.sh.
#include "CommandTable.h"

#include <cstdio>

int main()
{
    const QByteArray map = tp::commandMapMarkdown().toUtf8();
    std::fwrite(map.constData(), 1, size_t(map.size()), stdout);
    return 0;
}
