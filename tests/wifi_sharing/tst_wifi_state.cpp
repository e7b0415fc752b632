/*
 * Checks the hotspot page of a vehicle and the form that changes the hotspot's name and password.
 * The page's stage registers a first reply, opens the page and waits until the reply is stored;
 * tests then swap the replies to steer resets and changes. The form hands its values to the page,
 * which updates its rows at once and then sends the commands. The form's rules for saving and for
 * marking fields are also tested as static functions, apart from any screen.
 */
#include "AnimateHud.h"
#include "Button.h"
#include "ChangeWifiInformationViewController.h"
#include "CurrentWIFIStateViewController.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

FakeReply wifiReply(const QJsonObject &detail)
{
    return FakeReply::json(QJsonObject{{"cmd", "getWifiInfo"}, {"result", 0}, {"detail", detail}});
}

const QJsonObject kOn{{"deviceId", "D1"}, {"wifiStatus", "1"}, {"wifiSSID", "car_wifi"},
                      {"wifiPassword", "abc12345"}, {"wifiOutflow", "120M"}};
// The same hotspot without wifiStatus. It is the absence of the key that makes the page treat the
// hotspot as off, not a value such as "0".
const QJsonObject kOff{{"deviceId", "D1"}, {"wifiSSID", "car_wifi"}, {"wifiPassword", "abc12345"},
                       {"wifiOutflow", "120M"}};

FakeReply ok()
{
    return FakeReply::json(QJsonObject{{"result", 0}});
}

// The hotspot page of vehicle V1 after its first reply.
struct WifiStage : ScreenStage
{
    CurrentWIFIStateViewController *page = nullptr;

    // The reply has to be registered before the page is created, since the page queries without
    // any action by the test. The wait ends when the page has stored a reply, even one with an
    // empty detail, so tests start from a filled page. Its result is dropped, and the tests check
    // the page itself.
    explicit WifiStage(const QJsonObject &first, const QSize &windowSize = QSize(320, 568))
    {
        api.replyForCmd(u"getWifiInfo"_s, wifiReply(first));
        ViewController *screen = ScreenRegistry::create(u"CurrentWIFIStateViewController"_s,
                                                        {{u"vehicleID"_s, u"V1"_s}, {u"supportWifi"_s, true}});
        page = qobject_cast<CurrentWIFIStateViewController *>(screen);
        if (page && show(page, windowSize))
            static_cast<void>(QTest::qWaitFor([&]() { return page->WifiInfo().has_value(); }, 3000));
    }
    // The values come in row order: name, password, data used up as the server words it.
    QStringList values() const
    {
        QStringList out;
        for (const auto &row : page->WifiSetArr())
            out << row.tableValue;
        return out;
    }
    // A button counts only if its parents are visible too, so the page has to be on a shown
    // window. Hidden buttons that are still children of the page are left out.
    QList<Button *> visibleButtons() const
    {
        QList<Button *> out;
        for (Button *b : page->view()->findChildren<Button *>())
            if (b->isVisible())
                out << b;
        return out;
    }
    // The cast is needed because this method is const while the lookup takes a pointer to a window
    // that may be changed.
    bool hudShown() const { return !AnimateHud::allHUDsForView(const_cast<AppWindow *>(&window)).isEmpty(); }
    // Sends the press without a release, so the tests rely on the buttons acting on the press. If
    // no button has the title, nothing happens.
    void press(const QString &title)
    {
        for (Button *b : page->btnArr())
            if (b->currentTitle() == title)
                QTest::mousePress(b, Qt::LeftButton);
    }
};

} // namespace

