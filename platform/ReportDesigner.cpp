/*
 * Lets a user edit a report template in a modal dialog beside a live preview. A structure tree
 * chooses the page, a band or a text object; m_band and m_text record the choice, with -1 for
 * none, and decide which of three forms is shown. An edit slot copies its whole form into
 * m_template, then changed() prepares the sample report again and repaints. m_loading is raised
 * while code fills widgets, so that these slots stay quiet. Tree items hold list positions, so
 * adding or removing something is followed by buildTree, select and changed, in that order.
 */
#include "ReportDesigner.h"

#include "Dialogs.h"
#include "MsgBox.h"
#include "PageSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tp
{

namespace
{

// Both roles hold positions in the template's lists, -1 where there is none: the page is -1/-1,
// the second band 1/-1, its third text 1/2. Inserting or removing makes them stale, hence the
// rebuilt tree.
constexpr int kBandRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;

QDoubleSpinBox* spin(const char* name, double max, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // setValue clamps to this range and rounds to the one decimal set below: 10.26 shows as 10.3,
    // a negative value as 0.
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    return s;
}

QCheckBox* check(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit* line(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The order of the type box and of the list in addBand, which uses the chosen position as an index
// here. A type left out would make findData return -1 in showSelection, and the next band edit
// would store type 0.
const ReportBand::Type kBandTypes[] = {
    ReportBand::ReportTitle, ReportBand::PageHeader, ReportBand::Header,
    ReportBand::GroupHeader, ReportBand::MasterData, ReportBand::GroupFooter,
    ReportBand::Footer,      ReportBand::Summary,    ReportBand::PageFooter};

QString bandCaption(ReportBand::Type t)
{
    switch (t) {
    case ReportBand::ReportTitle:
        return QStringLiteral("报表标题");
    case ReportBand::PageHeader:
        return QStringLiteral("页眉");
    case ReportBand::Header:
        return QStringLiteral("表头");
    case ReportBand::GroupHeader:
        return QStringLiteral("分组头");
    case ReportBand::MasterData:
        return QStringLiteral("主数据");
    case ReportBand::GroupFooter:
        return QStringLiteral("分组尾");
    case ReportBand::Footer:
        return QStringLiteral("表尾");
    case ReportBand::Summary:
        return QStringLiteral("报表合计");
    case ReportBand::PageFooter:
        return QStringLiteral("页脚");
    }
    return QString();
}

} // namespace

// Works on its own copy of the sample report, so the templates set on it leave the caller's report
// alone; the datasets are shared through their pointers. Widgets are made first and connected
// next; buildTree, select and updatePreview come last because they need the tree, the forms and
// the preview.
ReportDesigner::ReportDesigner(const Report& sample, const QString& path, QWidget* parent)
    : QDialog(parent), m_sample(sample), m_path(path), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(path));
    // as large as the screen allows, room left for the window manager's frame
    QSize size(1100, 760);
    // An available area of 1024 x 768 gives a dialog of 1016 x 732; from 1108 x 796 upwards the
    // full 1100 x 760 fits.
    if (QScreen* s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(8, 36));
    resize(size);
    // m_comment is kept only to be handed back in save(), together with the edited template.
    ReportTemplate::load(path, &m_template, &m_comment);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeStructure"));
    m_tree->setHeaderLabel(QStringLiteral("报表结构"));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        // Rebuilding the tree and selecting by code also move the current item, and clearing
        // reports a null one. Neither is a choice by the user.
        if (m_loading || !cur)
            return;
        m_band = cur->data(0, kBandRole).toInt();
        m_text = cur->data(0, kTextRole).toInt();
        showSelection();
    });

    // showSelection picks a form by number, so the order of the addWidget calls matters: 0 page, 1
    // band, 2 text object.
    m_editors = new QStackedWidget(this);

    // Page.
    auto* pageBox = new QWidget(m_editors);
    auto* pf = new QFormLayout(pageBox);
    m_paper = new QComboBox(pageBox);
    m_paper->setObjectName(QStringLiteral("cboPaper"));
    // The paper's key goes along as item data; pageEdited stores that key, not the displayed name.
    for (const auto& [key, name] : reportPapers())
        m_paper->addItem(name, key);
    m_landscape = check("chkLandscape", QStringLiteral("横向"), pageBox);
    m_pageW = spin("spnPageWidth", 2000, pageBox);
    m_pageH = spin("spnPageHeight", 5000, pageBox);
    m_mTop = spin("spnMarginTop", 100, pageBox);
    m_mRight = spin("spnMarginRight", 100, pageBox);
    m_mBottom = spin("spnMarginBottom", 100, pageBox);
    m_mLeft = spin("spnMarginLeft", 100, pageBox);
    m_fontFamily = line("edtReportFont", pageBox);
    m_fontSize = spin("spnReportFontSize", 200, pageBox);
    pf->addRow(QStringLiteral("纸张："), m_paper);
    pf->addRow(QString(), m_landscape);
    pf->addRow(QStringLiteral("宽度(毫米)："), m_pageW);
    pf->addRow(QStringLiteral("高度(毫米，0为卷纸)："), m_pageH);
    pf->addRow(QStringLiteral("上边距："), m_mTop);
    pf->addRow(QStringLiteral("右边距："), m_mRight);
    pf->addRow(QStringLiteral("下边距："), m_mBottom);
    pf->addRow(QStringLiteral("左边距："), m_mLeft);
    pf->addRow(QStringLiteral("字体："), m_fontFamily);
    pf->addRow(QStringLiteral("字号："), m_fontSize);
    m_editors->addWidget(pageBox);

    // Band.
    auto* bandBox = new QWidget(m_editors);
    auto* bf = new QFormLayout(bandBox);
    m_bandType = new QComboBox(bandBox);
    m_bandType->setObjectName(QStringLiteral("cboBandType"));
    for (ReportBand::Type t : kBandTypes)
        m_bandType->addItem(bandCaption(t), int(t));
    m_bandName = line("edtBandName", bandBox);
    m_bandHeight = spin("spnBandHeight", 1000, bandBox);
    m_dataset = line("edtDataset", bandBox);
    m_condition = line("edtCondition", bandBox);
    bf->addRow(QStringLiteral("类型："), m_bandType);
    bf->addRow(QStringLiteral("名称："), m_bandName);
    bf->addRow(QStringLiteral("高度(毫米)："), m_bandHeight);
    bf->addRow(QStringLiteral("数据集："), m_dataset);
    bf->addRow(QStringLiteral("分组条件："), m_condition);
    m_editors->addWidget(bandBox);

    // Text object.
    auto* textBox = new QWidget(m_editors);
    auto* tf = new QFormLayout(textBox);
    m_textEdit = new QPlainTextEdit(textBox);
    m_textEdit->setObjectName(QStringLiteral("edtText"));
    m_textEdit->setMaximumHeight(90);
    m_textName = line("edtTextName", textBox);
    m_x = spin("spnX", 2000, textBox);
    m_y = spin("spnY", 2000, textBox);
    m_w = spin("spnWidth", 2000, textBox);
    m_h = spin("spnHeight", 2000, textBox);
    m_textFont = line("edtFont", textBox);
    m_textSize = spin("spnFontSize", 200, textBox);
    m_bold = check("chkBold", QStringLiteral("粗体"), textBox);
    m_italic = check("chkItalic", QStringLiteral("斜体"), textBox);
    m_wrap = check("chkWrap", QStringLiteral("自动换行"), textBox);
    m_stretch = check("chkStretch", QStringLiteral("自动伸展"), textBox);
    m_align = new QComboBox(textBox);
    m_align->setObjectName(QStringLiteral("cboAlign"));
    m_align->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_valign = new QComboBox(textBox);
    m_valign->setObjectName(QStringLiteral("cboVAlign"));
    m_valign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    m_frameL = check("chkFrameLeft", QStringLiteral("左"), textBox);
    m_frameT = check("chkFrameTop", QStringLiteral("上"), textBox);
    m_frameR = check("chkFrameRight", QStringLiteral("右"), textBox);
    m_frameB = check("chkFrameBottom", QStringLiteral("下"), textBox);
    m_frameDash = check("chkFrameDash", QStringLiteral("虚线"), textBox);
    auto* geo = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_x), static_cast<QWidget*>(m_y), static_cast<QWidget*>(m_w),
                       static_cast<QWidget*>(m_h)})
        geo->addWidget(w);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* c : {m_bold, m_italic, m_wrap, m_stretch})
        flags->addWidget(c);
    auto* frame = new QHBoxLayout;
    for (QCheckBox* c : {m_frameL, m_frameT, m_frameR, m_frameB, m_frameDash})
        frame->addWidget(c);
    auto* align = new QHBoxLayout;
    align->addWidget(m_align);
    align->addWidget(m_valign);
    tf->addRow(QStringLiteral("内容："), m_textEdit);
    tf->addRow(QStringLiteral("名称："), m_textName);
    tf->addRow(QStringLiteral("左/上/宽/高："), geo);
    tf->addRow(QStringLiteral("字体："), m_textFont);
    tf->addRow(QStringLiteral("字号(0为默认)："), m_textSize);
    tf->addRow(QString(), flags);
    tf->addRow(QStringLiteral("对齐："), align);
    tf->addRow(QStringLiteral("边框："), frame);
    m_editors->addWidget(textBox);

    // Every editor writes back at once.
    for (QDoubleSpinBox* s : {m_pageW, m_pageH, m_mTop, m_mRight, m_mBottom, m_mLeft, m_fontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::pageEdited);
    // Connected only after the boxes are filled: the first addItem moves the index from -1 to 0,
    // which would run an edit slot on a half-built dialog.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &ReportDesigner::pageEdited);
    connect(m_landscape, &QCheckBox::toggled, this, &ReportDesigner::pageEdited);
    connect(m_fontFamily, &QLineEdit::textEdited, this, &ReportDesigner::pageEdited);

    connect(m_bandType, &QComboBox::currentIndexChanged, this, &ReportDesigner::bandEdited);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::bandEdited);
    // textChanged also fires when showSelection calls setText, so these slots rely on their
    // m_loading check.
    for (QLineEdit* e : {m_bandName, m_dataset, m_condition})
        connect(e, &QLineEdit::textChanged, this, &ReportDesigner::bandEdited);

    connect(m_textEdit, &QPlainTextEdit::textChanged, this, &ReportDesigner::textEdited);
    for (QLineEdit* e : {m_textName, m_textFont})
        connect(e, &QLineEdit::textChanged, this, &ReportDesigner::textEdited);
    for (QDoubleSpinBox* s : {m_x, m_y, m_w, m_h, m_textSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::textEdited);
    for (QCheckBox* c :
         {m_bold, m_italic, m_wrap, m_stretch, m_frameL, m_frameT, m_frameR, m_frameB, m_frameDash})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::textEdited);
    for (QComboBox* c : {m_align, m_valign})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::textEdited);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog an auto-default button is pressed by Enter, so Enter in a line edit would
        // otherwise add a band or trigger another button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("btnAddBand", QStringLiteral("添加区域"), &ReportDesigner::addBand);
    button("btnAddText", QStringLiteral("添加文本"), &ReportDesigner::addText);
    button("btnDelete", QStringLiteral("删除"), &ReportDesigner::removeSelected);
    buttons->addStretch();
    button("btnSave", QStringLiteral("保存"), [this] { save(); });
    // reject ends in the overridden done(), so this button also asks about unsaved changes.
    button("btnClose", QStringLiteral("关闭"), &QDialog::reject);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("previewWidget"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        // An exception must not travel out of a slot through Qt's signal delivery, so a failed
        // paint ends here.
        try {
            m_doc.print(p);
        } catch (const ReportError&) {
        }
    });

    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(m_tree, 1);
    ll->addWidget(m_editors);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_preview);
    // Extra width goes to the preview; the left column keeps its size when the dialog grows.
    split->setStretchFactor(1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(split, 1);
    lay->addLayout(buttons);

    buildTree();
    select(-1);
    updatePreview();
}

