/*
 * Exercises the message centre from its models up to its screens, with replies scripted by a fake
 * API server in place of the real one. The switch tests follow the remind settings from fetch
 * through edit to save, and the list tests follow paging, deletion, clearing and the action a row
 * offers. The screen tests drive the same models through table cells, buttons, alerts and toasts
 * on a stage. Requests are asynchronous, so a test prepares its reply and signal spy first, then
 * triggers the call, then waits, and last checks the recorded request and the new state.
 */
#include "Button.h"
#include "FakeApiServer.h"
#include "Label.h"
#include "MessageCategoryViewController.h"
#include "MessageTableCell.h"
#include "MessageViewController.h"
#include "MediaBackend.h"
#include "MoviePlayerViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SessionReplies.h"
#include "Toast.h"
#include "MessageListModel.h"
#include "MsgRemindSwitches.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "TestMain.h"
#include "Vehicle.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Service ids in row order. The index is shared by row(), MessageKinds::all() and the saved
// serviceAttrList, so index 2, "5000", is the collision row in all of them. Reordering this list
// breaks the checks that compare by position.
const QStringList kServiceIds = {u"9006"_s, u"1000"_s, u"5000"_s, u"3000"_s, u"9000"_s, u"8000"_s,
                                 u"6000"_s, u"7000"_s, u"9003"_s, u"9005"_s, u"19"_s,   u"50"_s};

// Builds the getMsgRemind answer from pairs of service id and "1" or "0". Ids left out are simply
// absent from the reply, which the tests use to see that a row without an entry keeps its state.
QJsonObject remindReply(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray list;
    for (const auto &[serviceId, value] : entries)
        list.append(QJsonObject{{u"serviceId"_s, serviceId}, {u"attributeName"_s, u"IS_SEND_MSG"_s},
                                {u"attributeValue"_s, value}});
    return QJsonObject{{u"result"_s, 0}, {u"detail"_s, QJsonObject{{u"serviceAttrList"_s, list}}}};
}

// Builds one page of a message list. pageNo counts from 0 and pages is the total, so (0, 2) has a
// further page while (1, 2) is the last one. An empty recUid is allowed and yields a row that
// cannot be deleted.
QJsonObject pageReply(int pageNo, int pages, const QStringList &recUids)
{
    QJsonArray list;
    for (const QString &recUid : recUids)
        list.append(QJsonObject{{u"recUid"_s, recUid}, {u"msg"_s, u"text "_s + recUid}, {u"time"_s, u"2026-01-01"_s}});
    return QJsonObject{{u"result"_s, 0}, {u"pageNo"_s, pageNo}, {u"pages"_s, pages},
                       {u"detail"_s, QJsonObject{{u"msgList"_s, list}}}};
}

// Reduces the rows to their ids in list order, so one comparison checks both which rows are
// present and how they are ordered.
QStringList recUids(const MessageListModel &model)
{
    QStringList out;
    for (const MessageDetail &m : model.mData())
        out.append(m.recUid);
    return out;
}

// Makes consecutive ids: ("R", 20, 5) gives R20 to R24, which continues a first page made with
// ("R", 0, 20) without overlap.
QStringList numbered(const QString &prefix, int from, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(prefix + QString::number(from + i));
    return out;
}

// Finds a switch row by its flat index across the sections. The first section holds 8 rows, so
// index 10 is the third row of the second. The shared pointer refers to the model's own item, so
// setting reciveMessage through it acts as a user's edit. An index past the last row gives null,
// which callers here do not expect.
MessageTableCellItemDetailPtr row(MsgRemindSwitches &s, int index)
{
    // The counter lives outside both loops, so it runs on from one section into the next instead
    // of restarting.
    int i = 0;
    for (const TableSectionItemDetail &section : s.sectionArray())
        for (const MessageTableCellItemDetailPtr &item : section.cellDataArray)
            if (i++ == index)
                return item;
    return {};
}

} // namespace

// Qt Test runs the private slots one by one. Server, session and model are built inside the slots,
// so no test depends on the rows or requests of another.
class TestMessageCentre : public QObject
{
    Q_OBJECT
private slots:
    void categoryRows();
    void switchRoundTrip();
    void vehicleChangeSavesOnlyUserChanges();
    void failedFetchKeepsRows();
    void paging();
    void pageFailures();
    void deleteByRecUid();
    void cleanAll();
    void actions();
    void categoryCell();
    void screens();
    void categoriesScreen();
    void categoriesSwitchMode();
    void alarmVideoOnThePlayer();
};

// Pins the fixed table of message kinds: two sections of 8 and 4 rows, and the same order in the
// rows, in the service id lookup and in MessageKinds::all().
void TestMessageCentre::categoryRows()
{
    MsgRemindSwitches switches;
    const auto &sections = switches.sectionArray();
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.at(0).title, u"车辆提醒"_s);
    QCOMPARE(sections.at(0).cellDataArray.size(), 8);
    QCOMPARE(sections.at(1).title, u"其他提醒"_s);
    QCOMPARE(sections.at(1).cellDataArray.size(), 4);

    // Message types parallel to kServiceIds. At i = 2 the row must have type 7, "5000" must map to
    // 7, and the third kind must carry "5000".
    const QList<int> types = {17, 1, 7, 2, 12, 10, 8, 9, 16, 18, 19, 50};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(row(switches, i)->messageType, types.at(i));
        QCOMPARE(MessageKinds::messageTypeForServiceId(kServiceIds.at(i)), types.at(i));
        QCOMPARE(QString::fromLatin1(MessageKinds::all().at(i).serviceId), kServiceIds.at(i));
    }
    QCOMPARE(row(switches, 2)->title, u"车辆碰撞提醒"_s);
    QCOMPARE(row(switches, 11)->image, u"bsk_message_pick_me"_s);
    // An unknown service id maps to 0, a value that none of the twelve kinds uses.
    QCOMPARE(MessageKinds::messageTypeForServiceId(u"4242"_s), 0);
    QCOMPARE(switches.stageArray(), QList<bool>(12, false));
}

