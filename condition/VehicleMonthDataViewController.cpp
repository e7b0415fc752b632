/*
 * Shows one vehicle's figures for one month, fetched by two independent requests. setUP builds the
 * widgets once in the constructor; refreshData then checks for a vehicle and getData sends both
 * requests, each carrying the vehicle and month it was asked for. Replies that no longer match the
 * current choice are dropped. The others are stored in m_fuelAnalyze or m_summary, and
 * refreshNormalUI or refreshChartUI redraws from that stored state. An empty optional therefore
 * means placeholders or an empty chart, which is how reset and failures clear the page.
 */
#include "VehicleMonthDataViewController.h"

#include "AnimateHud.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "CircularProgressView.h"
#include "ConditionLook.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "LDProgressView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "MonthPickWidget.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "RichTextLabel.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "StatisticsViewController.h"
#include "Utility.h"
#include "VehicleRangeDataViewController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kNone = u"--"_s;
const QString kMonthFormat = u"yyyy-MM"_s;
const QString kPageFolder = u":/fourEmerSummary.bundle/"_s;
constexpr int kHeaderHeight = 174;
constexpr int kBarHeight = 44;

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

// Makes a fixed caption. Reparenting a QWidget hides it, hence the explicit show after setParent.
Label *label(QWidget *parent, const QRectF &frame, int fontOffset, const QColor &color, const QString &text,
             bool bold = false)
{
    Label *l = Fenwold::Label::labelDefaultWithFrameWithFontWithColorIsBold(frame.toRect(), fontOffset, color, bold);
    l->setParent(parent);
    l->setText(text);
    l->show();
    return l;
}

// Makes a centred figure that starts as "--" and shrinks its font to fit the width, so long
// numbers stay inside narrow cards.
Label *value(QWidget *parent, const QRectF &frame, qreal fontSize, const QColor &color)
{
    auto *l = new Label(parent);
    QFont font;
    // QFont needs a pixel size above zero, and sizes computed from the ring can round down to 0.
    font.setPixelSize(std::max(1, qRound(fontSize)));
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(Qt::AlignCenter);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setText(kNone);
    l->setGeometry(frame.toRect());
    return l;
}

QString textOrNone(const QString &text)
{
    return text.isEmpty() ? kNone : text;
}

// The request guard, the request itself and the reply check all go through this one lookup, so
// they agree on which vehicle counts.
VehiclePtr loadableVehicle()
{
    return VehicleRangeDataViewController::loadableVehicle();
}

} // namespace

// The frame must be set before setUP, which takes its widths and the scroll area's height from the
// view and does not lay out again later.
VehicleMonthDataViewController::VehicleMonthDataViewController(const QRect &frame, QObject *parent)
    : BaseViewController(parent)
{
    view()->setGeometry(frame);
    setUP();
}

QString VehicleMonthDataViewController::rankText(const QString &number)
{
    return u"<font color=gray size=12>击败全国</font><font color=red size=16>%1</font>"
           "<font color=gray size=12>%的车辆</font>"_s.arg(number);
}

QString VehicleMonthDataViewController::rateText(float rate)
{
    const float percent = rate * 100.0f;
    // Seven significant digits hide float noise and 'g' drops trailing zeros: 0.875 gives "87.5"
    // and 0.5 gives "50".
    return QString::number(double(percent), 'g', 7);
}

