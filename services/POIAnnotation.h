#pragma once

#include "MapAnnotation.h"

#include <QString>
#include <optional>

// The map pin of one point of interest, shared by the map screens of the app. `title` is the
// callout's first line and `subtitle` its second; the other fields carry the point's record for
// the screen that shows it. `isVendor` and `distance` are numbers that may be absent: a missing
// value and 0 are told apart (a vendor pin is one whose `isVendor` is 1).
class POIAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit POIAnnotation(QObject *parent = nullptr);
    POIAnnotation(MapCoordinate coordinate, const QString &title, QObject *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int selected) { m_selected = selected; }
    QString annotationCategory() const { return m_annotationCategory; }
    void setAnnotationCategory(const QString &category) { m_annotationCategory = category; }
    QString poiId() const { return m_poiId; }
    void setPoiId(const QString &poiId) { m_poiId = poiId; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone) { m_phone = phone; }
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &imageUrl) { m_imageUrl = imageUrl; }
    std::optional<int> isVendor() const { return m_isVendor; }
    void setIsVendor(std::optional<int> isVendor) { m_isVendor = isVendor; }
    // True when `isVendor` is present and 1.
    bool isVendorPin() const { return m_isVendor == 1; }
    // Metres from the user.
    std::optional<double> distance() const { return m_distance; }
    void setDistance(std::optional<double> distance) { m_distance = distance; }
    QString business_url() const { return m_businessUrl; }
    void setBusiness_url(const QString &url) { m_businessUrl = url; }
    QString merchantDesc() const { return m_merchantDesc; }
    void setMerchantDesc(const QString &description) { m_merchantDesc = description; }

private:
    int m_selected = 0;
    QString m_annotationCategory;
    QString m_poiId;
    QString m_name;
    QString m_address;
    QString m_phone;
    QString m_message;
    QString m_imageUrl;
    std::optional<int> m_isVendor;
    std::optional<double> m_distance;
    QString m_businessUrl;
    QString m_merchantDesc;
};