// Follows one vehicle's switches through fetch, an unchanged leave, an edited leave and the save,
// checking both the requests sent and the state left behind.
void TestMessageCentre::switchRoundTrip()
{
    FakeApiServer server;
    server.useAsApi();
    MsgRemindSwitches switches;
    row(switches, 10)->reciveMessage = true; // "温馨提醒": not in the reply, keeps its state

    QList<QPair<QString, QString>> entries;
    // "19" is left out of the reply, so row 10 shows whether a missing entry preserves the value
    // set above. "5000" is the one id sent as off.
    for (const QString &id : kServiceIds)
        if (id != "19"_L1)
            entries.append({id, id == "5000"_L1 ? u"0"_s : u"1"_s});
    entries.append({u"4242"_s, u"1"_s}); // unknown ids are skipped
    server.replyForCmd(u"getMsgRemind"_s, FakeReply::json(remindReply(entries)));

    QSignalSpy fetched(&switches, &MsgRemindSwitches::fetchFinished);
    switches.enterSwitchSettings(u"V1"_s);
    // The mode is entered at once, while switchesFetched() turns true when the reply has been
    // applied. The two states must stay separate, because the rows are not yet the vehicle's own
    // in between.
    QVERIFY(switches.showSwitch());
    QVERIFY(!switches.switchesFetched());
    QVERIFY(fetched.wait(5000));
    QCOMPARE(server.requests().at(0).cmd(), u"getMsgRemind"_s);
    QCOMPARE(server.requests().at(0).params().value(u"vehicleId"_s).toString(), u"V1"_s);
    QVERIFY(switches.switchesFetched());
    // Eleven rows are on: ten from the reply and row 10 from its preset value. Row 2 is off
    // because "5000" came with "0".
    QList<bool> expected(12, true);
    expected[2] = false;
    // After a fetch the state read from the rows and the stored snapshot must be equal, otherwise
    // leaving would look like an edit and trigger a save.
    QCOMPARE(switches.getStageArray(), expected);
    QCOMPARE(switches.stageArray(), expected);

    // Leaving without a change sends nothing.
    switches.leaveSwitchSettings();
    QVERIFY(!switches.showSwitch());
    // Runs the event loop for a while so that an unwanted save would have time to reach the
    // server. Checking straight away would pass even if one had been queued.
    QTest::qWait(100);
    QCOMPARE(server.requestsForCmd(u"switchMsgRemind"_s).size(), 0);

    // One change: all twelve entries in row order, the changed one with "1".
    switches.enterSwitchSettings(u"V1"_s);
    QVERIFY(fetched.wait(5000));
    // The second fetch has set row 2 to off again, so turning it on differs from the snapshot and
    // leaving must save.
    row(switches, 2)->reciveMessage = true;
    QSignalSpy saved(&switches, &MsgRemindSwitches::saveFinished);
    switches.leaveSwitchSettings();
    QVERIFY(saved.wait(5000));
    const auto saves = server.requestsForCmd(u"switchMsgRemind"_s);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.at(0).params().value(u"vehicleId"_s).toString(), u"V1"_s);
    // The save carries the full list and not just the edited switch. With row 2 now on and row 10
    // still on from its preset value, all twelve values are "1".
    const QJsonArray list = saves.at(0).params().value(u"serviceAttrList"_s).toArray();
    QCOMPARE(list.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const QJsonObject e = list.at(i).toObject();
        QCOMPARE(e.value(u"attributeName"_s).toString(), u"IS_SEND_MSG"_s);
        QCOMPARE(e.value(u"serviceId"_s).toString(), kServiceIds.at(i));
        QCOMPARE(e.value(u"attributeValue"_s).toString(), u"1"_s);
    }
    // The rows are cleared after a save and the snapshot follows them.
    QCOMPARE(switches.getStageArray(), QList<bool>(12, false));
    QCOMPARE(switches.stageArray(), switches.getStageArray());
}

