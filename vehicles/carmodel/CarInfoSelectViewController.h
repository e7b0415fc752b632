/*
 * Lets the user narrow a car down from brand to model to style, acting as data source and delegate
 * for the panel stack and for the three tables in it. The table callbacks take the table as
 * argument and find its level through indexOfTableView(), so one set of methods serves all three
 * lists. Choices and lists are kept per level, and a new choice clears the levels below it. Views
 * exist only from viewDidLoad() on; before that the view accessors return null.
 */
#pragma once

#include "BaseViewController.h"
#include "GridItemView.h"
#include "KZStackView.h"
#include "TableView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

// The car-model picker: brand, model and style on three sliding panels (offsets 0, 64 and 170),
// the hot brands as a paged grid above the brand list and a letter index beside it. Push it, set
// finishHandler(), and read the three chosen items when the handler runs; the picker then pops
// itself. Leaving by the back button calls nothing.
class CarInfoSelectViewController : public BaseViewController,
                                    public KZStackViewDataSource,
                                    public KZStackViewDelegate,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public GridItemViewDelegate
{
    Q_OBJECT
public:
    // Request tags, not panel levels: level 1 sends ModelTag (3) and level 2 sends StyleTag (1).
    enum Tag { BrandTag = 0, StyleTag = 1, HotBrandTag = 2, ModelTag = 3 };
    static constexpr qreal kHotBrandRowHeight = 136;
    static constexpr qreal kRowHeight = 64;
    static constexpr qreal kHeaderHeight = 30;

    explicit CarInfoSelectViewController(QObject *parent = nullptr);
    ~CarInfoSelectViewController() override;

    std::function<void()> finishHandler() const { return m_finishHandler; }
    // Runs before the screen is popped. Without a handler the screen is still popped.
    void setFinishHandler(std::function<void()> handler) { m_finishHandler = std::move(handler); }
    const std::optional<GridItem> &currentSelectedBrandItem() const { return m_brand; }
    const std::optional<GridItem> &currentSelectedModelItem() const { return m_model; }
    // Still empty when the handler runs for a model that has no styles, so test it before use.
    const std::optional<GridItem> &currentSelectedDisplacementItem() const { return m_style; }

    KZStackView *stackView() const { return m_stackView; }
    TableView *tableview1() const { return m_tableview1; }
    TableView *tableview2() const { return m_tableview2; }
    TableView *tableview3() const { return m_tableview3; }
    // In display order. The first entry is "★" when there are hot brands.
    const QStringList &brandSectionNames() const { return m_brandSectionNames; }
    const QHash<QString, QList<GridItem>> &brandDic() const { return m_brandDic; }
    const QList<GridItem> &recommendBrandArray() const { return m_recommendBrandArray; }
    const std::optional<QList<GridItem>> &modelArray() const { return m_modelArray; }
    const std::optional<QList<GridItem>> &displacementArray() const { return m_displacementArray; }

    // Section name of a brand: "#", "A".."Z" ("长" files under "C").
    static QString getFirstLetter(const QString &name);
    // Sections of `brands` in reply order (brandDic and brandSectionNames), then sorted.
    void createBrandData(const QList<GridItem> &brands);
    // Requests the rows of a level: 0 brands, 1 models of the chosen brand, 2 styles of the chosen
    // model. Other values do nothing.
    void getDataWith(int level);
    void finishPiker();
    // Level 0 to 2, or -1 for null or a table that is not one of the three.
    int indexOfTableView(TableView *tableView) const;

    void viewDidLoad() override;

    // KZStackViewDataSource / KZStackViewDelegate
    int numberOfStackView(KZStackView *stackView) override;
    qreal stackViewViewOffSetAtIndex(KZStackView *stackView, int index) override;
    QWidget *stackViewCustomViewAtIndexWithContainerView(KZStackView *stackView, int index, QWidget *container) override;
    void stackViewLoadDataAtIndex(KZStackView *stackView, int index) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QStringList sectionIndexTitlesForTableView(TableView *tableView) override;
    int tableViewSectionForSectionIndexTitleAtIndex(TableView *tableView, const QString &title, int index) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // GridItemViewDelegate: a hot brand tapped in the grid.
    void GridItemViewClick(GridItemView *view) override;

    // The screen reads its own replies.
    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    TableView *makeTable(int level);
    // Null for a level outside 0 to 2 and for a table not made yet or already deleted.
    TableView *table(int level);
    void send(const QJsonObject &envelope, int tag, bool progress);
    void handleReply(int tag, const QJsonObject &reply);
    void chooseBrand(const GridItem &brand);
    void reloadBrandList();
    // Reloads a level's table from the event loop, after the current call has returned.
    void queueReload(int level);
    bool panelShown(int level) const;

    std::function<void()> m_finishHandler;
    std::optional<GridItem> m_brand;
    std::optional<GridItem> m_model;
    std::optional<GridItem> m_style;
    KZStackView *m_stackView = nullptr;
    // Owned by the stack's containers, which delete them on a rebuild; the guarded pointers then
    // turn null.
    QPointer<TableView> m_tableview1;
    QPointer<TableView> m_tableview2;
    QPointer<TableView> m_tableview3;
    // Holds the order of the sections, which the hash cannot; each name here is a key of
    // m_brandDic, and both must change together.
    QStringList m_brandSectionNames;
    QHash<QString, QList<GridItem>> m_brandDic;
    QList<GridItem> m_recommendBrandArray;
    // Unset after a new brand is chosen, until the models arrive. An unset list shows no rows,
    // like an empty one.
    std::optional<QList<GridItem>> m_modelArray;
    std::optional<QList<GridItem>> m_displacementArray;
};
