/*
 * Drives the vehicle timeline and the form that adds a record to it, checking the requests they
 * send and the text they show. Tests that need a screen build their own HistoryStage and queue the
 * server's reply before pushing the screen, because the push itself starts the first load. They
 * then wait on the footer text, a toast or the request count. Requests are picked out by command
 * name, since the session sends others of its own. Year grouping, day marks and row layout are
 * tested straight on model objects, without a stage.
 */
#include "HistoryStage.h"

#include "AddVehicleRecordViewController.h"
#include "CustomCell.h"
#include "FakeKeyboard.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "NotificationNames.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"
#include "VehicleHistoryViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::toastTexts;

namespace {

// A null cost leaves the key out of the record, which is how a row without a cost line is made; an
// empty string would still be sent as a cost.
QJsonObject record(const QString &date, const QString &topic = u"换机油"_s, const QString &cost = u"300"_s, int type = 2)
{
    QJsonObject r{{"handleDate", date}, {"topic", topic}, {"content", u"4S店"_s}, {"type", type}};
    if (!cost.isNull())
        r.insert(u"cost"_s, cost);
    return r;
}

// Page numbers count from 0 while `pages` is a total, so page 0 of 2 has a successor and page 1 of
// 2 is the last one.
QJsonObject page(const QJsonArray &records, int pageNo, int pages)
{
    return {{"result", 0}, {"pageNo", pageNo}, {"pages", pages},
            {"detail", QJsonObject{{"vehicleBusinessHisList", records}}}};
}

// The footer wording tells the load states apart (more to come, loading, everything loaded,
// failed), so the tests wait on it to know that a reply has been handled.
QString footerText(VehicleHistoryViewController *screen)
{
    return screen->footer()->statusLabel()->text();
}

// Pulls the content up beyond its end, as a drag leaves it (the first move sets the screen's
// header inset, which brings a resting offset back into range).
void pastTheEnd(TableView *table)
{
    // With content 900 high in a table 500 high, the offset becomes 410, ten beyond the end at
    // 400. Both heights are read again on the second pass.
    for (int i = 0; i < 2; ++i)
        table->setContentOffset(QPointF(0, table->contentSize().height() - table->height() + 10));
}

// Builds a row's model without going through JSON. A null cost stands for a record that has none.
VehicleHistory model(const QString &date, const QString &cost, const QString &content = u"备注"_s)
{
    VehicleHistory h;
    h.handleDate = date;
    h.topic = u"主题"_s;
    h.cost = cost;
    h.content = content;
    return h;
}

} // namespace

