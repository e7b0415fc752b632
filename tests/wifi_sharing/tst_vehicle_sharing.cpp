/*
 * Checks the paging view for vehicles and the form that shares a vehicle publicly. The pager is
 * tested first through its static rules and then as a widget with a callback. The form runs on a
 * stage that answers its requests from a fake server and records its result block, while a counter
 * listens for the success and failure notifications. A test thus follows one submit or one step
 * back through the request sent, the block's value, the notification and the navigation stack.
 */
#include "AnimateHud.h"
#include "Button.h"
#include "FenwoldAnimation.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PublicVehicleViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"
#include "TweenChecks.h"
#include "VehicleScrollView.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// The plate is derived from the id, so V1 gets 沪AV1. Without an alias idName stays empty, and the
// pager then shows an empty alias label.
VehiclePtr vehicle(const QString &objId, const QString &alias = {})
{
    auto v = std::make_shared<Vehicle>();
    v->objId = objId;
    v->lpno = u"沪A"_s + objId;
    v->idName = alias;
    return v;
}

// One type id is a string and the other a number, so the form has to cope with both. The number 2
// comes back as the string "2" when the second type is submitted.
FakeReply typesReply()
{
    return FakeReply::json(QJsonObject{
        {"result", 0},
        {"detail", QJsonObject{{"dataList", QJsonArray{QJsonObject{{"serviceTypeName", "拼车"}, {"serviceTypeId", "T1"}},
                                                        QJsonObject{{"serviceTypeName", "代驾"}, {"serviceTypeId", 2}}}}}}});
}

// Counts the two outcome notifications.
struct Outcomes : QObject
{
    int success = 0;
    int fail = 0;
    // Subscribing in the constructor means that the stage's counter already listens before the
    // form is created.
    Outcomes()
    {
        NotificationCenter::defaultCenter().addObserver(this, NotificationName::notifation_publicVehicle_success_key,
                                                        [this](const Notification &) { ++success; });
        NotificationCenter::defaultCenter().addObserver(this, NotificationName::notifation_publicVehicle_fail_key,
                                                        [this](const Notification &) { ++fail; });
    }
};

// The sharing form pushed over a root screen, opened as the my-vehicles page opens it.
struct ShareStage : ScreenStage
{
    PublicVehicleViewController *form = nullptr;
    QList<int> results;
    Outcomes outcomes;

    // The reply for the types is registered before the form exists, because the form asks for them
    // without any action by the test. If the root screen can't be shown, form stays null.
    explicit ShareStage(const QVariantMap &arguments = {}, const FakeReply &types = typesReply())
    {
        api.replyForCmd(u"vehicleServiceTypeList"_s, types);
        if (!show(ScreenRegistry::create(u"Root"_s)))
            return;
        QVariantMap args = arguments;
        // Each call of the block appends its value, so a block called twice shows up as two
        // entries. The insert replaces a resultBlock given in the arguments.
        args.insert(u"resultBlock"_s, QVariant::fromValue(ScreenBlock([this](const QVariant &r) { results << r.toInt(); })));
        form = qobject_cast<PublicVehicleViewController *>(ScreenRegistry::create(u"PublicVehicleViewController"_s, args));
        if (form)
            nav->pushViewController(form, false);
    }
    // Reads through form, which must not be null. It gives false if there are not exactly two
    // types within three seconds.
    bool typesArrived() { return QTest::qWaitFor([&]() { return form->vehicleTypesInfo().size() == 2; }, 3000); }
};

} // namespace

class TestVehicleSharing : public QObject
{
    Q_OBJECT

private slots:
    void pagerRules()
    {
        using V = VehicleScrollView;
        // The first flag is the left arrow and the second the right one. An arrow shows only if
        // there is a page on its side, so page 0 of 3 has just the right one.
        QCOMPARE(V::arrowsFor(0, 3), (V::Arrows{false, true}));
        QCOMPARE(V::arrowsFor(1, 3), (V::Arrows{true, true}));
        QCOMPARE(V::arrowsFor(2, 3), (V::Arrows{true, false}));
        QCOMPARE(V::arrowsFor(0, 1), (V::Arrows{false, false}));
        QCOMPARE(V::clampedIndex(7, 3), 2);
        QCOMPARE(V::clampedIndex(-1, 3), 0);
        // With no pages there is no last index to clamp to, and the result is 0 and not -1.
        QCOMPARE(V::clampedIndex(4, 0), 0);
        // The offset is rounded to the nearest page and a half goes up: 150 / 100 = 1.5 gives page
        // 2, while 149 gives page 1.
        QCOMPARE(V::pageForOffset(150, 100), 2);
        QCOMPARE(V::pageForOffset(149, 100), 1);
        QCOMPARE(V::pageForOffset(50, 100), 1);
        // A page of zero width can't be divided by and has to give page 0.
        QCOMPARE(V::pageForOffset(0, 0), 0);
    }

