#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class PageControl;
class ScrollView;

// A paging strip of server pictures with page dots, as the detail pages show them.
namespace PictureStrip {

// Replaces the pictures in `pictures` by one aspect-filled KZImageView a page for `addresses`
// (placeholder shown until each loads); the strip's content and the dots follow the count.
void fill(ScrollView *strip, PageControl *dots, QList<QPointer<QWidget>> &pictures, const QStringList &addresses,
          const QPixmap &placeholder);
// The dots show the page the strip stands on (the offset divided by the width, cut).
void followScroll(ScrollView *strip, PageControl *dots);
// The strip scrolls, animated, to the page the dots show.
void showPage(ScrollView *strip, PageControl *dots);

} // namespace PictureStrip
