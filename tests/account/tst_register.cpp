/*
 * Drives the registration, device binding and city picking screens through real widgets against
 * faked server replies, position and geocoder. Each test builds a Stage, which puts the login
 * screen at the root of the stack; the test then sets its replies, taps or calls into a screen,
 * and compares the recorded requests, toasts and visible screen. Screens hand over to one another
 * through blocks carried in their argument maps, and the chosen city travels as a switch_city
 * notification. Replies have to be set before the action that sends the request, and many results
 * arrive through the event loop, so they are awaited up to 3000 ms.
 */
#include "AlertView.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "BindDeviceViewController.h"
#include "Button.h"
#include "CityDict.h"
#include "CoordinateReverseGeocoder.h"
#include "FakeLocation.h"
#include "FakeWebView.h"
#include "ServiceProtocolViewController.h"
#include "KZPath.h"
#include "Label.h"
#include "Keyboard.h"
#include "UserLoginHis.h"
#include "LoginViewController.h"
#include "NetProtocolDict.h"
#include "NewCitySelectViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RegisterViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SessionReplies.h"
#include "TableViewCell.h"
#include "TestMain.h"
#include "UserData.h"

#include <QFile>
#include <memory>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// Stands in for the add-vehicle form of the registration flow: keeps its arguments, sends
// addVehicle for the given user and hands the added vehicle to the success block.
class AddVehicleStandIn : public BaseViewController
{
    Q_OBJECT
public:
    // The whole argument map is kept because the flow's blocks travel in it as well as the plain
    // values the tests check.
    explicit AddVehicleStandIn(const QVariantMap &arguments) : m_arguments(arguments) {}
    QVariantMap m_arguments;
    QString m_lpno;

    // The number is remembered before the request goes out, since the success handler takes only
    // objId from the reply and needs lpno to complete the vehicle.
    void add(const QString &lpno)
    {
        m_lpno = lpno;
        startHttpConnectionWithRequestData(NetProtocolDict::addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime(
            m_arguments.value(u"userId"_s).toString(), lpno, QJsonValue(), u"1"_s, u"2"_s, QJsonValue(), u"1"_s,
            QJsonValue(), u"1.6"_s, u"0"_s, QJsonValue()));
    }
    // The variant must hold exactly a FlowBlock: for a missing key or another type, value() would
    // yield a default-constructed block instead.
    void skip() { m_arguments.value(u"skipBlock"_s).value<RegisterViewController::FlowBlock>()(); }
    // Joins the id given by the server with the number kept by add(), then passes both on in one
    // GrantedVehicle. With the reply "o77" and add("京A12345"), the block receives objId "o77" and
    // lpno "京A12345".
    void connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply) override
    {
        GrantedVehicle vehicle;
        vehicle.objId = reply.value(u"detail"_s).toObject().value(u"objId"_s).toString();
        vehicle.lpno = m_lpno;
        m_arguments.value(u"addSuccessBlock"_s).value<RegisterViewController::VehicleBlock>()(vehicle);
    }
};

// Stands in for the barcode scanner: keeps the block through which it reports.
class ScanerStandIn : public ViewController
{
    Q_OBJECT
public:
    // The block is taken out of the arguments once, at construction, so a scanner keeps reporting
    // to the page that opened it even after it has been dismissed.
    explicit ScanerStandIn(const QVariantMap &arguments)
        : m_finish(arguments.value(u"finishBlock"_s).value<BindDeviceViewController::ScanerFinishBlock>())
    {
    }
    // Passes itself along with the text, so that the receiver can tell which scanner is reporting;
    // plainModeScanerAndPop relies on this.
    void read(const QString &text) { m_finish(this, text); }
    BindDeviceViewController::ScanerFinishBlock m_finish;
    // A bare widget is enough as the view, because tests call read() directly and never look at
    // the scanner's contents.
    void loadView() override { setView(new QWidget); }
};

// Builds a city tree with two letters, B with two cities and S with one, so a picker shows 2
// sections and 3 cities from it. A usable current city adds a section in front, which makes 3; the
// tests tell the cases apart by that count.
QJsonObject cityReply(const QJsonObject &currentCity)
{
    const auto city = [](const char *id, const char *name, const char *province) {
        return QJsonObject{{"cityId", id}, {"cityName", QString::fromUtf8(name)}, {"displayOrder", "1"}, {"provinceId", province}};
    };
    QJsonObject detail{{"letterList",
                        QJsonArray{QJsonObject{{"letter", "B"}, {"cityList", QJsonArray{city("110100", "北京市", "110000"),
                                                                                          city("130600", "保定市", "130000")}}},
                                   QJsonObject{{"letter", "S"}, {"cityList", QJsonArray{city("310100", "上海市", "310000")}}}}}};
    // An empty object leaves the key out of the reply altogether rather than sending an empty
    // current city.
    if (!currentCity.isEmpty())
        detail.insert(u"currentCity"_s, currentCity);
    return QJsonObject{{"cmd", "cityTreeByCurrentCity"}, {"result", 0}, {"pageNo", 0}, {"pages", 1}, {"detail", detail}};
}

// Only the locality is filled in, as that is the part of a geocoder answer these tests vary.
Placemark locality(const QString &name)
{
    Placemark p;
    p.locality = name;
    return p;
}

