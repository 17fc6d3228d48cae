#pragma once

#include "ReportTemplate.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QDoubleSpinBox;

namespace tp
{

// The papers a report can be set to, in the order offered: the key a template stores, the
// name shown (the page setup and the designer offer the same list).
QList<QPair<QString, QString>> reportPapers();

// Page setup of a report: the paper (A4, a 58 or 80 mm receipt roll, or a size of the
// operator's), the orientation and the margins. It opens on the report's own page and
// answers it unchanged when nothing was touched.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const ReportPage& page, QWidget* parent = nullptr);
    ReportPage page() const;

private:
    void paperChanged();

    ReportPage m_page;
    QComboBox* m_paper = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_bottom = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_right = nullptr;
};

} // namespace tp
