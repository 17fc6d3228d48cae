/*
 * Converts report templates between their XML form and ReportTemplate, and answers questions about
 * band types and paper sizes. load() reads a file and passes its text to fromXml(); save() puts
 * the declaration and leading comments in front of toXml() and writes the result. The parsing
 * helpers share one QXmlStreamReader and flag bad values on it with raiseError(), which ends the
 * reading loops and surfaces as a single ReportError. toXml() leaves out many values that equal
 * the reader's defaults, so a default changed on one side must be changed on the other too.
 */
#include "ReportTemplate.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tp
{

namespace
{

struct BandTypeName {
    ReportBand::Type type;
    const char* name;
};

// Serves both directions, typeName() and typeFromName(). A band type without an entry here would
// be written with an empty type attribute, which fromXml() rejects.
constexpr BandTypeName kBandTypes[] = {
    {ReportBand::ReportTitle, "reportTitle"}, {ReportBand::PageHeader, "pageHeader"},
    {ReportBand::Header, "header"},           {ReportBand::GroupHeader, "groupHeader"},
    {ReportBand::MasterData, "masterData"},   {ReportBand::GroupFooter, "groupFooter"},
    {ReportBand::Footer, "footer"},           {ReportBand::Summary, "summary"},
    {ReportBand::PageFooter, "pageFooter"},
};

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// A missing or blank attribute gives def. Text that is not a number also gives def but marks the
// reader as failed, so callers can go on filling their structure without checking; the error is
// picked up at the end of fromXml().
double attrNumber(const QXmlStreamAttributes& a, const char* name, double def, QXmlStreamReader& xml)
{
    const QString s = a.value(QLatin1String(name)).toString().trimmed();
    if (s.isEmpty())
        return def;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        xml.raiseError(QStringLiteral("属性 %1 不是数字：%2").arg(QLatin1String(name), s));
    return ok ? v : def;
}

// "1" and "true" in any case count as set; anything else, including a missing attribute or "yes",
// is false.
bool attrFlag(const QXmlStreamAttributes& a, const char* name)
{
    const QString s = a.value(QLatin1String(name)).toString().trimmed();
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Accepts words separated by spaces or commas in any case, so "Left, top" gives FrameLeft |
// FrameTop. Unknown words are ignored without an error, and an empty string gives NoFrame.
int parseFrame(const QString& s)
{
    int f = ReportText::NoFrame;
    for (const QString& part : s.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        const QString p = part.toLower();
        if (p == QLatin1String("all"))
            f |= ReportText::FrameAll;
        else if (p == QLatin1String("left"))
            f |= ReportText::FrameLeft;
        else if (p == QLatin1String("top"))
            f |= ReportText::FrameTop;
        else if (p == QLatin1String("right"))
            f |= ReportText::FrameRight;
        else if (p == QLatin1String("bottom"))
            f |= ReportText::FrameBottom;
    }
    return f;
}

// Inverse of parseFrame(): the four sides together shrink to "all", otherwise the sides are joined
// with spaces, one of the separators parseFrame() splits on.
QString frameText(int f)
{
    if ((f & ReportText::FrameAll) == ReportText::FrameAll)
        return QStringLiteral("all");
    QStringList parts;
    if (f & ReportText::FrameLeft)
        parts << QStringLiteral("left");
    if (f & ReportText::FrameTop)
        parts << QStringLiteral("top");
    if (f & ReportText::FrameRight)
        parts << QStringLiteral("right");
    if (f & ReportText::FrameBottom)
        parts << QStringLiteral("bottom");
    return parts.join(QLatin1Char(' '));
}

// Expects the reader on the start tag of a text element and leaves it on the matching end tag,
// which the readNextStartElement() loop in fromXml() relies on to find the next sibling.
ReportText readText(QXmlStreamReader& xml)
{
    // The attributes must be fetched before readElementText() below moves the reader past the
    // start tag.
    const QXmlStreamAttributes a = xml.attributes();
    ReportText t;
    t.name = a.value(QLatin1String("name")).toString();
    t.x = attrNumber(a, "x", 0, xml);
    t.y = attrNumber(a, "y", 0, xml);
    t.width = attrNumber(a, "w", 20, xml);
    t.height = attrNumber(a, "h", 5, xml);
    t.fontFamily = a.value(QLatin1String("font")).toString();
    // Stays 0 when no size is given; toXml() writes only sizes above 0, so an unset size survives
    // a round trip.
    t.fontSize = attrNumber(a, "size", 0, xml);
    t.bold = attrFlag(a, "bold");
    t.italic = attrFlag(a, "italic");
    const QString h = a.value(QLatin1String("align")).toString().toLower();
    const QString v = a.value(QLatin1String("valign")).toString().toLower();
    // Missing or unknown words fall back to left here and to vertically centred below. These are
    // the two cases toXml() does not write.
    Qt::Alignment al = h == QLatin1String("center")  ? Qt::AlignHCenter
                       : h == QLatin1String("right") ? Qt::AlignRight
                                                     : Qt::AlignLeft;
    al |= v == QLatin1String("top")      ? Qt::AlignTop
          : v == QLatin1String("bottom") ? Qt::AlignBottom
                                         : Qt::AlignVCenter;
    t.align = al;
    t.wordWrap = attrFlag(a, "wrap");
    t.stretch = attrFlag(a, "stretch");
    t.frame = parseFrame(a.value(QLatin1String("frame")).toString());
    t.frameWidth = attrNumber(a, "frame-width", 0.5, xml);
    t.frameDashed = a.value(QLatin1String("frame-style")).toString().toLower() == QLatin1String("dash");
    // Nested elements contribute their text but lose their tags: a<b>c</b> is read as "ac".
    t.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    return t;
}

// Fills the page from the attributes of the page element and then moves the reader to its end tag.
// An absent margins attribute leaves the margins already in p.
void readPage(QXmlStreamReader& xml, ReportPage* p)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QString paper = a.value(QLatin1String("paper")).toString().trimmed();
    p->paper = paper.isEmpty() ? QStringLiteral("A4") : paper;
    const QString pl = p->paper.toLower();
    // Paper names match in any case, but p->paper keeps the spelling of the file, so later
    // comparisons have to ignore case as well.
    if (pl != QLatin1String("a4") && pl != QLatin1String("roll58") && pl != QLatin1String("roll80") &&
        pl != QLatin1String("custom"))
        xml.raiseError(QStringLiteral("未知的纸张：%1").arg(p->paper));
    p->landscape = a.value(QLatin1String("orientation")).toString().toLower() == QLatin1String("landscape");
    // Read for every paper, although ReportPage::size() uses them only for "custom".
    p->width = attrNumber(a, "width", 210, xml);
    p->height = attrNumber(a, "height", 297, xml);
    const QStringList m = a.value(QLatin1String("margins"))
                              .toString()
                              .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (!m.isEmpty()) {
        // CSS order: top right bottom left; one value for all four.
        QList<double> v;
        for (const QString& s : m) {
            bool ok = false;
            v << s.toDouble(&ok);
            if (!ok)
                xml.raiseError(QStringLiteral("页边距不是数字：%1").arg(s));
        }
        // Fills up missing sides as CSS does: right and bottom copy the first value, left copies
        // right. "10" gives 10 10 10 10, "10 5" gives 10 5 10 5, and "10 5 8" gives 10 5 8 5.
        // Values after the fourth are ignored.
        while (v.size() < 4)
            v << v.value(v.size() == 3 ? 1 : 0);
        p->marginTop = v[0];
        p->marginRight = v[1];
        p->marginBottom = v[2];
        p->marginLeft = v[3];
    }
    // Without this the loop in fromXml() would take children of the page element for children of
    // the report.
    xml.skipCurrentElement();
}

} // namespace

// Returns an empty string for a type that is not in the table.
QString ReportBand::typeName(Type t)
{
    for (const auto& b : kBandTypes)
        if (b.type == t)
            return QLatin1String(b.name);
    return QString();
}

// Ignores case. When no name matches, *t is left untouched, so the caller must check the result.
bool ReportBand::typeFromName(const QString& name, Type* t)
{
    for (const auto& b : kBandTypes)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            *t = b.type;
            return true;
        }
    return false;
}

