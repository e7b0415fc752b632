/*
 * Two selector bars built from the same button, arrow and strip pieces. The day bar keeps its
 * state in one DateData: a click goes to btnAction(), which changes the state itself or opens a
 * picker that reports back to a ...Selected() method, and refreshData() then copies the state to
 * the buttons, sets the arrows and calls the block. The week bar does the same with its start and
 * end dates, with dateChanged() as the common last step. Both take the present from Clock and hold
 * back their arrows at the limits, so the stepping code itself checks no range.
 */
#include "DatePickWidget.h"

#include "ActionSheetDatePicker.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDayFormat = u"yyyy-MM-dd"_s;
const QString kTimeFormat = u"HH:mm"_s;
// These two must stay equal to the DateData defaults and to the literals in isFullDay(). Otherwise
// a reset range would not count as a full day, and a further press of reset would refresh and call
// the block again.
const QString kStartOfDay = u"00:00"_s;
const QString kEndOfDay = u"23:59"_s;

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

QColor hex(const QString &text)
{
    return Fenwold::Color::colorWithHexString(text);
}

// Gives midnight of the day, so two results for the same day compare equal with ==. Text that does
// not fit the format gives an invalid QDateTime.
QDateTime parseDay(const QString &text)
{
    return QDateTime(QDate::fromString(text, kDayFormat), QTime(0, 0));
}

// The text holds no date, so Qt fills in the same default date for each result. Times therefore
// compare by the clock alone, which the picker limits rely on.
QDateTime parseTime(const QString &text)
{
    return QDateTime::fromString(text, kTimeFormat);
}

ImageView *shadowStrip(QWidget *parent, const QRect &frame)
{
    auto *shadow = new ImageView(parent);
    shadow->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_common_shadow_top"_s), 0, 15));
    shadow->setGeometry(frame);
    return shadow;
}

ImageView *stripImage(QWidget *parent, const QString &name, const QRect &frame)
{
    auto *strip = new ImageView(pixmap(name), parent);
    strip->setGeometry(frame);
    return strip;
}

QWidget *separator(QWidget *parent, int x, int height)
{
    auto *line = new QWidget(parent);
    line->setGeometry(x, 0, 1, height);
    Fenwold::View::setBackgroundColor(line, hex(u"#B6B6B6"_s));
    return line;
}

} // namespace

// Sets the date only; the full-day range comes from the member defaults. Clock is also the source
// for maximumDate(), so a fresh value sits on the upper limit.
DateData DateData::today()
{
    DateData data;
    data.date = Clock::instance().now().toString(kDayFormat);
    return data;
}

// The rows are built straight from m_dateData without refreshData(), so no block call happens
// during construction. For type 0 the shadow is created before the rows and so lies beneath them,
// along the bottom 6 pixels of the time row.
DatePickWidget::DatePickWidget(const QRect &frame, int dateType, QWidget *parent)
    : QWidget(parent)
    , m_dateType(dateType)
    , m_dateData(DateData::today())
{
    setGeometry(frame);
    const int w = frame.width();
    if (dateType == 0) {
        shadowStrip(this, QRect(0, 42, w, 6));
        auto *timeRow = new QWidget(this);
        timeRow->setGeometry(0, 0, w, rowHeight);
        buildTimeRow(timeRow);
        auto *dateRow = new QWidget(this);
        dateRow->setGeometry(0, rowHeight, w, rowHeight);
        buildDateRow(dateRow);
    } else if (dateType == 1) {
        auto *dateRow = new QWidget(this);
        dateRow->setGeometry(rect());
        buildDateRow(dateRow);
    }
}

// Puts the button in the row but sends its click to this bar, where the tag decides the action.
// With `this` as the context object, the connection ends when the bar is destroyed.
Button *DatePickWidget::addButton(QWidget *row, const QRect &frame, int tag)
{
    auto *button = new Button(row);
    button->setGeometry(frame);
    button->setTag(tag);
    connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
    return button;
}

