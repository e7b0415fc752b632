/*
 * Drives the choice of a car in three steps over the panels of a KZStackView. Choosing a brand or
 * model clears what was chosen below it, slides in the next panel and, once the slide ends,
 * requests that panel's rows. Replies are told apart by connection tag, turned into GridItem lists
 * and shown by reloading the matching table. The brand list is grouped by first letter, and the
 * hot brands come from a second request that adds a section in front. Choosing a style, or
 * receiving an empty style list, runs the finish handler and pops the screen.
 */
#include "CarInfoSelectViewController.h"

#include "CarInfoSelectTableViewCell.h"
#include "FenwoldString.h"
#include "KZReplyRule.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TopBrandsTableViewCell.h"
#include "Utility.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(CarInfoSelectViewController)

namespace {

const QColor kBlue(0x00, 0x5b, 0xac);
// Serves as section title, index-strip entry and m_brandDic key at once, so every test for the hot
// section compares with this constant.
const QString kHotSection = u"★"_s;
const QString kBrandCell = u"CarInfoSelectTableViewCell"_s;

// Reads a field that the server may send as string or number: 1.5 becomes "1.5" and 12345 becomes
// "12345". With 15 significant digits, whole numbers up to 15 digits keep clear of exponent form.
// Any other type, or a missing key, gives a null string, which GridItem::isFiller() counts as
// absent.
QString text(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

// Unwraps detail.dataList. A missing or wrongly typed level converts to an empty object or array,
// so the result is then an empty list rather than an error. An element that is not an object still
// takes a place, as an empty object.
QList<QJsonObject> dataList(const QJsonObject &reply)
{
    QList<QJsonObject> out;
    const QJsonArray list = reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray();
    for (const QJsonValue &v : list)
        out.append(v.toObject());
    return out;
}

// The picture key is a parameter because the replies spell it differently: "logopath" for all
// brands, "logoPath" for hot brands, "imageUrl" for models.
GridItem brandItem(const QJsonObject &o, const QString &pictureKey)
{
    GridItem item;
    item.itemDescription = text(o, u"name"_s);
    item.identification = text(o, u"id"_s);
    item.imageUrl = text(o, pictureKey);
    return item;
}

GridItem modelItem(const QJsonObject &o)
{
    GridItem item = brandItem(o, u"imageUrl"_s);
    // Without the key expandInfo stays an invalid QVariant.
    if (o.contains(u"displacementList"_s))
        item.expandInfo = o.value(u"displacementList"_s).toVariant();
    return item;
}

// Styles use their own key names and have no picture, so brandItem() cannot be reused here;
// imageUrl stays null.
GridItem styleItem(const QJsonObject &o)
{
    GridItem item;
    item.itemDescription = text(o, u"styleName"_s);
    item.identification = text(o, u"styleId"_s);
    item.displacement = text(o, u"displacement"_s);
    item.transmissionType = text(o, u"transmissionType"_s);
    return item;
}

} // namespace

CarInfoSelectViewController::CarInfoSelectViewController(QObject *parent)
    : BaseViewController(parent)
{
}

CarInfoSelectViewController::~CarInfoSelectViewController() = default;

// Looks at the first character only: "bora" gives "B", "360" gives "#", and an empty name also
// gives "#". The result must be the same for the same name each time, since GridItemViewClick()
// uses it to find a hot brand's section again.
QString CarInfoSelectViewController::getFirstLetter(const QString &name)
{
    if (name.isEmpty())
        return u"#"_s;
    // 长 has two readings, chang and zhang, so it is fixed to C before the general lookup can
    // choose one.
    const char16_t first = name.at(0).unicode();
    if (first == u'长')
        return u"C"_s;
    if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
        return QString(QChar(first)).toUpper();
    if (Fenwold::String::isHanCharacter(first))
        return QString(QChar(Fenwold::String::firstLetterOfHanCharacter(first))).toUpper();
    return u"#"_s;
}

void CarInfoSelectViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(235, 235, 235));
    root->setPalette(pal);
    setTitle(u"车款信息"_s);
    m_stackView = new KZStackView(QRectF(QPointF(), root->size()), root);
    m_stackView->setDataSource(this);
    m_stackView->setDelegate(this);
    m_stackView->show();
    // The request may start before any table exists: reloadBrandList() checks for the table, and
    // the brand reply is shown through a queued reload.
    getDataWith(0);
    // Builds the panels now, which calls back into this object for their count, offsets and
    // tables.
    m_stackView->reloadData();
    // An empty list and an unset one both give a table no rows; chooseBrand() goes back to unset.
    m_modelArray = QList<GridItem>();
    m_displacementArray = QList<GridItem>();
}

