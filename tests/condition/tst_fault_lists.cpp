/*
 * Drives the fault history screen and the fault list through fake server replies and direct calls,
 * and compares rows, footers, requests and layout with fixed expectations. The history tests queue
 * a reply, open the screen through Stage and then wait, because the first request goes out on
 * opening and its answer arrives through the event loop. A reply therefore has to be queued before
 * the action that fetches it. Grouping, day marking, icon choice and row layout are static
 * functions, so those tests call them on hand-built records.
 */
#include "ConditionStage.h"
#include "AppSettings.h"
#include "ActivityIndicatorView.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FaultHisListCell.h"
#include "FaultHistoryListViewController.h"
#include "FaultListViewController.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FakeReply)
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

FaultListData record(const QString &time, const QString &code = u"P0100"_s)
{
    FaultListData r;
    r.tcReportTime = time;
    r.tcCode = code;
    r.tcMsg = u"空气流量传感器电路故障"_s;
    return r;
}

// The six records of one history reply: 2015 three times, then 2014 three times.
const QStringList kSixTimes = {u"2015-03-01 08:00:00"_s, u"2015-03-01 09:30:00"_s, u"2015-02-10 10:00:00"_s,
                               u"2014-12-31 11:00:00"_s, u"2014-12-31 12:00:00"_s, u"2014-11-02 13:00:00"_s};

// Entries keep the order of the given times. Pages are numbered from 0 while the page count is a
// total, so page 2 of 3 is the last one.
QJsonObject historyReply(const QStringList &times, int pageNo, int pages)
{
    QJsonArray list;
    for (const QString &time : times)
        list.append(QJsonObject{{"tcCode", u"C1234"_s}, {"tcMsg", u"左前轮速传感器电路故障"_s},
                                {"tcReportTime", time}, {"tcDisappearTime", ""}, {"tcComment", ""}});
    return QJsonObject{{"result", 0}, {"pageNo", pageNo}, {"pages", pages},
                       {"detail", QJsonObject{{"troubleCodeList", list}}}};
}

struct Stage : ConditionStage
{
    // Builds the screen by its registered name and pushes it without animation, which sets off the
    // first page request. The result is null, and nothing is pushed, if the registry gives back no
    // screen of this type.
    FaultHistoryListViewController *openHistory()
    {
        auto *screen = qobject_cast<FaultHistoryListViewController *>(
            ScreenRegistry::create(u"FaultHistoryListViewController"_s));
        if (screen)
            nav->pushViewController(screen, false);
        return screen;
    }
};

// Pulls the table's content up beyond its end.
void pastTheEnd(TableView *table)
{
    // Content height less table height is the offset at which the last row rests on the bottom
    // edge; the extra 10 pulls beyond it. With 500 of content in a table of 400 the offset becomes
    // 110.
    table->setContentOffset(QPointF(0, table->contentSize().height() - table->height() + 10));
}

QString footerText(FaultHistoryListViewController *screen)
{
    return screen->footer()->statusLabel()->text();
}

} // namespace

