/*
 * Lists the chat settings as sections of one row each and opens the chosen screen. The section
 * number is the index into m_dataArray, both for the cell's text and for the choice on a tap.
 * Screens are made by name through the registry and pushed on the navigation controller that the
 * shared InteractionController supplies.
 */
#include "SettingViewController.h"

#include "FenwoldImage.h"
#include "InteractionController.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"

VELMOR_REGISTER_SCREEN(SettingViewController)

SettingViewController::SettingViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Grouped, parent)
{
    TabBarItem item;
    item.title = QStringLiteral("设置");
    item.image = Fenwold::Image::imageNamed(QStringLiteral("tab_setting"));
    item.selectedImage = Fenwold::Image::imageNamed(QStringLiteral("tab_setting-selected"));
    item.tag = 10001;
    setTabBarItem(item);
}

void SettingViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setCanDragToRefresh(false);
}

int SettingViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_dataArray.size());
}

int SettingViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return 1;
}

TableViewCell *SettingViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("Cell"));
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size())
        cell->textLabel()->setText(m_dataArray.at(indexPath.section));
    return cell;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Comes before the connection check, so the row loses its highlight even when nothing opens.
    tableView->deselectRowAtIndexPath(indexPath, true);
    InteractionController &chat = InteractionController::sharedInteractionController();
    NavigationController *nav = chat.rootNavController();
    if (!nav || !chat.isConnected())
        return;
    // Section and row are folded into one number: the second entry, section 1 and row 0, gives 1 *
    // 10 + 0 = 10. A change in the order of m_dataArray must be matched in these cases.
    switch (indexPath.section * 10 + indexPath.row) {
    case 0:
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("AddBuddyViewController")), true);
        break;
    case 10:
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("ProfilesViewController")), true);
        break;
    default:
        break;
    }
}
