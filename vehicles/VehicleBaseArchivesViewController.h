#pragma once

#include "ArchiveSectionViewController.h"

// The basic section of the archive page: the nineteen values of basicProperty, codes shown by
// name; the owner's telephone (row 12) dials.
class VehicleBaseArchivesViewController : public ArchiveSectionViewController
{
    Q_OBJECT
public:
    static constexpr int kOwnerPhoneRow = 12;

    explicit VehicleBaseArchivesViewController(QObject *parent = nullptr);

    QString serviceTypeString() const { return m_serviceTypeString; }
    bool isPhoneRow(int row) const override { return row == kOwnerPhoneRow; }

protected:
    int rowCount() const override;
    QString rowTitle(int row) const override;
    QString rowValue(int row) override;
    QRect titleFrame() const override { return QRect(10, 2, 120, 40); }
    QRect valueFrame(int tableWidth) const override;
    int dividerX() const override { return 140; }
    bool valueShrinksToFit() const override { return true; }
    QRect tableFrame() const override;

private:
    QString m_serviceTypeString;
};