// Posts the choice without opening a picker. The form has to exist already to hear it, and callers
// read the form's city right after the call, so they count on delivery before post() returns.
void pickCity(const QString &name, const QString &cityId, const QString &provinceId)
{
    CityListData city;
    city.cityName = name;
    city.cityId = cityId;
    city.provinceId = provinceId;
    NotificationCenter::defaultCenter().post(NotificationName::switch_city, QVariant::fromValue(city));
}

// The login screen at the root of a stack in the key window (see ScreenStage), no one signed in,
// the phone's position and its geocoder faked.
struct RegisterFakes
{
    // Passed to ScreenStageWith as its parameter, which lets the tests reach both fakes directly
    // on the stage.
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
};

struct Stage : VelmorTest::ScreenStageWith<RegisterFakes>
{
    Stage() : ScreenStageWith(signedOut)
    {
        // A list stored by an earlier test would otherwise be found by the next one and change its
        // result.
        QFile::remove(CityDict::storedPath());
        // Sign-in is refused unless a test says otherwise: flows that end in it still send an
        // answered request, but go no further than the login.
        api.replyForCmd(u"signin"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "用户名或密码错误"}}));
        ScreenRegistry::registerScreen(u"AddVehicleViewController"_s, [](const QVariantMap &a) { return new AddVehicleStandIn(a); });
        ScreenRegistry::registerScreen(u"BarCodeScanerViewController"_s, [](const QVariantMap &a) { return new ScanerStandIn(a); });
        QVERIFY(show(new LoginViewController));
    }
    // Settings overridden while a test ran live in a shared instance, so they are cleared here and
    // do not reach the next test.
    ~Stage() { AppSettings::instance().clearOverrides(); }

    // Gives the cmd of each request in the order the api recorded them, repeats included, so that
    // a test can compare a whole chain of calls at once.
    QStringList commands() const
    {
        QStringList out;
        for (const RecordedRequest &r : api.requests())
            out << r.cmd();
        return out;
    }
    // Goes through the login screen's own button, so the login must be on top when this is called.
    // The form is read back right after the click.
    RegisterViewController *openRegister()
    {
        QTest::mouseClick(top<LoginViewController>()->registerButton(), Qt::LeftButton);
        return top<RegisterViewController>();
    }
    // Opens the form, fills it valid for `mobile` with the city 北京市 and taps register.
    void registerWith(const QString &mobile)
    {
        RegisterViewController *form = openRegister();
        form->tfUserName()->setText(mobile);
        form->tfPassword()->setText(u"secret1"_s);
        form->emailTextField()->setText(u"n@example.cn"_s);
        // The city can't be typed, so it is delivered as a notification; this also sets the two
        // ids that register sends. It has to follow openRegister(), which creates the listening
        // form.
        pickCity(u"北京市"_s, u"110100"_s, u"110000"_s);
        QTest::mouseClick(form->registerButton(), Qt::LeftButton);
    }
    // Waits until `screen` is on top.
    template <typename Screen> Screen *waitTop()
    {
        // The wait's own result is dropped on purpose: after a timeout the second lookup returns
        // null, and callers check the pointer.
        static_cast<void>(QTest::qWaitFor([&]() { return top<Screen>() != nullptr; }, 3000));
        return top<Screen>();
    }
};

// A binding page in registration mode for the vehicle, whose blocks write "skip" and "bound" to `log`.
BindDeviceViewController *registerBindPage(const QString &objId, const QString &lpno, const QString &userId,
                                           QStringList &log)
{
    // Both blocks below hold `log` by reference, so the list must still be alive whenever the page
    // runs one of them.
    GrantedVehicle vehicle;
    vehicle.objId = objId;
    vehicle.lpno = lpno;
    // The registry returns a general screen, and the cast gives null if another type was
    // registered under this name; callers verify the result first.
    return qobject_cast<BindDeviceViewController *>(ScreenRegistry::create(
        u"BindDeviceViewController"_s,
        {{u"forRegister"_s, true}, {u"userId"_s, userId}, {u"theVehicleAdd"_s, QVariant::fromValue(vehicle)},
         {u"skipBlock"_s, QVariant::fromValue(BindDeviceViewController::Block([&log]() { log << u"skip"_s; }))},
         {u"addSuccessBlock"_s, QVariant::fromValue(BindDeviceViewController::Block([&log]() { log << u"bound"_s; }))}}));
}

// A row without a cell counts as unchecked.
bool hasCheck(TableView *table, int section, int row)
{
    TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(section, row));
    return cell && cell->accessoryType() == TableViewCell::AccessoryType::Checkmark;
}

// Some pixel of `image` is `colour` (within a small tolerance for smoothing).
bool hasColour(const QImage &image, const QColor &colour)
{
    // The tolerance applies to each channel separately. For #005bac, which is 0, 91, 172, a pixel
    // matches with red up to 8, green 83 to 99 and blue 164 to 180.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= 8 && qAbs(c.green() - colour.green()) <= 8
                && qAbs(c.blue() - colour.blue()) <= 8)
                return true;
        }
    }
    // Also the answer for an empty image, for which the loops never run.
    return false;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, except initTestCase, which runs
