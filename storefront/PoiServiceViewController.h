#pragma once

#include "BaseViewController.h"
#include "BaseWebViewController.h"
#include "Button.h"

#include <QPointer>

class ClockAnimation;
class PoiListViewController;
class PoiMapViewController;

// The partner's page of one business ("商户详情"), logged as "大众点评商家详情页面".
class DZPoiDetailViewControllerViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;

    QString category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }

    void beginLogPageView() override;
    void endLogPageView() override;

private:
    QString m_category;
};

// The businesses of one category near the phone: the list and the map in one page, flipped by the
// right bar item; a business announced by either (show_poi) opens its web page.
class PoiServiceViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int rightItemDelayMsec = 300;
    static constexpr int kFlipMsec = 500;

    explicit PoiServiceViewController(QObject *parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    PoiListViewController *poiListViewController() const { return m_list; }
    PoiMapViewController *poiMapViewController() const { return m_map; }
    QWidget *currentView() const { return m_currentView; }
    Button *rightButton() const { return m_rightButton; }

    void viewDidLoad() override;
    void goListView();
    void goMapView();
    // "map": the item "  地图  " flipping to the map; anything else "  列表  " flipping to the list.
    void changeRightBtn(const QString &kind);
    void showPOI(const Notification &notification);
    void beginLogPageView() override;
    void endLogPageView() override;

private:
    // The flip to `target` at `frame` (see ViewFlip), then the right item `nextItem` after a pause.
    void flipTo(QWidget *target, const QRect &frame, bool fromLeft, const QString &nextItem);

    QString m_category;
    QPointer<PoiListViewController> m_list;
    QPointer<PoiMapViewController> m_map;
    QPointer<QWidget> m_currentView;
    QPointer<ClockAnimation> m_flip;
    QRect m_listFrame;
    QRect m_mapFrame;
    QPointer<Button> m_rightButton;
    QString m_loggedPage;
};
