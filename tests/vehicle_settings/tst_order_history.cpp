/*
 * Tests a list of paid orders that loads page by page. A test queues the replies in the order in
 * which the screen will ask for them, opens it, then drags past the end or triggers a refresh and
 * waits with idleAfter. A reply must be queued before the action that asks for it. The checks
 * cover the requests, the rows, the page number and the footer text.
 */
#include "KZFooterView.h"
#include "Label.h"
#include "OrderHistroryListViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"

#include <QJsonArray>

// Lets FakeReply be the type of a data column, as failures_data needs.
Q_DECLARE_METATYPE(FakeReply)

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

const QString kList = u"getOrderPaymentList"_s;

// Builds a successful reply, result 0, with count orders numbered from first: page(1, 3, 10, 11)
// is the second of three pages and holds orders 11 to 20.
QJsonObject page(int pageNo, int pages, int count, int first = 1)
{
    QJsonArray orders;
    for (int i = 0; i < count; ++i)
        orders.append(QJsonObject{{"subject", u"一年套餐%1"_s.arg(first + i)}, {"lpno", "粤B12345"},
                                  {"createTime", "2024-03-05 10:00:00"}, {"fee", "300"}});
    return {{"result", 0}, {"pageNo", pageNo}, {"pages", pages}, {"detail", QJsonObject{{"orderList", orders}}}};
}

struct Stage : ScreenStage
{
    // QPointer becomes null when the screen is destroyed, so the stage is never left with a
    // dangling pointer.
    QPointer<OrderHistroryListViewController> screen;

    bool open()
    {
        screen = qobject_cast<OrderHistroryListViewController *>(ScreenRegistry::create(
            u"OrderHistroryListViewController"_s, {{u"vehicleId"_s, u"V100"_s}, {u"lpno"_s, u"粤B12345"_s}}));
        return screen && show(screen);
    }
    // requests is the total since the start of the test, not since the last call. Both conditions
    // are needed: the count alone is reached while the reply is still under way, and the screen is
    // also idle before it has asked.
    bool idleAfter(int requests)
    {
        return QTest::qWaitFor([&] { return api.requestsForCmd(kList).size() >= requests && !screen->isLoading(); }, 5000);
    }
    QString footer() const { return screen->footer()->statusLabel()->text(); }
    // Scrolls 10 beyond the lowest resting offset and reports the end of the drag: content of 600
    // in a table of 400 gives 210. Content of 300 would give -90, which is raised to 0.
    void dragPastEnd()
    {
        TableView *table = screen->tableView();
        table->setContentOffset(QPointF(0, std::max<qreal>(0, table->contentSize().height() - table->height() + 10)));
        screen->scrollViewDidEndDragging(table, false);
    }
};

} // namespace

