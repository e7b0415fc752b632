/*
 * Builds the page in two steps, the table and then the header that is hung on it, and reloads once
 * the texts and the header are both in place. The table pulls its rows from m_section1 through the
 * data source methods. A row's height is found by building the same cell that is displayed, so the
 * layout rules stay in one method. The alert with the push token is reached from the icon's tap
 * handler and is independent of the table.
 */
#include "AboutViewController.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "TapGesture.h"
#include "TextField.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>

VELMOR_REGISTER_SCREEN(AboutViewController)

namespace {
const QString cellIdentifier = QStringLiteral("userAboutCell");
constexpr int cellFontSize = 16;
} // namespace

AboutViewController::AboutViewController(QObject *parent) : BaseViewController(parent)
{
}

void AboutViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("关于Korvane"));
    // The table has to exist first: initHeaderView attaches its header to m_tableView and reloads
    // it.
    initTableView();
    initHeaderView();
}

void AboutViewController::initTableView()
{
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Grouped, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setAllowsSelection(false);
    m_tableView->setBackgroundColor(Qt::transparent);
    // One entry a row: the row count and the cell text both come from this list, so another text
    // needs no change elsewhere.
    m_section1 = {AppSettings::instance().string(QStringLiteral("operator/copyright")),
                  QStringLiteral("       此版本适用于iOS7.0及以上版本手机，软件的下载及使用过程中产生的通讯流量费，由运营商收取。")};
    m_tableView->show();
}

void AboutViewController::initHeaderView()
{
    auto *header = new QWidget;
    header->resize(view()->width(), 90);
    m_iconView = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("Icon")), header);
    m_iconView->setGeometry(55, 13, 58, 58);
    m_iconView->setCornerRadius(8);
    m_iconView->setUserInteractionEnabled(true);
    m_versionLabel = new Label(header);
    // QRect::right() is the last column inside the icon, 55 + 58 - 1 = 112, so 1 is added to reach
    // its edge before the gap of 15: the label starts at x = 128.
    m_versionLabel->setGeometry(m_iconView->geometry().right() + 1 + 15, 38, 150, 14);
    m_versionLabel->setFont(Fenwold::Label::defaultFont(0, false));
    m_versionLabel->setBackgroundColor(Qt::transparent);
    m_versionLabel->setText(QStringLiteral("版本号：v%1").arg(QCoreApplication::applicationVersion()));
    m_tableView->setTableHeaderView(header);
    TapGesture::attach(m_iconView, pushIdTaps, [this]() { showPushID(); });
    m_tableView->reloadData();
}

void AboutViewController::showPushID()
{
    auto *alert = new AlertView(QStringLiteral("PUSH ID"), QString(), nullptr, QStringLiteral("确定"));
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    const AppDelegate *app = AppDelegate::sharedDelegate();
    alert->textFieldAtIndex(0)->setText(app ? app->devicetoken() : QString());
    alert->show();
}

int AboutViewController::tableViewNumberOfRowsInSection(TableView *tableView, int section)
{
    Q_UNUSED(tableView) Q_UNUSED(section)
    return int(m_section1.size());
}

TableViewCell *AboutViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(cellIdentifier);
    Label *label = cell ? cell->contentView()->findChild<Label *>() : nullptr;
    if (!label) {
        // A reused cell that has lost its label can't be filled and is replaced; with nothing to
        // reuse, cell is null and the delete does nothing.
        delete cell;
        cell = new TableViewCell(TableViewCell::Style::Default, cellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        label = new Label(cell->contentView());
        label->setNumberOfLines(0);
        QFont font = label->font();
        font.setPixelSize(cellFontSize);
        label->setFont(font);
    }
    label->setText(m_section1.value(indexPath.row));
    // The width leaves 10 on each side and the height is practically unbounded, so long text wraps
    // instead of being cut. Rounding up keeps a fraction from clipping the last line: a text 33.2
    // high gets a label of 34 and a cell of 54.
    const QSizeF size = Fenwold::String::boundingRectWithSize(label->text(), QSizeF(tableView->width() - 20, 1e6), label->font());
    label->setGeometry(10, 10, int(std::ceil(size.width())), int(std::ceil(size.height())));
    cell->resize(tableView->width(), label->height() + 20);
    return cell;
}

qreal AboutViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The cell is built to measure it.
    std::unique_ptr<TableViewCell> cell(tableViewCellForRowAtIndexPath(tableView, indexPath));
    // The height is read before the unique_ptr deletes the cell, which is not handed on.
    return cell->height();
}