// Checks that a vehicle change saves just what the user edited, and to the vehicle it was edited
// for. The risk is that cleared or freshly fetched rows are taken for edits.
void TestMessageCentre::vehicleChangeSavesOnlyUserChanges()
{
    FakeApiServer server;
    server.useAsApi();
    // The same reply serves whichever vehicle is asked for: row 0 on, nothing said about the
    // others.
    server.replyForCmd(u"getMsgRemind"_s, FakeReply::json(remindReply({{u"9006"_s, u"1"_s}})));
    MsgRemindSwitches switches;
    QSignalSpy fetched(&switches, &MsgRemindSwitches::fetchFinished);
    QSignalSpy saved(&switches, &MsgRemindSwitches::saveFinished);

    // Save, then a vehicle change (the chooser announces one whenever its list loads).
    switches.enterSwitchSettings(u"V1"_s);
    QVERIFY(fetched.wait(5000));
    row(switches, 4)->reciveMessage = true;
    switches.leaveSwitchSettings();
    QVERIFY(saved.wait(5000));
    // The switch mode has been left and the rows were cleared by the save. Neither of these two
    // changes may count the cleared rows as an edit, so the total stays at one save.
    switches.onVehicleChoiced(u"V1"_s);
    QVERIFY(fetched.wait(5000));
    switches.onVehicleChoiced(u"V2"_s);
    QVERIFY(fetched.wait(5000));
    QCOMPARE(server.requestsForCmd(u"switchMsgRemind"_s).size(), 1);

    // Inside the switch mode: changed switches go to the previous vehicle, then the new one's
    // switches are fetched; a change without edits saves nothing.
    server.clearRequests();
    switches.enterSwitchSettings(u"V2"_s);
    QVERIFY(fetched.wait(5000));
    switches.onVehicleChoiced(u"V3"_s);
    QVERIFY(fetched.wait(5000));
    QCOMPARE(server.requestsForCmd(u"switchMsgRemind"_s).size(), 0);
    // Edited while V3 is the current vehicle, so the save caused by switching to V4 must name V3.
    row(switches, 7)->reciveMessage = true;
    switches.onVehicleChoiced(u"V4"_s);
    QVERIFY(server.waitForRequests(4));
    QVERIFY(fetched.wait(5000));
    const auto saves = server.requestsForCmd(u"switchMsgRemind"_s);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.at(0).params().value(u"vehicleId"_s).toString(), u"V3"_s);
    QCOMPARE(saves.at(0).params().value(u"serviceAttrList"_s).toArray().at(7).toObject().value(u"attributeValue"_s),
             QJsonValue(u"1"_s));
    // The last request is V4's fetch, which shows that the save for the previous vehicle was sent
    // before it.
    QCOMPARE(server.requests().last().params().value(u"vehicleId"_s).toString(), u"V4"_s);
    QCOMPARE(switches.vehcileId(), u"V4"_s);
    // V4's switches are in the rows; leaving without edits sends nothing.
    switches.leaveSwitchSettings();
    QTest::qWait(100);
    QCOMPARE(server.requestsForCmd(u"switchMsgRemind"_s).size(), 1);
}

// A failed fetch must leave the rows as they were and mark them as not fetched, so that they are
// not written back to a vehicle they do not belong to.
void TestMessageCentre::failedFetchKeepsRows()
{
    FakeApiServer server;
    server.useAsApi();
    MsgRemindSwitches switches;
    QSignalSpy failed(&switches, &MsgRemindSwitches::requestFailed);
    QSignalSpy fetched(&switches, &MsgRemindSwitches::fetchFinished);
    server.replyForCmd(u"getMsgRemind"_s, FakeReply::json(remindReply({{u"1000"_s, u"1"_s}})));
    switches.enterSwitchSettings(u"V1"_s);
    QVERIFY(fetched.wait(5000));

    // Replaces the reply for this command, so the fetches from here on fail with an HTTP error.
    server.replyForCmd(u"getMsgRemind"_s, FakeReply::html(500));
    switches.enterSwitchSettings(u"V1"_s);
    QVERIFY(failed.wait(5000));
    // Both halves matter: the row from the first fetch is still on for display, but
    // switchesFetched() is false again although an earlier fetch had succeeded.
    QVERIFY(!switches.switchesFetched());
    QCOMPARE(row(switches, 1)->reciveMessage, true);

    // A vehicle change whose fetch fails, then leaving: no all-off list for the new vehicle.
    switches.onVehicleChoiced(u"V2"_s);
    QVERIFY(failed.wait(5000));
    switches.leaveSwitchSettings();
    // Gives a wrong save time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(server.requestsForCmd(u"switchMsgRemind"_s).size(), 0);
}

