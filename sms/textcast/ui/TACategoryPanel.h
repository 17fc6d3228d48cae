#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A container with a header: a vertical gradient from HeaderStartColor to HeaderEndColor,
// HeaderHeight high, with HeaderCaption on one line; children lie below it. With DisplayBorder
// one-pixel lines in BorderColor run along the chosen BorderEdges (beCaption: the header's last
// line), and a pixel is reserved for each of the left, right and bottom lines.
class TACategoryPanel : public QWidget
{
    Q_OBJECT
public:
    enum BorderEdge { beLeft = 1, beCaption = 2, beTop = 4, beRight = 8, beBottom = 16 };
    Q_DECLARE_FLAGS(BorderEdgeSet, BorderEdge)
    enum HeaderState { Normal, Hot, Pressed };

    explicit TACategoryPanel(QWidget* parent = nullptr);

    QString HeaderCaption() const { return m_caption; }
    void setHeaderCaption(const QString& caption);
    QFont HeaderFont() const { return m_headerFont; }
    void setHeaderFont(const QFont& font);
    Qt::Alignment HeaderAlignment() const { return m_alignment; }
    void setHeaderAlignment(Qt::Alignment alignment);
    int HeaderHeight() const { return m_headerHeight; }
    void setHeaderHeight(int height);
    void setHeaderStartColor(const QColor& color);
    void setHeaderEndColor(const QColor& color);
    bool DisplayBorder() const { return m_displayBorder; }
    void setDisplayBorder(bool display);
    QColor BorderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    BorderEdgeSet BorderEdges() const { return m_edges; }
    void setBorderEdges(BorderEdgeSet edges);
    HeaderState headerState() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void updateFrame();

    QString m_caption = QStringLiteral("带标题Panel");
    QFont m_headerFont;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_headerHeight = 20;
    QColor m_startColor;
    QColor m_endColor;
    bool m_displayBorder = true;
    QColor m_borderColor = QColor(128, 128, 128);
    BorderEdgeSet m_edges = BorderEdgeSet(beLeft | beCaption | beTop | beRight | beBottom);
    HeaderState m_state = Normal;
    bool m_mouseIn = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TACategoryPanel::BorderEdgeSet)