// once before them, and checks_data, which supplies the rows for checks.
class TestRegister : public QObject
{
    Q_OBJECT
private slots:
    // The factory is set for the whole run, before any screen exists, so that web pages opened by
    // a test get a FakeWebView.
    void initTestCase() { BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; }); }
    void checks_data();
    void checks();
    void termsBoxSwitchesTheButton();
    void cityPresetFromPositionThenPicked();
    void registersAddsBindsAndLogsIn();
    void skippingTheVehicleLogsIn();
    void bindingQuestionAndCode();
    void plainModeScanerAndPop();
    void bindingRefusals();
    void pickerRequestStoreFallbackAndChoice();
};

// Each row that expects a toast breaks a single rule and keeps the other fields valid, so the
// toast shows which check fired. The last two rows are accepted and go on to the request.
void TestRegister::checks_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("city");
    QTest::addColumn<QString>("toast"); // empty: register is sent

    const QString mail = u"a@b.cn"_s;
    // The length is right at 11 digits; the second digit, 2, is what gets it refused.
    QTest::newRow("12x") << u"12012345678"_s << u"secret1"_s << mail << true << u"请输入正确的手机号"_s;
    // The next two rows use an accepted prefix, 138, and miss the length of 11 by one digit on
    // either side.
    QTest::newRow("10 digits") << u"1381234567"_s << u"secret1"_s << mail << true << u"请输入正确的手机号"_s;
    QTest::newRow("12 digits") << u"138123456789"_s << u"secret1"_s << mail << true << u"请输入正确的手机号"_s;
    // Five characters is just below the lower limit of 6, and the 21 of the next row just above
    // the upper limit of 20.
    QTest::newRow("password 5") << u"13812345678"_s << u"12345"_s << mail << true << u"密码长度应在6与20之间"_s;
    QTest::newRow("password 21") << u"13812345678"_s << QString(21, u'x') << mail << true << u"密码长度应在6与20之间"_s;
    QTest::newRow("empty e-mail") << u"13812345678"_s << u"secret1"_s << QString() << true << u"请输入正确的邮箱"_s;
    // With `city` false no notification is posted, so the form's city stays unset.
    QTest::newRow("no city") << u"13812345678"_s << u"secret1"_s << mail << false << u"请选择城市"_s;
    // Counts six characters with its three spaces but only three letters, so it passes only if
    // spaces count and are not trimmed or collapsed.
    QTest::newRow("6 with spaces") << u"18812345678"_s << u"a b  c"_s << mail << true << QString();
    // Exactly 20 characters including the double space, the longest password accepted.
    QTest::newRow("20 with spaces") << u"13812345678"_s << u"pass word with  20 c"_s << mail << true << QString();
}

// Runs once per row. Refused rows end after the toast; accepted ones go on to compare the request
// and then the form's behaviour when the server refuses it.
void TestRegister::checks()
{
    QFETCH(QString, mobile);
    QFETCH(QString, password);
    QFETCH(QString, email);
    QFETCH(bool, city);
    QFETCH(QString, toast);

    Stage stage;
    // The refusal keeps accepted rows on the form, so the screen can still be examined after the
    // reply.
    stage.api.replyForCmd(u"register"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "号码已注册"}}));
    RegisterViewController *form = stage.openRegister();
    QVERIFY(form);
    form->tfUserName()->setText(mobile);
    form->tfPassword()->setText(password);
    form->emailTextField()->setText(email);
    if (city)
        pickCity(u"保定市"_s, u"130600"_s, u"130000"_s);
    QTest::mouseClick(form->registerButton(), Qt::LeftButton);

    if (!toast.isEmpty()) {
        // The whole list is compared, so a second toast from a later check would fail the row:
        // checking has to stop at the first broken rule.
        QCOMPARE(stage.toasts(), QStringList{toast});
        QVERIFY(stage.nothingSent());
        return;
    }
    const QList<RecordedRequest> sent = stage.sent(u"register"_s);
    QCOMPARE(sent.size(), 1);
    const QJsonObject params = sent.first().params();
    // The number typed once goes out twice, as the user name and as the mobile number.
    QCOMPARE(params.value(u"userName"_s).toString(), mobile);
    QCOMPARE(params.value(u"mobile"_s).toString(), mobile);
    // Compared with the text as typed, which for the last two rows proves that the spaces reach
    // the server unchanged.
    QCOMPARE(params.value(u"password"_s).toString(), password);
    QCOMPARE(params.value(u"email"_s).toString(), email);
    // The city goes out as the ids from the notification; its name is not what identifies it.
    QCOMPARE(params.value(u"cityId"_s).toString(), u"130600"_s);
    QCOMPARE(params.value(u"provinceId"_s).toString(), u"130000"_s);
    QCOMPARE(params.value(u"userType"_s).toString(), u"1"_s);
    QCOMPARE(params.value(u"registType"_s).toString(), u"1"_s);
    QCOMPARE(params.value(u"roleId"_s).toString(), u"7"_s);
    // The key itself must be absent; a null value under it would fail here.
    QVERIFY(!params.contains(u"birthday"_s));
    // The progress display covers the form while the request runs.
    QVERIFY(AnimateHud::HUDForView(form->view()));
    // A refusal shows the server's note, takes the progress display down and leaves the form
    // as typed.
    QVERIFY(QTest::qWaitFor([&]() { return stage.toasts().contains(u"号码已注册"_s); }, 3000));
    QVERIFY(!AnimateHud::HUDForView(form->view()));
    QVERIFY(!form->showProgressHUD());
    QCOMPARE(stage.top<RegisterViewController>(), form);
    QCOMPARE(form->tfUserName()->text(), mobile);
    // A refused registration must not leave a session behind, not even the temporary one that a
    // successful registration creates.
    QVERIFY(!stage.app.userData());
}

