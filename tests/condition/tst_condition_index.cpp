/*
 * Drives the vehicle condition check screen through QtTest with a fake server, share kit and
 * clock. Stage fixes the examination time and the server reply first; open() then creates the
 * screen and waits for that reply, and the tests advance the clock until the check ends. A further
 * 300 ms lets the check list fade into the family table before that table is inspected. The list
 * of codes lives in the preferences, which outlast a stage, so codes are stored before the screen
 * opens and removed when the stage goes.
 */
#include "ConditionStage.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "CurrentFaultViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FaultHistoryListViewController.h"
#include "FaultListViewController.h"
#include "FenwoldAnimation.h"
#include "FenwoldView.h"
#include "HomeDataController.h"
#include "HomeViewController.h"
#include "ImageView.h"
#include "KZStarView.h"
#include "LDProgressView.h"
#include "Label.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// Codes run P0100, P0101 and so on, the index being appended as the last digit. A count of 0 gives
// an empty array, which is not the same to the screen as a key left out: families() and
// otherFamilyHidesCodes() depend on that difference.
QJsonArray faults(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"paramValue", u"P010%1"_s.arg(i)}, {"penaltyDesc", u"空气流量传感器电路故障"_s},
                                {"detail", ""}});
    return list;
}

// Result 0 marks success; the failure test builds its own reply with result 3 and a resultNote.
QJsonObject troubleReply(const QJsonObject &detail)
{
    return QJsonObject{{"result", 0}, {"detail", detail}};
}

// Stores a check list of these codes as the screen's stored copy.
void storeCheckList(const QStringList &codes)
{
    // With no codes, ROW is still written, as an empty array. The screen then finds a stored list
    // that has no rows instead of finding none and taking the bundled one.
    QJsonArray rows;
    for (const QString &code : codes)
        rows.append(QJsonObject{{"c", code}, {"d", u"描述"_s}});
    // The key comes from the screen class, so the test writes exactly where the screen reads. Call
    // this before the stage opens the screen.
    AppSettings::instance().preferences().setValue(
        CurrentFaultViewController::troubleJsonKey(),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"ROW", rows}}).toJson(QJsonDocument::Compact)));
}

// The common stage with a share kit, the system configuration's examination time and the reply
// to the fault codes' request.
struct Stage : ConditionStage
{
    // Records the share sheets that shareScore() counts and opens.
    FakeShareKit share;
    std::shared_ptr<SystemInit> init = std::make_shared<SystemInit>();
    // Null until open() has created the screen. The helpers below use it unchecked, so call them
    // only after open() has returned true.
    CurrentFaultViewController *screen = nullptr;

    // By default there is no examination time and the reply succeeds with an empty detail, so no
    // family has faults.
    explicit Stage(const QString &examTime = {}, const QJsonObject &reply = troubleReply({}))
    {
        // Registered here because pushing the screen in open() leads to the request; a reply set
        // after that could come too late.
        api.replyForCmd(u"getVehicleExamEvent"_s, FakeReply::json(reply));
        init->detail.sysConfig.examTime = examTime;
        app.setSysInitData(init);
    }
    // The screen stores the bundled list on its own too. Left in the preferences, it would be
    // taken as the stored copy by the next test.
    ~Stage() { AppSettings::instance().preferences().remove(CurrentFaultViewController::troubleJsonKey()); }

    // Opens the screen with a score and waits for the fault codes' reply.
    bool open(const QString &score = u"87"_s)
    {
        // Created by name with its score as a property, the way the registry builds screens; the
        // cast gives null if the name yields another type.
        screen = qobject_cast<CurrentFaultViewController *>(
            ScreenRegistry::create(u"CurrentFaultViewController"_s, {{u"conditionIndex"_s, score}}));
        if (!screen)
            return false;
        nav->pushViewController(screen, false);
        // Two waits in order: the request has reached the server, then no connection is left open.
        // An empty connectionless state alone could also be seen before anything was sent.
        return api.waitForRequests(1, 5000) && QTest::qWaitFor([this] { return screen->conectionArray().isEmpty(); });
    }

