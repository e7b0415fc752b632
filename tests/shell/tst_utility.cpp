/*
 * Checks the static helpers of Utility, with fakes for the server, the clock and the position
 * source so that a test chooses the reply, the time and the permission itself. Table-driven tests
 * pair a _data() slot with the slot that runs once for each row. Tests of messages first make an
 * AppWindow the key window, because helpers called without a view show their toast or alert there,
 * and then read the toasts back as a list of texts. Setting overrides and pending deletions
 * outlive a test body, so cleanup() clears them after each run.
 */
#include "AppSettings.h"
#include "AppWindow.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeLocation.h"
#include "ImageView.h"
#include "KZHttpRequestManager.h"
#include "Label.h"
#include "TestMain.h"
#include "Toast.h"
#include "URBAlertView.h"
#include "Utility.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtMath>

#include <limits>

namespace {

QJsonObject envelope(const QString &cmd)
{
    return QJsonObject{{"cmd", cmd}, {"params", QJsonObject{}}, {"auth", QJsonObject{}}};
}

// Comparing the whole list checks the number of toasts as well as their wording, so an unexpected
// second toast fails a test.
QStringList toastTexts(QWidget *host)
{
    QStringList texts;
    for (Toast *t : Toast::visibleToasts(host))
        texts.append(t->text());
    return texts;
}

// Objects released with deleteLater() normally go when control returns to the event loop. Sending
// the deferred-delete events by hand lets a test check at once that a QPointer has become null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Lets a FakeReply travel through a test data column, which hands its values over by meta-type.
Q_DECLARE_METATYPE(FakeReply)

class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early, so overrides can't leak into the next run.
    void cleanup()
    {
        AppSettings::instance().clearOverrides();
        flushDeletes();
    }

