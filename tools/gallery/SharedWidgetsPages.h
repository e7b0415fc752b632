#pragma once

#include <QList>
#include <QString>
#include <functional>

class ViewController;

// A gallery page beyond the toolkit's own: its name in the index, how to make its screen, and
// what to do (after it is shown) before its screenshot; that step answers how to undo itself.
struct GalleryPage
{
    QString name;
    std::function<ViewController *()> make;
    std::function<std::function<void()>(ViewController *screen)> prepareScreenshot;
};

// The pickers, the keyboard and the composers.
QList<GalleryPage> sharedWidgetsPages();
