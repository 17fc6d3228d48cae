#include "ExportGrid.h"

#include "DataGrid.h"
#include "Dialogs.h"
#include "GridExport.h"
#include "ProgressDialog.h"

#include <QFileDialog>

namespace tp
{
namespace
{
// The save dialog: the file name (preset when the caller gives one) and the chosen filter
// (1 .xls, 2 .txt, 3 .htm); false on Cancel.
bool askFile(QWidget* parent, QString& fileName, int& filterIndex)
{
    const QStringList filters{QStringLiteral(".xls (*.xls)"), QStringLiteral(".txt (*.txt)"),
                              QStringLiteral(".htm (*.htm)")};
    DialogCall call;
    call.kind = DialogKind::SaveFile;
    call.caption = QStringLiteral("另存为");
    call.start = fileName;
    call.filters = filters;
    const Dialogs::Answer answer = Dialogs::ask(call, [&]() -> Dialogs::Answer {
        QFileDialog dlg(parent, call.caption);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.first());
        if (!fileName.isEmpty())
            dlg.selectFile(fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return DialogAnswer{dlg.selectedFiles().first(), int(filters.indexOf(dlg.selectedNameFilter())) + 1};
    });
    if (!answer)
        return false;
    fileName = answer->value;
    filterIndex = answer->filterIndex;
    return true;
}
} // namespace
} // namespace tp

QString ExportGrid(tp::DataGrid* grid)
{
    return ExportGrid(grid, QString());
}

QString ExportGrid(tp::DataGrid* grid, const QString& presetName)
{
    if (!grid)
        return QString();
    QString chosen = presetName;
    int filter = 1;
    if (!tp::askFile(grid, chosen, filter) || chosen.trimmed().isEmpty())
        return QString();
    const tp::ExportFormat format = filter == 2   ? tp::ExportFormat::Txt
                                    : filter == 3 ? tp::ExportFormat::Htm
                                                  : tp::ExportFormat::Xls;
    const QString file = tp::exportFileName(chosen, format);
    // Rows are read one at a time; a long list shows its progress and can be cancelled,
    // which leaves any old file as it was.
    const tp::GridRows rows = grid->exportRows();
    tp::ProgressDialog progress(grid, QStringLiteral("导出"));
    progress.start(QStringLiteral("正在导出……"), rows.rowCount);
    bool done = false;
    try {
        done = tp::writeExport(file, format, rows, &progress);
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    return done ? file : QString();
}
