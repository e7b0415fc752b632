/*
 * Exercises the add-vehicle form from its presets through input checks and submission to success
 * or failure, with a fake API server, clock and web view in place of the real ones. One Stage per
 * test sets up the session, window, navigation stack and form; the test then fills rows by tag,
 * submits, and compares request parameters, toasts, callbacks and the screen on top. Two kinds of
 * time are mixed: animations and delays move when a test advances the fake clock, while requests,
 * replies and focus changes need the real event loop, hence the QTRY macros. The session, the
 * visible toasts and the city file outlive a single object, so the Stage destructor and cleanup()
 * reset them between tests.
 */
#include "AddVehicleHelpInfo.h"
#include "AddVehicleViewController.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "CarInfoSelectViewController.h"
#include "CustomDisplacementPanel.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeWebView.h"
#include "KZActionSheetNetServicePicker.h"
#include "Label.h"
#include "NotificationNames.h"
#include "PropertyList.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ScrollView.h"
#include "Session.h"
#include "TestMain.h"
#include "TextField.h"
#include "UserData.h"
#include "VehicleLists.h"
#include "filterArrayModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// Serves as the root beneath the form and as the page a success callback pushes; it adds no
// behaviour that could disturb the stack checks.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Enough for a brand or a model. A test that needs the model's displacement list sets expandInfo
// on the result itself.
GridItem item(const QString &id, const QString &name)
{
    GridItem out;
    out.identification = id;
    out.itemDescription = name;
    return out;
}

// The name is fixed because sentMembers() expects it at the end of the car model row, after brand
// and model. The gearbox is a code in text form: "2" is shown as 无级变速(CVT), while "7" has no
// entry.
GridItem style(const QString &id, const QString &displacement, const QString &gearbox)
{
    GridItem out = item(id, u"2016款 舒适型"_s);
    out.displacement = displacement;
    out.transmissionType = gearbox;
    return out;
}

// A logged-in session (user 100238 in `city`), the API on the fake server, and the form pushed
// (or presented as the root of its own stack) in a shown window on the fake clock.
struct Stage
{
    // Members are destroyed in reverse order, so the clock, declared first, outlives the server
    // and the window that run on it.
    FakeClock clock;
    FakeApiServer api;
    AppWindow window;
    // Owned by the Stage and deleted by hand in the destructor, together with the screens on its
    // stack.
    BaseUINavigationController *nav = new BaseUINavigationController(new PlainScreen);
    BaseUINavigationController *presented = nullptr;
    // The form leaves the stack after a successful add and may be deleted then; the QPointer turns
    // null instead of dangling, which lets waiting conditions test it first.
    QPointer<AddVehicleViewController> form;
    QObject observer;
    // Counts refresh_my_vehicles notifications since this Stage was built. The handler captures
    // `this`, so a Stage must stay where it was constructed.
    int refreshes = 0;