// Lays the controls out from left to right with x as the running edge inside the box, which covers
// the same rectangle as the strip image behind it.
void DatePickWidget::buildTimeRow(QWidget *row)
{
    const int w = row->width();
    m_timeStrip = stripImage(row, u"bsk_xcjl_reset_box"_s, QRect(10, 8, w - 20, 31));
    auto *box = new QWidget(row);
    box->setGeometry(10, 8, w - 20, 31);
    const int h = 31;
    const QColor grey = hex(u"#6D6D6D"_s);

    m_startTime = addButton(box, QRect(0, 0, 82, h), StartTimeTag);
    m_startTime->setTitle(m_dateData.startTime);
    m_startTime->setTitleColor(grey);
    int x = 82;
    separator(box, x, h);
    x += 1;
    // The five dot slots share what the buttons and the three separators leave of the box.
    const qreal slot = (box->width() - 82 - 82 - 55 - 3) / 5.0;
    const QPixmap dot = pixmap(u"bsk_xcjl_dot"_s);
    for (int i = 0; i < 5; ++i) {
        auto *image = new ImageView(dot, box);
        image->setContentMode(ImageView::ContentMode::Center);
        image->setGeometry(QRectF(x + i * slot, 0, slot, h).toRect());
    }
    // Moves on by the sum of the slots, not by rounded single widths, so rounding cannot add up.
    // With w = 320 the box is 300 wide and a slot is 78 / 5 = 15.6: the dots start at 83, the end
    // time at 162 and reset at 245, which ends exactly at 300.
    x += qRound(slot * 5);
    separator(box, x, h);
    x += 1;
    m_endTime = addButton(box, QRect(x, 0, 82, h), EndTimeTag);
    m_endTime->setTitle(m_dateData.endTime);
    m_endTime->setTitleColor(grey);
    x += 82;
    separator(box, x, h);
    x += 1;
    m_resetTime = addButton(box, QRect(x, 0, 55, h), ResetTimeTag);
    m_resetTime->setTitle(u"重置"_s);
    m_resetTime->setTitleColor(hex(u"#005bac"_s));
    QFont bold = m_resetTime->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    m_resetTime->setTitleFont(bold);
}

// The buttons take the row's height, which for type 1 is the height of the whole frame, while the
// strip stays at rowHeight. The date button gets what the two 60-pixel arrows leave.
void DatePickWidget::buildDateRow(QWidget *row)
{
    const int w = row->width();
    const int h = row->height();
    m_dateStrip = stripImage(row, u"bsk_xcjl_navi"_s, QRect(0, 0, w, rowHeight));
    m_prev = addButton(row, QRect(0, 0, 60, h), PrevTag);
    m_prev->setImage(pixmap(u"bsk_xcjl_arrow_left"_s));
    m_date = addButton(row, QRect(60, 0, w - 120, h), DateTag);
    m_date->setTitle(m_dateData.date);
    m_date->setTitleColor(m_titleColor);
    m_next = addButton(row, QRect(w - 60, 0, 60, h), NextTag);
    m_next->setImage(pixmap(u"bsk_xcjl_arrow_right"_s));
    // The bar starts on today, the latest day, and refreshData() has not run yet, so the arrow has
    // to be disabled here.
    m_next->setEnabled(false);
}

// The strip images would cover the colour, so they are removed for good. The QPointers turn null
// with the deletion, which makes a second call harmless and hasStripImages() false.
void DatePickWidget::setBackgroundColor(const QColor &color)
{
    Fenwold::View::setBackgroundColor(this, color);
    delete m_timeStrip;
    delete m_dateStrip;
}

// The colour is stored even when there is no date button, so titleColor() still returns what was
// set.
void DatePickWidget::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    if (m_date)
        m_date->setTitleColor(color);
}

void DatePickWidget::setPreImage(const QPixmap &image)
{
    if (m_prev)
        m_prev->setImage(image);
}

void DatePickWidget::setNextImage(const QPixmap &image)
{
    if (m_next)
        m_next->setImage(image);
}

QDateTime DatePickWidget::minimumDate()
{
    return parseDay(u"2010-01-01"_s);
}

QDateTime DatePickWidget::maximumDate()
{
    return parseDay(Clock::instance().now().toString(kDayFormat));
}

