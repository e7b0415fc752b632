/*
 * Lays out sections of rows in a scroll view and keeps cells for the rows in sight.
 * computeLayout() asks the data source and delegate for counts, titles, views and heights and
 * stores positions in m_sections; layoutCells() compares these with the visible rectangle, moves
 * cells between m_visible and the reuse pool m_pool, and fetches missing ones. Row and section
 * changes gather in m_pendingUpdate until applyUpdate() matches the old layout with the new one
 * and animates the difference, or falls back to reloadInternal(). m_inLayout marks calls out to
 * the data source, during which reloads are put off.
 */
#include "TableView.h"
#include "OwnedWidget.h"

#include "FenwoldAnimation.h"

#include "Label.h"

#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <functional>

// Any negative height means that the table's own default applies; computeLayout() makes the
// substitution.
qreal TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(tableView) Q_UNUSED(indexPath)
    return TableView::automaticDimension;
}

qreal TableViewDelegate::tableViewHeightForHeaderInSection(TableView *tableView, int section)
{
    Q_UNUSED(tableView) Q_UNUSED(section)
    return TableView::automaticDimension;
}

qreal TableViewDelegate::tableViewHeightForFooterInSection(TableView *tableView, int section)
{
    Q_UNUSED(tableView) Q_UNUSED(section)
    return TableView::automaticDimension;
}

QString TableViewDelegate::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView *tableView,
                                                                                     const IndexPath &indexPath)
{
    Q_UNUSED(tableView) Q_UNUSED(indexPath)
    return QStringLiteral("删除");
}

namespace {
constexpr int indexStripWidth = 16;
constexpr int deleteButtonWidth = 74;

// The strip of section index titles at the table's right edge.
class SectionIndexView : public QWidget
{
public:
    SectionIndexView(QWidget *parent, std::function<void(int)> onTouch)
        : QWidget(parent), m_onTouch(std::move(onTouch))
    {
    }
    void setTitles(const QStringList &titles)
    {
        m_titles = titles;
        update();
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    void setTitleFont(const QFont &font)
    {
        m_font = font;
        update();
    }
    void setSpacing(qreal spacing)
    {
        m_spacing = spacing;
        update();
    }
    // The titles form a block centred in the strip, and positions outside it go to the nearest
    // end. In a strip 480 high, 10 titles 16 apart start at 160, so y = 200 gives (200 - 160) / 16
    // = 2.5, title 2, while y = 10 gives 0 and y = 470 gives 9.
    int indexAt(qreal y) const
    {
        if (m_titles.isEmpty())
            return -1;
        const qreal rowHeight = titleHeight();
        const qreal top = (height() - rowHeight * m_titles.size()) / 2;
        return qBound(0, int((y - top) / rowHeight), int(m_titles.size()) - 1);
    }

    QRectF titleRect(int index) const
    {
        if (index < 0 || index >= m_titles.size())
            return {};
        const qreal rowHeight = titleHeight();
        const qreal top = (height() - rowHeight * m_titles.size()) / 2;
        return QRectF(0, top + index * rowHeight, width(), rowHeight);
    }

protected:
    qreal titleHeight() const
    {
        if (m_titles.isEmpty())
            return 0;
        // The spacing asked for is cut down when the titles would not fit: 40 titles at 16 points
        // need 640, so in a strip 480 high they get 12 each.
        const qreal wanted = m_spacing < 0 ? 16 : QFontMetricsF(m_font).height() + m_spacing;
        return qMin<qreal>(wanted, qreal(height()) / m_titles.size());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_color);
        const qreal rowHeight = titleHeight();
        qreal y = (height() - rowHeight * m_titles.size()) / 2;
        for (const QString &t : std::as_const(m_titles)) {
            p.drawText(QRectF(0, y, width(), rowHeight), Qt::AlignCenter, t);
            y += rowHeight;
        }
    }
    void mousePressEvent(QMouseEvent *e) override { touch(e->position().y()); }
    void mouseMoveEvent(QMouseEvent *e) override { touch(e->position().y()); }

private:
    void touch(qreal y)
    {
        // A drag within one title reports it once; moving on to another reports that one.
        // Releasing the button resets m_last, so pressing the same title again scrolls to it
        // again.
        const int i = indexAt(y);
        if (i >= 0 && i != m_last && m_onTouch)
            m_onTouch(i);
        m_last = i;
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_last = -1; }

    QStringList m_titles;
    QColor m_color;
    QFont m_font;
    qreal m_spacing = -1; // between titles; -1: titles 16 points apart
    std::function<void(int)> m_onTouch;
    int m_last = -1;
};
} // namespace

TableView::TableView(Style style, QWidget *parent)
    : ScrollView(parent)
    , m_style(style)
{
    setAlwaysBounceVertical(true);
    m_background = style == Style::Grouped ? QColor(0xef, 0xef, 0xf4) : QColor(Qt::white);
    // In a grouped table these heights also apply to sections without a header or footer, which
    // leaves a gap between the groups.
    if (style == Style::Grouped)
        m_headerHeight = m_footerHeight = 10;
    m_deleteButton = new QPushButton(this);
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ff3b30; color: white; border: none; font-size: 15px; }"));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &TableView::commitDelete);
    auto *indexView = new SectionIndexView(this, [this](int i) { selectSectionIndex(i); });
    indexView->setColor(m_indexColor);
    m_indexFont.setPixelSize(11);
    m_indexFont.setBold(true);
    indexView->setTitleFont(m_indexFont);
    indexView->hide();
    m_indexView = indexView;
    resize(320, 480);
}

