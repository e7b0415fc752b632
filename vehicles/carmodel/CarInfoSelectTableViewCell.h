#pragma once

#include "GridItem.h"
#include "TableViewCell.h"

class KZImageView;
class Label;

// A row of the brand, model and style lists: logo, selection dot and name.
class CarInfoSelectTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit CarInfoSelectTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                                        QWidget *parent = nullptr);

    KZImageView *carLogoView() const { return m_carLogoView; }
    QWidget *selectedTipView() const { return m_selectedTipView; }
    Label *itemDescriptionLabel() const { return m_itemDescriptionLabel; }
    Label *priceRangeLabel() const { return m_priceRangeLabel; }

    const GridItem &itemInfo() const { return m_itemInfo; }
    // Shows the item: an `imageUrl` beginning with "http://" is loaded, any other is the name of a
    // bundle picture.
    void setItemInfo(const GridItem &item);
    bool isThreeTableView() const { return m_isThreeTableView; }
    void setIsThreeTableView(bool on);
    QString priceRange() const { return m_priceRange; }
    void setPriceRange(const QString &priceRange);

    void setSelected(bool selected, bool animated = false) override;

protected:
    void layoutSubviews() override;

private:
    void setUP();

    KZImageView *m_carLogoView = nullptr;
    QWidget *m_selectedTipView = nullptr;
    Label *m_itemDescriptionLabel = nullptr;
    Label *m_priceRangeLabel = nullptr;
    GridItem m_itemInfo;
    bool m_isThreeTableView = false;
    QString m_priceRange;
};
