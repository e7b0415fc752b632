#pragma once

#include "StatisticsReplies.h"
#include "TableViewCell.h"

#include <QPixmap>

// One expense: the category icon (30 x 30), its name and "-<cost>" as the accessory.
class VehicleHisTableCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit VehicleHisTableCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    void setHistoryInfo(const VehicleHistory &history);
    ::Label *rightView() const { return m_rightView; }

    static QPixmap getImageByType(int type);
    static QString getCatagoryNameByType(int type);

private:
    void setUp();

    ::Label *m_rightView = nullptr;
};