// Blocks until the dialog closes. The sample is not changed, so edits reach the caller only
// through the file at path.
void ReportDesigner::showDesigner(const Report& sample, const QString& path, QWidget* parent)
{
    ReportDesigner dlg(sample, path, parent);
    dlg.exec();
}

// Indexes must be valid or -1. A band shows its caption and its dataset, or its name when it has
// no dataset: a MasterData band on "items" reads "主数据：items".
QString ReportDesigner::itemLabel(int band, int text) const
{
    if (band < 0)
        return QStringLiteral("页面");
    const ReportBand& b = m_template.bands.at(band);
    if (text < 0) {
        QString s = bandCaption(b.type);
        if (!b.dataset.isEmpty())
            s += QStringLiteral("：") + b.dataset;
        else if (!b.name.isEmpty())
            s += QStringLiteral("：") + b.name;
        return s;
    }
    const ReportText& t = b.texts.at(text);
    // simplified() turns line breaks and runs of blanks into single blanks, so a text of several
    // lines stays on one tree row. Blank text falls back to the object's name.
    QString s = t.text.simplified();
    if (s.isEmpty())
        s = t.name.isEmpty() ? QStringLiteral("(空)") : t.name;
    return s.left(40);
}

// Recreates the items from m_template but leaves m_band and m_text as they were. Call select()
// afterwards to bring the selection and the forms back in step.
void ReportDesigner::buildTree()
{
    m_loading = true;
    m_tree->clear();
    auto* page = new QTreeWidgetItem(m_tree, {itemLabel(-1, -1)});
    page->setData(0, kBandRole, -1);
    page->setData(0, kTextRole, -1);
    for (int b = 0; b < m_template.bands.size(); ++b) {
        auto* bi = new QTreeWidgetItem(m_tree, {itemLabel(b, -1)});
        bi->setData(0, kBandRole, b);
        bi->setData(0, kTextRole, -1);
        for (int t = 0; t < m_template.bands.at(b).texts.size(); ++t) {
            auto* ti = new QTreeWidgetItem(bi, {itemLabel(b, t)});
            ti->setData(0, kBandRole, b);
            ti->setData(0, kTextRole, t);
        }
    }
    m_tree->expandAll();
    m_loading = false;
}

