#pragma once

#include <QList>
#include <QString>
#include <functional>

class TableView;
class TableViewCell;

// Cells from "nibs": a nib is a registered factory that makes its cells in order.
namespace TableViewCellNib {

using Factory = std::function<QList<TableViewCell *>()>;
// Registers or replaces the nib; an empty factory removes it.
void registerNib(const QString &name, Factory factory);

// A cell the table can reuse under the identifier; else, from the nib, the first cell with that
// reuse identifier, else its last cell (the others are deleted); nullptr when it has none.
TableViewCell *loadCellNibForTableViewWithNibNameWithIdentifier(TableView *tableView, const QString &nibName,
                                                                const QString &identifier);
// The identifier is the nib name.
TableViewCell *loadCellNibForTableViewWithIdentifier(TableView *tableView, const QString &identifier);
// The cell class's name is nib name and identifier.
template <class Cell> TableViewCell *loadCellNibForTableView(TableView *tableView)
{
    return loadCellNibForTableViewWithIdentifier(tableView, QString::fromLatin1(Cell::staticMetaObject.className()));
}

} // namespace TableViewCellNib
