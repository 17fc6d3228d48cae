/*
 * Turns a report template and its data into pages of positioned text, and draws those pages on an
 * image, a PDF or a printer. Report holds the template, datasets and variables, which must be in
 * place before prepare(); that runs a Layout, which expands the expressions, measures the texts
 * and places the bands page by page. The resulting ReportDocument is in millimetres and no longer
 * needs the data. Its outputs all go through paintPage(), which uses the same fonts and padding as
 * the measuring, so line breaks and heights agree.
 */
#include "Report.h"

#include "Clock.h"
#include "DrawerPorts.h"
#include "NumberFormat.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cmath>

namespace tp
{

namespace
{

// Painting and measuring share one scale: a logical unit is a hundredth of a millimetre,
// so fonts are large in logical units and measure alike on screen, paper and PDF.
constexpr double kUnitsPerMm = 100.0;
// textHeight(), elided(), textWidth() and paintPage() all apply this padding; a change in just one
// of them would make text that was measured to fit get cut or wrap differently.
constexpr double kPadX = 0.5; // inner text margin, millimetres
constexpr double kPadY = 0.3;
const QChar kPageCountMark(0xE000); // stands for the page count until it is known

QFont itemFont(const ReportText& s)
{
    QFont f(s.fontFamily);
    // Points become logical units: 10 pt is 10 × 25.4 / 72 × 100 = 352.8, rounded to 353. A pixel
    // size is used so the device's own resolution doesn't scale the font again; the minimum of 1
    // is there because Qt refuses sizes of 0 or less.
    f.setPixelSize(qMax(1, qRound(s.fontSize * 25.4 / 72.0 * kUnitsPerMm)));
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int textFlags(const ReportText& s)
{
    return int(s.align) | (s.wordWrap ? Qt::TextWordWrap : 0);
}

// Height in millimetres the text needs inside the object's width.
double textHeight(const ReportText& s, const QString& text)
{
    if (text.isEmpty())
        return 0;
    QFontMetricsF fm(itemFont(s));
    // An object 40 mm wide leaves 39 mm for text, which is 3900 units. The lower limit keeps the
    // width positive for objects narrower than their padding.
    const double w = qMax(1.0, (s.width - 2 * kPadX) * kUnitsPerMm);
    const int flags =
        (int(s.align) & Qt::AlignHorizontal_Mask) | Qt::AlignTop | (s.wordWrap ? Qt::TextWordWrap : 0);
    // The rectangle is practically endless downwards, and top alignment replaces the object's own
    // vertical one, so the result depends on the text alone.
    const QRectF r = fm.boundingRect(QRectF(0, 0, w, 1e9), flags, text);
    return r.height() / kUnitsPerMm + 2 * kPadY;
}

// The text cut to the object's width, each line ending in "…" where it was cut.
QString elided(const ReportText& s, const QString& text)
{
    if (text.isEmpty())
        return text;
    QFontMetricsF fm(itemFont(s));
    const double w = qMax(1.0, (s.width - 2 * kPadX) * kUnitsPerMm);
    // Each line is cut by itself, so explicit line breaks survive.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (fm.horizontalAdvance(line) > w)
            line = fm.elidedText(line, Qt::ElideRight, w);
    return lines.join(QLatin1Char('\n'));
}

QPageLayout layoutFor(const QSizeF& mm)
{
    // QPageLayout wants the size upright plus an orientation: 297 × 210 becomes 210 × 297
    // landscape. A short receipt of 80 × 50 is likewise described as 50 × 80 landscape.
    const bool wide = mm.width() > mm.height();
    const QSizeF portrait = wide ? mm.transposed() : mm;
    QPageSize size(QPageSize::A4);
    // Sizes within half a millimetre of A4 use the named A4 size. For others ExactMatch keeps Qt
    // from replacing the size with a similar standard one.
    if (qAbs(portrait.width() - 210) > 0.5 || qAbs(portrait.height() - 297) > 0.5)
        size = QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Finds the closing bracket of the expression opening at `open`, skipping quoted names.
int closingBracket(const QString& s, int open)
{
    // In [ds."a]b"] the first bracket is inside quotes and is skipped, so the last one is found.
    // An expression that is never closed gives -1.
    bool quoted = false;
    for (int i = open + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(']') && !quoted)
            return i;
    }
    return -1;
}

// Splits "expression|format" at the last bar outside quotes.
void splitFormat(const QString& s, QString* expr, QString* format)
{
    // ds."price"|0.00 gives the expression ds."price" and the format 0.00. The expression is
    // trimmed, but the format keeps its spaces, since they may be part of the output.
    bool quoted = false;
    int bar = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (s.at(i) == QLatin1Char('|') && !quoted)
            bar = i;
    }
    *expr = (bar < 0 ? s : s.left(bar)).trimmed();
    *format = bar < 0 ? QString() : s.mid(bar + 1);
}

// The state of the report while it is laid out.
struct Layout {
    // Both are references, and the band pointers below point into tpl.bands, so a Layout must not
    // outlive the report or see its template change.
    const Report& report;
    const ReportTemplate& tpl;
    // Taken once, so the date and time are the same on every page, however long the layout takes.
    QDateTime now;
    QMap<QString, int> currentRow;      // lower-case dataset name → row
    QMap<QString, QList<int>> pageRows; // rows of each dataset printed on the current page
    // Counts from 1, and is 0 outside the rows of a data band.
    int line = 0;                       // row number within the master data band being printed

