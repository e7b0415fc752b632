#include "CatalogueListViewController.h"

#include "Clock.h"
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
    return m_footerView && m_footerView->statusLabel() && m_footerView->statusLabel()->isVisible()
               ? m_footerView->statusLabel()->text()
               : QString();
}

void CatalogueListViewController::refresh()
{
    if (m_header && m_tableView)
        m_header->egoAutoRefreshScrollView(m_tableView);
}

QWidget *CatalogueListViewController::sectionHeaderView(const QString &title, qreal width, const QString &picture)
{
    auto *back = new ImageView(Fenwold::Image::pixmapNamed(picture));
    back->resize(int(width), 20);
    auto *label = new ::Label(title, back);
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
    m_tableView = table;
    const QRectF headerFrame(0, -kHeaderHeight, frame.width(), kHeaderHeight);
    m_header = new EGORefreshTableHeaderView(headerFrame, table);
    m_header->setDelegate(this);
    table->addContentSubview(m_header, headerFrame);
    m_footerView = new KZFooterView(QRectF(0, 0, frame.width(), kFooterHeight));
    table->setTableFooterView(m_footerView);
    table->show();
    return table;
}

void CatalogueListViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_isLoading = false;
    if (m_header && m_tableView)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_tableView);
    replyArrived(reply);
}

void CatalogueListViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    m_isLoading = false;
    if (m_header && m_tableView)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_tableView);
    if (m_footerView)
        m_footerView->showTitleWithActivity(error.domain(), false);
}

void CatalogueListViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    m_isLoading = true;
    sendRequest();
}

bool CatalogueListViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    return m_isLoading;
}

std::optional<QDateTime> CatalogueListViewController::egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}

void CatalogueListViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidScroll(scrollView);
}

void CatalogueListViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidEndDragging(scrollView);
}
