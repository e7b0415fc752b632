// Navigation additions of every screen: bar-button builders, the back button and its action.

#include "ViewController.h"

#include "BarButtonItem.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "TapGesture.h"

#include <QFontMetricsF>
#include <QPointer>

#include <cmath>

namespace {
constexpr int barButtonHeight = 44;
constexpr int barButtonImageSide = 30;
constexpr qreal barSpacerWidth = -10;
constexpr int barTitlePointSize = 18;

// A side filled this way holds two items for one view, which matters to code that counts or
// indexes the items.
QList<BarButtonItem *> spacerAndView(QWidget *view)
{
    return {BarButtonItem::fixedSpace(barSpacerWidth), new BarButtonItem(view)};
}
} // namespace

// The spacer goes along with the views, so the next title-and-image add starts the side with a new
// one.
void ViewController::clearLeftBarButtonItems()
{
    setLeftBarButtonItems({});
}

void ViewController::clearRightBarButtonItems()
{
    setRightBarButtonItems({});
}

// Builds the button shared by the title-and-image methods, without a parent or an action; the
// callers attach the action. Title and picture are both optional: an empty title adds no width,
// and an empty name or a picture that comes back null leaves the button without an image.
Button *ViewController::makeCustomBarButtonItem(const QString &title, const QString &image)
{
    auto *button = new Button;
    button->setTitleColor(Qt::white, Button::Normal);
    button->setTitleColor(Qt::black, Button::Highlighted);
    QFont font = button->font();
    // Set in pixels, so the size does not change with the screen's resolution as a point size
    // would. The same font measures the title below, which keeps the width true to what is drawn.
    font.setPixelSize(barTitlePointSize);
    font.setBold(false);
    button->setTitleFont(font);
    button->setTitle(title, Button::Normal);

    const qreal titleWidth = title.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(title);
    qreal imageWidth = 0;
    const QImage picture = image.isEmpty() ? QImage() : Fenwold::Image::imageNamed(image);
    if (!picture.isNull()) {
        const QSizeF side(barButtonImageSide, barButtonImageSide);
        button->setImage(QPixmap::fromImage(Fenwold::Image::scaledToSize(picture, side)), Button::Normal);
        // Counted only when there is a picture, so a missing one reserves no room.
        imageWidth = barButtonImageSide;
    }
    // At least as wide as the bar is high, and rounded up so a fractional title width is not cut.
    // A title of 40.3 with a picture gives 70.3 and so 71; a picture alone gives 30 and so 44.
    const int width = int(std::ceil(qMax<qreal>(titleWidth + imageWidth, barButtonHeight)));
    button->setGeometry(0, 0, width, barButtonHeight);
    return button;
}

// The block runs from a tap gesture on the button, not from its clicked signal as in the target
// variant. It is tied to no target, so whatever it captures must stay valid for as long as the
// button can be tapped. An empty block attaches nothing.
Button *ViewController::makeCustomBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                                           std::function<void()> block)
{
    Button *button = makeCustomBarButtonItem(title, image);
    if (block)
        TapGesture::attach(button, std::move(block));
    return button;
}

Button *ViewController::makeCustomBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                                          QObject *target, std::function<void()> action)
{
    Button *button = makeCustomBarButtonItem(title, image);
    // An empty action is not connected, because calling an empty std::function throws. With no
    // target the button serves as the context object, and the connection then ends with the
    // button.
    if (action) {
        // The action goes with its target: no call once the target is gone.
        QObject::connect(button, &Button::clicked, target ? target : button, [action = std::move(action)]() { action(); });
    }
    return button;
}

