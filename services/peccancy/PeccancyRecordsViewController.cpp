/*
 * Shows the reply of a traffic-violation query as a sectioned table. The constructor pulls the
 * record list out of the reply, sorts it and notes whether the plate belongs to the user; from
 * then on the table callbacks only read that state. An empty record list switches the section
 * count, the texts and the map target to the reply's own members. Row heights and label frames
 * come from one layout function, so the two stay in step. The map button finds its record at click
 * time by asking the table where its cell currently sits.
 */
#include "PeccancyRecordsViewController.h"

#include "Button.h"
#include "CellFrame.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "Geometry.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "PeccancyPoiViewController.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Argument: "records", the answer (a QJsonObject or a QVariantMap).
namespace {
// Registration is a side effect of initialising this constant before main runs, so the screen can
// be created by name without any call into this code.
const bool velmorScreen_PeccancyRecordsViewController = [] {
    ScreenRegistry::registerScreen(u"PeccancyRecordsViewController"_s, {u"records"_s},
                                   [](const QVariantMap &arguments) {
        return new PeccancyRecordsViewController(ScreenRegistry::objectArgument(arguments.value(u"records"_s)));
    });
    // The value itself carries nothing; the lambda has to return something for the constant to
    // hold.
    return true;
}();

// Both the label frames and the text measurement use this width. Changing only one of them would
// make the measured line count differ from the drawn one.
constexpr int kLabelWidth = 280;
// The third fixed line ends at 50 + 20 = 70, so the place text starts 5 below it.
constexpr int kPlaceTop = 75;
constexpr int kTimeRowHeight = 60;
constexpr int kHeaderHeight = 20;
constexpr int kFooterHeight = 60;

// The two row kinds hold different labels, so they need separate reuse identifiers; a time cell
// handed to contentCell would lack the labels it looks up.
const QString kTimeCell = u"CellTime"_s;
const QString kContentCell = u"CellContent"_s;
const QString kUnknown = u"未知"_s;

// A member as text: texts as they are, numbers and flags written out; null for anything else.
QString memberText(const QJsonObject &object, const QString &key)
{
    QString text;
    if (!ModelMapping::toText(object.value(key), text))
        return {};
    return text;
}

// Nothing, null or "" shows "未知".
QString orUnknown(const QString &text)
{
    // Covers a missing member as well, since memberText returns a null string for it and that
    // counts as empty.
    return text.isEmpty() ? kUnknown : text;
}

// Reads a time in the reply's own pattern. The result is invalid when the text does not match, so
// callers test isValid() before using it.
QDateTime answerTime(const QString &text)
{
    return Fenwold::String::stringDateWithFormat(text, PeccancyRecordsViewController::formatter2());
}

// The object name is the handle by which a reused cell finds this label again through findChild,
// so it must match the name used when the cell is filled. The parent owns the label.
Label *makeLabel(QWidget *parent, const QString &name, const QRect &frame, const QColor &color, const QFont &font)
{
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setTextColor(color);
    label->setFont(font);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

// The system font of `size` points.

// The height a multi-line label needs for its text at the list's label width: whole points, at
// least 20.
qreal multiLineHeight(const QString &text)
{
    // The height of 20000 stands for "no limit": only the width makes the text wrap.
    const QSizeF needed = Fenwold::String::boundingRectWithSize(text, QSizeF(kLabelWidth, 20000),
                                                                PeccancyRecordsViewController::multiLineFont());
    // A measured 16.8 becomes 20 and a measured 53.6 becomes 53. Empty text also keeps 20, so the
    // rows below it do not move up.
    return std::max<qreal>(20, std::floor(needed.height()));
}

} // namespace

// Keeps the whole reply for the members read later and prepares the record list once, before the
// table asks for anything.
PeccancyRecordsViewController::PeccancyRecordsViewController(const QJsonObject &records, QObject *parent)
    : BaseViewController(parent)
    , m_getDict(records)
    , m_lpno(memberText(records, u"vehicle"_s))
{
    // Missing levels fall through as empty objects, so a reply without the list ends with
    // m_records empty, which the other methods take as the message-only case. Entries that are not
    // objects are dropped.
    const QJsonValue dataList = records.value(u"detail"_s).toObject().value(u"dataList"_s);
    if (dataList.isArray()) {
        for (const QJsonValue &record : dataList.toArray())
            if (record.isObject())
                m_records.append(record.toObject());
    }
    // Newest first; a time that does not parse counts as the oldest.
    auto sortKey = [](const QJsonObject &record) {
        const QDateTime when = answerTime(memberText(record, u"when"_s));
        // The smallest value puts a record without a readable time after the dated ones when
        // sorting in descending order.
        return when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    // The stable sort keeps records with equal times, and those without a readable time, in the
    // order of the reply.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [&sortKey](const QJsonObject &a, const QJsonObject &b) { return sortKey(a) > sortKey(b); });

    // Looked up once here, so a later change to the session's vehicles does not alter an open
    // screen. Without a session or a vehicle list the flag stays false.
    const UserDataPtr session = Session::current();
    m_hasObjId = session && session->availableObjList() && session->availableObjList()->hasVehicleWith(m_lpno);
}

// Stacks the two wrapping labels, each placed from the bottom of the one above. With one line in
// each, place spans 75 to 95, description 105 to 125, and the row is 135 high; a place text 40
// high pushes the description to 125 and the row to 155.
PeccancyRecordsViewController::ContentLayout PeccancyRecordsViewController::contentLayout(const QString &address,
                                                                                       const QString &description)
{
    ContentLayout layout;
    layout.place = QRectF(10, kPlaceTop, kLabelWidth, multiLineHeight(address));
    layout.description = QRectF(10, layout.place.bottom() + 10, kLabelWidth, multiLineHeight(description));
    layout.height = std::floor(layout.description.bottom() + 10);
    return layout;
}

QFont PeccancyRecordsViewController::multiLineFont()
{
    // Measuring and drawing share this font; a different one on the labels would make
    // multiLineHeight wrong for them.
    return Fenwold::Label::pixelFont(14);
}

QString PeccancyRecordsViewController::timeRowText(const QString &time)
{
    const QDateTime date = answerTime(time);
    if (!date.isValid())
        return Fenwold::String::empty();
    // The Chinese locale supplies the weekday name. The pattern writes the weekday as EEEE, which
    // Qt's own format does not know, hence the conversion.
    return QLocale(QLocale::Chinese).toString(date, Fenwold::Date::qtDateFormat(formatter()));
}

// Depends on the reply as a whole and not on a record, so the content rows show or hide their
// buttons together.
bool PeccancyRecordsViewController::showsMapButton() const
{
    // Starts away from 0, so a result that cannot be read as a number is not mistaken for the 0
    // that allows the button.
    int result = -1;
    const bool resultIsZero = ModelMapping::toInt(m_getDict.value(u"result"_s), result) && result == 0;
    const QJsonValue tickets = m_getDict.value(u"tickets"_s);
    return m_hasObjId && resultIsZero && tickets.isArray() && !tickets.toArray().isEmpty();
}

// Builds the table 10 points in from both sides. Data source, delegate and footer are in place
// before the reload, which is what makes the table ask for its rows.
void PeccancyRecordsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"违章记录"_s);
    QWidget *v = view();
    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(10, 0, v->width() - 20, std::max(0, visibleHeight()));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setDataSource(this);
    table->setDelegate(this);
    m_footerView = new KZFooterView(QRectF(0, 0, v->width(), kFooterHeight));
    table->setTableFooterView(m_footerView);
    m_tableView = table;
    table->show();
    table->reloadData();
}