void TestRegister::termsBoxSwitchesTheButton()
{
    Stage stage;
    // Switched off first, so that finding it on afterwards proves that opening the form did it.
    Keyboard::setManagerEnabled(false);
    RegisterViewController *form = stage.openRegister();
    QVERIFY(Keyboard::isManagerEnabled());
    QVERIFY(form->registerButton()->isEnabled());
    // The box starts ticked, so the first tap withdraws consent and disables the button, and the
    // second restores it. State and background name are both checked, since they could get out of
    // step.
    QTest::mouseClick(form->termsBox(), Qt::LeftButton);
    QVERIFY(!form->registerButton()->isEnabled());
    QCOMPARE(form->registerButton()->property("backgroundName").toString(), u"bsk_login_buttonNo"_s);
    QCOMPARE(form->termsBox()->property("backgroundName").toString(), u"bsk_register_checkbox_unchecked"_s);
    QTest::mouseClick(form->termsBox(), Qt::LeftButton);
    QVERIFY(form->registerButton()->isEnabled());
    QCOMPARE(form->registerButton()->property("backgroundName").toString(), u"bsk_login_button"_s);

    // The show button reveals the password and hides it again.
    QVERIFY(form->tfPassword()->isSecureTextEntry());
    // The title names what the next tap will do, not the present state: "显示" stands there while
    // the password is hidden.
    QCOMPARE(form->showPawBtn()->currentTitle(), u"显示"_s);
    QTest::mouseClick(form->showPawBtn(), Qt::LeftButton);
    QVERIFY(!form->tfPassword()->isSecureTextEntry());
    QCOMPARE(form->showPawBtn()->currentTitle(), u"隐藏"_s);
    QTest::mouseClick(form->showPawBtn(), Qt::LeftButton);
    QVERIFY(form->tfPassword()->isSecureTextEntry());

    // The label beside the box is a separate target: a tap on it opens the terms.
    QTest::mouseClick(form->termsLabel(), Qt::LeftButton);
    QVERIFY(stage.waitTop<ServiceProtocolViewController>());
}

void TestRegister::cityPresetFromPositionThenPicked()
{
    Stage stage;
    // The rest of the located name differs from the listed "保定市": the first three characters decide.
    stage.geocoder.places = {locality(u"保定市北市区"_s)};
    RegisterViewController *form = stage.openRegister();
    // Opening the form is enough to start the position updates; nothing has been tapped yet.
    QVERIFY(stage.position.updating);
    // The position goes to the fake geocoder, whose answer was set above, and the located name is
    // then matched to a listed city. "保定市北市区" begins with "保定市", so the form takes that name with
    // the ids 130600 and 130000.
    stage.position.sendPosition(38.87, 115.46);
    QVERIFY(QTest::qWaitFor([&]() { return !form->selectCity()->text().isEmpty(); }, 3000));
    QCOMPARE(form->selectCity()->text(), u"保定市"_s);
    QCOMPARE(form->bskCityId(), u"130600"_s);
    QCOMPARE(form->bskProvinceId(), u"130000"_s);
    // The application keeps the located name in full, while the form shows the shorter listed one.
    QCOMPARE(stage.app.lastPhoneLocationCity(), u"保定市北市区"_s);
    QVERIFY(stage.app.lastPhoneLocation());

    // A choice by the user replaces the preset, the ids as well as the text.
    pickCity(u"上海市"_s, u"310100"_s, u"310000"_s);
    QCOMPARE(form->selectCity()->text(), u"上海市"_s);
    QCOMPARE(form->bskCityId(), u"310100"_s);
    // The city is never typed: the focus keys pass it by and keys change nothing.
    form->emailTextField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->emailTextField(), Qt::Key_Tab);
    QVERIFY(!form->selectCity()->hasFocus());
    // keyClicks delivers to the given widget even without focus, so this checks that the field
    // itself rejects typing.
    QTest::keyClicks(form->selectCity(), u"abc"_s);
    QCOMPARE(form->selectCity()->text(), u"上海市"_s);

    // A tap on the city pushes the form's own picker, the same one each time, marked with the city.
    QTest::mouseClick(form->cityButton(), Qt::LeftButton);
    NewCitySelectViewController *picker = stage.waitTop<NewCitySelectViewController>();
    QVERIFY(picker);
    QCOMPARE(picker, form->cityListVC());
    QCOMPARE(picker->selectedCityId(), u"310100"_s);
    stage.nav->popViewController(false);
    // Runs pending deletions, so a picker that was scheduled for deletion by the pop would be gone
    // by now. The form must keep its picker alive across visits.
    flushDeletes();
    QVERIFY(form->cityListVC());
    QTest::mouseClick(form->cityButton(), Qt::LeftButton);
    QCOMPARE(stage.waitTop<NewCitySelectViewController>(), picker);
}

