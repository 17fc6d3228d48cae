#include "TableReport.h"
#include "ReportDataset.h"

#include <algorithm>

namespace tp
{

namespace
{

// The grid's rows as shown, one field per column ("c0", "c1", ...).
class TableDataset : public ReportDataset
{
public:
    explicit TableDataset(GridTable t) : m_table(std::move(t)) {}
    int rowCount() const override { return int(m_table.rows.size()); }
    QStringList fieldNames() const override
    {
        QStringList names;
        for (int i = 0; i < m_table.titles.size(); ++i)
            names << QStringLiteral("c%1").arg(i);
        return names;
    }
    QVariant value(int row, const QString& field) const override
    {
        bool ok = false;
        const int col = field.mid(1).toInt(&ok);
        if (!ok || row < 0 || row >= m_table.rows.size() || col < 0 || col >= m_table.rows.at(row).size())
            return QVariant();
        return m_table.rows.at(row).at(col).text;
    }

private:
    GridTable m_table;
};

// Rows measured for the column widths: the first page's worth.
constexpr int kMeasuredRows = 500;
constexpr double kMinColumn = 8;     // millimetres
constexpr double kColumnSlack = 1.5; // millimetres beyond the widest text

bool isNumberText(const QString& s)
{
    QString t = s.trimmed();
    t.remove(QLatin1Char(',')).remove(QStringLiteral("￥"));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

} // namespace

Report makeTableReport(const QString& title, const GridTable& table, const QStringList& footers)
{
    // Numbers right-aligned: a column is numeric when its first rows hold numbers.
    QList<bool> numeric;
    for (int i = 0; i < table.titles.size(); ++i) {
        bool num = !table.rows.isEmpty();
        for (int r = 0; r < qMin(20, int(table.rows.size())) && num; ++r)
            num = i < table.rows.at(r).size() &&
                  (table.rows.at(r).at(i).text.isEmpty() || isNumberText(table.rows.at(r).at(i).text));
        numeric << num;
    }
    return makeTableReport(title, table.titles, std::make_shared<TableDataset>(table), numeric, footers);
}

Report makeTableReport(const QString& title, const QStringList& titles,
                       std::shared_ptr<const ReportDataset> rows, const QList<bool>& numeric,
                       const QStringList& footers)
{
    const int n = int(titles.size());
    ReportTemplate t;
    t.page.paper = QStringLiteral("A4");
    const double rowH = 6;

    // Each column as wide as its title, its footer and the widest of its first rows need.
    ReportText cellStyle;
    ReportText boldStyle;
    boldStyle.bold = true;
    const int sampled = rows ? qMin(rows->rowCount(), kMeasuredRows) : 0;
    QList<double> w;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        double need = qMax(Report::textWidth(t, boldStyle, titles.at(i)),
                           Report::textWidth(t, boldStyle, footers.value(i)));
        const QString field = QStringLiteral("c%1").arg(i);
        for (int r = 0; r < sampled; ++r)
            need = qMax(need, Report::textWidth(t, cellStyle, rows->value(r, field).toString()));
        need = qMax(kMinColumn, need + kColumnSlack);
        w << need;
        total += need;
    }
    const auto usableWidth = [&t] { return t.page.size().width() - t.page.marginLeft - t.page.marginRight; };
    t.page.landscape = total > usableWidth();
    const double usable = usableWidth();
    if (total <= usable) {
        // Room to spare: every column gets its share.
        for (double& v : w)
            v *= usable / qMax(1.0, total);
    } else {
        // Too wide even across the page: the widest columns give way down to a common width
        // (their cut texts end in "…"), the narrow ones keep what they need.
        QList<double> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        double cap = usable / qMax(1, n), before = 0;
        for (int k = 0; k < n; ++k) {
            const double c = (usable - before) / (n - k);
            if (c <= sorted.at(k)) {
                cap = c;
                break;
            }
            before += sorted.at(k);
        }
        for (double& v : w)
            v = qMin(v, cap);
    }

    ReportBand titleBand;
    titleBand.type = ReportBand::ReportTitle;
    titleBand.height = 12;
    ReportText head;
    head.text = title;
    head.x = 0;
    head.y = 0;
    head.width = usable;
    head.height = 10;
    head.fontSize = 14;
    head.bold = true;
    head.align = Qt::AlignCenter;
    titleBand.texts << head;

    // The column titles: under the title on the first page, at the top of the later ones.
    ReportBand firstHeader;
    firstHeader.type = ReportBand::Header;
    firstHeader.height = rowH;
    ReportBand header;
    header.type = ReportBand::PageHeader;
    header.height = rowH;
    header.printOnFirstPage = false;
    ReportBand data;
    data.type = ReportBand::MasterData;
    data.dataset = QStringLiteral("grid");
    data.height = rowH;
    ReportBand sums;
    sums.type = ReportBand::Summary;
    sums.height = rowH;

    double x = 0;
    for (int i = 0; i < n; ++i) {
        const double cw = w.at(i);
        const Qt::Alignment align = (numeric.value(i) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

        ReportText h;
        h.x = x;
        h.width = cw;
        h.height = rowH;
        h.text = titles.at(i);
        h.bold = true;
        h.align = Qt::AlignCenter;
        h.frame = ReportText::FrameAll;
        header.texts << h;
        firstHeader.texts << h;

        ReportText c;
        c.x = x;
        c.width = cw;
        c.height = rowH;
        // Cell texts are data, not expressions: the dataset hands them over as they are.
        c.text = QStringLiteral("[grid.\"c%1\"]").arg(i);
        c.align = align;
        c.frame = ReportText::FrameAll;
        data.texts << c;

        ReportText f;
        f.x = x;
        f.width = cw;
        f.height = rowH;
        f.text = i < footers.size() ? footers.at(i) : QString();
        f.bold = true;
        f.align = align;
        f.frame = ReportText::FrameAll;
        sums.texts << f;
        x += cw;
    }

    ReportBand pageFooter;
    pageFooter.type = ReportBand::PageFooter;
    pageFooter.height = 8;
    ReportText pageNo;
    pageNo.width = usable;
    pageNo.height = 6;
    pageNo.y = 2;
    pageNo.text = QStringLiteral("第[#page]页 共[#pages]页");
    pageNo.align = Qt::AlignCenter;
    pageFooter.texts << pageNo;

    t.bands << titleBand << header << firstHeader << data;
    bool anyFooter = false;
    for (const QString& f : footers)
        anyFooter = anyFooter || !f.isEmpty();
    if (anyFooter)
        t.bands << sums;
    t.bands << pageFooter;

    Report report;
    report.setTemplate(t);
    report.setDataset(QStringLiteral("grid"), std::move(rows));
    return report;
}

} // namespace tp
