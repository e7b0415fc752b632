/*
 * Shows a vehicle's fuel and driving figures for one month, with a month bar, a share button and a
 * way to the chart screen. viewDidLoad builds the panels with placeholders and sends the first
 * request; a change in the month bar updates m_statisticsMonth and sends another. Each request
 * carries its month, and a reply for a month no longer shown is dropped. Accepted replies go to
 * showFigures, which fills the labels through two tables and keeps the parsed reply in
 * m_fuelAnalyze for the share text.
 */
#include "NewStaticsInfoViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "FenwoldViewController.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "LDProgressView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "MonthPickWidgetForOil.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TaggedViews.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(NewStaticsInfoViewController)

namespace {
const QString kMonthFormat = u"yyyy-MM"_s;
const QString kLineColor = u"#B6B6B6"_s;
const QColor kDarkGray(85, 85, 85);

// Ties a label's view tag to the figure it shows through a pointer to member, so that filling and
// clearing can loop over one table.
struct TaggedField
{
    int tag;
    const char *key;
    QString VehicleFuelAnaDetail::*member;
};
// The tags must match those given out in buildPanel1 (1000 + i) and buildPanel2 (2000, 2002, 3000
// + i); a tag without a label is skipped silently. The label 2002 starts with a fixed sentence,
// which is replaced as a whole.
const TaggedField kTagged[] = {
    {1000, "monthFuelConsumption", &VehicleFuelAnaDetail::monthFuelConsumption},
    {1001, "comprehensiveFuelConsumption", &VehicleFuelAnaDetail::comprehensiveFuelConsumption},
    {1002, "sameVehicleFuelConsumption", &VehicleFuelAnaDetail::sameVehicleFuelConsumption},
    {2000, "monthFuelCost", &VehicleFuelAnaDetail::monthFuelCost},
    {2002, "fuelPrice", &VehicleFuelAnaDetail::fuelPrice},
    {3000, "monthSpeed", &VehicleFuelAnaDetail::monthSpeed},
    {3001, "monthMile", &VehicleFuelAnaDetail::monthMile},
    {3002, "monthFuel", &VehicleFuelAnaDetail::monthFuel},
};
// One cell of the bottom strip. The name is the key of its value label in m_counters, while key is
// the field looked up in the reply's "detail" object.
struct Counter
{
    const char *name;
    const char *key;
    QString VehicleFuelAnaDetail::*member;
    const char *icon;
    const char *caption;
};
const Counter kCounters[] = {
    {"speed", "rapidAccNum", &VehicleFuelAnaDetail::rapidAccNum, "bsk_mycar_icon_speed_up", "急加速:"},
    {"decelerate", "rapidDecNum", &VehicleFuelAnaDetail::rapidDecNum, "bsk_mycar_icon_decelerate", "急减速:"},
    {"brake", "brakeNum", &VehicleFuelAnaDetail::brakeNum, "bsk_mycar_icon_brake", "急刹车:"},
    {"around", "turnNum", &VehicleFuelAnaDetail::turnNum, "bsk_mycar_icon_turn_around", "急转弯:"},
};

QWidget *line(QWidget *parent, const QRectF &frame)
{
    auto *view = new QWidget(parent);
    Fenwold::View::setBackgroundColor(view, Fenwold::Color::colorWithHexString(kLineColor));
    // Callers pass a thickness of 0.7, which rounds to 1; the lower bound keeps even thinner lines
    // visible.
    view->setGeometry(qRound(frame.x()), qRound(frame.y()), std::max(1, qRound(frame.width())),
                      std::max(1, qRound(frame.height())));
    return view;
}

// A label with a clear background and centred text.
Label *plainLabel(QWidget *parent, const QRect &frame, int pointSize, const QColor &color, const QString &text)
{
    auto *label = new Label(text, parent);
    label->setGeometry(frame);
    // The base size is subtracted here, so callers give a full size, whereas boldLabel takes the
    // offset itself.
    label->setFont(Fenwold::Label::defaultFont(pointSize - Fenwold::Label::baseFontSize, false));
    label->setTextColor(color);
    label->setTextAlignment(Qt::AlignCenter);
    return label;
}

Label *boldLabel(QWidget *parent, const QRect &frame, int fontOffset, const QVariant &color, const QString &text,
                 int tag = 0)
{
    Label *label = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(frame, fontOffset, color);
    label->setParent(parent);
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(text);
    // A tag of 0 means that the label is left untagged.
    if (tag)
        Fenwold::View::setTag(label, tag);
    return label;
}

QWidget *whitePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    Fenwold::View::setBackgroundColor(panel, Qt::white);
    return panel;
}

