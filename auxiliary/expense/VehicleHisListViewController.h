#pragma once

#include "BaseTableViewController.h"
#include "StatisticsReplies.h"

#include <QDate>
#include <QMap>
#include <QPointer>

#include "Label.h"

// "随车记账": one month of the current vehicle's expenses grouped by day (newest first) with the
// month's total; a month picker, a record's detail, swipe-to-delete and the bar "记一笔", which
// opens the entry form. After an entry was saved the book shows that entry's month when it
// appears again.
class VehicleHisListViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    enum RequestTag { ListTag = 0, DeleteTag = 1 };
    static constexpr int barHeight = 54;

    explicit VehicleHisListViewController(QObject *parent = nullptr);

    QDate currentSearchDate() const { return m_currentSearchDate; }
    const QMap<QString, QList<VehicleHistory>> &hisDataByDay() const { return m_hisDataByDay; }
    bool isNeedRefresh() const { return m_isNeedRefresh; }
    ::Label *yearLabel() const { return m_yearLabel; }
    ::Label *monthLabel() const { return m_monthLabel; }
    ::Label *totalLabel() const { return m_totalLabel; }
    QWidget *dateBlock() const { return m_dateBlock; }
    // The day keys, newest first.
    QStringList sectionKeys() const;
    // The header text of a day key: "%02ld日--<weekday>", the key itself when it is no day.
    static QString sectionTitle(const QString &key);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // First page again (also when a page is still loading, which is dropped).
    void egoAutoRefresh();
    void getData() override;
    void updateDateContainer();
    void onReceiceHisAdd(const Notification &notification);
    void onVehicleChoiced(const Notification &notification) override;
    // The month picker, and what picking `month` does.
    void showMonthPicker();
    void monthPicked(const QDate &month);
    void addHistory();
    void deleteRecord(const VehicleHistory &history);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                     const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    VehicleHistory recordAt(const IndexPath &indexPath) const;

    QDate m_currentSearchDate;
    QMap<QString, QList<VehicleHistory>> m_hisDataByDay;
    bool m_isNeedRefresh = true;
    QPointer<::Label> m_yearLabel;
    QPointer<::Label> m_monthLabel;
    QPointer<::Label> m_totalLabel;
    QPointer<QWidget> m_dateBlock;
};