void VehicleMonthDataViewController::setUP()
{
    QWidget *v = view();
    const int w = v->width();
    m_statisticsMonth = Clock::instance().now();

    auto *header = new ImageView(pixmap(u"dataimgbg"_s), v);
    header->setGeometry(0, 0, w, kHeaderHeight);

    m_widget = new MonthPickWidget(QRect(0, 0, w, kBarHeight), v);
    m_widget->setBackgroundColor(Qt::transparent);
    m_widget->setPreImage(pixmap(u"icon_arrowleft"_s));
    m_widget->setNextImage(pixmap(u"icon_arrowright"_s));
    m_widget->setCurDate(Clock::instance().now());
    m_widget->setMinimumDate(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    m_widget->setMaximumDate(MonthPickWidget::currentMonthStart());
    m_widget->setTitleColor(Qt::white);
    QPointer<VehicleMonthDataViewController> self(this);
    // Installed after the initial date and limits, so setting those cannot start a request through
    // this callback. The month is stored before refreshData because getData and isCurrent read it
    // from m_statisticsMonth.
    m_widget->setBlock([self](MonthPickWidget *picker) {
        if (!self)
            return;
        self->m_statisticsMonth = picker->curDate();
        self->refreshData();
    });

    // The ring takes four fifths of the space under the month bar: g = 174 - 44 = 130, so d = 104,
    // with its top at 44 + 13 = 57.
    const qreal g = kHeaderHeight - kBarHeight;
    const qreal d = g / 5 * 4;
    auto *ring = new CircularProgressView(v);
    ring->setGeometry(QRectF((w - d) / 2, kBarHeight + (g - d) / 2, d, d).toRect());
    ring->setThicknessRatio(0.1);
    ring->setProgress(1);
    ring->setTrackColor(Fenwold::Color::colorWithHexString(u"#48A223"_s));
    ring->setProgressColor(Qt::white);
    // Side of the square inscribed in the ring's circle, about 73.5 for d = 104. Text kept inside
    // it cannot leave the circle. The figure takes two fifths of that height and the unit the
    // fifth below it.
    const qreal s = std::sqrt(d * d / 2);
    m_progressViewDataLabel = value(ring, QRectF((d - s) / 2, (d - s) / 2 + s / 5, s, 2 * s / 5), 2 * s / 5, Qt::white);
    Label *unit = value(ring, QRectF((d - s) / 2, (d - s) / 2 + 3 * s / 5, s, s / 5), s / 5, Qt::white);
    unit->setText(u"平均油耗(L)"_s);

    // The 40 is four gaps of 10: page edge to card and card to ring, on both sides. At w = 375
    // each card is 115.5 wide; the left one ends at 125.5 and the ring starts at 135.5.
    const qreal cw = (w - 40 - d) / 2;
    const qreal ch = g / 2;
    // Figure (1.5 q) and caption (q) are centred together in the card: ch = 65 gives q = 16.25, a
    // top margin of about 12.2 and the caption at about 36.6.
    const qreal q = ch / 4;
    enum class CaptionWidth { Card, Wider, Fitted };
    // The captions lie in the page, so the wider ones may reach past their card: the distance
    // caption is 22 wider; the speed caption takes its text's width, kept to the card's right edge.
    const auto total = [&](qreal x, qreal y, const QString &caption, CaptionWidth width) {
        auto *card = new QWidget(v);
        card->setGeometry(QRectF(x, y, cw, ch).toRect());
        Label *figure = value(card, QRectF(10, (ch - 1.5 * q - q) / 2, cw - 20, 1.5 * q), 16, Qt::white);
        QRectF frame(x, y + (ch - 1.5 * q - q) / 2 + 1.5 * q, cw, q);
        Label *title = label(v, frame, -2, Qt::white, caption);
        if (width == CaptionWidth::Wider) {
            frame.setWidth(cw + 22);
        } else if (width == CaptionWidth::Fitted) {
            const qreal fitted = title->sizeThatFits(QSize()).width();
            // Grows to the left from a fixed right edge: a card at x = 249.5 with cw = 115.5 and a
            // caption of 130 gives x = 235, still ending at 365.
            if (fitted > cw)
                frame = QRectF(x + cw - fitted, frame.y(), fitted, q);
        }
        title->setGeometry(frame.toRect());
        title->setTextAlignment(Qt::AlignCenter);
        title->setAdjustsFontSizeToFitWidth(true);
        return figure;
    };
    m_oilWearLabel = total(10, kBarHeight, u"本月耗油量(L)"_s, CaptionWidth::Card);
    m_costLabel = total(w - 10 - cw, kBarHeight, u"本月总油费(元)"_s, CaptionWidth::Card);
    m_mileLabel = total(10, kBarHeight + ch, u"本月行驶里程(KM)"_s, CaptionWidth::Wider);
    m_averageSpeedLabel = total(w - 10 - cw, kBarHeight + ch, u"本月平均车速(KM/H)"_s, CaptionWidth::Fitted);
    // Siblings created later stack above earlier ones, so the picker is lifted over the ring,
    // cards and captions made since.
    m_widget->raise();

    m_contentView = new ScrollView(v);
    m_contentView->setGeometry(0, kHeaderHeight, w, std::max(0, v->height() - kHeaderHeight));
    m_contentView->setBounces(false);
    const qreal cardWidth = w - 8;
    const qreal chartHeight = Fenwold::Screen::isLargeScreen() ? 230 : 200;
    const auto card = [&](qreal y, qreal height) {
        auto *c = new QWidget;
        Fenwold::View::setBackgroundColor(c, Qt::white);
        m_contentView->addContentSubview(c, QRectF(4, y, cardWidth, height));
        return c;
    };

    QWidget *chartCard = card(0, chartHeight);
    label(chartCard, QRectF(10, 10, 200, 20), 0, Fenwold::Color::gray(), u"每日里程数据(公里)"_s);
    m_moreButton = new Button(chartCard);
    m_moreButton->setGeometry(QRectF(cardWidth - 4 - 80, 0, 80, 44).toRect());
    m_moreButton->setTitle(u"更多图表 >"_s);
    m_moreButton->setTitleColor(Fenwold::Color::gray());
    QFont buttonFont;
    buttonFont.setPixelSize(14);
    m_moreButton->setTitleFont(buttonFont);
    connect(m_moreButton, &Button::clicked, this, [self] {
        if (self && self->m_naviVC)
            self->m_naviVC->pushViewController(ScreenRegistry::create(u"StatisticsViewController"_s), true);
    });
    m_chartWebview = BaseWebViewController::createWebView();
    m_chartWebview->setParent(chartCard);
    m_chartWebview->setDelegate(this);
    m_chartWebview->setAttribute(Qt::WA_TranslucentBackground);
    m_chartWebview->setGeometry(QRectF(0, 44, cardWidth, chartHeight - 44).toRect());
    m_chartWebview->show();
    QFile page(kPageFolder + u"carMonthData.html"_s);
    if (page.open(QIODevice::ReadOnly)) {
        QString html = QString::fromUtf8(page.readAll());
        // The chart's height is written into the page text before loading: 200 - 44 = 156, or 186
        // on a large screen.
        html.replace(u"#divheight#"_s, QString::number(m_chartWebview->height()));
        // The base URL lets relative references in the page resolve inside the resource folder. It
        // depends on the trailing slash of kPageFolder.
        m_chartWebview->loadHTMLString(html, QUrl(u"qrc"_s + kPageFolder));
    }

    const qreal rankTop = chartHeight + 20;
    // The height is not known until the rows are laid out, so the card starts at 0 and is resized
    // below.
    QWidget *rankCard = card(rankTop, 0);
    const QColor darkGrey(85, 85, 85);
    const auto rankRow = [&](qreal y, const QString &caption, const QString &color, QPointer<RichTextLabel> &text,
                             QPointer<LDProgressView> &bar) {
        label(rankCard, QRectF(10, y, 150, 20), -2, darkGrey, caption, true);
        text = new RichTextLabel(rankCard);
        text->setGeometry(QRectF(cardWidth - 160, y, 150, 20).toRect());
        text->setTextAlignment(Qt::AlignRight);
        // This "--" lasts only until the first refreshNormalUI, which writes a number from
        // rateText.
        text->setText(rankText(kNone));
        bar = new LDProgressView(QRect(10, qRound(y + 30), qRound(cardWidth - 20), 12), rankCard);
        bar->setFlat(true);
        bar->setBorderRadius(2);
        bar->setAnimate(false);
        bar->setType(2);
        bar->setTitle(-1);
        bar->setColor(Fenwold::Color::colorWithHexString(color));
        // Returns the bottom edge of the bar, from which the next row is placed. The first row
        // runs from 10 to 52 and the second from 62 to 104, so the card is 114 high.
        return y + 30 + 12;
    };
    qreal y = rankRow(10, u"同类车油耗排名:"_s, u"#718591"_s, m_oilRankResultLabel, m_cartypeProgressView);
    y = rankRow(y + 10, u"同排量耗油排名:"_s, u"#BA9F4E"_s, m_displacementRankResultLabel, m_dispalceProgressView);
    const qreal rankHeight = y + 10;
    m_contentView->setContentFrame(rankCard, QRectF(4, rankTop, cardWidth, rankHeight));
    rankCard->resize(qRound(cardWidth), qRound(rankHeight));

    const qreal eventTop = rankTop + rankHeight + 20;
    QWidget *eventCard = card(eventTop, 48);
    const qreal cell = cardWidth / 4;
    const QStringList captions{u"急减速"_s, u"急加速"_s, u"急刹车"_s, u"急转弯"_s};
    QList<Label *> counts;
    // Four equal cells with a separator before each one but the first.
    for (int i = 0; i < 4; ++i) {
        counts.append(value(eventCard, QRectF(i * cell, 0, cell, 24), 14, ConditionLook::orange()));
        label(eventCard, QRectF(i * cell, 24, cell, 24), -2, Qt::black, captions.at(i))
            ->setTextAlignment(Qt::AlignCenter);
        if (i > 0) {
            auto *line = new QWidget(eventCard);
            line->setGeometry(QRectF(i * cell, 4, 1, 40).toRect());
            Fenwold::View::setBackgroundColor(line, ConditionLook::lightGray());
        }
    }
    // These indexes follow the order of the captions. m_speed is the rapid acceleration count; the
    // average speed is in m_averageSpeedLabel.
    m_decelerate = counts.at(0);
    m_speed = counts.at(1);
    m_brake = counts.at(2);
    m_around = counts.at(3);
    // Has to cover the last card plus a margin: with a 200 high chart the events start at 354 and
    // the content is 422 high.
    m_contentView->setContentSize(QSizeF(w, eventTop + 48 + 20));
}

QStringList VehicleMonthDataViewController::shownValues() const
{
    QStringList out;
    for (Label *l : {m_progressViewDataLabel.data(), m_oilWearLabel.data(), m_costLabel.data(), m_mileLabel.data(),
                     m_averageSpeedLabel.data(), m_decelerate.data(), m_speed.data(), m_brake.data(),
                     m_around.data()})
        out << (l ? l->text() : QString());
    return out;
}

void VehicleMonthDataViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (m_widget)
        m_widget->refreshIfNeed();
    // Loads only once; swiping back to the page keeps what it has until a month is picked, the
    // vehicle changes or reset is called.
    if (!m_initialized)
        refreshData();
}

