#include "BaseWebViewController.h"
#include "FakeKits.h"
#include "TestMain.h"
#include "ZODUVOHtmlProcessView.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
class TermsPage : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;
};

// Records, at each reported load start, the view's address and whether the bar began to run.
class AnchorPage : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;
    void webViewDidStartLoad(WebView *webView) override
    {
        BaseWebViewController::webViewDidStartLoad(webView);
        shownAtStart.append(webView->url());
        barStarted.append(loadingTimer() != nullptr);
    }
    QList<QUrl> shownAtStart;
    QList<bool> barStarted;
};

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
// Opens `path` in `page` on the engine and shows it; its web view, or nullptr.
WebView *openBundled(BaseWebViewController &page, const QString &path)
{
    page.setBundledPage(path);
    page.view()->resize(320, 568);
    page.view()->show();
    return page.webView();
}

} // namespace

// The web page screen on the real engine, with a page shipped with the app.
class TestWebScreenEngine : public QObject
{
    Q_OBJECT
private slots:
    void localPageOnTheEngine()
    {
        FakeHandoff handoff;
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret"));
        // The page tries to read a file beside it, and offers a telephone link.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("terms.html")),
                          "<html><head><title>条款</title></head><body>"
                          "<a id='call' href='tel:10086'>call</a>"
                          "<script>var r = new XMLHttpRequest();"
                          "try { r.open('GET', 'secret.txt', false); r.send(); window.readResult = r.responseText; }"
                          "catch (e) { window.readResult = 'blocked'; }</script>"
                          "</body></html>"));

        TermsPage page;
        WebView *web = openBundled(page, dir.filePath(QStringLiteral("terms.html")));
        QVERIFY(web);
        QSignalSpy finished(web, &WebView::loadFinished);
        QVERIFY(finished.wait(30000) || finished.size() > 0);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(web->title(), QStringLiteral("条款"));
        QCOMPARE(web->url(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("terms.html"))));
        // The bar ran and is hidden once the page has finished.
        QTRY_VERIFY_WITH_TIMEOUT(page.processView()->isHidden(), 5000);
        QVERIFY(!page.loadingTimer());

        // The local page could not read the other file.
        QVariant read;
        bool answered = false;
        web->evaluateJavaScript(QStringLiteral("String(window.readResult)"), [&](const QVariant &v) {
            read = v;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
        QVERIFY2(read.toString() != QLatin1String("secret"), qPrintable(read.toString()));

        // A telephone link clicked in the page goes to the system with confirmation; the page stays.
        web->evaluateJavaScript(QStringLiteral("document.getElementById('call').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(handoff.opened.size(), 1, 15000);
        QCOMPARE(handoff.opened.first().link, QStringLiteral("tel:10086"));
        QCOMPARE(handoff.opened.first().confirmation, SystemHandoff::Confirmation::Always);
        QCOMPARE(web->url(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("terms.html"))));
    }

    // An in-page "#" link runs no bar; the next real load runs it, although the page shown when
    // that load starts is still the "#" address.
    void anchorLinkOnTheEngine()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("next.html")), "<html><body>next</body></html>"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("pk.html")),
                          "<html><body><a id='top' href='#'>top</a><a id='next' href='next.html'>next</a>"
                          "<div style='height:3000px'></div></body></html>"));
        const QUrl start = QUrl::fromLocalFile(dir.filePath(QStringLiteral("pk.html")));
        const QUrl next = QUrl::fromLocalFile(dir.filePath(QStringLiteral("next.html")));
        AnchorPage page;
        WebView *web = openBundled(page, dir.filePath(QStringLiteral("pk.html")));
        QVERIFY(web);
        QSignalSpy finished(web, &WebView::loadFinished);
        QVERIFY(finished.wait(30000) || finished.size() > 0);
        QCOMPARE(page.shownAtStart, QList<QUrl>{start});
        QCOMPARE(page.barStarted, QList<bool>{true});
        QTRY_VERIFY_WITH_TIMEOUT(!page.loadingTimer() && page.processView()->isHidden(), 5000);

        web->evaluateJavaScript(QStringLiteral("document.getElementById('top').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(web->url().toString(), start.toString() + QLatin1Char('#'), 15000);
        QTest::qWait(300);
        QVERIFY(!page.barStarted.mid(1).contains(true));
        QVERIFY(!page.loadingTimer());

        const qsizetype before = page.shownAtStart.size();
        web->evaluateJavaScript(QStringLiteral("document.getElementById('next').click()"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shownAtStart.size() > before, 15000);
        QCOMPARE(page.shownAtStart.at(before), next);
        QVERIFY(page.barStarted.at(before));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 2, 15000);
        QCOMPARE(web->url(), next);
    }
};

VELMOR_TEST_MAIN(TestWebScreenEngine)
#include "tst_web_screen_engine.moc"
