/*
 * Drives the complaint form and the store page and checks what they send, show and toast. A screen
 * test builds a Stage, which signs a user in, shows a root screen and holds the fakes; it then
 * sets replies, pushes a screen by name and reads the recorded requests back. Alert and scroll
 * delays run on the stage's clock and pass when a test advances it, while replies arrive through
 * the event loop and need a wait. Replies are best set before the push, since the store page asks
 * for its staff as it opens. The last tests check reply models and screen registration.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "Auto4SFeedBackViewController.h"
#include "BaseViewController.h"
#include "Button.h"
#include "Car4SStoreIntroduceViewController.h"
#include "DealerStaffReplies.h"
#include "DesktopInput.h"
#include "FeedBackViewController.h"
#include "FakeKeyboard.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ModelRegistry.h"
#include "NotificationNames.h"
#include "SOSMapViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "TestMain.h"
#include "UserData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to its base but a type of its own: a qobject_cast to it tells that the navigation
// is back at the root, and that cast needs Q_OBJECT.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// User U1 (dept D1) with vehicle V1 of store A1 "一店" signed in (see ScreenStage), a plain root
// screen.
struct StoreFakes
{
    // Keeps the URLs a screen opens, so a dialled number can be read back from openedUrls().
    FakeHandoff handoff;
    FakePositionSource position;
    FakeKeyboard keyboard;
    // Held by a unique_ptr so that the map installation lasts as long as the stage's other fakes.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
};

struct Stage : VelmorTest::ScreenStageWith<StoreFakes>
{
    // Shared with the user data, not copied: a test that clears authId here changes the vehicle
    // the screens read, even while a screen is open.
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    Stage() : ScreenStageWith(u"U1"_s)
    {
        // The expected "2026-03-09 10:30" in the requests comes from this moment; changing it
        // means changing those strings too.
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        vehicle->objId = u"V1"_s;
        vehicle->authId = u"A1"_s;
        vehicle->authName = u"一店"_s;
        SigninDetail sign;
        sign.operatorDeptId = u"D1"_s;
        user->setSignData(sign);
        user->setCurSelectedVechile(vehicle);
        QVERIFY(show(new PlainScreen));
    }
};

// Clicks the radio button instead of setting a value, so the form's own reaction to a choice runs
// as well. The index counts from 0 within the group, and at() needs it to be in range.
void choose(Auto4SFeedBackViewController *form, int tag, int index)
{
    form->group(tag)->radios().at(index)->click();
}

// The form's requests so far (other requests of the app left out).
QList<RecordedRequest> submissions(const Stage &stage)
{
    // The order of sending is kept, which lets submission() pick a request by its number.
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : stage.api.requests())
        if (r.cmd() == u"vehicleComplain" || r.cmd() == u"qtrAppSuggest")
            out.append(r);
    return out;
}

// Waits for the form's request number `count` (from 1) and answers its cmd and params.
QPair<QString, QJsonObject> submission(const Stage &stage, int count)
{
    // Waits up to 5 s. On a timeout the pair is empty, so the caller's comparison of the cmd fails
    // instead of reading a request that is not there.
    if (!QTest::qWaitFor([&] { return submissions(stage).size() >= count; }, 5000))
        return {};
    // The count starts at 1 and the list at 0, so request 1 is value(0). An earlier number still
    // gives that earlier request, however many followed it.
    const RecordedRequest r = submissions(stage).value(count - 1);
    return {r.cmd(), r.params()};
}

// The success envelope (result 0) of queryStaffList, with the departments under detail.dataList;
// an empty array is a valid answer without staff.
QJsonObject staffReply(const QJsonArray &departments)
{
    return {{"result", 0}, {"detail", QJsonObject{{"dataList", departments}}}};
}

// The same envelope for departmentDetail, where the store's members lie directly in detail.
QJsonObject storeReply(const QJsonObject &detail)
{
    return {{"result", 0}, {"detail", detail}};
}

// A file that cannot be opened gives an empty object and no error, so a caller that could pass on
// empty data has to check for it, as replyModels() does with the expected output.
QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Each slot builds what it needs afresh, so no requests, toasts or choices carry over from one
// test to the next; the overrides in AppSettings are the exception and are cleared where they are
// set.
class TestStoreIntroFeedback : public QObject
{
    Q_OBJECT
private slots:
    void complaintCodesAndTargets()
    {
        Stage stage;
        // A refusal as the default reply keeps the form open, which lets one form send all the
        // requests below. With result 0 the first one would close it.
        stage.api.setDefaultReply(FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "稍后再试"}}));
        auto *form = stage.push<Auto4SFeedBackViewController>(u"Auto4SFeedBackViewController"_s);
        QVERIFY(form);
        QCOMPARE(form->storeName()->text(), u"一店"_s);

        // at once: after-sales "产品质量"; the time as minutes, type a number, content ""
        form->sendMessage();
        // Both names are used again further down: std::tie assigns the later submissions to them.
        auto [cmd, params] = submission(stage, 1);
        QCOMPARE(cmd, u"vehicleComplain"_s);
        // Whole objects are compared, so a member too many fails the test just as a missing or
        // wrong one does. Index 0 of the after-sales grid goes out as "101".
        QCOMPARE(params, (QJsonObject{{"vehicleId", "V1"}, {"type", 1}, {"complainTime", "2026-03-09 10:30"},
                                      {"complainType", "101"}, {"complainTarget", "A1"}, {"content", ""}}));
        QTRY_VERIFY(stage.toasts().contains(u"稍后再试"_s)); // a failure keeps the form
        QCOMPARE(stage.nav->topViewController(), form);

        // each grid keeps its last choice across the service and target switches
        choose(form, Auto4SFeedBackViewController::AfterSaleTag, 4); // 财务结算
        choose(form, Auto4SFeedBackViewController::ServiceTag, 1);   // 销售
        QVERIFY(form->group(Auto4SFeedBackViewController::InSaleTag)->isVisible());
        QVERIFY(!form->group(Auto4SFeedBackViewController::AfterSaleTag)->isVisible());
        choose(form, Auto4SFeedBackViewController::InSaleTag, 1); // 时间效率
        // A step with tag 0 taps nothing and sends the form as it stands. The codes follow from
        // the choices above: in-sale index 1 gives "2", after-sales index 4 gives "105" once
        // service 0 is back, and app index 6 gives "7". The last step returns to the store and
        // finds "105" again, which shows that the trip to the other target lost nothing. The steps
        // build on each other, so their order matters.
        const struct
        {
            int tag, index;
            QString cmd, member, code;
        } steps[] = {
            {0, 0, u"vehicleComplain"_s, u"complainType"_s, u"2"_s},
            {Auto4SFeedBackViewController::ServiceTag, 0, u"vehicleComplain"_s, u"complainType"_s, u"105"_s},
            {Auto4SFeedBackViewController::TargetTag, 1, u"qtrAppSuggest"_s, u"suggestType"_s, u"1"_s},
            {Auto4SFeedBackViewController::DeviceAppTag, 6, u"qtrAppSuggest"_s, u"suggestType"_s, u"7"_s},
            {Auto4SFeedBackViewController::TargetTag, 0, u"vehicleComplain"_s, u"complainType"_s, u"105"_s},
        };
        int count = 1;
        for (const auto &step : steps) {
            if (step.tag)
                choose(form, step.tag, step.index);
            form->sendMessage();
            // Counting up with every send makes the wait end on the new request and not on the one
            // before.
            std::tie(cmd, params) = submission(stage, ++count);
            QCOMPARE(cmd, step.cmd);
            QCOMPARE(params.value(step.member), QJsonValue(step.code));
        }
        // The last step left after-sales chosen, so the type is 1 as in the first complaint.
        QCOMPARE(params.value(u"type"_s), QJsonValue(1));

        // The app as target: its name replaces the store's, the device list appears and the choice
        // of service goes.
        choose(form, Auto4SFeedBackViewController::TargetTag, 1);
        QCOMPARE(form->storeName()->text(), u"Velmor"_s);
        QVERIFY(viewWithTag<Label>(form->scrollView(), Auto4SFeedBackViewController::DeviceAppLabelTag)->isVisible());
        QVERIFY(!form->group(Auto4SFeedBackViewController::ServiceTag)->isVisible());
        form->sendMessage();
        std::tie(cmd, params) = submission(stage, ++count);
        // A suggestion names the user and no vehicle, and has a suggestTime and suggestType where
        // a complaint has complainTime and complainType. "7" is still the choice made in the
        // fourth step.
        QCOMPARE(params, (QJsonObject{{"userId", "U1"}, {"type", 1}, {"suggestTime", "2026-03-09 10:30"},
                                      {"suggestType", "7"}, {"content", ""}}));
        choose(form, Auto4SFeedBackViewController::TargetTag, 0);
        QVERIFY(form->group(Auto4SFeedBackViewController::AfterSaleTag)->isVisible());
        QCOMPARE(form->storeName()->text(), u"一店"_s);

        // no store: the configured target; no vehicle: nothing sent
        stage.vehicle->authId.clear();
        form->sendMessage();
        // The form was not reopened after authId was cleared, so the target is looked up at the
        // time of sending.
        QCOMPARE(submission(stage, ++count).second.value(u"complainTarget"_s), QJsonValue(u"okwcioiikfwN979"_s));
        stage.user->setCurSelectedVechile(nullptr);
        form->sendMessage();
        QVERIFY(stage.toasts().contains(u"没有车辆信息无法投诉提交"_s));
        // Nothing signals that a request was not sent, so the test gives a wrong one 50 ms to turn
        // up before it compares the count.
        QTest::qWait(50);
        QCOMPARE(int(submissions(stage).size()), count);

        // success toasts and closes the form
        stage.user->setCurSelectedVechile(stage.vehicle);
        // Result 0 has to be set before the send, and the vehicle put back, or the form would stop
        // at the toast above. Its authId is still empty, which does not hinder sending.
        stage.api.setDefaultReply(FakeReply::json(QJsonObject{{"result", 0}}));
        form->sendMessage();
        QTRY_VERIFY(stage.toasts().contains(u"提交成功"_s));
        QVERIFY(qobject_cast<PlainScreen *>(stage.nav->topViewController()));
    }

    void remarkAlertAndKeyboard()
    {
        Stage stage;
        auto *form = stage.push<Auto4SFeedBackViewController>(u"Auto4SFeedBackViewController"_s);
        QVERIFY(!VelmorTest::visibleAlert(&stage.window));
        // The alert is due 300 ms after the form opens: at 299 it must be missing, and one more
        // millisecond brings it. The stage's clock makes this exact without real waiting.
        stage.clock.advance(299);
        QVERIFY(!VelmorTest::visibleAlert(&stage.window));
        stage.clock.advance(1);
        QVERIFY(VelmorTest::visibleAlert(&stage.window));

        // a 130-character paste keeps 120; an emoji across the limit stays whole
        TextView *remark = form->complaintDesc();
        // False tells the text view not to insert anything itself, because the form has already
        // set the shortened text. Returning true here would add the paste on top.
        QVERIFY(!form->textViewShouldChangeTextInRangeReplacementText(remark, 0, 0, QString(130, u'字')));
        QCOMPARE(remark->text(), QString(120, u'字'));
        QVERIFY(stage.toasts().contains(u"最多只能输入120个汉字"_s));
        remark->setText(QString(119, u'字'));
        // The limit counts UTF-16 units and this emoji takes two: 119 + 2 = 121 is over 120, and
        // cutting at 120 would leave half a pair, so the whole emoji is dropped.
        QVERIFY(!form->textViewShouldChangeTextInRangeReplacementText(remark, 119, 0, u"😀"_s));
        QCOMPARE(remark->text(), QString(119, u'字'));
        // 119 + 1 = 120 just fits, so the form answers true and leaves the insertion to the view;
        // this direct call changes no text.
        QVERIFY(form->textViewShouldChangeTextInRangeReplacementText(remark, 119, 0, u"字"_s));
        // Chinese typed through an input method is held to the limit too.
        remark->setText(QString(110, u'字'));
        remark->moveCursor(QTextCursor::End);
        // 110 characters leave room for 10, so of the 15 committed ones the first 10 stay.
        VelmorTest::commitInputMethod(remark, QString(15, u'汉'));
        QCOMPARE(remark->text(), QString(110, u'字') + QString(10, u'汉'));
        // 118 + 2 + 2 = 122 units: the first emoji ends exactly at 120 and stays, the second goes.
        QCOMPARE(FeedBackViewController::cutRemark(QString(118, u'字') + u"😀😀"_s), QString(118, u'字') + u"😀"_s);

        // the keyboard lifts the form to 320 on 640 x 1136, 280 elsewhere
        const int resting = int(form->scrollView()->contentSize().height());
        stage.keyboard.show();
        // The scroll is animated on the stage's clock; only after its full length is the offset
        // final.
        stage.clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(form->scrollView()->contentOffset().y(), 320.0);
        // The content ends up 460 taller than the view, which gives room to scroll to an offset of
        // 320 or 280.
        QCOMPARE(int(form->scrollView()->contentSize().height()), form->scrollView()->height() + 460);
        stage.keyboard.hide();
        // Hiding the keyboard must bring back the very height from before, or the content would
        // grow with every showing.
        QCOMPARE(int(form->scrollView()->contentSize().height()), resting);
        // Another scale gives the screen another pixel size, so it no longer counts as 640 x 1136
        // and the smaller lift applies.
        AppSettings::instance().setOverride(u"device/scale"_s, 3);
        stage.keyboard.show();
        stage.clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(form->scrollView()->contentOffset().y(), 280.0);
        AppSettings::instance().clearOverrides();
    }

    void storeCardAndAdvisers()
    {
        Stage stage;
        // Both replies are in place before the push, because the page sends queryStaffList by
        // itself when it opens.
        stage.api.replyForCmd(u"queryStaffList"_s, FakeReply::json(staffReply({})));
        stage.api.replyForCmd(u"departmentDetail"_s,
                              FakeReply::json(storeReply({{"deptName", "一店"}, {"distance", "1.2km"},
                                                          {"contactPersonPhone", "010-1234"}, {"salePhone", "电话：010-5678"},
                                                          {"servicePhone", "电话："}})));
        auto *page = stage.push<Car4SStoreIntroduceViewController>(u"Car4SStoreIntroduceViewController"_s);
        QVERIFY(page);
        QCOMPARE(page->title(), u"4S店介绍"_s);
        // Only the staff request goes out at first; departmentDetail waits for the position
        // lookup, which is already running.
        QVERIFY(stage.api.waitForRequests(1));
        QCOMPARE(stage.sent(u"queryStaffList"_s).value(0).params(), (QJsonObject{{"carrierDeptId", "A1"}}));
        QVERIFY(stage.position.updating);
        QTest::qWait(50);
        QVERIFY(!page->adviserListTableView()); // an empty department list shows no table and no error
        QVERIFY(stage.toasts().isEmpty());

        // the store goes out at the first fix other than (0, 0) only
        stage.position.sendPosition(0, 0);
        // One zero coordinate is still a real place: only both at zero count as no fix. This one
        // is therefore used, and the third comes too late to send anything.
        stage.position.sendPosition(0, 120.1);
        stage.position.sendPosition(39.9, 116.4);
        QVERIFY(stage.api.waitForRequests(2));
        QTest::qWait(50);
        QCOMPARE(stage.sent(u"departmentDetail"_s).size(), 1);
        const QJsonObject params = stage.sent(u"departmentDetail"_s).value(0).params();
        QCOMPARE(params.value(u"vehicleId"_s), QJsonValue(u"V1"_s));
        QCOMPARE(params.value(u"deptId"_s), QJsonValue(u"A1"_s));
        // Coordinates go out as text with six decimals, so 120.1 becomes "120.100000".
        QCOMPARE(params.value(u"latitude"_s), QJsonValue(u"0.000000"_s));
        QCOMPARE(params.value(u"longitude"_s), QJsonValue(u"120.100000"_s));

        // the card: "联系人:" without contactPerson, the height of an empty description
        QTRY_VERIFY(page->departmentDetail().has_value());
        TableViewCell *card = page->tableView()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(card);
        QCOMPARE(card->contentView()->findChild<Label *>(u"contact"_s)->text(), u"联系人:"_s);
        QCOMPARE(card->contentView()->findChild<Label *>(u"distance"_s)->text(), u"1.2km"_s);
        QCOMPARE(page->tableView()->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 160.0);

        // a tapped number dials what is left after "电话："; nothing left: the label's own way
        auto *sale = card->contentView()->findChild<RichTextLabel *>(u"salePhone"_s);
        QVERIFY(!sale->links().isEmpty());
        // False means that the page dealt with the link itself, here by opening the dial URL; the
        // label must then not follow it as well.
        QVERIFY(!page->richTextLabelShouldFollowLink(sale, sale->links().first()));
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://010-5678"_s});
        // Built by hand, since the number here is the bare "电话：": its three characters are all
        // prefix and leave nothing to dial.
        RichTextLink emptyLink{u"telprompt://"_s, u"电话："_s, 0, 3};
        QVERIFY(page->richTextLabelShouldFollowLink(sale, emptyLink));
        QCOMPARE(stage.handoff.openedUrls().size(), 1);

        // the page's lookup failing sends the store again, once: a failure that follows is not its own
        stage.position.sendFailure(KZError(u"loc"_s, 1));
        stage.position.sendFailure(KZError(u"loc"_s, 1));
        // The first failure raises the count from 1 to 2 and the second must leave it there, hence
        // the further 50 ms before it is compared again.
        QTRY_COMPARE(stage.sent(u"departmentDetail"_s).size(), 2);
        QTest::qWait(50);
        QCOMPARE(stage.sent(u"departmentDetail"_s).size(), 2);
        // Neither the fixes nor the failures start the lookup anew.
        QCOMPARE(stage.position.startCount, 1);

        // the map shows the store in mode 4099
        page->mapView();
        auto *map = qobject_cast<SOSMapViewController *>(stage.nav->topViewController());
        QVERIFY(map);
        QCOMPARE(map->MapViewType(), 4099);
    }

    // The counterpart of the test above: no store on the vehicle, a lookup that fails, an empty
    // contact, a long description and a staff list with rows.
    void cardTextsAndAdviserRows()
    {
        Stage stage;
        stage.vehicle->authId.clear();
        const QString note(300, u'介');
        stage.api.replyForCmd(u"departmentDetail"_s,
                              FakeReply::json(storeReply({{"contactPerson", ""}, {"deptNote", note}})));
        stage.api.replyForCmd(u"queryStaffList"_s, FakeReply::json(fixture(u"QueryStaffList.json"_s)));
        auto *page = stage.push<Car4SStoreIntroduceViewController>(u"Car4SStoreIntroduceViewController"_s);
        QVERIFY(stage.api.waitForRequests(1));
        // With authId empty the operator's department D1 takes the place of the store A1.
        QCOMPARE(stage.sent(u"queryStaffList"_s).value(0).params(), (QJsonObject{{"carrierDeptId", "D1"}}));
        QTRY_VERIFY(page->adviserListTableView());
        TableView *advisers = page->adviserListTableView();
        // These counts, and the names and number below, come from QueryStaffList.json; a change
        // there has to be made here too.
        QCOMPARE(advisers->numberOfSections(), 2);
        QCOMPARE(advisers->numberOfRowsInSection(0), 2);
        // The adviser table takes the view from 200 down to its lower edge.
        QCOMPARE(advisers->geometry(), QRect(0, 200, page->view()->width(), page->view()->height() - 200));
        auto *row = qobject_cast<Car4SAdviserCell *>(advisers->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(row);
        QCOMPARE(row->adviserName()->text(), u"姓名: 李红"_s);
        QCOMPARE(row->adviserPost()->text(), u"岗位: 销售部"_s);
        // value(0) gives a default link when the label has none, so a missing link shows as a
        // failed check and not as an access outside the list.
        QVERIFY(!row->richTextLabelShouldFollowLink(row->adviserPhone(), row->adviserPhone()->links().value(0)));
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://010-6666"_s});

        // a failure sends the store with the operator's dept at 0, 0
        stage.position.sendFailure(KZError(u"loc"_s, 1));
        QTRY_VERIFY(page->departmentDetail().has_value());
        const QJsonObject params = stage.sent(u"departmentDetail"_s).value(0).params();
        QCOMPARE(params.value(u"deptId"_s), QJsonValue(u"D1"_s));
        QCOMPARE(params.value(u"latitude"_s), QJsonValue(u"0.000000"_s));
        TableViewCell *card = page->tableView()->cellForRowAtIndexPath(IndexPath(0, 0));
        // An empty contactPerson gives the full-width colon, whereas a missing one gives the plain
        // colon in storeCardAndAdvisers(); the two cases take different texts.
        QCOMPARE(card->contentView()->findChild<Label *>(u"contact"_s)->text(), u"联系人："_s);
        // A long description: its label grows past four lines of 20 and the row with it.
        const Label *noteLabel = card->contentView()->findChild<Label *>(u"note"_s);
        QVERIFY(noteLabel);
        QCOMPARE(noteLabel->text(), note);
        QVERIFY(noteLabel->height() > 4 * 20);
        // The rest of the card takes 140. By the same sum the row of 160 in the test above leaves
        // 20 for an empty description.
        QCOMPARE(page->tableView()->rectForRowAtIndexPath(IndexPath(0, 0)).height(), qreal(noteLabel->height() + 140));
    }

    // Reads saved replies into the models, then sends them through the registry and compares the
    // JSON that comes out with a stored result.
    void replyModels()
    {
        const auto advisers = ModelMapper::fromJson<AdviserList>(fixture(u"AdviserList.json"_s));
        QCOMPARE(advisers.detail.serviceList.size(), 2);
        QCOMPARE(advisers.detail.serviceList[0].adviserId, u"31"_s);
        // Passes for a null and for an empty string, since QString treats the two as equal.
        QCOMPARE(advisers.detail.serviceList[1].serviceAdviserPhone, QString());
        const auto types = ModelMapper::fromJson<CarrierPoiTypeList>(fixture(u"CarrierPoiTypeList.json"_s));
        QCOMPARE(types.detail.dataList.value(0).categoryId, u"14"_s);
        // A detail without its list, or no detail at all, gives an empty list and not an error.
        QVERIFY(ModelMapper::fromJson<AdviserList>(QJsonObject{{"result", 0}, {"detail", QJsonObject{}}}).detail.serviceList.isEmpty());
        QVERIFY(ModelMapper::fromJson<CarrierPoiTypeList>(QJsonObject{{"result", 0}}).detail.dataList.isEmpty());

        for (const QString &name : {u"AdviserList"_s, u"CarrierPoiTypeList"_s, u"QueryStaffList"_s}) {
            bool known = false;
            // Looks the model up by its name alone; known starts as false and tells whether the
            // registry has that name.
            const QJsonObject written = ModelRegistry::instance().map(name, fixture(name + u".json"_s), nullptr, &known);
            QVERIFY2(known, qPrintable(name));
            const QJsonObject golden = fixture(name + u".out.json"_s);
            // Without this check a missing .out.json would read as an empty object and could match
            // an empty result.
            QVERIFY2(!golden.isEmpty(), qPrintable(name));
            QCOMPARE(written, golden);
        }
    }

    void registeredScreensShow()
    {
        Stage stage;
        for (const QString &name : {u"Car4SStoreIntroduceViewController"_s, u"Auto4SFeedBackViewController"_s}) {
            ViewController *screen = stage.push<ViewController>(name);
            // A placeholder screen is a ViewController as well, so a successful push alone does
            // not prove that the name has a screen of its own.
            QVERIFY2(screen && !qobject_cast<PlaceholderViewController *>(screen), qPrintable(name));
            QVERIFY(screen->view()->isVisible());
        }
    }
};

// The moc include has to follow the classes: they declare Q_OBJECT in a .cpp file, and the
// generated code needs their full definitions.
VELMOR_TEST_MAIN(TestStoreIntroFeedback)
#include "tst_store_intro_feedback.moc"
