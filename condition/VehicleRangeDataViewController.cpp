/*
 * Builds a scrollable page of driving figures for a chosen time range and fills it from two
 * requests. The day or week subclass supplies the date bar; the bar's callback leads to
 * rangeChanged(), which stores a new range and reloads a page that has loaded before. Each request
 * carries the vehicle id and range it was made for, and its reply is used only while these still
 * match the page. A reply replaces one of two optional data sets, from which its labels are
 * rewritten. setUP() has to come first, since refreshing writes to the widgets built there.
 */
#include "VehicleRangeDataViewController.h"

#include "AnimateHud.h"
#include "CircularProgressView.h"
#include "ConditionLook.h"
#include "Clock.h"
#include "DatePickWidget.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScrollView.h"
#include "Utility.h"

#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

const QString kNone = u"--"_s;

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

// Callers lay out in fractions, and the frame is rounded to whole pixels here. The font size is
// held at 1 or more because QFont takes no pixel size of zero or less.
Label *centred(QWidget *parent, const QRectF &frame, qreal fontSize, const QColor &color, const QString &text)
{
    auto *label = new Label(parent);
    QFont font;
    font.setPixelSize(std::max(1, qRound(fontSize)));
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(Qt::AlignCenter);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(text);
    label->setGeometry(frame.toRect());
    return label;
}

// Tests for null, not for empty: a null string shows as dashes, while an empty but non-null one is
// shown as it is.
QString textOrNone(const QString &text)
{
    return text.isNull() ? kNone : text;
}

} // namespace

// Folds "no vehicle" and "vehicle with a blank id" into one null result, so callers need a single
// test before they use objId.
VehiclePtr VehicleRangeDataViewController::loadableVehicle()
{
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle || Fenwold::String::isStringEmptyOrBlank(vehicle->objId))
        return nullptr;
    return vehicle;
}

