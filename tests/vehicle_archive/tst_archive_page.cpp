/*
 * Tests a vehicle archive screen with three sections, and the forms that edit them, against canned
 * JSON replies. PageStage builds the whole screen on a navigation stack, with its replies
 * registered before the screen is created; the other tests show one section or form alone and hand
 * it the fixture's record directly. Input arrives as key and mouse clicks, picker choices or
 * direct calls of the handlers. Results are read from the widgets, the edited record, the
 * navigation stack and the parameters of the requests sent. A stage is local to its test, so
 * requests and toasts are counted from zero there.
 */
#include "ArchiveCodes.h"
#include "ArchiveStage.h"
#include "Label.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TestMain.h"
#include "VehicleArchivesViewController.h"
#include "VehicleBaseArchivesEditViewController.h"
#include "VehicleBaseArchivesViewController.h"
#include "VehicleInsureArchivesEditViewController.h"
#include "VehicleInsureArchivesViewController.h"
#include "VehicleSalesArchivesEditViewController.h"
#include "VehicleSalesArchivesViewController.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using ArchiveTest::fixture;
using ArchiveTest::withSection;
using SalesForm = VehicleSalesArchivesEditViewController;
using InsureForm = VehicleInsureArchivesEditViewController;

namespace {

// The page lies on a blank root controller, so top() is the page itself until btnAction pushes a
// form, and is the page again once that form has popped.
struct PageStage : ArchiveTest::Stage
{
    VehicleArchivesViewController *page = nullptr;

    // selectIndex is 0 for basic, 1 for sales and 2 for insurance. insurerDelay holds back the
    // insurer list alone, which leaves a time in which the archive is in and the insurers are not.
    explicit PageStage(int selectIndex = 0, int insurerDelay = 0)
    {
        // Both replies are registered by command before the page exists, so a request sent while
        // it is being shown already finds its answer. The same replies also serve the reloads
        // after a save or a vehicle change.
        api.replyForCmd(u"vehicleProperty"_s, FakeReply::json(fixture(u"vehicleProperty.json"_s)));
        api.replyForCmd(u"insuranceCorpList"_s,
                        FakeReply::json(fixture(u"insuranceCorpList.json"_s)).delayed(insurerDelay));
        page = qobject_cast<VehicleArchivesViewController *>(ScreenRegistry::create(
            u"VehicleArchivesViewController"_s,
            {{u"selectIndex"_s, selectIndex}, {u"vehicle"_s, QVariant::fromValue(v2)}}));
        // The root has to be shown first, because the push needs the navigation controller in nav.
        show(new BaseViewController);
        nav->pushViewController(page, false);
    }
    int count(const QString &cmd) const { return int(api.requestsForCmd(cmd).size()); }
    // Runs the event loop until the first archive reply is in. It returns false after 3 seconds,
    // so callers wrap it in QVERIFY to stop there instead of checking a page without data.
    bool archived() { return QTest::qWaitFor([this] { return page->hasArchive(); }, 3000); }
    ViewController *top() const { return nav->topViewController(); }
};

// The navigation stack is built on the first call only; a second form pushed in the same test
// lands on top of what is already there. The form is returned so that creating and pushing it fit
// in one expression.
template <typename Form>
Form *pushed(ArchiveTest::Stage &stage, Form *form)
{
    if (!stage.nav)
        stage.show(new BaseViewController);
    stage.nav->pushViewController(form, false);
    return form;
}

// Gives the parameters of the latest request for cmd. With no request the result is an empty
// object, the same as for a request without parameters, so a test that expects empty parameters
// must also check the number of requests.
QJsonObject sentParams(ArchiveTest::Stage &stage, const QString &cmd)
{
    const auto sent = stage.sent(cmd);
    return sent.isEmpty() ? QJsonObject() : sent.last().params();
}

// The fixture's reply with `key` of `section` set to `value`.
QJsonObject replyWith(const QString &section, const QString &key, const QJsonValue &value)
{
    // The section is copied out, changed and put back into a second copy of the fixture, so its
    // other keys, the unknown ones included, stay as they were.
    QJsonObject record = ArchiveCodes::section(fixture(u"vehicleProperty.json"_s), section);
    record.insert(key, value);
    return withSection(fixture(u"vehicleProperty.json"_s), section, record);
}

} // namespace

