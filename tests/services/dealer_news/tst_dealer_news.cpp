/*
 * Checks the activity and news article pages, from how they are opened, through the detail
 * request, header, article and sign-up, to the notification posted on leaving. A page test builds
 * a local Stage, sets replies on its fake API server, opens a page through the screen registry and
 * reads back requests, labels, toasts and the addresses given to a fake web view. Replies are set
 * before the page opens, because opening sends the detail request. The header container exists
 * once a detail has been applied, so tests wait on it. The scroll rule is also tested alone,
 * without a page.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "FakeApiServer.h"
#include "FakeWebView.h"
#include "HeaderArticleScrollCoupling.h"
#include "HomeDataController.h"
#include "HomeViewController.h"
#include "KZFooterView.h"
#include "Label.h"
#include "MarketActivityDetailViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ScrollView.h"
#include "Session.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleInfoDetailViewController.h"
#include "VehicleServiceConfigTableCell.h"
#include "VehicleServiceViewController.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::visibleAlert;

namespace {

// Only compared with what the fake web view was told to load; no test needs an answer from this
// address.
const QString kArticle = u"http://127.0.0.1:1/article/7.html"_s;

// Adds nothing to BaseViewController, so the default stage has a root without behaviour of its own
// under the page being tested.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Builds a successful detail reply from defaults that a test can override or extend: {"infoUrl",
// ""} replaces the article address, while {"preorderStatus", "3"} adds a member the defaults do
// not have.
QJsonObject detailReply(const QJsonObject &detailMembers = {})
{
    QJsonObject detail{{"infoTitle", u"春季保养节"_s},
                       {"carrierDepteName", u"浦东4S店"_s},
                       {"publishTime", u"2024-03-08 10:05"_s},
                       {"infoUrl", kArticle}};
    // QJsonObject::insert replaces the value of a key that is already there, which is what lets a
    // caller's member win over the default.
    for (auto it = detailMembers.begin(); it != detailMembers.end(); ++it)
        detail.insert(it.key(), it.value());
    // Result 0 stands for success here; the failing replies in these tests carry 4 or 5 and a
    // resultNote, whose text the page shows as a toast.
    return QJsonObject{{"result", 0}, {"detail", detail}};
}

// Collects the texts of the toasts on screen now. Comparing the result with a one-element list
// therefore also shows that no second toast is up.
QStringList toasts()
{
    QStringList out;
    for (Toast *toast : Toast::visibleToasts())
        out << toast->text();
    return out;
}

// A logged-in session (user "u1", operator "C9", default vehicle "P5") against the fake API, a
// window with a navigation stack whose root is a plain screen or the home screen.
struct Stage
{
    // Members are destroyed in reverse order, so the window goes before the user data, the app
    // delegate and the server, which are declared ahead of it.
    FakeApiServer api;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    BaseUINavigationController *nav = nullptr;
    HomeViewController *home = nullptr;

    // Fills in the login completely before it builds the root screen, and clears the recorded
    // requests last, so a test counts only what its own steps send.
    explicit Stage(bool withVehicle = true, const QString &userName = u"alice"_s, bool homeRoot = false)
    {
        // Done before any screen exists, so that requests made while a screen starts up already go
        // to the fake server.
        api.useAsApi();
        app.setSysInitData(std::make_shared<SystemInit>());
        // The default vehicle "P5" differs from the selected vehicle "V1" set below, so a request
        // shows which of the two it was built from.
        SigninDetail sign;
        sign.operatorCorpId = u"C9"_s;
        sign.defaultPrivObjId = u"P5"_s;
        user->setSignData(sign);
        user->setUserId(u"u1"_s);
        user->setUserName(userName);
        if (withVehicle) {
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->objId = u"V1"_s;
            vehicle->isBind = 1;
            user->setCurSelectedVechile(vehicle);
        }
        app.setUserData(user);
        app.setIsLogin(true);
        ViewController *root = nullptr;
        if (homeRoot)
            root = home = new HomeViewController;
        else
            root = new PlainScreen;
        nav = new BaseUINavigationController(root);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The home screen sends requests of its own when it appears. The first one is awaited for
        // up to 5 seconds and 50 ms more are left for others, so that they fall before
        // clearRequests() and not into the test's counts.
        if (homeRoot) {
            api.waitForRequests(1, 5000);
            QTest::qWait(50);
        }
        api.clearRequests();
    }
    // Deletes the navigation stack by hand while the window, app and server still exist. Toasts
    // are deleted too, because toasts() looks at all visible ones and would otherwise report this
    // test's texts in the next; deferred deletions are then run at once.
    ~Stage()
    {
        delete nav;
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // Creates a screen by its registered name and pushes it without animation. The result is
    // nullptr if the registry gives nothing or a screen of another type, so callers check it
    // before use.
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments)
    {
        ViewController *made = ScreenRegistry::create(name, arguments);
        auto *screen = qobject_cast<Screen *>(made);
        if (!screen) {
            // Covers both failures: a screen of the wrong type is freed here, and deleting a null
            // pointer does nothing.
            delete made;
            return nullptr;
        }
        nav->pushViewController(screen, false);
        return screen;
    }
    // The requests of `cmd` once `n` of them came.
    QList<RecordedRequest> sent(const QString &cmd, int n = 1)
    {
        // Polls up to 200 times with 10 ms between, about 2 seconds. Running out of time is no
        // failure here: the requests that did come are returned, and the caller compares their
        // number or content.
        for (int i = 0; i < 200 && api.requestsForCmd(cmd).size() < n; ++i)
            QTest::qWait(10);
        return api.requestsForCmd(cmd);
    }
};

// Waits up to 5 seconds. QWidget::isVisible() also needs the parents to be shown, so a widget on a
// hidden page does not count, and a null widget simply runs into the timeout.
bool waitVisible(QWidget *widget)
{
    return QTest::qWaitFor([widget] { return widget && widget->isVisible(); }, 5000);
}

// Finds a header label by its object name. There is no header before a detail has been applied, so
// tests wait for headContainer() first and may then use the result directly.
Label *headerLabel(CmsDetailViewController *page, const QString &name)
{
    return page->headContainer() ? page->headContainer()->findChild<Label *>(name) : nullptr;
}

// The cast succeeds because initTestCase() makes the web view factory return a FakeWebView; with
// another factory it would give nullptr.
FakeWebView *fakeWeb(BaseWebViewController *page)
{
    return qobject_cast<FakeWebView *>(page->webView());
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. The
// Stage is a local variable of the test, so it is destroyed before cleanup() runs, also when a
// failed check returns early.
class TestDealerNews : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so that the factory is in place before any page creates its
    // web view.
    void initTestCase() { BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; }); }
    void cleanup()
    {
        // Resets the process-wide session, so that the next test or row does not start with the
        // one left by this test.
        Session::setCurrent(nullptr);
        flushDeletes();
    }

    // The home carousel opens the registered pages by `infoTypeId`; a storefront record opens
    // them through "news".
    void carouselAndStorefrontOpenThePages()
    {
        Stage stage(true, u"alice"_s, true);
        QJsonArray pages;
        // Type "2" has to open the activity page, while "1" and the empty type both have to open
        // the news page. The list position becomes the infoId, N0 to N2, by which the opened page
        // is recognised.
        const QStringList types{u"2"_s, u"1"_s, u""_s};
        for (int i = 0; i < types.size(); ++i)
            pages.append(QJsonObject{{"infoId", u"N%1"_s.arg(i)}, {"infoTitle", u"第%1条"_s.arg(i)},
                                     {"infoTypeId", types.at(i)}, {"largeImgUrl", u""_s}});
        stage.api.replyForCmd(u"cmsCarouselFigureV1"_s,
                              FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", pages}}}}));
        // The spy is connected before the refresh is started, so the signal cannot slip by between
        // the two. Waiting for it matters because getDetailWithIndex() below works on the new
        // carousel entries.
        QSignalSpy rebuilt(stage.home->dataController(), &HomeDataController::carouselChanged);
        stage.home->dataController()->refreshAD();
        QVERIFY(rebuilt.wait(5000));

        stage.home->getDetailWithIndex(0);
        auto *activity = qobject_cast<MarketActivityDetailViewController *>(stage.nav->topViewController());
        QVERIFY(activity);
        QCOMPARE(activity->marketActivity().infoId, u"N0"_s);
        // The previous page is popped first, so the top of the stack can only be a news page if
        // this index opened one.
        for (int index : {1, 2}) {
            stage.nav->popViewController(false);
            stage.home->getDetailWithIndex(index);
            auto *news = qobject_cast<VehicleInfoDetailViewController *>(stage.nav->topViewController());
            QVERIFY(news);
            QCOMPARE(news->newsId(), u"N%1"_s.arg(index));
        }

        stage.nav->popViewController(false);
        stage.api.clearRequests();
        // The same record is passed once as a QJsonObject and once as a QVariantMap, since the
        // pages have to accept "news" in both forms.
        const QJsonObject record{{"infoId", "S7"}, {"infoTitle", u"门店活动"_s}};
        auto *fromList = stage.open<MarketActivityDetailViewController>(u"MarketActivityDetailViewController"_s,
                                                                          {{u"news"_s, record}});
        QVERIFY(fromList);
        QCOMPARE(fromList->marketActivity().infoTitle, u"门店活动"_s);
        // QList::value(0) gives a default-constructed request when none came, so a missing request
        // fails the comparison instead of reading past the end.
        QCOMPARE(stage.sent(u"cmsInfoDetail"_s).value(0).params().value("infoId").toString(), u"S7"_s);
        stage.nav->popViewController(false);
        // Both pages send the same command; without clearing, the first entry below would still be
        // the activity page's request.
        stage.api.clearRequests();
        QVERIFY(stage.open<VehicleInfoDetailViewController>(u"VehicleInfoDetailViewController"_s,
                                                            {{u"news"_s, record.toVariantMap()}}));
        QCOMPARE(stage.sent(u"cmsInfoDetail"_s).value(0).params().value("infoId").toString(), u"S7"_s);
    }

    // The detail request, the header and the article; the sign-up button follows preorderStatus.
    void activityDetailAndButtonStates_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0") << QJsonValue(u"0"_s) << u"参加活动"_s << true;
        QTest::newRow("2") << QJsonValue(u"2"_s) << u"确认参加"_s << false;
        QTest::newRow("3") << QJsonValue(u"3"_s) << u"取消预约"_s << true;
        QTest::newRow("1") << QJsonValue(u"1"_s) << u"已申请"_s << false;
        // An undefined value marks the row whose reply has no preorderStatus at all. It has to end
        // like status "1", disabled and already applied.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << u"已申请"_s << false;
    }
    void activityDetailAndButtonStates()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        Stage stage;
        QJsonObject members;
        // Leaves the member out for the undefined row, so the page meets a missing key and not a
        // null value.
        if (!status.isUndefined())
            members.insert("preorderStatus", status);
        stage.api.replyForCmd(u"cmsInfoDetail"_s, FakeReply::json(detailReply(members)));
        auto *page = stage.open<MarketActivityDetailViewController>(u"MarketActivityDetailViewController"_s,
                                                                      {{u"newsId"_s, u"A1"_s}});
        QVERIFY(page);
        QCOMPARE(page->title(), u"详情"_s);
        // These checks come right after the push, before the reply is awaited: the button starts
        // enabled with the sign-up title, and the activity indicator is showing.
        QCOMPARE(page->btnRightNav()->titleForState(Button::Normal), u"参加活动"_s);
        QVERIFY(page->btnRightNav()->isEnabled());
        QVERIFY(page->indicatorView()->isVisible());

        const QList<RecordedRequest> sent = stage.sent(u"cmsInfoDetail"_s);
        QCOMPARE(sent.size(), 1);
        // Compares the whole object, so an extra parameter fails as well. The carrier comes from
        // the login's operator "C9" and the vehicle from the current selection "V1".
        QCOMPARE(sent.at(0).params(), (QJsonObject{{"infoId", "A1"}, {"userId", "u1"}, {"vehicleId", "V1"},
                                                   {"carrierId", "C9"}}));
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        QCOMPARE(page->btnRightNav()->titleForState(Button::Normal), title);
        QCOMPARE(page->btnRightNav()->isEnabled(), enabled);
        QVERIFY(!page->indicatorView()->isVisible());
        QVERIFY(!page->refreshView()->isVisible());
        QCOMPARE(headerLabel(page, u"titleLabel"_s)->text(), u"春季保养节"_s);
        QCOMPARE(headerLabel(page, u"storeLabel"_s)->text(), u"浦东4S店"_s);
        // The time loses its year and the leading zeros of month and day, and two blanks stand
        // before the clock time: "2024-03-08 10:05" becomes "3/8  10:05".
        QCOMPARE(headerLabel(page, u"timeLabel"_s)->text(), u"3/8  10:05"_s);
        // A list with one entry also shows that the article was loaded once and not repeated.
        QCOMPARE(fakeWeb(page)->loadedUrls, QList<QUrl>{QUrl(kArticle)});
        // The article sits 8 points below the header.
        const qreal headHeight = page->contentContainer()->contentFrame(page->headContainer()).height();
        QCOMPARE(page->contentContainer()->contentFrame(page->webView()).y(), headHeight + 8);
    }

    // Only http and https articles are loaded; the header stands without one; a time in another
    // format leaves the time label empty.
    void articleAddresses_data()
    {
        // An empty "loaded" means that the web view must be given nothing, and an empty "timeText"
        // that the time label stays blank. The slashed date, the empty text and the date without a
        // clock time all fail to match the expected format.
        QTest::addColumn<QString>("infoUrl");
        QTest::addColumn<QString>("publishTime");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("timeText");
        QTest::newRow("https") << u"https://127.0.0.1:1/a.html"_s << u"2024-12-31 23:59"_s
                               << u"https://127.0.0.1:1/a.html"_s << u"12/31  23:59"_s;
        QTest::newRow("none") << QString() << u"2024/03/08 10:05"_s << QString() << QString();
        QTest::newRow("local file") << u"file:///etc/passwd"_s << u""_s << QString() << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_s << u"2024-03-08"_s << QString() << QString();
    }
    void articleAddresses()
    {
        QFETCH(QString, infoUrl);
        QFETCH(QString, publishTime);
        QFETCH(QString, loaded);
        QFETCH(QString, timeText);
        Stage stage;
        stage.api.replyForCmd(u"cmsInfoDetail"_s,
                              FakeReply::json(detailReply({{"infoUrl", infoUrl}, {"publishTime", publishTime}})));
        auto *page = stage.open<VehicleInfoDetailViewController>(u"VehicleInfoDetailViewController"_s,
                                                                 {{u"newsId"_s, u"N2"_s}});
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        QCOMPARE(headerLabel(page, u"titleLabel"_s)->text(), u"春季保养节"_s);
        QCOMPARE(headerLabel(page, u"timeLabel"_s)->text(), timeText);
        // For rows without a loadable address the expected list stays empty, while the title check
        // above shows that the header was built all the same.
        QList<QUrl> expected;
        if (!loaded.isEmpty())
            expected << QUrl(loaded);
        QCOMPARE(fakeWeb(page)->loadedUrls, expected);
    }

    // A guest gets the toast and nothing is sent; others confirm with the title, cut from 16
    // characters; "参加" signs up, "暂不参加" does nothing.
    void signUpConfirmation_data()
    {
        // "answer" is the index of the alert button to press: 1 signs up, 0 declines, and -1 means
        // that no alert may appear. "signUps" is the number of sign-up requests that must follow.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("signUps");
        QTest::newRow("15 characters, 参加") << u"alice"_s << u"一二三四五六七八九十一二三四五"_s
                                           << u"一二三四五六七八九十一二三四五"_s << 1 << 1;
        // The sixteenth character tips the title over the limit: the first 15 stay and six dots
        // follow. The 15-character title in the row above is shown unchanged.
        QTest::newRow("16 characters, 暂不参加") << u"alice"_s << u"一二三四五六七八九十一二三四五六"_s
                                              << u"一二三四五六七八九十一二三四五......"_s << 0 << 0;
        // The user name "demo" is what makes this row a guest; the rest of the login is the same
        // as for "alice".
        QTest::newRow("guest") << u"demo"_s << u"活动"_s << QString() << -1 << 0;
    }
    void signUpConfirmation()
    {
        QFETCH(QString, userName);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, answer);
        QFETCH(int, signUps);
        Stage stage(true, userName);
        stage.api.replyForCmd(u"cmsInfoDetail"_s, FakeReply::json(detailReply({{"preorderStatus", "0"}})));
        stage.api.replyForCmd(u"cmsApply4Activity"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        // The reply carries the default title, yet the alert is expected to show the title from
        // this record, so the confirmation text is taken from what the page was opened with.
        auto *page = stage.open<MarketActivityDetailViewController>(
            u"MarketActivityDetailViewController"_s, {{u"news"_s, QJsonObject{{"infoId", "A2"}, {"infoTitle", title}}}});
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        page->btnRightNav()->click();
        AlertView *alert = visibleAlert(&stage.window);
        if (answer < 0) {
            QVERIFY(!alert);
            QCOMPARE(toasts(), QStringList{u"该账号为演示账号，不能参加活动"_s});
        } else {
            QVERIFY(alert);
            QCOMPARE(alert->title(), u"您确定参加该活动吗？"_s);
            QCOMPARE(alert->message(), message);
            QCOMPARE(alert->buttonTitleAtIndex(0), u"暂不参加"_s);
            QCOMPARE(alert->buttonTitleAtIndex(1), u"参加"_s);
            alert->clickButtonAtIndex(answer);
        }
        // Gives an unwanted request time to arrive. With signUps at 0, QTRY_COMPARE alone would
        // succeed at its first look and could miss a request sent a moment later.
        QTest::qWait(200);
        QTRY_COMPARE(stage.api.requestsForCmd(u"cmsApply4Activity"_s).size(), signUps);
        const QList<RecordedRequest> sent = stage.api.requestsForCmd(u"cmsApply4Activity"_s);
        if (signUps) {
            // The sign-up sends no carrierId, unlike the detail request; comparing the complete
            // object checks that too.
            QCOMPARE(sent.at(0).params(), (QJsonObject{{"infoId", "A2"}, {"userId", "u1"}, {"vehicleId", "V1"}}));
            // The button is disabled only after the reply has been handled, so the title and the
            // toast are read after this wait.
            QVERIFY(QTest::qWaitFor([page] { return !page->btnRightNav()->isEnabled(); }, 5000));
            QCOMPARE(page->btnRightNav()->titleForState(Button::Normal), u"已申请"_s);
            QCOMPARE(toasts(), QStringList{u"您已报名参加该活动，之后会与您联系活动具体事项"_s});
        }
    }

    // Without a current vehicle the detail has no vehicleId and the sign-up carries the login's
    // default vehicle; "取消预约" sends at once and ends in a disabled "已申请".
    void cancelWithoutVehicle()
    {
        // No current vehicle is set, so the only vehicle id left in the login is the default "P5".
        Stage stage(false);
        stage.api.replyForCmd(u"cmsInfoDetail"_s, FakeReply::json(detailReply({{"preorderStatus", "3"}})));
        stage.api.replyForCmd(u"cmsApply4Activity"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        auto *page = stage.open<MarketActivityDetailViewController>(u"MarketActivityDetailViewController"_s,
                                                                      {{u"newsId"_s, u"A3"_s}});
        QVERIFY(page);
        const QList<RecordedRequest> detail = stage.sent(u"cmsInfoDetail"_s);
        QVERIFY(!detail.value(0).params().contains("vehicleId"));
        // Both conditions are needed: the button is already enabled before the reply, but then
        // with the title "参加活动". Clicking at that point would take the path with the confirmation
        // alert.
        QVERIFY(QTest::qWaitFor([page] { return page->btnRightNav()->isEnabled()
                                                && page->btnRightNav()->titleForState(Button::Normal) == u"取消预约"_s; },
                                5000));
        page->btnRightNav()->click();
        QVERIFY(!visibleAlert(&stage.window));
        const QList<RecordedRequest> signUp = stage.sent(u"cmsApply4Activity"_s);
        QCOMPARE(signUp.size(), 1);
        QCOMPARE(signUp.at(0).params().value("vehicleId").toString(), u"P5"_s);
        QVERIFY(QTest::qWaitFor([page] { return !page->btnRightNav()->isEnabled(); }, 5000));
        QCOMPARE(page->btnRightNav()->titleForState(Button::Normal), u"已申请"_s);
        QCOMPARE(toasts(), QStringList{u"您已报名参加该活动，之后会与您联系活动具体事项"_s});
        // Still one detail request: the button's final state is set from the sign-up reply,
        // without loading the detail again.
        QCOMPARE(stage.api.requestsForCmd(u"cmsInfoDetail"_s).size(), 1);
    }

    // A failed sign-up shows the error toast and keeps the button, so the user can tap again; the
    // sign-up runs with the progress display, which stays on.
    void failedSignUpKeepsTheButton()
    {
        Stage stage;
        stage.api.replyForCmd(u"cmsInfoDetail"_s, FakeReply::json(detailReply({{"preorderStatus", "3"}})));
        // The nonzero result makes the sign-up fail, and the resultNote is the text expected in
        // the toast.
        stage.api.replyForCmd(u"cmsApply4Activity"_s,
                              FakeReply::json(QJsonObject{{"result", 4}, {"resultNote", u"活动已结束"_s}}));
        auto *page = stage.open<MarketActivityDetailViewController>(u"MarketActivityDetailViewController"_s,
                                                                      {{u"newsId"_s, u"A4"_s}});
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        QVERIFY(!page->showProgressHUD());
        page->btnRightNav()->click();
        QVERIFY(page->showProgressHUD());
        QVERIFY(QTest::qWaitFor([] { return toasts() == QStringList{u"活动已结束"_s}; }, 5000));
        // The failure row belongs to loading the detail. A failed sign-up must leave it hidden,
        // since the article is still on the page.
        QVERIFY(!page->refreshView()->isVisible());
        QCOMPARE(page->btnRightNav()->titleForState(Button::Normal), u"取消预约"_s);
        QVERIFY(page->btnRightNav()->isEnabled());
        // The second click must send a second request, which shows that the failed first one did
        // not leave the page blocked.
        page->btnRightNav()->click();
        QCOMPARE(stage.sent(u"cmsApply4Activity"_s, 2).size(), 2);
    }

    // The container may move between 0 and 48, the header's 40 plus the 8-point gap. Its new
    // offset is the old one plus the article's, held to that range: 10 + 500 gives 48, 30 - 10
    // gives 20 and 5 - 80 gives 0. At an end that the movement points to, or with no movement,
    // there is no result and the article keeps its own scrolling.
    void scrollCoupling_data()
    {
        QTest::addColumn<qreal>("container");
        QTest::addColumn<qreal>("article");
        QTest::addColumn<qreal>("expected"); // -1: nothing changes
        // Header 40: limit 48.
        QTest::newRow("up within the header") << 0.0 << 30.0 << 30.0;
        QTest::newRow("up past the header") << 10.0 << 500.0 << 48.0;
        QTest::newRow("up, header gone") << 48.0 << 20.0 << -1.0;
        QTest::newRow("down, header partly away") << 30.0 << -10.0 << 20.0;
        QTest::newRow("down past the top") << 5.0 << -80.0 << 0.0;
        QTest::newRow("down at the top") << 0.0 << -15.0 << -1.0;
        QTest::newRow("still") << 20.0 << 0.0 << -1.0;
    }
    void scrollCoupling()
    {
        QFETCH(qreal, container);
        QFETCH(qreal, article);
        QFETCH(qreal, expected);
        HeaderArticleScrollCoupling coupling;
        coupling.setHeaderHeight(40);
        const std::optional<qreal> result = coupling.containerOffsetAfterArticleScroll(container, article);
        if (expected < 0)
            QVERIFY(!result);
        else
            QCOMPARE(result.value_or(-1), expected);
    }

    // The page feeds the coupling from its web view: the article is put back to 0 when the
    // container takes the movement.
    void articleScrollMovesTheContainer()
    {
        Stage stage;
        stage.api.replyForCmd(u"cmsInfoDetail"_s, FakeReply::json(detailReply()));
        auto *page = stage.open<VehicleInfoDetailViewController>(u"VehicleInfoDetailViewController"_s,
                                                                 {{u"newsId"_s, u"N9"_s}});
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        // The header (down to its rule) and the 8-point gap below it scroll away.
        auto *rule = page->headContainer()->findChild<QWidget *>(u"rule"_s);
        QVERIFY(rule);
        // Takes the limit from the laid-out header, the bottom edge of its rule plus the gap, so
        // the test does not depend on how tall the labels turn out.
        const qreal limit = rule->mapTo(page->headContainer(), QPoint(0, rule->height())).y() + 8;
        QVERIFY(limit > 8);
        // A movement of 1000 in either direction is meant to overshoot, so the container has to
        // stop at the limit and later at 0.
        fakeWeb(page)->simulateScroll(QPointF(0, 1000));
        QCOMPARE(page->contentContainer()->contentOffset().y(), limit);
        QCOMPARE(fakeWeb(page)->scrollOffset(), QPointF(0, 0));
        fakeWeb(page)->simulateScroll(QPointF(0, -1000));
        QCOMPARE(page->contentContainer()->contentOffset().y(), 0.0);
    }

    // A failed detail shows the failure row; "刷新" and a success show one header; a reply
    // without a detail shows the failure row; leaving the news page posts its notification.
    void failureRefreshAndNotification()
    {
        Stage stage;
        // The same command needs a different answer each time, so the replies are queued in order:
        // an error, a success without a detail, and two complete details. The request counts below
        // cover all commands, so they hold as long as the page sends nothing but detail requests.
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 5}, {"resultNote", u"内容不存在"_s}}));
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 0}}));
        stage.api.enqueue(FakeReply::json(detailReply()));
        stage.api.enqueue(FakeReply::json(detailReply()));
        auto *page = stage.open<VehicleInfoDetailViewController>(u"VehicleInfoDetailViewController"_s,
                                                                 {{u"newsId"_s, u"N1"_s}});
        QVERIFY(page);
        QVERIFY(waitVisible(page->refreshView()));
        QVERIFY(!page->indicatorView()->isVisible());
        QCOMPARE(toasts(), QStringList{u"内容不存在"_s});
        QVERIFY(!page->headContainer());

        page->refreshButton()->click();
        QVERIFY(page->indicatorView()->isVisible());
        QVERIFY(!page->refreshView()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return stage.api.requests().size() == 2; }, 5000));
        // The row was seen hidden just after the click, so its return shows that the second reply
        // has been handled, not that it was left over from the first.
        QVERIFY(waitVisible(page->refreshView())); // no detail object
        QVERIFY(!page->headContainer());

        page->refreshButton()->click();
        QVERIFY(QTest::qWaitFor([page] { return page->headContainer() != nullptr; }, 5000));
        // Refreshes while a header is already standing. The wait needs the fourth request and the
        // indicator gone, because the old header alone would not tell when the new reply has been
        // applied.
        page->refresh();
        QVERIFY(QTest::qWaitFor([&] { return stage.api.requests().size() == 4 && !page->indicatorView()->isVisible(); },
                                5000));
        // findChildren() searches the whole tree below the container, so a count of 1 shows that
        // the old header was removed and not left beside or under the new one.
        QCOMPARE(page->contentContainer()->findChildren<QWidget *>(u"headContainer"_s).size(), 1);
        QCOMPARE(page->info().detail.infoTitle, u"春季保养节"_s);

        // The observer is added just before the page is popped, so posts made earlier are not
        // counted, and leaving the page has to post exactly once.
        int posted = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::trevlin4personal_newsRefresh,
                                                        [&posted](const Notification &) { ++posted; });
        stage.nav->popViewController(false);
        QCOMPARE(posted, 1);
    }
};

// The generated moc file is included below because PlainScreen and the test class declare Q_OBJECT
// in a .cpp file; without it their meta-object code would be missing at link time.
VELMOR_TEST_MAIN(TestDealerNews)
#include "tst_dealer_news.moc"