// Sets the selection from code: the indexes first, then the tree's current item with its handler
// silenced, then one showSelection. Passing -1 chooses the page, whose item carries band -1.
void ReportDesigner::select(int band, int text)
{
    m_band = band;
    // The page has no text objects, so a text index without a band is dropped.
    m_text = band < 0 ? -1 : text;
    m_loading = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_tree->topLevelItem(i);
        if (top->data(0, kBandRole).toInt() != band)
            continue;
        QTreeWidgetItem* item = top;
        // A band's children are its texts in list order, so the text index is also the child
        // index. An index past the end leaves the band's item current.
        if (m_text >= 0 && m_text < top->childCount())
            item = top->child(m_text);
        m_tree->setCurrentItem(item);
    }
    m_loading = false;
    showSelection();
}

void ReportDesigner::showSelection()
{
    // The edit slots read back their whole form. Without this flag the first setter would write
    // the previous object's remaining values into the newly selected one.
    m_loading = true;
    if (m_band < 0) {
        const ReportPage& p = m_template.page;
        // Paper keys are compared without regard to case; a key that is not in the list shows the
        // first entry.
        int paper = 0;
        for (int i = 0; i < m_paper->count(); ++i)
            if (m_paper->itemData(i).toString().compare(p.paper, Qt::CaseInsensitive) == 0)
                paper = i;
        m_paper->setCurrentIndex(paper);
        m_landscape->setChecked(p.landscape);
        showPageSize();
        m_mTop->setValue(p.marginTop);
        m_mRight->setValue(p.marginRight);
        m_mBottom->setValue(p.marginBottom);
        m_mLeft->setValue(p.marginLeft);
        m_fontFamily->setText(m_template.fontFamily);
        m_fontSize->setValue(m_template.fontSize);
        m_editors->setCurrentIndex(0);
    } else if (m_text < 0) {
        const ReportBand& b = m_template.bands.at(m_band);
        m_bandType->setCurrentIndex(m_bandType->findData(int(b.type)));
        m_bandName->setText(b.name);
        m_bandHeight->setValue(b.height);
        m_dataset->setText(b.dataset);
        m_condition->setText(b.condition);
        m_editors->setCurrentIndex(1);
    } else {
        const ReportText& t = m_template.bands.at(m_band).texts.at(m_text);
        m_textEdit->setPlainText(t.text);
        m_textName->setText(t.name);
        m_x->setValue(t.x);
        m_y->setValue(t.y);
        m_w->setValue(t.width);
        m_h->setValue(t.height);
        m_textFont->setText(t.fontFamily);
        m_textSize->setValue(t.fontSize);
        m_bold->setChecked(t.bold);
        m_italic->setChecked(t.italic);
        m_wrap->setChecked(t.wordWrap);
        m_stretch->setChecked(t.stretch);
        // Tests the flags in turn: AlignRight | AlignVCenter gives 2 here and 1 below. With no
        // matching flag the horizontal box shows left and the vertical box centre.
        m_align->setCurrentIndex(t.align & Qt::AlignHCenter ? 1 : t.align & Qt::AlignRight ? 2 : 0);
        m_valign->setCurrentIndex(t.align & Qt::AlignTop ? 0 : t.align & Qt::AlignBottom ? 2 : 1);
        m_frameL->setChecked(t.frame & ReportText::FrameLeft);
        m_frameT->setChecked(t.frame & ReportText::FrameTop);
        m_frameR->setChecked(t.frame & ReportText::FrameRight);
        m_frameB->setChecked(t.frame & ReportText::FrameBottom);
        m_frameDash->setChecked(t.frameDashed);
        m_editors->setCurrentIndex(2);
    }
    m_loading = false;
    // The preview marks what is selected.
    m_doc.markBand = m_band;
    m_doc.markText = m_text;
    // Only the marks changed, so the prepared document is painted again without a new prepare().
    if (m_preview)
        m_preview->updatePreview();
}

