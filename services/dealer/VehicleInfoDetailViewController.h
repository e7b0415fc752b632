#pragma once

#include "CmsDetailViewController.h"
#include "DealerContentReplies.h"

#include <optional>

// A dealer news item or advert: the header and the article of `cmsInfoDetail` (tag -999). Each
// time the page leaves the screen it posts trevlin4personal_newsRefresh.
//
// Registered arguments: "newsId" (the content id) or "news" (the list record, a News1 as a JSON
// object or map).
class VehicleInfoDetailViewController : public CmsDetailViewController
{
    Q_OBJECT
public:
    static constexpr int detailRequestTag = -999;

    // initWithNewsId: / initWithNews:
    explicit VehicleInfoDetailViewController(const QString &newsId, QObject *parent = nullptr);
    explicit VehicleInfoDetailViewController(const News1 &news, QObject *parent = nullptr);

    QString newsId() const { return m_newsId; }
    const std::optional<News1> &news() const { return m_news; }
    const VehicleInfoDetail &info() const { return m_info; }

    void viewWillDisappear(bool animated) override;

protected:
    QString infoId() const override;
    int detailTag() const override { return detailRequestTag; }
    void detailDidArrive(const QJsonObject &reply) override;

private:
    QString m_newsId;
    std::optional<News1> m_news;
    VehicleInfoDetail m_info;
};