class TestArchivePage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, when the stage local to that
    // test has already gone out of scope.
    void cleanup() { VelmorTest::flushDeletes(); }

    // Opened on index 2: the insurance page and title; the insurer shows "未设置" until its list
    // arrives; the edit button follows the first reply and opens the insurance form.
    void opensOnAskedSection()
    {
        // With the insurer list held back by 300, row 0 of the insurance section can be checked
        // twice without a name: before any reply, and after the archive has arrived.
        PageStage stage(2, 300);
        VehicleArchivesViewController *page = stage.page;
        QCOMPARE(page->title(), u"档案"_s);
        QCOMPARE(page->segmentControl()->selectedSegmentIndex(), 2);
        QCOMPARE(page->segmentControl()->titleForSegmentAtIndex(2), u" 保险信息"_s);
        // The scroll runs on the stage's own clock, so moving that clock on by the length of the
        // animation finishes it without a real wait. Index 2 then rests at two page widths.
        stage.clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(page->plotContainer()->contentOffset().x(), 2.0 * page->plotContainer()->width());
        // Checked before archived(), whose wait is what lets the first reply in.
        QVERIFY(!page->editButton());
        QCOMPARE(page->insure()->valueForRow(0), u"未设置"_s);
        QCOMPARE(sentParams(stage, u"vehicleProperty"_s), (QJsonObject{{u"objId"_s, u"V2"_s}}));
        QVERIFY(stage.archived());
        QVERIFY(page->editButton());
        QCOMPARE(page->editButton()->titleForState(Button::Normal), u"  编辑  "_s);
        QCOMPARE(page->base()->valueForRow(6), u"1.6L"_s);
        QCOMPARE(page->insure()->valueForRow(0), u"未设置"_s);
        // The macro polls until the delayed list is in; only then can the insurer code stored in
        // the archive be shown as a name.
        QTRY_COMPARE(page->insure()->valueForRow(0), u"平安保险"_s);
        page->btnAction();
        QVERIFY(qobject_cast<InsureForm *>(stage.top()));
        QVERIFY(!page->view()->grab().isNull());
    }

    // A swipe moves the thumb and the edit button follows the page shown; resting on the page
    // already shown changes nothing.
    void swipeMovesThumb()
    {
        PageStage stage;
        VehicleArchivesViewController *page = stage.page;
        QCOMPARE(page->segmentControl()->selectedSegmentIndex(), 0);
        QVERIFY(stage.archived());
        ScrollView *pager = page->plotContainer();
        // The spy is attached after the page has opened, so the selection made at opening is not
        // counted.
        QSignalSpy changes(page->segmentControl(), &SegmentedControl::valueChanged);
        page->scrollViewDidEndDecelerating(pager);
        QCOMPARE(changes.size(), 0);
        // A swipe is imitated in two steps: the offset is set first, then the handler for the end
        // of the deceleration is called, which takes the page from that offset. One width gives
        // index 1. The offset must still be exactly one width afterwards, so moving the thumb does
        // not scroll the pager away again.
        pager->setContentOffset(QPointF(pager->width(), 0));
        page->scrollViewDidEndDecelerating(pager);
        QCOMPARE(page->segmentControl()->selectedSegmentIndex(), 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(pager->contentOffset().x(), qreal(pager->width()));
        page->btnAction();
        QVERIFY(qobject_cast<SalesForm *>(stage.top()));
        // The sales form is taken off so that the next btnAction starts from the page, and the
        // cast further down sees the form that call pushed.
        stage.nav->popViewController(false);
        // The opposite direction: tapping a segment scrolls the pager, and the clock must run
        // through the animation before the offset is 0.
        page->segmentControl()->tapSegment(0);
        stage.clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(pager->contentOffset().x(), 0.0);
        page->btnAction();
        QVERIFY(qobject_cast<VehicleBaseArchivesEditViewController *>(stage.top()));
    }

    // A save in any form reloads the archive once and never the insurer list.
    void saveReloadsArchiveOnce_data()
    {
        // The number goes to PageStage as selectIndex, and so decides which of the three forms
        // btnAction opens.
        QTest::addColumn<int>("section");
        QTest::newRow("basic") << 0;
        QTest::newRow("sales") << 1;
        QTest::newRow("insurance") << 2;
    }
    void saveReloadsArchiveOnce()
    {
        QFETCH(int, section);
        PageStage stage(section);
        QVERIFY(stage.archived());
        // Both opening replies are in before the form opens, so a request counted after this point
        // is a consequence of the save.
        QTRY_COMPARE(stage.page->insuranceCorpList().size(), 4);
        stage.page->btnAction();
        // The cast to the base class of the forms lets one body serve all three rows. The form is
        // saved unchanged, so the fixture's record has to pass the checks of each form.
        auto *form = qobject_cast<ArchiveEditViewController *>(stage.top());
        QVERIFY(form);
        form->modifySataticProperty();
        QTRY_COMPARE(stage.count(u"vehicleProperty"_s), 2);
        QTRY_VERIFY(stage.top() == stage.page);
        // The count reaches 2 with the first reload, so a second one would go unnoticed if the
        // test ended there. The extra 100 ms give it time to show.
        QTest::qWait(100);
        QCOMPARE(stage.count(u"vehicleProperty"_s), 2);
        QCOMPARE(stage.count(u"insuranceCorpList"_s), 1);
    }

    // Unlike a save, the vehicle_choiced notification makes the page ask for the insurer list
    // again as well as the archive. V1 is posted, yet the request still names V2, the vehicle the
    // page was opened with. Created without arguments, the page starts at index 0 and sends one
    // archive request with no parameters.
    void vehicleChoicedAndPlainInit()
    {
        {
            // The inner block ends the first stage before the second one is built.
            PageStage stage(1);
            QVERIFY(stage.archived());
            NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(stage.v1));
            QTRY_COMPARE(stage.count(u"vehicleProperty"_s), 2);
            QTRY_COMPARE(stage.count(u"insuranceCorpList"_s), 2);
            QCOMPARE(sentParams(stage, u"vehicleProperty"_s), (QJsonObject{{u"objId"_s, u"V2"_s}}));
        }
        ArchiveTest::Stage stage;
        auto *page = qobject_cast<VehicleArchivesViewController *>(ScreenRegistry::create(u"VehicleArchivesViewController"_s));
        QVERIFY(page);
        pushed(stage, page);
        QCOMPARE(page->segmentControl()->selectedSegmentIndex(), 0);
        QCOMPARE(stage.sent(u"vehicleProperty"_s).size(), 1);
        QCOMPARE(sentParams(stage, u"vehicleProperty"_s), QJsonObject());
    }

    // The sales section: the loan code without name shows as the code, the telephones dial.
    void salesSection()
    {
        ArchiveTest::Stage stage;
        auto *section = new VehicleSalesArchivesViewController;
        stage.show(section);
        section->setPropertyDict(fixture(u"vehicleProperty.json"_s));
        // Row 6 is the loan. The fixture holds code "7", which has no name and is shown raw, while
        // "0" below is shown by its name.
        QCOMPARE(section->valueForRow(6), u"7"_s);
        QCOMPARE(section->valueForRow(3), u"未设置"_s);
        section->setPropertyDict(replyWith(u"salesProperty"_s, u"payByLoan"_s, u"0"_s));
        QCOMPARE(section->valueForRow(6), u"否"_s);
        // The reload comes before the labels are looked up, so that they belong to cells built
        // from the record just set.
        section->tableView()->reloadData();
        auto *phone = section->tableView()->cellForRowAtIndexPath(IndexPath(0, 1))->contentView()->findChild<Label *>(u"111"_s);
        QTest::mouseClick(phone, Qt::LeftButton);
        // Row 3 has no telephone in the fixture. Its label is blue all the same, but clicking it
        // must open nothing: the one entry counted below comes from row 1.
        auto *unset = section->tableView()->cellForRowAtIndexPath(IndexPath(0, 3))->contentView()->findChild<Label *>(u"111"_s);
        QCOMPARE(unset->textColor(), QColor(Qt::blue));
        QTest::mouseClick(unset, Qt::LeftButton);
        QCOMPARE(stage.handoff.opened.size(), 1);
        QCOMPARE(stage.handoff.opened.first().link, u"telprompt://0755-88886666"_s);
    }

    // Each row puts value into the field for key and saves. An empty toast means that the save
    // must go through. The telephone is tried on both sides of its limit: 20 characters are sent,
    // 21 are refused.
    void salesChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no company") << u"salerVendor"_s << QString() << u"请输入车辆销售公司"_s;
        QTest::newRow("staff phone of 21") << u"salerStaffPhone"_s << QString(21, u'1') << u"请输入正确销售员电话"_s;
        QTest::newRow("staff phone of 20") << u"salerStaffPhone"_s << QString(20, u'1') << QString();
        QTest::newRow("no contract") << u"saleContractNo"_s << QString() << u"请输入合同单号码"_s;
    }
    void salesChecks()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, toast);
        ArchiveTest::Stage stage;
        SalesForm *form =
            pushed(stage, SalesForm::initVehicleStaticPropertyEditViewControllerWithDict(fixture(u"vehicleProperty.json"_s)));
        QCOMPARE(form->title(), u"修改销售信息"_s);
        // The row is found by its key in the table the read-only section uses, and its index added
        // to kFirstTag gives the field's tag, so both screens must keep the same row order. The
        // loop ends on a match only, hence a key in the data must be one of salesRows.
        const auto &rows = VehicleSalesArchivesViewController::salesRows();
        int row = 0;
        while (rows.at(row).second != key)
            ++row;
        TextField *field = form->rowField(ArchiveEditViewController::kFirstTag + row);
        field->setText(value);
        // Setting the text does not start an editing session, so its end is reported to the form
        // by hand.
        form->textFieldDidEndEditing(field);
        form->modifySataticProperty();
        if (toast.isEmpty()) {
            QCOMPARE(stage.sent(u"modSalesProperty"_s).size(), 1);
        } else {
            // The whole list is compared, so a refused save shows exactly one toast. The wait
            // gives a request that should not exist time to appear before its absence is checked.
            QCOMPARE(stage.toasts(), QStringList{toast});
            QTest::qWait(50);
            QVERIFY(stage.api.requestsForCmd(u"modSalesProperty"_s).isEmpty());
        }
    }

    // Every row of the sales and insurance forms has its placeholder, filled or not, so a field
    // whose text is cleared shows it.
    void filledRowsKeepTheirPlaceholders()
    {
        ArchiveTest::Stage stage;
        const QJsonObject reply = fixture(u"vehicleProperty.json"_s);
        SalesForm *sales = pushed(stage, SalesForm::initVehicleStaticPropertyEditViewControllerWithDict(reply));
        const QStringList salesHints{u"请输入销售公司"_s, u"请输入公司电话"_s, u"请输入销售员"_s, u"请输入电话"_s,
                                     u"请选择购买时间"_s, u"请输入合同单"_s, u"请选择是否贷款"_s};
        // This field is filled from the fixture, so its placeholder is first checked while hidden
        // behind text and again once the text is cleared.
        TextField *vendor = sales->rowField(SalesForm::kFirstTag);
        QVERIFY(!vendor->text().isEmpty());
        // Tags run on from kFirstTag in the order of the hints: the loan, seventh in the list, has
        // kFirstTag + 6.
        for (int row = 0; row < salesHints.size(); ++row)
            QCOMPARE(sales->rowField(SalesForm::kFirstTag + row)->placeholder(), salesHints.at(row));
        vendor->setText(QString());
        QCOMPARE(vendor->placeholder(), u"请输入销售公司"_s);

        const QJsonArray corps =
            fixture(u"insuranceCorpList.json"_s).value(u"detail"_s).toObject().value(u"corpList"_s).toArray();
        InsureForm *insure = pushed(stage, InsureForm::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(reply, corps));
        const QStringList insureHints{u"请选择投保公司"_s, u"请输入客户电话"_s, u"请输入保单号码"_s,
                                      u"请选择生效日期"_s, u"请选择到期日期"_s, u"请输入姓名"_s,
                                      u"请输入电话"_s, u"请输入保单详细"_s, u"请输入保单其他"_s};
        QVERIFY(!insure->rowField(InsureForm::kFirstTag)->text().isEmpty());
        for (int row = 0; row < insureHints.size(); ++row)
            QCOMPARE(insure->rowField(InsureForm::kFirstTag + row)->placeholder(), insureHints.at(row));
    }

    // The whole record goes back with its unknown key and the code named "否"; a loan name the
    // table does not know removes the code.
    void salesSaveSendsRecord()
    {
        ArchiveTest::Stage stage;
        // The observer only serves as the identity for the registration. The handler keeps the
        // object of each notification, and the check further down expects a single, invalid one:
        // the notification carries no data.
        QObject observer;
        QVariantList archives;
        NotificationCenter::defaultCenter().addObserver(
            &observer, NotificationName::refresh_archive, [&](const Notification &n) { archives << n.object; });
        SalesForm *form =
            pushed(stage, SalesForm::initVehicleStaticPropertyEditViewControllerWithDict(fixture(u"vehicleProperty.json"_s)));
        QCOMPARE(form->rowField(SalesForm::kLoanTag)->text(), u"7"_s);
        // The loan field refuses the keyboard focus and opens a picker instead, so false is the
        // expected answer here.
        QVERIFY(!form->rowField(SalesForm::kLoanTag)->becomeFirstResponder());
        auto *loan = qobject_cast<ActionSheetStringPicker *>(form->currentPicker());
        QVERIFY(loan);
        QCOMPARE(loan->rows(), (QStringList{u"是"_s, u"否"_s}));
        // The stored "7" matches neither name, so the picker starts at its first row.
        QCOMPARE(loan->initialRow(), 0);
        ArchiveTest::Stage::choose(loan, 1);
        form->modifySataticProperty();
        const QJsonObject sales = sentParams(stage, u"modSalesProperty"_s).value(u"salesProperty"_s).toObject();
        QCOMPARE(sales.value(u"payByLoan"_s).toString(), u"0"_s);
        QCOMPARE(sales.value(u"salesExtra"_s).toObject().value(u"kept"_s).toBool(), true);
        QCOMPARE(sales.value(u"saleContractNo"_s).toString(), u"HT-2016-001"_s);
        // The notification is waited for, and so is the pop that leaves just the blank root on the
        // stack.
        QTRY_COMPARE(archives.size(), 1);
        QVERIFY(!archives.first().isValid());
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);

        SalesForm *again =
            pushed(stage, SalesForm::initVehicleStaticPropertyEditViewControllerWithDict(fixture(u"vehicleProperty.json"_s)));
        // The picker is opened by hand with a name its usual two rows do not offer. The key must
        // leave the record altogether; if it stayed, the old "7" would be sent under a name the
        // user did not choose.
        again->showPickerwitharrayWith({u"不知道"_s}, again->rowField(SalesForm::kLoanTag));
        ArchiveTest::Stage::choose(again->currentPicker(), 0);
        QVERIFY(!again->editDict().contains(u"payByLoan"_s));
    }

    // A reply without a sales record: the form starts empty; a company and a contract number
    // typed, the last still being edited, are what the save sends.
    void typedSalesCountAtSave()
    {
        ArchiveTest::Stage stage;
        QJsonObject reply = fixture(u"vehicleProperty.json"_s);
        // QJsonObject is a value type, so detail is a copy. Removing the section has no effect on
        // the reply until detail is inserted again.
        QJsonObject detail = reply.value(u"detail"_s).toObject();
        detail.remove(u"salesProperty"_s);
        reply.insert(u"detail"_s, detail);
        SalesForm *form = pushed(stage, SalesForm::initVehicleStaticPropertyEditViewControllerWithDict(reply));
        TextField *vendor = form->rowField(SalesForm::kVendorTag);
        TextField *contract = form->rowField(SalesForm::kContractTag);
        QVERIFY(vendor->text().isEmpty() && contract->text().isEmpty());
        QVERIFY(vendor->becomeFirstResponder());
        QTest::keyClicks(vendor, u"Dealer"_s);
        // Moving the focus ends the editing of the company field, while the contract field keeps
        // the focus up to the save. The two values thus reach the record by different ways.
        QVERIFY(contract->becomeFirstResponder());
        QTest::keyClicks(contract, u"HT-9"_s);
        QVERIFY(contract->hasFocus());
        form->modifySataticProperty();
        // The whole object is compared, so rows never touched must not appear in it as empty
        // strings.
        QCOMPARE(sentParams(stage, u"modSalesProperty"_s).value(u"salesProperty"_s).toObject(),
                 (QJsonObject{{u"salerVendor"_s, u"Dealer"_s}, {u"saleContractNo"_s, u"HT-9"_s}}));
    }

    // The insurer from the list (the first of two equal names), the empty list keeping what was
    // stored, the customer telephone check and the adjuster's typing filter.
    void insurerPicker()
    {
        ArchiveTest::Stage stage;
        const QJsonObject reply = fixture(u"vehicleProperty.json"_s);
        const QJsonArray corps =
            fixture(u"insuranceCorpList.json"_s).value(u"detail"_s).toObject().value(u"corpList"_s).toArray();
        InsureForm *form = pushed(stage, InsureForm::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(reply, corps));
        QCOMPARE(form->title(), u"修改保险信息"_s);
        TextField *insurer = form->rowField(InsureForm::kInsurerTag);
        QCOMPARE(insurer->text(), u"平安保险"_s);
        QVERIFY(!insurer->becomeFirstResponder());
        auto *picker = qobject_cast<ActionSheetStringPicker *>(form->currentPicker());
        QCOMPARE(picker->rows().size(), 4);
        // Row 3 gives C2, which is also the code the fixture already holds. The choice of row 0
        // that follows shows that picking does change the record, to C1.
        ArchiveTest::Stage::choose(picker, 3); // the second "平安保险"
        QCOMPARE(form->editDict().value(u"insuranceVendor"_s).toString(), u"C2"_s);
        insurer->becomeFirstResponder();
        ArchiveTest::Stage::choose(form->currentPicker(), 0);
        QCOMPARE(form->editDict().value(u"insuranceVendor"_s).toString(), u"C1"_s);

        // Without a list the stored code has no name to show, so the field is empty. Choosing from
        // its picker must neither erase C2 nor put text into the field.
        InsureForm *empty = pushed(stage, InsureForm::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(reply, {}));
        TextField *none = empty->rowField(InsureForm::kInsurerTag);
        QVERIFY(none->text().isEmpty());
        QCOMPARE(none->placeholder(), u"请选择投保公司"_s);
        none->becomeFirstResponder();
        ArchiveTest::Stage::choose(empty->currentPicker(), 0);
        QCOMPARE(empty->editDict().value(u"insuranceVendor"_s).toString(), u"C2"_s);
        QVERIFY(none->text().isEmpty());
    }

    // Covers the typing filter of the adjuster's telephone, a field that takes letters, and the
    // length limit of the customer telephone on both sides.
    void insuranceChecksAndFilter()
    {
        ArchiveTest::Stage stage;
        InsureForm *form = pushed(stage, InsureForm::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
                                             fixture(u"vehicleProperty.json"_s), {}));
        // Typed as a user types: the adjuster's telephone stays empty or ends in a digit or "-".
        TextField *adjuster = form->rowField(InsureForm::kStaffPhoneTag);
        // A case sets start, puts the cursor at the given position, types keys, then presses
        // Backspace the given number of times; kept is the text expected at the end.
        struct Typing { QString start; int cursor; QString keys; int backspaces; QString kept; };
        // The filter judges the text an edit would leave, deletions included. "5-" after "139"
        // passes through "1395" to "1395-". In "98a", Backspace at 3 leaves "98" and is allowed,
        // while at 2 it would leave "9a" and is refused. Deleting the lone "1" is allowed because
        // empty text is.
        const QList<Typing> typings = {
            {u"139"_s, 3, u"a"_s, 0, u"139"_s},  {u"139"_s, 3, u"ab"_s, 0, u"139"_s},
            {u"139"_s, 3, u"5-"_s, 0, u"1395-"_s},
            {u"139"_s, 0, u"x"_s, 0, u"139"_s}, // a letter the phone pad cannot type
            {u"98a"_s, 3, QString(), 1, u"98"_s},
            {u"98a"_s, 2, QString(), 1, u"98a"_s}, // what remains, "9a", ends in a letter
            {u"1"_s, 1, QString(), 1, QString()},
        };
        for (const Typing &t : typings) {
            // Setting the text does not pass through the filter, which is how "98a" can be a
            // starting point. The cursor is placed afterwards, since its position refers to the
            // new text.
            adjuster->setText(t.start);
            adjuster->setCursorPosition(t.cursor);
            QTest::keyClicks(adjuster, t.keys);
            for (int i = 0; i < t.backspaces; ++i)
                QTest::keyClick(adjuster, Qt::Key_Backspace);
            QCOMPARE(adjuster->text(), t.kept);
        }
        // The same letter "a" that the telephone refused is accepted here, so the filter does not
        // apply to this field.
        TextField *policy = form->rowField(102);
        policy->setText(u"PD"_s);
        policy->setCursorPosition(2);
        QTest::keyClicks(policy, u"a"_s);
        QCOMPARE(policy->text(), u"PDa"_s);

        TextField *vendorPhone = form->rowField(InsureForm::kVendorPhoneTag);
        vendorPhone->setText(QString(21, u'9'));
        form->modifySataticProperty();
        QCOMPARE(stage.toasts(), QStringList{u"请输入正确客户电话"_s});
        // One character less passes the check, and the request carries all 20 digits. insurExtra,
        // a key without a row in the form, must come back unchanged.
        vendorPhone->setText(QString(20, u'9'));
        form->textFieldDidEndEditing(vendorPhone);
        form->modifySataticProperty();
        const QJsonObject insur = sentParams(stage, u"modInsurProperty"_s).value(u"insurProperty"_s).toObject();
        QCOMPARE(insur.value(u"vendorPhone"_s).toString(), QString(20, u'9'));
        QCOMPARE(insur.value(u"insurExtra"_s).toInt(), 42);
    }

    // The current vehicle takes the saved policy number only when the record is its own.
    void policyNumberFollowsCurrentVehicle_data()
    {
        // vehicleId is written into the insurance record before the form opens. With V1 in the
        // record, the policy number of v2 must still be empty after the save.
        QTest::addColumn<QString>("vehicleId");
        QTest::addColumn<QString>("policyNo");
        QTest::newRow("own") << u"V2"_s << u"PDAA2016"_s;
        QTest::newRow("other") << u"V1"_s << QString();
    }
    void policyNumberFollowsCurrentVehicle()
    {
        QFETCH(QString, vehicleId);
        QFETCH(QString, policyNo);
        ArchiveTest::Stage stage;
        InsureForm *form = pushed(stage, InsureForm::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
                                             replyWith(u"insurProperty"_s, u"vehicleId"_s, vehicleId), {}));
        form->modifySataticProperty();
        // The form pops when the save has succeeded, so waiting for the root alone makes sure the
        // reply was handled before the policy number is read.
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);
        QCOMPARE(stage.v2->policyNo, policyNo);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included here, below
// the class.
VELMOR_TEST_MAIN(TestArchivePage)
#include "tst_archive_page.moc"
