/*
 * Shows partner businesses near the phone as table rows with picture, name, address, telephone and
 * distance. Loading the view starts a position lookup; the first usable fix is stored and sets off
 * a refresh, and getData sends that position, the category and a page number to the server. A
 * reply extends m_mData, which feeds both the table and the notification meant for the map. Rows
 * are reused, so each fill replaces the record and lays the row out again. A chosen business
 * leaves the list as a notification; the list opens no page itself.
 */
#include "PoiListViewController.h"

#include "ActionSheetStringPicker.h"
#include "Analytics.h"
#include "ApiAddress.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "KZFooterView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "PhoneLink.h"
#include "PoiMapViewController.h"
#include "ScreenRegistry.h"
#include "TapGesture.h"
#include "Utility.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Arguments: "category".
const bool velmorScreen_PoiListViewController = [] {
    // The constant exists only so that this lambda runs during static initialisation, before the
    // screen is asked for by name. A missing category reaches the constructor as an empty string.
    ScreenRegistry::registerScreen(u"PoiListViewController"_s, {u"category"_s}, [](const QVariantMap &arguments) {
        return new PoiListViewController(arguments.value(u"category"_s).toString());
    });
    return true;
}();

// The coordinate as the platform's default number text ("116.4", "0").
QString coordinateText(double value)
{
    // Fifteen significant digits keep a decimal such as 116.4 free of binary noise; seventeen
    // would print its trailing error digits.
    return QString::number(value, 'g', 15);
}

} // namespace

// ---- row

POITableViewCell::POITableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(TableViewCell::Style::Default, reuseIdentifier, parent)
{
    setUP();
}

ActionSheetStringPicker *POITableViewCell::phonePicker() const
{
    // m_picker is a weak pointer, so a picker that has been destroyed gives null here rather than
    // a dangling pointer.
    return qobject_cast<ActionSheetStringPicker *>(m_picker.data());
}

