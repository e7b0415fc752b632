/*
 * Lists the trips one vehicle made in a picked time range and opens the map screen for a single
 * trip or for the whole range. A change in the day bar runs takeRange, which stores the begin and
 * end texts, and then starts a refresh; getData sends those texts with the vehicle's id. A
 * successful reply becomes m_data, the stay texts are worked out from it, and the table reloads,
 * so the rows are drawn from those two members. The cell formats its texts through the
 * controller's static helpers, which keep no state. In share mode a tapped row first asks whether
 * to view the trip or hand it back.
 */
#include "DrivingRecordViewController.h"

#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "DatePickWidget.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "SessionReplies.h"
#include "TabBarController.h"
#include "Toast.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCellIdentifier = u"cellIdentifier"_s;
const QString kTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
constexpr int kSecondsPerDay = 86400;

// The initializer runs during static initialization, so the screen can be created by name without
// other code calling into this file. The constant itself is only there to trigger that call.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"DrivingRecordViewController"_s, {u"vehicle"_s, u"isFromInteraction"_s, u"block"_s},
                                   [](const QVariantMap &arguments) {
        // Created without a parent, so whoever asked the registry has to take the screen over.
        auto *screen = new DrivingRecordViewController;
        screen->setVehicle(arguments.value(u"vehicle"_s).value<VehiclePtr>());
        screen->setIsFromInteraction(arguments.value(u"isFromInteraction"_s).toBool());
        const ScreenBlock block = arguments.value(u"block"_s).value<ScreenBlock>();
        // The registry's block takes a JSON object while the screen's takes a Segment, hence the
        // wrapper. An absent block is left unset, because a wrapper around it would make m_block
        // test as present when a trip is sent.
        if (block)
            screen->setBlock([block](const Segment &segment) { block(ModelMapper::toJson(segment)); });
        return screen;
    });
    return true;
}();

QColor hex(const QString &text)
{
    return Fenwold::Color::colorWithHexString(text);
}

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

Label *label(QWidget *parent, int size, bool bold, const QString &color)
{
    auto *l = new Label(parent);
    l->setFont(Fenwold::Label::pixelFont(size, bold));
    l->setTextColor(hex(color));
    return l;
}

QWidget *line(QWidget *parent, const QRect &frame)
{
    auto *w = new QWidget(parent);
    w->setGeometry(frame);
    Fenwold::View::setBackgroundColor(w, hex(u"#B6B6B6"_s));
    return w;
}

} // namespace

// ---------------------------------------------------------------------------------------------

DrivingRecordCell::DrivingRecordCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    setSelectionStyle(SelectionStyle::Gray);
    QWidget *content = contentView();
    auto *startIcon = new ImageView(pixmap(u"bsk_xcjl_starting"_s), content);
    startIcon->setGeometry(10, (52 - 33) / 2, 33, 33);
    auto *endIcon = new ImageView(pixmap(u"bsk_xcjl_end"_s), content);
    endIcon->setGeometry(10, 52 + (52 - 33) / 2, 33, 33);
    // The start icon covers y 9 to 42 and the end icon begins at 61, so four dots of height 5, set
    // 5 apart from 42, fill the gap between them.
    for (int y : {42, 47, 52, 57}) {
        auto *dot = new ImageView(pixmap(u"bsk_xcjl_dot"_s), content);
        dot->setContentMode(ImageView::ContentMode::Center);
        dot->setGeometry(24, y, 6, 5);
    }
    m_line = line(content, QRect(43, 52, 1, 1));
    m_startTime = label(content, 12, true, u"#005bac"_s);
    m_startAddress = label(content, 12, true, u"#6D6D6D"_s);
    m_startAddress->setAdjustsFontSizeToFitWidth(true);
    m_endTime = label(content, 12, true, u"#005bac"_s);
    m_endAddress = label(content, 12, false, u"#6D6D6D"_s);
    m_endAddress->setAdjustsFontSizeToFitWidth(true);

    m_column = new QWidget(content);
    auto *columnLine = new ImageView(pixmap(u"bsk_xcjl_line"_s), m_column);
    columnLine->setBackgroundColor(hex(u"#B6B6B6"_s));
    columnLine->setGeometry(0, 0, 1, rowHeight);
    auto *locus = new ImageView(pixmap(u"bsk_xcjl_locus"_s), m_column);
    locus->setContentMode(ImageView::ContentMode::Center);
    locus->setGeometry(1, 10, 80, 30);
    m_mile = label(m_column, 12, true, u"#E60050"_s);
    m_mile->setTextAlignment(Qt::AlignCenter);
    m_mile->setAdjustsFontSizeToFitWidth(true);
    m_mile->setGeometry(1, 42, 80, 20);
    m_stay = label(m_column, 10, false, u"#E60050"_s);
    m_stay->setTextAlignment(Qt::AlignCenter);
    m_stay->setNumberOfLines(2);
    m_stay->setGeometry(1, 62, 80, 32);
    // Gives the parts a first position from the current width; later widths come through
    // resizeEvent.
    layoutParts();
}

void DrivingRecordCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    layoutParts();
}

void DrivingRecordCell::layoutParts()
{
    const int w = width();
    const int textWidth = std::max(0, w - 140);
    // At a width of 320 the line runs from 43 to 240 and meets the right column, which starts at
    // 239, while the texts span 50 to 230. The max calls keep narrow widths from giving negative
    // sizes.
    m_line->setGeometry(43, 52, std::max(0, w - 80 - 43), 1);
    m_startTime->setGeometry(50, 15, textWidth, 16);
    m_startAddress->setGeometry(50, 31, textWidth, 16);
    m_endTime->setGeometry(50, 62, textWidth, 16);
    m_endAddress->setGeometry(50, 78, textWidth, 16);
    m_column->setGeometry(w - 81, 0, 81, rowHeight);
}

void DrivingRecordCell::setSegment(const Segment *segment, const QString &stay)
{
    // Cells are reused, so all six labels have to be cleared here or the previous trip's texts
    // would stay visible.
    if (!segment) {
        for (Label *l : {m_startTime.data(), m_startAddress.data(), m_endTime.data(), m_endAddress.data(),
                         m_mile.data(), m_stay.data()})
            l->setText(QString());
        return;
    }
    const QVariantMap addresses = DrivingRecordViewController::handleAddress(*segment);
    m_startTime->setText(u"%1 %2"_s.arg(DrivingRecordViewController::clockText(segment->startTime), u"起点"_s));
    m_startAddress->setText(addresses.value(u"start"_s).toString());
    m_endTime->setText(u"%1 %2"_s.arg(DrivingRecordViewController::clockText(segment->endTime), u"终点"_s));
    m_endAddress->setText(addresses.value(u"end"_s).toString());
    m_mile->setText(DrivingRecordViewController::mileText(segment->mileAge));
    m_stay->setText(stay);
}

// ---------------------------------------------------------------------------------------------

DrivingRecordViewController::DrivingRecordViewController(QObject *parent)
    : BaseViewController(parent), PagedListScreen(ListPaging::dataTexts())
{
}

std::optional<QString> DrivingRecordViewController::stringWithTime(double seconds)
{
    // Tested before the sign, so a gap of less than minus one day gives no text rather than "0分钟".
    // Exactly 86400 seconds still passes and reads "24小时".
    if (seconds > kSecondsPerDay || seconds < -kSecondsPerDay)
        return std::nullopt;
    if (seconds < 0)
        return u"0分钟"_s;
    const qint64 whole = qint64(seconds);
    const qint64 hours = whole / 3600;
    const qint64 rest = whole % 3600;
    const qint64 minutes = rest / 60;
    if (whole >= 3600) {
        QString text = u"%1小时"_s.arg(hours);
        // Zero minutes are left out: 3659 seconds gives "1小时", 3700 gives "1小时1分钟". Leftover
        // seconds are dropped, not rounded.
        if (rest >= 60)
            text += u"%1分钟"_s.arg(minutes);
        return text;
    }
    return u"%1分钟"_s.arg(minutes);
}

