#pragma once

#include "KZImageView.h"
#include "Label.h"
#include "MerchantReplies.h"
#include "TableViewCell.h"

#include <QPointer>


// One merchant row (88 high): logo, name with the category badge, phone, distance, address and
// the divider. The badge shows only while the row has a category.
class SpecialTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal contentPadding = 8;
    static constexpr int rowHeight = 88;

    explicit SpecialTableViewCell(const QString &reuseIdentifier, int width = 320, QWidget *parent = nullptr);

    const SpecialServiceInfo &detailData() const { return m_detailData; }
    void setDetailData(const SpecialServiceInfo &info);
    QString catagory() const { return m_catagory; }
    void setCatagory(const QString &catagory);

    KZImageView *logo() const { return m_logo; }
    Label *nameLabel() const { return m_name; }
    Label *catagoryLabel() const { return m_badge; }
    Label *phoneLabel() const { return m_phone; }
    Label *distanceLabel() const { return m_distance; }
    Label *addressLabel() const { return m_address; }

private:
    void setUP();
    void layoutParts();

    int m_width;
    SpecialServiceInfo m_detailData;
    QString m_catagory;
    QPointer<KZImageView> m_logo;
    QPointer<Label> m_name, m_badge, m_phone, m_distance, m_address;
    QPointer<QWidget> m_line;
};