class TestOrderHistory : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VelmorTest::flushDeletes(); }

    // Pages 0, 1, 2 of 3: the request, the footers, appended rows; a drag after the last sends
    // nothing; the row layout.
    void paging()
    {
        Stage s;
        s.api.enqueue(FakeReply::json(page(0, 3, 10)));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        QCOMPARE(s.screen->title(), u"历史订单"_s);
        QCOMPARE(s.api.requestsForCmd(kList).first().params(),
                 (QJsonObject{{"onePageNum", 10}, {"pageNo", 0}, {"paymentSystem", ""}, {"paymentStatus", "1"},
                              {"lpno", "粤B12345"}, {"vehicleId", "V100"}, {"process", "4"}}));
        // After page 0 the number is already 1, so it names the page to ask for next.
        QCOMPARE(s.screen->curPageNo(), 1);
        QCOMPARE(s.footer(), u"上拉加载更多数据"_s);

        s.api.enqueue(FakeReply::json(page(1, 3, 10, 11)));
        s.dragPastEnd();
        QVERIFY(s.idleAfter(2));
        QCOMPARE(s.api.requestsForCmd(kList).last().params().value("pageNo"), QJsonValue(1));
        s.api.enqueue(FakeReply::json(page(2, 3, 2, 21)));
        s.dragPastEnd();
        QVERIFY(s.idleAfter(3));
        // 10, 10 and 2 rows: later pages are appended to the earlier ones.
        QCOMPARE(s.screen->datas().size(), 22);
        QCOMPARE(s.footer(), u"已加载全部数据"_s);
        s.dragPastEnd();
        QTest::qWait(100);
        QCOMPARE(s.api.requestsForCmd(kList).size(), 3);

        s.screen->tableView()->setContentOffset(QPointF(0, 0)); // the first row in view again
        TableViewCell *cell = s.screen->tableView()->cellForRowAtIndexPath(IndexPath{0, 0});
        QVERIFY(cell);
        QStringList texts;
        // Direct children alone are listed, in child order, so the comparison fixes the order of
        // the labels too. The fourth text is not taken from the reply, which has no status.
        for (Label *label : cell->contentView()->findChildren<Label *>(Qt::FindDirectChildrenOnly))
            texts << label->text();
        QCOMPARE(texts, (QStringList{u"一年套餐1"_s, u"粤B12345"_s, u"2024-03-05 10:00:00"_s, u"已完成"_s, u"¥ 300"_s}));
    }

    // The reply has no detail object at all; this must count as an empty, completely loaded list.
    void emptyList()
    {
        Stage s;
        s.api.enqueue(FakeReply::json(QJsonObject{{"result", 0}, {"pageNo", 0}, {"pages", 0}}));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        QCOMPARE(s.screen->tableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(s.footer(), u"已加载全部数据"_s);
    }

    // A failed page keeps rows and page number; the footer tells why.
    void failures_data()
    {
        // A refusal shows the server's own note, while a lost connection shows a fixed text.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("footer");
        QTest::newRow("refusal") << FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "查询失败"}}) << u"查询失败"_s;
        QTest::newRow("network") << FakeReply::close() << u"加载出错，请重试"_s;
    }
    void failures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, footer);
        Stage s;
        s.api.enqueue(FakeReply::json(page(0, 3, 10)));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        // Registered for the command and not queued, the reply stays in force for later requests.
        s.api.replyForCmd(kList, reply); // a closed connection is tried again: closed again
        s.dragPastEnd();
        QVERIFY(s.idleAfter(2));
        QCOMPARE(s.footer(), footer);
        QCOMPARE(s.screen->datas().size(), 10);
        QCOMPARE(s.screen->curPageNo(), 1);
        // The number sent differs between the rows because of the repeated tries, so the next wait
        // counts on from here.
        const int sent = int(s.api.requestsForCmd(kList).size());
        // A queued reply goes before the one registered for the command, so this drag succeeds.
        // With the queue empty again, the refresh below meets the failure once more.
        s.api.enqueue(FakeReply::json(page(1, 3, 10, 11)));
        s.dragPastEnd();
        QVERIFY(s.idleAfter(sent + 1));
        QCOMPARE(s.api.requestsForCmd(kList).last().params().value("pageNo"), QJsonValue(1));

        // A failed refresh keeps the old rows.
        const int before = int(s.api.requestsForCmd(kList).size());
        s.screen->egoRefreshTableHeaderDidTriggerRefresh(s.screen->header());
        QVERIFY(s.idleAfter(before + 1));
        QCOMPARE(s.screen->datas().size(), 20);
    }

    // The delay keeps page 1 under way while the refresh is triggered. The refresh must be
    // dropped, not postponed: after a further 100 ms there are still two requests, and the 20 rows
    // remain.
    void noRefreshWhileLoading()
    {
        Stage s;
        s.api.enqueue(FakeReply::json(page(0, 3, 10)));
        QVERIFY(s.open());
        QVERIFY(s.idleAfter(1));
        s.api.enqueue(FakeReply::json(page(1, 3, 10, 11)).delayed(300));
        s.dragPastEnd();
        QVERIFY(s.screen->isLoading());
        QCOMPARE(s.footer(), u"正在加载数据"_s);
        s.screen->egoRefreshTableHeaderDidTriggerRefresh(s.screen->header());
        QVERIFY(s.idleAfter(2));
        QTest::qWait(100);
        QCOMPARE(s.api.requestsForCmd(kList).size(), 2);
        QCOMPARE(s.screen->datas().size(), 20);
    }
};

VELMOR_TEST_MAIN(TestOrderHistory)
#include "tst_order_history.moc"