QString monthOf(const QDateTime &date)
{
    return date.toString(kMonthFormat);
}
} // namespace

NewStaticsInfoViewController::NewStaticsInfoViewController(QObject *parent) : BaseViewController(parent) {}

int NewStaticsInfoViewController::gap()
{
    return Fenwold::Screen::isSmallScreen() ? 0 : 10;
}

int NewStaticsInfoViewController::padding()
{
    return Fenwold::Screen::isSmallScreen() ? 6 : 10;
}

void NewStaticsInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"数据"_s);
    setRightBarButtonItemWithTitleImageTargetAction(u"图表"_s, QString(), this, [this] { gotoChart(); });
    QWidget *root = view();
    Fenwold::View::setBackgroundColor(root, Fenwold::Color::colorWithHexString(u"E6E6E6"_s));
    const int W = root->width();
    const int g = gap();

    Label *header1 = boldLabel(root, QRect(10, g, W - 20, 40), 4, kDarkGray, u"本月行车概况(单位:L/100KM)"_s);
    // bottom() is one less than y + height, hence the + 1. With a gap and padding of 10 the first
    // header covers 10 to 49, this panel starts at 60 and, being 154 high, puts the second header
    // at 224.
    QWidget *panel1 = buildPanel1(root, header1->geometry().bottom() + 1 + g);
    Label *header2 = boldLabel(root, QRect(10, panel1->geometry().bottom() + 1 + g, W - 20, 40), 4, kDarkGray,
                               u"月度统计分析"_s);
    buildPanel2(root, header2->geometry().bottom() + 1 + g);

    const QDateTime now = Clock::instance().now();
    m_statisticsMonth = now;
    const VehiclePtr vehicle = currentVehicle();
    // Without a current vehicle the id is empty. It is read once here and reused for the later
    // months.
    m_vehicleId = vehicle ? vehicle->objId : QString();

    // The bar keeps its own height; it sits on the bottom edge of the visible area.
    const int y = visibleHeight() - MonthPickWidgetForOil::kHeight;
    m_monthBar = new MonthPickWidgetForOil(QRect(0, y, W, 44), root);
    // These setters run dateChanged, but the block is not set yet, so they start no request; the
    // first one is the getData() at the end.
    m_monthBar->setCurDate(now);
    m_monthBar->setMinimumDate(QDateTime::fromString(u"2010-01"_s, kMonthFormat));
    // Formatting and parsing turns 2024-05-17 09:30 into 2024-05-01 00:00. The arrows step to
    // month starts, so with the plain current time as maximum a step from April to May would still
    // count as below it and leave the next arrow enabled.
    m_monthBar->setMaximumDate(QDateTime::fromString(monthOf(now), kMonthFormat));
    QPointer<NewStaticsInfoViewController> self(this);
    m_monthBar->setBlock([self](MonthPickWidgetForOil *bar) {
        // The block belongs to the bar and may be called after this controller is gone.
        if (!self)
            return;
        self->m_statisticsMonth = bar->curDate();
        self->getData();
    });
    m_monthBar->show();

    auto *share = new Button(root);
    share->setObjectName(u"shareButton"_s);
    Fenwold::View::setTag(share, kShareTag);
    share->setTag(kShareTag);
    share->setGeometry(W - 90, y + 4, 80, 40);
    share->setTitle(u"分享"_s);
    share->setFont(Fenwold::Label::defaultFont(0, false));
    share->setTitleColor(kDarkGray);
    share->setContentHorizontalAlignment(Qt::AlignLeft);
    share->setImage(Fenwold::Image::pixmapNamed(u"bsk__condition_share"_s));
    Fenwold::Button::setImageDirectionWithSpan(share, 1, 12);
    connect(share, &Button::clicked, this, &NewStaticsInfoViewController::shareFuelAnalyze);
    share->show();
    // The month bar spans the full width beneath the button, so the button must lie on top to
    // receive its clicks.
    share->raise();

    getData();
}

