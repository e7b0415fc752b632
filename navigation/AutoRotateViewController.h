#pragma once

#include "ViewController.h"

// An empty screen that turns to every orientation: the window's root while the navigation kit's
// guidance shows, so that the guidance may go landscape.
class AutoRotateViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;

    bool shouldAutorotate() const override { return true; }
    Qt::ScreenOrientations supportedInterfaceOrientations() const override
    {
        return Qt::PortraitOrientation | Qt::InvertedPortraitOrientation | Qt::LandscapeOrientation
               | Qt::InvertedLandscapeOrientation;
    }
};
