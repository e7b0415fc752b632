/*
 * Draws and measures a button whose titles, colours and pictures sit in tables keyed by state
 * bits. currentState() gives the key and forState() finds the entry, falling back towards the
 * normal one. layoutRects() places picture and title for painting and for the rectangle queries.
 * ButtonLook stores its settings as dynamic properties on the widget, and the layout and painting
 * code reads them back. No layout is cached: positions are worked out from the present size, state
 * and insets on each call.
 */
#include "Button.h"

#include "ButtonLook.h"

#include "ImageView.h"
#include "Label.h"

#include <QFontInfo>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

Button::Button(QWidget *parent)
    : QAbstractButton(parent)
{
    // A tap must not take the focus from a text field being edited.
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    m_titleColors.insert(Normal, Qt::white);
}

// With entries for Normal and Highlighted, a pressed and selected button gets the Highlighted one;
// add a Selected entry and that one wins. Disabled comes before both. Without a Normal entry the
// result is a default value: an empty title, an invalid colour or a null picture.
template <typename T>
T Button::forState(const QHash<int, T> &table, int state) const
{
    // Exact state, then its parts (selected before highlighted), then normal.
    if (table.contains(state))
        return table.value(state);
    if ((state & Disabled) && table.contains(Disabled))
        return table.value(Disabled);
    if ((state & Selected) && table.contains(Selected))
        return table.value(Selected);
    if ((state & Highlighted) && table.contains(Highlighted))
        return table.value(Highlighted);
    return table.value(Normal);
}

namespace {

// Names of the dynamic properties. One that was never set reads as an invalid QVariant, which the
// readers below turn into a default.
constexpr char kSystem[] = "velmorSystemButton";
constexpr char kTint[] = "velmorButtonTint";
constexpr char kImageFit[] = "velmorButtonImageFit";

// Whether the table holds an entry that applies to `state` other than the normal one.
template <typename T>
bool hasOwn(const QHash<int, T> &table, int state)
{
    // The test against Normal keeps the plain entry from counting as a state's own. A disabled and
    // selected button with only a Selected entry does count.
    return (state != Button::Normal && table.contains(state))
        || ((state & Button::Disabled) && table.contains(Button::Disabled))
        || ((state & Button::Selected) && table.contains(Button::Selected))
        || ((state & Button::Highlighted) && table.contains(Button::Highlighted));
}

} // namespace

namespace ButtonLook {

// The tint is also the normal title colour. Setting a property does not repaint, so the call of
// setTitleColor() also brings the new look to the screen.
void setSystem(Button *button, const QColor &tint)
{
    button->setProperty(kSystem, true);
    button->setProperty(kTint, tint);
    button->setTitleColor(tint, Button::Normal);
}

bool isSystem(const Button *button)
{
    return button->property(kSystem).toBool();
}

QColor tint(const Button *button)
{
    const QVariant tint = button->property(kTint);
    return tint.isValid() ? tint.value<QColor>() : systemTint();
}

bool drawsSelectedFill(const Button *button)
{
    // A picture of the selected state is one other than the normal state's it falls back to.
    const auto own = [](const QPixmap &selected, const QPixmap &normal) {
        // Copies of a QPixmap share its cache key, so a picture that came from the normal entry by
        // fallback compares equal and does not count as the selected state's own.
        return !selected.isNull() && selected.cacheKey() != normal.cacheKey();
    };
    return isSystem(button) && button->isSelected()
        && !own(button->imageForState(Button::Selected), button->imageForState(Button::Normal))
        && !own(button->backgroundImageForState(Button::Selected), button->backgroundImageForState(Button::Normal));
}

void setImageFit(Button *button, ImageFit fit)
{
    button->setProperty(kImageFit, int(fit));
    button->update();
}

ImageFit imageFit(const Button *button)
{
    // An unset property converts to 0 and so gives the enumerator with that value.
    return ImageFit(button->property(kImageFit).toInt());
}

} // namespace ButtonLook

// Disabled suppresses Highlighted, while Selected combines with either. A pressed, selected button
// gives Highlighted | Selected; once disabled it gives Disabled | Selected.
int Button::currentState() const
{
    if (!isEnabled())
        return Disabled | (m_selected ? Selected : 0);
    return (isDown() ? Highlighted : 0) | (m_selected ? Selected : 0);
}