    // The failures a screen gets from the request road, toasted as the user sees them.
    void httpErrorToast_data()
    {
        // A JSON reply with result 3 gives code 2450, and the text is the first usable one of
        // resultNote, note and a fixed default; white space alone doesn't count as usable. A reply
        // that isn't JSON gives 2448 and a closed connection 2449, each with its own text.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("resultNote over note") << FakeReply::json(QJsonObject{
            {"result", 3}, {"note", "内部说明"}, {"resultNote", "余额不足"}}) << 2450 << "余额不足";
        QTest::newRow("note only") << FakeReply::json(QJsonObject{{"result", 3}, {"note", "请先登录"}}) << 2450
                                   << "请先登录";
        QTest::newRow("blank resultNote") << FakeReply::json(QJsonObject{
            {"result", 3}, {"note", "请先登录"}, {"resultNote", "  "}}) << 2450 << "请先登录";
        QTest::newRow("neither") << FakeReply::json(QJsonObject{{"result", 3}}) << 2450 << "数据协议错误";
        QTest::newRow("not json") << FakeReply::raw("<html>busy</html>", "text/html") << 2448
                                  << "服务器返回数据不是有效的Json格式";
        QTest::newRow("network") << FakeReply::close() << 2449 << "网络不给力，请稍后再试。";
    }

    void httpErrorToast()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, code);
        QFETCH(QString, shown);
        FakeApiServer server;
        server.useAsApi();
        server.setHandler([reply](const RecordedRequest &) { return reply; });
        KZError error;
        bool failed = false;
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
            envelope("signin"), nullptr, [&](KZHttpConnection *, const KZError &e) {
                error = e;
                failed = true;
            });
        // The answer arrives through the event loop, which QTRY_VERIFY keeps running until the
        // callback has set the flag or the wait times out.
        QTRY_VERIFY(failed);
        QCOMPARE(error.code(), code);

        // Without a view argument the key window shows it; with one, that view.
        AppWindow window;
        window.makeKeyAndVisible();
        Utility::showHttpErrorMessage(error);
        QCOMPARE(toastTexts(&window), QStringList{shown});
        QWidget view;
        view.resize(200, 300);
        view.show();
        Utility::showHttpErrorMessage(error, &view);
        QCOMPARE(toastTexts(&view), QStringList{shown});
    }

    void httpErrorToastNeedsErrorAndView()
    {
        FakeClock clock;
        AppWindow window;
        window.makeKeyAndVisible();
        Utility::showHttpErrorMessage(KZError());
        // An explicit null view shows nothing, unlike a call without the argument, which uses the
        // key window. The single entry expected below confirms that this call and the one with an
        // empty error stayed silent.
        Utility::showHttpErrorMessage(KZError(QStringLiteral("x"), 2449), nullptr);
        Utility::showHttpErrorMessage(KZError(QString(), 2450, {{"resultNote", 7}}), &window);
        QCOMPARE(toastTexts(&window), QStringList{QStringLiteral("7")}); // a number reads as its text
        clock.advance(2000);
        QVERIFY(toastTexts(&window).isEmpty());
    }

    void alertAnswersThroughItsBlock()
    {
        AppWindow window;
        window.makeKeyAndVisible();
        QList<int> pressed;
        AlertView *answered = nullptr;
        // QPointer turns null when the alert is destroyed, which is how the test sees that an
        // answered alert disposes of itself.
        QPointer<URBAlertView> alert = Utility::showAlertWithTitile(
            QStringLiteral(" \n"), QStringLiteral("确定删除？"),
            [&](int index, AlertView *a) {
                pressed.append(index);
                answered = a;
            },
            {QStringLiteral("取消"), QStringLiteral("删除"), QStringLiteral("稍后")});
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->parentWidget(), &window);
        // A title of white space alone is shown as an empty one.
        QCOMPARE(alert->title(), QStringLiteral(""));
        QCOMPARE(alert->message(), QStringLiteral("确定删除？"));
        QCOMPARE(alert->numberOfButtons(), 3);
        QCOMPARE(alert->cancelButtonIndex(), -1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(alert->delegate(), static_cast<AlertViewDelegate *>(alert.data()));
        alert->buttonAt(1)->click();
        QCOMPARE(pressed, QList<int>{1});
        // This has to come before flushDeletes(), after which the QPointer is null and answered
        // points to a destroyed object.
        QCOMPARE(answered, alert.data());
        flushDeletes();
        QVERIFY(alert.isNull());

        // No block, no buttons: shown, and dismissing it calls nothing.
        QPointer<URBAlertView> bare = Utility::showAlertWithTitile(QStringLiteral("提示"), QString(), nullptr, {});
        QCOMPARE(bare->numberOfButtons(), 0);
        QCOMPARE(bare->title(), QStringLiteral("提示"));
        bare->dismissWithClickedButtonIndex(0);
        flushDeletes();
        QVERIFY(bare.isNull());
        QCOMPARE(pressed.size(), 1);
    }

    void safeLocation_data()
    {
        // NaN compares false with both < and >, so a check for values beyond the limits would let
        // it through; its row demands rejection. The limits themselves, 90 and 180 with either
        // sign, are usable.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("authorization");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("toast");
        const int allowed = PositionSource::AuthorizedWhenInUse;
        QTest::newRow("corner") << 90.0 << -180.0 << allowed << true << QString();
        QTest::newRow("other corner") << -90.0 << 180.0 << allowed << true << QString();
        QTest::newRow("zero") << 0.0 << 0.0 << allowed << true << QString();
        QTest::newRow("latitude past 90") << 90.000001 << 0.0 << allowed << false << Utility::invalidLocationText();
        QTest::newRow("longitude past 180") << 0.0 << 180.5 << allowed << false << Utility::invalidLocationText();
        QTest::newRow("nan") << nan << 116.0 << allowed << false << Utility::invalidLocationText();
        // The coordinate is as invalid as in the rows above, but with permission denied or
        // restricted the toast speaks of the disabled service instead.
        QTest::newRow("invalid while denied") << -180.0 << -180.0 << int(PositionSource::Denied) << false
                                              << QStringLiteral("您已禁用定位服务，请打开再尝试！");
        QTest::newRow("invalid while restricted") << -180.0 << -180.0 << int(PositionSource::Restricted) << false
                                                  << QStringLiteral("您已禁用定位服务，请打开再尝试！");
    }

    void safeLocation()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, authorization);
        QFETCH(bool, usable);
        QFETCH(QString, toast);
        FakePositionSource source;
        source.status = PositionSource::Authorization(authorization);
        AppWindow window;
        window.makeKeyAndVisible();
        QCOMPARE(Utility::SafeLocation(GeoCoordinate(latitude, longitude)), usable);
        // An empty text in the table means no toast at all, which is an empty list and not a list
        // with one empty string.
        QCOMPARE(toastTexts(&window), toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    void safeLocationWithServicesOff()
    {
        FakePositionSource source;
        source.servicesEnabled = false;
        AppWindow window;
        window.makeKeyAndVisible();
        // A valid coordinate passes silently even with services off; the one toast expected below
        // comes from the invalid one.
        QVERIFY(Utility::SafeLocation(GeoCoordinate(39.9, 116.4)));
        QVERIFY(!Utility::SafeLocation(GeoCoordinate(-180, -180)));
        QCOMPARE(toastTexts(&window), QStringList{Utility::locationDisabledText()});
    }

    void blankText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QVariant() << true;
        QTest::newRow("null json") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << true;
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << true;
        QTest::newRow("spaces and line end") << QVariant(QStringLiteral("   \n")) << true;
        QTest::newRow("tabs") << QVariant(QStringLiteral("\t\r\n ")) << true;
        QTest::newRow("text inside spaces") << QVariant(QStringLiteral(" a ")) << false;
        QTest::newRow("number") << QVariant(0) << false;
    }

    void blankText()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        QCOMPARE(Utility::isStringEmpty(value), empty);
        if (value.metaType().id() == QMetaType::QString) {
            QString s = value.toString();
            // The string is changed in place: white space alone becomes an empty string, while an
            // "a" between spaces keeps those spaces.
            Utility::processDefaultStringValue(s);
            QCOMPARE(s, empty ? QStringLiteral("") : value.toString());
        }
    }

    void letterNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four") << "aB3d" << true;
        QTest::newRow("three") << "aB3" << false;
        QTest::newRow("twenty") << QString(20, QLatin1Char('7')) << true;
        QTest::newRow("twenty-one") << QString(21, QLatin1Char('7')) << false;
        QTest::newRow("underscore") << "ab_12" << false;
        QTest::newRow("full-width digit") << QStringLiteral("ab１2") << false;
        QTest::newRow("chinese") << QStringLiteral("京A12345") << false;
        // In a regular expression $ also matches before a final line end, so this row demands a
        // stricter end: abcd is valid, abcd with a line end isn't.
        QTest::newRow("trailing line end") << "abcd\n" << false;
    }

    void letterNo()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Utility::validateLetterNo(text), valid);
    }

    void chartColour_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QColor>("colour");
        // Eight digits start with the alpha: 80 is 128, then FF, 00 and 00 for red, green and
        // blue. Six digits are opaque, and five or seven give transparent black.
        QTest::newRow("alpha first") << "#80FF0000" << QColor(255, 0, 0, 128);
        QTest::newRow("0x lower case") << "0xff0000" << QColor(255, 0, 0, 255);
        QTest::newRow("spaces") << "  #00ff7f\n" << QColor(0, 255, 127, 255);
        QTest::newRow("five") << "FF000" << QColor(0, 0, 0, 0);
        QTest::newRow("seven") << "#FF0000" << QColor(255, 0, 0, 255);
        QTest::newRow("wrong length") << "#FF00000" << QColor(0, 0, 0, 0);
    }

    void chartColour()
    {
        QFETCH(QString, hex);
        QFETCH(QColor, colour);
        QCOMPARE(Utility::CPTColorWithHexString(hex), colour);
    }

    void fileWriteReplacesAtomically()
    {
        const QString dir = QDir(AppSettings::instance().dataRoot()).filePath(QStringLiteral("write"));
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/chat.plist");
        QVERIFY(Utility::writeFileData("first version, longer", path));
        QVERIFY(Utility::writeFileData("second", path));
        // Writing over the old bytes without truncating would leave "secondversion, longer" in the
        // file.
        QCOMPARE(readAll(path), QByteArray("second"));
        QVERIFY(Utility::writeFileData(QByteArray(), path));
        QCOMPARE(QFileInfo(path).size(), 0);

        // A failed write leaves what was there.
        QVERIFY(!Utility::writeFileData("x", dir + QStringLiteral("/missing/folder/file")));
        QVERIFY(!Utility::writeFileData("x", QString()));
        const QString folder = dir + QStringLiteral("/folder");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(Utility::writeFileData("kept", folder + QStringLiteral("/inner")));
        QVERIFY(!Utility::writeFileData("x", folder));
        QCOMPARE(readAll(folder + QStringLiteral("/inner")), QByteArray("kept"));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("chat.plist")}); // no leftovers
    }

    void thumbnail()
    {
        QImage square(10, 10, QImage::Format_ARGB32);
        square.fill(Qt::red);
        // The picture is scaled by the smaller ratio and centred: min(100/10, 50/10) = 5 gives 50
        // x 50, with 25 clear columns on each side. Red therefore fills columns 25 to 74.
        const QImage wide = Utility::thumbnailWithImageWithoutScale(square, QSizeF(100, 50));
        QCOMPARE(wide.size(), QSize(100, 50));
        QCOMPARE(wide.devicePixelRatio(), 1.0);
        QCOMPARE(qAlpha(wide.pixel(24, 25)), 0);
        QCOMPARE(QColor(wide.pixel(25, 0)), QColor(Qt::red));
        QCOMPARE(QColor(wide.pixel(74, 49)), QColor(Qt::red));
        QCOMPARE(qAlpha(wide.pixel(75, 25)), 0);

        // Here the width limits: the factor is 4, the picture 40 x 40, and red fills rows 20 to
        // 59.
        const QImage tall = Utility::thumbnailWithImageWithoutScale(square, QSizeF(40, 80));
        QCOMPARE(tall.size(), QSize(40, 80));
        QCOMPARE(qAlpha(tall.pixel(20, 19)), 0);
        QCOMPARE(QColor(tall.pixel(20, 20)), QColor(Qt::red));
        QCOMPARE(QColor(tall.pixel(20, 59)), QColor(Qt::red));
        QCOMPARE(qAlpha(tall.pixel(20, 60)), 0);

        // A picture at scale 2 is measured in points.
        QImage retina(20, 10, QImage::Format_ARGB32);
        retina.fill(Qt::blue);
        retina.setDevicePixelRatio(2);
        const QImage fitted = Utility::thumbnailWithImageWithoutScale(retina, QSizeF(30, 30));
        // 20 x 10 pixels at ratio 2 are 10 x 5 points; the factor 3 gives 30 x 15, from 7.5 to
        // 22.5 down. Rows 7 and 22 are half covered, so the checks use the rows beside them.
        QCOMPARE(qAlpha(fitted.pixel(15, 6)), 0);
        QCOMPARE(QColor(fitted.pixel(15, 8)), QColor(Qt::blue));
        QCOMPARE(QColor(fitted.pixel(15, 21)), QColor(Qt::blue));
        QCOMPARE(qAlpha(fitted.pixel(15, 23)), 0);

        // A null image or a size with a zero side gives a null image.
        QVERIFY(Utility::thumbnailWithImageWithoutScale(QImage(), QSizeF(10, 10)).isNull());
        QVERIFY(Utility::thumbnailWithImageWithoutScale(square, QSizeF(10, 0)).isNull());
    }

    void labelMeasuring()
    {
        Label label;
        label.resize(60, 20);
        label.setNumberOfLines(1);
        label.setAdjustsFontSizeToFitWidth(true);
        const QFontMetricsF fm(label.font());
        QCOMPARE(Utility::labelHeight(&label), 0.0);
        label.setText(QStringLiteral("one two three four five six"));
        const qreal height = Utility::labelHeight(&label);
        // Measured once, the label keeps any number of lines and its own font size.
        QCOMPARE(label.numberOfLines(), 0);
        QVERIFY(!label.adjustsFontSizeToFitWidth());
        // The text has to wrap in a label 60 wide, so two lines is the least height; the 1 allows
        // for rounding.
        QVERIFY2(height >= 2 * fm.height() - 1, qPrintable(QString::number(height)));
        const qreal width = Utility::labelWidth(&label);
        QVERIFY(qAbs(width - fm.horizontalAdvance(label.text())) <= 1);
        QCOMPARE(Utility::labelWidth(nullptr), 0.0);
    }

    void statusBar()
    {
        AppWindow window;
        window.makeKeyWindow();
        QCOMPARE(Utility::statusBarHeight(), 20);
        // The dynamic property on the key window is enough to switch the height from 20 to 0.
        window.setProperty("statusBarHidden", true);
        QCOMPARE(Utility::statusBarHeight(), 0);
    }

    void partnerAddress()
    {
        // A started second rounds up: 8:00:00.250 gives 1767225601, while the whole second below
        // gives 1767225600. That number is midnight UTC, so the expected values hold where local
        // time is eight hours ahead.
        FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0, 0, 250)));
        // The expected address is compared in full, so the settings it is built from are fixed
        // along with the clock; cleanup() removes them.
        AppSettings::instance().setOverride("carWashPartner/appKey", "0123456789abcdef0123456789abcdef");
        AppSettings::instance().setOverride("carWashPartner/appSecret", "fedcba9876543210fedcba9876543210");
        QCOMPARE(Utility::durerivizezUrl(QStringLiteral("http://127.0.0.1:9/wash/list")),
                 QStringLiteral("http://127.0.0.1:9/wash/list?ApiKey=0123456789abcdef0123456789abcdef"
                                "&ApiST=1767225601&ApiSign=53da9fdbf2d64c8631ae4bcfde8b56f6"));
        clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(8, 0, 0)));
        QVERIFY(Utility::durerivizezUrl(QString()).contains(QStringLiteral("&ApiST=1767225600&")));
    }

    void layers()
    {
        QWidget root;
        new Label(&root);
        auto *box = new QWidget(&root);
        new ImageView(box);
        const QString stars(30, QLatin1Char('*'));
        // Each level adds two dashes and children follow in the order they were created, between
        // two rows of 30 stars.
        QCOMPARE(Utility::layersString(&root),
                 stars + "\nQWidget\n--Label\n--QWidget\n----ImageView\n\n" + stars);
        QCOMPARE(Utility::className(box->children().first()), QStringLiteral("ImageView"));
        // The overload for a meta-object names a class without an instance; a null object gives an
        // empty name.
        QCOMPARE(Utility::className(URBAlertView::staticMetaObject), QStringLiteral("URBAlertView"));
        QCOMPARE(Utility::className(nullptr), QString());
    }
};

VELMOR_TEST_MAIN(TestUtility)
#include "tst_utility.moc"
