/*
 * Checks the booking screens from the store list to the booking history: what they send, how they
 * take replies and how they hand data to each other. A Stage signs a user in, holds the fakes and
 * shows a root screen; the tests set replies by cmd, push a screen by name and then act through
 * its methods, pickers and alerts. A picked store reaches the reservation form as a notification,
 * while the store list opens the test drive form directly. Replies need the event loop to run, but
 * delayed toasts need the stage's clock advanced. The builders at the top make the server's JSON.
 */
#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Auto4SServiceMenuViewController.h"
#include "BaseViewController.h"
#include "BookingDriveViewController.h"
#include "Button.h"
#include "Car4sStoreViewController.h"
#include "GridMenuView.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "FenwoldImage.h"
#include "MultiButtonSelectView.h"
#include "NotificationNames.h"
#include "OrderHistoryController.h"
#include "ReservationViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "TestMain.h"
#include "UserData.h"
#include "ModelMapper.h"
#include "TableViewCell.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// Serves as the bottom of the navigation: finding this type on top proves that a picker has closed
// and opened nothing in its place.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// User U1 (vsp P1, corp C1, dept D1, default vehicle DV) with vehicle V1 (plate 京A1, store A1
// "一店") signed in (see ScreenStage), a plain root screen.
struct BookingFakes
{
    // Records the URLs the screens open, and so also shows that none was opened.
    FakeHandoff handoff;
};

// The sign-in data are more than decoration: several of them are what a screen falls back on when
// the vehicle has no value of its own.
struct Stage : VelmorTest::ScreenStageWith<BookingFakes>
{
    // The user data hold this same object, so a test can blank authId or objId and the next
    // request takes the fallback.
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    Stage() : ScreenStageWith(u"U1"_s)
    {
        // Dates below are reckoned from here, such as the proposed time two days later and the
        // pickers' earliest date.
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        vehicle->objId = u"V1"_s;
        vehicle->lpno = u"京A1"_s;
        vehicle->authId = u"A1"_s;
        vehicle->authName = u"一店"_s;
        SigninDetail sign;
        sign.vspId = u"P1"_s;
        sign.operatorCorpId = u"C1"_s;
        // Sent as the store's department when the vehicle has none.
        sign.operatorDeptId = u"D1"_s;
        // Sent as objId by the history when the vehicle has no id.
        sign.defaultPrivObjId = u"DV"_s;
        // This name and the mobile number below are what the test drive form starts with.
        sign.realName = u"张三"_s;
        sign.mobile = u"13800000000"_s;
        user->setSignData(sign);
        user->setCurSelectedVechile(vehicle);
        QVERIFY(show(new PlainScreen));
    }
};

// An empty id leaves carrierDeptId out altogether instead of sending an empty one, which is how a
// store without an id is made.
QJsonObject store(const QString &id, const QString &name, const QString &phone = QString())
{
    QJsonObject s{{"carrierDeptName", name}, {"salePhone", phone}};
    if (!id.isEmpty())
        s.insert(u"carrierDeptId"_s, id);
    return s;
}

// Page 0 of 1, so the list knows that nothing more is to come and can say so in its footer.
QJsonObject cityReply(const QJsonArray &cities)
{
    return {{"result", 0}, {"pageNo", 0}, {"pages", 1}, {"detail", QJsonObject{{"cityList", cities}}}};
}

// The tests address these by position: section 1, row 0 is S1 with a phone number, and row 1 is
// the store without an id. A change of order would break them.
const QJsonArray kCities{
    QJsonObject{{"cityName", "天津"}, {"storeList", QJsonArray{store(u"S2"_s, u"津一店"_s, u"022-1"_s)}}},
    QJsonObject{{"cityName", "北京"},
                {"storeList", QJsonArray{store(u"S1"_s, u"京一店"_s, u"010-1"_s), store(QString(), u"京二店"_s)}}}};

// The footer tells how the last load ended, so waiting for its text is how the tests wait for a
// reply to be dealt with.
QString footerText(BaseTableViewController *list)
{
    return list->footerView()->statusLabel()->text();
}

// Flattens the table into one list, city headers as they are and stores indented by two spaces, so
// that a single comparison covers order, grouping and texts. A section without a header shows as
// "?".
QStringList cityRows(Car4sStoreViewController *list)
{
    QStringList out;
    TableView *table = list->tableView();
    for (int s = 0; s < table->numberOfSections(); ++s) {
        auto *header = qobject_cast<QWidget *>(table->headerViewForSection(s));
        out << (header ? header->findChild<Label *>()->text() : u"?"_s);
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
            out << u"  "_s + table->cellForRowAtIndexPath(IndexPath(s, r))->textLabel()->text();
    }
    return out;
}

// Makes one history record. For serviceTime, QJsonValue() is null and goes in as null; only an
// undefined value leaves the member out. A test can thus tell apart a time, an empty text and
// null.
QJsonObject record(const QString &date, const QString &type = u"1"_s, const QString &status = u"1"_s,
                   const QJsonValue &serviceTime = u"09:00"_s, const QString &store = u"一店"_s)
{
    QJsonObject r{{"bookDate", date}, {"bookType", type}, {"status", status}, {"authName", store}};
    if (!serviceTime.isUndefined())
        r.insert(u"serviceTime"_s, serviceTime);
    return r;
}

