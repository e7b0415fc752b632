/*
 * Shows one vehicle's archive as three pages in a horizontal pager, with a segmented control above
 * that is kept in step with it. Loading the view sends two requests, builds the pager and then the
 * bar; the archive reply is handed to all three sections, the insurer reply to the insurance
 * section alone. Tapping a title scrolls the pager, and a finished swipe taps the matching title,
 * with an equality test on each side to end the exchange. The last archive and insurer list are
 * also kept here, because the edit forms are opened with them.
 */
#include "VehicleArchivesViewController.h"

#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "Utility.h"
#include "VehicleBaseArchivesEditViewController.h"
#include "VehicleBaseArchivesViewController.h"
#include "VehicleInsureArchivesEditViewController.h"
#include "VehicleInsureArchivesViewController.h"
#include "VehicleSalesArchivesEditViewController.h"
#include "VehicleSalesArchivesViewController.h"

using namespace Qt::Literals::StringLiterals;

VehicleArchivesViewController::VehicleArchivesViewController(QObject *parent)
    : BaseViewController(parent)
{
}

VehicleArchivesViewController::VehicleArchivesViewController(int selectIndex, VehiclePtr vehicle, QObject *parent)
    : BaseViewController(parent), m_selectIndex(selectIndex), m_curVehicle(std::move(vehicle))
{
}

void VehicleArchivesViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_insuranceCorpList = QJsonArray();
    setTitle(u"档案"_s);
    // The reply handler uses the three sections without a null test, so a reply may be delivered
    // only after showScrollView has created them.
    getinsureCompanyList();
    getVehicleDetail();
    // The pager comes before the bar because showBar ends by tapping the asked title, and
    // onSegmentChange returns at once while there is no pager to scroll.
    showScrollView();
    showBar();
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::refresh_archive,
                                                    [this](const Notification &) { refresh(); });
}

void VehicleArchivesViewController::getVehicleDetail()
{
    // Undefined is not the same as an empty string here: a QJsonObject leaves out a key whose
    // value is Undefined, while an empty string would be sent as a value.
    const QJsonValue objId = m_curVehicle ? QJsonValue(m_curVehicle->objId) : QJsonValue(QJsonValue::Undefined);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getArchivesInfo(objId), kArchiveRequest);
}

void VehicleArchivesViewController::getinsureCompanyList()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getiInsuranceCorpList(), kInsurerRequest);
}

void VehicleArchivesViewController::refresh()
{
    getVehicleDetail();
}

void VehicleArchivesViewController::onVehicleChoiced(const Notification &)
{
    getVehicleDetail();
    getinsureCompanyList();
}

void VehicleArchivesViewController::showScrollView()
{
    m_base = new VehicleBaseArchivesViewController(this);
    m_sales = new VehicleSalesArchivesViewController(this);
    m_insure = new VehicleInsureArchivesViewController(this);

    QWidget *root = view();
    const int width = root->width();
    int height = visibleHeight();
    // The bar takes 34 points off the top, and sizeForChildView must subtract the same amount.
    // With a width of 320 and a visible height of 500, each page is 320 by 466, the content is 960
    // wide and the pages start at x 0, 320 and 640.
    height -= kBarHeight;
    m_plotContainer = new ScrollView(root);
    m_plotContainer->setGeometry(0, kBarHeight, width, height);
    m_plotContainer->setContentSize(QSizeF(3 * width, height));
    m_plotContainer->setPagingEnabled(true);
    m_plotContainer->setShowsHorizontalScrollIndicator(false);
    m_plotContainer->setScrollDelegate(this);
    const QList<ViewController *> sections = {m_base, m_sales, m_insure};
    // Each section is laid out at the size of a page of the pager (sizeForChildView).
    for (ViewController *section : sections)
        addChildViewController(section);
    for (int i = 0; i < sections.size(); ++i)
        m_plotContainer->addContentSubview(sections.at(i)->view(), QRectF(i * width, 0, width, height));
    m_plotContainer->show();
}

QSize VehicleArchivesViewController::sizeForChildView(const ViewController *) const
{
    const QWidget *root = viewIfLoaded();
    // viewIfLoaded is asked so that a size query does not itself load the view; before loading,
    // the answer is an invalid QSize. The clamp keeps the height from going negative when the
    // visible height is under 34.
    return root ? QSize(root->width(), qMax(0, visibleHeight() - kBarHeight)) : QSize();
}

