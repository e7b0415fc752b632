/*
 * Takes a new user from an empty form to a login request. viewDidLoad builds the form, then starts
 * the locator and listens for switch_city; a located and a picked city both end up in the same
 * text field and id members. doFreeRegistration checks the fields and sends them, and the user id
 * in the reply opens the add-vehicle screen, whose blocks lead to the binding page or straight to
 * doLogin. Those later screens call back into this one, which must still exist with its fields
 * filled, because doLogin reads the number and password from them.
 */
#include "RegisterViewController.h"

#include "AppDelegate.h"
#include "CityDict.h"
#include "CoordinateReverseGeocoder.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "Keyboard.h"
#include "Label.h"
#include "LoginFormStyle.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NewCitySelectViewController.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "SessionReplies.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QEvent>
#include <QMouseEvent>

VELMOR_REGISTER_SCREEN(RegisterViewController)

namespace {
constexpr int fieldX = 35;
constexpr int fieldHeight = 36;
const QString tickedImage = QStringLiteral("bsk_register_checkbox_checked");
const QString untickedImage = QStringLiteral("bsk_register_checkbox_unchecked");

// The register button's picture, stretched with caps 35/12.
void setRegisterBackground(Button *button, const QString &name)
{
    // The caps keep the picture's edges unscaled when the button is wider than the picture. A
    // pixmap does not carry its resource name, so the property records which one is in use.
    button->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(name), 35, 12), Button::Normal);
    button->setProperty("backgroundName", name);
}
} // namespace

RegisterViewController::RegisterViewController(QObject *parent) : BaseViewController(parent)
{
}

RegisterViewController::~RegisterViewController()
{
    // The geocoder is a child of this screen, so QObject's destructor deletes it only after this
    // body has run. Cancelling here comes first, while the screen's own members still exist.
    if (m_crg)
        m_crg->cancel();
    // The kept picker is a child of this screen and goes with it.
}

QString RegisterViewController::successText()
{
    return QStringLiteral("注册成功!也许您希望绑定自己的爱车");
}

void RegisterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("注册"));
    QWidget *v = view();
    m_scroll = new ScrollView(v);
    m_scroll->setGeometry(0, 0, v->width(), visibleHeight());
    m_scroll->show();
    initRegisterView();

    if (!m_crg) {
        m_crg = new CoordinateReverseGeocoder(this);
        // The block holds a guarded pointer, so a result that arrives after the screen is gone
        // does nothing. It is set before start(), so a result cannot come without a receiver.
        QPointer<RegisterViewController> self(this);
        m_crg->setBlock([self](CoordinateReverseGeocoder *, const QString &city, const GeoCoordinate &location) {
            if (self)
                self->locatorFound(city, location);
        });
    }
    m_crg->start();

    NotificationCenter::defaultCenter().addObserver(this, NotificationName::switch_city,
                                                    [this](const Notification &n) { showSelectCity(n); });
}

// Makes one row of the form: the styled field, its left icon and a red star on top of the icon.
// Width follows the form, with fieldX left free on both sides: a form 320 wide gives a field of
// 320 - 70 = 250.
TextField *RegisterViewController::addField(QWidget *form, int y, int tag, const QString &icon, const QString &placeholder)
{
    TextField *field = LoginFormStyle::makeField(QRect(fieldX, y, form->width() - 2 * fieldX, fieldHeight), form);
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setDelegate(this);
    QWidget *left = LoginFormStyle::setLeftIcon(field, icon);
    ::Label *star = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(5, 10, 12, 20), 4, QColor(Qt::red));
    // The star becomes a child of the icon's holder, so its position is relative to that holder
    // and it moves and dies with it.
    star->setParent(left);
    star->setText(QStringLiteral("*"));
    star->setTextAlignment(Qt::AlignCenter);
    return field;
}