TableView::~TableView()
{
    // Both callbacks and the scroll delegate are detached, so that the rest of the teardown does
    // not call out through them.
    m_dataSource = nullptr;
    m_delegate = nullptr;
    setScrollDelegate(nullptr);
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    // Setting a data source loads nothing by itself: rows appear with reloadData() or with the
    // first resize after it.
    m_dataSource = dataSource;
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    // The same object also receives the scroll callbacks of the base class.
    setScrollDelegate(delegate);
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Separators are stored in the cells, so the cells on display are updated here; pooled ones
    // catch up when layoutCells() puts them to use.
    for (TableViewCell *c : std::as_const(m_visible))
        applySeparator(c);
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    for (TableViewCell *c : std::as_const(m_visible))
        applySeparator(c);
}

void TableView::setSeparatorInset(qreal left)
{
    m_separatorInset = left;
    for (TableViewCell *c : std::as_const(m_visible))
        applySeparator(c);
}

void TableView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TableView::setSectionIndexColor(const QColor &color)
{
    m_indexColor = color;
    static_cast<SectionIndexView *>(m_indexView)->setColor(color);
}

void TableView::setSectionIndexSpacing(qreal spacing)
{
    m_indexSpacing = spacing;
    static_cast<SectionIndexView *>(m_indexView)->setSpacing(spacing);
}

QRectF TableView::sectionIndexTitleRect(int index) const
{
    // The strip answers in its own coordinates; the result is moved into the table's.
    const QRectF r = static_cast<SectionIndexView *>(m_indexView)->titleRect(index);
    return r.isEmpty() ? QRectF() : r.translated(m_indexView->pos());
}

void TableView::setSectionIndexFont(const QFont &font)
{
    m_indexFont = font;
    static_cast<SectionIndexView *>(m_indexView)->setTitleFont(font);
}

void TableView::setTableHeaderView(QWidget *view)
{
    if (!replaceOwnedWidget(m_tableHeader, view))
        return;
    // The view keeps its own height and takes the table's width. computeLayout() then starts the
    // first section below it.
    if (view)
        addContentSubview(view, QRectF(0, 0, width(), view->height()));
    computeLayout();
    layoutCells();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (!replaceOwnedWidget(m_tableFooter, view))
        return;
    if (view)
        addContentSubview(view, QRectF(0, 0, width(), view->height()));
    computeLayout();
    layoutCells();
}

void TableView::setBackgroundView(QWidget *view)
{
    if (replaceOwnedWidget(m_backgroundView, view, this) && view) {
        view->setGeometry(rect());
        // Lowered beneath its siblings so that the rows cover it; resizeEvent() keeps it at the
        // size of the table.
        view->lower();
    }
}

void TableView::reloadData()
{
    reloadInternal(true);
}

// `named` picks the map of m_pendingUpdate that the keys go into; a key named twice keeps its last
// animation. Between beginUpdates() and endUpdates() the changes pile up, otherwise they are
// applied at once, so the data source must already show the new state when this is called outside
// such a pair.
template <class Key>
void TableView::queueUpdate(QHash<Key, RowAnimation> Update::*named, const QList<Key> &keys, RowAnimation animation)
{
    for (const Key &key : keys)
        (m_pendingUpdate.*named).insert(key, animation);
    m_hasPendingUpdate = true;
    if (m_updateDepth > 0)
        return;
    m_hasPendingUpdate = false;
    // The pending set is emptied before it is applied, so changes queued by code called from
    // applyUpdate() start a set of their own.
    applyUpdate(std::exchange(m_pendingUpdate, {}));
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    // Reloaded and deleted rows and sections are named by their place before the update, inserted
    // ones by their place after it.
    queueUpdate(&Update::reloadedRows, indexPaths, animation);
}

void TableView::reloadSections(const QList<int> &sections, RowAnimation animation)
{
    queueUpdate(&Update::reloadedSections, sections, animation);
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    // An example of the two numberings: from rows A, B, C, deleting row 0 and inserting row 2 in
    // one update gives B, C and the new row.
    queueUpdate(&Update::insertedRows, indexPaths, animation);
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    queueUpdate(&Update::deletedRows, indexPaths, animation);
}

void TableView::insertSections(const QList<int> &sections, RowAnimation animation)
{
    queueUpdate(&Update::insertedSections, sections, animation);
}

void TableView::deleteSections(const QList<int> &sections, RowAnimation animation)
{
    queueUpdate(&Update::deletedSections, sections, animation);
}

void TableView::beginUpdates()
{
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // Pairs may be nested and the outermost one applies the changes; a call without a matching
    // beginUpdates() is ignored.
    if (m_updateDepth <= 0 || --m_updateDepth > 0)
        return;
    const Update update = std::exchange(m_pendingUpdate, {});
    const bool hasUpdate = std::exchange(m_hasPendingUpdate, false);
    // A full reload asked for in between covers the row changes too, so these are dropped.
    if (std::exchange(m_updatePending, false))
        reloadInternal(true);
    else if (hasUpdate)
        applyUpdate(update);
}

bool TableView::isAnimatingRows() const
{
    return m_rowAnimation && m_rowAnimation->isRunning();
}

