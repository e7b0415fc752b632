/*
 * Shows a list of faults as a grouped table, one framed row per fault, with a height that follows
 * its text. rowLayout() is the one source of geometry: the height callback and cellForRow() both
 * call it with the same fault, flag and table width, so a row's height and its label frames agree.
 * Labels are found again in reused cells by object name, so a cell needs building only once.
 */
#include "FaultListViewController.h"

#include "CellFrame.h"
#include "ConditionLook.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "Geometry.h"
#include "Label.h"
#include "TabBarController.h"
#include "Utility.h"

#include <QtMath>

using namespace Qt::StringLiterals;
using ConditionLook::systemFont;

namespace {
constexpr int kCodeTag = 1000;
constexpr int kDescriptionTag = 1001;
constexpr int kDetailTag = 1002;
constexpr int kBottomGap = 8;
const QString kCellIdentifier = u"CellIdentifier"_s;

// Finds a label by the tag that makeLabel() stored as its object name. Returns null when no direct
// child has that name, and cellForRow() uses the result unchecked, so each tag asked for must also
// be created there.
Label *labelWithTag(QWidget *content, int tag)
{
    return content->findChild<Label *>(QString::number(tag), Qt::FindDirectChildrenOnly);
}

Label *makeLabel(QWidget *content, int tag, const QFont &font, const QColor &color)
{
    auto *label = new Label(content);
    label->setObjectName(QString::number(tag));
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

FaultListViewController::FaultListViewController(QObject *parent)
    : BaseViewController(parent)
{
}

FaultListViewController *FaultListViewController::initWithDataArray(const QList<DetailData> &data)
{
    auto *screen = new FaultListViewController;
    // An empty list leaves the new screen with no rows and the code line off.
    if (!data.isEmpty()) {
        screen->m_data = data;
        screen->m_showErrorCode = true;
    }
    return screen;
}

QRect FaultListViewController::listFrame(const ViewController *screen)
{
    QWidget *v = const_cast<ViewController *>(screen)->view();
    const int height = screen->visibleHeight();
    // The height is held at 0 or more, so bars taller than the screen cannot give a negative
    // frame.
    return QRect(0, 0, v->width(), std::max(0, height));
}

// Stacks the labels from the top down, each placed from the bottom of the one before. With the
// code line on, a description 17 high and details 34 high, the description spans 30 to 47, the
// details 52 to 86, and the row is 94 high.
FaultListViewController::RowLayout FaultListViewController::rowLayout(const DetailData &fault, bool showErrorCode,
                                                                   int tableWidth)
{
    const int width = tableWidth - 20;
    const auto textHeight = [width](const QString &text, const QFont &font) {
        // Rounded up, since a fractional height cut to a whole pixel could clip the last line.
        return qCeil(Fenwold::String::boundingRectWithSize(text, QSizeF(width, 4000), font).height());
    };
    RowLayout layout;
    layout.code = QRect(10, 5, width, 20);
    layout.description = QRect(10, showErrorCode ? 30 : 5, width, textHeight(fault.penaltyDesc, systemFont(14, true)));
    int bottom = layout.description.y() + layout.description.height();
    // Blank details keep the default empty rectangle, which cellForRow() reads as "hide the
    // label".
    if (!Utility::isStringEmpty(fault.detail)) {
        layout.detail = QRect(10, bottom + 5, width, textHeight(fault.detail, systemFont(14)));
        bottom = layout.detail.y() + layout.detail.height();
    }
    layout.height = bottom + kBottomGap;
    return layout;
}

void FaultListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto *table = new TableView(TableView::Style::Grouped, view());
    table->setGeometry(listFrame(this));
    table->setBackgroundColor(Qt::transparent);
    table->setBackgroundView(nullptr);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    table->show();
    // Comes last because the rows are asked for through the data source and delegate set above.
    table->reloadData();
}

int FaultListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *FaultListViewController::cellForRow(TableView *tableView, int row)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellIdentifier);
        QWidget *content = cell->contentView();
        makeLabel(content, kCodeTag, systemFont(15, true), Qt::black);
        Label *description = makeLabel(content, kDescriptionTag, systemFont(14, true), Qt::black);
        description->setNumberOfLines(0);
        Label *detail = makeLabel(content, kDetailTag, systemFont(14), QColor(85, 85, 85));
        detail->setNumberOfLines(0);
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    // A reused cell still holds another fault's values, so the texts, frames and visibility are
    // set for each row from here on.
    const DetailData &fault = m_data.at(row);
    const RowLayout layout = rowLayout(fault, m_showErrorCode, tableView->width());
    QWidget *content = cell->contentView();

    Label *code = labelWithTag(content, kCodeTag);
    code->setGeometry(layout.code);
    code->setText(fault.paramValue);
    // Without the code line the description moves up to y = 5, into the code label's place, so the
    // label has to be hidden.
    code->setVisible(m_showErrorCode);

    Label *description = labelWithTag(content, kDescriptionTag);
    description->setText(fault.penaltyDesc);
    description->setGeometry(layout.description);

    Label *detail = labelWithTag(content, kDetailTag);
    detail->setText(fault.detail);
    detail->setVisible(!layout.detail.isEmpty());
    if (!layout.detail.isEmpty())
        detail->setGeometry(layout.detail);
    cell->resize(tableView->width(), layout.height);
    // The second argument tells the frame whether this is the last row; it is applied once the
    // cell has its final size.
    CellFrame::apply(cell, row == m_data.size() - 1);
    return cell;
}

TableViewCell *FaultListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    return cellForRow(tableView, indexPath.row);
}

qreal FaultListViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A row outside the list gets height 0, as m_data.at() must not be called with such an index.
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return 0;
    return rowLayout(m_data.at(indexPath.row), m_showErrorCode, tableView->width()).height;
}
