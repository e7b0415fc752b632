#pragma once

#include "FenwoldColor.h"
#include "TableViewCell.h"

#include <QColor>
#include <functional>

class Label;
class ViewController;

// The look shared by the order payment page and the payment result page.
namespace PaymentRows {

// A white strip `width` wide and 20 high with `title` in the default bold black label at x 10.
QWidget *sectionHeader(int width, const QString &title);

// A 44-point row on "#F3F3F3" without selection style: a grey title at (10, 7), `titleWidth`
// wide, and a value right aligned from `valueX` to 10 points before `width`, shrinking to fit.
// The labels are named "title" and "value".
TableViewCell *titleValueCell(int width, const QString &title, int titleWidth, int valueX, const QString &value,
                              const QColor &valueColor = Fenwold::Color::gray());

// The bottom button bar: 50 high, the default button `title` at x 100, as wide as `width` less
// 200 and `buttonHeight` high, on "bsk_login_button".
QWidget *buttonFooter(int width, const QString &title, int buttonHeight, std::function<void()> action);

// The list under the navigation bar of `screen`, as the pages of the renewal lay it out.
QRect listFrame(ViewController *screen);

} // namespace PaymentRows
