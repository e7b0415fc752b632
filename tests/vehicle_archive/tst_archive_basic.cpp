/*
 * Tests the basic section of a vehicle's archive: the read-only page, the edit form and the code
 * tables. replyWith() changes one key of the fixture's record, pushForm() shows a form built from
 * the result, and the tests then work its rows and pickers and compare field text, editDict(),
 * toasts and recorded requests. Rows show names and units, while the record holds codes and bare
 * values. Replies arrive through the event loop, so what depends on one is awaited with QTRY_
 * macros, and a fake reply has to be registered before the step that sends its request.
 */
#include "ActionSheetDatePicker.h"
#include "BarCodeScanerViewController.h"
#include "Button.h"
#include "KZActionSheetNetServicePicker.h"
#include "ArchiveCodes.h"
#include "ArchiveStage.h"
#include "CustomDisplacementPanel.h"
#include "Label.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TableView.h"
#include "TestMain.h"
#include "VehicleBaseArchivesEditViewController.h"
#include "VehicleBaseArchivesViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using ArchiveTest::Stage;
using ArchiveTest::fixture;
using ArchiveTest::withSection;
using Form = VehicleBaseArchivesEditViewController;

namespace {

const QString kBasic = u"basicProperty"_s;

QJsonObject basicRecord()
{
    return ArchiveCodes::section(fixture(u"vehicleProperty.json"_s), kBasic);
}

// The fixture's reply with `key` of the basic record set to `value` (undefined: removed).
QJsonObject replyWith(const QString &key, const QJsonValue &value)
{
    QJsonObject basic = basicRecord();
    // Null is not undefined: a null stays in the record as a present key, while undefined takes
    // the key out.
    if (value.isUndefined())
        basic.remove(key);
    else
        basic.insert(key, value);
    return withSection(fixture(u"vehicleProperty.json"_s), kBasic, basic);
}

// The form pushed over a plain root in a shown window.
Form *pushForm(Stage &stage, Form *form)
{
    // The root stays under the form, so a save that pops the form leaves one controller on the
    // stack.
    stage.show(new BaseViewController);
    stage.nav->pushViewController(form, false);
    return form;
}

QJsonObject sentBasic(Stage &stage)
{
    const auto sent = stage.sent(u"modVehicleProperty"_s);
    // Reads the latest save; with none sent it gives an empty object instead of calling last() on
    // an empty list.
    return sent.isEmpty() ? QJsonObject() : sent.last().params().value(kBasic).toObject();
}

Label *valueLabel(TableViewCell *cell)
{
    // Labels are found by object name, which holds the tag number as decimal text. Null comes back
    // for a missing cell as well as a missing label.
    return cell ? cell->contentView()->findChild<Label *>(QString::number(ArchiveSectionViewController::kValueTag))
                : nullptr;
}

} // namespace