class TestWifiState : public QObject
{
    Q_OBJECT

private slots:
    void query_data()
    {
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("on");
        const QStringList dashes{u"--"_s, u"--"_s, u"--"_s};
        // Without an SSID the three rows show dashes, even the password that the server did send.
        // The status alone decides whether the hotspot is on.
        QTest::newRow("no SSID, status on") << QJsonObject{{"wifiStatus", "1"}, {"wifiPassword", "x"}} << dashes << true;
        // An empty status still means on, because the key is there. With an SSID present, the
        // absent password and outflow become empty text and not dashes.
        QTest::newRow("status empty") << QJsonObject{{"wifiStatus", ""}, {"wifiSSID", "A"}} << QStringList{u"A"_s, u""_s, u""_s}
                                      << true;
        // Even "0" counts as on. The outflow is a number here and has to appear as the text 12.
        QTest::newRow("status 0") << QJsonObject{{"wifiStatus", "0"}, {"wifiSSID", "A"}, {"wifiPassword", "p1234567"},
                                                 {"wifiOutflow", 12}}
                                  << QStringList{u"A"_s, u"p1234567"_s, u"12"_s} << true;
        // The rows keep the server's values although the hotspot is off; only the buttons give way
        // to the notice.
        QTest::newRow("no status") << kOff << QStringList{u"car_wifi"_s, u"abc12345"_s, u"120M"_s} << false;
        QTest::newRow("no detail") << QJsonObject() << dashes << false;
    }
    void query()
    {
        QFETCH(QJsonObject, detail);
        QFETCH(QStringList, values);
        QFETCH(bool, on);
        WifiStage stage(detail);
        QVERIFY(stage.page);
        QCOMPARE(stage.page->title(), u"Wi-Fi管理"_s);
        const auto sent = stage.sent(u"getWifiInfo"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params(), (QJsonObject{{"vehicleId", "V1"}}));
        QCOMPARE(stage.values(), values);
        QCOMPARE(stage.page->WifiSetArr().first().title, u"设备名称"_s);
        QCOMPARE(stage.page->WifiSetTabView()->numberOfRowsInSection(0), 3);
        QCOMPARE(stage.page->btnArr().size(), on ? 2 : 0);
        QCOMPARE(stage.visibleButtons().size(), on ? 2 : 0);
        if (on)
            QCOMPARE(stage.page->btnArr().at(1)->currentTitle(), u"恢复出厂设置"_s);
        // The notice and the buttons exclude each other: the label exists exactly when there are
        // no buttons.
        QCOMPARE(stage.page->noticeLab() != nullptr, !on);
        if (!on)
            QCOMPARE(stage.page->noticeLab()->text(), u"提示:当前的车载Wi-Fi处于关闭状态,\n如需打开，请启动车辆"_s);
        QVERIFY(!stage.hudShown());
    }

    // The table's corners are round: the page's grey shows at its very corner, not inside.
    void tableCornersAreRound()
    {
        WifiStage stage(kOn);
        const QImage shot = stage.page->view()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QRect table = stage.page->WifiSetTabView()->geometry();
        // The image is in device pixels and the geometry in logical ones, so each point is scaled
        // first. At a ratio of 2 the point (20, 10) is read at (40, 20).
        const auto at = [&](const QPoint &p) { return shot.pixelColor((QPointF(p) * ratio).toPoint()); };
        const QColor grey(241, 241, 241);
        QCOMPARE(at(table.topLeft()), grey);
        // For a QRect bottomRight is the last point inside, so this still reads a pixel of the
        // table's own rectangle.
        QCOMPARE(at(table.bottomRight()), grey);
        // Eight points in from the corner the colour must differ, or a table that painted nothing
        // would pass the two checks above.
        QVERIFY(at(table.topLeft() + QPoint(8, 8)) != grey);
    }

    // In a window other than the phone's screen the page is laid out on the window.
    void layoutFollowsTheWindow()
    {
        WifiStage stage(kOn, QSize(400, 700));
        const auto *picture = stage.page->view()->findChild<QWidget *>(u"wifiPicture"_s);
        QVERIFY(picture);
        // The picture is centred: (400 - 120) / 2 = 140. The table and the buttons keep 20 on
        // either side, which leaves 400 - 40 = 360.
        QCOMPARE(picture->geometry(), QRect(140, 35, 120, 120));
        QCOMPARE(stage.page->WifiSetTabView()->width(), 360);
        QCOMPARE(stage.visibleButtons().size(), 2);
        QCOMPARE(stage.page->btnArr().first()->geometry(), QRect(20, 420, 360, 56));
    }

