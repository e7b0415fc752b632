/*
 * Creates text fields on a stretched background picture and, in a separate step, gives them a left
 * view with an icon and a separator line.
 */
#include "LoginFormStyle.h"

#include "FenwoldImage.h"
#include "FenwoldTextField.h"
#include "ImageView.h"
#include "TextField.h"

namespace LoginFormStyle {

TextField *makeField(const QRect &frame, QWidget *parent)
{
    TextField *field = Fenwold::TextField::textFieldDefaultWithFrame(frame);
    field->setParent(parent);
    field->setGeometry(frame);
    // The picture is stretched for exactly this frame size, with the caps keeping its edges
    // undistorted.
    const QImage background = Fenwold::Image::stretchableImage(
        Fenwold::Image::imageNamed(QStringLiteral("bsk_common_textfield_bg")), 10, 10, frame.size());
    field->setBackground(QPixmap::fromImage(background));
    // Needed because setParent leaves the field hidden.
    field->show();
    return field;
}

QWidget *setLeftIcon(TextField *field, const QString &icon)
{
    // Created without a parent; it is passed to the field once both pictures are in place.
    auto *left = new QWidget;
    left->resize(67, 36);
    auto *picture = new ImageView(Fenwold::Image::pixmapNamed(icon), left);
    picture->setGeometry(18, 6, 19, 23);
    auto *line = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_login_line")), left);
    line->setGeometry(51, 1, 1, 34);
    field->setLeftView(left);
    field->setLeftViewMode(TextField::ViewMode::Always);
    return left;
}

} // namespace LoginFormStyle
