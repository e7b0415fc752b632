/*
 * Lays server pictures side by side, one strip width each, and keeps page dots and scroll offset
 * in step. fill() builds the pages, followScroll() turns the offset into a page, and showPage()
 * turns the page back into an offset. Strip and dots may be null in all three.
 */
#include "PictureStrip.h"

#include "KZImageView.h"
#include "PageControl.h"
#include "ScrollView.h"

#include <utility>

namespace PictureStrip {

void fill(ScrollView *strip, PageControl *dots, QList<QPointer<QWidget>> &pictures, const QStringList &addresses,
          const QPixmap &placeholder)
{
    if (!strip)
        return;
    // The list is emptied first; an entry whose widget is already gone reads as null and is
    // skipped.
    for (const QPointer<QWidget> &old : std::exchange(pictures, {})) {
        if (!old)
            continue;
        strip->removeContentSubview(old);
        old->deleteLater();
    }
    const int w = strip->width();
    const int h = strip->height();
    strip->setContentSize(QSizeF(qreal(w) * addresses.size(), h));
    for (int i = 0; i < addresses.size(); ++i) {
        auto *image = new KZImageView;
        image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        image->setImageWithURL(addresses.at(i), placeholder);
        strip->addContentSubview(image, QRectF(i * w, 0, w, h));
        pictures.append(image);
    }
    if (dots)
        dots->setNumberOfPages(int(addresses.size()));
}

void followScroll(ScrollView *strip, PageControl *dots)
{
    // An offset of 639 at a width of 320 still gives page 1.
    if (strip && dots && strip->width() > 0)
        dots->setCurrentPage(int(strip->contentOffset().x() / strip->width()));
}

void showPage(ScrollView *strip, PageControl *dots)
{
    if (!strip || !dots)
        return;
    const int w = strip->width();
    strip->scrollRectToVisible(QRectF(dots->currentPage() * w, 0, w, strip->height()), true);
}

} // namespace PictureStrip