    // Two resets, the hotspot going from on to off: one success toast each, and in the end the
    // notice alone.
    void resetsOnThenOff()
    {
        WifiStage stage(kOn);
        stage.api.replyForCmd(u"resetWifiInfo"_s, ok());
        stage.press(u"恢复出厂设置"_s);
        // The progress display has to be up right after the press, before any reply has been
        // handled.
        QVERIFY(stage.hudShown());
        QCOMPARE(stage.sent(u"resetWifiInfo"_s).first().params(), (QJsonObject{{"vehicleId", "V1"}}));
        QTRY_COMPARE(stage.toasts(), QStringList{u"恢复出厂设置成功"_s});
        // The first query came from opening the page, the second follows the reset. It has already
        // been sent when the success toast appears.
        QCOMPARE(stage.api.requestsForCmd(u"getWifiInfo"_s).size(), 2);
        QCOMPARE(stage.visibleButtons().size(), 2);

        // Only the query's reply changes. The second reset succeeds as before, but the query after
        // it now finds the hotspot off.
        stage.api.replyForCmd(u"getWifiInfo"_s, wifiReply(kOff));
        stage.press(u"恢复出厂设置"_s);
        QVERIFY(stage.sent(u"getWifiInfo"_s, 3).size() == 3);
        QTRY_VERIFY(stage.page->noticeLab());
        QTRY_VERIFY(stage.visibleButtons().isEmpty());
        QVERIFY(stage.page->btnArr().isEmpty());
        const auto labels = stage.page->view()->findChildren<Label *>();
        // Counting the visible labels with the notice's opening words catches a notice that was
        // added twice, which noticeLab alone would not show.
        QCOMPARE(std::count_if(labels.begin(), labels.end(),
                               [](Label *l) { return l->isVisible() && l->text().startsWith(u"提示:"_s); }),
                 1);
        QVERIFY(!stage.hudShown());
    }

