/*
 * Lets the user choose a place either by moving a map or from a list of search results, and passes
 * the choice to a callback. The class is its own delegate for the map, the result table and the
 * search field, so map moves, row taps and the return key come back to it as virtual calls. An
 * opener creates the screen, sets the callback and only then pushes it, as selectPosition() in
 * ParkingMeterViewController does. The view pointers are empty until the views are made and become
 * null again when Qt destroys them.
 */
#pragma once

#include "ActivityIndicatorView.h"
#include "BaseViewController.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "MapGeometry.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "PlaceSearch.h"
#include "TableView.h"
#include "TextField.h"

#include <QPointer>
#include <functional>
#include <optional>

// A forward declaration is enough for the pointer member; code that creates the timer or calls it
// needs the full type.
class ClockTimer;

// A place picked on a map: a pin fixed over the map's centre, a bubble naming the place under it,
// search proposals while typing; "选取位置" hands (name, centre latitude, centre longitude) to the
// opener once and leaves. Coordinates are the map's (GCJ-02).
class ParkingMapViewController : public BaseViewController, public MapViewDelegate, public TableViewDataSource,
                                 public TableViewDelegate, public TextFieldDelegate
{
    Q_OBJECT
public:
    using PositionSelectedBlock = std::function<void(const QString &name, double latitude, double longitude)>;
    static constexpr int kSearchDelayMs = 500;

    explicit ParkingMapViewController(QObject *parent = nullptr);
    ParkingMapViewController(MapCoordinate coordinate, QObject *parent = nullptr);
    ~ParkingMapViewController() override;

    // Static, so a name can be converted without a screen.
    static QString stripCountry(const QString &name);

    // Taken by value and moved in; a second call replaces the earlier block.
    void setPositionSelectedBlock(PositionSelectedBlock block) { m_positionSelectedBlock = std::move(block); }
    // Stores the text only and leaves the label returned by titleLb() as it is.
    void setTitleLabel(const QString &title) { m_titleLabel = title; }
    QString titleLabel() const { return m_titleLabel; }
    std::optional<QString> positonName() const { return m_positonName; }
    QString keyword() const { return m_keyword; }
    // Refers to the member itself, so copy the list if it has to outlive the screen or a later
    // change.
    const QList<PlaceTip> &mData() const { return m_data; }

    MapView *mapView() const { return m_mapView; }
    Label *titleLb() const { return m_titleLb; }
    ImageView *pinView() const { return m_pin; }
    TextField *searchField() const { return m_searchField; }
    TableView *tableView() const { return m_tableView; }
    Button *confirmButton() const { return m_confirmButton; }
    Button *myPositionButton() const { return m_myPositionButton; }
    ActivityIndicatorView *indicator() const { return m_indicator; }

    void viewDidLoad() override;
    void keywordDidChanged();
    void doSearch();
    void sendPostion();
    void showMyPositon();
    // The place under the map's centre.
    void lookUpCentre();

    void mapViewRegionWillChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewDidUpdateUserLocation(MapView *mapView, MapUserLocation *userLocation) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    // The map's region around `centre`, then showPlace().
    void showAt(MapCoordinate centre);
    // Pin and bubble shown, the progress display hidden, the place under the centre looked up.
    void showPlace();
    void resetBubble();
    void placeFound(const QString &name);
    void setListHeight(int keyboardHeight);

    PositionSelectedBlock m_positionSelectedBlock;
    QString m_titleLabel;
    bool m_hasPosition = false;
    MapCoordinate m_coordinate;
    // Unset means that there is no name at all, which is kept apart from a name that is empty.
    std::optional<QString> m_positonName;
    QString m_keyword;
    QList<PlaceTip> m_data;
    quint64 m_tipsRequest = 0;
    quint64 m_geocodeRequest = 0;
    quint64 m_lookup = 0;

    // A raw pointer, unlike the view pointers below: it doesn't become null by itself when the
    // timer is deleted.
    ClockTimer *m_searchTimer = nullptr;
    QPointer<MapView> m_mapView;
    QPointer<ImageView> m_pin;
    QPointer<Label> m_titleLb;
    QPointer<ActivityIndicatorView> m_indicator;
    QPointer<TextField> m_searchField;
    QPointer<TableView> m_tableView;
    QPointer<Button> m_confirmButton;
    QPointer<Button> m_myPositionButton;
};
