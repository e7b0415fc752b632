/*
 * Drives the expense book screens against a faked server, clock, keyboard and location: the month
 * list, its detail page and the form that adds a record. A stage builds a session with a chosen
 * vehicle and opens a screen through ScreenRegistry; a test then queues JSON replies, acts on the
 * screen, and reads back both the recorded requests and the visible labels. Replies are set up
 * before the action that triggers the request, and waiting on request counts tells when a screen
 * has settled. Form and list are linked by the select_add_history notification, which carries the
 * saved day and decides the month the list shows.
 */
#include "AddHistoryViewController.h"
#include "FakeKeyboard.h"
#include "FakeLocation.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "TestMain.h"
#include "VehicleHisListViewController.h"
#include "VehicleHisTableCell.h"
#include "VehicleHistoryDetailViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

const QString kList = u"vehicleBusinessHisList"_s;
const QString kAdd = u"addVehicleBusinessHis"_s;

// Builds one record in the form the list reply carries. The cost is text and not a number, and an
// empty day makes a record without a date, which the list still has to place in a section.
QJsonObject record(const QString &recId, const QString &day, int type, const QString &cost = u"50"_s)
{
    return {{"recId", recId}, {"handleDate", day}, {"type", type}, {"cost", cost}, {"content", "备注"}};
}

// Wraps records into one reply page. Page numbers start at 0, so page(0, 2, ...) is the first of
// two and leaves one more to fetch. With the Undefined default the totalCost key is missing from
// the reply, which is a different case from blank text.
QJsonObject page(int pageNo, int pages, const QJsonArray &records, const QJsonValue &total = QJsonValue::Undefined)
{
    QJsonObject detail{{"vehicleBusinessHisList", records}};
    if (!total.isUndefined())
        detail.insert("totalCost", total);
    return {{"result", 0}, {"pageNo", pageNo}, {"pages", pages}, {"detail", detail}};
}

// A session with vehicle V100 (store S4S01), the clock on 15 February 2024, the phone's position
// and geocoder faked.
struct Stage : ScreenStage
{
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    Stage()
    {
        // A date in a leap February: the month's last day has to come out as the 29th, and the
        // 16th already counts as the future.
        clock.setNow(QDateTime(QDate(2024, 2, 15), QTime(9, 30)));
        vehicle->objId = u"V100"_s;
        vehicle->authId = u"S4S01"_s;
        vehicle->lpno = u"粤B12345"_s;
        user->setCurSelectedVechile(vehicle);
    }
    // Counts the requests recorded so far for one command. Comparing the count before and after an
    // action shows whether the action sent something.
    int count(const QString &cmd) const { return int(api.requestsForCmd(cmd).size()); }
};

struct BookStage : Stage
{
    // A QPointer turns null when the screen is destroyed, so it never dangles after the navigation
    // stack lets go of the screen.
    QPointer<VehicleHisListViewController> book;
    // Fails when the registry gives nothing or a screen of another type, since qobject_cast then
    // yields null. Opening leads to the first list request, so its reply has to be queued before
    // this call.
    bool open()
    {
        book = qobject_cast<VehicleHisListViewController *>(ScreenRegistry::create(u"VehicleHisListViewController"_s));
        return book && show(book);
    }
    // Waits up to 5 s until enough list requests were sent and no loading is under way. The number
    // counts from the start of the stage: after the first load, 2 means one further request. The
    // flags alone would not do, as they can still be clear before the request has gone out.
    bool idleAfter(int requests)
    {
        return QTest::qWaitFor([&] { return count(kList) >= requests && !book->isLoading() && !book->isPageRequestRunning(); }, 5000);
    }
};

struct FormStage : Stage
{
    QPointer<AddHistoryViewController> form;
    // Pushes the form on top of a placeholder, so that there is a screen to go back to when the
    // form pops itself after saving.
    bool open()
    {
        if (!show(new PlaceholderViewController(u"Root"_s)))
            return false;
        form = qobject_cast<AddHistoryViewController *>(ScreenRegistry::create(u"AddHistoryViewController"_s));
        if (!form)
            return false;
        nav->pushViewController(form, false);
        return true;
    }
    // Saves and returns the parameters of the request this caused, or nullopt when none follows
    // within 2 s. The count is taken before save(), so a request sent inside that call is still
    // seen as new.
    std::optional<QJsonObject> save()
    {
        const int before = count(kAdd);
        form->save();
        if (!QTest::qWaitFor([&] { return count(kAdd) > before; }, 2000))
            return std::nullopt;
        return api.requestsForCmd(kAdd).last().params();
    }
};

} // namespace

