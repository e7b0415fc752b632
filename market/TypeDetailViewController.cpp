/*
 * Shows one car style as a table: body colours in section 0, a dimension drawing in section 1, and
 * then pairs of fields laid out by a property list. viewDidLoad reads that list first, because the
 * section buttons, counts and titles come from m_carParams. vehicleStyleDetail asks for the
 * detail; the reply is stored in m_car->detailDict and the table reloads, so cells format their
 * text from there. The colour and size cells are kept in members, while the parameter cells are
 * recycled. Buttons in a slide-up panel jump to the sections.
 */
#include "TypeDetailViewController.h"

#include "ApiAddress.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "TaggedViews.h"
#include "TapGesture.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Argument "car": the style list's CarPtr, else a Car or its JSON map (a record of its own).
const bool velmorScreen_TypeDetailViewController = [] {
    ScreenRegistry::registerScreen(u"TypeDetailViewController"_s, {u"car"_s}, [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"car"_s);
        // A CarPtr stays shared with the caller, so the detail stored by a later reply shows up in
        // the caller's record too. A null pointer is replaced by an empty Car in the constructor.
        CarPtr car;
        if (value.metaType() == QMetaType::fromType<CarPtr>())
            car = value.value<CarPtr>();
        else if (value.metaType() == QMetaType::fromType<Car>())
            car = std::make_shared<Car>(value.value<Car>());
        else
            car = std::make_shared<Car>(ModelMapper::fromJson<Car>(ScreenRegistry::objectArgument(value)));
        return TypeDetailViewController::initWithCar(car);
    });
    // The value itself is of no use; initialising the constant runs the lambda, which registers
    // the screen during static initialisation.
    return true;
}();

const QString kParamCell = u"ParamCell"_s;
const QString kColourCell = u"BodyColorCell"_s;
constexpr int kFeatureSection = 7;
constexpr int kColourColumns = 5;
constexpr int kColourRowHeight = 55;
enum ParamTag { kLeftCaption = 1000, kLeftValue, kRightCaption, kRightValue };
constexpr int kSizeLabelTag = 2000;

// One measurement on the drawing: key looks it up in detailDict, centre is the middle of its label
// within the 320 × 430 cell, and an empty unit leaves the number bare.
struct Dimension
{
    const char *key;
    const char *caption;
    const char *unit;
    QPoint centre;
};
const Dimension kDimensions[] = {
    {"OutSet_Height", "高:", "mm", {280, 61}},
    {"OutSet_Width", "宽:", "mm", {55, 153}},
    {"OutSet_Length", "长:", "mm", {178, 153}},
    {"OutSet_FrontTread", "前轮距:", "mm", {90, 286}},
    {"OutSet_BackTread", "后轮距:", "mm", {233, 286}},
    {"OutSet_WheelBase", "轴距:", "mm", {70, 403}},
    {"OutSet_NearCorner", "接近角:", "", {175, 390}},
    {"OutSet_AwayCorner", "离去角:", "", {285, 390}},
    {"OutSet_MinGapFromEarth", "最小离地间隙:", "mm", {233, 413}},
};

