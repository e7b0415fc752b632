/*
 * Shows a pull-down panel with two service buttons over the app's main window, dims the page
 * behind it and places calls. While closed, the widget covers just a small corner, so the page
 * below stays usable; it grows to the full frame when the panel opens or a drag begins. The toggle
 * and drags move the inner slide view, whose state callback then updates the toggle's picture and
 * starts the backdrop's fade. Once a fade to zero ends with the panel closed, the widget shrinks
 * again. showSosView() and closeSosView() attach it to the window and detach it.
 */
#include "SosSlideView.h"

#include "AlertView.h"
#include "Analytics.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseViewController.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "Label.h"
#include "PhoneLink.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "Utility.h"
#include "ViewController.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace {

// A backdrop that cannot be seen takes no touches.
void setGrayOpacity(QWidget *gray, double opacity)
{
    Fenwold::Animation::setWidgetOpacity(gray, opacity);
    // Opacity alone does not stop a widget from taking clicks, so below 0.01 they pass through to
    // what lies behind.
    gray->setAttribute(Qt::WA_TransparentForMouseEvents, opacity < 0.01);
}

int screenWidth()
{
    AppWindow *window = AppWindow::keyWindow();
    // With no window, or one not yet laid out, the stored device width is used, and 320 if there
    // is none.
    return window && window->width() > 0 ? window->width() : AppSettings::instance().integer(u"device/width"_s, 320);
}

int screenHeight()
{
    AppWindow *window = AppWindow::keyWindow();
    return window && window->height() > 0 ? window->height() : AppSettings::instance().integer(u"device/height"_s, 568);
}

// The constant exists for its initialiser, which registers the factory at program start; removing
// it as unused would leave the factory unregistered.
const bool installed = [] {
    SosPanel::setDefaultSosViewFactory([] { return SosSlideView::defaultSosView(); });
    return true;
}();

} // namespace

SosSlideView::SosSlideView()
    : m_bounce(new ClockAnimation(this)), m_fade(new ClockAnimation(this))
{
    setObjectName(u"SosSlideView"_s);
    // Starts at corner size, because a full-size widget would cover the page even with the panel
    // closed.
    setGeometry(cornerFrame());
    const int width = screenWidth();
    auto *container = new QWidget;
    container->setObjectName(u"sosContainer"_s);
    container->resize(width, containerHeight);
    buildContainer(container, width);
    // Placed slideDistance above the top, so the closed panel leaves just its lower part, with the
    // toggle, in view.
    m_slideView = new KZSlideView(QRect(0, -slideDistance, width, containerHeight), container, this);
    m_slideView->setDirection(KZSlideViewDirectionDown);
    m_slideView->setSlideDistance(slideDistance);
    m_slideView->setDelegate(this);
    hide();
}

SosSlideView::~SosSlideView() = default;

std::unique_ptr<SosPanel> SosSlideView::defaultSosView()
{
    // Makes a new panel on every call, and the caller owns it; nothing is shared.
    return std::make_unique<SosSlideView>();
}

QRect SosSlideView::cornerFrame()
{
    return QRect(0, Utility::statusBarHeight(), cornerSize, cornerSize);
}

QRect SosSlideView::fullFrame()
{
    return QRect(0, Utility::statusBarHeight(), screenWidth(), screenHeight());
}