void VehicleMonthDataViewController::refreshData()
{
    // Without a vehicle the flag stays false, so the next appearance tries again.
    if (!loadableVehicle())
        return;
    // Set when the requests go out, not when they succeed, so appearing again while they are
    // pending does not send them twice.
    m_initialized = true;
    getData();
}

void VehicleMonthDataViewController::getData()
{
    const VehiclePtr vehicle = loadableVehicle();
    const QString id = vehicle ? vehicle->objId : QString();
    const QString month = m_statisticsMonth.toString(kMonthFormat);
    // Travels with both requests and comes back through connection->obj(), where isCurrent
    // compares it. The two protocol builders take id and month in opposite order.
    const QVariantMap asked{{u"month"_s, month}, {u"vehicleId"_s, id}};
    AnimateHud::showHUDAddedTo(view());
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::vehicleFuelAnaWithVehicleIdMonth(id, month),
                                                        FuelAnaTag, asked);
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::vehicleSummaryWithMonthVehicleId(month, id),
                                                        SummaryTag, asked);
}

// Guards against late replies. If 2024-03 was requested and the picker has since moved to 2024-02,
// the months differ and the March reply is ignored; the same goes for another vehicle or none.
bool VehicleMonthDataViewController::isCurrent(KZHttpConnection *connection) const
{
    const QVariantMap asked = connection->obj().toMap();
    const VehiclePtr vehicle = loadableVehicle();
    return vehicle && asked.value(u"vehicleId"_s).toString() == vehicle->objId
        && asked.value(u"month"_s).toString() == m_statisticsMonth.toString(kMonthFormat);
}

