/*
 * Fetches the navigation detail of one message record and checks whether it holds a target
 * position. Loading the screen builds the map, subscribes to a notification and sends the first
 * request; the notification brings another record id and repeats the request. A reply ends in a
 * toast or in nothing, and a failure in an error message.
 */
#include "SharkeMessageDetailViewController.h"

#include "AppWindow.h"
#include "KZHttpConnection.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "Utility.h"

#include <optional>

using namespace Qt::StringLiterals;

// Argument "recdId": the message record.
namespace {
const bool velmorScreen_SharkeMessageDetailViewController = [] {
    ScreenRegistry::registerScreen(u"SharkeMessageDetailViewController"_s, {u"recdId"_s},
                                   [](const QVariantMap &arguments) {
        // The id is set before the screen is returned, because viewDidLoad already sends it.
        auto *screen = new SharkeMessageDetailViewController;
        screen->setRecdId(arguments.value(u"recdId"_s).toString());
        return screen;
    });
    return true;
}();

// A coordinate member: a number or numeric text; anything else counts as absent.
std::optional<double> coordinate(const QJsonObject &detail, const QString &key)
{
    const QJsonValue value = detail.value(key);
    if (!value.isDouble() && !value.isString())
        return std::nullopt;
    double number = 0;
    if (!ModelMapping::toDouble(value, number))
        return std::nullopt;
    return number;
}
} // namespace

SharkeMessageDetailViewController::SharkeMessageDetailViewController(QObject *parent)
    : BaseViewController(parent)
{
}

SharkeMessageDetailViewController::~SharkeMessageDetailViewController() = default;

void SharkeMessageDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"摇摇导航"_s);
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    m_mapView->show();
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::shake_risk_sucess,
                                                    [this](const Notification &n) { sosRiskSuccessed(n); });
    getnavigateDetail();
}

void SharkeMessageDetailViewController::getnavigateDetail()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::navigateDetail(m_recdId), kDetailTag);
}

void SharkeMessageDetailViewController::sosRiskSuccessed(const Notification &notification)
{
    // The id is replaced before the request, which reads it from the member.
    m_recdId = notification.object.toString();
    getnavigateDetail();
}

void SharkeMessageDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                          const QJsonObject &reply)
{
    if (connection->tag() != kDetailTag)
        return;
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    const std::optional<double> toLat = coordinate(detail, u"toLat"_s);
    const std::optional<double> toLon = coordinate(detail, u"toLon"_s);
    // The cast drops the fraction, so a latitude of 0.7 counts as 0 here. The longitude must be
    // absent altogether: with both sent as 0 this test fails and the next one applies.
    if (int(toLat.value_or(0)) == 0 && !toLon) {
        Toast::showText(u"当前车辆暂无位置信息！"_s, AppWindow::keyWindow());
        return;
    }
    // Absent and 0 are alike here, but both coordinates must be so: latitude 0 with longitude
    // 113.5 shows no toast.
    if (toLat.value_or(0) == 0 && toLon.value_or(0) == 0)
        Toast::showText(u"您选择的车辆暂无位置信息，无法为您提供导航服务"_s, AppWindow::keyWindow());
}

void SharkeMessageDetailViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}
