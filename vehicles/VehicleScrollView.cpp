/*
 * Builds one page per vehicle in a paging scroll view between two arrow buttons. Arrow clicks, the
 * end of a swipe and outside callers all go through setCurrentSelectedIndex(), which clamps the
 * index, scrolls, updates the arrows and reports a changed page to the block. The static helpers
 * hold the index arithmetic apart from the widgets. The constructor builds the pages but selects
 * none, so the arrows stay hidden until the first selection.
 */
#include "VehicleScrollView.h"

#include "AppDelegate.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "KZImageView.h"
#include "Label.h"

#include <cmath>

namespace {
Button *makeArrow(const QString &picture, QWidget *parent)
{
    const QImage image = Fenwold::Image::imageNamed(picture);
    auto *arrow = new Button(parent);
    // A missing picture still gives the button a size, because the scroll view's frame and the
    // size of the round pictures are taken from it.
    const QSize natural = image.isNull() ? QSize(30, 54) : image.deviceIndependentSize().toSize();
    arrow->resize(natural);
    // The picture is drawn at half the button's size, so the area that takes clicks is twice as
    // wide and high as the arrow seen: a 30 × 54 button shows a 15 × 27 arrow.
    if (!image.isNull())
        arrow->setImage(QPixmap::fromImage(Fenwold::Image::scaledToSize(image, QSizeF(natural) / 2)));
    arrow->setBackgroundColor(Qt::transparent);
    arrow->hide();
    return arrow;
}
} // namespace

VehicleScrollView::VehicleScrollView(const QRect &frame, const QList<VehiclePtr> &vehicles, QWidget *parent)
    : QWidget(parent), m_vehicleArr(vehicles)
{
    setGeometry(frame);
    m_left = makeArrow(QStringLiteral("icon_bigarrowleft"), this);
    m_left->move(10, 16);
    connect(m_left, &Button::clicked, this, &VehicleScrollView::switchVehicle);
    m_right = makeArrow(QStringLiteral("icon_bigarrowright"), this);
    m_right->move(frame.width() - 10 - m_right->width(), 16);
    connect(m_right, &Button::clicked, this, &VehicleScrollView::switchVehicleRight);

    // QRect::right() is the last column inside the rectangle, hence the + 1. With 30 wide arrows
    // in a 320 wide frame, the scroll view starts at 40, the right arrow at 280, and a page is 240
    // wide.
    const int left = m_left->geometry().right() + 1;
    m_scrollView = new ScrollView(this);
    m_scrollView->setGeometry(left, 0, m_right->x() - left, frame.height());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setBounces(false);
    m_scrollView->setScrollDelegate(this);
    m_scrollView->show();
    reloadScrollViewContent();
}