// Skips buttons that the bar's type did not create: for type 1 the three time tags give nullptr.
Button *DatePickWidget::button(int tag) const
{
    for (Button *b : {m_startTime.data(), m_endTime.data(), m_resetTime.data(), m_date.data(), m_prev.data(),
                      m_next.data()})
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

void DatePickWidget::btnAction(Button *sender)
{
    if (!sender)
        return;
    // The picker's callback can run after the bar is gone. It holds this guarded pointer, which is
    // null by then, and does nothing.
    QPointer<DatePickWidget> self(this);
    switch (sender->tag()) {
    case StartTimeTag:
        // The two time pickers limit each other: the start may run from 00:00 to the chosen end,
        // and the end from the chosen start to 23:59. With 08:00 to 17:30 chosen, the start picker
        // gets 00:00 to 17:30.
        m_picker = ActionSheetDatePicker::show(
            u"请选择时间"_s, ActionSheetDatePicker::Mode::Time, parseTime(m_dateData.startTime),
            parseTime(kStartOfDay), parseTime(m_dateData.endTime), sender, [self](const QDateTime &time) {
                if (self)
                    self->startTimeSelected(time);
            });
        break;
    case EndTimeTag:
        m_picker = ActionSheetDatePicker::show(
            u"请选择时间"_s, ActionSheetDatePicker::Mode::Time, parseTime(m_dateData.endTime),
            parseTime(m_dateData.startTime), parseTime(kEndOfDay), sender, [self](const QDateTime &time) {
                if (self)
                    self->endTimeSelected(time);
            });
        break;
    case ResetTimeTag:
        // Nothing would change, so the block is not called.
        if (m_dateData.isFullDay())
            return;
        m_dateData.startTime = kStartOfDay;
        m_dateData.endTime = kEndOfDay;
        refreshData();
        break;
    case PrevTag:
    case NextTag:
        // Stepping to another day drops the chosen time range, whereas picking a day in
        // dateSelected() keeps it. The limits are not checked here: refreshData() has already
        // disabled the arrow that would pass them.
        m_dateData.startTime = kStartOfDay;
        m_dateData.endTime = kEndOfDay;
        m_dateData.date = Fenwold::Date::dateByAddingDays(parseDay(m_dateData.date), sender->tag() == PrevTag ? -1 : 1)
                              .toString(kDayFormat);
        refreshData();
        break;
    case DateTag:
        m_picker = ActionSheetDatePicker::show(u"请选择日期"_s, ActionSheetDatePicker::Mode::Date,
                                               parseDay(m_dateData.date), minimumDate(), maximumDate(), sender,
                                               [self](const QDateTime &date) {
                                                   if (self)
                                                       self->dateSelected(date);
                                               });
        break;
    default:
        break;
    }
}

// Compares formatted text, so the clock time in the picker's result does not matter and choosing
// the shown day again leaves the block uncalled. The time setters below do the same to the minute.
void DatePickWidget::dateSelected(const QDateTime &date)
{
    const QString text = date.toString(kDayFormat);
    if (text == m_dateData.date)
        return;
    m_dateData.date = text;
    refreshData();
}

void DatePickWidget::startTimeSelected(const QDateTime &time)
{
    const QString text = time.toString(kTimeFormat);
    if (text == m_dateData.startTime)
        return;
    m_dateData.startTime = text;
    refreshData();
}

void DatePickWidget::endTimeSelected(const QDateTime &time)
{
    const QString text = time.toString(kTimeFormat);
    if (text == m_dateData.endTime)
        return;
    m_dateData.endTime = text;
    refreshData();
}

// Every change of m_dateData has to end here, or the buttons, the arrows and the block's owner
// fall behind. Since the null checks cover absent buttons, it works for any type.
void DatePickWidget::refreshData()
{
    if (m_startTime)
        m_startTime->setTitle(m_dateData.startTime);
    if (m_endTime)
        m_endTime->setTitle(m_dateData.endTime);
    if (m_date)
        m_date->setTitle(m_dateData.date);
    // Both arrows are opened first, so a bar that has left a limit gets its arrow back; the checks
    // below then close at most one. maximumDate() is read anew, so after midnight yesterday's bar
    // can step forward once refreshed.
    if (m_prev)
        m_prev->setEnabled(true);
    if (m_next)
        m_next->setEnabled(true);
    const QDateTime day = parseDay(m_dateData.date);
    if (day == minimumDate()) {
        if (m_prev)
            m_prev->setEnabled(false);
    } else if (day == maximumDate()) {
        if (m_next)
            m_next->setEnabled(false);
    }
    // Runs last so that the block sees titles and arrows already up to date. A block that calls
    // refreshData() would be entered again.
    if (m_block)
        m_block(this);
}

// Unlike the reset button, this calls the block even if the bar already shows today's full day.
void DatePickWidget::reset()
{
    m_dateData = DateData::today();
    refreshData();
}

// ---------------------------------------------------------------------------------------------

WeekPickWidget::WeekPickWidget(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();
    m_strip = stripImage(this, u"bsk_xcjl_navi"_s, rect());
    auto make = [this](const QRect &r, int tag) {
        auto *button = new Button(this);
        button->setGeometry(r);
        button->setTag(tag);
        return button;
    };
    m_btnPrev = make(QRect(0, 0, 60, h), PrevTag);
    m_btnPrev->setImage(pixmap(u"bsk_xcjl_arrow_left"_s));
    m_btnDate = make(QRect(60, 0, w - 120, h), DateTag);
    m_btnDate->setTitleColor(QColor(Qt::black)); // the platform's dark text colour
    m_btnNext = make(QRect(w - 60, 0, 60, h), NextTag);
    m_btnNext->setImage(pixmap(u"bsk_xcjl_arrow_right"_s));
    // Only the arrows are connected; the date button just displays the week.
    for (Button *arrow : {m_btnPrev.data(), m_btnNext.data()})
        connect(arrow, &Button::clicked, this, [this, arrow] { btnAction(arrow); });
    // Has to follow the creation of the buttons, because dateChanged() uses them without null
    // checks.
    setCurDate(Clock::instance().now());
}

void WeekPickWidget::setBackgroundColor(const QColor &color)
{
    Fenwold::View::setBackgroundColor(this, color);
    delete m_strip;
}

void WeekPickWidget::setTitleColor(const QColor &color)
{
    m_btnDate->setTitleColor(color);
}

void WeekPickWidget::setPreImage(const QPixmap &image)
{
    m_btnPrev->setImage(image);
}

void WeekPickWidget::setNextImage(const QPixmap &image)
{
    m_btnNext->setImage(image);
}

// Steps back to the week's Sunday, with weekday() counting Sunday as 1. For Wednesday 15 May the
// value is 4, so 1 - 4 = -3 gives 12 May and the title reads 05/12--05/15. The date also becomes
// the limit beyond which the bar does not go.
void WeekPickWidget::setCurDate(const QDateTime &date)
{
    m_curDate = date;
    m_weekStartDate = Fenwold::Date::dateByAddingDays(date, 1 - Fenwold::Date::weekday(date));
    m_weekEndDate = date;
    dateChanged();
}

void WeekPickWidget::reset()
{
    setCurDate(Clock::instance().now());
}

// Does nothing while the day is unchanged. A bar whose week ended on the old day moves its end to
// now and calls the block; a bar on an earlier week keeps its range, and only the limit for later
// steps moves.
void WeekPickWidget::refreshIfNeed()
{
    if (!m_curDate.isValid())
        return;
    const QDateTime now = Clock::instance().now();
    const QString oldDay = m_curDate.toString(kDayFormat);
    if (oldDay == now.toString(kDayFormat))
        return;
    m_curDate = now;
    if (m_weekEndDate.toString(kDayFormat) == oldDay) {
        m_weekEndDate = m_curDate;
        dateChanged();
    }
}

// Sets the arrows, the title and the block call from the stored dates. setMinimumDate() only
// stores its value, so a new minimum shows its effect the next time this runs.
void WeekPickWidget::dateChanged()
{
    m_btnPrev->setEnabled(true);
    m_btnNext->setEnabled(true);
    if (m_minimumDate.isValid() && m_minimumDate.msecsTo(m_weekStartDate) <= 0)
        m_btnPrev->setEnabled(false);
    // The week reaches the current date, so there is nothing later to show and the end is cut
    // back. Stepping forward to the week of 12 May with 15 May current first gives an end of 18
    // May, which becomes 15 May here.
    if (m_curDate.msecsTo(m_weekEndDate) >= 0) {
        m_btnNext->setEnabled(false);
        m_weekEndDate = m_curDate;
    }
    m_btnDate->setTitle(u"%1--%2"_s.arg(m_weekStartDate.toString(u"MM/dd"_s), m_weekEndDate.toString(u"MM/dd"_s)));
    if (m_block)
        m_block(this);
}

// The order of the assignments matters: forward, the end is counted from the new start; backward,
// from the old one. From a start of 12 May, back gives 5 to 11 May. Counting from the start also
// works when the current week's end was cut short.
void WeekPickWidget::btnAction(Button *sender)
{
    if (!sender)
        return;
    if (sender->tag() == NextTag) {
        m_weekStartDate = Fenwold::Date::dateByAddingDays(m_weekStartDate, 7);
        m_weekEndDate = Fenwold::Date::dateByAddingDays(m_weekStartDate, 6);
    } else if (sender->tag() == PrevTag) {
        m_weekEndDate = Fenwold::Date::dateByAddingDays(m_weekStartDate, -1);
        m_weekStartDate = Fenwold::Date::dateByAddingDays(m_weekStartDate, -7);
    } else {
        return;
    }
    dateChanged();
}
