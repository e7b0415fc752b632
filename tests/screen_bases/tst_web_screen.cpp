/*
 * Drives the web page screen without a browser engine: a factory puts a FakeWebView behind the
 * page, and a FakeClock moves the progress bar's timer by hand. Asking a page for view() is what
 * makes it load, so a test sets the address, title or bundled file first and then reads loadedUrls
 * from the fake. From there the fake plays the engine: it finishes, fails or navigates on request,
 * and the tests check the bar, the system hand-off and the back and close buttons. The factory has
 * to be in place before the first page is built, because the helpers rely on the fake being there.
 */
#include "AppWindow.h"
#include "BarButtonItem.h"
#include "BaseUINavigationController.h"
#include "BaseWebViewController.h"
#include "CarPriceViewController.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FakeWebView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "ZODUVOHtmlProcessView.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using VelmorTest::flushDeletes;

namespace {
// Adds nothing to the base but its inherited constructors, so the tests see the base screen's own
// behaviour, with no address, with an address, or with an address and a title.
class NewsPage : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;
};

// The cast succeeds only because initTestCase() installed the factory; with another kind of web
// view it gives nullptr, which the callers dereference unchecked.
FakeWebView *fakeOf(BaseWebViewController *page)
{
    return qobject_cast<FakeWebView *>(page->webView());
}

// Width in pixels of the filled part of the bar, the visible counterpart of progress().
int foregroundWidth(BaseWebViewController *page)
{
    return page->processView()->foregroundImageView()->width();
}

// Runs `steps` timer steps of the bar.
void step(FakeClock &clock, int steps)
{
    // The clock moves one timer interval at a time, so step(clock, 6) is six separate advances
    // rather than one long jump.
    for (int i = 0; i < steps; ++i)
        clock.advance(BaseWebViewController::stepMsec);
}
} // namespace

class TestWebScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The factory is static, so this one call serves every page that the tests below create.
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
    }

    // Runs after each test function and each data row, so that objects waiting for deferred
    // deletion do not live on into the next one.
    void cleanup() { flushDeletes(); }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("loaded"); // empty: nothing is loaded
        QTest::newRow("http") << "http://127.0.0.1:8080/news?id=3" << "http://127.0.0.1:8080/news?id=3";
        QTest::newRow("https") << "https://127.0.0.1/a" << "https://127.0.0.1/a";
        // Each Chinese character becomes its three UTF-8 bytes and the space becomes %20, while
        // "?" and "=" stay as they are because they separate the parts of the address.
        QTest::newRow("escaped for UTF-8") << "http://127.0.0.1/搜索?q=车 价"
                                           << "http://127.0.0.1/%E6%90%9C%E7%B4%A2?q=%E8%BD%A6%20%E4%BB%B7";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("file address") << "file:///etc/passwd" << "";
        QTest::newRow("local path") << "/etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("no host") << "http:///x" << "";
        QTest::newRow("telephone") << "tel:10086" << "";
    }

    // Server addresses load only as http or https pages.
    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, loaded);
        NewsPage page(url);
        page.view();
        const QList<QUrl> urls = fakeOf(&page)->loadedUrls;
        if (loaded.isEmpty()) {
            QVERIFY(urls.isEmpty());
        } else {
            QCOMPARE(urls.size(), 1);
            // The encoded bytes are compared, not two QUrl objects, so the exact percent escapes
            // are checked.
            QCOMPARE(QString::fromLatin1(urls.first().toEncoded()), loaded);
        }
    }

    void bundledPages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("terms.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>terms</body></html>");
        // Closing writes out the buffered text, so the file is complete on disk before the page is
        // pointed at it.
        file.close();

        NewsPage local;
        local.setBundledPage(path);
        local.view();
        // A file address is accepted here because it comes through setBundledPage(); the same
        // scheme given to the constructor loads nothing, as the rows of addresses() show.
        QCOMPARE(fakeOf(&local)->loadedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});

        // A bundled resource; a missing one loads nothing.
        QCOMPARE(BaseWebViewController::bundledPageAddress(QStringLiteral(":/cityDict.plist")),
                 QUrl(QStringLiteral("qrc:/cityDict.plist")));
        NewsPage missing;
        missing.setBundledPage(dir.filePath(QStringLiteral("gone.html")));
        missing.view();
        QVERIFY(fakeOf(&missing)->loadedUrls.isEmpty());
    }

    void titleAndBar()
    {
        NewsPage untitled(QStringLiteral("http://127.0.0.1/a"));
        untitled.view();
        QCOMPARE(untitled.title(), QStringLiteral("详情"));
        NewsPage titled(QStringLiteral("http://127.0.0.1/a"), QStringLiteral("服务条款"));
        titled.view();
        QCOMPARE(titled.title(), QStringLiteral("服务条款"));

        // The web view gets 568 - 64 = 504 pixels of height, and the bar checked next lies over
        // its top two rows, since both start at 0, 0.
        QCOMPARE(titled.webView()->geometry(), QRect(0, 0, 320, 568 - 64));
        QCOMPARE(titled.processView()->geometry(), QRect(0, 0, 320, 2));
        QCOMPARE(titled.processView()->foregroundImageView()->backgroundColor(), QColor(132, 187, 0));
        QVERIFY(titled.webView()->scalesPageToFit());
    }

    void linkHandoff_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("handedOff");
        QTest::newRow("telephone") << "tel:10086" << true;
        QTest::newRow("mail") << "mailto:service@example.com" << true;
        QTest::newRow("text message") << "sms:10086" << true;
        QTest::newRow("store") << "itms:apps.example.com/app/1" << true;
        QTest::newRow("store, secure") << "itms-appss://apps.example.com/app/1" << true;
        // The match is on exact schemes: "itms" and "itms-appss" are handed off, but "itms-apps"
        // is left to the web view, as "telprompt" is below.
        QTest::newRow("store, other form") << "itms-apps://apps.example.com/app/1" << false;
        QTest::newRow("web page") << "http://127.0.0.1/next" << false;
        QTest::newRow("prompted call") << "telprompt:10086" << false;
    }

    // Hand-off links go to the system, always with the user's confirmation, and are not loaded.
    void linkHandoff()
    {
        QFETCH(QString, link);
        QFETCH(bool, handedOff);
        FakeHandoff handoff;
        NewsPage page(QStringLiteral("http://127.0.0.1/start"));
        page.view();
        FakeWebView *web = fakeOf(&page);
        // The start page has to finish first, so that it is the shown address that a handed-off
        // link must leave unchanged.
        web->finishLoad();
        const bool loaded = web->simulateNavigation(QUrl(link));
        QCOMPARE(loaded, !handedOff);
        // Lets queued work run before the checks, both for a hand-off that arrives late and to
        // give an unwanted one the chance to show up.
        QCoreApplication::processEvents();
        if (handedOff) {
            QCOMPARE(handoff.opened.size(), 1);
            QCOMPARE(handoff.opened.first().link, link);
            QCOMPARE(handoff.opened.first().confirmation, SystemHandoff::Confirmation::Always);
            QCOMPARE(web->url(), QUrl(QStringLiteral("http://127.0.0.1/start")));
        } else {
            QVERIFY(handoff.opened.isEmpty());
        }
    }

    void progressSteps()
    {
        FakeClock clock;
        NewsPage page(QStringLiteral("http://127.0.0.1/slow"));
        page.view();
        ZODUVOHtmlProcessView *bar = page.processView();
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->progress(), 0.0);
        QVERIFY(page.loadingTimer());

        // The bar slows down as it fills. Six steps reach 0.6, or 0.1 each, and 0.6 of 320 pixels
        // is 192. The next ten add only 0.2, or 0.02 each, and the fifty after that add 0.1.
        step(clock, 6);
        QCOMPARE(bar->progress(), 0.6);
        QCOMPARE(foregroundWidth(&page), 192);
        step(clock, 10);
        // Many small additions leave a rounding error, hence the tolerance instead of an exact
        // value.
        QVERIFY(qAbs(bar->progress() - 0.8) < 1e-9);
        step(clock, 50);
        QVERIFY(qAbs(bar->progress() - 0.9) < 1e-9);
        // It comes to rest just below 1 and stays there while the page loads.
        step(clock, 600);
        const double rest = bar->progress();
        QVERIFY(rest < 1.0 && rest > 0.9998);
        step(clock, 50);
        QCOMPARE(bar->progress(), rest);
        QVERIFY(page.loadingTimer());

        // Finished: full for 0.1 s, then hidden, the timer gone.
        fakeOf(&page)->finishLoad();
        // The timer is gone as soon as the load finishes; hiding the bar waits for the clock to
        // pass finishMsec.
        QVERIFY(!page.loadingTimer());
        clock.advance(BaseWebViewController::finishMsec);
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->progress(), 0.0);
        // The value is back at 0 but the hidden foreground still has its full width, so the two
        // need not agree after a finish.
        QCOMPARE(foregroundWidth(&page), 320);

        // A jump inside the page does not start the bar.
        fakeOf(&page)->simulateNavigation(QUrl(QStringLiteral("http://127.0.0.1/slow#")));
        QVERIFY(bar->isHidden());
        QVERIFY(!page.loadingTimer());
    }

    void navigationRestartsTheBar()
    {
        FakeClock clock;
        NewsPage page(QStringLiteral("http://127.0.0.1/a"));
        page.view();
        step(clock, 3);
        // Three steps of 0.1 give about 0.3, enough to tell a running bar from one that was reset.
        QVERIFY(page.processView()->progress() > 0.25);
        // A frame of the page loading something leaves the bar running.
        const double before = page.processView()->progress();
        QVERIFY(fakeOf(&page)->simulateFrameNavigation(QUrl(QStringLiteral("http://127.0.0.1/frame"))));
        QVERIFY(!page.processView()->isHidden());
        QVERIFY(page.loadingTimer());
        QCOMPARE(page.processView()->progress(), before);
        fakeOf(&page)->simulateNavigation(QUrl(QStringLiteral("http://127.0.0.1/b")));
        QVERIFY(!page.processView()->isHidden());
        QCOMPARE(page.processView()->progress(), 0.0);
        QCOMPARE(foregroundWidth(&page), 0);

        // A failed page only hides the bar.
        fakeOf(&page)->failLoad();
        // No clock advance comes before this check: a failure hides the bar at once, without the
        // full-width pause of a finished load.
        QVERIFY(page.processView()->isHidden());
        QVERIFY(!page.loadingTimer());
        // A bar that never started completes at once.
        bool done = false;
        page.finishProcess([&done]() { done = true; });
        QVERIFY(done);
    }

    void progressValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("width");
        QTest::newRow("half") << 0.5 << 0.5 << 100;
        // 0.0025 of 200 pixels is 0.5, which rounds up to 1.
        QTest::newRow("rounded") << 0.0025 << 0.0025 << 1;
        QTest::newRow("full") << 1.0 << 1.0 << 200;
        // 1.2 is refused, so the 0.3 set beforehand stays: 0.3 of 200 is 60. The next row differs,
        // as NaN resets the bar to 0 instead of keeping the old value.
        QTest::newRow("above 1 ignored") << 1.2 << 0.3 << 60;
        QTest::newRow("not a number") << std::nan("") << 0.0 << 0;
    }

    void progressValues()
    {
        QFETCH(double, value);
        QFETCH(double, progress);
        QFETCH(int, width);
        ZODUVOHtmlProcessView bar(QRectF(0, 0, 200, 2), QColor(Qt::gray), QColor(Qt::green));
        bar.setProgress(0.3);
        bar.setProgress(value);
        QCOMPARE(bar.progress(), progress);
        QCOMPARE(bar.foregroundImageView()->width(), width);
        // After a resize, refresh() has to fit the foreground to the new width: a progress of 0.3
        // goes from 60 to 120 pixels.
        bar.resize(400, 2);
        bar.refresh();
        QCOMPARE(bar.foregroundImageView()->width(), qRound(progress * 400));
    }

    void backThroughHistoryThenClose()
    {
        AppWindow window;
        auto *root = new NewsPage(QStringLiteral("http://127.0.0.1/root"));
        auto *nav = new BaseUINavigationController(root);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *page = new NewsPage(QStringLiteral("http://127.0.0.1/a"));
        nav->pushViewController(page, false);
        FakeWebView *web = fakeOf(page);
        web->finishLoad();
        web->simulateNavigation(QUrl(QStringLiteral("http://127.0.0.1/b")));
        web->finishLoad();

        // Back with history: the page goes back, and the bar gets "返回" and "关闭".
        page->leftBarItemClick();
        QCOMPARE(web->goBackCount, 1);
        QCOMPARE(web->url(), QUrl(QStringLiteral("http://127.0.0.1/a")));
        QVERIFY(page->expandClosePageButton());
        QCOMPARE(page->expandClosePageButton()->currentTitle(), QStringLiteral("关闭"));
        // Once there is history, the last left item holds a container with both buttons, not a
        // single button as in presentedPageIsDismissed().
        QWidget *container = page->leftBarButtonItems().last()->customView();
        const QList<Button *> buttons = container->findChildren<Button *>();
        QCOMPARE(buttons.size(), 2);
        Button *back = buttons.at(0);
        QCOMPARE(back->currentTitle(), QStringLiteral("返回"));
        QVERIFY(!back->imageForState(Button::Normal).isNull());
        QVERIFY(back->titleEdgeInsets() == (Geometry::EdgeInsets{0, -8, 0, 8}));
        QVERIFY(page->expandClosePageButton()->imageForState(Button::Normal).isNull());
        QCOMPARE(container->height(), 44);
        // The close button overlaps the back button by 4 pixels, yet the container is as wide as
        // both together. With widths of 60 and 50, close starts at 56 and ends at 106 in a
        // container of 110.
        QCOMPARE(page->expandClosePageButton()->x(), back->width() - 4);
        QCOMPARE(container->width(), back->width() + page->expandClosePageButton()->width());

        // A new page and back again: the same container.
        web->simulateNavigation(QUrl(QStringLiteral("http://127.0.0.1/c")));
        back->click();
        // Comparing pointers shows that the buttons are reused, not rebuilt at every step back.
        QCOMPARE(page->leftBarButtonItems().last()->customView(), container);

        // No history left: the screen is popped; a loading page is stopped first.
        web->simulateNavigation(QUrl(QStringLiteral("http://127.0.0.1/d")), WebView::NavigationType::BackForward);
        QVERIFY(web->isLoading());
        QPointer<NewsPage> guard(page);
        while (web->canGoBack())
            web->goBack();
        page->expandClosePageButton()->click();
        // Read before flushDeletes(), since the popped page, which the guard then shows to be
        // deleted, must not be touched through these pointers afterwards.
        QCOMPARE(web->stopCount, 1);
        QCOMPARE(nav->viewControllers(), QList<ViewController *>{root});
        flushDeletes();
        QVERIFY(guard.isNull());
        delete nav;
    }

    void presentedPageIsDismissed()
    {
        AppWindow window;
        auto *home = new NewsPage;
        auto *nav = new BaseUINavigationController(home);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *page = new NewsPage(QStringLiteral("http://127.0.0.1/a"));
        // The page is the root of its own navigation stack, so there is nothing beneath it to pop
        // to, and going back has to dismiss the whole presentation.
        home->presentViewController(new BaseUINavigationController(page), false);
        QCOMPARE(window.presentedViewControllers().size(), 1);
        // The bar's own back button, with no page history.
        auto *back = qobject_cast<Button *>(page->leftBarButtonItems().last()->customView());
        back->click();
        QVERIFY(window.presentedViewControllers().isEmpty());
        delete nav;
    }

    void carPriceLoadsTheAddressAsGiven()
    {
        CarPriceViewController page(QStringLiteral("http://127.0.0.1/price?brand=%E5%A4%A7"));
        page.view();
        // The address is escaped already; escaping it again would turn each "%" into "%25".
        // value(0) yields an empty address if nothing was loaded, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(QString::fromLatin1(fakeOf(&page)->loadedUrls.value(0).toEncoded()),
                 QStringLiteral("http://127.0.0.1/price?brand=%E5%A4%A7"));
        CarPriceViewController empty;
        empty.view();
        QVERIFY(fakeOf(&empty)->loadedUrls.isEmpty());
        CarPriceViewController local(QStringLiteral("file:///etc/passwd"));
        local.view();
        QVERIFY(fakeOf(&local)->loadedUrls.isEmpty());
    }
};

VELMOR_TEST_MAIN(TestWebScreen)
#include "tst_web_screen.moc"
