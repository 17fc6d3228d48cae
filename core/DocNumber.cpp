/*
 * Builds a document number from a kind's letters, a time stamp and a zero-padded counter, looking
 * for a free one in the table that holds that kind. The overload without a connection passes the
 * data module's. The number is only found, not reserved, so it stays free only until another
 * document is stored under it.
 */
#include "DocNumber.h"
#include "QueryRoutines.h"

#include <QDateTime>

namespace tp
{

QString nextDocumentNumber(Connection& db, DocKind kind, const QDateTime& when)
{
    QString prefix;
    QString table = QStringLiteral("transinfo");
    int width = 4;
    switch (kind) {
    case DocKind::Sale:
        prefix = QStringLiteral("XS") + when.toString(QStringLiteral("yyMMddHHmm"));
        width = 2;
        break;
    case DocKind::HungBill:
        prefix = QStringLiteral("GD") + when.toString(QStringLiteral("yyMMddHHmm"));
        table = QStringLiteral("tmptransinfo");
        width = 2;
        break;
    case DocKind::Purchase:
        prefix = QStringLiteral("CG") + when.toString(QStringLiteral("yyyyMMdd"));
        break;
    case DocKind::PurchaseReturn:
        prefix = QStringLiteral("CT") + when.toString(QStringLiteral("yyyyMMdd"));
        break;
    case DocKind::StockTaking:
        prefix = QStringLiteral("PD") + when.toString(QStringLiteral("yyyyMMdd"));
        break;
    }
    // The table name comes from the fixed list above, never from input.
    const Recordset cnt =
        openQuery(db, QStringLiteral("select count(*) as cnt from %1 where transcode like :pfx").arg(table),
                  {prefix + '%'});
    // With three sales already stored for 2024-03-05 14:07, n starts at 3 and the first candidate
    // is XS240305140704.
    qint64 n = cnt ? cnt.integer(QStringLiteral("cnt")) : 0;
    const QString exists = QStringLiteral("select transcode from %1 where transcode=:code").arg(table);
    for (;;) {
        ++n;
        // The width is a minimum: the hundredth sale of one minute gets three digits, not a cut
        // number.
        const QString code = prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        if (!openQuery(db, exists, {code}))
            return code;
    }
}

QString nextDocumentNumber(DocKind kind, const QDateTime& when)
{
    return nextDocumentNumber(dataModuleConnection(), kind, when);
}

} // namespace tp