// Follows a list over two pages and a refresh, together with its side effects on the session's
// unread counts and on the observers of those counts.
void TestMessageCentre::paging()
{
    FakeApiServer server;
    server.useAsApi();
    auto session = std::make_shared<UserData>();
    session->setUserId(u"U7"_s);
    GetNewMsgCount counts;
    // The two arrays are paired by position: type 7 has 5 unread and type 2 has 3, which makes the
    // 8 in allCount.
    counts.detail.msgTypes = QJsonArray{7, 2};
    counts.detail.unReadCount = QJsonArray{5, 3};
    counts.detail.allCount = 8;
    session->setUnReadMessage(counts);
    int refreshes = 0;
    QObject observer;
    // Counts the refresh_msgnumber notifications. The lambda captures a local by reference, so it
    // must not be called once this test has returned.
    NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_msgnumber,
                                                    [&](const auto &) { ++refreshes; });

    MessageListModel model(u"7"_s, session);
    QSignalSpy footer(&model, &MessageListModel::footerChanged);
    // The delay keeps the first request open long enough for the next two calls to meet a model
    // that is still loading.
    server.enqueue(FakeReply::json(pageReply(0, 2, numbered(u"R"_s, 0, 20))).delayed(100));
    model.reload();
    QVERIFY(model.isLoading());
    model.reload();   // a pull while loading does nothing
    model.loadMore(); // nor a drag past the end
    QVERIFY(footer.wait(5000));
    // One recorded request proves that the second reload() and the loadMore() were dropped and not
    // queued for later.
    QCOMPARE(server.requests().size(), 1);
    const QJsonObject params = server.requests().at(0).params();
    QCOMPARE(server.requests().at(0).cmd(), u"msgListPage"_s);
    QCOMPARE(params.value(u"userId"_s).toString(), u"U7"_s);
    // msgType travels as a string while pageNo and onePageNum are numbers. Comparing QJsonValue
    // objects checks the JSON type as well as the value.
    QCOMPARE(params.value(u"msgType"_s), QJsonValue(u"7"_s));
    QCOMPARE(params.value(u"pageNo"_s), QJsonValue(0));
    QCOMPARE(params.value(u"onePageNum"_s), QJsonValue(20));
    QVERIFY(params.contains(u"appName"_s));
    QCOMPARE(model.mData().size(), 20);
    QCOMPARE(model.footerText(), u"上拉加载更多内容"_s);
    // curPageNo() is the page to ask for next, not the one just loaded: after page 0 it is 1, and
    // loadMore() below sends pageNo 1.
    QCOMPARE(model.curPageNo(), 1);
    QVERIFY(!model.isLoading());
    // Loading the first page of type 7 takes its unread count from 5 to 0 and leaves the 3 of type
    // 2 alone. Observers are told once.
    QCOMPARE(session->unReadMessage()->detail.getMessageUnReadCountByMessageType(7), 0);
    QCOMPARE(session->unReadMessage()->detail.getMessageUnReadCountByMessageType(2), 3);
    QCOMPARE(refreshes, 1);

    QSignalSpy appended(&model, &MessageListModel::rowsAppended);
    server.enqueue(FakeReply::json(pageReply(1, 2, numbered(u"R"_s, 20, 5))));
    model.loadMore();
    QVERIFY(appended.wait(5000));
    // The signal gives the first new index and the number of rows: 20 rows were there and 5
    // arrived, so it reports 20 and 5.
    QCOMPARE(appended.at(0).at(0).toInt(), 20);
    QCOMPARE(appended.at(0).at(1).toInt(), 5);
    QCOMPARE(server.requests().at(1).params().value(u"pageNo"_s), QJsonValue(1));
    QCOMPARE(model.mData().size(), 25);
    // Page 1 of 2 was the last, so the footer changes and a further loadMore() must not send a
    // request.
    QCOMPARE(model.footerText(), u"已加载全部内容"_s);
    model.loadMore(); // no further page
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 2);

    // A pull replaces the rows.
    QSignalSpy reset(&model, &MessageListModel::rowsReset);
    server.enqueue(FakeReply::json(pageReply(0, 1, {u"N1"_s, u"N2"_s})));
    model.reload();
    QVERIFY(reset.wait(5000));
    // Retries because the row count is checked in its own right here, without assuming that it is
    // already final when rowsReset is emitted.
    QTRY_COMPARE(model.mData().size(), 2);
    QCOMPARE(recUids(model), QStringList({u"N1"_s, u"N2"_s}));
}

// Separates two kinds of failure. A failed HTTP request keeps the loaded rows and shows a general
// text, while an answer with a non-zero result shows the server's own note and empties the list.
void TestMessageCentre::pageFailures()
{
    FakeApiServer server;
    server.useAsApi();
    auto session = std::make_shared<UserData>();
    MessageListModel model(u"2"_s, session);
    QSignalSpy footer(&model, &MessageListModel::footerChanged);
    server.enqueue(FakeReply::json(pageReply(0, 1, {u"A"_s, u"B"_s})));
    model.reload();
    QVERIFY(footer.wait(5000));

    server.enqueue(FakeReply::html(502));
    model.reload();
    QVERIFY(footer.wait(5000));
    QCOMPARE(model.footerText(), u"加载失败，请重试"_s);
    QCOMPARE(model.mData().size(), 2);
    QVERIFY(!model.isLoading());

    // A well-formed reply whose result is 3: the request itself succeeded, so the text in
    // resultNote goes to the footer and the two old rows are dropped.
    server.enqueue(FakeReply::json(QJsonObject{{u"result"_s, 3}, {u"resultNote"_s, u"服务暂停"_s}}));
    model.reload();
    QVERIFY(footer.wait(5000));
    QCOMPARE(model.footerText(), u"服务暂停"_s);
    QCOMPARE(model.mData().size(), 0);
}

// Deletion is tied to a message's recUid, since the row index given by the caller may be out of
// date by the time the server answers.
void TestMessageCentre::deleteByRecUid()
{
    FakeApiServer server;
    server.useAsApi();
    MessageListModel model(u"1"_s, std::make_shared<UserData>());
    QSignalSpy footer(&model, &MessageListModel::footerChanged);
    // The second row has an empty recUid on purpose. With four rows, index 9 used below lies past
    // the end.
    server.enqueue(FakeReply::json(pageReply(0, 1, {u"R1"_s, u""_s, u"R3"_s, u"R4"_s})));
    model.reload();
    QVERIFY(footer.wait(5000));

    // A row without recUid cannot be deleted and sends nothing.
    QVERIFY(!model.deleteMessageAtRow(1));
    QVERIFY(!model.deleteMessageAtRow(9));
    // Still the single request of the initial load: both refusals happen before anything is sent.
    QCOMPARE(server.requests().size(), 1);

    // The deletion answers after a refresh moved the rows: the third message goes, not row 2.
    server.setHandler([](const RecordedRequest &r) {
        if (r.cmd() == "deleteMsgList"_L1)
            return FakeReply::json(QJsonObject{{u"result"_s, 0}}).delayed(300);
        return FakeReply::json(pageReply(0, 1, {u"R0"_s, u"R1"_s, u"R3"_s, u"R4"_s}));
    });
    QSignalSpy removed(&model, &MessageListModel::rowRemoved);
    QVERIFY(model.deleteMessageAtRow(2));
    model.reload();
    QVERIFY(removed.wait(5000));
    const auto deletes = server.requestsForCmd(u"deleteMsgList"_s);
    QCOMPARE(deletes.size(), 1);
    // The id was taken from row 2 at the time of the call, R3. In the refreshed list R0, R1, R3,
    // R4 that id is found at index 2, and R0, R1, R4 remain.
    QCOMPARE(deletes.at(0).params().value(u"deleteList"_s).toArray(),
             QJsonArray({QJsonObject{{u"recUid"_s, u"R3"_s}}}));
    QCOMPARE(removed.at(0).at(0).toInt(), 2);
    QCOMPARE(recUids(model), QStringList({u"R0"_s, u"R1"_s, u"R4"_s}));

    // A failed deletion keeps the row and reports the error.
    server.setHandler([](const RecordedRequest &) { return FakeReply::html(500); });
    QSignalSpy failed(&model, &MessageListModel::deleteFailed);
    // The call returns true because the deletion could be sent. Its failure is reported later
    // through deleteFailed, and R0 stays in the list.
    QVERIFY(model.deleteMessageAtRow(0));
    QVERIFY(failed.wait(5000));
    QCOMPARE(recUids(model), QStringList({u"R0"_s, u"R1"_s, u"R4"_s}));
}

