#pragma once

#include "KZImageView.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MerchantReplies.h"

#include <QPointer>


// The map pin of one special-service merchant: title the merchant's name, subtitle its address
// and phone ("%@ %@"), at the merchant's position as the server gives it.
class SpecialServicePOIAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit SpecialServicePOIAnnotation(const SpecialServiceInfo &info, QObject *parent = nullptr);

    const SpecialServiceInfo &poiInfo() const { return m_poiInfo; }

private:
    SpecialServiceInfo m_poiInfo;
};

// The merchant pin: 40 x 52, "bsk_map_location_poi" ("bsk_map_location_select_poi" while
// selected), with the merchant's round logo inside.
class SpecialSevicePOIAnnotaionView : public MapAnnotationView
{
    Q_OBJECT
public:
    SpecialSevicePOIAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier);

    KZImageView *imageIv() const { return m_imageIv; }
    void setAnnotation(MapAnnotation *annotation) override;
    // The pin picture for the selected or plain state.
    void showSelected(bool selected);

private:
    QPointer<KZImageView> m_imageIv;
};
