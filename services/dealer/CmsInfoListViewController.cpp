/*
 * Shows a paged list of dealer content under a bar with a switch button, in two variants: the
 * activities of a store and news filtered by brand. The base class builds the views, sends the
 * requests and holds the rows, while the subclasses supply geometry, request, reply mapping and
 * the action of the button through virtual methods. getData asks for a page, and the reply passes
 * through rowsOf into m_rows, which the table then reads back through the data source methods. The
 * store or brand filter is read only when listRequest builds a request, so a change has to be
 * stored before the reload that should use it.
 */
#include "CmsInfoListViewController.h"

#include "ApiAddress.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZActionSheetNetServicePicker.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TaggedViews.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(MarketActivityListViewController)
VELMOR_REGISTER_SCREEN(VehicleInfoListViewController)

namespace {
const QString kCell = u"Cell"_s;
constexpr int kBarHeight = 40;
constexpr int kFooterHeight = 60;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 70;

// The returned widget has no parent, so nothing here deletes it; the caller takes it over.
QWidget *filled(const QColor &color)
{
    auto *view = new QWidget;
    Fenwold::View::setBackgroundColor(view, color);
    return view;
}

QJsonObject recordOf(const QVariant &value)
{
    return ScreenRegistry::objectArgument(value);
}
} // namespace

CmsInfoListViewController::CmsInfoListViewController(QObject *parent)
    : BaseViewController(parent), PagedListScreen(ListPaging::dataTexts())
{
}

CmsInfoListViewController::~CmsInfoListViewController() = default;

// The geometry is asked for here rather than in the constructor, because layout() is pure virtual
// in this class and cannot be dispatched to a subclass while the base is still being constructed.
void CmsInfoListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const Layout look = layout();
    setTitle(look.title);
    QWidget *v = view();

    m_titleView = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_4s_headline_bg"_s), v);
    m_titleView->setGeometry(look.bar);
    m_titleView->setUserInteractionEnabled(true);
    // The button and the label are children of the bar image, so deleting the bar deletes them too
    // and their QPointers turn null by themselves.
    m_switchButton = new Button(m_titleView);
    m_switchButton->setGeometry(look.switchButton);
    m_switchButton->setTitle(look.switchTitle);
    m_switchButton->setTitleColor(Qt::black);
    m_switchButton->setFont(Fenwold::Label::pixelFont(11));
    connect(m_switchButton, &Button::clicked, this, [this] { switchTapped(m_switchButton); });
    m_barLabel = new Label(look.barText, m_titleView);
    Fenwold::View::setTag(m_barLabel, kBarLabelTag);
    m_barLabel->setGeometry(look.barLabel);
    m_barLabel->setTextColor(Qt::black);
    m_barLabel->setBackgroundColor(Qt::transparent);
    m_titleView->show();

    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(look.table);
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    // The pull header lies at y = -20 with height 20, directly above the first row, so it stays
    // out of sight until the table is pulled down.
    attachPagingViews(table, QRectF(0, -kHeaderHeight, look.bar.width(), kHeaderHeight),
                      QRectF(0, 0, v->width(), kFooterHeight));
    table->show();

    // The refresh starts only once the table has its data source, delegate and paging views. The
    // scope request does not wait for it, so the two replies may arrive in either order.
    m_header->egoAutoRefreshScrollView(table);
    cmsDeptScope();
}

// The value from m_paging.begin() travels with the request as its object, and both reply handlers
// ask isCurrentPage about the connection before they touch the list.
void CmsInfoListViewController::getData()
{
    startHttpConnectionWithRequestDataWithTagWithObject(listRequest(m_paging.curPageNo()), kListTag, m_paging.begin());
}

void CmsInfoListViewController::cmsDeptScope()
{
    m_scopeLoading = true;
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::cmsDeptScope(), kScopeTag);
}

