#pragma once

#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

class TableView;
class QPushButton;

// Rows and sections of a TableView. The two row operations are required, the rest optional.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *tableView) { Q_UNUSED(tableView) return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for a row, typically from dequeueReusableCellWithIdentifier() or newly made; the
    // table takes it over.
    virtual TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual QString tableViewTitleForHeaderInSection(TableView *tableView, int section)
    {
        Q_UNUSED(tableView) Q_UNUSED(section) return {};
    }
    virtual QString tableViewTitleForFooterInSection(TableView *tableView, int section)
    {
        Q_UNUSED(tableView) Q_UNUSED(section) return {};
    }
    // Rows that answer true can be swiped to delete (and show the delete mark while editing).
    virtual bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(indexPath) return false;
    }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                             const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(style) Q_UNUSED(indexPath)
    }
    // Titles of the section index beside the list; none by default.
    virtual QStringList sectionIndexTitlesForTableView(TableView *tableView) { Q_UNUSED(tableView) return {}; }
    virtual int tableViewSectionForSectionIndexTitleAtIndex(TableView *tableView, const QString &title, int index)
    {
        Q_UNUSED(tableView) Q_UNUSED(title) return index;
    }
};

// Row geometry and events of a TableView, all optional. It is also the table's scroll delegate.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    // Heights answer TableView::automaticDimension to use the table's own setting.
    virtual qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual qreal tableViewHeightForHeaderInSection(TableView *tableView, int section);
    virtual qreal tableViewHeightForFooterInSection(TableView *tableView, int section);
    // Header and footer views are taken over by the table.
    virtual QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section)
    {
        Q_UNUSED(tableView) Q_UNUSED(section) return nullptr;
    }
    virtual QWidget *tableViewViewForFooterInSection(TableView *tableView, int section)
    {
        Q_UNUSED(tableView) Q_UNUSED(section) return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView *tableView, TableViewCell *cell,
                                                          const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(cell) Q_UNUSED(indexPath)
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(indexPath)
    }
    // A user tap on another row took the selection away from this one.
    virtual void tableViewDidDeselectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(indexPath)
    }
    virtual TableViewCell::EditingStyle tableViewEditingStyleForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
    {
        Q_UNUSED(tableView) Q_UNUSED(indexPath) return TableViewCell::EditingStyle::Delete;
    }
    virtual QString tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath);
};

// A vertical list of sections of rows on a ScrollView. Row, header and footer heights are asked
// for every row on each reload; cells are asked for only while their row is in view, and cells that
// leave the view wait in a pool per reuse identifier (cells without one are deleted). A tap
// selects a row (deselecting the former one, both reported to the delegate); programmatic
// selection reports nothing. A sideways swipe to the left on an editable row shows its delete
// button, which commits the deletion through the data source. Section headers scroll with the rows.
//
// Row and section updates change only the rows they name: the other rows keep their cells (and the
// selection follows its row). With a row animation they take rowAnimationMsec on the Clock: rows
// that stay move to their new places, and rows that come and go fade or slide as asked; a reloaded
// row's new cell fades in over the old one. Deletions and reloads name rows as they were, insertions
// as they will be; between beginUpdates() and endUpdates() they form one update. Counts from the data
// source that do not add up reload the whole table. A new update, reload or resize first ends a
// running row animation.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    // Fade, and Automatic, which is Fade; Right and Left slide rows in from and out to that side.
    enum class RowAnimation { None, Fade, Right, Left, Automatic };
    static constexpr int rowAnimationMsec = 300;
    static constexpr qreal automaticDimension = -1;

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    explicit TableView(QWidget *parent) : TableView(Style::Plain, parent) {}
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TableViewDelegate *delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(qreal height) { m_headerHeight = height; }
    qreal sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(qreal height) { m_footerHeight = height; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    qreal separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(qreal left);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor sectionIndexColor() const { return m_indexColor; }
    void setSectionIndexColor(const QColor &color);
    // Font of the index titles; 11-pixel bold by default.
    QFont sectionIndexFont() const { return m_indexFont; }
    void setSectionIndexFont(const QFont &font);
    // Space between index titles (each title a line of the index font plus the spacing, together at
    // most the table's height); -1 (the default) sets the titles 16 points apart.
    qreal sectionIndexSpacing() const { return m_indexSpacing; }
    void setSectionIndexSpacing(qreal spacing);
    // Where the index shows title `index`, in the table's coordinates (empty when there is none).
    QRectF sectionIndexTitleRect(int index) const;
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // Owned; above the first section and below the last. Their height is their current height.
    QWidget *tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget *view);
    // Owned; fills the table behind the content.
    QWidget *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget *view);

    void reloadData();
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation = RowAnimation::None);
    void reloadSections(const QList<int> &sections, RowAnimation animation = RowAnimation::None);
    void insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation = RowAnimation::None);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation = RowAnimation::None);
    void insertSections(const QList<int> &sections, RowAnimation animation = RowAnimation::None);
    void deleteSections(const QList<int> &sections, RowAnimation animation = RowAnimation::None);
    void beginUpdates();
    void endUpdates();
    bool isAnimatingRows() const;

    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    int reusableCellCount(const QString &identifier) const { return int(m_pool.value(identifier).size()); }

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    QRectF rectForSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    // Content coordinates; an invalid path when no row is there.
    IndexPath indexPathForRowAtPoint(const QPointF &contentPoint) const;
    IndexPath indexPathForCell(TableViewCell *cell) const;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<TableViewCell *> visibleCells() const;
    QWidget *headerViewForSection(int section) const;
    QWidget *footerViewForSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated = false);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);
    // What a user's tap on the row does (also used by tests).
    void tapRowAtIndexPath(const IndexPath &indexPath);

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    // The delete button of a swiped (or, while editing, tapped) row.
    void showDeleteConfirmationForRowAtIndexPath(const IndexPath &indexPath);
    void hideDeleteConfirmation();
    std::optional<IndexPath> deleteConfirmationIndexPath() const { return m_deleteRow; }
    QPushButton *deleteConfirmationButton() const { return m_deleteButton; }

    // The section index strip (present while the data source gives titles).
    QWidget *sectionIndexView() const { return m_indexView; }
    QStringList sectionIndexTitles() const { return m_indexTitles; }
    // What touching title `index` of the strip does.
    void selectSectionIndex(int index);