// Each row starts one padding p below the previous one, so the offsets grow by p plus the heights
// so far. The last bar ends at 6p + 84, which makes the panel 7p + 84 high: 154 for a padding of
// 10 and 126 for 6.
QWidget *NewStaticsInfoViewController::buildPanel1(QWidget *root, int y)
{
    const int p = padding();
    const int P = root->width() - 20;
    const int c = P / 3;
    QWidget *panel = whitePanel(root);
    panel->setObjectName(u"panel1"_s);
    const QStringList captions = {u"本车平均油耗"_s, u"官方油耗"_s, u"同类车平均油耗"_s};
    for (int i = 0; i < 3; ++i) {
        // The value labels get tags 1000 to 1002 and are filled from replies; the captions get
        // 1003 to 1005, which kTagged does not list, so they keep their text.
        boldLabel(panel, QRect(c * i, p, c, 16), 2, i == 0 ? u"#E52710"_s : u"#4799D8"_s, u"--"_s, 1000 + i);
        Fenwold::View::setTag(plainLabel(panel, QRect(c * i, 2 * p + 16, c, 12), 12, Qt::black, captions.at(i)),
                              1003 + i);
    }
    line(panel, QRectF(c, 0, 0.7, 3 * p + 28));
    line(panel, QRectF(2 * c, 0, 0.7, 3 * p + 28));
    line(panel, QRectF(0, 3 * p + 28, P, 0.7));
    Label *ranking = boldLabel(panel, QRect(5, 4 * p + 28, 240, 12), -2, kDarkGray, u"同类车油耗排名:"_s);
    ranking->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto makeBar = [&](const QRect &frame, int title, const QString &color, bool animate) {
        auto *bar = new LDProgressView(frame, panel);
        bar->setFlat(true);
        bar->setBorderRadius(2);
        if (!animate)
            bar->setAnimate(false);
        bar->setType(2);
        bar->setTitle(title);
        bar->setColor(Fenwold::Color::colorWithHexString(color));
        return bar;
    };
    m_cartypeProgressView = makeBar(QRect(5, 5 * p + 40, P - 10, 22), 0, u"#718591"_s, true);
    m_dispalceProgressView = makeBar(QRect(5, 6 * p + 62, P - 10, 22), 1, u"#BA9F4E"_s, false);
    // Must be set before returning, because viewDidLoad places the second header from this
    // geometry.
    panel->setGeometry(10, y, P, 7 * p + 84);
    return panel;
}

