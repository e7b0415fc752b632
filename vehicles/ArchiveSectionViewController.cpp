/*
 * Shows one section of an archive reply as a plain table whose titles, values and frames come from
 * a subclass. Loading the view fills the code dictionary and then builds the table, which asks
 * this object back for its rows. A cell gets its text from valueForRow(), which puts the fallback
 * text in place of an empty value, and its tap handler passes the shown text to dial(). The reply
 * is stored without a reload, so hand it over before the table asks for rows, or reload the table
 * afterwards.
 */
#include "ArchiveSectionViewController.h"

#include "ArchiveCodes.h"
#include "CellFrame.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "Geometry.h"
#include "Label.h"
#include "PhoneLink.h"
#include "TapGesture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Marks a value label as dialling (a telephone row) or not.
const char *const kDialsProperty = "archiveDials";

// Returned without a parent, so the table that asks for it has to take it over.
QWidget *emptyView()
{
    return new QWidget;
}

} // namespace

ArchiveSectionViewController::ArchiveSectionViewController(QObject *parent)
    : BaseViewController(parent)
{
}

QString ArchiveSectionViewController::unsetText()
{
    return u"未设置"_s;
}

// The code dictionary is loaded before the table exists, so a subclass that looks up codes in
// rowValue() finds it filled when the first cells are made.
void ArchiveSectionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_staticInfoKeyDict = ArchiveCodes::loadStaticInfoKeyDict();
    showTableView();
}

// Needs the view to exist already, as viewIfLoaded() is used without a null check. The table is
// inset 10 on both sides: a 320 wide view gives x 10 and width 300.
QRect ArchiveSectionViewController::tableFrame() const
{
    QWidget *root = viewIfLoaded();
    int height = visibleHeight();
    return QRect(10, 0, root->width() - 20, height);
}

// For a 568 high screen and `less` 150, a 400 high view gives 400 and a 500 high one gives 418. A
// `less` above the screen height gives 0 instead of a negative height.
int ArchiveSectionViewController::screenHeightLess(int less) const
{
    return qMax(0, qMin(viewIfLoaded()->height(), Geometry::deviceSize().height() - less));
}

void ArchiveSectionViewController::showTableView()
{
    m_tableView = new TableView(TableView::Style::Plain, view());
    m_tableView->setGeometry(tableFrame());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setAllowsSelection(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->show();
}

QJsonObject ArchiveSectionViewController::record(const QString &sectionKey) const
{
    return ArchiveCodes::section(m_propertyDict, sectionKey);
}

QString ArchiveSectionViewController::titleForRow(int row) const
{
    return rowTitle(row);
}

QString ArchiveSectionViewController::valueForRow(int row)
{
    const QString value = rowValue(row);
    return value.isEmpty() ? unsetText() : value;
}

// The label holds the fallback text when no number is set, so that text has to be refused here as
// well as an empty one.
void ArchiveSectionViewController::dial(const QString &text)
{
    if (text.isEmpty() || text == unsetText())
        return;
    PhoneLink::dial(text, PhoneLink::Prompt);
}

int ArchiveSectionViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return rowCount();
}

// What is the same for all rows is built once, when no reusable cell is there; what depends on the
// row is set after that block, on new and reused cells alike. A row-dependent setting placed
// inside the block would stay with the cell when another row takes it over.
TableViewCell *ArchiveSectionViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    const QString identifier = u"Cell"_s;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        QWidget *content = cell->contentView();
        const QRect title = titleFrame();
        Label *titleLabel = Fenwold::Label::labelDefaultWithFrameWithColor(title, QColor(Fenwold::Color::darkGray()));
        titleLabel->setParent(content);
        // The tags serve as object names, by which findChild() below finds the two labels again in
        // a reused cell.
        titleLabel->setObjectName(QString::number(kTitleTag));
        titleLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        titleLabel->setShadowColor(Qt::transparent);
        Label *valueLabel = Fenwold::Label::labelDefaultWithFrame(valueFrame(tableView->width()));
        valueLabel->setParent(content);
        valueLabel->setObjectName(QString::number(kValueTag));
        valueLabel->setTextAlignment(valueAlignment());
        valueLabel->setNumberOfLines(0);
        valueLabel->setShadowColor(Qt::transparent);
        valueLabel->setAdjustsFontSizeToFitWidth(valueShrinksToFit());
        // The handler reads the property and the text at the time of the tap, so it follows
        // whichever row the cell shows then. The weak pointer keeps it from touching a deleted
        // label, and dial() is static, so the controller need not be captured.
        QPointer<Label> weak(valueLabel);
        TapGesture::attach(valueLabel, [weak] {
            if (weak && weak->property(kDialsProperty).toBool())
                dial(weak->text());
        });
        auto *line = new QWidget(content);
        // A plain QWidget does not paint its palette's window colour unless auto fill is on;
        // without it the divider would not show.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
        line->setPalette(palette);
        line->setGeometry(dividerX(), 0, 1, kRowHeight);
    }
    auto *titleLabel = cell->contentView()->findChild<Label *>(QString::number(kTitleTag));
    auto *valueLabel = cell->contentView()->findChild<Label *>(QString::number(kValueTag));
    const int row = indexPath.row;
    const bool phone = isPhoneRow(row);
    titleLabel->setText(titleForRow(row));
    valueLabel->setText(valueForRow(row));
    valueLabel->setTextColor(phone ? QColor(Qt::blue) : QColor(Qt::black));
    valueLabel->setProperty(kDialsProperty, phone);
    cell->setBackgroundColor(Qt::transparent);
    // The flag marks the last row: with 5 rows it is true for row 4. It is passed for reused cells
    // too, since a cell may move to or from the end.
    CellFrame::apply(cell, row == rowCount() - 1);
    return cell;
}

qreal ArchiveSectionViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

qreal ArchiveSectionViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 10;
}

qreal ArchiveSectionViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 10;
}

QWidget *ArchiveSectionViewController::tableViewViewForHeaderInSection(TableView *, int)
{
    return emptyView();
}

QWidget *ArchiveSectionViewController::tableViewViewForFooterInSection(TableView *, int)
{
    return emptyView();
}