// pageNo counts from 0 while pages is the total, so page 1 of 2 is the last.
QJsonObject historyPage(int pageNo, int pages, const QJsonArray &records)
{
    return {{"result", 0}, {"pageNo", pageNo}, {"pages", pages}, {"detail", QJsonObject{{"list", records}}}};
}

} // namespace

// Each slot has its own stage or needs none. Sizes set in AppSettings outlive a stage and are
// therefore cleared by the slot that sets them.
class TestStorefrontBooking : public QObject
{
    Q_OBJECT
private slots:
    void storeListRequestAndReplies()
    {
        Stage stage;
        stage.api.replyForCmd(u"cmsGetCityStore"_s, FakeReply::json(cityReply(kCities)));
        // Passed on as a map, in the form a screen takes its parameters; productId goes beside it
        // and later has to turn up in the booking.
        Series series;
        series.objectId = u"SER9"_s;
        series.name = u"轩逸"_s;
        auto *list = stage.push<Car4sStoreViewController>(
            u"Car4sStoreViewController"_s, {{u"series"_s, ModelMapper::toJson(series).toVariantMap()}, {u"productId"_s, u"SER9"_s}});
        QVERIFY(list);
        QTRY_COMPARE(footerText(list), u"已加载全部内容"_s);
        QCOMPARE(list->title(), u"4S店列表"_s);
        // The list sends the corporation from the sign-in and the store from the vehicle; the
        // request carries no page number.
        const QJsonObject params = stage.sent(u"cmsGetCityStore"_s).value(0).params();
        QCOMPARE(params.value(u"carrierId"_s), QJsonValue(u"C1"_s));
        QCOMPARE(params.value(u"carrierDeptId"_s), QJsonValue(u"A1"_s));
        QVERIFY(!params.contains(u"pageNo"_s));
        QCOMPARE(cityRows(list), (QStringList{u"天津"_s, u"  津一店"_s, u"北京"_s, u"  京一店"_s, u"  京二店"_s}));

        // an empty city list keeps the stores; no answer keeps them; a refusal of page 0 empties them
        const struct
        {
            // The rounds run on one list and the order counts: the first two must find the two
            // cities still loaded, so the refusal, which empties the table, comes last.
            FakeReply reply;
            QString footer;
            int sections;
        } rounds[] = {
            {FakeReply::json(cityReply({})), u"暂无数据"_s, 2},
            {FakeReply::close(), u"加载失败，请重试"_s, 2},
            {FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "没有门店"}}), u"没有门店"_s, 0},
        };
        for (const auto &round : rounds) {
            stage.api.replyForCmd(u"cmsGetCityStore"_s, round.reply);
            // Calls what a pull on the header would call. Each round's footer differs from the one
            // before, so the wait below cannot end on an old text.
            list->egoRefreshTableHeaderDidTriggerRefresh(list->headerView());
            QTRY_COMPARE(footerText(list), round.footer);
            QCOMPARE(list->tableView()->numberOfSections(), round.sections);
        }

        // without a vehicle store the operator's dept goes out; a row books a test drive there
        stage.vehicle->authId = u"  "_s;
        // The id set above is only blanks and counts as none. Since the table is empty by now, the
        // return to two sections proves that the new reply was taken in.
        stage.api.replyForCmd(u"cmsGetCityStore"_s, FakeReply::json(cityReply(kCities)));
        list->egoRefreshTableHeaderDidTriggerRefresh(list->headerView());
        QTRY_COMPARE(list->tableView()->numberOfSections(), 2);
        QCOMPARE(stage.sent(u"cmsGetCityStore"_s).last().params().value(u"carrierDeptId"_s), QJsonValue(u"D1"_s));
        // Section 1, row 0 is S1 in kCities; its id, name and phone and the list's productId have
        // to arrive in the form.
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath(1, 0));
        auto *booking = qobject_cast<BookingDriveViewController *>(stage.nav->topViewController());
        QVERIFY(booking);
        QCOMPARE(booking->storeId(), u"S1"_s);
        QCOMPARE(booking->storeName(), u"京一店"_s);
        QCOMPARE(booking->storePhone(), u"010-1"_s);
        QCOMPARE(booking->productId(), u"SER9"_s);
    }

    // The picker is a store list whose rows announce the store and go back, instead of opening a
    // booking.
    void pickerAnnouncesAndPops()
    {
        Stage stage;
        stage.api.replyForCmd(u"cmsGetCityStore"_s, FakeReply::json(cityReply(kCities)));
        QObject observer;
        QList<QPair<QString, QVariantMap>> heard;
        // Listens to both names, so that the number and order of the notifications can be checked
        // as well as their contents.
        for (const QString &name : {QString(NotificationName::select_4s_store), QString(NotificationName::market_select_4s_store)})
            NotificationCenter::defaultCenter().addObserver(&observer, name, [&heard](const Notification &n) {
                heard.append({n.name, n.object.toMap()});
            });
        // Row 0 has an id and row 1 has none. A fresh picker is needed each time, because a choice
        // closes it.
        for (int row : {0, 1}) {
            heard.clear();
            auto *picker = stage.push<CarStoreAuthNameViewController>(u"CarStoreAuthNameViewController"_s);
            QTRY_COMPARE(picker->tableView()->numberOfSections(), 2);
            QCOMPARE(picker->title(), u"4S店列表"_s);
            picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), IndexPath(1, row));
            // Compared without a wait: the notifications are posted while the row is being
            // selected.
            QCOMPARE(heard.size(), 2);
            QCOMPARE(heard[0].first, QString(NotificationName::select_4s_store));
            QCOMPARE(heard[1].first, QString(NotificationName::market_select_4s_store));
            // For a store without an id the key is missing from the map; an empty carrierDeptId
            // would fail the comparison.
            const QVariantMap expected = row == 0 ? QVariantMap{{u"carrierDeptName"_s, u"京一店"_s}, {u"carrierDeptId"_s, u"S1"_s}}
                                                  : QVariantMap{{u"carrierDeptName"_s, u"京二店"_s}};
            QCOMPARE(heard[0].second, expected);
            QCOMPARE(heard[1].second, expected);
            // gone back, no booking opened
            QVERIFY(qobject_cast<PlainScreen *>(stage.nav->topViewController()));
            // Lets pending deletions run before the next round pushes another picker.
            flushDeletes();
        }
    }

    void testDriveForm()
    {
        Stage stage;
        stage.api.replyForCmd(u"addBookTestdrive"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        Series series;
        series.objectId = u"SER9"_s;
        // Opens the form by name with its parameters, as the store list does not need to be
        // involved. The phone is only blanks, for the check of callStore() further down.
        auto *page = stage.push<BookingDriveViewController>(
            u"BookingDriveViewController"_s, {{u"storeId"_s, u"S1"_s}, {u"storeName"_s, u"京一店"_s},
                                             {u"storePhone"_s, u"  "_s}, {u"series"_s, ModelMapper::toJson(series).toVariantMap()}});
        QVERIFY(page);
        QCOMPARE(page->userName()->text(), u"张三"_s);
        QCOMPARE(page->userPhone()->text(), u"13800000000"_s);
        QCOMPARE(page->bookTime()->text(), u"选择预约时间"_s);

        // the checks in order; only the length of the mobile number counts; blanks are a name
        const struct
        {
            // Each case passes the checks before its own: ten digits stop at the number, and
            // blanks with eleven letters pass both and stop at the missing time. The toasts pile
            // up on the stage, but as all three texts differ, contains() still tells the cases
            // apart.
            QString name, mobile, toast;
        } checks[] = {{QString(), u"13800000000"_s, u"请输入姓名"_s},
                      {u"张三"_s, u"1380000000"_s, u"请输入11位手机号码"_s},
                      {u"   "_s, u"abcdefghijk"_s, u"请选择预约时间"_s}};
        for (const auto &check : checks) {
            page->userName()->setText(check.name);
            page->userPhone()->setText(check.mobile);
            page->bookDrive();
            QVERIFY2(stage.toasts().contains(check.toast), qPrintable(check.toast));
        }

        // the picker opens in date mode at now, not before; a second date replaces the first
        for (const QDate &day : {QDate(2026, 3, 20), QDate(2026, 3, 21)}) {
            // Every call makes a new picker, so currentPicker() has to be fetched again. It is the
            // stage's clock, not the system's, that gives the earliest date.
            page->selectDate();
            ActionSheetDatePicker *picker = page->currentPicker();
            QVERIFY(picker);
            QCOMPARE(picker->mode(), ActionSheetDatePicker::Mode::Date);
            QCOMPARE(picker->minimumDate(), stage.clock.now());
            picker->setDate(QDateTime(day, QTime(10, 30)));
            picker->done();
        }
        QCOMPARE(page->bookTime()->text(), u"2026-03-21 10:30"_s);
        // The form keeps the time with seconds but shows and sends it without them, as bookTime in
        // the request below confirms.
        QCOMPARE(page->driveTime(), u"2026-03-21 10:30:00"_s);

        // "取消" sends nothing; "确定" sends the form, the toast comes 0.3 s after the reply
        page->userName()->setText(u"李四"_s);
        // Changed after the sign-in values were filled in, so the request shows that the fields
        // are sent and not the user's data.
        page->userPhone()->setText(u"13900000000"_s);
        page->bookDriveAlert();
        AlertView *alert = VelmorTest::visibleAlert(&stage.window);
        QVERIFY(alert);
        QCOMPARE(alert->message(), u"您确认要预约吗？"_s);
        // Button 0 cancels. As nothing announces an unsent request, the test waits 50 ms before it
        // looks for one.
        alert->clickButtonAtIndex(0);
        QTest::qWait(50);
        QVERIFY(stage.sent(u"addBookTestdrive"_s).isEmpty());
        page->bookDriveAlert();
        VelmorTest::visibleAlert(&stage.window)->clickButtonAtIndex(1);
        QVERIFY(stage.api.waitForRequests(1));
        const QJsonObject params = stage.sent(u"addBookTestdrive"_s).value(0).params();
        // The product id is that of the series, since this form was given no productId.
        QCOMPARE(params, (QJsonObject{{"userId", "U1"}, {"productId", "SER9"}, {"storeId", "S1"}, {"userName", "李四"},
                                      {"mobilephone", "13900000000"}, {"bookTime", "2026-03-21 10:30"}}));
        const QString success = u"试驾预约提交成功,请等待销售人员与您确认!"_s;
        // Waits until no connection is left, so that the reply has been handled and the delay has
        // begun. Advancing the clock earlier would move it before there was a delay to run out.
        QTRY_VERIFY(page->conectionArray().isEmpty());
        QVERIFY(!stage.toasts().contains(success));
        // 299 ms must not bring the toast and one more must, which fixes the delay at 300 ms.
        stage.clock.advance(299);
        QVERIFY(!stage.toasts().contains(success));
        stage.clock.advance(1);
        QVERIFY(stage.toasts().contains(success));

        // the store line: none for blanks, else a prompted call
        page->callStore();
        QVERIFY(stage.toasts().contains(u"暂无预约电话"_s));
        QVERIFY(stage.handoff.openedUrls().isEmpty());
        auto *second = new BookingDriveViewController(u"S2"_s, u"津一店"_s, u"022-1234"_s, series);
        stage.nav->pushViewController(second, false);
        second->callStore();
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://022-1234"_s});
    }

    // Follows one reservation form through its states: vehicle with a store, vehicle without,
    // store picked, vehicle changed back, type and date chosen. The parts build on each other, and
    // a type or date set in one is still there in the next.
    void reservationForm()
    {
        Stage stage;
        stage.api.replyForCmd(u"onlineBookingV1"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        auto *menu = stage.push<Auto4SServiceMenuViewController>(u"Auto4SServiceMenuViewController"_s);
        // The first item of the menu opens the form with maintenance chosen, which is why the type
        // below is "2".
        menu->reservationGridView()->items().first()->onClick();
        auto *form = qobject_cast<ReservationViewController *>(stage.nav->topViewController());
        QVERIFY(form);
        QCOMPARE(form->title(), u"在线预约"_s);
        // The twelve leading spaces belong to the label's text and have to be part of the
        // comparison.
        QCOMPARE(viewWithTag<Label>(form->view(), ReservationViewController::PlateTag)->text(), u"            京A1"_s);
        QCOMPARE(form->storeName()->text(), u"            一店"_s);
        // The vehicle brings its store along, so there is nothing to pick and the button is off.
        QVERIFY(!form->storeNameButton()->isEnabled());
        QCOMPARE(form->reservedType(), u"2"_s);

        // confirming at once: maintenance, now + 2 days, the vehicle's store
        form->btnActionClick(ReservationViewController::ConfirmTag);
        QVERIFY(stage.api.waitForRequests(1));
        // Proposed without any input: 9 March 10:30 plus two days is 11 March 10:30.
        QCOMPARE(stage.sent(u"onlineBookingV1"_s).value(0).params(),
                 (QJsonObject{{"userId", "U1"}, {"carrierDeptId", "A1"}, {"vehicleId", "V1"}, {"bookType", "2"},
                              {"bookTime", "2026-03-11 10:30"}}));
        QTRY_VERIFY(stage.toasts().contains(u"已预约,预约日期:2026-03-11 10:30"_s));
        // Checked after the wait for the toast, since the booking has to be answered first.
        QVERIFY(stage.analytics.calls.contains(u"event:eventid_onlineorder|保养预约"_s));

        // the validation toasts
        const struct
        {
            // With both missing a single toast names both; with one missing the toast names just
            // that one.
            QString type, date, toast;
        } gaps[] = {{QString(), QString(), u"请选择预约类型和预约时间"_s},
                    {u"1"_s, QString(), u"请选择预约时间"_s},
                    {QString(), u"2026-03-12 08:00"_s, u"请选择预约类型"_s}};
        for (const auto &gap : gaps) {
            form->setReservedType(gap.type);
            form->setReservedDate(gap.date);
            form->btnActionClick(ReservationViewController::ConfirmTag);
            QVERIFY2(stage.toasts().contains(gap.toast), qPrintable(gap.toast));
        }
        // Still the one booking from above: none of the incomplete forms was sent.
        QCOMPARE(stage.sent(u"onlineBookingV1"_s).size(), 1);

        // a vehicle without a store: the prompt and the picker; a pick fills row and id
        auto other = std::make_shared<Vehicle>();
        other->objId = u"V2"_s;
        other->lpno = u"京B2"_s;
        // The vehicle is changed in the user data first and announced afterwards, so whoever
        // reacts to the notification finds the new one in both places.
        stage.user->setCurSelectedVechile(other);
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        QCOMPARE(form->storeName()->text(), u"            请您先选择预约4S店"_s);
        QVERIFY(form->storeNameButton()->isEnabled());
        QVERIFY(!form->iconView()->isHidden());
        // Type and date are filled in so that the missing store is the only thing left to complain
        // about.
        form->setReservedType(u"3"_s);
        form->setReservedDate(u"2026-03-12 08:00"_s);
        form->btnActionClick(ReservationViewController::ConfirmTag);
        QVERIFY(stage.toasts().contains(u"请选择预约4s店"_s));
        form->storeNameButton()->click();
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"CarStoreAuthNameViewController"_s));
        // The picker is closed by hand and the choice posted below, which tests the form's side
        // alone; pickerAnnouncesAndPops() covers the picker's.
        stage.nav->popViewController(false);
        NotificationCenter::defaultCenter().post(NotificationName::select_4s_store,
                                                 QVariantMap{{u"carrierDeptName"_s, u"九店"_s}, {u"carrierDeptId"_s, u"S9"_s}});
        QCOMPARE(form->storeName()->text(), u"            九店"_s);
        QCOMPARE(form->authID(), u"S9"_s);

        // a vehicle change replaces the picked store, the name behind thirteen spaces
        stage.user->setCurSelectedVechile(stage.vehicle);
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(stage.vehicle));
        // One space more than in the text at opening and after a pick; the comparison is exact, so
        // the two cases must not be merged.
        QCOMPARE(form->storeName()->text(), u"             一店"_s);
        QCOMPARE(form->authID(), u"A1"_s);
        QVERIFY(form->iconView()->isHidden());

        // the type list: annual inspection goes out as "4" and logs no event
        form->btnActionClick(ReservationViewController::TypeListTag);
        // The picker exists only once the type button was pressed, so it is fetched after the
        // click.
        ActionSheetStringPicker *types = form->typePicker();
        QVERIFY(types);
        QCOMPARE(types->title(), u"请选择预约类型"_s);
        QCOMPARE(types->rows().value(3), u"年审预约"_s);
        // Selecting a row changes only the wheel; done() is what hands the choice to the form.
        types->pickerView()->selectRow(3, 0, false);
        types->done();
        QCOMPARE(form->reservedType(), u"4"_s);
        // Taken before the booking, so that the same count afterwards proves that no event was
        // logged.
        const int events = int(stage.analytics.calls.filter(u"event:"_s).size());
        // Forgets the earlier booking, so that waiting for one request and reading value(0) both
        // mean the new one.
        stage.api.clearRequests();
        form->btnActionClick(ReservationViewController::ConfirmTag);
        QVERIFY(stage.api.waitForRequests(1));
        QCOMPARE(stage.sent(u"onlineBookingV1"_s).value(0).params().value(u"bookType"_s), QJsonValue(u"4"_s));
        // The date set before the store was picked has outlasted the pick and the vehicle change.
        QTRY_VERIFY(stage.toasts().contains(u"已预约,预约日期:2026-03-12 08:00"_s));
        QCOMPARE(stage.analytics.calls.filter(u"event:"_s).size(), events);

        // the date picker: date and time, not before now; tag 3 opens the history with the plate
        form->btnActionClick(ReservationViewController::DateTag);
        QVERIFY(form->datePicker());
        QCOMPARE(form->datePicker()->mode(), ActionSheetDatePicker::Mode::DateAndTime);
        QCOMPARE(form->datePicker()->minimumDate(), stage.clock.now());
        // Any time from the minimum on will do; the label has to show it to the minute once done()
        // is called.
        form->datePicker()->setDate(QDateTime(QDate(2026, 4, 1), QTime(9, 15)));
        form->datePicker()->done();
        QCOMPARE(form->reservedDateLabel()->text(), u"2026-04-01 09:15"_s);
        // The date is drawn whole, clear of its ▼.
        Label *date = form->reservedDateLabel();
        QVERIFY(date->showsWholeText());
        const ImageView *arrow = nullptr;
        // The arrow has no name to look for, so it is found as the picture inside the button with
        // the date's tag.
        for (const Button *button : form->view()->findChildren<Button *>()) {
            if (button->tag() == ReservationViewController::DateTag)
                arrow = button->findChild<ImageView *>();
        }
        QVERIFY(arrow);
        // Label and arrow may have different parents, so both are mapped to the form's view before
        // the label's right edge is compared with the arrow's left one.
        QVERIFY(date->mapTo(form->view(), date->contentsRect().topRight()).x() < arrow->mapTo(form->view(), QPoint()).x());
        form->btnActionClick(ReservationViewController::HistoryTag);
        auto *history = qobject_cast<OrderHistoryController *>(stage.nav->topViewController());
        QVERIFY(history);
        QCOMPARE(history->vehicleNum(), u"京A1"_s);
    }

    void typeGrid()
    {
        // The first option starts as the chosen one. A chosen button shows image and the others
        // show image2; the third has only image2, which is enough while it is not chosen.
        const QVariantList options{
            QVariantMap{{u"title"_s, u"保养预约"_s}, {u"image"_s, u"service_baoyang"_s},
                        {u"image2"_s, u"service_baoyang2"_s}, {u"reservedType"_s, 2}},
            QVariantMap{{u"title"_s, u"维修预约"_s}, {u"image"_s, u"service_weixiu"_s},
                        {u"image2"_s, u"service_weixiu2"_s}, {u"reservedType"_s, 1}},
            QVariantMap{{u"title"_s, u"保险预约"_s}, {u"image2"_s, u"LaunchImage"_s}, {u"reservedType"_s, 3}}};
        // The picture a button shows now, against a bundle picture.
        auto shows = [](Button *button, const char *name) {
            // Compares pixels, since two pixmaps with the same picture need not be the same
            // object.
            return button->currentBackgroundImage().toImage()
                == Fenwold::Image::pixmapNamed(QString::fromLatin1(name)).toImage();
        };
        QList<int> created, tapped;
        // This callback reports the type chosen at creation, the one set below reports taps. Both
        // get the option's reservedType and not its position: option 0 gives 2, option 1 gives 1.
        MultiButtonSelectView grid(QRect(0, 0, 320, 136), options, u"预约类型"_s, [&](int v) { created << v; });
        grid.setButtonIndex([&](int v) { tapped << v; });
        QCOMPARE(created, QList<int>{2});
        QCOMPARE(grid.buttonAt(2)->tag(), 3003);
        // With u = 45.71 the left edge 137 is 3u and the side 56 is u + 10, both rounded. The
        // wider grid below agrees: u = 60 gives 180 and 70.
        QCOMPARE(grid.buttonAt(1)->geometry(), QRect(137, 40, 56, 56)); // u = 320 / 7
        QVERIFY(shows(grid.buttonAt(0), "service_baoyang") && shows(grid.buttonAt(1), "service_weixiu2"));
        QTest::mousePress(grid.buttonAt(1), Qt::LeftButton); // chosen on touch-down
        QCOMPARE(tapped, QList<int>{1});
        // The chosen button has already changed although the mouse button is still down.
        QCOMPARE(grid.temporayBtn(), grid.buttonAt(1));
        QTest::mouseRelease(grid.buttonAt(1), Qt::LeftButton);
        QVERIFY(shows(grid.buttonAt(0), "service_baoyang2") && shows(grid.buttonAt(1), "service_weixiu"));
        // A second press on the chosen button is reported again but does not switch it off: the
        // pictures stay as they were.
        QTest::mousePress(grid.buttonAt(1), Qt::LeftButton);
        QCOMPARE(tapped, (QList<int>{1, 1}));
        QTest::mouseRelease(grid.buttonAt(1), Qt::LeftButton);
        QVERIFY(shows(grid.buttonAt(0), "service_baoyang2") && shows(grid.buttonAt(1), "service_weixiu"));
        // The round corner does not clip the picture: an opaque one shows in the corner too.
        const QImage third = grid.buttonAt(2)->grab().toImage();
        // A rounded clip would leave this corner pixel transparent.
        QCOMPARE(third.pixelColor(0, 0).alpha(), 255);
        // Title and captions where the layout puts them, u = 320 / 7.
        QCOMPARE(grid.titleLab()->text(), u"预约类型"_s);
        // 128 is 2.8u and 74 is 1.4u + 10; for u = 60 the same sums give the 168 and 94 expected
        // below.
        QCOMPARE(grid.titleLab()->geometry(), QRect(128, 5, 74, 30));

        // Laid out on the window's width, whatever the window's size.
        AppWindow wide;
        wide.resize(420, 700);
        // The grid takes its width from the key window, so the window has to be made key before
        // the grid is built. The empty callback passed next is allowed.
        wide.makeKeyWindow();
        MultiButtonSelectView wider(QRect(0, 0, 420, 150), options, u"预约类型"_s, {});
        QCOMPARE(wider.buttonAt(1)->geometry(), QRect(180, 40, 70, 70)); // u = 420 / 7
        QCOMPARE(wider.titleLab()->geometry(), QRect(168, 5, 94, 30));

        // Without options there is nothing to choose at the start, so the callback stays silent
        // and no button is current.
        bool called = false;
        MultiButtonSelectView empty(QRect(0, 0, 320, 136), {}, u"预约类型"_s, [&](int) { called = true; });
        QVERIFY(!called);
        QVERIFY(!empty.temporayBtn());
    }

    void historyGroupsAndRows()
    {
        Stage stage;
        // Without a vehicle id the request falls back on DV, the default vehicle from the sign-in.
        stage.vehicle->objId.clear();
        // The records are chosen for their edge cases: dates out of order within a year, a year
        // spread over both pages, an empty and a null service time, types and states beyond the
        // usual, and a date written with slashes.
        const QJsonObject pages[] = {
            historyPage(0, 2, {record(u"2015-06-01"_s, u"1"_s, u"1"_s), record(u"2016-01-02"_s, u"2"_s, u"2"_s, u""_s),
                               record(u"2015-02-03"_s, u"4"_s, u"7"_s, QJsonValue())}),
            historyPage(1, 2, {record(u"2016-05-05"_s, u"3"_s), record(u"2014-12-29"_s, u"9"_s), record(u"2014/12/30"_s)})};
        // Answers by the page asked for, held between 0 and 1, so a wrong page number gets a valid
        // page and no access outside the array.
        stage.api.setHandler([&pages](const RecordedRequest &r) {
            return FakeReply::json(pages[qBound(0, r.params().value(u"pageNo"_s).toInt(), 1)]);
        });
        auto *history = stage.push<OrderHistoryController>(u"OrderHistoryController"_s);
        QVERIFY(history);
        QCOMPARE(history->title(), u"预约历史"_s);
        // Page 0 holds records of 2016 and 2015, hence two groups although it has three records.
        QTRY_COMPARE(history->hisDataByYear().size(), 2);
        QVERIFY(!history->isNeedRefresh());
        QCOMPARE(stage.sent(u"onlineBookingHis"_s).value(0).params(),
                 (QJsonObject{{"userId", "U1"}, {"pageNo", 0}, {"onePageNum", 10}, {"objId", "DV"}}));

        // the next page joins the groups, newest year first, page order kept inside each
        TableView *table = history->tableView();
        table->resize(table->width(), int(table->contentSize().height()) + 100); // the end is in sight
        // The end of a drag loads the next page only with the end of the list in view, which the
        // resize above brings about.
        history->scrollViewDidEndDragging(table, false);
        QTRY_COMPARE(history->hisDataByYear().size(), 4);
        QCOMPARE(stage.sent(u"onlineBookingHis"_s).value(1).params().value(u"pageNo"_s), QJsonValue(1));
        // Writes each group as its key and dates on one line, so one comparison covers the groups'
        // order and the records' order inside them.
        QStringList groups;
        for (const auto &group : history->hisDataByYear()) {
            QStringList dates;
            for (const Record &r : group.items)
                dates << r.bookDate;
            groups << group.key + u":"_s + dates.join(u',');
        }
        // 2015-06-01 stays before 2015-02-03, since records are not sorted within a year.
        // "2014/12/30" yields no year and lands in a group with an empty key, behind all the
        // others.
        QCOMPARE(groups, (QStringList{u"2016年:2016-01-02,2016-05-05"_s, u"2015年:2015-06-01,2015-02-03"_s,
                                      u"2014年:2014-12-29"_s, u":2014/12/30"_s}));
        QCOMPARE(table->numberOfSections(), 4);
        QCOMPARE(table->rectForHeaderInSection(1).height(), 20.0);
        // Below the last row the time line goes on for two view heights, in the row's line colour.
        const QRectF lastRow = table->rectForRowAtIndexPath(IndexPath(3, 0));
        table->scrollToRowAtIndexPath(IndexPath(3, 0), TableView::ScrollPosition::Top);
        auto *tail = table->findChild<QWidget *>(u"tailLine"_s);
        QVERIFY(tail && tail->isVisible());
        // The tail's position is relative to the visible part; adding the scroll offset gives
        // content coordinates, which is what rectForRowAtIndexPath() returned. One pixel of
        // difference is allowed for rounding.
        const QPointF tailTop = QPointF(tail->pos()) + table->contentOffset();
        QVERIFY(qAbs(tailTop.y() - lastRow.bottom()) <= 1);
        QCOMPARE(tail->height(), 2 * history->view()->height());
        QWidget *rowLine = table->cellForRowAtIndexPath(IndexPath(3, 0))->findChild<QWidget *>(u"timeLine"_s);
        QCOMPARE(tail->mapTo(table, QPoint()).x(), rowLine->mapTo(table, QPoint()).x());
        // Reads the colour from the drawn table, 5 pixels down the tail, so a line that is hidden
        // or covered fails too.
        QCOMPARE(table->grab().toImage().pixelColor(tail->mapTo(table, QPoint(0, 5))), QColor(0xB6, 0xB6, 0xB6));

        // the rows: date column, picture by type, plate (none given), service time, state
        const struct
        {
            // The first row's empty time and the second's null both show as "--". State "2" is a
            // cancelled booking, "1" a successful one, and the "7" of the second row reads as
            // pending. Type "2" has a picture; "4" and "9" have none.
            IndexPath at;
            QString year, month, day, serviceTime, status;
            bool picture;
        } rows[] = {
            {IndexPath(0, 0), u"2016年"_s, u"1月"_s, u"2日星期六"_s, u"服务时间:--"_s, u"预约状态: 放弃预约"_s, true},
            {IndexPath(1, 1), u"2015年"_s, u"2月"_s, u"3日星期二"_s, u"服务时间:--"_s, u"预约状态: 预约中"_s, false},
            {IndexPath(2, 0), u"2014年"_s, u"12月"_s, u"29日星期一"_s, u"服务时间:09:00"_s, u"预约状态: 成功预约"_s, false},
        };
        for (const auto &row : rows) {
            // Scrolled to first, so that the row is in view and has a cell to read.
            table->scrollToRowAtIndexPath(row.at, TableView::ScrollPosition::Top);
            TableViewCell *cell = table->cellForRowAtIndexPath(row.at);
            QVERIFY(cell);
            const auto text = [cell](const QString &name) { return cell->contentView()->findChild<Label *>(name)->text(); };
            QCOMPARE(text(u"year"_s), row.year);
            QCOMPARE(text(u"month"_s), row.month);
            QCOMPARE(text(u"day"_s), row.day);
            // Empty because the history was opened without a plate; setVehicleNum() further down
            // supplies one.
            QCOMPARE(text(u"plate"_s), QString());
            QCOMPARE(text(u"serviceTime"_s), row.serviceTime);
            QCOMPARE(text(u"status"_s), row.status);
            QCOMPARE(!cell->contentView()->findChild<ImageView *>(u"typeImage"_s)->image().isNull(), row.picture);
        }

        // pulling down asks for page 0 again, whose records replace all groups
        history->egoRefreshTableHeaderDidTriggerRefresh(nullptr);
        // The third request after pages 0 and 1: the count starts over instead of asking for page
        // 2.
        QCOMPARE(stage.sent(u"onlineBookingHis"_s, 3).value(2).params().value(u"pageNo"_s), QJsonValue(0));
        QTRY_COMPARE(history->hisDataByYear().size(), 2);
        // One record in 2016 and two in 2015 are page 0 alone; had the reload been added to the
        // old groups, there would be more.
        QCOMPARE(history->hisDataByYear().value(0).items.size(), 1);
        QCOMPARE(history->hisDataByYear().value(1).items.size(), 2);
        QCOMPARE(table->numberOfSections(), 2);

        // a long store name wraps and the row grows by its extra lines
        history->setVehicleNum(u"京A1"_s);
        // The layout is worked out from a record alone, so no table or reply is needed to compare
        // a short name with one of 40 characters.
        Record shortName, longName;
        shortName.authName = u"一店"_s;
        longName.authName = QString(40, QChar(0x5e97));
        const auto shortRow = history->rowLayout(shortName);
        const auto longRow = history->rowLayout(longName);
        QCOMPARE(shortRow.plate, u"京A1"_s);
        QVERIFY(longRow.storeHeight > shortRow.storeHeight);
        // The row must grow by exactly as much as the store's label; otherwise the parts below
        // would overlap or drift apart.
        QCOMPARE(longRow.rowHeight - shortRow.rowHeight, longRow.storeHeight - shortRow.storeHeight);
    }

    // Qt Test runs offsetsByScreen() once for every row here, matched by the _data suffix. Width
    // and height are in points, and most row names give the pixels: 375 x 667 at scale 2 is
    // 750x1334. The last, 720 x 1280 in pixels, matches no listed size and gets the default
    // offsets.
    void offsetsByScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scale");
        // Declared as float, with the f on every value: QTEST and newRow() need the column's exact
        // type.
        QTest::addColumn<float>("offset");
        QTest::addColumn<float>("line");
        QTest::newRow("640x960") << 320 << 480 << 2 << 46.f << 60.f;
        QTest::newRow("320x568") << 320 << 568 << 1 << 46.f << 65.f;
        QTest::newRow("750x1334") << 375 << 667 << 2 << 63.f << 70.f;
        QTest::newRow("1242x2208") << 414 << 736 << 3 << 73.f << 75.f;
        QTest::newRow("other") << 360 << 640 << 2 << 56.f << 56.f;
    }
    void offsetsByScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, scale);
        // Size and scale are overridden together, before the offsets are read, because the screen
        // is told by all three.
        AppSettings::instance().setOverride(u"device/width"_s, width);
        AppSettings::instance().setOverride(u"device/height"_s, height);
        AppSettings::instance().setOverride(u"device/scale"_s, scale);
        // QTEST fetches the expected value from the named column itself, so there is no QFETCH for
        // it.
        QTEST(decideOffsetX::getOffsetXAssociateWithCurrentDevice(), "offset");
        QTEST(decideOffsetX::getLineOffsetXAssociateWithCurrentDevice(), "line");
        // The settings belong to the whole process; left in place, this size would reach the next
        // row and the tests after it.
        AppSettings::instance().clearOverrides();
    }

    void registeredScreensShow()
    {
        Stage stage;
        // Opened by name without parameters or prepared replies, and on top of one another, so
        // each screen has to show itself even with nothing to go on.
        for (const QString &name : {u"Car4sStoreViewController"_s, u"CarStoreAuthNameViewController"_s,
                                    u"BookingDriveViewController"_s, u"ReservationViewController"_s,
                                    u"OrderHistoryController"_s}) {
            QVERIFY2(ScreenRegistry::isRegistered(name), qPrintable(name));
            ViewController *screen = stage.push<ViewController>(name);
            QVERIFY(screen && screen->view()->isVisible());
            // A placeholder would be visible too, so being registered and shown is not enough.
            QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        }
    }
};

// The moc include must come after this and the classes, since Q_OBJECT is used inside a .cpp file.
VELMOR_TEST_MAIN(TestStorefrontBooking)
#include "tst_storefront_booking.moc"