// Stacks the month's cost, three columns and the counter strip. The column lines start at 4p + 38
// and are just as long, so they end at 8p + 76, where the strip begins; its 32 pixels give the
// panel height of 8p + 108.
QWidget *NewStaticsInfoViewController::buildPanel2(QWidget *root, int y)
{
    const int p = padding();
    const int P = root->width() - 20;
    const int c = P / 3;
    QWidget *panel = whitePanel(root);
    panel->setObjectName(u"panel2"_s);
    boldLabel(panel, QRect(0, p, P, 16), 2, u"#E52710"_s, u"--"_s, 2000);
    Fenwold::View::setTag(plainLabel(panel, QRect(0, 2 * p + 16, P, 12), 12, Qt::black, u"本月总油费(元)"_s), 2001);
    Fenwold::View::setTag(
        plainLabel(panel, QRect(0, 3 * p + 28, P, 10), 10, Qt::black, u"供参考,北京市当前油价:8.32元/升"_s), 2002);
    line(panel, QRectF(0, 4 * p + 38, P, 0.7));
    const QStringList captions = {u"本月平均车速"_s, u"本月行驶里程"_s, u"本月耗油量"_s};
    const QStringList units = {u"(KM/H)"_s, u"(KM)"_s, u"(L)"_s};
    for (int i = 0; i < 3; ++i) {
        boldLabel(panel, QRect(c * i, 5 * p + 38, c, 16), 2, u"#4799D8"_s, u"--"_s, 3000 + i);
        Label *caption = plainLabel(panel, QRect(c * i, 6 * p + 54, c, 12), 12, Qt::black, captions.at(i));
        if (i == 0)
            caption->setNumberOfLines(0);
        Fenwold::View::setTag(caption, 3003 + i);
        Fenwold::View::setTag(plainLabel(panel, QRect(c * i, 7 * p + 66, c, 10), 10, kDarkGray, units.at(i)), 3006 + i);
    }
    line(panel, QRectF(c, 4 * p + 38, 0.7, 4 * p + 38));
    line(panel, QRectF(2 * c, 4 * p + 38, 0.7, 4 * p + 38));

    auto *strip = new QWidget(panel);
    strip->setGeometry(0, 8 * p + 76, P, 32);
    // Kept as a real number so that rounding errors do not add up: a width of 355 gives 88.75, and
    // the cells start at 0, 89, 178 and 266.
    const qreal quarter = P / 4.0;
    for (int k = 0; k < 4; ++k) {
        const Counter &counter = kCounters[k];
        auto *cell = new QWidget(strip);
        cell->setGeometry(qRound(k * quarter), 0, qRound(quarter), 32);
        auto *icon = new ImageView(QPixmap::fromImage(Fenwold::Image::kzImageNamed(QString::fromLatin1(counter.icon))), cell);
        icon->setGeometry(2, 10, 16, 16);
        Label *caption = boldLabel(cell, QRect(20, 10, 16, 16), -2, QColor(Qt::black), QString::fromUtf8(counter.caption));
        caption->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The caption starts 16 wide and must be fitted to its text before its right edge is read,
        // since the value takes the rest of the cell.
        Fenwold::Label::frameFitToTextWidth(caption);
        const int x = caption->geometry().right() + 1 + 2;
        Label *value = boldLabel(cell, QRect(x, 10, std::max(0, cell->width() - x), 16), -2, QColor(Qt::black), u"--"_s);
        value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setAdjustsFontSizeToFitWidth(true);
        m_counters.insert(QString::fromLatin1(counter.name), value);
    }
    line(strip, QRectF(0, 0, P, 0.7));
    for (int k = 1; k < 4; ++k)
        line(strip, QRectF(k * quarter, 0, 0.7, 32));
    line(strip, QRectF(0, 31, P, 0.7));
    panel->setGeometry(10, y, P, 8 * p + 108);
    return panel;
}

void NewStaticsInfoViewController::getData()
{
    // The month goes into the request and also travels with the connection, where isShownMonth
    // finds it again.
    const QString month = monthOf(m_statisticsMonth);
    startHttpConnectionWithRequestDataWithObject(NetProtocolDict::vehicleFuelAnaWithVehicleIdMonth(m_vehicleId, month),
                                                 month);
}

bool NewStaticsInfoViewController::isShownMonth(const KZHttpConnection *connection) const
{
    // If the user moves from 2024-05 to 2024-04 while May is loading, May's answer no longer
    // matches and is ignored. A null connection does not match either.
    return connection && connection->obj().toString() == monthOf(m_statisticsMonth);
}

void NewStaticsInfoViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    if (!isShownMonth(connection))
        return; // the reply of a month no longer shown
    showFigures(reply);
}

void NewStaticsInfoViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // The message appears for a late failure too, but the figures are cleared only if the failed
    // month is still shown.
    Utility::showHttpErrorMessage(error);
    if (isShownMonth(connection))
        clearFigures();
}

