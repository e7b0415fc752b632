/*
 * Shows a single picture across the whole frame it is given, choosing between two image names by
 * whether the screen counts as small.
 */
#include "WelcomView.h"

#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "ImageView.h"

WelcomView::WelcomView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_imageView = new ImageView(Fenwold::Image::pixmapNamed(imageName()), this);
    m_imageView->setGeometry(rect());
}

QString WelcomView::imageName()
{
    return Fenwold::Screen::isSmallScreen() ? QStringLiteral("Default") : QStringLiteral("Default-568h");
}
