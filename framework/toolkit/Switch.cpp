/*
 * Draws a two-state button by hand and leaves the state itself to QAbstractButton's checked flag.
 * The colour setters store a value and schedule a repaint, and paintEvent() reads everything
 * afresh.
 */
#include "Switch.h"

#include <QPainter>

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    resize(51, 31);
    // QAbstractButton does not emit clicked() from setChecked(), which is what keeps setOn()
    // silent.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit valueChanged(checked); });
}

void Switch::setOn(bool on, bool animated)
{
    Q_UNUSED(animated)
    setChecked(on);
}

void Switch::setOnTintColor(const QColor &color)
{
    m_onTint = color;
    update();
}

void Switch::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void Switch::setThumbTintColor(const QColor &color)
{
    m_thumb = color;
    update();
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF track = QRectF(0, 0, 51, 31).translated((width() - 51) / 2.0, (height() - 31) / 2.0).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_tint, 1));
    p.setBrush(isOn() ? m_onTint : QColor(Qt::white));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 2;
    // The knob sits 1 point inside the track: at 51 x 31 it is 28 wide, with its left edge at 1.5
    // when off and 21.5 when on.
    const QRectF knob(isOn() ? track.right() - 1 - d : track.left() + 1, track.top() + 1, d, d);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(m_thumb);
    p.drawEllipse(knob);
}