// Clearing on the server must also reset the paging state, not just the rows.
void TestMessageCentre::cleanAll()
{
    FakeApiServer server;
    server.useAsApi();
    auto session = std::make_shared<UserData>();
    session->setUserId(u"U9"_s);
    MessageListModel model(u"12"_s, session);
    QSignalSpy footer(&model, &MessageListModel::footerChanged);
    // Claims three pages so that there is something to reset: afterwards curPageNo() is back at 0
    // and the stored page is gone.
    server.enqueue(FakeReply::json(pageReply(0, 3, {u"R1"_s, u"R2"_s})));
    model.reload();
    QVERIFY(footer.wait(5000));

    model.cleanAllMsg();
    QVERIFY(footer.wait(5000));
    const RecordedRequest clean = server.requests().last();
    QCOMPARE(clean.cmd(), u"cleanAllMsg"_s);
    QCOMPARE(clean.params().value(u"userId"_s).toString(), u"U9"_s);
    QCOMPARE(clean.params().value(u"msgType"_s).toString(), u"12"_s);
    QCOMPARE(model.footerText(), u"当前没有消息"_s);
    QVERIFY(model.mData().isEmpty());
    QCOMPARE(model.curPageNo(), 0);
    QVERIFY(!model.msgListPage());
}

// Checks which action a row offers for its message type and fields, then the request for an alarm
// video's address and the filter on what comes back.
void TestMessageCentre::actions()
{
    FakeApiServer server;
    server.useAsApi();
    // Row A carries a relationId and a vid. Row B has an empty relationId and a vid made of two
    // spaces, so a test for emptiness without trimming would let it through.
    QJsonArray list{QJsonObject{{u"recUid"_s, u"A"_s}, {u"relationId"_s, u"REL"_s}, {u"vid"_s, u"VID9"_s}},
                    QJsonObject{{u"recUid"_s, u"B"_s}, {u"relationId"_s, u""_s}, {u"vid"_s, u"  "_s}}};
    server.setHandler([&](const RecordedRequest &r) {
        if (r.cmd() == "msgListPage"_L1)
            return FakeReply::json(QJsonObject{{u"result"_s, 0}, {u"pageNo"_s, 0}, {u"pages"_s, 1},
                                               {u"detail"_s, QJsonObject{{u"msgList"_s, list}}}});
        return FakeReply::json(QJsonObject{{u"result"_s, 0}});
    });
    using A = MessageListModel::Action;
    struct Case { QString type; A first; A second; };
    // Expected actions for rows A and B. Types 23 and 7 offer one for A alone, type 50 offers
    // navigation for both, and type 1 offers none.
    const QList<Case> cases = {{u"23"_s, A::PickToPoi, A::None},
                               {u"50"_s, A::Navigate, A::Navigate},
                               {u"7"_s, A::AlarmVideo, A::None},
                               {u"1"_s, A::None, A::None}};
    for (const Case &c : cases) {
        MessageListModel model(c.type, std::make_shared<UserData>());
        QSignalSpy footer(&model, &MessageListModel::footerChanged);
        model.reload();
        QVERIFY(footer.wait(5000));
        QCOMPARE(model.actionForRow(0), c.first);
        QCOMPARE(model.actionForRow(1), c.second);
    }

    // The alarm video: only an http(s) address is played.
    MessageListModel model(u"7"_s, std::make_shared<UserData>());
    QSignalSpy footer(&model, &MessageListModel::footerChanged);
    model.reload();
    QVERIFY(footer.wait(5000));
    // Row B has a blank vid, so the request is refused at once with false.
    QVERIFY(!model.requestAlarmVideo(1));
    server.clearRequests();
    QSignalSpy video(&model, &MessageListModel::alarmVideoReady);
    QSignalSpy failed(&model, &MessageListModel::requestFailed);
    // The enqueued reply is used ahead of the handler set above, whose general success answer
    // contains no url.
    server.enqueue(FakeReply::json(QJsonObject{{u"result"_s, 0},
                                               {u"detail"_s, QJsonObject{{u"url"_s, u"https://127.0.0.1/v.mp4"_s}}}}));
    QVERIFY(model.requestAlarmVideo(0));
    QVERIFY(video.wait(5000));
    QCOMPARE(server.requests().at(0).cmd(), u"getAlarmVideoUrl"_s);
    QCOMPARE(server.requests().at(0).params().value(u"vid"_s).toString(), u"VID9"_s);
    QCOMPARE(video.at(0).at(0).toUrl(), QUrl(u"https://127.0.0.1/v.mp4"_s));

    server.enqueue(FakeReply::json(QJsonObject{{u"result"_s, 0},
                                               {u"detail"_s, QJsonObject{{u"url"_s, u"file:///etc/passwd"_s}}}}));
    // Returns true since the request is sent; the address is judged when the reply arrives. A file
    // address leads to requestFailed, and the count of ready videos stays at 1.
    QVERIFY(model.requestAlarmVideo(0));
    QVERIFY(failed.wait(5000));
    QCOMPARE(video.size(), 1);
    // A rejected scheme gives an invalid QUrl. The uppercase HTTP is accepted because QUrl turns
    // the scheme into lower case when parsing.
    QVERIFY(!MessageListModel::openableUrl(u"javascript:alert(1)"_s).isValid());
    QVERIFY(MessageListModel::openableUrl(u"HTTP://127.0.0.1/x"_s).isValid());
}

