/*
 * Builds a page with two tables: one holds a single card about the vehicle's 4S store, the other
 * lists its advisers by department. viewDidLoad starts the position lookup and sends the staff
 * request, while the store request waits for a position or a location failure. Both replies arrive
 * in one success handler, which tells them apart by tag, keeps the data in members and reloads the
 * matching table. The table callbacks read those members and tell the two tables apart by pointer.
 * Number taps in the card and in the adviser rows end in the same dialling helper.
 */
#include "Car4SStoreIntroduceViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PhoneLink.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Utility.h"

#include <QFontMetrics>
#include <cmath>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(Car4SStoreIntroduceViewController)

namespace {

Label *makeLabel(QWidget *parent, const QRect &frame, const QString &text, int points = 13, bool bold = false)
{
    // The factory receives the size less 14, so the default 13 becomes -1, a 14-point header 0 and
    // the 15-point store name 1.
    Label *label = Fenwold::Label::labelDefaultWithFrameWithFontWithColorIsBold(frame, points - 14, QColor(Qt::black),
                                                                              bold);
    // Giving a QWidget a new parent hides it and moves it to the parent's origin, so the geometry
    // is set again and show() called afterwards.
    label->setParent(parent);
    label->setGeometry(frame);
    label->setText(text);
    label->setAdjustsFontSizeToFitWidth(true);
    label->show();
    return label;
}

QWidget *sectionHeader(const QString &title, int width, int height)
{
    auto *header = new ImageView(Fenwold::Image::pixmapNamed(u"header"_s));
    header->resize(width, height);
    // Starting 10 in and 20 narrower than the header, the title keeps a margin of 10 on both
    // sides.
    Label *label = makeLabel(header, QRect(10, 0, width - 20, height), title, 14, true);
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#555555"_s));
    return header;
}

// The phone's dialling of a tapped number link; false (handled) when something is left to dial.
bool dialLink(const RichTextLink &link)
{
    const QString number = Car4SStoreIntroduceViewController::numberOfLink(link);
    // A link whose text was nothing but the prefix leaves an empty number; true then hands the tap
    // back to the label instead of opening a dial prompt.
    if (Fenwold::String::isStringEmpty(number))
        return true;
    PhoneLink::dial(number, PhoneLink::Prompt);
    return false;
}

// Picks the department id sent with both requests: the selected vehicle's authId first, then the
// session's operatorDeptId, and a null string when there is no session or no sign data.
// blankCounts decides whether an authId made only of blanks is passed over too; the store request
// asks for that, the staff request does not.
QString deptIdOfVehicle(bool blankCounts)
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = session ? session->curSelectedVechile() : VehiclePtr();
    const QString authId = vehicle ? vehicle->authId : QString();
    const bool empty = blankCounts ? Fenwold::String::isStringEmptyOrBlank(authId) : Fenwold::String::isStringEmpty(authId);
    if (!empty)
        return authId;
    return session && session->signData() ? session->signData()->operatorDeptId : QString();
}

} // namespace

RichTextLabel *makeStorePhoneLabel(const QString &number, RichTextLabelDelegate *delegate, QWidget *parent)
{
    auto *label = new RichTextLabel(parent);
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#C4C4C4"_s));
    label->setLinkColor(Fenwold::Color::colorWithHexString(u"#1BA7FF"_s));
    label->setLinkUnderlined(true);
    label->setCharacterWrap(true);
    label->setDetectsPhoneNumbers(true);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setDelegate(delegate);
    // The label reads its text as rich text, so the number is escaped to keep characters such as <
    // or & from being taken as markup.
    label->setText(RichTextLabel::escaped(number));
    return label;
}

// ---- adviser row

Car4SAdviserCell::Car4SAdviserCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(TableViewCell::Style::Default, reuseIdentifier, parent)
{
    createVehicleDetail();
}

// Lays the row out once, with empty texts, from the constructor; set4sAdviserData then only fills
// the widgets, so a reused row needs no new layout. The height of 80 matches the row height the
// page reports for the adviser table.
void Car4SAdviserCell::createVehicleDetail()
{
    m_view = new QWidget(contentView());
    m_view->setGeometry(0, 0, 320, 80);
    m_imgView = new KZImageView(m_view);
    m_imgView->setGeometry(40, 10, 74, 56);
    Fenwold::View::setBackgroundColor(m_imgView, Qt::white);
    m_adviserName = makeLabel(m_view, QRect(130, 10, 180, 20), QString());
    m_adviserPost = makeLabel(m_view, QRect(130, 30, 180, 20), QString());
    makeLabel(m_view, QRect(130, 50, 180, 20), u"电话:"_s);
    // The cell makes itself the delegate, so a tapped number comes to its own
    // richTextLabelShouldFollowLink and not to the page.
    m_adviserPhone = makeStorePhoneLabel(QString(), this, m_view);
    m_adviserPhone->setGeometry(165, 50, 185, 20);
}

