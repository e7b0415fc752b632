/*
 * Builds a black-barred scanning page, runs the camera behind it and hands the first code read to
 * a delegate. viewDidLoad() lays out the overlay and starts the moving line; the camera starts
 * later, on the first viewWillAppear(), with its preview placed below the overlay. A read code and
 * a tap on cancel both go through m_finished, so whichever comes first ends the page and the other
 * is ignored. The last part registers the page by name and adapts a plain callback to the delegate
 * interface.
 */
#include "BarCodeScanerViewController.h"

#include "BarcodeDecoder.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "ScreenRegistry.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the first start and the restart after a stay in the background, so that both look for
// the same symbols.
constexpr BarcodeDecoder::Formats kFormats =
    BarcodeDecoder::QRCode | BarcodeDecoder::EAN13 | BarcodeDecoder::EAN8 | BarcodeDecoder::Code128;

} // namespace

BarCodeScanerViewController::BarCodeScanerViewController(QObject *parent)
    : BaseViewController(parent)
{
}

BarCodeScanerViewController::~BarCodeScanerViewController()
{
    // The timer is a child of this object and is deleted only in the QObject base destructor, so
    // the pointer is still valid here.
    stopTimer();
}

void BarCodeScanerViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    buildOverlay();

    m_animationOrientation = 1;
    m_num = 0;
    m_timer = new ClockTimer(this);
    m_timer->setInterval(kLineStepMsec);
    connect(m_timer, &ClockTimer::timeout, this, &BarCodeScanerViewController::lineAnimation);
    m_timer->start();

    // The camera rests while the application is in the background.
    QPointer<BarCodeScanerViewController> self(this);
    // The handlers hold a QPointer, so a change of application state that arrives after the page
    // is gone does nothing.
    observeApplicationState(
        [self] {
            if (self && self->m_reader)
                self->m_reader->stop();
        },
        [self] {
            // Once m_finished is set the camera has to stay off, even if the application returns
            // while the page is still being dismissed.
            if (self && self->m_reader && !self->m_finished && self->isVisible())
                self->m_reader->start(kFormats);
        });
}

void BarCodeScanerViewController::buildOverlay()
{
    QWidget *root = view();
    // Dark until the camera's picture arrives (and for good without a camera).
    Fenwold::View::setBackgroundColor(root, Qt::black);
    // The frames below are computed once from this size; nothing here recomputes them when the
    // root is resized later.
    const int width = root->width();
    const int height = root->height();

    auto *overlay = new QWidget(root);
    overlay->setGeometry(0, 0, width, height);
    // The preview lies under this widget, so the area between the bars must let it show through.
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    m_cameraOverlayView = overlay;

    auto *topBar = new QWidget(overlay);
    topBar->setGeometry(0, 0, width, kBarHeight);
    Fenwold::View::setBackgroundColor(topBar, Qt::black);
    Label *scanLabel = Fenwold::Label::labelDefaultWithFrame(QRect(50, 40, 30, 16));
    scanLabel->setParent(topBar);
    scanLabel->setText(u"扫描"_s);
    scanLabel->setTextColor(Qt::white);
    Label *hintLabel = Fenwold::Label::labelDefaultWithFrame(QRect(90, 24, 115, 50));
    hintLabel->setParent(topBar);
    hintLabel->setNumberOfLines(0);
    hintLabel->setText(u"车辆车架号\nQTR设备码"_s);
    hintLabel->setTextColor(Qt::white);
    auto *hint = new ImageView(Fenwold::Image::pixmapNamed(u"scan_mask_hint"_s), topBar);
    hint->setGeometry(width - 100, 27, 80, 31);

    auto *bottomBar = new QWidget(overlay);
    bottomBar->setGeometry(0, height - kBarHeight, width, kBarHeight);
    Fenwold::View::setBackgroundColor(bottomBar, Qt::black);
    auto *bar = new ImageView(Fenwold::Image::pixmapNamed(u"scan_bar"_s), bottomBar);
    bar->setGeometry(0, kBarHeight - 49, width, 49);
    bar->setUserInteractionEnabled(true);

    // The tag, not the button itself, tells btnAction() what to do. Capturing the raw pointer is
    // sound because the button is also the sender: its connection ends with it.
    auto makeButton = [this, bar](int x, int tag, const QString &image) {
        auto *button = new Button(bar);
        button->setGeometry(x, 6, 80, 38);
        button->setTag(tag);
        button->setImage(Fenwold::Image::pixmapNamed(image), Button::Normal);
        connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
        return button;
    };
    m_torchButton = makeButton(5, kTorchTag, u"scan_light_on"_s);
    m_torchButton->setImage(Fenwold::Image::pixmapNamed(u"scan_light_off"_s), Button::Selected);
    m_cancelButton = makeButton(width - 85, kCancelTag, u"scan_cancel"_s);

    // The frame at the picture's own size, centred in the band between the bars.
    const QPixmap framePicture = Fenwold::Image::pixmapNamed(u"scan_frame"_s);
    const QSize frameSize = framePicture.isNull() ? QSize(220, 220) : ImageView::imageSize(framePicture).toSize();
    // On a 375 x 667 view the band is 667 - 226 = 441 high; a 220 x 220 frame then sits at x = 155
    // / 2 = 77 and y = 113 + 221 / 2 = 223.
    const int band = height - 2 * kBarHeight;
    auto *frame = new ImageView(framePicture, overlay);
    frame->setContentMode(ImageView::ContentMode::Center);
    frame->setGeometry((width - frameSize.width()) / 2, kBarHeight + (band - frameSize.height()) / 2,
                       frameSize.width(), frameSize.height());
    m_scanRectOverlayView = frame;

    // The line is a child of the frame, so its y counts from the frame's top edge; lineAnimation()
    // relies on this when it compares y with the frame's height.
    auto *line = new ImageView(Fenwold::Image::pixmapNamed(u"line"_s), frame);
    line->setBackgroundColor(Qt::red);
    line->setGeometry(2, 2, frameSize.width() - 4, 2);
    m_line = line;

    m_cameraShowRect = QRect(0, kBarHeight, width, height - 2 * kBarHeight);
    overlay->raise();
}

void BarCodeScanerViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The page can appear more than once; a second reader would mean a second connection to
    // codeRead().
    if (!m_reader)
        startCamera();
}

void BarCodeScanerViewController::startCamera()
{
    // Without a camera the reader still exists (and reads pictures offered to it); no preview is
    // made then, so that nothing waits on a device that is not there.
    m_reader = new CameraCodeReader(view(), this);
    connect(m_reader, &CameraCodeReader::codeRead, this,
            [this](const QString &text, BarcodeDecoder::Format) { codeRead(text); });
    // The preview is asked for only after a successful start. When start() fails, m_preview stays
    // null and the black root remains visible.
    if (m_reader->start(kFormats) && (m_preview = m_reader->preview())) {
        m_preview->setGeometry(m_cameraShowRect);
        // Puts the picture beneath the overlay, which would otherwise be covered, being the older
        // sibling.
        m_preview->lower();
        m_preview->show();
    }
}

void BarCodeScanerViewController::codeRead(const QString &text)
{
    if (m_finished)
        return;
    // Set before the camera stops, so that a further code delivered meanwhile returns at the check
    // above.
    m_finished = true;
    m_reader->stop();
    QPointer<BarCodeScanerViewController> self(this);
    // The delegate is called from the completion, when the dismissal is over, so it may open
    // another screen. The text is captured by value because the reference parameter does not live
    // that long.
    dismissViewController(true, [self, text] {
        if (!self)
            return;
        self->stopTimer();
        if (BarCodeScanerDelegate *delegate = self->delegat())
            delegate->barCodeScanerDidFinish(self, BarCodeData{text, QImage()});
    });
}

void BarCodeScanerViewController::btnAction(Button *sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case kTorchTag:
        // The button flips first and the torch then follows its state; without a torch only the
        // picture changes.
        sender->setSelected(!sender->isSelected());
        if (m_reader && m_reader->hasTorch())
            m_reader->setTorch(sender->isSelected());
        break;
    case kCancelTag: {
        if (m_finished)
            return;
        m_finished = true;
        // On cancel the delegate hears before the dismissal begins, whereas a read code is
        // reported after it.
        if (BarCodeScanerDelegate *delegate = delegat())
            delegate->barCodeScanerDidCancel(this);
        QPointer<BarCodeScanerViewController> self(this);
        dismissViewController(true, [self] {
            if (self)
                self->stopTimer();
        });
        break;
    }
    default:
        break;
    }
}

// Moves the line one step of 2 pixels per tick and turns it round at the frame's edges. With a
// frame 220 high, m_num climbs to 110, y = 220 reaches the height and the direction flips; it then
// falls to 0 and flips back. At 20 ms a tick, each way takes about 2.2 seconds.
void BarCodeScanerViewController::lineAnimation()
{
    if (m_animationOrientation == 1)
        ++m_num;
    else
        --m_num;
    if (!m_line || !m_scanRectOverlayView)
        return;
    m_line->move(m_line->x(), m_num * 2);
    if (m_line->y() >= m_scanRectOverlayView->height())
        m_animationOrientation = 0;
    if (m_num < 1)
        m_animationOrientation = 1;
}

void BarCodeScanerViewController::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

// Argument "finishBlock" (optional std::function<void(ViewController *scaner, const QString &codeText)>):
// the result goes to it, for openers that are no BarCodeScanerDelegate.
namespace {
// Passes a finished scan on to a function and drops the image. Cancel is not overridden, so the
// function is not called then. The block must not be empty, since it is called without a check;
// the registration below creates this object only for a non-empty one.
class FinishBlockDelegate : public QObject, public BarCodeScanerDelegate
{
public:
    using Block = std::function<void(ViewController *scaner, const QString &codeText)>;
    FinishBlockDelegate(Block block, QObject *parent) : QObject(parent), m_block(std::move(block)) {}
    void barCodeScanerDidFinish(BarCodeScanerViewController *scaner, const BarCodeData &data) override
    {
        m_block(scaner, data.codeText);
    }

private:
    Block m_block;
};

// The initialiser runs for its side effect: it registers the screen during static initialisation,
// and the constant itself carries no information.
const bool velmorScreen_BarCodeScanerViewController = [] {
    ScreenRegistry::registerScreen(u"BarCodeScanerViewController"_s, {u"finishBlock"_s},
                                   [](const QVariantMap &arguments) {
        auto *scaner = new BarCodeScanerViewController;
        // A missing argument gives an empty function, and the scanner then has no delegate from
        // here. The adapter is made a child of the scanner so that it lives as long as the page
        // that calls it.
        if (auto block = arguments.value(u"finishBlock"_s).value<FinishBlockDelegate::Block>())
            scaner->setDelegat(new FinishBlockDelegate(std::move(block), scaner));
        return scaner;
    });
    return true;
}();
} // namespace
