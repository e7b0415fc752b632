#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ViewController;

// Gallery pages of the photo view, the tab bar, badges, the ring gauge, rich text and phone links:
// a title and a maker of the page's screen.
struct GalleryPage
{
    QString title;
    std::function<ViewController *()> make;
};

QList<GalleryPage> sharedWidgetsPagesB();

inline QStringList galleryTitles(const QList<GalleryPage> &pages)
{
    QStringList out;
    for (const GalleryPage &page : pages)
        out << page.title;
    return out;
}