    void pager()
    {
        VehicleScrollView pager(QRect(0, 0, 320, 120), {vehicle(u"V1"_s, u"小白"_s), vehicle(u"V2"_s), vehicle(u"V3"_s)});
        QStringList shown;
        pager.setRefreshCurrVehicle([&](const VehiclePtr &v) { shown << (v ? v->objId : u"none"_s); });
        // Until a page is selected both arrows stay hidden, even with three vehicles.
        QVERIFY(pager.switchVehicleLeftBtn()->isHidden());
        QVERIFY(pager.switchVehicleRightBtn()->isHidden());
        const auto aliases = pager.scrollView()->findChildren<Label *>(u"aliasLabel"_s);
        QCOMPARE(aliases.size(), 3);
        QCOMPARE(aliases.at(0)->text(), u"小白"_s);
        QCOMPARE(aliases.at(1)->text(), QString());

        // Index 9 is clamped to 2, the last page, and the callback gets the vehicle found there,
        // V3.
        pager.setCurrentSelectedIndex(9, false);
        QCOMPARE(pager.currentSelectedIndex(), 2);
        QCOMPARE(shown, QStringList{u"V3"_s});
        QVERIFY(!pager.switchVehicleLeftBtn()->isHidden());
        QVERIFY(pager.switchVehicleRightBtn()->isHidden());
        // Selecting the page that is already current must not call the callback again.
        pager.setCurrentSelectedIndex(2, true);
        QCOMPARE(shown.size(), 1);

        // A swipe resting halfway between the first two pages shows the second.
        pager.setCurrentSelectedIndex(0, false);
        pager.scrollView()->setContentOffset(QPointF(pager.scrollView()->width() / 2.0, 0), false);
        // The offset was set without a swipe, so the end of the movement is reported by hand. Half
        // a width counts as page 1, and the V1 in the list below comes from the reset to page 0.
        pager.scrollViewDidEndDecelerating(pager.scrollView());
        QCOMPARE(pager.currentSelectedIndex(), 1);
        QCOMPARE(shown, (QStringList{u"V3"_s, u"V1"_s, u"V2"_s}));

        // V2 is the current page at index 1. Deleting it moves the selection to 0, so the index
        // still points into the two vehicles left.
        pager.deleteVehicle(u"V2"_s);
        QStringList left;
        for (const VehiclePtr &v : pager.vehicleArr())
            left << v->objId;
        QCOMPARE(left, (QStringList{u"V1"_s, u"V3"_s}));
        QCOMPARE(pager.currentSelectedIndex(), 0);
        // Pending deletes have to run before the count, or the removed page's label could still be
        // found among the children.
        VelmorTest::flushDeletes();
        QCOMPARE(pager.scrollView()->findChildren<Label *>(u"plateLabel"_s).size(), 2);
    }

    void singleVehicle()
    {
        VehicleScrollView pager(QRect(0, 0, 320, 120), {vehicle(u"V1"_s)});
        int calls = 0;
        pager.setRefreshCurrVehicle([&](const VehiclePtr &) { ++calls; });
        // Index 1 is clamped to 0, the page already shown, and a step to the right has nowhere to
        // go. The callback therefore stays silent in both cases.
        pager.setCurrentSelectedIndex(1, false);
        pager.switchVehicleRight();
        QCOMPARE(pager.currentSelectedIndex(), 0);
        QCOMPARE(calls, 0);
        QVERIFY(pager.switchVehicleLeftBtn()->isHidden());
        QVERIFY(pager.switchVehicleRightBtn()->isHidden());
    }

