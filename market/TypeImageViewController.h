/*
 * Declares the gallery screen, which is both the source of the pager's pages and the listener for
 * its page changes.
 */
#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "KZPageView.h"

#include <QPointer>
#include <QStringList>

class Label;

// A series' pictures full screen, one a page, with the counter "n / total" at the top.
// Registry argument "series" (Series, or its JSON map).
class TypeImageViewController : public BaseViewController, public PageViewDatasource, public PageViewDelegate
{
    Q_OBJECT
public:
    // Marks the image view inside a page, so that a reused page can be refilled.
    enum { kImageTag = 100 };

    explicit TypeImageViewController(const Series &series = Series(), QObject *parent = nullptr);
    static TypeImageViewController *initWithSeries(const Series &series);

    const Series &series() const { return m_series; }
    const QStringList &dataImages() const { return m_dataImages; }
    KZPageView *pageView() const { return m_pageView; }
    Label *countLabel() const { return m_countLabel; }
    Label *errorLabel() const { return m_errorLabel; }

    void viewDidLoad() override;
    void getVechilePic();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int pagesOfPageView() override;
    QWidget *pageViewPageAtIndex(KZPageView *pageView, int index) override;
    // Nothing to fetch here: the whole address list comes with a single reply.
    void pageViewNeedMorePages() override {}
    void nowPageNumIs(int pageNo) override;

private:
    Series m_series;
    // Picture addresses in page order; the index of a page is its index here.
    QStringList m_dataImages;
    // The view tree owns these widgets; a QPointer turns null when its widget is destroyed, hence
    // the checks before use.
    QPointer<KZPageView> m_pageView;
    QPointer<Label> m_countLabel;
    QPointer<Label> m_errorLabel;
};