protected:
    void contentOffsetChanged() override;
    void handleTap(const QPointF &position) override;
    bool handleSidewaysSwipe(const QPointF &pressPosition, qreal dx) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Section
    {
        qreal headerY = 0;
        qreal headerHeight = 0;
        std::vector<qreal> rowY;
        std::vector<qreal> rowHeight;
        qreal footerY = 0;
        qreal footerHeight = 0;
        QPointer<QWidget> header;
        QPointer<QWidget> footer;
    };

    // Rows and sections an update names, with their animations; see the class comment for which
    // name old and which new positions.
    struct Update
    {
        QHash<int, RowAnimation> deletedSections;
        QHash<int, RowAnimation> reloadedSections;
        QHash<int, RowAnimation> insertedSections;
        QHash<IndexPath, RowAnimation> deletedRows;
        QHash<IndexPath, RowAnimation> reloadedRows;
        QHash<IndexPath, RowAnimation> insertedRows;
    };
    // A cell moving, coming or going in a row animation.
    struct RowMotion
    {
        QPointer<TableViewCell> cell;
        IndexPath indexPath; // the row it shows; invalid for a cell that goes
        QRectF from;
        QRectF to;
        RowAnimation animation = RowAnimation::None; // None: it only moves
        bool entering = false;
    };

    template <class Key>
    void queueUpdate(QHash<Key, RowAnimation> Update::*named, const QList<Key> &keys, RowAnimation animation);
    void applyUpdate(const Update &update);
    void finishRowAnimation();
    void stepRowAnimation(qreal progress);
    void reloadInternal(bool clearSelection);
    void computeLayout();
    void layoutCells();
    void enqueue(TableViewCell *cell);
    void applySeparator(TableViewCell *cell) const;
    void clearSectionViews();
    QWidget *makeTitleView(const QString &title, bool header) const;
    void updateIndexView();
    void commitDelete();
    bool rowExists(const IndexPath &indexPath) const;
    bool isShownCell(TableViewCell *cell) const;

    Style m_style;
    DelegatePointer<TableViewDataSource> m_dataSource;
    DelegatePointer<TableViewDelegate> m_delegate;
    qreal m_rowHeight = 44;
    qreal m_headerHeight = 22;
    qreal m_footerHeight = 22;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(0xc8, 0xc7, 0xcc);
    qreal m_separatorInset = 15;
    QColor m_background;
    QColor m_indexColor = QColor(0x00, 0x7a, 0xff);
    QFont m_indexFont;
    qreal m_indexSpacing = -1;
    bool m_allowsSelection = true;
    bool m_editing = false;
    std::vector<Section> m_sections;
    QHash<IndexPath, TableViewCell *> m_visible;
    QHash<QString, QList<TableViewCell *>> m_pool;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    QPointer<QWidget> m_backgroundView;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_deleteRow;
    QPushButton *m_deleteButton = nullptr;
    QWidget *m_indexView = nullptr;
    QStringList m_indexTitles;
    int m_updateDepth = 0;
    bool m_updatePending = false;
    Update m_pendingUpdate;
    bool m_hasPendingUpdate = false;
    bool m_holdCells = false; // layoutCells() waits while an update rebuilds the layout
    ClockAnimation *m_rowAnimation = nullptr; // made on first use
    QList<RowMotion> m_rowMotions;
    bool m_inLayout = false;
    bool m_reloadAgain = false;
    bool m_loaded = false;
};