void VehicleScrollView::reloadScrollViewContent()
{
    const int pageWidth = m_scrollView->width();
    const int pageHeight = m_scrollView->height();
    m_scrollView->setContentSize(QSizeF(pageWidth * m_vehicleArr.size(), pageHeight));
    // Pages are found by their object name, so the scroll view's other children are left alone.
    for (QWidget *old : m_scrollView->findChildren<QWidget *>(QStringLiteral("vehiclePage"), Qt::FindDirectChildrenOnly)) {
        m_scrollView->removeContentSubview(old);
        // Deferred to the event loop, so a rebuild started from within an old page's event does
        // not delete it under that event.
        old->deleteLater();
    }
    const AppDelegate *app = AppDelegate::sharedDelegate();
    // Without the delegate or its init data the base stays empty, and the pages show the
    // placeholder.
    const QString iconBase = app && app->sysInitData() ? app->sysInitData()->VecIconPath() : QString();
    const int side = m_left->height();
    for (int i = 0; i < m_vehicleArr.size(); ++i) {
        const VehiclePtr &vehicle = m_vehicleArr.at(i);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("vehiclePage"));
        auto *picture = new KZImageView(page);
        picture->setObjectName(QStringLiteral("vehiclePicture"));
        // The picture is a square as high as the arrow and level with it; a corner radius of half
        // its side makes it a circle. On a 240 wide page, a side of 54 starts at (240 - 54) / 2 =
        // 93.
        picture->setGeometry((pageWidth - side) / 2, m_left->y(), side, side);
        picture->setCornerRadius(side / 2.0);
        const QPixmap placeholder = Fenwold::Image::pixmapNamed(QStringLiteral("mor"));
        if (!iconBase.isEmpty() && vehicle)
            picture->setImageWithURL(iconBase + vehicle->picture, placeholder);
        else
            picture->setImage(placeholder);
        Label *plate = Fenwold::Label::labelDefaultWithFrame(QRect(0, picture->geometry().bottom() + 1 + 10, pageWidth, 20));
        plate->setParent(page);
        plate->setObjectName(QStringLiteral("plateLabel"));
        plate->setTextAlignment(Qt::AlignCenter);
        plate->setText(vehicle ? vehicle->lpno : QString());
        Label *alias = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(
            QRect(0, plate->geometry().bottom() + 1, pageWidth, 20), -2, QColor(Fenwold::Color::gray()));
        alias->setParent(page);
        alias->setObjectName(QStringLiteral("aliasLabel"));
        alias->setTextAlignment(Qt::AlignCenter);
        alias->setText(vehicle ? vehicle->idName : QString());
        // Page i starts at i times the page width, which setCurrentSelectedIndex() and
        // pageForOffset() rely on.
        m_scrollView->addContentSubview(page, QRectF(i * pageWidth, 0, pageWidth, pageHeight));
    }
}

int VehicleScrollView::clampedIndex(int index, int count)
{
    // The lower bound is applied last, so a count of 0 gives max(0, -1) = 0.
    return qMax(0, qMin(index, count - 1));
}

VehicleScrollView::Arrows VehicleScrollView::arrowsFor(int index, int count)
{
    return {index >= 1, index < count - 1};
}

int VehicleScrollView::pageForOffset(qreal offsetX, qreal pageWidth)
{
    // With 240 wide pages, an offset of 359 rests on page 1 and 360 on page 2. A width of 0 gives
    // page 0 instead of a division by zero.
    return pageWidth > 0 ? int(std::floor(offsetX / pageWidth + 0.5)) : 0;
}

void VehicleScrollView::setCurrentSelectedIndex(int index, bool animated)
{
    const int count = int(m_vehicleArr.size());
    index = clampedIndex(index, count);
    m_scrollView->setContentOffset(QPointF(index * m_scrollView->width(), m_scrollView->contentOffset().y()), animated);
    const Arrows arrows = arrowsFor(index, count);
    m_right->setVisible(arrows.right);
    m_left->setVisible(arrows.left);
    // The index starts at 0, so a first selection of page 0 sets the arrows but does not call the
    // block.
    const bool changed = index != m_currentSelectedIndex;
    // Stored before the block runs, so a block that asks for the current index gets the new one.
    m_currentSelectedIndex = index;
    if (changed && m_refreshCurrVehicle)
        m_refreshCurrVehicle(m_vehicleArr.value(index));
}

void VehicleScrollView::switchVehicle()
{
    setCurrentSelectedIndex(m_currentSelectedIndex - 1);
}

void VehicleScrollView::switchVehicleRight()
{
    setCurrentSelectedIndex(m_currentSelectedIndex + 1);
}

void VehicleScrollView::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    // Without a width there is no page to work out from the offset.
    if (scrollView != m_scrollView || m_scrollView->width() <= 0)
        return;
    setCurrentSelectedIndex(pageForOffset(m_scrollView->contentOffset().x(), m_scrollView->width()));
}

void VehicleScrollView::deleteVehicle(const QString &objId)
{
    m_vehicleArr.removeIf([&objId](const VehiclePtr &vehicle) { return vehicle && vehicle->objId == objId; });
    // Rebuilt before the selection, which then clamps against the shorter list: with three
    // vehicles and index 2, one removal leaves indexes 0 and 1, and 1 is selected.
    reloadScrollViewContent();
    setCurrentSelectedIndex(m_currentSelectedIndex - 1, false);
}
