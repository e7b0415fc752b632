#pragma once

#include "HomeReplies.h"
#include "TableViewCell.h"

#include <QPointer>
#include <functional>

class Button;
class KZImageView;
class Label;

// One partner service page as a card: the banner picture (`pic`), the name and "立即查看", which
// calls serviceConfigCellClickHandler with the entry.
class VehicleServiceConfigTableCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int contentPadding = 8;

    VehicleServiceConfigTableCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    const VehicleServiceUrlConfigDetail &detailData() const { return m_detailData; }
    void setDetailData(const VehicleServiceUrlConfigDetail &detail);

    using ClickHandler = std::function<void(const VehicleServiceUrlConfigDetail &)>;
    void setServiceConfigCellClickHandler(ClickHandler handler) { m_handler = std::move(handler); }

    KZImageView *bannerView() const { return m_banner; }
    Label *titleLabel() const { return m_title; }
    Button *viewButton() const { return m_button; }

    // The row height in a table `width` wide: width / 2 + 84 (the banner is half the width high).
    static qreal cellHeight(qreal width);

protected:
    void layoutSubviews() override;

private:
    VehicleServiceUrlConfigDetail m_detailData;
    ClickHandler m_handler;
    KZImageView *m_banner = nullptr;
    Label *m_title = nullptr;
    Button *m_button = nullptr;
};
