#pragma once

#include <QPen>
#include <QTreeWidget>

class QMenu;

// A tree whose nodes carry a three-state check box. Checking a node checks or unchecks
// all its descendants and recomputes its ancestors (CascadeChecks), by this control's
// own rules; every change of a state is first offered to stateChanging(), which may
// refuse it, and then announced by stateChange(). A node's index is its place in the
// whole tree, parents before their children.
class TCheckTree : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(bool CascadeChecks READ cascadeChecks WRITE setCascadeChecks)
    Q_PROPERTY(bool AutoExpand READ autoExpand WRITE setAutoExpand)
    Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)
    Q_PROPERTY(QColor DisabledColor READ disabledColor WRITE setDisabledColor)
    Q_PROPERTY(QColor FocusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(QPen SelectionPen READ selectionPen WRITE setSelectionPen)

public:
    enum TCheckCheckState { csUnknown = 0, csUnchecked = 1, csChecked = 2, csPartiallyChecked = 3 };
    Q_ENUM(TCheckCheckState)

    explicit TCheckTree(QWidget* parent = nullptr);

    TCheckCheckState GetItemState(int index) const;
    // Sets the state through the events, cascading when CascadeChecks is on.
    void SetItemState(int index, TCheckCheckState state);
    // Sets every node's state directly: no events, no cascading.
    void SetAllItemStates(TCheckCheckState state);
    // Expands every node with AutoSelect off meanwhile.
    void ExpandAll();

    TCheckCheckState itemState(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemAtIndex(int index) const;
    int indexOfNode(const QTreeWidgetItem* item) const;
    // Toggles a node as a click on its box does.
    void toggle(QTreeWidgetItem* item);

    bool cascadeChecks() const { return m_cascadeChecks; }
    void setCascadeChecks(bool on) { m_cascadeChecks = on; }
    bool autoExpand() const { return m_autoExpand; }
    void setAutoExpand(bool on);
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on);
    QColor disabledColor() const { return m_disabledColor; }
    void setDisabledColor(const QColor& c);
    QColor focusColor() const { return m_focusColor; }
    void setFocusColor(const QColor& c);
    QPen selectionPen() const { return m_selectionPen; }
    void setSelectionPen(const QPen& pen);
    // The pop-up menu offered for the node under a right click.
    QMenu* popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // The rectangle of a node's check box, in viewport coordinates.
    QRect checkBoxRect(const QTreeWidgetItem* item) const;

signals:
    void stateChanging(QTreeWidgetItem* node, TCheckTree::TCheckCheckState newState, bool* allowChange);
    void stateChange(QTreeWidgetItem* node, TCheckTree::TCheckCheckState newState);
    void updateChildren();

protected:
    // Asks stateChanging(); true when allowed.
    virtual bool StateChanging(QTreeWidgetItem* node, TCheckCheckState newState);
    // Fires stateChange().
    virtual void StateChange(QTreeWidgetItem* node, TCheckCheckState newState);
    virtual void CascadeToAncestors(QTreeWidgetItem* node);
    virtual void CascadeToDescendants(QTreeWidgetItem* node, TCheckCheckState state);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void setThroughEvents(QTreeWidgetItem* node, TCheckCheckState state);
    void store(QTreeWidgetItem* node, TCheckCheckState state);
    void defineStates(QTreeWidgetItem* item);
    void updateColor();

    bool m_cascadeChecks = true;
    bool m_autoExpand = false;
    bool m_autoSelect = false;
    QColor m_disabledColor;
    QColor m_focusColor;
    QColor m_normalColor;
    QPen m_selectionPen;
    QMenu* m_popupMenu = nullptr;
    QTreeWidgetItem* m_pendingNode = nullptr;
};