    void typesAndSubmit()
    {
        ShareStage stage({{u"vehicleId"_s, u"V2"_s}});
        QVERIFY(stage.form);
        const auto types = stage.sent(u"vehicleServiceTypeList"_s);
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().envelope, (QJsonObject{{"cmd", "vehicleServiceTypeList"}, {"params", QJsonObject()}}));
        QVERIFY(stage.typesArrived());
        TableView *table = stage.form->vehicleTypeTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        // The first type is checked without a tap, so a submit has a type as soon as the list is
        // there.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->accessoryType(), TableViewCell::AccessoryType::Checkmark);
        table->tapRowAtIndexPath(IndexPath(0, 1));
        QCOMPARE(stage.form->currentSelectedIndex(), 1);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->accessoryType(), TableViewCell::AccessoryType::None);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 1))->accessoryType(), TableViewCell::AccessoryType::Checkmark);
        // Both rows fade to their new look.
        QVERIFY(table->isAnimatingRows());
        // The stage's clock moves only by these calls, so half the duration leaves the row's
        // opacity midway between 0 and 1 and the second half ends the animation.
        stage.clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(table->cellForRowAtIndexPath(IndexPath(0, 1))), 0, 1));
        stage.clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(!table->isAnimatingRows());

        stage.api.replyForCmd(u"transformVehiclePublicState"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        // Ten ideographs and ten letters make exactly 20 characters, the longest text that is sent
        // uncut.
        const QString twenty = u"一二三四五六七八九十abcdefghij"_s;
        stage.form->contentView()->setText(twenty);
        stage.form->submit();
        const auto sent = stage.sent(u"transformVehiclePublicState"_s);
        QCOMPARE(sent.size(), 1);
        // The service type is "2", the id of the tapped second row, turned from a number into a
        // string.
        QCOMPARE(sent.first().params(),
                 (QJsonObject{{"vehicleId", "V2"}, {"shareState", 1}, {"serviceTypeDesc", twenty}, {"canCarpool", ""},
                              {"serviceType", "2"}}));
        // The block gets 2 for a successful share; leaving by the back button gives 0.
        QTRY_COMPARE(stage.results, QList<int>{2});
        QCOMPARE(stage.outcomes.success, 1);
        QCOMPARE(stage.outcomes.fail, 0);
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);
        // The extra wait after the form is popped would let a second call of the block show up.
        QTest::qWait(50);
        QCOMPARE(stage.results, QList<int>{2});
    }

    void tooLong()
    {
        ShareStage stage;
        QVERIFY(stage.typesArrived());
        // The eleventh letter makes 21 characters. The submit cuts the field to 20 and shows the
        // toast but sends nothing; the user has to submit again.
        stage.form->contentView()->setText(u"一二三四五六七八九十abcdefghijk"_s);
        stage.form->submit();
        QCOMPARE(stage.toasts(), QStringList{u"您输入的分享信息最多支持20个字"_s});
        QCOMPARE(stage.form->contentView()->text(), u"一二三四五六七八九十abcdefghij"_s);
        QTest::qWait(50);
        QVERIFY(stage.api.requestsForCmd(u"transformVehiclePublicState"_s).isEmpty());
        // A cut never splits a character made of two units.
        QCOMPARE(PublicVehicleViewController::cutText(u"0123456789012345678😀x"_s), u"0123456789012345678"_s);
    }

    void back()
    {
        ShareStage stage({{u"vehicleId"_s, u"V2"_s}});
        QVERIFY(stage.typesArrived());
        stage.form->leftBarItemClick();
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);
        // Going back counts as a failure to the observers, although no request was refused: the
        // block gets 0 and the failure notification is posted once.
        QCOMPARE(stage.results, QList<int>{0});
        QCOMPARE(stage.outcomes.fail, 1);
        QCOMPARE(stage.outcomes.success, 0);
    }

    // Without a vehicle the session's current one is shared, and kept; before the types arrive the
    // share type is empty; a failed submit keeps the form open.
    void currentVehicleEarlySubmitAndFailure()
    {
        // The request for the types is never answered, so both submits below run with no type
        // selected.
        ShareStage stage({}, FakeReply::silent());
        // The vehicle is set after the form was opened, so the form can't have fixed it at
        // creation. The first submit uses C1, and the second still sends C1 although the session
        // has moved to C2.
        stage.user->setCurSelectedVechile(vehicle(u"C1"_s));
        stage.api.replyForCmd(u"transformVehiclePublicState"_s,
                              FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "分享失败"}}));
        stage.form->submit();
        QTRY_COMPARE(stage.toasts(), QStringList{u"分享失败"_s});
        stage.user->setCurSelectedVechile(vehicle(u"C2"_s));
        stage.form->submit();
        const auto sent = stage.sent(u"transformVehiclePublicState"_s, 2);
        QCOMPARE(sent.size(), 2);
        for (const RecordedRequest &r : sent) {
            QCOMPARE(r.params().value(u"vehicleId"_s).toString(), u"C1"_s);
            QCOMPARE(r.params().value(u"serviceType"_s), QJsonValue(u""_s));
            QCOMPARE(r.params().value(u"serviceTypeDesc"_s), QJsonValue(u""_s));
        }
        // A refusal must neither call the block nor pop the form, and the wait gives a late call
        // or pop the time to happen.
        QTest::qWait(100);
        QVERIFY(stage.results.isEmpty());
        QCOMPARE(stage.nav->topViewController(), stage.form);
    }
};

VELMOR_TEST_MAIN(TestVehicleSharing)
#include "tst_vehicle_sharing.moc"
