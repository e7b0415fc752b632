/*
 * Runs a picker that loads its rows over HTTP against a local fake server, and checks the rows on
 * the wheel, the reports made on done and cancel, and the picker's own deletion after closing. A
 * test scripts the server's reply, builds a picker from small blocks that send the request, take
 * the list out of the reply and name an item, shows it and usually waits for data or failure
 * before closing it. A closed picker dies by a deferred delete, which must be delivered while the
 * server and the host widget still exist.
 */
#include "ApiAddress.h"
#include "FakeApiServer.h"
#include "KZActionSheetNetServicePicker.h"
#include "Label.h"
#include "TestMain.h"
#include "Toast.h"

#include <QJsonArray>
#include <QPushButton>

namespace {

// Sends a list request for the picker on the connection it is given.
KZActionSheetNetServicePicker::InitConnectionBlock sendCmd(const QString &cmd)
{
    // Captures cmd by value, because the picker runs the block later, when the string passed to
    // sendCmd may be gone.
    return [cmd](const KZHttpConnectionPtr &connection) {
        connection->setParamDictionary(QJsonObject{{"cmd", cmd}, {"params", QJsonObject{}}, {"auth", QJsonObject{}}});
        connection->startRequestWithURL(ApiAddress::urlString());
    };
}

// The items of the reply's `detail.list`.
QVariantList listOf(KZHttpConnection *, const QJsonObject &reply)
{
    // A reply without detail, or a detail without list, gives an empty list here, since the Qt
    // JSON conversions fall back to empty values on a missing key or a wrong type.
    return reply.value("detail").toObject().value("list").toArray().toVariantList();
}

QString nameOf(const QVariant &item)
{
    return item.toMap().value("name").toString();
}

// Builds the reply of a request that worked: result 0 and the items under the same path that
// listOf reads.
QJsonObject listReply(const QJsonArray &list)
{
    return QJsonObject{{"result", 0}, {"detail", QJsonObject{{"list", list}}}};
}

// Reads the titles from the wheel itself and not from the picker's items, so that loading, empty
// and error rows are seen as well.
QStringList rowTexts(PickerView *wheel)
{
    QStringList rows;
    for (int r = 0; r < wheel->numberOfRowsInComponent(0); ++r)
        rows << wheel->titleForRow(r, 0);
    return rows;
}

// Runs the event loop for at most 5 seconds and returns false if the picker has reached neither
// end by then. An empty list also ends the wait, since hasData is true for it although there is no
// item.
bool settled(KZActionSheetNetServicePicker *picker)
{
    return QTest::qWaitFor([&]() { return picker->hasData() || picker->isFailed(); }, 5000);
}

// What reached the target and the selected block, in order.
struct Reports
{
    // Every callback adds to calls, but only the two that carry an item add to items and origins,
    // so equal positions in those two belong to the same report.
    QStringList calls;
    QList<QVariant> items;
    QList<QWidget *> origins;
};

} // namespace

// QTest columns and QFETCH keep their values in QVariant, which needs the type declared.
Q_DECLARE_METATYPE(FakeReply)