void CmsInfoListViewController::reloadFromFirstPage(bool evenWhileLoading)
{
    // Callers such as viewWillAppear need no check of their own: without a header or a table there
    // is nothing to reload and the call ends here.
    if (!m_header || !m_tableView)
        return;
    if (m_paging.isLoading()) {
        if (!evenWhileLoading)
            return;
        // the page on its way belongs to the list before
        m_paging.reset();
        m_paging.cancel();
    }
    // Rows and table are emptied together, so the table never counts rows that m_rows no longer
    // holds while the new first page is on its way.
    m_rows.clear();
    m_tableView->reloadData();
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void CmsInfoListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                  const QJsonObject &reply)
{
    // The scope reply is handled before the paging check, since it has no page and must not change
    // the paging state. A failed scope request only clears the flag, which leaves the bar in
    // place.
    if (connection->tag() == kScopeTag) {
        m_scopeLoading = false;
        if (scopeRemovesBar(ModelMapper::fromJson<CmsDeptScope>(reply).detail))
            removeBar();
        return;
    }
    if (connection->tag() != kListTag || !isCurrentPage(connection))
        return;
    // The old rows have to be dealt with before insertRows runs, because that method only appends.
    clearForFirstPage(m_rows);
    m_paging.pageArrived(reply);
    insertRows(rowsOf(reply));
}

void CmsInfoListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() == kScopeTag) {
        m_scopeLoading = false;
        return;
    }
    if (connection->tag() != kListTag || !isCurrentPage(connection))
        return;
    m_paging.failed();
    showFailure(error);
}

// Appends the records and tells the table about them. With 10 rows held and 10 arriving, the new
// paths are rows 10 to 19 of section 0; with none held, the whole table is reloaded instead.
void CmsInfoListViewController::insertRows(const QJsonArray &records)
{
    const int first = int(m_rows.size());
    QList<IndexPath> paths;
    for (const QJsonValue &record : records) {
        // The path is taken before the append, when the current size is exactly the index the new
        // record will get.
        paths.append(IndexPath(0, int(m_rows.size())));
        m_rows.append(record.toObject());
    }
    if (m_tableView && !paths.isEmpty()) {
        if (first == 0)
            m_tableView->reloadData();
        else
            m_tableView->insertRowsAtIndexPaths(paths);
    }
}

// Safe to call twice, as the second call finds m_titleView null. deleteLater removes the bar only
// when control returns to the event loop, so hide() takes it off the screen at once, and the table
// then grows into the freed space.
void CmsInfoListViewController::removeBar()
{
    if (!m_titleView)
        return;
    m_titleView->deleteLater();
    m_titleView->hide();
    m_titleView = nullptr;
    if (m_tableView)
        m_tableView->setGeometry(layout().tableWithoutBar);
}

int CmsInfoListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_rows.size());
}

qreal CmsInfoListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

// Subviews are created once per cell and found again by tag, because a dequeued cell arrives with
// the subviews and the content of an earlier row. Whatever differs between rows must therefore be
// set below the creation block, not inside it.
TableViewCell *CmsInfoListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectedBackgroundView(filled(Fenwold::Color::colorWithHexString(u"#E7E7E7"_s)));
        QWidget *host = cell->contentView();
        auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"detail"_s), host);
        arrow->setGeometry(290, 25, 20, 20);
        auto *container = new QWidget(host);
        container->setGeometry(5, 5, 300, 60);
        auto *frame = new QWidget(container);
        frame->setGeometry(5, 2, 75, 56);
        Fenwold::View::setBackgroundColor(frame, Qt::white);
        const QSize mode = Fenwold::Screen::currentModePixels();
        Fenwold::View::setBorder(frame, Fenwold::Color::colorWithHexString(u"#A0A0A0"_s),
                                 mode == QSize(640, 960) || mode == QSize(640, 1136) ? 0.5 : 1);
        auto *image = new KZImageView(frame);
        image->setGeometry(2, 2, 71, 52);
        image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        Fenwold::View::setTag(image, kPictureTag);
        auto *title = new Label(container);
        // A negative titleWidth means the width follows the table: 320 wide gives 320 - 93 - 40 =
        // 187. A fixed value such as 197 is used as it is.
        title->setGeometry(93, 4, layout().titleWidth < 0 ? tableView->width() - 93 - 40 : layout().titleWidth, 40);
        title->setFont(Fenwold::Label::pixelFont(14, true));
        title->setNumberOfLines(3);
        Fenwold::View::setTag(title, kTitleTag);
        auto *subtitle = new Label(container);
        subtitle->setGeometry(93, 40, 197, 20);
        subtitle->setFont(Fenwold::Label::pixelFont(12));
        subtitle->setAdjustsFontSizeToFitWidth(true);
        subtitle->setTextColor(Fenwold::Color::colorWithHexString(u"#6B6B6B"_s));
        Fenwold::View::setTag(subtitle, kSubtitleTag);
    }
    // value() yields an empty object for an index outside the list, so such a row shows empty
    // texts instead of failing.
    const QJsonObject row = m_rows.value(indexPath.row);
    QWidget *host = cell->contentView();
    if (auto *image = viewWithTag<KZImageView>(host, kPictureTag)) {
        // Clears the picture left by the row that used this cell before, so it cannot show under
        // the new title.
        image->setImage(QPixmap());
        image->setImageWithURL(row.value(u"smallImgUrl"_s).toString(), Fenwold::Image::pixmapNamed(u"default_news"_s));
    }
    if (auto *title = viewWithTag<Label>(host, kTitleTag))
        title->setText(row.value(u"infoTitle"_s).toString());
    // The two-argument arg() fills both places in one pass, so a percent sign inside the time text
    // is not taken for a placeholder.
    if (auto *subtitle = viewWithTag<Label>(host, kSubtitleTag))
        subtitle->setText(u"%1  %2"_s.arg(row.value(u"publishTime"_s).toString(),
                                          row.value(u"carrierDeptName"_s).toString()));
    return cell;
}

void CmsInfoListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // at() below requires a valid index, so a tap on a row that is no longer in m_rows ends here,
    // after the highlight has been removed.
    if (indexPath.row < 0 || indexPath.row >= m_rows.size())
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(detailScreen(), {{u"news"_s, m_rows.at(indexPath.row)}}), true);
}

// ---- market activities

MarketActivityListViewController::MarketActivityListViewController(QObject *parent)
    : CmsInfoListViewController(parent)
{
}

// The store id is set before the base class runs, because the base starts the first refresh and
// listRequest sends this id. Without a current vehicle it is an empty string.
void MarketActivityListViewController::viewDidLoad()
{
    const VehiclePtr vehicle = currentVehicle();
    m_authId = vehicle ? vehicle->authId : QString();
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::market_select_4s_store,
                                                    [this](const Notification &n) { storeSelect(n.object); });
    CmsInfoListViewController::viewDidLoad();
}

// Applies a store chosen on the picker page, since storeSelect itself does not reload. A page
// already loading is left to finish, as the default argument does not interrupt it.
void MarketActivityListViewController::viewWillAppear(bool animated)
{
    CmsInfoListViewController::viewWillAppear(animated);
    reloadFromFirstPage();
}

// An empty choice keeps the current store. The label may be gone once the scope has removed the
// bar, but the id is still stored for the next request.
void MarketActivityListViewController::storeSelect(const QVariant &store)
{
    const QJsonObject chosen = recordOf(store);
    if (chosen.isEmpty())
        return;
    m_authId = chosen.value(u"carrierDeptId"_s).toString();
    if (Label *label = barLabel())
        label->setText(chosen.value(u"carrierDeptName"_s).toString());
}

// For a view 320 wide the button starts at 270 and the label spans 10 to 250, which leaves 20
// between them. The table starts right below the bar at 40.
CmsInfoListViewController::Layout MarketActivityListViewController::layout()
{
    const QWidget *v = view();
    const int w = v->width();
    const int bottom = visibleHeight();
    return {u"市场活动"_s,
            QRect(0, 0, w, kBarHeight),
            QRect(w - 50, 0, 50, kBarHeight),
            u"切换4S店"_s,
            QRect(10, 0, w - 80, kBarHeight),
            QString(),
            QRect(0, kBarHeight, w, bottom - kBarHeight),
            QRect(0, 0, w, bottom),
            -1};
}

QJsonObject MarketActivityListViewController::listRequest(int pageNo) const
{
    // Undefined differs from JSON null: a QJsonObject does not store a key given this value, so
    // brand and vsp are left unspecified.
    return NetProtocolDict::getMarketActivityListPageNoNewsTypeNewsStateBrandIdStoreIdVspId(
        10, pageNo, u"2"_s, u"1"_s, QJsonValue::Undefined, m_authId, QJsonValue::Undefined);
}

QJsonArray MarketActivityListViewController::rowsOf(const QJsonObject &reply) const
{
    // mapped and written back, so a row holds what the model reads
    QJsonArray rows;
    for (const MarketActivity &activity : ModelMapper::fromJson<MaketActivityList>(reply).detail.dataList)
        rows.append(ModelMapper::toJson(activity));
    return rows;
}

