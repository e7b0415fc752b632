#pragma once

#include "BaseViewController.h"
#include "GridMenuView.h"
#include "ScrollView.h"

#include <QPointer>
#include <QStringList>

class GridMenuItemView;

// "汽车服务": three captioned grids — online reservation, ten nearby services and four tools —
// each tile opening its screen.
class Auto4SServiceMenuViewController : public BaseViewController
{
    Q_OBJECT
public:
    explicit Auto4SServiceMenuViewController(QObject *parent = nullptr);

    // The tile definitions: title, subtitle, image, then the screen or category and for nearby
    // services the opened screen's title and (six entries) the vehicle-service type.
    static QList<QStringList> reservationTiles();
    static QList<QStringList> serviceTiles();
    static QList<QStringList> toolTiles();
    // The province id of a located city name by the bundled city dictionary ("" when unknown).
    static QString provinceIdForCity(const QString &cityName);
    static QString getCurrentLocationProvinceId();

    GridMenuView *reservationGridView() const { return m_reservationGridView; }
    GridMenuView *serviceGridView() const { return m_serviceGridView; }
    GridMenuView *toolsGridView() const { return m_toolsGridView; }
    ScrollView *scrollView() const { return m_scrollView; }

    void viewDidLoad() override;
    void beginLogPageView() override;
    void endLogPageView() override;
    void initModuleBtnViews();
    void TryGoToServicePageWithServiceTypeTitle(const QString &serviceType, const QString &title);

private:
    void reservationTapped(const QStringList &tile);
    void serviceTapped(const QStringList &tile, GridMenuItemView *item);
    void toolTapped(const QStringList &tile, GridMenuItemView *item);
    void configReceived(const QJsonObject &reply, const QString &serviceType, const QString &title,
                        const QString &provinceId);

    QPointer<ScrollView> m_scrollView;
    QPointer<GridMenuView> m_reservationGridView;
    QPointer<GridMenuView> m_serviceGridView;
    QPointer<GridMenuView> m_toolsGridView;
};
