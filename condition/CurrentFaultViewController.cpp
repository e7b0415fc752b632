/*
 * Shows a vehicle's condition score, plays a timed scroll through a fault code list and then shows
 * the current faults by family. Building the screen starts the scroll and sends the fault query;
 * the two run independently, so the reply may arrive before or after the scroll ends. A ClockTimer
 * drives changeProgress, which advances m_scrollRow until checkComplete swaps the scrolling list
 * for the family table. Two tables share this object as data source and delegate and are told
 * apart by comparing with m_tableView. Family order is a shared contract: the counters, key names,
 * reply lists and table rows use the same index.
 */
#include "CurrentFaultViewController.h"

#include "AppDelegate.h"
#include "AppSettings.h"
#include "Button.h"
#include "CellFrame.h"
#include "ClockAnimation.h"
#include "ConditionLook.h"
#include "Clock.h"
#include "FaultHistoryListViewController.h"
#include "FaultListViewController.h"
#include "FenwoldAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "FenwoldViewController.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "KZStarView.h"
#include "LDProgressView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Session.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtMath>
#include <cmath>

using namespace Qt::StringLiterals;
using ConditionLook::picture;
using ConditionLook::systemFont;

// Argument: "conditionIndex", the score text the home condition tile shows.
namespace {
// The initialiser runs during static initialisation, so the screen is registered as a side effect;
// the bool exists to give the lambda something to initialise.
const bool velmorScreen_CurrentFaultViewController = [] {
    ScreenRegistry::registerScreen(u"CurrentFaultViewController"_s, {u"conditionIndex"_s},
                                   [](const QVariantMap &arguments) {
        auto *screen = new CurrentFaultViewController;
        // The score has to be set before the view loads, because buildHeader reads it once for the
        // label and the star count.
        screen->setConditionIndex(arguments.value(u"conditionIndex"_s).toString());
        return screen;
    });
    return true;
}();

constexpr int kRowHeight = 44;
constexpr int kFadeMs = 300;
// Half a turn a second: a whole turn every 2 s.
constexpr int kSpinPeriodMs = 2000;
// Tags by which checkCell and familyCell find their subviews again in a reused cell; each must
// stay paired with the type it is cast to there.
constexpr int kBadgeImageTag = 100;
constexpr int kBadgeLabelTag = 101;
constexpr int kCheckLabelTag = 102;
constexpr int kCheckIconTag = 103;
// Separate reuse identifiers keep the two cell layouts apart, since a cell of one kind lacks the
// tagged subviews of the other.
const QString kCheckingCell = u"CheckingCell"_s;
const QString kFamilyCell = u"Cell"_s;
// Keys in the reply's "detail" object. The order must match families() and the list table in
// connectionSuccessedWithDictionary, because one index addresses all three.
const QString kFamilyKeys[CurrentFaultViewController::familyCount] = {u"power"_s, u"chassis"_s, u"body"_s,
                                                                     u"genericNetwork"_s, u"other"_s};

// Draws a grey line one pixel high whatever height the frame gives. The y is floored, so the
// header's first line at 45 + 7.5 = 52.5 lands on 52.
QWidget *hairline(QWidget *parent, const QRectF &frame)
{
    auto *line = new QWidget(parent);
    Fenwold::View::setBackgroundColor(line, QColor(170, 170, 170));
    // Half a point tall: one pixel at the lowest scale.
    line->setGeometry(qRound(frame.x()), qFloor(frame.y()), qRound(frame.width()), 1);
    return line;
}

} // namespace

CurrentFaultViewController::CurrentFaultViewController(QObject *parent)
    : BaseViewController(parent)
    , m_fade(new ClockAnimation(this))
{
}

// Stops the ticks before the members go away, as changeProgress works on them. The timer object
// itself is a child of this screen and is deleted with it.
CurrentFaultViewController::~CurrentFaultViewController()
{
    if (m_timer)
        m_timer->stop();
}

