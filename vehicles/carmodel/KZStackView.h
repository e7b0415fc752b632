#pragma once

#include "DelegatePointer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class ClockAnimation;
class KZStackView;

class KZStackViewDataSource
{
public:
    virtual ~KZStackViewDataSource() = default;
    virtual int numberOfStackView(KZStackView *stackView) = 0;
    virtual qreal stackViewViewOffSetAtIndex(KZStackView *stackView, int index) = 0;
    // The panel's content; the data source frames it within `container`.
    virtual QWidget *stackViewCustomViewAtIndexWithContainerView(KZStackView *stackView, int index,
                                                                 QWidget *container) = 0;
};

class KZStackViewDelegate
{
public:
    virtual ~KZStackViewDelegate() = default;
    virtual void stackViewLoadDataAtIndex(KZStackView *stackView, int index)
    {
        Q_UNUSED(stackView) Q_UNUSED(index)
    }
};

// Panels side by side in depth: panel 0 fills the view; each further panel, when shown, lies over
// the ones below with its left edge at its resting offset, slides in from the right edge and can
// be dragged or flicked back out to the right. Panels that are not shown are hidden at the right
// edge. Animations run on the framework clock.
class KZStackView : public QWidget
{
    Q_OBJECT
public:
    using Completion = std::function<void()>;
    enum class GestureState { Began, Changed, Ended, Cancelled, Failed };

    static constexpr int kAnimationMs = 500;
    static constexpr int kSnapBackMs = 300;
    static constexpr qreal kHideVelocity = 500; // points per second
    static constexpr qreal kShadeWidth = 5;

    explicit KZStackView(const QRectF &frame, QWidget *parent = nullptr);
    ~KZStackView() override;

    KZStackViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(KZStackViewDataSource *dataSource) { m_dataSource = dataSource; }
    KZStackViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZStackViewDelegate *delegate) { m_delegate = delegate; }

    int stackViewNumber() const { return m_stackViewNumber; }
    const QList<qreal> &offsetArray() const { return m_offsetArray; }
    const QList<QWidget *> &stackViewArray() const { return m_stackViewArray; }
    // The panel's container frame now (points, in the stack).
    QRectF panelFrame(int index) const;

    void reloadData();
    // True for an index at or beyond the panel count, else whether that panel is hidden.
    bool viewHiddenAtIndex(int index) const;
    // Hides every panel from `index` on at the right edge; index 0 or beyond the panels changes
    // nothing.
    void resetTablePositionFromIndex(int index);
    void hideStackViewFromIndex(int index, bool animated, Completion completion = {});
    // Shows one panel at its resting offset; an index at or beyond the panel count does nothing.
    void showStackViewAtIndex(int index, bool animated, Completion completion = {});

    // A pan on the container drives dragTableView(); none is added when the view already has one
    // from this stack.
    void addPanGestureRecognizer(QWidget *view);
    void removePanGestureRecognizer(QWidget *view);
    // The drag rule, fed with the gesture's state, its horizontal translation since the last call
    // and, at the end, its horizontal velocity (points per second).
    void dragTableView(int panel, GestureState state, qreal translationX, qreal velocityX = 0);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUP();
    void setPanelX(int index, qreal x);
    // Ends a running move at once; panels it was hiding go to the right edge.
    void settle();
    void movePanels(const QList<int> &panels, const QList<qreal> &targets, int durationMs, Completion completion);

    DelegatePointer<KZStackViewDataSource> m_dataSource;
    DelegatePointer<KZStackViewDelegate> m_delegate;
    int m_stackViewNumber = 0;
    QList<qreal> m_offsetArray;
    QList<QWidget *> m_stackViewArray;
    QList<qreal> m_panelX;
    QList<bool> m_hidden;
    QPointer<ClockAnimation> m_animation;
    // The pans this stack made, by the view they watch (each is a child of its view).
    QHash<QWidget *, QPointer<QObject>> m_pans;
};
