#pragma once

#include "BaseTableViewController.h"
#include "DealerContentReplies.h"
#include "FenwoldSections.h"

#include <QPointer>

// Horizontal offsets of the reservation history's rows by the main screen's current mode.
class decideOffsetX
{
public:
    decideOffsetX() = delete;
    static float getOffsetXAssociateWithCurrentDevice();
    static float getLineOffsetXAssociateWithCurrentDevice();
};

// "预约历史": the service reservations of the current vehicle (`onlineBookingHis`, 10 a page) as a
// time line, one section per booking year, newest year first, rows in arrival order.
class OrderHistoryController : public BaseTableViewController
{
    Q_OBJECT
public:
    using YearGroup = Fenwold::Sections::Section<Record>;

    // What a row shows and how tall it is, from the record alone.
    struct RowLayout
    {
        QString year, month, day;      // "2015年", "3月", "9日星期一"
        QString picture;               // the type's picture ("" for none)
        QString plate, store, serviceTime, status;
        int storeHeight = 0;           // wrapped at 150 points
        int serviceTimeHeight = 0;
        int bubbleHeight = 0;
        int rowHeight = 0;
    };

    explicit OrderHistoryController(QObject *parent = nullptr);

    QString vehicleNum() const { return m_vehicleNum; }
    void setVehicleNum(const QString &plate) { m_vehicleNum = plate; }
    bool isNeedRefresh() const { return m_isNeedRefresh; }
    const QList<YearGroup> &hisDataByYear() const { return m_hisDataByYear; }

    // The year group of a booking date ("yyyy年"; "" when the date does not read as yyyy-MM-dd).
    static QString yearKey(const QString &bookDate);
    static QString pictureFor(const QString &bookType);
    RowLayout rowLayout(const Record &record) const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void egoAutoRefresh();
    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    // The time line's run below the last row (two view heights), so it goes on past the list.
    void placeTailLine();

    QPointer<QWidget> m_tailLine;
    bool m_isNeedRefresh = false;
    QList<YearGroup> m_hisDataByYear;
    QString m_vehicleNum;
};