void NewStaticsInfoViewController::showFigures(const QJsonObject &reply)
{
    m_fuelAnalyze = ModelMapper::fromJson<VehicleFuelAna>(reply);
    const VehicleFuelAnaDetail &d = m_fuelAnalyze.detail;
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    if (m_cartypeProgressView)
        m_cartypeProgressView->setProgress(d.defeatSameStyleRate);
    if (m_dispalceProgressView)
        m_dispalceProgressView->setProgress(d.defeatSameDisplRate);
    for (const TaggedField &field : kTagged) {
        if (auto *label = viewWithTag<Label>(view(), field.tag)) {
            const QString text = d.*field.member;
            label->setText(Fenwold::String::isStringEmpty(text) ? u"--"_s : text);
        }
    }
    for (const Counter &counter : kCounters) {
        // The raw reply tells a missing or null counter, shown as "--", from one that is there.
        // Unlike the tagged figures, a counter sent as an empty string is shown empty.
        const QJsonValue value = detail.value(QLatin1String(counter.key));
        if (Label *label = m_counters.value(QString::fromLatin1(counter.name)))
            label->setText(value.isUndefined() || value.isNull() ? u"--"_s : d.*counter.member);
    }
}

void NewStaticsInfoViewController::clearFigures()
{
    // The stored reply is reset with the labels, so a share after a failure does not carry the
    // figures of the month before.
    m_fuelAnalyze = VehicleFuelAna();
    if (m_cartypeProgressView)
        m_cartypeProgressView->setProgress(0);
    if (m_dispalceProgressView)
        m_dispalceProgressView->setProgress(0);
    for (const TaggedField &field : kTagged) {
        if (auto *label = viewWithTag<Label>(view(), field.tag))
            label->setText(u"--"_s);
    }
    // as_const keeps the loop from detaching the shared container.
    for (const QPointer<Label> &label : std::as_const(m_counters))
        if (label)
            label->setText(u"--"_s);
}

void NewStaticsInfoViewController::gotoChart()
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"StatisticsViewController"_s), true);
}

// Chooses among three texts. A month consumption of 8.5 against a comprehensive 7.0 gives the
// high-consumption text with "8.5L/100Km"; an equal or lower one gives the boasting text; a month
// consumption of 0 gives the mileage text instead.
QString NewStaticsInfoViewController::shareText(const VehicleFuelAnaDetail &figures)
{
    const double m = Fenwold::String::doubleValue(figures.monthFuelConsumption);
    const double o = Fenwold::String::doubleValue(figures.comprehensiveFuelConsumption);
    const double f = Fenwold::String::doubleValue(figures.monthFuelCost);
    if (m != 0) {
        const QString consumption = QString::asprintf("%.1fL/100Km", m);
        if (m > o) {
            // A cost of 350 reads "350.0元", and a cost of 0 reads "--".
            const QString cost = f != 0 ? QString::asprintf("%.1f", f) + u"元"_s : u"--"_s;
            return u"#Korvane-我要节油#，我开的车是油老虎呀，百公里油耗居然达到%1，油费%2，呜呜..伤不起，要努力赚钱啦，你的油耗呢，秀一秀吧！"_s
                .arg(consumption, cost);
        }
        return u"#Korvane-晒油耗#，我的平均百公里油耗是%1，吼，怎么样，不错吧，你的油耗呢，敢不敢比一比！"_s.arg(consumption);
    }
    // The total mileage brings its own trailing comma, so the sentence still reads well when it is
    // left out for 0.
    const QString total = Fenwold::String::doubleValue(figures.currentMiles) != 0
        ? u"行驶总里程%1Km，"_s.arg(figures.currentMiles)
        : QString();
    const QString mile = Fenwold::String::isStringEmpty(figures.monthMile) ? u"--"_s : figures.monthMile;
    // Passing both strings in one arg call fills them in a single pass, so a percent sign inside a
    // value is not taken for a placeholder.
    return u"#Korvane-行驶里程#我的爱车这个月行驶里程%1Km，%2人生会有多长时间是花费在路上的，如果加上堵车，那可真是伤不起呀！"_s.arg(mile, total);
}

void NewStaticsInfoViewController::shareFuelAnalyze()
{
    // Pictures the whole navigation controller when there is one, otherwise just this screen. The
    // cast gives both branches of the conditional a common pointer type.
    m_screenShot = Fenwold::ViewController::screenshot(navigationController() ? static_cast<::ViewController *>(navigationController())
                                                                              : this);
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->shareWithActivityItems({QVariant(shareText(m_fuelAnalyze.detail)), QVariant(m_screenShot)});
}
