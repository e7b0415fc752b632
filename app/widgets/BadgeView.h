#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

// A count badge: white text on a pill (red fill and outline unless set), centred on an anchor
// point of its parent; it sizes itself to its text and is hidden while the text is empty.
class BadgeView : public QWidget
{
    Q_OBJECT
public:
    BadgeView(const QPointF &anchor, int fontPixelSize, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QPointF anchor() const { return m_anchor; }
    // Moves the badge's centre; a badge is kept inside its parent's width.
    void setAnchor(const QPointF &anchor);
    int fontPixelSize() const { return m_fontPixelSize; }
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    // A clear outline draws none.
    QColor outlineColor() const { return m_outline; }
    void setOutlineColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QPointF m_anchor;
    int m_fontPixelSize;
    QString m_text;
    QColor m_fill = Qt::red;
    QColor m_outline = Qt::red;
};