    ReportDocument doc;
    double y = 0; // cursor on the current page, millimetres from the top
    // Set by body bands, not by the page header. place() breaks the page only when this is true,
    // so a band taller than a whole page is put on a fresh page instead of asking for new pages
    // without end.
    bool pageHasBody = false;

    const ReportBand* pageHeader = nullptr;
    bool titleFirst = false; // the first page's header waits for the report title
    const ReportBand* pageFooter = nullptr;

    Layout(const Report& r, const ReportTemplate& t) : report(r), tpl(t), now(Clock::now()) {}

    bool roll() const { return tpl.page.isRoll(); }
    QSizeF paper() const
    {
        QSizeF s = tpl.page.size();
        // A page without a usable width is laid out 80 mm wide.
        if (s.width() <= 0)
            s.setWidth(80);
        return s;
    }

    // --- expressions -------------------------------------------------------------------

    QList<int> rowsOf(const QString& ds, const QMap<QString, QList<int>>* scope) const
    {
        // A null scope means all rows of the dataset. With a scope, a dataset that isn't in it has
        // no rows, so its sum and count are 0.
        if (scope)
            return scope->value(ds.toLower());
        QList<int> all;
        if (auto d = report.dataset(ds))
            for (int i = 0; i < d->rowCount(); ++i)
                all << i;
        return all;
    }

    QVariant evaluate(const QString& expr, const QMap<QString, QList<int>>* scope) const
    {
        // The cases are tried in this order: names with #, then sum and count, then a dataset
        // field, and last a variable. An invalid result is printed as nothing.
        const QString lower = expr.toLower();
        // startPage() appends the page before laying out its bands, so the number of pages so far
        // is the current page's number.
        if (lower == QLatin1String("#page"))
            return doc.pageCount();
        // The total isn't known yet; run() replaces this mark in the finished texts.
        if (lower == QLatin1String("#pages"))
            return QString(kPageCountMark);
        if (lower == QLatin1String("#date"))
            return now.date();
        if (lower == QLatin1String("#time"))
            return now.time();
        if (lower == QLatin1String("#now"))
            return now;
        if (lower == QLatin1String("#line"))
            return line;

        // Matches sum(ds."qty") or count(ds); the pattern below splits ds."qty" into dataset and
        // field. Being static, both are compiled once.
        static const QRegularExpression aggregate(QStringLiteral("^(sum|count)\\s*\\((.*)\\)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression field(QStringLiteral("^(.+?)\\s*\\.\\s*\"(.*)\"$"));
        if (const auto m = aggregate.match(expr); m.hasMatch()) {
            const QString fn = m.captured(1).toLower();
            const QString arg = m.captured(2).trimmed();
            if (fn == QLatin1String("count")) {
                const auto fm = field.match(arg);
                // Both count(ds) and count(ds."qty") are accepted and count rows, whatever the
                // field holds.
                return int(rowsOf(fm.hasMatch() ? fm.captured(1) : arg, scope).size());
            }
            const auto fm = field.match(arg);
            if (!fm.hasMatch())
                return QVariant();
            auto d = report.dataset(fm.captured(1));
            if (!d)
                return QVariant();
            double sum = 0;
            for (int r : rowsOf(fm.captured(1), scope))
                sum += variantNumber(d->value(r, fm.captured(2)));
            return sum;
        }
        if (const auto m = field.match(expr); m.hasMatch()) {
            auto d = report.dataset(m.captured(1));
            if (!d)
                return QVariant();
            // A dataset that isn't being run through has no entry in currentRow and gives its
            // first row. After a data band has finished, its dataset stays on the last row, which
            // is what the bands after it print.
            return d->value(currentRow.value(m.captured(1).toLower(), 0), m.captured(2));
        }
        return report.variable(expr);
    }

