#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

// A count badge: white text on a red pill (red outline), centred on an anchor point of its
// parent; it sizes itself to its text and is hidden while the text is empty.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QPointF m_anchor;
    int m_fontPixelSize;
    QString m_text;
};
