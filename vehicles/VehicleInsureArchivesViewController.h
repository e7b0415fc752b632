#pragma once

#include "ArchiveSectionViewController.h"

#include <QJsonArray>

// The insurance section of the archive page: the nine values of insurProperty, the insurer shown
// by its name in the insurer list; the two telephones (rows 1 and 6) dial.
class VehicleInsureArchivesViewController : public ArchiveSectionViewController
{
    Q_OBJECT
public:
    explicit VehicleInsureArchivesViewController(QObject *parent = nullptr);

    QJsonArray insuranceCorpList() const { return m_insuranceCorpList; }
    void setInsuranceCorpList(const QJsonArray &list) { m_insuranceCorpList = list; }
    bool isPhoneRow(int row) const override { return row == 1 || row == 6; }

    static const QList<std::pair<QString, QString>> &insureRows();
    // The name of the first insurer whose corpId is the code's text form; "" for none.
    static QString insurerName(const QJsonArray &list, const QJsonValue &code);
    // The corpId of the first insurer named `name`; a null QString for none.
    static QString insurerCode(const QJsonArray &list, const QString &name);

protected:
    int rowCount() const override { return int(insureRows().size()); }
    QString rowTitle(int row) const override { return insureRows().value(row).first; }
    QString rowValue(int row) override;
    QRect valueFrame(int tableWidth) const override { return QRect(160, 2, tableWidth - 180, 40); }
    Qt::Alignment valueAlignment() const override { return Qt::AlignRight | Qt::AlignVCenter; }
    QRect tableFrame() const override;

private:
    QJsonArray m_insuranceCorpList;
};