    QString expand(const QString& text, const QMap<QString, QList<int>>* scope) const
    {
        QString out;
        int i = 0;
        while (i < text.size()) {
            const int open = text.indexOf(QLatin1Char('['), i);
            const int close = open < 0 ? -1 : closingBracket(text, open);
            // Covers both text with no bracket left and a bracket that is never closed: the rest
            // is copied as it stands.
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            out += text.mid(i, open - i);
            QString expr, format;
            splitFormat(text.mid(open + 1, close - open - 1), &expr, &format);
            out += Report::formatValue(evaluate(expr, scope), format);
            i = close + 1;
        }
        // Pairs are replaced first, otherwise \r\n would turn into two line breaks. elided() and
        // textWidth() split only at \n.
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return out;
    }

    // --- bands -------------------------------------------------------------------------

    struct Placed {
        QList<ReportItem> items; // relative to the band's top left
        double height = 0;
        int band = -1;
    };

    int bandIndex(const ReportBand& band) const
    {
        // Bands are compared by address, so the argument must be an element of tpl.bands; a copy
        // would give -1.
        for (int i = 0; i < tpl.bands.size(); ++i)
            if (&tpl.bands.at(i) == &band)
                return i;
        return -1;
    }

    // Works in two passes: the first expands and measures each text, the second moves and
    // stretches the items around those that grew. It leaves the page alone, so place() can look at
    // the height before deciding where the band goes.
    Placed layoutBand(const ReportBand& band, const QMap<QString, QList<int>>* scope) const
    {
        Placed p;
        struct Grown {
            double oldTop, oldBottom, growth;
        };
        QList<Grown> grown;
        double oldBottom = 0;
        p.band = bandIndex(band);
        for (const ReportText& t : band.texts) {
            ReportItem it;
            it.band = p.band;
            // One item is made per text, so this equals the index in band.texts; the second pass
            // and markedAreas() depend on it.
            it.textIndex = int(p.items.size());
            it.style = t;
            if (it.style.fontFamily.isEmpty())
                it.style.fontFamily = tpl.fontFamily;
            if (it.style.fontSize <= 0)
                it.style.fontSize = tpl.fontSize;
            it.text = expand(t.text, scope);
            // Cut after expansion, when the real text is known. Wrapped texts are left whole.
            if (!t.wordWrap)
                it.text = elided(it.style, it.text);
            double h = t.height;
            if (t.stretch)
                h = qMax(h, textHeight(it.style, it.text));
            it.rect = QRectF(t.x, t.y, t.width, h);
            // Remembers the template's edges, not the new ones, because the second pass compares
            // template positions with each other.
            if (h > t.height)
                grown << Grown{t.y, t.y + t.height, h - t.height};
            oldBottom = qMax(oldBottom, t.y + t.height);
            p.items << it;
        }
        // Objects below a grown object move down with it (touching or overlapping its
        // bottom edge by less than a millimetre counts as below); objects beside it that
        // reach down to its bottom edge grow with it, so a row of framed cells stays one row.
        double newBottom = 0;
        for (int i = 0; i < p.items.size(); ++i) {
            ReportItem& it = p.items[i];
            const ReportText& t = band.texts.at(i);
            double shift = 0, beside = 0;
            for (const Grown& g : grown) {
                // A cell at 0 with height 5 that grows to 12 has a growth of 7. An object at 5
                // moves down by 7, while a neighbour from 0 to 5 has its bottom moved to 12. The
                // largest growth counts, not the sum: cells side by side growing by 7 and 4 push
                // the next row down by 7.
                if (g.oldBottom <= t.y + 1.0)
                    shift = qMax(shift, g.growth);
                else if (t.y + t.height > g.oldTop && t.y + t.height >= g.oldBottom - 1.0)
                    beside = qMax(beside, g.growth);
            }
            it.rect.translate(0, shift);
            it.rect.setBottom(qMax(it.rect.bottom(), t.y + t.height + beside));
            newBottom = qMax(newBottom, it.rect.bottom());
        }
        // The space the template leaves under its lowest object is kept: a band of 10 whose texts
        // ended at 5 and now end at 12 becomes 17 high.
        p.height = band.height + qMax(0.0, newBottom - oldBottom);
        return p;
    }