int CurrentFaultViewController::starsForScore(const QString &score)
{
    // The unsigned cast turns a negative score into a huge number, so "-5" falls through the tests
    // below to 0 stars instead of counting as 59 or less. On the boundaries, "74" gives 3 and "75"
    // gives 4.
    const auto value = static_cast<quint32>(Fenwold::String::intValue(score));
    if (value <= 59)
        return 2;
    if (value <= 74)
        return 3;
    if (value <= 89)
        return 4;
    if (value <= 100)
        return 5;
    return 0;
}

// A stored copy wins over the bundled file for as long as it parses as a JSON object. A missing or
// unparsable preference gives a null document, which sends the search on to the file.
QJsonObject CurrentFaultViewController::loadCheckList()
{
    QSettings &prefs = AppSettings::instance().preferences();
    const QJsonDocument stored = QJsonDocument::fromJson(prefs.value(troubleJsonKey()).toString().toUtf8());
    if (stored.isObject())
        return stored.object();
    QFile file(bundleCheckListPath());
    QJsonObject list;
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
        if (parsed.isObject())
            list = parsed.object();
    }
    // An empty list is not stored, so after a failed open or parse the next call tries the file
    // again.
    if (!list.isEmpty()) {
        prefs.setValue(troubleJsonKey(), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        // Writes the preference out at once instead of waiting for QSettings to do it later.
        prefs.sync();
    }
    return list;
}

// The position in this list is the family's number and its table row. The first four must stay in
// the "PCBU" order of ConditionLook::familyIndex; the fifth has no code letter and is filled from
// the reply alone.
const QList<CurrentFaultViewController::Family> &CurrentFaultViewController::families()
{
    static const QList<Family> list = {
        {u"动力系统"_s, u"bsk_condition_current_power"_s, u"暂无动力系统故障"_s, u"动力系统当前故障"_s},
        {u"底盘系统"_s, u"bsk_condition_current_site"_s, u"暂无底盘系统故障"_s, u"底盘系统当前故障"_s},
        {u"车身系统"_s, u"bsk_condition_current_body"_s, u"暂无车身系统故障"_s, u"车身系统当前故障"_s},
        {u"信号系统"_s, u"bsk_condition_current_signal"_s, u"暂无信号系统故障"_s, u"信号系统当前故障"_s},
        {u"其他事项"_s, u"bsk_condition_current_other"_s, u"暂无其他注意事项"_s, u"其他事项"_s},
    };
    return list;
}

QString CurrentFaultViewController::checkIconName(const QString &code)
{
    // A code beginning with "C" gives 1 and so the second family's icon; an unknown letter or an
    // empty code gives -1 and an empty name, which checkCell shows as no picture.
    const int at = ConditionLook::familyIndex(code);
    return at >= 0 ? families().at(at).icon : QString();
}

bool CurrentFaultViewController::isChecking() const
{
    return m_timer && m_timer->isActive();
}

// Rebuilds the rows and the four counters from the check list. Rows with another first letter are
// kept and displayed but not counted, so checkListCount() can be larger than the sum of the
// counters that changeProgress uses as its total.
void CurrentFaultViewController::loadCheckRows()
{
    m_jsonDict = loadCheckList();
    m_rows.clear();
    m_codeP = m_codeC = m_codeB = m_codeU = 0;
    for (const QJsonValue &row : m_jsonDict.value(u"ROW"_s).toArray()) {
        const QJsonObject object = row.toObject();
        m_rows.append(object);
        // The order of these addresses must match the letters "PCBU", because familyIndex picks
        // the counter to raise.
        float *counts[] = {&m_codeP, &m_codeC, &m_codeB, &m_codeU};
        const int family = ConditionLook::familyIndex(object.value(u"c"_s).toString());
        if (family >= 0)
            ++*counts[family];
    }
}

