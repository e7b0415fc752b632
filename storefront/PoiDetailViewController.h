#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "KZImageView.h"
#include "Label.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "MerchantReplies.h"
#include "ScrollView.h"

#include <QPointer>

// "商家详情": one point of interest of the operator's service (picture, name, address, telephone) with
// its service time, picture and description from `bskPoiDetailDistance`; the address opens the POI
// map.
class PoiDetailViewController : public BaseViewController
{
    Q_OBJECT
public:
    explicit PoiDetailViewController(const POIDetail &poi = POIDetail(), QObject *parent = nullptr);

    static QString notVendorText() { return QStringLiteral("此商家信息未及时更新，若给您造成不便，敬请谅解！"); }
    // The description label's height for a measured text height: over 40 the height plus 4 cut to
    // whole points, else 40.
    static int descriptionHeight(qreal measured);
    // The 14-point text wrapped at any character within 280 points.
    static qreal measuredDescription(const QString &text);

    const POIDetail &poi() const { return m_poi; }
    ScrollView *baseScrollView() const { return m_baseScrollView; }
    KZImageView *photoView() const { return m_photoView; }
    Label *poiName() const { return m_poiName; }
    Label *poiAddress() const { return m_poiAddress; }
    Label *poiPhone() const { return m_poiPhone; }
    Label *poiServiceTime() const { return m_poiServiceTime; }
    Label *poiDetail() const { return m_poiDetail; }
    Label *notice() const { return m_notice; }
    QWidget *addressArrow() const { return m_addressArrow; }

    void viewDidLoad() override;
    void getData();
    // What a tap on the address / the telephone does.
    void addressTapped();
    void phoneTapped();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    POIDetail m_poi;
    QPointer<ScrollView> m_baseScrollView;
    QPointer<KZImageView> m_photoView;
    QPointer<Label> m_poiName, m_poiAddress, m_poiPhone, m_poiServiceTime, m_poiDetail, m_notice;
    QPointer<QWidget> m_addressArrow;
};

// The POI as a chosen pin beside the phone, with the position button and the navigation button that
// hands the route from the phone to the POI to turn-by-turn navigation.
class PoiViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    explicit PoiViewController(const POIDetail &poi = POIDetail(), QObject *parent = nullptr);
    ~PoiViewController() override;

    const POIDetail &poi() const { return m_poi; }
    MapView *mapView() const { return m_mapView; }
    Button *btnNav() const { return m_btnNav; }
    Button *locationButton() const { return m_locationButton; }

    void viewDidLoad() override;
    void btnNavEvent();
    void showUserLocation();
    void showUserLocationInCenter();

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;

private:
    POIDetail m_poi;
    QPointer<MapView> m_mapView;
    QPointer<Button> m_btnNav;
    QPointer<Button> m_locationButton;
};