void RegisterViewController::initRegisterView()
{
    auto *form = new QWidget(m_scroll);
    form->resize(view()->width(), m_scroll->height());
    m_registerViewContainer = form;

    // Rows are 46 apart, the 36 of fieldHeight plus a gap of 10: 30, 76, 122, 168. A new row has
    // to keep that step, and the terms line below follows the city field by itself.
    m_tfUserName = addField(form, 30, MobileTag, QStringLiteral("bsk_login_phone"), QStringLiteral("请填写手机号"));
    m_tfUserName->setKeyboardType(TextField::KeyboardType::NumberPad);
    m_tfUserName->setClearButtonMode(TextField::ViewMode::Always);

    m_tfPassword = addField(form, 76, PasswordTag, QStringLiteral("bsk_login_password"), QStringLiteral("请输入6-20位密码"));
    m_tfPassword->setSecureTextEntry(true);
    m_tfPassword->setClearButtonMode(TextField::ViewMode::Always);
    auto *right = new QWidget;
    // The holder is 30 wide and the button 24, which leaves 6 pixels free on the right. The arrow
    // of the city field is set in the same way, 9 wide in a holder of 17.
    right->resize(30, 24);
    m_showPawBtn = new Button(right);
    m_showPawBtn->setGeometry(0, 0, 24, 24);
    m_showPawBtn->setTitle(QStringLiteral("显示"), Button::Normal);
    m_showPawBtn->setTitle(QStringLiteral("隐藏"), Button::Selected);
    m_showPawBtn->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("passnum_unshow")), Button::Normal);
    m_showPawBtn->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("passnum_show")), Button::Selected);
    QFont small = m_showPawBtn->font();
    small.setPixelSize(14);
    m_showPawBtn->setTitleFont(small);
    m_showPawBtn->setAdjustsTitleFontSizeToFitWidth(true);
    connect(m_showPawBtn, &Button::clicked, this, [this]() { showPaw(m_showPawBtn); });
    m_tfPassword->setRightView(right);
    m_tfPassword->setRightViewMode(TextField::ViewMode::Always);

    m_emailTextField = addField(form, 122, EmailTag, QStringLiteral("bsk_login_phone"), QStringLiteral("请填写邮箱"));
    m_emailTextField->setKeyboardType(TextField::KeyboardType::NumbersAndPunctuation);
    m_emailTextField->setClearButtonMode(TextField::ViewMode::Always);

    m_selectCity = addField(form, 168, CityTag, QStringLiteral("bsk_login_city"), QStringLiteral("请选择城市"));
    m_selectCity->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // Display only: the city comes from the picker, never from typing (nor the focus keys).
    m_selectCity->setReadOnly(true);
    m_selectCity->setFocusPolicy(Qt::NoFocus);
    auto *arrowView = new QWidget;
    arrowView->resize(17, 14);
    auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_arrow")), arrowView);
    arrow->setGeometry(0, 0, 9, 14);
    m_selectCity->setRightView(arrowView);
    m_selectCity->setRightViewMode(TextField::ViewMode::Always);
    // A tap on the city opens the picker instead of editing the text.
    m_cityButton = new Button(form);
    m_cityButton->setTag(CityTag);
    // The button starts 67 to the right of the field's left edge, so the icon stays uncovered, and
    // reaches the field's right edge: for a field 250 wide it is 183 wide. It is raised so that it
    // gets the click before the field does.
    m_cityButton->setGeometry(m_selectCity->x() + 67, m_selectCity->y(), m_selectCity->width() - 67, fieldHeight);
    connect(m_cityButton, &Button::clicked, this, &RegisterViewController::registerSelectCity);
    m_cityButton->show();
    m_cityButton->raise();

    // QRect::bottom() is the last row inside the rectangle, hence the + 1 here and in the similar
    // sums below. A city field at 168 with height 36 has its bottom at 203, so the terms line
    // starts at 224 and the register button at 264.
    const int termsY = m_selectCity->geometry().bottom() + 1 + 20;
    m_termsBox = new Button(form);
    m_termsBox->setTag(TermsTag);
    m_termsBox->setGeometry(fieldX, termsY, 30, 30);
    connect(m_termsBox, &Button::clicked, this, [this]() { btnAciton(m_termsBox); });
    m_termsBox->show();

    ::Label *agree = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(m_termsBox->geometry().right() + 1, termsY, 100, 30),
                                                                    QColor(Fenwold::Color::gray()));
    agree->setParent(form);
    agree->setText(QStringLiteral("我已阅读并同意"));
    m_termsLabel = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(agree->geometry().right() + 1 + 10, termsY, 140, 30),
                                                                  QStringLiteral("#0ebcf8"));
    m_termsLabel->setParent(form);
    m_termsLabel->setText(QStringLiteral("使用条款和隐私政策"));
    // A label has no click signal, so the release of the mouse is caught in eventFilter.
    m_termsLabel->installEventFilter(this);

    const QRect registerFrame(fieldX, termsY + 30 + 10, form->width() - 2 * fieldX, fieldHeight);
    m_registerButton = Fenwold::Button::btnDefaultFrameTitle(registerFrame, QStringLiteral("  注册  "));
    m_registerButton->setParent(form);
    m_registerButton->setGeometry(registerFrame);
    m_registerButton->setTag(RegisterTag);
    m_registerButton->setTitleFont(Fenwold::Label::defaultFont(1, true));
    connect(m_registerButton, &Button::clicked, this, &RegisterViewController::doFreeRegistration);
    m_registerButton->show();
    // Has to come after both buttons exist, because it sets the picture of each and enables the
    // register button.
    setTermsTicked(true);

    // Shrinks the form to its real content, which ends at 300 when the register button starts at
    // 264. The scroll view takes its content height from this, so it must be done after the last
    // widget is placed.
    form->resize(form->width(), m_registerButton->geometry().bottom() + 1);
    m_scroll->setContentSize(QSizeF(m_scroll->width(), form->height()));
    form->show();
}

void RegisterViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    Keyboard::setManagerEnabled(true);
}

// Opens the terms when the mouse is released on the terms label and consumes that event;
// everything else goes to the base class.
bool RegisterViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: reading the QPointer casts to its class, which the watched object no longer is
    // while it is being destroyed.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_termsLabel) {
        pushScreen(ScreenRegistry::create(QStringLiteral("ServiceProtocolViewController")));
        return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

// The position is stored in the application delegate in every case, but the form takes it only
// while the city field is empty. A slow locator therefore cannot replace a city the user has
// already picked.
void RegisterViewController::locatorFound(const QString &city, const GeoCoordinate &location)
{
    if (AppDelegate *app = AppDelegate::sharedDelegate()) {
        app->setLastPhoneLocationCity(city);
        app->setLastPhoneLocation(location);
    }
    if (m_selectCity && m_selectCity->text().isEmpty())
        initCityName();
}

// Turns the located name into one of the known cities. With no located name, no list or no match
// the field stays empty, and doFreeRegistration then asks for a city. The field is used unchecked
// here, so the form must have been built.
void RegisterViewController::initCityName()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    const QString located = app ? app->lastPhoneLocationCity() : QString();
    if (located.isEmpty())
        return;
    // A failed read keeps the list from an earlier call, if there was one.
    if (std::optional<CityTreeByCurrentCity> list = CityDict::readBundle())
        m_cityTreeByCurrentCity = std::move(list);
    if (!m_cityTreeByCurrentCity)
        return;
    if (const auto city = m_cityTreeByCurrentCity->detail.cityMatchingLocatedName(located)) {
        // The text and both ids are set together, here and in showSelectCity. The user sees the
        // text but the ids are what is sent, so changing one without the others would register a
        // different city from the one on display.
        m_selectCity->setText(city->cityName);
        m_bskCityId = city->cityId;
        m_bskProvinceId = city->provinceId;
    }
}

void RegisterViewController::showSelectCity(const Notification &notification)
{
    // A switch_city without a CityListData inside, an empty one included, leaves the chosen city
    // as it was.
    if (!notification.object.canConvert<CityListData>())
        return;
    const CityListData city = notification.object.value<CityListData>();
    m_selectCity->setText(city.cityName);
    m_bskCityId = city.cityId;
    m_bskProvinceId = city.provinceId;
}