VehicleRangeDataViewController::VehicleRangeDataViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// Has to be called from the subclass constructor, not the base one: makeBar(), barRange(),
// ringTitle() and costCaption() are pure virtual here, and the subclass's versions can't be
// reached while the base is being constructed.
void VehicleRangeDataViewController::setUP(const QRect &frame)
{
    QWidget *v = view();
    v->setGeometry(frame);
    const int w = frame.width();

    auto *header = new ImageView(pixmap(u"dataimgbg"_s), v);
    header->setGeometry(0, 0, w, headerHeight);
    QWidget *bar = makeBar(v);
    // barRange() reads the bar that makeBar() has just stored, so this order must stay. Keeping
    // the range now lets rangeChanged() tell a real change from a callback that repeats the same
    // range.
    const auto [begin, end] = barRange();
    m_beginTime = begin;
    m_endTime = end;

    // The ring takes four fifths of the height left under the bar. With 174 and 44, a is 130 and d
    // is 104, which leaves 13 above and below, and headerBottom comes to 44 + 13 + 104 + 13 = 174.
    const qreal a = headerHeight - barHeight;
    const qreal d = a / 5 * 4;
    m_conditionProgressView = new CircularProgressView(v);
    m_conditionProgressView->setGeometry(QRectF((w - d) / 2, barHeight + (a - d) / 2, d, d).toRect());
    m_conditionProgressView->setThicknessRatio(0.1);
    m_conditionProgressView->setProgress(1.0);
    m_conditionProgressView->setTrackColor(Fenwold::Color::colorWithHexString(u"#48A223"_s));
    m_conditionProgressView->setProgressColor(Qt::white);
    const int headerBottom = qRound(barHeight + (a - d) / 2 + d + (a - d) / 2);
    header->setGeometry(0, 0, w, headerBottom);

    // s is the side of the largest square inside a circle of diameter d, so the text stays within
    // the ring: d = 104 gives about 73.5. Three lines of s/5, 2s/5 and s/5 fill four fifths of it,
    // and y0 centres that block vertically.
    const qreal s = std::sqrt(d * d / 2);
    const qreal x0 = (d - s) / 2;
    const qreal y0 = (d - 4 * s / 5) / 2;
    centred(m_conditionProgressView, QRectF(x0, y0, s, s / 5), s / 5, Qt::white, ringTitle());
    m_progressViewDataLabel =
        centred(m_conditionProgressView, QRectF(x0, y0 + s / 5, s, 2 * s / 5), 2 * s / 5, Qt::white, kNone);
    centred(m_conditionProgressView, QRectF(x0, y0 + 3 * s / 5, s, s / 5), s / 5, Qt::white, u"公里"_s);
    bar->raise();

    m_contentView = new ScrollView(v);
    m_contentView->setGeometry(0, headerBottom, w, std::max(0, v->height() - headerBottom));
    m_contentView->setBounces(false);
    const QSize mode = Fenwold::Screen::currentModePixels();
    const bool large = Fenwold::Screen::isLargeScreen();
    // The two sizes are one screen counted in pixels and at half that scale, so either way of
    // reporting it selects the middle margin.
    const bool medium = mode == QSize(750, 1334) || mode == QSize(375, 667);
    const qreal m = large ? 25 : medium ? 15 : 10;
    const qreal p = large ? 15 : 10;
    // Three rows and four margins share the height, but a card never gets lower than the minimum.
    // A height of 400 with m = 15 gives (400 - 60) / 3, about 113; a height of 200 with m = 10
    // would give 53 and is raised to at least 64.
    const qreal ch = std::max((m_contentView->height() - 4 * m) / 3, Fenwold::Screen::isSmallScreen() ? 70.0 : 64.0);
    const qreal wc = w;
    const QColor orange = ConditionLook::orange();

    const auto card = [&](const QRectF &frame) {
        auto *c = new QWidget;
        Fenwold::View::setBackgroundColor(c, Qt::white);
        m_contentView->addContentSubview(c, frame);
        return c;
    };
    // A value over its caption; a card's caption is inset by 4 on each side, a column's is not.
    const auto figure = [&](QWidget *c, qreal x, qreal width, const QString &caption, int captionSize,
                            qreal inset = 4) {
        // Value (20), gap (p) and caption (20) are centred as one block. With ch = 70 and p = 10
        // the value starts at 10, the caption at 40, and 10 remain below.
        Label *value = centred(c, QRectF(x, (ch - 40 - p) / 2, width, 20), 14, orange, kNone);
        centred(c, QRectF(x + inset, (ch - 40 - p) / 2 + 20 + p, width - 2 * inset, 20), captionSize, Qt::black,
                caption);
        return value;
    };
    // Two cards with 10 between them: a width of 375 and m = 15 give 167.5 each. The second card
    // is placed from the right edge, which leaves that same gap of 10.
    const qreal w1 = (wc - 2 * m - 10) / 2;
    QWidget *c = card(QRectF(m, m, w1, ch));
    m_oilWearLabel = figure(c, 0, w1, u"油耗量(L)"_s, 14);
    c = card(QRectF(wc - m - w1, m, w1, ch));
    m_fuelBillsLabel = figure(c, 0, w1, costCaption(), 14);

    // Three cards with two gaps of 10, so 375 and m = 15 give about 108.3 each.
    const qreal w2 = (wc - 2 * m - 20) / 3;
    const qreal row2 = 2 * m + ch;
    c = card(QRectF(m, row2, w2, ch));
    m_averageFuelLabel = figure(c, 0, w2, u"平均耗油量(L)"_s, 12);
    c = card(QRectF(m + w2 + 10, row2, w2, ch));
    m_averageSpeedLabel = figure(c, 0, w2, u"平均车速(KM/H)"_s, 12);
    c = card(QRectF(m + 2 * (w2 + 10), row2, w2, ch));
    m_timeLabel = figure(c, 0, w2, u"行驶时间(分钟)"_s, 12);

    const qreal row3 = 3 * m + 2 * ch;
    const qreal w3 = wc - 2 * m;
    const qreal q = w3 / 4;
    c = card(QRectF(m, row3, w3, ch));
    QList<Label *> counts;
    const QStringList captions{u"急减速"_s, u"急加速"_s, u"急刹车"_s, u"急转弯"_s};
    for (int i = 0; i < 4; ++i) {
        counts.append(figure(c, i * q, q, captions.at(i), 14, 0));
        // Dividers stand on the left edge of the second to fourth columns, so four columns get
        // three lines and none at the card's border.
        if (i > 0) {
            auto *line = new QWidget(c);
            line->setGeometry(QRectF(i * q, 4, 1, ch - 8).toRect());
            Fenwold::View::setBackgroundColor(line, ConditionLook::lightGray());
        }
    }
    // These indexes follow the order of captions; reordering the captions means reordering the
    // assignments too.
    m_decelerate = counts.at(0);
    m_speed = counts.at(1);
    m_brake = counts.at(2);
    m_around = counts.at(3);
    // Equals 3 * ch + 4 * m. It matches the view's height when the cards fit and exceeds it when
    // the minimum card height applies, which is what makes the page scroll.
    m_contentView->setContentSize(QSizeF(wc, row3 + ch + m));
}

// Before the first load just the range is stored; viewWillAppear() then loads with it. An
// unchanged range sends nothing.
void VehicleRangeDataViewController::rangeChanged()
{
    const auto [begin, end] = barRange();
    if (begin == m_beginTime && end == m_endTime)
        return;
    m_beginTime = begin;
    m_endTime = end;
    if (m_initialized)
        refreshData();
}

