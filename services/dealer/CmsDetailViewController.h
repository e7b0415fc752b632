#pragma once

#include "BaseWebViewController.h"
#include "HeaderArticleScrollCoupling.h"
#include "ScrollView.h"

#include <QJsonObject>
#include <QPointer>

// What the news page and the activity page share: a scroll container holding a header (title,
// issuing store, publication time, rule) above the web view with the article at `infoUrl`, the
// loading row "加载中..." and the failure row "加载失败请刷新" / "刷新" while the detail
// (`cmsInfoDetail`) is fetched, and the header scrolling away before the article moves.
class CmsDetailViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    explicit CmsDetailViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    // Loads `infoUrl` of the last detail into the web view (nothing before a detail or without an
    // address; only http and https addresses are loaded).
    void beginRequest() override;

    ScrollView *contentContainer() const { return m_contentContainer; }
    QWidget *headContainer() const { return m_headContainer; }
    QWidget *indicatorView() const { return m_indicatorView; }
    QWidget *refreshView() const { return m_refreshView; }
    Button *refreshButton() const { return m_refreshButton; }
    const HeaderArticleScrollCoupling &scrollCoupling() const { return m_coupling; }

    // Sends the detail request again: loading row shown, failure row hidden.
    void refresh();
    // The article scrolled to `offset`: the header scrolls away or comes back first.
    void articleDidScroll(const QPointF &offset);

    // The detail request: infoId, the session's userId, the current vehicle's objId (left out
    // when there is none or it is empty) and the operator.
    static QJsonObject detailRequest(const QString &infoId);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    // The page's content id and the tag of its detail request.
    virtual QString infoId() const = 0;
    virtual int detailTag() const = 0;
    // Puts the page's own buttons on the navigation bar, before the first detail request.
    virtual void readyPageButtons() {}
    // A detail reply with its `detail` object: the page keeps its model.
    virtual void detailDidArrive(const QJsonObject &reply) = 0;
    // A reply or failure of another request than the detail.
    virtual void otherRequestSucceeded(KZHttpConnection *connection, const QJsonObject &reply);
    virtual void otherRequestFailed(KZHttpConnection *connection, const KZError &error);

    // Shows the header of a detail and loads its article.
    void showDetail(const QString &title, const QString &store, const QString &publishTimeText,
                    const QString &infoUrl);
    void showFailure();

private:
    void buildRows();
    void sendDetailRequest();

    QPointer<ScrollView> m_contentContainer;
    QPointer<QWidget> m_headContainer;
    QPointer<QWidget> m_indicatorView;
    QPointer<QWidget> m_refreshView;
    QPointer<Button> m_refreshButton;
    HeaderArticleScrollCoupling m_coupling;
    QString m_infoUrl;
    qreal m_containerHeight = 0;
};