// Requests

void CarInfoSelectViewController::send(const QJsonObject &envelope, int tag, bool progress)
{
    // The flag is raised only around the start of this one request and then put back to false, so
    // the quiet hot-brand request does not pick up the setting of the one before.
    setShowProgressHUD(progress);
    startHttpConnectionWithRequestDataWithTag(envelope, tag);
    setShowProgressHUD(false);
}

// Level 0 is fetched only while there are no brands. Levels 1 and 2 are fetched on each call,
// because their rows depend on the brand or model chosen just before; m_brand or m_model must
// therefore be set first, or the request carries an empty id.
void CarInfoSelectViewController::getDataWith(int level)
{
    switch (level) {
    case 0:
        if (m_brandDic.isEmpty())
            send(NetProtocolDict::vehicleBrandInfoV3(), BrandTag, true);
        break;
    case 1:
        send(NetProtocolDict::vehicleProductInfoV3(m_brand ? m_brand->identification : QString()), ModelTag, true);
        break;
    case 2:
        send(NetProtocolDict::vehicleStyleInfoV3(m_model ? m_model->identification : QString()), StyleTag, true);
        break;
    default:
        break;
    }
}

void CarInfoSelectViewController::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                              const QJsonValue &reply)
{
    // An empty style reply leads through finishPiker() to the caller's handler and a pop, either
    // of which may destroy this controller. The guard keeps finishRouting() from running on a dead
    // object.
    QPointer<CarInfoSelectViewController> self(this);
    hideProgressDisplays();
    const int tag = connection->tag();
    // A refused style request is a failure, not a model without styles.
    if (tag == StyleTag && !KZReplyRule::isSuccess(reply))
        Utility::showHttpErrorMessage(KZReplyRule::failureError(reply));
    else
        handleReply(tag, reply.toObject());
    if (self)
        finishRouting(connection);
}

void CarInfoSelectViewController::requestHttpConnectionDidFailWithError(KZHttpConnection *connection,
                                                                       const KZError &error)
{
    hideProgressDisplays();
    Utility::showHttpErrorMessage(error);
    finishRouting(connection);
}

void CarInfoSelectViewController::handleReply(int tag, const QJsonObject &reply)
{
    const QList<QJsonObject> elements = dataList(reply);
    switch (tag) {
    case BrandTag: {
        // The hot brands are asked for only once the brand reply is in, and with no progress
        // display, as the brand list is usable without them.
        send(NetProtocolDict::bareEnvelope(u"getHotBrandInfo"_s, QJsonObject()), HotBrandTag, false);
        QList<GridItem> brands;
        for (const QJsonObject &o : elements)
            brands.append(brandItem(o, u"logopath"_s));
        // Empties and re-sorts the sections, so the hot section has to be added after this has
        // run.
        createBrandData(brands);
        queueReload(0);
        break;
    }
    case HotBrandTag: {
        m_recommendBrandArray.clear();
        for (const QJsonObject &o : elements)
            m_recommendBrandArray.append(brandItem(o, u"logoPath"_s));
        // Put in front after the letters were sorted: ★ (U+2605) has a higher code than "Z", so
        // sorting it with the others would move it to the end. With no hot brands no section is
        // added and the list starts with the first letter.
        if (!m_recommendBrandArray.isEmpty()) {
            m_brandSectionNames.prepend(kHotSection);
            m_brandDic.insert(kHotSection, m_recommendBrandArray);
        }
        reloadBrandList();
        break;
    }
    case ModelTag: {
        QList<GridItem> models;
        for (const QJsonObject &o : elements)
            models.append(modelItem(o));
        m_modelArray = models;
        queueReload(1);
        break;
    }
    case StyleTag: {
        QList<GridItem> styles;
        for (const QJsonObject &o : elements)
            styles.append(styleItem(o));
        m_displacementArray = styles;
        // A model without styles completes the choice at once. m_style was cleared when the model
        // was chosen, so the handler then finds no style item.
        if (styles.isEmpty())
            finishPiker();
        else
            queueReload(2);
        break;
    }
    default:
        break;
    }
}