void Button::setTitle(const QString &title, int state)
{
    m_titles.insert(state, title);
    // Keeps the base class's text() in step; painting asks currentTitle() instead.
    setText(currentTitle());
    updateGeometry();
    update();
}

QString Button::titleForState(int state) const
{
    return forState(m_titles, state);
}

QString Button::currentTitle() const
{
    return forState(m_titles, currentState());
}

void Button::setTitleColor(const QColor &color, int state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor Button::titleColorForState(int state) const
{
    return forState(m_titleColors, state);
}

QColor Button::currentTitleColor() const
{
    const int state = currentState();
    // The two system colours apply only where the caller set none for the state. White is needed
    // on the selected fill because the normal title colour is the tint itself, and the title would
    // vanish in it.
    if (ButtonLook::isSystem(this) && !hasOwn(m_titleColors, state)) {
        if (state & Disabled)
            return QColor(0x8e, 0x8e, 0x93); // the phone's grey of a disabled system button
        if (ButtonLook::drawsSelectedFill(this))
            return Qt::white;
    }
    return forState(m_titleColors, state);
}

void Button::setTitleShadowColor(const QColor &color, int state)
{
    m_shadowColors.insert(state, color);
    update();
}

QColor Button::currentTitleShadowColor() const
{
    return forState(m_shadowColors, currentState());
}

void Button::setTitleShadowOffset(const QPointF &offset)
{
    m_shadowOffset = offset;
    update();
}

void Button::setImage(const QPixmap &image, int state)
{
    m_images.insert(state, image);
    updateGeometry();
    update();
}

QPixmap Button::imageForState(int state) const
{
    return forState(m_images, state);
}

QPixmap Button::currentImage() const
{
    return forState(m_images, currentState());
}

void Button::setBackgroundImage(const QPixmap &image, int state)
{
    setBackgroundImage(StretchableImage(image), state);
}

void Button::setBackgroundImage(const StretchableImage &image, int state)
{
    // No updateGeometry() as in setImage(): backgrounds do not count in sizeHint().
    m_backgrounds.insert(state, image);
    update();
}

QPixmap Button::backgroundImageForState(int state) const
{
    return forState(m_backgrounds, state).image();
}

QPixmap Button::currentBackgroundImage() const
{
    return forState(m_backgrounds, currentState()).image();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Button::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void Button::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    update();
}

void Button::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    update();
}

void Button::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    update();
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped. If no horizontal flag is left, layoutRects() aligns to the left.
    m_hAlign = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setTitleElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

// The flag is the button's own, separate from the checked state of QAbstractButton.
void Button::setSelected(bool selected)
{
    m_selected = selected;
    setText(currentTitle());
    update();
}

void Button::setAdjustsTitleFontSizeToFitWidth(bool adjusts)
{
    m_adjustsTitleFont = adjusts;
    update();
}

// Gives the font the title is both measured and painted with, so the two agree. Fitting only ever
// shrinks: the room is the content width less the picture and the title's side insets, and with no
// room at all the font stays as it is.
QFont Button::drawnTitleFont() const
{
    QFont f = font();
    const QString t = currentTitle();
    if (!m_adjustsTitleFont || t.isEmpty())
        return f;
    const QRectF content = m_contentInsets.inset(QRectF(rect()));
    const qreal room = content.width() - ImageView::imageSize(currentImage()).width() - m_titleInsets.left
        - m_titleInsets.right;
    const qreal needed = QFontMetricsF(f).horizontalAdvance(t);
    if (room <= 0 || needed <= room)
        return f;
    // pixelSize() is -1 for a font set in points; QFontInfo then supplies the size really used.
    const qreal size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A 15 pixel title needing 120 in a room of 80 starts at floor(15 * 80 / 120) = 10, or at the
    // minimum if that is larger.
    int fitted = qMax(Label::minimumFontPixelSize, int(std::floor(size * room / needed)));
    f.setPixelSize(fitted);
    // Text width does not scale exactly with the pixel size, so the estimate can still be too
    // wide. At the minimum the loop stops and the title may be elided when drawn.
    while (fitted > Label::minimumFontPixelSize && QFontMetricsF(f).horizontalAdvance(t) > room)
        f.setPixelSize(--fitted);
    return f;
}

