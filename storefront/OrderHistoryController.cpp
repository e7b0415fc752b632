/*
 * Shows a vehicle's service bookings as a time line grouped by year, loaded page by page. The
 * first appearance starts a refresh at page 0; getData sends the request, and the reply handler
 * merges the records into m_hisDataByYear, which the table callbacks read. Row heights and row
 * contents both come from rowLayout, so a change to the spacing has to be made there and in the
 * cell code together. The line's x position is likewise worked out twice, once for the rows and
 * once for the tail drawn below the last row.
 */
#include "OrderHistoryController.h"

#include "ApiAddress.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Argument: "vehicleNum", the plate shown in every row (may be absent).
const bool velmorScreen_OrderHistoryController = [] {
    // The constant exists for its initialiser, which registers the screen during static
    // initialisation. Without a "vehicleNum" argument the plate becomes an empty string and the
    // rows show a blank plate line.
    ScreenRegistry::registerScreen(u"OrderHistoryController"_s, {u"vehicleNum"_s}, [](const QVariantMap &arguments) {
        auto *screen = new OrderHistoryController;
        screen->setVehicleNum(arguments.value(u"vehicleNum"_s).toString());
        return screen;
    });
    return true;
}();

// Measured from the bubble's left edge. The text width next to it serves both for measuring in
// wrappedHeight and for the label geometry; if the two differed, the text would wrap at other
// places than measured.
constexpr int kTextX = 55;
constexpr int kTextWidth = 150;
constexpr int kGap = 10;
constexpr int kBubbleY = 21;

// The geometry is left to the caller.
Label *makeLabel(QWidget *parent, const QString &name, const QFont &f, const QString &text)
{
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setFont(f);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

// The height of a text wrapped at the bubble's text width.
int wrappedHeight(const QString &text, int points)
{
    // The probe has to use the point size of the label that will show the text, 13 for the store
    // and 14 for the service time. The height is rounded up so that a fraction of a point doesn't
    // cut off the last line.
    Label probe;
    probe.setFont(Fenwold::Label::pixelFont(points));
    probe.setNumberOfLines(0);
    probe.setText(text);
    return int(std::ceil(probe.textSize(QSizeF(kTextWidth, 100000)).height()));
}

// The whole string has to match the format. A value with a time of day after the date gives an
// invalid QDate, which callers test with isValid().
QDate bookingDate(const QString &bookDate)
{
    return QDate::fromString(bookDate, u"yyyy-MM-dd"_s);
}

} // namespace

// Shifts the bubble and, together with the line offset, the time line. Modes are compared exactly,
// width first, so a swapped or unlisted size falls through to 56.
float decideOffsetX::getOffsetXAssociateWithCurrentDevice()
{
    const QSize mode = Fenwold::Screen::currentModePixels();
    if (mode == QSize(640, 960) || mode == QSize(320, 480) || mode == QSize(640, 1136) || mode == QSize(320, 568))
        return 46;
    if (mode == QSize(750, 1334) || mode == QSize(375, 667))
        return 63;
    if (mode == QSize(1242, 2208) || mode == QSize(1125, 2001))
        return 73;
    return 56;
}

// Subtracted from 103 plus the other offset to place the line. A 640x1136 mode gives 103 + 46 - 65
// = 84, a 750x1334 mode 103 + 63 - 70 = 96, and an unlisted mode 103, as both offsets are then 56.
float decideOffsetX::getLineOffsetXAssociateWithCurrentDevice()
{
    const QSize mode = Fenwold::Screen::currentModePixels();
    if (mode == QSize(640, 960) || mode == QSize(320, 480))
        return 60;
    if (mode == QSize(640, 1136) || mode == QSize(320, 568))
        return 65;
    if (mode == QSize(750, 1334) || mode == QSize(375, 667))
        return 70;
    if (mode == QSize(1242, 2208) || mode == QSize(1125, 2001))
        return 75;
    return 56;
}

OrderHistoryController::OrderHistoryController(QObject *parent)
    : BaseTableViewController(TableView::Style::Grouped, parent)
{
}

QString OrderHistoryController::yearKey(const QString &bookDate)
{
    const QDate date = bookingDate(bookDate);
    return date.isValid() ? u"%1年"_s.arg(date.year()) : QString();
}

// An unknown type gives an empty name, which the cell takes as a sign to set no picture.
QString OrderHistoryController::pictureFor(const QString &bookType)
{
    if (bookType == u"1")
        return u"maintain_reservation"_s;
    if (bookType == u"2")
        return u"vehicle_maintenance"_s;
    if (bookType == u"3")
        return u"insurance_reservation"_s;
    return {};
}

