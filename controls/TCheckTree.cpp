/*
 * Keeps a state for each node in its own data role on column 0 and mirrors it into Qt's check
 * role, so the style draws the box while this code alone decides when it changes. Clicks, the
 * space bar and SetItemState go through setThroughEvents, which asks, stores and then announces.
 * With cascading on, descendants are written first and ancestors are recomputed from them. Nodes
 * lacking a state get one when their rows arrive and again before a paint.
 */
#include "TCheckTree.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace
{

// Holds the real state. An invalid value here means the node was never given one, which is
// different from a stored csUnknown.
constexpr int StateRole = Qt::UserRole + 77;

// Makes the protected initStyleOption callable, so geometry can be worked out from the same item
// data the painting uses.
struct OptionDelegate : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

Qt::CheckState toQt(TCheckTree::TCheckCheckState s)
{
    switch (s) {
    case TCheckTree::csChecked:
        return Qt::Checked;
    case TCheckTree::csPartiallyChecked:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

} // namespace

TCheckTree::TCheckTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Taken once, because updateColor overwrites the Base colour of the palette and needs the
    // original to go back to.
    m_normalColor = palette().color(QPalette::Base);
    m_focusColor = m_normalColor;
    m_disabledColor = palette().color(QPalette::Button);
    m_selectionPen = QPen(palette().color(QPalette::Dark), 1, Qt::SolidLine);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (m_autoSelect)
            setCurrentItem(item);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (m_autoSelect)
            setCurrentItem(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (m_autoExpand && current)
            current->setExpanded(true);
    });
}

// A null item reads as csUnknown, and an item without a stored state as csUnchecked.
TCheckTree::TCheckCheckState TCheckTree::itemState(const QTreeWidgetItem* item) const
{
    if (!item)
        return csUnknown;
    const QVariant v = item->data(0, StateRole);
    return v.isValid() ? TCheckCheckState(v.toInt()) : csUnchecked;
}

// Counts through the whole tree, collapsed branches included, so the cost grows with the index. An
// index past the last node gives null.
QTreeWidgetItem* TCheckTree::itemAtIndex(int index) const
{
    if (index < 0)
        return nullptr;
    int i = 0;
    for (QTreeWidgetItemIterator it(const_cast<TCheckTree*>(this)); *it; ++it, ++i) {
        if (i == index)
            return *it;
    }
    return nullptr;
}

// The inverse of itemAtIndex. Null or a node of another tree gives -1.
int TCheckTree::indexOfNode(const QTreeWidgetItem* item) const
{
    int i = 0;
    for (QTreeWidgetItemIterator it(const_cast<TCheckTree*>(this)); *it; ++it, ++i) {
        if (*it == item)
            return i;
    }
    return -1;
}

TCheckTree::TCheckCheckState TCheckTree::GetItemState(int index) const
{
    return itemState(itemAtIndex(index));
}

// Setting the state a node already has does nothing at all: no events and no cascade. Descendants
// receive only csChecked or csUnchecked, chosen from the state the node ends up with.
void TCheckTree::SetItemState(int index, TCheckCheckState state)
{
    QTreeWidgetItem* node = itemAtIndex(index);
    if (!node || itemState(node) == state)
        return;
    setThroughEvents(node, state);
    if (m_cascadeChecks) {
        CascadeToDescendants(node, itemState(node) == csChecked ? csChecked : csUnchecked);
        CascadeToAncestors(node);
    }
}

void TCheckTree::SetAllItemStates(TCheckCheckState state)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        store(*it, state);
}

// A partially checked node becomes checked. Null also reads as csUnknown, so it leaves by the same
// test as a node without a box.
void TCheckTree::toggle(QTreeWidgetItem* item)
{
    const TCheckCheckState cur = itemState(item);
    if (!item || cur == csUnknown)
        return;
    setThroughEvents(item, cur == csChecked ? csUnchecked : csChecked);
    if (m_cascadeChecks) {
        // from the state the node has now, also when the change was refused
        CascadeToDescendants(item, itemState(item) == csChecked ? csChecked : csUnchecked);
        CascadeToAncestors(item);
    }
}