// The order matters: the rows are loaded before the checking table reads them, header and checking
// table exist before checkStart resets them, and the family table is placed before the footer,
// which is laid out beneath it. checkStart runs while the family table and footer are still null,
// so it tests for them; they hide themselves when built.
void CurrentFaultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"车况指数"_s);
    setFd_interactivePopDisabled(true);
    QWidget *v = view();
    m_contentContainerView = new ScrollView(v);
    m_contentContainerView->setGeometry(v->rect());
    m_content = new QWidget;
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_contentContainerView->addContentSubview(m_content, QRectF(0, 0, v->width(), v->height()));
    m_contentContainerView->show();

    loadCheckRows();
    m_historyBtn = setRightBarButtonItemWithTitleImageTargetAction(u"历史故障"_s, QString(), this,
                                                                   [this] { faultHistory(); });
    buildHeader();
    buildCheckingTable();
    checkStart();
    buildFamilyTable();
    getData();
    buildFooter();
    // Lets a notification end the check from outside the timer; faultHistory posts this one itself
    // before it opens the history.
    NotificationCenter::defaultCenter().addObserver(this, QString(NotificationName::ConditionIndexSucess),
                                                    [this](const Notification &) { checkComplete(); });
}

// Builds the header strip. Stars and progress bar occupy the same area right of the button, so
// checkStart hides the one and checkComplete the other.
void CurrentFaultViewController::buildHeader()
{
    QWidget *v = view();
    m_header = new ImageView(m_content);
    static_cast<ImageView *>(m_header.data())->setUserInteractionEnabled(true);
    m_header->setGeometry(0, 0, v->width(), 100);

    m_btnConditionIndex = new Button(m_header);
    m_btnConditionIndex->setGeometry(10, 5, 69, 69);
    connect(m_btnConditionIndex, &Button::clicked, this, [this] { checkStart(); });
    auto *examine = new ImageView(picture(u"bsk_condition_index_examine"_s), m_header);
    examine->setObjectName(u"conditionImageView"_s);
    examine->setGeometry(m_btnConditionIndex->geometry());
    // The picture, like the score label below, lies over the button, so it must let the mouse
    // through for the click to reach the button.
    examine->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_conditionIndexLbl = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(
        m_btnConditionIndex->geometry(), 26 - Fenwold::Label::baseFontSize, u"#48A223"_s);
    m_conditionIndexLbl->setParent(m_header);
    m_conditionIndexLbl->setTextAlignment(Qt::AlignCenter);
    m_conditionIndexLbl->setText(m_conditionIndex);
    m_conditionIndexLbl->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_noteLbl = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(100, 5, 200, 40), 0, u"#707070"_s);
    m_noteLbl->setParent(m_header);
    m_noteLbl->setNumberOfLines(0);
    m_noteLbl->setText(u"请点击按钮检测您的爱车"_s);

    // Worked out once here; changing the condition index later alters neither the stars nor the
    // label.
    m_lightStarCount = starsForScore(m_conditionIndex);
    m_starView = new KZStarView(24, 5, m_header);
    m_starView->setUP();
    m_starView->move(150, 60);

    // The gap between note and stars is halved to centre the first line: the note ends at 5 + 40 =
    // 45 and the stars start at 60, so the line goes 7.5 below the note. The second line keeps the
    // same distance below the stars.
    const int noteBottom = m_noteLbl->geometry().y() + m_noteLbl->height();
    const qreal halfGap = (m_starView->y() - noteBottom) / 2.0;
    hairline(m_header, QRectF(m_noteLbl->x(), noteBottom + halfGap, m_header->width() - 10 - m_noteLbl->x(), 0.5));
    hairline(m_header, QRectF(0, m_starView->y() + m_starView->height() + halfGap, m_header->width(), 0.5));

    m_progress = new LDProgressView(QRect(110, 65, 180, 20), m_header);
    m_progress->setType(2);
    m_progress->setFlat(true);
    m_progress->setColor(Fenwold::Color::colorWithHexString(u"#005bac"_s));
    m_progress->setDrawText(false);
    m_progress->show();
    // Qt hides a widget when setParent moves it, so the labels reparented above need an explicit
    // show().
    for (QWidget *w : m_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->show();
    m_header->show();
}

