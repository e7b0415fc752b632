/*
 * Drives the barcode scanner screen without a camera: drawn code images go to its reader, a fake
 * clock runs its animations, and a recording delegate notes what comes back. Stage presents the
 * scanner over a plain page, offer() gives it an image, and advancing the clock lets the dismissal
 * finish before results are compared. One test does without Stage and lets the device binding page
 * open the scanner itself. A delegate is declared before its Stage, so it outlives the scanner
 * that points to it.
 */
#include "AppWindow.h"
#include "BarcodeImages.h"
#include "BarCodeScanerViewController.h"
#include "BaseUINavigationController.h"
#include "BindDeviceViewController.h"
#include "Button.h"
#include "FakeClock.h"
#include "ImageView.h"
#include "Label.h"
#include "TextField.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"


using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// A code drawn at the size its kind needs.
QImage codeImage(ZXing::BarcodeFormat format, const QString &text)
{
    // Linear codes are wide and low, 400 by 120; QR and Data Matrix are drawn as 300 by 300
    // squares. Any other format, such as Code 39, falls on the linear side.
    const bool linear = format != ZXing::BarcodeFormat::QRCode && format != ZXing::BarcodeFormat::DataMatrix;
    return VelmorTest::codeImage(format, text, linear ? 400 : 300, linear ? 120 : 300);
}

class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Records results; cancel only when asked to implement it.
struct Recorder : BarCodeScanerDelegate
{
    QStringList texts;
    void barCodeScanerDidFinish(BarCodeScanerViewController *, const BarCodeData &data) override
    {
        texts << data.codeText;
        // A failed QVERIFY leaves just this callback and marks the test failed, so the text is
        // stored first.
        QVERIFY(data.codeImage.isNull());
    }
};
struct CancelRecorder : Recorder
{
    int cancels = 0;
    void barCodeScanerDidCancel(BarCodeScanerViewController *) override { ++cancels; }
};

// A scanner presented over a plain screen in a shown window, on the fake clock.
struct Stage
{
    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // window and controllers and goes last. The scanner is a QPointer because it may be deleted
    // once dismissed; the checks after a dismissal accept null.
    FakeClock clock;
    AppWindow window;
    BaseUINavigationController *nav = new BaseUINavigationController(new PlainScreen);
    QPointer<BarCodeScanerViewController> scanner = new BarCodeScanerViewController;

    explicit Stage(BarCodeScanerDelegate *delegate)
    {
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        scanner->setDelegat(delegate);
        nav->topViewController()->presentViewController(scanner, true);
        clock.advance(1000);
    }
    ~Stage()
    {
        // The navigation controller is taken off the window before it is deleted, so the window is
        // not left with a dangling root. This body runs while the clock and window members still
        // exist.
        window.setRootViewController(nullptr);
        delete nav;
        flushDeletes();
    }
    bool offer(ZXing::BarcodeFormat format, const QString &text)
    {
        // False both when the reader refuses the image and when the scanner is gone.
        return scanner && scanner->codeReader()->offerImage(codeImage(format, text));
    }
};

} // namespace

