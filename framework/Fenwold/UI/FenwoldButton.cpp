/*
 * Builds styled buttons, places a button's image against its title and attaches click blocks. The
 * glossy button paints a gradient derived from its tint and then lets the base class draw on top.
 * A click block lives in a helper object that is a child of the button; the button's clicked
 * signal reaches the helper's connection, which looks the block up again through btnAction and
 * runs it.
 */
#include "FenwoldButton.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// ---- GlossyButton

GlossyButton::GlossyButton(QWidget *parent)
    : ::Button(parent)
{
    setCornerRadius(6);
}

void GlossyButton::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

QList<QColor> GlossyButton::gradientColors() const
{
    const QList<QColor> stops{m_tint.lighter(140), m_tint.lighter(110), m_tint, m_tint.darker(115)};
    if (!isSelected())
        return stops;
    // Selection reverses the order of the colours; the stop positions in paintEvent stay the same,
    // so the darkest colour moves to the top.
    return {stops.crbegin(), stops.crend()};
}

void GlossyButton::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints, since Qt does not allow
        // two active painters on one widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        const QList<QColor> colors = gradientColors();
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, colors.at(0));
        gradient.setColorAt(0.5, colors.at(1));
        // The tiny step from 0.5 to 0.501 makes a hard edge across the middle instead of a smooth
        // blend; that edge is the gloss line.
        gradient.setColorAt(0.501, colors.at(2));
        gradient.setColorAt(1, colors.at(3));
        QPainterPath path;
        path.addRoundedRect(bounds, cornerRadius(), cornerRadius());
        p.fillPath(path, gradient);
        if (isDown())
            p.fillPath(path, QColor(0, 0, 0, 50));
    }
    ::Button::paintEvent(event);
}

namespace Fenwold::Button {

namespace {
// The click block kept with a button.
class ClickBlockHolder : public QObject
{
public:
    explicit ClickBlockHolder(QAbstractButton *button)
        : QObject(button)
    {
        // Connected once, when the holder is made, so replacing the block never makes a click run
        // twice. With the holder as context the connection ends when the holder is destroyed.
        connect(button, &QAbstractButton::clicked, this, [button]() { btnAction(button); });
    }
    ClickBlock block;
};

ClickBlockHolder *holderOf(const QAbstractButton *button)
{
    if (!button)
        return nullptr;
    // The holder has no meta-object of its own: find it by its C++ type.
    for (QObject *child : button->children()) {
        if (auto *holder = dynamic_cast<ClickBlockHolder *>(child))
            return holder;
    }
    return nullptr;
}
} // namespace

GlossyButton *btnWithDefaultStylewithFrame(const QRect &frame)
{
    return btnWithDefaultStylewithFrameWithTintColor(frame, QStringLiteral("#b3df57"));
}

GlossyButton *btnWithDefaultStylewithFrameWithTintColor(const QRect &frame, const QVariant &tint)
{
    auto *button = new GlossyButton;
    button->setGeometry(frame);
    // Stays in force for a tint that is neither text nor a colour, an invalid QVariant included.
    // Text that cannot be read as a colour gives the clear colour instead.
    QColor color(Fenwold::Color::darkGray());
    if (tint.typeId() == QMetaType::QString)
        color = Fenwold::Color::colorWithHexString(tint.toString());
    else if (tint.typeId() == QMetaType::QColor)
        color = tint.value<QColor>();
    button->setTintColor(color);
    Fenwold::View::setShadow(button, Fenwold::Color::darkGray(), 0.8, QSizeF(0, 1), 2);
    button->setTitleShadowOffset(QPointF(0, -1));
    return button;
}

::Button *btnDefaultFrameTitle(const QRect &frame, const QString &title)
{
    auto *button = new ::Button;
    button->setGeometry(frame);
    const QColor blue = Fenwold::Color::colorWithHexString(QStringLiteral("#005bac"));
    button->setBackgroundImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(blue)), ::Button::Normal);
    button->setTitle(title, ::Button::Normal);
    QFont font = button->font();
    font.setPixelSize(16);
    button->setTitleFont(font);
    button->setTitleShadowColor(Qt::black, ::Button::Normal);
    button->setTitleShadowOffset(QPointF(0, 0));
    return button;
}

void setImageDirection(::Button *button, int direction)
{
    setImageDirectionWithSpan(button, direction, 0);
}

void setImageDirectionWithSpan(::Button *button, int direction, qreal span)
{
    if (!button || direction < ImageTop || direction > ImageCenter)
        return;
    const QPixmap image = button->currentImage();
    if (image.isNull())
        return;
    // Insets are in points while QPixmap sizes are in pixels: an image 40 pixels wide at ratio 2
    // counts as 20.
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const qreal iw = image.width() / ratio;
    const qreal ih = image.height() / ratio;
    const QSizeF title = button->titleRect().size();
    const qreal tw = title.width();
    const qreal th = title.height();
    if (iw <= 0 || ih <= 0 || tw <= 0 || th <= 0)
        return;
    // Image and title each take half of the span. With a 20 x 20 image, a 40 x 16 title and span
    // 4, ImageTop gives the image bottom 18 and right -40, and the title top 22 and left -20;
    // ImageRight gives the image right -82 and the title left -42. ImageCenter ignores the span.
    const qreal half = span / 2;
    using Insets = Geometry::EdgeInsets; // top, left, bottom, right
    Insets imageInsets;
    Insets titleInsets;
    switch (direction) {
    case ImageTop:
        imageInsets = {0, 0, th + half, -tw};
        titleInsets = {ih + half, -iw, 0, 0};
        break;
    case ImageLeft:
        imageInsets = {0, 0, 0, half};
        titleInsets = {0, half, 0, 0};
        break;
    case ImageBottom:
        imageInsets = {th + half, 0, 0, -tw};
        titleInsets = {0, -iw, ih + half, 0};
        break;
    case ImageRight:
        imageInsets = {0, 0, 0, -2 * tw - half};
        titleInsets = {0, -2 * iw - half, 0, 0};
        break;
    case ImageCenter:
        imageInsets = {0, 0, 0, -tw};
        titleInsets = {0, -iw, 0, 0};
        break;
    }
    // Both insets are replaced outright, so a direction set earlier leaves nothing behind in them.
    button->setImageEdgeInsets(imageInsets);
    button->setTitleEdgeInsets(titleInsets);
}

void setClickBlock(QAbstractButton *button, ClickBlock block)
{
    if (!button)
        return;
    ClickBlockHolder *holder = holderOf(button);
    if (!holder)
        holder = new ClickBlockHolder(button);
    // An empty block is stored too and turns the click into a no-op, while the holder and its
    // connection stay.
    holder->block = std::move(block);
}

ClickBlock buttonClickBlock(const QAbstractButton *button)
{
    const ClickBlockHolder *holder = holderOf(button);
    return holder ? holder->block : ClickBlock();
}

void btnAction(QAbstractButton *button)
{
    // Works on a copy, so a block that calls setClickBlock on its own button does not destroy the
    // function while it is running.
    if (const ClickBlock block = buttonClickBlock(button))
        block(button);
}

} // namespace Fenwold::Button