    // Ticks of the check until it ends (at most `limit`).
    int ticksToEnd(int limit = 300)
    {
        // The limit turns a check that never ends into a failed comparison instead of a hang: 300
        // ticks lie far above the largest accepted count, 102.
        int ticks = 0;
        while (screen->isChecking() && ticks < limit) {
            clock.advance(CurrentFaultViewController::checkTickMs);
            ++ticks;
        }
        return ticks;
    }

    // Rows follow the family order: 0 power, 1 chassis, 2 body, 3 signal, 4 other, all in section
    // 0.
    TableViewCell *familyCell(int row) const
    {
        return screen->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
    }
    QWidget *badge(int row) const
    {
        return Fenwold::View::subViewWithTag(familyCell(row)->contentView(), 100);
    }
    QString badgeText(int row) const
    {
        // A hidden label gives an empty string whatever text it still holds, so a caller sees only
        // what the user would. Visibility is asked relative to the cell, so it does not depend on
        // the window being shown.
        auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(familyCell(row)->contentView(), 101));
        return label && label->isVisibleTo(familyCell(row)) ? label->text() : QString();
    }
};

// The check has ended and its list faded into the family table.
bool showsFamilies(const Stage &stage)
{
    // Holds only once the fade has run, so callers advance the clock by 300 ms after the check
    // ends. It also requires the leftovers of the check to be gone: list and progress bar hidden,
    // index button enabled again.
    CurrentFaultViewController *s = stage.screen;
    return !s->isChecking() && s->noteLbl()->text() == CurrentFaultViewController::completeText()
        && s->tableView()->isVisibleTo(s->view()) && !s->checkingTableView()->isVisibleTo(s->view())
        && s->shareButton()->isVisibleTo(s->view()) && s->messageLabel()->isVisibleTo(s->view())
        && !s->progress()->isVisibleTo(s->view()) && s->btnConditionIndex()->isEnabled();
}

} // namespace

