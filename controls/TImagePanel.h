#pragma once

#include <QFrame>
#include <QPixmap>

// A panel that paints a picture: tiled (TileImage, which wins over Stretch), stretched
// to the panel (Stretch) or once at the top-left corner. Without a picture it is a plain
// panel showing its Caption.
class TImagePanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(bool TileImage READ tileImage WRITE setTileImage)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TImagePanel(QWidget* parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    bool tileImage() const { return m_tile; }
    void setTileImage(bool on);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    QSize sizeHint() const override { return QSize(105, 105); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QColor m_color;
    QString m_caption;
    bool m_tile = false;
    bool m_stretch = false;
    bool m_painting = false;
};
