#pragma once

#include "BaseViewController.h"
#include "KZImageButton.h"
#include "ScrollView.h"
#include "VehicleLists.h"

#include <QPointer>
#include <optional>

class ClockTimer;

// Request tags of the vehicle chooser.
namespace VehicleChoiceTag {
constexpr int kList = 34952;          // availableObjList
constexpr int kDefaultVehicle = 34953; // setDefaultServiceObj
} // namespace VehicleChoiceTag

// The session's vehicle chooser: the drop-down row of the user's vehicles that the base screens
// open as a folder under the navigation bar. It owns the session's vehicle list and current vehicle
// (`availableObjList` and `curSelectedVechile` of UserData): every refresh_my_vehicles makes it load
// the list, choose the current vehicle again (same objId, else the login's default vehicle when
// there was no current vehicle, else the first) and post vehicle_choiced, then
// my_vehicle_list_refreshed. A tap makes a vehicle current and records it on the server.
//
// One chooser per login; it listens from construction on, also while its folder is closed, and a
// reply builds the row whether or not the folder has shown the view yet. Network failures of the
// list request are resent after a pause that grows from 2 s to 60 s (then every 60 s); a pending
// resend dies with the chooser. A successful reply whose list is missing or not a list of records
// is a protocol error ("数据协议错误" toast): the session keeps its vehicles and no one is asked to
// add one.
class VehicleChoiceViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kVehiclesPerPage = 4;
    static constexpr int kButtonTagBase = 10000;
    static constexpr int kFirstResendMs = 2000;
    static constexpr int kLongestResendMs = 60000;

    explicit VehicleChoiceViewController(QObject *parent = nullptr);
    ~VehicleChoiceViewController() override;

    void viewDidLoad() override;

    ScrollView *container() const { return m_container; }
    // The last list reply (vehicles without plate left out); none before the first reply.
    const std::optional<AvailableObjList> &availableObjList() const { return m_availableObjList; }
    KZImageButton *curSelectedButton() const { return m_curSelectedButton; }
    // The row's vehicle buttons in list order.
    QList<KZImageButton *> vehicleButtons() const;
    // The pause before the pending resend of the list request, 0 when none is pending.
    int pendingResendMs() const;

    // Sends the list request (refresh_my_vehicles).
    void onReceiveRefresh();
    // Rebuilds the buttons from availableObjList and posts my_vehicle_list_refreshed.
    void refreshVehicles();
    // Touch-up of a vehicle button: the vehicle of the button's tag becomes current.
    void onVehicleBtnAction(Button *sender);
    // Moves the selected look to `button`.
    void setCurSelectedButton(KZImageButton *button);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void listArrived(const QJsonObject &reply);
    void userHasNoVehicle(const QJsonObject &reply);
    void offerToAddVehicle();
    void scheduleResend();
    // Rebuilds the row, loading the view first when no one has shown it yet (loading builds it).
    void rebuildRow();
    const QList<VehiclePtr> &vehicles() const;

    QPointer<ScrollView> m_container;
    std::optional<AvailableObjList> m_availableObjList;
    QPointer<KZImageButton> m_curSelectedButton;
    ClockTimer *m_resendTimer = nullptr;
    int m_resendDelayMs = 0;
};