// Moves the focus off the text fields, then shows the picker. The picker is made on the first tap
// and used again on later ones, with this screen as its parent and keeper so that it lives on
// after it is popped.
void RegisterViewController::registerSelectCity()
{
    view()->setFocus();
    if (!m_cityListVC) {
        m_cityListVC = new NewCitySelectViewController;
        m_cityListVC->setKeeper(this);
        m_cityListVC->setParent(this);
        m_cityListVC->setSelectedCityId(m_bskCityId);
    }
    if (NavigationController *nav = navigationController())
        nav->pushViewController(m_cityListVC, true);
}

// Selected means the password is readable. The first tap selects the button, so its title turns to
// the hide text and secure entry goes off; the next tap reverses both.
void RegisterViewController::showPaw(Button *sender)
{
    sender->setSelected(!sender->isSelected());
    // A desktop field shows the change at once, with or without the focus.
    m_tfPassword->setSecureTextEntry(!sender->isSelected());
}

// The one place that changes the terms state, so the flag, the box's picture and the register
// button stay in step. With the box unticked the button is disabled, and doFreeRegistration does
// not check the terms itself.
void RegisterViewController::setTermsTicked(bool ticked)
{
    m_termsTicked = ticked;
    m_termsBox->setBackgroundImage(Fenwold::Image::pixmapNamed(ticked ? tickedImage : untickedImage), Button::Normal);
    m_termsBox->setProperty("backgroundName", ticked ? tickedImage : untickedImage);
    setRegisterBackground(m_registerButton, ticked ? QStringLiteral("bsk_login_button") : QStringLiteral("bsk_login_buttonNo"));
    m_registerButton->setEnabled(ticked);
}

void RegisterViewController::btnAciton(Button *sender)
{
    if (sender && sender->tag() == TermsTag)
        setTermsTicked(!m_termsTicked);
}

bool RegisterViewController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

void RegisterViewController::toast(const QString &text, int msec) const
{
    // viewIfLoaded() is asked rather than view(), which would be able to build the view just to
    // show a message. Without a view the toast gets no window.
    Toast::showText(text, viewIfLoaded() ? viewIfLoaded()->window() : nullptr, msec);
}

// Checks the fields from top to bottom and stops at the first bad one, so the user gets one
// message at a time. The three typed fields also take the focus back; the city has no focus to
// take, as it is filled by the picker.
void RegisterViewController::doFreeRegistration()
{
    view()->setFocus();
    const QString mobile = m_tfUserName->text();
    if (Fenwold::String::isStringEmpty(mobile) || !Fenwold::String::validateMobile(mobile)) {
        toast(QStringLiteral("请输入正确的手机号"), Toast::defaultDuration);
        m_tfUserName->becomeFirstResponder();
        return;
    }
    const QString password = m_tfPassword->text();
    // Both ends are allowed: 6 and 20 characters pass, 5 and 21 do not. The same limits are
    // written in the placeholder and in the message below, so they have to change together.
    if (password.isEmpty() || password.size() < 6 || password.size() > 20) {
        toast(QStringLiteral("密码长度应在6与20之间"), Toast::defaultDuration);
        m_tfPassword->becomeFirstResponder();
        return;
    }
    const QString email = m_emailTextField->text();
    if (Fenwold::String::isStringEmpty(email) || !Fenwold::String::validateEmail(email)) {
        toast(QStringLiteral("请输入正确的邮箱"), Toast::defaultDuration);
        m_emailTextField->becomeFirstResponder();
        return;
    }
    if (m_selectCity->text().isEmpty()) {
        toast(QStringLiteral("请选择城市"), Toast::defaultDuration);
        return;
    }
    setShowProgressHUD(true);
    // The mobile number is passed twice, first as the user name and then as the number itself. The
    // default QJsonValue is a JSON null and stands in the birthday's place, since the form does
    // not ask for one.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail(mobile, password, mobile, m_bskProvinceId,
                                                                                  m_bskCityId, QJsonValue(), email),
        RegisterRequestTag);
}

