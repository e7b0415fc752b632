#pragma once

#include "BaseViewController.h"
#include "IdNameHistoryInfo.h"
#include "MapGeometry.h"
#include "MapViewDelegate.h"
#include "PublicVehicleReplies.h"
#include "TableView.h"
#include "TextField.h"

#include <QPointer>
#include <optional>

class Button;
class ClockTimer;
class ImageView;
class Label;
class MapView;
class PublicVehicleAnnotation;

// "摇摇导航": find another user's vehicle (by plate, alias or mobile number, from the search
// history or from the public pins on the map), pick a destination (the user's position or a point
// chosen on the map, shown as a reverse-geocoded address), then shake or press "发送" to send it
// as a navigation task (startVehicleNavigateTask) and follow it in route guidance. The navigate
// button starts turn-by-turn navigation to the chosen vehicle.
//
// Registered as "ShakeNavigationViewController".
class ShakeNavigationViewController : public BaseViewController,
                                      public MapViewDelegate,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag {
        kTypeButtonTag = 0x5000,
        kSearchButtonTag = 0x5001,
        kHistoryButtonTag = 0x5002,
        kMapSelectButtonTag = 0x5004,
        kLocationButtonTag = 0x5005,
        kNavigateButtonTag = 0x5006,
    };
    enum RequestTag { kSearchTag = 0x4444, kPublicVehiclesTag = 0x4446 };
    enum SearchType { kPlate = 0x2000, kMobile = 0x2001, kAlias = 0x2002 };
    static constexpr int kCentringRetryMsec = 500;

    explicit ShakeNavigationViewController(QObject *parent = nullptr);
    ~ShakeNavigationViewController() override;

    // The vehicle of a history row.
    static PublicVehicle publicVehicleFromHistory(const IdNameHistoryInfo &info);
    // The search type of the type button's title (plate for an unknown title).
    static SearchType searchTypeForTitle(const QString &title);
    // The history table and its key column of a search type.
    static QString historyTableForType(SearchType type);
    static QString historyKeyForType(SearchType type);

    SearchType searchType() const;

    // ---- state
    const QList<PublicVehicle> &searchArray() const { return m_searchArray; }
    const QList<IdNameHistoryInfo> &historyArray() const { return m_historyArray; }
    const QList<PublicVehicleAnnotation *> &carAnnotationArray() const { return m_carAnnotationArray; }
    PublicVehicleAnnotation *vehicleAnnotation() const { return m_vehicleAnnotation; }
    PublicVehicleAnnotation *curAnnotation() const { return m_curAnnotation; }
    const PublicVehicle &selectObj() const { return m_selectObj; }
    // The vehicle the task goes to: the last one chosen (pin, search result or history row),
    // kept until the user edits the search field or changes the search type.
    const std::optional<PublicVehicle> &receiver() const { return m_receiver; }
    MapCoordinate selectedcoor() const { return m_selectedcoor; }
    bool isCallSearch() const { return m_isCallSearch; }
    bool isSelectMapAnn() const { return m_isSelectMapAnn; }
    bool isHistotyData() const { return m_isHistotyData; }
    bool isGetCarReq() const { return m_isGetCarReq; }
    int changeFlag() const { return m_changeFlag; }
    bool isShowCallOut() const { return m_isShowCallOut; }
    bool isMapSelectMode() const;

    // ---- parts, for tests and pictures
    MapView *mapView() const { return m_mapView; }
    TextField *searchField() const { return m_searchTf; }
    Label *destinationLabel() const { return m_destinationContenttf; }
    Label *warmLabel() const { return m_warmLabel; }
    Button *button(Tag tag) const;
    Button *sendButton() const { return m_sendButton; }
    TableView *typeTable() const { return m_typeTable; }
    TableView *searchTable() const { return m_searchTable; }
    TableView *historyTable() const { return m_historyTable; }
    ImageView *crosshair() const { return m_crosshair; }
    bool isCentringScheduled() const;

    // ---- behaviour
    void btnAction(Button *sender);
    void showUserLocationInCenter();
    void GeocoderLocation(MapCoordinate gcj02);
    void searchInfoReq();
    void getMapCarReq();
    // Checks and sends the navigation task.
    void sendReq();
    void sendNav() { sendReq(); }
    // A shake (subtype 1): sends, then plays the shake sound whatever the send did.
    void motionEnded(int subtype);
    void writeHistoryData();
    void readHistoryData();

    void viewDidLoad() override;
    void leftBarItemClick() override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // MapViewDelegate
    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // TextFieldDelegate
    void textFieldDidBeginEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    void buildSearchRow(QWidget *root);
    void buildDestinationRows(QWidget *root);
    void buildMap(QWidget *root);
    void buildLists(QWidget *root);
    TableView *makeList(QWidget *root, const QRect &frame);
    Button *makeButton(QWidget *parent, Tag tag, const QRect &frame, const QString &image);
    void hideLists();
    void setTypeListShown(bool shown);
    // The field's check for the current type; toasts and answers false on failure.
    bool checkSearchText();
    void showChosenVehicle(const PublicVehicle &vehicle);
    // Makes `pin` the chosen vehicle: the navigate button's target and the task's receiver.
    void choose(PublicVehicleAnnotation *pin);
    void removePublicPins(bool forget);
    void publicVehiclesArrived(const QJsonObject &reply);
    void searchArrived(const QJsonObject &reply);
    void taskSent(const QJsonObject &reply, MapCoordinate start, MapCoordinate end);
    void navigateToVehicle();
    void selectType(int row);
    void endEditing();
    MapCoordinate userLocation() const;

    QList<PublicVehicle> m_searchArray;
    QList<IdNameHistoryInfo> m_historyArray;
    QList<PublicVehicleAnnotation *> m_carAnnotationArray;
    QPointer<PublicVehicleAnnotation> m_vehicleAnnotation;
    QPointer<PublicVehicleAnnotation> m_curAnnotation;
    PublicVehicle m_selectObj;
    std::optional<PublicVehicle> m_receiver;
    // Where the chosen pin stood when it was chosen; kept when the pin itself is replaced.
    MapCoordinate m_curCoordinate;
    MapCoordinate m_selectedcoor;
    bool m_isCallSearch = false;
    bool m_isSelectMapAnn = false;
    bool m_isHistotyData = false;
    bool m_isGetCarReq = true;
    int m_changeFlag = 0;
    bool m_isShowCallOut = false;
    // A task is being sent: further shakes and sends wait for its answer.
    bool m_sendingTask = false;
    const QStringList m_selectSearchTypeArr;
    quint64 m_geocoding = 0;

    QPointer<MapView> m_mapView;
    QPointer<TextField> m_searchTf;
    QPointer<Label> m_destinationContenttf;
    QPointer<Label> m_warmLabel;
    QPointer<Button> m_sendButton;
    QPointer<ImageView> m_arrow;
    QPointer<ImageView> m_crosshair;
    QPointer<TableView> m_typeTable;
    QPointer<TableView> m_searchTable;
    QPointer<TableView> m_historyTable;
    QPointer<ClockTimer> m_centringTimer;
    QObject *m_shakeReceiver = nullptr;
};
