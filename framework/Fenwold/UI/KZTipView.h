#pragma once

#include "StretchableImage.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

class Label;

// A bubble with a short text on one line (white, 14 points, cut with "…" when too long) that
// fades out by itself: 3 s after it is shown it fades over 0.3 s and is then released.
class KZTipView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lifetime = 3000;
    static constexpr int fadeDuration = 300;
    static constexpr int maxTextWidth = 300;

    // Shows a tip sized to the text (width at most 300, plus 10 around) centred on `center`, in
    // `superView` or, when none, in the key window. Null when there is no view to show it in.
    static KZTipView *showTipViewWithTextInSuperViewCenter(const QString &text, QWidget *superView,
                                                           const QPointF &center);
    // Centred at (160, 284) on a 640 x 1136 pixel screen, else at (160, 240).
    static KZTipView *showTipViewWithTextInSuperView(const QString &text, QWidget *superView);
    static KZTipView *showTipViewWithText(const QString &text);
    static KZTipView *showTipViewWithTextCenter(const QString &text, const QPointF &center);
    static QPointF defaultCenter();
    // Fades the tip out and releases it.
    static void dissTipView(KZTipView *tip);

    KZTipView(const QRect &frame, const QString &text, QWidget *parent = nullptr);

    QString text() const;
    Label *label() const { return m_label; }
    QPixmap background() const { return m_bg.image(); }
    double alpha() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setAlpha(double alpha);

    StretchableImage m_bg; // the picture "tipbg" with 10-point caps
    Label *m_label = nullptr;
    bool m_dismissing = false;
};