    // Moves the items from band to page coordinates at the cursor and advances the cursor. It
    // doesn't check for room; that is up to place().
    void put(const Placed& p)
    {
        ReportPageOut& page = doc.pages.last();
        for (ReportItem it : p.items) {
            it.rect.translate(tpl.page.marginLeft, y);
            page.items << it;
        }
        const double width = page.size.width() - tpl.page.marginLeft - tpl.page.marginRight;
        // The area is recorded for each printing of the band, so markedAreas() can find it later.
        page.bands << ReportPageOut::BandArea{p.band, QRectF(tpl.page.marginLeft, y, width, p.height)};
        y += p.height;
    }

    double footerReserve() const { return pageFooter ? pageFooter->height : 0; }

    void startPage()
    {
        ReportPageOut page;
        page.size = paper();
        doc.pages << page;
        y = tpl.page.marginTop;
        pageHasBody = false;
        // The page footer's sums cover the rows printed on its own page, so the list starts empty
        // here.
        pageRows.clear();
        // On the first page the report title comes first: the header follows it (run()).
        if (doc.pages.size() == 1 && titleFirst)
            return;
        if (pageHeader && (pageHeader->printOnFirstPage || doc.pages.size() > 1))
            put(layoutBand(*pageHeader, nullptr));
    }

    void finishPage()
    {
        if (pageFooter) {
            const Placed p = layoutBand(*pageFooter, &pageRows);
            // On a sheet the footer goes down to the bottom margin, but never up over the
            // contents; on a roll it follows directly after them.
            if (!roll())
                y = qMax(y, paper().height() - tpl.page.marginBottom - p.height);
            put(p);
        }
        // A roll is one page as long as its contents, so the height is known only now.
        if (roll())
            doc.pages.last().size.setHeight(y + tpl.page.marginBottom);
    }

    // Places a body band, starting a new page first when it does not fit.
    void place(const ReportBand& band, const QMap<QString, QList<int>>* scope = nullptr,
               const QString& dataset = QString(), int row = -1)
    {
        // With 297 mm paper, a bottom margin of 10 and a footer of 15, the limit is 272: a band of
        // 8 at 265 would end at 273 and goes to a new page. The 0.001 absorbs rounding when a band
        // fits exactly. A roll never breaks.
        const Placed p = layoutBand(band, scope);
        if (!roll() && pageHasBody &&
            y + p.height > paper().height() - tpl.page.marginBottom - footerReserve() + 0.001) {
            finishPage();
            startPage();
        }
        put(p);
        pageHasBody = true;
        // Recorded after a possible page break, so the row counts for the page it is printed on.
        if (row >= 0)
            pageRows[dataset.toLower()] << row;
    }

