#pragma once

#include "BaseViewController.h"
#include "CityReplies.h"
#include "PagedListScreen.h"

#include <QMetaType>
#include <QPointer>
#include <QStringList>

class KZFooterView;

Q_DECLARE_METATYPE(CityListData)

// Groups city names by the pinyin initial of their first character under the 22 index letters
// "ABCDEFGHJKLMNPQRSTWXYZ"; "重" and "长" count as C; other initials are dropped.
class sortArray
{
public:
    static QString indexLetters() { return QStringLiteral("ABCDEFGHJKLMNPQRSTWXYZ"); }
    static QList<QStringList> sortArrayOf(const QStringList &names);
};

// "切换城市": every city of the server's city tree under an A–Z index; a tapped city is broadcast
// (switch_city with its CityListData) and the screen goes back.
class CitySelectViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    explicit CitySelectViewController(QObject *parent = nullptr);

    const QStringList &netData() const { return m_netData; }
    const QList<QStringList> &cityData() const { return m_cityData; }
    KZFooterView *footerView() const { return m_footer; }
    int curPageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }

    void viewDidLoad() override;
    void getData() override;
    // The city of that name in the last tree (the last one found), if any.
    std::optional<CityListData> cityNamed(const QString &name) const;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    QStringList sectionIndexTitlesForTableView(TableView *tableView) override;
    int tableViewSectionForSectionIndexTitleAtIndex(TableView *tableView, const QString &title, int index) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:

    CityTree m_cityDataTree;
    QStringList m_netData;
    QList<QStringList> m_cityData;
};
