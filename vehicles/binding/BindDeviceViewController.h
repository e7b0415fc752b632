#pragma once

#include "BaseViewController.h"
#include "TextField.h"
#include "VehicleLists.h"

#include <QPointer>
#include <functional>

class Label;

// Binds the in-car device to a vehicle just added: the code typed or scanned, checked with
// validateDevice (the server may ask a question first), then bindDeviceVehicleV1 with the owner,
// cmsPushActivity with the code, and the success block (else the page pops itself). In
// registration mode there is no way back, only "跳过" (the skip block, else pop) and "绑定".
//
// Registry arguments: "forRegister" (bool), "userId", "theVehicleAdd" (GrantedVehicle),
// "skipBlock" and "addSuccessBlock" (BindDeviceViewController::Block).
// The scanner is made from the registry as "BarCodeScanerViewController" with the argument
// "finishBlock" (ScanerFinishBlock), through which it hands its result to the page.
class BindDeviceViewController : public BaseViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag {
        BindTag = 0x10000,
        SkipTag = 0x10001,
        ScanTag = 0x10002,
        ValidateRequestTag = 0x10003,
        BindRequestTag = 0x10004,
        PushActivityRequestTag = 0x10005,
    };
    using Block = std::function<void()>;
    using ScanerFinishBlock = std::function<void(ViewController *scaner, const QString &codeText)>;

    explicit BindDeviceViewController(QObject *parent = nullptr);
    static BindDeviceViewController *initForRegister();

    bool isForRegister() const { return m_isForRegister; }
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    const GrantedVehicle &theVehicleAdd() const { return m_theVehicleAdd; }
    void setTheVehicleAdd(const GrantedVehicle &vehicle) { m_theVehicleAdd = vehicle; }
    void setSkipBlock(Block block) { m_skipBlock = std::move(block); }
    void setAddSuccessBlock(Block block) { m_addSuccessBlock = std::move(block); }
    // Unused.
    QString tf_vehicle() const { return m_tf_vehicle; }
    void setTf_vehicle(const QString &value) { m_tf_vehicle = value; }

    ::Label *lab_lpno() const { return m_lab_lpno; }
    TextField *tf_deviceNo() const { return m_tf_deviceNo; }
    ViewController *bindVechileScaner() const { return m_bindVechileScaner; }
    Button *buttonWithTag(int tag) const;

    void viewDidLoad() override;
    void readyNavigationBar() override;

    void btnAciton(Button *sender);
    void doBindCarDevice();
    void cmsPushActivity(const QJsonValue &deviceId, const QJsonValue &userName, int tag);
    // A scanner's result: taken only from the scanner this page opened last.
    void barCodeScanerDidFinish(ViewController *scaner, const QString &codeText);

    bool textFieldShouldReturn(TextField *textField) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void bindDevice();
    void finish(const Block &block);

    bool m_isForRegister = false;
    QString m_userId;
    GrantedVehicle m_theVehicleAdd;
    Block m_skipBlock;
    Block m_addSuccessBlock;
    QString m_tf_vehicle;
    QPointer<::Label> m_lab_lpno;
    QPointer<TextField> m_tf_deviceNo;
    QPointer<ViewController> m_bindVechileScaner;
    QList<QPointer<Button>> m_buttons;
};