    void run()
    {
        QList<const ReportBand*> body;
        for (const ReportBand& b : tpl.bands) {
            // The first page header and the first page footer are used; further ones are dropped
            // and don't reach the body either.
            if (b.type == ReportBand::PageHeader && !pageHeader)
                pageHeader = &b;
            else if (b.type == ReportBand::PageFooter && !pageFooter)
                pageFooter = &b;
            else if (b.type != ReportBand::PageHeader && b.type != ReportBand::PageFooter)
                body << &b;
        }
        // The report title, then the page header: the column titles stand under the title.
        QList<const ReportBand*> titles;
        for (const ReportBand* b : std::as_const(body))
            if (b->type == ReportBand::ReportTitle)
                titles << b;
        // Must be set before startPage(), which then leaves the header of the first page to the
        // code below.
        titleFirst = !titles.isEmpty();
        startPage();
        if (titleFirst) {
            for (const ReportBand* b : std::as_const(titles))
                place(*b);
            // If the titles ran over to a second page, startPage() has already put the header
            // there.
            if (pageHeader && pageHeader->printOnFirstPage && doc.pages.size() == 1)
                put(layoutBand(*pageHeader, nullptr));
        }
        for (int i = 0; i < body.size(); ++i) {
            const ReportBand* b = body.at(i);
            if (b->type == ReportBand::ReportTitle)
                continue;
            if (b->type == ReportBand::GroupHeader || b->type == ReportBand::GroupFooter) {
                // Groups belong to the master data band they surround; loose ones print nothing.
                continue;
            }
            if (b->type != ReportBand::MasterData) {
                place(*b);
                continue;
            }
            // For the bands H1, H2, data, F1, F2 the headers become H1, H2, with the outermost at
            // level 0, and the footers F1, F2, with the innermost first. A band of another type in
            // between ends the search.
            QList<const ReportBand*> headers, footers;
            for (int j = i - 1; j >= 0 && body.at(j)->type == ReportBand::GroupHeader; --j)
                headers.prepend(body.at(j));
            for (int j = i + 1; j < body.size() && body.at(j)->type == ReportBand::GroupFooter; ++j)
                footers << body.at(j);
            runMasterData(*b, headers, footers);
        }
        finishPage();

        // Done after finishPage(), when no page can be added and the last footer is in place too.
        const QString pages = QString::number(doc.pageCount());
        for (ReportPageOut& page : doc.pages)
            for (ReportItem& it : page.items)
                it.text.replace(kPageCountMark, pages);
    }

    void runMasterData(const ReportBand& band, const QList<const ReportBand*>& headers,
                       const QList<const ReportBand*>& footers)
    {
        // currentRow, pageRows and the scopes are keyed by the lower-case name, while dataset()
        // does its own conversion.
        const QString ds = band.dataset.toLower();
        auto data = report.dataset(band.dataset);
        const int rows = data ? data->rowCount() : 0;
        const int levels = int(headers.size());
        QList<QString> keys(levels);
        // For each level, the rows printed since its group opened.
        QList<QList<int>> groupRows(levels);

        // Footers follow the data band innermost first; footer k closes level levels-1-k.
        auto closeLevels = [&](int from) {
            // Closes from the innermost level out to `from`. With two levels and from = 0, level 1
            // prints footer 0 and then level 0 prints footer 1. A level without a footer just has
            // its rows cleared.
            for (int lv = levels - 1; lv >= from; --lv) {
                const int k = levels - 1 - lv;
                if (k < footers.size()) {
                    // With this scope, sums and counts in the footer cover the group's rows and
                    // not the whole dataset.
                    QMap<QString, QList<int>> scope;
                    scope.insert(ds, groupRows[lv]);
                    place(*footers.at(k), &scope);
                }
                groupRows[lv].clear();
            }
        };

        for (int r = 0; r < rows; ++r) {
            currentRow[ds] = r;
            // The outermost level whose key changed; `levels` means none did. A change at level 0
            // also closes and reopens level 1, even when the inner key is the same. On the first
            // row every level opens.
            int changed = levels;
            for (int lv = 0; lv < levels; ++lv) {
                const QString key = expand(headers.at(lv)->condition, nullptr);
                if (r == 0 || key != keys[lv]) {
                    changed = qMin(changed, lv);
                }
                keys[lv] = key;
            }
            if (r > 0 && changed < levels) {
                currentRow[ds] = r - 1; // footers show the group's last row
                closeLevels(changed);
                // Back to the new row before the headers print, since they show the first row of
                // their group.
                currentRow[ds] = r;
            }
            for (int lv = changed; lv < levels; ++lv)
                place(*headers.at(lv));
            // Comes after closeLevels(), so a new group's list starts with this row.
            for (int lv = 0; lv < levels; ++lv)
                groupRows[lv] << r;
            line = r + 1;
            place(band, nullptr, ds, r);
        }
        line = 0;
        // Without rows no group was opened, so no footers are printed.
        if (rows > 0)
            closeLevels(0);
    }
};

} // namespace

// --- Report ------------------------------------------------------------------------------

bool Report::loadFromFile(const QString& path)
{
    m_fileName = path;
    ReportTemplate t;
    // The old template is dropped before loading, so it can't remain in use if load() doesn't
    // return normally.
    m_template = ReportTemplate();
    const bool found = ReportTemplate::load(path, &t);
    m_template = t;
    return found;
}

void Report::setDataset(const QString& name, std::shared_ptr<const ReportDataset> dataset)
{
    // Lower-case keys make names case-insensitive, as dataset() expects. Setting a name again
    // replaces its earlier dataset.
    m_datasets.insert(name.toLower(), std::move(dataset));
}

void Report::setDataset(const QString& name, const Recordset& rs)
{
    setDataset(name, std::make_shared<RecordsetDataset>(rs));
}

std::shared_ptr<const ReportDataset> Report::dataset(const QString& name) const
{
    return m_datasets.value(name.toLower());
}

QVariant Report::variable(const QString& name) const
{
    // The handler is asked first and so wins over a variable of the same name; it gets the name as
    // written. A name known to neither gives an invalid value.
    QVariant v;
    if (m_handler && m_handler(name, v))
        return v;
    return m_variables.value(name.toLower());
}

ReportDocument Report::prepare() const
{
    // A new Layout for each call, so prepare() can be repeated and leaves the report as it was.
    Layout l(*this, m_template);
    l.run();
    return l.doc;
}

void Report::printTo(int printerIndex) const
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // Must come before printers.at() below, which needs a valid index.
    const QString problem = printerChoiceProblem(printerIndex, printers.size(), QStringLiteral("打印机"));
    if (!problem.isEmpty())
        throw ReportError(problem);
    QPrinter printer(printers.at(printerIndex), QPrinter::HighResolution);
    print(&printer);
}

