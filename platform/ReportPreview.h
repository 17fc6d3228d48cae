#pragma once

#include "Report.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;

namespace tp
{

// The preview window of a report: its pages with zoom and page navigation, printing with
// the choice of printer, page setup and export to PDF.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);

    // Prepares the report and shows the preview modally.
    static void showReport(const Report& report, QWidget* parent = nullptr);

    int pageCount() const { return m_doc.pageCount(); }
    int currentPage() const; // from 1
    const ReportDocument& document() const { return m_doc; }
    const Report& report() const { return m_report; }

public slots:
    void printReport(); // print dialog, then the chosen printer
    void pageSetup();
    void exportPdf();        // file dialog, then the PDF
    void goToPage(int page); // from 1

private:
    void rebuild();
    void paint(QPrinter* printer);
    void updatePageLabel();

    Report m_report;
    ReportDocument m_doc;
    QPrinter m_printer;
    QPrintPreviewWidget* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
};

} // namespace tp