// Cells are reused for other sections, so the button holds no record of its own; the section is
// worked out from the cell that contains it now.
void PeccancyRecordsViewController::goMap(Button *sender)
{
    if (!m_tableView || !sender)
        return;
    // The button sits inside the cell's content view, so the cell is some levels up. The climb
    // ends at the cell, or at null if the button is in none.
    QWidget *w = sender;
    while (w && !qobject_cast<TableViewCell *>(w))
        w = w->parentWidget();
    const IndexPath indexPath = m_tableView->indexPathForCell(qobject_cast<TableViewCell *>(w));
    if (!indexPath.isValid())
        return;
    const int section = indexPath.section;
    QString time;
    QString place;
    // With no records the single section stands for the reply itself, so time and place come from
    // its top level.
    if (m_records.isEmpty()) {
        time = memberText(m_getDict, u"queryTime"_s);
        place = memberText(m_getDict, u"where"_s);
    } else if (section >= 0 && section < m_records.size()) {
        time = memberText(m_records.at(section), u"when"_s);
        place = memberText(m_records.at(section), u"where"_s);
    } else {
        return;
    }
    pushScreen(new PeccancyPoiViewController(place, time));
}

// Both the cell and the row height are made from this result, so the height fits the text that is
// shown.
PeccancyRecordsViewController::Content PeccancyRecordsViewController::contentForSection(int section) const
{
    Content content;
    // Only the ticket number and the message are filled. The points, fine and place labels get
    // empty text, and place still takes its minimum height in the layout.
    if (m_records.isEmpty()) {
        content.ticket = u"单号  %1"_s.arg(orUnknown(memberText(m_getDict, u"WSH"_s)));
        content.description = memberText(m_getDict, u"resultNote"_s);
        return content;
    }
    // An out-of-range section gives empty texts, which the layout still turns into a valid row.
    if (section < 0 || section >= m_records.size())
        return content;
    const QJsonObject &record = m_records.at(section);
    content.ticket = u"单号  %1"_s.arg(orUnknown(memberText(record, u"num"_s)));
    // A point value of 3 reads "扣分  3 分"; a missing one reads "扣分  未知 分".
    content.points = u"扣分  %1 分"_s.arg(orUnknown(memberText(record, u"point"_s)));
    content.fine = u"罚款  %1 元"_s.arg(orUnknown(memberText(record, u"money"_s)));
    content.place = memberText(record, u"address"_s);
    content.description = memberText(record, u"detail"_s);
    return content;
}