class TestExpenseBook : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so objects left for deferred
    // deletion do not live on into the next one.
    void cleanup() { VelmorTest::flushDeletes(); }

    // Codes 11 and 15 have names of their own. Those in the loop, 0 among them, share the general
    // name.
    void categories_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("refuel") << 11 << u"加油"_s;
        QTest::newRow("loan") << 15 << u"车贷"_s;
        for (int code : {0, 4, 5, 6, 10})
            QTest::addRow("code %d", code) << code << u"一般"_s;
    }
    void categories()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(VehicleHisTableCell::getCatagoryNameByType(code), name);
    }

    // The month request, pages growing a day, sections newest first, the total, the detail page.
    void monthList()
    {
        BookStage s;
        // A total made of blanks has to show as "--". The second page brings 320.5 and replaces
        // it.
        s.api.enqueue(FakeReply::json(page(0, 2, {record("R1", "2024-02-05", 11), record("R2", "2024-02-03", 4)}, "  ")));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        const QJsonObject params = s.api.requestsForCmd(kList).first().params();
        // The month goes out as its first and last day. Comparing whole objects also catches a
        // parameter too many.
        QCOMPARE(params, (QJsonObject{{"objId", "V100"}, {"pageNo", 0}, {"onePageNum", 30},
                                      {"startDate", "2024-02-01"}, {"endDate", "2024-02-29"}}));
        QCOMPARE(s.book->title(), u"随车记账"_s);
        QCOMPARE(s.book->yearLabel()->text(), u"2024年"_s);
        QCOMPARE(s.book->monthLabel()->text(), u"02月"_s);
        QCOMPARE(s.book->totalLabel()->text(), u"--"_s);

        // R3 shares its day with R1 and has to join that section as the second row, although it
        // comes with a later page. R4 has no day and ends up in the last section, titled 2010年.
        s.api.enqueue(FakeReply::json(page(1, 2, {record("R3", "2024-02-05", 0, "12.5"), record("R4", "", 9)}, "320.5")));
        TableView *table = s.book->tableView();
        // Moves 10 past the end of the content and ends the drag, which asks for the next page.
        // The max keeps the offset at 0 for short content: 200 high in a table of 500 would
        // otherwise give -290.
        table->setContentOffset(QPointF(0, std::max<qreal>(0, table->contentSize().height() - table->height() + 10)));
        s.book->scrollViewDidEndDragging(table, false);
        QVERIFY(s.idleAfter(2));
        QCOMPARE(s.api.requestsForCmd(kList).last().params().value("pageNo"), QJsonValue(1));
        QCOMPARE(s.book->sectionKeys(), (QStringList{u"2024-02-05"_s, u"2024-02-03"_s, u"2010年"_s}));
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        QCOMPARE(s.book->tableViewTitleForHeaderInSection(table, 0), u"05日--星期一"_s);
        QCOMPARE(s.book->tableViewTitleForHeaderInSection(table, 2), u"2010年"_s);
        QCOMPARE(s.book->totalLabel()->text(), u"320.5"_s);
        // Row 1 is R3: type 0 gives the general name, and its cost 12.5 is shown with a minus
        // sign.
        auto *cell = qobject_cast<VehicleHisTableCell *>(table->cellForRowAtIndexPath(IndexPath{0, 1}));
        QVERIFY(cell);
        QCOMPARE(cell->textLabel()->text(), u"一般"_s);
        QCOMPARE(cell->rightView()->text(), u"-12.5"_s);

        table->tapRowAtIndexPath(IndexPath{0, 1});
        auto *detail = qobject_cast<VehicleHistoryDetailViewController *>(s.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->title(), u"详情"_s);
        QCOMPARE(detail->dateLabel()->text(), u"02月05日  星期一"_s);
        // The rule 10 below the date shows above the record row, not under it.
        const int ruleY = detail->dateLabel()->geometry().bottom() + 1 + 10;
        // QRect::bottom() is the last row inside the label, hence the + 1 to reach its edge.
        // childAt() gives the topmost widget at a point, so a rule hidden under the record row
        // would yield that row instead.
        QWidget *atRule = detail->view()->childAt(detail->view()->width() / 2, ruleY);
        QVERIFY(atRule && atRule->objectName() == u"rule"_s);
        // The listed record has no address, so there is no label for it. The page built below from
        // a record with an address does have one.
        QVERIFY(!detail->addressLabel());
        QCOMPARE(detail->remarkView()->toPlainText(), u"备注"_s);
        VehicleHistory withPlace;
        withPlace.handleDate = u"2024-02-05"_s;
        withPlace.address = u"深圳市南山区"_s;
        auto *placed = new VehicleHistoryDetailViewController(withPlace);
        s.nav->pushViewController(placed, false);
        QVERIFY(placed->addressLabel());
        QCOMPARE(placed->addressLabel()->text(), u"深圳市南山区"_s);
    }

    // The same month sends nothing; another month empties, then loads, and drops a page of the
    // month before still on its way.
    void monthChange()
    {
        BookStage s;
        s.api.enqueue(FakeReply::json(page(0, 1, {record("R1", "2024-02-05", 11)})));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        // Picks the month already shown. The 100 ms give an unwanted request time to appear before
        // the count is checked.
        s.book->monthPicked(QDate(2024, 2, 1));
        QTest::qWait(100);
        QCOMPARE(s.count(kList), 1);

        // The refresh gets a reply held back by 400 ms. The month changes meanwhile, so R9 arrives
        // as a February record while the list shows January.
        s.api.enqueue(FakeReply::json(page(0, 1, {record("R9", "2024-02-09", 11)})).delayed(400));
        s.book->egoRefreshTableHeaderDidTriggerRefresh(s.book->headerView());
        // Makes sure the refresh is on its way before the month changes; otherwise no February
        // page would be pending and the test would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return s.count(kList) == 2; }, 2000));
        s.api.enqueue(FakeReply::json(page(0, 1, {record("R5", "2024-01-20", 2)})));
        s.book->monthPicked(QDate(2024, 1, 1));
        // Checked without waiting: the old sections go at once, before the January reply is there.
        QCOMPARE(s.book->tableView()->numberOfSections(), 0);
        QCOMPARE(s.book->monthLabel()->text(), u"01月"_s);
        QVERIFY(s.idleAfter(3));
        const QJsonObject params = s.api.requestsForCmd(kList).last().params();
        QCOMPARE(params.value("startDate"), QJsonValue("2024-01-01"));
        QCOMPARE(params.value("endDate"), QJsonValue("2024-01-31"));
        // 500 ms outlast the 400 ms delay, so the late February page has arrived by now and must
        // have left the sections alone.
        QTest::qWait(500);
        QCOMPARE(s.book->sectionKeys(), QStringList{u"2024-01-20"_s});
    }

    // Deleting asks first. Button 0 cancels and keeps the row; button 1 sends the record id and
    // then loads the list again from page 0.
    void deleting()
    {
        BookStage s;
        // Set for the command and not queued, because the list is fetched twice here with the
        // deletion request in between.
        s.api.replyForCmd(kList, FakeReply::json(page(0, 1, {record("R1", "2024-02-05", 11)})));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        TableView *table = s.book->tableView();
        s.book->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCell::EditingStyle::Delete, IndexPath{0, 0});
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"您确定要删除该条记录嘛？"_s);
        s.alert()->clickButtonAtIndex(0);
        QTest::qWait(100);
        QCOMPARE(s.count(u"delVehicleBusinessHis"_s), 0);
        QCOMPARE(table->numberOfRowsInSection(0), 1);

        s.book->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCell::EditingStyle::Delete, IndexPath{0, 0});
        QTRY_VERIFY(s.alert());
        s.alert()->clickButtonAtIndex(1);
        QCOMPARE(s.sent(u"delVehicleBusinessHis"_s).first().params(), (QJsonObject{{"recId", "R1"}}));
        // The reload brings R1 back, as the faked reply stays the same. The test therefore looks
        // at the new request and not at the rows.
        QVERIFY(s.idleAfter(2));
        QCOMPARE(s.api.requestsForCmd(kList).last().params().value("pageNo"), QJsonValue(0));
    }

    // The rows allow comma groups of three digits and up to two decimals. A point needs digits on
    // both sides, and a sign is refused. Each text is also its row name, so a failure names the
    // amount.
    void amountPattern_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("valid");
        for (const char *ok : {"12", "0", "1,234", "1,234.5", "12.34"})
            QTest::newRow(ok) << QString::fromLatin1(ok) << true;
        for (const char *bad : {"12.345", "1,2345", "-12", "12.", ".5", "12,34", "1-5"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
    }
    void amountPattern()
    {
        QFETCH(QString, amount);
        QFETCH(bool, valid);
        QCOMPARE(AddHistoryViewController::isValidAmount(amount), valid);
    }

    // The checks of saving, the request without a place, success with its notification and pop;
    // the book then shows the saved month.
    void saving()
    {
        FormStage s;
        QVERIFY(s.open());
        AddHistoryViewController *form = s.form;
        QCOMPARE(form->title(), u"消费"_s);
        QCOMPARE(form->timeLable()->text(), u"02月15日"_s);
        QCOMPARE(form->timeLable()->font().pixelSize(), 14);
        // Category 16 is selected from the start. No button is pressed in this test, so the
        // request further down carries type "16".
        QVERIFY(form->categoryButton(16)->isSelected());
        QCOMPARE(form->categoryButton(11)->titleFont().pixelSize(), 14);
        QVERIFY(form->categoryButton(11)->adjustsTitleFontSizeToFitWidth());

        TextField *cost = form->costTextField();
        cost->setFocus();
        // Typed keys pass the field's input filter, which drops the letter. The later setText()
        // calls put text in without typing.
        QTest::keyClicks(cost, u"12a"_s);
        QCOMPARE(cost->text(), u"12"_s);

        // Ten digits are one too many: a toast appears and the text is cut to its first nine.
        cost->setText(u"1234567890"_s);
        form->save();
        QVERIFY(s.toasts().contains(u"金额太大啦，减小到9位数以内吧~"_s));
        QCOMPARE(cost->text(), u"123456789"_s);

        // The amount is acceptable now, so the remark is what stops the saving: 121 characters are
        // cut to 120. Neither attempt may have sent a request.
        cost->setText(u"1,234.5"_s);
        form->commentTextView()->setText(QString(121, u'备'));
        form->save();
        QVERIFY(s.toasts().contains(u"备注信息最多可以输入120个字"_s));
        QCOMPARE(form->commentTextView()->toPlainText().size(), 120);
        QCOMPARE(s.count(kAdd), 0);

        // One day after the clock's date is refused and leaves the selected day as it was; 20
        // January is then accepted.
        form->TimeWasSelected(QDateTime(QDate(2024, 2, 16), QTime(0, 0)));
        QVERIFY(s.toasts().contains(u"设置的时间不能大于当前时间"_s));
        QCOMPARE(form->selectedDateString(), u"2024-02-15"_s);
        form->TimeWasSelected(QDateTime(QDate(2024, 1, 20), QTime(0, 0)));

        QString posted;
        // Declared after posted and so destroyed before it. The center drops a destroyed observer,
        // so the lambda cannot write to a string that is gone.
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::select_add_history,
                                                        [&](const Notification &n) { posted = n.object.toString(); });
        const std::optional<QJsonObject> params = s.save();
        QVERIFY(params);
        // The type goes out as text, and the cost loses its group comma: "1,234.5" becomes
        // "1234.5".
        QCOMPARE(params->value("type"), QJsonValue("16"));
        QCOMPARE(params->value("topic"), QJsonValue(""));
        QCOMPARE(params->value("cost"), QJsonValue("1234.5"));
        QCOMPARE(params->value("handleDate"), QJsonValue("2024-01-20"));
        QCOMPARE(params->value("storeId"), QJsonValue("S4S01"));
        // Keys without a value are left out of the request, unlike topic, which is sent as empty
        // text.
        for (const char *absent : {"orderId", "longitude", "latitude", "address"})
            QVERIFY2(!params->contains(QLatin1String(absent)), absent);
        QTRY_VERIFY(s.toasts().contains(u"保存成功"_s));
        QCOMPARE(posted, u"2024-01-20"_s);
        // The form leaves on a timer of the faked clock, so it is still on top right after success
        // and goes once the clock moves on by 500 ms.
        QCOMPARE(s.nav->topViewController(), form);
        s.clock.advance(500);
        QTRY_VERIFY(s.nav->topViewController() != form);
    }

    // Editing scrolls the form so that the field stays whole above the keyboard and its bar; the
    // view stays where it is, and hiding the keyboard scrolls back.
    void editedFieldStaysInSight()
    {
        // Created before the stage, so it is there when the form is built and is destroyed after
        // it.
        FakeKeyboard keyboard;
        FormStage s;
        QVERIFY(s.open());
        AddHistoryViewController *form = s.form;
        QWidget *window = form->view()->window();
        const QPoint viewPlace = form->view()->pos();
        ScrollView *scroll = form->formScrollView();
        // Field, bar and scroll view have different parents, so their positions are compared in
        // window coordinates.
        const auto top = [&](QWidget *w) { return w->mapTo(window, QPoint(0, 0)).y(); };
        const std::pair<QWidget *, QWidget *> fields[] = {
            {form->costTextField(), form->costTextField()->inputAccessoryView()},
            {form->commentTextView(), static_cast<TextView *>(form->commentTextView())->inputAccessoryView()}};
        // Each round ends with the offset back at (0, 0), so the second field starts from the same
        // place as the first.
        for (const auto &[field, bar] : fields) {
            field->setFocus();
            keyboard.show();
            QCOMPARE(form->view()->pos(), viewPlace);
            QVERIFY(bar && bar->isVisible());
            // The field's bottom edge may touch the bar but not pass it. The next check keeps its
            // top inside the scroll view, so scrolling too far fails as well.
            QVERIFY2(top(field) + field->height() <= top(bar), qPrintable(QString::number(top(field))));
            QVERIFY(top(field) >= top(scroll));
            keyboard.hide();
            QCOMPARE(scroll->contentOffset(), QPointF(0, 0));
        }
        // The date box is content the form scrolls to, never under the bar.
        QCOMPARE(scroll->contentFrame(form->timeLable()->parentWidget()).top(), 10.0);
    }

    // The label has to change while another screen still covers the list. The request for the new
    // month is awaited after the return to it.
    void bookFollowsSavedDay()
    {
        BookStage s;
        s.api.replyForCmd(kList, FakeReply::json(page(0, 1, {})));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        s.nav->pushViewController(new PlaceholderViewController(u"Form"_s), false);
        // Posted by hand in place of the form, with the day as text. 8 November 2023 leads to a
        // request starting at 2023-11-01.
        NotificationCenter::defaultCenter().post(QString(NotificationName::select_add_history), u"2023-11-08"_s);
        QCOMPARE(s.book->monthLabel()->text(), u"11月"_s);
        s.nav->popViewController(false);
        QVERIFY(s.idleAfter(2));
        QCOMPARE(s.api.requestsForCmd(kList).last().params().value("startDate"), QJsonValue("2023-11-01"));
    }

    // The automatic place: (0.5, 0.5) ignored, a usable fix named without "中国", sent with the
    // request; a late fix leaves a picked place.
    void places()
    {
        {
            FormStage s;
            s.geocoder.places = {Placemark{u"中国广东省深圳市南山区"_s}};
            QVERIFY(s.open());
            QVERIFY(s.position.updating);
            s.position.sendPosition(0.5, 0.5);
            // An ignored fix must leave the updates running, or the form would never receive the
            // usable one that follows.
            QVERIFY(s.position.updating);
            QVERIFY(s.geocoder.requests.isEmpty());
            s.position.sendPosition(22.54, 113.93);
            // One usable fix is enough, so the updates stop at once. The place name comes later
            // from the geocoder, hence the waiting compare that follows.
            QVERIFY(!s.position.updating);
            QTRY_COMPARE(s.form->addressTextField()->text(), u"广东省深圳市南山区"_s);
            s.form->costTextField()->setText(u"12"_s);
            const std::optional<QJsonObject> params = s.save();
            QVERIFY(params);
            QCOMPARE(params->value("address"), QJsonValue(u"广东省深圳市南山区"_s));
            QCOMPARE(params->value("latitude").toDouble(), 22.54);
            QCOMPARE(params->value("longitude").toDouble(), 113.93);
        }
        {
            // The first block has ended its stage before this one starts, so the fakes of two
            // sessions do not exist side by side.
            FormStage s;
            s.geocoder.places = {Placemark{u"中国北京市"_s}};
            QVERIFY(s.open());
            // Picked before a fix is there. The fix that follows may change neither the text nor
            // the coordinates; the 100 ms leave room for a late geocoder answer.
            s.form->positionPicked(u"停车场"_s, 22.5, 114.0);
            s.position.sendPosition(39.9, 116.4);
            QTest::qWait(100);
            QCOMPARE(s.form->addressTextField()->text(), u"停车场"_s);
            QCOMPARE(s.form->infoDict().value(u"latitude"_s).toDouble(), 22.5);
            // A long place name shrinks to the room between the pin (30) and the delete button (50).
            TextField *place = s.form->addressTextField();
            // QFontInfo reports the size of the font really in use, which can differ from the one
            // asked for.
            const int fullSize = QFontInfo(place->font()).pixelSize();
            s.form->positionPicked(u"广东省深圳市南山区科技园中区科苑路十五号科兴科学园大厦"_s, 22.5, 114.0);
            QVERIFY(QFontInfo(place->font()).pixelSize() < fullSize);
            QVERIFY(place->fontMetrics().horizontalAdvance(place->text()) <= place->width() - 30 - 50 - 4);
            // Cancelling also has to undo the shrinking, or the next short name would stay small.
            s.form->cancelPosition();
            QCOMPARE(QFontInfo(place->font()).pixelSize(), fullSize);
        }
    }
};

VELMOR_TEST_MAIN(TestExpenseBook)
#include "tst_expense_book.moc"
