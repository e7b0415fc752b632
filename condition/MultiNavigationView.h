#pragma once

#include "DelegatePointer.h"
#include "Geometry.h"
#include "ImageView.h"
#include "Label.h"
#include "ScrollView.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class ClockAnimation;
class MultiNavigationView;

// One text tab of a MultiNavigationView, with a background per state and a red tip dot.
class MultiNavigationItemView : public QWidget
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(MultiNavigationItemView *)>;
    using EdgeInsets = Geometry::EdgeInsets;
    // Control states as the phone numbers them.
    enum State { Normal = 0, Highlighted = 1, Selected = 4 };

    MultiNavigationItemView(qreal width, qreal height, const QString &text, ClickHandler clickHandler,
                            QWidget *parent = nullptr);

    // 16 on a 3x screen, 15 on a 750 × 1334 (or 375 × 667) display mode, else 14.
    static int textSize();

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    void setBackgroundImage(const QPixmap &image, int state);
    void setTextColor(const QColor &color, int state);
    EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    bool showTip() const { return m_showTip; }
    void setShowTip(bool show);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    Label *contentTextView() const { return m_contentTextView; }
    ImageView *backgroundView() const { return m_backgroundView; }
    QWidget *tipView() const { return m_tipView; }
    void click();

private:
    void layoutBackground();

    QRectF m_frame;
    QPointer<Label> m_contentTextView;
    QPointer<ImageView> m_backgroundView;
    QPointer<QWidget> m_tipView;
    QColor m_normalColor{139, 144, 145};
    QColor m_selectedColor{45, 150, 222};
    bool m_showTip = false;
    bool m_selected = false;
    EdgeInsets m_imageEdgeInsets;
    ClickHandler m_clickHandler;
};

class MultiNavigationDelegate
{
public:
    virtual ~MultiNavigationDelegate() = default;
    // Told before the selection moves (currentSelectedIndex still names the former tab).
    virtual void multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *itemView, int itemIndex)
    {
        Q_UNUSED(view) Q_UNUSED(itemView) Q_UNUSED(itemIndex)
    }
};

// A sideways strip of text tabs with one selected. Once more tabs are added than fit, every tab
// narrows so that part of the next one shows and the strip scrolls. A line runs along the bottom
// with a selection bar under the selected tab.
class MultiNavigationView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int selectionMs = 300;

    MultiNavigationView(qreal maxWidth, qreal maxHeight, int maxItemShowCount, int style, QWidget *parent = nullptr);

    MultiNavigationItemView *addItem(const QString &text, bool showTip);
    const QList<MultiNavigationItemView *> &items() const { return m_items; }
    qreal itemWidth() const { return m_itemWidth; }

    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    // Moves the bar and the selection in one 0.3 s animation; the selected index or one outside the
    // tabs changes nothing.
    void setCurrentSelectedIndex(int index);
    MultiNavigationDelegate *navigationDelegate() const { return m_delegate.get(); }
    void setNavigationDelegate(MultiNavigationDelegate *delegate) { m_delegate = delegate; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool showBottomSelectedView() const { return m_showBottomSelectedView; }
    void setShowBottomSelectedView(bool show);
    void setBackgroundColor(const QColor &color);

    ScrollView *container() const { return m_normalItemContainer; }
    QRectF selectedBackgroundFrame() const;
    QRectF bottomLineFrame() const;
    bool isAnimating() const;

private:
    void itemClicked(MultiNavigationItemView *item);

    qreal m_maxWidth;
    qreal m_maxHeight;
    int m_maxItemShowCount;
    int m_style;
    qreal m_itemWidth;
    qreal m_itemSpaceX = 0;
    QList<MultiNavigationItemView *> m_items;
    QPointer<ScrollView> m_normalItemContainer;
    QPointer<ImageView> m_bottomLineView;
    QPointer<ImageView> m_selectedBackgroundView;
    int m_currentSelectedIndex = -1;
    bool m_scrollEnabled = true;
    bool m_showBottomSelectedView = true;
    qreal m_bottomLineHeight = 2;
    QColor m_bottomLineColor{170, 170, 170};
    QColor m_bottomSelectedViewColor;
    DelegatePointer<MultiNavigationDelegate> m_delegate;
    ClockAnimation *m_animation = nullptr;
};
