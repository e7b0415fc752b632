#pragma once

#include "BaseViewController.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "VehicleBaseArchivesViewController.h"
#include "VehicleInsureArchivesViewController.h"
#include "VehicleSalesArchivesViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>


// The archive page of one vehicle: the basic, sales and insurance sections side by side in a
// paging scroll view under a three-title segmented control; the archive (vehicleProperty, tag 1)
// and the insurer list (insuranceCorpList, tag 2) go to the sections; "  编辑  " (after every
// archive reply) opens the edit form of the section shown. refresh_archive reloads the archive;
// vehicle_choiced reloads both for the page's own vehicle.
class VehicleArchivesViewController : public BaseViewController, public ScrollViewDelegate
{
    Q_OBJECT
public:
    enum RequestTag { kArchiveRequest = 1, kInsurerRequest = 2 };
    static constexpr int kBarHeight = 34;

    // Opens on the basic section without a vehicle (the request carries no objId).
    explicit VehicleArchivesViewController(QObject *parent = nullptr);
    VehicleArchivesViewController(int selectIndex, VehiclePtr vehicle, QObject *parent = nullptr);

    int selectIndex() const { return m_selectIndex; }
    VehiclePtr curVehicle() const { return m_curVehicle; }
    const QJsonObject &detailVehicleDict() const { return m_detailVehicleDict; }
    bool hasArchive() const { return m_hasArchive; }
    const QJsonArray &insuranceCorpList() const { return m_insuranceCorpList; }
    VehicleBaseArchivesViewController *base() const { return m_base; }
    VehicleSalesArchivesViewController *sales() const { return m_sales; }
    VehicleInsureArchivesViewController *insure() const { return m_insure; }
    ScrollView *plotContainer() const { return m_plotContainer; }
    SegmentedControl *segmentControl() const { return m_segmentControl; }
    Button *editButton() const { return m_editButton; }

    void viewDidLoad() override;
    void getVehicleDetail();
    void getinsureCompanyList();
    void refresh();
    void onVehicleChoiced(const Notification &notification) override;
    void showScrollView();
    void showBar();
    void showEdit();
    void btnAction();
    void onSegmentChange(QObject *sender);

    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    QSize sizeForChildView(const ViewController *child) const override;

private:
    int m_selectIndex = 0;
    VehiclePtr m_curVehicle;
    QJsonObject m_detailVehicleDict;
    bool m_hasArchive = false;
    QJsonArray m_insuranceCorpList;
    QPointer<VehicleBaseArchivesViewController> m_base;
    QPointer<VehicleSalesArchivesViewController> m_sales;
    QPointer<VehicleInsureArchivesViewController> m_insure;
    QPointer<ScrollView> m_plotContainer;
    QPointer<SegmentedControl> m_segmentControl;
    QPointer<Button> m_editButton;
};