// The size fields show the paper's real size (a roll's height is 0: it follows the
// content); they can be changed only for a size of one's own.
void ReportDesigner::showPageSize()
{
    const ReportPage& p = m_template.page;
    const bool custom = p.paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0;
    const QSizeF s = custom ? QSizeF(p.width, p.height) : p.size();
    // Called both from showSelection, with the flag already up, and from pageEdited, with it down.
    // Restoring the old value keeps the rest of showSelection silent.
    const bool was = m_loading;
    m_loading = true;
    m_pageW->setValue(s.width());
    m_pageH->setValue(s.height());
    m_loading = was;
    m_pageW->setEnabled(custom);
    m_pageH->setEnabled(custom);
    // Landscape is locked for roll papers, but stays open for a custom size even when it is a
    // roll.
    m_landscape->setEnabled(!p.isRoll() || custom);
}

void ReportDesigner::pageEdited()
{
    if (m_loading)
        return;
    ReportPage& p = m_template.page;
    const QString paper = m_paper->currentData().toString();
    // True only at the moment of switching, so later edits of a custom size take the boxes below
    // and do not start over from the old paper.
    const bool toCustom = paper == QLatin1String("custom") &&
                          p.paper.compare(QLatin1String("custom"), Qt::CaseInsensitive) != 0;
    // Must be read before p.paper changes, while the page still describes the former paper.
    const QSizeF before = p.size();
    p.paper = paper;
    p.landscape = m_landscape->isChecked();
    if (toCustom) {
        // A size of one's own starts from the paper chosen before.
        p.width = before.width();
        p.height = before.height();
        p.landscape = false;
    } else if (paper == QLatin1String("custom")) {
        // The size boxes count only for a custom paper; for others they merely display the size,
        // and the stored width and height stay untouched.
        p.width = m_pageW->value();
        p.height = m_pageH->value();
    }
    // Runs after paper and size are stored, since it reads them to refill the boxes and to enable
    // or lock them.
    showPageSize();
    p.marginTop = m_mTop->value();
    p.marginRight = m_mRight->value();
    p.marginBottom = m_mBottom->value();
    p.marginLeft = m_mLeft->value();
    m_template.fontFamily = m_fontFamily->text();
    m_template.fontSize = m_fontSize->value();
    changed();
}

