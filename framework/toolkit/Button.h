#pragma once

#include "Geometry.h"
#include "StretchableImage.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPixmap>

// A button with a title, an image and a background image per state, laid out as on the phone:
// image then title, centred as a pair within the content rectangle (bounds less the content
// insets), each then shifted by its own edge insets (half the difference of the opposite insets
// when centred). clicked() is the touch-up-inside event.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
    using EdgeInsets = Geometry::EdgeInsets;

    explicit Button(QWidget *parent = nullptr);

    void setTitle(const QString &title, int state = Normal);
    QString titleForState(int state) const;
    QString currentTitle() const;
    void setTitleColor(const QColor &color, int state = Normal);
    QColor titleColorForState(int state) const;
    QColor currentTitleColor() const;
    void setTitleShadowColor(const QColor &color, int state = Normal);
    QColor currentTitleShadowColor() const;
    QPointF titleShadowOffset() const { return m_shadowOffset; }
    void setTitleShadowOffset(const QPointF &offset);
    void setImage(const QPixmap &image, int state = Normal);
    QPixmap imageForState(int state) const;
    QPixmap currentImage() const;
    void setBackgroundImage(const QPixmap &image, int state = Normal);
    // A stretchable background is drawn in nine parts over the bounds.
    void setBackgroundImage(const StretchableImage &image, int state = Normal);
    QPixmap backgroundImageForState(int state) const;
    QPixmap currentBackgroundImage() const;
    QFont titleFont() const { return font(); }
    void setTitleFont(const QFont &font) { setFont(font); }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor &color);

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    Qt::Alignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(Qt::Alignment alignment);
    // How a title too long for its rectangle is cut (in the middle by default).
    Qt::TextElideMode titleElideMode() const { return m_elide; }
    void setTitleElideMode(Qt::TextElideMode mode);
    // A title wider than the room beside the image is drawn in a smaller font that fits, down to
    // Label::minimumFontPixelSize (below that it is cut as usual).
    bool adjustsTitleFontSizeToFitWidth() const { return m_adjustsTitleFont; }
    void setAdjustsTitleFontSizeToFitWidth(bool adjusts);
    // The font the title is drawn in now (the title font, or the smaller one that fits).
    QFont drawnTitleFont() const;
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImage = adjusts; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return isDown(); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int currentState() const;

    // The title's size in the drawn title font on one line ((0, 0) without a title), and where
    // title and image are drawn now.
    QSizeF titleSize() const;
    QRectF titleRect() const;
    // Whether the title is drawn whole: not elided, and inside the button.
    bool showsWholeTitle() const;
    QRectF imageRect() const;
    void sizeToFit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T>
    T forState(const QHash<int, T> &table, int state) const;
    void layoutRects(QRectF *image, QRectF *title) const;

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QColor> m_shadowColors;
    QHash<int, QPixmap> m_images;
    QHash<int, StretchableImage> m_backgrounds;
    QPointF m_shadowOffset;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    Qt::TextElideMode m_elide = Qt::ElideMiddle;
    bool m_adjustsImage = true;
    bool m_adjustsTitleFont = false;
    bool m_selected = false;
    int m_tag = 0;
};
