#pragma once

#include "ViewController.h"

#include <QSize>
#include <QString>

// The first root of the window, shown from launch until the system initialisation answers: one
// image as large as the view, chosen by the pixel size of the screen.
class SplashViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;

    // The launch image for a screen mode in pixels (an empty size: no mode reported).
    static QString launchImageName(const QSize &screenPixels);
    // The screen's mode: device/width × device/height points at device/scale.
    static QSize screenPixels();

    QString imageName() const { return m_imageName; }

    void loadView() override;

private:
    QString m_imageName;
};