// Follows the complete chain: register, add a vehicle, bind a device, sign in. The ids handed out
// by the replies, u900 and o77, must turn up in the later requests, which shows that each step
// passes its result to the next.
void TestRegister::registersAddsBindsAndLogsIn()
{
    Stage stage;
    stage.api.replyForCmd(u"register"_s, FakeReply::json(QJsonObject{{"cmd", "register"}, {"result", 0}, {"detail", QJsonObject{{"userId", "u900"}}}}));
    stage.api.replyForCmd(u"addVehicle"_s, FakeReply::json(QJsonObject{{"cmd", "addVehicle"}, {"result", 0}, {"detail", QJsonObject{{"objId", "o77"}}}}));
    stage.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"alertMess", ""}}}}));
    stage.api.replyForCmd(u"bindDeviceVehicleV1"_s, FakeReply::json(QJsonObject{{"result", 0}}));

    stage.registerWith(u"13912345678"_s);

    auto *addForm = stage.waitTop<AddVehicleStandIn>();
    QVERIFY(addForm);
    QCOMPARE(addForm->m_arguments.value(u"forRegister"_s).toBool(), true);
    QCOMPARE(addForm->m_arguments.value(u"userId"_s).toString(), u"u900"_s);
    QVERIFY(stage.toasts().contains(RegisterViewController::successText()));
    // The temporary session carries only the new account's ids.
    const std::shared_ptr<UserData> session = stage.app.userData();
    QVERIFY(session && session->signData());
    QCOMPARE(session->signData()->userId, u"u900"_s);
    QCOMPARE(session->signData()->cityId, u"110100"_s);
    QCOMPARE(session->signData()->cityName, u"北京市"_s);
    // The empty user name is what marks this session as temporary, and the location handling
    // checked below depends on it.
    QVERIFY(session->userName().isEmpty());
    // The first push carries the user name; the second, sent after the binding, carries only the
    // device code.
    QCOMPARE(stage.sent(u"cmsPushActivity"_s).first().params(), (QJsonObject{{"userName", "13912345678"}}));
    // A fix of the application's watcher (a return to the foreground) meanwhile keeps the phone's
    // position but adds no nameless account to the login history.
    stage.app.phoneLocationUpdated(u"北京市"_s, GeoCoordinate(39.9, 116.4));
    QCOMPARE(stage.app.lastPhoneLocationCity(), u"北京市"_s);
    QVERIFY(session->lastPhoneLocationCity().isEmpty());
    QVERIFY(UserLoginHis::getLoginHisArray().isEmpty());

    addForm->add(u"京A12345"_s);
    auto *bind = stage.waitTop<BindDeviceViewController>();
    QVERIFY(bind);
    QVERIFY(bind->isForRegister());
    QVERIFY(bind->fd_interactivePopDisabled());
    QCOMPARE(bind->lab_lpno()->text(), u"京A12345"_s);
    QVERIFY(bind->buttonWithTag(BindDeviceViewController::SkipTag));
    bind->tf_deviceNo()->setText(u"DEV-1"_s);
    QTest::mouseClick(bind->buttonWithTag(BindDeviceViewController::BindTag), Qt::LeftButton);

    // Sign-in is the last request of the chain, so it is looked for before the full list is
    // compared.
    QVERIFY(!stage.sent(u"signin"_s).isEmpty());
    QCOMPARE(stage.commands(), (QStringList{u"register"_s, u"cmsPushActivity"_s, u"addVehicle"_s, u"validateDevice"_s,
                                            u"bindDeviceVehicleV1"_s, u"cmsPushActivity"_s, u"signin"_s}));
    QCOMPARE(stage.sent(u"addVehicle"_s).first().params().value(u"userId"_s).toString(), u"u900"_s);
    QCOMPARE(stage.sent(u"validateDevice"_s).first().params(), (QJsonObject{{"deviceId", "DEV-1"}, {"objId", "o77"}}));
    // The vehicle id comes from the addVehicle reply and the owner from the register reply; only
    // the device code was typed on this page.
    QCOMPARE(stage.sent(u"bindDeviceVehicleV1"_s).first().params(),
             (QJsonObject{{"objId", "o77"}, {"deviceId", "DEV-1"}, {"ownerUserId", "u900"}}));
    QCOMPARE(stage.sent(u"cmsPushActivity"_s, 2).at(1).params(), (QJsonObject{{"deviceId", "DEV-1"}}));
    const QJsonObject signin = stage.sent(u"signin"_s).first().params();
    // Sign-in uses the number typed in the registration form, although the temporary session has
    // no user name.
    QCOMPARE(signin.value(u"userName"_s).toString(), u"13912345678"_s);
}

// The skip block leads straight from the add-vehicle form to a single sign-in, with no vehicle
// added on the way.
void TestRegister::skippingTheVehicleLogsIn()
{
    Stage stage;
    stage.api.replyForCmd(u"register"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"userId", "u901"}}}}));
    stage.registerWith(u"15012345678"_s);
    auto *addForm = stage.waitTop<AddVehicleStandIn>();
    QVERIFY(addForm);
    addForm->skip();
    const QList<RecordedRequest> signin = stage.sent(u"signin"_s);
    QCOMPARE(signin.size(), 1);
    QCOMPARE(signin.first().params().value(u"userName"_s).toString(), u"15012345678"_s);
    QVERIFY(stage.api.requestsForCmd(u"addVehicle"_s).isEmpty());
}