QSizeF Button::titleSize() const
{
    const QString t = currentTitle();
    if (t.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF fm(drawnTitleFont());
    return QSizeF(fm.horizontalAdvance(t), fm.height());
}

// The picture takes its width first and the title gets the rest. In a content width of 100, a
// picture of 20 and a title of 40 are centred as a block of 60 starting at 20, with the title at
// 40. A picture of 30 would cut a title of 90 down to 70.
void Button::layoutRects(QRectF *image, QRectF *title) const
{
    const QRectF content = m_contentInsets.inset(QRectF(rect()));
    QSizeF is = ImageView::imageSize(currentImage());
    if (ButtonLook::imageFit(this) != ButtonLook::ImageFit::Natural && !is.isEmpty())
        is = content.size(); // the picture is fitted into the whole content rectangle
    is = QSizeF(qMin(is.width(), content.width()), qMin(is.height(), content.height()));
    QSizeF ts = titleSize();
    ts.setWidth(qMax<qreal>(0, qMin(ts.width(), content.width() - is.width())));
    const qreal total = is.width() + ts.width();
    qreal x = content.left();
    qreal factor = 0.5; // share of an inset difference that moves a centred item
    if (m_hAlign & Qt::AlignHCenter) {
        x = content.center().x() - total / 2;
    } else if (m_hAlign & Qt::AlignRight) {
        x = content.right() - total;
        factor = 1;
    } else {
        factor = 1;
    }
    const qreal cy = content.center().y();
    QRectF ir(x, cy - is.height() / 2, is.width(), is.height());
    QRectF tr(x + is.width(), cy - ts.height() / 2, ts.width(), ts.height());
    // Insets move an item without resizing it. A left inset of 10 against a right one of 0 moves a
    // centred item by 5, but a left or right aligned one by the full 10. Vertically it is half the
    // difference, as items are centred that way.
    auto shift = [factor](const QRectF &r, const EdgeInsets &in) {
        return r.translated((in.left - in.right) * factor, (in.top - in.bottom) * 0.5);
    };
    if (image)
        *image = shift(ir, m_imageInsets);
    if (title)
        *title = shift(tr, m_titleInsets);
}

QRectF Button::titleRect() const
{
    QRectF r;
    layoutRects(nullptr, &r);
    return r;
}

// layoutRects() cuts the title's width to the room left, so a natural width beyond it means the
// text is elided: 90 against 70 fails. One pixel of tolerance absorbs rounding, as in
// paintEvent(). An empty title counts as whole.
bool Button::showsWholeTitle() const
{
    const QSizeF size = titleSize();
    if (size.isEmpty())
        return true;
    const QRectF title = titleRect();
    // The glyphs' em box (not the line's full height) is what must fit the button.
    const qreal em = QFontInfo(drawnTitleFont()).pixelSize();
    const QRectF glyphs(title.left(), title.center().y() - em / 2, title.width(), em);
    return size.width() <= title.width() + 1 && QRectF(rect()).adjusted(-1, -1, 1, 1).contains(glyphs);
}

QRectF Button::imageRect() const
{
    QRectF r;
    layoutRects(&r, nullptr);
    return r;
}

// Only the content insets add to the size; title and image insets just move things. With font
// fitting on, the title is measured at the size that fits the button's present width.
QSize Button::sizeHint() const
{
    const QSizeF is = ImageView::imageSize(currentImage());
    const QSizeF ts = titleSize();
    return QSize(qCeil(is.width() + ts.width() + m_contentInsets.left + m_contentInsets.right),
                 qCeil(qMax(is.height(), ts.height()) + m_contentInsets.top + m_contentInsets.bottom));
}

void Button::sizeToFit()
{
    resize(sizeHint());
}

// Paints from back to front: background colour, selected fill, background picture, picture, press
// shade, title, border. The rounded clip set first holds for everything but the border.
void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    }
    if (m_background.alpha() > 0)
        p.fillRect(bounds, m_background);
    if (ButtonLook::drawsSelectedFill(this)) {
        // Within the corners; a button without corners gets the system button's small rounding.
        QPainterPath fill;
        const qreal radius = m_cornerRadius > 0 ? m_cornerRadius : 4;
        fill.addRoundedRect(bounds, radius, radius);
        p.fillPath(fill, ButtonLook::tint(this));
    }
    const StretchableImage bg = forState(m_backgrounds, currentState());
    bg.draw(p, bounds);
    QRectF ir;
    QRectF tr;
    layoutRects(&ir, &tr);
    const QPixmap img = currentImage();
    const bool system = ButtonLook::isSystem(this);
    // A pressed system button draws its content faint, as does a disabled button its picture.
    const bool faintContent = system && isDown() && !hasOwn(m_titleColors, currentState());
    // A disabled button with a picture of its own for that state shows it at full strength.
    const bool faintImage = faintContent
        || (!isEnabled() && !m_images.contains(Disabled));
    if (!img.isNull()) {
        p.setOpacity(faintImage ? 0.35 : 1);
        QRectF source(img.rect());
        QRectF target = ir;
        const QSizeF shown = ImageView::imageSize(img);
        const ButtonLook::ImageFit fit = ButtonLook::imageFit(this);
        if (fit != ButtonLook::ImageFit::Natural && !shown.isEmpty() && !ir.isEmpty()) {
            const QSizeF fitted = shown.scaled(ir.size(), fit == ButtonLook::ImageFit::AspectFill
                                                              ? Qt::KeepAspectRatioByExpanding
                                                              : Qt::KeepAspectRatio);
            target = QRectF(QPointF(), fitted);
            target.moveCenter(ir.center());
            if (fit == ButtonLook::ImageFit::AspectFill) {
                // Only the middle part that falls inside the rectangle is drawn.
                const qreal sx = source.width() / target.width();
                const qreal sy = source.height() / target.height();
                // Example: a 200 by 100 picture filling 50 by 50 is scaled to 100 by 50 and
                // overhangs by 25 on each side. With 2 source pixels per drawn unit, the source
                // becomes the 100 wide part starting at 50.
                const QRectF inside = target.intersected(ir);
                source = QRectF(source.left() + (inside.left() - target.left()) * sx,
                                source.top() + (inside.top() - target.top()) * sy, inside.width() * sx,
                                inside.height() * sy);
                target = inside;
            }
        }
        p.drawPixmap(target, img, source);
        p.setOpacity(1);
    }
    // Darkens a pressed button that has no highlighted picture or background to show instead. A
    // button with neither picture nor background is left out, so plain text gets no dark box.
    // System buttons go faint instead.
    const bool dim = !system && isDown() && m_adjustsImage && !m_images.contains(Highlighted)
        && !m_backgrounds.contains(Highlighted) && (!img.isNull() || !bg.isNull());
    if (dim)
        p.fillRect(bounds, QColor(0, 0, 0, 60));
    if (faintContent)
        p.setOpacity(0.2);
    const QString t = currentTitle();
    if (!t.isEmpty()) {
        const QFont drawn = drawnTitleFont();
        p.setFont(drawn);
        // The extra pixel keeps a title that fits exactly from being elided through rounding.
        const QString shown = QFontMetricsF(drawn).elidedText(t, m_elide, tr.width() + 1);
        const QColor shadow = currentTitleShadowColor();
        // Drawn before the title so that it lies beneath; with a zero offset it would be hidden by
        // the title anyway.
        if (shadow.isValid() && !m_shadowOffset.isNull()) {
            p.setPen(shadow);
            p.drawText(tr.translated(m_shadowOffset), Qt::AlignCenter | Qt::TextSingleLine, shown);
        }
        p.setPen(currentTitleColor());
        p.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    p.setOpacity(1);
    if (m_borderWidth > 0) {
        // The clip would cut into the smoothed outer edge of the rounded corners.
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so moving the path in by half the width keeps the line inside
        // the button: a width of 2 is drawn along 1 and covers 0 to 2.
        const qreal h = m_borderWidth / 2;
        p.drawRoundedRect(bounds.adjusted(h, h, -h, -h), m_cornerRadius, m_cornerRadius);
    }
}
