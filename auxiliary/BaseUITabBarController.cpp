/*
 * Applies the tab colours once the view has loaded and registers the object as its own delegate,
 * which routes the bar's selection question to the method that answers yes for every page.
 */
#include "BaseUITabBarController.h"

#include "FenwoldColor.h"

void BaseUITabBarController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    setTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#808080")));
    setSelectedTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
    setSelectedImageTintColor(QColor(0xff, 0x80, 0x00));
    setDelegate(this);
}

bool BaseUITabBarController::tabBarControllerShouldSelectViewController(TabBarController *tabBarController,
                                                                       ViewController *viewController)
{
    Q_UNUSED(tabBarController) Q_UNUSED(viewController)
    return true;
}
