/*
 * Runs a month bar in which the arrows, the picker sheet and the setters all end in dateChanged().
 * That method updates the buttons, the stored date and the title, and calls the block only if the
 * "yyyy-MM" text differs from the one shown. Changing a limit passes the stored date through it
 * again, which refreshes the arrows. The shadow strip is normally a sibling of the bar, so its
 * position, visibility and deletion are handled by hand.
 */
#include "MonthPickWidget.h"

#include "Button.h"
#include "Clock.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "MonthActionSheetPicker.h"

using namespace Qt::StringLiterals;

namespace {
const QString kMonthFormat = u"yyyy-MM"_s;

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

// Gives 00:00 on the first of the month: "2024-03" becomes 2024-03-01. Text that is not a month
// gives an invalid date.
QDateTime parseMonth(const QString &text)
{
    return QDateTime(QDate::fromString(text + u"-01"_s, u"yyyy-MM-dd"_s), QTime(0, 0));
}
} // namespace

MonthPickWidget::MonthPickWidget(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    QRect r = frame;
    if (r.height() == 0)
        r.setHeight(defaultHeight);
    setGeometry(r);
    const int w = r.width();
    const int h = r.height();

    m_dateBackgroundImageView = new ImageView(pixmap(u"bsk_xcjl_navi"_s), this);
    m_dateBackgroundImageView->setGeometry(rect());
    // The shadow lies just above the bar, outside it: it lives in the parent, which draws it.
    m_shadow = new ImageView(parent ? parent : this);
    m_shadow->setObjectName(QStringLiteral("monthBarShadow"));
    m_shadow->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_common_shadow_top"_s), 0, 15));
    // Qt holds back move and resize events while a widget is hidden, so the strip gets its first
    // place here.
    placeShadow();

    auto make = [this](const QRect &frame, int tag) {
        auto *button = new Button(this);
        button->setGeometry(frame);
        button->setTag(tag);
        connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
        return button;
    };
    // The arrows take 60 each and the month gets the rest: 200 in a bar 320 wide.
    m_btnPrev = make(QRect(0, 0, 60, h), PrevTag);
    m_btnPrev->setImage(pixmap(u"bsk_xcjl_arrow_left"_s));
    m_btnDate = make(QRect(60, 0, w - 120, h), DateTag);
    m_btnDate->setTitle(Clock::instance().now().toString(kMonthFormat));
    m_titleColor = QColor(Qt::black); // the platform's dark text colour, not the desktop's
    m_btnDate->setTitleColor(m_titleColor);
    m_btnNext = make(QRect(w - 60, 0, 60, h), NextTag);
    m_btnNext->setImage(pixmap(u"bsk_xcjl_arrow_right"_s));

    // Has to follow the creation of the buttons, which dateChanged() uses without a check.
    setCurDate(Clock::instance().now());
}

// A strip living in the parent would outlive the bar, so it is deleted here. If the parent has
// already destroyed it, the QPointer is null; a strip that is the bar's own child goes with the
// bar.
MonthPickWidget::~MonthPickWidget()
{
    if (m_shadow && m_shadow->parentWidget() != this)
        delete m_shadow;
}

void MonthPickWidget::placeShadow()
{
    if (!m_shadow)
        return;
    const bool outside = m_shadow->parentWidget() != this;
    // Geometry is relative to the strip's own parent. For a bar at (0, 100) and 320 wide, a
    // sibling strip lies at (0, 94), 6 high; as a child of the bar it would start at -6.
    m_shadow->setGeometry(outside ? x() : 0, (outside ? y() : 0) - 6, width(), 6);
    if (outside)
        m_shadow->stackUnder(this);
}

void MonthPickWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeShadow();
}

void MonthPickWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeShadow();
}

// A sibling is not shown along with the bar, so the strip is shown explicitly.
void MonthPickWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shadow && m_shadow->parentWidget() != this)
        m_shadow->show();
}

