#pragma once

#include "BadgeView.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class ImageView;
class Label;

// One tile of a GridMenuView: a background that highlights while pressed, an image, a title with
// an optional subtitle (style 1) and an optional badge. A release inside the tile clicks it.
class GridMenuItemView : public QWidget
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(GridMenuItemView *item)>;

    GridMenuItemView(const QRectF &frame, int style, ClickHandler clickHandler, QWidget *parent = nullptr);
    GridMenuItemView(const QRectF &frame, ClickHandler clickHandler, QWidget *parent = nullptr)
        : GridMenuItemView(frame, 0, std::move(clickHandler), parent)
    {
    }

    // The badge's font by screen: 10 on the small screens, 14 on the large ones, else 12.
    static int badgeFontSize();

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setText(const QString &text) { setTitle(text); }
    void setSubText(const QString &text);
    void setImage(const QPixmap &image);
    void setTextColor(const QColor &color);
    // State 0 the normal background, any other the highlighted one.
    void setBackgroundImage(const QPixmap &image, int state);
    qreal imageOffsetX() const { return m_imageOffsetX; }
    void setImageOffsetX(qreal x);
    QSizeF imageSize() const { return m_imageSize; }
    void setImageSize(const QSizeF &size);
    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString &text);
    int style() const { return m_style; }
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size) { m_fontSize = size; }
    qreal subFontSize() const { return m_subFontSize; }
    void setSubFontSize(qreal size) { m_subFontSize = size; }
    const ClickHandler &clickHandler() const { return m_clickHandler; }
    void setClickHandler(ClickHandler handler) { m_clickHandler = std::move(handler); }

    Label *titleView() const { return m_titleView; }
    Label *subTitleView() const { return m_subTitleView; }
    ImageView *imageView() const { return m_imageView; }
    ImageView *backgroundView() const { return m_backgroundView; }
    BadgeView *badgeView() const { return m_badgeView; }
    bool isHighlighted() const;

    void onClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUp();

    int m_style = 0;
    QString m_title;
    QString m_badgeText;
    qreal m_imageOffsetX = 25;
    bool m_touching = false; // a press on the tile lasts
    QPointF m_pressGlobal;
    QSizeF m_imageSize;
    qreal m_imageMargin = 0;
    qreal m_fontSize = 14;
    qreal m_subFontSize = 12;
    ClickHandler m_clickHandler;
    Label *m_titleView = nullptr;
    Label *m_subTitleView = nullptr;
    ImageView *m_imageView = nullptr;
    ImageView *m_backgroundView = nullptr;
    QPointer<BadgeView> m_badgeView;
};

// Equal tiles in `rows` × `cols` with margins between them; each added item gets a click handler.
class GridMenuView : public QWidget
{
    Q_OBJECT
public:
    explicit GridMenuView(const QRectF &frame, int style = 0, QWidget *parent = nullptr);

    int rows() const { return m_rows; }
    void setRows(int rows);
    int cols() const { return m_cols; }
    void setCols(int cols);
    qreal subMenuMarginH() const { return m_marginH; }
    void setSubMenuMarginH(qreal margin);
    qreal subMenuMarginV() const { return m_marginV; }
    void setSubMenuMarginV(qreal margin);
    qreal menuCornerRadius() const { return m_cornerRadius; }
    void setMenuCornerRadius(qreal radius) { m_cornerRadius = radius; }
    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    qreal menuItemHeight() const { return m_itemHeight; }
    void setMenuItemHeight(qreal height) { m_itemHeight = height; }
    qreal menuItemWidth() const { return m_itemWidth; }

    // Where item `n` stands.
    QRectF itemFrame(int n) const;
    // Null when the grid is full.
    GridMenuItemView *addItemWithClickHandler(GridMenuItemView::ClickHandler handler);
    QList<GridMenuItemView *> items() const { return m_items; }

private:
    void setUp();
    void updateWidth();
    void updateHeight();

    qreal m_padding = 0;
    qreal m_itemWidth = 0;
    qreal m_itemHeight = 0;
    int m_rows = 0;
    int m_cols = 0;
    qreal m_marginH = 0;
    qreal m_marginV = 0;
    qreal m_cornerRadius = 0;
    int m_style = 0;
    QList<GridMenuItemView *> m_items;
};