void Car4SAdviserCell::set4sAdviserData(const std::optional<QueryStaffList> &staff, const IndexPath &indexPath)
{
    if (!staff)
        return;
    // value() gives a default-constructed entry for an index outside the list, so a path that no
    // longer fits the reply yields empty texts instead of an out-of-range access.
    const dataListDetail department = staff->detail.dataList.value(indexPath.section);
    const stafDetail adviser = department.staffList.value(indexPath.row);
    m_imgView->setImageWithURL(adviser.picUrl, Fenwold::Image::pixmapNamed(u"qmd_4s_portrait_default"_s));
    m_adviserName->setText(u"姓名: %1"_s.arg(adviser.name));
    m_adviserPost->setText(u"岗位: %1"_s.arg(department.deptName));
    m_adviserPhone->setText(RichTextLabel::escaped(adviser.phone));
}

bool Car4SAdviserCell::richTextLabelShouldFollowLink(RichTextLabel *, const RichTextLink &link)
{
    return dialLink(link);
}

// ---- the page

Car4SStoreIntroduceViewController::Car4SStoreIntroduceViewController(QObject *parent) : BaseViewController(parent) {}

// Used for both the row height and the card layout, which must agree. A measured 45.6 gives 49
// (49.6 cut down), while 20 or less gives 20.
int Car4SStoreIntroduceViewController::descriptionHeight(const QString &note, int width)
{
    QFont font;
    font.setPixelSize(13);
    // The rectangle is 20000 high so that the wrapped text has room to grow and only the width
    // limits it. The lower bound of 1 covers a view narrower than the 70 points the callers take
    // off: a 60-wide view would otherwise pass -10.
    const qreal measured =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1, width), 20000), Qt::TextWrapAnywhere, note).height();
    if (note.isEmpty() || measured <= 20)
        return 20;
    return int(measured + 4);
}

QString Car4SStoreIntroduceViewController::numberOfLink(const RichTextLink &link)
{
    // remove() edits the string in place, so it works on a copy and the link stays unchanged.
    QString number = link.text;
    return number.remove(u"电话："_s);
}

// Reads the raw reply and not the mapped structure, because only there can a missing or null
// contact be told from an empty one. Before the first reply the chained lookups end in an
// undefined value and give the bare caption. Going through QVariant also lets a numeric contact
// show as text.
QString Car4SStoreIntroduceViewController::contactText() const
{
    const QJsonValue person = m_departmentReply.value(u"detail"_s).toObject().value(u"contactPerson"_s);
    if (person.isUndefined() || person.isNull())
        return u"联系人:"_s;
    return u"联系人：%1"_s.arg(person.toVariant().toString());
}

void Car4SStoreIntroduceViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"4S店介绍"_s);
    m_lookup = new PositionLookup(this);
    // Both signals are connected before start(), so a position or failure reported straight away
    // is not lost.
    connect(m_lookup, &PositionLookup::positionUpdated, this, &Car4SStoreIntroduceViewController::locationUpdated);
    connect(m_lookup, &PositionLookup::failed, this, [this] { locationFailed(); });
    Utility::locationRequestAuthorization();
    m_lookup->start();
    create4StableView();
    createNavigationVIew();
    getMemBerData();
}

// The store table takes the top 200 points of the view; the adviser table is later placed from y =
// 200 downwards, so the two numbers must change together.
void Car4SStoreIntroduceViewController::create4StableView()
{
    m_tableView = new TableView(TableView::Style::Plain, view());
    m_tableView->setGeometry(0, 0, view()->width(), 200);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    Fenwold::View::setTag(m_tableView, storeTag);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
}

// Called from the success handler once a staff reply with at least one department has arrived, so
// until then the page has no second table.
void Car4SStoreIntroduceViewController::create4SAdviserListView(const QRect &frame)
{
    m_adviserListTableView = new TableView(TableView::Style::Plain, view());
    m_adviserListTableView->setGeometry(frame);
    m_adviserListTableView->setBackgroundColor(Qt::white);
    m_adviserListTableView->setTableFooterView(new QWidget);
    Fenwold::View::setTag(m_adviserListTableView, adviserTag);
    m_adviserListTableView->setDataSource(this);
    m_adviserListTableView->setDelegate(this);
    m_adviserListTableView->show();
}