QVariantMap DrivingRecordViewController::handleAddress(const Segment &segment)
{
    QString start = segment.startLocation;
    QString end = segment.endLocation;
    // With either address blank there is nothing to compare, so both go back untouched, even with
    // a leading "中国".
    if (Fenwold::String::isStringEmptyOrBlank(start) || Fenwold::String::isStringEmptyOrBlank(end))
        return {{u"start"_s, start}, {u"end"_s, end}};
    const QString china = u"中国"_s;
    if (start.size() >= 2 && start.startsWith(china))
        start = start.mid(2);
    if (end.size() > 1 && end.startsWith(china))
        end = end.mid(2);

    const qsizetype n = std::min(start.size(), end.size());
    QString shared;
    if (start == end) {
        // For equal addresses the last character is kept out of the shared part, so the cut below
        // cannot leave the end address empty.
        shared = start.left(std::max<qsizetype>(0, n - 1));
    } else if (n > 0) {
        // The shared part stops at the first differing character. If one address is just the
        // beginning of the other, no difference is found, shared stays empty and the end address
        // is shown in full.
        for (qsizetype i = 0; i < n; ++i) {
            if (start.at(i) != end.at(i)) {
                shared = start.left(i);
                break;
            }
        }
    }
    // Markers are tried from the smallest area to the largest, and the first one present decides
    // the cut. "浙江省杭州市西湖区文三路" and "浙江省杭州市西湖区学院路" share "浙江省杭州市西湖区"; "区" is at index 8, so the end
    // becomes "学院路".
    for (const QString &marker : {u"区"_s, u"县"_s, u"市"_s, u"省"_s}) {
        const qsizetype at = shared.indexOf(marker);
        if (at >= 0) {
            end = end.mid(at + 1);
            break;
        }
    }
    return {{u"start"_s, start}, {u"end"_s, end}};
}

QStringList DrivingRecordViewController::stayTimes(const QList<Segment> &segments)
{
    QStringList stays;
    // Cutting both times to the minute makes the stay agree with the HH:mm texts in the rows: an
    // end at 10:00:59 and a start at 10:02:01 give 2 minutes, though only 62 seconds passed.
    const auto minuteOf = [](const QString &text) -> std::optional<qint64> {
        const QDateTime time = QDateTime::fromString(text, kTimeFormat);
        if (!time.isValid())
            return std::nullopt;
        const qint64 seconds = time.toSecsSinceEpoch();
        return seconds - seconds % 60;
    };
    if (segments.size() >= 2) {
        // Entry i - 1 holds the stay after trip i - 1, so the list has to run from earlier to
        // later trips. In the opposite order the gaps turn negative and read "0分钟", or are empty
        // beyond a day.
        for (qsizetype i = 1; i < segments.size(); ++i) {
            const auto earlier = minuteOf(segments.at(i - 1).endTime);
            const auto later = minuteOf(segments.at(i).startTime);
            const std::optional<QString> text =
                earlier && later ? stringWithTime(double(*later - *earlier)) : std::nullopt;
            stays.append(text ? u"停留 %1"_s.arg(*text) : QString());
        }
    }
    // Keeps the indexes in step with the rows. An empty trip list therefore still yields one empty
    // text.
    stays.append(QString());
    return stays;
}

QString DrivingRecordViewController::mileText(const QString &mileAge)
{
    return mileAge.endsWith(u"Km"_s) ? mileAge : mileAge + u"Km"_s;
}

QString DrivingRecordViewController::clockText(const QString &time)
{
    // "2024-05-01 08:30:00" gives "08:30"; a text with nothing from index 11 on gives an empty
    // one.
    return time.mid(11, 5);
}