// A roll has a fixed width but no fixed height; custom paper counts as one when its height is 0 or
// negative.
bool ReportPage::isRoll() const
{
    return paper.compare(QLatin1String("roll58"), Qt::CaseInsensitive) == 0 ||
           paper.compare(QLatin1String("roll80"), Qt::CaseInsensitive) == 0 ||
           (paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0 && height <= 0);
}

// Gives the size in millimetres with the orientation applied, where height 0 stands for a roll.
// Landscape A4 gives 297 x 210, and custom 100 x -5 gives 100 x 0.
QSizeF ReportPage::size() const
{
    const QString p = paper.toLower();
    if (p == QLatin1String("roll58"))
        return QSizeF(58, 0);
    if (p == QLatin1String("roll80"))
        return QSizeF(80, 0);
    QSizeF s = p == QLatin1String("custom") ? QSizeF(width, qMax(0.0, height)) : QSizeF(210, 297);
    // A roll is not turned, as swapping would put the 0 into the width.
    if (landscape && s.height() > 0)
        s.transpose();
    return s;
}

// Builds the template in a local variable and returns it only if the whole report element was read
// without error; otherwise it throws ReportError, so no half-read template gets out.
ReportTemplate ReportTemplate::fromXml(const QString& text)
{
    ReportTemplate t;
    QXmlStreamReader xml(text);
    bool sawRoot = false;
    // Skips the declaration, comments and whitespace up to the first element, which must be the
    // root.
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QLatin1String("report")) {
            xml.raiseError(QStringLiteral("不是报表模板"));
            break;
        }
        sawRoot = true;
        const QXmlStreamAttributes ra = xml.attributes();
        if (ra.hasAttribute(QLatin1String("font")))
            t.fontFamily = ra.value(QLatin1String("font")).toString();
        // Passing the current value as default keeps the template's built-in font size when the
        // attribute is absent.
        t.fontSize = attrNumber(ra, "size", t.fontSize, xml);
        // Each pass must leave the reader on the end tag of the child it handled. The loop
        // finishes at the end tag of the report or on an error.
        while (!xml.hasError() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("page")) {
                readPage(xml, &t.page);
            } else if (xml.name() == QLatin1String("band")) {
                ReportBand b;
                const QXmlStreamAttributes a = xml.attributes();
                if (!ReportBand::typeFromName(a.value(QLatin1String("type")).toString(), &b.type)) {
                    xml.raiseError(QStringLiteral("未知的区域类型：%1").arg(a.value(QLatin1String("type"))));
                    // Leaves only the inner loop; the raised error then leads to the throw at the
                    // end.
                    break;
                }
                b.name = a.value(QLatin1String("name")).toString();
                b.height = attrNumber(a, "height", 5, xml);
                b.dataset = a.value(QLatin1String("dataset")).toString();
                b.condition = a.value(QLatin1String("condition")).toString();
                // Defaults to true: only the exact value "0" switches it off, and that is the one
                // value toXml() writes.
                b.printOnFirstPage = a.value(QLatin1String("printOnFirstPage")) != QLatin1String("0");
                while (!xml.hasError() && xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("text"))
                        b.texts << readText(xml);
                    else
                        xml.skipCurrentElement();
                }
                t.bands << b;
            } else {
                // Unknown elements are passed over instead of rejected. They are not kept in the
                // template, so saving it drops them.
                xml.skipCurrentElement();
            }
        }
        // Nothing after the end of the root element is read.
        break;
    }
    if (!xml.hasError() && !sawRoot)
        xml.raiseError(QStringLiteral("不是报表模板"));
    // Syntax errors and the errors raised by the helpers both arrive here. The line number is the
    // reader's position when it stopped.
    if (xml.hasError())
        throw ReportError(
            QStringLiteral("报表模板第 %1 行有错：%2").arg(xml.lineNumber()).arg(xml.errorString()));
    return t;
}