// Colour buttons stay 51 × 51 about the centres of their grid cells, also after a new layout.
class ColourButtonGroup : public KZButtonGroup
{
public:
    using KZButtonGroup::KZButtonGroup;
    void fitButtons()
    {
        // A cell spanning x 0 to 59 has its centre at 29, so the button takes 4 to 54. Those edges
        // give 29 again, so repeated calls do not shift it.
        for (Button *button : getAllButtons()) {
            const QPoint centre = button->geometry().center();
            button->setGeometry(centre.x() - 25, centre.y() - 25, 51, 51);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        KZButtonGroup::resizeEvent(event);
        fitButtons();
    }
};

// A detail value as text; absent and null are empty.
QString detailValue(const Car &car, const QString &key)
{
    const QJsonValue value = car.detailDict.value(key);
    if (value.isString())
        return value.toString();
    // Six significant digits without trailing zeros: 2700.0 becomes 2700 and 1.50 becomes 1.5.
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    return {};
}

// A missing measurement still gets a text, for example 高:无, because getNameGetValueGetUnit fills
// in 无 for an empty value.
QString dimensionText(const Car &car, const Dimension &d)
{
    return TypeDetailViewController::getNameGetValueGetUnit(QString::fromUtf8(d.caption),
                                                            detailValue(car, QString::fromLatin1(d.key)),
                                                            QString::fromLatin1(d.unit));
}

::Label *label(QWidget *parent, const QRect &frame, int tag, const QColor &color = Qt::black)
{
    auto *l = new ::Label(parent);
    l->setGeometry(frame);
    l->setFont(Fenwold::Label::defaultFont(0, false));
    l->setTextColor(color);
    l->setBackgroundColor(Qt::transparent);
    Fenwold::View::setTag(l, tag);
    return l;
}

void frameBox(QWidget *box)
{
    Fenwold::View::setBackgroundColor(box, QColor(Qt::white));
    Fenwold::View::setBorder(box, Fenwold::Color::colorWithHexString(u"#D7D7D7"_s), 1);
    Fenwold::View::setCornerRadius(box, 4);
}
} // namespace

// A null car becomes an empty one, so m_car can be dereferenced elsewhere without a check.
TypeDetailViewController::TypeDetailViewController(CarPtr car, QObject *parent)
    : BaseViewController(parent), m_car(car ? std::move(car) : std::make_shared<Car>())
{
}

TypeDetailViewController *TypeDetailViewController::initWithCar(CarPtr car)
{
    return new TypeDetailViewController(std::move(car));
}

// Joins the parts, with three cases. An empty value gives 无 and no unit. For unit L, a value that
// already holds L or T is left as it is: 1.8T stays 1.8T, while 1.8 becomes 1.8L. Otherwise the
// unit follows, as in 高:1465mm.
QString TypeDetailViewController::getNameGetValueGetUnit(const QString &name, const QString &value, const QString &unit)
{
    if (value.isEmpty())
        return name + u"无"_s;
    if (unit == u"L"_s && (value.contains(u'L') || value.contains(u'T')))
        return name + value;
    return name + value + unit;
}

QVariantList TypeDetailViewController::loadCarParams()
{
    // A failed read gives an empty list, which leaves the screen without sections and section
    // buttons.
    const PropertyList::ReadResult read = PropertyList::readFile(u":/newCarParam.plist"_s);
    return read.ok() ? read.value.toList() : QVariantList();
}

TypeDetailViewController::FieldText TypeDetailViewController::fieldText(const QVariantMap &field, int section, bool left,
                                                                        const Car &car)
{
    FieldText out{field.value(u"Title"_s).toString(), {}};
    const QString key = field.value(u"Key"_s).toString();
    const QString units = field.value(u"Units"_s).toString();
    // In the left column the dealer's price replaces the reference price, caption included, unless
    // it is blank.
    if (left && key == u"CarReferPrice"_s) {
        if (Fenwold::String::isStringEmptyOrBlank(car.merchantPrice)) {
            out.value = car.recommondPrice + units;
        } else {
            out.caption = u"经销商报价"_s;
            out.value = car.merchantPrice + units;
        }
    } else if (key.contains(u',')) {
        // Keys and units are matched by position, and a unit that is missing counts as empty.
        // Values 120 and 4000 with units kW,rpm give "120kW 4000rpm ". Empty values are skipped,
        // so no 无 appears among the others.
        const QStringList keys = key.split(u',');
        const QStringList unitList = units.split(u',');
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString value = detailValue(car, keys.at(i));
            if (!value.isEmpty())
                out.value += getNameGetValueGetUnit(QString(), value, unitList.value(i)) + u' ';
        }
    } else {
        out.value = getNameGetValueGetUnit(QString(), detailValue(car, key), units);
    }
    // The whole value has to match. For a single key without data the value is already 无, so it
    // shows the bar too.
    if (section >= kFeatureSection) {
        if (out.value == u"有"_s)
            out.value = u"●"_s;
        else if (out.value == u"无"_s)
            out.value = u"▬"_s;
    }
    return out;
}

