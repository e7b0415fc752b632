/*
 * Loads pages of vehicles around the current position and shows them as table rows. viewDidLoad
 * creates the hidden map and starts a refresh, and getData sends a request only once that map has
 * a position. Replies and failures go through the shared page handling together with m_data, after
 * which the time line's tail is placed again. A tapped row is announced by notification instead of
 * being opened here.
 */
#include "PublicListViewController.h"

#include "AppDelegate.h"
#include "AppWindow.h"
#include "Clock.h"
#include "FenwoldString.h"
#include "HiddenLocatingMap.h"
#include "KZError.h"
#include "KZNetError.h"
#include "MapAnnotation.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "SessionReplies.h"
#include "Toast.h"
#include "VehicleTimelineCell.h"

VELMOR_REGISTER_SCREEN(PublicListViewController)

namespace {

} // namespace

PublicListViewController::PublicListViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
}

// The map may outlive this controller, so its delegate is cleared; the weak pointer is null if the
// map went first.
PublicListViewController::~PublicListViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void PublicListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_data.clear();
    QWidget *v = view();
    if (TableView *table = tableView()) {
        table->setGeometry(0, 0, v->width(), visibleHeight());
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
    }
    // The map has to exist before the refresh, because getData asks it for the position.
    m_mapView = HiddenLocatingMap::create(v, this, QRect(0, 0, v->width(), visibleHeight()));
    egoAutoRefresh();
}

void PublicListViewController::getData()
{
    // Without a position nothing is sent and the loading flag stays untouched; the lambda calls
    // getData again after kRetryMsec. If the position turns up 1.2 s after the first try, the
    // tries at 0, 0.5 and 1.0 s return and the one at 1.5 s sends.
    const std::optional<MapCoordinate> fix =
        HiddenLocatingMap::fixOrRetry(m_mapView, this, kRetryMsec, [this] { getData(); });
    if (!fix)
        return;
    const MapCoordinate at = *fix;
    setIsLoading(true);
    startHttpConnectionWithRequestData(
        NetProtocolDict::findVehicleListWithLongitudeWithLatitudeWithServiceTypeWithPageNoWithOnePageNum(
            shortestNumberText(at.longitude), shortestNumberText(at.latitude), QJsonValue(), QString::number(curPageNo()),
            QStringLiteral("20")));
}

void PublicListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // m_findVehicleList holds just the latest reply, while the table reads m_data. The tail comes
    // last because it is placed against the updated table.
    m_findVehicleList = ModelMapper::fromJson<FindVehicleList>(reply);
    pageArrived(connection, reply, m_data, m_findVehicleList.detail.vehicleList);
    placeTimelineTail();
}

void PublicListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    pageFailed(connection, error, m_data);
    placeTimelineTail();
}

void PublicListViewController::placeTimelineTail()
{
    VehicleTimelineCell::placeTail(tableView(), m_timelineTail, view()->height());
}

int PublicListViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int PublicListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *PublicListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A row beyond m_data still gets a cell, with empty content, since the table expects one.
    const int row = indexPath.row;
    if (row < 0 || row >= m_data.size())
        return VehicleTimelineCell::cell(tableView, row, {});
    const PublicVehicle &v = m_data.at(row);
    return VehicleTimelineCell::cell(tableView, row,
                                     {vehicleIconBase() + v.logoPath, v.ownerName, v.licensePlateNo, v.mobilePhone,
                                      v.serviceTypeDesc, v.distance});
}

qreal PublicListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The height comes from the same serviceTypeDesc text the cell shows, so rows can differ; a
    // row outside the list takes no space.
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return 0;
    return VehicleTimelineCell::rowHeight(m_data.at(indexPath.row).serviceTypeDesc);
}

void PublicListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselecting comes first so that the highlight also goes away on the early returns below.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return;
    const PublicVehicle &v = m_data.at(indexPath.row);
    if (Fenwold::String::isStringEmptyOrBlank(v.latitude) && Fenwold::String::isStringEmptyOrBlank(v.longitude)) {
        Toast::showText(QStringLiteral("该车辆没有位置信息"), AppWindow::keyWindow());
        return;
    }
    // PublicContainerViewController observes this name and does the push. The coordinates stay
    // text, as they came in the reply.
    NotificationCenter::defaultCenter().post(QString(NotificationName::show_public_vehicle),
                                             QVariantMap{{QStringLiteral("lpno"), v.licensePlateNo},
                                                         {QStringLiteral("latitude"), v.latitude},
                                                         {QStringLiteral("longitude"), v.longitude},
                                                         {QStringLiteral("serviceTypeDesc"), v.serviceTypeDesc}});
}