QStringList VehicleRangeDataViewController::shownValues() const
{
    QStringList out;
    // The list has ten entries in a fixed order, even for a label that has been destroyed, which
    // yields a null string. Callers can therefore rely on the positions.
    for (Label *label : {m_progressViewDataLabel.data(), m_oilWearLabel.data(), m_fuelBillsLabel.data(),
                         m_averageFuelLabel.data(), m_averageSpeedLabel.data(), m_timeLabel.data(),
                         m_decelerate.data(), m_speed.data(), m_brake.data(), m_around.data()})
        out << (label ? label->text() : QString());
    return out;
}

void VehicleRangeDataViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Comes before the load so that a range the bar changes here is the one asked for. On a page
    // already loaded, such a change reloads through rangeChanged() instead.
    refreshBar();
    if (!m_initialized)
        refreshData();
}

void VehicleRangeDataViewController::reset()
{
    // Cleared before resetBar(): if the bar calls back with a new range, rangeChanged() then
    // stores it without sending requests. The next appearance loads again.
    m_initialized = false;
    resetBar();
    m_dayData.reset();
    refreshNormalUI();
    m_vehicleBehavior.reset();
    refreshBehaviorUI();
}

void VehicleRangeDataViewController::refreshData()
{
    if (!loadableVehicle())
        return;
    // Marks that a load has started, not that it succeeded, so a failed page isn't asked for again
    // merely by reappearing. Without a loadable vehicle the return above leaves the flag as it
    // was, and a page not yet loaded tries again at its next appearance.
    m_initialized = true;
    AnimateHud::showHUDAddedTo(view());
    getNormalData();
    getBehaviorDetail();
}

// The attached map records what was asked for; isCurrent() reads the same three keys back, so the
// keys must agree in both places.
void VehicleRangeDataViewController::send(const QJsonObject &envelope, int tag)
{
    const VehiclePtr vehicle = loadableVehicle();
    startHttpConnectionWithRequestDataWithTagWithObject(
        envelope, tag,
        QVariantMap{{u"vehicleId"_s, vehicle ? vehicle->objId : QString()},
                    {u"beginTime"_s, m_beginTime},
                    {u"endTime"_s, m_endTime}});
}

void VehicleRangeDataViewController::getNormalData()
{
    const VehiclePtr vehicle = loadableVehicle();
    // This builder takes the vehicle first, while the one in getBehaviorDetail() takes it last.
    // Without a vehicle both receive a JSON null.
    send(NetProtocolDict::getVechileDayDataStartTimeEndTime(vehicle ? QJsonValue(vehicle->objId) : QJsonValue(),
                                                            m_beginTime, m_endTime),
         NormalTag);
}

void VehicleRangeDataViewController::getBehaviorDetail()
{
    const VehiclePtr vehicle = loadableVehicle();
    send(NetProtocolDict::vehicleBehaviorWithTimeBeginEndVehicle(m_beginTime, m_endTime,
                                                                 vehicle ? QJsonValue(vehicle->objId) : QJsonValue()),
         BehaviorTag);
}

// Rejects answers to an earlier question. If the user moves on a day before the first reply
// arrives, that reply's beginTime no longer equals m_beginTime, and it changes neither the labels
// nor the progress display. With no loadable vehicle, no reply is current.
bool VehicleRangeDataViewController::isCurrent(KZHttpConnection *connection) const
{
    const QVariantMap asked = connection->obj().toMap();
    const VehiclePtr vehicle = loadableVehicle();
    return asked.value(u"beginTime"_s).toString() == m_beginTime && asked.value(u"endTime"_s).toString() == m_endTime
        && vehicle && asked.value(u"vehicleId"_s).toString() == vehicle->objId;
}

// Without data a default-built detail stands in, so each null text in it falls back to the dashes.
void VehicleRangeDataViewController::refreshNormalUI()
{
    const vehicleFuelAna4dayDetail detail = m_dayData ? m_dayData->detail : vehicleFuelAna4dayDetail();
    m_progressViewDataLabel->setText(textOrNone(detail.totalMileAge));
    m_oilWearLabel->setText(textOrNone(detail.totalFuelAge));
    m_fuelBillsLabel->setText(textOrNone(detail.fuelCost));
    m_averageFuelLabel->setText(textOrNone(detail.averageFuel));
    m_averageSpeedLabel->setText(textOrNone(detail.averageSpeed));
    m_timeLabel->setText(textOrNone(detail.duration));
}

