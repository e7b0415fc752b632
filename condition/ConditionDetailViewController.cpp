/*
 * Shows a vehicle's detected values as a table of name, value and an info button that opens an
 * explanation. viewDidLoad clears the data and sends the request; the reply fills m_heardArr with
 * column titles and m_detailArr with rows, and reloading the table makes it ask for header and
 * cells again. Explanations come from a bundled property list and are matched to rows by position
 * alone, with the button's tag carrying the row index. A value may arrive wrapped in a font tag,
 * which the cell takes apart into text and colour.
 */
#include "ConditionDetailViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "NetProtocolDict.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "TableView.h"
#include "Utility.h"

#include <QHash>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

const QString kCellIdentifier = u"CellIdentifier"_s;

// The value itself does not matter: initialising it runs the registration once at program start,
// so the screen can be created by name with a vehicleId argument.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"ConditionDetailViewController"_s, {u"vehicleId"_s},
                                   [](const QVariantMap &arguments) {
        return new ConditionDetailViewController(arguments.value(u"vehicleId"_s).toString());
    });
    return true;
}();

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

// Changing a widget's parent hides it in Qt, hence the show() at the end.
Label *whiteLabel(QWidget *parent, const QRect &frame, const QString &text, Qt::Alignment alignment)
{
    Label *label = Fenwold::Label::labelDefaultWithFrameWithColor(frame, QColor(Qt::white));
    label->setParent(parent);
    label->setTextAlignment(alignment);
    label->setText(text);
    label->show();
    return label;
}

} // namespace

// The texts and empty frames set here are placeholders; layoutSubviews places the children and
// setCellData replaces the texts.
ConditionDetailCell::ConditionDetailCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    auto *background = new ImageView(pixmap(u"bsk_real_time_condition_detail_bg"_s));
    background->setUserInteractionEnabled(true);
    background->setGeometry(0, 0, 320, ConditionDetailViewController::rowHeight);
    setBackgroundView(background);
    QWidget *content = contentView();
    m_dataItem = whiteLabel(content, QRect(), u"故障后行驶里程(Km)"_s, Qt::AlignLeft | Qt::AlignVCenter);
    m_currentValue = whiteLabel(content, QRect(), u"当前值"_s, Qt::AlignCenter);
    m_infoBtn = new Button(content);
    m_infoBtn->setImage(pixmap(u"bsk_real_time_condition_detail_info"_s));
    layoutSubviews();
}

void ConditionDetailCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // Covers a layout pass during construction. The button is created last, so once it exists both
    // labels do too.
    if (!m_infoBtn)
        return;
    // The header's columns: half the row's width, a quarter, and the button centred in the rest.
    const int w = width();
    const int h = ConditionDetailViewController::rowHeight;
    m_dataItem->setGeometry(10, 0, w / 2, h);
    m_currentValue->setGeometry(10 + w / 2, 0, w / 4, h);
    // At a width of 320 the name spans 10 to 170 and the value 170 to 250; the remaining 70 leave
    // a margin of 5 on each side of the 60 wide button, which starts at 255.
    const int valueRight = 10 + w / 2 + w / 4;
    m_infoBtn->setGeometry(valueRight + (w - valueRight - 60) / 2, 0, 60, h);
}

// Fills the cell from rows[index], an array of name and value. Going through QVariant turns
// numbers into text as well, where QJsonValue's own toString would give an empty string; a missing
// element also ends up empty.
void ConditionDetailCell::setCellData(const QJsonArray &rows, int index)
{
    if (rows.isEmpty())
        return;
    const QJsonArray row = rows.at(index).toArray();
    const QString name = row.at(0).toVariant().toString();
    const QString value = row.at(1).toVariant().toString();
    m_dataItem->setText(name);
    m_currentValue->setText(value);
    // infoBtn reads this tag to find the explanation, so it has to be renewed whenever a reused
    // cell gets another row.
    m_infoBtn->setTag(index);
    // Comes after setText because for a plain value this sets just the colour, while for a tagged
    // one it replaces the raw text.
    showCurrentValue(value);
}