// Both the height callback and the cell builder call this, so a row's reserved height and its
// drawn content agree.
OrderHistoryController::RowLayout OrderHistoryController::rowLayout(const Record &record) const
{
    RowLayout row;
    const QDate date = bookingDate(record.bookDate);
    // With an unreadable date the three date texts stay empty; the row is still laid out in full.
    if (date.isValid()) {
        row.year = u"%1年"_s.arg(date.year());
        row.month = u"%1月"_s.arg(date.month());
        row.day = u"%1日%2"_s.arg(date.day()).arg(Fenwold::Date::weekName(QDateTime(date, QTime(0, 0))));
    }
    row.picture = pictureFor(record.bookType);
    row.plate = m_vehicleNum;
    row.store = u"预约4S店:%1"_s.arg(record.authName);
    row.serviceTime = u"服务时间:%1"_s.arg(record.serviceTime.isEmpty() ? u"--"_s : record.serviceTime);
    row.status = record.statusText();
    // These point sizes repeat the fonts the cell gives the two labels; change them in both
    // places.
    row.storeHeight = wrappedHeight(row.store, 13);
    row.serviceTimeHeight = wrappedHeight(row.serviceTime, 14);
    // plate (y 8, 15 high), store, service time, status (15 high), each 10 apart; 10 below.
    const int statusBottom = 8 + 15 + kGap + row.storeHeight + kGap + row.serviceTimeHeight + kGap + 15;
    // With a store text 16 high and a service time 17 high, statusBottom is 8 + 15 + 10 + 16 + 10
    // + 17 + 10 + 15 = 101, the bubble 111 and the row 21 + 111 + 10 = 142.
    row.bubbleHeight = statusBottom + kGap;
    row.rowHeight = kBubbleY + row.bubbleHeight + kGap;
    return row;
}

void OrderHistoryController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(u"预约历史"_s);
    // Makes the first viewDidAppear load the list.
    m_isNeedRefresh = true;
    tableView()->setBackgroundColor(QColor(243, 244, 245));
    tableView()->setBackgroundView(nullptr);
    tableView()->setSeparatorStyle(TableView::SeparatorStyle::None);
}

// Coming back from another screen doesn't load again, because egoAutoRefresh has cleared the flag
// by then.
void OrderHistoryController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    if (m_isNeedRefresh)
        egoAutoRefresh();
}

void OrderHistoryController::egoAutoRefresh()
{
    // Set before the base class refreshes: page 0 is what makes the reply handler drop the old
    // groups instead of adding to them.
    setCurPageNo(0);
    BaseTableViewController::egoAutoRefresh();
    m_isNeedRefresh = false;
}

// The booking list is asked for by the current vehicle's id, else by the default id from the
// sign-in data, else with an empty id. Without a session the user id is empty too.
void OrderHistoryController::getData()
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = currentVehicle();
    QString objId = vehicle ? vehicle->objId : QString();
    if (objId.isEmpty() && session && session->signData())
        objId = session->signData()->defaultPrivObjId;
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::onlineBookingHisPageNoOnePageNumObjId(session ? session->userId() : QString(), curPageNo(),
                                                               10, objId),
        ApiAddress::url().toString());
}

void OrderHistoryController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // A reply for page 0 replaces the list, a later page adds to it. The page number is tested
    // before the base class handles the reply.
    if (curPageNo() == 0)
        m_hisDataByYear.clear();
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    const OrderHistory history = ModelMapper::fromJson<OrderHistory>(reply);
    // Newest year first (for "yyyy年" keys the same order as allKeysSortedByKeyDesc); a date that
    // did not read has the empty key and comes last.
    Fenwold::Sections::addToGroups<Record>(
        m_hisDataByYear, history.detail.list, [](const Record &r) { return yearKey(r.bookDate); },
        Qt::DescendingOrder);
    // The reload comes first, since placeTailLine asks the table for the rectangle of the last row
    // and needs the one for the new data.
    tableView()->reloadData();
    placeTailLine();
}

void OrderHistoryController::placeTailLine()
{
    TableView *table = tableView();
    if (!table)
        return;
    // Made once and then moved on later calls. The QPointer turns null if the widget is deleted
    // elsewhere, and the next call makes a new one.
    if (!m_tailLine) {
        m_tailLine = new QWidget;
        m_tailLine->setObjectName(u"tailLine"_s);
        Fenwold::View::setBackgroundColor(m_tailLine, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
    }
    // The last row of the last section is where the line has to be carried on; with no sections
    // the row count is taken as 0 and the line is hidden.
    const int sections = numberOfSectionsInTableView(table);
    const int rows = sections > 0 ? tableViewNumberOfRowsInSection(table, sections - 1) : 0;
    if (rows == 0) {
        m_tailLine->hide();
        return;
    }
    // The same sum as lineX in the cell, including the cut to whole numbers, so that the tail
    // meets the rows' line without a step.
    const int lineX = 103 + int(decideOffsetX::getOffsetXAssociateWithCurrentDevice())
                      - int(decideOffsetX::getLineOffsetXAssociateWithCurrentDevice());
    // QRectF::bottom() is the top plus the height, so the tail starts right where the last row
    // ends.
    const QRectF last = table->rectForRowAtIndexPath(IndexPath(sections - 1, rows - 1));
    table->addContentSubview(m_tailLine, QRectF(lineX, last.bottom(), 1, 2 * view()->height()));
}

int OrderHistoryController::numberOfSectionsInTableView(TableView *)
{
    return int(m_hisDataByYear.size());
}

// value() returns an empty group for a section out of range, which gives 0 rows.
int OrderHistoryController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return int(m_hisDataByYear.value(section).items.size());
}