// When only the parent is hidden, the strip disappears with it and must not be hidden itself, or
// it would stay away when the parent returns.
void MonthPickWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden itself, not with its parent.
    if (m_shadow && m_shadow->parentWidget() != this && isHidden())
        m_shadow->hide();
}

// Formatting and parsing again drops the day and time.
QDateTime MonthPickWidget::currentMonthStart()
{
    return parseMonth(Clock::instance().now().toString(kMonthFormat));
}

QString MonthPickWidget::monthText() const
{
    return m_btnDate->titleForState(Button::Normal);
}

void MonthPickWidget::setCurDate(const QDateTime &date)
{
    m_curDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidget::setMinimumDate(const QDateTime &date)
{
    m_minimumDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidget::setMaximumDate(const QDateTime &date)
{
    m_maximumDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidget::setBackgroundColor(const QColor &color)
{
    Fenwold::View::setBackgroundColor(this, color);
    // The picture would cover the colour. Deleting it clears the QPointer, so a second call
    // deletes null, which does nothing.
    delete m_dateBackgroundImageView;
}

void MonthPickWidget::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    m_btnDate->setTitleColor(color);
}

void MonthPickWidget::setPreImage(const QPixmap &image)
{
    m_btnPrev->setImage(image);
}

void MonthPickWidget::setNextImage(const QPixmap &image)
{
    m_btnNext->setImage(image);
}

void MonthPickWidget::reset()
{
    // Set before the maximum, because setMaximumDate() passes m_curDate on to dateChanged(), which
    // then shows the current month.
    m_curDate = Clock::instance().now();
    setMaximumDate(currentMonthStart());
}

void MonthPickWidget::refreshIfNeed()
{
    // Once a new calendar month has begun, this lets the next button reach it.
    if (m_curDate.isValid())
        setMaximumDate(currentMonthStart());
}

// The limits only switch the buttons; the date itself is not clamped to them. With the maximum at
// 1 June 00:00, any moment in June disables the next button.
void MonthPickWidget::dateChanged(const QDateTime &date)
{
    m_btnPrev->setEnabled(true);
    m_btnNext->setEnabled(true);
    // A limit not set yet does not hold a button back.
    if (m_minimumDate.isValid() && m_minimumDate.msecsTo(date) <= 0)
        m_btnPrev->setEnabled(false);
    else if (m_maximumDate.isValid() && m_maximumDate.msecsTo(date) >= 0)
        m_btnNext->setEnabled(false);
    m_curDate = date;
    const QString text = date.toString(kMonthFormat);
    // A new day within the shown month is stored above but does not call the block.
    if (text == monthText())
        return;
    m_btnDate->setTitle(text);
    // Called last, so the block already reads the new date and title.
    if (m_block)
        m_block(this);
}

void MonthPickWidget::onDateSelected(const QDateTime &date, QWidget *)
{
    dateChanged(date);
}

void MonthPickWidget::btnAction(Button *sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case PrevTag:
    case NextTag:
        // Steps from the first of the shown month, not from m_curDate. From 31 January one step
        // thus goes from 1 January to 1 February, with no missing day to deal with.
        dateChanged(Fenwold::Date::dateByAddingMonths(parseMonth(monthText()),
                                                      sender->tag() == PrevTag ? -1 : 1));
        break;
    case DateTag: {
        // The sheet's callback may run after the bar is gone; the QPointer then turns it into a
        // no-op.
        QPointer<MonthPickWidget> self(this);
        m_picker = new MonthActionSheetPicker(
            this,
            [self](const QVariant &value, QWidget *origin) {
                if (self)
                    self->onDateSelected(value.toDateTime(), origin);
            },
            {}, sender);
        // The date and limits are handed over before the sheet is shown.
        m_picker->setCurDate(m_curDate);
        m_picker->setMinimumDate(m_minimumDate);
        m_picker->setMaximumDate(m_maximumDate);
        m_picker->showActionSheetPicker();
        break;
    }
    default:
        break;
    }
}