bool TCheckTree::StateChanging(QTreeWidgetItem* node, TCheckCheckState newState)
{
    // With no slot connected the change is allowed. The signal carries the address of this local,
    // so a slot must be connected directly and answer before it returns.
    bool allow = true;
    emit stateChanging(node, newState, &allow);
    return allow;
}

void TCheckTree::StateChange(QTreeWidgetItem* node, TCheckCheckState newState)
{
    emit stateChange(node, newState);
}

// Does not compare with the present state, so a cascade raises the events even for nodes that
// already have the new one.
void TCheckTree::setThroughEvents(QTreeWidgetItem* node, TCheckCheckState state)
{
    if (StateChanging(node, state)) {
        store(node, state);
        StateChange(node, state);
    }
}

void TCheckTree::store(QTreeWidgetItem* node, TCheckCheckState state)
{
    // Qt neither toggles nor cascades these boxes: that is done here.
    const Qt::ItemFlags own = Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate | Qt::ItemIsUserTristate;
    if (node->flags() & own)
        node->setFlags(node->flags() & ~own);
    node->setData(0, StateRole, int(state));
    // An empty value takes the box away, so a csUnknown node offers nothing to click.
    node->setData(0, Qt::CheckStateRole, state == csUnknown ? QVariant() : QVariant(int(toQt(state))));
}

// Walks depth first, parents before children. A refusal keeps that one node as it was, but the
// walk still goes on below it. updateChildren follows once, after the whole walk.
void TCheckTree::CascadeToDescendants(QTreeWidgetItem* node, TCheckCheckState state)
{
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            QTreeWidgetItem* c = n->child(i);
            setThroughEvents(c, state);
            walk(c);
        }
    };
    walk(node);
    emit updateChildren();
}

// Works upwards because each parent is computed from its direct children, which must be final by
// then. One checked and one unchecked child give a partial parent, and so does a single partial
// child.
void TCheckTree::CascadeToAncestors(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) {
        bool anyPartial = false, anyChecked = false, anyUnchecked = false;
        for (int i = 0; i < p->childCount(); ++i) {
            switch (itemState(p->child(i))) {
            case csPartiallyChecked:
                anyPartial = true;
                break;
            case csChecked:
                anyChecked = true;
                break;
            case csUnchecked:
                anyUnchecked = true;
                break;
            // csUnknown children have no vote. If no child has a known state, the parent becomes
            // csUnchecked.
            default:
                break;
            }
        }
        TCheckCheckState s = csChecked;
        if (anyPartial || (anyChecked && anyUnchecked))
            s = csPartiallyChecked;
        else if (!anyChecked)
            s = csUnchecked;
        setThroughEvents(p, s);
    }
}

// Fills in only what is missing, so states set before the node joined the tree survive.
void TCheckTree::defineStates(QTreeWidgetItem* item)
{
    if (!item->data(0, StateRole).isValid())
        store(item, csUnchecked);
    for (int i = 0; i < item->childCount(); ++i)
        defineStates(item->child(i));
}

void TCheckTree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeWidget::rowsInserted(parent, start, end);
    // A branch built beforehand arrives as one row, which is why defineStates goes down into its
    // children.
    for (int r = start; r <= end; ++r) {
        if (QTreeWidgetItem* item = itemFromIndex(model()->index(r, 0, parent)))
            defineStates(item);
    }
}

// Gives an empty rectangle for a node outside the tree or without a box. It contains no point, so
// the mouse handlers need no further test.
QRect TCheckTree::checkBoxRect(const QTreeWidgetItem* item) const
{
    const QModelIndex idx = indexFromItem(item);
    if (!idx.isValid())
        return QRect();
    QStyleOptionViewItem opt;
    const_cast<TCheckTree*>(this)->initViewItemOption(&opt);
    opt.rect = visualRect(idx);
    OptionDelegate d;
    d.initStyleOption(&opt, idx);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator))
        return QRect();
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

void TCheckTree::mousePressEvent(QMouseEvent* event)
{
    m_pendingNode = nullptr;
    // Must run before the test below, since it is what moves the current item to the clicked node.
    // The press only arms the node; the release toggles it.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && item == currentItem() && checkBoxRect(item).contains(event->position().toPoint()))
        m_pendingNode = item;
}

