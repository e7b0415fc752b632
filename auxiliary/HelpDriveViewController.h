#pragma once

#include "AuxiliaryReplies.h"
#include "BaseViewController.h"
#include "PagedListScreen.h"
#include "PlatformTypes.h"

#include <QPointer>

class KZFooterView;
struct GeoPosition;

// "车辆代驾": designated-driving companies of the login city near the phone, ten a page. The first
// non-zero position loads the first page; a phone button dials ("tel://" for one number, the
// picker and "telprompt://" for several).
class HelpDriveViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit HelpDriveViewController(QObject *parent = nullptr);

    const QList<DriverDepList> &mData() const { return m_data; }
    KZFooterView *footerView() const { return m_footer; }
    int curPageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }
    bool getLocation() const { return m_getLocation; }
    GeoCoordinate myLocation() const { return m_myLocation; }

    void viewDidLoad() override;
    void getData() override;
    // Dials the row's company; with several numbers, the picker it opened (else nullptr).
    class ActionSheetStringPicker *callStore(int row, QWidget *anchor = nullptr);
    void goHome() {}
    void onCityChanged(const QVariant &city) { Q_UNUSED(city) }
    void locationUpdated(const GeoPosition &position);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // The note's row part: 20 up to 20 pt of text, else the text height + 4 (bold 13, 170 wide).
    static int noteHeight(const QString &note);

private:
    TableViewCell *buildCell(TableViewCell *cell, int row);
    void placeTimelineTail();

    QList<DriverDepList> m_data;
    HelpDriverList m_helpDriverList;
    GeoCoordinate m_myLocation{0, 0};
    bool m_getLocation = false;
    QString m_telFromArrayStr;
    QPointer<QWidget> m_timelineTail;
};
