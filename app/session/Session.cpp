/*
 * Keeps the current session and the vehicle chooser in function-local statics, created at first
 * use.
 */
#include "Session.h"

#include "ViewController.h"

namespace {
UserDataPtr &currentSlot()
{
    static UserDataPtr slot;
    return slot;
}

QPointer<ViewController> &chooserSlot()
{
    // A QPointer turns null by itself when the controller is deleted, so no dangling pointer is
    // returned.
    static QPointer<ViewController> slot;
    return slot;
}
} // namespace

UserDataPtr Session::current()
{
    return currentSlot();
}

void Session::setCurrent(UserDataPtr userData)
{
    currentSlot() = std::move(userData);
}

ViewController *Session::vehicleChoiceViewController()
{
    return chooserSlot();
}

void Session::setVehicleChoiceViewController(ViewController *controller)
{
    chooserSlot() = controller;
}
