#pragma once

#include "ArchiveSectionViewController.h"

// The sales section of the archive page: the seven values of salesProperty; the two telephones
// (rows 1 and 3) dial; the loan row shows the payByLoan name of its code, else the code.
class VehicleSalesArchivesViewController : public ArchiveSectionViewController
{
    Q_OBJECT
public:
    explicit VehicleSalesArchivesViewController(QObject *parent = nullptr);

    bool isPhoneRow(int row) const override { return row == 1 || row == 3; }
    // The row labels and record keys the section and the form share.
    static const QList<std::pair<QString, QString>> &salesRows();

protected:
    int rowCount() const override { return int(salesRows().size()); }
    QString rowTitle(int row) const override { return salesRows().value(row).first; }
    QString rowValue(int row) override;
    QRect valueFrame(int tableWidth) const override { return QRect(160, 2, tableWidth - 40, 40); }
};

// The sales record's loan row: the payByLoan name of the code, else the code itself.
QString salesLoanText(const QVariantMap &staticInfoKeyDict, const QJsonValue &code);
