/*
 * Fetches the maintenance guide for the current vehicle and shows it as a grouped table of
 * numbered bubbles. viewDidLoad builds the table and its paging views, getVecMaintainGuide sends
 * the request, and the reply is turned into m_sections, which the table callbacks read by section
 * and row. Each reply replaces m_sections as a whole before the table reloads.
 */
#include "MaintainGuideViewController.h"

#include "ApiAddress.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldSections.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"

#include <QFontMetrics>
#include <QJsonArray>

using namespace Qt::StringLiterals;

// MaintainViewController::maintainGuide creates this screen through ScreenRegistry with the class
// name as a string, so a rename has to reach that string too.
VELMOR_REGISTER_SCREEN(MaintainGuideViewController)

namespace {
constexpr int kRingX = 25;
constexpr int kRing = 20;

} // namespace

MaintainGuideViewController::MaintainGuideViewController(QObject *parent) : BaseViewController(parent) {}

// Measures the text wrapped at the given width in the font the cell's label uses; a different font
// there would cut lines off or leave gaps. Text measured at 15 gives 20, since 19 is below the
// minimum, and text measured at 32 gives 36.
int MaintainGuideViewController::labelHeight(const QString &text, int width)
{
    // The width is kept at 1 or more because textWidth goes to zero or below on a table 90 or less
    // wide.
    const int measured = QFontMetrics(Fenwold::Label::pixelFont(13, true))
                             .boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWrapAnywhere, text)
                             .height();
    return measured + 4 > 20 ? measured + 4 : 20;
}

// Takes ring offset plus ring size, 45, off both sides: a table 320 wide leaves 230 for the text.
// The label starts at 60, so it ends at 290, 15 short of the bubble's right edge at 305.
int MaintainGuideViewController::textWidth() const
{
    const int w = m_tableView ? m_tableView->width() : (viewIfLoaded() ? viewIfLoaded()->width() : 320);
    return w - 2 * (kRingX + kRing);
}

void MaintainGuideViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"保养指南"_s);
    QWidget *v = view();
    const int w = v->width();
    m_tableView = new TableView(TableView::Style::Grouped, v);
    m_tableView->setGeometry(0, 0, w, visibleHeight());
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    attachPagingViews(m_tableView, QRectF(0, -88, w, 88), QRectF(0, 0, w, 60));
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void MaintainGuideViewController::getVecMaintainGuide()
{
    m_paging.begin();
    const VehiclePtr vehicle = currentVehicle();
    // Without a vehicle both ids go out as JSON null; the request is still sent.
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::GetVecMaintainGuideByauthIdProductId(vehicle ? QJsonValue(vehicle->authId) : QJsonValue(),
                                                              vehicle ? QJsonValue(vehicle->productId) : QJsonValue()),
        ApiAddress::url().toString());
}

void MaintainGuideViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_paging.pageArrived(reply);
    QList<GuideSection> sections;
    // A missing or mistyped key yields an empty array here, so such a reply empties the list
    // instead of failing.
    const QJsonArray guide = reply.value(u"detail"_s).toObject().value(u"guideList"_s).toArray();
    for (const auto &run : Fenwold::Sections::runs(guide, u"name"_s)) {
        QStringList lines;
        for (const QJsonValue &line : run.items.value(0).toObject().value(u"item"_s).toArray())
            lines.append(line.toVariant().toString());
        sections.append({run.key, lines});
    }
    m_sections = sections;
    if (m_tableView)
        m_tableView->reloadData();
}

void MaintainGuideViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    const bool refused = isRefused(error);
    // failed() stands first so that it runs for each error; behind refused it would be skipped
    // whenever the request was not refused.
    if (m_paging.failed() && refused && m_tableView)
        m_tableView->reloadData();
    showFailure(error);
}

int MaintainGuideViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_sections.size());
}

int MaintainGuideViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return int(m_sections.value(section).lines.size());
}

QString MaintainGuideViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    return m_sections.value(section).title;
}

QWidget *MaintainGuideViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    auto *header = new QWidget;
    header->resize(240, 30);
    auto *label = new Label(header);
    label->setGeometry(10, 10, 220, 20);
    label->setFont(Fenwold::Label::pixelFont(14, true));
    label->setTextColor(Qt::black);
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    label->setBackgroundColor(Qt::transparent);
    label->setText(m_sections.value(section).title);
    return header;
}

qreal MaintainGuideViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 38;
}

qreal MaintainGuideViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 5;
}

qreal MaintainGuideViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Adds 10 above and 10 below the label, the same sum the cell uses: a label of 36 makes a row
    // of 56.
    return labelHeight(m_sections.value(indexPath.section).lines.value(indexPath.row), textWidth()) + 20;
}

TableViewCell *MaintainGuideViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    const QString text = m_sections.value(indexPath.section).lines.value(indexPath.row);
    const int w = tableView->width();
    const int labelH = labelHeight(text, textWidth());
    const int h = labelH + 20;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(u"Cell"_s);
    // Children are built only for a new cell. Their object names are how the code below finds them
    // again in a reused one, so both places must agree.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, u"Cell"_s);
        cell->setBackgroundColor(Qt::transparent);
        QWidget *content = cell->contentView();
        auto *bubble = new ImageView(content);
        bubble->setObjectName(u"1004"_s);
        auto *label = new Label(content);
        label->setObjectName(u"1001"_s);
        label->setFont(Fenwold::Label::pixelFont(13, true));
        label->setTextColor(Fenwold::Color::darkGray());
        label->setBackgroundColor(Qt::transparent);
        label->setNumberOfLines(0);
        auto *ring = new ImageView(content);
        ring->setObjectName(u"1002"_s);
        auto *number = new Label(content);
        number->setObjectName(u"1003"_s);
        number->setFont(Fenwold::Label::pixelFont(11, true));
        number->setTextColor(Fenwold::Color::darkGray());
        number->setBackgroundColor(Qt::transparent);
        number->setTextAlignment(Qt::AlignCenter);
    }
    // From here on everything that depends on the row is set again, since a reused cell still
    // carries another row's text, size and picture.
    cell->resize(w, h);
    QWidget *content = cell->contentView();
    auto *label = content->findChild<Label *>(u"1001"_s);
    auto *ring = content->findChild<ImageView *>(u"1002"_s);
    auto *number = content->findChild<Label *>(u"1003"_s);
    auto *bubble = content->findChild<ImageView *>(u"1004"_s);
    label->setGeometry(kRingX + kRing + 15, 10, textWidth(), labelH);
    label->setText(text);
    const int ringY = (h - kRing) / 2;
    ring->setGeometry(kRingX, ringY, kRing, kRing);
    ring->setImage(Fenwold::Image::pixmapNamed(u"bsk__4s_main_ring"_s));
    number->setGeometry(kRingX, ringY, kRing, kRing);
    number->setText(QString::number(indexPath.row + 1));
    const bool first = indexPath.row == 0;
    bubble->setImage(Fenwold::Image::stretchable(
        Fenwold::Image::pixmapNamed(first ? u"bsk__4s_main_on"_s : u"bsk__4s_main_in"_s), 125, 17));
    // The first bubble starts 5 above its cell and is 26 taller than the label: with a label of 20
    // the cell is 40 high and the bubble runs from -5 to 41.
    bubble->setGeometry(first ? QRect(15, -5, w - 30, labelH + 26) : QRect(15, 0, w - 30, h));
    bubble->lower();
    return cell;
}
