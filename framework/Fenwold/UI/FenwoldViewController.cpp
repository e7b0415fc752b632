/*
 * Turns a screen into one image for sharing. The screen is reduced to its widget, which the helper
 * in FenwoldView renders; for a navigation stack the bar and the visible view are rendered apart
 * and then composed by mergeNavBarView.
 */
#include "FenwoldViewController.h"

#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "NavigationBar.h"
#include "NavigationController.h"

#include <QPainter>

namespace Fenwold::ViewController {

QImage screenshot(::ViewController *screen)
{
    if (!screen)
        return {};
    if (auto *nav = qobject_cast<NavigationController *>(screen)) {
        ::ViewController *visible = nav->visibleViewController();
        const QImage view = visible ? viewshot(visible->view()) : QImage();
        return mergeNavBarView(viewshot(nav->navigationBar()), view);
    }
    return viewshot(screen->view());
}

QImage viewshot(QWidget *view)
{
    return view ? Fenwold::View::viewshot(view) : QImage();
}

QImage mergeNavBarView(const QImage &navigationBar, const QImage &view)
{
    // Sizes are in points, not pixels: a view image of 320 by 436 points under the 44-point bar
    // needs a 320 by 480 canvas. A null view image counts as zero by zero.
    const QSizeF viewSize = view.isNull() ? QSizeF(0, 0) : Fenwold::Image::pointSize(view);
    const qreal barHeight = Geometry::navigationBarHeight;
    const double screen = Fenwold::Screen::screenScale();
    QImage merged = Fenwold::Image::transparentImage(QSizeF(viewSize.width(), viewSize.height() + barHeight),
                                                     screen > 1.5 ? screen : 1.0);
    if (merged.isNull())
        return {};
    QPainter painter(&merged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!view.isNull())
        painter.drawImage(QRectF(0, barHeight, viewSize.width(), viewSize.height()), view);
    // The bar picture overhangs by 5 points on each side: on a 320-point canvas it spans -5 to
    // 325, and the canvas cuts off both ends.
    if (!navigationBar.isNull())
        painter.drawImage(QRectF(-5, 0, viewSize.width() + 10, barHeight), navigationBar);
    painter.end();
    return merged;
}

} // namespace Fenwold::ViewController