// Groups the brands by first letter in one pass, then sorts inside each group and sorts the
// section names. A name enters m_brandSectionNames only when its group is first created, so names
// and dictionary keys match one to one.
void CarInfoSelectViewController::createBrandData(const QList<GridItem> &brands)
{
    m_brandDic.clear();
    m_brandSectionNames.clear();
    for (const GridItem &item : brands) {
        const QString section = getFirstLetter(item.itemDescription);
        if (!m_brandDic.contains(section))
            m_brandSectionNames.append(section);
        m_brandDic[section].append(item);
    }
    // Names compare by character code, so Chinese names inside a section are not in reading order.
    // The stable sort leaves brands with equal names in reply order.
    for (auto it = m_brandDic.begin(); it != m_brandDic.end(); ++it)
        std::stable_sort(it->begin(), it->end(), [](const GridItem &a, const GridItem &b) {
            return a.itemDescription < b.itemDescription;
        });
    // "#" (U+0023) comes before "A" (U+0041), so the section for other names leads the letters.
    std::sort(m_brandSectionNames.begin(), m_brandSectionNames.end());
}

void CarInfoSelectViewController::reloadBrandList()
{
    if (m_tableview1)
        m_tableview1->reloadData(); // the index strip follows the list
}

// Defers the reload to the event loop, so it runs after the reply handler has returned. The table
// is looked up when the call runs, not when it is queued, and Qt drops the call if this controller
// is destroyed first.
void CarInfoSelectViewController::queueReload(int level)
{
    QMetaObject::invokeMethod(
        this,
        [this, level] {
            if (level == 0)
                reloadBrandList();
            else if (TableView *t = table(level))
                t->reloadData();
        },
        Qt::QueuedConnection);
}

// The handler runs before the pop so that it can still read the chosen items from this controller.
// It may also bring the controller down, hence the guard before navigationController() is used.
void CarInfoSelectViewController::finishPiker()
{
    QPointer<CarInfoSelectViewController> self(this);
    if (m_finishHandler)
        m_finishHandler();
    if (self && navigationController())
        navigationController()->popViewController(true);
}

// Panels

int CarInfoSelectViewController::numberOfStackView(KZStackView *)
{
    return 3;
}

// The offset is the x at which a shown panel rests; its width is what remains to the right. On a
// stack 375 wide the panels are 375, 311 and 205 wide, so a strip of each earlier list stays in
// view. An unknown index gives a panel of width 0.
qreal CarInfoSelectViewController::stackViewViewOffSetAtIndex(KZStackView *stackView, int index)
{
    switch (index) {
    case 0:
        return 0;
    case 1:
        return 64;
    case 2:
        return 170;
    default:
        return stackView->width();
    }
}

QWidget *CarInfoSelectViewController::stackViewCustomViewAtIndexWithContainerView(KZStackView *, int index,
                                                                                 QWidget *container)
{
    if (index < 0 || index > 2)
        return nullptr;
    // The table members are QPointers. When the stack rebuilds itself it deletes the old
    // containers with the tables inside, so table() then returns null and a fresh one is made.
    TableView *list = table(index);
    if (!list)
        list = makeTable(index);
    list->setParent(container);
    list->setGeometry(0, 0, container->width(), container->height());
    if (index == 0) {
        list->setSectionIndexColor(kBlue);
        QFont font = list->font();
        font.setPixelSize(12);
        font.setBold(true);
        list->setSectionIndexFont(font);
        list->setSectionIndexSpacing(5);
    }
    return list;
}

void CarInfoSelectViewController::stackViewLoadDataAtIndex(KZStackView *, int index)
{
    getDataWith(index);
}

// Follows the stack's flag, which changes when a slide starts, not when it ends: a panel sliding
// in already counts as shown and one sliding out as hidden. The row counts of levels 1 and 2
// depend on this.
bool CarInfoSelectViewController::panelShown(int level) const
{
    return m_stackView && !m_stackView->viewHiddenAtIndex(level);
}

// The table has no parent yet; it gets its owner when it is put into the panel's container.
TableView *CarInfoSelectViewController::makeTable(int level)
{
    auto *list = new TableView(TableView::Style::Plain);
    list->setDataSource(this);
    list->setDelegate(this);
    list->setTableFooterView(new QWidget);
    (level == 0 ? m_tableview1 : level == 1 ? m_tableview2 : m_tableview3) = list;
    return list;
}

