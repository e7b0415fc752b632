#pragma once

#include "CircularProgressView.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class Label;

// The home screen's condition tile: a gauge with a value and caption on the left, two
// caption-and-value rows on the right; each half runs its block when tapped.
class ModuleCellView : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleCellView(const QRectF &frame, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &text);
    QString subTitle() const { return m_subTitle; }
    void setSubTitle(const QString &text);
    QString subDetailTitle1() const { return m_subDetailTitle1; }
    void setSubDetailTitle1(const QString &text);
    QString subDetail1() const { return m_subDetail1; }
    void setSubDetail1(const QString &text);
    QString subDetailTitle2() const { return m_subDetailTitle2; }
    void setSubDetailTitle2(const QString &text);
    QString subDetail2() const { return m_subDetail2; }
    void setSubDetail2(const QString &text);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);

    // percent / 100 clamped to 0..1 on the gauge.
    void setPercent(double percent, bool animated);
    // Repaints and puts the gauge at its own value at once (ending a running sweep).
    void setNeedsDisplay();

    void setLeftClickBlock(std::function<void()> block) { m_leftClick = std::move(block); }
    void setRightClickBlock(std::function<void()> block) { m_rightClick = std::move(block); }

    QWidget *leftCellView() const { return m_left; }
    QWidget *rightCellView() const { return m_right; }
    CircularProgressView *conditionProgressView() const { return m_gauge; }
    // The value label and the first value on the right.
    Label *titleLabel() const { return m_labels[0]; }
    Label *subDetail1Label() const { return m_labels[3]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title, m_subTitle, m_subDetailTitle1, m_subDetail1, m_subDetailTitle2, m_subDetail2;
    QColor m_titleColor;
    std::function<void()> m_leftClick;
    std::function<void()> m_rightClick;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
    CircularProgressView *m_gauge = nullptr;
    // value, caption, first caption, first value, second caption, second value
    Label *m_labels[6] = {};
};
