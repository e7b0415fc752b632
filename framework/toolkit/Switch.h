/*
 * Stores colours and a tag of its own; on or off is the checked state inherited from
 * QAbstractButton, so there is no second flag to keep in step.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch (51 x 31 points). A user's tap flips it and emits valueChanged(); setOn() does
// not.
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor &color);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    QColor thumbTintColor() const { return m_thumb; }
    void setThumbTintColor(const QColor &color);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Matches the size set in the constructor and the fixed track that paintEvent() centres; a
    // larger widget gets margins around the switch, not a larger switch.
    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_onTint = QColor(0x4c, 0xd9, 0x64);
    QColor m_tint = QColor(0xe5, 0xe5, 0xea);
    QColor m_thumb = Qt::white;
    int m_tag = 0;
};
