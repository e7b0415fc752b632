#pragma once

class KZTabBarController;

// The application delegate's tabBarController field: the chat area's tab bar while it exists
// (not owned).
namespace AppDelegateTabBar {
KZTabBarController *tabBarController();
void setTabBarController(KZTabBarController *controller);
} // namespace AppDelegateTabBar