// Plain text turns white. For <font color='red'>12&nbsp;km</font> the part between the tags splits
// at &nbsp; into "12" and "km", shown as "12 km", and the quoted "red" gives the colour.
void ConditionDetailCell::showCurrentValue(const QString &text)
{
    if (!(text.startsWith(u"<font"_s) && text.endsWith(u"</font>"_s))) {
        m_currentValue->setTextColor(Qt::white);
        return;
    }
    const qsizetype open = text.indexOf(u'>');
    const qsizetype close = text.indexOf(u"</"_s, open + 1);
    const QString inner = text.mid(open + 1, close - open - 1);
    const QStringList pieces = inner.split(u"&nbsp;"_s);
    const qsizetype quote = text.indexOf(u'\'');
    const qsizetype quoteEnd = quote >= 0 ? text.indexOf(u'\'', quote + 1) : -1;
    // Without two pieces or a quoted colour inside the opening tag, the inner text is shown
    // unchanged in black. A first quote after the '>' belongs to the content, not to the tag.
    if (pieces.size() < 2 || quoteEnd < 0 || quote > open) {
        m_currentValue->setText(inner);
        m_currentValue->setTextColor(Qt::black);
        return;
    }
    // The two-argument arg() substitutes in one pass, so a percent sign in the first piece is not
    // taken for a placeholder. Pieces after the second are dropped.
    m_currentValue->setText(u"%1 %2"_s.arg(pieces.at(0), pieces.at(1)));
    m_currentValue->setTextColor(colorFromText(text.mid(quote + 1, quoteEnd - quote - 1)).value_or(QColor(Qt::black)));
}

// Turns "#" notation or one of the names below into a colour; anything else gives nullopt, which
// lets the caller choose its default.
std::optional<QColor> ConditionDetailCell::colorFromText(const QString &text)
{
    if (text.startsWith(u'#')) {
        qsizetype end = 1;
        // Characters beyond ASCII are replaced by 'g', which is no hex digit, so they end the run
        // and isxdigit never gets a negative char.
        while (end < text.size() && isxdigit(text.at(end).unicode() < 128 ? text.at(end).toLatin1() : 'g'))
            ++end;
        bool ok = false;
        const quint32 n = end > 1 ? QStringView(text).mid(1, end - 1).toUInt(&ok, 16) : 0;
        const auto nibble = [n](int shift) { return ((n >> shift) & 0xF) / 15.0; };
        const auto byte = [n](int shift) { return ((n >> shift) & 0xFF) / 255.0; };
        // The length selects the format, with alpha last, unlike the #AARRGGBB that QColor parses
        // itself. "#F80" has length 4 and gives 15/15, 8/15 and 0 for red, green and blue;
        // "#FF8000" has length 7 and reads whole bytes.
        switch (text.size()) {
        case 4:
            return QColor::fromRgbF(nibble(8), nibble(4), nibble(0), 1);
        case 5:
            return QColor::fromRgbF(nibble(12), nibble(8), nibble(4), nibble(0));
        case 7:
            return QColor::fromRgbF(byte(16), byte(8), byte(0), 1);
        case 9:
            return QColor::fromRgbF(byte(24), byte(16), byte(8), byte(0));
        default:
            return std::nullopt;
        }
    }
    // A table of its own because Qt's names differ in places: "green" is full green here but half
    // as bright in QColor. Lookup ignores case.
    static const QHash<QString, QColor> named{
        {u"black"_s, QColor::fromRgbF(0, 0, 0)},          {u"white"_s, QColor::fromRgbF(1, 1, 1)},
        {u"gray"_s, QColor::fromRgbF(0.5, 0.5, 0.5)},     {u"red"_s, QColor::fromRgbF(1, 0, 0)},
        {u"green"_s, QColor::fromRgbF(0, 1, 0)},          {u"blue"_s, QColor::fromRgbF(0, 0, 1)},
        {u"cyan"_s, QColor::fromRgbF(0, 1, 1)},           {u"yellow"_s, QColor::fromRgbF(1, 1, 0)},
        {u"magenta"_s, QColor::fromRgbF(1, 0, 1)},        {u"orange"_s, QColor::fromRgbF(1, 0.5, 0)},
        {u"purple"_s, QColor::fromRgbF(0.5, 0, 0.5)},     {u"brown"_s, QColor::fromRgbF(0.6, 0.4, 0.2)},
        {u"clear"_s, QColor::fromRgbF(0, 0, 0, 0)},
    };
    const auto found = named.constFind(text.toLower());
    if (found == named.constEnd())
        return std::nullopt;
    return *found;
}

// ---------------------------------------------------------------------------------------------