void TableView::applyUpdate(const Update &update)
{
    // Without an earlier layout there is nothing to compare with, and during a data-source call
    // the layout is in flux; reloadInternal() handles both, putting off the second case.
    if (!m_loaded || !m_dataSource.get() || m_inLayout) {
        reloadInternal(true);
        return;
    }
    // A running animation is brought to its end first, so that the cells stand in their final
    // places and the departing ones are back in the pool before new motions are worked out.
    finishRowAnimation();
    hideDeleteConfirmation();
    // computeLayout() overwrites m_sections, so the old positions are copied first. The shown
    // cells are taken out of m_visible because its keys are old index paths, which may name
    // different rows afterwards.
    const std::vector<Section> old = m_sections;
    const QHash<IndexPath, TableViewCell *> shown = std::exchange(m_visible, {});
    // computeLayout() sets the content size, and an offset change resulting from it would run
    // layoutCells(). With m_visible empty that would fetch a second set of cells, so it is held
    // back.
    m_holdCells = true;
    computeLayout();
    m_holdCells = false;

    const auto oldRect = [&](const IndexPath &ip) {
        const Section &s = old[ip.section];
        return QRectF(0, s.rowY[ip.row], width(), s.rowHeight[ip.row]);
    };
    // Lists the indices that are not named, in ascending order. Surviving old and new indices then
    // pair up by position: with old row 1 of 4 deleted and new row 0 of 4 inserted, the lists 0,
    // 2, 3 and 1, 2, 3 give the moves 0 to 1, 2 to 2 and 3 to 3.
    const auto kept = [](int count, const std::function<bool(int)> &named) {
        QList<int> out;
        for (int i = 0; i < count; ++i) {
            if (!named(i))
                out << i;
        }
        return out;
    };
    const auto rowsOf = [](const std::vector<Section> &sections, int s) { return int(sections[s].rowY.size()); };

    // Old rows that stay, with their new place; rows whose cells go (old) and come (new).
    QHash<IndexPath, IndexPath> staying;
    // From the old place of a reloaded row to its new one; these rows also appear in `going` and
    // `coming`, as their cell is exchanged.
    QHash<IndexPath, IndexPath> reloadedTo;
    // The reverse of `staying`, for rows that were out of sight and come into view.
    QHash<IndexPath, IndexPath> cameFrom;
    QHash<IndexPath, RowAnimation> going;
    QHash<IndexPath, RowAnimation> coming;
    const QList<int> oldSections = kept(int(old.size()), [&](int s) { return update.deletedSections.contains(s); });
    const QList<int> newSections =
        kept(int(m_sections.size()), [&](int s) { return update.insertedSections.contains(s); });
    bool consistent = oldSections.size() == newSections.size();
    for (int s = 0; s < int(old.size()); ++s) {
        if (update.deletedSections.contains(s)) {
            for (int r = 0; r < rowsOf(old, s); ++r)
                going.insert(IndexPath(s, r), update.deletedSections.value(s));
        }
    }
    for (int s = 0; s < int(m_sections.size()); ++s) {
        if (update.insertedSections.contains(s)) {
            for (int r = 0; r < rowsOf(m_sections, s); ++r)
                coming.insert(IndexPath(s, r), update.insertedSections.value(s));
        }
    }
    for (int i = 0; consistent && i < oldSections.size(); ++i) {
        const int os = oldSections.at(i);
        const int ns = newSections.at(i);
        // A reloaded section exchanges all its rows, so its row counts need not match and no row
        // in it counts as staying.
        if (update.reloadedSections.contains(os)) {
            const RowAnimation a = update.reloadedSections.value(os);
            for (int r = 0; r < rowsOf(old, os); ++r)
                going.insert(IndexPath(os, r), a);
            for (int r = 0; r < rowsOf(m_sections, ns); ++r)
                coming.insert(IndexPath(ns, r), a);
            continue;
        }
        const QList<int> oldRows =
            kept(rowsOf(old, os), [&](int r) { return update.deletedRows.contains(IndexPath(os, r)); });
        const QList<int> newRows =
            kept(rowsOf(m_sections, ns), [&](int r) { return update.insertedRows.contains(IndexPath(ns, r)); });
        // What remains after deletions must equal what was there before insertions: 5 old rows
        // with 1 deleted and 2 inserted require 6 new ones, leaving 4 on both sides.
        if (oldRows.size() != newRows.size()) {
            consistent = false;
            break;
        }
        for (int r = 0; r < rowsOf(old, os); ++r) {
            if (update.deletedRows.contains(IndexPath(os, r)))
                going.insert(IndexPath(os, r), update.deletedRows.value(IndexPath(os, r)));
        }
        for (int r = 0; r < rowsOf(m_sections, ns); ++r) {
            if (update.insertedRows.contains(IndexPath(ns, r)))
                coming.insert(IndexPath(ns, r), update.insertedRows.value(IndexPath(ns, r)));
        }
        for (int j = 0; j < oldRows.size(); ++j) {
            const IndexPath from(os, oldRows.at(j));
            const IndexPath to(ns, newRows.at(j));
            if (update.reloadedRows.contains(from)) {
                going.insert(from, update.reloadedRows.value(from));
                coming.insert(to, update.reloadedRows.value(from));
                reloadedTo.insert(from, to);
            } else {
                staying.insert(from, to);
                cameFrom.insert(to, from);
            }
        }
    }
    if (!consistent) {
        qWarning("TableView: the data source's rows do not match the update; reloading the table");
        // The cells go back into m_visible so that the reload finds them and returns them to the
        // pool; otherwise nothing would keep track of them.
        m_visible = shown;
        reloadInternal(true);
        return;
    }

    // One animation other than None is enough to make the staying rows slide too; without any, all
    // rows take their new places at once.
    bool animated = false;
    for (const auto *named : {&update.deletedSections, &update.reloadedSections, &update.insertedSections})
        animated = animated || std::any_of(named->cbegin(), named->cend(), [](RowAnimation a) { return a != RowAnimation::None; });
    for (const auto *named : {&update.deletedRows, &update.reloadedRows, &update.insertedRows})
        animated = animated || std::any_of(named->cbegin(), named->cend(), [](RowAnimation a) { return a != RowAnimation::None; });

    // The selection follows its row, even through a reload of that row, and is dropped when the
    // row was deleted or its whole section reloaded.
    if (m_selected) {
        if (staying.contains(*m_selected))
            m_selected = staying.value(*m_selected);
        else if (reloadedTo.contains(*m_selected))
            m_selected = reloadedTo.value(*m_selected);
        else
            m_selected.reset();
    }

    QList<RowMotion> motions;
    QSet<TableViewCell *> keptCells;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        TableViewCell *cell = it.value();
        const QRectF from = oldRect(it.key());
        // A staying row keeps its cell under the new index path, without asking the data source.
        // With 44-point rows starting at 0, deleting row 1 moves the cell of row 3 from 132 to 88.
        if (staying.contains(it.key())) {
            const IndexPath to = staying.value(it.key());
            const QRectF target = rectForRowAtIndexPath(to);
            m_visible.insert(to, cell);
            keptCells.insert(cell);
            if (animated && from != target)
                motions.append({cell, to, from, target, RowAnimation::None, false});
            else
                setContentFrame(cell, target);
            continue;
        }
        const RowAnimation a = going.value(it.key(), RowAnimation::None);
        // Rows leaving without an animation give their cells back now, which makes them available
        // to the layoutCells() call below.
        if (a == RowAnimation::None) {
            enqueue(cell);
            continue;
        }
        // A reloaded row's old cell goes where the row goes.
        const QRectF target = reloadedTo.contains(it.key()) ? rectForRowAtIndexPath(reloadedTo.value(it.key())) : from;
        cell->setSelected(false);
        // The invalid index path marks a departing cell. It stays out of the pool until
        // finishRowAnimation(), so it cannot be dequeued for another row while it is still moving.
        motions.append({cell, IndexPath(), from, target, a, false});
    }
    // This must follow the loop above: the kept cells are in m_visible by now, so just the rows
    // still lacking one are fetched, and kept cells that have moved out of view are recycled.
    layoutCells();
    // A data source that keeps its cells may hand a going cell out again: it stays.
    motions.removeIf([this](const RowMotion &m) { return !m.indexPath.isValid() && isShownCell(m.cell); });
    // Cells not in keptCells were fetched a moment ago and stand at their final frames; they get a
    // motion if their row was inserted or reloaded, or slid in from elsewhere.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (keptCells.contains(it.value()))
            continue;
        const QRectF target = rectForRowAtIndexPath(it.key());
        const RowAnimation a = coming.value(it.key(), RowAnimation::None);
        if (a != RowAnimation::None) {
            motions.append({it.value(), it.key(), target, target, a, true});
        } else if (animated && cameFrom.contains(it.key())) {
            // A row that stays and comes into view moves in with the others.
            const QRectF from = oldRect(cameFrom.value(it.key()));
            if (from != target)
                motions.append({it.value(), it.key(), from, target, RowAnimation::None, false});
        }
    }
    updateIndexView();
    if (motions.isEmpty())
        return;
    m_rowMotions = motions;
    // Puts the cells at their starting frames and opacities straight away, so that they are not
    // first painted in their final places.
    stepRowAnimation(0);
    if (!m_rowAnimation)
        m_rowAnimation = new ClockAnimation(this);
    m_rowAnimation->start(
        rowAnimationMsec, QEasingCurve::InOutQuad, [this](qreal p) { stepRowAnimation(p); },
        [this] { finishRowAnimation(); });
}

