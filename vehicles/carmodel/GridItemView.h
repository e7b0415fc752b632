#pragma once

#include "DelegatePointer.h"
#include "GridItem.h"

#include <QColor>
#include <QWidget>

class GridItemView;
class KZImageView;
class Label;

class GridItemViewDelegate
{
public:
    virtual ~GridItemViewDelegate() = default;
    virtual void GridItemViewClick(GridItemView *view) { Q_UNUSED(view) }
};

// A tappable picture with its caption under it. Type 0 builds the picture and caption; any other
// type builds nothing.
class GridItemView : public QWidget
{
    Q_OBJECT
public:
    GridItemView(const QRectF &frame, int type, QWidget *parent = nullptr);

    int type() const { return m_type; }
    KZImageView *imageView() const { return m_imageView; }
    Label *sortNameLabel() const { return m_sortNameLabel; }
    const GridItem &itemInfo() const { return m_itemInfo; }
    void setItemInfo(const GridItem &item);
    QColor textColor() const { return m_textColor; }
    // An invalid colour is ignored.
    void setTextColor(const QColor &color);
    GridItemViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(GridItemViewDelegate *delegate) { m_delegate = delegate; }

    // Side of the square picture in a view `width` wide: width − 20, within 0..64.
    static qreal pictureSide(qreal width);
    // What a tap does.
    void onClick();

private:
    void setUp();

    int m_type;
    KZImageView *m_imageView = nullptr;
    Label *m_sortNameLabel = nullptr;
    GridItem m_itemInfo;
    QColor m_textColor;
    DelegatePointer<GridItemViewDelegate> m_delegate;
};
