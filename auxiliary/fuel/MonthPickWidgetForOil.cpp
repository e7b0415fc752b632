/*
 * Lets the user step through months or pick one, and tells its owner when the shown month changes.
 * Arrow taps, the picker's answer and the date setters all end in dateChanged, which updates the
 * arrows, the stored date and the title and then calls the block. The title of the middle button
 * also serves as the record of the month shown.
 */
#include "MonthPickWidgetForOil.h"

#include "Button.h"
#include "Clock.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "MonthActionSheetPicker.h"

using namespace Qt::StringLiterals;

namespace {
const QString kMonthFormat = u"yyyy-MM"_s;
} // namespace

MonthPickWidgetForOil::MonthPickWidgetForOil(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.x(), frame.y(), frame.width(), kHeight);
    m_curDate = Clock::instance().now();

    auto make = [this](int tag, const QRect &rect) {
        auto *button = new Button(this);
        button->setTag(tag);
        button->setGeometry(rect);
        connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
        return button;
    };
    m_btnPrev = make(kPrevTag, QRect(0, 0, 60, kHeight));
    m_btnPrev->setImage(Fenwold::Image::pixmapNamed(u"bsk_xcjl_arrow_left"_s));
    m_btnDate = make(kDateTag, QRect(60, 0, 120, kHeight));
    m_btnDate->setTitle(m_curDate.toString(kMonthFormat));
    m_btnDate->setTitleColor(QColor(Qt::black));
    m_btnNext = make(kNextTag, QRect(180, 0, 60, kHeight));
    m_btnNext->setImage(Fenwold::Image::pixmapNamed(u"bsk_xcjl_arrow_right"_s));
}

QString MonthPickWidgetForOil::shownMonth() const
{
    return m_btnDate ? m_btnDate->titleForState(Button::Normal) : QString();
}

void MonthPickWidgetForOil::setCurDate(const QDateTime &date)
{
    m_curDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidgetForOil::setMinimumDate(const QDateTime &date)
{
    m_minimumDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidgetForOil::setMaximumDate(const QDateTime &date)
{
    m_maximumDate = date;
    dateChanged(m_curDate);
}

void MonthPickWidgetForOil::btnAction(Button *sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case kPrevTag:
    case kNextTag: {
        // Parsing the title gives the month's first day at midnight, whatever day m_curDate holds,
        // so a step can land exactly on a limit that is itself a month start.
        QDateTime month = QDateTime::fromString(shownMonth(), kMonthFormat);
        if (!month.isValid())
            return;
        dateChanged(Fenwold::Date::dateByAddingMonths(month, sender->tag() == kPrevTag ? -1 : 1));
        break;
    }
    case kDateTag: {
        auto *picker = new MonthActionSheetPicker(
            this, [this](const QVariant &value, QWidget *) { onDateSelected(value.toDateTime()); }, {}, m_btnDate);
        picker->setCurDate(m_curDate);
        picker->setMinimumDate(m_minimumDate);
        picker->setMaximumDate(m_maximumDate);
        picker->showActionSheetPicker();
        break;
    }
    default:
        break;
    }
}

void MonthPickWidgetForOil::onDateSelected(const QDateTime &date)
{
    dateChanged(date);
}

void MonthPickWidgetForOil::dateChanged(const QDateTime &date)
{
    // Both arrows are enabled first so that leaving a limit frees its arrow again. With a maximum
    // of 2024-05-01 00:00, stepping on from 2024-04 gives a difference of 0 and disables the next
    // arrow.
    m_btnPrev->setEnabled(true);
    m_btnNext->setEnabled(true);
    if (m_minimumDate.isValid() && m_minimumDate.secsTo(date) <= 0)
        m_btnPrev->setEnabled(false);
    else if (m_maximumDate.isValid() && m_maximumDate.secsTo(date) >= 0)
        m_btnNext->setEnabled(false);
    // Stored before the block runs, because the block may read curDate().
    m_curDate = date;
    const QString text = date.toString(kMonthFormat);
    // Another day of the same month changes m_curDate but does not call the block.
    if (shownMonth() != text) {
        m_btnDate->setTitle(text);
        if (m_block)
            m_block(this);
    }
}
