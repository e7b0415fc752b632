#pragma once

#include "KZError.h"
#include "ModelMapper.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The local database velmor.db (folder DB of the documents folder): small lists that live only
// on this device, the search history of the shake navigation. Tables need no declared schema: a
// save creates its table from the keys of the rows (every column text), adds a column a table
// lacks, keeps a unique index on the identifying columns and replaces rows. Every operation runs
// as one unit on the database queue and waits for it.
//
// Table and column names must come from the fixed lists below (anything else is refused);
// values are always bound. A failed statement fails the operation: a save is one transaction
// and is rolled back as a whole.
class DatabaseDelegate
{
public:
    // The tables of the program: the searches by plate, by mobile number and by alias, and the
    // liked identifiers.
    static const QStringList &tableNames();
    // The columns a table may have.
    static const QStringList &columnNames();

    // Writes the rows (insert or replace). Columns are the keys of the first row that hold a
    // value; a later row writes only those of its keys (others are ignored), and a row with
    // none of them writes nothing. `index` names the columns of the unique index idx_<table>_ct;
    // they are columns of the table too, so a row without a key value is written (and never
    // replaced). An index of that name over other columns is made again over these.
    static bool saveDataWithTableAndDataAndIndex(const QString &table, const QList<QVariantMap> &rows,
                                                 const QStringList &index, KZError *error = nullptr);
    // Deletes every row; the table and its columns stay. A table that does not exist: nothing to do.
    static bool clearTable(const QString &table, KZError *error = nullptr);
    // Deletes the rows of likeData with this `idn`.
    static bool deleteLikeData(const QVariant &idn, KZError *error = nullptr);
    // Deletes the rows of the table with this `idn` and `dateTime`.
    static bool deleteHistoryDataIdnDateTime(const QString &table, const QVariant &idn, const QVariant &dateTime,
                                             KZError *error = nullptr);
    // Every row in stored order, as column -> text (columns without a value left out). Empty when
    // the table does not exist or cannot be read.
    static QList<QVariantMap> getHistoryList(const QString &table, KZError *error = nullptr);
};

// The folder DB of the documents folder, made when missing.
QString dbDirectoryPath();
// True for a text of at least one character; false for anything else (numbers included).
bool isNonEmptyString(const QVariant &value);
// The value's text when isNonEmptyString holds for it, else the fallback.
QString stringOrDefault(const QVariant &value, const QString &fallback);
// True for a list with at least one element.
bool isNonEmptyArray(const QVariant &value);

// The model's own members (not those of its base models) that hold a value, by member name;
// null texts and empty optional members are left out.
template <class M> QVariantMap dictionaryFromProperties(const M &model)
{
    QVariantMap out;
    for (const auto &field : M::fields().entries()) {
        if (field.inherited)
            continue;
        const QJsonValue value = field.access->write(model);
        if (value.isUndefined() || value.isNull())
            continue;
        out.insert(field.key, value.toVariant());
    }
    return out;
}
