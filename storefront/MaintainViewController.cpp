/*
 * Shows a vehicle's maintenance figures in seven fixed rows under a headline with a button to the
 * guide. A reply fills the member strings and lists and reloads the table; makeCell then asks
 * valueText and items for the content of a row. The row number ties rowNames, valueText, items and
 * the row count together, so a row can be added or moved only in all of them at once. Choosing
 * another vehicle sends the request again.
 */
#include "MaintainViewController.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TabBarController.h"
#include "UserData.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(MaintainViewController)

namespace {
constexpr int kHeadline = 40;
constexpr int kRowHeight = 44;

// Strings and numbers become text; null, booleans, arrays and objects become an empty string,
// which valueText shows as "--". A mileage of 0 therefore stays "0" and is not taken for a missing
// value.
QString textOf(const QJsonValue &value)
{
    return value.isString() || value.isDouble() ? value.toVariant().toString() : QString();
}

// An entry that is neither string nor number is kept as an empty string, so it still takes up a
// line in the row.
QStringList packageOf(const QJsonValue &value)
{
    QStringList items;
    for (const QJsonValue &item : value.toObject().value(u"packageDetail"_s).toArray())
        items.append(textOf(item));
    return items;
}

QWidget *greyLine(QWidget *parent, const QRect &frame)
{
    auto *line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(u"background: #aaaaaa;"_s);
    line->setGeometry(frame);
    return line;
}
} // namespace

MaintainViewController::MaintainViewController(QObject *parent) : BaseViewController(parent) {}

QStringList MaintainViewController::rowNames()
{
    return {u"车牌号:"_s,       u"当前里程:"_s,     u"剩余保养天数:"_s, u"剩余保养里程:"_s,
            u"保养4S店:"_s,     u"上次保养项目:"_s, u"下次保养项目:"_s};
}

QString MaintainViewController::valueText(int row) const
{
    // The unit is added only to a real value: "12000" with the format "%1公里" gives "12000公里",
    // while an empty value gives "--" alone.
    const auto shown = [](const QString &value, const QString &format) {
        return value.isEmpty() ? u"--"_s : format.arg(value);
    };
    switch (row) {
    case 0: return shown(m_lpno, u"%1"_s);
    case 1: return shown(m_currentMiles, u"%1公里"_s);
    case 2: return shown(m_maintainDaysLeft, u"%1天"_s);
    case 3: return shown(m_maintainMilesLeft, u"%1公里"_s);
    case 4: return shown(m_vendorName, u"%1"_s);
    // Rows 5 and 6 show their entries in labels of their own, so the text here is empty when there
    // are some. A row past the last has no items and gives "--".
    default: return items(row).isEmpty() ? u"--"_s : QString();
    }
}

// An empty list is also the sign of a plain row: makeCell and the height callback then use
// kRowHeight.
QStringList MaintainViewController::items(int row) const
{
    return row == 5 ? m_lastMaintainItemArray : row == 6 ? m_maintainItemArray : QStringList();
}

void MaintainViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"车辆保养"_s);
    QWidget *v = view();
    const int w = v->width();
    auto *headline = new ImageView(v);
    headline->setImage(Fenwold::Image::pixmapNamed(u"bsk_4s_headline_bg"_s));
    headline->setGeometry(0, 0, w, kHeadline);
    headline->setUserInteractionEnabled(true); // the guide button on it takes clicks
    auto *guide = new Button(headline);
    guide->setObjectName(u"guideButton"_s);
    guide->setGeometry(w - 50, 0, 50, kHeadline);
    guide->setTitle(u"保养指南"_s);
    guide->setTitleColor(Qt::black);
    QFont font = guide->font();
    font.setPixelSize(11);
    guide->setTitleFont(font);
    guide->setAdjustsTitleFontSizeToFitWidth(true);
    connect(guide, &Button::clicked, this, &MaintainViewController::maintainGuide);

    // Both heights are clamped at 0, since the visible area may be lower than the headline: 30
    // visible would otherwise give the table -10.
    const int visible = std::max(0, visibleHeight());
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, kHeadline, w, std::max(0, visible - kHeadline));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // A line one pixel high as the table's header closes the first row at the top; the cells draw
    // their horizontal lines near the bottom.
    auto *top = new QWidget;
    top->setAttribute(Qt::WA_StyledBackground, true);
    top->setStyleSheet(u"background: #aaaaaa;"_s);
    top->resize(w, 1);
    m_tableView->setTableHeaderView(top);
    attachPagingViews(m_tableView, QRectF(0, -88, w, 88), QRectF(0, 0, w, 60));
    m_paging.setSinglePage(true);
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void MaintainViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

