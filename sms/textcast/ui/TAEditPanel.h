#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// One part of a TAEditPanel: a caption on one line, vertically centred, with an 8-pixel margin
// on its aligned side. A hot part shows the hand cursor under the mouse and its text moves 1
// pixel right and 2 down while pressed; a click emits clicked().
class TSubDspText : public QWidget
{
    Q_OBJECT
public:
    explicit TSubDspText(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool UseHot() const { return m_useHot; }
    void setUseHot(bool hot);
    QColor Color() const { return m_color; }
    void setColor(const QColor& color);
    bool isPressed() const { return m_pressed; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_useHot = false;
    bool m_pressed = false;
    QColor m_color = Qt::white;
};

// A one-line display of a label part and a value part, each clickable, with a one-pixel line
// in BorderColor along each edge of BevelEdges.
class TAEditPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TAEditPanel(QWidget* parent = nullptr);

    QString LabelCaption() const;
    void setLabelCaption(const QString& caption);
    QString LabValueCaption() const;
    void setLabValueCaption(const QString& caption);
    int LabelWidth() const;
    void setLabelWidth(int width);
    void setLabelHot(bool hot);
    void setLabValueHot(bool hot);
    void setLabelColor(const QColor& color);
    void setLabValueColor(const QColor& color);
    void setLabelFont(const QFont& font);
    void setLabValueFont(const QFont& font);
    void setLabelAlignment(Qt::Alignment alignment);
    void setLabValueAlignment(Qt::Alignment alignment);

    QColor BorderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    Qt::Edges BevelEdges() const { return m_edges; }
    void setBevelEdges(Qt::Edges edges);

    TSubDspText* labelPart() const { return m_label; }
    TSubDspText* valuePart() const { return m_value; }

signals:
    void OnLabelOnClick(TAEditPanel* sender);
    void OnLabValueOnClick(TAEditPanel* sender);

protected:
    void paintEvent(QPaintEvent* e) override;
    QSize sizeHint() const override { return {200, 25}; }

private:
    void updateFrame();

    TSubDspText* m_label;
    TSubDspText* m_value;
    QColor m_borderColor = QColor(0, 128, 0);
    Qt::Edges m_edges;
};
