#pragma once

#include "Report.h"

#include <QDialog>
#include <QPrinter>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tp
{

// Edits a report template beside a live preview filled with the sample data of the given
// report (its datasets and variables), and saves it back to the same file.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // A missing file opens an empty template, saved to that path.
    ReportDesigner(const Report& sample, const QString& path, QWidget* parent = nullptr);

    static void showDesigner(const Report& sample, const QString& path, QWidget* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return m_template; }
    bool isModified() const { return m_modified; }
    const ReportDocument& document() const { return m_doc; }
    // Selects band b, or text object t of band b (t = -1 for the band itself).
    void select(int band, int text = -1);

public slots:
    bool save(); // false when the file could not be written (the message is shown)
    void addBand();
    void addText();
    void removeSelected();
    void updatePreview();

protected:
    void done(int r) override;

private:
    void buildTree();
    void showSelection();
    void pageEdited();
    void showPageSize();
    void bandEdited();
    void textEdited();
    void changed();
    QString itemLabel(int band, int text) const;

    Report m_sample;
    QString m_path;
    QString m_comment;
    ReportTemplate m_template;
    bool m_modified = false;
    bool m_loading = false;
    int m_band = -1, m_text = -1;

    QPrinter m_printer;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_editors = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    ReportDocument m_doc;

    // page
    QComboBox* m_paper = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox *m_pageW = nullptr, *m_pageH = nullptr;
    QDoubleSpinBox *m_mTop = nullptr, *m_mRight = nullptr, *m_mBottom = nullptr, *m_mLeft = nullptr;
    QLineEdit* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    // band
    QComboBox* m_bandType = nullptr;
    QLineEdit* m_bandName = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QLineEdit* m_dataset = nullptr;
    QLineEdit* m_condition = nullptr;
    // text
    QPlainTextEdit* m_textEdit = nullptr;
    QLineEdit* m_textName = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QLineEdit* m_textFont = nullptr;
    QDoubleSpinBox* m_textSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_wrap = nullptr, *m_stretch = nullptr;
    QComboBox *m_align = nullptr, *m_valign = nullptr;
    QCheckBox *m_frameL = nullptr, *m_frameT = nullptr, *m_frameR = nullptr, *m_frameB = nullptr,
              *m_frameDash = nullptr;
};

} // namespace tp