// The list starts just below the 100 high header. Scrolling and selection by the user are off
// because changeProgress moves it; the height is held at 0 or more for a view lower than 154.
void CurrentFaultViewController::buildCheckingTable()
{
    QWidget *v = view();
    m_checkingTableView = new TableView(TableView::Style::Plain, m_content);
    m_checkingTableView->setGeometry(23, 105, v->width() - 46, std::max(0, v->height() - 154));
    m_checkingTableView->setBackgroundColor(Qt::transparent);
    m_checkingTableView->setAllowsSelection(false);
    m_checkingTableView->setScrollEnabled(false);
    m_checkingTableView->setShowsVerticalScrollIndicator(false);
    m_checkingTableView->setDataSource(this);
    m_checkingTableView->setDelegate(this);
    m_checkingTableView->reloadData();
    m_checkingTableView->show();
}

void CurrentFaultViewController::buildFamilyTable()
{
    QWidget *v = view();
    const int spacing = Fenwold::Screen::isSmallScreen() ? 10 : 20;
    // m_tableView must be assigned before the data source is set and reloadData runs, since the
    // callbacks recognise the family table by this pointer and would otherwise answer with the
    // check list.
    m_tableView = new TableView(TableView::Style::Plain, m_content);
    // QRect::bottom() is one less than y + height, hence the + 1: a header of height 100 gives 99
    // + 1, and with a spacing of 20 the table starts at 120. The height of 220 is five rows of 44,
    // so it must follow familyCount and kRowHeight.
    m_tableView->setGeometry(5, m_header->geometry().bottom() + 1 + spacing, v->width() - 10, 220);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Rows stay unselectable until the first successful reply turns selection on.
    m_tableView->setAllowsSelection(false);
    m_tableView->setScrollEnabled(false);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->reloadData();
    // Stays hidden until the fade started by checkComplete has ended.
    m_tableView->hide();
}

void CurrentFaultViewController::buildFooter()
{
    QWidget *v = view();
    const int spacing = Fenwold::Screen::isSmallScreen() ? 10 : 20;
    const int tableBottom = m_tableView->geometry().bottom() + 1;
    m_messageLb = new Label(m_content);
    m_messageLb->setFont(systemFont(Fenwold::Screen::currentModePixels() == QSize(640, 1136) ? 14 : 10));
    m_messageLb->setTextColor(QColor(85, 85, 85));
    m_messageLb->setBackgroundColor(Qt::transparent);
    m_messageLb->setNumberOfLines(0);
    m_messageLb->setText(u"此指数是提供给车主参考的汽车状况综合指数，便于车主及时检查或保养车辆，结果仅供参考，"
                         u"如有疑问请详询4S店等专业检测机构。"_s);
    const int width = v->width() - 20;
    // Font, text and line count must be set before measuring. The text is wrapped to the width,
    // with 4000 as a generous height limit, and rounded up so that the last line is not cut.
    m_messageLb->setGeometry(10, tableBottom + spacing, width, qCeil(m_messageLb->textSize(QSizeF(width, 4000)).height()));
    m_messageLb->hide();

    m_shareButton = new Button(m_content);
    // checkStart finds the button through this tag, which works as a null test too while the
    // footer does not exist yet.
    Fenwold::View::setTag(m_shareButton, shareButtonTag);
    const int messageBottom = m_messageLb->geometry().bottom() + 1;
    m_shareButton->setGeometry(v->width() / 2 - 65, messageBottom + spacing, 130, 37);
    m_shareButton->setTitle(u"晒分"_s);
    m_shareButton->setBackgroundImage(
        Fenwold::Image::stretchable(picture(u"bsk_4s_reservation_button_ok"_s), 130, 25));
    connect(m_shareButton, &Button::clicked, this, [this] { shareCondition(); });
    m_shareButton->hide();

    const int contentHeight = m_shareButton->geometry().bottom() + 1;
    // The content widget is at least as high as the view, while the scrollable size ends at the
    // share button, so a page that fits has nothing to scroll.
    m_contentContainerView->setContentFrame(m_content, QRectF(0, 0, v->width(), std::max(contentHeight, v->height())));
    m_contentContainerView->setContentSize(QSizeF(v->width(), contentHeight));
}