TableView *CarInfoSelectViewController::table(int level)
{
    switch (level) {
    case 0:
        return m_tableview1;
    case 1:
        return m_tableview2;
    case 2:
        return m_tableview3;
    default:
        return nullptr;
    }
}

// The null tests matter because an unset table member is null too: without them a null argument
// would match it and be taken for a real level. An unknown table gives -1, which the callers treat
// as having no rows.
int CarInfoSelectViewController::indexOfTableView(TableView *tableView) const
{
    if (tableView && tableView == m_tableview1)
        return 0;
    if (tableView && tableView == m_tableview2)
        return 1;
    if (tableView && tableView == m_tableview3)
        return 2;
    return -1;
}

// Lists

int CarInfoSelectViewController::numberOfSectionsInTableView(TableView *tableView)
{
    return indexOfTableView(tableView) == 0 ? int(m_brandSectionNames.size()) : 1;
}

int CarInfoSelectViewController::tableViewNumberOfRowsInSection(TableView *tableView, int section)
{
    switch (indexOfTableView(tableView)) {
    case 0: {
        const QString name = m_brandSectionNames.value(section);
        // The whole hot grid is one row, although m_brandDic holds every hot brand under the same
        // key.
        if (section == 0 && name == kHotSection && !m_recommendBrandArray.isEmpty())
            return 1;
        return int(m_brandDic.value(name).size());
    }
    case 1:
        return panelShown(1) && m_modelArray ? int(m_modelArray->size()) : 0;
    case 2:
        return panelShown(2) && m_displacementArray ? int(m_displacementArray->size()) : 0;
    default:
        return 0;
    }
}

TableViewCell *CarInfoSelectViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    const int level = indexOfTableView(tableView);
    // The hot row is built anew on each call and has an empty reuse identifier, as it is of
    // another class than the ordinary rows.
    if (level == 0 && indexPath.section == 0 && m_brandSectionNames.value(0) == kHotSection) {
        auto *cell = new TopBrandsTableViewCell(TableViewCell::Style::Default, QString());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setDelegate(this);
        cell->setCarInfoArray(m_recommendBrandArray);
        return cell;
    }
    // The cast relies on kBrandCell being used for CarInfoSelectTableViewCell alone; another cell
    // class under that name would break it.
    auto *cell = static_cast<CarInfoSelectTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(kBrandCell));
    if (!cell) {
        cell = new CarInfoSelectTableViewCell(TableViewCell::Style::Default, kBrandCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    // The value() lookups return an empty item for a section or row that is out of range, so a
    // stale index path shows a blank row.
    GridItem item;
    if (level == 0)
        item = m_brandDic.value(m_brandSectionNames.value(indexPath.section)).value(indexPath.row);
    else if (level == 1 && m_modelArray)
        item = m_modelArray->value(indexPath.row);
    else if (level == 2 && m_displacementArray)
        item = m_displacementArray->value(indexPath.row);
    cell->setIsThreeTableView(false);
    cell->setItemInfo(item);
    // A reused cell may still carry the selection of its former row, so the state is set again
    // from the table for each row.
    const std::optional<IndexPath> selected = tableView->indexPathForSelectedRow();
    cell->setSelected(selected && *selected == indexPath);
    return cell;
}

QStringList CarInfoSelectViewController::sectionIndexTitlesForTableView(TableView *tableView)
{
    return indexOfTableView(tableView) == 0 ? m_brandSectionNames : QStringList();
}

// The strip's titles are m_brandSectionNames itself, so the index of a title is also its section
// number, hot section included.
int CarInfoSelectViewController::tableViewSectionForSectionIndexTitleAtIndex(TableView *tableView,
                                                                            const QString &, int index)
{
    // Row 0 of the section at the top, without animation; -1 keeps the table from moving again to
    // the section's header.
    if (indexOfTableView(tableView) == 0 && tableView->numberOfRowsInSection(index) > 0)
        tableView->scrollToRowAtIndexPath(IndexPath(index, 0), TableView::ScrollPosition::Top, false);
    return -1;
}

qreal CarInfoSelectViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (indexOfTableView(tableView) == 0 && indexPath.section == 0 && m_brandSectionNames.value(0) == kHotSection)
        return kHotBrandRowHeight;
    return kRowHeight;
}

