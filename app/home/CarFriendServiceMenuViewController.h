#pragma once

#include "BaseViewController.h"

#include <QList>
#include <QPointer>

class ServiceMenuView;

// "汽车生活": three tiles one below the other — the parking timer, the car price assessment and
// shake navigation.
class CarFriendServiceMenuViewController : public BaseViewController
{
    Q_OBJECT
public:
    // Tag of the granted-vehicle list request.
    static constexpr int kGrantedVehicleListTag = 1;

    explicit CarFriendServiceMenuViewController(QObject *parent = nullptr);

    void viewDidLoad() override;

    // The tiles, top to bottom (made when the view loads).
    QList<ServiceMenuView *> moduleViews() const;
    // A tile that the granted-vehicle replies make touchable again; no tile sets it.
    ServiceMenuView *paymentsView() const { return m_paymentsView; }
    void setPaymentsView(ServiceMenuView *view) { m_paymentsView = view; }

    // Lays the tiles over the view below the navigation bar, a third of the height each.
    void initModuleBtnViews();
    // The frame of tile `index` (0..2) in a view of `width` × `height`, the bar's 64 points left out.
    static QRectF moduleFrame(int index, qreal width, qreal height);

    // Checks the current vehicle (present, mileage set, registration date set), offering to
    // complete what is missing; then opens the price page.
    void tryGotoPricePage();
    // The price page of the current vehicle. Without the configured page address it toasts
    // priceUnavailableText() and opens nothing.
    void gotoPricePage();
    void gotoAddVehiclePage();
    // The basic archive form of the current vehicle; nothing without one.
    void gotoVehicleInfoEditPage();
    static QString priceUnavailableText(); // "暂时无法进行车辆估价，请稍后再试"

    // Asks for the user's vehicles with their grants; one bound vehicle opens its settings, any
    // other count the vehicle management.
    void getmyGrantedVehicleListData();
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:

    QList<QPointer<ServiceMenuView>> m_moduleViews;
    QPointer<ServiceMenuView> m_paymentsView;
};
