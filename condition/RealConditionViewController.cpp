/*
 * Shows one vehicle's live readings as turning hands and text labels, refreshed by a repeating
 * timer. Each timer tick runs getDynamicInfo, whose reply handler parses the readings and passes
 * them to setInstrumentHand, which turns the hands through addAnimation and fills the labels. The
 * vehicle id in m_objId travels with each request, so that both reply handlers can drop answers
 * for another vehicle. The m_degree fields hold the last angles relative to rest, and the next
 * turn starts from them. viewDidLoad has to run before readings arrive, because the labels it
 * creates are used without a null check.
 */
#include "RealConditionViewController.h"

#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Utility.h"

#include <QGraphicsDropShadowEffect>
#include <QtMath>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(RealConditionViewController)

namespace {

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

QColor green()
{
    return Fenwold::Color::colorWithHexString(u"#35d435"_s);
}

ImageView *image(QWidget *parent, const QString &name, const QRectF &frame)
{
    auto *view = new ImageView(pixmap(name), parent);
    // Widget geometry is in whole pixels, so fractional frames are rounded here.
    view->setGeometry(frame.toRect());
    return view;
}

Label *captionLabel(QWidget *parent, const QRectF &frame, const QString &text, int size)
{
    auto *label = new Label(parent);
    QFont font;
    font.setPixelSize(size);
    font.setBold(true);
    label->setFont(font);
    label->setTextColor(green());
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(text);
    label->setGeometry(frame.toRect());
    return label;
}

// Bold white text glowing green.
Label *glowLabel(QWidget *parent, const QRectF &frame)
{
    // The dashes stand until the first reading replaces them.
    Label *label = captionLabel(parent, frame, u"--"_s, 14);
    label->setTextColor(Qt::white);
    auto *glow = new QGraphicsDropShadowEffect(label);
    glow->setColor(green());
    // With no offset the blurred shadow spreads evenly around the text, which makes it a halo.
    glow->setOffset(0, 0);
    glow->setBlurRadius(4);
    label->setGraphicsEffect(glow);
    return label;
}

// The reading a text starts with: readings may come with their unit ("12.6V").
float number(const QString &text)
{
    return float(Fenwold::String::doubleValue(text));
}

} // namespace

RealConditionViewController::RealConditionViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// Maps 0 to 240 onto a half turn of 180 degrees and holds the hand at the nearer end outside that
// range. A speed of 60 gives 60 * 180 / 240 = 45.
double RealConditionViewController::speedDegree(float v)
{
    if (v < 0)
        return 0;
    if (v > 240)
        return 180;
    return v * 180.0 / 240;
}

// The input is in thousands of revolutions, so 3 gives 3 * 1000 * 250 / 10000 = 75 degrees. Values
// outside 0 to 10 stop at the ends of the 250 degree sweep.
double RealConditionViewController::rpmDegree(float r)
{
    if (r < 0)
        return 0;
    if (r > 10)
        return 250;
    return double(r) * 1000 * 250 / 10000;
}

// Unlike the other hands, this one rests at the top of its scale, so its relative angles run from
// -120 at 11 V up to 0 at 15 V. For 13 V the result is 2 * 30 - 120 = -60, which with the rest
// angle of 60 draws the hand upright.
double RealConditionViewController::voltageDegree(float u)
{
    if (u < 11)
        return -120;
    if (u > 15)
        return 0;
    return (double(u) - 11) * 30 - 120;
}

// Spreads the 150 degrees between -40 and 110 over a 120 degree sweep. A reading of 35 gives 75 *
// 120 / 150 = 60, which cancels the rest angle of -60 and draws the hand upright.
double RealConditionViewController::temperatureDegree(float t)
{
    if (t < -40)
        return 0;
    if (t > 110)
        return 120;
    return (double(t) + 40) * 120 / 150;
}

