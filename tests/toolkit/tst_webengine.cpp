#include "TestMain.h"
#include "WebEngineView.h"

#include <QFile>
#include <QSignalSpy>

namespace {
bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Refuses telephone links and one blocked address; records every question.
struct Guard : WebViewDelegate
{
    QList<QUrl> asked;
    QList<NavigationType> types;
    int started = 0;
    int finished = 0;
    int failed = 0;
    bool webViewShouldStartLoadWithRequestNavigationType(WebView *, const QUrl &url, NavigationType type) override
    {
        asked.append(url);
        types.append(type);
        return url.scheme() != QLatin1String("tel") && url.path() != QLatin1String("/blocked");
    }
    QStringList links;
    bool webViewShouldStartLoadWithLink(WebView *webView, const QString &link, NavigationType type) override
    {
        links.append(link);
        return WebViewDelegate::webViewShouldStartLoadWithLink(webView, link, type);
    }
    void webViewDidStartLoad(WebView *) override { ++started; }
    void webViewDidFinishLoad(WebView *) override { ++finished; }
    void webViewDidFailLoadWithError(WebView *, const KZError &) override { ++failed; }
};
} // namespace

class TestWebEngine : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // What the engine says when it is opened without a context to share (it may crash drawing).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("initialized from a plugin|used before")));
    }

    // Runs first: no view was made before.
    void firstViewOpensTheEngine()
    {
        QVERIFY(!engineMapped());
        WebEngineView web;
        QVERIFY(web.hasEngine());
        QVERIFY(engineMapped());
    }

    void refusedNavigationsReachTheHook()
    {
        Guard guard;
        WebEngineView web;
        web.resize(320, 480);
        web.setDelegate(&guard);
        web.show();
        QSignalSpy finished(&web, &WebView::loadFinished);
        web.loadHTMLString(QStringLiteral("<html><head><title>页面</title></head><body>"
                                          "<a id='call' href='tel:10086'>call</a></body></html>"));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(web.title(), QStringLiteral("页面"));
        QCOMPARE(guard.finished, 1);
        QVERIFY(!guard.asked.isEmpty()); // the program's own load was asked about too
        const QUrl pageUrl = web.url();

        // A telephone link started by the page's script reaches the hook, which refuses it.
        web.evaluateJavaScript(QStringLiteral("document.getElementById('call').click()"));
        QTRY_VERIFY_WITH_TIMEOUT(guard.asked.contains(QUrl("tel:10086")), 15000);
        QCOMPARE(guard.types.at(guard.asked.indexOf(QUrl("tel:10086"))), WebView::NavigationType::LinkClicked);

        // A refused ordinary address is not loaded either.
        web.evaluateJavaScript(QStringLiteral("location.href = 'http://127.0.0.1:9/blocked'"));
        QTRY_VERIFY_WITH_TIMEOUT(guard.asked.contains(QUrl("http://127.0.0.1:9/blocked")), 15000);

        // The page is still the same one and still answers scripts.
        QVariant result;
        bool answered = false;
        web.evaluateJavaScript(QStringLiteral("document.title + ':' + (20 + 22)"), [&](const QVariant &v) {
            result = v;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
        QCOMPARE(result.toString(), QStringLiteral("页面:42"));
        QCOMPARE(web.url(), pageUrl);
        QCOMPARE(guard.failed, 0);
        QVERIFY(!web.isLoading());
        QCOMPARE(web.loadProgress(), 100);
    }

    // Links of the view's link schemes reach the delegate as the page wrote them (case, "+", "/"
    // and "=" after "//" intact) and load nothing; other schemes still come parsed.
    void linkSchemesComeAsWritten()
    {
        Guard guard;
        WebEngineView web;
        web.resize(320, 480);
        web.setDelegate(&guard);
        web.setLinkSchemes({QStringLiteral("velmor")});
        web.show();
        QSignalSpy finished(&web, &WebView::loadFinished);
        web.loadHTMLString(QStringLiteral("<html><body>x</body></html>"), QUrl(QStringLiteral("http://127.0.0.1:9/")));
        QVERIFY(finished.wait(30000));
        const QUrl pageUrl = web.url();
        const QString link = QStringLiteral("velmor://eyJSZXN1bHQiOjB9+Ab/Cd==");
        web.evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(link));
        QTRY_COMPARE_WITH_TIMEOUT(guard.links, QStringList{link}, 15000);
        web.evaluateJavaScript(QStringLiteral("location.href = 'velmor:AbC+='"));
        QTRY_COMPARE_WITH_TIMEOUT(guard.links.size(), 2, 15000);
        QCOMPARE(guard.links.last(), QStringLiteral("velmor:AbC+="));
        web.evaluateJavaScript(QStringLiteral("location.href = 'tel:10086'"));
        QTRY_VERIFY_WITH_TIMEOUT(guard.asked.contains(QUrl("tel:10086")), 15000);
        QCOMPARE(guard.links.size(), 2);
        QCOMPARE(web.url(), pageUrl);
    }
};

VELMOR_TEST_MAIN(TestWebEngine)
#include "tst_webengine.moc"