void SosSlideView::buildContainer(QWidget *container, int width)
{
    auto *line = new ImageView(container);
    line->setObjectName(u"sosLine"_s);
    line->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_sos_line"_s), 3, 2));
    line->setGeometry(32, 76, 6, 50);

    auto *content = new ImageView(container);
    content->setObjectName(u"sosContent"_s);
    content->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_bg"_s));
    content->setContentMode(ImageView::ContentMode::ScaleToFill);
    content->setGeometry(0, 0, width, 91);
    content->setUserInteractionEnabled(true); // its service buttons take clicks

    const QStringList icons{u"bsk_sos_help"_s, u"bsk_sos_safety"_s};
    const QStringList titles{u"一键救援"_s, u"在线报险"_s};
    for (int i = 0; i < 2; ++i) {
        // Centres the 139 pixel wide icon and title in each half. At a width of 320 the first x is
        // (160 - 139) / 2 = 10 and the second is 170.
        const int x = (width / 2 - 59 - 80) / 2 + i * width / 2;
        auto *icon = new ImageView(Fenwold::Image::pixmapNamed(icons.at(i)), content);
        icon->setGeometry(x, 10, 59, 59);
        auto *title = new Label(content);
        title->setGeometry(x + 59, 10, 80, 59);
        QFont font = title->font();
        font.setBold(true);
        font.setPixelSize(13);
        title->setFont(font);
        title->setTextColor(Fenwold::Color::darkGray());
        title->setTextAlignment(Qt::AlignCenter);
        title->setText(titles.at(i));
        // Created after the icon and title, so it lies above them and receives their clicks. At a
        // width of 320 the first button ends at 170, where the second begins.
        auto *button = new Button(content);
        button->setGeometry(x, 10, width / 2, 59);
        // The tag follows the position, so the order of icons and titles has to match the order of
        // the tag values.
        button->setTag(RescueTag + i);
        connect(button, &Button::clicked, this, [this, i] { sosBtnAction(RescueTag + i); });
        m_services.append(button);
    }

    m_toggle = new Button(container);
    m_toggle->setObjectName(u"sosToggle"_s);
    m_toggle->setGeometry(14, 117, 43, 43);
    m_toggle->setTitle(QString());
    m_toggle->setTag(ToggleTag);
    m_toggle->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_sos"_s), Button::Normal);
    m_toggle->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_sos"_s), Button::Highlighted);
    m_toggle->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_sos_close"_s), Button::Selected);
    // No taps until the entry bounce has ended.
    m_toggle->setEnabled(false);
    connect(m_toggle, &Button::clicked, this, &SosSlideView::btnAction);
    // The line runs from y 76 to 126, under the content that ends at 91 and the toggle that starts
    // at 117, so its ends stay hidden.
    line->lower();
}

Button *SosSlideView::serviceButton(int tag) const
{
    for (Button *button : m_services)
        if (button->tag() == tag)
            return button;
    // A tag that buildContainer() gave to no button ends here, so the caller has to handle null.
    return nullptr;
}

void SosSlideView::setHostViewController(ViewController *host)
{
    m_host = host;
}

NavigationController *SosSlideView::navigationController() const
{
    return m_host ? m_host->navigationController() : nullptr;
}

QWidget *SosSlideView::grayControl()
{
    // Created on first use, fully clear and letting clicks through. A child added to a widget
    // already on screen stays hidden until shown, which showSosView() does.
    if (!m_grayControl) {
        m_grayControl = new QWidget(this);
        m_grayControl->setObjectName(u"sosGrayControl"_s);
        m_grayControl->setAutoFillBackground(true);
        QPalette palette = m_grayControl->palette();
        palette.setColor(QPalette::Window, Qt::black);
        m_grayControl->setPalette(palette);
        m_grayControl->setGeometry(0, 0, screenWidth(), screenHeight());
        setGrayOpacity(m_grayControl, 0);
        m_grayControl->lower();
    }
    return m_grayControl;
}

void SosSlideView::showSosView()
{
    AppWindow *window = AppWindow::keyWindow();
    // Nothing has changed at this point, so the entry bounce is still due on the next call.
    if (!window)
        return;
    // Qt hides a widget when its parent is set, so show() must come afterwards, on every showing.
    setParent(window);
    grayControl()->show();
    m_grayControl->lower();
    m_slideView->show();
    m_slideView->raise();
    show();
    raise();
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const int rest = m_slideView->origin().y();
    // The animation step may run after the slide view is gone, and this pointer then reads as
    // null.
    QPointer<KZSlideView> slide(m_slideView);
    m_slideView->move(m_slideView->x(), rest + bounceOffset);
    // Moves from rest + bounceOffset at t = 0 back to rest at t = 1. The toggle is enabled in the
    // completion step, so a tap cannot open the panel during the bounce.
    m_bounce->start(
        bounceMsec, QEasingCurve::Linear,
        [slide, rest](qreal t) {
            if (slide)
                slide->move(slide->x(), qRound(Fenwold::Animation::bounceEaseOut(t, rest + bounceOffset, -bounceOffset, 1)));
        },
        [this] { m_toggle->setEnabled(true); });
}

void SosSlideView::closeSosView()
{
    hide();
    // Detaching keeps the panel alive after its window goes, and showSosView() can attach it to
    // another one.
    setParent(nullptr);
    if (m_slideView->isOpen())
        m_slideView->animatClose();
    // Off screen the panel is back in its corner and nothing is dimmed.
    m_fade->stop();
    if (m_grayControl)
        setGrayOpacity(m_grayControl, 0);
    // Called directly, so that the shrink does not depend on the fade that was just stopped
    // reaching its end.
    zoomOutSosContainer();
}

void SosSlideView::btnAction()
{
    // The toggle's picture is not changed here; kzSlideViewStateChanged() does that, so that drags
    // and taps look the same.
    if (m_slideView->isOpen()) {
        m_slideView->animatClose();
        zoomOutSosContainer();
    } else {
        m_slideView->animatOpen();
        zoomInSosContainer();
    }
}