// Puts the screen back to the start of a check, whether on first load or after a click on the
// score button, and starts the timer.
void CurrentFaultViewController::checkStart()
{
    if (QWidget *share = Fenwold::View::subViewWithTag(m_content, shareButtonTag))
        share->hide();
    if (m_messageLb)
        m_messageLb->hide();
    m_starView->hide();
    m_checkingTableView->show();
    if (m_checkingTableView->contentOffset().y() != 0)
        m_checkingTableView->setContentOffset(QPointF(0, 0));
    m_scrollRow = 0;
    // The fade must stop before the opacity is restored; a fade still running would go on dimming
    // the list and, at its end, hide it during the new check.
    m_fade->stop();
    Fenwold::Animation::setWidgetOpacity(m_checkingTableView, 1);
    if (m_tableView)
        m_tableView->hide();
    m_progress->show();
    m_progress->setProgress(0);
    // Stays disabled until checkComplete, so a click cannot start a second check over a running
    // one.
    m_btnConditionIndex->setEnabled(false);

    // Clears layers left from before, so that the new pointers do not stack on top of them.
    animPointerRemove();
    const QRect frame = m_btnConditionIndex->geometry();
    const auto layer = [this, &frame](const QString &name) {
        auto *pointer = new ImageView(picture(name), m_header);
        pointer->setGeometry(frame);
        pointer->setAttribute(Qt::WA_TransparentForMouseEvents);
        pointer->show();
        return pointer;
    };
    m_animPointer = layer(u"bsk_condition_index_examine_activity_bottom"_s);
    m_animPointerMid = layer(u"bsk_condition_index_examine_activity_mid"_s);
    m_animPointerTop = layer(u"bsk_condition_index_examine_activity_top"_s);
    // The middle layer gets no spin and stands still between the two turning ones.
    m_animPointer->startSpinning(kSpinPeriodMs);
    m_animPointerTop->startSpinning(kSpinPeriodMs);

    if (m_timer)
        m_timer->deleteLater();
    m_timer = new ClockTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &CurrentFaultViewController::changeProgress);
    m_timer->start(checkTickMs);
}