// Rounds the colours up to rows of five: 7 colours give (7 + 4) / 5 = 2 rows and 243 + 2 × 55 =
// 353. The 243 covers the 222 above the colour box, its 10 of padding and 11 below it.
int TypeDetailViewController::colourCellHeight(int colours)
{
    if (colours <= 0)
        return 0;
    return 243 + (colours + 4) / kColourColumns * kColourRowHeight;
}

QStringList TypeDetailViewController::dimensionTexts() const
{
    QStringList texts;
    for (const Dimension &d : kDimensions)
        texts << dimensionText(*m_car, d);
    return texts;
}

QJsonArray TypeDetailViewController::colours() const
{
    return m_car->detailDict.value(u"CarColorList"_s).toArray();
}

void TypeDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(m_car->styleName);
    setRightBarButtonItemWithTitleImageTargetAction(u"购车计算"_s, QString(), this, [this] { buyCarCalution(); });
    QWidget *v = view();
    // Has to precede initModuleAreaView, which makes one button per entry, and the first time the
    // table asks for its sections.
    m_carParams = loadCarParams();

    auto *table = new TableView(TableView::Style::Plain, v);
    // The list ends 64 above the bottom, as on the phone where it starts under the bars: the closed
    // section panel (84 above the bottom) covers only its last 20 points.
    table->setGeometry(0, 0, v->width(), std::max(0, visibleHeight() - 64));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setBackgroundView(new ImageView(Fenwold::Image::pixmapNamed(u"brandShowBackground"_s)));
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    table->show();

    auto *content = new QWidget;
    content->resize(320, 240);
    initModuleAreaView(content);
    // Closed, the panel shows its upper 84 points: the 40-point handle and the first button row,
    // which spans y 50 to 80.
    m_moduleSlider = new KZSlideView(QRect(0, v->height() - 84, 320, 240), content, v);
    m_moduleSlider->setDirection(KZSlideViewDirectionUp);
    m_moduleSlider->setSlideDistance(190);
    m_moduleSlider->setOrigin(QPointF(0, v->height() - 84));
    m_moduleSlider->setDelegate(this);
    m_moduleSlider->show();
    m_moduleSlider->raise();
    // moduleSliderChange toggles, so a panel still closed after 300 ms opens by itself.
    ClockTimer::singleShot(300, this, [this] { moduleSliderChange(); });

    attachPagingViews(table, QRectF(0, -65, v->width(), 65));
    m_paging.setSinglePage(true);
    m_header->egoAutoRefreshScrollView(table);
}

void TypeDetailViewController::initModuleAreaView(QWidget *content)
{
    auto *handle = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_slier"_s), content);
    handle->setGeometry(0, 0, 320, 40);
    handle->setUserInteractionEnabled(true);
    TapGesture::attach(handle, [this] { moduleSliderChange(); });
    auto *area = new QWidget(content);
    area->setGeometry(0, 40, 320, 200);
    Fenwold::View::setBackgroundColor(area, QColor(Qt::white));
    const auto back = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_periphery_common_button"_s), 35, 12);
    for (int i = 0; i < m_carParams.size(); ++i) {
        auto *button = new Button(content);
        // Three columns, 100 apart, and rows 35 apart: index 4 sits at (115, 85). From index 12
        // on, buttons share the row at y 190, so index 13 sits at (115, 190).
        const QPoint at = i < 12 ? QPoint(15 + 100 * (i % 3), 50 + 35 * (i / 3)) : QPoint(15 + 100 * (i - 12), 190);
        button->setGeometry(at.x(), at.y(), 90, 30);
        button->setTitle(m_carParams.at(i).toMap().value(u"Name"_s).toString());
        button->setFont(Fenwold::Label::defaultFont(12 - Fenwold::Label::baseFontSize, false));
        button->setTitleColor(Fenwold::Color::darkGray());
        button->setBackgroundImage(back);
        // Tags start at 1; sectionBtnClick takes 1 off to get the section.
        Fenwold::View::setTag(button, i + 1);
        connect(button, &Button::clicked, this, [this, i] { sectionBtnClick(i + 1); });
    }
}

