#pragma once

#include "ReportTemplate.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QLabel;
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
    // `contentWidth`: how far right the template's contents reach (millimetres from the left
    // margin; 0: not known). The dialog says when they pass the chosen paper's printable width.
    explicit PageSetupDialog(const ReportPage& page, QWidget* parent = nullptr, double contentWidth = 0);
    ReportPage page() const;

private:
    void paperChanged();
    void checkWidth();

    ReportPage m_page;
    double m_contentWidth = 0;
    QLabel* m_tooWide = nullptr;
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
