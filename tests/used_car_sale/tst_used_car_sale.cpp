/*
 * Drives the sell-a-car form through real screens with the picker, the keyboard, the server and
 * the clock faked, and checks what the user sees and what is sent. Each test builds its own stage,
 * opens the form on top of a plain screen, and then acts through taps or through the form's own
 * handlers. Results are read back from rows, toasts, the navigation stack and the recorded
 * requests. A server reply has to be registered before the action that asks for it. Timed effects
 * move with the stage's clock, while requests and picker answers are awaited in real time.
 */
#include "Button.h"
#include "FakeDevices.h"
#include "FakeKeyboard.h"
#include "Keyboard.h"
#include "Label.h"
#include "PhotoViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SellCarViewController.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "TextField.h"
#include "UsedVehicleViewController.h"

#include <QJsonArray>
#include <QPainter>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

using S = SellCarViewController;

// Signs in a user and selects a complete vehicle, so the form opens with most rows filled. The
// mileage, date, price and photo are left for fill() and addPhoto().
struct Stage : ScreenStage
{
    FakeMediaPicker media;
    FakeKeyboard keyboard;
    // Shared with the signed-in user rather than handed over: transmissionRowText changes it after
    // the constructor has run and relies on the form seeing that change.
    VehiclePtr vehicle = std::make_shared<Vehicle>();
    // A guarded pointer, because the navigation stack may delete the form while the test still
    // holds it; it then reads as null instead of dangling.
    QPointer<S> form;
    Stage()
    {
        SigninDetail sign;
        // Blanks instead of a name: formChecks expects the seller row to show wanglei88, so a name
        // made of spaces must not be displayed.
        sign.realName = u"  "_s;
        sign.mobile = u"13800138000"_s;
        user->setSignData(sign);
        vehicle->objId = u"V1"_s;
        vehicle->brandId = u"1"_s;
        vehicle->brandName = u"奥迪"_s;
        vehicle->productId = u"P1"_s;
        vehicle->productName = u"A4L"_s;
        vehicle->styleId = u"ST1"_s;
        vehicle->styleName = u"2019款 舒适型"_s;
        vehicle->displacement = u"1.6L"_s;
        vehicle->transmissionType = u"0"_s;
        user->setCurSelectedVechile(vehicle);
    }
    bool open()
    {
        // The cast gives null when the registry returns nothing or another type, and the condition
        // below then stops before a window is shown. The plain screen goes in first, so the form
        // has something beneath it to return to when it closes.
        form = qobject_cast<S *>(ScreenRegistry::create(u"SellCarViewController"_s));
        if (!form || !show(ScreenRegistry::create(u"PlainScreen"_s)))
            return false;
        nav->pushViewController(form, false);
        return form->view()->isVisible();
    }
    // The last toast shown; the toasts are then let go.
    QString toast()
    {
        // The list is taken before the clock moves, because the 2500 ms advance lets the toasts
        // go. Each call therefore also costs 2.5 s of stage time, which matters to a test that
        // counts milliseconds.
        const QStringList shown = toasts();
        clock.advance(2500);
        return shown.isEmpty() ? QString() : shown.last();
    }
    void fill()
    {
        // The phone and seller name are not touched, as they come from the sign-in. The date goes
        // through the form's handler, so it passes the same check as a picked one; today is
        // accepted.
        form->field(S::MileRow)->setText(u"62000"_s);
        form->onDateSelected(clock.now());
        form->field(S::PriceRow)->setText(u"95000"_s);
    }
    void addPhoto(const QImage &image)
    {
        // A fresh answer drops whatever an earlier call left in it. Choice 1 of the action sheet
        // is used here, while photoSlot uses choice 0, the camera.
        media.answer = MediaPicker::Picked();
        media.answer.image = image;
        form->actionSheetClickedButtonAtIndex(nullptr, 1);
        // The count is read after the choice is made, so the wait below relies on the picture
        // arriving later through the event loop, not within the call itself.
        const qsizetype before = form->photoImgArr().size();
        QTRY_VERIFY(form->photoImgArr().size() > before);
    }
};

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before use. The tests using it look at
    // sizes, not colours.
    image.fill(Qt::gray);
    return image;
}

} // namespace