// The drawn angle for a relative angle of 0. Each value is half the hand's sweep, so the scale
// lies evenly about the upright position: the speed hand moves between -90 and 90, the rpm hand
// between -125 and 125.
double RealConditionViewController::restDegree(Hand hand)
{
    switch (hand) {
    case Hand::Speed:
        return -90;
    case Hand::Rpm:
        return -125;
    case Hand::Voltage:
        return 60;
    case Hand::Temperature:
        return -60;
    }
    return 0;
}

ImageView *RealConditionViewController::handView(Hand hand) const
{
    switch (hand) {
    case Hand::Speed:
        return m_handL;
    case Hand::Rpm:
        return m_handM;
    case Hand::Voltage:
        return m_handV;
    case Hand::Temperature:
        return m_handT;
    }
    return nullptr;
}

// The view keeps its rotation in radians. The result includes the rest angle, so it is not
// directly comparable with what speedDegree and its siblings return.
double RealConditionViewController::handAngle(Hand hand) const
{
    const ImageView *view = handView(hand);
    return view ? qRadiansToDegrees(view->rotation()) : 0;
}

QStringList RealConditionViewController::headTexts() const
{
    return {m_labelMileage->text(), m_labelAverageFuel->text(), m_labelFuelConsumption->text()};
}

void RealConditionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"仪表盘"_s);
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, Fenwold::Color::colorWithHexString(u"#202020"_s));
    const VehiclePtr vehicle = currentVehicle();
    // With no current vehicle the id is an empty string, and requests are still made with it.
    m_objId = vehicle ? vehicle->objId : QString();

    const qreal w = v->width();
    const bool small = Fenwold::Screen::isSmallScreen();
    const qreal headHeight = small ? 86 : 115;
    // The body keeps a 320 to 200 proportion except on small screens, where all three heights are
    // fixed.
    const qreal bodyHeight = small ? 200 : w * 200 / 320;
    const qreal footerHeight = small ? 130 : 169;

    // Head: three text readings.
    ImageView *head = image(v, u"rc_head_bg"_s, QRectF(0, 0, w, headHeight));
    ImageView *headTable = image(head, u"rc_head_table_bg"_s, QRectF(4, (headHeight - 63) / 2, w - 8, 63));
    const qreal column = w / 3;
    const QStringList headTitles{u"行驶里程"_s, u"平均油耗"_s, u"耗油量"_s};
    QList<Label *> headValues;
    for (int i = 0; i < 3; ++i) {
        captionLabel(headTable, QRectF(column * i, 8, column, 20), headTitles.at(i), 16);
        headValues.append(glowLabel(headTable, QRectF(column * i, 35, column, 20)));
    }
    m_labelMileage = headValues.at(0);
    m_labelAverageFuel = headValues.at(1);
    m_labelFuelConsumption = headValues.at(2);

    // Body: the speedometer.
    ImageView *body = image(v, u"rc_body_bg"_s, QRectF(0, headHeight, w, bodyHeight));
    const QPixmap dialImage = pixmap(u"instrument"_s);
    const QSizeF dialSize = dialImage.isNull() ? QSizeF(320, 160) : ImageView::imageSize(dialImage);
    const qreal d = w * dialSize.height() / dialSize.width();
    ImageView *dial = image(body, u"instrument"_s, QRectF(0, bodyHeight - d - 4, w, d));
    // The frame's centre is at d - 53 + 42 = d - 11, the same point as the centre of the ball
    // below, d - 22 + 11. Move one and the other has to follow.
    m_handL = image(dial, u"instrument_hand_l"_s, QRectF((w - 25) / 2, d - 53, 25, 84));
    m_handL->setAnchorPoint(0.5, 1);
    m_handL->setRotation(qDegreesToRadians(restDegree(Hand::Speed)));
    // Created after the hand, so it is stacked above it and covers the pivot.
    image(dial, u"instrument_ball"_s, QRectF((w - 22) / 2, d - 22, 22, 22));

    // Footer: three small dials.
    ImageView *footer = image(v, u"rc_footer_bg"_s, QRectF(0, headHeight + bodyHeight, w, footerHeight));
    ImageView *table = image(footer, u"rc_footer_table_bg"_s, QRectF(9, (footerHeight - 110) / 2, w - 18, 110));
    const qreal fc = (w - 18) / 3;
    ImageView *voltage = image(table, u"instrument_v"_s, QRectF((fc - 78) / 2, 20, 78, 45));
    m_handV = image(voltage, u"instrument_hand_s"_s, QRectF(35, 29, 4, 32));
    m_handV->setAnchorPoint(0.5, 1);
    m_handV->setRotation(qDegreesToRadians(restDegree(Hand::Voltage)));
    ImageView *rpm = image(table, u"instrument_rpm"_s, QRectF(fc + (fc - 72) / 2, 10, 72, 56));
    m_handM = image(rpm, u"instrument_hand_m"_s, QRectF(31.5, 21, 11, 27));
    // The pivot is at 0.8 of the height, 21.6 of 27 from the top, so a short tail of the hand
    // reaches past it.
    m_handM->setAnchorPoint(0.5, 0.8);
    m_handM->setRotation(qDegreesToRadians(restDegree(Hand::Rpm)));
    ImageView *temperature = image(table, u"instrument_t"_s, QRectF(2 * fc + (fc - 78) / 2, 20, 78, 45));
    m_handT = image(temperature, u"instrument_hand_s"_s, QRectF(35, 29, 4, 32));
    m_handT->setAnchorPoint(0.5, 1);
    m_handT->setRotation(qDegreesToRadians(restDegree(Hand::Temperature)));
    const QStringList footerTitles{u"电瓶电压"_s, u"发动机转速"_s, u"冷却液温度"_s};
    QList<Label *> footerValues;
    for (int i = 0; i < 3; ++i) {
        captionLabel(table, QRectF(fc * i, 68, fc, 20), footerTitles.at(i), 12);
        footerValues.append(glowLabel(table, QRectF(fc * i, 85, fc, 20)));
    }
    m_labelVoltage = footerValues.at(0);
    m_labelRpm = footerValues.at(1);
    m_labelTemperature = footerValues.at(2);

    // The button stays disabled until a reply brings details for the shown vehicle.
    m_rightBtn = setRightBarButtonItemWithTitleImageTargetAction(u"详细参数"_s, QString(), this,
                                                                 [this] { conditionDetail(); });
    if (m_rightBtn)
        m_rightBtn->setEnabled(false);
}

void RealConditionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    startPolling();
}

void RealConditionViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    stopPolling();
}

bool RealConditionViewController::isPolling() const
{
    return m_timer && m_timer->isActive();
}

// Any earlier timer is dropped first, so repeated calls never leave two running. The direct
// request at the end is needed because the timer's first timeout comes only after a full interval.
void RealConditionViewController::startPolling()
{
    stopPolling();
    m_timer = new ClockTimer(this);
    m_timer->setInterval(pollMs);
    connect(m_timer, &ClockTimer::timeout, this, &RealConditionViewController::getDynamicInfo);
    m_timer->start();
    getDynamicInfo();
}

void RealConditionViewController::stopPolling()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deferred deletion keeps the timer object valid if this is reached from inside its own
    // timeout signal.
    m_timer->deleteLater();
    m_timer = nullptr;
}

// The id has to change before polling restarts, since the first request goes out at once and
// carries it. Restarting also revives polling that a failure had stopped.
void RealConditionViewController::onVehicleChoiced(const Notification &notification)
{
    const VehiclePtr vehicle = notification.object.value<VehiclePtr>();
    m_objId = vehicle ? vehicle->objId : QString();
    if (m_rightBtn)
        m_rightBtn->setEnabled(false);
    startPolling();
}

// The id is passed twice: once inside the request, and once as the connection's object, which the
// reply handlers compare with m_objId.
void RealConditionViewController::getDynamicInfo()
{
    startHttpConnectionWithRequestDataWithObject(NetProtocolDict::getVechileDynamicInfo(m_objId), m_objId);
}

void RealConditionViewController::conditionDetail()
{
    pushScreen(ScreenRegistry::create(u"ConditionDetailViewController"_s, {{u"vehicleId"_s, m_objId}}));
}

