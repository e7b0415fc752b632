/*
 * Lists driving companies around the phone's position as a numbered timeline and dials them.
 * Position updates feed m_myLocation, the first usable one triggers getData, and replies append to
 * m_data, from which the table rows are built. Row heights depend on the note text, so noteHeight
 * is shared by the height method and buildCell. Cells are reused: their views are created once,
 * found again by tag and refilled for each row.
 */
#include "HelpDriveViewController.h"

#include "ActionSheetStringPicker.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZError.h"
#include "KZFooterView.h"
#include "KZImageView.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PhoneLink.h"
#include "PositionSource.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "Session.h"
#include "SystemHandoff.h"
#include "TimelineTail.h"
#include "UserData.h"
#include "Utility.h"

#include <QFontMetrics>
#include <cmath>

VELMOR_REGISTER_SCREEN(HelpDriveViewController)

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kFooterHeight = 60;
const QString kCell = QStringLiteral("Cell");

// The tag is how buildCell finds the label again in a reused cell. The label is returned so that
// the caller can set further properties.
Label *label(TableViewCell *cell, int tag, const QRect &frame, int size, bool grey)
{
    auto *l = new Label(cell->contentView());
    Fenwold::View::setTag(l, tag);
    l->setGeometry(frame);
    l->setFont(Fenwold::Label::pixelFont(size, true));
    l->setBackgroundColor(Qt::transparent);
    if (grey)
        l->setTextColor(Fenwold::Color::gray());
    return l;
}

// Gets no geometry here, because both lines depend on the row's height and are placed on each
// fill.
QWidget *line(TableViewCell *cell, int tag)
{
    auto *v = new QWidget(cell->contentView());
    Fenwold::View::setTag(v, tag);
    Fenwold::View::setBackgroundColor(v, Fenwold::Color::lightGray());
    return v;
}

QString orDashes(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("--") : value;
}
} // namespace

HelpDriveViewController::HelpDriveViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void HelpDriveViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_data.clear();
    PositionSource &source = PositionSource::instance();
    // Connected before updates start, so that the first position can't be missed.
    connect(&source, &PositionSource::positionUpdated, this, &HelpDriveViewController::locationUpdated);
    Utility::locationRequestAuthorization();
    source.startUpdatingLocation();

    setTitle(QStringLiteral("车辆代驾"));
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    attachPagingViews(m_tableView, QRectF(0, -kHeaderHeight, v->width(), kHeaderHeight),
                      QRectF(0, 0, v->width(), kFooterHeight));
    m_tableView->show();
    NotificationCenter::defaultCenter().addObserver(this, QString(NotificationName::switch_city),
                                                    [this](const Notification &n) { onCityChanged(n.object); });
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void HelpDriveViewController::locationUpdated(const GeoPosition &position)
{
    m_myLocation = position.coordinate;
    // Both coordinates at zero count as no position; a single zero is a real place on the equator
    // or prime meridian. The flag lets just the first position load the list, while later ones
    // still refresh m_myLocation for the next request.
    if (!m_getLocation && (m_myLocation.latitude != 0 || m_myLocation.longitude != 0)) {
        m_getLocation = true;
        getData();
    }
}

void HelpDriveViewController::getData()
{
    // Zero is the starting value of m_myLocation, so a refresh before the first position sends
    // nothing.
    if (m_myLocation.latitude == 0 && m_myLocation.longitude == 0)
        return;
    if (!Utility::SafeLocation(m_myLocation))
        return;
    // Comes after both checks, so that a call without a request doesn't begin a paging load.
    m_paging.begin();
    const UserDataPtr user = Session::current();
    // Without a user or sign data the city id is sent as a JSON null.
    const QJsonValue cityId = user && user->signData() ? QJsonValue(user->signData()->cityId) : QJsonValue();
    startHttpConnectionWithRequestData(NetProtocolDict::getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum(
        2, cityId, shortestNumberText(m_myLocation.longitude), shortestNumberText(m_myLocation.latitude), m_paging.curPageNo(),
        kPageSize));
}

void HelpDriveViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_helpDriverList = ModelMapper::fromJson<HelpDriverList>(reply);
    // Old rows have to go before the reply's rows are appended, and the tail is placed last
    // because it continues below the final row.
    clearForFirstPage(m_data);
    m_paging.pageArrived(reply);
    appendRows(m_data, m_helpDriverList.detail.deptList);
    placeTimelineTail();
}

void HelpDriveViewController::placeTimelineTail()
{
    // 27 is also the x of the vertical line in buildCell (tag 1006); the two must match for the
    // timeline to run on unbroken.
    TimelineTail::place(m_tableView, m_timelineTail, 27, 2 * view()->height(), Fenwold::Color::lightGray());
}

void HelpDriveViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    const bool firstPage = m_paging.failed();
    // A result the server itself refused shows the server's note and, on the first page, empties
    // the list. Other errors keep the rows and show the general failure text.
    if (error.code() == KZNetError::ResultNotZero && !error.userInfo().isEmpty()) {
        if (firstPage) {
            m_data.clear();
            if (m_tableView)
                m_tableView->reloadData();
            placeTimelineTail();
        }
        m_paging.showFooter(error.userInfo().value(QStringLiteral("resultNote")).toString());
        return;
    }
    m_paging.showFooter(m_paging.texts().failed);
}

ActionSheetStringPicker *HelpDriveViewController::callStore(int row, QWidget *anchor)
{
    if (row < 0 || row >= m_data.size())
        return nullptr;
    const QString phones = m_data.at(row).contactPhone;
    const QStringList parts = phones.split(QLatin1Char(','));
    // A text without a comma, even an empty one, splits into one part and is dialled directly;
    // "123,456" gives two and opens the picker.
    if (parts.size() <= 1) {
        PhoneLink::dial(phones, PhoneLink::Direct);
        return nullptr;
    }
    // The choice may come after this screen is gone; the QPointer is then null and the callback
    // does nothing.
    QPointer<HelpDriveViewController> self(this);
    return ActionSheetStringPicker::show(QStringLiteral("请选择电话号码"), parts, 0, anchor ? anchor : view(),
                                  [self](int, const QString &number) {
                                      if (!self)
                                          return;
                                      self->m_telFromArrayStr = number;
                                      PhoneLink::dial(self->m_telFromArrayStr, PhoneLink::Prompt);
                                      self->m_telFromArrayStr.clear();
                                  });
}

int HelpDriveViewController::noteHeight(const QString &note)
{
    if (note.isEmpty())
        return 20;
    // Font and width must equal those of the note label (tag 1005) in buildCell, or the text is
    // cut off or leaves a gap. The 20000 merely leaves the height unbounded in practice.
    const QFontMetrics metrics(Fenwold::Label::pixelFont(13, true));
    const int h = metrics.boundingRect(QRect(0, 0, 170, 20000), Qt::TextWrapAnywhere, note).height();
    // Text 20 high stays 20, while 48 gives 52 and so a row of 162.
    return h <= 20 ? 20 : int(std::trunc(h + 4.0));
}

int HelpDriveViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int HelpDriveViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

