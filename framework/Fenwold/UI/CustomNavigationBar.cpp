#include "CustomNavigationBar.h"

#include "BaseUINavigationController.h"
#include "Button.h"
#include "ImageView.h"
#include "NavigationController.h"

#include <QPainter>

#include <cmath>

namespace {
// A picture drawn at a width of its own: the left cap as it is, the column after it stretched,
// the rest as it is at the right end; stretched to the height.
QPixmap stretchSideways(const QPixmap &picture, int leftCap, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    const qreal pw = picture.width() / ratio;
    const qreal cap = qBound<qreal>(0, leftCap, qMax<qreal>(0, pw - 1));
    const qreal right = qMax<qreal>(0, pw - cap - 1);
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const qreal h = size.height();
    const qreal middle = qMax<qreal>(0, size.width() - cap - right);
    p.drawPixmap(QRectF(0, 0, cap, h), picture, QRectF(0, 0, cap * ratio, picture.height()));
    p.drawPixmap(QRectF(cap, 0, middle, h), picture, QRectF(cap * ratio, 0, ratio, picture.height()));
    p.drawPixmap(QRectF(cap + middle, 0, right, h), picture, QRectF((cap + 1) * ratio, 0, right * ratio,
                                                                    picture.height()));
    return out;
}

// A button whose background pictures stretch sideways with a left cap as its width changes.
class CapButton : public Button
{
public:
    CapButton(const QPixmap &picture, const QPixmap &highlighted, int leftCap)
        : m_picture(picture)
        , m_highlighted(highlighted)
        , m_cap(leftCap)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Backgrounds are made for the size the button has when it is drawn.
        if (m_renderedFor != size()) {
            m_renderedFor = size();
            setBackgroundImage(stretchSideways(m_picture, m_cap, size()), Normal);
            const QPixmap highlighted = stretchSideways(m_highlighted, m_cap, size());
            setBackgroundImage(highlighted, Highlighted);
            setBackgroundImage(highlighted, Selected);
        }
        Button::paintEvent(event);
    }

private:
    QPixmap m_picture;
    QPixmap m_highlighted;
    int m_cap;
    QSize m_renderedFor;
};

constexpr int smallSystemFontSize = 12;
} // namespace

CustomNavigationBar::CustomNavigationBar(QWidget *parent)
    : NavigationBar(parent)
{
}

CustomNavigationBar::~CustomNavigationBar()
{
    delete m_background.data();
    delete m_shadow.data();
    m_navigationController = nullptr;
}

void CustomNavigationBar::setNavigationBarBackgroundImage(ImageView *view)
{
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
    if (!m_background || m_background->image().isNull()) {
        NavigationBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap picture = m_background->image();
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
    auto *button = new Button;
    button->setGeometry(frame);
    button->setBackgroundImage(picture, Button::Normal);
    button->setBackgroundImage(highlighted, Button::Highlighted);
    button->setBackgroundImage(highlighted, Button::Selected);
    connect(button, &Button::clicked, this, [this, button]() { back(button); });
    return button;
}

Button *CustomNavigationBar::backButtonWithHighlightLeftCapWidth(const QPixmap &picture, const QPixmap &highlighted,
                                                                 float capWidth)
{
    m_capWidth = capWidth;
    auto *button = new CapButton(picture, highlighted, int(capWidth));
    QFont font = button->font();
    font.setPixelSize(smallSystemFontSize);
    font.setBold(true);
    button->setTitleFont(font);
    button->setTitleColor(Qt::white, Button::Normal);
    button->setTitleShadowOffset(QPointF(0, -1));
    button->setTitleShadowColor(Qt::darkGray, Button::Normal);
    button->setTitleElideMode(Qt::ElideRight);
    button->setTitleEdgeInsets({0, 6, 0, 3});
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    button->setGeometry(0, 0, 0, int(std::ceil(picture.height() / ratio)));
    setTextOnBackButton(titleText(), button);
    connect(button, &Button::clicked, this, [this, button]() { back(button); });
    return button;
}

void CustomNavigationBar::setTextOnBackButton(const QString &text, Button *button)
{
    if (!button)
        return;
    const qreal textWidth = text.isEmpty() ? 0 : QFontMetricsF(button->titleFont()).horizontalAdvance(text);
    const qreal width = qMin<qreal>(textWidth + 1.5 * m_capWidth, maxBackButtonWidth);
    const QRect frame = button->geometry();
    button->setGeometry(frame.x(), frame.y(), int(std::ceil(width)), frame.height());
    button->setTitle(text, Button::Normal);
}
