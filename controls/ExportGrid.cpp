#include "ExportGrid.h"

#include "DataGrid.h"
#include "GridExport.h"

#include <QFileDialog>

namespace tp {
namespace {
ExportDialogHook& dialogHook()
{
    static ExportDialogHook hook;
    return hook;
}

bool askFile(QWidget* parent, QString& fileName, int& filterIndex)
{
    if (dialogHook())
        return dialogHook()(parent, fileName, filterIndex);
    const QStringList filters{QStringLiteral(".xls (*.xls)"), QStringLiteral(".txt (*.txt)"),
                              QStringLiteral(".htm (*.htm)")};
    QFileDialog dlg(parent, QStringLiteral("另存为"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.first());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().first();
    filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}
} // namespace

void setExportDialogHook(ExportDialogHook hook) { dialogHook() = std::move(hook); }
} // namespace tp

QString ExportGrid(tp::DataGrid* grid)
{
    if (!grid)
        return QString();
    QString chosen;
    int filter = 1;
    if (!tp::askFile(grid, chosen, filter) || chosen.trimmed().isEmpty())
        return QString();
    const tp::ExportFormat format = filter == 2   ? tp::ExportFormat::Txt
                                    : filter == 3 ? tp::ExportFormat::Htm
                                                  : tp::ExportFormat::Xls;
    const QString file = tp::exportFileName(chosen, format);
    tp::writeExport(file, format, grid->exportTable());
    return file;
}