qreal CarInfoSelectViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return kHeaderHeight;
}

// The model list is headed by the chosen brand's name, which is why m_brand is set before that
// list is filled.
QWidget *CarInfoSelectViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    QString title;
    switch (indexOfTableView(tableView)) {
    case 0:
        title = m_brandSectionNames.value(section);
        break;
    case 1:
        title = m_brand ? m_brand->itemDescription : QString();
        break;
    case 2:
        title = u"型号"_s;
        break;
    default:
        return nullptr;
    }
    auto *header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 26));
    header->setPalette(pal);
    header->resize(tableView->width(), int(kHeaderHeight));
    auto *label = new Label(title, header);
    label->setGeometry(10, 0, tableView->width(), int(kHeaderHeight));
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setTextColor(kBlue);
    label->setBackgroundColor(Qt::transparent);
    return header;
}

// Shared by a tap in the brand list and a tap in the hot grid. The unanimated hide runs its
// callback before it returns, so the old model, style and lists are gone before the new brand is
// stored.
void CarInfoSelectViewController::chooseBrand(const GridItem &brand)
{
    QPointer<CarInfoSelectViewController> self(this);
    m_stackView->hideStackViewFromIndex(1, false, [this] {
        m_model.reset();
        m_style.reset();
        m_modelArray.reset();
        m_displacementArray.reset();
        if (m_tableview2)
            m_tableview2->reloadData();
    });
    m_brand = brand;
    // This callback runs after the slide, when the controller may already be gone, so it holds a
    // guarded pointer where the hide callback above can use this directly. Models are requested
    // only then, which keeps the reload out of the animation.
    m_stackView->showStackViewAtIndex(1, true, [self] {
        if (self)
            self->getDataWith(1);
    });
}

void CarInfoSelectViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    switch (indexOfTableView(tableView)) {
    case 0:
        chooseBrand(m_brandDic.value(m_brandSectionNames.value(indexPath.section)).value(indexPath.row));
        break;
    case 1: {
        if (!m_modelArray || indexPath.row >= m_modelArray->size())
            return;
        // The same sequence as in chooseBrand(), one level down: m_brand and the model list stay,
        // only the style and its list are cleared.
        m_model = m_modelArray->at(indexPath.row);
        QPointer<CarInfoSelectViewController> self(this);
        m_stackView->hideStackViewFromIndex(2, false, [this] {
            m_style.reset();
            m_displacementArray.reset();
            if (m_tableview3)
                m_tableview3->reloadData();
        });
        m_stackView->showStackViewAtIndex(2, true, [self] {
            if (self)
                self->getDataWith(2);
        });
        break;
    }
    case 2:
        if (!m_displacementArray || indexPath.row >= m_displacementArray->size())
            return;
        m_style = m_displacementArray->at(indexPath.row);
        // The controller may be gone after this call, so nothing that follows touches its members.
        finishPiker();
        break;
    default:
        break;
    }
}

// Treats a hot brand as if its row in the lettered list had been tapped. The brand is searched by
// id inside the section its name belongs to; if it is not there, the tap does nothing.
void CarInfoSelectViewController::GridItemViewClick(GridItemView *view)
{
    if (!view)
        return;
    const GridItem tapped = view->itemInfo();
    // Empty places in the grid have no id.
    if (tapped.identification.isEmpty())
        return;
    const QString section = getFirstLetter(tapped.itemDescription);
    const QList<GridItem> brands = m_brandDic.value(section);
    const int sectionIndex = int(m_brandSectionNames.indexOf(section));
    const auto found = std::find_if(brands.begin(), brands.end(), [&](const GridItem &b) {
        return b.identification == tapped.identification;
    });
    if (found == brands.end() || sectionIndex < 0 || !m_tableview1)
        return;
    // Counted with the hot section: for sections ★, A, B the second brand under B is section 2,
    // row 1.
    const IndexPath row(sectionIndex, int(found - brands.begin()));
    m_tableview1->scrollToRowAtIndexPath(row, TableView::ScrollPosition::Top, false);
    m_tableview1->selectRowAtIndexPath(row, true, TableView::ScrollPosition::None);
    // Passes the item from the brand list, not the one from the grid, so the stored brand is the
    // same whichever way it was chosen.
    chooseBrand(*found);
}
