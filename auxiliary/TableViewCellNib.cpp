/*
 * Keeps a table of named cell factories and supplies table views with cells. A load asks the table
 * for a reusable cell first and runs the factory only when there is none.
 */
#include "TableViewCellNib.h"

#include "TableView.h"
#include "TableViewCell.h"

#include <QHash>

namespace TableViewCellNib {
namespace {
QHash<QString, Factory> &nibs()
{
    // Built at first use, so a registration made during another file's static initialisation finds
    // the table ready.
    static QHash<QString, Factory> table;
    return table;
}
} // namespace

void registerNib(const QString &name, Factory factory)
{
    if (factory)
        nibs().insert(name, std::move(factory));
    else
        nibs().remove(name);
}

TableViewCell *loadCellNibForTableViewWithNibNameWithIdentifier(TableView *tableView, const QString &nibName,
                                                                const QString &identifier)
{
    if (tableView)
        if (TableViewCell *reused = tableView->dequeueReusableCellWithIdentifier(identifier))
            return reused;
    const Factory factory = nibs().value(nibName);
    if (!factory)
        return nullptr;
    QList<TableViewCell *> cells = factory();
    // Nulls go before the search, which dereferences each entry, and before last(), which could
    // otherwise pick one.
    cells.removeAll(nullptr);
    TableViewCell *chosen = nullptr;
    for (TableViewCell *cell : std::as_const(cells)) {
        if (cell->reuseIdentifier() == identifier) {
            chosen = cell;
            break;
        }
    }
    if (!chosen && !cells.isEmpty())
        chosen = cells.last();
    // The caller receives just the chosen cell, so the others would leak if they were kept.
    for (TableViewCell *cell : std::as_const(cells))
        if (cell != chosen)
            delete cell;
    return chosen;
}

TableViewCell *loadCellNibForTableViewWithIdentifier(TableView *tableView, const QString &identifier)
{
    return loadCellNibForTableViewWithNibNameWithIdentifier(tableView, identifier, identifier);
}

} // namespace TableViewCellNib
