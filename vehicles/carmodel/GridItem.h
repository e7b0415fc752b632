#pragma once

#include <QString>
#include <QVariant>

// One item of the car-model picker: a brand, a model or a style. Every field may be absent; an
// item with none set fills an empty place in the hot-brand grid.
struct GridItem
{
    QString imageUrl;        // picture address, or the name of a bundle picture
    QString itemDescription; // brand, model or style name
    QString identification;  // the server's id of the brand, model or style
    QVariant expandInfo;     // carried along unchanged (a model's displacement list)
    QString displacement;    // a style's displacement
    QString transmissionType; // a style's gearbox code

    bool isFiller() const
    {
        return imageUrl.isNull() && itemDescription.isNull() && identification.isNull() && !expandInfo.isValid()
            && displacement.isNull() && transmissionType.isNull();
    }
};