// Places the moving cells for a progress between 0 and 1. The frame is interpolated from the old
// to the new place, and the row's own animation is then laid over it as a sideways shift or an
// opacity.
void TableView::stepRowAnimation(qreal progress)
{
    for (const RowMotion &m : std::as_const(m_rowMotions)) {
        TableViewCell *cell = m.cell;
        // A row that left the view meanwhile gave its cell back; a going cell may be shown again.
        if (!cell || (m.indexPath.isValid() ? m_visible.value(m.indexPath) != cell : isShownCell(cell)))
            continue;
        QRectF frame(m.from.topLeft() + (m.to.topLeft() - m.from.topLeft()) * progress,
                     m.from.size() + (m.to.size() - m.from.size()) * progress);
        // How far the cell is in its place: 0 out of view (or transparent), 1 in.
        const qreal in = m.entering ? progress : 1 - progress;
        switch (m.animation) {
        case RowAnimation::None:
            break;
        case RowAnimation::Right:
        case RowAnimation::Left:
            // In a table 320 wide at progress 0.25, a cell leaving to the right has `in` = 0.75
            // and is shifted by 80, while one entering from the right has `in` = 0.25 and is still
            // 240 away.
            frame.translate((m.animation == RowAnimation::Right ? 1 : -1) * width() * (1 - in), 0);
            break;
        case RowAnimation::Fade:
        case RowAnimation::Automatic:
            Fenwold::Animation::setWidgetOpacity(cell, in);
            break;
        }
        setContentFrame(cell, frame);
    }
}

