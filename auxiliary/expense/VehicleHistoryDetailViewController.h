/*
 * Declares a screen that keeps its own copy of one expense and builds its views from it in
 * viewDidLoad; until then the view getters return null.
 */
#pragma once

#include "BaseViewController.h"
#include "StatisticsReplies.h"

#include <QPointer>

#include "Label.h"
#include "TextView.h"
#include "VehicleHisTableCell.h"

// "详情": one expense with its date line, its row, its place (only when it has one) and the
// read-only remark.
class VehicleHistoryDetailViewController : public BaseViewController
{
    Q_OBJECT
public:
    explicit VehicleHistoryDetailViewController(const VehicleHistory &history = VehicleHistory(), QObject *parent = nullptr);
    static VehicleHistoryDetailViewController *initWithHistoryInfo(const VehicleHistory &history);

    const VehicleHistory &historyInfo() const { return m_history; }
    ::Label *dateLabel() const { return m_dateLabel; }
    VehicleHisTableCell *recordCell() const { return m_cell; }
    ::Label *addressLabel() const { return m_addressLabel; }
    TextView *remarkView() const { return m_remark; }

    void viewDidLoad() override;

private:
    void setUp();

    VehicleHistory m_history;
    // These pointers turn null when the widgets are deleted, so the getters do not hand out
    // dangling ones.
    QPointer<::Label> m_dateLabel;
    QPointer<VehicleHisTableCell> m_cell;
    // Stays null when the record has no address, so callers of addressLabel() must check it.
    QPointer<::Label> m_addressLabel;
    QPointer<TextView> m_remark;
};
