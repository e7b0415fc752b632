#pragma once

#include "BaseTableViewController.h"
#include "KZSlideView.h"
#include "PlatformTypes.h"
#include "UserSearchReplies.h"

#include <QPointer>
#include <optional>

class Button;
class ClockAnimation;
struct Notification;

// The car owners near the phone (the list face of the public vehicles page), ten a page, with a
// drop-down filter panel: gender, and the same brand, the same model or other vehicles than the
// user's first own vehicle. The panel and its dimming layer live in the creator's containerView
// (in the screen's own view when there is none); the filter button lives on the application
// window. Nothing is sent for a filter until "确定".
class NearyByViewController : public BaseTableViewController, public KZSlideViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRowHeight = 66;
    static constexpr int kFadeMsec = 200;
    enum FilterTag { kGenderAll = 1, kMale = 2, kFemale = 3, kVehicleAll = 4, kSameBrand = 5, kSameModel = 6, kOther = 7 };

    explicit NearyByViewController(QObject *parent = nullptr);
    ~NearyByViewController() override;

    // The view that hosts the panel and the dimming layer; set before the view loads.
    QWidget *containerView() const { return m_containerView; }
    void setContainerView(QWidget *view) { m_containerView = view; }

    // The own vCard, taken from the chat session when the view loads.
    XMPPvCardTemp vCardTemp() const { return m_vCardTemp; }
    void setVCardTemp(const XMPPvCardTemp &vCard) { m_vCardTemp = vCard; }
    const QList<UserNearItem> &dataArray() const { return m_dataArray; }
    std::optional<GeoCoordinate> location() const { return m_location; }
    int gender() const { return m_gender; }
    QString brandId() const { return m_brandId; }
    QString productId() const { return m_productId; }
    int otherVehicle() const { return m_otherVehicle; }
    KZSlideView *selectSlideView() const { return m_selectSlideView; }
    Button *slideBtn() const { return m_slideBtn; }
    QWidget *grayControl() const { return m_grayControl; }
    // The panel's button with that tag (1 to 7) and the confirm button.
    Button *filterButton(int tag) const;
    Button *confirmButton() const { return m_confirmButton; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void beginLogPageView() override;
    void endLogPageView() override;

    // Builds the two filter rows and "确定" into `content`, sized to them.
    void initContentView(QWidget *content);
    // The filter button shown on top of the window, the panel and the layer unhidden.
    void openSlideView();
    // Opens the panel, or closes it when open.
    void showSlide();
    void sexChange(Button *sender);
    void vehicleChange(Button *sender);
    // "确定": page 0 again with the current filter, then the panel closes.
    void doSearch();
    void egoAutoRefresh();
    void kzSlideViewStateChanged(KZSlideView *slideView, bool opened) override;
    // nearbySliderView: "1" takes the filter button off the window, "9" shows it again.
    void changeView(const Notification &notification);

    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void selectInRow(int first, int last, Button *sender);
    std::optional<XMPPvCardVehicle> firstOwnVehicle() const;

    XMPPvCardTemp m_vCardTemp;
    QList<UserNearItem> m_dataArray;
    std::optional<GeoCoordinate> m_location;
    int m_gender = -1;
    QString m_brandId;
    QString m_productId;
    int m_otherVehicle = 0;
    QPointer<QWidget> m_containerView;
    QPointer<KZSlideView> m_selectSlideView;
    QPointer<Button> m_slideBtn;
    QPointer<QWidget> m_grayControl;
    QPointer<Button> m_confirmButton;
    QList<QPointer<Button>> m_filterButtons;
    ClockAnimation *m_fade = nullptr;
};
