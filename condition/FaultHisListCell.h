#pragma once

#include "ConditionReplies.h"
#include "ImageView.h"
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>

// A row of the fault history timeline: the day's marker with month and day (hidden when the row
// falls on the day of the row before), the family icon, the code and the description in a framed
// box.
class FaultHisListCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit FaultHisListCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    const FaultListData &model() const { return m_model; }
    void setModel(const FaultListData &model);
    // The description's height in the 12-point font within 230 x 4000, plus 28.
    static qreal getCellViewHeight(const FaultListData &model);
    // The family icon's picture for a code: by its first letter among "PCBU", else "other".
    static QString familyIconName(const QString &code);
    // The box border: 0.5 on the 640-pixel-wide modes (640 x 960, 640 x 1136), else 1.
    static qreal boxBorderWidth();

    ImageView *cellLine() const { return m_cellLine; }
    // The timeline's run below the list's last row: at kLineX, kLineRunBelow points long (the line
    // reaches h + 120 in a row h + 40 high).
    static ImageView *timelineTail();
    static constexpr int kLineX = 50;
    static constexpr int kLineRunBelow = 80;
    ImageView *cellIcon() const { return m_cellIcon; }
    Label *month() const { return m_month; }
    Label *day() const { return m_day; }
    ImageView *troubleIconImage() const { return m_troubleIconImage; }
    QWidget *bgView() const { return m_bgView; }
    Label *topic() const { return m_topic; }
    Label *content() const { return m_content; }

protected:
    void layoutSubviews() override;

private:
    FaultListData m_model;
    QPointer<ImageView> m_cellLine;
    QPointer<ImageView> m_cellIcon;
    QPointer<Label> m_month;
    QPointer<Label> m_day;
    QPointer<ImageView> m_troubleIconImage;
    QPointer<QWidget> m_bgView;
    QPointer<Label> m_topic;
    QPointer<Label> m_content;
};
