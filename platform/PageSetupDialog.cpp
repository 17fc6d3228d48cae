/*
 * Edits a copy of a report's page settings in a form and warns when the template is too wide for
 * the paper. The constructor fills the widgets from m_page and connects their signals last; from
 * then on a change of paper or orientation runs paperChanged(), which refills the size fields and
 * ends in checkWidth(). m_page keeps the values the dialog opened with, and page() merges the
 * widgets' state into a copy of it, so the caller reads page() for the result.
 */
#include "PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp
{

namespace
{

// One decimal is kept, so a margin of 12.34 is shown as 12.3; keptValue() makes up for that when
// the field is read.
QDoubleSpinBox* millimetres(const char* name, double max, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" 毫米"));
    return s;
}

// The value of a field, or the original one when the field still shows it (the field
// rounds to its decimals, which must not move an untouched margin).
double keptValue(const QDoubleSpinBox* s, double original)
{
    // For an original of 12.34 the field shows 12.3: if it still holds 12.3 the result is 12.34,
    // and if 15 was typed the result is 15. The comparison allows 1e-9 because both sides are
    // doubles.
    const double shown = QString::number(original, 'f', s->decimals()).toDouble();
    return qAbs(s->value() - shown) < 1e-9 ? original : s->value();
}

} // namespace

QList<QPair<QString, QString>> reportPapers()
{
    // paperChanged() and page() compare the key with "custom" and test for the prefix "roll", in
    // exactly this case, so a new roll paper needs a key that starts with "roll".
    return {{QStringLiteral("A4"), QStringLiteral("A4 (210 × 297 毫米)")},
            {QStringLiteral("roll58"), QStringLiteral("58 毫米卷纸")},
            {QStringLiteral("roll80"), QStringLiteral("80 毫米卷纸")},
            {QStringLiteral("custom"), QStringLiteral("自定义")}};
}

PageSetupDialog::PageSetupDialog(const ReportPage& page, QWidget* parent, double contentWidth)
    : QDialog(parent), m_page(page), m_contentWidth(contentWidth)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("cboPaper"));
    // The key goes in as item data, which is what findData() and currentData() work with; the
    // visible name can change freely.
    for (const auto& [key, name] : reportPapers())
        m_paper->addItem(name, key);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("cboOrientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_width = millimetres("spnWidth", 2000, this);
    m_height = millimetres("spnHeight", 5000, this);
    m_top = millimetres("spnMarginTop", 100, this);
    m_bottom = millimetres("spnMarginBottom", 100, this);
    m_left = millimetres("spnMarginLeft", 100, this);
    m_right = millimetres("spnMarginRight", 100, this);

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* pf = new QFormLayout(paperBox);
    pf->addRow(QStringLiteral("纸张："), m_paper);
    pf->addRow(QStringLiteral("方向："), m_orientation);
    pf->addRow(QStringLiteral("宽度："), m_width);
    pf->addRow(QStringLiteral("高度(0为随内容)："), m_height);
    auto* marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    auto* mf = new QFormLayout(marginBox);
    mf->addRow(QStringLiteral("上："), m_top);
    mf->addRow(QStringLiteral("下："), m_bottom);
    mf->addRow(QStringLiteral("左："), m_left);
    mf->addRow(QStringLiteral("右："), m_right);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_tooWide = new QLabel(this);
    m_tooWide->setObjectName(QStringLiteral("lblTooWide"));
    m_tooWide->setWordWrap(true);
    m_tooWide->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    // Hidden until checkWidth() finds the contents too wide.
    m_tooWide->hide();

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(paperBox);
    lay->addWidget(marginBox);
    lay->addWidget(m_tooWide);
    lay->addWidget(buttons);

    // MatchFixedString ignores case, so a stored "a4" finds "A4". A key that isn't in the list
    // selects the first entry.
    int idx = m_paper->findData(page.paper, Qt::UserRole, Qt::MatchFixedString);
    m_paper->setCurrentIndex(idx < 0 ? 0 : idx);
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    m_top->setValue(page.marginTop);
    m_bottom->setValue(page.marginBottom);
    m_left->setValue(page.marginLeft);
    m_right->setValue(page.marginRight);
    // Called by hand because the signals are connected only below; it fills the width and height,
    // which haven't been set so far, and runs the first width check.
    paperChanged();
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    // Height and the top and bottom margins play no part in the printable width, so they aren't
    // connected.
    for (QDoubleSpinBox* box : {m_width, m_left, m_right})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::checkWidth);
}