// Covers a device for which the server returns a question: "否" must stop the binding, "是" must
// carry it out. The page's user id is three blanks here, so the owner has to come from the
// session.
void TestRegister::bindingQuestionAndCode()
{
    Stage stage;
    QStringList log;
    BindDeviceViewController *bind = registerBindPage(u"o5"_s, u"京B1"_s, u"   "_s, log);
    QVERIFY(bind);
    auto session = std::make_shared<UserData>();
    session->setUserId(u"session-user"_s);
    // The session has to be in place before the binding, where its user id is needed for the
    // request.
    stage.app.setUserData(session);
    stage.nav->pushViewController(bind, false);

    // Only an empty field is refused here; blanks go to the server.
    QTest::mouseClick(bind->buttonWithTag(BindDeviceViewController::BindTag), Qt::LeftButton);
    QCOMPARE(stage.toasts(), QStringList{u"请输入设备号!"_s});
    QVERIFY(stage.nothingSent());

    // A text in alertMess makes the page ask before it binds, with that text as the question.
    stage.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"alertMess", "该设备已绑定其他车辆，是否继续？"}}}}));
    stage.api.replyForCmd(u"bindDeviceVehicleV1"_s, FakeReply::json(QJsonObject{{"result", 0}}));
    bind->tf_deviceNo()->setText(u"  "_s);
    // Called directly rather than by a tap; the check request goes out all the same.
    bind->doBindCarDevice();
    QCOMPARE(stage.sent(u"validateDevice"_s).first().params().value(u"deviceId"_s).toString(), u"  "_s);
    QVERIFY(QTest::qWaitFor([&]() { return VelmorTest::visibleAlert(&stage.window) != nullptr; }, 3000));
    AlertView *question = VelmorTest::visibleAlert(&stage.window);
    QCOMPARE(question->message(), u"该设备已绑定其他车辆，是否继续？"_s);
    QCOMPARE(question->buttonTitleAtIndex(0), u"否"_s);
    QCOMPARE(question->buttonTitleAtIndex(1), u"是"_s);
    question->clickButtonAtIndex(0);
    stage.settleAlert();
    // Absence can't be awaited, so a wrongly sent binding gets 150 ms to show up before the test
    // looks for it.
    QTest::qWait(150);
    QVERIFY(stage.api.requestsForCmd(u"bindDeviceVehicleV1"_s).isEmpty());
    QVERIFY(log.isEmpty());

    // "是" binds the code the field holds at that moment, for the session's user (the page's is blank).
    bind->tf_deviceNo()->setText(u"D-9"_s);
    bind->doBindCarDevice();
    // This is the second check request of the test, so it is asked for by count; the first one is
    // still on record.
    stage.sent(u"validateDevice"_s, 2);
    QVERIFY(QTest::qWaitFor([&]() { return VelmorTest::visibleAlert(&stage.window) != nullptr; }, 3000));
    VelmorTest::visibleAlert(&stage.window)->clickButtonAtIndex(1);
    stage.settleAlert();
    QCOMPARE(stage.sent(u"bindDeviceVehicleV1"_s).first().params(),
             (QJsonObject{{"objId", "o5"}, {"deviceId", "D-9"}, {"ownerUserId", "session-user"}}));
    QCOMPARE(stage.sent(u"cmsPushActivity"_s).first().params(), (QJsonObject{{"deviceId", "D-9"}}));
    // One entry only: the question answered with "否" must not have run the success block.
    QCOMPARE(log, QStringList{u"bound"_s});

    QTest::mouseClick(bind->buttonWithTag(BindDeviceViewController::SkipTag), Qt::LeftButton);
    QCOMPARE(log, (QStringList{u"bound"_s, u"skip"_s}));
}

void TestRegister::plainModeScanerAndPop()
{
    Stage stage;
    // Created without arguments, so it has neither a vehicle nor blocks, and that is what selects
    // plain mode.
    auto *bind = new BindDeviceViewController; // plain mode: one bind button, pops itself
    stage.nav->pushViewController(bind, false);
    QVERIFY(!bind->buttonWithTag(BindDeviceViewController::SkipTag));
    // With no skip button beside it, the bind button is as wide as the text field.
    QCOMPARE(bind->buttonWithTag(BindDeviceViewController::BindTag)->width(), bind->tf_deviceNo()->width());

    Button *scan = bind->buttonWithTag(BindDeviceViewController::ScanTag);
    bind->btnAciton(scan);
    // A guarded pointer, because the dismissed scanner may be deleted; it then turns null instead
    // of dangling.
    QPointer<ScanerStandIn> first = qobject_cast<ScanerStandIn *>(bind->bindVechileScaner());
    QVERIFY(first);
    first->dismissViewController(false);
    bind->btnAciton(scan);
    QPointer<ScanerStandIn> second = qobject_cast<ScanerStandIn *>(bind->bindVechileScaner());
    QVERIFY(second && second != first);
    // If the first scanner still exists, its late result must be ignored, because the page now
    // listens to the second. If it is already gone there is nothing to report, and the field must
    // be empty either way.
    if (first)
        first->read(u"OLD"_s);
    QVERIFY(bind->tf_deviceNo()->text().isEmpty());
    second->read(u"NEW-42"_s);
    QCOMPARE(bind->tf_deviceNo()->text(), u"NEW-42"_s);

    // Without blocks a successful binding pops the page.
    stage.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{}}}));
    stage.api.replyForCmd(u"bindDeviceVehicleV1"_s, FakeReply::json(QJsonObject{{"result", 0}}));
    QTest::mouseClick(bind->buttonWithTag(BindDeviceViewController::BindTag), Qt::LeftButton);
    // The login is the root below the page, so seeing it on top again means that the page was
    // popped.
    QVERIFY(stage.waitTop<LoginViewController>());
    // Read from the recorded request, since the page may no longer exist at this point.
    QCOMPARE(stage.sent(u"bindDeviceVehicleV1"_s).first().params().value(u"deviceId"_s).toString(), u"NEW-42"_s);
}

