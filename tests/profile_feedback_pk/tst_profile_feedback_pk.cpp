/*
 * Drives the user settings, feedback and PK web page screens through fakes and checks what they
 * send, show and store. Each test or data row builds its own Stage, shows a screen in it, acts
 * through setters, fields, taps or simulated navigations, and then reads the recorded requests,
 * toasts and session. Replies, toasts and animations arrive later, so results that depend on them
 * are polled with the QTRY macros. Time comes from the stage's clock, which tests set or advance
 * before they check dates or wait for something to end.
 */
#include "ActionSheetDatePicker.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "CarPKViewController.h"
#include "FakeKeyboard.h"
#include "FakeKits.h"
#include "FakeWebView.h"
#include "FeedBackViewController.h"
#include "KZButtonGroup.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "Session.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestMain.h"
#include "TextField.h"
#include "UserData.h"
#include "UserInfoViewController.h"
#include "UserLoginHis.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// The screens take "result" 0 as success; failedSaveKeepsSession answers with 3 and a note to get
// the other path.
FakeReply ok()
{
    return FakeReply::json(QJsonObject{{"result", 0}});
}

// The session of "wanglei88" (see ScreenStage) with a password and a login detail, the share kit
// and hand-off faked.
struct ProfileFakes
{
    // Keeps each opened sheet as a list of its items, so a test can count the sheets and look into
    // the last one.
    FakeShareKit share;
    // Records addresses such as "tel:10086" that leave the app, so nothing is dialled during a
    // run.
    FakeHandoff handoff;
};

// Built anew in each test and data row, so a password, city or override changed by one row doesn't
// reach the next.
struct Stage : VelmorTest::ScreenStageWith<ProfileFakes>
{
    Stage()
    {
        // Default replies for the four commands that these screens send. A test that needs a delay
        // or an error registers its own reply for the same command afterwards, as fieldSaves does
        // for modUser.
        for (const char *cmd : {"modUser", "changePassword", "qtrAppSuggest", "vehicleComplain"})
            api.replyForCmd(QString::fromLatin1(cmd), ok());
        // A known starting value: the refused rows of passwordChecks prove that it is still there,
        // the accepted ones that it was replaced.
        user->setPassword(u"old-pass"_s);
        SigninDetail detail;
        detail.userName = u"wanglei88"_s;
        detail.mobile = u"13900000001"_s;
        detail.email = u"w@example.com"_s;
        user->setSignData(detail);
    }
    // AppSettings is shared by the whole process. A failed check returns early from its test, but
    // this destructor still runs, so the device height set in keyboardLift can't reach later
    // tests.
    ~Stage() { AppSettings::instance().clearOverrides(); }
    // Turns the result of the base's show into a test failure. QVERIFY returns from this function
    // alone, so the calling test goes on to its next line.
    void show(ViewController *root) { QVERIFY(ScreenStage::show(root)); }
};

} // namespace