class TestHistoryTimeline : public QObject
{
    Q_OBJECT
private slots:
    // Both helpers look at neighbouring records, so the order of the input decides the result.
    void yearRunsAndDayMarks()
    {
        QList<VehicleHistory> records = {model(u"2015-03-01 08:00"_s, {}), model(u"2015-02-01"_s, {}),
                                         model(u"2014-12-31"_s, {}), model(u"2015-01-01"_s, {})};
        // A new run starts where the year differs from the record before: 2015, 2015, 2014, 2015
        // gives runs of 2, 1 and 1. The last record does not join the first run although the year
        // is the same. Dates with and without a time are mixed on purpose.
        const auto runs = VehicleHistoryViewController::reSortArray(records);
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0].size(), 2);
        QCOMPARE(runs[2].first().handleDate, u"2015-01-01"_s);

        QList<VehicleHistory> day = {model(u"2015-03-01 08:00"_s, {}), model(u"2015-03-01 09:00"_s, {}),
                                     model(u"2015-03-01 10:00"_s, {}), model(u"2015-03-02 10:00"_s, {})};
        // Marks the list in place: the first record of a day keeps its icon and the ones following
        // on the same day hide theirs. The time of day plays no part, so 08:00, 09:00 and 10:00
        // count as one day.
        VehicleHistoryViewController::markDays(day);
        QList<bool> hidden;
        for (const VehicleHistory &h : day)
            hidden << h.hiddenIcon;
        QCOMPARE(hidden, QList<bool>({false, true, true, false}));
    }

    // The cells here are not put on screen, so the checks use isHidden(), which reports an
    // explicit hide; isVisible() would be false for every label.
    void cellLayout()
    {
        CustomCell withCost(u"Cell"_s);
        withCost.resize(320, 200);
        withCost.setModel(model(u"2015-03-07 08:00"_s, u"120"_s));
        QCOMPARE(withCost.date()->text(), u"03月"_s);
        QCOMPARE(withCost.day()->text(), u"07日"_s);
        QCOMPARE(withCost.topic()->text(), u"主题:主题"_s);
        QCOMPARE(withCost.costLabel()->text(), u"费用: 120元"_s);
        QVERIFY(!withCost.costLabel()->isHidden());
        // QRect::bottom() is y + height - 1, so adding 2 leaves one free pixel row: a label at y
        // 40 and 20 high ends at 59, and the content starts at 61.
        QCOMPARE(withCost.content()->geometry().y(), withCost.costLabel()->geometry().bottom() + 2);

        CustomCell without(u"Cell"_s);
        // Two independent conditions in one model: the null cost hides the cost label, and
        // hiddenIcon hides the icon, the date and the line.
        VehicleHistory plain = model(u"2015-03-07 08:00"_s, QString());
        plain.hiddenIcon = true;
        without.setModel(plain);
        QVERIFY(without.costLabel()->isHidden());
        // With the cost label hidden the content moves up to sit below the topic, so no gap is
        // left where the cost would be.
        QCOMPARE(without.content()->geometry().y(), without.topic()->geometry().bottom() + 2);
        QVERIFY(without.cellIcon()->isHidden() && without.date()->isHidden() && without.lineView()->isHidden());
        // The height is worked out from the model alone, without a cell, and has to agree with the
        // layout above: a row without a cost is lower.
        QVERIFY(CustomCell::getViewHeight(plain) < CustomCell::getViewHeight(model(u"2015"_s, u"120"_s)));

        // a long remark grows the row by its measured lines
        const VehicleHistory longRemark = model(u"2015"_s, QString(), QString(200, u'长'));
        QVERIFY(CustomCell::getViewHeight(longRemark) > CustomCell::getViewHeight(plain) + 50);
        // Type 4 is also what the record form sends for its fourth category, see recordForm().
        QCOMPARE(CustomCell::iconNameForType(4), u"bsk_vehicles_history_icon_annual_review"_s);
        QCOMPARE(CustomCell::iconNameForType(11), u"account_class_refuel"_s);
        // Type 0 gets the icon for other entries.
        QCOMPARE(CustomCell::iconNameForType(0), u"account_class_other"_s);
    }

    // Follows one timeline from its first page to its last, then checks that a further pull asks
    // for nothing.
    void pagingAndSections()
    {
        HistoryStage stage;
        // Three records of one day in 2015, one of 2014 and one more of 2015 make three sections.
        // The second record has no cost and shares its day with the first, so its row lacks both
        // the cost line and the day marks.
        stage.api.enqueue(FakeReply::json(page({record(u"2015-05-01 08:00"_s), record(u"2015-05-01 09:00"_s, u"洗车"_s, QString()),
                                                record(u"2015-05-01 10:00"_s), record(u"2014-04-01"_s),
                                                record(u"2015-01-01"_s)}, 0, 2)));
        auto *screen = stage.push<VehicleHistoryViewController>(u"VehicleHistoryViewController"_s);
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"随车记账"_s);
        QTRY_COMPARE(footerText(screen), u"上拉加载更多内容"_s);
        QStringList asked;
        for (const RecordedRequest &r : stage.api.requestsForCmd(u"vehicleBusinessHisList"_s))
            asked << r.cmd() + u":"_s + r.params().value(u"pageNo"_s).toString();
        // Compares the whole list of page numbers, so a second load of page 0 would fail here, and
        // the message prints what was asked.
        QVERIFY2(asked == QStringList{u"vehicleBusinessHisList:0"_s}, qPrintable(asked.join(u' ')));
        // The paging numbers travel as strings, so a JSON number 0 would not compare equal.
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s)[0].params(), (QJsonObject{{"objId", "V1"}, {"pageNo", "0"}, {"onePageNum", "10"}}));

        TableView *table = screen->tableView();
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(screen->tableViewTitleForHeaderInSection(table, 1), u"2014"_s);
        // The cast gives null when there is no cell or it is of another class, which is why the
        // checks below test the pointer before using it.
        auto cell = [&](int row) { return qobject_cast<CustomCell *>(table->cellForRowAtIndexPath(IndexPath(0, row))); };
        QVERIFY(cell(0) && !cell(0)->cellIcon()->isHidden() && !cell(0)->date()->isHidden());
        QVERIFY(cell(1) && cell(1)->cellIcon()->isHidden() && cell(1)->day()->isHidden() && cell(1)->lineView()->isHidden());
        QVERIFY(cell(1)->costLabel()->isHidden());
        QVERIFY(screen->tableViewHeightForRowAtIndexPath(table, IndexPath(0, 1))
                < screen->tableViewHeightForRowAtIndexPath(table, IndexPath(0, 0)));

        // the next page, then the end (the session's own requests aside)
        stage.api.clearRequests();
        // Queued before the drag, as the request goes out as soon as the drag ends.
        stage.api.enqueue(FakeReply::json(page({record(u"2013-01-01"_s)}, 1, 2)));
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        // Compared without waiting: the loading text has to be set within the call, before the
        // reply can be handled.
        QCOMPARE(footerText(screen), u"载入中..."_s);
        QTRY_COMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).size(), 1);
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s)[0].params().value(u"pageNo"_s), QJsonValue(u"1"_s));
        QTRY_COMPARE(footerText(screen), u"已加载全部内容"_s);
        // The new page is appended: 5 + 1 records, and its 2013 record opens a fourth section
        // after the three there were.
        QCOMPARE(screen->mData().size(), 6);
        QCOMPARE(screen->resultData().size(), 4);
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        // That no request follows cannot be waited for as an event, so a short fixed time is given
        // before counting.
        QTest::qWait(50);
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).size(), 1);
        QCOMPARE(footerText(screen), u"已加载全部内容"_s);

        // scrolling keeps the section headers from sticking
        table->setContentOffset(QPointF(0, 12));
        screen->scrollViewDidScroll(table);
        // The top inset follows the offset with the opposite sign, so 12 gives -12, but stops at
        // -20: an offset of 60 gives -20, not -60.
        QCOMPARE(table->contentInset().top, -12.0);
        table->setContentOffset(QPointF(0, 60));
        screen->scrollViewDidScroll(table);
        QCOMPARE(table->contentInset().top, -20.0);
    }

    // A later page that comes back empty (records removed meanwhile) leaves the timeline shown.
    void emptyLaterPageKeepsTheTimeline()
    {
        HistoryStage stage;
        // Three records of 2015 and two of 2014: two sections, which must still be there after the
        // empty page.
        stage.api.enqueue(FakeReply::json(page({record(u"2015-05-01"_s), record(u"2015-04-01"_s), record(u"2015-03-01"_s),
                                                record(u"2014-04-01"_s), record(u"2014-03-01"_s)}, 0, 2)));
        auto *screen = stage.push<VehicleHistoryViewController>(u"VehicleHistoryViewController"_s);
        QVERIFY(screen);
        QTRY_COMPARE(footerText(screen), u"上拉加载更多内容"_s);
        TableView *table = screen->tableView();
        QCOMPARE(table->numberOfSections(), 2);

        stage.api.clearRequests();
        stage.api.enqueue(FakeReply::json(page({}, 1, 2)));
        pastTheEnd(table);
        screen->scrollViewDidEndDragging(table, false);
        QTRY_COMPARE(footerText(screen), u"已加载全部内容"_s);
        // Shows that page 1 really was asked for, so the footer text is the outcome of the empty
        // reply.
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).last().params().value(u"pageNo"_s), QJsonValue(u"1"_s));
        QCOMPARE(table->numberOfSections(), 2);
        QCOMPARE(screen->mData().size(), 5);
        // This toast belongs to an empty first page, as the next test shows.
        QVERIFY(!toastTexts(&stage.window).contains(u"无随车记账信息"_s));
    }

    void emptyFailedAndBlankVehicle()
    {
        HistoryStage stage;
        // An empty first page with a page total of 0: there is no history at all.
        stage.api.enqueue(FakeReply::json(page({}, 0, 0)));
        auto *screen = stage.push<VehicleHistoryViewController>(u"VehicleHistoryViewController"_s);
        QTRY_COMPARE(toastTexts(&stage.window), QStringList{u"无随车记账信息"_s});
        QCOMPARE(screen->tableView()->numberOfSections(), 0);

        // a refusal of the first page shows its note; a lost reply the retry text
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 2450}, {"resultNote", "无权限"}}));
        // Calls the pull-to-refresh handler directly; it asks for the first page again and takes
        // the next queued reply.
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        QTRY_COMPARE(footerText(screen), u"无权限"_s);
        stage.api.enqueue(FakeReply::html(500));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        QTRY_COMPARE(footerText(screen), u"加载失败，请重试"_s);
        // The loading state has to end after a failure as well as after a success.
        QVERIFY(!screen->isLoading());

        // a vehicle without id sends nothing and leaves the loading state
        stage.api.clearRequests();
        // Two spaces count as no id, so testing for an empty string alone would not be enough.
        stage.user->curSelectedVechile()->objId = u"  "_s;
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        // Nothing is sent, so no reply could end the loading state later; it has to be off when
        // the call returns.
        QVERIFY(!screen->isLoading());
        QTest::qWait(50);
        QVERIFY(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).isEmpty());
    }

    void anotherVehicleAndSavedEntry()
    {
        HistoryStage stage;
        // A default reply instead of a queue, because this test causes three loads with the same
        // answer.
        stage.api.setDefaultReply(FakeReply::json(page({record(u"2015-05-01"_s)}, 0, 1)));
        auto *screen = stage.push<VehicleHistoryViewController>(u"VehicleHistoryViewController"_s);
        QTRY_COMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).size(), 1);
        // The first load must have ended before the vehicle changes, so that the second request
        // comes from the change alone.
        QTRY_VERIFY(!screen->isLoading());

        auto other = std::make_shared<Vehicle>();
        other->objId = u"V2"_s;
        // The notification carries the shared pointer itself. The comparison further down is
        // between pointers, so the session must hold this very object and not a copy.
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        QTRY_COMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).size(), 2);
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s)[1].params().value(u"objId"_s), QJsonValue(u"V2"_s));
        QCOMPARE(stage.user->curSelectedVechile(), other);
        QTRY_VERIFY(!screen->isLoading());

        // a saved entry reloads when the timeline shows again
        NotificationCenter::defaultCenter().post(NotificationName::select_add_history);
        // The notification just sets a flag. The third request follows once the form is popped and
        // the timeline appears again, and it starts over at page 0.
        QVERIFY(screen->isAddHis());
        screen->addRecord();
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"AddHistoryViewController"_s));
        stage.nav->popViewController(false);
        QTRY_COMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s).size(), 3);
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBusinessHisList"_s)[2].params().value(u"pageNo"_s), QJsonValue(u"0"_s));
    }

    void recordForm()
    {
        // Declared before the stage, so it is destroyed after it and outlives the form.
        FakeKeyboard keyboard;
        HistoryStage stage;
        auto *form = stage.push<AddVehicleRecordViewController>(u"AddVehicleRecordViewController"_s);
        QVERIFY(form);
        QCOMPARE(form->title(), u"---"_s);
        // nothing chosen
        form->save();
        QTRY_COMPARE(stage.api.requestsForCmd(u"addVehicleBusinessHis"_s).size(), 1);
        QCOMPARE(stage.api.requestsForCmd(u"addVehicleBusinessHis"_s)[0].cmd(), u"addVehicleBusinessHis"_s);
        // The form sends the vehicle's record id (R1), whereas the timeline asks with its objId
        // (V1). Fields not filled in go out as empty strings, but type and topic are missing
        // altogether while nothing is chosen.
        QCOMPARE(stage.api.requestsForCmd(u"addVehicleBusinessHis"_s)[0].params(),
                 (QJsonObject{{"objId", "R1"}, {"handleDate", ""}, {"content", ""}, {"storeId", "A1"},
                              {"longitude", ""}, {"latitude", ""}, {"address", ""}}));
        // value(0) gives an empty string while no toast is there yet, so the check can be
        // repeated; at(0) would be out of range.
        QTRY_COMPARE(toastTexts(&stage.window).value(0), u"保存成功"_s);

        // a date in the afternoon, the fourth type, a title kept through a cleared field
        form->TimeWasSelected(QDateTime(QDate(2024, 5, 1), QTime(15, 30)));
        // The refused choice leaves the earlier one in place: the request below still carries
        // 15:30.
        form->TimeWasSelected(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); // later than now: refused
        QVERIFY(toastTexts(&stage.window).contains(u"设置的时间不能大于当前时间"_s));
        // The index counts from 0 and the type sent from 1, so index 3 goes out as "4".
        form->catagorySelected(3);
        QCOMPARE(form->catagoryLabel()->text(), u"车辆年审"_s);
        TextField *title = form->topicField();
        title->setText(u"年检"_s);
        form->textFieldDidEndEditing(title);
        // Ending the edit with an empty field shows the placeholder label again but does not erase
        // the stored title, which is still sent below.
        title->setText(QString());
        form->textFieldDidEndEditing(title);
        QVERIFY(form->topicLable()->isVisibleTo(title));
        form->complaintDesc()->setText(QString(130, u'a'));
        form->textViewDidChange(form->complaintDesc());
        // 130 characters are cut to the limit of 120 in the field itself, so the text shown and
        // the text sent agree.
        QCOMPARE(form->complaintDesc()->text().size(), 120);
        QVERIFY(toastTexts(&stage.window).contains(u"字符个数不能大于120"_s));
        form->save();
        QTRY_COMPARE(stage.api.requestsForCmd(u"addVehicleBusinessHis"_s).size(), 2);
        const QJsonObject params = stage.api.requestsForCmd(u"addVehicleBusinessHis"_s)[1].params();
        QCOMPARE(params.value(u"handleDate"_s), QJsonValue(u"2024-05-01 15:30"_s));
        QCOMPARE(params.value(u"type"_s), QJsonValue(u"4"_s));
        QCOMPARE(params.value(u"topic"_s), QJsonValue(u"年检"_s));
        QCOMPARE(params.value(u"content"_s).toString().size(), 120);

        // without a record id nothing is sent
        stage.user->curSelectedVechile()->objectId.clear();
        // Clears objectId, not objId: this is the id the form needs. The toast is there when
        // save() returns, since no reply is involved.
        form->save();
        QVERIFY(toastTexts(&stage.window).contains(u"请选择车辆"_s));
        QTest::qWait(50);
        QCOMPARE(stage.api.requestsForCmd(u"addVehicleBusinessHis"_s).size(), 2);

        // Editing the content scrolls the form to show it above the keyboard; the view stays.
        const QPoint viewPlace = form->view()->pos();
        TextView *content = form->complaintDesc();
        content->setFocus();
        QTRY_VERIFY(content->hasFocus());
        keyboard.show();
        QCOMPARE(form->view()->pos(), viewPlace);
        // Maps the field's lower edge to window coordinates, where it must not lie below the top
        // of the keyboard.
        QVERIFY(content->mapTo(&stage.window, QPoint(0, content->height())).y() <= keyboard.endFrame().top());
        keyboard.hide();
        // Hiding the keyboard has to give back the room added at the bottom of the scroll view.
        QCOMPARE(form->scrollView()->contentInset().bottom, 0.0);
    }
};

// The test class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it.
VELMOR_TEST_MAIN(TestHistoryTimeline)
#include "tst_history_timeline.moc"
