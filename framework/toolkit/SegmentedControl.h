#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class ClockAnimation;

// A row of segments, one selected. A user's tap selects a segment and emits valueChanged();
// setSelectedSegmentIndex() does not. A momentary control shows no lasting selection.
//
// The selection indicator: by default (None) the selected segment is filled with the tint
// colour; Stripe draws a bar of the indicator colour under the selected title instead; Thumb
// fills the selected segment with the indicator colour and slides there from the former one when
// the user taps (programmatic selection moves it at once).
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int noSegment = -1;
    enum class IndicatorStyle { None, Stripe, Thumb };

    explicit SegmentedControl(const QStringList &items = {}, QWidget *parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    QString titleForSegmentAtIndex(int index) const { return m_titles.value(index); }
    void setTitleForSegmentAtIndex(const QString &title, int index);
    void insertSegmentWithTitle(const QString &title, int index);
    void removeSegmentAtIndex(int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    void setEnabledForSegmentAtIndex(bool enabled, int index);
    // 0 = share the remaining width equally.
    void setWidthForSegmentAtIndex(qreal width, int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    // Title colours: normal and selected (default: the tint colour, and white or in Stripe style
    // the indicator colour).
    void setTitleColors(const QColor &normal, const QColor &selected);
    IndicatorStyle indicatorStyle() const { return m_style; }
    void setIndicatorStyle(IndicatorStyle style);
    // Colour of the stripe or thumb (default: the tint colour).
    QColor indicatorColor() const { return m_indicatorColor.isValid() ? m_indicatorColor : m_tint; }
    void setIndicatorColor(const QColor &color);
    qreal stripeHeight() const { return m_stripeHeight; }
    void setStripeHeight(qreal height);
    // How long the thumb slides after a tap (250 ms by default; 0: it jumps).
    int thumbAnimationDuration() const { return m_thumbDuration; }
    void setThumbAnimationDuration(int ms);
    // Where the stripe or thumb is drawn now (the thumb's frame while it slides); empty without a
    // selection.
    QRectF indicatorRect() const;
    QRectF segmentRect(int index) const;
    // What a user's tap on segment `index` does.
    void tapSegment(int index);

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void stopThumb();

    QStringList m_titles;
    QList<bool> m_enabled;
    QList<qreal> m_widths;
    int m_selected = noSegment;
    int m_pressed = noSegment;
    bool m_momentary = false;
    QColor m_tint = QColor(0x00, 0x7a, 0xff);
    QColor m_normalTitle;
    QColor m_selectedTitle;
    IndicatorStyle m_style = IndicatorStyle::None;
    QColor m_indicatorColor;
    qreal m_stripeHeight = 2;
    int m_thumbDuration = 250;
    ClockAnimation *m_thumb = nullptr;
    QRectF m_thumbFrom;     // where the sliding thumb started
    qreal m_thumbProgress = 1;
};