// Tests the cell alone: badge and switch picture follow the item, a click writes back into the
// item, and the switch moves in and out of view.
void TestMessageCentre::categoryCell()
{
    MessageTableCell cell(TableViewCell::Style::Default, u"Cell"_s);
    cell.resize(320, 50);
    auto item = std::make_shared<MessageTableCellItemDetail>();
    item->title = u"车辆故障提醒"_s;
    cell.setItemDetailInfo(item);
    // The item has no unread messages and its switch is off, which are the states the second item
    // must fully replace.
    QVERIFY(cell.messageUnreadBackgroundImageView()->isHidden());
    QCOMPARE(cell.switchPictureName(), u"bsk_location_off"_s);

    // A reused cell shows the new item.
    auto other = std::make_shared<MessageTableCellItemDetail>();
    other->title = u"温馨提醒"_s;
    other->unreadMsgCount = 12;
    other->reciveMessage = true;
    cell.setItemDetailInfo(other);
    QVERIFY(!cell.messageUnreadBackgroundImageView()->isHidden());
    QCOMPARE(cell.messageUnreadLabel()->text(), u"12"_s);
    QCOMPARE(cell.messageTitleLabel()->text(), u"温馨提醒"_s);
    QCOMPARE(cell.switchPictureName(), u"bsk_location_on"_s);

    // A click flips the shared item itself and then reports it, so on goes to off and back to on
    // with two calls of the handler.
    int changes = 0;
    cell.setReciveMessageChangedHandler([&](const MessageTableCellItemDetailPtr &) { ++changes; });
    cell.switchBtn()->click();
    QVERIFY(!other->reciveMessage);
    QCOMPARE(cell.switchPictureName(), u"bsk_location_off"_s);
    cell.switchBtn()->click();
    QVERIFY(other->reciveMessage);
    QCOMPARE(changes, 2);

    cell.setShowMessageSwitch(true);
    // The button is 70 wide and starts 90 before the content's right edge, which leaves a margin
    // of 20. On content 300 wide it starts at 210.
    QCOMPARE(cell.switchBtn()->x(), cell.contentView()->width() - 90);
    QCOMPARE(cell.switchBtn()->size(), QSize(70, 29));
    cell.setShowMessageSwitch(false);
    // The switch is put away by position: at x equal to the cell's width it lies just past the
    // right edge, where the parent widget clips it.
    QCOMPARE(cell.switchBtn()->x(), cell.width());
}

// Checks that both screens can be created by name, and their static content, without showing them
// in a window.
void TestMessageCentre::screens()
{
    QVERIFY(ScreenRegistry::isRegistered(u"MessageCategoryViewController"_s));
    QVERIFY(ScreenRegistry::isRegistered(u"MessageViewController"_s));

    // The screen is built from its registered name and a map of properties, so msgType and title
    // must be settable by these names. The caller owns the result.
    std::unique_ptr<ViewController> made(ScreenRegistry::create(
        u"MessageViewController"_s, {{u"msgType"_s, u"7"_s}, {u"title"_s, u"车辆碰撞提醒"_s}}));
    auto *list = qobject_cast<MessageViewController *>(made.get());
    QVERIFY(list);
    QCOMPARE(list->msgType(), u"7"_s);
    QCOMPARE(list->logPageName(), u"消息提醒[车辆碰撞提醒]列表页面"_s);
    // The text heights must come out as 20 for 16 and 49 for 45.6; the added 38 is the rest of the
    // row.
    QCOMPARE(MessageViewController::rowTextHeight(16) + 38, 58);
    QCOMPARE(MessageViewController::rowTextHeight(45.6) + 38, 87);

    // "清空" on an empty list only says so.
    FakeApiServer server;
    server.useAsApi();
    // Requests get no answer, so the list stays empty after its view is created and the path for
    // an empty list is taken.
    server.setDefaultReply(FakeReply::silent());
    list->view();
    server.clearRequests();
    list->cleanAllMsg();
    QTest::qWait(50);
    QVERIFY(server.requestsForCmd(u"cleanAllMsg"_s).isEmpty());
    // Looks through all visible toasts, as others may be on screen at the same time.
    bool toasted = false;
    for (Toast *toast : Toast::visibleToasts())
        toasted = toasted || toast->text() == u"当前没有消息"_s;
    QVERIFY(toasted);

    MessageCategoryViewController categories;
    categories.view();
    QCOMPARE(categories.title(), u"消息提醒"_s);
    QCOMPARE(categories.rightButton()->currentTitle(), u"开关设置"_s);
    QCOMPARE(categories.numberOfSectionsInTableView(categories.tableView()), 2);
    QCOMPARE(categories.tableViewNumberOfRowsInSection(categories.tableView(), 1), 4);
    QCOMPARE(categories.tableViewTitleForHeaderInSection(categories.tableView(), 0), u"车辆提醒"_s);
}

