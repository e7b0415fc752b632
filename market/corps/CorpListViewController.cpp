/*
 * Runs two company list screens from one base class. viewDidLoad builds the table and starts a
 * refresh, getData sends the request, and the reply is turned into rows in m_data, from which the
 * table methods fill cells and open pages. The subclasses supply what differs: title, request, the
 * mapping from reply to rows, and the name of the screen a tap opens. m_paging ties each request
 * to its answer, so an answer that is not for the current page changes nothing.
 */
#include "CorpListViewController.h"

#include "AppDelegate.h"
#include "CorpReplies.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "SessionReplies.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(OnlineInsureViewController)
VELMOR_REGISTER_SCREEN(CarRepairViewController)

namespace {
const QString kCell = u"Cell"_s;
constexpr int kFooterHeight = 60;
constexpr int kHeaderHeight = 20;

// Created without a parent, so the caller has to hand it to an owner; the cell below receives it
// as its selected background.
QWidget *filled(const QColor &color)
{
    auto *view = new QWidget;
    Fenwold::View::setBackgroundColor(view, color);
    return view;
}
} // namespace

CorpListViewController::CorpListViewController(QObject *parent) : BaseViewController(parent) {}

CorpListViewController::~CorpListViewController() = default;

QString CorpListViewController::iconAddress(const QString &path)
{
    // Plain joining: no slash is added, so the base and the path must already fit together.
    const QString base = vehicleIconBase();
    return base + path;
}

void CorpListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Empties the rows before the table gets its data source, so a view loaded again does not
    // start with old ones.
    m_data.clear();
    setTitle(listTitle());
    QWidget *v = view();
    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(0, 0, v->width(), visibleHeight());
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    // The header's rectangle starts at y = -20 and is 20 high, so it ends exactly where the rows
    // begin and lies out of sight until the list is pulled down.
    attachPagingViews(table, QRectF(0, -kHeaderHeight, 320, kHeaderHeight), QRectF(0, 0, v->width(), kFooterHeight));
    table->show();
    // Comes last, when the data source, delegate and paging views are in place. getData is not
    // called here; the first load is left to this refresh.
    m_header->egoAutoRefreshScrollView(table);
}

void CorpListViewController::getData()
{
    // The object from m_paging.begin() travels with the request; isCurrentPage later judges the
    // connection that brings the answer.
    startHttpConnectionWithRequestDataWithObject(listRequest(), m_paging.begin());
}

void CorpListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                               const QJsonObject &reply)
{
    // Checked before anything is stored, so a late answer to an older request cannot replace newer
    // rows or disturb the paging state.
    if (!isCurrentPage(connection))
        return;
    const QList<Row> rows = rowsOf(reply);
    m_paging.pageArrived(reply);
    // the command names no page: every reply is the whole list again
    m_data = rows;
    if (m_tableView)
        m_tableView->reloadData();
}

void CorpListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (!isCurrentPage(connection))
        return;
    pageFailed(error, m_data);
}

int CorpListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *CorpListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A reused cell already has its icon and label, so they are created only for a new cell and
    // found again by tag each time.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectedBackgroundView(filled(Fenwold::Color::colorWithHexString(u"#E7E7E7"_s)));
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        auto *icon = new KZImageView(cell->contentView());
        icon->setGeometry(20, 7, 30, 30);
        Fenwold::View::setTag(icon, kIconTag);
        ::Label *name = Fenwold::Label::boldLabelDefaultWithFrameWithFont(QRect(80, 2, 200, 40), 6);
        // The label factory takes no parent, so the label joins the content view here; the tag
        // lookup searches that view.
        name->setParent(cell->contentView());
        Fenwold::View::setTag(name, kNameTag);
    }
    // value() gives an empty row for an index out of range, where at() would assert.
    const Row row = m_data.value(indexPath.row);
    // The casts give null when a tagged view is missing or of another type, hence the checks
    // below.
    auto *icon = qobject_cast<KZImageView *>(Fenwold::View::subViewWithTag(cell->contentView(), kIconTag));
    auto *name = qobject_cast<::Label *>(Fenwold::View::subViewWithTag(cell->contentView(), kNameTag));
    if (icon) {
        // Clears the picture first, or a reused cell would show the previous company's icon until
        // the new one has loaded.
        icon->setImage(QPixmap());
        icon->setImageWithURL(iconAddress(row.icon), QPixmap());
    }
    if (name)
        name->setText(row.name);
    return cell;
}

void CorpListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The row was picked from what the table showed; this guards the at() below should m_data no
    // longer have it.
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return;
    // The key "url" has to match the argument name under which the page screens are registered.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(pageScreen(), {{u"url"_s, m_data.at(indexPath.row).url}}), true);
}

QString OnlineInsureViewController::listTitle() const
{
    return u"在线投保"_s;
}

QJsonObject OnlineInsureViewController::listRequest() const
{
    return NetProtocolDict::getInsureCorpList();
}

QList<CorpListViewController::Row> OnlineInsureViewController::rowsOf(const QJsonObject &reply) const
{
    const InsureCorpList list = ModelMapper::fromJson<InsureCorpList>(reply);
    QList<Row> rows;
    // Row is filled by position as name, icon, url. This reply has insurance-specific icon and
    // page members, and those are the ones used.
    for (const Corp &corp : list.detail.corpList)
        rows.append({corp.name, corp.insureIcon, corp.insureUrl});
    return rows;
}

// Must equal the registered screen name exactly, since the page is created by looking up this
// text.
QString OnlineInsureViewController::pageScreen() const
{
    return u"OnlineInsureDetailViewController"_s;
}

QString CarRepairViewController::listTitle() const
{
    return u"汽修汽配"_s;
}

QJsonObject CarRepairViewController::listRequest() const
{
    return NetProtocolDict::getAccessoryCorpList();
}

QList<CorpListViewController::Row> CarRepairViewController::rowsOf(const QJsonObject &reply) const
{
    const AccessoryCorpList list = ModelMapper::fromJson<AccessoryCorpList>(reply);
    QList<Row> rows;
    // Same positions as above, but this reply type names its members plainly icon and url.
    for (const AccessoryCorp &corp : list.detail.corpList)
        rows.append({corp.name, corp.icon, corp.url});
    return rows;
}

QString CarRepairViewController::pageScreen() const
{
    return u"CarRepairAndFittingDetailViewController"_s;
}
