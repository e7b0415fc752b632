/*
 * Ties the JSON names of the service period reply to the members of ServiceTimeInfoDetail and
 * turns three of them into captioned lines.
 */
#include "ServiceTimeInfo.h"

const FieldTable<ServiceTimeInfoDetail> &ServiceTimeInfoDetail::fields()
{
    using D = ServiceTimeInfoDetail;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FieldTable<D> table = FieldTable<D>()
        .text("servicePeriod", &D::servicePeriod)
        .text("contractStartDate", &D::contractStartDate)
        .text("contractEndDate", &D::contractEndDate)
        .text("guaranteePeriod", &D::guaranteePeriod)
        .text("guaranteeEndDate", &D::guaranteeEndDate)
        .text("servicePeriodType", &D::servicePeriodType);
    return table;
}

QStringList ServiceTimeInfo::rowTexts() const
{
    // The value "24" with its unit gives "服务年限:24月"; an empty value drops the unit too and gives
    // "服务年限:".
    const auto row = [](const QString &caption, const QString &value, const QString &unit = QString()) {
        return value.isEmpty() ? caption + u':' : caption + u':' + value + unit;
    };
    return {row(QStringLiteral("服务年限"), detail.servicePeriod, QStringLiteral("月")),
            row(QStringLiteral("服务期开始时间"), detail.contractStartDate),
            row(QStringLiteral("服务到期时间"), detail.contractEndDate)};
}
