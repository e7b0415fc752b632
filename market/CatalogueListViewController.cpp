/*
 * Runs the request cycle common to simple one-table lists. A pull, or refresh() through the
 * header, leads to getData(), which marks the list as loading before sendRequest() runs. Both
 * connection callbacks first drop answers to outdated requests, then end the loading state and
 * either pass the reply on or show the error in the footer. buildTable() has to run before
 * refresh() has any effect.
 */
#include "CatalogueListViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZError.h"
#include "Label.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qreal kHeaderHeight = 65;
constexpr qreal kFooterHeight = 44;
} // namespace

QString CatalogueListViewController::footerText() const
{
    // isVisible() is true only when the label's parents are visible too, so the text is empty
    // while the screen is hidden.
    return m_footer && m_footer->statusLabel() && m_footer->statusLabel()->isVisible()
               ? m_footer->statusLabel()->text()
               : QString();
}

void CatalogueListViewController::refresh()
{
    if (m_header && m_tableView)
        m_header->egoAutoRefreshScrollView(m_tableView);
}

QWidget *CatalogueListViewController::sectionHeaderView(const QString &title, qreal width, const QString &picture)
{
    // Created without a parent, so the caller takes ownership.
    auto *back = new ImageView(Fenwold::Image::pixmapNamed(picture));
    back->resize(int(width), 20);
    auto *label = new ::Label(title, back);
    // The title is inset by 10 on both sides: a width of 320 leaves it 300.
    label->setGeometry(10, 0, int(width) - 20, 20);
    label->setFont(Fenwold::Label::defaultFont(0, true));
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#555555"_s));
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    label->setBackgroundColor(Qt::transparent);
    return back;
}

TableView *CatalogueListViewController::buildTable(const QRect &frame, TableView::Style style)
{
    auto *table = new TableView(style, view());
    table->setGeometry(frame);
    table->setDataSource(this);
    table->setDelegate(this);
    // The header sits directly above the content, from y -65 to 0, and shows when the list is
    // pulled down.
    attachPagingViews(table, QRectF(0, -kHeaderHeight, frame.width(), kHeaderHeight),
                      QRectF(0, 0, frame.width(), kFooterHeight));
    m_paging.setSinglePage(true);
    table->show();
    return table;
}

void CatalogueListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // A stale answer must not end the loading state, which belongs to the newer request.
    if (isStale(connection))
        return;
    m_paging.loaded();
    replyArrived(reply);
}

void CatalogueListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (isStale(connection))
        return;
    m_paging.loaded();
    m_paging.showFooter(error.domain());
}

bool CatalogueListViewController::isStale(const KZHttpConnection *connection) const
{
    // A request sent with its paging ticket is answered for an earlier list when that ticket is old.
    return connection && connection->obj().isValid() && !isCurrentPage(connection);
}

void CatalogueListViewController::getData()
{
    setLoading(true);
    sendRequest();
}

void CatalogueListViewController::setLoading(bool loading)
{
    if (loading)
        m_paging.begin();
    else
        m_paging.cancel();
}
