/*
 * Holds the category table as one static list, built on first use, and finds codes by scanning it.
 */
#include "ExpenseCategories.h"

using namespace Qt::StringLiterals;

namespace ExpenseCategories {

const QList<ExpenseCategory> &all()
{
    static const QList<ExpenseCategory> table{
        {11, u"加油"_s, u"account_class_refuel"_s},      {9, u"洗车"_s, u"account_class_car_wash"_s},
        {8, u"停车"_s, u"account_class_parking"_s},      {2, u"保养"_s, u"account_class_maintenance"_s},
        {12, u"违章"_s, u"account_class_violation"_s},   {1, u"维修"_s, u"account_class_repair"_s},
        {3, u"保险"_s, u"account_class_insurance"_s},    {13, u"配件"_s, u"account_class_parts"_s},
        {7, u"过路"_s, u"account_class_tolls"_s},        {14, u"饰品"_s, u"account_class_ornament"_s},
        {15, u"车贷"_s, u"account_class_loan"_s},        {16, u"一般"_s, u"account_class_other"_s},
    };
    return table;
}

// An unknown code such as 99 matches nothing and gets the last entry, so the general category has
// to stay last; new ones go before it.
ExpenseCategory forCode(int code)
{
    for (const ExpenseCategory &category : all()) {
        if (category.code == code)
            return category;
    }
    return all().last();
}

} // namespace ExpenseCategories