// The counts are numbers, so the dashes set by setUP() disappear at the first call, even when
// there is no data and the values come from a default-built detail.
void VehicleRangeDataViewController::refreshBehaviorUI()
{
    const VehicleBehaviorDetail detail = m_vehicleBehavior ? m_vehicleBehavior->detail : VehicleBehaviorDetail();
    m_decelerate->setText(QString::number(detail.hDecelerateTimes));
    m_speed->setText(QString::number(detail.hAccelerateTimes));
    m_brake->setText(QString::number(detail.hBrakeTimes));
    m_around->setText(QString::number(detail.hSwerveTimes));
}

void VehicleRangeDataViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonObject &reply)
{
    if (!isCurrent(connection))
        return;
    // The first of the two current replies takes the progress display down; the other fills its
    // own labels whenever it arrives.
    AnimateHud::hideAllHUDsForView(view(), true);
    if (connection->tag() == NormalTag) {
        m_dayData = ModelMapper::fromJson<vehicleFuelAna4day>(reply);
        refreshNormalUI();
    } else if (connection->tag() == BehaviorTag) {
        m_vehicleBehavior = ModelMapper::fromJson<VehicleBehaviorData>(reply);
        refreshBehaviorUI();
    }
}

void VehicleRangeDataViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (!isCurrent(connection))
        return;
    AnimateHud::hideAllHUDsForView(view(), true);
    Utility::showHttpErrorMessage(error, view());
    // Only the half that failed is cleared; figures already loaded by the other request stay on
    // screen.
    if (connection->tag() == NormalTag) {
        m_dayData.reset();
        refreshNormalUI();
    } else if (connection->tag() == BehaviorTag) {
        m_vehicleBehavior.reset();
        refreshBehaviorUI();
    }
}

// ---------------------------------------------------------------------------------------------

VehicleDayDataViewController::VehicleDayDataViewController(const QRect &frame, QObject *parent)
    : VehicleRangeDataViewController(parent)
{
    // By now the base is constructed and this class's overrides are in force, as setUP() needs.
    setUP(frame);
}

QWidget *VehicleDayDataViewController::makeBar(QWidget *parent)
{
    m_bar = new DatePickWidget(QRect(0, 0, parent->width(), barHeight), 1, parent);
    m_bar->setPreImage(pixmap(u"icon_arrowleft"_s));
    m_bar->setNextImage(pixmap(u"icon_arrowright"_s));
    m_bar->setBackgroundColor(Qt::transparent);
    m_bar->setTitleColor(Qt::white);
    // The block may be called after this controller is gone, so it holds a guarded pointer, which
    // becomes null when the controller is destroyed, rather than a bare this.
    QPointer<VehicleDayDataViewController> self(this);
    m_bar->setBlock([self](DatePickWidget *) {
        if (self)
            self->rangeChanged();
    });
    return m_bar;
}

QPair<QString, QString> VehicleDayDataViewController::barRange() const
{
    const DateData &data = m_bar->dateData();
    // Seconds are added so that the final minute is included whole: times of 08:00 and 17:30 give
    // a range from 08:00:00 to 17:30:59 on the same date.
    return {u"%1 %2:00"_s.arg(data.date, data.startTime), u"%1 %2:59"_s.arg(data.date, data.endTime)};
}

void VehicleDayDataViewController::refreshBar()
{
    m_bar->refreshData();
}

void VehicleDayDataViewController::resetBar()
{
    m_bar->reset();
}

VehicleWeekDataViewController::VehicleWeekDataViewController(const QRect &frame, QObject *parent)
    : VehicleRangeDataViewController(parent)
{
    setUP(frame);
}

QWidget *VehicleWeekDataViewController::makeBar(QWidget *parent)
{
    m_bar = new WeekPickWidget(QRect(0, 0, parent->width(), barHeight), parent);
    m_bar->setMinimumDate(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    m_bar->setPreImage(pixmap(u"icon_arrowleft"_s));
    m_bar->setNextImage(pixmap(u"icon_arrowright"_s));
    m_bar->setBackgroundColor(Qt::transparent);
    m_bar->setTitleColor(Qt::white);
    // Guarded as in the day page: the callback does nothing once the controller has been
    // destroyed.
    QPointer<VehicleWeekDataViewController> self(this);
    m_bar->setBlock([self](WeekPickWidget *) {
        if (self)
            self->rangeChanged();
    });
    return m_bar;
}

QPair<QString, QString> VehicleWeekDataViewController::barRange() const
{
    // Runs from the first second of the start date to the last second of the end date, so both
    // border days count in full.
    return {u"%1 00:00:00"_s.arg(m_bar->weekStartDate().toString(u"yyyy-MM-dd"_s)),
            u"%1 23:59:59"_s.arg(m_bar->weekEndDate().toString(u"yyyy-MM-dd"_s))};
}

void VehicleWeekDataViewController::refreshBar()
{
    m_bar->refreshIfNeed();
}

void VehicleWeekDataViewController::resetBar()
{
    m_bar->reset();
}