ConditionDetailViewController::ConditionDetailViewController(const QString &vehicleId, QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
    , m_vehicleId(vehicleId)
{
    // Entry i explains table row i, so the list's order must follow the order of the rows in the
    // reply. If no list is read, the array stays empty and the info buttons open nothing.
    const PropertyList::ReadResult explanations = PropertyList::readFile(u":/ParamDetail.plist"_s);
    for (const QVariant &entry : explanations.value.toList())
        m_paramDetailArray.append(entry.toString());
}

void ConditionDetailViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(u"详细参数"_s);
    Fenwold::View::setBackgroundColor(view(), Fenwold::Color::colorWithHexString(u"#202020"_s));
    setCanDragToRefresh(false);
    if (TableView *table = tableView()) {
        // Lets the dark background of the view show through the table.
        table->setBackgroundColor(Qt::transparent);
        table->setBackgroundView(nullptr);
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
    }
    m_heardArr.clear();
    m_detailArr = {};
    // Shown before the request starts; both connection callbacks hide it again.
    showWindowProgress();
    getData();
}

void ConditionDetailViewController::getData()
{
    startHttpConnectionWithRequestData(NetProtocolDict::getRealTimeDetectInfo(m_vehicleId));
}

// A missing or mistyped field becomes an empty object or array, so such a reply leaves a table
// without titles or rows. Both members are replaced before reloadData, which makes the table read
// them.
void ConditionDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    hideWindowProgress();
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    m_heardArr.clear();
    for (const QJsonValue &title : detail.value(u"metaTitle"_s).toArray())
        m_heardArr.append(title.toVariant().toString());
    m_detailArr = detail.value(u"tableData"_s).toArray();
    if (tableView())
        tableView()->reloadData();
}

void ConditionDetailViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    hideWindowProgress();
    BaseTableViewController::connectionFailedWithError(connection, error);
    Utility::showHttpErrorMessage(error);
}

// A slot that finds its button through sender(), because Qt::UniqueConnection works with member
// functions but not with lambdas.
void ConditionDetailViewController::infoButtonClicked()
{
    infoBtn(qobject_cast<Button *>(sender()));
}

void ConditionDetailViewController::infoBtn(Button *sender)
{
    if (!sender)
        return;
    const int row = sender->tag();
    // The reply may hold more rows than there are explanations; the extra ones open no alert.
    if (row < 0 || row >= m_paramDetailArray.size())
        return;
    Utility::showAlertWithTitile(QString(), m_paramDetailArray.at(row), {}, {u"关闭"_s});
}

int ConditionDetailViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int ConditionDetailViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_detailArr.size());
}

TableViewCell *ConditionDetailViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                            const IndexPath &indexPath)
{
    auto *cell = qobject_cast<ConditionDetailCell *>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new ConditionDetailCell(kCellIdentifier);
    cell->setCellData(m_detailArr, indexPath.row);
    // Cells are reused, so this line can meet the same button many times. Without the unique
    // connection one click would open several alerts.
    connect(cell->infoBtn(), &Button::clicked, this, &ConditionDetailViewController::infoButtonClicked,
            Qt::UniqueConnection);
    return cell;
}

qreal ConditionDetailViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight;
}

qreal ConditionDetailViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return rowHeight;
}

qreal ConditionDetailViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0;
}

// Returns no view until titles have arrived. The first two columns use the same offsets as the
// cells, so changes to ConditionDetailCell::layoutSubviews belong here too.
QWidget *ConditionDetailViewController::tableViewViewForHeaderInSection(TableView *, int)
{
    if (m_heardArr.isEmpty())
        return nullptr;
    const int w = view()->width();
    auto *header = new QWidget;
    header->resize(w, rowHeight);
    auto *background = new ImageView(pixmap(u"bsk_real_time_condition_detail_title_bg"_s), header);
    background->setUserInteractionEnabled(true);
    background->setGeometry(0, 0, w, rowHeight);
    whiteLabel(header, QRect(10, 0, w / 2, rowHeight), m_heardArr.value(0), Qt::AlignCenter);
    // value() gives an empty string when the reply has fewer titles; the third title is fixed, not
    // taken from the reply.
    whiteLabel(header, QRect(10 + w / 2, 0, w / 4, rowHeight), m_heardArr.value(1), Qt::AlignCenter);
    whiteLabel(header, QRect(10 + w / 2 + w / 4, 0, w / 4, rowHeight), u"说明"_s, Qt::AlignCenter);
    return header;
}
