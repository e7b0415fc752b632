#include "AppSettings.h"
#include "Button.h"
#include "Clock.h"
#include "FakeComposerKit.h"
#include "FakeWebView.h"
#include "HelpViewController.h"
#include "ImageView.h"
#include "Label.h"
#include "PhotoViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "Session.h"
#include "TableView.h"
#include "SoftwareShareViewController.h"
#include "TestMain.h"
#include "UIPlaceHolderTextView.h"
#include "WeiboAuthenticateViewController.h"
#include "WeiboShareViewController.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// The constant exists for the side effect of its initialiser: the root screen is registered during
// static initialisation, before any test asks the registry for it.
const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"MicroblogRoot"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

QString callback(const QByteArray &payload)
{
    return u"velmor://"_s + QString::fromLatin1(payload.toBase64());
}

// A result of 0 stands for an accepted login in these tests, and any note then goes unshown; with
// 1 the note is what the user sees as a toast.
QByteArray signinJson(int result, const QString &expire, const QString &note = {})
{
    return QJsonDocument(QJsonObject{{"result", result}, {"resultNote", note}, {"expireTime", expire}}).toJson();
}

// The share form pushed over a root screen, web views faked.
struct ShareStage : ScreenStage
{
    WeiboShareViewController *form = nullptr;

    // The factory goes in before any screen exists, so a login page that the form pushes later
    // gets a FakeWebView. If the root cannot be shown, the constructor returns early and form
    // stays null.
    explicit ShareStage(int platform, const QString &content = {}, const QPixmap &picture = {})
    {
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        if (!show(ScreenRegistry::create(u"MicroblogRoot"_s)))
            return;
        form = qobject_cast<WeiboShareViewController *>(ScreenRegistry::create(
            u"WeiboShareViewController"_s,
            {{u"platformType"_s, platform}, {u"shareContent"_s, content}, {u"shareImage"_s, picture}}));
        nav->pushViewController(form, false);
        form->view();
    }
    // Runs before the ScreenStage destructor, so the factory is already cleared while the base
    // still tears down its own members. The next test therefore starts without the fake.
    ~ShareStage() { BaseWebViewController::setWebViewFactory({}); }
    // The cast yields null whenever another screen is on top, so this doubles as the check whether
    // the login page is open.
    WeiboAuthenticateViewController *login()
    {
        return qobject_cast<WeiboAuthenticateViewController *>(nav->topViewController());
    }
    // The static_cast holds only because the constructor installed a factory that returns nothing
    // but FakeWebView; with the real engine it would be undefined behaviour.
    FakeWebView *loginWeb() { return login() ? static_cast<FakeWebView *>(login()->webView()) : nullptr; }
    // Replaces the whole sign-in record, so the other platform's expiry goes back to its default.
    // Every platform except 4096 is written to the qq field.
    void setExpiry(int platform, const QString &text)
    {
        SigninDetail detail;
        (platform == 4096 ? detail.sinaTokenExpireTime : detail.qqTokenExpireTime) = text;
        user->setSignData(detail);
    }
};

} // namespace

class TestMicroblogShare : public QObject
{
    Q_OBJECT

private slots:
    void limitTable()
    {
        using W = WeiboShareViewController;
        // The arguments are the current length, the length being replaced and the new text. 139 -
        // 0 + 1 = 140 just fits the limit, while 140 + 1 = 141 below does not.
        QVERIFY(W::acceptsChange(139, 0, u"a"_s));
        QCOMPARE(W::remindText(140), u"还可以输入0个字"_s);
        QVERIFY(!W::acceptsChange(140, 0, u"a"_s));
        QVERIFY(!W::acceptsChange(130, 0, QString(20, u'x')));
        // The replaced part counts in the user's favour: 130 - 10 + 20 = 140 is accepted, whereas
        // the same 20 characters without a replacement make 150 and are refused.
        QVERIFY(W::acceptsChange(130, 10, QString(20, u'x')));
        // A pure deletion passes even though 150 - 5 = 145 is still over the limit; otherwise a
        // text that is too long could never be shortened step by step.
        QVERIFY(W::acceptsChange(150, 5, QString()));
        QCOMPARE(W::platformDes(4096), u"sina"_s);
        QCOMPARE(W::platformDes(4097), u"qq"_s);
        QCOMPARE(W::platformDes(1), QString());

        // Through the form's text view.
        ShareStage stage(4096, QString(139, u'a'));
        QVERIFY(stage.form);
        auto *text = stage.form->contentTextView();
        QCOMPARE(text->placeholder(), u"请输入分享内容"_s);
        // The label already counts the content handed over at creation: 140 - 139 leaves 1, before
        // any edit has taken place.
        QCOMPARE(stage.form->remindLabel()->text(), u"还可以输入1个字"_s);
        QVERIFY(stage.form->shareButton());
        QCOMPARE(stage.form->shareButton()->titleForState(Button::Normal), u"  分享  "_s);
        QVERIFY(stage.form->textViewShouldChangeTextInRangeReplacementText(text, 139, 0, u"b"_s));
        text->setText(QString(140, u'a'));
        // The delegate method is called by hand, so the label check does not depend on whether
        // setText itself reports a change.
        stage.form->textViewDidChange(text);
        QCOMPARE(stage.form->remindLabel()->text(), u"还可以输入0个字"_s);
        QVERIFY(!stage.form->textViewShouldChangeTextInRangeReplacementText(text, 140, 0, u"b"_s));
    }