bool MarketActivityListViewController::scopeRemovesBar(const CmsDeptScopeDetail &scope) const
{
    return !scope.showsActivityScope();
}

QString MarketActivityListViewController::detailScreen() const
{
    return u"MarketActivityDetailViewController"_s;
}

void MarketActivityListViewController::switchTapped(Button *)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"CarStoreAuthNameViewController"_s), true);
}

// ---- brand news

VehicleInfoListViewController::VehicleInfoListViewController(QObject *parent) : CmsInfoListViewController(parent) {}

// Built for a fixed width of 320, unlike the activity list. The table starts at 42, two below the
// bar, and its height is reduced by the same 42.
CmsInfoListViewController::Layout VehicleInfoListViewController::layout()
{
    const int h = visibleHeight();
    return {u"品牌资讯"_s,
            QRect(0, 0, 320, kBarHeight),
            QRect(270, 0, 50, kBarHeight),
            u"切换品牌"_s,
            QRect(10, 0, 150, kBarHeight),
            u"全部"_s,
            QRect(0, 42, 320, h - 42),
            QRect(0, 0, 320, h),
            197};
}

// An unset m_brandId is passed as Undefined rather than as an empty string, which keeps "all
// brands" distinct from a brand whose id is empty.
QJsonObject VehicleInfoListViewController::listRequest(int pageNo) const
{
    const VehiclePtr vehicle = currentVehicle();
    return NetProtocolDict::getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId(
        10, pageNo, u"1"_s, u"1"_s, m_brandId ? QJsonValue(*m_brandId) : QJsonValue(QJsonValue::Undefined),
        vehicle ? vehicle->authId : QString());
}

// The cell reads its picture, title, time and store name from these objects by key, so the model's
// written names have to match the keys used there.
QJsonArray VehicleInfoListViewController::rowsOf(const QJsonObject &reply) const
{
    QJsonArray rows;
    for (const News1 &news : ModelMapper::fromJson<VehicleInfoList>(reply).detail.dataList)
        rows.append(ModelMapper::toJson(news));
    return rows;
}

bool VehicleInfoListViewController::scopeRemovesBar(const CmsDeptScopeDetail &scope) const
{
    return !scope.showsCarsOnsaleScope();
}

QString VehicleInfoListViewController::detailScreen() const
{
    return u"VehicleInfoDetailViewController"_s;
}

// A reply without detail or dataList gives an empty array, so the picker still offers "全部". Two
// brands in the reply give three rows.
QVariantList VehicleInfoListViewController::brandRows(const QJsonObject &reply)
{
    QVariantList rows = reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray().toVariantList();
    rows.prepend(QVariantMap{{u"name"_s, u"全部"_s}});
    return rows;
}

void VehicleInfoListViewController::switchTapped(Button *sender)
{
    // The picker may answer after this page is gone, so the callback holds a QPointer and checks
    // it instead of capturing this.
    QPointer<VehicleInfoListViewController> self(this);
    auto *picker = new KZActionSheetNetServicePicker(
        u"请选择品牌"_s,
        [](const KZHttpConnectionPtr &connection) {
            connection->setParamDictionary(NetProtocolDict::vehicleBrandInfoV3());
            connection->startRequestWithURL(ApiAddress::urlString());
        },
        [](KZHttpConnection *, const QJsonObject &reply) { return brandRows(reply); },
        [](const QVariant &row) { return row.toMap().value(u"name"_s).toString(); },
        [self](const QVariant &row, QWidget *) {
            if (self && row.isValid())
                self->onSelectedBrand(row);
        },
        sender);
    picker->showActionSheetPicker();
}

// The "全部" row has no id, which resets the filter; a null id counts the same. A numeric id such as
// 12 is kept as the text "12".
void VehicleInfoListViewController::onSelectedBrand(const QVariant &row)
{
    const QVariantMap brand = row.toMap();
    if (brand.contains(u"id"_s) && !brand.value(u"id"_s).isNull())
        m_brandId = brand.value(u"id"_s).toString();
    else
        m_brandId.reset();
    // Forced even while a page loads, because that page was requested for the brand chosen before
    // and must not fill the new list.
    reloadFromFirstPage(true);
    if (Label *label = barLabel())
        label->setText(brand.value(u"name"_s).toString());
}
