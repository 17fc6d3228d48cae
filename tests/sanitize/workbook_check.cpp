// Reads workbooks the way the import does and says what each gave: its rows or its message.
// Built with AddressSanitizer and UndefinedBehaviorSanitizer, so a read outside a buffer, an
// overflow or a leak in the reader stops the run with a report.
//
//   workbook_check FILE|FOLDER...              every .xls named or inside the folders
//   workbook_check --mutate N --seed S FOLDER  also N workbooks made by damaging those at random
//                                              (bits, bytes, cuts, copied spans) as files and as
//                                              workbook streams, read from memory

#include "Biff8Reader.h"
#include "WorkbookReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

using namespace tp;

namespace
{

QString readFile(const QString& file, int* rows)
{
    try {
        const WorkbookReader book(file);
        for (int i = 0; i < book.sheetNames().size(); ++i)
            *rows += book.readSheet(i).rowCount();
        return QString();
    } catch (const WorkbookError& e) {
        return e.message();
    }
}

// `bytes` is a whole file, or with `stream` the workbook stream inside one.
bool readBytes(const QByteArray& bytes, bool stream)
{
    try {
        const biff8::Book book(stream ? bytes : biff8::workbookStream(bytes));
        for (int i = 0; i < book.sheets().size(); ++i)
            book.readCells(i);
        return true;
    } catch (const biff8::Failure&) {
        return false;
    }
}

QByteArray mutated(QByteArray b, QRandomGenerator& rnd)
{
    const int edits = 1 + int(rnd.bounded(8));
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const int at = int(rnd.bounded(quint32(b.size())));
        switch (rnd.bounded(5)) {
        case 0:
            b[at] = char(b.at(at) ^ (1 << rnd.bounded(8)));
            break;
        case 1:
            b[at] = char(rnd.bounded(256));
            break;
        case 2: {
            static const char edges[] = {'\x00', '\x01', '\x7F', '\x80', '\xFF'};
            for (int k = at; k < qMin(int(b.size()), at + 4); ++k)
                b[k] = edges[rnd.bounded(5)];
            break;
        }
        case 3:
            b.truncate(at);
            break;
        default: {
            const int len = int(rnd.bounded(64)) + 1;
            const int to = int(rnd.bounded(quint32(b.size())));
            const QByteArray span = b.mid(at, len);
            b.replace(to, span.size(), span);
            break;
        }
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int mutations = 0;
    quint32 seed = 1;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--mutate") && i + 1 < args.size()) {
            mutations = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args.at(++i).toUInt();
        } else if (QFileInfo(args.at(i)).isDir()) {
            const QDir dir(args.at(i));
            for (const QString& f : dir.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
                files << dir.filePath(f);
        } else {
            files << args.at(i);
        }
    }

    int read = 0, refused = 0;
    for (const QString& f : files) {
        QElapsedTimer timer;
        timer.start();
        int rows = 0;
        const QString message = readFile(f, &rows);
        message.isEmpty() ? ++read : ++refused;
        std::printf("%s: %s (%lld ms)\n", qPrintable(QFileInfo(f).fileName()),
                    qPrintable(message.isEmpty() ? QStringLiteral("%1 rows").arg(rows) : message),
                    qint64(timer.elapsed()));
    }
    std::printf("%d files: %d read, %d refused\n", int(files.size()), read, refused);

    if (mutations > 0 && !files.isEmpty()) {
        // Whole files, to damage the container, and the workbook streams of the readable
        // ones, to damage the records behind an intact container.
        QVector<QByteArray> seeds, streams;
        for (const QString& f : files) {
            QFile in(f);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            seeds << in.readAll();
            try {
                streams << biff8::workbookStream(seeds.last());
            } catch (const biff8::Failure&) {
            }
        }
        QRandomGenerator rnd(seed);
        int good = 0;
        for (int i = 0; i < mutations; ++i) {
            const bool stream = !streams.isEmpty() && i % 2;
            const QVector<QByteArray>& from = stream ? streams : seeds;
            good += readBytes(mutated(from.at(int(rnd.bounded(quint32(from.size())))), rnd), stream) ? 1 : 0;
        }
        std::printf("%d damaged copies (seed %u): %d read, %d refused\n", mutations, seed, good,
                    mutations - good);
    }
    return 0;
}