QString Report::formatValue(const QVariant& value, const QString& format)
{
    // A missing value prints as blank, not as 0.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : format);
    case QMetaType::Bool:
        return variantText(value);
    default:
        break;
    }
    if (format.isEmpty())
        return variantText(value);
    bool ok = false;
    double d = 0;
    // Text that holds a number is formatted like one: "12.5" with 0.00 goes through
    // formatNumber(). Other text is returned unformatted.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        d = s.toDouble(&ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok)
        return variantText(value);
    // A format without digit placeholders shows the plain number.
    const bool digits = format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3.
    return digits ? formatNumber(format, d) : QString::number(d, 'g', 15);
}

double Report::textWidth(const ReportTemplate& t, const ReportText& style, const QString& text)
{
    // Fills in the template's default font as layoutBand() does, so the result is the width at
    // which the text prints uncut: its widest line plus the padding on both sides.
    ReportText s = style;
    if (s.fontFamily.isEmpty())
        s.fontFamily = t.fontFamily;
    if (s.fontSize <= 0)
        s.fontSize = t.fontSize;
    QFontMetricsF fm(itemFont(s));
    double w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w / kUnitsPerMm + 2 * kPadX;
}

// --- ReportDocument ----------------------------------------------------------------------

QList<QRectF> ReportDocument::markedAreas(int i) const
{
    QList<QRectF> out;
    // A negative markBand turns marking off; a negative markText marks the whole band. A band
    // printed several times on the page gives one area for each.
    if (markBand < 0 || i < 0 || i >= pages.size())
        return out;
    const ReportPageOut& page = pages.at(i);
    if (markText < 0) {
        for (const ReportPageOut::BandArea& a : page.bands)
            if (a.band == markBand)
                out << a.rect;
    } else {
        for (const ReportItem& it : page.items)
            if (it.band == markBand && it.textIndex == markText)
                out << it.rect;
    }
    return out;
}