class TestFaultLists : public QObject
{
    Q_OBJECT
private slots:
    void groupingAndDayMarkers()
    {
        QList<FaultListData> records;
        for (const QString &time : kSixTimes)
            records.append(record(time));
        // Marks the records in place, so the flags are read back from this same list below.
        FaultHistoryListViewController::markDays(records);
        const auto groups = FaultHistoryListViewController::reSortArray(records);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).size(), 3);
        QCOMPARE(groups.at(1).size(), 3);
        QCOMPARE(groups.at(1).last().tcReportTime, kSixTimes.last());
        QList<bool> hidden;
        for (const FaultListData &r : records)
            hidden << r.hiddenIcon;
        // A marker is hidden when the record above it has the same day: the second 2015-03-01 and
        // the second 2014-12-31 are hidden, the other four start a new day.
        QCOMPARE(hidden, QList<bool>({false, true, false, false, true, false}));

        // The reference carries across years: the first record of a year on the day before stays
        // hidden; an empty list has no groups.
        QList<FaultListData> across = {record(u"2015-01-01 08:00"_s), record(u"2015-01-01 09:00"_s),
                                       record(u"2014-12-31 09:00"_s)};
        FaultHistoryListViewController::markDays(across);
        // 2014-12-31 differs from the 2015-01-01 just above it, so this record opens a new day and
        // shows its marker.
        QVERIFY(!across.at(2).hiddenIcon);
        QVERIFY(FaultHistoryListViewController::reSortArray({}).isEmpty());
    }

    void historyPaging()
    {
        Stage stage;
        // Three pages in total, so after page 0 the footer must still offer more.
        stage.api.enqueue(FakeReply::json(historyReply(kSixTimes, 0, 3)));
        FaultHistoryListViewController *screen = stage.openHistory();
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"历史故障"_s);
        QTRY_COMPARE(footerText(screen), u"上拉加载更多内容"_s);
        const RecordedRequest first = stage.api.requests().at(0);
        QCOMPARE(first.cmd(), u"vehicleTroubleCodeHis"_s);
        QCOMPARE(first.params().value(u"pageNo"_s), QJsonValue(0));
        // The page size goes out as a string while the page number is a number; QJsonValue treats
        // the two types as unequal.
        QCOMPARE(first.params().value(u"onePageNum"_s), QJsonValue(u"10"_s));
        QCOMPARE(first.params().value(u"vehicleId"_s), QJsonValue(u"V1"_s));

        TableView *table = screen->tableView();
        QCOMPARE(table->numberOfSections(), 2);
        QCOMPARE(screen->tableViewTitleForHeaderInSection(table, 0), u"2015"_s);
        QCOMPARE(screen->tableViewTitleForHeaderInSection(table, 1), u"2014"_s);
        QCOMPARE(table->numberOfRowsInSection(1), 3);
        // IndexPath takes the section first, then the row: this is the 09:30 record, which shares
        // its day with the 08:00 one above and so shows neither icon nor month.
        auto *second = qobject_cast<FaultHisListCell *>(table->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(second && second->cellIcon()->isHidden() && second->month()->isHidden());
        auto *firstCell = qobject_cast<FaultHisListCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(firstCell && !firstCell->cellIcon()->isHidden());
        QCOMPARE(firstCell->month()->text(), u"03月"_s);
        QCOMPARE(firstCell->day()->text(), u"01日"_s);
        QCOMPARE(firstCell->topic()->text(), u"故障码：C1234"_s);

        // A drag past the end asks for the next page; the last page ends the paging.
        stage.api.clearRequests();
        stage.api.enqueue(FakeReply::json(historyReply({u"2014-11-02 15:00:00"_s}, 1, 3)));
        // Short of the end nothing is asked; pulled past it the next page is.
        screen->scrollViewDidEndDragging(table, false);
        QCOMPARE(footerText(screen), u"上拉加载更多内容"_s);
        QVERIFY(!screen->isLoading());
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        // Checked with no wait in between: the drag itself switches the footer and the loading
        // flag, before the reply can be handled.
        QCOMPARE(footerText(screen), u"载入中..."_s);
        QVERIFY(screen->isLoading());
        QVERIFY(stage.api.waitForRequests(1, 5000));
        QCOMPARE(stage.api.requests().at(0).params().value(u"pageNo"_s), QJsonValue(1));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->mData().size(), 7);
        QVERIFY(screen->mData().last().hiddenIcon); // same day as the record before, across pages

        // A drag while loading sends nothing.
        stage.api.enqueue(FakeReply::json(historyReply({u"2013-05-05 15:00:00"_s}, 2, 3)));
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        // The second drag finds the first one's request still running. Had it sent its own, three
        // requests would be counted instead of two.
        screen->scrollViewDidEndDragging(table, false);
        QTRY_COMPARE(footerText(screen), u"已加载全部内容"_s);
        QCOMPARE(stage.api.requests().size(), 2);
        QCOMPARE(screen->reSortData().size(), 3);
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        // Gives an unwanted request time to reach the server before the count is read again.
        QTest::qWait(50);
        QCOMPARE(stage.api.requests().size(), 2);
        QCOMPARE(footerText(screen), u"已加载全部内容"_s);

        // Pull to refresh starts again from page 0 and replaces the list.
        stage.api.enqueue(FakeReply::json(historyReply({u"2016-01-01 00:00:00"_s}, 0, 1)));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        QTRY_COMPARE(screen->mData().size(), 1);
        QCOMPARE(stage.api.requests().last().params().value(u"pageNo"_s), QJsonValue(0));
        QCOMPARE(footerText(screen), u"已加载全部内容"_s);
    }

    // One particular note with result 1 means an empty history and goes to the footer. A different
    // note is shown as a toast with the footer left blank, while an unreadable body or a 502
    // produces no message in either place.
    void historyFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("no history") << FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", u"无历史故障码"_s}})
                                    << u"您的车无历史故障"_s << QStringList();
        QTest::newRow("server note") << FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", u"车辆不存在"_s}})
                                     << QString() << QStringList{u"车辆不存在"_s};
        QTest::newRow("unreadable") << FakeReply::raw("<html>", "text/html") << QString() << QStringList();
        QTest::newRow("network") << FakeReply::html(502) << QString() << QStringList();
    }
    void historyFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, footer);
        QFETCH(QStringList, toasts);
        Stage stage;
        stage.api.enqueue(reply);
        FaultHistoryListViewController *screen = stage.openHistory();
        // Waiting for the request first matters: before it is sent the loading flag could be false
        // already and the next check would pass too early.
        QVERIFY(stage.api.waitForRequests(1, 5000));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(footerText(screen), footer);
        QCOMPARE(toastTexts(&stage.window), toasts);
        QCOMPARE(screen->tableView()->numberOfSections(), 0);
        QVERIFY(!screen->footer()->activityView()->isAnimating());
    }

    // The first letter picks the family: P, C, B and U have their own icon, and an unlisted letter
    // or an empty code falls back to the common one.
    void historyCell_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("icon");
        QTest::newRow("power") << u"P0100"_s << u"bsk_condition_history_power"_s;
        QTest::newRow("chassis") << u"C1234"_s << u"bsk_condition_history_site"_s;
        QTest::newRow("body") << u"B1"_s << u"bsk_condition_history_body"_s;
        QTest::newRow("signal") << u"U0100"_s << u"bsk_condition_history_signal"_s;
        QTest::newRow("other letter") << u"X1"_s << u"bsk_condition_history_other"_s;
        QTest::newRow("empty") << QString() << u"bsk_condition_history_other"_s;
    }
    void historyCell()
    {
        QFETCH(QString, code);
        QFETCH(QString, icon);
        QCOMPARE(FaultHisListCell::familyIconName(code), icon);
    }

    void historyCellShortTime()
    {
        FaultHisListCell cell(u"Cell"_s);
        // Seven characters hold a month but no day, and then both labels stay empty. Ten
        // characters, a date with no time, are enough to fill both.
        cell.setModel(record(u"2015-03"_s, u"X"_s));
        QCOMPARE(cell.month()->text(), QString());
        QCOMPARE(cell.day()->text(), QString());
        cell.setModel(record(u"2015-03-01"_s));
        QCOMPARE(cell.month()->text(), u"03月"_s);
        QCOMPARE(cell.day()->text(), u"01日"_s);
        // Month and day are drawn whole, left of the date marker.
        for (const Label *label : {cell.month(), cell.day()}) {
            QVERIFY(label->showsWholeText());
            QVERIFY(label->geometry().right() < cell.cellIcon()->x());
        }
        // The box holds the code line and the message, growing a line at a time with it.
        const int oneLine = cell.bgView()->height();
        QFont measure = cell.content()->font(); // the box is measured at 12 pixels
        measure.setPixelSize(12);
        const int lineSpacing = QFontMetrics(measure).lineSpacing();
        // One line of text plus 42 of fixed height: with a line spacing of 14 the box should be
        // 56, give or take 2.
        QVERIFY2(qAbs(oneLine - (lineSpacing + 10 + 18 + 14)) <= 2, qPrintable(QString::number(oneLine)));
        FaultListData longer = record(u"2015-03-01"_s);
        longer.tcMsg = QString(u"空气流量传感器电路故障"_s).repeated(4); // three lines or more at 230 points
        cell.setModel(longer);
        // The message is 4 x 11 = 44 characters; at 19 a line that is three lines, two more than
        // the baseline.
        const int grown = cell.bgView()->height() - oneLine; // two more lines (19 characters a line)
        QVERIFY2(qAbs(grown - 2 * lineSpacing) <= 2, qPrintable(u"%1 %2"_s.arg(grown).arg(lineSpacing)));
        QVERIFY(cell.content()->showsWholeText());
        // Text and box are siblings, so their geometries are in the same coordinates and can be
        // compared directly.
        QCOMPARE(cell.content()->parentWidget(), cell.bgView()->parentWidget());
        QVERIFY(cell.content()->geometry().bottom() <= cell.bgView()->geometry().bottom());
        // The box ends 20 points before the row's right edge in any window width.
        for (int width : {320, 420}) {
            cell.resize(width, cell.height());
            cell.setModel(longer); // laid out for the row it is given
            // right() is one less than x plus width, hence the + 1: at a width of 320 the box's
            // edge lies at 300.
            QCOMPARE(cell.bgView()->geometry().right() + 1, width - 20);
            QCOMPARE(cell.content()->geometry().right() + 1, width - 20);
        }
    }

    // A row stacks the code line, the description and the detail. With the code shown the
    // description starts at 30, without it at 5. For a description 20 high and a detail 15 high
    // the detail starts at 30 + 20 + 5 = 55 and the row is 55 + 15 + 8 = 78 high.
    void faultListRows()
    {
        DetailData bare;
        bare.paramValue = u"P0100"_s;
        bare.penaltyDesc = u"空气流量传感器电路故障"_s;
        // Blank characters alone count as no detail.
        bare.detail = u"  \n"_s;
        DetailData detailed = bare;
        detailed.detail = u"请尽快到4S店检查"_s;

        const auto bareLayout = FaultListViewController::rowLayout(bare, true, 310);
        QCOMPARE(bareLayout.description.y(), 30);
        QVERIFY(bareLayout.detail.isEmpty());
        QCOMPARE(bareLayout.height, bareLayout.description.y() + bareLayout.description.height() + 8);
        const auto noCode = FaultListViewController::rowLayout(bare, false, 310);
        QCOMPARE(noCode.description.y(), 5);
        const auto withDetail = FaultListViewController::rowLayout(detailed, true, 310);
        QCOMPARE(withDetail.detail.y(), withDetail.description.y() + withDetail.description.height() + 5);
        QCOMPARE(withDetail.height, withDetail.detail.y() + withDetail.detail.height() + 8);

        std::unique_ptr<FaultListViewController> empty(FaultListViewController::initWithDataArray({}));
        QVERIFY(!empty->showErrorCode());
        std::unique_ptr<FaultListViewController> two(FaultListViewController::initWithDataArray({bare, detailed}));
        QVERIFY(two->showErrorCode());
        two->view()->resize(320, 568);
        QCOMPARE(two->tableView()->numberOfRowsInSection(0), 2);
    }
};

VELMOR_TEST_MAIN(TestFaultLists)
#include "tst_fault_lists.moc"