class TestNetPicker : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so no row sees requests or toasts of the one
    // before. The server is put in place before a picker exists, because sendCmd looks up the
    // address when the request starts.
    void init()
    {
        host = std::make_unique<QWidget>();
        host->resize(320, 568);
        host->show();
        origin = new QWidget(host.get());
        server = std::make_unique<FakeApiServer>();
        server->useAsApi();
    }
    // Pending deletes of closed pickers are delivered first, while the server and the host are
    // still there. The host goes last and takes origin with it.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
        host.reset();
    }

    void rowsFollowTheRequest_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("failed");

        const QJsonArray three{QJsonObject{{"name", "东风"}}, QJsonObject{{"name", "长城"}}, QJsonObject{{"name", "吉利"}}};
        QTest::newRow("items") << FakeReply::json(listReply(three)) << QStringList{"东风", "长城", "吉利"} << false;
        QTest::newRow("empty list") << FakeReply::json(listReply({})) << QStringList{"暂无数据"} << false;
        QTest::newRow("result 2") << FakeReply::json(QJsonObject{{"result", 2}, {"resultNote", "车辆不存在"}})
                                  << QStringList{"车辆不存在"} << true;
        // A failure without a note still says that something went wrong, never a blank row.
        QTest::newRow("result 2 without note") << FakeReply::json(QJsonObject{{"result", 2}})
                                               << QStringList{"数据协议错误"} << true;
        // A missing result is not taken as 0, and in the next row a text is not either, even when
        // it reads ok. In both cases the note becomes the row.
        QTest::newRow("result missing") << FakeReply::json(QJsonObject{{"resultNote", "忙"}}) << QStringList{"忙"}
                                        << true;
        QTest::newRow("result as text ok") << FakeReply::json(QJsonObject{{"result", "ok"}, {"resultNote", "x"}})
                                           << QStringList{"x"} << true;
        // Neither an HTML page with status 500 nor a dropped connection brings a reply with a note
        // to show, so both end in the same general text.
        QTest::newRow("not json") << FakeReply::html(500) << QStringList{"获取失败,请稍候重试"} << true;
        QTest::newRow("connection closed") << FakeReply::close() << QStringList{"获取失败,请稍候重试"} << true;
    }
    void rowsFollowTheRequest()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, rows);
        QFETCH(bool, failed);

        // The delay of 100 ms keeps the reply away until the loading row has been compared below.
        server->replyForCmd("vehicleBrandInfoV3", reply.delayed(100));
        auto *picker = new KZActionSheetNetServicePicker(QStringLiteral("品牌"), sendCmd("vehicleBrandInfoV3"), listOf,
                                                         nameOf, nullptr, {}, origin);
        // Turns null when the picker is deleted, which is how the test sees that it released
        // itself.
        QPointer<KZActionSheetNetServicePicker> guard(picker);
        picker->showActionSheetPicker();
        PickerView *wheel = picker->pickerView();
        QVERIFY(wheel);
        QCOMPARE(wheel->geometry(), QRect(0, 40, 320, 216));
        QCOMPARE(wheel->rowSizeForComponent(0).width(), 290.0);
        QCOMPARE(picker->titleLabel()->text(), QStringLiteral("品牌"));
        QCOMPARE(rowTexts(wheel), QStringList{"正在获取,请稍候..."});

        QVERIFY(settled(picker));
        QCOMPARE(rowTexts(wheel), rows);
        QCOMPARE(picker->isFailed(), failed);
        wheel->grab(); // paints every row without trouble
        if (reply.mode == FakeReply::Mode::Answer) // a dropped connection may be retried by the transport
            QCOMPARE(server->requestsForCmd("vehicleBrandInfoV3").size(), 1);
        picker->cancel();
        // A deferred delete waits for the event loop; delivering it by hand makes the check on
        // guard immediate.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard); // released itself once closed
    }

    void doneReportsTheItemUnderTheBand_data()
    {
        QTest::addColumn<int>("touchedRow"); // -1: wheel not touched
        QTest::addColumn<QString>("expected");
        QTest::newRow("untouched") << -1 << "东风";
        QTest::newRow("third row") << 2 << "吉利";
    }
    // Done reports the first row when the wheel was not touched, otherwise the chosen one.
    // Touching row 2 of the three brands gives 吉利, to the selected block first and then to the
    // target, both with the same origin.
    void doneReportsTheItemUnderTheBand()
    {
        QFETCH(int, touchedRow);
        QFETCH(QString, expected);

        server->setDefaultReply(FakeReply::json(
            listReply({QJsonObject{{"name", "东风"}}, QJsonObject{{"name", "长城"}}, QJsonObject{{"name", "吉利"}}})));
        Reports reports;
        // A plain object will do, as the blocks do the reporting; the target only has to be alive
        // when they are due.
        QObject target;
        auto *picker = new KZActionSheetNetServicePicker(
            QStringLiteral("品牌"), sendCmd("list"), listOf, nameOf, &target,
            [&](const QVariant &item, QWidget *o) {
                reports.calls << "target";
                reports.items << item;
                reports.origins << o;
            },
            [&](QWidget *) { reports.calls << "cancel"; }, origin);
        picker->setSelectedBlock([&](const QVariant &item, QWidget *o) {
            reports.calls << "block";
            reports.items << item;
            reports.origins << o;
        });
        picker->showActionSheetPicker();
        QVERIFY(settled(picker));
        if (touchedRow >= 0)
            picker->pickerView()->userSelectRow(touchedRow, 0);
        picker->doneButton()->click();

        // Comparing the whole list also shows that done does not run the cancel block.
        QCOMPARE(reports.calls, (QStringList{"block", "target"}));
        QCOMPARE(nameOf(reports.items.value(0)), expected);
        QCOMPARE(nameOf(reports.items.value(1)), expected);
        QCOMPARE(reports.origins, (QList<QWidget *>{origin, origin}));
    }

    void doneWithoutItemsReportsNothing_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("toast"); // empty: none
        QTest::newRow("empty list") << FakeReply::json(listReply({})) << QString();
        QTest::newRow("server refusal") << FakeReply::json(QJsonObject{{"result", 2}, {"resultNote", "无权限"}})
                                        << "无权限";
        QTest::newRow("transport failure") << FakeReply::close() << "获取失败,请稍候重试";
        QTest::newRow("still loading") << FakeReply::silent() << QString();
    }
    // Without an item, done still closes and deletes the picker but reports nothing. Only the two
    // failures leave a toast; an empty list and a load still running close quietly.
    void doneWithoutItemsReportsNothing()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, toast);

        server->setDefaultReply(reply);
        int reported = 0;
        auto *picker = new KZActionSheetNetServicePicker(
            QStringLiteral("品牌"), sendCmd("list"), listOf, nameOf,
            [&](const QVariant &, QWidget *) { ++reported; }, origin);
        QPointer<KZActionSheetNetServicePicker> guard(picker);
        picker->showActionSheetPicker();
        // A silent server never settles the picker, so that row only waits until the request has
        // arrived and presses done while the load is running.
        if (reply.mode == FakeReply::Mode::Silent)
            QVERIFY(server->waitForRequests(1));
        else
            QVERIFY(settled(picker));
        picker->done();
        QCOMPARE(reported, 0);
        QVERIFY(!picker->isShown());
        const QList<Toast *> toasts = Toast::visibleToasts(host.get());
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty())
            QCOMPARE(toasts.first()->text(), toast);
        qDeleteAll(toasts);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // Without a connection block the sheet opens bare. The 100 ms wait gives a stray request time
    // to reach the server before the count is read.
    void noConnectionBlockNoWheelNoRequest()
    {
        auto *picker = new KZActionSheetNetServicePicker(QStringLiteral("品牌"), {}, listOf, nameOf,
                                                         [](const QVariant &, QWidget *) {}, origin);
        picker->showActionSheetPicker();
        QVERIFY(picker->isShown());
        QVERIFY(!picker->pickerView());
        QVERIFY(!picker->connection());
        QTest::qWait(100);
        QCOMPARE(server->requests().size(), 0);
        picker->cancel();
    }

    void cancelTellsTheTargetAndDropsTheRequest()
    {
        server->setDefaultReply(FakeReply::json(listReply({QJsonObject{{"name", "东风"}}})).delayed(150));
        QList<QWidget *> cancelled;
        bool succeeded = false;
        auto target = std::make_unique<QObject>();
        auto *picker = new KZActionSheetNetServicePicker(
            QStringLiteral("品牌"), sendCmd("list"), listOf, nameOf, target.get(),
            [&](const QVariant &, QWidget *) { succeeded = true; }, [&](QWidget *o) { cancelled << o; }, origin);
        picker->showActionSheetPicker();
        // Cancelling only after the request has arrived makes sure that a reply is under way. It
        // is due after 150 ms, which the 300 ms wait below outlasts.
        QVERIFY(server->waitForRequests(1));
        picker->cancelButton()->click();
        QCOMPARE(cancelled, QList<QWidget *>{origin});
        QVERIFY(!succeeded);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(300); // the late reply reaches nobody

        // A target that is gone answers nothing.
        server->setDefaultReply(FakeReply::json(listReply({QJsonObject{{"name", "东风"}}})));
        picker = new KZActionSheetNetServicePicker(
            QStringLiteral("品牌"), sendCmd("list"), listOf, nameOf, target.get(),
            [&](const QVariant &, QWidget *) { succeeded = true; }, [&](QWidget *o) { cancelled << o; }, origin);
        picker->showActionSheetPicker();
        QVERIFY(settled(picker));
        // The target dies between loading and done. The variables captured by the blocks are still
        // alive, so a wrong call would show in succeeded instead of crashing.
        target.reset();
        picker->done();
        QVERIFY(!succeeded);
    }

    // With no block to name the items, each is shown as its own text, so the number 12 becomes the
    // row "12".
    void itemsWithoutDisplayBlockShowThemselves()
    {
        server->setDefaultReply(FakeReply::json(listReply({"甲", 12})));
        auto *picker = new KZActionSheetNetServicePicker(QStringLiteral("t"), sendCmd("list"), listOf, {},
                                                         [](const QVariant &, QWidget *) {}, origin);
        picker->showActionSheetPicker();
        QVERIFY(settled(picker));
        QCOMPARE(rowTexts(picker->pickerView()), (QStringList{"甲", "12"}));
        picker->cancel();
    }

private:
    std::unique_ptr<QWidget> host;
    // Owned by host, so it dangles from cleanup until the next init.
    QWidget *origin = nullptr;
    std::unique_ptr<FakeApiServer> server;
};

VELMOR_TEST_MAIN(TestNetPicker)
#include "tst_netpicker.moc"