void VehicleArchivesViewController::showBar()
{
    QWidget *root = view();
    const int width = root->width();
    auto *bar = new QWidget(root);
    bar->setGeometry(0, 0, width, kBarHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);

    m_segmentControl = new SegmentedControl({u" 车辆信息"_s, u" 销售信息"_s, u" 保险信息"_s}, bar);
    m_segmentControl->setGeometry(10, 2, width - 20, 30);
    m_segmentControl->setTintColor(Fenwold::Color::colorWithHexString(u"#FEFEFE"_s));
    m_segmentControl->setIndicatorStyle(SegmentedControl::IndicatorStyle::Thumb);
    m_segmentControl->setIndicatorColor(Fenwold::Color::colorWithHexString(u"#005bac"_s));
    m_segmentControl->setTitleColors(QColor(Fenwold::Color::darkGray()), Qt::white);
    m_segmentControl->setFont(Fenwold::Label::defaultFont(-2, true));
    connect(m_segmentControl, &SegmentedControl::valueChanged, this,
            [this] { onSegmentChange(m_segmentControl); });

    auto *line = new QWidget(bar);
    line->setGeometry(0, 33, width, 1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(u"#bbbbbbbb"_s));
    line->setPalette(linePalette);
    bar->show();

    // The thumb slides from the first title to the asked section, which scrolls the pager there.
    m_segmentControl->setSelectedSegmentIndex(0);
    m_segmentControl->tapSegment(m_selectIndex);
}

void VehicleArchivesViewController::onSegmentChange(QObject *sender)
{
    if (!m_segmentControl || sender != m_segmentControl || !m_plotContainer)
        return;
    const int index = m_segmentControl->selectedSegmentIndex();
    const qreal x = index * m_plotContainer->width();
    // Scrolling only on a difference stops the loop between title and pager: after a swipe to page
    // 1 at width 320 the offset is already 320, so the tap that follows moves nothing.
    if (x != m_plotContainer->contentOffset().x())
        m_plotContainer->scrollRectToVisible(QRectF(x, 0, m_plotContainer->width(), m_plotContainer->height()), true);
}

void VehicleArchivesViewController::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    // The width test also protects the division below.
    if (scrollView != m_plotContainer || !m_segmentControl || scrollView->width() <= 0)
        return;
    // The cast drops the fraction, so an offset of 640 at width 320 gives page 2 and an offset of
    // 639 would still give page 1.
    const int index = int(scrollView->contentOffset().x() / scrollView->width());
    if (index != m_segmentControl->selectedSegmentIndex())
        m_segmentControl->tapSegment(index);
}

void VehicleArchivesViewController::showEdit()
{
    m_editButton = setRightBarButtonItemWithTitleImageTargetAction(u"  编辑  "_s, QString(), this, [this] { btnAction(); });
}

void VehicleArchivesViewController::btnAction()
{
    if (!m_segmentControl)
        return;
    ViewController *form = nullptr;
    switch (m_segmentControl->selectedSegmentIndex()) {
    case 0:
        form = VehicleBaseArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(
            m_detailVehicleDict);
        break;
    case 1:
        form = VehicleSalesArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(
            m_detailVehicleDict);
        break;
    // Index 2 lands here, and so does an index outside the three titles. This form also needs the
    // insurer list, which is still empty if that reply has not arrived.
    default:
        form = VehicleInsureArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
            m_detailVehicleDict, m_insuranceCorpList);
        break;
    }
    pushScreen(form);
}

void VehicleArchivesViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    // The archive is the one tag tested; a reply with another tag is read as the insurer list
    // below, so a new kind of request needs its own branch before that point.
    if (connection->tag() == kArchiveRequest) {
        m_detailVehicleDict = reply;
        m_hasArchive = true;
        // Each section gets its data before its table reloads, since a reload in the other order
        // would draw the old rows.
        m_base->setPropertyDict(reply);
        m_base->tableView()->reloadData();
        m_sales->setPropertyDict(reply);
        m_sales->tableView()->reloadData();
        m_insure->setPropertyDict(reply);
        m_insure->tableView()->reloadData();
        showEdit();
        return;
    }
    // A reply without detail or corpList gives an empty array, because Qt's JSON conversions
    // return empty values for a missing key.
    m_insuranceCorpList = reply.value(u"detail"_s).toObject().value(u"corpList"_s).toArray();
    m_insure->setInsuranceCorpList(m_insuranceCorpList);
    m_insure->tableView()->reloadData();
}

void VehicleArchivesViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}

// Arguments, all optional: "selectIndex" (0 basic, 1 sales, 2 insurance) and "vehicle" (a
// VehiclePtr). Without a vehicle the page opens on the basic section and asks without objId.
namespace {
// Initialising this constant runs the registration during static initialisation, so no explicit
// call is needed.
const bool velmorScreen_VehicleArchivesViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleArchivesViewController"_s, {u"vehicle"_s, u"selectIndex"_s},
                                   [](const QVariantMap &arguments) {
        if (!arguments.contains(u"vehicle"_s) && !arguments.contains(u"selectIndex"_s))
            return new VehicleArchivesViewController;
        // One argument may be missing here: an absent selectIndex converts to 0, the basic
        // section, and an absent vehicle to a default VehiclePtr.
        return new VehicleArchivesViewController(arguments.value(u"selectIndex"_s).toInt(),
                                                 arguments.value(u"vehicle"_s).value<VehiclePtr>());
    });
    return true;
}();
} // namespace
