/*
 * Declares a screen that keeps two paged lists side by side, earlier requests and search results,
 * each with its own table, item list and pair of page counters. The object itself is data source
 * and delegate of the tables and also receives the pull-to-refresh, button group and text field
 * events. Server answers come in through the two connection callbacks, and the private page
 * methods take a reply each. The widgets are held weakly, so their accessors can return null.
 */
#pragma once

#include "BaseViewController.h"
#include "EGORefreshTableHeaderView.h"
#include "KZButtonGroup.h"
#include "MapGeometry.h"
#include "PublicVehicleReplies.h"
#include "TableView.h"
#include "TextField.h"

#include <QPointer>

#include "Button.h"
#include "KZFooterView.h"

// "来接我": asks another user to pick the user up at the current (or a chosen) place. The place's
// address is looked up; people are found by user name or plate; a row's "来接我" sends the request
// with the place in WGS-84. Earlier requests are listed ten a page (pull to refresh) and can be
// cleared; the first search answer replaces that list by the search results for good.
class PickMeUpViewController : public BaseViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public EGORefreshTableHeaderDelegate,
                               public KZButtonGroupDelegate,
                               public TextFieldDelegate
{
    Q_OBJECT
public:
    // The values form two separate ranges, 0x10000 to 0x10001 and 0x20000 to 0x20003. Keep new
    // values distinct from both, so that a bare tag still identifies one entry.
    enum Tag {
        PickMeUpTag = 0x20000,
        HistoryTag = 0x20001,
        CleanTag = 0x20002,
        SearchTag = 0x20003,
        LocationButtonTag = 0x10000,
        AddressButtonTag = 0x10001,
    };
    static constexpr int kPageSize = 10;
    static QString noAddressText() { return QStringLiteral("无法获得地址信息"); }

    explicit PickMeUpViewController(QObject *parent = nullptr);
    ~PickMeUpViewController() override;

    // The meeting point in the map's coordinates (GCJ-02), set by the opener before loading.
    MapCoordinate myCoordinate() const { return m_myCoordinate; }
    // Only stores the place. No address lookup and no redraw start here, so a later change does
    // not show by itself.
    void setMyCoordinate(const MapCoordinate &coordinate) { m_myCoordinate = coordinate; }
    QString address() const { return m_address; }
    int searchItemIndex() const { return m_searchItemIndex; }
    // This and the other widget accessors hand out the raw pointer from a QPointer. It is null
    // until the widget has been assigned and null again once the widget is destroyed, so check it
    // before use.
    TextField *searchField() const { return m_searchField; }
    Button *searchButton() const { return m_searchButton; }
    Button *addressButton() const { return m_addressButton; }
    Button *locationButton() const { return m_locationButton; }
    Button *clearButton() const { return m_clearButton; }
    KZButtonGroup *buttonGroup() const { return m_group; }
    TableView *histableView() const { return m_histable; }
    TableView *searchableView() const { return m_searchable; }
    KZFooterView *footer1() const { return m_footer1; }
    KZFooterView *footer2() const { return m_footer2; }
    EGORefreshTableHeaderView *header() const { return m_header; }
    // Returns a reference to the live list, not a copy. Take a copy if the items must survive a
    // change of the list.
    const QList<Item> &mData() const { return m_data; }
    const QList<Item> &searchData() const { return m_searchData; }
    int curPageNo() const { return m_curPageNo; }
    int pages() const { return m_pages; }
    bool isLoading() const { return m_isLoading; }

    void viewDidLoad() override;

    void GeocoderLocation(const MapCoordinate &coordinate);
    void btnAction(Button *sender);
    void pressSearchButton();
    void searchList();
    void getPickMeHistrotyList();
    void clearHistrotyList();
    void pickMe(Button *sender);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // Two tables exist in this class, so the tableView argument tells which list is being asked
    // for.
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    // An empty optional is a valid answer and means that there is no time to give.
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;
    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    void setAddress(const QString &address);
    void historyPage(const QJsonObject &reply);
    void searchPage(const QJsonObject &reply);
    void removeClearButton();
    bool historyVisible() const;
    void finishHeader();

    // Held in GCJ-02 while the request carries WGS-84. Convert a copy for sending, because a
    // converted value stored here would shift the place on the map.
    MapCoordinate m_myCoordinate;
    QString m_address;
    int m_searchItemIndex = 0;
    // A QPointer does not own its widget and turns null when the widget is deleted, for example
    // together with its parent view.
    QPointer<TextField> m_searchField;
    QPointer<Button> m_searchButton;
    QPointer<Button> m_addressButton;
    QPointer<Button> m_locationButton;
    QPointer<Button> m_clearButton;
    QPointer<KZButtonGroup> m_group;
    QPointer<TableView> m_histable;
    QPointer<TableView> m_searchable;
    QPointer<KZFooterView> m_footer1;
    QPointer<KZFooterView> m_footer2;
    QPointer<EGORefreshTableHeaderView> m_header;
    QList<Item> m_data;
    QList<Item> m_searchData;
    // History counters. Both start at 0, the state before a page has been received.
    int m_curPageNo = 0;
    int m_pages = 0;
    // The search results count their pages apart from the history, so paging in one list leaves
    // the position in the other alone.
    int m_searchCurPageNo = 0;
    int m_searchpages = 0;
    bool m_isLoading = false;
    bool m_clearRemoved = false;
    int m_placeChoices = 0; // places picked on the map so far
};
