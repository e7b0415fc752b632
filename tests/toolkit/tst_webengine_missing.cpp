/*
 * Checks that a view with no engine behind it still reports back to its caller: loads fail later
 * through both the signal and the delegate, and a script calls back with an invalid value. The
 * test must create the first view of the process, since it expects the warning once and then
 * forbids it for a second view.
 */
#include "TestMain.h"
#include "WebEngineView.h"

#include <QSignalSpy>

namespace {
struct Recorder : WebViewDelegate
{
    QList<KZError> errors;
    void webViewDidFailLoadWithError(WebView *, const KZError &error) override { errors.append(error); }
};
} // namespace

// Built into a folder without the plugins beside it: the web engine plugin cannot be opened.
class TestWebEngineMissing : public QObject
{
    Q_OBJECT
private slots:
    void viewWithoutTheEngineFailsItsLoads()
    {
        // This has to stand before the view is made, and QtTest also fails the test if the message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no web engine.*velmor_web")));
        Recorder recorder;
        WebEngineView web;
        web.setDelegate(&recorder);
        QVERIFY(!web.hasEngine());
        QSignalSpy finished(&web, &WebView::loadFinished);

        web.loadRequest(QUrl(QStringLiteral("https://127.0.0.1:9/page")));
        QCOMPARE(finished.size(), 0); // reported later, as a real load
        QVERIFY(finished.wait(5000));
        web.loadHTMLString(QStringLiteral("<p>页面</p>"));
        // The count includes the first load, so HTML that needs no network fails in the same way.
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).first().toBool(), false);
        QCOMPARE(finished.at(1).first().toBool(), false);
        QCOMPARE(recorder.errors.size(), 2);
        QCOMPARE(recorder.errors.first().domain(), QStringLiteral("页面加载失败"));

        // A script gets no result, and the rest does nothing.
        bool answered = false;
        // Starts out valid, so the check below proves that the callback delivered an invalid
        // value.
        QVariant result = 1;
        web.evaluateJavaScript(QStringLiteral("1 + 1"), [&](const QVariant &v) {
            answered = true;
            result = v;
        });
        QTRY_VERIFY(answered);
        QVERIFY(!result.isValid());
        web.goBack();
        web.reload();
        web.stopLoading();
        web.setScrollOffset({0, 100});
        web.setScalesPageToFit(true);
        web.clearURLCache();
        web.setLocalContentAccess(false, false);
        QVERIFY(web.url().isEmpty());
        QVERIFY(web.title().isEmpty());
        QVERIFY(!web.canGoBack() && !web.canGoForward() && !web.isLoading());

        // The reason is told once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("no web engine")));
        WebEngineView second;
        QVERIFY(!second.hasEngine());
    }
};

VELMOR_TEST_MAIN(TestWebEngineMissing)
#include "tst_webengine_missing.moc"
