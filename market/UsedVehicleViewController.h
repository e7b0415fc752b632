#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "KZSlideView.h"
#include "PagedListScreen.h"

#include <QPointer>
#include <optional>

class Button;
class ImageView;
class Label;

// "二手车市": the used cars of a city, ten a page, two to a row, under a city bar (label 88888,
// "切换城市") and above a filter panel sliding up from the bottom with the age (tag 100), price
// (1000) and brand (10000) rows. A filter tap reloads from the first page; a car opens its detail;
// "我要卖车" opens the sale form for the current vehicle.
class UsedVehicleViewController : public BaseViewController,
                                  public PagedListScreen,
                                  public TableViewDataSource,
                                  public KZSlideViewDelegate
{
    Q_OBJECT
public:
    enum Tag {
        kCityLabelTag = 88888,
        kHandleTag = 100000,
        kAgeRowTag = 100,
        kPriceRowTag = 1000,
        kBrandRowTag = 10000,
        kLeftGridTag = 4100,
        kRightGridTag = 4101,
        kPictureTag = 4096,
        kNameTag = 4097,
        kPriceTag = 4098,
        kDateTag = 4099,
        kAgeTag = 4102,
        kMileageTag = 4103,
    };
    static constexpr int kPanelHeight = 200;

    explicit UsedVehicleViewController(QObject *parent = nullptr);

    bool isLoading() const { return m_paging.isLoading(); }
    bool needRefresh() const { return m_needRefresh; }
    const QList<UsedCar> &mData() const { return m_mData; }
    const std::optional<QString> &ageRange() const { return m_ageRange; }
    const std::optional<QString> &priceRange() const { return m_priceRange; }
    const std::optional<QString> &bandName() const { return m_bandName; }
    const std::optional<QString> &cityId() const { return m_cityId; }
    KZSlideView *moduleSlider() const { return m_moduleSlider; }
    Label *cityLabel() const { return m_cityLabel; }
    // The filter button with `tag` (row tag + position, 1 being "全部").
    Button *filterButton(int tag) const;
    // The button of each row whose value is in force (title colour #005bac).
    Button *chosenButton(int rowTag) const;
    // The footer's text now ("" when none).
    QString footerText() const;
    // Mileage "%g 万公里" and the first ten characters of the publish time.
    static QString publishDateText(const QString &publishTime);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void goHome() override {}
    // Does nothing; the detail page calls it on the screen beneath it.
    Q_INVOKABLE void closeSideViewController() {}
    void gotoSalePage();
    void onCityChanged(const QVariant &city);
    void moduleSliderChange();
    void btnDropAction();
    void reloadTableViewDataSource() override;
    void getData() override;
    void buttonAction(Button *sender);
    void btnAction();
    void cellBtnClick(Button *grid);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void kzSlideViewStateChanged(KZSlideView *slideView, bool opened) override;

protected:
    // A filter chosen while a page loaded: the end of the list starts again from its first page.
    bool startsOverAtEnd() const override { return m_filterChanged; }

private:
    void showTableView();
    QWidget *searchView(QWidget *view);
    Button *newUsedCarGrid(QWidget *parent);
    void setUsedCarGrid(Button *grid, const UsedCar &car);
    QString storeId() const;

    bool m_needRefresh = false;
    bool m_filterChanged = false;
    bool m_isHiddenSearchView = false;
    QList<UsedCar> m_mData;
    std::optional<QString> m_ageRange;
    std::optional<QString> m_priceRange;
    std::optional<QString> m_bandName;
    std::optional<QString> m_cityId;
    QPointer<KZSlideView> m_moduleSlider;
    QPointer<Label> m_cityLabel;
    QPointer<ImageView> m_handle;
    QList<QList<Button *>> m_buttonGroup;
};