namespace {
enum class Side { Left, Right };
enum class Placing { Set, Add };

// Reading here and writing in setItemsOf are the two places that tell the sides apart, so place
// and append are written once for both.
QList<BarButtonItem *> itemsOf(const ViewController *screen, Side side)
{
    return side == Side::Left ? screen->leftBarButtonItems() : screen->rightBarButtonItems();
}

// Replaces the whole list of the side; adding therefore means reading the list, extending a copy
// and setting that.
void setItemsOf(ViewController *screen, Side side, const QList<BarButtonItem *> &items)
{
    if (side == Side::Left)
        screen->setLeftBarButtonItems(items);
    else
        screen->setRightBarButtonItems(items);
}

// Set: the side becomes the spacer and the view. Add: the view is appended, or set when the side
// holds nothing yet.
template <typename View>
View *place(ViewController *screen, Side side, Placing placing, View *view)
{
    const QList<BarButtonItem *> items = itemsOf(screen, side);
    // Two Adds on an empty side end with three items: the spacer and the first view, then the
    // second view without a spacer of its own.
    if (placing == Placing::Add && !items.isEmpty())
        setItemsOf(screen, side, items + QList<BarButtonItem *>{new BarButtonItem(view)});
    else
        setItemsOf(screen, side, spacerAndView(view));
    // Returned with its own type, so the title-and-image methods can hand on a Button without a
    // cast.
    return view;
}

// Unlike place with Add, this puts in no spacer: on an empty side the view becomes the only item.
void append(ViewController *screen, Side side, QWidget *view)
{
    setItemsOf(screen, side, itemsOf(screen, side) + QList<BarButtonItem *>{new BarButtonItem(view)});
}
} // namespace

// Whatever the side held before is replaced, views added earlier included.
void ViewController::setLeftBarButtonItemWithCustomView(QWidget *view)
{
    place(this, Side::Left, Placing::Set, view);
}

void ViewController::setRightBarButtonItemWithCustomView(QWidget *view)
{
    place(this, Side::Right, Placing::Set, view);
}

void ViewController::addLeftBarButtonItemWithCustomView(QWidget *view)
{
    append(this, Side::Left, view);
}

void ViewController::addRightBarButtonItemWithCustomView(QWidget *view)
{
    append(this, Side::Right, view);
}

Button *ViewController::setLeftBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                                        std::function<void()> block)
{
    return place(this, Side::Left, Placing::Set,
                 makeCustomBarButtonItemWithTitleImageWhenTouchedUp(title, image, std::move(block)));
}

// The button stays in the bar when the target is destroyed; a click then does nothing.
Button *ViewController::setLeftBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                                       QObject *target, std::function<void()> action)
{
    return place(this, Side::Left, Placing::Set,
                 makeCustomBarButtonItemWithTitleImageTargetAction(title, image, target, std::move(action)));
}

// On an empty side this gives the same items as the set variant, so a screen can build its bar
// with add calls alone.
Button *ViewController::addLeftBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                                        std::function<void()> block)
{
    return place(this, Side::Left, Placing::Add,
                 makeCustomBarButtonItemWithTitleImageWhenTouchedUp(title, image, std::move(block)));
}

Button *ViewController::addLeftBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                                       QObject *target, std::function<void()> action)
{
    return place(this, Side::Left, Placing::Add,
                 makeCustomBarButtonItemWithTitleImageTargetAction(title, image, target, std::move(action)));
}

Button *ViewController::setRightBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                                         std::function<void()> block)
{
    return place(this, Side::Right, Placing::Set,
                 makeCustomBarButtonItemWithTitleImageWhenTouchedUp(title, image, std::move(block)));
}

Button *ViewController::setRightBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                                        QObject *target, std::function<void()> action)
{
    return place(this, Side::Right, Placing::Set,
                 makeCustomBarButtonItemWithTitleImageTargetAction(title, image, target, std::move(action)));
}

// Items already on the right keep their order, and the new one goes to the end of the list.
Button *ViewController::addRightBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                                         std::function<void()> block)
{
    return place(this, Side::Right, Placing::Add,
                 makeCustomBarButtonItemWithTitleImageWhenTouchedUp(title, image, std::move(block)));
}

Button *ViewController::addRightBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                                        QObject *target, std::function<void()> action)
{
    return place(this, Side::Right, Placing::Add,
                 makeCustomBarButtonItemWithTitleImageTargetAction(title, image, target, std::move(action)));
}

// Replaces the left side with a button that has only a picture. It is 44 wide with or without the
// picture, as 30 is below the minimum. The screen is its own target, so the captured pointer is
// not used after the screen is destroyed.
void ViewController::readyBackBarButtonItem()
{
    setLeftBarButtonItemWithTitleImageTargetAction(QString(), QStringLiteral("bsk_common_navi_button_back"), this,
                                                   [this]() { leftBarItemClick(); });
}

// The navigation controller is asked for at the click, not when the button is made, so the back
// button may be set up before the screen has one.
void ViewController::leftBarItemClick()
{
    BaseUINavigationController::goBack(navigationController());
}