void TableView::finishRowAnimation()
{
    if (m_rowAnimation)
        m_rowAnimation->stop();
    // The list is taken out first, so a further call finds nothing left to do. This runs when the
    // animation ends and also before a reload, an update or a resize changes the layout.
    const QList<RowMotion> motions = std::exchange(m_rowMotions, {});
    for (const RowMotion &m : motions) {
        TableViewCell *cell = m.cell;
        if (!cell)
            continue;
        if (!m.indexPath.isValid()) {
            // A departing cell goes to the pool unless the data source has handed it out again for
            // a visible row.
            if (!isShownCell(cell))
                enqueue(cell);
        } else if (m_visible.value(m.indexPath) == cell) {
            // The final state is set outright because the animation may have been cut short
            // midway, leaving the cell half transparent or out of place.
            Fenwold::Animation::setWidgetOpacity(cell, 1);
            setContentFrame(cell, rectForRowAtIndexPath(m.indexPath));
        }
    }
}

void TableView::reloadInternal(bool clearSelection)
{
    // While an update is open the data source may be half changed, so the reload waits for
    // endUpdates().
    if (m_updateDepth > 0) {
        m_updatePending = true;
        return;
    }
    if (m_inLayout) {
        // Asked from inside a data-source call: do it once the current pass is over.
        m_reloadAgain = true;
        return;
    }
    // From here on computeLayout() queries the data source; until the first reload it lays out no
    // sections.
    m_loaded = true;
    finishRowAnimation();
    hideDeleteConfirmation();
    if (clearSelection)
        m_selected.reset();
    const auto visible = m_visible;
    // All cells go to the pool before the new layout, so that the data source can dequeue them for
    // the rows it is about to be asked for.
    m_visible.clear();
    for (TableViewCell *c : visible)
        enqueue(c);
    computeLayout();
    layoutCells();
    updateIndexView();
}

// The table owns section views, including those the delegate returned. They are deleted at the
// start of each layout, so the delegate has to supply a new widget whenever it is asked and must
// not hold on to an old one.
void TableView::clearSectionViews()
{
    for (Section &s : m_sections) {
        delete s.header.data();
        delete s.footer.data();
    }
}

QWidget *TableView::makeTitleView(const QString &title, bool header) const
{
    auto *label = new Label(title);
    QFont f = label->font();
    f.setPixelSize(m_style == Style::Grouped ? 13 : (header ? 14 : 13));
    f.setBold(header && m_style == Style::Plain);
    label->setFont(f);
    label->setTextColor(m_style == Style::Grouped ? QColor(0x6d, 0x6d, 0x72) : QColor(Qt::black));
    label->setBackgroundColor(m_style == Style::Plain && header ? QColor(0xf7, 0xf7, 0xf7) : QColor(Qt::transparent));
    label->setContentsMargins(15, 0, 15, 0);
    return label;
}

// Runs down the table with a single y, stacking header, rows and footer of one section after
// another. With grouped heights of 10 and two rows of 44, the first section has its header at 0,
// rows at 10 and 54 and its footer at 98, and the next section starts at 108.
void TableView::computeLayout()
{
    clearSectionViews();
    m_sections.clear();
    qreal y = m_tableHeader ? m_tableHeader->height() : 0;
    if (m_tableHeader)
        setContentFrame(m_tableHeader, QRectF(0, 0, width(), m_tableHeader->height()));
    TableViewDataSource *ds = m_dataSource.get();
    // The calls below run code of the data source and delegate. The flag makes layoutCells()
    // return and puts off reloads while m_sections is half filled.
    m_inLayout = true;
    // A negative count from the data source is treated as zero, for sections here and for rows
    // below.
    const int sectionCount = ds && m_loaded ? qMax(0, ds->numberOfSectionsInTableView(this)) : 0;
    m_sections.resize(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section &sec = m_sections[s];
        TableViewDelegate *d = m_delegate.get();
        // Header.
        QWidget *header = d ? d->tableViewViewForHeaderInSection(this, s) : nullptr;
        const QString headerTitle = ds->tableViewTitleForHeaderInSection(this, s);
        if (!header && !headerTitle.isEmpty())
            header = makeTitleView(headerTitle, true);
        qreal hh = d ? d->tableViewHeightForHeaderInSection(this, s) : automaticDimension;
        // An explicit height of 0 or more wins. By default a section with a header view gets the
        // standard height, and one without gets it in a grouped table and nothing in a plain one;
        // footers follow the same rule.
        if (hh < 0)
            hh = header ? m_headerHeight : (m_style == Style::Grouped ? m_headerHeight : 0);
        sec.headerY = y;
        sec.headerHeight = hh;
        sec.header = header;
        y += hh;
        // Rows.
        const int rows = qMax(0, ds->tableViewNumberOfRowsInSection(this, s));
        sec.rowY.resize(rows);
        sec.rowHeight.resize(rows);
        for (int r = 0; r < rows; ++r) {
            qreal rh = d ? d->tableViewHeightForRowAtIndexPath(this, IndexPath(s, r)) : automaticDimension;
            if (rh < 0)
                rh = m_rowHeight;
            sec.rowY[r] = y;
            sec.rowHeight[r] = rh;
            y += rh;
        }
        // Footer.
        QWidget *footer = d ? d->tableViewViewForFooterInSection(this, s) : nullptr;
        const QString footerTitle = ds->tableViewTitleForFooterInSection(this, s);
        if (!footer && !footerTitle.isEmpty())
            footer = makeTitleView(footerTitle, false);
        qreal fh = d ? d->tableViewHeightForFooterInSection(this, s) : automaticDimension;
        if (fh < 0)
            fh = footer ? m_footerHeight : (m_style == Style::Grouped ? m_footerHeight : 0);
        sec.footerY = y;
        sec.footerHeight = fh;
        sec.footer = footer;
        y += fh;
    }
    m_inLayout = false;
    for (Section &sec : m_sections) {
        if (sec.header) {
            addContentSubview(sec.header, QRectF(0, sec.headerY, width(), sec.headerHeight));
            // With a height of 0 the view still exists but is hidden, so a delegate can suppress a
            // titled header this way.
            sec.header->setVisible(sec.headerHeight > 0);
        }
        if (sec.footer) {
            addContentSubview(sec.footer, QRectF(0, sec.footerY, width(), sec.footerHeight));
            sec.footer->setVisible(sec.footerHeight > 0);
        }
    }
    if (m_tableFooter) {
        setContentFrame(m_tableFooter, QRectF(0, y, width(), m_tableFooter->height()));
        y += m_tableFooter->height();
    }
    // Set last, because a change of the offset leads to layoutCells(), which needs the finished
    // sections.
    setContentSize(QSizeF(width(), y));
}

