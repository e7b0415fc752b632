/*
 * Declares the controller of a page that serves as its own table data source, table delegate and
 * HTTP reply receiver, so one object carries the page from request to redraw. The state is an
 * optional vehicle list, a current vehicle and a selected index that starts at a sentinel.
 * Controls are told apart by the Tag values that btnAction takes, requests by the Request values.
 * Widgets are kept in QPointer fields, so one that Qt destroys with its parent leaves a null
 * pointer behind and not a dangling one.
 */
#pragma once

#include "BaseViewController.h"
#include "FramedChildScreen.h"
#include "ScrollView.h"
#include "TableView.h"
#include "VehicleLists.h"

#include <climits>
#include <optional>

#include "Button.h"
#include "Label.h"
#include "Switch.h"
#include "VehicleScrollView.h"

// The my-vehicles page of the personal centre: a vehicle pager over the archive entries, the
// service panel, the share switch and the add / in-car WiFi / delete buttons of the vehicle in
// view, or a no-vehicle view. Browsing does not change the session's current vehicle; every list
// reply becomes the session's list and rebuilds the page.
class UserVehicleInfoViewController : public BaseViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public FramedChildScreen
{
    Q_OBJECT
public:
    // A sentinel and not a position: INT_MAX lies outside a real list, so code compares
    // selectedIndex() with it before using the index.
    static constexpr int unsetIndex = INT_MAX;

    // The values run from 665 to 672 and do not meet the 409 to 413 of Request, so a control tag
    // cannot be mistaken for a request tag.
    enum Tag {
        AddVehicleTag = 665,
        ShareSwitchTag = 666,
        BuyServiceTag = 667,
        BindDeviceTag = 668,
        UnbindTag = 669,
        DeleteVehicleTag = 670,
        ShareLabelTag = 671,
        WifiTag = 672,
    };
    // The values must stay distinct, because both connection callbacks are shared by the requests
    // and the tag on the connection tells them apart.
    enum Request {
        VehicleListRequest = 409,
        ShareOffRequest = 410,
        DeleteVehicleRequest = 411,
        UnbindRequest = 412,
        InvisibleRequest = 413,
    };

    explicit UserVehicleInfoViewController(QObject *parent = nullptr);

    // An empty optional and a present but empty list are different states, so test the optional
    // before reading through it.
    const std::optional<AvailableObjList> &availableObjList() const { return m_availableObjList; }
    VehiclePtr curVehicle() const { return m_curVehicle; }
    int selectedIndex() const { return m_selectedIndex; }
    const std::optional<GrantedVehicle> &vehicleAfterAddNew() const { return m_vehicleAfterAddNew; }
    // The widget getters hand out the raw pointer of a QPointer, which is null before the widget
    // is created and after it is destroyed.
    ScrollView *scrollView() const { return m_scrollView; }
    QWidget *noCarView() const { return m_noCarView; }
    VehicleScrollView *pScrollView() const { return m_pScrollView; }
    TableView *tableView() const { return m_tableView; }
    Label *startDate() const { return m_startDate; }
    Label *endDate() const { return m_endDate; }
    Button *buyServiceBtn() const { return m_buyServiceBtn; }
    Switch *switchBtn() const { return m_switchBtn; }
    Label *shareLabel() const { return m_shareLabel; }
    Button *addBtn() const { return m_addBtn; }
    Button *wifiMangerBtn() const { return m_wifiMangerBtn; }
    Button *delVehicleBtn() const { return m_delVehicleBtn; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Places the page: the view takes `frame`, the content fills it.
    void setFrame(const QRect &frame) override;

    void getVehicle();
    void refrshVehicleView();
    void processCurrentVehicleInfo();
    void refreshCurrVehicleData(const VehiclePtr &vehicle);
    // The action of the control carrying `tag` (the share switch acts on its state).
    void btnAction(int tag);
    void toggleVehicle2NonShareState();
    void setVehicleHidden(int state);
    void onVehicleChoiced(const Notification &notification) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initView();
    void createNOCarView();
    void createVehicleInfoView();
    void createBaseInfoView();
    void createServiceView();
    void openShareForm(bool endHiddenMode);
    int pageWidth() const;
    Button *makeButton(const QString &title, const QString &color, int tag, QWidget *parent);
    void placeInContent(QWidget *widget, const QRect &frame);
    bool hasVehicles() const;

    std::optional<AvailableObjList> m_availableObjList;
    VehiclePtr m_curVehicle;
    // Starting at the sentinel keeps an unset selection apart from index 0, which is a valid first
    // entry.
    int m_selectedIndex = unsetIndex;
    std::optional<GrantedVehicle> m_vehicleAfterAddNew;
    QStringList m_baseInfoArr;

    // These fields do not own their widgets: deletion is left to the Qt parent or to an explicit
    // delete, after which the field reads null by itself.
    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_noCarView;
    QPointer<VehicleScrollView> m_pScrollView;
    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_servicePanel;
    QPointer<Label> m_startDate;
    QPointer<Label> m_endDate;
    QPointer<Button> m_buyServiceBtn;
    QPointer<QWidget> m_shareCheck;
    QPointer<Label> m_shareLabel;
    QPointer<Switch> m_switchBtn;
    QPointer<Button> m_addBtn;
    QPointer<Button> m_wifiMangerBtn;
    QPointer<Button> m_delVehicleBtn;
};