// One tick of the check: scroll to the present row, advance m_scrollRow, then update the note and
// the bar. Scrolling comes first, so the first tick shows row 0.
void CurrentFaultViewController::changeProgress()
{
    // Landing exactly on the total sets the progress to 1, which leaves the full bar visible for
    // one tick before the check ends here.
    if (m_progress->progress() == 1.0f) {
        checkComplete();
        return;
    }
    const int count = checkListCount();
    const float total = m_codeP + m_codeC + m_codeB + m_codeU;
    // A list without a row of the four families has nothing to check.
    if (count == 0 || total <= 0) {
        checkComplete();
        return;
    }
    // m_scrollRow is fractional, so the cast drops the fraction (3.7 scrolls to row 3), and the
    // limit keeps the index inside the list.
    const int row = m_scrollRow > count - 1 ? count - 1 : int(m_scrollRow);
    m_checkingTableView->scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableView::ScrollPosition::Top, true);

    QString examTime;
    if (const AppDelegate *app = AppDelegate::sharedDelegate())
        if (const SystemInit *init = app->sysInitData())
            examTime = init->detail.sysConfig.examTime;
    if (Utility::isStringEmpty(examTime)) {
        // Without a configured time a check takes about 100 ticks of 100 ms, or 10 s; 500 counted
        // rows advance by 5 a tick.
        m_scrollRow += total / 100;
    } else {
        // Read by its leading number, so a time with a unit ("5秒") still counts.
        const float seconds = float(Fenwold::String::doubleValue(examTime));
        // 0, a negative time or one that does not start with a number ends the check at once.
        if (!(seconds > 0)) {
            checkComplete();
            return;
        }
        // The factor 10 is the number of ticks in a second and depends on checkTickMs being 100.
        // With a time of 5 and 500 rows, the step is 500 / 50 = 10 rows, so 50 ticks take 5 s.
        m_scrollRow += total / (seconds * 10);
    }

    // The limits are running sums of the family counts, so the note matches the visible rows when
    // the list is grouped in the order P, C, B, U. With 200 P rows and 100 C rows, position 250
    // reads as the chassis.
    if (m_scrollRow < m_codeP)
        m_noteLbl->setText(u"正在检测动力系统,请稍候..."_s);
    else if (m_scrollRow < m_codeP + m_codeC)
        m_noteLbl->setText(u"正在检测底盘系统,请稍候..."_s);
    else if (m_scrollRow < m_codeP + m_codeC + m_codeB)
        m_noteLbl->setText(u"正在检测车身系统,请稍候..."_s);
    else if (m_scrollRow < total)
        m_noteLbl->setText(u"正在检测信号系统,请稍候..."_s);

    if (m_scrollRow > total)
        checkComplete();
    else
        m_progress->setProgress(m_scrollRow / total);
}

// Ends the check and shows the result. The last tick, the notification and leaving the screen lead
// here, so it must also work when no check is running and when called twice.
void CurrentFaultViewController::checkComplete()
{
    if (m_timer) {
        m_timer->stop();
        // This can run inside the timer's own timeout signal, so the timer is deleted later rather
        // than at once; clearing the pointer makes isChecking() false.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    // Nothing can be shown before the header has been built or once its widgets are gone.
    if (!m_progress)
        return;
    m_progress->hide();
    m_progress->setProgress(0);
    m_starView->show();
    m_btnConditionIndex->setEnabled(true);
    animPointerRemove();
    m_noteLbl->setText(completeText());

    // The check list fades out, then the families show; a check started meanwhile stops the fade
    // and keeps its list.
    QPointer<TableView> checking = m_checkingTableView;
    m_fade->start(kFadeMs, QEasingCurve::InOutQuad,
                  [checking](qreal p) { Fenwold::Animation::setWidgetOpacity(checking, 1 - p); },
                  [this, checking] {
                      if (!checking)
                          return;
                      checking->hide();
                      // Opacity is reset once the list is hidden, so that it does not flash up
                      // here and is opaque when shown again.
                      Fenwold::Animation::setWidgetOpacity(checking, 1);
                      if (m_tableView)
                          m_tableView->show();
                  });

    if (m_messageLb)
        m_messageLb->show();
    if (m_shareButton)
        m_shareButton->show();
    if (m_historyBtn)
        m_historyBtn->setEnabled(true);
    // With no stars to light, the view is set without animation.
    m_starView->handleStarAnimated(m_lightStarCount, m_lightStarCount > 0);
}

void CurrentFaultViewController::animPointerRemove()
{
    // Walks over the addresses of the members so that each can be cleared, not just a copy. Hiding
    // takes effect at once, while the deletion waits for the event loop.
    for (QPointer<ImageView> *pointer : {&m_animPointer, &m_animPointerMid, &m_animPointerTop}) {
        if (*pointer) {
            (*pointer)->stopSpinning();
            (*pointer)->hide();
            (*pointer)->deleteLater();
        }
        *pointer = nullptr;
    }
}

void CurrentFaultViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Ends a running check, so the timer does not go on scrolling a list that is out of sight.
    checkComplete();
}

