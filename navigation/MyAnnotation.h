#pragma once

#include "MapAnnotation.h"

// A plain map marker with a title and a subtitle (a shown position, an accident place). `headImage`
// names a picture for markers of people; nothing here reads it.
class MyAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    using MapAnnotation::MapAnnotation;

    QString headImage() const { return m_headImage; }
    void setHeadImage(const QString &headImage) { m_headImage = headImage; }

private:
    QString m_headImage;
};