QList<Segment> DrivingRecordViewController::segments() const
{
    return m_data ? m_data->detail.segList : QList<Segment>();
}

void DrivingRecordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"行车记录"_s);
    QWidget *v = view();
    Fenwold::View::setBackgroundPattern(v, pixmap(u"bsk_xcjl_reset_bg"_s));
    // Has to be settled before buildHeader, which reads the vehicle's picture and name.
    if (!m_vehicle)
        m_vehicle = currentVehicle();

    buildHeader(v);
    const int width = v->width();
    const int usable = visibleHeight();
    // The picker takes the bottom 96 pixels and the table what is left under the header: with a
    // visible height of 600 the picker starts at 504 and the table is 424 high.
    const int pickerTop = usable - pickerHeight;

    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(0, headerHeight, width, std::max(0, pickerTop - headerHeight));
    table->setBackgroundColor(Qt::transparent);
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setDataSource(this);
    table->setDelegate(this);
    // The header's rectangle ends at y 0, so it lies directly above the first row. This call must
    // precede the refresh at the end of the method, which uses m_header without a null test.
    attachPagingViews(table, QRectF(0, -table->height(), width, table->height()),
                      QRectF(0, 0, width, footerHeight));
    table->show();

    m_datePicker = new DatePickWidget(QRect(0, pickerTop, width, pickerHeight), 0, v);
    m_datePicker->show();
    // Fills the range from the picker's initial state, so the first request does not go out with
    // empty times.
    takeRange();
    // The callback holds a guarded pointer because the picker may call it after the screen is
    // gone.
    QPointer<DrivingRecordViewController> self(this);
    m_datePicker->setBlock([self](DatePickWidget *) {
        if (!self)
            return;
        self->takeRange();
        if (self->m_header && self->m_tableView)
            self->m_header->egoAutoRefreshScrollView(self->m_tableView);
    });
    table->reloadData();
    m_header->egoAutoRefreshScrollView(table);
}

void DrivingRecordViewController::buildHeader(QWidget *v)
{
    auto *header = new QWidget(v);
    header->setGeometry(0, 0, v->width(), headerHeight);
    Fenwold::View::setBackgroundColor(header, Qt::white);

    auto *picture = new KZImageView(header);
    picture->setGeometry(4, 20, 40, 40);
    const QString base = vehicleIconBase();
    const QString name = m_vehicle ? m_vehicle->picture : QString();
    if (!base.isEmpty() || !name.isEmpty())
        picture->setImageWithURL(base + name);

    auto *title = label(header, 16, true, u"#005bac"_s);
    title->setText(m_vehicle ? m_vehicle->displayName() : QString());
    title->sizeToFit();
    // The height used for centring is only right after sizeToFit.
    title->move(54, (headerHeight - title->height()) / 2);

    const QPixmap arrowImage = pixmap(u"bsk_common_arrow"_s);
    auto *arrow = new ImageView(arrowImage, header);
    // A missing picture gets a fixed size, so the arrow's position can still be computed.
    const QSizeF arrowSize = arrowImage.isNull() ? QSizeF(8, 13) : ImageView::imageSize(arrowImage);
    arrow->setGeometry(QRectF(header->width() - 10 - arrowSize.width(), (headerHeight - arrowSize.height()) / 2,
                              arrowSize.width(), arrowSize.height())
                           .toRect());
    line(header, QRect(0, headerHeight - 1, header->width(), 1));

    // Created last so that it lies above its siblings and takes taps over the whole header.
    m_headerButton = new Button(header);
    m_headerButton->setGeometry(header->rect());
    connect(m_headerButton, &Button::clicked, this, &DrivingRecordViewController::allDayRecord);
}

void DrivingRecordViewController::takeRange()
{
    const DateData &range = m_datePicker->dateData();
    // The end is stretched to second 59 so that its whole minute counts: 08:00 to 09:30 becomes
    // 08:00:00 to 09:30:59.
    m_beginTime = u"%1 %2:00"_s.arg(range.date, range.startTime);
    m_endTime = u"%1 %2:59"_s.arg(range.date, range.endTime);
}