void POITableViewCell::setUP()
{
    QWidget *content = contentView();
    m_logoImageView = new KZImageView(content);
    m_titleLabel = makeShrinkingLabel(content, 14, false, Qt::black);
    m_addressLabel = makeShrinkingLabel(content, 14, false, Qt::black);
    m_addressLabel->setNumberOfLines(2);
    m_phoneLabel = makeShrinkingLabel(content, 12, false, Qt::black);
    m_phoneLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Attached once per cell, not once per record: the handler reads m_detailData when the tap
    // comes, so a reused row dials its current business.
    TapGesture::attach(m_phoneLabel, [this] { phoneTapped(); });
    m_distanceLabel = makeShrinkingLabel(content, 12, false, Qt::red);
    m_distanceLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void POITableViewCell::setDetailData(const FindBusinessDetail &detail)
{
    m_detailData = detail;
    m_logoImageView->setImageWithURL(detail.s_photo_url, Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
    m_titleLabel->setText(detail.name);
    m_addressLabel->setText(detail.address);
    m_phoneLabel->setText(detail.telephone);
    m_distanceLabel->setText(detail.distanceText());
    // Lays out even when the size is unchanged, because an empty telephone moves the other labels
    // and a reused row may have had one before.
    layoutSubviews();
}

void POITableViewCell::phoneTapped()
{
    const QString telephone = m_detailData.telephone;
    // No telephone at all: nothing to dial and no empty picker.
    if (telephone.isEmpty())
        return;
    // split keeps empty parts: "123," gives "123" and "", so it opens the picker, and the check in
    // the callback ignores a choice of the empty entry.
    const QStringList parts = telephone.split(u',');
    if (parts.size() == 1) {
        PhoneLink::dial(telephone, PhoneLink::Prompt);
        return;
    }
    m_picker = ActionSheetStringPicker::show(u"请选择电话号码"_s, parts, 0, this, [](int, const QString &number) {
        if (!number.isEmpty())
            PhoneLink::dial(number, PhoneLink::Prompt);
    });
}

void POITableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal h = height();
    const qreal w = width();
    const qreal p = m_contentPadding;
    // The picture keeps a 640:480 shape inside the padding. The product is floating point from the
    // left, so nothing is cut off: a row of 88 gives 72 x 640 / 480 = 96 wide, with its right edge
    // at 104.
    const QRectF picture(p, p, (h - 2 * p) * 640 / 480, h - 2 * p);
    if (m_logoImageView)
        m_logoImageView->setGeometry(picture.toRect());
    const qreal x = picture.right() + 10;
    const qreal columnWidth = w - picture.right() - 20;
    // The gap left between three lines of 20 with margins of 14 above and below. It is 0 at the
    // height of 88, so the lines start at 14, 34 and 54.
    const qreal g = (h - 88) / 2;
    if (!m_titleLabel)
        return;
    const bool noPhone = m_phoneLabel->text().isEmpty();
    const qreal nameTop = noPhone ? ((h - 60) - g) / 2 : 14;
    const QRectF name(x, nameTop, columnWidth, 20);
    const QRectF address(x, name.bottom() + g, columnWidth, 20);
    const QRectF phone(x, address.bottom() + g, columnWidth / 2, 20);
    const qreal distanceTop = noPhone ? address.bottom() + g : phone.top() + g;
    m_titleLabel->setGeometry(name.toRect());
    m_addressLabel->setGeometry(address.toRect());
    m_phoneLabel->setGeometry(phone.toRect());
    m_distanceLabel->setGeometry(QRectF(phone.right(), distanceTop, columnWidth / 2, 20).toRect());
}

// ---- list

PoiListViewController::PoiListViewController(QObject *parent) : BaseTableViewController(TableView::Style::Plain, parent) {}

PoiListViewController::PoiListViewController(const QString &category, QObject *parent)
    : PoiListViewController(parent)
{
    m_category = category;
}

// Built from the title at the moment of the call, so the begin and end of a page view match only
// while the title stays the same.
QString PoiListViewController::pageTitle() const
{
    return u"大众点评[%1]列表页面"_s.arg(title());
}

void PoiListViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(pageTitle());
}

void PoiListViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(pageTitle());
}

void PoiListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_mData.clear();
    m_lookup = new PositionLookup(this);
    // Both signals are connected before start(), so an answer that comes at once is not lost.
    connect(m_lookup, &PositionLookup::positionUpdated, this, &PoiListViewController::locationUpdated);
    connect(m_lookup, &PositionLookup::failed, this, [this] { locationFailed(); });
    Utility::locationRequestAuthorization();
    m_lookup->start();
}

void PoiListViewController::locationUpdated(const GeoPosition &position)
{
    // Stored before the refresh below, since getData reads the position from this member.
    m_myLocation = position;
    // Exactly 0, 0 counts as no fix: the lookup still stops, but m_getLocation stays false, which
    // lets a later getData start it again.
    const bool usable = position.coordinate.latitude != 0 || position.coordinate.longitude != 0;
    if (usable && !m_getLocation) {
        egoAutoRefresh();
        m_getLocation = true;
    }
    // The first fix serves the list's whole life. The source is the app's shared one, so the list
    // stops listening rather than stopping it for everyone.
    m_lookup->stop();
}

// While the flag is set, getData reports the missing position without starting a new lookup;
// otherwise a failure could start the very lookup that fails next. The rollback clears the flag on
// return, which is what lets a later pull try again.
void PoiListViewController::locationFailed()
{
    // The refresh finds no position and says so; the user's next pull looks again.
    const QScopedValueRollback failing(m_showingLocationFailure, true);
    egoAutoRefresh();
}