// Qt sends this in place of the second press, so the box is armed again here and two quick clicks
// toggle twice. Skipping the base class keeps the branch from opening or closing.
void TCheckTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && item && item == currentItem() &&
        checkBoxRect(item).contains(event->position().toPoint())) {
        m_pendingNode = item; // a second click on the box
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TCheckTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    QTreeWidgetItem* pending = m_pendingNode;
    m_pendingNode = nullptr;
    // The armed pointer is only compared until it proves to be the current item. The release may
    // fall off the box, but not outside the viewport.
    if (event->button() == Qt::LeftButton && pending && pending == currentItem() &&
        viewport()->rect().contains(event->position().toPoint()))
        toggle(pending);
}

void TCheckTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && state() != QAbstractItemView::EditingState) {
        if (QTreeWidgetItem* item = currentItem())
            toggle(item);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TCheckTree::keyboardSearch(const QString& search)
{
    // A lone space is the toggle key and must not move the current item by a search.
    if (search == QLatin1String(" "))
        return;
    QTreeWidget::keyboardSearch(search);
}

void TCheckTree::paintEvent(QPaintEvent* event)
{
    // Writes only to nodes without a state, so painting does not keep asking for another paint.
    for (int i = 0; i < topLevelItemCount(); ++i)
        defineStates(topLevelItem(i));
    QTreeWidget::paintEvent(event);
    QTreeWidgetItem* item = currentItem();
    // The frame marks the current node only while the tree lacks focus.
    if (hasFocus() || !item || m_selectionPen.style() == Qt::NoPen)
        return;
    const QModelIndex idx = indexFromItem(item);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(idx);
    OptionDelegate d;
    d.initStyleOption(&opt, idx);
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    if (!text.isValid())
        return;
    QPainter p(viewport());
    p.setPen(m_selectionPen);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height, so 50 by 16 is
    // drawn as 49 by 15 to stay inside.
    p.drawRect(text.adjusted(0, 0, -1, -1));
}

void TCheckTree::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem* under = itemAt(viewport()->mapFrom(this, event->pos())))
            item = under;
    } else {
        global = item ? viewport()->mapToGlobal(visualItemRect(item).center()) : mapToGlobal(QPoint(0, 0));
    }
    // Done before the menu opens, so its actions find their node as the current item.
    if (item && item != currentItem())
        setCurrentItem(item);
    if (m_popupMenu)
        m_popupMenu->popup(global);
    event->accept();
}

// Excludes AutoSelect: one selects what is expanded, the other expands what is selected. Switching
// either off leaves the other alone.
void TCheckTree::setAutoExpand(bool on)
{
    m_autoExpand = on;
    if (on)
        m_autoSelect = false;
}

void TCheckTree::setAutoSelect(bool on)
{
    m_autoSelect = on;
    if (on)
        m_autoExpand = false;
}

void TCheckTree::ExpandAll()
{
    const bool was = m_autoSelect;
    // Keeps the itemExpanded handler from moving the current item while branches open.
    m_autoSelect = false;
    expandAll();
    m_autoSelect = was;
}

void TCheckTree::setDisabledColor(const QColor& c)
{
    m_disabledColor = c;
    // Otherwise the colour waits until updateColor next runs for that state.
    if (!isEnabled())
        updateColor();
}

void TCheckTree::setFocusColor(const QColor& c)
{
    m_focusColor = c;
    if (hasFocus())
        updateColor();
}

void TCheckTree::setSelectionPen(const QPen& pen)
{
    m_selectionPen = pen;
    viewport()->update();
}

void TCheckTree::updateColor()
{
    // Disabled wins over focused, and focused over normal.
    const QColor c = !isEnabled() ? m_disabledColor : hasFocus() ? m_focusColor : m_normalColor;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

void TCheckTree::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    updateColor();
}

void TCheckTree::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    updateColor();
}

void TCheckTree::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // Only this event type is handled; the palette change that updateColor causes comes back here
    // and is ignored.
    if (event->type() == QEvent::EnabledChange)
        updateColor();
}