// A refused check or binding shows the server's note, takes the progress display down and leaves
// the page as it was; a failing cmsPushActivity shows nothing, the success block having run.
void TestRegister::bindingRefusals()
{
    // Three taps go one step further each time: the check is refused, then the binding, then only
    // the push. Replies set between the taps replace the earlier ones for the same cmd.
    Stage stage;
    QStringList log;
    BindDeviceViewController *bind = registerBindPage(u"o6"_s, u"京C2"_s, u"u5"_s, log);
    QVERIFY(bind);
    stage.nav->pushViewController(bind, false);
    bind->tf_deviceNo()->setText(u"DEV-3"_s);
    const auto tapBind = [&] { QTest::mouseClick(bind->buttonWithTag(BindDeviceViewController::BindTag), Qt::LeftButton); };

    stage.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "设备号不存在"}}));
    tapBind();
    // The reply arrives through the event loop, so the progress display is still up directly after
    // the tap.
    QVERIFY(AnimateHud::HUDForView(bind->view()));
    QVERIFY(QTest::qWaitFor([&]() { return stage.toasts().contains(u"设备号不存在"_s); }, 3000));
    QVERIFY(!AnimateHud::HUDForView(bind->view()));
    QCOMPARE(stage.top<BindDeviceViewController>(), bind);
    QCOMPARE(bind->tf_deviceNo()->text(), u"DEV-3"_s);

    // A detail without alertMess raises no question, so the same tap goes on from the check to the
    // binding.
    stage.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{}}}));
    stage.api.replyForCmd(u"bindDeviceVehicleV1"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "设备已绑定"}}));
    tapBind();
    QVERIFY(QTest::qWaitFor([&]() { return stage.toasts().contains(u"设备已绑定"_s); }, 3000));
    QVERIFY(!AnimateHud::HUDForView(bind->view()));
    // The push and the success block both belong to a successful binding; after a refusal neither
    // may have happened.
    QVERIFY(stage.api.requestsForCmd(u"cmsPushActivity"_s).isEmpty());
    QVERIFY(log.isEmpty());
    QCOMPARE(stage.top<BindDeviceViewController>(), bind);

    stage.api.replyForCmd(u"bindDeviceVehicleV1"_s, FakeReply::json(QJsonObject{{"result", 0}}));
    stage.api.replyForCmd(u"cmsPushActivity"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "推送失败"}}));
    tapBind();
    QVERIFY(QTest::qWaitFor([&]() { return !log.isEmpty(); }, 3000));
    QCOMPARE(log, QStringList{u"bound"_s});
    // The request at index 0 is the refused one from the second tap; index 1 is the retry. The
    // owner is u5, the page's own user id, which is used when it isn't blank.
    QCOMPARE(stage.sent(u"bindDeviceVehicleV1"_s, 2).at(1).params(),
             (QJsonObject{{"objId", "o6"}, {"deviceId", "DEV-3"}, {"ownerUserId", "u5"}}));
    QCOMPARE(stage.sent(u"cmsPushActivity"_s).size(), 1);
    // The push's progress display goes with its reply, which shows no error.
    QVERIFY(QTest::qWaitFor([&]() { return !AnimateHud::HUDForView(bind->view()); }, 3000));
    QVERIFY(!stage.toasts().contains(u"推送失败"_s));
}

