#pragma once

#include "EGORefreshTableHeaderView.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class Label;
class ScrollView;

// The merchant list's pull-to-refresh header: "下拉可以刷新" while pulled, "松开立即刷新" past the
// threshold, "正在刷新数据中..." while refreshing, and the last-update line. The owner forwards the
// list's scroll events and calls endRefreshing() after every refresh it was told to start.
class SpecialRefreshHeaderView : public QWidget
{
    Q_OBJECT
public:
    explicit SpecialRefreshHeaderView(const QRectF &frame, QWidget *parent = nullptr);

    static QString pullText() { return QStringLiteral("下拉可以刷新"); }
    static QString releaseText() { return QStringLiteral("松开立即刷新"); }
    static QString refreshingText() { return QStringLiteral("正在刷新数据中..."); }
    // "最后更新：%@" with the time of the last refresh, "最后更新：无记录" before the first.
    static QString lastUpdatedText(const std::optional<QDateTime> &time);

    int state() const { return m_state; }
    bool isRefreshing() const { return m_state == EGOOPullRefreshLoading; }
    Label *statusLabel() const { return m_statusLabel; }
    Label *lastUpdatedLabel() const { return m_lastUpdatedLabel; }

    void scrollViewDidScroll(ScrollView *scrollView);
    void scrollViewDidEndDragging(ScrollView *scrollView);
    // A refresh started from code, as if pulled past the threshold and let go.
    void beginRefreshing(ScrollView *scrollView);
    // The refresh is over (success or not); the update time is taken when `updated`.
    void endRefreshing(ScrollView *scrollView, bool updated);

signals:
    void refreshTriggered();

private:
    void apply(const EGORefreshHeaderLogic::Step &step, ScrollView *scrollView);
    void setState(int state);

    int m_state = EGOOPullRefreshNormal;
    std::optional<QDateTime> m_lastUpdated;
    Label *m_statusLabel;
    Label *m_lastUpdatedLabel;
};

// The list's load-more footer: "点击或上拉加载更多" at rest, "正在加载更多的数据..." while loading.
// A tap, or a drag past the end of the list while shown, asks for more (loadMoreTriggered); in
// the no-more state it asks for nothing.
class SpecialLoadMoreFooterView : public QWidget
{
    Q_OBJECT
public:
    enum class State { Idle, Loading, NoMoreData };

    explicit SpecialLoadMoreFooterView(const QRectF &frame, QWidget *parent = nullptr);

    static QString idleText() { return QStringLiteral("点击或上拉加载更多"); }
    static QString loadingText() { return QStringLiteral("正在加载更多的数据..."); }

    State state() const { return m_state; }
    Label *textLabel() const { return m_label; }
    void setState(State state);
    // Starts a load when the footer is shown and at rest.
    void beginLoading();
    void endLoading();
    void noticeNoMoreData() { setState(State::NoMoreData); }
    void resetNoMoreData();
    // Called with the list's scroll events: a drag past the end starts a load.
    void scrollViewDidScroll(ScrollView *scrollView);

signals:
    void loadMoreTriggered();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    State m_state = State::Idle;
    Label *m_label;
};
