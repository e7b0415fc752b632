#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"

#include <QJsonObject>
#include <QPointer>

class KZError;

// The frame shared by the new-car lists (brands, series of a brand, styles of a series): one
// table with a pull-to-refresh header and a footer, one request at a time (`isLoading`), no pages.
// A pull or refresh() runs sendRequest(); a drag past the end asks for nothing; a reply ends the
// loading state and goes to replyArrived(); a failure ends it and shows the error's text in the
// footer, keeping the list.
class CatalogueListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    using BaseViewController::BaseViewController;

    KZFooterView *footerView() const { return m_footer; }
    bool isLoading() const { return m_paging.isLoading(); }
    // The footer's text now ("" when none).
    QString footerText() const;

    // Starts the header's refresh from code, which sends the request unless one runs.
    void refresh();

    // A section header: the picture "header" (width × 20) with the title in bold 14 pt #555555
    // and a white shadow.
    static QWidget *sectionHeaderView(const QString &title, qreal width, const QString &picture = QStringLiteral("header"));

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    // Builds the table in `frame` of the view with its header and footer.
    TableView *buildTable(const QRect &frame, TableView::Style style);
    virtual void sendRequest() = 0;
    virtual void replyArrived(const QJsonObject &reply) = 0;
    void setLoading(bool loading);
    // Whether a reply answers a request sent for a list shown before (see isCurrentPage).
    bool isStale(const KZHttpConnection *connection) const;

private:
    // A pull's request: loading starts and sendRequest() runs.
    void getData() override;
};
