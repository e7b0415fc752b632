/*
 * Builds the widgets shared by the pages of the renewal: header strips, title and value rows, the
 * button footer and the list frame. The functions keep no state, and apart from listFrame() each
 * returns a new widget without a parent, which the caller hands to its table. The object names set
 * here are how the pages find the labels again.
 */
#include "PaymentRows.h"

#include "Button.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "Label.h"
#include "TabBarController.h"
#include "ViewController.h"

using namespace Qt::StringLiterals;

namespace PaymentRows {

QWidget *sectionHeader(int width, const QString &title)
{
    auto *strip = new QWidget;
    strip->resize(width, 20);
    Fenwold::View::setBackgroundColor(strip, Qt::white);
    ::Label *label = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(10, 0, width - 20, 20), QColor(Qt::black));
    label->setParent(strip);
    label->setText(title);
    return strip;
}

TableViewCell *titleValueCell(int width, const QString &title, int titleWidth, int valueX, const QString &value,
                              const QColor &valueColor)
{
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Fenwold::Color::colorWithHexString(u"#F3F3F3"_s));
    ::Label *caption = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(10, 7, titleWidth, 30), QColor(Fenwold::Color::gray()));
    caption->setParent(cell->contentView());
    caption->setObjectName(u"title"_s);
    // May be empty: the payment choice rows pass no title and add their own labels to the content
    // view.
    caption->setText(title);
    ::Label *shown = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(valueX, 7, qMax(0, width - 10 - valueX), 30),
                                                                    valueColor);
    shown->setParent(cell->contentView());
    shown->setObjectName(u"value"_s);
    shown->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setAdjustsFontSizeToFitWidth(true);
    shown->setText(value);
    return cell;
}

QWidget *buttonFooter(int width, const QString &title, int buttonHeight, std::function<void()> action)
{
    auto *footer = new QWidget;
    footer->resize(width, 50);
    // Leaves 100 free on both sides, so a width of 320 gives a button 120 wide; below 200 the
    // width stays at 0.
    const QRect frame(100, 10, qMax(0, width - 200), buttonHeight);
    ::Button *button = Fenwold::Button::btnDefaultFrameTitle(frame, title);
    button->setParent(footer);
    button->setGeometry(frame);
    button->setObjectName(u"footerButton"_s);
    button->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_login_button"_s), Button::Normal);
    // With the footer as context the connection ends when the footer is destroyed, so the action,
    // which may capture the page, is not called through it afterwards. An empty action is allowed
    // and does nothing.
    QObject::connect(button, &Button::clicked, footer, [action = std::move(action)]() {
        if (action)
            action();
    });
    return footer;
}

QRect listFrame(ViewController *screen)
{
    QWidget *v = screen->view();
    const int height = screen->visibleHeight();
    // The height is held at 0 when the visible height is negative.
    return QRect(0, 0, v->width(), qMax(0, height));
}

} // namespace PaymentRows