void TypeDetailViewController::vehicleStyleDetail()
{
    m_paging.begin();
    startHttpConnectionWithRequestDataWithURL(NetProtocolDict::getVehicleDetailByTypeId(m_car->styleId),
                                              ApiAddress::url().toString());
}

void TypeDetailViewController::buyCarCalution()
{
    // The car is copied into the argument, so a later reply here does not change the calculation
    // screen's record.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(
            ScreenRegistry::create(u"CarCalculationViewController"_s, {{u"car"_s, QVariant::fromValue(*m_car)}}), true);
}

void TypeDetailViewController::moduleSliderChange()
{
    if (!m_moduleSlider)
        return;
    if (m_moduleSlider->isOpen())
        m_moduleSlider->animatClose();
    else
        m_moduleSlider->animatOpen();
}

void TypeDetailViewController::sectionBtnClick(int tag)
{
    if (m_moduleSlider && m_moduleSlider->isOpen())
        m_moduleSlider->animatClose();
    // Tag 3 means section 2. An open panel has been told to close by now, even for a tag that
    // matches no section.
    const int section = tag - 1;
    if (!m_tableView || section < 0 || section >= m_tableView->numberOfSections())
        return;
    if (m_tableView->numberOfRowsInSection(section) > 0) {
        m_tableView->scrollToRowAtIndexPath(IndexPath(section, 0), TableView::ScrollPosition::Top, true);
        return;
    }
    // A section without rows: its header goes to the top.
    const qreal y = qBound(m_tableView->minimumContentOffset().y(), m_tableView->rectForHeaderInSection(section).top(),
                           m_tableView->maximumContentOffset().y());
    // y was clamped to the scroll range, so a section near the end stops at the maximum offset;
    // the horizontal position is kept.
    m_tableView->setContentOffset(QPointF(m_tableView->contentOffset().x(), y), true);
}

void TypeDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_paging.loaded();
    // The size cell holds the texts of the former detail. Dropping the pointer and raising the
    // generation changes its reuse identifier, so a pooled old cell cannot be dequeued for the new
    // data. Both must happen before reloadData.
    m_baseSizeCell = nullptr;
    ++m_sizeGeneration;
    m_car->detailDict = reply.value(u"detail"_s).toObject();
    if (m_tableView)
        m_tableView->reloadData();
}

void TypeDetailViewController::connectionFailedWithError(KZHttpConnection *, const KZError &)
{
    m_paging.loaded();
}

int TypeDetailViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_carParams.size());
}

int TypeDetailViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // The colour and size sections have one row each, whatever fields they list. Elsewhere two
    // fields share a row, rounded up: 5 fields need 3 rows.
    if (section < 2)
        return 1;
    const int fields = int(m_carParams.value(section).toMap().value(u"Fields"_s).toList().size());
    return (fields + 1) / 2;
}

qreal TypeDetailViewController::tableViewHeightForHeaderInSection(TableView *, int section)
{
    if (section == 0 && colours().isEmpty())
        return 0;
    return 20;
}

