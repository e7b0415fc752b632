#pragma once

#include "BaseViewController.h"
#include "CityReplies.h"
#include "PlatformTypes.h"
#include "TextField.h"
#include "VehicleLists.h"

#include <QPointer>
#include <functional>

class CoordinateReverseGeocoder;
class NewCitySelectViewController;
class ScrollView;
class Label;

// The free registration form: mobile number (also the user name), password, e-mail and city
// (preset from the phone's position, or picked), behind the terms box. A registered account gets a
// temporary session and goes on to the add-vehicle form, then the device binding page; skipping
// either, or binding, asks the login screen to log in with the new number and password.
//
// The screens of the flow are made from the registry with these arguments: "forRegister" (true),
// "userId", "skipBlock" (RegisterViewController::FlowBlock), "addSuccessBlock" (VehicleBlock for
// the add-vehicle form, FlowBlock for the binding page) and, for the binding page, "theVehicleAdd"
// (GrantedVehicle).
class RegisterViewController : public BaseViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag {
        MobileTag = 0x10000,
        PasswordTag = 0x10001,
        EmailTag = 0x10002,
        CityTag = 0x10003,
        TermsTag = 0x10005,
        RegisterTag = 0x10006,
        RegisterRequestTag = 0x100000,
        PushActivityRequestTag = 0x100001,
    };
    using FlowBlock = std::function<void()>;
    using VehicleBlock = std::function<void(const GrantedVehicle &vehicle)>;

    explicit RegisterViewController(QObject *parent = nullptr);
    ~RegisterViewController() override;

    TextField *tfUserName() const { return m_tfUserName; }
    TextField *tfPassword() const { return m_tfPassword; }
    TextField *emailTextField() const { return m_emailTextField; }
    TextField *selectCity() const { return m_selectCity; }
    Button *showPawBtn() const { return m_showPawBtn; }
    Button *termsBox() const { return m_termsBox; }
    Button *registerButton() const { return m_registerButton; }
    Button *cityButton() const { return m_cityButton; }
    ::Label *termsLabel() const { return m_termsLabel; }
    ScrollView *scroll() const { return m_scroll; }
    NewCitySelectViewController *cityListVC() const { return m_cityListVC; }
    CoordinateReverseGeocoder *crg() const { return m_crg; }
    QString bskProvinceId() const { return m_bskProvinceId; }
    QString bskCityId() const { return m_bskCityId; }
    QString registerUserId() const { return m_registerUserId; }
    const std::optional<GrantedVehicle> &theVehicleAdd() const { return m_theVehicleAdd; }
    bool isTermsTicked() const { return m_termsTicked; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initCityName();
    void showSelectCity(const Notification &notification);
    void registerSelectCity();
    void showPaw(Button *sender);
    void btnAciton(Button *sender);
    void doFreeRegistration();
    void gotoAddVehiclePage();
    void gotoBindDevicePage();
    void doLogin();
    void locatorFound(const QString &city, const GeoCoordinate &location);

    bool textFieldShouldReturn(TextField *textField) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    static QString successText(); // "注册成功!也许您希望绑定自己的爱车"
    static constexpr int successToastMsec = 3000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initRegisterView();
    TextField *addField(QWidget *form, int y, int tag, const QString &icon, const QString &placeholder);
    void setTermsTicked(bool ticked);
    void toast(const QString &text, int msec) const;

    QPointer<ScrollView> m_scroll;
    QPointer<QWidget> m_registerViewContainer;
    QPointer<TextField> m_tfUserName;
    QPointer<TextField> m_tfPassword;
    QPointer<TextField> m_emailTextField;
    QPointer<TextField> m_selectCity;
    QPointer<Button> m_showPawBtn;
    QPointer<Button> m_cityButton;
    QPointer<Button> m_termsBox;
    QPointer<::Label> m_termsLabel;
    QPointer<Button> m_registerButton;
    QPointer<NewCitySelectViewController> m_cityListVC;
    QPointer<CoordinateReverseGeocoder> m_crg;
    QString m_bskProvinceId;
    QString m_bskCityId;
    QString m_registerUserId;
    std::optional<GrantedVehicle> m_theVehicleAdd;
    std::optional<CityTreeByCurrentCity> m_cityTreeByCurrentCity;
    bool m_termsTicked = true;
};