// The screen on a session with counts that do not pair with types, and no vehicle.
void TestMessageCentre::categoriesScreen()
{
    // The stage supplies the window, navigation stack, session and fake server that the screen
    // works with.
    VelmorTest::ScreenStage stage;
    GetNewMsgCount counts;
    counts.detail.unReadCount = QJsonArray{0, 3, 0, 0, 0, 0, 0, 9}; // no types: read by position
    counts.detail.allCount = 12;
    stage.user->setUnReadMessage(counts);
    auto *categories = new MessageCategoryViewController;
    QVERIFY(stage.show(categories));
    // Returns the badge's text, or an empty string when it is hidden. A missing cell gets its own
    // text so that it cannot pass for a hidden badge.
    const auto badge = [categories](int section, int row) {
        auto *cell = qobject_cast<MessageTableCell *>(
            categories->tableView()->cellForRowAtIndexPath(IndexPath(section, row)));
        if (!cell)
            return u"no cell"_s;
        return cell->messageUnreadBackgroundImageView()->isHidden() ? QString() : cell->messageUnreadLabel()->text();
    };
    // Read by position, index 1 holds 3 and index 7 holds 9. The array ends at index 7, so type 17
    // has no count and shows no badge.
    QCOMPARE(badge(0, 1), u"3"_s);    // type 1
    QCOMPARE(badge(0, 2), u"9"_s);    // type 7
    QCOMPARE(badge(0, 0), QString()); // type 17, beyond the counts

    // "开关设置" without a vehicle offers the add-vehicle form, on the app's own stack.
    categories->rightButton()->click();
    AlertView *alert = stage.alert();
    QVERIFY(alert);
    QCOMPARE(alert->message(), u"您还没有添加车辆，暂不能使用该功能，是否现在添加？"_s);
    alert->clickButtonAtIndex(1);
    stage.settleAlert();
    // The form comes up in a navigation controller of its own on top of the window, so the screen
    // itself has to be looked up one level further in.
    auto *presented = qobject_cast<BaseUINavigationController *>(stage.window.topViewController());
    QVERIFY(presented);
    QVERIFY(ScreenRegistry::isScreen(presented->topViewController(), u"AddVehicleViewController"_s));
}

// The switch mode on the screen, for the vehicle current when it is entered: the chooser, the
// switches in view, " 保存 " once they arrived, a row still opening its list, the save and its toast.
void TestMessageCentre::categoriesSwitchMode()
{
    VelmorTest::ScreenStage stage;
    auto first = std::make_shared<Vehicle>();
    first->objId = u"V1"_s;
    stage.user->setCurSelectedVechile(first);
    // The delay leaves time to see the button still titled "开关设置" after the mode was entered and
    // before the switches arrived.
    stage.api.replyForCmd(u"getMsgRemind"_s, FakeReply::json(remindReply({{u"5000"_s, u"1"_s}})).delayed(200));
    stage.api.replyForCmd(u"switchMsgRemind"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
    stage.api.replyForCmd(u"msgListPage"_s, FakeReply::json(pageReply(0, 1, {})));
    auto *categories = new MessageCategoryViewController;
    QVERIFY(stage.show(categories));
    stage.clock.advance(20);
    QVERIFY(categories->vehicleChoiceBtn()->isHidden());
    QCOMPARE(categories->tableView()->backgroundColor().alpha(), 0);

    // The current vehicle changed while the screen was not in the switch mode.
    auto second = std::make_shared<Vehicle>();
    second->objId = u"V2"_s;
    stage.user->setCurSelectedVechile(second);
    categories->rightButton()->click();
    QVERIFY(categories->showSwitch());
    QVERIFY(!categories->vehicleChoiceBtn()->isHidden());
    QCOMPARE(categories->rightButton()->currentTitle(), u"开关设置"_s);
    // The single fetch names V2, so the vehicle is read when the mode is entered and not when the
    // screen was created with V1.
    const auto fetches = stage.sent(u"getMsgRemind"_s);
    QCOMPARE(fetches.size(), 1);
    QCOMPARE(fetches.at(0).params().value(u"vehicleId"_s).toString(), u"V2"_s);
    QTRY_COMPARE(categories->rightButton()->currentTitle(), u" 保存 "_s);

    const auto cellAt = [categories](int section, int row) {
        return qobject_cast<MessageTableCell *>(categories->tableView()->cellForRowAtIndexPath(IndexPath(section, row)));
    };
    // Section 0, row 2 is service id "5000", the one the reply turned on.
    MessageTableCell *collision = cellAt(0, 2);
    QVERIFY(collision);
    QVERIFY(collision->switchBtn()->isVisible());
    QCOMPARE(collision->contentView()->width(), 300); // the table's rows are 300 wide
    QCOMPARE(collision->switchBtn()->x(), 210);
    QCOMPARE(collision->switchPictureName(), u"bsk_location_on"_s);
    // Turns on row 0, which the reply did not mention, so that there is an edit to save.
    cellAt(0, 0)->switchBtn()->click();

    // A row opens its list in the switch mode too; back again the mode is kept.
    categories->tableViewDidSelectRowAtIndexPath(categories->tableView(), IndexPath(0, 0));
    auto *list = stage.top<MessageViewController>();
    QVERIFY(list);
    QCOMPARE(list->msgType(), u"17"_s);
    QCOMPARE(list->title(), u"点火启动提醒"_s);
    // Returning must keep the switch mode and the pending edit; the save further down depends on
    // both.
    stage.nav->popViewController(false);
    stage.clock.advance(20);
    QVERIFY(categories->showSwitch());
    QVERIFY(!categories->vehicleChoiceBtn()->isHidden());

    // The same button ends the mode once its title is " 保存 ". Title and chooser change at once,
    // without waiting for the save to be answered.
    categories->rightButton()->click();
    QCOMPARE(categories->rightButton()->currentTitle(), u"开关设置"_s);
    QVERIFY(categories->vehicleChoiceBtn()->isHidden());
    const auto saves = stage.sent(u"switchMsgRemind"_s);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.at(0).params().value(u"vehicleId"_s).toString(), u"V2"_s);
    const QJsonArray list12 = saves.at(0).params().value(u"serviceAttrList"_s).toArray();
    // Row 0 is on by the click, row 2 by the fetch, and row 1 was touched by neither, so it is
    // sent as "0".
    QCOMPARE(list12.at(0).toObject().value(u"attributeValue"_s).toString(), u"1"_s);
    QCOMPARE(list12.at(2).toObject().value(u"attributeValue"_s).toString(), u"1"_s);
    QCOMPARE(list12.at(1).toObject().value(u"attributeValue"_s).toString(), u"0"_s);
    // The toast depends on the server's answer, hence the retry.
    QTRY_VERIFY(stage.toasts().contains(u"消息提醒设置成功"_s));
    QVERIFY(!cellAt(0, 2)->switchBtn()->isVisible());
}