// Tests that need a window, a session or a server build their own Stage, so nothing typed, sent or
// toasted carries over between tests or data rows.
class TestArchiveBasic : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VelmorTest::flushDeletes(); }

    // Every name of a choice list names exactly one code of its table.
    void choiceListsNameOneCode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("fuel") << u"AchiveFuelType"_s << u"fuelType"_s;
        QTest::newRow("emission") << u"AchiveEmissionStd"_s << u"emissionStd"_s;
        QTest::newRow("vehicle type") << u"AchiveVehicleType"_s << u"vehicleType"_s;
    }
    void choiceListsNameOneCode()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        const QVariantMap dict = ArchiveCodes::loadStaticInfoKeyDict();
        const QStringList names = ArchiveCodes::choiceList(file);
        QVERIFY(!names.isEmpty());
        const QVariantMap codes = dict.value(table).toMap();
        for (const QString &name : names) {
            // Matches are counted over the whole table: none would leave a chosen name without a
            // code, and two would make the stored code depend on the order of the table.
            int matches = 0;
            for (const QVariant &value : codes)
                matches += value.toString() == name ? 1 : 0;
            QVERIFY2(matches == 1, qPrintable(name));
        }
        const QVariantMap loan = dict.value(u"payByLoan"_s).toMap();
        QCOMPARE(loan.size(), 2);
        QVERIFY(loan.values().contains(u"是"_s) && loan.values().contains(u"否"_s));
        // Codes 0 to 4 equal positions in transmissionArray(), so a gearbox picker's row number is
        // also its code: row 3 is stored as "3" in saveSendsWholeRecord().
        for (int code = 0; code <= 4; ++code)
            QCOMPARE(ArchiveCodes::nameForCode(dict, u"transmissionType"_s, code), Vehicle::transmissionArray().at(code));
    }

    // JSON numbers are doubles, so textOf() has to give 2 without decimals and 1.6 as it is. The
    // two displacement functions mirror each other: "1.6" is shown as "1.6L" and "1.8L" is stored
    // as "1.8", while a T for turbo stays in both directions. Empty stays empty, with no lone L.
    void valueForms()
    {
        QCOMPARE(ArchiveCodes::textOf(2), u"2"_s);
        QCOMPARE(ArchiveCodes::textOf(1.6), u"1.6"_s);
        QCOMPARE(ArchiveCodes::textOf(QJsonValue::Null), QString());
        QCOMPARE(ArchiveCodes::shownDisplacement(u"1.6"_s), u"1.6L"_s);
        QCOMPARE(ArchiveCodes::shownDisplacement(u"2.0T"_s), u"2.0T"_s);
        QCOMPARE(ArchiveCodes::shownDisplacement(QString()), QString());
        QCOMPARE(ArchiveCodes::storedDisplacement(u"1.8L"_s), u"1.8"_s);
        QCOMPARE(ArchiveCodes::storedDisplacement(u"1.8T"_s), u"1.8T"_s);
        const QVariantMap dict = ArchiveCodes::loadStaticInfoKeyDict();
        QJsonObject record{{u"fuelType"_s, u"3"_s}};
        ArchiveCodes::storeCodeForName(record, dict, u"fuelType"_s, u"fuelType"_s, u"柴油"_s);
        QCOMPARE(record.value(u"fuelType"_s).toString(), u"1"_s);
        // The name has no code in the table, so the key goes; leaving the "1" of the step before
        // would record a fuel nobody chose.
        ArchiveCodes::storeCodeForName(record, dict, u"fuelType"_s, u"fuelType"_s, u"氢气"_s);
        QVERIFY(!record.contains(u"fuelType"_s));
    }

    // Each row changes one key and names the table row that shows it. Codes come as JSON numbers
    // or strings, and an unknown code, a null, an empty string or a missing key reads as unset.
    // The service attribute is the exception: without one the row shows its default, 车分享.
    void viewRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        const QJsonValue gone(QJsonValue::Undefined);
        QTest::newRow("1.6 gets L") << u"engineDisplacement"_s << QJsonValue(1.6) << 6 << u"1.6L"_s;
        QTest::newRow("2.0T kept") << u"engineDisplacement"_s << QJsonValue(u"2.0T"_s) << 6 << u"2.0T"_s;
        QTest::newRow("no displacement") << u"engineDisplacement"_s << QJsonValue(u""_s) << 6 << u"未设置"_s;
        QTest::newRow("gearbox number 2") << u"transmissionType"_s << QJsonValue(2) << 7 << u"无级变速(CVT)"_s;
        QTest::newRow("unknown gearbox") << u"transmissionType"_s << QJsonValue(u"9"_s) << 7 << u"未设置"_s;
        QTest::newRow("unknown registered type") << u"vehicleType"_s << QJsonValue(u"99"_s) << 10 << u"未设置"_s;
        QTest::newRow("no service attribute") << u"serviceType"_s << gone << 14 << u"车分享"_s;
        QTest::newRow("service attribute") << u"serviceType"_s << QJsonValue(u"1"_s) << 14 << u"私家车"_s;
        QTest::newRow("mileage") << u"displayDistance"_s << QJsonValue(12345) << 17 << u"12345公里"_s;
        QTest::newRow("no mileage") << u"displayDistance"_s << gone << 17 << u"未设置"_s;
        QTest::newRow("null alias") << u"idName"_s << QJsonValue(QJsonValue::Null) << 1 << u"未设置"_s;
    }
    void viewRows()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, row);
        QFETCH(QString, shown);
        VehicleBaseArchivesViewController section;
        section.view();
        QCOMPARE(section.valueForRow(12), u"未设置"_s); // no reply yet
        QCOMPARE(section.valueForRow(14), u"车分享"_s);
        section.setPropertyDict(replyWith(key, value));
        section.tableView()->reloadData();
        QCOMPARE(section.tableView()->numberOfRowsInSection(0), 19);
        QCOMPARE(section.valueForRow(row), shown);
    }

    // Only the owner's telephone is blue and dials; its cell reused for another row loses both.
    void ownerPhoneDials()
    {
        Stage stage;
        auto *section = new VehicleBaseArchivesViewController;
        QVERIFY(stage.show(section));
        section->setPropertyDict(fixture(u"vehicleProperty.json"_s));
        TableView *table = section->tableView();
        table->reloadData();
        // The row is scrolled into view first, since a table keeps cells just for the rows it
        // shows.
        table->scrollToRowAtIndexPath(IndexPath(0, 12), TableView::ScrollPosition::Bottom);
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 12));
        Label *value = valueLabel(cell);
        QVERIFY(value);
        QCOMPARE(value->textColor(), QColor(Qt::blue));
        QTest::mouseClick(value, Qt::LeftButton);
        QCOMPARE(stage.handoff.opened.size(), 1);
        QCOMPARE(stage.handoff.opened.first().link, u"telprompt://13800138000"_s);

        // Rows shown again take cells from the reuse pool (which one is not fixed): none of them
        // is blue or dials, the owner's old cell included when it is one of them.
        table->setContentOffset(QPointF(0, 0));
        // The owner's row has to be off screen here, or the loop below would meet its blue label.
        QVERIFY(!table->indexPathsForVisibleRows().contains(IndexPath(0, 12)));
        for (TableViewCell *shown : table->visibleCells()) {
            Label *other = valueLabel(shown);
            if (!other)
                continue;
            QVERIFY(other->textColor() != QColor(Qt::blue));
            QTest::mouseClick(other, Qt::LeftButton);
        }
        QCOMPARE(stage.handoff.opened.size(), 1);

        section->setPropertyDict(replyWith(u"ownerTelephone"_s, QJsonValue::Undefined));
        table->reloadData();
        table->scrollToRowAtIndexPath(IndexPath(0, 12), TableView::ScrollPosition::Bottom);
        Label *unset = valueLabel(table->cellForRowAtIndexPath(IndexPath(0, 12)));
        QCOMPARE(unset->text(), u"未设置"_s);
        QTest::mouseClick(unset, Qt::LeftButton);
        QCOMPARE(stage.handoff.opened.size(), 1);
    }

    // Plain: reads the current vehicle's archive, then shows its 19 rows.
    void plainFormReadsCurrentVehicle()
    {
        Stage stage;
        // The reply is registered before the push, because the form sends its request by the time
        // it is on the stack.
        stage.api.replyForCmd(u"vehicleProperty"_s, FakeReply::json(fixture(u"vehicleProperty.json"_s)));
        auto *form = qobject_cast<Form *>(ScreenRegistry::create(u"VehicleBaseArchivesEditViewController"_s,
                                                                 {{u"vehicle"_s, QVariant::fromValue(stage.v2)}}));
        QVERIFY(form);
        pushForm(stage, form);
        QCOMPARE(form->title(), u"修改车辆信息"_s);
        // The table stays empty until the reply is in, so there are no half-filled rows to edit;
        // the params hold the vehicle's id alone.
        QCOMPARE(form->tableView()->numberOfRowsInSection(0), 0);
        const auto sent = stage.sent(u"vehicleProperty"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params(), (QJsonObject{{u"objId"_s, u"V2"_s}}));
        QTRY_COMPARE(form->tableView()->numberOfRowsInSection(0), 19);
        QCOMPARE(form->rowField(Form::kDisplacementTag)->text(), u"1.6L"_s);
        QCOMPARE(form->rowField(Form::kGearboxTag)->text(), u"无级变速(CVT)"_s);
        QCOMPARE(form->rowField(Form::kServiceTypeTag)->placeholder(), u"请选择服务属性"_s);
        // isVisibleTo() looks at the scan button against its own field, so the result does not
        // depend on whether the row is scrolled into view.
        QVERIFY(form->rowField(Form::kVinTag)->rightView()->isVisibleTo(form->rowField(Form::kVinTag)));
        QVERIFY(!form->view()->grab().isNull());
    }

    // Each row spoils or varies one key of a record that is otherwise accepted, so the toast can
    // be traced to that key.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("toast"); // "" when the record is sent
        QTest::newRow("no plate") << u"licensePlateNo"_s << QJsonValue(u""_s) << u"请输入正确的车牌号"_s;
        QTest::newRow("bad plate") << u"licensePlateNo"_s << QJsonValue(u"B12345"_s) << u"请输入正确的车牌号"_s;
        // An empty VIN may be saved, but one that is filled in is checked: 16 characters are
        // refused.
        QTest::newRow("empty VIN") << u"vin"_s << QJsonValue(u""_s) << QString();
        QTest::newRow("VIN of 16") << u"vin"_s << QJsonValue(u"LSVAB2180E200001"_s) << u"请输入正确车架号"_s;
        QTest::newRow("no brand") << u"brandName"_s << QJsonValue(u""_s) << u"请选择品牌"_s;
        QTest::newRow("no model") << u"productName"_s << QJsonValue(QJsonValue::Undefined) << u"请选择车型"_s;
        // A single space counts as no displacement, so the check can't be a plain test for an
        // empty string.
        QTest::newRow("blank displacement") << u"engineDisplacement"_s << QJsonValue(u" "_s) << u"请选择排量"_s;
        QTest::newRow("no gearbox") << u"transmissionType"_s << QJsonValue(u""_s) << u"请选择变速箱类型"_s;
        QTest::newRow("no phone") << u"ownerTelephone"_s << QJsonValue(u""_s) << u"请输入电话号码"_s;
        QTest::newRow("phone of 13") << u"ownerTelephone"_s << QJsonValue(u"0755123456789"_s) << u"请输入正确电话号码"_s;
        // Twelve digits pass and 13 are refused; for mileage the step is between 3 and 4 decimals,
        // and an empty mileage passes.
        QTest::newRow("phone of 12") << u"ownerTelephone"_s << QJsonValue(u"075512345678"_s) << QString();
        QTest::newRow("mileage, 4 decimals") << u"displayDistance"_s << QJsonValue(u"12.3456"_s)
                                             << u"请输入正确的当前里程"_s;
        QTest::newRow("mileage, 3 decimals") << u"displayDistance"_s << QJsonValue(u"12.345"_s) << QString();
        QTest::newRow("empty mileage") << u"displayDistance"_s << QJsonValue(u""_s) << QString();
    }
    void saveChecks()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, toast);
        Stage stage;
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(replyWith(key, value)));
        form->modifySataticProperty();
        if (toast.isEmpty()) {
            QCOMPARE(stage.sent(u"modVehicleProperty"_s).size(), 1);
            QVERIFY(stage.toasts().isEmpty());
        } else {
            QCOMPARE(stage.toasts(), QStringList{toast});
            // Running the event loop for 50 ms gives a request that was wrongly sent time to
            // arrive; checking at once could pass too early.
            QTest::qWait(50);
            QVERIFY(stage.api.requestsForCmd(u"modVehicleProperty"_s).isEmpty());
        }
    }

    // A typed row, the gearbox and an unknown fuel go into the record; unknown keys travel back;
    // the session's records follow and the notifications go out.
    void saveSendsWholeRecord_data()
    {
        // V2 is the current vehicle of the session, and refresh_home_price goes out for that one
        // alone.
        QTest::addColumn<QString>("vehicleId");
        QTest::addColumn<int>("homePrice");
        QTest::newRow("current vehicle") << u"V2"_s << 1;
        QTest::newRow("other vehicle") << u"V1"_s << 0;
    }
    void saveSendsWholeRecord()
    {
        QFETCH(QString, vehicleId);
        QFETCH(int, homePrice);
        Stage stage;
        QObject observer;
        int homePrices = 0;
        QVariantList archives;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_home_price,
                                                        [&](const Notification &) { ++homePrices; });
        NotificationCenter::defaultCenter().addObserver(
            &observer, NotificationName::refresh_archive, [&](const Notification &n) { archives << n.object; });
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         replyWith(u"vehicleId"_s, vehicleId)));
        // The form takes its vehicle from the record's vehicleId, so V1 can be saved while V2 is
        // current.
        QCOMPARE(form->objId(), vehicleId);

        TextField *mileage = form->rowField(Form::kMileageTag);
        mileage->setText(u"23456.5"_s);
        // setText() fills the field, and the end of editing is what carries it into the record;
        // the test makes that call itself, having moved no focus.
        form->textFieldDidEndEditing(mileage);
        // Choice rows refuse to become first responder, so no keyboard opens, and show a picker
        // instead.
        QVERIFY(form->rowField(Form::kGearboxTag)->becomeFirstResponder() == false);
        QCOMPARE(form->currentPicker()->title(), u"请选择变速箱类型"_s);
        Stage::choose(form->currentPicker(), 3);
        QCOMPARE(form->rowField(Form::kGearboxTag)->text(), u"双离合变速(DSG)"_s);
        // This list offers a name the fuel table lacks, so the save drops fuelType although the
        // record had one.
        form->showPickerwitharrayWith({u"氢气"_s}, form->rowField(Form::kFuelTag));
        Stage::choose(form->currentPicker(), 0);
        form->showDate(u"2015-07-01"_s);

        form->modifySataticProperty();
        const QJsonObject basic = sentBasic(stage);
        QCOMPARE(basic.value(u"basicExtraId"_s).toString(), u"keep-me"_s);
        QCOMPARE(basic.value(u"transmissionType"_s).toString(), u"3"_s);
        QCOMPARE(basic.value(u"displayDistance"_s).toString(), u"23456.5"_s);
        QCOMPARE(basic.value(u"produceTime"_s).toString(), u"2015-07-01"_s);
        QCOMPARE(basic.value(u"emissionStd"_s).toString(), u"4"_s);
        QVERIFY(!basic.contains(u"fuelType"_s));

        // The session's records and the notifications follow the reply. homePrices is compared
        // without a wait of its own, so refresh_home_price has to be out by the time the wait for
        // the archive notification ends.
        QTRY_COMPARE(archives.size(), 1);
        QCOMPARE(archives.first().toString(), vehicleId);
        QCOMPARE(homePrices, homePrice);
        const VehiclePtr saved = vehicleId == u"V2"_s ? stage.v2 : stage.v1;
        QCOMPARE(saved->displayDistance, u"23456.5"_s);
        QCOMPARE(saved->registTime, u"2016-01-08"_s);
        // Holds for both data rows: V2's mileage is filled when V2 is saved and remains empty when
        // V1 is.
        QCOMPARE(stage.v2->displayDistance.isEmpty(), vehicleId != u"V2"_s);
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);
    }

    void failedSaveKeepsForm()
    {
        Stage stage;
        // A non-zero result is a failure: its resultNote is shown as a toast, and the form stays
        // on top with what was entered.
        stage.api.replyForCmd(u"modVehicleProperty"_s,
                              FakeReply::json(QJsonObject{{u"result"_s, 5}, {u"resultNote"_s, u"保存失败"_s}}));
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        form->modifySataticProperty();
        QTRY_VERIFY(stage.toasts().contains(u"保存失败"_s));
        QVERIFY(stage.nav->topViewController() == form);
    }

    // The brand row's server picker, the VIN row's scan button and the footer's help button.
    void brandPickerScanAndHelp()
    {
        Stage stage;
        const QJsonArray brands{QJsonObject{{u"id"_s, u"B9"_s}, {u"name"_s, u"奥迪"_s}},
                                QJsonObject{{u"id"_s, u"B1"_s}, {u"name"_s, u"一汽大众"_s}}};
        stage.api.replyForCmd(u"vehicleBrandInfoV3"_s,
                              FakeReply::json(QJsonObject{{u"result"_s, 0},
                                                          {u"detail"_s, QJsonObject{{u"dataList"_s, brands}}}}));
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        QVERIFY(!form->rowField(Form::kBrandTag)->becomeFirstResponder());
        QPointer<KZActionSheetNetServicePicker> brandPicker =
            qobject_cast<KZActionSheetNetServicePicker *>(form->currentPicker());
        QVERIFY(brandPicker);
        QCOMPARE(brandPicker->title(), u"请选择品牌"_s);
        // The list is loaded from the server, so done() has to wait for data; the QPointer guards
        // the wait in case the picker goes meanwhile.
        QTRY_VERIFY(brandPicker && brandPicker->hasData());
        // done() without a selection takes the first row, here B9, which differs from the record's
        // B1; that change of brand is why the model row is empty afterwards.
        brandPicker->done();
        QCOMPARE(form->rowField(Form::kBrandTag)->text(), u"奥迪"_s);
        QCOMPARE(form->editDict().value(u"brandId"_s).toString(), u"B9"_s);
        QVERIFY(form->rowField(Form::kProductTag)->text().isEmpty());

        auto *scan = qobject_cast<Button *>(form->rowField(Form::kVinTag)->rightView());
        QVERIFY(scan);
        scan->click();
        stage.clock.advance(1000);
        QPointer<BarCodeScanerViewController> scanner =
            qobject_cast<BarCodeScanerViewController *>(stage.nav->presentedViewController());
        QVERIFY(scanner);
        // The delegate method is called directly, with no image read: this checks what the form
        // does with a result, which is to fill row and record and have the scanner leave.
        form->barCodeScanerDidFinish(scanner, BarCodeData{u"LSVAU2180N2123456"_s, {}});
        stage.clock.advance(1000);
        QCOMPARE(form->rowField(Form::kVinTag)->text(), u"LSVAU2180N2123456"_s);
        QCOMPARE(form->editDict().value(u"vin"_s).toString(), u"LSVAU2180N2123456"_s);
        QTRY_VERIFY(!stage.nav->presentedViewController());

        auto *help = form->footerView()->findChild<Button *>(u"helpBtn"_s);
        QVERIFY(help);
        help->click();
        QTRY_VERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"AddVehicleHelpInfo"_s));
    }

    // Brand, model and style: what each choice clears, keeps and locks.
    void cascade()
    {
        Stage stage;
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        const auto text = [form](int tag) { return form->rowField(tag)->text(); };
        // A missing key gives an undefined value here, and its toString() is empty like that of a
        // blank one. Just the comparisons with QJsonValue tell the two apart.
        const auto value = [form](const char *key) { return form->editDict().value(QLatin1String(key)); };

        // B1 is the brand the record already has, so choosing it again clears nothing.
        form->onSelectedBrand({{u"id"_s, u"B1"_s}, {u"name"_s, u"一汽大众"_s}});
        QCOMPARE(text(Form::kBrandTag), u"一汽大众"_s);
        QCOMPARE(text(Form::kProductTag), u"朗逸"_s);
        QCOMPARE(text(Form::kFuelTag), u"93号汽油"_s);
        QCOMPARE(value("productId").toString(), u"P7"_s);

        // A new model clears what belongs to the old one, style, displacement and gearbox, but
        // keeps the fuel. Its displacementList is split at "、" into the choices of the
        // displacement row.
        form->onSelectedType({{u"id"_s, u"P8"_s}, {u"name"_s, u"宝来"_s}, {u"displacementList"_s, u"1.4T、1.6"_s}});
        QCOMPARE(form->diplaceValueArray(), (QStringList{u"1.4T"_s, u"1.6"_s}));
        for (int tag : {Form::kStyleTag, Form::kDisplacementTag, Form::kGearboxTag})
            QVERIFY(text(tag).isEmpty());
        QCOMPARE(text(Form::kFuelTag), u"93号汽油"_s);
        QCOMPARE(value("fuelType").toString(), u"3"_s);
        QCOMPARE(value("styleId").toString(), QString());
        QCOMPARE(value("productId").toString(), u"P8"_s);

        // A style brings its own displacement and gearbox. It fills both rows, gearbox code "3" by
        // its name, and disables them, as they now belong to the style.
        form->onSelectedStyle({{u"styleId"_s, u"S9"_s}, {u"styleName"_s, u"2017款"_s}, {u"displacement"_s, u"2.0T"_s},
                               {u"transmissionType"_s, u"3"_s}});
        QCOMPARE(text(Form::kDisplacementTag), u"2.0T"_s);
        QVERIFY(!form->rowField(Form::kDisplacementTag)->isEnabled());
        QCOMPARE(text(Form::kGearboxTag), u"双离合变速(DSG)"_s);
        QVERIFY(!form->rowField(Form::kGearboxTag)->isEnabled());
        QCOMPARE(value("engineDisplacement").toString(), u"2.0T"_s);

        form->onSelectedBrand({{u"id"_s, u"B9"_s}, {u"name"_s, u"奥迪"_s}});
        for (int tag : {Form::kProductTag, Form::kStyleTag, Form::kDisplacementTag, Form::kGearboxTag, Form::kFuelTag})
            QVERIFY(text(tag).isEmpty());
        // A new brand blanks these keys to "" but leaves them in the record. The displacement
        // lookup for an unlisted model removes its keys instead.
        for (const char *key : {"productId", "productName", "styleId", "styleName", "engineDisplacement",
                                "transmissionType", "fuelType"})
            QCOMPARE(value(key), QJsonValue(u""_s));
        QCOMPARE(value("brandId").toString(), u"B9"_s);
        QCOMPARE(form->queryBrandId(), u"B9"_s);

        // Without a model the style and displacement rows only say so.
        QVERIFY(!form->rowField(Form::kStyleTag)->becomeFirstResponder());
        QVERIFY(!form->rowField(Form::kDisplacementTag)->becomeFirstResponder());
        // Each row gives its own toast, even with equal text; they are cleared afterwards so that
        // the toast of the brand check stands alone.
        QCOMPARE(stage.toasts(), (QStringList{u"请先选择车型"_s, u"请先选择车型"_s}));
        stage.clearToasts();
        form->onSelectedBrand({{u"id"_s, u""_s}, {u"name"_s, u""_s}});
        QVERIFY(!form->rowField(Form::kProductTag)->becomeFirstResponder());
        QCOMPARE(stage.toasts(), QStringList{u"请先选择品牌"_s});
        QVERIFY(stage.api.requests().isEmpty());
    }

    // A style's displacement and gearbox lock their rows: a tap opens no picker and the style's
    // values stay. A style without them, another model or another brand releases the lock.
    void lockedRows()
    {
        Stage stage;
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        // The displacement is left out of the map when empty, while the gearbox code is in each
        // style; that makes it possible to release one lock and keep the other.
        const auto style = [](const QString &id, const QString &displacement) {
            QVariantMap item{{u"styleId"_s, id}, {u"styleName"_s, id}, {u"transmissionType"_s, u"3"_s}};
            if (!displacement.isEmpty())
                item.insert(u"displacement"_s, displacement);
            return item;
        };
        // Whether asking the row to edit, or else a click on it, opened a picker (closed at once).
        const auto opens = [form](int tag) {
            // A locked row may refuse focus and still react to a mouse click, so both ways are
            // tried. The result is taken before cancel(), and the deletes are flushed so that the
            // next call does not find the old picker.
            TextField *field = form->rowField(tag);
            field->becomeFirstResponder();
            if (!form->currentPicker())
                QTest::mouseClick(field, Qt::LeftButton);
            ActionSheetPicker *picker = form->currentPicker();
            const bool opened = picker;
            if (picker)
                picker->cancel();
            VelmorTest::flushDeletes();
            return opened;
        };
        const auto locked = [form](int tag) { return !form->rowField(tag)->isEnabled(); };

        form->onSelectedType({{u"id"_s, u"P8"_s}, {u"name"_s, u"宝来"_s}, {u"displacementList"_s, u"1.4T、1.6"_s}});
        form->onSelectedStyle(style(u"S9"_s, u"2.0T"_s));
        QVERIFY(locked(Form::kDisplacementTag) && locked(Form::kGearboxTag));
        QVERIFY(!opens(Form::kDisplacementTag));
        QVERIFY(!opens(Form::kGearboxTag));
        QCOMPARE(form->rowField(Form::kDisplacementTag)->text(), u"2.0T"_s);
        QCOMPARE(form->editDict().value(u"transmissionType"_s).toString(), u"3"_s);

        // A style without a displacement frees that row only.
        form->onSelectedStyle(style(u"S10"_s, QString()));
        QVERIFY(!locked(Form::kDisplacementTag));
        QVERIFY(locked(Form::kGearboxTag));
        QVERIFY(opens(Form::kDisplacementTag));
        QVERIFY(!opens(Form::kGearboxTag));

        // Another model, then another brand, free both.
        form->onSelectedStyle(style(u"S11"_s, u"1.8T"_s));
        QVERIFY(locked(Form::kDisplacementTag));
        form->onSelectedType({{u"id"_s, u"P9"_s}, {u"name"_s, u"速腾"_s}, {u"displacementList"_s, u"1.4T"_s}});
        QVERIFY(!locked(Form::kDisplacementTag) && !locked(Form::kGearboxTag));
        // The lock is set again first, or the brand change would have nothing to release.
        form->onSelectedStyle(style(u"S12"_s, u"1.4T"_s));
        QVERIFY(locked(Form::kDisplacementTag) && locked(Form::kGearboxTag));
        form->onSelectedBrand({{u"id"_s, u"B9"_s}, {u"name"_s, u"奥迪"_s}});
        QVERIFY(!locked(Form::kDisplacementTag) && !locked(Form::kGearboxTag));
        // The gearbox row is asked because it needs no model; without one the displacement row
        // answers with a toast.
        QVERIFY(opens(Form::kGearboxTag));
    }

    // The displacement row of a record: the series of the brand is asked once; a listed model
    // opens its list, an unlisted one loses its model.
    void displacementFromSeries_data()
    {
        // The record's model is P7, so the reply either contains it or, with P99, does not. The
        // series has the same name in both rows, so the match goes by id.
        QTest::addColumn<QString>("seriesId");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("listed") << u"P7"_s << QStringList{u"1.4T"_s, u"1.6L"_s};
        QTest::newRow("unlisted") << u"P99"_s << QStringList();
    }
    void displacementFromSeries()
    {
        QFETCH(QString, seriesId);
        QFETCH(QStringList, choices);
        Stage stage;
        const QJsonObject series{{u"id"_s, seriesId}, {u"name"_s, u"朗逸"_s}, {u"displacementList"_s, u"1.4T、1.6L"_s}};
        stage.api.replyForCmd(
            u"cmsGetSeriesOfBrand"_s,
            FakeReply::json(QJsonObject{{u"result"_s, 0},
                                        {u"detail"_s, QJsonObject{{u"dataList"_s, QJsonArray{series}}}}}));
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        TextField *row = form->rowField(Form::kDisplacementTag);
        // Opening the row sends the request, and the picker appears once the reply is in.
        QVERIFY(!row->becomeFirstResponder());
        const auto sent = stage.sent(u"cmsGetSeriesOfBrand"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params().value(u"brandId"_s).toString(), u"B1"_s);
        QTRY_VERIFY(form->currentPicker());
        auto *picker = qobject_cast<ActionSheetStringPicker *>(form->currentPicker());
        QVERIFY(picker);
        QCOMPARE(picker->title(), u"请选择排量"_s);
        QCOMPARE(picker->rows(), choices);
        // For the unlisted model the picker still opens, with no rows, and the model's keys are
        // removed from the record, not blanked.
        if (choices.isEmpty()) {
            QVERIFY(form->rowField(Form::kProductTag)->text().isEmpty());
            QVERIFY(!form->editDict().contains(u"productId"_s));
            QVERIFY(!form->editDict().contains(u"productName"_s));
            return;
        }
        Stage::choose(picker, 1);
        QCOMPARE(row->text(), u"1.6L"_s);
        QCOMPARE(form->editDict().value(u"engineDisplacement"_s).toString(), u"1.6"_s);
        QCOMPARE(form->rowField(Form::kProductTag)->text(), u"朗逸"_s);
        QVERIFY(!row->becomeFirstResponder());
        // The first reply is kept, so a second opening must send nothing; the 50 ms leave a
        // repeated request time to show up.
        QTest::qWait(50);
        QCOMPARE(stage.api.requestsForCmd(u"cmsGetSeriesOfBrand"_s).size(), 1);
    }

    // "自定义" opens the panel; a turbo entry is stored with its T, a plain one without its L.
    void customDisplacement()
    {
        Stage stage;
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        // An empty displacementList leaves 自定义 as the single choice, so row 0 opens the panel.
        form->onSelectedType({{u"id"_s, u"P8"_s}, {u"name"_s, u"宝来"_s}, {u"displacementList"_s, u""_s}});
        QCOMPARE(form->diplaceValueArray(), QStringList{u"自定义"_s});
        form->rowField(Form::kDisplacementTag)->becomeFirstResponder();
        Stage::choose(form->currentPicker(), 0);
        QVERIFY(form->displacementPanel());
        QCOMPARE(form->rowField(Form::kDisplacementTag)->text(), u"自定义"_s);
        form->displacementPanel()->displacementTextField()->setText(u"1.6"_s);
        // The checkbox marks a turbo engine: "1.6" typed plus the mark gives "1.6T" in both row
        // and record.
        form->displacementPanel()->checkboxSelected();
        form->displacementPanel()->confirm();
        QCOMPARE(form->rowField(Form::kDisplacementTag)->text(), u"1.6T"_s);
        QCOMPARE(form->editDict().value(u"engineDisplacement"_s).toString(), u"1.6T"_s);
        form->customDisplacementConfirmed(u"1.8L"_s);
        QCOMPARE(form->editDict().value(u"engineDisplacement"_s).toString(), u"1.8"_s);
    }

    // Dates up to today as "yyyy-MM-dd"; the service attributes come from the server; the list
    // grows with the keyboard.
    void datesServiceAndKeyboard()
    {
        Stage stage;
        // The clock is fixed before the form exists, so the picker's latest date and its start
        // date are known.
        stage.clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        stage.api.replyForCmd(
            u"vehicleServiceTypeList"_s,
            FakeReply::json(QJsonObject{
                {u"result"_s, 0},
                {u"detail"_s, QJsonObject{{u"dataList"_s, QJsonArray{QJsonObject{{u"serviceTypeName"_s, u"出租车"_s}},
                                                                     QJsonObject{{u"serviceTypeName"_s, u"飞车"_s}}}}}}}));
        Form *form = pushForm(stage, Form::initVehicleStaticPropertyEditViewControllerWithDict(
                                         fixture(u"vehicleProperty.json"_s)));
        QVERIFY(!form->rowField(Form::kRegistTimeTag)->becomeFirstResponder());
        auto *dates = qobject_cast<ActionSheetDatePicker *>(form->currentPicker());
        QVERIFY(dates);
        QCOMPARE(dates->title(), u"请选择车辆上牌时间"_s);
        QCOMPARE(dates->maximumDate().date(), QDate(2026, 3, 9));
        // done() with no choice takes today, 2026-03-09, although the record holds 2016-01-08.
        dates->done();
        QCOMPARE(form->rowField(Form::kRegistTimeTag)->text(), u"2026-03-09"_s);
        QCOMPARE(form->editDict().value(u"registTime"_s).toString(), u"2026-03-09"_s);

        QVERIFY(!form->rowField(Form::kServiceTypeTag)->becomeFirstResponder());
        const auto sent = stage.sent(u"vehicleServiceTypeList"_s);
        QCOMPARE(sent.size(), 1);
        // keys() returns sorted names, so this compares the whole envelope: nothing besides cmd
        // and params.
        QCOMPARE(sent.first().envelope.keys(), (QStringList{u"cmd"_s, u"params"_s}));
        QTRY_COMPARE(form->vehicleTypeArr(), (QStringList{u"出租车"_s, u"飞车"_s}));
        Stage::choose(form->currentPicker(), 0);
        // 出租车 has a code, so the record gets "4"; 飞车 has none, and choosing it below removes
        // serviceType.
        QCOMPARE(form->editDict().value(u"serviceType"_s).toString(), u"4"_s);
        form->rowField(Form::kServiceTypeTag)->becomeFirstResponder();
        // Unlike the series list, the service attributes are asked for again on the second
        // opening, so the count goes to 2. The picker is waited for separately, because choose()
        // silently ignores a null one.
        QTRY_COMPARE(stage.api.requestsForCmd(u"vehicleServiceTypeList"_s).size(), 2);
        QTRY_VERIFY(qobject_cast<ActionSheetStringPicker *>(form->currentPicker()));
        Stage::choose(form->currentPicker(), 1);
        QVERIFY(!form->editDict().contains(u"serviceType"_s));

        // Measuring from the footer's bottom keeps the numbers free of row heights: the keyboard
        // adds 300 below it, and hiding the keyboard takes them away again.
        const qreal footerBottom = form->tableView()->contentFrame(form->footerView()).bottom();
        stage.keyboard.show();
        QCOMPARE(form->tableView()->contentSize().height(), footerBottom + 300);
        stage.keyboard.hide();
        QCOMPARE(form->tableView()->contentSize().height(), footerBottom);
    }
};

VELMOR_TEST_MAIN(TestArchiveBasic)
#include "tst_archive_basic.moc"