// A test that needs the screen builds its own Stage, so navigation stack, fake server and clock
// start afresh for each data row as well.
class TestConditionIndex : public QObject
{
    Q_OBJECT
private slots:
    void stars_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("stars");
        // Both sides of each limit are listed: 90 and 89, 75 and 74, 60 and 59. Leading digits
        // count, so "87分" is read as 87 and earns 4 stars, while "abc" scores like 0 and gets 2.
        // Values outside 0 to 100 get none, including one too large for a 32-bit int.
        const QList<QPair<QString, int>> table = {{u"100"_s, 5}, {u"90"_s, 5}, {u"89"_s, 4}, {u"75"_s, 4},
                                                 {u"74"_s, 3}, {u"60"_s, 3}, {u"59"_s, 2}, {u"0"_s, 2},
                                                 {u"abc"_s, 2}, {u"87分"_s, 4}, {u"-5"_s, 0}, {u"101"_s, 0},
                                                 {u"99999999999"_s, 0}};
        // Naming the row after its score makes a failure report say which score broke.
        for (const auto &[score, stars] : table)
            QTest::newRow(qPrintable(score)) << score << stars;
    }
    void stars()
    {
        QFETCH(QString, score);
        QFETCH(int, stars);
        QCOMPARE(CurrentFaultViewController::starsForScore(score), stars);
    }

    // Bounds are in ticks, about ten to the second: 5 s means 50, accepted from 49 to 52. A
    // missing or blank time is expected to last about 10 s, hence 99 to 102.
    void checkDuration_data()
    {
        QTest::addColumn<QString>("examTime");
        QTest::addColumn<QStringList>("codes"); // empty: the bundled list
        QTest::addColumn<int>("minTicks");
        QTest::addColumn<int>("maxTicks");
        QTest::newRow("no time") << QString() << QStringList() << 99 << 102;
        QTest::newRow("blank time") << u" "_s << QStringList() << 99 << 102;
        QTest::newRow("5 s") << u"5"_s << QStringList() << 49 << 52;
        QTest::newRow("5 s with unit") << u"5秒"_s << QStringList() << 49 << 52;
        // A time of zero or less still starts a check, which then ends on its first tick.
        QTest::newRow("0") << u"0"_s << QStringList() << 1 << 1;
        QTest::newRow("negative") << u"-3"_s << QStringList() << 1 << 1;
        // X and Y belong to none of the four families, so there is nothing to run through and one
        // tick is enough.
        QTest::newRow("familyless list") << QString() << QStringList{u"X1"_s, u"Y2"_s} << 1 << 1;
        // A single empty string stands for "store an empty list", since an empty QStringList
        // already means the bundled list in this table.
        QTest::newRow("empty list") << QString() << QStringList{u""_s} << 1 << 1;
    }
    void checkDuration()
    {
        QFETCH(QString, examTime);
        QFETCH(QStringList, codes);
        QFETCH(int, minTicks);
        QFETCH(int, maxTicks);
        // Stored ahead of the stage, so that the screen finds the codes when it opens.
        if (!codes.isEmpty())
            storeCheckList(codes == QStringList{u""_s} ? QStringList() : codes);
        Stage stage(examTime);
        QVERIFY(stage.open());
        // Holds for the one-tick rows as well: opening starts the check, and only a tick can end
        // it.
        QVERIFY(stage.screen->isChecking());
        QVERIFY(!stage.screen->btnConditionIndex()->isEnabled());
        const int ticks = stage.ticksToEnd();
        QVERIFY2(ticks >= minTicks && ticks <= maxTicks, qPrintable(QString::number(ticks)));
        stage.clock.advance(300);
        QVERIFY(showsFamilies(stage));
        QVERIFY(!stage.screen->animPointer() && !stage.screen->animPointerTop());
        // The stars light up after the check, so the clock runs on. A score of 87 earns 4 stars:
        // indexes 0 to 3 are lit and index 4 stays dark.
        stage.clock.advance(3000);
        QCOMPARE(stage.screen->starView()->lightStarCount(), 4);
        QVERIFY(stage.screen->starView()->isStarLit(3) && !stage.screen->starView()->isStarLit(4));
    }

    void phasesAndCheckRows()
    {
        Stage stage;
        QVERIFY(stage.open());
        CurrentFaultViewController *s = stage.screen;
        QCOMPARE(s->title(), u"车况指数"_s);
        QVERIFY(s->fd_interactivePopDisabled());
        QCOMPARE(s->conditionIndexLbl()->text(), u"87"_s);
        // The bundled list: power codes first, then chassis, body and signal.
        QVERIFY(s->codeP() > 0 && s->codeC() > 0 && s->codeB() > 0 && s->codeU() > 0);
        // The family counts are floats, hence the cast. Equality means that each bundled code
        // falls into one of the four families; a code such as X0001 would make the list longer
        // than the sum.
        QCOMPARE(float(s->checkListCount()), s->codeP() + s->codeC() + s->codeB() + s->codeU());
        QVERIFY(s->animPointer()->isSpinning() && s->animPointerTop()->isSpinning());
        QVERIFY(!s->animPointerMid()->isSpinning());
        QVERIFY(!s->starView()->isVisibleTo(s->view()));

        // Every row the list runs past shows its code and description whole.
        QSet<QString> rowsShown;
        // Texts go into a set because a row stays visible over several ticks and would otherwise
        // be counted repeatedly. Tag 102 is the label with code and description.
        QStringList cutRows;
        const auto lookAtRows = [&] {
            for (TableViewCell *cell : s->checkingTableView()->visibleCells()) {
                const auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), 102));
                rowsShown.insert(label->text());
                if (!label->showsWholeText() && !cutRows.contains(label->text()))
                    cutRows << label->text();
            }
        };
        // Looked at once before the first tick, as the top rows may have scrolled away by the next
        // look.
        lookAtRows();
        QStringList phases;
        while (s->isChecking()) {
            stage.clock.advance(CurrentFaultViewController::checkTickMs);
            if (s->isChecking())
                lookAtRows();
            // Read after the tick and kept only when it changes, so a hundred or so ticks shrink
            // to five entries. The tick that ends the check is included, which is how the
            // completion text gets in.
            const QString text = s->noteLbl()->text();
            if (phases.isEmpty() || phases.last() != text)
                phases << text;
        }
        // One distinct text for each list entry proves that the scrolling skipped no row.
        QCOMPARE(rowsShown.size(), s->checkListCount());
        QVERIFY2(cutRows.isEmpty(), qPrintable(cutRows.join(u", "_s)));
        QCOMPARE(phases, QStringList({u"正在检测动力系统,请稍候..."_s, u"正在检测底盘系统,请稍候..."_s,
                                      u"正在检测车身系统,请稍候..."_s, u"正在检测信号系统,请稍候..."_s,
                                      u"车况检测完成"_s}));
        // The bundled list was stored for later visits.
        QVERIFY(AppSettings::instance().preferences().contains(CurrentFaultViewController::troubleJsonKey()));
    }

    void storedListIsUsed()
    {
        storeCheckList({u"P0100"_s, u"X0001"_s, u"U0100"_s});
        Stage stage;
        QVERIFY(stage.open());
        CurrentFaultViewController *s = stage.screen;
        // All three codes make rows, but only P0100 and U0100 count in a family: 3 rows against a
        // sum of 2.
        QCOMPARE(s->checkListCount(), 3);
        QCOMPARE(s->codeP(), 1.f);
        QCOMPARE(s->codeU(), 1.f);
        QCOMPARE(s->codeC() + s->codeB(), 0.f);
        TableView *rows = s->checkingTableView();
        TableViewCell *x = rows->cellForRowAtIndexPath(IndexPath(0, 1));
        QVERIFY(x);
        auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(x->contentView(), 102));
        QCOMPARE(label->text(), u"X0001  描述"_s);
        auto *icon = qobject_cast<ImageView *>(Fenwold::View::subViewWithTag(x->contentView(), 103));
        // A code without a family keeps its row but has no icon, while the power row above it does
        // have one.
        QVERIFY(icon->image().isNull());
        auto *pIcon = qobject_cast<ImageView *>(
            Fenwold::View::subViewWithTag(rows->cellForRowAtIndexPath(IndexPath(0, 0))->contentView(), 103));
        QVERIFY(!pIcon->image().isNull());
        // X counts in no phase: power, then straight to signal.
        QStringList phases;
        while (s->isChecking()) {
            stage.clock.advance(CurrentFaultViewController::checkTickMs);
            if (phases.isEmpty() || phases.last() != s->noteLbl()->text())
                phases << s->noteLbl()->text();
        }
        QCOMPARE(phases, QStringList({u"正在检测动力系统,请稍候..."_s, u"正在检测信号系统,请稍候..."_s,
                                      u"车况检测完成"_s}));
    }

    // One screen goes through four endings in turn, each section starting from the state that the
    // last one left.
    void checkEndsEarly()
    {
        Stage stage;
        QVERIFY(stage.open());
        // One second into a check of about ten, so it is still running when the notification
        // arrives.
        stage.clock.advance(1000);
        // The notification (the program went to the background) ends it at once.
        NotificationCenter::defaultCenter().post(QString(NotificationName::ConditionIndexSucess));
        // Asserted before the clock moves: the notification is handled within post() itself.
        QVERIFY(!stage.screen->isChecking());
        stage.clock.advance(300);
        QVERIFY(showsFamilies(stage));

        // A restart begins at row 0 with the bar at 0; an ending faded in meanwhile does not hide
        // the new check's list.
        stage.screen->btnConditionIndex()->click();
        QVERIFY(stage.screen->isChecking());
        // Ends the second check and starts its fade; the click that follows begins a third check
        // while that fade still has its 300 ms to run.
        NotificationCenter::defaultCenter().post(QString(NotificationName::ConditionIndexSucess));
        stage.screen->btnConditionIndex()->click();
        QCOMPARE(stage.screen->scrollRow(), 0.f);
        QCOMPARE(stage.screen->progress()->progressToAnimateTo(), 0.f);
        stage.clock.advance(300);
        // The old fade would be over by now. Had it not been cancelled or ignored, the running
        // check's list would be hidden or left partly transparent.
        QVERIFY(stage.screen->checkingTableView()->isVisibleTo(stage.screen->view()));
        QVERIFY(!stage.screen->tableView()->isVisibleTo(stage.screen->view()));
        QCOMPARE(Fenwold::Animation::widgetOpacity(stage.screen->checkingTableView()), 1.0);
        QVERIFY(stage.screen->isChecking());
        QVERIFY(stage.screen->scrollRow() > 0);

        // "历史故障" ends the check and opens the history.
        stage.screen->historyBtn()->click();
        QVERIFY(!stage.screen->isChecking());
        QVERIFY(qobject_cast<FaultHistoryListViewController *>(stage.nav->topViewController()));
        stage.clock.advance(300);
        // The fade also completes under the history screen; visibility is measured against the
        // screen's own view, so being covered does not matter.
        QVERIFY(showsFamilies(stage));

        // Leaving the screen during a check ends it too.
        stage.nav->popViewController(false);
        stage.screen->checkStart();
        QVERIFY(stage.screen->isChecking());
        // The covered screen stays on the navigation stack, so it can still be read below.
        stage.nav->pushViewController(new PlainScreen, false);
        QVERIFY(!stage.screen->isChecking());
        QCOMPARE(stage.screen->noteLbl()->text(), CurrentFaultViewController::completeText());
    }

    void families()
    {
        // Power 3, chassis empty, body 1; the signal list is missing, so "other" is not read.
        const QJsonObject detail{{"power", faults(3)}, {"chassis", QJsonArray()}, {"body", faults(1)},
                                 {"other", faults(2)}};
        // Examination time "0" lets the check end on the first tick, as this test is about the
        // table that follows.
        Stage stage(u"0"_s, troubleReply(detail));
        QVERIFY(stage.open());
        // Power, chassis and body. The empty chassis list counts, and reading stops at the missing
        // genericNetwork list, so "other" is not a fourth entry.
        QCOMPARE(stage.screen->troubleArray().size(), 3);
        const RecordedRequest request = stage.api.requests().at(0);
        QCOMPARE(request.cmd(), u"getVehicleExamEvent"_s);
        QCOMPARE(request.params().value(u"vehicleId"_s), QJsonValue(u"V1"_s));
        stage.ticksToEnd();
        stage.clock.advance(300);
        QVERIFY(showsFamilies(stage));

        QCOMPARE(stage.badgeText(0), u"3"_s);
        QVERIFY(stage.badge(0)->isVisibleTo(stage.familyCell(0)));
        // A list that was read but is empty shows no badge, not a 0.
        QVERIFY(!stage.badge(1)->isVisibleTo(stage.familyCell(1)));
        QCOMPARE(stage.badgeText(2), u"1"_s);
        QCOMPARE(stage.badgeText(3), QString());
        QCOMPARE(stage.badgeText(4), QString());
        QCOMPARE(stage.familyCell(0)->textLabel()->text(), u"动力系统"_s);

        TableView *table = stage.screen->tableView();
        table->tapRowAtIndexPath(IndexPath(0, 1));
        QCOMPARE(toastTexts(&stage.window), QStringList{u"暂无底盘系统故障"_s});
        // Families whose lists were not read ignore the tap: no new screen and no second toast,
        // unlike the empty chassis list, which explains itself.
        table->tapRowAtIndexPath(IndexPath(0, 3));
        table->tapRowAtIndexPath(IndexPath(0, 4));
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        QCOMPARE(toastTexts(&stage.window).size(), 1);

        table->tapRowAtIndexPath(IndexPath(0, 0));
        auto *list = qobject_cast<FaultListViewController *>(stage.nav->topViewController());
        QVERIFY(list);
        QCOMPARE(list->title(), u"动力系统当前故障"_s);
        QVERIFY(list->showErrorCode());
        QCOMPARE(list->mData().size(), 3);
        // The selection is cleared on the way out, so the row is not left highlighted on return.
        QVERIFY(!table->indexPathForSelectedRow());
    }

    void otherFamilyHidesCodes()
    {
        // The four lists before "other" are present though empty, so reading gets as far as the
        // last one.
        const QJsonObject detail{{"power", faults(0)}, {"chassis", faults(0)}, {"body", faults(0)},
                                 {"genericNetwork", faults(0)}, {"other", faults(2)}};
        Stage stage(u"0"_s, troubleReply(detail));
        QVERIFY(stage.open());
        stage.ticksToEnd();
        stage.clock.advance(300);
        stage.screen->tableView()->tapRowAtIndexPath(IndexPath(0, 4));
        auto *list = qobject_cast<FaultListViewController *>(stage.nav->topViewController());
        QVERIFY(list);
        QCOMPARE(list->title(), u"其他事项"_s);
        QVERIFY(!list->showErrorCode());
    }

    void failedRequestAndVehicleChange()
    {
        Stage stage(u"0"_s, QJsonObject{{"result", 3}, {"resultNote", u"查询失败"_s}});
        QVERIFY(stage.open());
        QVERIFY(stage.screen->troubleArray().isEmpty());
        QCOMPARE(toastTexts(&stage.window), QStringList{u"查询失败"_s});
        stage.ticksToEnd();
        stage.clock.advance(300);
        // After a failure no list exists, so the row has no badge and a tap on it leaves the stack
        // at two screens.
        QCOMPARE(stage.badgeText(0), QString());
        stage.screen->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        QCOMPARE(stage.nav->viewControllers().size(), 2);

        // The chooser's pick becomes the session's vehicle and the codes are asked again.
        stage.api.clearRequests();
        stage.api.replyForCmd(u"getVehicleExamEvent"_s, FakeReply::json(troubleReply({{"power", faults(2)}})));
        auto picked = std::make_shared<Vehicle>();
        picked->objId = u"V2"_s;
        NotificationCenter::defaultCenter().post(QString(NotificationName::vehicle_choiced),
                                                 QVariant::fromValue(VehiclePtr(picked)));
        QCOMPARE(stage.user->curSelectedVechile(), VehiclePtr(picked));
        QVERIFY(stage.api.waitForRequests(1, 5000));
        QCOMPARE(stage.api.requests().at(0).params().value(u"vehicleId"_s), QJsonValue(u"V2"_s));
        // The wait above only proves that the request arrived. Its answer is applied later in the
        // event loop, so the result is polled.
        QTRY_COMPARE(stage.screen->troubleArray().size(), 1);
        QTRY_COMPARE(stage.badgeText(0), u"2"_s);

        // A notification without a vehicle leaves the session without one.
        NotificationCenter::defaultCenter().post(QString(NotificationName::vehicle_choiced));
        QVERIFY(!stage.user->curSelectedVechile());
        // Lets whatever the last notification set off finish before the stage is torn down.
        QVERIFY(QTest::qWaitFor([&] { return stage.screen->conectionArray().isEmpty(); }));
    }

    void shareScore()
    {
        Stage stage(u"0"_s);
        QVERIFY(stage.open());
        stage.ticksToEnd();
        stage.clock.advance(300);
        stage.screen->shareButton()->click();
        QCOMPARE(stage.share.sheets.size(), 1);
        QCOMPARE(stage.share.sheets.at(0).size(), 1);
        // One sheet with one item, and that item is a picture; the screen keeps its screenshot as
        // well.
        QVERIFY(!stage.share.sheets.at(0).at(0).value<QImage>().isNull());
        QVERIFY(!stage.screen->screenShot().isNull());
    }

    void homeTileOpensTheScreen()
    {
        // Declared before the stage and so destroyed after it, which keeps it in place while the
        // screens are torn down.
        FakeAnalytics analytics;
        Stage stage;
        auto *home = new HomeViewController;
        stage.nav->pushViewController(home, false);
        auto vehicle = stage.user->curSelectedVechile();
        vehicle->isBind = 1;
        // The score is fed in through the data controller's signal instead of a server reply. 92
        // reaches the limit of 90, hence the 5 stars below.
        emit home->dataController()->conditionChanged(u"92"_s, 92, false);
        home->conditionTileLeftTapped();
        auto *screen = qobject_cast<CurrentFaultViewController *>(stage.nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->conditionIndex(), u"92"_s);
        QCOMPARE(screen->conditionIndexLbl()->text(), u"92"_s);
        QCOMPARE(screen->lightStarCount(), 5);
        screen->historyBtn()->click();
        QVERIFY(qobject_cast<FaultHistoryListViewController *>(stage.nav->topViewController()));
        QVERIFY(stage.api.waitForRequests(2, 5000));
    }
};

VELMOR_TEST_MAIN(TestConditionIndex)
#include "tst_condition_index.moc"