    // The reset itself is accepted and only the query after it is refused. The user then sees just
    // the query's note and no success toast, and the page keeps its old rows and both buttons.
    void resetFollowUpFails()
    {
        WifiStage stage(kOn);
        stage.api.replyForCmd(u"resetWifiInfo"_s, ok());
        // Replaced after the stage is built, so the page's first query still got the good reply
        // and filled the rows.
        stage.api.replyForCmd(u"getWifiInfo"_s,
                              FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "设备不在线"}}));
        stage.press(u"恢复出厂设置"_s);
        QTRY_COMPARE(stage.toasts(), QStringList{u"设备不在线"_s});
        QVERIFY(!stage.hudShown());
        QVERIFY(!stage.page->setRest());
        QCOMPARE(stage.values(), (QStringList{u"car_wifi"_s, u"abc12345"_s, u"120M"_s}));
        QCOMPARE(stage.visibleButtons().size(), 2);
    }

    // The form opened from the page hands back; the page updates its rows at once and sends.
    void formResult_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("cmds");
        QTest::addColumn<QJsonObject>("modify");
        QTest::addColumn<QStringList>("rows");
        // An empty password takes two commands: the one for a free password first, then the change
        // with an empty wifiPassword. The outflow row isn't part of the form and stays at 120M.
        QTest::newRow("password emptied")
            << kOn << u"新车wifi"_s << u""_s << QStringList{u"openWifiFreePassword"_s, u"modifyWifiInfo"_s}
            << QJsonObject{{"vehicleId", "V1"}, {"wifiSSID", u"新车wifi"_s}, {"wifiPassword", ""}}
            << QStringList{u"新车wifi"_s, u""_s, u"120M"_s};
        // An empty name means that the old one is kept. The change still carries it, so car_wifi
        // is sent along with the new password.
        QTest::newRow("name kept") << kOn << u""_s << u"pass9876"_s << QStringList{u"modifyWifiInfo"_s}
                                   << QJsonObject{{"vehicleId", "V1"}, {"wifiSSID", "car_wifi"}, {"wifiPassword", "pass9876"}}
                                   << QStringList{u"car_wifi"_s, u"pass9876"_s, u"120M"_s};
        // The server never named the hotspot: its "--" is not sent as the new name.
        QTest::newRow("unknown name kept")
            << QJsonObject{{"wifiStatus", "1"}} << u""_s << u"pass9876"_s << QStringList{u"modifyWifiInfo"_s}
            << QJsonObject{{"vehicleId", "V1"}, {"wifiPassword", "pass9876"}} << QStringList{u"--"_s, u"pass9876"_s, u"--"_s};
    }
    void formResult()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QStringList, cmds);
        QFETCH(QJsonObject, modify);
        QFETCH(QStringList, rows);
        WifiStage stage(first);
        // Neither command is answered, so the new rows checked below can't come from a reply.
        stage.api.replyForCmd(u"modifyWifiInfo"_s, FakeReply::silent());
        stage.api.replyForCmd(u"openWifiFreePassword"_s, FakeReply::silent());
        // Drops the page's opening query, so that the requests seen later are just those caused by
        // the save.
        stage.api.clearRequests();
        stage.press(u"修改名称及密码"_s);
        auto *form = qobject_cast<ChangeWifiInformationViewController *>(stage.nav->topViewController());
        QVERIFY(form);
        const bool named = first.contains(u"wifiSSID"_s);
        // The form opens with the page's current values, which are dashes if the server named no
        // hotspot. The old password is put in the confirmation field.
        QCOMPARE(form->renameWifiText()->text(), named ? u"car_wifi"_s : u"--"_s);
        QCOMPARE(form->againPassWordText()->text(), named ? u"abc12345"_s : u"--"_s);
        QVERIFY(!form->renamePassWordText()->isSecureTextEntry());
        form->renameWifiText()->setText(name);
        form->renamePassWordText()->setText(password);
        form->againPassWordText()->setText(password);
        // The first press may close the form and delete its button. The guarded pointer turns null
        // in that case, and the second press is then left out.
        QPointer<Button> save = form->saveButton();
        QTest::mousePress(save, Qt::LeftButton);
        // If the button is still there, a second press must not send the commands again; the exact
        // list of commands below would show it.
        if (save)
            QTest::mousePress(save, Qt::LeftButton);
        QVERIFY(!stage.alert());
        // Checked before the wait for requests: the page changes its rows from the form's values
        // at once.
        QCOMPARE(stage.values(), rows);
        QVERIFY(stage.api.waitForRequests(int(cmds.size())));
        // Gives a surplus command time to arrive, since the wait above ends once the expected
        // number is there.
        QTest::qWait(50);
        QStringList got;
        for (const RecordedRequest &r : stage.api.requests())
            got << r.cmd();
        // The order counts too: openWifiFreePassword has to come before modifyWifiInfo.
        QCOMPARE(got, cmds);
        QCOMPARE(stage.api.requestsForCmd(u"modifyWifiInfo"_s).first().params(), modify);
        // Only the emptied password sends two commands, and the first of them names just the
        // vehicle.
        if (cmds.size() == 2)
            QCOMPARE(stage.api.requests().first().params(), (QJsonObject{{"vehicleId", "V1"}}));
        QTRY_COMPARE(stage.nav->topViewController(), stage.page);
    }

    // A refused change shows the server's note; the rows keep the new values.
    void refusedChangeKeepsNewValues()
    {
        WifiStage stage(kOn);
        stage.api.replyForCmd(u"modifyWifiInfo"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "设备不在线"}}));
        // Calls the page directly with the values the form would hand over, so no form is open and
        // only the page's part is tested.
        stage.page->transformWifiInformation(u"car_2"_s, u"pass5678"_s);
        QTRY_COMPARE(stage.toasts(), QStringList{u"设备不在线"_s});
        // The refusal doesn't roll the rows back: they show what was asked for and not what the
        // server holds.
        QCOMPARE(stage.values(), (QStringList{u"car_2"_s, u"pass5678"_s, u"120M"_s}));
        QVERIFY(stage.api.requestsForCmd(u"openWifiFreePassword"_s).isEmpty());
        QCOMPARE(stage.visibleButtons().size(), 2);
    }

    void saveRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("alert");
        // An empty alert in the last column means that the save is accepted.
        const QString nothing = u"你还未做任何修改"_s;
        const QString nameAlert = u"注意:WIFI名称不得超过12个汉字、英文字母或者数字的组合"_s;
        const QString pwAlert = u"注意:密码只能为英文和数字8~16位"_s;
        const QString mismatch = u"两次密码输入不一致"_s;
        // With name and password both empty there is nothing to save, and this comes before the
        // mismatch with the filled confirmation.
        QTest::newRow("both empty") << u""_s << u""_s << u"abc"_s << nothing;
        QTest::newRow("13 characters") << u"abcdefghijklm"_s << u""_s << u""_s << nameAlert;
        QTest::newRow("blank") << u"car wifi"_s << u""_s << u""_s << nameAlert;
        QTest::newRow("hyphen") << u"car-wifi"_s << u""_s << u""_s << nameAlert;
        QTest::newRow("full-width mark") << u"车载，网络"_s << u""_s << u""_s << nameAlert;
        // The dashes shown for an unknown name can't be saved as a name, because hyphens are
        // refused. The valid, equal passwords don't help, since the name is judged too.
        QTest::newRow("unknown name") << u"--"_s << u"abcd1234"_s << u"abcd1234"_s << nameAlert;
        // The limit counts characters and not bytes: these twelve ideographs pass although they
        // take 36 bytes in UTF-8.
        QTest::newRow("twelve ideographs") << u"一二三四五六七八九十百千"_s << u""_s << u""_s << QString();
        QTest::newRow("7 characters") << u""_s << u"abc1234"_s << u"abc1234"_s << pwAlert;
        // Eight letters and nine digits make 17, one over the limit of 16. The row above is one
        // under the lower limit of 8.
        QTest::newRow("17 characters") << u""_s << u"abcdefgh123456789"_s << u"abcdefgh123456789"_s << pwAlert;
        // The underscore is refused in a password but allowed in a name, as car_1 in the last row
        // shows.
        QTest::newRow("underscore") << u""_s << u"abcd_1234"_s << u"abcd_1234"_s << pwAlert;
        QTest::newRow("password blank") << u""_s << u"abcd 1234"_s << u"abcd 1234"_s << pwAlert;
        // An empty password is compared with the confirmation as well. Here the name is a real
        // change, so the alert about no changes doesn't come first.
        QTest::newRow("empty password, filled confirmation") << u"car"_s << u""_s << u"abcd1234"_s << mismatch;
        QTest::newRow("differ") << u""_s << u"abcd1234"_s << u"abcd12345"_s << mismatch;
        QTest::newRow("empty name, valid password") << u""_s << u"abcd1234"_s << u"abcd1234"_s << QString();
        QTest::newRow("name, no password") << u"car_1"_s << u""_s << u""_s << QString();
    }
    void saveRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, alert);
        QCOMPARE(ChangeWifiInformationViewController::saveAlert(name, password, again), alert);
    }

    // A refused save shows the alert with its one button; an accepted one calls the block once.
    void formAlertAndBlock()
    {
        ScreenStage stage;
        auto *form = new ChangeWifiInformationViewController;
        // Set before the form is shown, so that it opens with the dashes of a hotspot whose name
        // is unknown.
        form->setFormaWifiName(u"--"_s);
        form->setFormaWifiPassWord(u"--"_s);
        QStringList handed;
        // Joins both values with a bar, so one string per call shows the name, the password and
        // the number of calls.
        form->setTransformWifiInformation([&](const QString &n, const QString &p) { handed << n + u"|"_s + p; });
        QVERIFY(stage.show(form));
        // Nothing has been edited yet, so the dashes themselves are judged as the name and
        // refused.
        QTest::mousePress(form->saveButton(), Qt::LeftButton);
        AlertView *alert = stage.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"注意:WIFI名称不得超过12个汉字、英文字母或者数字的组合"_s);
        QCOMPARE(alert->message(), QString());
        QCOMPARE(alert->buttonTitleAtIndex(0), u"重新输入"_s);
        alert->clickButtonAtIndex(0);
        // The alert may take a moment to go. The block must not have run by then, since closing
        // the alert saves nothing.
        QTRY_VERIFY(!stage.alert());
        QVERIFY(handed.isEmpty());
        form->renameWifiText()->setText(u"一二三四五六七八九十百千"_s);
        form->renamePassWordText()->clear();
        form->againPassWordText()->clear();
        QTest::mousePress(form->saveButton(), Qt::LeftButton);
        // The second press comes after an accepted save and must not hand the values over again.
        QTest::mousePress(form->saveButton(), Qt::LeftButton);
        QCOMPARE(handed, QStringList{u"一二三四五六七八九十百千|"_s});
        // Counts UTF-8 bytes: 12 ideographs of 3 bytes each are 36, while the five ASCII
        // characters of car_1 are 5.
        QCOMPARE(ChangeWifiInformationViewController::calculateByte(u"一二三四五六七八九十百千"_s), 36);
        QCOMPARE(ChangeWifiInformationViewController::calculateByte(u"car_1"_s), 5);
    }

    void marks_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("mark");
        using M = ChangeWifiInformationViewController::Mark;
        // Field 0 is the name, 1 the password and 2 the confirmation. The mark is held as an int
        // so that it fits a plain table column.
        QTest::newRow("name ok") << 0 << u"car"_s << u""_s << u""_s << int(M::Accepted);
        QTest::newRow("name bad") << 0 << u"c-r"_s << u""_s << u""_s << int(M::Refused);
        // An empty field is neither right nor wrong, so its mark is left as it is.
        QTest::newRow("name empty") << 0 << u""_s << u""_s << u""_s << int(M::Keep);
        QTest::newRow("password bad") << 1 << u""_s << u"abc"_s << u""_s << int(M::Refused);
        QTest::newRow("again equal") << 2 << u""_s << u"abcd1234"_s << u"abcd1234"_s << int(M::Accepted);
        QTest::newRow("again differs") << 2 << u""_s << u"abcd1234"_s << u"abcd"_s << int(M::Refused);
        // The empty confirmation gets Keep even though the password it belongs to is too short.
        QTest::newRow("again empty") << 2 << u""_s << u"abc"_s << u""_s << int(M::Keep);
        // Being equal is not enough: the confirmation is refused as long as the password breaks
        // its own rules.
        QTest::newRow("both invalid, equal") << 2 << u""_s << u"abc"_s << u"abc"_s << int(M::Refused);
    }
    void marks()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(int, mark);
        QCOMPARE(int(ChangeWifiInformationViewController::markFor(field, name, password, again)), mark);
    }

    // Marks follow the focus: removed while a field is edited, judged when it ends.
    void marksOnFields()
    {
        ScreenStage stage;
        auto *form = new ChangeWifiInformationViewController;
        QVERIFY(stage.show(form));
        TextField *name = form->renameWifiText();
        for (TextField *field : {name, form->renamePassWordText(), form->againPassWordText()}) {
            QCOMPARE(field->placeholderFont().pixelSize(), 12);
            QVERIFY(field->placeholderFont().bold());
        }
        QCOMPARE(form->againPassWordText()->placeholder(), u"请再输入新Wi-Fi密码"_s);
        name->setFocus();
        QTest::keyClicks(name, u"car-1"_s);
        // Ending the editing takes the focus away, and that is when the hyphen in car-1 is judged.
        form->endEditing();
        QCOMPARE(ChangeWifiInformationViewController::markOf(name), u"sign-error-icon"_s);
        name->setFocus();
        // Back in focus the field loses its mark although the text is still wrong.
        QCOMPARE(ChangeWifiInformationViewController::markOf(name), QString());
        // The text is set without key strokes, yet it is judged as well, because the check runs
        // when the editing ends and not while typing.
        name->setText(u"car_1"_s);
        form->endEditing();
        QCOMPARE(ChangeWifiInformationViewController::markOf(name), u"sign-check-icon"_s);
        // The password is still empty, so judging it adds no mark.
        QCOMPARE(ChangeWifiInformationViewController::markOf(form->renamePassWordText()), QString());

        // A touch on the page outside the fields ends the editing and judges every field.
        form->renamePassWordText()->setFocus();
        QTest::keyClicks(form->renamePassWordText(), u"abc"_s);
        // The point lies 4 from the left and 4 above the bottom edge of the page, clear of the
        // fields, so the click lands on the page itself.
        QTest::mouseClick(form->view(), Qt::LeftButton, {}, QPoint(4, form->view()->height() - 4));
        QVERIFY(!form->renamePassWordText()->hasFocus());
        QCOMPARE(ChangeWifiInformationViewController::markOf(form->renamePassWordText()), u"sign-error-icon"_s);
        // The name wasn't edited this time and is still valid, so it comes out of the new round
        // with the same mark.
        QCOMPARE(ChangeWifiInformationViewController::markOf(name), u"sign-check-icon"_s);
    }
};

VELMOR_TEST_MAIN(TestWifiState)
#include "tst_wifi_state.moc"