namespace {
// A movie player that records what it was asked to play.
struct RecordingPlayer : VideoPlayerBackend
{
    // The picture is a child of the given widget, so Qt deletes it with that parent and this
    // object holds a plain pointer.
    explicit RecordingPlayer(QWidget *parent) : picture(new QWidget(parent)) {}
    QWidget *view() const override { return picture; }
    void setFinished(std::function<void(bool)> f) override { finished = std::move(f); }
    void play(const QUrl &url, bool loop) override
    {
        source = url;
        repeat = loop;
        playing = true;
        ++plays;
    }
    // Clears the flag without calling the stored callback, so a stop is not reported as a finished
    // playback.
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    QWidget *picture;
    std::function<void(bool)> finished;
    QUrl source;
    bool repeat = false;
    bool playing = false;
    int plays = 0;
};
} // namespace

// A collision alarm's video plays in the app on the full-screen player, repeating, until "完成".
void TestMessageCentre::alarmVideoOnThePlayer()
{
    VelmorTest::ScreenStage stage;
    // Observes the player without owning it. The factory's unique_ptr hands ownership on, so this
    // pointer is valid just as long as the new owner keeps the player.
    RecordingPlayer *player = nullptr;
    MoviePlayerViewController::setPlayerFactory([&player](QWidget *parent) {
        auto made = std::make_unique<RecordingPlayer>(parent);
        player = made.get();
        return std::unique_ptr<VideoPlayerBackend>(std::move(made));
    });
    // The factory is static and its lambda refers to the local pointer above. The guard resets it
    // on every way out, including the early return of a failed QVERIFY, so a later player cannot
    // write to a dead variable.
    const auto restore = qScopeGuard([] { MoviePlayerViewController::setPlayerFactory({}); });
    stage.api.replyForCmd(u"msgListPage"_s,
                          FakeReply::json(QJsonObject{{u"result"_s, 0}, {u"pageNo"_s, 0}, {u"pages"_s, 1},
                                                      {u"detail"_s, QJsonObject{{u"msgList"_s, QJsonArray{QJsonObject{
                                                                     {u"recUid"_s, u"A"_s}, {u"vid"_s, u"VID9"_s}}}}}}}));
    stage.api.replyForCmd(u"getAlarmVideoUrl"_s,
                          FakeReply::json(QJsonObject{{u"result"_s, 0},
                                                      {u"detail"_s, QJsonObject{{u"url"_s, u"http://127.0.0.1/v.mp4"_s}}}}));
    auto *list = qobject_cast<MessageViewController *>(
        ScreenRegistry::create(u"MessageViewController"_s, {{u"msgType"_s, u"7"_s}, {u"title"_s, u"车辆碰撞提醒"_s}}));
    QVERIFY(stage.show(list));
    // The row arrives with the server's reply, so selecting it has to wait until the table shows
    // it.
    QTRY_COMPARE(list->tableView()->numberOfRowsInSection(0), 1);
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath(0, 0));
    // Selecting the row first requests the address, and the player screen appears when the reply
    // has come. The typed pointer is fetched after that wait.
    QTRY_VERIFY(qobject_cast<MoviePlayerViewController *>(stage.window.topViewController()));
    auto *movie = qobject_cast<MoviePlayerViewController *>(stage.window.topViewController());
    QCOMPARE(movie->contentURL(), QUrl(u"http://127.0.0.1/v.mp4"_s));
    QVERIFY(player && player->playing && player->repeat);
    QCOMPARE(player->source, QUrl(u"http://127.0.0.1/v.mp4"_s));
    QVERIFY(movie->movieView()->isVisible());
    QCOMPARE(movie->doneButton()->currentTitle(), u"完成"_s);

    QSignalSpy finished(movie, &MoviePlayerViewController::playbackDidFinish);
    movie->doneButton()->click();
    // The finish is signalled and the player stopped within the click itself. The player is
    // checked here, before waiting for the screen to go, because it may be destroyed along with
    // it.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!player->playing);
    QTRY_VERIFY(!qobject_cast<MoviePlayerViewController *>(stage.window.topViewController()));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
VELMOR_TEST_MAIN(TestMessageCentre)
#include "tst_message_centre.moc"