    // The screen argument is evaluated before the constructor runs, so the form exists before the
    // fake clock, the server and the session do. Presets that depend on the session's city
    // therefore have to be read later than the form's construction.
    explicit Stage(AddVehicleViewController *screen = new AddVehicleViewController, bool present = false,
                   const QString &city = u"深圳市"_s)
        : form(screen)
    {
        // The fake server and the session must both be in place before the form is shown below,
        // since the plate preset comes from the session's city.
        api.useAsApi();
        auto user = std::make_shared<UserData>();
        SigninDetail sign;
        sign.userId = u"100238"_s;
        sign.cityName = city;
        user->setUserId(sign.userId);
        user->setSignData(sign);
        Session::setCurrent(user);
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_my_vehicles,
                                                        [this](const Notification &) { ++refreshes; });
        // The height matches the device/height override set in initTestCase(), so layout code sees
        // one consistent screen size.
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        if (present) {
            presented = new BaseUINavigationController(screen);
            nav->topViewController()->presentViewController(presented, true);
        } else {
            nav->pushViewController(screen, false);
        }
        // Lets the presentation animation and any start-up delays finish, so tests begin with a
        // settled form.
        clock.advance(1000);
    }
    ~Stage()
    {
        // Visible toasts are a global list. One left over here would show up in the next test's
        // toasts(), where several checks expect exactly one message.
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        // The window lets go of the root before it is deleted, so it doesn't keep a pointer to a
        // dead controller.
        window.setRootViewController(nullptr);
        delete nav;
        // Pending deferred deletions run while the clock, server and window members still exist,
        // and before the session is cleared.
        flushDeletes();
        Session::setCurrent(nullptr);
    }

    TextField *row(int tag) const { return form->rowField(tag); }
    QStringList toasts() const
    {
        // Comparing this whole list with a single message also proves that no second toast is
        // showing; tests that expect leftovers from an earlier step use contains() instead.
        QStringList out;
        for (Toast *toast : Toast::visibleToasts())
            out << toast->text();
        return out;
    }
    // Plate, a chosen 1.6 style with gearbox code 2, the preset fuel.
    void fillValid(const QString &displacement = u"1.6"_s)
    {
        row(AddVehicleViewController::kPlateTag)->setText(u"粤B12345"_s);
        // Calling the form's handler directly skips the selection screen. The ids B1, P7 and S33
        // come back in the request as brandId, productId and styleId.
        form->carModelChosen(item(u"B1"_s, u"大众"_s), item(u"P7"_s, u"朗逸"_s),
                             style(u"S33"_s, displacement, u"2"_s));
    }
    // Returns the parameters of the request the form sent, or nullopt if none arrives in time, for
    // instance because a check refused the input. It doesn't wait for the reply to be handled;
    // callers that need that wait on conectionArray() or on the result.
    std::optional<QJsonObject> submit()
    {
        // Counting first keeps earlier requests from satisfying the wait: with none before, it
        // waits for the first; with two before, for the third.
        const qsizetype before = api.requests().size();
        form->attemptAddVehicle();
        if (!api.waitForRequests(int(before) + 1, 2000))
            return std::nullopt;
        return api.requests().last().params();
    }
};

} // namespace