// Creates the views when no reusable cell is passed in, then fills them for the row in either
// case. Anything that differs between rows belongs in the second part, since a reused cell still
// carries the previous row's content.
TableViewCell *HelpDriveViewController::buildCell(TableViewCell *cell, int row)
{
    const int width = m_tableView ? m_tableView->width() : 320;
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        label(cell, 1000, QRect(50, 8, 185, 20), 15, false);
        auto *icon = new KZImageView(cell->contentView());
        Fenwold::View::setTag(icon, 1001);
        icon->setGeometry(40, 30, 70, 70);
        label(cell, 1002, QRect(110, 30, 185, 30), 13, true)->setNumberOfLines(0);
        label(cell, 1003, QRect(110, 60, 185, 20), 13, true);
        label(cell, 1004, QRect(110, 80, 130, 20), 13, true);
        label(cell, 1005, QRect(110, 100, 170, 20), 13, true)->setNumberOfLines(0);
        line(cell, 1006);
        line(cell, 1007);
        auto *circle = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_periphery_common_circle")),
                                     cell->contentView());
        circle->setGeometry(11, 2, 33, 33);
        Label *number = label(cell, 1008, QRect(11, 2, 33, 33), 13, false);
        number->setTextColor(Qt::white);
        number->setTextAlignment(Qt::AlignCenter);
        number->setAdjustsFontSizeToFitWidth(true);
        auto *phone = new Button(cell->contentView());
        Fenwold::View::setTag(phone, 1009);
        phone->setTag(1009);
        phone->setGeometry(width - 80, 80, 70, 24);
        phone->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_periphery_common_button")));
        phone->setTitle(QStringLiteral("   电话"));
        phone->setTitleColor(Fenwold::Color::darkGray());
        phone->setTitleFont(Fenwold::Label::pixelFont(13, true));
        auto *phoneIcon = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_periphery_common_phone")),
                                        phone);
        phoneIcon->setGeometry(10, 5, 16, 15);
        // The handler reads the row from the cell at the time of the click. Capturing the row
        // number instead would dial the company the cell was first built for.
        QPointer<TableViewCell> guard(cell);
        connect(phone, &Button::clicked, this, [this, guard, phone] {
            if (guard)
                callStore(guard->property("row").toInt(), phone);
        });
        if (row == 0) {
            auto *top = new QWidget(cell->contentView());
            Fenwold::View::setBackgroundColor(top, Fenwold::Color::lightGray());
            top->setGeometry(0, 0, width, 1); // 0.5 or 1 pt: one point on this whole-point grid
        }
    }
    // Has to be renewed on each fill: a cell built for row 0 and reused for row 9 must call row
    // 9's company.
    cell->setProperty("row", row);
    // The row must be a valid index, as at() doesn't accept others.
    const DriverDepList &record = m_data.at(row);
    const int h = noteHeight(record.note);
    // The casts below are unchecked, so each tag must keep the view type it was created with.
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    static_cast<Label *>(find(1000))->setText(record.deptName);
    static_cast<KZImageView *>(find(1001))->setImageWithURL(record.icon);
    static_cast<Label *>(find(1002))->setText(QStringLiteral("地址:%1").arg(orDashes(record.address)));
    static_cast<Label *>(find(1003))->setText(QStringLiteral("价格:%1").arg(orDashes(record.price)));
    static_cast<Label *>(find(1004))->setText(QStringLiteral("电话:%1").arg(orDashes(record.contactPhone)));
    auto *note = static_cast<Label *>(find(1005));
    note->setText(record.note);
    // The note starts at y 100. With h 20 it ends at 120, the row is 130 high and its bottom line
    // lies at y 129.
    note->resize(170, h);
    // The row clips its children: the line under the row lies on its last point, and the last
    // row's timeline runs on below it as the list's own (placeTimelineTail).
    find(1006)->setGeometry(27, 0, 1, h + 110);
    find(1007)->setGeometry(27, h + 109, width - 27, 1);
    static_cast<Label *>(find(1008))->setText(QString::number(row + 1));
    cell->setGeometry(0, 0, width, h + 110);
    return cell;
}

TableViewCell *HelpDriveViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The dequeued cell may be null; buildCell then makes a new one.
    return buildCell(tableView->dequeueReusableCellWithIdentifier(kCell), indexPath.row);
}

qreal HelpDriveViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return 0;
    // Must stay equal to the h + 110 that buildCell gives the cell, or rows are clipped or drift
    // apart.
    return noteHeight(m_data.at(indexPath.row).note) + 110;
}
