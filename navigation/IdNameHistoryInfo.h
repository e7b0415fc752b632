#pragma once

#include <QString>
#include <QVariantMap>

// One row of a shake-navigation search history (tables "lpno", "mobile" and "idName" of
// velmor.db). Every field is text: a column's value when it is a non-empty text, else "".
struct IdNameHistoryInfo
{
    QString direction;
    QString idName;
    QString latitude;
    QString longitude;
    QString lpno;         // licensePlateNo
    QString mobile;       // mobilePhone
    QString objId;        // vehicleId
    QString onlineStatus;
    QString speed;
    QString userId;
    QString userName;

    static IdNameHistoryInfo initWithAttributes(const QVariantMap &row);
};
