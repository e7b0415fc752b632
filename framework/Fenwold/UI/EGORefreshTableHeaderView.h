#pragma once

#include "DelegatePointer.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class ActivityIndicatorView;
class ClockAnimation;
class EGORefreshTableHeaderView;
class Label;
class ScrollView;

enum EGORefreshState { EGOOPullRefreshPulling = 0, EGOOPullRefreshNormal = 1, EGOOPullRefreshLoading = 2 };

// The screen that loads behind a pull-to-refresh header.
class EGORefreshTableHeaderDelegate
{
public:
    virtual ~EGORefreshTableHeaderDelegate() = default;
    // The user let go past the threshold: start loading the first page.
    virtual void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) = 0;
    // Whether a load runs now; while it does, no refresh starts and dragging changes no state.
    virtual bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) = 0;
    // The time of the last refresh for the last-update text; nothing clears that text.
    virtual std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view)
    {
        Q_UNUSED(view) return std::nullopt;
    }
};

// Thresholds and state changes of the header, fed with the list's offset; no widgets.
class EGORefreshHeaderLogic
{
public:
    static constexpr qreal triggerOffset = -65;
    static constexpr qreal loadingInset = 60;

    // What the header does in answer to one event, in this order: tell the delegate to refresh,
    // enter a state, set the list's inset to (topInset, 0, 0, 0).
    struct Step
    {
        bool triggerRefresh = false;
        std::optional<int> state;
        std::optional<qreal> topInset;

        bool operator==(const Step &o) const = default;
    };

    // The list scrolled to `offsetY` (negative when pulled down). `loading` is asked only while
    // dragging outside the loading state.
    static Step didScroll(int state, qreal offsetY, bool dragging, qreal topInset, const std::function<bool()> &loading);
    // The user lifted the finger at `offsetY`.
    static Step didEndDragging(qreal offsetY, bool loading);
    // Index into a list of `count` slogans from a 32-bit draw: the count itself is taken as the
    // last index, so the last slogan comes up twice as often.
    static int randomNumber(int from, int to, quint32 draw);
};

// The arrow of the header: a picture drawn aspect-fit in its frame, turned about its centre.
class EGORefreshArrowLayer : public QWidget
{
    Q_OBJECT
public:
    explicit EGORefreshArrowLayer(const QImage &image, QWidget *parent = nullptr);
    QImage image() const { return m_image; }
    // Degrees clockwise; 0 at rest (pointing down), 180 when pulling.
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    qreal m_rotation = 0;
};

// The pull-to-refresh header above a list's content (its bottom edge at content y 0). It loads
// nothing itself: the owning screen forwards the list's scroll events, answers the delegate
// questions and calls egoRefreshScrollViewDataSourceDidFinishedLoading after every load it started.
class EGORefreshTableHeaderView : public QWidget
{
    Q_OBJECT
public:
    EGORefreshTableHeaderView(const QRectF &frame, const QImage &arrowImage, const QColor &textColor,
                              QWidget *parent = nullptr);
    // The framework's "grayArrow" picture and dark grey text.
    explicit EGORefreshTableHeaderView(const QRectF &frame, QWidget *parent = nullptr);
    ~EGORefreshTableHeaderView() override;

    // Below this height the arrow and the spinner sit left of the text instead of above it.
    static constexpr int compactBelowHeight = 50;

    static QStringList slogans();
    static QString loadingText();
    static QString lastUpdatedFormat();

    EGORefreshTableHeaderDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(EGORefreshTableHeaderDelegate *delegate) { m_delegate = delegate; }

    void egoRefreshScrollViewDidScroll(ScrollView *scrollView);
    void egoRefreshScrollViewDidEndDragging(ScrollView *scrollView);
    // The load is over (success or not): the header comes to rest and the inset goes back to 0
    // over insetResetMs, so the list slides up over the header.
    void egoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView *scrollView);
    static constexpr int insetResetMs = 300;
    // A refresh from code, as if the user had pulled to -65 and let go.
    void egoAutoRefreshScrollView(ScrollView *scrollView);

    int state() const { return m_state; }
    void setState(int state);
    void refreshLastUpdatedDate();
    // from + (a uniform 32-bit draw mod (to - from + 1)), kept within [from, to - 1].
    static int getRandomNumberTo(int from, int to);

    QString updateTimeString() const { return m_updateTimeString; }
    void setUpdateTimeString(const QString &text) { m_updateTimeString = text; }
    // Kept up to date but never shown.
    Label *lastUpdatedLabel() const { return m_lastUpdatedLabel; }
    Label *statusLabel() const { return m_statusLabel; }
    EGORefreshArrowLayer *arrowImage() const { return m_arrow; }
    ActivityIndicatorView *activityView() const { return m_activityView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();
    bool isDelegateLoading();
    void apply(const EGORefreshHeaderLogic::Step &step, ScrollView *scrollView);
    void turnArrow(qreal degrees);

    DelegatePointer<EGORefreshTableHeaderDelegate> m_delegate;
    int m_state = EGOOPullRefreshNormal;
    QString m_updateTimeString;
    Label *m_lastUpdatedLabel;
    Label *m_statusLabel;
    EGORefreshArrowLayer *m_arrow;
    ActivityIndicatorView *m_activityView;
    ClockAnimation *m_arrowAnimation;
    ClockAnimation *m_insetAnimation;
};