class TestProfileFeedbackPk : public QObject
{
    Q_OBJECT

private slots:
    // Must run before a web screen is created, and initTestCase is called ahead of the other
    // slots. The tests cast webView() to FakeWebView, which works only with this factory in place.
    void initTestCase() { BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; }); }

    void screensRegistered()
    {
        for (const QString &name : {u"UserInfoViewController"_s, u"FeedBackViewController"_s, u"CarPKViewController"_s})
            QVERIFY2(ScreenRegistry::isRegistered(name), qPrintable(name));
        Stage stage;
        // Created by name with a map of arguments, the way other screens reach it, so this covers
        // the argument keys "url" and "title" as well as the registration.
        ViewController *pk = ScreenRegistry::create(u"CarPKViewController"_s,
                                                    {{u"url"_s, u"http://pk.example/pklist?vehicleId=7"_s},
                                                     {u"title"_s, u"车辆PK"_s}});
        stage.show(pk);
        auto *page = qobject_cast<CarPKViewController *>(pk);
        QVERIFY(page);
        QCOMPARE(page->title(), u"车辆PK"_s);
        auto *web = qobject_cast<FakeWebView *>(page->webView());
        // value(0) yields an empty QUrl when nothing was loaded, so that case ends as a failed
        // comparison and not as an index assertion.
        QCOMPARE(web->loadedUrls.value(0), QUrl(u"http://pk.example/pklist?vehicleId=7"_s));
    }

    // --- user information ---------------------------------------------------------------------

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("toast"); // empty: sent
        // Two spaces count as no name, because the name is trimmed; " u " in a later row goes out
        // as "u".
        QTest::newRow("blank name") << "  " << "a" << "123456" << "123456" << "用户名不能为空";
        QTest::newRow("no old") << "u" << "" << "123456" << "123456" << "原密码不能为空";
        QTest::newRow("no new") << "u" << "a" << "" << "123456" << "新密码填写不完整";
        QTest::newRow("no repeat") << "u" << "a" << "123456" << "" << "新密码填写不完整";
        // The limits are inclusive: 5 and 21 characters are refused here, 6 and 20 are sent in the
        // last two rows.
        QTest::newRow("5 chars") << "u" << "a" << "12345" << "12345" << "密码长度应在6与20之间";
        QTest::newRow("21 chars") << "u" << "a" << QString(21, u'x') << QString(21, u'x') << "密码长度应在6与20之间";
        QTest::newRow("differ") << "u" << "a" << "123456" << "123457" << "两次输入的密码不一致";
        QTest::newRow("6 chars") << " u " << "a" << "123456" << "123456" << "";
        QTest::newRow("20 chars") << "u" << "a" << QString(20, u'x') << QString(20, u'x') << "";
    }
    void passwordChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, toast);
        Stage stage;
        auto *info = new UserInfoViewController;
        stage.show(info);
        QCOMPARE(info->title(), u"用户设置"_s);
        // The name comes from the session before the row's own value overwrites it.
        QCOMPARE(info->userName(), u"wanglei88"_s);
        info->setUserName(name);
        info->setOldPassWord(old);
        info->setEwPassWord(fresh);
        info->setReNewPassWord(again);
        info->changePassWord();
        // A refused change must stop before the network and leave the session alone. The return is
        // needed because the rest of the test demands a request.
        if (!toast.isEmpty()) {
            QVERIFY(stage.toasts().contains(toast));
            QVERIFY(stage.nothingSent());
            QCOMPARE(stage.user->password(), u"old-pass"_s);
            return;
        }
        const auto sent = stage.sent(u"changePassword"_s);
        QCOMPARE(sent.size(), 1);
        // "a" goes out as the old password although the session holds "old-pass": the screen
        // doesn't compare the two and leaves that decision to the server. The whole object is
        // compared, so an extra member fails too.
        QCOMPARE(sent.first().params(),
                 (QJsonObject{{"oldPassword", old}, {"newPassword", fresh}, {"userName", name.trimmed()},
                              {"clientType", "2"}, {"encryptMethod", "0"}}));
        QTRY_VERIFY(stage.toasts().contains(u"修改成功"_s));
        // The session and the stored credential take the new password.
        QCOMPARE(stage.user->password(), fresh);
        // The credential is filed under the session's name, "wanglei88", even though the request
        // carried "u".
        QTRY_COMPARE(stage.credentials.passwords.value(u"wanglei88"_s), fresh);
    }

    void fieldSaves_data()
    {
        // One number picks the setter, the save button, the fallback operation and the stored
        // field: 1 mobile, 2 e-mail, 3 city, 4 birthday.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("toast");       // empty: sent
        QTest::addColumn<QString>("key");         // the field sent
        QTest::newRow("no mobile") << 1 << "" << "请输入手机号" << "";
        // Eleven digits long, so only the second digit can be the reason for the refusal; the next
        // row starts with a valid "139" but is one digit short.
        QTest::newRow("second digit 2") << 1 << "12900000000" << "请输入正确的手机号" << "";
        QTest::newRow("ten digits") << 1 << "1390000000" << "请输入正确的手机号" << "";
        QTest::newRow("mobile") << 1 << "13812345678" << "" << "mobile";
        QTest::newRow("bad e-mail") << 2 << "w@" << "请填写正确的邮箱" << "";
        QTest::newRow("no e-mail") << 2 << "" << "请填写正确的邮箱" << "";
        QTest::newRow("e-mail") << 2 << "li@example.com" << "" << "email";
        QTest::newRow("no city") << 3 << "" << "请选择城市" << "";
        QTest::newRow("city") << 3 << "310100" << "" << "cityId";
        QTest::newRow("no birthday") << 4 << "" << "请选择生日" << "";
        QTest::newRow("birthday") << 4 << "1990-05-04" << "" << "birthday";
    }
    void fieldSaves()
    {
        QFETCH(int, section);
        QFETCH(QString, value);
        QFETCH(QString, toast);
        QFETCH(QString, key);
        Stage stage;
        // Replaces the immediate success from Stage. Without the delay the save could finish
        // before the progress display is looked for.
        stage.api.replyForCmd(u"modUser"_s, ok().delayed(300));
        auto *info = new UserInfoViewController;
        stage.show(info);
        switch (section) {
        case 1: info->setPhoneNum(value); break;
        case 2: info->setEmail(value); break;
        case 3:
            // A city arrives by notification, as from the city picker. In the "no city" row
            // nothing is posted, so the save meets a screen without a city.
            if (!value.isEmpty())
                NotificationCenter::defaultCenter().post(
                    NotificationName::switch_city,
                    QVariantMap{{u"cityName"_s, u"上海"_s}, {u"cityId"_s, value}, {u"provinceId"_s, u"31"_s}});
            break;
        default: info->setBirthDay(value); break;
        }
        if (section == 3 && !value.isEmpty()) {
            QCOMPARE(info->cityName(), u"上海"_s);
            QVERIFY(stage.nothingSent()); // shown, not yet saved
        }
        Button *save = info->saveButton(section);
        if (!save) { // out of sight: the operation the button calls
            // The first entry is a filler so that section numbers index the array directly:
            // section 4 runs changeBirthDay.
            const std::function<void()> ops[] = {[] {}, [info] { info->changePhone(); }, [info] { info->changeEmail(); },
                                                 [info] { info->changeCity(); }, [info] { info->changeBirthDay(); }};
            ops[section]();
        } else {
            QTest::mouseClick(save, Qt::LeftButton);
        }
        if (!toast.isEmpty()) {
            QVERIFY(stage.toasts().contains(toast));
            QVERIFY(stage.nothingSent());
            return;
        }
        const auto sent = stage.sent(u"modUser"_s);
        QCOMPARE(sent.size(), 1);
        QVERIFY(AnimateHud::HUDForView(info->view())); // while the save runs
        const QJsonObject params = sent.first().params();
        // A modUser request names its user and carries the changed field under its own key, for
        // example "mobile" with "13812345678".
        QCOMPARE(params.value(u"userName"_s).toString(), u"wanglei88"_s);
        QCOMPARE(params.value(key).toString(), value);
        // The province has no row of its own; it comes with the city in the notification and has
        // to be sent together with it.
        if (section == 3)
            QCOMPARE(params.value(u"provinceId"_s).toString(), u"31"_s);
        QTRY_VERIFY(stage.toasts().contains(u"修改成功"_s));
        QTRY_VERIFY(!AnimateHud::HUDForView(info->view()));
        // Read only after the success toast, when the session has taken the new value.
        const SigninDetail &detail = *stage.user->signData();
        // Slot 0 is empty to keep the section numbering: the "mobile" row compares stored[1],
        // which is detail.mobile, with "13812345678".
        const QString stored[] = {{}, detail.mobile, detail.email, detail.cityId, detail.birthday};
        QCOMPARE(stored[section], value);
    }

    void rowsFieldsAndReturnKeys()
    {
        Stage stage;
        // The delay keeps the progress display up long enough to be checked after the last return
        // key.
        stage.api.replyForCmd(u"changePassword"_s, ok().delayed(300));
        auto *info = new UserInfoViewController;
        stage.show(info);
        // fieldAt takes section, then row, while IndexPath::forRow takes row, then section:
        // fieldAt(0, 1) and forRow(1, 0) mean the same line.
        TextField *name = info->fieldAt(0, 0);
        QVERIFY(name && name->isReadOnly());
        QVERIFY(!name->hasFocus());
        // Rows show their framed background (a grey edge on the white list).
        const QImage row = info->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0))->grab().toImage();
        // Samples the leftmost pixel at half height. Pure white has a grey value of 255, so a
        // result of 235 or more means that no edge was drawn.
        QVERIFY2(qGray(row.pixel(0, row.height() / 2)) < 235, qPrintable(QColor(row.pixel(0, row.height() / 2)).name()));
        QCOMPARE(name->text(), u"wanglei88"_s);
        QCOMPARE(info->fieldAt(1, 0)->text(), u"13900000001"_s);
        // Typed passwords reach the save through the return key of the last row.
        info->fieldAt(0, 1)->setText(u"old-pass"_s);
        info->fieldAt(0, 2)->setText(u"new-pass"_s);
        info->fieldAt(0, 3)->setText(u"new-pass"_s);
        // Return on the old password only moves the focus to the next field; the same key on the
        // last row below starts the save.
        QVERIFY(info->textFieldShouldReturn(info->fieldAt(0, 1)));
        QVERIFY(info->fieldAt(0, 2)->hasFocus());
        QVERIFY(stage.api.requests().isEmpty());
        info->textFieldShouldReturn(info->fieldAt(0, 3));
        const auto sent = stage.sent(u"changePassword"_s);
        QCOMPARE(sent.size(), 1);
        QVERIFY(AnimateHud::HUDForView(info->view()));
        QTRY_VERIFY(stage.toasts().contains(u"修改成功"_s));
        QTRY_VERIFY(!AnimateHud::HUDForView(info->view()));
        QCOMPARE(sent.first().params().value(u"newPassword"_s).toString(), u"new-pass"_s);

        // Without a city the city row shows the grey prompt; a city picked shows at once in black.
        const auto cityValue = [info]() -> Label * {
            // The row may have no cell while it is out of view, so it is scrolled in first. The
            // label is looked up again for each check, which avoids reading through a pointer to a
            // cell that was replaced after the city changed.
            info->tableView()->scrollToRowAtIndexPath(IndexPath::forRow(0, 3), TableView::ScrollPosition::Middle);
            TableViewCell *cell = info->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 3));
            return cell ? cell->contentView()->findChild<Label *>(u"cityLabel"_s) : nullptr;
        };
        QVERIFY(cityValue());
        QCOMPARE(cityValue()->text(), u"请选择城市"_s);
        QCOMPARE(cityValue()->textColor(), QColor(u"#ABABAB"_s));
        NotificationCenter::defaultCenter().post(
            NotificationName::switch_city, QVariantMap{{u"cityName"_s, u"上海"_s}, {u"cityId"_s, u"310100"_s}});
        QCOMPARE(cityValue()->text(), u"上海"_s);
        QCOMPARE(cityValue()->textColor(), QColor(Qt::black));
        // Picking a city changes only the display; sending it takes the row's save operation.
        QCOMPARE(stage.api.requestsForCmd(u"modUser"_s).size(), 0);

        // The city row opens the city picker.
        info->tableViewDidSelectRowAtIndexPath(info->tableView(), IndexPath::forRow(0, 3));
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"NewCitySelectViewController"_s));
    }

    void failedSaveKeepsSession()
    {
        Stage stage;
        // A result other than 0 makes the save fail, and the text of "resultNote" is what the user
        // sees.
        stage.api.replyForCmd(u"modUser"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "手机号已被使用"}}));
        auto *info = new UserInfoViewController;
        stage.show(info);
        info->setPhoneNum(u"13812345678"_s);
        info->changePhone();
        QTRY_VERIFY(stage.toasts().contains(u"手机号已被使用"_s));
        // The session keeps the old number, while the field keeps what was typed so that the user
        // can correct it.
        QCOMPARE(stage.user->signData()->mobile, u"13900000001"_s);
        QCOMPARE(info->phoneNum(), u"13812345678"_s);
    }

    void birthdayPicker()
    {
        Stage stage;
        // Fixes today as 9 March 2026, which the picker uses both as its starting date and as its
        // upper limit.
        stage.clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        auto *info = new UserInfoViewController;
        stage.show(info);
        // With no birthday set, the picker has nothing to start from and opens on today.
        info->setBirthDay(QString());
        info->showBirthDayPiker();
        ActionSheetDatePicker *picker = info->datePicker();
        QVERIFY(picker);
        QCOMPARE(picker->date().date(), QDate(2026, 3, 9));
        QCOMPARE(picker->minimumDate().date(), QDate(1900, 1, 1));
        QCOMPARE(picker->maximumDate().date(), QDate(2026, 3, 9));
        // A leap day inside the allowed range, to show that day and month pass through unchanged
        // and come out as "1988-02-29".
        picker->setDate(QDateTime(QDate(1988, 2, 29), QTime(0, 0)));
        picker->done();
        QCOMPARE(info->birthDay(), u"1988-02-29"_s);
    }

    // --- feedback -------------------------------------------------------------------------------

    void feedbackNeedsVehicle()
    {
        // No current vehicle is set here, unlike in the other tests that submit the form.
        Stage stage;
        auto *form = new FeedBackViewController;
        stage.show(form);
        QCOMPARE(form->title(), u"用户反馈"_s);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(stage.toasts().contains(u"没有车辆信息无法投诉提交"_s));
        QVERIFY(stage.nothingSent());
    }

    void feedbackSubmit_data()
    {
        QTest::addColumn<int>("choice"); // -1: untouched
        QTest::addColumn<QString>("code");
        QTest::newRow("default") << -1 << "1";
        // The choice is the index of the radio button and the code is one higher: index 6 sends
        // "7".
        QTest::newRow("App速度") << 6 << "7";
    }
    void feedbackSubmit()
    {
        QFETCH(int, choice);
        QFETCH(QString, code);
        Stage stage;
        // The 31 seconds are there to be dropped: the request carries "2026-12-17 09:05".
        stage.clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 31)));
        // A vehicle without an objId is enough for a suggestion, because the request holds no
        // vehicle field.
        stage.user->setCurSelectedVechile(std::make_shared<Vehicle>());
        // Lies beneath the form under test, so that the return to the previous screen after a
        // successful send can be seen.
        auto *first = new FeedBackViewController;
        stage.show(first);
        auto *form = new FeedBackViewController;
        first->navigationController()->pushViewController(form, false);
        if (choice >= 0)
            QTest::mouseClick(form->productGroup()->radios().at(choice), Qt::LeftButton);
        // The reply has to be slow enough for the second tap to fall while the first request is
        // still open.
        stage.api.replyForCmd(u"qtrAppSuggest"_s, ok().delayed(400));
        QVERIFY(VelmorTest::tapWhereItIs(&stage.window, form->submitButton()));
        QVERIFY(stage.api.waitForRequests(1, 3000));
        // The progress display shows while the suggestion is sent and takes a second tap.
        QVERIFY(AnimateHud::HUDForView(form->view()));
        // A false result means that the tap did not reach the button, which the progress display
        // covers.
        QVERIFY(!VelmorTest::tapWhereItIs(&stage.window, form->submitButton()));
        const auto sent = stage.sent(u"qtrAppSuggest"_s);
        QCOMPARE(sent.size(), 1);
        // "type" is a number while "suggestType" is a string, and an empty remark is sent as ""
        // rather than refused.
        QCOMPARE(sent.first().params(), (QJsonObject{{"userId", "100238"}, {"type", 1}, {"suggestTime", "2026-12-17 09:05"},
                                                     {"suggestType", code}, {"content", ""}}));
        QTRY_VERIFY(stage.toasts().contains(u"提交成功"_s));
        QTRY_COMPARE(stage.nav->topViewController(), first);
        // Counted again once the form has closed, so a late request from the second tap would show
        // up here.
        QCOMPARE(stage.api.requestsForCmd(u"qtrAppSuggest"_s).size(), 1);
    }

    void remarkLimit()
    {
        Stage stage;
        auto *form = new FeedBackViewController;
        stage.show(form);
        TextView *remark = form->complaintDesc();
        QString pasted;
        // Builds 200 different consecutive characters. Because none repeats, the comparisons below
        // can tell which ones were kept and which were dropped.
        for (int i = 0; i < 200; ++i)
            pasted += QChar(u'一' + i);
        QGuiApplication::clipboard()->setText(pasted);
        remark->setFocus();
        QTest::keySequence(remark, QKeySequence::Paste); // the user's paste
        // A paste over the limit isn't rejected as a whole: its first 120 characters stay and the
        // other 80 are cut.
        QCOMPARE(remark->text(), pasted.left(120));
        QVERIFY(stage.toasts().contains(u"最多只能输入120个汉字"_s));

        // Typing at the end of a full remark adds nothing and says so again.
        stage.clock.advance(2100);
        // The first toast has to be gone, or the check after the next key would find the old one
        // and prove nothing.
        QTRY_VERIFY(stage.toasts().isEmpty());
        // With the caret at the end the typed Y would be character 121, so it is the one cut off.
        remark->moveCursor(QTextCursor::End);
        QTest::keyClicks(remark, u"Y"_s);
        QCOMPARE(remark->text(), pasted.left(120));
        QVERIFY(stage.toasts().contains(u"最多只能输入120个汉字"_s));

        // Typing in the middle of a full remark keeps the new character and drops the last.
        QTextCursor cursor = remark->textCursor();
        // The Z goes in at index 10 and moves the old characters 10 to 119 up by one. The old 119
        // falls off the end, which leaves the old 118 as the last.
        cursor.setPosition(10);
        // textCursor() returns a copy, so the moved position counts only after it is set back.
        remark->setTextCursor(cursor);
        QTest::keyClicks(remark, u"Z"_s);
        QCOMPARE(remark->text().size(), 120);
        QCOMPARE(remark->text().at(10), u'Z');
        QCOMPARE(remark->text().right(1), pasted.mid(118, 1));
    }

    // The remark's height and the room to scroll, at rest and with the keyboard, by screen.
    void keyboardLift_data()
    {
        QTest::addColumn<int>("deviceHeight");
        QTest::addColumn<int>("remark");
        QTest::addColumn<int>("resting");
        QTest::addColumn<int>("lifted");
        QTest::addColumn<int>("offset");
        // The remark gives up 70 on the shorter screen (170 to 100) and the resting room grows by
        // the same 70 (15 to 85). The keyboard adds 375 in both rows: 390 - 15 and 460 - 85.
        QTest::newRow("4-inch") << 568 << 170 << 15 << 390 << 200;
        QTest::newRow("3.5-inch") << 480 << 100 << 85 << 460 << 240;
    }
    void keyboardLift()
    {
        QFETCH(int, deviceHeight);
        QFETCH(int, resting);
        QFETCH(int, lifted);
        QFETCH(int, offset);
        Stage stage;
        // Set before the form is constructed, so that its layout is worked out for this height.
        AppSettings::instance().setOverride(u"device/height"_s, deviceHeight);
        FakeKeyboard keyboard;
        auto *form = new FeedBackViewController;
        stage.show(form);
        // QTEST reads the "remark" column itself, which is why it isn't fetched above.
        QTEST(form->complaintDesc()->height(), "remark");
        ScrollView *scroll = form->scrollView();
        QCOMPARE(scroll->contentSize().height(), scroll->height() + resting);
        // The remark needs the focus before the keyboard appears, since the form scrolls to bring
        // the edited field into view.
        form->complaintDesc()->setFocus();
        keyboard.show();
        QCOMPARE(scroll->contentSize().height(), scroll->height() + lifted);
        // The scroll to the offset is animated: the clock is moved on and the position then
        // polled.
        stage.clock.advance(400);
        QTRY_COMPARE(int(scroll->contentOffset().y()), offset);
        keyboard.hide();
        QCOMPARE(scroll->contentSize().height(), scroll->height() + resting);
    }

    void storeComplaintBranch()
    {
        Stage stage;
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V7"_s;
        stage.user->setCurSelectedVechile(vehicle);
        auto *form = new FeedBackViewController;
        stage.show(form);
        // This type sends the form down the complaint path, as vehicleComplain instead of
        // qtrAppSuggest; the last check confirms that only one of the two went out.
        form->setType(u"4S服务"_s);
        form->setCatalog(u"产品质量"_s);
        form->sendMessage();
        const auto sent = stage.sent(u"vehicleComplain"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject params = sent.first().params();
        QCOMPARE(params.value(u"complainType"_s).toString(), u"101"_s);
        // The complaint names its vehicle by objId, so unlike the suggestion it needs a vehicle
        // with that value filled in.
        QCOMPARE(params.value(u"vehicleId"_s).toString(), u"V7"_s);
        QCOMPARE(params.value(u"complainTarget"_s).toString(), u"okwcioiikfwN979"_s);
        // A static lookup, so a further combination can be checked without filling in a form.
        QCOMPARE(FeedBackViewController::categoryCode(u"4S服务"_s, u"销售"_s, u"时间效率"_s), u"2"_s);
        QVERIFY(stage.api.requestsForCmd(u"qtrAppSuggest"_s).isEmpty());
    }

    // --- vehicle PK page ------------------------------------------------------------------------

    void pkBridgeAndHandoff()
    {
        Stage stage;
        auto *page = new CarPKViewController(u"http://pk.example/pklist?vehicleId=7"_s, u"车辆PK"_s);
        stage.show(page);
        auto *web = qobject_cast<FakeWebView *>(page->webView());
        QVERIFY(web);
        // Scripts may already have run while the page was shown, so the check is for growth after
        // the load rather than for a fixed count.
        const int bridgeRuns = int(web->scripts.size());
        web->finishLoad();
        QVERIFY(web->scripts.size() > bridgeRuns);
        QVERIFY(web->scripts.last().contains(u"kvdfunction://shareView"_s));

        // Page scripts may write the call with or without slashes, and QUrl parses the two
        // differently: "shareView" is the path in the first and the host in the second.
        for (const QString &call : {u"kvdfunction:shareView"_s, u"kvdfunction://shareView"_s}) {
            const int before = int(stage.share.sheets.size());
            // A false result stops the navigation: the call is only a signal to the app, and the
            // PK page has to stay loaded.
            QVERIFY(!web->simulateNavigation(QUrl(call)));
            QTRY_COMPARE(stage.share.sheets.size(), before + 1);
            const QVariantList items = stage.share.sheets.last();
            QCOMPARE(items.size(), 1);
            // The one shared item is a picture and not a link or text.
            QVERIFY(!items.first().value<QImage>().isNull());
        }
        QVERIFY(!web->simulateNavigation(QUrl(u"kvdfunction://other"_s)));
        // Something that must not happen can't be polled for, so a late sheet gets a short time to
        // appear. The expected 2 are those of the two spellings above.
        QTest::qWait(50);
        QCOMPARE(stage.share.sheets.size(), 2);

        QVERIFY(!web->simulateNavigation(QUrl(u"tel:10086"_s)));
        QTRY_COMPARE(stage.handoff.openedUrls(), QStringList{u"tel:10086"_s});
        // Neither the bridge calls nor the phone link has moved the page off its address.
        QCOMPARE(web->url(), QUrl(u"http://pk.example/pklist?vehicleId=7"_s));
    }

    void pkBackRule()
    {
        Stage stage;
        // The ampersand and the single quote have to arrive unchanged inside the double-quoted
        // script string.
        const QString start = u"http://pk.example/pklist?vehicleId=7&n='x"_s;
        auto *root = new FeedBackViewController;
        stage.show(root);
        auto *page = new CarPKViewController(start, u"车辆PK"_s);
        root->navigationController()->pushViewController(page, false);
        auto *web = qobject_cast<FakeWebView *>(page->webView());
        web->finishLoad();
        // Ordinary page addresses are let through, unlike the bridge and phone addresses, and put
        // the user two pages past the start.
        QVERIFY(web->simulateNavigation(QUrl(u"http://pk.example/a"_s)));
        QVERIFY(web->simulateNavigation(QUrl(u"http://pk.example/b"_s)));

        // Two pages deep: one step to the start, the address as one string literal.
        web->setScriptResult(u"window.location.href"_s, u"http://pk.example/b"_s);
        // The page asks the web view for window.location.href and compares the answer with its
        // start address. They differ here, so it loads the start again instead of closing.
        page->leftBarItemClick();
        QCOMPARE(web->scripts.last(), u"window.location=\"%1\";"_s.arg(start));
        QCOMPARE(web->goBackCount, 0);
        QCOMPARE(stage.nav->topViewController(), page);
        // A double quote in an address is escaped: a"b becomes "a\"b" and can't end the string
        // early.
        QVERIFY(CarPKViewController::locationScript(u"a\"b"_s).contains(u"\"a\\\"b\""_s));

        // On the start page: closes.
        web->setScriptResult(u"window.location.href"_s, start);
        // The same click with the start address as the answer closes the page.
        page->leftBarItemClick();
        QTRY_COMPARE(stage.nav->topViewController(), root);
    }

    void pkAnchorStartsNoProgress()
    {
        Stage stage;
        auto *page = new CarPKViewController(u"http://pk.example/pklist"_s, u"车辆PK"_s);
        stage.show(page);
        auto *web = qobject_cast<FakeWebView *>(page->webView());
        web->finishLoad();
        // The timer of the first load has to be gone, otherwise the next check couldn't tell it
        // from a new one.
        QTRY_VERIFY(!page->loadingTimer());
        // Only the fragment differs from the current address. The web view may follow it, but no
        // load begins, so a timer started here would wait for an end that doesn't come.
        QVERIFY(web->simulateNavigation(QUrl(u"http://pk.example/pklist#"_s)));
        QVERIFY(!page->loadingTimer());
        web->finishLoad();
        QVERIFY(web->simulateNavigation(QUrl(u"http://pk.example/other"_s)));
        // A different path is a real load, and its progress starts during the navigation call
        // itself, hence no polling.
        QVERIFY(page->loadingTimer());
    }

    void pkLoadsOnlyServerAddresses()
    {
        Stage stage;
        auto *page = new CarPKViewController(u"javascript:alert(1)"_s, u"车辆PK"_s);
        stage.show(page);
        // The screen still appears and has its web view, but an address with the javascript scheme
        // is never passed to it for loading.
        QVERIFY(qobject_cast<FakeWebView *>(page->webView())->loadedUrls.isEmpty());
    }
};

VELMOR_TEST_MAIN(TestProfileFeedbackPk)
#include "tst_profile_feedback_pk.moc"
