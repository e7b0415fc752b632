#pragma once

#include "BaseViewController.h"
#include "ServiceTimeInfo.h"
#include "TableView.h"
#include "TextField.h"
#include "VehicleLists.h"

#include <QPointer>

#include "AlertView.h"
#include "Clock.h"

// The settings page of one vehicle: binds an in-car device from a typed or scanned code, shows
// the device service period and leads to the order history ("历史订单"). Unbinding, deleting,
// granting and revoking view rights and the renewal check are offered as operations only.
//
// Registry argument "vehicle": the GrantedVehicle, as the record itself or as its JSON map.
// The scanner is made from the registry as "BarCodeScanerViewController" with "finishBlock".
class VehicleSettingViewController : public BaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public TextFieldDelegate
{
    Q_OBJECT
public:
    enum RequestTag {
        UnbindTag = 4096,
        DeleteTag = 4097,
        BindTag = 4098,
        GrantTag = 4100,
        RevokeTag = 4101,
        DeviceCheckTag = 4102,
        ServicePeriodTag = 4103,
        RenewalCheckTag = 4104,
    };
    enum Section { NameSection = 0, BindSection = 1, ServiceSection = 2 };
    static constexpr int renewalTimeoutMsec = 60000;
    using ScanerFinishBlock = std::function<void(ViewController *scaner, const QString &codeText)>;

    explicit VehicleSettingViewController(QObject *parent = nullptr);
    static VehicleSettingViewController *initWithVehicle(const GrantedVehicle &vehicle);

    const GrantedVehicle &vehicle() const { return m_vehicle; }
    void setVehicle(const GrantedVehicle &vehicle) { m_vehicle = vehicle; }
    TableView *tableView() const { return m_tableView; }
    TextField *tfDeviceId() const { return m_tfDeviceId; }
    const ServiceTimeInfo &serviceTimeInfo() const { return m_serviceTimeInfo; }
    ViewController *scaner() const { return m_scaner; }
    AlertView *authorizationAlertView() const { return m_authorizationAlertView; }
    bool isBound() const { return m_vehicle.isbind == 1; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The service-period request (tag 4103), without progress display.
    void queryInfo();
    // Pushes the vehicle's order history.
    void orderList();
    // Opens the scanner; its code replaces the field's text.
    void scanDeviceCode();
    void barCodeScanerDidFinish(ViewController *scaner, const QString &codeText);
    // The "绑   定" row: checks the code, then validateDevice.
    void bindDevice();

    // Offered, reached by no row: unbind, delete, grant and revoke view rights, renewal check.
    void unbindDevice();
    void deleteVehicle();
    // The "车辆授权" prompt; its "确定" runs grantPrivacy(account).
    void showAuthorizationAlert();
    void grantPrivacy(const QString &account);
    // Confirmation, then revokeViewPrivacy for the account of that row.
    void revokePrivacy(int section, int row, const QString &account);
    void xufei();

    bool textFieldShouldReturn(TextField *textField) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                     const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void sendBinding();
    void bindingSucceeded();
    int grantRowCount() const;
    void renewalTimedOut();

    GrantedVehicle m_vehicle;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_tfDeviceId;
    QPointer<QWidget> m_fieldHost; // holds the field while no row shows it
    ServiceTimeInfo m_serviceTimeInfo;
    QPointer<AlertView> m_authorizationAlertView;
    QPointer<ViewController> m_scaner;
    QPointer<ClockTimer> m_renewalTimer;
    bool m_showError = false;
};
