/*
 * Declares a screen object that serves as its own button group delegate, text field delegate,
 * table data source and delegate, and receiver of connection results, so those callbacks share the
 * private fields below. These hold the chosen search item, the text, the picked province and city,
 * the page counters and the vehicles loaded. Widgets and the running request are held by
 * non-owning pointers, while the search state itself is owned by value. BaseViewController has to
 * stay first in the base list, because moc requires the QObject base to come before the plain
 * interfaces.
 */
#pragma once

#include "BaseViewController.h"
#include "KZButtonGroup.h"
#include "TableView.h"
#include "TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class KZFooterView;

// "车辆搜索": public vehicles by plate number, vehicle alias or province and city, ten a page; on
// opening the vehicles of the user's own city. A new search cancels the one still running.
class VehicleSearchController : public BaseViewController,
                                public KZButtonGroupDelegate,
                                public TextFieldDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kMaxKeyLength = 31;
    explicit VehicleSearchController(QObject *parent = nullptr);

    // The widget getters down to footer() read a QPointer: they give null until the widget is set
    // and again once it has been destroyed, so a caller checks the result first.
    TextField *searchTextField() const { return m_searchTextField; }
    Button *provinceButton() const { return m_provinceButton; }
    Button *cityButton() const { return m_cityButton; }
    Button *searchButton() const { return m_searchButton; }
    KZButtonGroup *buttonGroup() const { return m_group; }
    TableView *vehicleTableView() const { return m_vehicleTableView; }
    KZFooterView *footer() const { return m_footer; }
    // The reference follows the live list, so a row index or element taken from it can go stale
    // when the list changes; copy the list to keep a result.
    const QList<QJsonObject> &vehicleArray() const { return m_vehicleArray; }
    int searchItemIndex() const { return m_searchItemIndex; }
    int searchType() const { return m_searchType; }
    QString searchString() const { return m_searchString; }
    int pageNo() const { return m_pageNo; }
    int pages() const { return m_pages; }
    bool isLoading() const { return m_isLoading; }

    // The picker's choice; cityId is the empty text while only a province is chosen.
    QString provId() const { return m_provId; }
    QString provName() const { return m_provName; }
    QString cityId() const { return m_cityId; }
    QString cityName() const { return m_cityName; }
    // Only the province pair is written. A city chosen earlier stays, so a caller that changes
    // province also calls setCity, with empty texts for no city. Neither setter touches a button
    // or starts a search.
    void setProvince(const QString &id, const QString &name) { m_provId = id; m_provName = name; }
    void setCity(const QString &id, const QString &name) { m_cityId = id; m_cityName = name; }
    void refreshCity();

    void viewDidLoad() override;
    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;
    void provinceButtonAction();
    void cityButtonAction();
    void pressSearchButton();
    QString getKeyStringByPickerIndex(int index) const;
    void getSearchResult();
    // Loads the next page when the table is dragged past its end.
    void loadMore();

    bool textFieldShouldReturn(TextField *textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

    // "状态:%@" with "运动" (2), "静止" (1), "离线" (0), else "解绑".
    static QString stateText(const QJsonValue &onlineStatus);
    // The opening search's city: the first "市" dropped when it is the last character.
    static QString openingCity(const QString &city);

private:
    QPointer<TextField> m_searchTextField;
    QPointer<Button> m_provinceButton;
    QPointer<Button> m_cityButton;
    QPointer<Button> m_searchButton;
    QPointer<KZButtonGroup> m_group;
    QPointer<TableView> m_vehicleTableView;
    QPointer<KZFooterView> m_footer;
    // Watches the request without keeping it alive; lock() gives null once its owner has let it
    // go, so test the result before using it.
    std::weak_ptr<KZHttpConnection> m_searchConnection;
    // The position carries the meaning: 0 is the plate number, 1 the alias, 2 the city. Reordering
    // the texts changes what a stored index stands for.
    const QStringList m_selectItems{QStringLiteral("车牌号"), QStringLiteral("车辆别名"), QStringLiteral("城市")};
    int m_searchItemIndex = 0;
    int m_searchType = 0;
    QString m_searchString;
    QString m_searchItemString;
    QList<QJsonObject> m_vehicleArray;
    int m_pageNo = 0;
    int m_pages = 0;
    bool m_isLoading = false;
    QString m_provId;
    QString m_provName;
    QString m_cityId;
    QString m_cityName;
};