void SosSlideView::zoomInSosContainer()
{
    setGeometry(fullFrame());
    // The backdrop does not follow its parent's size by itself, so it is stretched to the new
    // frame.
    grayControl()->setGeometry(rect());
}

void SosSlideView::zoomOutSosContainer()
{
    setGeometry(cornerFrame());
}

void SosSlideView::fadeGray(double to)
{
    QWidget *gray = grayControl();
    // Starting from the current opacity avoids a jump when the direction changes midway: from 0.3
    // to 0, the halfway step gives 0.15.
    const double from = Fenwold::Animation::widgetOpacity(gray);
    QPointer<QWidget> target(gray);
    m_fade->start(
        fadeMsec, QEasingCurve::Linear,
        [target, from, to](qreal t) {
            if (target)
                setGrayOpacity(target, from + (to - from) * t);
        },
        [this, to] {
            // The second test covers a panel reopened during the fade, which would otherwise be
            // cut down to the corner.
            if (to == 0 && !m_slideView->isOpen())
                zoomOutSosContainer();
        });
}

void SosSlideView::kzSlideViewStateChanged(KZSlideView *slideView, bool opened)
{
    Q_UNUSED(slideView)
    m_toggle->setSelected(opened);
    // Runs for both directions; the end of a fade to zero is also what returns the frame to the
    // corner.
    fadeGray(opened ? openOpacity : 0);
}

bool SosSlideView::kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *slideView, const QPointF &point)
{
    Q_UNUSED(slideView)
    if (QRectF(m_toggle->geometry()).contains(point))
        return true;
    return !(point.y() >= 110 && point.y() <= containerHeight);
}

void SosSlideView::slideViewDidPan(KZPanGestureRecognizer *gesture)
{
    // Qt clips children to their parent, so the frame has to grow before the panel moves down. A
    // drag that ends without opening restores the corner; one that ends open keeps the full frame.
    if (gesture->state() == KZPanGestureRecognizer::Began && !m_slideView->isOpen())
        zoomInSosContainer();
    else if (gesture->isFinished() && !m_slideView->isOpen())
        zoomOutSosContainer();
}

void SosSlideView::sosBtnAction(int tag)
{
    // Closes the panel before any action, so it is not left open behind a prompt, alert or new
    // screen.
    m_slideView->animatClose();
    const QString hotline = AppSettings::instance().string(u"sos/hotline"_s);
    switch (tag) {
    case RescueTag:
        Analytics::instance().event(u"eventid_sos"_s, u"SOS一键救援"_s);
        PhoneLink::dial(hotline, PhoneLink::Prompt, noHotlineText());
        break;
    case AccidentTag: {
        // This service needs a current vehicle. Without one, the user is offered the screen for
        // adding it, and no call is made.
        if (BaseViewController::currentVehicle()) {
            Analytics::instance().event(u"eventid_sos"_s, u"SOS在线保险"_s);
            PhoneLink::dial(hotline, PhoneLink::Prompt, noHotlineText());
            break;
        }
        Utility::showAlertWithTitile(
            u"提示"_s, u"您还没有添加车辆，暂不能使用该功能，是否现在添加？"_s,
            [](int index, AlertView *) {
                // Index 1 is the second button, the confirmation; cancelling does nothing further.
                if (index == 1)
                    BaseViewController::presentStackOverRoot(ScreenRegistry::create(u"AddVehicleViewController"_s));
            },
            {u"取消"_s, u"确定"_s});
        break;
    }
    case DesignatedDriverTag: {
        // With no vehicle the number is empty, and dial() then shows the given text. The case has
        // its own braces because C++ forbids jumping past an initialised local into a later case.
        const VehiclePtr vehicle = BaseViewController::currentVehicle();
        dial(vehicle ? vehicle->designateDriverPhone : QString(), u"服务商暂未开通代驾服务!"_s);
        break;
    }
    case ConsultTag: {
        const VehiclePtr vehicle = BaseViewController::currentVehicle();
        dial(vehicle ? vehicle->consultPhone : QString(), u"服务商暂未开通咨询服务!"_s);
        break;
    }
    default:
        break;
    }
}

void SosSlideView::dial(const QString &number, const QString &emptyText)
{
    // An empty number ends in a toast here, so PhoneLink is reached just for numbers with content.
    if (Utility::isStringEmpty(number)) {
        Toast::showText(emptyText, AppWindow::keyWindow(), Toast::defaultDuration);
        return;
    }
    PhoneLink::dial(number, PhoneLink::Prompt, emptyText);
}