// Only the registration reply moves the flow on. The push activity request started below reports
// to this object as well, and its reply stops at the tag check.
void RegisterViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() != RegisterRequestTag)
        return;
    // The reply has taken the progress display down; the requests that follow go without it.
    setShowProgressHUD(false);
    // Going through QVariant accepts the id as a JSON number or as a string: 123 and "123" both
    // give "123". A reply without detail or userId gives an empty string.
    m_registerUserId = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("userId")).toVariant().toString();
    if (AppDelegate *app = AppDelegate::sharedDelegate()) {
        // A temporary session that only carries the new account's ids: no user name, no password.
        auto session = std::make_shared<UserData>();
        SigninDetail sign;
        sign.userId = m_registerUserId;
        sign.cityId = m_bskCityId;
        sign.cityName = m_selectCity->text();
        session->setSignData(sign);
        app->setUserData(session);
    }
    // Needs m_registerUserId from above, because the id is handed to the next screen as an
    // argument when that screen is made.
    gotoAddVehiclePage();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::cmsPushActivityDeviceIdUserName(QJsonValue(), m_tfUserName->text()), PushActivityRequestTag);
    toast(successText(), successToastMsec);
}

// A failed push activity request is passed over in silence, as the account already exists by then.
// After a failed registration the form keeps its contents, so the user can correct them and send
// again.
void RegisterViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() != RegisterRequestTag)
        return;
    setShowProgressHUD(false);
    Utility::showHttpErrorMessage(error);
}

void RegisterViewController::gotoAddVehiclePage()
{
    QPointer<RegisterViewController> self(this);
    // The declared type matters: QVariant stores a value under its exact type, so the receiving
    // screen can read a FlowBlock or VehicleBlock back, while a bare lambda would have a type of
    // its own.
    const FlowBlock skip = [self]() {
        if (self)
            self->doLogin();
    };
    const VehicleBlock added = [self](const GrantedVehicle &vehicle) {
        if (!self)
            return;
        // Stored before the next call, which reads it to fill in theVehicleAdd.
        self->m_theVehicleAdd = vehicle;
        self->gotoBindDevicePage();
    };
    pushScreen(ScreenRegistry::create(QStringLiteral("AddVehicleViewController"),
                                      {{QStringLiteral("forRegister"), true},
                                       {QStringLiteral("userId"), m_registerUserId},
                                       {QStringLiteral("skipBlock"), QVariant::fromValue(skip)},
                                       {QStringLiteral("addSuccessBlock"), QVariant::fromValue(added)}}));
}

// Second step after a vehicle was added. Skipping and binding both end in the same block, since
// the login is due either way. Called with no vehicle stored, it passes a default GrantedVehicle.
void RegisterViewController::gotoBindDevicePage()
{
    QPointer<RegisterViewController> self(this);
    const FlowBlock login = [self]() {
        if (self)
            self->doLogin();
    };
    pushScreen(ScreenRegistry::create(QStringLiteral("BindDeviceViewController"),
                                      {{QStringLiteral("forRegister"), true},
                                       {QStringLiteral("userId"), m_registerUserId},
                                       {QStringLiteral("theVehicleAdd"), QVariant::fromValue(m_theVehicleAdd.value_or(GrantedVehicle()))},
                                       {QStringLiteral("skipBlock"), QVariant::fromValue(login)},
                                       {QStringLiteral("addSuccessBlock"), QVariant::fromValue(login)}}));
}

void RegisterViewController::doLogin()
{
    // The number and password are read from the fields at this moment and travel in the
    // notification's map. An observer has to use these exact keys, including the capital W in
    // passWord.
    NotificationCenter::defaultCenter().post(NotificationName::show_register_username_passorwd,
                                             QVariantMap{{QStringLiteral("userName"), m_tfUserName->text()},
                                                         {QStringLiteral("passWord"), m_tfPassword->text()}});
}
