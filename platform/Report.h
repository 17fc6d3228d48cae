#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace tp
{

// One text placed on a page: its rectangle in millimetres from the paper's top left, the
// text with every expression answered, and the look of the template object it came from.
struct ReportItem {
    QRectF rect;
    QString text;
    ReportText style; // font family and size resolved
    int band = -1;    // the template's band and text object it was made from
    int textIndex = -1;
};

struct ReportPageOut {
    QSizeF size; // millimetres
    QList<ReportItem> items;
    struct BandArea {
        int band;
        QRectF rect; // millimetres
    };
    QList<BandArea> bands; // where each printed band stands
};

// A prepared report: the pages as they print. Paints the same way on every device.
class ReportDocument
{
public:
    QList<ReportPageOut> pages;
    // A band (markText -1) or a text object drawn with a marking frame: the designer's
    // selection. -1 marks nothing, as printing does.
    int markBand = -1;
    int markText = -1;
    // The areas (millimetres) of page i that carry the marking frame.
    QList<QRectF> markedAreas(int i) const;

    int pageCount() const { return int(pages.size()); }
    // Paints page i with the painter's origin at the paper's top left corner.
    void paintPage(int i, QPainter& painter, double pixelsPerMm) const;
    // All pages to a PDF file; ReportError when it cannot be written.
    void exportPdf(const QString& path) const;
    // All pages to the printer, each page with its own paper size; ReportError on failure.
    void print(QPrinter* printer) const;
    QImage toImage(int i, double dpi) const;
    // The page texts, one text per item, in the order they were placed (for searching).
    QStringList texts() const;
};

// The report engine. A form loads a template, binds its datasets by the user names the
// template uses, answers the template's variables, and prints, previews or exports.
class Report
{
public:
    // Asked for every variable the template names; returns true and sets value when it
    // knows the name. The name comes as the template writes it.
    using ValueHandler = std::function<bool(const QString& name, QVariant& value)>;

    // Loads a template; a missing file leaves an empty report and returns false without
    // an error. A broken file raises ReportError.
    bool loadFromFile(const QString& path);
    QString fileName() const { return m_fileName; }
    const ReportTemplate& reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate& t) { m_template = t; }

    // Datasets by user name (compared without regard to case).
    void setDataset(const QString& name, std::shared_ptr<const ReportDataset> dataset);
    void setDataset(const QString& name, const Recordset& rs);
    void clearDatasets() { m_datasets.clear(); }
    std::shared_ptr<const ReportDataset> dataset(const QString& name) const;

    void setValueHandler(ValueHandler handler) { m_handler = std::move(handler); }
    // Fixed values, looked up without regard to case after the value handler.
    void setVariable(const QString& name, const QVariant& value)
    {
        m_variables.insert(name.toLower(), value);
    }
    void clearVariables() { m_variables.clear(); }
    // The value of a variable; invalid when nobody answers it.
    QVariant variable(const QString& name) const;

    ReportDocument prepare() const;

    // Shortcuts: prepare, then write or print.
    void exportPdf(const QString& path) const { prepare().exportPdf(path); }
    void print(QPrinter* printer) const { prepare().print(printer); }
    // Prints without a dialog to entry `index` (from 0) of the system's printer list.
    // ReportError when there is no such printer or printing fails.
    void printTo(int printerIndex) const;

    // Formats a value for display: numbers with a pattern such as "0.00", "#,##0.00",
    // "￥0.00" or "0.##", dates and times with a Qt date pattern.
    static QString formatValue(const QVariant& value, const QString& format);
    // The width in millimetres a text object needs to show `text` on one line, its inner
    // margins included (the object's font; an empty family or size 0: the template's).
    static double textWidth(const ReportTemplate& t, const ReportText& style, const QString& text);

private:
    ReportTemplate m_template;
    QString m_fileName;
    QMap<QString, std::shared_ptr<const ReportDataset>> m_datasets; // lower-case names
    QMap<QString, QVariant> m_variables;                            // lower-case names
    ValueHandler m_handler;
};

} // namespace tp