int PeccancyRecordsViewController::numberOfSectionsInTableView(TableView *)
{
    // The count does not drop to 0, because the message-only reply still needs a section to appear
    // in.
    return m_records.isEmpty() ? 1 : int(m_records.size());
}

int PeccancyRecordsViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return 2;
}

TableViewCell *PeccancyRecordsViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    // Row 0 is the time row and row 1 the content row; tableViewHeightForRowAtIndexPath makes the
    // same split and must change with this one.
    TableViewCell *cell = indexPath.row == 0 ? timeCell(tableView, indexPath.section)
                                             : contentCell(tableView, indexPath.section);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    // The flag is true for the last row of a section, which is row 1 of the two.
    CellFrame::apply(cell, indexPath.row == tableViewNumberOfRowsInSection(tableView, indexPath.section) - 1);
    return cell;
}

// Builds the label only when no cell can be reused, then sets its text on each pass.
TableViewCell *PeccancyRecordsViewController::timeCell(TableView *tableView, int section)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kTimeCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kTimeCell);
        makeLabel(cell->contentView(), u"time"_s, QRect(10, 10, kLabelWidth, 20),
                  Fenwold::Color::colorWithHexString(u"#1c3375"_s), Fenwold::Label::pixelFont(15, true));
    }
    const QString time = m_records.isEmpty()
        ? memberText(m_getDict.value(u"detail"_s).toObject(), u"queryTime"_s)
        : memberText(m_records.value(section), u"date"_s);
    // Set even when the text is empty, since a reused cell still holds the time of another
    // section.
    cell->contentView()->findChild<Label *>(u"time"_s)->setText(timeRowText(time));
    return cell;
}