QWidget *TypeDetailViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    if (section == 0 && colours().isEmpty())
        return nullptr;
    auto *back = new ImageView(Fenwold::Image::pixmapNamed(section < kFeatureSection ? u"header"_s : u"InfoSection"_s));
    back->resize(320, 20);
    auto *title = new ::Label(m_carParams.value(section).toMap().value(u"Name"_s).toString(), back);
    title->setGeometry(10, 0, 300, 20);
    title->setFont(Fenwold::Label::defaultFont(0, true));
    title->setTextColor(Fenwold::Color::colorWithHexString(u"#555555"_s));
    title->setShadowColor(Qt::white);
    title->setShadowOffset(QPointF(0, 0.5));
    title->setBackgroundColor(Qt::transparent);
    return back;
}

qreal TypeDetailViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // These heights match the built cells: no colours gives 0 for the hidden cell, 430 is the size
    // cell's height and 60 the length of the divider.
    if (indexPath.section == 0)
        return colourCellHeight(int(colours().size()));
    if (indexPath.section == 1)
        return 430;
    return 60;
}

TableViewCell *TypeDetailViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        if (colours().isEmpty()) {
            // The section keeps its one row without colours, so a cell is still needed; it is
            // hidden and not stored, so that a later reply with colours builds the real one.
            auto *empty = new TableViewCell;
            empty->hide();
            return empty;
        }
        // Taken from the reuse pool if it waits there; otherwise the kept cell itself is returned,
        // so its selected colour and picture survive scrolling.
        if (m_bodyColorCell) {
            if (TableViewCell *kept = tableView->dequeueReusableCellWithIdentifier(kColourCell))
                return kept;
            return m_bodyColorCell;
        }
        m_bodyColorCell = buildColourCell();
        return m_bodyColorCell;
    }
    if (indexPath.section == 1) {
        const QString identifier = u"BaseSizeCell#"_s + QString::number(m_sizeGeneration);
        if (m_baseSizeCell) {
            if (TableViewCell *kept = tableView->dequeueReusableCellWithIdentifier(identifier))
                return kept;
            return m_baseSizeCell;
        }
        m_baseSizeCell = buildSizeCell();
        return m_baseSizeCell;
    }
    return paramCell(tableView, indexPath);
}

TableViewCell *TypeDetailViewController::buildColourCell()
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, kColourCell);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    QWidget *host = cell->contentView();
    auto *box = new QWidget(host);
    box->setGeometry(10, 10, 300, 200);
    frameBox(box);
    m_colourPicture = new KZImageView(box);
    m_colourPicture->setGeometry(3, 3, 294, 194);
    m_colourPicture->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    const QJsonArray list = colours();
    m_colourPicture->setImageWithURL(list.at(0).toObject().value(u"Url"_s).toString(), Fenwold::Image::pixmapNamed(u"default_car2"_s));

    // Must round as colourCellHeight does, or the box no longer fits the row.
    const int rows = (int(list.size()) + 4) / kColourColumns;
    auto *colourBox = new QWidget(host);
    colourBox->setGeometry(10, 222, 300, rows * kColourRowHeight + 10);
    frameBox(colourBox);
    QStringList titles;
    for (qsizetype i = 0; i < list.size(); ++i)
        titles << QString();
    auto *group = new ColourButtonGroup(QRect(0, 5, 300, rows * kColourRowHeight), colourBox);
    group->initializes(false, titles, KZButtonGroup::defaultTitleColor());
    m_colourGroup = group;
    m_colourGroup->setOrientation(KZButtonGroup::Grid);
    m_colourGroup->setColumn(kColourColumns);
    m_colourGroup->setSpan(5.5f);
    m_colourGroup->setBtnImageNormalName(u"color_normal"_s, u"color_selected"_s);
    m_colourGroup->setBtnImageDirection(4, 0);
    m_colourGroup->resetView();
    // Follows resetView so that the 51 × 51 size is applied to the finished layout.
    group->fitButtons();
    const QList<Button *> buttons = m_colourGroup->getAllButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->setBackgroundColor(
            Fenwold::Color::colorWithHexString(list.at(i).toObject().value(u"RGB"_s).toString()));
    }
    // Preselects the first colour before the delegate is set, so the choice cannot call back here;
    // its picture was already requested above.
    m_colourGroup->setSelectedIndex(0);
    m_colourGroup->setDelegate(this);
    return cell;
}