// Returns to the current month and blanks the page without calling refreshData. Clearing
// m_initialized makes the next viewWillAppear load. Each optional is emptied before its refresh,
// since the refresh methods draw from it.
void VehicleMonthDataViewController::reset()
{
    m_initialized = false;
    m_statisticsMonth = Clock::instance().now();
    if (m_widget)
        m_widget->reset();
    m_fuelAnalyze.reset();
    refreshNormalUI();
    m_summary.reset();
    refreshChartUI();
}

void VehicleMonthDataViewController::refreshNormalUI()
{
    const VehicleFuelAnaDetail detail = m_fuelAnalyze ? m_fuelAnalyze->detail : VehicleFuelAnaDetail();
    // The bars take the rate as a fraction while the texts take it as a percentage: 0.875 fills
    // the bar to 0.875 and reads "87.5".
    m_cartypeProgressView->setProgress(detail.defeatSameStyleRate);
    m_dispalceProgressView->setProgress(detail.defeatSameDisplRate);
    m_oilRankResultLabel->setText(rankText(rateText(detail.defeatSameStyleRate)));
    m_displacementRankResultLabel->setText(rankText(rateText(detail.defeatSameDisplRate)));
    m_progressViewDataLabel->setText(textOrNone(detail.monthFuelConsumption));
    m_costLabel->setText(textOrNone(detail.monthFuelCost));
    m_averageSpeedLabel->setText(textOrNone(detail.monthSpeed));
    m_mileLabel->setText(textOrNone(detail.monthMile));
    m_oilWearLabel->setText(textOrNone(detail.monthFuel));
    // Unlike textOrNone, only a null string becomes "--"; an empty but non-null count is shown as
    // it is.
    const auto count = [](const QString &text) { return text.isNull() ? kNone : text; };
    m_brake->setText(count(detail.brakeNum));
    m_around->setText(count(detail.turnNum));
    m_speed->setText(count(detail.rapidAccNum));
    m_decelerate->setText(count(detail.rapidDecNum));
}