bool TableView::isShownCell(TableViewCell *cell) const
{
    return std::find(m_visible.cbegin(), m_visible.cend(), cell) != m_visible.cend();
}

// Checks against the last computed layout, not the data source, which may have changed since.
bool TableView::rowExists(const IndexPath &ip) const
{
    return ip.isValid() && ip.section < int(m_sections.size()) && ip.row < int(m_sections[ip.section].rowY.size());
}

// Brings m_visible in line with the visible rectangle and runs on scrolling as well as after a new
// layout. It returns at once when called from inside a data-source call or while applyUpdate()
// holds the cells.
void TableView::layoutCells()
{
    if (m_inLayout || m_holdCells)
        return;
    const QRectF shown = visibleContentRect();
    // Rows that left the view go back to the pool.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Recycling comes before fetching, so that a cell scrolled out at one end can serve a row
        // coming in at the other. Rows of zero height intersect nothing and are given back too.
        if (!rowExists(it.key()) || !rectForRowAtIndexPath(it.key()).intersects(shown)) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    TableViewDataSource *ds = m_dataSource.get();
    if (!ds)
        return;
    // The missing rows are collected first, so the walk over m_sections is over before the data
    // source is called.
    QList<IndexPath> wanted;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        if (sec.rowY.empty() || sec.footerY < shown.top() || sec.headerY > shown.bottom())
            continue;
        for (int r = 0; r < int(sec.rowY.size()); ++r) {
            const qreal top = sec.rowY[r];
            const qreal bottom = top + sec.rowHeight[r];
            // A row that merely touches the edge is not wanted: with 100 to 580 visible, a row
            // from 56 to 100 is skipped, and one starting at 580 ends the search, as later rows
            // lie further down.
            if (bottom <= shown.top() || sec.rowHeight[r] <= 0)
                continue;
            if (top >= shown.bottom())
                break;
            const IndexPath ip(s, r);
            if (!m_visible.contains(ip))
                wanted.append(ip);
        }
    }
    for (const IndexPath &ip : std::as_const(wanted)) {
        // A reload requested from within this call is remembered in m_reloadAgain and carried out
        // at the end of the pass.
        m_inLayout = true;
        TableViewCell *cell = ds->tableViewCellForRowAtIndexPath(this, ip);
        m_inLayout = false;
        if (!cell) {
            qWarning("TableView: the data source gave no cell for row %d of section %d", ip.row, ip.section);
            cell = new TableViewCell;
        }
        // A data source may return a cell it kept itself instead of dequeuing it. Left in the
        // pool, that cell could be handed out for a second row while on display.
        for (auto &list : m_pool)
            list.removeAll(cell);
        m_visible.insert(ip, cell);
        addContentSubview(cell, rectForRowAtIndexPath(ip));
        applySeparator(cell);
        // A reused cell still carries the state of its former row, so separator, editing and
        // selection are set anew. Selection is tracked by index path, which lets a selected row
        // scroll away and come back selected.
        cell->setEditing(m_editing && ds->tableViewCanEditRowAtIndexPath(this, ip));
        cell->setSelected(m_selected && *m_selected == ip);
        cell->show();
        // The delegate comes last and can therefore override what was set above.
        if (TableViewDelegate *d = m_delegate.get())
            d->tableViewWillDisplayCellForRowAtIndexPath(this, cell, ip);
    }
    // Headers and footers stay above the rows.
    for (const Section &sec : m_sections) {
        if (sec.header)
            sec.header->raise();
        if (sec.footer)
            sec.footer->raise();
    }
    // Raising in this order puts the delete button above the section views and the index strip on
    // top of everything.
    if (m_deleteButton->isVisible())
        m_deleteButton->raise();
    m_indexView->raise();
    if (m_reloadAgain) {
        // Cleared before the reload, whose own layoutCells() would otherwise start another one.
        m_reloadAgain = false;
        reloadInternal(false);
    }
}

void TableView::enqueue(TableViewCell *cell)
{
    if (!cell)
        return;
    removeContentSubview(cell);
    // A cell that has faded out would come back invisible from the pool.
    if (Fenwold::Animation::widgetOpacity(cell) < 1)
        Fenwold::Animation::setWidgetOpacity(cell, 1);
    cell->hide();
    cell->setSelected(false);
    cell->setHighlighted(false);
    // Cells without an identifier cannot be asked for again, so they are deleted, once control
    // returns to the event loop because the call may come from the cell's own event handling.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->deleteLater();
        return;
    }
    QList<TableViewCell *> &list = m_pool[cell->reuseIdentifier()];
    if (!list.contains(cell))
        list.append(cell);
}

