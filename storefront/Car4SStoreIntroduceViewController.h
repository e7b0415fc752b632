#pragma once

#include "BaseViewController.h"
#include "DealerContentReplies.h"
#include "DealerStaffReplies.h"
#include "PositionLookup.h"
#include "RichTextLabel.h"
#include "TableView.h"

#include <QPointer>
#include <optional>

#include "KZImageView.h"
#include "Label.h"

// One adviser row: portrait, "姓名: …", "岗位: …" (the department) and a dialable telephone.
class Car4SAdviserCell : public TableViewCell, public RichTextLabelDelegate
{
    Q_OBJECT
public:
    explicit Car4SAdviserCell(const QString &reuseIdentifier = QStringLiteral("4sCell"), QWidget *parent = nullptr);

    Label *adviserName() const { return m_adviserName; }
    Label *adviserPost() const { return m_adviserPost; }
    RichTextLabel *adviserPhone() const { return m_adviserPhone; }
    KZImageView *imgView() const { return m_imgView; }

    void createVehicleDetail();
    // Department `section`, adviser `row` of the reply; no reply leaves the row as it is.
    void set4sAdviserData(const std::optional<QueryStaffList> &staff, const IndexPath &indexPath);
    bool richTextLabelShouldFollowLink(RichTextLabel *label, const RichTextLink &link) override;

private:
    QPointer<Label> m_adviserName;
    QPointer<Label> m_adviserPost;
    QPointer<RichTextLabel> m_adviserPhone;
    QPointer<KZImageView> m_imgView;
    QPointer<QWidget> m_view;
};

// "4S店介绍": the current vehicle's 4S store (distance from the phone, picture, contact, three
// dialable telephones, description) and its advisers by department; "  地图  " shows the store on
// the rescue map. The advisers are asked for at once, the store at the first usable fix and on
// every location failure.
class Car4SStoreIntroduceViewController : public BaseViewController,
                                          public TableViewDataSource,
                                          public TableViewDelegate,
                                          public RichTextLabelDelegate
{
    Q_OBJECT
public:
    static constexpr int storeTag = 4096;
    static constexpr int adviserTag = 4097;

    explicit Car4SStoreIntroduceViewController(QObject *parent = nullptr);

    // The description label's height for `note` at `width`: the 13-point text wrapped at any
    // character, plus 4 and cut to whole points when over 20, else 20.
    static int descriptionHeight(const QString &note, int width);
    // What a tapped telephone link dials: its text without "电话：".
    static QString numberOfLink(const RichTextLink &link);
    // The contact line: "联系人：…", or "联系人:" when the reply has no contactPerson.
    QString contactText() const;

    TableView *tableView() const { return m_tableView; }
    TableView *adviserListTableView() const { return m_adviserListTableView; }
    const std::optional<DepartmentDetail> &departmentDetail() const { return m_departmentDetail; }
    const std::optional<QueryStaffList> &queryStaffList() const { return m_queryStaffList; }
    bool getLocation() const { return m_getLocation; }

    void viewDidLoad() override;
    void create4StableView();
    void create4SAdviserListView(const QRect &frame);
    void createNavigationVIew();
    void mapView();
    void getData();
    void getMemBerData();
    void locationUpdated(const GeoPosition &position);
    void locationFailed();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool richTextLabelShouldFollowLink(RichTextLabel *label, const RichTextLink &link) override;

private:
    TableViewCell *storeCard(TableView *tableView);

    QPointer<TableView> m_tableView;
    QPointer<TableView> m_adviserListTableView;
    std::optional<DepartmentDetail> m_departmentDetail;
    QJsonObject m_departmentReply;
    std::optional<QueryStaffList> m_queryStaffList;
    GeoPosition m_myLocation;
    bool m_getLocation = false;
    PositionLookup *m_lookup = nullptr;
};

// A telephone label of the store pages: #C4C4C4 13-point text wrapped at any character, numbers
// as underlined #1BA7FF links; `number` is shown as it stands.
RichTextLabel *makeStorePhoneLabel(const QString &number, RichTextLabelDelegate *delegate, QWidget *parent);
