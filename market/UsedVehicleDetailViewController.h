#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "TableView.h"

#include <QPointer>
#include <optional>

class Label;
class PageControl;

// "车源详情": one used car's pictures with page dots, twelve rows of its data and description,
// "商家详情" (the selling merchant) and a button that dials the seller. One request, no retry.
// Registry argument "usedCar" (UsedCar, or its JSON map).
class UsedVehicleDetailViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Tag {
        kNameTag = 1000,
        kValueTag = 1001,
        kVerticalLineTag = 1002,
        kTopLineTag = 1003,
        kBottomLineTag = 1004,
        kDescriptionTag = 1006,
        kMerchantTag = 1008,
        kCallTag = 1009,
        kBackgroundTag = 1010,
    };

    explicit UsedVehicleDetailViewController(const UsedCar &usedCar = UsedCar(), QObject *parent = nullptr);
    static UsedVehicleDetailViewController *initWithUsedCar(const UsedCar &usedCar);

    const UsedCar &usedCar() const { return m_usedCar; }
    const std::optional<UsedVehicleDetailInfo> &usedVehicleDetailInfo() const { return m_info; }
    ScrollView *topScrollView() const { return m_topScrollView; }
    PageControl *pageControl() const { return m_pageControl; }
    Label *topTitle() const { return m_topTitle; }
    TableView *tableView() const { return m_tableView; }
    const QStringList &topArray() const { return m_topArray; }
    int contentHight() const { return m_contentHight; }
    QString phoneNum() const { return m_phoneNum; }

    // Name and value of row 0..10 for a detail (the empty detail before the reply).
    static QString rowName(int row);
    static QString rowValue(const UsedCarDetail &detail, int row);
    // The height of the description: its text height at 15 pt within 290, at least 50.
    static int descriptionHeight(const QString &text);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void getSecondhandVehicleInfo();
    void reloadTopScrollViewContent();
    void changePage();
    void storeDetail();
    void tellPhone();
    void call();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    void scrollViewDidScroll(ScrollView *scrollView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initADViews(QWidget *top);
    static void dial(const QString &number);

    UsedCar m_usedCar;
    std::optional<UsedVehicleDetailInfo> m_info;
    QPointer<ScrollView> m_topScrollView;
    QPointer<Label> m_topTitle;
    QPointer<PageControl> m_pageControl;
    QPointer<TableView> m_tableView;
    QList<QPointer<QWidget>> m_pictures;
    QStringList m_topArray;
    int m_contentHight = 0;
    QString m_phoneNum;
    QString m_contenStr;
};