void DrivingRecordViewController::getData()
{
    // Without a vehicle the id is sent as JSON null, not as an empty text.
    startHttpConnectionWithRequestData(NetProtocolDict::trackSegmentListWithTimeBeginEndVehicle(
        m_beginTime, m_endTime, m_vehicle ? QJsonValue(m_vehicle->objId) : QJsonValue()));
}

void DrivingRecordViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_hasRecord = true;
    m_paging.loaded();
    m_paging.showFooter(allLoadedText());
    m_data = ModelMapper::fromJson<TrackSegmentListWithTime>(reply);
    // Must be renewed before the reload, since the cells look up their stay by row number.
    m_stayTimeArray = stayTimes(m_data->detail.segList);
    if (m_tableView)
        m_tableView->reloadData();
}

void DrivingRecordViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    m_paging.loaded();
    // Dropping the data makes segments() empty, so the reload clears the table instead of leaving
    // trips from an earlier range.
    m_data.reset();
    if (m_tableView)
        m_tableView->reloadData();
    Utility::showHttpErrorMessage(error);
}

void DrivingRecordViewController::allDayRecord()
{
    if (!m_hasRecord) {
        Toast::showText(noTrackText(), AppWindow::keyWindow(), Toast::defaultDuration);
        return;
    }
    pushScreen(ScreenRegistry::create(
        u"DrivingPathViewController"_s,
        {{u"startTime_gj"_s, m_beginTime}, {u"endTime_gj"_s, m_endTime}, {u"recUid"_s, u"oneseg"_s}}));
}

int DrivingRecordViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int DrivingRecordViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(segments().size());
}

TableViewCell *DrivingRecordViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    auto *cell = qobject_cast<DrivingRecordCell *>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new DrivingRecordCell(kCellIdentifier);
    // The local list keeps the Segment alive while setSegment reads it through the pointer; the
    // cell copies texts and does not hold on to the pointer.
    const QList<Segment> list = segments();
    const bool inside = indexPath.row >= 0 && indexPath.row < list.size();
    cell->setSegment(inside ? &list.at(indexPath.row) : nullptr, m_stayTimeArray.value(indexPath.row));
    return cell;
}

qreal DrivingRecordViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return DrivingRecordCell::rowHeight;
}

void DrivingRecordViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QList<Segment> list = segments();
    const bool inside = indexPath.row >= 0 && indexPath.row < list.size();
    // The trip is added only for a row that still exists; otherwise the map screen gets the
    // vehicle id alone.
    QVariantMap arguments{{u"vehicleObjId"_s, m_vehicle ? m_vehicle->objId : QString()}};
    if (inside)
        arguments.insert(u"seg"_s, ModelMapper::toJson(list.at(indexPath.row)));
    if (m_isFromInteraction && inside) {
        // Copied, because a reload may replace the list while the question is still open.
        const Segment segment = list.at(indexPath.row);
        QPointer<DrivingRecordViewController> self(this);
        Utility::showAlertWithTitile(
            QString(), shareQuestion(),
            [self, segment, arguments](int index, AlertView *) {
                if (!self)
                    return;
                if (index == 0) {
                    self->pushScreen(ScreenRegistry::create(u"DrivingPathViewController"_s, arguments));
                } else if (index == 1 && self->m_block) {
                    // The index follows the order of the button texts below: 0 views the track, 1
                    // sends it. Without a block, choosing 1 neither sends anything nor closes this
                    // screen.
                    self->m_block(segment);
                    self->dismissViewController(true);
                }
            },
            {u"查看轨迹"_s, u"发送轨迹"_s});
        return;
    }
    pushScreen(ScreenRegistry::create(u"DrivingPathViewController"_s, arguments));
}
