#pragma once

#include "BaseViewController.h"

class HomeDataController;

// The screen the user lands on after login. It owns the home data controller (requests, cache,
// badge and notice data) from its creation, so it hears the login that follows at once; the
// page's views and entries are laid out on top of that controller's signals. Registered as the
// "HomeViewController" screen, the root of the logged-in home stack.
class HomeViewController : public BaseViewController
{
    Q_OBJECT
public:
    explicit HomeViewController(QObject *parent = nullptr);
    ~HomeViewController() override;

    HomeDataController *dataController() const { return m_data; }

    void viewDidAppear(bool animated) override;
    // The home screen is the root of its stack: an empty left item and the vehicle chooser in
    // place of the back button.
    void readyNavigationBar() override;

    // The alert of a run-out service contract: "续费" opens the renewal packages of the current
    // vehicle, "知道了" only closes it.
    void showContractExpiredAlert();

private:
    HomeDataController *m_data = nullptr;
};
