/*
 * Shows a report in a dialog and lets the user page through, print, export and re-lay it out.
 * rebuild() is the hub: it prepares m_report into m_doc, sets m_printer's page layout and
 * refreshes the view, which asks back through paint(). Viewing, printing and PDF export draw from
 * that same m_doc, so they share one pagination. Page setup changes the template held in m_report,
 * after which rebuild() has to run again before the new page takes effect.
 */
#include "ReportPreview.h"

#include "Dialogs.h"
#include "MsgBox.h"
#include "PageSetupDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tp
{

namespace
{

// Qt describes a page size in portrait form and adds the orientation separately, so a wide page is
// turned upright first. 297 x 210 mm becomes 210 x 297 and is laid out as A4 landscape; a short 58
// x 40 mm page becomes 40 x 58, also landscape. Sizes within 0.5 mm of A4 use the standard A4
// size, others an exact custom one.
QPageLayout layoutWithMargins(const ReportTemplate& t, const QSizeF& mm)
{
    const bool wide = mm.width() > mm.height();
    const QSizeF portrait = wide ? mm.transposed() : mm;
    QPageSize size(QPageSize::A4);
    if (qAbs(portrait.width() - 210) > 0.5 || qAbs(portrait.height() - 297) > 0.5)
        size = QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // QMarginsF takes left, top, right, bottom, which differs from the template file's order of
    // top, right, bottom, left.
    return QPageLayout(
        size, wide ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(t.page.marginLeft, t.page.marginTop, t.page.marginRight, t.page.marginBottom),
        QPageLayout::Millimeter);
}

} // namespace

ReportPreview::ReportPreview(const Report& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);

    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("previewWidget"));
    // Both connections must exist before rebuild() runs, because updatePreview() gets its pages
    // through paintRequested.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    // The slot parameter is generic, so member functions and lambdas can both be passed; the fixed
    // object name identifies the action independently of its visible text.
    auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("actPrint", QStringLiteral("打印"), &ReportPreview::printReport);
    add("actPageSetup", QStringLiteral("页面设置"), &ReportPreview::pageSetup);
    add("actExportPdf", QStringLiteral("导出PDF"), &ReportPreview::exportPdf);
    bar->addSeparator();
    add("actZoomIn", QStringLiteral("放大"), [this] { m_view->zoomIn(); });
    add("actZoomOut", QStringLiteral("缩小"), [this] { m_view->zoomOut(); });
    add("actFitWidth", QStringLiteral("适合宽度"), [this] { m_view->fitToWidth(); });
    add("actFitPage", QStringLiteral("整页"), [this] { m_view->fitInView(); });
    bar->addSeparator();
    add("actFirstPage", QStringLiteral("首页"), [this] { goToPage(1); });
    // On the first page this asks for page 0 and on the last for one past the end; goToPage()
    // clamps both.
    add("actPriorPage", QStringLiteral("上页"), [this] { goToPage(currentPage() - 1); });
    add("actNextPage", QStringLiteral("下页"), [this] { goToPage(currentPage() + 1); });
    add("actLastPage", QStringLiteral("末页"), [this] { goToPage(pageCount()); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), &QDialog::accept);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(m_view, 1);

    // Comes last because it uses m_view and writes to m_pageLabel, which must both have been
    // created.
    rebuild();
}

void ReportPreview::showReport(const Report& report, QWidget* parent)
{
    ReportPreview dlg(report, parent);
    dlg.exec();
}

// The page size comes from the first prepared page, not from the template, since
// ReportPage::size() gives roll paper a height of 0. The layout must be set before
// updatePreview(), which paints with m_printer. A document without pages keeps the previous
// layout.
void ReportPreview::rebuild()
{
    m_doc = m_report.prepare();
    if (m_doc.pageCount() > 0)
        m_printer.setPageLayout(layoutWithMargins(m_report.reportTemplate(), m_doc.pages.first().size));
    m_view->updatePreview();
    updatePageLabel();
}

// Called from a Qt signal, through which an exception must not propagate, so ReportError ends
// here.
void ReportPreview::paint(QPrinter* printer)
{
    try {
        m_doc.print(printer);
    } catch (const ReportError&) {
        // The preview's own printer does not fail; nothing to report here.
    }
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::goToPage(int page)
{
    // With 5 pages, 0 becomes 1 and 6 becomes 5. The inner qMax keeps the upper bound at 1 for an
    // empty document, as qBound needs min <= max.
    m_view->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(m_view->currentPage()).arg(pageCount()));
}

void ReportPreview::printReport()
{
    // A separate printer, so that the choices made in the dialog leave the preview's m_printer
    // alone.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, qMax(1, pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    try {
        m_doc.print(&printer);
    } catch (const ReportError&) {
        MsgBox::error(this, QStringLiteral("打印出错！"));
    }
}

void ReportPreview::pageSetup()
{
    // The dialog's result goes into this local template, so cancelling leaves m_report and the
    // prepared pages as they were.
    ReportTemplate t = m_report.reportTemplate();
    // A text at x = 150 with width 40 reaches 190; the largest such right edge is handed to the
    // dialog.
    double contentWidth = 0; // how far right the template's texts reach
    for (const ReportBand& b : t.bands)
        for (const ReportText& x : b.texts)
            contentWidth = qMax(contentWidth, x.x + x.width);
    PageSetupDialog dlg(t.page, this, contentWidth);
    if (dlg.exec() != QDialog::Accepted)
        return;
    t.page = dlg.page();
    m_report.setTemplate(t);
    rebuild();
}

void ReportPreview::exportPdf()
{
    DialogCall call;
    call.kind = DialogKind::SaveFile;
    call.caption = QStringLiteral("导出PDF");
    call.filters = QStringList{QStringLiteral("PDF 文件 (*.pdf)")};
    // Cancelling or selecting nothing gives nullopt; the check below treats an empty file name the
    // same way and exports nothing.
    const Dialogs::Answer answer = Dialogs::ask(call, [&]() -> Dialogs::Answer {
        QFileDialog dlg(this, call.caption, QString(), call.filters.first());
        Dialogs::prepare(dlg);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return DialogAnswer{dlg.selectedFiles().first()};
    });
    if (!answer || answer->value.isEmpty())
        return;
    QString path = answer->value;
    // "list" becomes "list.pdf", while "list.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    try {
        m_doc.exportPdf(path);
    } catch (const ReportError& e) {
        MsgBox::error(this, e.message());
    }
}

} // namespace tp
