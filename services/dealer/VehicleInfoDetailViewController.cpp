/*
 * Shows the article of one news item, known either by its bare id or by a list record. The
 * registered factory picks the constructor, infoId() reduces either source to one id, and
 * detailDidArrive() maps the reply and passes its fields to the base class's showDetail().
 */
#include "VehicleInfoDetailViewController.h"

#include "ModelMapper.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The constant exists only so that its initialiser runs and registers the screen.
const bool velmorScreen_VehicleInfoDetailViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleInfoDetailViewController"_s, {u"news"_s, u"newsId"_s},
                                   [](const QVariantMap &arguments) {
        // "news" wins when both arguments are given; with neither, the id is an empty string.
        if (arguments.contains(u"news"_s))
            return new VehicleInfoDetailViewController(
                ModelMapper::fromJson<News1>(ScreenRegistry::objectArgument(arguments.value(u"news"_s))));
        return new VehicleInfoDetailViewController(arguments.value(u"newsId"_s).toString());
    });
    return true;
}();

} // namespace

VehicleInfoDetailViewController::VehicleInfoDetailViewController(const QString &newsId, QObject *parent)
    : CmsDetailViewController(parent)
    , m_newsId(newsId)
{
}

VehicleInfoDetailViewController::VehicleInfoDetailViewController(const News1 &news, QObject *parent)
    : CmsDetailViewController(parent)
    , m_news(news)
{
}

QString VehicleInfoDetailViewController::infoId() const
{
    // A non-empty id takes precedence over the record. With neither, the empty id is returned, so
    // m_news is dereferenced only when it holds a value.
    if (!m_newsId.isEmpty() || !m_news)
        return m_newsId;
    return m_news->infoId;
}

void VehicleInfoDetailViewController::detailDidArrive(const QJsonObject &reply)
{
    m_info = ModelMapper::fromJson<VehicleInfoDetail>(reply);
    const infoDetail &detail = m_info.detail;
    showDetail(detail.infoTitle, detail.carrierDepteName, detail.publishTimeText(), detail.infoUrl);
}

void VehicleInfoDetailViewController::viewWillDisappear(bool animated)
{
    CmsDetailViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().post(NotificationName::trevlin4personal_newsRefresh);
}