// Returns null when the pool has no cell of this kind, and the data source then has to create one.
// A cell handed out leaves the pool, so it should be returned for the row in question; the table
// regains track of it in layoutCells().
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    TableViewCell *cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

void TableView::applySeparator(TableViewCell *cell) const
{
    cell->setSeparator(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor, m_separatorInset);
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[section].rowY.size());
}

QRectF TableView::rectForSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section &s = m_sections[section];
    // Spans from the top of the header to the bottom of the footer, so the gaps of a grouped table
    // are included.
    return QRectF(0, s.headerY, width(), s.footerY + s.footerHeight - s.headerY);
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &ip) const
{
    if (!rowExists(ip))
        return {};
    const Section &s = m_sections[ip.section];
    return QRectF(0, s.rowY[ip.row], width(), s.rowHeight[ip.row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    return QRectF(0, m_sections[section].headerY, width(), m_sections[section].headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    return QRectF(0, m_sections[section].footerY, width(), m_sections[section].footerHeight);
}

// Takes a point in content coordinates and ignores x. Rows include their top edge but not their
// bottom one: with rows at 10 and 54, y = 54 belongs to the second. Points on headers, footers or
// empty space give an invalid path.
IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &sec = m_sections[s];
        for (int r = 0; r < int(sec.rowY.size()); ++r) {
            if (p.y() >= sec.rowY[r] && p.y() < sec.rowY[r] + sec.rowHeight[r])
                return IndexPath(s, r);
        }
    }
    return {};
}

IndexPath TableView::indexPathForCell(TableViewCell *cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return {};
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &ip) const
{
    return m_visible.value(ip, nullptr);
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    // The keys of a QHash come in no particular order, so they are sorted from top to bottom;
    // visibleCells() relies on this.
    QList<IndexPath> out = m_visible.keys();
    std::sort(out.begin(), out.end());
    return out;
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> out;
    for (const IndexPath &ip : indexPathsForVisibleRows())
        out.append(m_visible.value(ip));
    return out;
}

QWidget *TableView::headerViewForSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[section].header.data() : nullptr;
}

QWidget *TableView::footerViewForSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[section].footer.data() : nullptr;
}

void TableView::scrollToRowAtIndexPath(const IndexPath &ip, ScrollPosition position, bool animated)
{
    if (!rowExists(ip))
        return;
    const QRectF r = rectForRowAtIndexPath(ip);
    if (position == ScrollPosition::None) {
        scrollRectToVisible(r, animated);
        return;
    }
    // For a row from 1000 to 1044 in a table 480 high, the offset is 1000 for the top, 1022 - 240
    // = 782 for the middle and 1044 - 480 = 564 for the bottom, then limited to the range that can
    // be scrolled.
    qreal y = r.top();
    if (position == ScrollPosition::Middle)
        y = r.center().y() - height() / 2.0;
    else if (position == ScrollPosition::Bottom)
        y = r.bottom() - height();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    setContentOffset(QPointF(contentOffset().x(), qBound(lo.y(), y, hi.y())), animated);
}

// Selects without telling the delegate; tapRowAtIndexPath() does that. For a row out of sight just
// the index path is recorded, and layoutCells() marks the cell when it appears.
void TableView::selectRowAtIndexPath(const IndexPath &ip, bool animated, ScrollPosition position)
{
    if (!rowExists(ip))
        return;
    if (m_selected && *m_selected != ip) {
        if (TableViewCell *old = cellForRowAtIndexPath(*m_selected))
            old->setSelected(false, animated);
    }
    m_selected = ip;
    // Scrolling comes before the cell is looked up, because it may bring the row's cell into
    // being.
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
    if (TableViewCell *c = cellForRowAtIndexPath(ip))
        c->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &ip, bool animated)
{
    if (!m_selected || *m_selected != ip)
        return;
    m_selected.reset();
    if (TableViewCell *c = cellForRowAtIndexPath(ip))
        c->setSelected(false, animated);
}

void TableView::tapRowAtIndexPath(const IndexPath &ip)
{
    // An open delete confirmation swallows the tap, wherever it lands. This precedes the row check
    // because taps beside the rows arrive here with an invalid path and should close it too.
    if (m_deleteRow) {
        hideDeleteConfirmation();
        return;
    }
    if (!rowExists(ip))
        return;
    TableViewDataSource *ds = m_dataSource.get();
    if (m_editing) {
        if (ds && ds->tableViewCanEditRowAtIndexPath(this, ip))
            showDeleteConfirmationForRowAtIndexPath(ip);
        return;
    }
    if (!m_allowsSelection)
        return;
    // The delegate may destroy the table while being told of the deselection, so this is checked
    // before any member is used again.
    QPointer<TableView> self(this);
    if (m_selected && *m_selected != ip) {
        const IndexPath old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (TableViewDelegate *d = m_delegate.get())
            d->tableViewDidDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    selectRowAtIndexPath(ip, false, ScrollPosition::None);
    // Tapping the row already selected skips the deselection but still reports a selection.
    if (TableViewDelegate *d = m_delegate.get())
        d->tableViewDidSelectRowAtIndexPath(this, ip);
}

void TableView::setEditing(bool editing, bool animated)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    hideDeleteConfirmation();
    TableViewDataSource *ds = m_dataSource.get();
    // Cells that come into view later get their editing state in layoutCells().
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        it.value()->setEditing(editing && ds && ds->tableViewCanEditRowAtIndexPath(this, it.key()), animated);
}

void TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath &ip)
{
    TableViewDataSource *ds = m_dataSource.get();
    TableViewDelegate *d = m_delegate.get();
    if (!rowExists(ip) || !ds || !ds->tableViewCanEditRowAtIndexPath(this, ip))
        return;
    // The delegate can still refuse a row the data source allows, by giving it another editing
    // style.
    if (d && d->tableViewEditingStyleForRowAtIndexPath(this, ip) != TableViewCell::EditingStyle::Delete)
        return;
    const QString title = d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, ip)
                            : QStringLiteral("删除");
    // A set m_deleteRow is what marks the confirmation as open. The button covers the last 74
    // points of the row, 246 to 320 in a table 320 wide, and scrolls with the content.
    m_deleteRow = ip;
    m_deleteButton->setText(title);
    const QRectF r = rectForRowAtIndexPath(ip);
    addContentSubview(m_deleteButton, QRectF(r.right() - deleteButtonWidth, r.top(), deleteButtonWidth, r.height()));
    m_deleteButton->show();
    m_deleteButton->raise();
}

// Reloads and updates call this as well, since the remembered index path could name a different
// row afterwards. Without an open confirmation it has no visible effect.
void TableView::hideDeleteConfirmation()
{
    m_deleteRow.reset();
    if (m_deleteButton) {
        removeContentSubview(m_deleteButton);
        m_deleteButton->hide();
    }
}

void TableView::commitDelete()
{
    if (!m_deleteRow)
        return;
    // The path is copied because hiding the button resets m_deleteRow. The table removes nothing
    // here: the data source has to delete the row from its data and then report it with
    // deleteRowsAtIndexPaths() or reload.
    const IndexPath ip = *m_deleteRow;
    hideDeleteConfirmation();
    if (TableViewDataSource *ds = m_dataSource.get())
        ds->tableViewCommitEditingStyleForRowAtIndexPath(this, TableViewCell::EditingStyle::Delete, ip);
}

void TableView::updateIndexView()
{
    TableViewDataSource *ds = m_dataSource.get();
    // The titles are kept so that selectSectionIndex() can pass the touched one back to the data
    // source. Without titles the strip is hidden.
    m_indexTitles = ds ? ds->sectionIndexTitlesForTableView(this) : QStringList();
    static_cast<SectionIndexView *>(m_indexView)->setTitles(m_indexTitles);
    m_indexView->setGeometry(width() - indexStripWidth, 0, indexStripWidth, height());
    m_indexView->setVisible(!m_indexTitles.isEmpty());
    m_indexView->raise();
}

void TableView::selectSectionIndex(int index)
{
    TableViewDataSource *ds = m_dataSource.get();
    if (!ds || index < 0 || index >= m_indexTitles.size())
        return;
    // The data source maps titles to sections, as the two need not correspond one to one; a
    // section out of range leaves the table where it is.
    const int section = ds->tableViewSectionForSectionIndexTitleAtIndex(this, m_indexTitles.at(index), index);
    if (section < 0 || section >= int(m_sections.size()))
        return;
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    // A section near the end stops at the largest offset, so it may not reach the top of the view.
    setContentOffset(QPointF(contentOffset().x(), qBound(lo.y(), rectForSection(section).top(), hi.y())));
}

void TableView::contentOffsetChanged()
{
    layoutCells();
}

void TableView::handleTap(const QPointF &position)
{
    // The tap arrives in view coordinates: with the table scrolled by 100, a tap at y = 30 looks
    // for the row at 130.
    tapRowAtIndexPath(indexPathForRowAtPoint(position + contentOffset()));
}

// Returns true when the swipe had an effect here. Moving right closes an open confirmation, moving
// left opens one for the row where the press began.
bool TableView::handleSidewaysSwipe(const QPointF &pressPosition, qreal dx)
{
    const IndexPath ip = indexPathForRowAtPoint(pressPosition + contentOffset());
    if (dx > 0) {
        if (!m_deleteRow)
            return false;
        hideDeleteConfirmation();
        return true;
    }
    TableViewDataSource *ds = m_dataSource.get();
    if (!rowExists(ip) || !ds || !ds->tableViewCanEditRowAtIndexPath(this, ip))
        return false;
    showDeleteConfirmationForRowAtIndexPath(ip);
    // Asked of m_deleteRow because the delegate may have refused to let the confirmation open.
    return m_deleteRow.has_value();
}

void TableView::resizeEvent(QResizeEvent *event)
{
    // The first resize with a data source in place does the initial load, so a table can fill
    // itself without a call to reloadData().
    if (!m_loaded && m_dataSource.get()) {
        ScrollView::resizeEvent(event);
        reloadData();
        return;
    }
    // The frames of a running animation were worked out for the old width, so it is ended before
    // the layout changes.
    finishRowAnimation();
    // The whole layout is computed again, as a delegate's row heights may depend on the width.
    // Cells already shown are then moved here, because layoutCells() places newly fetched ones and
    // leaves the others where they are.
    computeLayout();
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        setContentFrame(it.value(), rectForRowAtIndexPath(it.key()));
    ScrollView::resizeEvent(event);
    if (m_backgroundView)
        m_backgroundView->setGeometry(rect());
    updateIndexView();
}

void TableView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
}