void Car4SStoreIntroduceViewController::createNavigationVIew()
{
    setRightBarButtonItemWithTitleImageTargetAction(u"  地图  "_s, QString(), this, [this] { mapView(); });
}

void Car4SStoreIntroduceViewController::mapView()
{
    // Before a store reply has arrived the map screen is given an empty object, not a null one.
    // The screen is created by name through the registry, so its class need not be known here.
    const QJsonObject store = m_departmentDetail ? ModelMapper::toJson(*m_departmentDetail) : QJsonObject();
    pushScreen(ScreenRegistry::create(u"SOSMapViewController"_s,
                                      {{u"type"_s, 4099}, {u"fourData"_s, store.toVariantMap()}}));
}

// Sends the store request with whatever is known at the time. Without a valid position both
// coordinates go out as "0.000000", and without a vehicle its id is sent as JSON null. Longitude
// comes before latitude in this call.
void Car4SStoreIntroduceViewController::getData()
{
    const VehiclePtr vehicle = currentVehicle();
    const GeoCoordinate at = m_myLocation.coordinate;
    const double latitude = m_myLocation.isValid() ? at.latitude : 0;
    const double longitude = m_myLocation.isValid() ? at.longitude : 0;
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::get4SListwithVehicleIdDeptIdLongitudeLatitude(
            vehicle ? QJsonValue(vehicle->objId) : QJsonValue(), deptIdOfVehicle(true),
            QString::asprintf("%f", longitude), QString::asprintf("%f", latitude)),
        storeTag);
}

void Car4SStoreIntroduceViewController::getMemBerData()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::queryStaffListByCarrierDeptId(deptIdOfVehicle(false)),
                                              adviserTag);
}

// Keeps the newest position each time, but lets positions start the store request only once. Both
// coordinates at 0 count as no fix yet, whereas 0 and 106.5 is accepted.
void Car4SStoreIntroduceViewController::locationUpdated(const GeoPosition &position)
{
    m_myLocation = position;
    if (m_getLocation)
        return;
    if (position.coordinate.latitude != 0 || position.coordinate.longitude != 0) {
        m_getLocation = true;
        getData();
    }
}

// m_getLocation stays as it was, so after an early failure the first usable position still sends a
// second request, this time with real coordinates.
void Car4SStoreIntroduceViewController::locationFailed()
{
    // The store without a position (or with the one held); positions still arrive from the
    // source's other users. The failure is the page's one: it does not start the source again.
    getData();
}

void Car4SStoreIntroduceViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                          const QJsonObject &reply)
{
    if (connection->tag() == storeTag) {
        // The raw reply and the mapped one are replaced together before the reload, since the card
        // takes the contact line from the first and its other texts from the second.
        m_departmentReply = reply;
        m_departmentDetail = ModelMapper::fromJson<DepartmentDetail>(reply);
        m_tableView->reloadData();
    } else if (connection->tag() == adviserTag) {
        m_queryStaffList = ModelMapper::fromJson<QueryStaffList>(reply);
        if (m_queryStaffList->detail.dataList.isEmpty())
            return;
        // The table is made on the first non-empty reply and reused after that. In a view 640 high
        // it gets the lower 440 points.
        if (!m_adviserListTableView)
            create4SAdviserListView(QRect(0, 200, view()->width(), view()->height() - 200));
        m_adviserListTableView->reloadData();
    }
}

void Car4SStoreIntroduceViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}

// The store table has its one section and one row even before a reply, so the card appears at once
// with empty values; the adviser table has no sections until its reply is held.
int Car4SStoreIntroduceViewController::numberOfSectionsInTableView(TableView *tableView)
{
    if (tableView == m_tableView)
        return 1;
    return m_queryStaffList ? int(m_queryStaffList->detail.dataList.size()) : 0;
}

int Car4SStoreIntroduceViewController::tableViewNumberOfRowsInSection(TableView *tableView, int section)
{
    if (tableView == m_tableView)
        return 1;
    return m_queryStaffList ? int(m_queryStaffList->detail.dataList.value(section).staffList.size()) : 0;
}

qreal Car4SStoreIntroduceViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &)
{
    // 140 is the part of the card around the description and must equal the amount storeCard adds.
    // With a 320-wide view and no note, the text width is 250 and the row is 20 + 140 = 160 high.
    if (tableView == m_tableView)
        return descriptionHeight(m_departmentDetail ? m_departmentDetail->detail.deptNote : QString(),
                                 view()->width() - 70)
               + 140;
    return 80;
}