// A template laid out for a wider paper (an 80 mm receipt on a 58 mm roll) loses its right
// side: the dialog says so while that paper is chosen.
void PageSetupDialog::checkWidth()
{
    // A width of 58 with side margins of 3 each leaves 52, so contents of 72 mm bring up the
    // warning. The 0.05 is half a step of the fields' single decimal: contents of 52.04 still
    // pass. A content width of 0 turns the check off.
    const double printable = m_width->value() - m_left->value() - m_right->value();
    const bool tooWide = m_contentWidth > 0 && m_contentWidth > printable + 0.05;
    m_tooWide->setText(tooWide ? QStringLiteral("报表内容宽 %1 毫米，超过所选纸张的可打印宽度 %2 毫米："
                                                "右边的内容打印不出来，请选择更宽的纸张或修改报表格式。")
                                     .arg(m_contentWidth, 0, 'f', 1)
                                     .arg(printable, 0, 'f', 1)
                               : QString());
    m_tooWide->setVisible(tooWide);
}

// The size fields show the paper's real size and are open only for a size of one's own.
void PageSetupDialog::paperChanged()
{
    const QString paper = m_paper->currentData().toString();
    const bool custom = paper == QLatin1String("custom");
    const bool roll = paper.startsWith(QLatin1String("roll"));
    // Each change starts again from m_page, not from what the fields show, so a custom size typed
    // here is replaced when another paper is chosen and custom is picked again.
    ReportPage shown = m_page;
    shown.paper = paper;
    shown.landscape = !roll && m_orientation->currentIndex() == 1;
    // m_page is the page the dialog opened on: going from A4 to a roll and then to custom starts
    // from the A4 size. A page that was custom already keeps its own width and height.
    if (custom && m_page.paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) != 0) {
        // Starting a size of one's own from the paper chosen before.
        const QSizeF before = m_page.size();
        shown.width = before.width();
        shown.height = before.height();
        shown.landscape = false;
    }
    // A custom size is taken straight from its two numbers; for other papers size() works it out
    // from the key and orientation set above.
    const QSizeF s = custom ? QSizeF(shown.width, shown.height) : shown.size();
    m_width->setValue(s.width());
    m_height->setValue(s.height());
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    // Rolls and custom sizes have no choice of orientation; a custom page is turned by swapping
    // its width and height.
    m_orientation->setEnabled(!roll && !custom);
    // Needed even though setValue() can trigger the check: the signal doesn't fire when the width
    // stays the same, and isn't connected yet on the first call.
    checkWidth();
}

ReportPage PageSetupDialog::page() const
{
    // Starting from the copy carries over whatever members of the page this dialog doesn't edit.
    ReportPage p = m_page;
    const QString paper = m_paper->currentData().toString();
    // The key is replaced only when it differs in more than case, so a template that stores "a4"
    // gets "a4" back.
    if (paper.compare(m_page.paper, Qt::CaseInsensitive) != 0)
        p.paper = paper;
    const bool custom = paper == QLatin1String("custom");
    const bool roll = paper.startsWith(QLatin1String("roll"));
    if (custom) {
        p.width = keptValue(m_width, m_page.width);
        p.height = keptValue(m_height, m_page.height);
        p.landscape = false;
    } else {
        p.landscape = !roll && m_orientation->currentIndex() == 1;
        // The orientation box is disabled for rolls, so its index says nothing here. A page that
        // was a roll before keeps its stored flag; one that has just become a roll gets false.
        if (roll)
            p.landscape = m_page.isRoll() ? m_page.landscape : false;
    }
    p.marginTop = keptValue(m_top, m_page.marginTop);
    p.marginBottom = keptValue(m_bottom, m_page.marginBottom);
    p.marginLeft = keptValue(m_left, m_page.marginLeft);
    p.marginRight = keptValue(m_right, m_page.marginRight);
    return p;
}

} // namespace tp