void ReportDocument::paintPage(int i, QPainter& painter, double pixelsPerMm) const
{
    const ReportPageOut& page = pages.at(i);
    // Paired with restore() at the end; otherwise the scale would multiply from page to page, as
    // one painter draws them all.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // After this, 100 units are one millimetre on the device. At 96 dpi there are 3.78 pixels per
    // millimetre, so the factor is 0.0378.
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    for (const ReportItem& it : page.items) {
        const QRectF r(it.rect.x() * kUnitsPerMm, it.rect.y() * kUnitsPerMm, it.rect.width() * kUnitsPerMm,
                       it.rect.height() * kUnitsPerMm);
        if (it.style.frame != ReportText::NoFrame) {
            // The frame width is in points: 1 pt is about 35.3 units.
            QPen pen(Qt::black, it.style.frameWidth * 25.4 / 72.0 * kUnitsPerMm,
                     it.style.frameDashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            if (it.style.frame & ReportText::FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (it.style.frame & ReportText::FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (it.style.frame & ReportText::FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (it.style.frame & ReportText::FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
        if (!it.text.isEmpty()) {
            painter.setPen(Qt::black);
            painter.setFont(itemFont(it.style));
            // The frame uses the full rectangle, but the text is inset by the padding that
            // textHeight() allowed for.
            painter.drawText(r.adjusted(kPadX * kUnitsPerMm, kPadY * kUnitsPerMm, -kPadX * kUnitsPerMm,
                                        -kPadY * kUnitsPerMm),
                             textFlags(it.style), it.text);
        }
    }
    // Drawn last, so the marks lie on top of the contents.
    const QList<QRectF> marks = markedAreas(i);
    if (!marks.isEmpty()) {
        painter.setPen(QPen(QColor(220, 40, 40), 0.4 * kUnitsPerMm, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF& r : marks)
            painter.drawRect(QRectF(r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm,
                                    r.height() * kUnitsPerMm));
    }
    painter.restore();
}

void ReportDocument::exportPdf(const QString& path) const
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("tradepost"));
    // Set before begin(), which starts the first page with the layout then in force. Later pages
    // change it before newPage() for the same reason.
    if (!pages.isEmpty())
        writer.setPageLayout(layoutFor(pages.first().size));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("不能写入文件 %1").arg(path));
    const double ppm = writer.resolution() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            if (pages.at(i).size != pages.at(i - 1).size)
                writer.setPageLayout(layoutFor(pages.at(i).size));
            writer.newPage();
        }
        paintPage(i, painter, ppm);
    }
    // Data may still be written at the end, so a failure here is reported like one at begin().
    if (!painter.end())
        throw ReportError(QStringLiteral("不能写入文件 %1").arg(path));
}

void ReportDocument::print(QPrinter* printer) const
{
    // Puts the origin at the paper's corner. The margins are already in the items' positions and
    // would otherwise be added to the printer's own.
    printer->setFullPage(true);
    if (!pages.isEmpty())
        printer->setPageLayout(layoutFor(pages.first().size));
    QPainter painter;
    if (!painter.begin(printer))
        throw ReportError(QStringLiteral("打印机 %1 不能打印").arg(printer->printerName()));
    const double ppm = printer->resolution() / 25.4;
    // Honour a page range chosen in the print dialog.
    int from = 0, to = int(pages.size()) - 1;
    // The dialog counts from 1: pages 2 to 4 become indexes 1 to 3, and an end past the last page
    // is cut back. A fromPage() of 0 means no range was set.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(0, printer->fromPage() - 1);
        to = qMin(to, printer->toPage() - 1);
    }
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            if (pages.at(i).size != pages.at(i - 1).size)
                printer->setPageLayout(layoutFor(pages.at(i).size));
            if (!printer->newPage())
                throw ReportError(QStringLiteral("打印机 %1 出错").arg(printer->printerName()));
        }
        paintPage(i, painter, ppm);
    }
    painter.end();
    // Checked after end(), since some errors show up only once the job has been handed over.
    if (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted)
        throw ReportError(QStringLiteral("打印机 %1 出错").arg(printer->printerName()));
}

QImage ReportDocument::toImage(int i, double dpi) const
{
    const double ppm = dpi / 25.4;
    const QSizeF mm = pages.at(i).size;
    // A4 at 96 dpi gives 794 × 1123 pixels; the minimum of 1 avoids an empty image that couldn't
    // be painted on.
    QImage img(qMax(1, qRound(mm.width() * ppm)), qMax(1, qRound(mm.height() * ppm)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(ppm * 1000));
    img.setDotsPerMeterY(qRound(ppm * 1000));
    // A new QImage has undefined contents, and paintPage() draws no background.
    img.fill(Qt::white);
    QPainter painter(&img);
    paintPage(i, painter, ppm);
    return img;
}

QStringList ReportDocument::texts() const
{
    // The texts come in the order they were placed, page by page, with empty ones included.
    QStringList out;
    for (const ReportPageOut& p : pages)
        for (const ReportItem& it : p.items)
            out << it.text;
    return out;
}

} // namespace tp