void CurrentFaultViewController::getData()
{
    const VehiclePtr vehicle = currentVehicle();
    // Without a current vehicle the query is still sent, with a JSON null as the id.
    startHttpConnectionWithRequestData(
        NetProtocolDict::vehicleTroubleQuery(vehicle ? QJsonValue(vehicle->objId) : QJsonValue()));
}

// Reads the reply twice: the typed model supplies the fault entries, and the raw "detail" object
// tells a missing key from an empty list.
void CurrentFaultViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    const CurrentVehicleTrouble trouble = ModelMapper::fromJson<CurrentVehicleTrouble>(reply);
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    const QList<DetailData> *lists[familyCount] = {&trouble.detail.power, &trouble.detail.chassis,
                                                   &trouble.detail.body, &trouble.detail.genericNetwork,
                                                   &trouble.detail.other};
    m_troubleArray.clear();
    // The families up to the first one the reply lacks.
    for (int i = 0; i < familyCount; ++i) {
        const QJsonValue list = detail.value(kFamilyKeys[i]);
        // Stopping, rather than skipping, keeps positions in m_troubleArray equal to family rows.
        // If "body" is absent the array holds two lists, and the last three rows have no data even
        // if the reply carries "other".
        if (list.isUndefined() || list.isNull())
            break;
        m_troubleArray.append(*lists[i]);
    }
    if (m_tableView) {
        m_tableView->setAllowsSelection(true);
        m_tableView->reloadData();
    }
}

void CurrentFaultViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // Old faults are dropped on failure, so the rows lose their badges and no longer open a list.
    m_troubleArray.clear();
    if (m_tableView)
        m_tableView->reloadData();
    Utility::showHttpErrorMessage(error);
}

void CurrentFaultViewController::onVehicleChoiced(const Notification &notification)
{
    if (const UserDataPtr user = Session::current())
        user->setCurSelectedVechile(notification.object.value<VehiclePtr>());
    // The previous vehicle's faults are removed before the new query goes out, so they are not
    // shown under the new choice while the reply is awaited.
    m_troubleArray.clear();
    if (m_tableView)
        m_tableView->reloadData();
    getData();
}

void CurrentFaultViewController::faultHistory()
{
    // Through the observer set in viewDidLoad this completes a check still in progress before the
    // history covers the screen.
    NotificationCenter::defaultCenter().post(QString(NotificationName::ConditionIndexSucess));
    pushScreen(new FaultHistoryListViewController);
}

void CurrentFaultViewController::shareCondition()
{
    // The picture is taken of the navigation controller, not just this view, and is kept in
    // m_screenShot even when there is no delegate to share it.
    m_screenShot = Fenwold::ViewController::screenshot(navigationController());
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->shareWithActivityItems({QVariant(m_screenShot)});
}

int CurrentFaultViewController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    // A table other than m_tableView counts as the checking list, which also holds while
    // m_tableView is still null during construction.
    return tableView == m_tableView ? familyCount : checkListCount();
}

qreal CurrentFaultViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

qreal CurrentFaultViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 0;
}

TableViewCell *CurrentFaultViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    return tableView == m_tableView ? familyCell(tableView, indexPath.row) : checkCell(tableView, indexPath.row);
}

