#pragma once

#include "StatisticsReplies.h"
#include "TableViewCell.h"

#include <QPointer>
#include <QStringList>

#include "ImageView.h"
#include "Label.h"

// A row of the vehicle history timeline: the day's dot with month and day (hidden when the row
// falls on the day of the row before), the type icon, and a bubble with the topic, the cost line
// (only with a cost) and the remark.
class CustomCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit CustomCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    const VehicleHistory &Model() const { return m_model; }
    void setModel(const VehicleHistory &model);

    // "备注:<content>" in 14 px within 230 x 4000, plus 10.
    static qreal getCellViewHeight(const VehicleHistory &model);
    // "主题:<topic>" in bold 17 px within 230 x 4000, plus 1.
    static qreal getTopicHeight(const QString &topic);
    // remark + cost line (0 without a cost) + topic at width 180 + 16.
    static qreal getViewHeight(const VehicleHistory &model);
    // The timeline icon of a type 1–6; the expense category's icon for any other type.
    static QString iconNameForType(int type);

    QStringList typeImageArray() const { return m_typeImageArray; }
    ImageView *cellLine() const { return m_cellLine; }
    ImageView *cellIcon() const { return m_cellIcon; }
    ImageView *typeImageView() const { return m_typeImageView; }
    QWidget *bgView() const { return m_bgView; }
    Label *date() const { return m_date; }
    Label *day() const { return m_day; }
    Label *topic() const { return m_topic; }
    Label *costLabel() const { return m_costLabel; }
    Label *content() const { return m_content; }
    QWidget *lineView() const { return m_lineView; }

protected:
    void layoutSubviews() override;

private:
    void initView();

    VehicleHistory m_model;
    QStringList m_typeImageArray;
    QPointer<ImageView> m_cellLine;
    QPointer<ImageView> m_cellIcon;
    QPointer<ImageView> m_typeImageView;
    QPointer<QWidget> m_bgView;
    QPointer<Label> m_date;
    QPointer<Label> m_day;
    QPointer<Label> m_topic;
    QPointer<Label> m_costLabel;
    QPointer<Label> m_content;
    QPointer<QWidget> m_lineView;
};