// Produces only the root element. The declaration and the leading comments are added by save(),
// which is why no document start is written here.
QString ReportTemplate::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("font"), fontFamily);
    w.writeAttribute(QStringLiteral("size"), num(fontSize));

    // The attributes that follow belong to this element until the next element is started, and it
    // needs no writeEndElement().
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), page.paper);
    // Other papers have sizes of their own in ReportPage::size(), so their stored width and height
    // are dropped and read back as 210 x 297.
    if (page.paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0) {
        w.writeAttribute(QStringLiteral("width"), num(page.width));
        w.writeAttribute(QStringLiteral("height"), num(page.height));
    }
    if (page.landscape)
        w.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    // Always four values, in the order top, right, bottom, left that readPage() expects.
    w.writeAttribute(QStringLiteral("margins"), QStringLiteral("%1 %2 %3 %4")
                                                    .arg(num(page.marginTop), num(page.marginRight),
                                                         num(page.marginBottom), num(page.marginLeft)));

    for (const ReportBand& b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), ReportBand::typeName(b.type));
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        if (!b.printOnFirstPage)
            w.writeAttribute(QStringLiteral("printOnFirstPage"), QStringLiteral("0"));
        for (const ReportText& t : b.texts) {
            w.writeStartElement(QStringLiteral("text"));
            if (!t.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), t.name);
            w.writeAttribute(QStringLiteral("x"), num(t.x));
            w.writeAttribute(QStringLiteral("y"), num(t.y));
            w.writeAttribute(QStringLiteral("w"), num(t.width));
            w.writeAttribute(QStringLiteral("h"), num(t.height));
            if (!t.fontFamily.isEmpty())
                w.writeAttribute(QStringLiteral("font"), t.fontFamily);
            if (t.fontSize > 0)
                w.writeAttribute(QStringLiteral("size"), num(t.fontSize));
            if (t.bold)
                w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
            if (t.italic)
                w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
            // Left is the reader's default and is not written; the same holds for vertical
            // centring below.
            if (t.align & Qt::AlignHCenter)
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
            else if (t.align & Qt::AlignRight)
                w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
            if (t.align & Qt::AlignTop)
                w.writeAttribute(QStringLiteral("valign"), QStringLiteral("top"));
            else if (t.align & Qt::AlignBottom)
                w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
            if (t.wordWrap)
                w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
            if (t.stretch)
                w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
            // Width and style are saved only together with a frame; without one they return to 0.5
            // and solid on the next load.
            if (t.frame != ReportText::NoFrame) {
                w.writeAttribute(QStringLiteral("frame"), frameText(t.frame));
                // Must equal the default for frame-width in readText(), or an omitted width would
                // come back as a different one.
                if (t.frameWidth != 0.5)
                    w.writeAttribute(QStringLiteral("frame-width"), num(t.frameWidth));
                if (t.frameDashed)
                    w.writeAttribute(QStringLiteral("frame-style"), QStringLiteral("dash"));
            }
            // Escapes characters such as < and &, so a text may contain them freely.
            w.writeCharacters(t.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

// Returns false with an empty template when there is no such file, which lets a caller start a new
// one. A file that cannot be opened or parsed throws ReportError instead, leaving *out as the
// empty template and the comment cleared.
bool ReportTemplate::load(const QString& path, ReportTemplate* out, QString* comment)
{
    *out = ReportTemplate();
    if (comment)
        comment->clear();
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("不能打开报表模板 %1：%2").arg(path, f.errorString()));
    const QString text = QString::fromUtf8(f.readAll());
    *out = fromXml(text);
    if (comment) {
        // The comments in front of the root element document the file; they are kept on save.
        QXmlStreamReader xml(text);
        // The parts are joined with an end and a start marker between them, because save() adds
        // only the outermost pair. Comments "a" and "b" are thus written back as two separate
        // comments, not as one.
        QStringList parts;
        // Stops at the first start tag, so comments inside the root element are not collected and
        // disappear on save.
        while (!xml.atEnd()) {
            const auto tok = xml.readNext();
            if (tok == QXmlStreamReader::Comment)
                parts << xml.text().toString();
            else if (tok == QXmlStreamReader::StartElement || xml.hasError())
                break;
        }
        *comment = parts.join(QLatin1String("-->\n<!--"));
    }
    return true;
}

// Expects the comment in the form load() returns it, without the outer markers.
void ReportTemplate::save(const QString& path, const QString& comment) const
{
    QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!comment.isEmpty())
        data += "<!--" + comment.toUtf8() + "-->\n";
    // Must be UTF-8 to agree with the declaration above and with fromUtf8() in load().
    data += toXml().toUtf8();
    // Turns the write error into ReportError, so callers of load() and save() need to handle only
    // one exception type for file problems.
    try {
        writeFileSafely(path, data);
    } catch (const FileWriteError& e) {
        throw ReportError(QStringLiteral("不能保存报表模板 %1：%2").arg(path, e.message()));
    }
}

} // namespace tp