// Both angles are relative to rest, and initDegree turns them into drawn ones. Going from speed 60
// to 120 means 45 to 90 relative, so the hand is set to -45 and then turned to 0.
void RealConditionViewController::addAnimation(ImageView *hand, double lastDegree, double nowDegree,
                                               double initDegree)
{
    if (!hand)
        return;
    hand->setRotation(qDegreesToRadians(lastDegree + initDegree));
    hand->rotate(qDegreesToRadians(nowDegree + initDegree), handMs, QEasingCurve::InOutQuad);
}

// Each new angle is stored only after its animation was started, because the stored one is where
// that animation begins.
void RealConditionViewController::setInstrumentHand(float speed, float voltage, float rpm, float temperature,
                                                    const QString &mileage, const QString &averageFuel,
                                                    const QString &fuleConsumption)
{
    const double speedNow = speedDegree(speed);
    addAnimation(m_handL, m_degreeSpeed, speedNow, restDegree(Hand::Speed));
    m_degreeSpeed = speedNow;
    const double rpmNow = rpmDegree(rpm);
    addAnimation(m_handM, m_degreeRpm, rpmNow, restDegree(Hand::Rpm));
    m_degreeRpm = rpmNow;
    const double voltageNow = voltageDegree(voltage);
    addAnimation(m_handV, m_degreeVoltage, voltageNow, restDegree(Hand::Voltage));
    m_degreeVoltage = voltageNow;
    const double temperatureNow = temperatureDegree(temperature);
    addAnimation(m_handT, m_degreeTemperature, temperatureNow, restDegree(Hand::Temperature));
    m_degreeTemperature = temperatureNow;

    // Zero counts as no reading and shows dashes, while the hand goes to the 11 V end of its
    // scale.
    m_labelVoltage->setText(voltage == 0 ? u"--"_s : QString::asprintf("%.1fV", double(voltage)));
    // Clamped to the same limits as the hand, so 2.5 shows "2500rpm" and -1 shows "0rpm".
    m_labelRpm->setText(QString::asprintf("%.frpm", double(std::clamp(rpm, 0.0f, 10.0f)) * 1000));
    m_labelTemperature->setText(temperature == -100 ? u"--"_s : QString::asprintf("%.1f℃", double(temperature)));
    m_labelMileage->setText(mileage);
    m_labelAverageFuel->setText(averageFuel);
    m_labelFuelConsumption->setText(fuleConsumption);
}

void RealConditionViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                   const QJsonObject &reply)
{
    // A poll sent for the vehicle shown before a change is not this vehicle's reading.
    if (connection->obj().toString() != m_objId)
        return;
    m_info = ModelMapper::fromJson<VehicleDynamicInfo>(reply);
    // A reply without details leaves the hands, labels and button as they were.
    if (!m_info->detail)
        return;
    const Detail &detail = *m_info->detail;
    if (m_rightBtn)
        m_rightBtn->setEnabled(true);
    // Zero is a real temperature, so a missing one is passed as -100, which setInstrumentHand
    // shows as dashes.
    const float temperature = detail.coolLiquidTemp == u"--"_s ? -100 : number(detail.coolLiquidTemp);
    // The names cross over here: detail.fuleConsumption fills the average, and
    // detail.totalFuelConsumption fills the parameter called fuleConsumption.
    setInstrumentHand(number(detail.speed), number(detail.storageBatteryVoltage), number(detail.rotateSpeed),
                      temperature, detail.distanceTotal, detail.fuleConsumption, detail.totalFuelConsumption);
}

// Only a ResultNotZero error for the shown vehicle ends polling and clears the dashboard. After
// other errors the last readings stay and the timer tries again.
void RealConditionViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->obj().toString() != m_objId || error.code() != KZNetError::ResultNotZero)
        return;
    Utility::showHttpErrorMessage(error);
    stopPolling();
    // These arguments put the hands at the low ends of their scales and give dashes everywhere
    // except the rpm label, which reads "0rpm".
    setInstrumentHand(0, 0, -1, -100, u"--"_s, u"--"_s, u"--"_s);
}