qreal OrderHistoryController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

qreal OrderHistoryController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0.1;
}

// Measures the wrapped texts anew on each call; nothing is cached.
qreal OrderHistoryController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return rowLayout(m_hisDataByYear.value(indexPath.section).items.value(indexPath.row)).rowHeight;
}

// Builds the row's widgets from its record: date column at the left, then line, type picture and
// bubble with four texts.
TableViewCell *OrderHistoryController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                      const IndexPath &indexPath)
{
    // What doesn't depend on the record is set once, on a new cell; the rest is done below for new
    // and reused cells alike.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(u"CellIdentifier"_s);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, u"CellIdentifier"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
        cell->setBackgroundView(new QWidget);
        cell->setSelectedBackgroundView(new QWidget);
    }
    // A reused row is built again from its own record.
    QWidget *content = cell->contentView();
    // Direct children only: deleting the date column deletes its labels with it, so a recursive
    // list would hold pointers to labels already gone.
    qDeleteAll(content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    Fenwold::View::setBackgroundColor(content, Qt::transparent);

    const Record record = m_hisDataByYear.value(indexPath.section).items.value(indexPath.row);
    const RowLayout row = rowLayout(record);
    const int o = int(decideOffsetX::getOffsetXAssociateWithCurrentDevice());
    const int l = int(decideOffsetX::getLineOffsetXAssociateWithCurrentDevice());
    cell->resize(tableView->width(), row.rowHeight);

    auto *dateColumn = new QWidget(content);
    dateColumn->setGeometry(0, 0, 100, 63);
    // The lines are stacked without gaps: 0 to 25, 25 to 45 and 45 to 60.
    const struct
    {
        const char *name;
        QString text;
        int points, y, height;
    } dateLines[] = {{"year", row.year, 18, 0, 25}, {"month", row.month, 18, 25, 20}, {"day", row.day, 10, 45, 15}};
    for (const auto &line : dateLines) {
        Label *label = makeLabel(dateColumn, QString::fromLatin1(line.name), Fenwold::Label::pixelFont(line.points), line.text);
        label->setGeometry(0, line.y, 100, line.height);
        label->setTextAlignment(Qt::AlignCenter);
        // The size of 10 marks the day line, the one drawn in gray; changing its size above has to
        // be followed here.
        if (line.points == 10)
            label->setTextColor(Fenwold::Color::gray());
    }

    const int lineX = 103 + o - l;
    // The run below the last row is the table's own (placeTailLine): a row clips its children.
    const int lineHeight = row.rowHeight + (indexPath.row == 0 ? 1 : 0);
    // Created before the picture, because later siblings lie on top in Qt and the picture has to
    // cover the line.
    auto *timeLine = new QWidget(content);
    timeLine->setObjectName(u"timeLine"_s);
    timeLine->setGeometry(lineX, 0, 1, lineHeight);
    Fenwold::View::setBackgroundColor(timeLine, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));

    auto *typeImage = new ImageView(content);
    typeImage->setObjectName(u"typeImage"_s);
    // Moved left by half its width of 34, which centres it on the line.
    typeImage->setGeometry(lineX - 17, 15, 34, 34);
    if (!row.picture.isEmpty())
        typeImage->setImage(Fenwold::Image::pixmapNamed(row.picture));

    // With an offset of 63 the bubble runs from 136 to 349 and its texts from 136 + 55 = 191 to
    // 341.
    const int bubbleX = o + 73;
    auto *bubble = new ImageView(content);
    bubble->setObjectName(u"bubble"_s);
    bubble->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"cellBg"_s), 21, 11));
    bubble->setGeometry(bubbleX, kBubbleY, o + 150, row.bubbleHeight);

    // The texts stand on the bubble, laid out in the row's coordinates so none is clipped.
    const int x = bubbleX + kTextX;
    // From here y follows the same steps as rowLayout. With heights 16 and 17 the texts start at
    // 29, 54, 80 and 107; the status ends at 122, 10 above the bubble's bottom at 21 + 111 = 132.
    int y = kBubbleY + 8;
    Label *plate = makeLabel(content, u"plate"_s, Fenwold::Label::pixelFont(15, true), row.plate);
    plate->setGeometry(x, y, kTextWidth, 15);
    y += 15 + kGap;
    Label *store = makeLabel(content, u"store"_s, Fenwold::Label::pixelFont(13), row.store);
    // Unlimited lines, as in the probe of wrappedHeight; a single line would not fill the measured
    // height.
    store->setNumberOfLines(0);
    store->setGeometry(x, y, kTextWidth, row.storeHeight);
    y += row.storeHeight + kGap;
    Label *service = makeLabel(content, u"serviceTime"_s, Fenwold::Label::pixelFont(14), row.serviceTime);
    service->setNumberOfLines(0);
    service->setGeometry(x, y, kTextWidth, row.serviceTimeHeight);
    y += row.serviceTimeHeight + kGap;
    Label *status = makeLabel(content, u"status"_s, Fenwold::Label::pixelFont(13), row.status);
    status->setGeometry(x, y, kTextWidth, 15);
    return cell;
}