class TestBarcodeScanner : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    void readsTheFourSymbologiesOnce_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("QR VIN") << int(ZXing::BarcodeFormat::QRCode) << u"LSVAU2180N2123456"_s;
        QTest::newRow("QR Chinese") << int(ZXing::BarcodeFormat::QRCode) << u"车机码 QTR-0042"_s;
        // The last digits of both EAN rows are valid check digits: 690123456789 gives 26 + 3 * 34
        // = 128, so 2 completes it to 130.
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << u"6901234567892"_s;
        QTest::newRow("EAN-8") << int(ZXing::BarcodeFormat::EAN8) << u"96385074"_s;
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << u"QTR20260101-77"_s;
    }
    // The text arrives once, exactly as encoded, after the scanner has left; a second code in
    // view afterwards gives nothing.
    void readsTheFourSymbologiesOnce()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        Recorder recorder;
        Stage stage(&recorder);
        QVERIFY(stage.scanner->isVisible());
        QVERIFY(stage.offer(ZXing::BarcodeFormat(format), text));
        // Offered before the clock moves, so the refusal does not depend on the closing animation
        // having ended.
        QVERIFY(!stage.offer(ZXing::BarcodeFormat::QRCode, u"second"_s));
        stage.clock.advance(1000);
        QCOMPARE(recorder.texts, QStringList{text});
        QVERIFY(!stage.scanner || !stage.scanner->presentingViewController());
        QVERIFY(stage.nav->topViewController()->isVisible());
    }

    void otherSymbologiesAreNotRead()
    {
        Recorder recorder;
        Stage stage(&recorder);
        // The text is one the QR row accepts, so the refusal can only come from the format.
        QVERIFY(!stage.offer(ZXing::BarcodeFormat::DataMatrix, u"LSVAU2180N2123456"_s));
        QVERIFY(!stage.offer(ZXing::BarcodeFormat::Code39, u"QTR0042"_s));
        stage.clock.advance(1000);
        QVERIFY(recorder.texts.isEmpty());
        QVERIFY(stage.scanner && stage.scanner->isVisible());
    }

    // Cancel reaches the delegate that implements it, then the scanner leaves with no result.
    void cancelLeavesWithoutResult()
    {
        CancelRecorder withCancel;
        Stage stage(&withCancel);
        stage.scanner->cancelButton()->click();
        QCOMPARE(withCancel.cancels, 1);
        stage.clock.advance(1000);
        QVERIFY(!stage.scanner || !stage.scanner->presentingViewController());
        QVERIFY(withCancel.texts.isEmpty());

        Recorder plain; // no cancel operation: nothing to call, nothing breaks
        Stage second(&plain);
        second.scanner->cancelButton()->click();
        second.clock.advance(1000);
        QVERIFY(plain.texts.isEmpty());
        QVERIFY(!second.scanner || !second.scanner->presentingViewController());
    }

    // Overlay geometry, the torch button without a torch, the scan line on the clock.
    void overlayTorchAndLine()
    {
        Recorder recorder;
        Stage stage(&recorder);
        BarCodeScanerViewController *s = stage.scanner;
        // 113 pixels stay free above and below, which leaves 568 - 226 = 342 for the camera.
        // Cancel starts at x 235 and is 80 wide, so 5 pixels remain at the right edge.
        QCOMPARE(s->cameraShowRect(), QRect(0, 113, 320, 568 - 226));
        QCOMPARE(s->torchButton()->tag(), 4097);
        QCOMPARE(s->cancelButton()->tag(), 4096);
        QCOMPARE(s->cancelButton()->geometry(), QRect(320 - 85, 6, 80, 38));
        QStringList texts;
        for (const Label *label : s->cameraOverlayView()->findChildren<Label *>())
            texts << label->text();
        QVERIFY(texts.contains(u"扫描"_s));
        QVERIFY(texts.contains(u"车辆车架号\nQTR设备码"_s));

        QVERIFY(!s->codeReader()->hasTorch());
        const QPixmap before = s->torchButton()->currentImage();
        s->torchButton()->click();
        QVERIFY(s->torchButton()->isSelected());
        QVERIFY(s->torchButton()->currentImage().toImage() != before.toImage());
        s->torchButton()->click();
        QVERIFY(!s->torchButton()->isSelected());

        const int frameHeight = s->scanRectOverlayView()->height();
        // The line moves 2 pixels a step, so the steps to cover the frame are half its height
        // rounded up: a height of 201 needs 101.
        const int stepsDown = (frameHeight + 1) / 2;
        const int start = s->num();
        stage.clock.advance(BarCodeScanerViewController::kLineStepMsec);
        QCOMPARE(s->num(), start + 1);
        QCOMPARE(s->line()->y(), s->num() * 2);
        // Reaching the bottom turns the orientation to 0; from there num() steps lead back to the
        // top and one more turns it to 1, which leaves num() at 1 or less.
        stage.clock.advance(qint64(BarCodeScanerViewController::kLineStepMsec) * stepsDown);
        QCOMPARE(s->animationOrientation(), 0);
        stage.clock.advance(qint64(BarCodeScanerViewController::kLineStepMsec) * (s->num() + 1));
        QCOMPARE(s->animationOrientation(), 1);
        QVERIFY(s->num() <= 1);
    }

    // The device binding page opens the scanner through the registry: a cancelled scanner leaves
    // its field as it was, a fresh one fills it with the code read.
    void bindingPageTakesTheCode()
    {
        FakeClock clock;
        AppWindow window;
        auto *bind = new BindDeviceViewController;
        auto *nav = new BaseUINavigationController(bind);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        bind->tf_deviceNo()->setText(u"OLD-1"_s);
        Button *scan = bind->buttonWithTag(BindDeviceViewController::ScanTag);
        QVERIFY(scan);

        bind->btnAciton(scan);
        clock.advance(1000);
        QPointer<BarCodeScanerViewController> first = qobject_cast<BarCodeScanerViewController *>(bind->bindVechileScaner());
        QVERIFY(first && first->isVisible());
        first->cancelButton()->click();
        clock.advance(1000);
        QCOMPARE(bind->tf_deviceNo()->text(), u"OLD-1"_s);

        bind->btnAciton(scan);
        clock.advance(1000);
        QPointer<BarCodeScanerViewController> second = qobject_cast<BarCodeScanerViewController *>(bind->bindVechileScaner());
        // Still true when the first scanner is deleted: its QPointer is then null and differs from
        // the new one.
        QVERIFY(second && second != first);
        QVERIFY(second->codeReader()->offerImage(codeImage(ZXing::BarcodeFormat::Code128, u"QTR20260101-77"_s)));
        clock.advance(1000);
        QCOMPARE(bind->tf_deviceNo()->text(), u"QTR20260101-77"_s);
        QVERIFY(!second || !second->presentingViewController());
        QVERIFY(bind->isVisible());

        window.setRootViewController(nullptr);
        delete nav;
        flushDeletes();
    }

    void registered() { QVERIFY(ScreenRegistry::isRegistered(u"BarCodeScanerViewController"_s)); }
};

VELMOR_TEST_MAIN(TestBarcodeScanner)
#include "tst_barcode_scanner.moc"
