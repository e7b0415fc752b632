/*
 * Keeps one tab bar controller pointer for the whole program in a QPointer, which reads as null
 * once the controller is deleted.
 */
#include "AppDelegateTabBar.h"

#include "KZTabBarController.h"

#include <QPointer>

namespace AppDelegateTabBar {
namespace {
QPointer<KZTabBarController> &field()
{
    static QPointer<KZTabBarController> controller;
    return controller;
}
} // namespace

KZTabBarController *tabBarController()
{
    return field();
}

void setTabBarController(KZTabBarController *controller)
{
    field() = controller;
}
} // namespace AppDelegateTabBar
