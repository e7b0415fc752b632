/*
 * Paints a navigation bar from a picture and builds picture back buttons for it. The background
 * view serves only as a holder of the picture that paintEvent() draws, while the shadow view is a
 * real child on top. Clicks on either kind of back button go through back() to the navigation
 * controller set on the bar. The title button's width depends on the cap width last stored in the
 * bar.
 */
#include "CustomNavigationBar.h"

#include "BaseUINavigationController.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "NavigationController.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int smallSystemFontSize = 12;
} // namespace

CustomNavigationBar::CustomNavigationBar(QWidget *parent)
    : NavigationBar(parent)
{
}

CustomNavigationBar::~CustomNavigationBar()
{
    // The background view is not made a child by its setter, so Qt's clean-up of children would
    // not free it. The QPointers are null if a view is already gone, and deleting null does
    // nothing.
    delete m_background.data();
    delete m_shadow.data();
    m_navigationController = nullptr;
}

void CustomNavigationBar::setNavigationBarBackgroundImage(ImageView *view)
{
    // Without this check, setting the same view again would delete it and then keep it.
    if (m_background == view)
        return;
    delete m_background.data();
    m_background = view;
    if (view)
        view->hide(); // drawn by the bar, not shown as a child
    update();
}

void CustomNavigationBar::setBackgroundWith(const QPixmap &picture)
{
    auto *view = new ImageView(picture);
    view->setGeometry(geometry());
    setNavigationBarBackgroundImage(view);
}

void CustomNavigationBar::clearBackground()
{
    setNavigationBarBackgroundImage(nullptr);
}

void CustomNavigationBar::setBarShadowImage(ImageView *view)
{
    if (m_shadow == view)
        return;
    if (m_shadow) {
        m_shadow->hide();
        m_shadow->setParent(nullptr);
        delete m_shadow.data();
    }
    m_shadow = view;
    if (view) {
        view->setParent(this);
        view->show();
        view->raise();
    }
}

void CustomNavigationBar::paintEvent(QPaintEvent *event)
{
    // Without a view, or with an empty picture in it, the bar paints itself in the ordinary way.
    if (!m_background || m_background->image().isNull()) {
        NavigationBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap picture = m_background->image();
    // The whole picture is fitted to the bar's rectangle, so its proportions change with the
    // bar's.
    p.drawPixmap(QRectF(rect()), picture, QRectF(picture.rect()));
}

void CustomNavigationBar::back(QObject *sender)
{
    Q_UNUSED(sender)
    BaseUINavigationController::goBack(m_navigationController);
}

Button *CustomNavigationBar::imageBackButtonWithHighlightWithFrame(const QPixmap &picture, const QPixmap &highlighted,
                                                                   const QRect &frame)
{
    // Made without a parent: the caller has to place the button in a view.
    auto *button = new Button;
    button->setGeometry(frame);
    button->setBackgroundImage(picture, Button::Normal);
    button->setBackgroundImage(highlighted, Button::Highlighted);
    button->setBackgroundImage(highlighted, Button::Selected);
    // With the bar as context, the connection ends when the bar is destroyed.
    connect(button, &Button::clicked, this, [this, button]() { back(button); });
    return button;
}

Button *CustomNavigationBar::backButtonWithHighlightLeftCapWidth(const QPixmap &picture, const QPixmap &highlighted,
                                                                 float capWidth)
{
    // Stored before setTextOnBackButton() runs below, as that computes the width from it.
    m_capWidth = capWidth;
    // The pictures stretch sideways with the left cap as the button's width follows the title.
    auto *button = new Button;
    const StretchableImage lit = Fenwold::Image::stretchable(highlighted, int(capWidth), 0);
    button->setBackgroundImage(Fenwold::Image::stretchable(picture, int(capWidth), 0), Button::Normal);
    button->setBackgroundImage(lit, Button::Highlighted);
    button->setBackgroundImage(lit, Button::Selected);
    QFont font = button->font();
    font.setPixelSize(smallSystemFontSize);
    font.setBold(true);
    button->setTitleFont(font);
    button->setTitleColor(Qt::white, Button::Normal);
    button->setTitleShadowOffset(QPointF(0, -1));
    button->setTitleShadowColor(Fenwold::Color::darkGray(), Button::Normal);
    button->setTitleElideMode(Qt::ElideRight);
    button->setTitleEdgeInsets({0, 6, 0, 3});
    // A pixmap's height is in device pixels: 88 pixels at a ratio of 2 make a button 44 points
    // high.
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    button->setGeometry(0, 0, 0, int(std::ceil(picture.height() / ratio)));
    // Comes after the font and the height are set, since it measures with the title font and keeps
    // the height.
    setTextOnBackButton(titleText(), button);
    connect(button, &Button::clicked, this, [this, button]() { back(button); });
    return button;
}

void CustomNavigationBar::setTextOnBackButton(const QString &text, Button *button)
{
    if (!button)
        return;
    const qreal textWidth = text.isEmpty() ? 0 : QFontMetricsF(button->titleFont()).horizontalAdvance(text);
    // Text 50 wide with a cap of 14 gives 50 + 21 = 71. Text 150 wide would need 171 and is held
    // at 160, where the title is elided on the right. Empty text leaves only the room for the
    // caps.
    const qreal width = qMin<qreal>(textWidth + 1.5 * m_capWidth, maxBackButtonWidth);
    const QRect frame = button->geometry();
    button->setGeometry(frame.x(), frame.y(), int(std::ceil(width)), frame.height());
    button->setTitle(text, Button::Normal);
}
