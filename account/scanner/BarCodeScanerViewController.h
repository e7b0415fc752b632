#pragma once

#include "BarcodeDecoder.h"
#include "BaseViewController.h"
#include "DelegatePointer.h"

#include <QImage>
#include <QPointer>
#include <QRect>

class Button;
class ClockTimer;
class ImageView;
class BarCodeScanerViewController;

// What the scanner read.
struct BarCodeData
{
    QString codeText;
    QImage codeImage; // always empty
};

// The opener of a scanner. Cancel is optional: the default body does nothing.
class BarCodeScanerDelegate
{
public:
    virtual ~BarCodeScanerDelegate() = default;
    virtual void barCodeScanerDidFinish(BarCodeScanerViewController *scaner, const BarCodeData &data) = 0;
    virtual void barCodeScanerDidCancel(BarCodeScanerViewController *scaner) { Q_UNUSED(scaner) }
};

// Full-screen camera page, presented modally without a stack, that reads one QR Code, EAN-13,
// EAN-8 or Code 128 symbol. The text goes to the delegate after the page has dismissed itself; each
// opening yields at most one result. Without a camera the preview stays dark and the user leaves
// with the cancel button.
class BarCodeScanerViewController : public BaseViewController
{
    Q_OBJECT
public:
    enum Tag { kCancelTag = 4096, kTorchTag = 4097 };
    static constexpr int kBarHeight = 113;
    static constexpr int kLineStepMsec = 20;

    explicit BarCodeScanerViewController(QObject *parent = nullptr);
    ~BarCodeScanerViewController() override;

    BarCodeScanerDelegate *delegat() const { return m_delegat.get(); }
    void setDelegat(BarCodeScanerDelegate *delegate) { m_delegat = delegate; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void btnAction(Button *sender);
    void lineAnimation();
    void stopTimer();

    CameraCodeReader *codeReader() const { return m_reader; }
    QWidget *cameraOverlayView() const { return m_cameraOverlayView; }
    ImageView *scanRectOverlayView() const { return m_scanRectOverlayView; }
    ImageView *line() const { return m_line; }
    QRect cameraShowRect() const { return m_cameraShowRect; }
    int animationOrientation() const { return m_animationOrientation; }
    int num() const { return m_num; }
    ClockTimer *timer() const { return m_timer; }
    Button *torchButton() const { return m_torchButton; }
    Button *cancelButton() const { return m_cancelButton; }

private:
    void buildOverlay();
    void startCamera();
    void codeRead(const QString &text);

    DelegatePointer<BarCodeScanerDelegate> m_delegat;
    QPointer<CameraCodeReader> m_reader;
    QPointer<QWidget> m_preview;
    QPointer<QWidget> m_cameraOverlayView;
    QPointer<ImageView> m_scanRectOverlayView;
    QPointer<ImageView> m_line;
    QPointer<Button> m_torchButton;
    QPointer<Button> m_cancelButton;
    QRect m_cameraShowRect;
    int m_animationOrientation = 1;
    int m_num = 0;
    ClockTimer *m_timer = nullptr;
    bool m_finished = false; // a code was read or the user cancelled
};
