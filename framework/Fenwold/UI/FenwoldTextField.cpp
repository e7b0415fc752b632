/*
 * Creates text fields with a common set-up and gives text fields and text views a bar that ends
 * editing. The short factories all end in
 * textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView, which also switches the bar on. Both
 * control types share the templates setShow and installHideBar; each namespace passes in its own
 * width, picture and hide function. Whether the bar was asked for is kept as a dynamic property on
 * the control itself.
 */
#include "FenwoldTextField.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "Geometry.h"

namespace {
// Name of the dynamic property that setShow writes and isShown reads; both must use the same one.
constexpr char showAccessoryProperty[] = "showAccessoryView";
constexpr int hideBarHeight = 25;
constexpr int fieldHideBarWidth = 320;
const QString hideBarPicture = QStringLiteral("topkeyboard");

// The bar for `control`: a plain button showing the picture; a click runs `hide`.
template <typename Control>
void installHideBar(Control *control, int width, const QImage &picture, void (*hide)(Control *))
{
    // An accessory view that is already there is left alone, so calling this twice still gives one
    // bar.
    if (!control || control->inputAccessoryView())
        return;
    auto *bar = new Button;
    bar->resize(width, hideBarHeight);
    // Without the picture the bar is still installed and still reacts to clicks.
    if (!picture.isNull())
        bar->setBackgroundImage(QPixmap::fromImage(picture), Button::Normal);
    // The control is also the connection's context object, so Qt drops the connection when the
    // control is destroyed and the lambda cannot run with a dangling pointer.
    QObject::connect(bar, &Button::clicked, control, [control, hide]() { hide(control); });
    control->setInputAccessoryView(bar);
}

template <typename Control>
void setShow(Control *control, bool show, void (*init)(Control *))
{
    if (!control)
        return;
    // The property records the request, not the outcome: it becomes true even if installHideBar
    // then keeps an accessory view of another kind.
    control->setProperty(showAccessoryProperty, show);
    // The caller's init function is used because the width and the picture differ between fields
    // and views.
    if (show)
        init(control);
    else
        control->setInputAccessoryView(nullptr);
}

bool isShown(const QObject *control)
{
    // A property that was never set reads as false. This also holds for a control whose bar came
    // from calling initKeyboardHideButton directly, since only setShow writes the property.
    return control && control->property(showAccessoryProperty).toBool();
}
} // namespace

namespace Fenwold::TextField {

::TextField *textFieldDefaultWithFrame(const QRect &frame)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, 0, false, QString(), nullptr);
}

::TextField *textFieldDefaultWithFrameWithFont(const QRect &frame, int fontOffset)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, false, QString(), nullptr);
}

::TextField *textFieldDefaultWithFrameWithFontWithLabel(const QRect &frame, int fontOffset, const QString &caption)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, false, caption, nullptr);
}

::TextField *textFieldDefaultWithFrameWithFontWithLabelRightView(const QRect &frame, int fontOffset,
                                                                  const QString &caption, QWidget *rightView)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, false, caption, rightView);
}

::TextField *boldTextFieldDefaultWithFrame(const QRect &frame)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, 0, true, QString(), nullptr);
}

::TextField *boldTextFieldDefaultWithFrameWithFont(const QRect &frame, int fontOffset)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, true, QString(), nullptr);
}

::TextField *boldTextFieldDefaultWithFrameWithFontWithLabel(const QRect &frame, int fontOffset, const QString &caption)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, true, caption, nullptr);
}

::TextField *boldTextFieldDefaultWithFrameWithFontWithLabelRightView(const QRect &frame, int fontOffset,
                                                                      const QString &caption, QWidget *rightView)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, true, caption, rightView);
}

::TextField *textFieldDefaultWithFrameWithFontIsBold(const QRect &frame, int fontOffset, bool bold)
{
    return textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(frame, fontOffset, bold, Fenwold::String::empty(),
                                                                     nullptr);
}

::TextField *textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(const QRect &frame, int fontOffset, bool bold,
                                                                       const QString &caption, QWidget *rightView)
{
    // Created without a parent; the caller has to place it in a widget or delete it.
    auto *field = new ::TextField;
    field->setGeometry(frame);
    setShowAccessoryView(field, true);
    field->setFont(Fenwold::Label::defaultFont(fontOffset, bold));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setClearButtonMode(::TextField::ViewMode::WhileEditing);
    // A caption of blanks only counts as no caption, so the field gets no left view. Otherwise a
    // field 200 wide gets a label 100 wide, in the regular weight even when the field itself is
    // bold.
    if (!Fenwold::String::isStringEmptyOrBlank(caption)) {
        ::Label *label = Fenwold::Label::labelDefaultWithFrameWithFont(QRect(0, 0, frame.width() / 2, frame.height()),
                                                                       fontOffset);
        label->setText(caption);
        label->setTextAlignment(Qt::AlignLeft);
        field->setLeftView(label);
        field->setLeftViewMode(::TextField::ViewMode::Always);
    }
    if (rightView) {
        field->setRightView(rightView);
        field->setRightViewMode(::TextField::ViewMode::Always);
    }
    return field;
}

void setShowAccessoryView(::TextField *field, bool show)
{
    // Inside this namespace the name means the text-field overload; the text-view one is found in
    // the same way further down.
    setShow(field, show, &initKeyboardHideButton);
}

bool isShowAccessoryView(const ::TextField *field)
{
    return isShown(field);
}

void initKeyboardHideButton(::TextField *field)
{
    // The width is fixed and does not follow the field's frame or the screen.
    installHideBar(field, fieldHideBarWidth, Fenwold::Image::kzImageNamed(hideBarPicture), &hideKeyboardByTopButton);
}

void hideKeyboardByTopButton(::TextField *field)
{
    if (field)
        field->resignFirstResponder();
}

} // namespace Fenwold::TextField

namespace Fenwold::TextView {

void setShowAccessoryView(::TextView *view, bool show)
{
    setShow(view, show, &initKeyboardHideButton);
}

bool isShowAccessoryView(const ::TextView *view)
{
    return isShown(view);
}

void initKeyboardHideButton(::TextView *view)
{
    // The screen width is read once, when the bar is made; a bar already installed is not resized
    // here.
    installHideBar(view, Geometry::deviceSize().width(), Fenwold::Image::imageNamed(hideBarPicture),
                   &hideKeyboardByTopButton);
}

void hideKeyboardByTopButton(::TextView *view)
{
    if (view)
        view->resignFirstResponder();
}

} // namespace Fenwold::TextView
