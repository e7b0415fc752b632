#pragma once

#include "UserData.h"

#include <QPointer>

class ViewController;

// What the application delegate holds for the running login, reachable by every screen: the
// session (`userData`) and the vehicle chooser made for it (shared by all screens). The delegate
// sets both at login and clears them at logout; tests set them directly. Neither is owned here.
class Session
{
public:
    Session() = delete;

    // The logged-in user's session; none before login and after logout.
    static UserDataPtr current();
    static void setCurrent(UserDataPtr userData);

    // The vehicle chooser screen; none until someone made one.
    static ViewController *vehicleChoiceViewController();
    static void setVehicleChoiceViewController(ViewController *controller);
};