void ReportDesigner::bandEdited()
{
    // The band form is valid only while a band itself is selected; with a text selected, m_text is
    // 0 or more.
    if (m_loading || m_band < 0 || m_text >= 0)
        return;
    ReportBand& b = m_template.bands[m_band];
    b.type = ReportBand::Type(m_bandType->currentData().toInt());
    b.name = m_bandName->text();
    b.height = m_bandHeight->value();
    // A blank typed around the name would count as part of it when the dataset is looked up.
    b.dataset = m_dataset->text().trimmed();
    b.condition = m_condition->text();
    // The current tree item is the edited band, so its label is renewed in place and no rebuild is
    // needed.
    if (QTreeWidgetItem* item = m_tree->currentItem())
        item->setText(0, itemLabel(m_band, -1));
    changed();
}

void ReportDesigner::textEdited()
{
    if (m_loading || m_band < 0 || m_text < 0)
        return;
    // Writes every field of the form, changed or not, so the form must already show this very
    // object.
    ReportText& t = m_template.bands[m_band].texts[m_text];
    t.text = m_textEdit->toPlainText();
    t.name = m_textName->text();
    t.x = m_x->value();
    t.y = m_y->value();
    t.width = m_w->value();
    t.height = m_h->value();
    t.fontFamily = m_textFont->text().trimmed();
    t.fontSize = m_textSize->value();
    t.bold = m_bold->isChecked();
    t.italic = m_italic->isChecked();
    t.wordWrap = m_wrap->isChecked();
    t.stretch = m_stretch->isChecked();
    const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The arrays follow the order of the boxes: positions 2 and 0 give AlignRight | AlignTop.
    // qBound turns the -1 of an empty box into 0.
    t.align = h[qBound(0, m_align->currentIndex(), 2)] | v[qBound(0, m_valign->currentIndex(), 2)];
    // One bit per side: left and bottom ticked give FrameLeft | FrameBottom, none ticked gives 0.
    t.frame = (m_frameL->isChecked() ? ReportText::FrameLeft : 0) |
              (m_frameT->isChecked() ? ReportText::FrameTop : 0) |
              (m_frameR->isChecked() ? ReportText::FrameRight : 0) |
              (m_frameB->isChecked() ? ReportText::FrameBottom : 0);
    t.frameDashed = m_frameDash->isChecked();
    if (QTreeWidgetItem* item = m_tree->currentItem())
        item->setText(0, itemLabel(m_band, m_text));
    changed();
}

