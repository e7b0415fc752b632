#pragma once

#include "BaseViewController.h"
#include "TableView.h"
#include "WifiReplies.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class Label;

// The in-car hotspot of a vehicle: name, password and this month's data in three rows, and either
// the two actions (change name and password; factory reset) while the hotspot is on, or a notice
// while it is off. It queries when loaded and after a reset only.
class CurrentWIFIStateViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Request {
        GetWifiInfoRequest = 1638,
        ResetWifiInfoRequest = 1639,
        ModifyWifiInfoRequest = 1640,
        OpenWifiFreePasswordRequest = 1641,
    };
    struct Row
    {
        QString title;
        QString tableValue;
    };

    explicit CurrentWIFIStateViewController(QObject *parent = nullptr);

    QString vehicleID() const { return m_vehicleID; }
    void setVehicleID(const QString &vehicleID) { m_vehicleID = vehicleID; }
    bool supportWifi() const { return m_supportWifi; }
    void setSupportWifi(bool support) { m_supportWifi = support; }

    const std::optional<GetWifiInfo> &WifiInfo() const { return m_WifiInfo; }
    QString wifiName() const { return m_wifiName; }
    QString wifiPassWord() const { return m_wifiPassWord; }
    QString wifiOutFlow() const { return m_wifiOutFlow; }
    const QList<Row> &WifiSetArr() const { return m_WifiSetArr; }
    QList<Button *> btnArr() const;
    Label *noticeLab() const { return m_noticeLab; }
    TableView *WifiSetTabView() const { return m_WifiSetTabView; }
    bool setRest() const { return m_setRest; }

    void viewDidLoad() override;
    void getWifiInfo();
    // What the form hands back: the new name and password, either may be empty.
    void transformWifiInformation(const QString &name, const QString &password);
    void resetWifiInfo();
    // The action of the button titled `title`.
    void btnAction(const QString &title);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void rebuildRows();
    void showButtons();
    void showNotice();
    void clearState();

    QString m_vehicleID;
    bool m_supportWifi = false;
    std::optional<GetWifiInfo> m_WifiInfo;
    QString m_wifiName;
    QString m_wifiPassWord;
    QString m_wifiOutFlow;
    QList<Row> m_WifiSetArr;
    const QStringList m_BtnArrTitle;
    QList<QPointer<Button>> m_btnArr;
    QPointer<Label> m_noticeLab;
    QPointer<TableView> m_WifiSetTabView;
    bool m_setRest = false;
};