void VehicleMonthDataViewController::refreshChartUI()
{
    m_contentDayMileX.clear();
    m_contentDayMileY.clear();
    if (m_summary) {
        for (const DayListDetail &item : m_summary->detail.dayList) {
            const QDate day = QDate::fromString(item.day, u"yyyy-MM-dd"_s);
            // "2024-03-07" becomes "7". An unreadable day becomes "0" instead of being skipped, so
            // both lists stay the same length and each distance keeps its day.
            m_contentDayMileX.append(QString::number(day.isValid() ? day.day() : 0));
            m_contentDayMileY.append(float(item.dayMile));
        }
    }
    // Runs without a summary too, passing empty arrays to the chart.
    refreshWebview();
}

void VehicleMonthDataViewController::refreshWebview()
{
    if (!m_chartWebview)
        return;
    QJsonArray distances;
    for (float mile : std::as_const(m_contentDayMileY))
        distances.append(double(mile));
    const QJsonArray days = QJsonArray::fromStringList(m_contentDayMileX);
    const QString distanceText = StatisticsViewController::chartArgument(distances);
    const QString dayText = StatisticsViewController::chartArgument(days);
    m_chartWebview->clearURLCache();
    // Days come first, then distances, each inside a single-quoted script string. The two-argument
    // arg fills both places in one pass, so a "%2" within the day text would not be replaced.
    m_chartWebview->evaluateJavaScript(u"createChart('%1','%2');"_s.arg(dayText, distanceText));
}

void VehicleMonthDataViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonObject &reply)
{
    if (!isCurrent(connection))
        return;
    AnimateHud::hideAllHUDsForView(view(), true);
    // The tag decides which half of the page changes; the replies may come in either order and
    // neither waits for the other.
    if (connection->tag() == FuelAnaTag) {
        m_fuelAnalyze = ModelMapper::fromJson<VehicleFuelAna>(reply);
        refreshNormalUI();
    } else if (connection->tag() == SummaryTag) {
        m_summary = ModelMapper::fromJson<VehicleSummary>(reply);
        refreshChartUI();
    }
}

void VehicleMonthDataViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (!isCurrent(connection))
        return;
    AnimateHud::hideAllHUDsForView(view(), true);
    Utility::showHttpErrorMessage(error, view());
    if (connection->tag() == FuelAnaTag) {
        // Drops the stored result so that the previous month's figures do not stay under the newly
        // chosen month. The half fed by the other request is left alone.
        m_fuelAnalyze.reset();
        refreshNormalUI();
    } else if (connection->tag() == SummaryTag) {
        m_summary.reset();
        refreshChartUI();
    }
}

// Data may arrive before the page has loaded and defined createChart, so the chart is drawn again
// here from the lists kept in the members.
void VehicleMonthDataViewController::webViewDidFinishLoad(WebView *)
{
    refreshWebview();
}
