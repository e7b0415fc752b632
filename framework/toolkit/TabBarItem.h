#pragma once

#include <QImage>
#include <QString>

// What a screen shows in a tab bar: title, picture, selected picture (shown in its own colours; a
// screen without one gets its picture in the bar's selected tint) and a tag.
struct TabBarItem
{
    QString title;
    QImage image;
    QImage selectedImage;
    int tag = 0;
};