TableViewCell *TypeDetailViewController::buildSizeCell()
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default,
                                   u"BaseSizeCell#"_s + QString::number(m_sizeGeneration));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->resize(320, 430);
    QWidget *host = cell->contentView();
    // Top left corners for the drawings Info1 to Info5 in that order. A missing picture gets size
    // 0 × 0.
    const QPoint corners[] = {{38, 29}, {44, 192}, {185, 192}, {8, 318}, {166, 318}};
    for (int i = 0; i < 5; ++i) {
        const QPixmap drawing = Fenwold::Image::pixmapNamed(u"Info%1"_s.arg(i + 1));
        auto *image = new ImageView(drawing, host);
        image->setGeometry(QRect(corners[i], drawing.isNull() ? QSize(0, 0) : drawing.deviceIndependentSize().toSize()));
    }
    int tag = kSizeLabelTag;
    // Labels are 130 × 13 around their centre: (178, 153) gives a top left corner of (113, 147).
    for (const Dimension &d : kDimensions) {
        ::Label *l = label(host, QRect(d.centre.x() - 65, d.centre.y() - 6, 130, 13), tag++,
                           Fenwold::Color::colorWithHexString(u"#555555"_s));
        l->setFont(Fenwold::Label::defaultFont(-1, false));
        l->setTextAlignment(Qt::AlignCenter);
        l->setText(dimensionText(*m_car, d));
    }
    return cell;
}

TableViewCell *TypeDetailViewController::paramCell(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kParamCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kParamCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"CellBack"_s), 3, 3));
        QWidget *host = cell->contentView();
        const QColor grey = Fenwold::Color::colorWithHexString(u"#999999"_s);
        label(host, QRect(10, 8, 145, 20), kLeftCaption);
        label(host, QRect(10, 32, 145, 20), kLeftValue, grey);
        label(host, QRect(170, 8, 145, 20), kRightCaption);
        label(host, QRect(170, 32, 145, 20), kRightValue, grey);
        auto *divider = new QWidget(host);
        divider->setGeometry(160, 0, 1, 60);
        Fenwold::View::setBackgroundColor(divider, QColor(Fenwold::Color::lightGray()));
    }
    const QVariantList fields = m_carParams.value(indexPath.section).toMap().value(u"Fields"_s).toList();
    // Row 2 shows fields 4 and 5. With an odd number of fields the last right half gets an empty
    // FieldText.
    const int leftIndex = 2 * indexPath.row;
    const FieldText left = leftIndex < fields.size()
                               ? fieldText(fields.at(leftIndex).toMap(), indexPath.section, true, *m_car)
                               : FieldText();
    const FieldText right = leftIndex + 1 < fields.size()
                                ? fieldText(fields.at(leftIndex + 1).toMap(), indexPath.section, false, *m_car)
                                : FieldText();
    QWidget *host = cell->contentView();
    // All four texts are set each time, empty ones too, because a recycled cell still holds those
    // of another row. The labels exist because the cell was built above with these tags.
    viewWithTag<::Label>(host, kLeftCaption)->setText(left.caption);
    viewWithTag<::Label>(host, kLeftValue)->setText(left.value);
    viewWithTag<::Label>(host, kRightCaption)->setText(right.caption);
    viewWithTag<::Label>(host, kRightValue)->setText(right.value);
    return cell;
}

void TypeDetailViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *, int index)
{
    // The button index equals the position in CarColorList; one outside the list leaves the
    // picture as it is.
    const QJsonArray list = colours();
    if (index < 0 || index >= list.size() || !m_colourPicture)
        return;
    m_colourPicture->setImageWithURL(list.at(index).toObject().value(u"Url"_s).toString(), Fenwold::Image::pixmapNamed(u"default_car2"_s));
}