// Each change to the template ends here, also while typing, so every keystroke prepares the report
// anew.
void ReportDesigner::changed()
{
    m_modified = true;
    updatePreview();
}

// Prepares the report from the edited template and then repaints. The printer's page is set before
// the repaint, because the preview paints through that printer.
void ReportDesigner::updatePreview()
{
    m_sample.setTemplate(m_template);
    m_doc = m_sample.prepare();
    // prepare() returns a new document that marks nothing, so the selection has to be set again.
    m_doc.markBand = m_band;
    m_doc.markText = m_text;
    if (m_doc.pageCount() > 0) {
        const QSizeF mm = m_doc.pages.first().size;
        // QPageSize is given upright and the orientation turns it: a first page of 297 x 210 mm
        // becomes 210 x 297 with Landscape. ExactMatch keeps Qt from taking a similar standard
        // size. Margins are zero because item positions count from the paper's corner.
        const bool wide = mm.width() > mm.height();
        m_printer.setPageLayout(QPageLayout(
            QPageSize(wide ? mm.transposed() : mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    }
    m_preview->updatePreview();
}

void ReportDesigner::addBand()
{
    QStringList names;
    for (ReportBand::Type t : kBandTypes)
        names << bandCaption(t);
    // Returns a position in names, which were built in the order of kBandTypes, or nothing when
    // the user cancels.
    const std::optional<int> choice =
        Dialogs::choice(this, QStringLiteral("添加区域"), QStringLiteral("区域类型："), names, 2);
    if (!choice)
        return;
    ReportBand b;
    b.type = kBandTypes[*choice];
    b.height = 6;
    // Goes right after the selected band, or after the band of the selected text: with band 2
    // selected it becomes band 3. With the page selected it is appended.
    const int at = m_band >= 0 ? m_band + 1 : int(m_template.bands.size());
    m_template.bands.insert(at, b);
    buildTree();
    select(at);
    changed();
}

void ReportDesigner::addText()
{
    // A text needs a band to stand in. With a text selected, the new one joins the same band.
    if (m_band < 0)
        return;
    ReportBand& b = m_template.bands[m_band];
    ReportText t;
    t.text = QStringLiteral("文本");
    t.width = 20;
    // As high as the band, within 1 to 5 mm: a band of 6 gives 5, one of 3 gives 3, one of 0 gives
    // 1.
    t.height = qMin(5.0, qMax(1.0, b.height));
    b.texts << t;
    const int band = m_band;
    buildTree();
    // The new text was appended, so the last index is the one to select for editing.
    select(band, int(b.texts.size()) - 1);
    changed();
}

void ReportDesigner::removeSelected()
{
    if (m_band < 0)
        return;
    const int band = m_band;
    // Asks only when a band would take text objects with it; a single text or an empty band goes
    // at once. The page cannot be removed.
    if (m_text < 0 && !m_template.bands.at(band).texts.isEmpty() &&
        !MsgBox::question(
            this,
            QStringLiteral("删除该区域及其中的%1个文本对象吗？").arg(m_template.bands.at(band).texts.size())))
        return;
    if (m_text >= 0)
        m_template.bands[band].texts.removeAt(m_text);
    else
        m_template.bands.removeAt(band);
    buildTree();
    // m_text still holds the value from before the removal. After a text its band is selected,
    // after a band the page, so no index points at the removed object.
    select(m_text >= 0 ? band : -1);
    changed();
}

// Returns false when writing fails. m_modified then stays set, so done() keeps asking and the
// edits are not dropped.
bool ReportDesigner::save()
{
    try {
        m_template.save(m_path, m_comment);
    } catch (const ReportError& e) {
        MsgBox::error(this, e.message());
        return false;
    }
    m_modified = false;
    MsgBox::information(this, QStringLiteral("保存完成！"));
    return true;
}

// Closing by button, Escape or window frame arrives here through reject(), which makes it the one
// place to ask about unsaved changes. Returning without QDialog::done keeps the dialog open.
void ReportDesigner::done(int r)
{
    if (m_modified) {
        const auto answer = MsgBox::show(
            this, QStringLiteral("报表模板已修改，是否保存？"), MsgBox::defaultCaption(), MsgIcon::Question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // A question dismissed without an answer counts as Cancel.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return; // back to editing
        // save() runs only for the Save answer, and a failure keeps the dialog open. Discard skips
        // it and closes.
        if (answer == QMessageBox::Save && !save())
            return;
    }
    QDialog::done(r);
}

} // namespace tp