// Takes one picker through a list without a located city, one with it, a failed request and a
// position fix, and then makes a choice. The section count tells the states apart: 2 for B and S,
// 3 once the located section stands in front.
void TestRegister::pickerRequestStoreFallbackAndChoice()
{
    Stage stage;
    // A current city without a name gives no located section.
    stage.api.replyForCmd(u"cityTreeByCurrentCity"_s, FakeReply::json(cityReply(QJsonObject{{"cityId", "310100"}, {"cityName", ""}})));
    auto *picker = qobject_cast<NewCitySelectViewController *>(ScreenRegistry::create(u"NewCitySelectViewController"_s));
    QVERIFY(picker);
    stage.nav->pushViewController(picker, false);

    // Without a position the coordinates still go out, as the text "0", while address and vspId
    // are left out entirely.
    const QJsonObject params = stage.sent(u"cityTreeByCurrentCity"_s).first().params();
    QCOMPARE(params.value(u"posLongitude"_s).toString(), u"0"_s);
    QCOMPARE(params.value(u"posLatitude"_s).toString(), u"0"_s);
    QVERIFY(!params.contains(u"address"_s));
    QVERIFY(!params.contains(u"vspId"_s));
    QVERIFY(QTest::qWaitFor([&]() { return picker->citySectionList().size() == 2; }, 3000));
    // A successful reply is written to the store; the failure further down depends on that file.
    QVERIFY(QFile::exists(CityDict::storedPath()));
    // Two cities under B and one under S; the unusable current city adds none.
    QCOMPARE(CityDict::readFile(CityDict::storedPath())->detail.allCities().size(), 3);

    // A reply with a full current city puts it first, indexed "★".
    stage.api.replyForCmd(u"cityTreeByCurrentCity"_s, FakeReply::json(cityReply(QJsonObject{{"cityId", "110100"}, {"cityName", "北京市"}, {"provinceId", "110000"}})));
    picker->reloadTableViewDataSource();
    QVERIFY(QTest::qWaitFor([&]() { return picker->citySectionList().size() == 3; }, 3000));
    QCOMPARE(picker->citySectionList().first().letter, NewCitySelectViewController::gpsSectionLetter());
    QCOMPARE(picker->tableView()->sectionIndexTitles(), (QStringList{u"★"_s, u"B"_s, u"S"_s}));

    // After a failure: the stored list, without the located section, until the locator adds one.
    stage.api.replyForCmd(u"cityTreeByCurrentCity"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "服务忙"}}));
    // The list had 3 sections before this call, so a drop to 2 proves that it was rebuilt from the
    // store and not simply left standing.
    picker->reloadTableViewDataSource();
    QVERIFY(QTest::qWaitFor([&]() { return picker->citySectionList().size() == 2; }, 3000));
    QCOMPARE(picker->citySectionList().first().letter, u"B"_s);
    // Falling back to the stored list is silent; the server's note isn't shown.
    QVERIFY(stage.toasts().isEmpty());
    // The temporary session of a registration (no user name) gets no position: it would add a
    // nameless account to the login history.
    auto temporary = std::make_shared<UserData>();
    // Gives the session sign-in data but no user name, which is the state between a registration
    // and its sign-in.
    temporary->setSignData(SigninDetail{});
    stage.app.setUserData(temporary);
    stage.geocoder.places = {locality(u"北京市朝阳区"_s)};
    // The located "北京市朝阳区" matches the listed "北京市" by its first three characters, so the new
    // first section carries the id 110100.
    stage.position.sendPosition(39.9, 116.4);
    QVERIFY(QTest::qWaitFor([&]() { return picker->citySectionList().size() == 3; }, 3000));
    QCOMPARE(picker->citySectionList().first().cityList.first().cityId, u"110100"_s);
    // The picker reports the listed name to the application, whereas the registration form passes
    // on the located name in full.
    QCOMPARE(stage.app.lastPhoneLocationCity(), u"北京市"_s);
    QVERIFY(temporary->lastPhoneLocationCity().isEmpty());
    QVERIFY(UserLoginHis::getLoginHisArray().isEmpty());

    // A choice marks both rows of the city, posts it and pops the picker.
    QVariant posted;
    QObject receiver;
    // The observer writes to `posted` by reference, so that variable has to live at least as long
    // as notifications can arrive here.
    NotificationCenter::defaultCenter().addObserver(&receiver, NotificationName::switch_city,
                                                    [&posted](const Notification &n) { posted = n.object; });
    // The pop may delete the picker, so it is watched through a guarded pointer from here on.
    QPointer<NewCitySelectViewController> alive(picker);
    // Section 0 is the located city, so section 1 is B and its row 0 is 北京市.
    picker->tableView()->tapRowAtIndexPath(IndexPath(1, 0));
    QCOMPARE(posted.value<CityListData>().cityId, u"110100"_s);
    QCOMPARE(posted.value<CityListData>().provinceId, u"110000"_s);
    QCOMPARE(posted.value<CityListData>().cityName, u"北京市"_s);
    // The picker must outlast the tap itself, as its rows are examined next; the pop is awaited
    // only at the end.
    QVERIFY(alive);
    QCOMPARE(picker->selectedCityId(), u"110100"_s);
    // The same city stands in the located section and under B, so one choice has to mark both
    // rows. Row 1 under B is 保定市 and stays unmarked.
    QVERIFY(hasCheck(picker->tableView(), 0, 0));
    QVERIFY(hasCheck(picker->tableView(), 1, 0));
    QVERIFY(!hasCheck(picker->tableView(), 1, 1));
    // The check mark in the picker's blue; the section titles bold grey on a white shadow.
    const QImage checked = picker->tableView()->cellForRowAtIndexPath(IndexPath(1, 0))->grab().toImage();
    QVERIFY(hasColour(checked, QColor(u"#005bac"_s)));
    // The header is requested directly and not placed in the table, so the test owns it and
    // deletes it through the unique_ptr.
    std::unique_ptr<QWidget> header(picker->tableViewViewForHeaderInSection(picker->tableView(), 1));
    auto *title = header->findChild<Label *>();
    QVERIFY(title);
    QCOMPARE(title->text(), u"B"_s);
    QCOMPARE(title->textColor(), QColor(u"#555555"_s));
    QCOMPARE(title->shadowColor(), QColor(Qt::white));
    QCOMPARE(title->shadowOffset(), QPointF(0, 0.5));
    // Holds whether the popped picker still exists or not: once it is deleted the guarded pointer
    // gives null, which differs from the login now on top.
    QVERIFY(QTest::qWaitFor([&]() { return stage.nav->topViewController() != alive.data(); }, 3000));
}

// The moc output is included below because the Q_OBJECT classes are defined in this source, and it
// needs their full definitions above it.
VELMOR_TEST_MAIN(TestRegister)
#include "tst_register.moc"