// Qt Test runs the slots in order and calls a slot once per row of its _data function. Each Stage
// is a local variable, so its destructor still cleans up when a failing QVERIFY or QCOMPARE
// returns early.
class TestAddVehicle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        AppSettings::instance().setOverride(u"device/height"_s, 568);
        RequestContextValues values;
        values.userName = u"13800000001"_s;
        values.userId = u"100238"_s;
        // Static because install() is given a pointer: the context must outlive this function and
        // serve all the tests that follow.
        static ValueRequestContext context(values);
        RequestContext::install(&context);
        // Lets scanReturnAndHelp() read the HTML handed to the help page instead of rendering it.
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
    }
    void cleanup()
    {
        // Runs after each test and each data row, also after a failure. Without it the file
        // written by documentsCityFileAndPlateCheck() would give later forms the plate 粤Z instead
        // of 粤B.
        QFile::remove(AppDelegate::cityDataPath());
        flushDeletes();
    }

    void separatedArray_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("、") << u"1.6L、1.8L"_s << QStringList{u"1.6L"_s, u"1.8L"_s};
        QTest::newRow("-") << u"1.6-2.0"_s << QStringList{u"1.6"_s, u"2.0"_s};
        QTest::newRow("blank") << u"1.6 1.8"_s << QStringList{u"1.6"_s, u"1.8"_s};
        // One separator does all the splitting: the "、" cuts the text into "1.6" and "1.8-2.0",
        // and the "-" stays inside the second part.
        QTest::newRow("first separator decides") << u"1.6、1.8-2.0"_s << QStringList{u"1.6"_s, u"1.8-2.0"_s};
        // A value without a separator is taken as one displacement and gets the unit if it lacks
        // it, whereas the parts of a split list are left as they are.
        QTest::newRow("single gets L") << u"1.6"_s << QStringList{u"1.6L"_s};
        QTest::newRow("single with L") << u"1.6L"_s << QStringList{u"1.6L"_s};
        // An empty or null list still gives one choice, the "自定义" entry, so the picker is never
        // without a row and leads to the custom panel.
        QTest::newRow("empty") << u""_s << QStringList{u"自定义"_s};
        QTest::newRow("absent") << QString() << QStringList{u"自定义"_s};
        // Empty parts are kept, so a trailing separator adds a blank choice at the end.
        QTest::newRow("trailing separator") << u"1.6、"_s << QStringList{u"1.6"_s, u""_s};
    }
    void separatedArray()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, choices);
        QCOMPARE(filterArrayModel::SeparatedArray(list), choices);
    }

    void judgeStringAndDuplicates()
    {
        // The text searched for comes first and the text searched in second; the next check swaps
        // them to pin that order.
        QVERIFY(filterArrayModel::judgeStringWithContainString(u"L"_s, u"1.6L"_s));
        QVERIFY(!filterArrayModel::judgeStringWithContainString(u"1.6L"_s, u"L"_s));
        QVERIFY(!filterArrayModel::judgeStringWithContainString(u"L"_s, u""_s));
        // The first occurrence of a value stays in its place and later ones are dropped, across a
        // list that mixes numbers and strings.
        QCOMPARE(filterArrayModel::filterArrayRemoveSameObject({1, u"a"_s, 1, u"b"_s, u"a"_s}),
                 (QVariantList{1, u"a"_s, u"b"_s}));
    }

    // The form's rows, the plate preset and the fuel preset.
    void formAndPresets()
    {
        Stage stage;
        AddVehicleViewController *form = stage.form;
        QCOMPARE(form->title(), u"添加车辆"_s);
        QCOMPARE(form->vehicleProperties().size(), 8);
        // Row tags run without gaps from 4096 for the plate to 4103, which is what lets rows be
        // addressed as kPlateTag plus an index.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(stage.row(AddVehicleViewController::kPlateTag + i)->tag(), 4096 + i);
        QCOMPARE(stage.row(AddVehicleViewController::kPlateTag)->text(), u"粤B"_s);
        QCOMPARE(form->queryHistory().value(u"province"_s).toString(), u"广东"_s);
        QCOMPARE(form->queryHistory().value(u"cityId"_s).toString(), u"440300"_s);
        // The third fuel of the bundle's list is preset.
        QCOMPARE(stage.row(AddVehicleViewController::kFuelTag)->text(), u"93号汽油"_s);
        QCOMPARE(form->fuelTypeId(), u"3"_s);
        QVERIFY(form->skipButton() == nullptr);
        QCOMPARE(form->addButton()->titleForState(Button::Normal), u"添  加"_s);
        QVERIFY(ScreenRegistry::isRegistered(u"AddVehicleViewController"_s));
    }

    void platePreset_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("plate");
        // The first three characters of the session's city are compared with the names in the city
        // list: "深圳市南山区" is cut to "深圳市" and matches. "深圳" has just two, is compared as it stands
        // and doesn't match "深圳市", so the plate stays empty.
        QTest::newRow("first three characters") << u"深圳市南山区"_s << u"粤B"_s;
        QTest::newRow("two characters compared whole") << u"深圳"_s << u""_s;
        QTest::newRow("city without code") << u"东莞市"_s << u""_s;
        QTest::newRow("no city") << u""_s << u""_s;
    }
    void platePreset()
    {
        QFETCH(QString, city);
        QFETCH(QString, plate);
        Stage stage(new AddVehicleViewController, false, city);
        QCOMPARE(stage.row(AddVehicleViewController::kPlateTag)->text(), plate);
    }

    // The documents' city file comes before the bundle's; it also serves checkVehicleNo.
    void documentsCityFileAndPlateCheck()
    {
        // The folder may not exist yet on a test machine. The file has to be written before the
        // Stage is built, because showing the form already sets the plate.
        QDir().mkpath(QFileInfo(AppDelegate::cityDataPath()).absolutePath());
        const QVariantMap city{{u"cityName"_s, u"深圳市"_s}, {u"code"_s, u"粤Z"_s}, {u"cityId"_s, u"9"_s}};
        const QVariantMap noCode{{u"cityName"_s, u"某市"_s}};
        // The entry without a code stands ahead of the matching city, so the lookup has to pass
        // over it and go on instead of stopping there.
        const QVariantMap province{{u"provinceName"_s, u"广东"_s}, {u"cities"_s, QVariantList{noCode, city}}};
        QVERIFY(PropertyList::writeFile(AppDelegate::cityDataPath(), QVariantMap{{u"provinces"_s, QVariantList{province}}}));
        Stage stage;
        QCOMPARE(stage.row(AddVehicleViewController::kPlateTag)->text(), u"粤Z"_s);
        // The lower-case z is accepted against the code 粤Z, so letter case doesn't count. 粤B is
        // refused below because the documents' file replaces the bundle's list instead of adding
        // to it.
        QVERIFY(AddVehicleViewController::checkVehicleNo(u"粤z12345"_s));
        QVERIFY(!AddVehicleViewController::checkVehicleNo(u"粤B12345"_s));
    }

    // An empty form asks for the plate and gives it the keyboard; with only the plate it asks
    // for the car model and opens the picker.
    void missingRows()
    {
        Stage stage;
        // The preset has already put 粤B in the row, so it must be emptied to reach the check for a
        // missing plate.
        stage.row(AddVehicleViewController::kPlateTag)->clear();
        stage.form->attemptAddVehicle();
        QCOMPARE(stage.toasts(), QStringList{u"请输入车牌号"_s});
        // Focus can arrive after the call returns, so the comparison is retried while the event
        // loop runs.
        QTRY_COMPARE(stage.form->curFocusTextField(), stage.row(AddVehicleViewController::kPlateTag));

        stage.row(AddVehicleViewController::kPlateTag)->setText(u"粤B12345"_s);
        stage.form->attemptAddVehicle();
        // The toast from the first attempt may still be visible, so the list is searched, not
        // compared whole.
        QVERIFY(stage.toasts().contains(u"请选择车款信息"_s));
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"CarInfoSelectViewController"_s));
        QCOMPARE(stage.api.requests().size(), 0);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("vin");
        QTest::addColumn<QString>("message");
        // A plate needs seven characters, the first of them not a Latin letter. The VIN may be
        // empty, but one that is filled in needs 17 characters, so the rows try 16 and 18.
        QTest::newRow("plate of 6") << u"粤B1234"_s << u""_s << u"请输入正确的车牌号"_s;
        QTest::newRow("plate of 8") << u"粤B123456"_s << u""_s << u"请输入正确的车牌号"_s;
        QTest::newRow("latin first") << u"AB12345"_s << u""_s << u"请输入正确的车牌号"_s;
        QTest::newRow("VIN of 16") << u"粤B12345"_s << u"LSVAU2180N212345"_s << u"请输入正确车架号"_s;
        QTest::newRow("VIN of 18") << u"粤B12345"_s << u"LSVAU2180N21234567"_s << u"请输入正确车架号"_s;
    }
    void refusedValues()
    {
        QFETCH(QString, plate);
        QFETCH(QString, vin);
        QFETCH(QString, message);
        Stage stage;
        // Starting from a valid form and then overwriting plate and VIN makes the value under test
        // the sole reason for a refusal.
        stage.fillValid();
        stage.row(AddVehicleViewController::kPlateTag)->setText(plate);
        stage.row(AddVehicleViewController::kVinTag)->setText(vin);
        stage.form->attemptAddVehicle();
        QCOMPARE(stage.toasts(), QStringList{message});
        // Gives a wrongly sent request real time to reach the server; counting at once could pass
        // too early.
        QTest::qWait(50);
        QCOMPARE(stage.api.requests().size(), 0);
    }

    void sentMembers_data()
    {
        QTest::addColumn<QString>("displacement");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // The litre unit is for display: "1.6" is shown as "1.6L", and both forms are sent as
        // "1.6". The T is kept in the request, since it tells a turbo engine apart.
        QTest::newRow("1.6") << u"1.6"_s << u"1.6L"_s << u"1.6"_s;
        QTest::newRow("1.6L") << u"1.6L"_s << u"1.6L"_s << u"1.6"_s;
        QTest::newRow("2.0T") << u"2.0T"_s << u"2.0T"_s << u"2.0T"_s;
    }
    // A style fills and locks displacement and gearbox; empty alias, VIN and date are left out.
    void sentMembers()
    {
        QFETCH(QString, displacement);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        Stage stage;
        stage.api.replyForCmd(u"addVehicle"_s, u"replies/AddVehicle.json"_s);
        stage.fillValid(displacement);
        TextField *displacementRow = stage.row(AddVehicleViewController::kDisplacementTag);
        TextField *gearbox = stage.row(AddVehicleViewController::kGearboxTag);
        QCOMPARE(displacementRow->text(), shown);
        // The chosen style fixes displacement and gearbox, so both rows are locked against values
        // that would contradict it.
        QVERIFY(!displacementRow->isEnabled());
        QCOMPARE(gearbox->text(), u"无级变速(CVT)"_s);
        QVERIFY(!gearbox->isEnabled());
        QCOMPARE(stage.row(AddVehicleViewController::kCarModelTag)->text(), u"大众朗逸2016款 舒适型"_s);

        const std::optional<QJsonObject> params = stage.submit();
        QVERIFY(params);
        // The whole object is compared, so an extra member fails the test as surely as a missing
        // one; that is how the absence of alias, VIN and date is proved. The fuel "3" comes from
        // the preset, which fillValid() leaves alone.
        const QJsonObject expected{{u"userId"_s, u"100238"_s}, {u"objType"_s, u"1"_s},     {u"lpno"_s, u"粤B12345"_s},
                                   {u"brandId"_s, u"B1"_s},     {u"productId"_s, u"P7"_s},   {u"styleId"_s, u"S33"_s},
                                   {u"fuelType"_s, u"3"_s},
                                   {u"displacement"_s, sent},  {u"transmissionType"_s, u"2"_s}};
        QCOMPARE(*params, expected);
        // The progress display is still up because the clock hasn't moved; normalModeSuccess()
        // covers how it goes away.
        QVERIFY(AnimateHud::HUDForView(&stage.window));
    }

    // Alias, VIN and a date go out; a caller's user id is the owner; no style leaves the rows open.
    void optionalMembersAndModelWithoutStyle()
    {
        Stage stage;
        // Takes precedence over the session's 100238 in the request.
        stage.form->setUserId(u"U777"_s);
        stage.row(AddVehicleViewController::kPlateTag)->setText(u"粤B12345"_s);
        GridItem model = item(u"P7"_s, u"朗逸"_s);
        // With no style to fix the displacement, this list is split by the SeparatedArray() rules
        // and offered in the picker.
        model.expandInfo = u"1.6、1.8"_s;
        stage.form->carModelChosen(item(u"B1"_s, u"大众"_s), model, std::nullopt);
        QCOMPARE(stage.form->diplaceValueArray(), (QStringList{u"1.6"_s, u"1.8"_s}));
        QVERIFY(stage.row(AddVehicleViewController::kDisplacementTag)->isEnabled());
        QVERIFY(stage.row(AddVehicleViewController::kGearboxTag)->text().isEmpty());

        stage.form->attemptAddVehicle();
        QVERIFY(stage.toasts().contains(u"请选择排量信息"_s));
        QVERIFY(stage.form->currentPicker());
        // Confirming without moving the wheel takes the first entry, here "1.6". The same happens
        // with the gearbox below, whose first entry 自动(AT) is sent as "0".
        stage.form->currentPicker()->done();
        QCOMPARE(stage.row(AddVehicleViewController::kDisplacementTag)->text(), u"1.6"_s);

        stage.form->attemptAddVehicle();
        QVERIFY(stage.toasts().contains(u"请选择变速度箱类型"_s));
        QVERIFY(stage.form->currentPicker());
        stage.form->currentPicker()->done();
        QCOMPARE(stage.row(AddVehicleViewController::kGearboxTag)->text(), u"自动(AT)"_s);

        stage.row(AddVehicleViewController::kAliasTag)->setText(u"小白"_s);
        stage.row(AddVehicleViewController::kVinTag)->setText(u"LSVAU2180N2123456"_s);
        stage.row(AddVehicleViewController::kRegistTimeTag)->setText(u"2019-08-01"_s);
        const std::optional<QJsonObject> params = stage.submit();
        QVERIFY(params);
        QCOMPARE(params->value(u"userId"_s).toString(), u"U777"_s);
        QCOMPARE(params->value(u"idName"_s).toString(), u"小白"_s);
        QCOMPARE(params->value(u"vin"_s).toString(), u"LSVAU2180N2123456"_s);
        QCOMPARE(params->value(u"registTime"_s).toString(), u"2019-08-01"_s);
        QCOMPARE(params->value(u"transmissionType"_s).toString(), u"0"_s);
        QVERIFY(!params->contains(u"styleId"_s));
    }

    void gearboxCodeOutsideTheTable()
    {
        Stage stage;
        // A code with no entry in the gearbox table is dropped instead of sent: the row stays
        // empty and open, so the user can still choose one.
        stage.form->carModelChosen(item(u"B1"_s, u"大众"_s), item(u"P7"_s, u"朗逸"_s), style(u"S1"_s, u"1.4T"_s, u"7"_s));
        QVERIFY(stage.row(AddVehicleViewController::kGearboxTag)->text().isEmpty());
        QVERIFY(stage.row(AddVehicleViewController::kGearboxTag)->isEnabled());
        QVERIFY(stage.form->transmissionType().isEmpty());
    }

    // The displacement row answers before a model; "自定义" opens the panel.
    void displacementBeforeModelAndCustomPanel()
    {
        Stage stage;
        // Without a model there are no displacements to offer, so the row refuses focus and shows
        // a message.
        QVERIFY(!stage.row(AddVehicleViewController::kDisplacementTag)->becomeFirstResponder());
        QCOMPARE(stage.toasts(), QStringList{u"请先选择车款信息"_s});

        stage.form->carModelChosen(item(u"B1"_s, u"大众"_s), item(u"P7"_s, u"朗逸"_s), std::nullopt);
        // This model has no expandInfo, which SeparatedArray() turns into the single choice "自定义".
        // Confirming it opens the panel instead of filling the row.
        QCOMPARE(stage.form->diplaceValueArray(), QStringList{u"自定义"_s});
        stage.row(AddVehicleViewController::kDisplacementTag)->becomeFirstResponder();
        QVERIFY(stage.form->currentPicker());
        stage.form->currentPicker()->done();
        CustomDisplacementPanel *panel = stage.form->displacementPanel();
        QVERIFY(panel);
        QCOMPARE(panel->tag(), 8192);
        QCOMPARE(panel->cancelButton()->tag(), 8193);
        QCOMPARE(panel->confirmButton()->tag(), 8194);
        // Typed as key events, not set as text, so the characters pass through the panel's input
        // filter.
        QTest::keyClicks(panel->displacementTextField(), u"1.8"_s);
        panel->turboBox()->click();
        QCOMPARE(panel->units()->text(), u"T"_s);
        panel->confirmButton()->click();
        QCOMPARE(stage.row(AddVehicleViewController::kDisplacementTag)->text(), u"1.8T"_s);
        QCOMPARE(stage.form->displaceId(), u"1.8T"_s);

        // A reopened panel starts unticked.
        stage.form->showCustomDisplacement();
        // The pointer is fetched again because the earlier panel was closed by its confirm button
        // and may no longer exist.
        panel = stage.form->displacementPanel();
        QVERIFY(!panel->buttonSelected());
        QCOMPARE(panel->units()->text(), u"L"_s);
        // A whole number is completed to one decimal and the unit added: "2" becomes "2.0L".
        QTest::keyClicks(panel->displacementTextField(), u"2"_s);
        panel->confirmButton()->click();
        QCOMPARE(stage.form->displaceId(), u"2.0L"_s);
    }

    void panelInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The filter drops each key that would break the format and carries on with the next. For
        // "1a.b6" it keeps 1, drops a, keeps the point, drops b and keeps 6, giving "1.6"; for
        // ".5" the point is dropped because no digit precedes it.
        QTest::newRow("three digits") << u"123"_s << u"12"_s;
        QTest::newRow("two decimals") << u"1.55"_s << u"1.5"_s;
        QTest::newRow("leading point") << u".5"_s << u"5"_s;
        QTest::newRow("double point") << u"1..5"_s << u"1.5"_s;
        QTest::newRow("letters") << u"1a.b6"_s << u"1.6"_s;
    }
    void panelInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // Declared before the panel so that the panel, also on the stack, is destroyed first. In
        // the other order the host would try to delete its child itself.
        QWidget host;
        host.resize(320, 400);
        CustomDisplacementPanel panel(&host, {});
        QTest::keyClicks(panel.displacementTextField(), typed);
        QCOMPARE(panel.displacementTextField()->text(), kept);
        QCOMPARE(CustomDisplacementPanel::displacementValue(u"0"_s, false), u"0.0L"_s);
    }

    // After 5 s: hud gone, "添加成功", refresh, the block with the new vehicle, the form leaves;
    // a page the block pushed stays on top.
    void normalModeSuccess()
    {
        Stage stage;
        stage.api.replyForCmd(u"addVehicle"_s, u"replies/AddVehicle.json"_s);
        QList<GrantedVehicle> added;
        QPointer<ViewController> pushed;
        stage.form->setAddSuccessBlock([&](const GrantedVehicle &vehicle) {
            added << vehicle;
            pushed = new PlainScreen;
            // Pushed while the form is still on the stack, giving root, form and page. The form
            // must then remove itself from the middle instead of popping the top, which leaves the
            // two controllers checked below.
            stage.nav->pushViewController(pushed, false);
        });
        stage.fillValid();
        stage.row(AddVehicleViewController::kAliasTag)->setText(u"小白"_s);
        QVERIFY(stage.submit());
        // The reply arrives in real time and starts the delay on the fake clock. Advancing before
        // the connection list is empty would move the clock past a timer that doesn't exist yet.
        QTRY_VERIFY(stage.api.requests().size() == 1 && stage.form && stage.form->conectionArray().isEmpty());
        // One millisecond short of the delay nothing has happened; the single step after it
        // reaches 5000 and pins the exact length.
        stage.clock.advance(4999);
        QVERIFY(added.isEmpty());
        QVERIFY(AnimateHud::HUDForView(&stage.window));
        stage.clock.advance(1);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].objId, u"880017"_s);
        QCOMPARE(added[0].lpno, u"粤B12345"_s);
        QCOMPARE(added[0].idName, u"小白"_s);
        QVERIFY(stage.toasts().contains(u"添加成功"_s));
        QCOMPARE(stage.refreshes, 1);
        QCOMPARE(stage.nav->topViewController(), pushed.data());
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        stage.clock.advance(1000);
        QVERIFY(!AnimateHud::HUDForView(&stage.window));
    }

    void presentedFormDismissesItsStack()
    {
        Stage stage(new AddVehicleViewController, true);
        QVERIFY(stage.form->isVisible());
        stage.api.replyForCmd(u"addVehicle"_s, u"replies/AddVehicle.json"_s);
        stage.fillValid();
        QVERIFY(stage.submit());
        QTRY_VERIFY(stage.form->conectionArray().isEmpty());
        // The first step fires the delayed success handling, which starts the dismissal; the
        // second lets its animation finish.
        stage.clock.advance(5000);
        stage.clock.advance(1000);
        QVERIFY(!stage.nav->topViewController()->presentedViewController());
        QCOMPARE(stage.refreshes, 1);
    }

    void registrationMode()
    {
        AddVehicleViewController *form = AddVehicleViewController::initForRegister();
        Stage stage(form);
        QVERIFY(form->isForRegister());
        QVERIFY(form->fd_interactivePopDisabled());
        QCOMPARE(form->skipButton()->titleForState(Button::Normal), u"跳  过"_s);
        int skips = 0;
        QList<GrantedVehicle> added;
        form->setSkipBlock([&] { ++skips; });
        form->setAddSuccessBlock([&](const GrantedVehicle &vehicle) { added << vehicle; });
        // Skipping just calls the block. The form stays on top, so leaving it is up to whoever set
        // the block.
        form->skipButton()->click();
        QCOMPARE(skips, 1);
        QCOMPARE(stage.nav->topViewController(), form);

        stage.api.replyForCmd(u"addVehicle"_s, u"replies/AddVehicle.json"_s);
        stage.fillValid();
        QVERIFY(stage.submit());
        // In registration mode the block runs as soon as the reply is handled, without the clock
        // being advanced.
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(added[0].objId, u"880017"_s);
        QVERIFY(!AnimateHud::HUDForView(&stage.window) || AnimateHud::HUDForView(&stage.window)->isHidden());
        // Goes past the five seconds of the normal mode to show that no delayed toast, refresh or
        // departure follows; the caller decides what comes next.
        stage.clock.advance(6000);
        QVERIFY(!stage.toasts().contains(u"添加成功"_s));
        QCOMPARE(stage.refreshes, 0);
        QCOMPARE(stage.nav->topViewController(), form);
    }

    void failureKeepsTheForm()
    {
        Stage stage;
        // A result other than 0 counts as a failure, and its resultNote is shown to the user as it
        // stands.
        stage.api.replyForCmd(u"addVehicle"_s, FakeReply::json(QJsonObject{{u"result"_s, 3}, {u"resultNote"_s, u"车牌号已存在"_s}}));
        stage.fillValid();
        QVERIFY(stage.submit());
        QTRY_VERIFY(stage.toasts().contains(u"车牌号已存在"_s));
        QCOMPARE(stage.row(AddVehicleViewController::kPlateTag)->text(), u"粤B12345"_s);
        QCOMPARE(stage.nav->topViewController(), stage.form.data());
    }

    // The server-fed brand picker (not on the form's paths) sets the brand id and the row.
    void serverBrandPicker()
    {
        Stage stage;
        const QJsonArray brands{QJsonObject{{u"id"_s, u"B9"_s}, {u"name"_s, u"大众"_s}}};
        stage.api.replyForCmd(u"vehicleBrandInfoV3"_s,
                              FakeReply::json(QJsonObject{{u"result"_s, 0},
                                                          {u"detail"_s, QJsonObject{{u"dataList"_s, brands}}}}));
        // The picker may delete itself once confirmed or closed, so it is held by a QPointer and
        // tested before use.
        QPointer<KZActionSheetNetServicePicker> picker =
            stage.form->showBrandPicker(stage.row(AddVehicleViewController::kCarModelTag));
        // Confirming before the brands have arrived would leave nothing to select.
        QTRY_VERIFY(picker && picker->hasData());
        picker->done();
        QCOMPARE(stage.form->brandId(), u"B9"_s);
        QCOMPARE(stage.row(AddVehicleViewController::kCarModelTag)->text(), u"大众"_s);
        QCOMPARE(stage.api.requests().first().cmd(), u"vehicleBrandInfoV3"_s);
    }

    // The scanner fills the VIN row; returns move between rows; help page or its replacement.
    // A click out of the VIN row asks the form to end its editing: the room the row took below the
    // form goes and the form returns to the top in 0.3 s.
    void leavingTheVinRowGivesTheRoomBack()
    {
        Stage stage;
        // Qt gives keyboard focus to widgets in an active window; without this the clicks below
        // might not start editing.
        QApplication::setActiveWindow(&stage.window);
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        ScrollView *scroll = stage.form->scrollView();
        const qreal height = stage.form->view()->height();
        TextField *vin = stage.row(AddVehicleViewController::kVinTag);
        QTest::mouseClick(vin, Qt::LeftButton, {}, QPoint(120, 20));
        QTRY_VERIFY(vin->isEditing());
        QCOMPARE(scroll->contentSize().height(), height + 220);
        // Lets the animation that brought the VIN row into view end, so it can't overwrite the
        // offset set next.
        stage.clock.advance(400);
        scroll->setContentOffset(QPointF(0, 40)); // scrolled down a little meanwhile

        TextField *alias = stage.row(AddVehicleViewController::kAliasTag);
        QTest::mouseClick(alias, Qt::LeftButton, {}, QPoint(120, 30));
        QTRY_VERIFY(alias->isEditing());
        QVERIFY(!vin->isEditing());
        // Half of the 0.3 s has passed, so the offset should be well between 40 and 0. The wide
        // range from 5 to 35 checks that it is animated without depending on the easing curve.
        // Another 200 ms brings the total to 350, past the end.
        stage.clock.advance(150);
        QVERIFY2(scroll->contentOffset().y() > 5 && scroll->contentOffset().y() < 35,
                 qPrintable(QString::number(scroll->contentOffset().y())));
        stage.clock.advance(200);
        QCOMPARE(scroll->contentOffset(), QPointF(0, 0));
        QCOMPARE(scroll->contentSize().height(), height);
    }

    void scanReturnAndHelp()
    {
        Stage stage;
        stage.form->scanBarCode();
        stage.clock.advance(1000);
        // The scanner may be presented by the form or by its navigation controller, so both are
        // asked.
        ViewController *shown = stage.form->presentedViewController();
        if (!shown)
            shown = stage.nav->presentedViewController();
        auto *scanner = qobject_cast<BarCodeScanerViewController *>(shown);
        QVERIFY(scanner);
        // Stands in for a real scan. The text goes into the row unchanged, with its leading space.
        stage.form->barCodeScanerDidFinish(scanner, BarCodeData{u" LSVAU2180N2123456"_s, {}});
        stage.clock.advance(1000);
        QCOMPARE(stage.row(AddVehicleViewController::kVinTag)->text(), u" LSVAU2180N2123456"_s);

        stage.form->textFieldShouldReturn(stage.row(AddVehicleViewController::kPlateTag));
        QTRY_COMPARE(stage.form->curFocusTextField(), stage.row(AddVehicleViewController::kAliasTag));

        int replaced = 0;
        // While this block is set, the help button calls it and pushes no page; setting an empty
        // one below brings the built-in help page back.
        stage.form->setShowDesBlock([&] { ++replaced; });
        stage.form->helpButton()->click();
        QCOMPARE(replaced, 1);
        QCOMPARE(stage.nav->topViewController(), stage.form.data());
        stage.form->setShowDesBlock({});
        stage.form->helpButton()->click();
        stage.clock.advance(1000);
        auto *help = qobject_cast<AddVehicleHelpInfo *>(stage.nav->topViewController());
        QVERIFY(help);
        QCOMPARE(help->title(), u"注意事项"_s);
        auto *web = qobject_cast<FakeWebView *>(help->webView());
        QVERIFY(web);
        QCOMPARE(web->loadedHtml.size(), 1);
        QVERIFY(web->loadedHtml.first().contains(u"车架号"_s));
    }
};

// The include that follows is needed because the Q_OBJECT classes are defined in this source file;
// without the generated code their meta-objects would be undefined at link time.
VELMOR_TEST_MAIN(TestAddVehicle)
#include "tst_add_vehicle.moc"
