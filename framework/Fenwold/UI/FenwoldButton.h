#pragma once

#include "Button.h"
#include "FenwoldColor.h"

#include <QColor>
#include <QRect>
#include <QVariant>
#include <functional>

class QAbstractButton;

// The framework's default-styled button: a glossy vertical gradient of its tint under the title,
// the gradient turned upside down while the button is selected.
class GlossyButton : public ::Button
{
    Q_OBJECT
public:
    explicit GlossyButton(QWidget *parent = nullptr);

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    // The gradient's colour stops from top to bottom, as drawn now.
    QList<QColor> gradientColors() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint = Fenwold::Color::darkGray();
};

// Button factories and behaviours shared by every screen.
namespace Fenwold::Button {

// Image above, left of, below or right of the title, or both centred on each other.
enum ImageDirection { ImageTop = 0, ImageLeft = 1, ImageBottom = 2, ImageRight = 3, ImageCenter = 4 };

// btnWithDefaultStylewithFrameWithTintColor with "#b3df57".
GlossyButton *btnWithDefaultStylewithFrame(const QRect &frame);
// A glossy button with that frame; the tint is a hexadecimal text read by colorWithHexString, a
// QColor as it is, dark grey for anything else; a dark grey shadow (0.8, offset (0, 1), blur 2);
// the title's shadow offset (0, -1).
GlossyButton *btnWithDefaultStylewithFrameWithTintColor(const QRect &frame, const QVariant &tint);
// A plain button in the framework blue with a 16-point title.
::Button *btnDefaultFrameTitle(const QRect &frame, const QString &title);

// Places the button's image against its title (direction 0 to 4), `span` points apart, through
// the image and title insets. Uses the title's size at the time of the call: set the title first.
// Does nothing without an image or a title, or for another direction.
void setImageDirection(::Button *button, int direction);
void setImageDirectionWithSpan(::Button *button, int direction, qreal span);

// Keeps `block` with the button and runs it on each click (touch-up-inside). A second call
// replaces the block.
using ClickBlock = std::function<void(QAbstractButton *button)>;
void setClickBlock(QAbstractButton *button, ClickBlock block);
ClickBlock buttonClickBlock(const QAbstractButton *button);
// Runs the kept block, if any.
void btnAction(QAbstractButton *button);

} // namespace Fenwold::Button