    // The expiry times lie on either side of the stage's clock: 09:00:00 is still to come and
    // 07:59:59 has passed. Text that is no date counts as expired.
    void checkAuthenticate_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("valid");
        QTest::newRow("future") << 4096 << u"2026-01-01 09:00:00"_s << true;
        QTest::newRow("past") << 4097 << u"2026-01-01 07:59:59"_s << false;
        QTest::newRow("unreadable") << 4096 << u"soon"_s << false;
        QTest::newRow("other platform") << 7 << u"2026-01-01 09:00:00"_s << false;
    }
    // A failed check does more than return false: it also pushes the login page, so the return
    // value and the presence of that page must always be opposite.
    void checkAuthenticate()
    {
        QFETCH(int, platform);
        QFETCH(QString, expiry);
        QFETCH(bool, valid);
        ShareStage stage(platform);
        QCOMPARE(stage.form->title(), platform == 4096 ? u"分享到新浪微博"_s : platform == 4097 ? u"分享到腾讯微博"_s : QString());
        // Platform 7 has no expiry field of its own, so a valid time is stored under 4096. The
        // check must still fail, which shows that another platform's token is not borrowed.
        stage.setExpiry(platform == 7 ? 4096 : platform, expiry);
        QCOMPARE(stage.form->checkAuthenticate(), valid);
        QCOMPARE(stage.login() != nullptr, !valid);
        if (!valid) {
            QCOMPARE(stage.login()->title(), u"登录微博"_s);
            // value(0) returns an empty URL if nothing was loaded, so the path comparison fails
            // cleanly instead of reading past the end of the list.
            const QUrl loaded = stage.loginWeb()->loadedUrls.value(0);
            QCOMPARE(loaded.path(), u"/saasapi/login.do"_s);
            const QUrlQuery query(loaded);
            QCOMPARE(query.queryItemValue(u"oauthType"_s), WeiboShareViewController::platformDes(platform));
            QCOMPARE(query.queryItemValue(u"userId"_s), u"100238"_s);
            QCOMPARE(query.queryItemValue(u"display"_s), u"mobile"_s);
        }
    }

    // An empty toast column means that no message is compared for that row. "hello" is sound
    // Base64 around something that is not JSON, so the two unreadable rows fail at different
    // stages of decoding.
    void callbacks_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("stored");
        QTest::newRow("not base64") << 4096 << u"velmor://@@@"_s << QString() << false;
        QTest::newRow("not json") << 4096 << callback("hello") << QString() << false;
        QTest::newRow("refused") << 4096 << callback(signinJson(1, {}, u"授权失败"_s)) << u"授权失败"_s << false;
        QTest::newRow("sina ok") << 4096 << callback(signinJson(0, u"2026-01-01 09:00:00"_s)) << u"登录成功"_s << true;
        QTest::newRow("qq ok") << 4097 << callback(signinJson(0, u"2026-01-01 09:00:00"_s)) << u"登录成功"_s << true;
    }
    void callbacks()
    {
        QFETCH(int, platform);
        QFETCH(QString, url);
        QFETCH(QString, toast);
        QFETCH(bool, stored);
        ShareStage stage(platform, u"你好"_s);
        // There is no token yet, so the attempt ends in a toast and the login page instead of a
        // request. The count of exactly one sent request further down relies on this.
        stage.form->attemptShare();
        QVERIFY(stage.toasts().contains(u"您还没有登录！"_s));
        FakeWebView *web = stage.loginWeb();
        QVERIFY(web);
        // Only server pages load: files and other schemes are refused and handed to nobody.
        QVERIFY(!web->simulateNavigation(QUrl(u"file:///etc/passwd"_s)));
        // The number is passed as a string and the neighbouring addresses as QUrl. The string form
        // also serves for the callback, because it keeps the link exactly as the page wrote it.
        QVERIFY(!web->simulateNavigation(u"tel:10086"_s));
        QVERIFY(web->simulateNavigation(QUrl(u"http://127.0.0.1:19080/saasapi/next.do"_s)));
        // The answer comes through the web view as the page wrote it (Base64 is case-sensitive).
        QVERIFY(!web->simulateNavigation(url));
        QVERIFY(!web->refusedUrls.isEmpty());
        // Good or bad, every answer must lead back to the form; the wait allows for a pop that
        // does not finish at once.
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() == stage.form; }, 3000));
        if (!toast.isEmpty())
            QVERIFY(stage.toasts().contains(toast));
        // There may be no sign data at all after a refused login, so a null record is read as an
        // empty expiry and counts as not stored.
        const auto data = Session::current()->signData();
        const QString expiry = !data ? QString() : platform == 4096 ? data->sinaTokenExpireTime : data->qqTokenExpireTime;
        QCOMPARE(!expiry.isEmpty(), stored);
        if (stored) {
            // The login does not send the post by itself: the user has to share again, and this
            // time the stored expiry lets the attempt through to the request.
            stage.form->attemptShare();
            const auto sent = stage.sent(u"addPicWeibo"_s);
            QCOMPARE(sent.size(), 1);
            const QJsonObject params = sent.first().envelope.value("params").toObject();
            QCOMPARE(params.value("oauthType").toString(), platform == 4096 ? u"sina"_s : u"qq"_s);
            QCOMPARE(params.value("content").toString(), u"你好"_s);
            // Without a picture the key must be missing altogether, not present with an empty
            // value.
            QVERIFY(!params.contains("pic"));
        }
    }

    void callbackNavigation()
    {
        // A "velmor://" navigation is caught and never loaded; an unreadable one closes the page.
        ShareStage stage(4096, u"你好"_s);
        QVERIFY(!stage.form->checkAuthenticate());
        FakeWebView *web = stage.loginWeb();
        QVERIFY(web);
        // The page may have no loading timer or an idle one; both are fine here, but a running one
        // is not.
        QVERIFY(!stage.login()->loadingTimer() || !stage.login()->loadingTimer()->isActive());
        QVERIFY(!web->simulateNavigation(QUrl(u"velmor://abc"_s)));
        // The single entry is the login page from the start, so the caught link was not added to
        // the loaded addresses.
        QVERIFY(web->loadedUrls.size() == 1);
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() == stage.form; }, 3000));
    }

    // Started from the bar's button; the login answered by the server's page through the real web
    // engine with "velmor://" and Base64 in which case, "+", "/" and "=" count.
    void shareThroughTheEngine()
    {
        ScreenStage stage;
        // An empty factory makes the screens fall back to the real web engine, which is what this
        // test is about.
        BaseWebViewController::setWebViewFactory({});
        // Three equal characters in a row guarantee that one of them is the third byte of a Base64
        // group, wherever the note falls. The low six bits of "~" are 62, which encodes as "+",
        // and those of "?" are 63, which encodes as "/".
        QString note = u"~~~???"_s;
        QString link;
        // Padding is absent only when the payload length is a multiple of 3. Each added "x" shifts
        // the length by one, so the loop ends after two rounds at most.
        do {
            note += u'x';
            link = callback(signinJson(0, u"2026-01-01 09:00:00"_s, note));
        } while (!link.endsWith(u'='));
        const QString encoded = link.mid(9);
        QVERIFY(encoded.contains(u'+') && encoded.contains(u'/') && encoded != encoded.toLower());
        // The link is captured by value because the local string is destroyed before the stage
        // that keeps the handler. It can stand between single quotes in the script, since Base64
        // contains neither quotes nor backslashes.
        stage.api.setHandler([link](const RecordedRequest &request) {
            if (request.path != u"/saasapi/login.do"_s)
                return FakeReply::html(404);
            return FakeReply::html(200, "<html><body><script>window.onload = function () { location.href = '"
                                            + link.toLatin1() + "'; };</script></body></html>");
        });
        stage.api.replyForCmd(u"addPicWeibo"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        QVERIFY(stage.show(ScreenRegistry::create(u"MicroblogRoot"_s)));
        auto *form = qobject_cast<WeiboShareViewController *>(ScreenRegistry::create(
            u"WeiboShareViewController"_s, {{u"platformType"_s, 4097}, {u"shareContent"_s, u"你好"_s}}));
        QVERIFY(form);
        stage.nav->pushViewController(form, false);

        QVERIFY(form->shareButton());
        QVERIFY(VelmorTest::tapWhereItIs(&stage.window, form->shareButton()));
        QVERIFY(stage.toasts().contains(u"您还没有登录！"_s));
        auto *login = qobject_cast<WeiboAuthenticateViewController *>(stage.nav->topViewController());
        QVERIFY(login);
        // The long limits here and below leave room for the web engine to start up, which can take
        // far longer than a fake.
        QVERIFY(stage.api.waitForRequests(1, 30000));
        QCOMPARE(stage.api.requests().first().path, u"/saasapi/login.do"_s);
        QTRY_COMPARE_WITH_TIMEOUT(stage.nav->topViewController(), form, 30000);
        QVERIFY(stage.toasts().contains(u"登录成功"_s));
        QCOMPARE(Session::current()->signData()->qqTokenExpireTime, u"2026-01-01 09:00:00"_s);

        // The tap below goes by position, so the form must have reached its final place first: the
        // stage's clock is moved on and the event loop then gets a little real time.
        stage.clock.advance(1000); // the pop's animation
        QTest::qWait(50);
        QVERIFY(VelmorTest::tapWhereItIs(&stage.window, form->shareButton()));
        const auto sent = stage.sent(u"addPicWeibo"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject params = sent.first().envelope.value("params").toObject();
        QCOMPARE(params.value("oauthType").toString(), u"qq"_s);
        QCOMPARE(params.value("content").toString(), u"你好"_s);
        QTRY_VERIFY(stage.toasts().contains(u"分享成功"_s));
    }

    // Each case has its own block, so its stage is gone before the next one is built and no
    // request, toast or sign-in record carries over.
    void shareOutcomes()
    {
        QPixmap picture(40, 30);
        picture.fill(Qt::red);
        {
            ShareStage stage(4096, u"带图"_s, picture);
            // With a token that is still valid, attemptShare passes the login check and goes
            // straight on to the content.
            stage.setExpiry(4096, u"2026-01-01 09:00:00"_s);
            stage.api.replyForCmd(u"addPicWeibo"_s, FakeReply::json(QJsonObject{{"result", 0}}));
            stage.form->attemptShare();
            const auto sent = stage.sent(u"addPicWeibo"_s);
            QCOMPARE(sent.size(), 1);
            // The picture travels as Base64 text of a JPEG inside the JSON parameters. Only its
            // size is compared, because JPEG is lossy and the pixels need not match.
            const QByteArray jpeg = QByteArray::fromBase64(
                sent.first().envelope.value("params").toObject().value("pic").toString().toLatin1());
            QVERIFY(QImage::fromData(jpeg, "JPEG").size() == QSize(40, 30));
            QVERIFY(QTest::qWaitFor([&] { return stage.toasts().contains(u"分享成功"_s); }, 3000));
            // Success closes the form, which leaves just the root on the stack.
            QVERIFY(QTest::qWaitFor([&] { return stage.nav->viewControllers().size() == 1; }, 3000));
        }
        {
            ShareStage stage(4097, u"留着"_s);
            stage.setExpiry(4097, u"2026-01-01 09:00:00"_s);
            stage.api.replyForCmd(u"addPicWeibo"_s,
                                  FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", u"发送失败"_s}}));
            stage.form->attemptShare();
            QVERIFY(QTest::qWaitFor([&] { return stage.toasts().contains(u"发送失败"_s); }, 3000));
            // After a refusal the form stays open with its text untouched, so the user can try
            // again without typing it anew.
            QCOMPARE(stage.nav->topViewController(), stage.form);
            QCOMPARE(stage.form->contentTextView()->text(), u"留着"_s);
        }
        {
            // Closed while the request is built: nothing goes out.
            ShareStage stage(4096, u"走了"_s, picture);
            stage.setExpiry(4096, u"2026-01-01 09:00:00"_s);
            stage.form->attemptShare();
            // With a picture the request is not yet out when attemptShare returns. Whatever
            // finishes later must notice that the form is gone and must not touch it.
            delete stage.form;
            // The pause gives a late request the chance to appear; without it a count of 0 would
            // prove nothing.
            QTest::qWait(200);
            QCOMPARE(stage.api.requestsForCmd(u"addPicWeibo"_s).size(), 0);
        }
        {
            // A picture alone is not enough to share: empty text is turned down with a toast even
            // though the login is valid.
            ShareStage stage(4096, QString(), picture);
            stage.setExpiry(4096, u"2026-01-01 09:00:00"_s);
            stage.form->attemptShare();
            QVERIFY(stage.toasts().contains(u"请输入分享内容！"_s));
            stage.form->seePhoto();
            auto *viewer = qobject_cast<PhotoViewController *>(stage.nav->presentedViewController());
            QVERIFY(viewer);
            QCOMPARE(viewer->image().size(), picture.size());
            // A tap anywhere on the viewer closes it.
            auto *close = viewer->view()->findChild<Button *>(u"closeButton"_s);
            QVERIFY(close);
            // The close button must span the viewer's whole area, so wherever the tap lands it
            // hits the button.
            QCOMPARE(close->geometry(), viewer->view()->rect());
            close->click();
            stage.clock.advance(1000);
            QTRY_VERIFY(!stage.nav->presentedViewController());
        }
    }

    void softwareShare()
    {
        ScreenStage stage;
        FakeHandoff handoff;
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        // The address contains "&" on purpose: it has to survive both HTML escaping and the
        // percent-encoding of the mail link checked below.
        AppSettings::instance().setOverride(u"app/storePageUrl"_s, u"https://store.example/app?id=1&x=2"_s);
        QVERIFY(stage.show(ScreenRegistry::create(u"MicroblogRoot"_s)));
        auto *share = qobject_cast<SoftwareShareViewController *>(ScreenRegistry::create(u"SoftwareShareViewController"_s));
        QVERIFY(share);
        stage.nav->pushViewController(share, false);
        QCOMPARE(share->title(), u"推荐分享"_s);

        // A grouped list of three rows, the text in the detail label; a tap runs the row.
        TableView *table = share->tableView();
        QVERIFY(table);
        QCOMPARE(table->style(), TableView::Style::Grouped);
        QCOMPARE(table->numberOfRowsInSection(0), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0))->detailTextLabel()->text(),
                     SoftwareShareViewController::rowTitles().at(row));

        FakeComposerKit composer;
        // Two separate conditions are tried: without a text composer in the kit the row does
        // nothing at all, while a device that cannot send texts brings up an alert. In neither
        // case may a composer be requested.
        composer.textAvailable = false;
        table->tapRowAtIndexPath(IndexPath::forRow(0, 0));
        QVERIFY(composer.requests.isEmpty() && !stage.alert());
        composer.textAvailable = true;
        handoff.textAvailable = false;
        table->tapRowAtIndexPath(IndexPath::forRow(0, 0));
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->message(), u"无法发送短信"_s);
        QVERIFY(composer.requests.isEmpty());
        handoff.textAvailable = true;

        // Each composer is presented on the navigation controller and goes when it finishes.
        const auto composeAndFinish = [&](int row, ComposerKit::Result result, FakeComposerKit::Request &out) {
            table->tapRowAtIndexPath(IndexPath::forRow(row, 0));
            // The presenter has to be the navigation controller and not the share screen itself,
            // because that is where the finished composer is dismissed.
            QCOMPARE(composer.requests.last().presenter.data(), static_cast<ViewController *>(stage.nav));
            // The fake composer shows no screen of its own, so a plain controller is presented in
            // its place; otherwise there would be nothing whose dismissal could be observed.
            stage.nav->presentViewController(new ViewController, false);
            QVERIFY(composer.finish(result));
            QVERIFY(QTest::qWaitFor([&] { return !stage.nav->presentedViewController(); }, 3000));
            out = composer.requests.last();
        };
        FakeComposerKit::Request text;
        composeAndFinish(0, ComposerKit::Result::Sent, text);
        QVERIFY(!text.mail);
        QCOMPARE(text.body, u"短信分享Korvane"_s);
        FakeComposerKit::Request mail;
        // Cancelling must close the composer just as sending does, hence the different result from
        // the text case.
        composeAndFinish(1, ComposerKit::Result::Cancelled, mail);
        QVERIFY(mail.mail && mail.isHtml);
        QCOMPARE(mail.subject, u"软件分享"_s);
        QCOMPARE(mail.body, u"邮件分享！！！"_s);
        QVERIFY(handoff.openedUrls().isEmpty());

        // Without a mail composer, or a device that cannot send mail, the "mailto:" hand-off.
        for (const bool kitHasMail : {false, true}) {
            // The first pass has no mail composer in the kit but a device able to send; the second
            // has the composer but a device that cannot. Both must end in the hand-off, which
            // gives the 2 links counted below.
            composer.mailAvailable = kitHasMail;
            handoff.mailAvailable = kitHasMail ? false : true;
            const int before = int(composer.requests.size());
            table->tapRowAtIndexPath(IndexPath::forRow(1, 0));
            QCOMPARE(composer.requests.size(), before);
        }
        QCOMPARE(handoff.openedUrls().size(), 2);
        const QString link = handoff.openedUrls().value(0);
        // The bytes E8 BD AF are the UTF-8 form of the subject's first character, so the start of
        // the link proves that the subject is percent-encoded.
        QVERIFY(link.startsWith(u"mailto:?cc=&subject=%E8%BD%AF"_s));
        QVERIFY(!link.contains(u' ') && !link.contains(u'<') && !link.contains(u'\n'));
        // Just two "&" may remain, the ones before subject and body. The "&" inside the address
        // has to be encoded, or a mail program would cut the body off there.
        QCOMPARE(link.count(u'&'), 2);
        const QString body = QUrl::fromPercentEncoding(link.section(u"&body="_s, 1).toLatin1());
        QVERIFY(body.startsWith(u"《Korvane》是一款非常好用的软件，强烈推荐! \n下载地址："_s));
        // After percent-decoding, one layer of HTML escaping is left, so "id=1&x=2" reads
        // "id=1&amp;x=2" in both the href and the visible text.
        QVERIFY(body.contains(u"<a href='https://store.example/app?id=1&amp;x=2'>https://store.example/app?id=1&amp;x=2</a>"_s));

        table->tapRowAtIndexPath(IndexPath::forRow(2, 0));
        auto *form = qobject_cast<WeiboShareViewController *>(stage.nav->topViewController());
        QVERIFY(form);
        // The third row opens the form with platform type 0, which is neither 4096 nor 4097, and
        // the title is accordingly empty.
        QCOMPARE(form->platformType(), 0);
        QCOMPARE(form->title(), QString());
        AppSettings::instance().clearOverrides();
        BaseWebViewController::setWebViewFactory({});
    }

    void helpPage()
    {
        QCOMPARE(HelpViewController::helpImageName(QSize(640, 960)), u"Help1"_s);
        QCOMPARE(HelpViewController::helpImageName(QSize(640, 1136)), u"Help1-568h"_s);
        // An invalid size falls to the tall picture, the same as 640 x 1136; only the 960 case
        // gets the short one.
        QCOMPARE(HelpViewController::helpImageName(QSize()), u"Help1-568h"_s);

        ScreenStage stage;
        FakeHandoff handoff;
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        QVERIFY(stage.show(ScreenRegistry::create(u"MicroblogRoot"_s)));
        auto *help = qobject_cast<HelpViewController *>(ScreenRegistry::create(u"HelpViewController"_s));
        QVERIFY(help);
        stage.nav->pushViewController(help, false);
        QCOMPARE(help->title(), u"帮助"_s);
        // Before an address has been set, the call must do nothing rather than hand an empty link
        // to the system.
        help->openQues();
        QVERIFY(handoff.opened.isEmpty());
        AppSettings::instance().setOverride(u"app/helpPageUrl"_s, u"https://help.example/faq"_s);
        // a click where the button lies on the picture reaches it
        QVERIFY(VelmorTest::tapWhereItIs(&stage.window, help->quesButton()));
        QCOMPARE(handoff.openedUrls(), QStringList{u"https://help.example/faq"_s});
        AppSettings::instance().clearOverrides();

        // Every screen of this set comes from the registry and shows.
        for (const QString &name : {u"PhotoViewController"_s, u"WeiboAuthenticateViewController"_s}) {
            // The screens are created without parameters, so each must cope with having no picture
            // or platform when its view is built.
            ViewController *screen = ScreenRegistry::create(name);
            QVERIFY2(screen, qPrintable(name));
            stage.nav->pushViewController(screen, false);
            QVERIFY(screen->view()->isVisible());
        }
        BaseWebViewController::setWebViewFactory({});
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// where its generated code has no other way in.
VELMOR_TEST_MAIN(TestMicroblogShare)
#include "tst_microblog_share.moc"