// Subviews are created once per cell and found by tag afterwards; text and icon are set on each
// call because a reused cell still carries those of another row.
TableViewCell *CurrentFaultViewController::checkCell(TableView *tableView, int row)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCheckingCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCheckingCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        auto *label = new Label(cell->contentView());
        Fenwold::View::setTag(label, kCheckLabelTag);
        label->setGeometry(30, 2, 230, 40);
        label->setFont(systemFont(12));
        // The longest descriptions would end in "…" as the list runs past them.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(Qt::transparent);
        auto *icon = new ImageView(cell->contentView());
        Fenwold::View::setTag(icon, kCheckIconTag);
        icon->setGeometry(0, 10, 22, 22);
    }
    // value() gives an empty object for a row out of range, which leads to blank text and no icon.
    const QJsonObject rowObject = m_rows.value(row);
    const QString code = rowObject.value(u"c"_s).toString();
    auto *label = static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), kCheckLabelTag));
    // The two-argument arg() replaces both places in one pass, so a "%1" inside the code or
    // description stays as it is.
    label->setText(u"%1  %2"_s.arg(code, rowObject.value(u"d"_s).toString()));
    auto *icon = static_cast<ImageView *>(Fenwold::View::subViewWithTag(cell->contentView(), kCheckIconTag));
    const QString iconName = checkIconName(code);
    // An empty pixmap is set on purpose, to clear the icon a reused cell may still have.
    icon->setImage(iconName.isEmpty() ? QPixmap() : picture(iconName));
    return cell;
}

TableViewCell *CurrentFaultViewController::familyCell(TableView *tableView, int row)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kFamilyCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kFamilyCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        const QPixmap badgePicture = picture(u"bsk_message_news_bj"_s);
        const QSizeF size = ImageView::imageSize(badgePicture);
        // Picture and number share this frame near the right edge, leaving 40 for the arrow: a
        // table 310 wide with a badge 20 wide puts it at 250. The label is created second and so
        // lies on top.
        const QRect frame(qRound(tableView->width() - size.width() - 40), 15, qRound(size.width()),
                          qRound(size.height()));
        auto *badge = new ImageView(badgePicture, cell->contentView());
        Fenwold::View::setTag(badge, kBadgeImageTag);
        badge->setGeometry(frame);
        auto *count = new Label(cell->contentView());
        Fenwold::View::setTag(count, kBadgeLabelTag);
        count->setGeometry(frame);
        count->setTextColor(Qt::white);
        count->setBackgroundColor(Qt::transparent);
        count->setFont(systemFont(13));
        count->setTextAlignment(Qt::AlignCenter);
    }
    const Family &family = families().at(row);
    cell->textLabel()->setText(family.name);
    cell->imageView()->setImage(picture(family.icon));
    QWidget *badge = Fenwold::View::subViewWithTag(cell->contentView(), kBadgeImageTag);
    auto *count = static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), kBadgeLabelTag));
    // The array may be shorter than the table, before a reply or after an incomplete one, so the
    // row is checked before it is read.
    const bool hasCodes = row < m_troubleArray.size() && !m_troubleArray.at(row).isEmpty();
    badge->setVisible(hasCodes);
    count->setVisible(hasCodes);
    count->setText(hasCodes ? QString::number(m_troubleArray.at(row).size()) : QString());
    cell->setBackgroundColor(Qt::transparent);
    cell->contentView()->setAttribute(Qt::WA_TranslucentBackground);
    // The last row is flagged separately, so this must follow familyCount if families are added.
    CellFrame::apply(cell, row == familyCount - 1);
    return cell;
}

void CurrentFaultViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (tableView != m_tableView)
        return;
    const int row = indexPath.row;
    // A family the reply did not deliver ignores the tap, whereas one delivered empty shows its
    // toast below.
    if (row < 0 || row >= m_troubleArray.size())
        return;
    const Family &family = families().at(row);
    if (m_troubleArray.at(row).isEmpty()) {
        Toast::showText(family.emptyToast, view()->window(), 2000);
        return;
    }
    FaultListViewController *list = FaultListViewController::initWithDataArray(m_troubleArray.at(row));
    list->setTitle(family.listTitle);
    // The last family is the one without a code letter, so its list is opened with the error codes
    // turned off.
    if (row == familyCount - 1)
        list->setShowErrorCode(false);
    pushScreen(list);
}