class TestUsedCarSale : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. The test's local stage is
    // already destroyed by then, so deletions it left pending are carried out before the next one
    // starts.
    void cleanup() { VelmorTest::flushDeletes(); }

    // A tap on a row, as the user gives it: the date row opens the date picker instead of taking
    // typed text; the vehicle rows open their pickers; the seller-name row begins no editing; the
    // telephone row does.
    void rowTaps()
    {
        Stage s;
        QVERIFY(s.open());
        s.window.activateWindow();
        // Focus needs an active window. Without this wait hasFocus() would be false everywhere,
        // and the checks that a row refuses typing would pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        // Clicks 40 points in from the right edge at mid height and tells whether the row took the
        // focus, which is how a row open to typing differs from one that opens a picker.
        const auto tap = [&s](int row) {
            TextField *field = s.form->field(row);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 40, field->height() / 2));
            return field->hasFocus();
        };
        // Looks for a visible label with exactly this text anywhere in the window, since a picker
        // is recognised here by its title.
        const auto sheetTitled = [&s](const QString &title) {
            const QList<Label *> labels = s.window.findChildren<Label *>();
            return std::any_of(labels.cbegin(), labels.cend(),
                               [&title](Label *l) { return l->isVisible() && l->text() == title; });
        };
        // Checked before the tap as well, so that finding the title afterwards proves the tap
        // brought it up.
        QVERIFY(!sheetTitled(u"请选择日期"_s));
        QVERIFY(!tap(S::DateRow));
        QVERIFY(sheetTitled(u"请选择日期"_s));
        QVERIFY(!tap(S::NameRow));
        QVERIFY(!tap(S::TransmissionRow));
        QVERIFY(sheetTitled(u"请选变速箱"_s));
        QVERIFY(!tap(S::DisplacementRow));
        QVERIFY(sheetTitled(u"请选择排量"_s));
        QVERIFY(!tap(S::StyleRow));
        // The style and brand rows are recognised by the list request they send, which may go out
        // a little after the tap, hence the retrying check.
        QTRY_COMPARE(s.sent(u"vehicleStyleNewList"_s).size(), 1);
        QVERIFY(!tap(S::BrandRow));
        QTRY_COMPARE(s.api.requestsForCmd(u"vehicleBrandInfo"_s).size(), 1);
        QVERIFY(tap(S::PhoneRow));
        QCOMPARE(s.form->curFocusTextField(), s.form->field(S::PhoneRow));
    }

    // A row's frame picture keeps its 1-point border at any row width: the picture is stretched
    // between 20-point caps, not scaled (scaled, a 60-point picture's border grows 5 points wide
    // on a 300-point row).
    void rowFramesKeepTheirBorder()
    {
        Stage s;
        QVERIFY(s.open());
        for (int row : {int(S::NameRow), int(S::PhotoRow)}) {
            TextField *field = s.form->field(row);
            QCOMPARE(field->width(), 300);
            const QImage frame = field->background().toImage();
            const qreal scale = field->background().devicePixelRatio();
            // The picture is measured in device pixels and the row in points, so the row size is
            // multiplied by the pixel ratio before comparing.
            QCOMPARE(frame.size(), (QSizeF(field->size()) * scale).toSize());
            const int mid = frame.height() / 2;
            // Takes a position in points along the middle line and reports whether the pixel there
            // is darker than 240. The clamp keeps the index inside the picture when the scaled
            // width has been rounded.
            const auto grey = [&](qreal x) { return qGray(frame.pixel(qMin(frame.width() - 1, int(x * scale)), mid)) < 240; };
            // At scale 1 these are pixels 0 and 299, which must be border, and below pixels 2 and
            // 297, which must not be. A border grown to 5 points would cover 2.5 and fail there.
            QVERIFY2(grey(0.2) && grey(299.8), qPrintable(QString::number(row)));
            QVERIFY2(!grey(2.5) && !grey(297.5), qPrintable(QString::number(row)));
        }
    }

    // The rows as they open and the checks in row order, with the failing row focused.
    // The transmission row names the vehicle's index read as an integer; one outside the list is "--".
    void transmissionRowText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << u"1"_s << u"手动(MT)"_s;
        // A null string reads as 0, the first entry of the list. The last two cases step outside
        // the list at its upper and lower ends.
        QTest::newRow("absent") << QString() << u"自动(AT)"_s;
        QTest::newRow("5") << u"5"_s << u"--"_s;
        QTest::newRow("-1") << u"-1"_s << u"--"_s;
    }
    void transmissionRowText()
    {
        QFETCH(QString, type);
        QFETCH(QString, shown);
        Stage s;
        // Set before open(), because the row is read straight after the form appears and nothing
        // selects the vehicle again.
        s.vehicle->transmissionType = type;
        QVERIFY(s.open());
        QCOMPARE(s.form->field(S::TransmissionRow)->text(), shown);
    }

    void formChecks()
    {
        Stage s;
        QVERIFY(s.open());
        QCOMPARE(s.form->title(), u"卖车"_s);
        QVERIFY(Keyboard::isManagerEnabled());
        QCOMPARE(s.form->field(S::NameRow)->text(), u"wanglei88"_s);
        QVERIFY(!s.form->textFieldShouldBeginEditing(s.form->field(S::NameRow)));
        QVERIFY(!s.form->textFieldShouldBeginEditing(s.form->field(S::BrandRow)));
        QVERIFY(s.form->textFieldShouldBeginEditing(s.form->field(S::PhoneRow)));
        QCOMPARE(s.form->field(S::DisplacementRow)->text(), u"1.6L"_s);
        QCOMPARE(s.form->field(S::TransmissionRow)->text(), u"自动(AT)"_s);
        QCOMPARE(s.form->field(S::MileRow)->text(), QString());
        QCOMPARE(s.form->field(S::PhotoRow)->tag(), 4107);

        // From here one missing value is supplied at a time, and each submission must stop at the
        // next gap. The order matters, since a toast proves that the earlier checks passed.
        s.form->field(S::PhoneRow)->setText(QString());
        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请输入联系电话"_s);
        QCOMPARE(s.form->curFocusTextField(), s.form->field(S::PhoneRow));
        // A malformed number is enough to pass the first round, which asks just whether the phone
        // is empty. Its format is judged after the price, so the complaint about 12345 comes four
        // submissions later.
        s.form->field(S::PhoneRow)->setText(u"12345"_s);
        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请输入行驶里程"_s);
        QCOMPARE(s.form->curFocusTextField(), s.form->field(S::MileRow));
        s.form->field(S::MileRow)->setText(u"62000"_s);
        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请选择上牌时间"_s);

        // The stage's today is 2026-01-01, so this picks 2026-01-02. The date is refused with a
        // toast and the row stays empty, instead of taking the value and failing at submission.
        s.form->onDateSelected(s.clock.now().addDays(1));
        QCOMPARE(s.toast(), u"选择的日期不能在今天之后"_s);
        QCOMPARE(s.form->field(S::DateRow)->text(), QString());
        s.form->onDateSelected(s.clock.now());
        QCOMPARE(s.form->field(S::DateRow)->text(), u"2026-01-01"_s);

        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请输入卖价"_s);
        s.form->field(S::PriceRow)->setText(u"95000"_s);
        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请输入正确联系电话"_s);
        s.form->field(S::PhoneRow)->setText(u"13800138000"_s);
        s.form->sellVehicle();
        QCOMPARE(s.toast(), u"请选择车辆照片"_s);
        // Nothing can be awaited when no request is expected, so a short real pause gives a
        // wrongly sent one time to show up.
        QTest::qWait(50);
        QVERIFY(s.api.requestsForCmd(u"saleSecondhandVehicle"_s).isEmpty());

        // Covering the form with another screen must switch the keyboard manager off again, as the
        // setting is global and would otherwise affect other screens.
        s.nav->pushViewController(ScreenRegistry::create(u"PlainScreen"_s), false);
        QVERIFY(!Keyboard::isManagerEnabled());
    }

    // The request, success closing 3 s later; a refusal keeps the form.
    void submission()
    {
        Stage s;
        QVERIFY(s.open());
        s.fill();
        s.addPhoto(picture(1600, 1200));
        // Clearing the text is what makes styleId go out empty below, although the selected
        // vehicle carries ST1.
        s.form->field(S::StyleRow)->setText(QString());
        s.form->radioGroup()->setSelectedIndex(1);

        s.api.replyForCmd(u"saleSecondhandVehicle"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "信息不完整"}}));
        s.form->sellVehicle();
        // The button is disabled from sending until the reply, so a second tap cannot submit
        // twice. Its return is also the sign that the refusal has been handled.
        QVERIFY(!s.form->submitButton()->isEnabled());
        QTRY_VERIFY(s.form->submitButton()->isEnabled());
        QCOMPARE(s.toast(), u"信息不完整"_s);
        QCOMPARE(s.form->photoImgArr().size(), 1);
        QCOMPARE(s.form->field(S::PriceRow)->text(), u"95000"_s);

        const QJsonObject envelope = s.api.requestsForCmd(u"saleSecondhandVehicle"_s).first().envelope;
        QCOMPARE(envelope.keys(), (QStringList{u"cmd"_s, u"params"_s}));
        QJsonObject params = envelope.value("params").toObject();
        // Sixteen with the picture. It is taken out of the object below, which leaves the fifteen
        // plain values for one exact comparison.
        QCOMPARE(params.size(), 16);
        for (auto it = params.begin(); it != params.end(); ++it)
            QVERIFY2(it.value().isString(), qPrintable(it.key()));
        // The encoded bytes depend on the JPEG encoder, so the picture is decoded and judged by
        // size: 1600 by 1200 has been halved to 800 by 600.
        const QImage sent = QImage::fromData(QByteArray::fromBase64(params.take("fileContent").toString().toLatin1()), "JPG");
        QCOMPARE(sent.size(), QSize(800, 600));
        // The displacement loses its L on the way out, 1.6L becoming 1.6, whereas the second
        // submission shows that a T is kept. An exact comparison also catches a key added by
        // mistake.
        QCOMPARE(params, (QJsonObject{{"filePath", "/upload/vovivir/"}, {"fileType", "jpg"}, {"price", "95000"},
                                      {"registrationTime", "2026-01-01"}, {"distanceRun", "62000"},
                                      {"userName", "wanglei88"}, {"hasAccident", "1"}, {"mobile", "13800138000"},
                                      {"brandId", "1"}, {"productId", "P1"}, {"vehicleId", "V1"}, {"userId", "100238"},
                                      {"transmissionType", "0"}, {"displacement", "1.6"}, {"styleId", ""}}));

        s.form->radioGroup()->setSelectedIndex(0);
        // Stands for a pick in the style list. It has to bring back a style id and replace the
        // displacement, both checked in the second request.
        s.form->styleChosen({{u"styleId"_s, u"ST9"_s}, {u"styleName"_s, u"2.0T"_s}, {u"displacement"_s, u"2.0T"_s}},
                            s.form->field(S::StyleRow));
        s.api.replyForCmd(u"saleSecondhandVehicle"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        s.form->sellVehicle();
        // Reads toasts() directly, because toast() would move the clock by 2500 ms and spoil the 3
        // s count that follows.
        QTRY_VERIFY(s.toasts().contains(u"您的车辆已提交审核，审核通过后即可在二手市场挂出销售"_s));
        params = s.api.requestsForCmd(u"saleSecondhandVehicle"_s).last().params();
        QCOMPARE(params.value("hasAccident"), QJsonValue("0"));
        QCOMPARE(params.value("displacement"), QJsonValue("2.0T"));
        QCOMPARE(params.value("styleId"), QJsonValue("ST9"));
        // One millisecond short of 3 s the form must still be on top; the single step after that
        // removes it.
        s.clock.advance(2999);
        QCOMPARE(s.nav->topViewController(), s.form.data());
        s.clock.advance(1);
        QVERIFY(s.nav->topViewController() != s.form.data());
    }

    void scaleImage_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("kept");
        // The longer side comes down to 800 and the other follows: 3264 by 2448 gives 800 by 600.
        // Orientations 5 and 6 swap the sides, so the same camera picture is kept as 600 by 800
        // under 6, while 0 and 1 leave them as stored.
        QTest::newRow("landscape album") << QSize(1600, 1200) << 0 << QSize(800, 600);
        QTest::newRow("portrait album") << QSize(1200, 1600) << 0 << QSize(600, 800);
        QTest::newRow("camera upright") << QSize(3264, 2448) << 6 << QSize(600, 800);
        QTest::newRow("camera landscape") << QSize(3264, 2448) << 1 << QSize(800, 600);
        QTest::newRow("mirrored portrait") << QSize(1200, 1600) << 5 << QSize(800, 600);
    }
    void scaleImage()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QTEST(S::scaleImage(picture(stored.width(), stored.height()), orientation).size(), "kept");
    }

    // The camera picture is drawn upright; the slot; no camera; the photo viewer.
    void photoSlot()
    {
        Stage s;
        QVERIFY(s.open());
        // The add button is present while there is no photo, gone once one is kept, and back after
        // its removal.
        QVERIFY(s.form->buttonBg()->findChild<Button *>(u"add"_s));
        s.media.cameraAvailable = false;
        s.form->actionSheetClickedButtonAtIndex(nullptr, 0);
        QCOMPARE(s.toast(), u"您的设备不支持照相机"_s);
        // The missing camera must be noticed before the picker is asked, not reported by it.
        QVERIFY(s.media.requests.isEmpty());

        // a camera bitmap lying on its side: left half red, right half blue
        QImage stored(3264, 2448, QImage::Format_RGB32);
        {
            QPainter p(&stored);
            p.fillRect(0, 0, 1632, 2448, Qt::red);
            p.fillRect(1632, 0, 1632, 2448, Qt::blue);
        }
        s.media.cameraAvailable = true;
        s.media.answer = MediaPicker::Picked();
        s.media.answer.image = stored;
        s.media.answer.stored = stored;
        // Orientation 6 calls for a quarter turn clockwise, which brings the stored left half to
        // the top. Red must therefore end above blue; a turn the other way would give the same
        // size but swapped colours.
        s.media.answer.metadataOrientation = 6;
        s.form->actionSheetClickedButtonAtIndex(nullptr, 0);
        QTRY_COMPARE(s.form->photoImgArr().size(), 1);
        const QImage kept = s.form->photoImgArr().first();
        QCOMPARE(kept.size(), QSize(600, 800));
        // Both points lie far from the seam at height 400, where scaling may blend the two
        // colours, so exact values can be compared.
        QCOMPARE(QColor(kept.pixel(300, 20)), QColor(Qt::red));
        QCOMPARE(QColor(kept.pixel(300, 780)), QColor(Qt::blue));
        QVERIFY(!s.form->buttonBg()->findChild<Button *>(u"add"_s));

        s.form->seePhoto(0);
        auto *viewer = qobject_cast<PhotoViewController *>(s.nav->presentedViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->image().size(), QSize(600, 800));
        s.form->dismissViewController(false);

        s.form->canclePhotoBtn(0);
        QVERIFY(s.form->photoImgArr().isEmpty());
        QVERIFY(s.form->buttonBg()->findChild<Button *>(u"add"_s));
    }

    // Brand and model lists fetched once; choosing rules; styles; transmission; guards.
    void pickers()
    {
        Stage s;
        QVERIFY(s.open());
        // The third brand has no name and must be left out of the choices, which is why two are
        // expected from three entries.
        s.api.replyForCmd(u"vehicleBrandInfo"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"brandList", QJsonArray{QJsonObject{{"id", "1"}, {"name", "奥迪"}}, QJsonObject{{"id", "2"}, {"name", "宝马"}},
                                     QJsonObject{{"id", "3"}}}}}}}));
        s.form->showBrandSelector();
        QTRY_VERIFY(s.form->brandsData().has_value());
        QCOMPARE(*s.form->brandsData(), (QStringList{u"奥迪"_s, u"宝马"_s}));
        s.form->showBrandSelector();
        // The second opening must use the list already held. The pause lets an unwanted request
        // arrive before they are counted.
        QTest::qWait(50);
        QCOMPARE(s.api.requestsForCmd(u"vehicleBrandInfo"_s).size(), 1);
        QCOMPARE(s.api.requestsForCmd(u"vehicleBrandInfo"_s).first().params(), QJsonObject());

        // the brand already chosen changes only the brand row
        s.form->brandChosen(u"奥迪"_s);
        QCOMPARE(s.form->field(S::ProductRow)->text(), u"A4L"_s);
        QCOMPARE(s.form->field(S::DisplacementRow)->text(), u"1.6L"_s);

        // styles: displacement and gearbox rows
        s.form->showStylePikcer(s.form->field(S::StyleRow));
        QVERIFY(s.form->stylePicker());
        QCOMPARE(s.sent(u"vehicleStyleNewList"_s).first().params(), (QJsonObject{{"productId", "P1"}}));
        // One style as the server describes it, with the text and enabled state then expected of
        // the displacement and gearbox rows. An invalid t leaves the key out of the item
        // altogether.
        struct Style { const char *d; QVariant t; const char *shownD; bool dEnabled; const char *shownT; bool tEnabled; };
        // A bare 1.6 gains an L and 1.8T stays as it is. A missing gearbox shows the automatic and
        // stays open to choice, while the unknown 7 shows nothing and is locked. An empty
        // displacement leaves its row open.
        const Style styles[] = {{"1.6", u"2"_s, "1.6L", false, "无级变速(CVT)", false},
                                {"1.8T", QVariant(), "1.8T", false, "自动(AT)", true},
                                {"", u"7"_s, "", true, "", false}};
        // The styles run on the same form in order, so each starts from the rows the last one
        // left. This shows locked rows opening again: the gearbox on the second pass, the
        // displacement on the third.
        for (const Style &st : styles) {
            QVariantMap item{{u"styleId"_s, u"S"_s}, {u"styleName"_s, u"款"_s}, {u"displacement"_s, QString::fromUtf8(st.d)}};
            if (st.t.isValid())
                item.insert(u"transmissionType"_s, st.t);
            s.form->styleChosen(item, s.form->field(S::StyleRow));
            QCOMPARE(s.form->field(S::DisplacementRow)->text(), QString::fromUtf8(st.shownD));
            QCOMPARE(s.form->field(S::DisplacementRow)->isEnabled(), st.dEnabled);
            QCOMPARE(s.form->field(S::TransmissionRow)->text(), QString::fromUtf8(st.shownT));
            QCOMPARE(s.form->field(S::TransmissionRow)->isEnabled(), st.tEnabled);
        }
        s.form->transmissionChosen(u"手动(MT)"_s, s.form->field(S::TransmissionRow));
        QCOMPARE(s.form->transmissionType(), u"1"_s);

        // a custom displacement, then another brand whose models were never fetched
        s.form->displacementChosen(u"自定义"_s, s.form->field(S::DisplacementRow));
        QVERIFY(s.form->customView());
        s.form->customField()->setText(u"1.5"_s);
        // Switches the unit to T. Confirming clears the tick, so the next custom value, 1.5, comes
        // out as 1.5L without touching the box.
        s.form->checkboxSelected();
        QCOMPARE(s.form->units()->text(), u"T"_s);
        s.form->confirm();
        QCOMPARE(s.form->field(S::DisplacementRow)->text(), u"1.5T"_s);
        QVERIFY(!s.form->buttonSelected());
        s.form->displacementChosen(u"自定义"_s, s.form->field(S::DisplacementRow));
        // typed into the field: a point put between two digits is taken, a third digit is cut
        TextField *custom = s.form->customField();
        custom->setText(u"12"_s);
        // With the caret between the digits the point makes 1.2, which is allowed. The rule has to
        // judge the whole resulting text, not the key or the end of the field.
        custom->setCursorPosition(1);
        QTest::keyClicks(custom, u"."_s);
        QCOMPARE(custom->text(), u"1.2"_s);
        custom->setText(u"12"_s);
        custom->setCursorPosition(2);
        QTest::keyClicks(custom, u"3"_s);
        QCOMPARE(custom->text(), u"12"_s);
        custom->setText(u"1.5"_s);
        s.form->confirm();
        QCOMPARE(s.form->displaceId(), u"1.5L"_s);
        // Opened again and confirmed with nothing typed: the earlier 1.5L must survive.
        s.form->displacementChosen(u"自定义"_s, s.form->field(S::DisplacementRow));
        s.form->confirm();
        QCOMPARE(s.form->field(S::DisplacementRow)->text(), u"1.5L"_s);

        // A different brand makes the model and what hangs on it meaningless, so texts and ids are
        // cleared together and the displacement row is unlocked. An id left behind would be sent
        // with the wrong brand.
        s.form->brandChosen(u"宝马"_s);
        QCOMPARE(s.form->brandId(), u"2"_s);
        QCOMPARE(s.form->field(S::ProductRow)->text(), QString());
        QCOMPARE(s.form->productId(), QString());
        QCOMPARE(s.form->field(S::DisplacementRow)->text(), QString());
        QVERIFY(s.form->field(S::DisplacementRow)->isEnabled());
        QCOMPARE(s.form->displaceId(), QString());
        QCOMPARE(s.form->transmissionType(), QString());

        // guards
        s.form->showStylePikcer(s.form->field(S::StyleRow));
        // These two refusals depend on the brand change above, which left the form without a
        // model.
        QCOMPARE(s.toast(), u"请先选择品牌和型号"_s);
        s.form->showPickerwitharrayWith({u"1.6L"_s, u"自定义"_s}, s.form->field(S::DisplacementRow));
        QCOMPARE(s.toast(), u"请先选择型号"_s);

        // the models of the new brand: fetched once, the first choice fills the row
        s.api.replyForCmd(u"vehicleProductInfo"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"productList", QJsonArray{QJsonObject{{"id", "P7"}, {"name", "3系"}}}}}}}));
        s.form->showProductSelector();
        // Models are held per brand id, so the entry for 2 is awaited, not just some filled list.
        QTRY_VERIFY(s.form->productsData().contains(u"2"_s));
        QCOMPARE(s.api.requestsForCmd(u"vehicleProductInfo"_s).first().params(), (QJsonObject{{"brandId", "2"}}));
        s.form->productChosen(0, u"3系"_s);
        QCOMPARE(s.form->productId(), u"P7"_s);
        QCOMPARE(s.form->field(S::ProductRow)->text(), u"3系"_s);
        // The model already shown, chosen again, keeps the rows chosen for it.
        s.form->field(S::StyleRow)->setText(u"2019款"_s);
        s.form->productChosen(0, u"3系"_s);
        QCOMPARE(s.form->field(S::StyleRow)->text(), u"2019款"_s);
        s.form->field(S::StyleRow)->setText(QString());
        s.form->showProductSelector();
        QTest::qWait(50);
        QCOMPARE(s.api.requestsForCmd(u"vehicleProductInfo"_s).size(), 1);

        // the listing after the brand change sends no displacement
        s.fill();
        s.addPhoto(picture(400, 300));
        s.api.replyForCmd(u"saleSecondhandVehicle"_s, FakeReply::silent());
        s.form->sellVehicle();
        // Neither the vehicle's 1.6L nor the custom 1.5L may come through, since both belonged to
        // the brand that was left.
        QCOMPARE(s.sent(u"saleSecondhandVehicle"_s).first().params().value("displacement"), QJsonValue(""));
    }

    void customInput_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("cut");
        QTest::newRow("two digits") << u"12"_s << true << QString();
        // The cut column is the text to keep instead of the refused one: 123 becomes 12, and 1.55
        // becomes 1.5. It stays empty where the input is simply refused.
        QTest::newRow("third digit") << u"123"_s << false << u"12"_s;
        QTest::newRow("leading point") << u".5"_s << false << QString();
        QTest::newRow("double point") << u"1.."_s << false << QString();
        QTest::newRow("one decimal") << u"1.5"_s << true << QString();
        QTest::newRow("two decimals") << u"1.55"_s << false << u"1.5"_s;
        QTest::newRow("letter") << u"1a"_s << false << QString();
        QTest::newRow("letters") << u"ab"_s << false << QString();
        // Unicode counts this character as a digit, so a general digit test would let it in; plain
        // 0 to 9 is what the rule takes.
        QTest::newRow("full-width digit") << u"１"_s << false << QString();
    }
    void customInput()
    {
        QFETCH(QString, proposed);
        QString cut;
        QTEST(S::customInputAccepts(proposed, &cut), "accepted");
        QTEST(cut, "cut");
    }

    // "我要卖车" of the used-car list opens the form.
    void openedFromList()
    {
        Stage s;
        // The used-car list is the first screen here, so open() is not used and the stage's form
        // pointer stays null. The form is looked up on the navigation stack instead.
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::silent());
        auto *list = new UsedVehicleViewController;
        QVERIFY(s.show(list));
        list->gotoSalePage();
        auto *form = qobject_cast<S *>(s.nav->topViewController());
        QVERIFY(form && form->view()->isVisible());
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without that the class would lack the meta-object through which Qt Test finds its slots.
VELMOR_TEST_MAIN(TestUsedCarSale)
#include "tst_used_car_sale.moc"
