#pragma once

#include <QList>
#include <QString>

// The expense categories of the expense book and the vehicle history: code, name and icon, in
// the order the entry form offers them. Codes outside the table show as "一般".
struct ExpenseCategory
{
    int code = 16;
    QString name;
    QString icon; // the selected form adds "_hl"
};

namespace ExpenseCategories {

constexpr int generalCode = 16;

const QList<ExpenseCategory> &all();
// The category of `code`, "一般" / "account_class_other" for an unknown code.
ExpenseCategory forCode(int code);

} // namespace ExpenseCategories
