#pragma once

#include <functional>
#include <memory>

class ViewController;

// The sliding SOS panel that lies over the window while the home screen is on display. The
// rescue screens provide the panel itself by installing its maker; until one is installed the
// home screen has no panel.
class SosPanel
{
public:
    virtual ~SosPanel() = default;

    // The screen whose navigation controller opens what the panel's buttons lead to.
    virtual void setHostViewController(ViewController *host) = 0;
    // Puts the panel over the application window, above everything.
    virtual void showSosView() = 0;
    // Takes the panel off the window (closing its sliding part when open).
    virtual void closeSosView() = 0;

    using Factory = std::function<std::unique_ptr<SosPanel>()>;
    // Installs the maker of new panels; an empty one removes it.
    static void setDefaultSosViewFactory(Factory factory);
    // A new panel, or none while no maker is installed.
    static std::unique_ptr<SosPanel> defaultSosView();
};
