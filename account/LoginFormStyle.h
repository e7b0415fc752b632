#pragma once

#include <QRect>
#include <QString>

class QWidget;
class TextField;

// The input fields of the login and registration forms.
namespace LoginFormStyle {

// The framework's default text field at `frame` in `parent`, on the picture
// "bsk_common_textfield_bg" stretched with caps 10/10.
TextField *makeField(const QRect &frame, QWidget *parent);
// A left view of 67 x 36 points, shown always: the picture `icon` at (18, 6), 19 x 23, and the
// separator "bsk_login_line" at (51, 1), 1 x 34. Answers the view, which the field owns.
QWidget *setLeftIcon(TextField *field, const QString &icon);

} // namespace LoginFormStyle