void PoiListViewController::getData()
{
    // An invalid position becomes 0, 0 and so falls into the branch below. Both parts must be
    // under 1 for that: 0.9, 0.4 is refused, while 116.4, 0.5 goes through.
    const double longitude = m_myLocation.isValid() ? m_myLocation.coordinate.longitude : 0;
    const double latitude = m_myLocation.isValid() ? m_myLocation.coordinate.latitude : 0;
    // Integer parts both 0: no position.
    if (std::abs(longitude) < 1 && std::abs(latitude) < 1) {
        // Looks again only if no fix ever came, the lookup exists (viewDidLoad creates it) and
        // none is already pending.
        if (!m_showingLocationFailure && !m_getLocation && m_lookup && !m_lookup->isWaitingForFailure())
            m_lookup->start();
        // No request goes out on this path, so no reply will end the loading state; it has to be
        // ended here.
        setIsLoading(false);
        doneLoadingTableViewData();
        footerView()->showTitleWithActivity(noPositionText(), false);
        return;
    }
    footerView()->showTitleWithActivity(QString(), false);
    setIsLoading(true);
    // curPageNo() counts the pages that have arrived, so a fresh list at 0 asks for page 1. Only a
    // successful reply raises it, and a failed page is therefore asked for again.
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::findBusinessListLongitudeLatitudePageLimit(m_category, coordinateText(longitude),
                                                                    coordinateText(latitude), curPageNo() + 1,
                                                                    pageSize),
        ApiAddress::url().toString());
}

// Climbs from the tapped widget to the row that holds it and announces that row's business. A
// sender outside any row, or null, does nothing.
void PoiListViewController::goMap(QWidget *sender)
{
    for (QWidget *w = sender; w; w = w->parentWidget()) {
        if (auto *cell = qobject_cast<POITableViewCell *>(w)) {
            NotificationCenter::defaultCenter().post(NotificationName::show_poi, QVariant::fromValue(cell->detailData()));
            return;
        }
    }
}

void PoiListViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    setIsLoading(false);
    const FindBusinessList list = ModelMapper::fromJson<FindBusinessList>(reply);
    doneLoadingTableViewData();
    // Must be read before setCurPageNo below. Old rows are dropped only now, when their
    // replacement has arrived, so a failed refresh leaves them on screen.
    const bool firstPage = curPageNo() == 0;
    if (firstPage)
        m_mData.clear();
    m_mData.append(list.detail.dataList);
    // isLastPageLoaded compares this count with the rows: after two pages with 65 rows, 80 > 65
    // ends the paging, while exactly 80 rows lead to one more request.
    setCurPageNo(curPageNo() + 1);
    QString footer = list.totalRecordNum >= pageSize ? moreText() : u"已加载全部内容"_s;
    if (firstPage && list.detail.dataList.isEmpty())
        footer = emptyText();
    footerView()->showTitleWithActivity(footer, false);
    // mid() stops at the end of the list: 40 rows after page one are all sent, of 80 rows after
    // page two the first 60.
    NotificationCenter::defaultCenter().post(NotificationName::show_poilist,
                                             QVariant::fromValue(m_mData.mid(0, mapRecords)));
    tableView()->reloadData();
}

// Rows and page count stay untouched, so the next attempt asks for the same page.
void PoiListViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    setIsLoading(false);
    doneLoadingTableViewData();
    footerView()->showTitleWithActivity(failedText(), false);
    Utility::showHttpErrorMessage(error);
}

qreal PoiListViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 0;
}

qreal PoiListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 88;
}

int PoiListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_mData.size());
}

TableViewCell *PoiListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<POITableViewCell *>(tableView->dequeueReusableCellWithIdentifier(u"Cell"_s));
    if (!cell) {
        cell = new POITableViewCell(u"Cell"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    // The size comes before the data because setDetailData lays out from the cell's width and
    // height. The 88 must agree with the row height given to the table.
    cell->resize(tableView->width(), 88);
    // value() gives a blank record for a row outside the list, where at() would assert.
    cell->setDetailData(m_mData.value(indexPath.row));
    return cell;
}

void PoiListViewController::tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_mData.size())
        return;
    NotificationCenter::defaultCenter().post(NotificationName::show_poi, QVariant::fromValue(m_mData.at(indexPath.row)));
}