qreal Car4SStoreIntroduceViewController::tableViewHeightForHeaderInSection(TableView *tableView, int)
{
    // 23 is also the height given to sectionHeader below; the store table gets no header and so no
    // height for one.
    return tableView == m_tableView ? 0 : 23;
}

QWidget *Car4SStoreIntroduceViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    if (tableView == m_tableView || !m_queryStaffList)
        return nullptr;
    return sectionHeader(m_queryStaffList->detail.dataList.value(section).deptName, tableView->width(), 23);
}

TableViewCell *Car4SStoreIntroduceViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                                const IndexPath &indexPath)
{
    if (tableView == m_tableView)
        return storeCard(tableView);
    // The cast relies on the identifier "4sCell" being used for no other cell type in this table.
    auto *cell = static_cast<Car4SAdviserCell *>(tableView->dequeueReusableCellWithIdentifier(u"4sCell"_s));
    if (!cell) {
        cell = new Car4SAdviserCell(u"4sCell"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    cell->set4sAdviserData(m_queryStaffList, indexPath);
    return cell;
}

// Reuses the cell but rebuilds its content on each call, so values from an earlier reply cannot
// linger. Without a reply the fields come from a default-constructed store.
TableViewCell *Car4SStoreIntroduceViewController::storeCard(TableView *tableView)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(u"Cell"_s);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, u"Cell"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    QWidget *content = cell->contentView();
    // Only direct children are deleted, because each takes its own children with it; a recursive
    // search would list those too and delete them twice.
    qDeleteAll(content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    const DepartmentDetailDetail store = m_departmentDetail ? m_departmentDetail->detail : DepartmentDetailDetail();
    const int w = view()->width();
    const int h = descriptionHeight(store.deptNote, w - 70);

    auto *container = new QWidget(content);
    container->setObjectName(u"card"_s);
    container->setGeometry(0, 0, w, h + 140);
    makeLabel(container, QRect(14, 8, 185, 20), store.deptName, 15, true)->setObjectName(u"name"_s);
    // Starting at w - 100 and 80 wide, the distance ends 20 short of the right edge, and right
    // alignment keeps it there whatever its length.
    Label *distance = makeLabel(container, QRect(w - 100, 8, 80, 20), store.distance);
    distance->setObjectName(u"distance"_s);
    distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *photo = new KZImageView(container);
    photo->setGeometry(40, 40, 74, 56);
    Fenwold::View::setBackgroundColor(photo, Qt::white);
    photo->setImageWithURL(store.picUrl, Fenwold::Image::pixmapNamed(u"bsk_4s_picture_default"_s));
    makeLabel(container, QRect(130, 40, w - 140, 20), contactText())->setObjectName(u"contact"_s);
    makeLabel(container, QRect(130, 60, 60, 20), u"联系电话: "_s);
    makeLabel(container, QRect(130, 80, 60, 20), u"销售电话: "_s);
    makeLabel(container, QRect(130, 100, 70, 20), u"客服电话: "_s);
    // One entry per dialable number, in the order of the captions above. Each y matches its
    // caption's, and x = 190 starts where the 60-wide captions end.
    const struct
    {
        QString number;
        QRect frame;
        const char *name;
    } phones[] = {{store.contactPersonPhone, QRect(190, 60, 120, 25), "contactPhone"},
                  {store.salePhone, QRect(190, 80, 185, 20), "salePhone"},
                  {store.servicePhone, QRect(190, 100, 185, 20), "servicePhone"}};
    for (const auto &phone : phones) {
        RichTextLabel *label = makeStorePhoneLabel(phone.number, this, container);
        label->setGeometry(phone.frame);
        label->setObjectName(QString::fromLatin1(phone.name));
    }
    // The note starts at 125 and is h high, which leaves 15 below it in a card of h + 140: with h
    // = 20 it ends at 145 of 160.
    Label *note = makeLabel(container, QRect(40, 125, w - 70, h), store.deptNote, 12);
    note->setObjectName(u"note"_s);
    note->setTextColor(Fenwold::Color::gray());
    note->setNumberOfLines(4);
    cell->resize(w, h + 140);
    return cell;
}

// Serves the three numbers of the store card, whose labels were made with the page as delegate.
bool Car4SStoreIntroduceViewController::richTextLabelShouldFollowLink(RichTextLabel *, const RichTextLink &link)
{
    return dialLink(link);
}
