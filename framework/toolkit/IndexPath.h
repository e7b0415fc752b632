/*
 * Names a row by section and row, ordered by section first, with equality and hash using both
 * numbers. A default-made path is (-1, -1) and not valid.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>

// A row of a sectioned list.
struct IndexPath
{
    int section = -1;
    int row = -1;

    IndexPath() = default;
    IndexPath(int section_, int row_) : section(section_), row(row_) {}
    // Takes the row first, the reverse of the constructor's order.
    static IndexPath forRow(int row, int section) { return IndexPath(section, row); }

    bool isValid() const { return section >= 0 && row >= 0; }
    bool operator==(const IndexPath &o) const { return section == o.section && row == o.row; }
    bool operator!=(const IndexPath &o) const { return !(*this == o); }
    bool operator<(const IndexPath &o) const { return section != o.section ? section < o.section : row < o.row; }
};

inline size_t qHash(const IndexPath &ip, size_t seed = 0)
{
    return qHashMulti(seed, ip.section, ip.row);
}

Q_DECLARE_METATYPE(IndexPath)