// Creates the labels and the button once per cell; the texts, the frames that depend on them and
// the button's visibility are renewed for each section the cell serves.
TableViewCell *PeccancyRecordsViewController::contentCell(TableView *tableView, int section)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kContentCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kContentCell);
        QWidget *content = cell->contentView();
        const QColor orange = Fenwold::Color::colorWithHexString(u"#F45B1E"_s);
        makeLabel(content, u"ticket"_s, QRect(10, 10, kLabelWidth, 20), orange, Fenwold::Label::pixelFont(14));
        makeLabel(content, u"points"_s, QRect(10, 30, kLabelWidth, 20), orange, Fenwold::Label::pixelFont(14));
        makeLabel(content, u"fine"_s, QRect(10, 50, kLabelWidth, 20), orange, Fenwold::Label::pixelFont(14));
        // The frames given here to place and description are provisional and are replaced from
        // contentLayout below.
        Label *place = makeLabel(content, u"place"_s, QRect(10, kPlaceTop, kLabelWidth, 20),
                                 Fenwold::Color::colorWithHexString(u"#1e710d"_s), multiLineFont());
        place->setNumberOfLines(0);
        Label *description = makeLabel(content, u"description"_s, QRect(10, kPlaceTop + 30, kLabelWidth, 20),
                                       Qt::black, multiLineFont());
        description->setNumberOfLines(0);

        // Created after the labels, so it stacks above the ticket label, whose frame also covers
        // this corner, and receives the clicks there.
        auto *button = new Button(content);
        button->setObjectName(u"map"_s);
        button->setGeometry(210, 10, 70, 24);
        // The leading spaces keep the title clear of the icon, which covers x 10 to 26 of the
        // button.
        button->setTitle(u"   地图"_s);
        button->setTitleColor(Fenwold::Color::darkGray());
        button->setTitleFont(Fenwold::Label::pixelFont(13, true));
        button->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_periphery_common_button"_s));
        auto *icon = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_periphery_common_map"_s),
                                   button);
        icon->setGeometry(10, 5, 16, 15);
        QPointer<Button> sender(button);
        // Connected only when the cell is built. Connecting on reuse would add a handler each time
        // and open the map several times for one click.
        connect(button, &Button::clicked, this, [this, sender] { goMap(sender); });
    }
    const Content text = contentForSection(section);
    QWidget *content = cell->contentView();
    content->findChild<Label *>(u"ticket"_s)->setText(text.ticket);
    content->findChild<Label *>(u"points"_s)->setText(text.points);
    content->findChild<Label *>(u"fine"_s)->setText(text.fine);
    // The same call yields the row height in tableViewHeightForRowAtIndexPath, so the description
    // ends 10 above the bottom of the row.
    const ContentLayout layout = contentLayout(text.place, text.description);
    auto *place = content->findChild<Label *>(u"place"_s);
    place->setText(text.place);
    place->setGeometry(layout.place.toRect());
    auto *description = content->findChild<Label *>(u"description"_s);
    description->setText(text.description);
    description->setGeometry(layout.description.toRect());
    content->findChild<Button *>(u"map"_s)->setVisible(showsMapButton());
    return cell;
}

// Computed without a cell, from the same texts and layout that contentCell uses.
qreal PeccancyRecordsViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row == 0)
        return kTimeRowHeight;
    const Content text = contentForSection(indexPath.section);
    return contentLayout(text.place, text.description).height;
}

qreal PeccancyRecordsViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return kHeaderHeight;
}

QWidget *PeccancyRecordsViewController::tableViewViewForHeaderInSection(TableView *, int)
{
    // An empty widget, so the header serves only as the 20-point gap above a section.
    return new QWidget;
}
