#pragma once

#include "TabBarController.h"

// A tab bar controller with the system's tab colours: titles #808080, selected #005bac, selected
// pictures tinted orange. It is its own delegate and lets every page be selected.
class BaseUITabBarController : public TabBarController, public TabBarControllerDelegate
{
    Q_OBJECT
public:
    using TabBarController::TabBarController;

    void viewDidLoad() override;
    bool tabBarControllerShouldSelectViewController(TabBarController *tabBarController,
                                                   ViewController *viewController) override;
};