void MaintainViewController::onVehicleChoiced(const Notification &)
{
    // The notification is not read: the request takes its vehicle from currentVehicle(). The old
    // figures stay on screen until the reply arrives.
    getIndVecMStatusList();
}

void MaintainViewController::getIndVecMStatusList()
{
    m_paging.begin();
    const UserDataPtr user = Session::current();
    const VehiclePtr vehicle = currentVehicle();
    // With no user or no vehicle the matching fields go out as JSON null and the request is still
    // sent.
    startHttpConnectionWithRequestData(NetProtocolDict::getVecMStatusByUseridLpnoObjId(
        user ? QJsonValue(user->userId()) : QJsonValue(), vehicle ? QJsonValue(vehicle->lpno) : QJsonValue(),
        vehicle ? QJsonValue(vehicle->objId) : QJsonValue()));
}

void MaintainViewController::maintainGuide()
{
    pushScreen(ScreenRegistry::create(u"MaintainGuideViewController"_s));
}

void MaintainViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_paging.loaded();
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    const QJsonArray vehicles = detail.value(u"vehicleList"_s).toArray();
    if (!vehicles.isEmpty()) {
        const QJsonObject first = vehicles.first().toObject();
        m_lpno = textOf(first.value(u"lpno"_s));
        m_currentMiles = textOf(first.value(u"currentMiles"_s));
        m_maintainDaysLeft = textOf(first.value(u"maintainDaysLeft"_s));
        m_maintainMilesLeft = textOf(first.value(u"maintainMilesLeft"_s));
        m_vendorName = textOf(first.value(u"vendorName"_s));
        m_lastMaintainItemArray = packageOf(first.value(u"lastMaintainItem"_s));
        m_maintainItemArray = packageOf(first.value(u"maintainItem"_s));
    } else {
        m_lpno = textOf(detail.value(u"lpno"_s));
        m_currentMiles = textOf(detail.value(u"currentMiles"_s));
    }
    // Clears the message a failed request may have left in the footer.
    m_paging.showFooter(QString());
    if (m_tableView)
        m_tableView->reloadData();
}

void MaintainViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    m_paging.loaded();
    // The fields and the table are left alone, so the last received figures stay in place.
    m_paging.showFooter(error.localizedDescription());
}

int MaintainViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return 7;
}

// Builds a fresh cell on every call instead of reusing one, so nothing from another row can
// linger. The height must match tableViewHeightForRowAtIndexPath: three entries give 90, none give
// 44.
TableViewCell *MaintainViewController::makeCell(int row) const
{
    const int w = m_tableView ? m_tableView->width() : 320;
    const QStringList list = items(row);
    const int height = list.isEmpty() ? kRowHeight : kItemHeight * int(list.size());
    auto *cell = new TableViewCell(TableViewCell::Style::Default, u"Cell"_s);
    cell->resize(w, height);
    QWidget *content = cell->contentView();
    Label *name = Fenwold::Label::boldLabelDefaultWithFrame(QRect(0, 2, 100, 40));
    name->setParent(content);
    name->setObjectName(u"name"_s);
    name->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setText(rowNames().value(row));
    Label *value = Fenwold::Label::boldLabelDefaultWithFrame(QRect(120, 2, 200, 40));
    value->setParent(content);
    value->setObjectName(u"value"_s);
    value->setText(valueText(row));
    greyLine(content, QRect(110, 0, 1, height));
    greyLine(content, QRect(0, height - 2 - 1, w, 1));
    if (!list.isEmpty()) {
        value->hide();
        for (int i = 0; i < list.size(); ++i) {
            Label *item = Fenwold::Label::boldLabelDefaultWithFrame(QRect(120, kItemHeight * i, 200, kItemHeight));
            item->setParent(content);
            item->setObjectName(u"item"_s);
            item->setText(list.at(i));
            auto *line = new QWidget(content);
            line->setAttribute(Qt::WA_StyledBackground, true);
            line->setStyleSheet(u"background: #aaaaaa;"_s);
            // toAlignedRect rounds outwards, so the half pixel becomes a full one: the entry at
            // index 1 gets its line at y 58.
            line->setGeometry(QRectF(110, kItemHeight * i + 28, w - 110, 0.5).toAlignedRect());
        }
        // The name is centred on the whole list: at a height of 90 the label, 40 high, starts at
        // 25.
        const QPoint centre(50, height / 2);
        name->move(centre.x() - name->width() / 2, centre.y() - name->height() / 2);
    }
    return cell;
}

TableViewCell *MaintainViewController::tableViewCellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return makeCell(indexPath.row);
}

qreal MaintainViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const QStringList list = items(indexPath.row);
    return list.isEmpty() ? kRowHeight : kItemHeight * list.size();
}
