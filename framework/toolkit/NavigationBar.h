#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class BarButtonItem;
class ViewController;
class QLabel;

// The bar at the top of a navigation stack: the top screen's title (or title view) centred, its
// left and right items at the edges, a back button when the screen has no left items. 44 points
// high; the navigation controller puts a 20-point status strip of the same colour above it.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);

    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor &color);
    // Colour of item titles.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font);

    // Shows the navigation item of `screen`; `showBack` adds a back button (when the screen has
    // no left items) that runs `onBack`.
    void showItem(ViewController *screen, bool showBack, std::function<void()> onBack);
    ViewController *screen() const { return m_screen; }

    // The screen's whole title; the bar shows it cut with "…" when it does not fit.
    QString titleText() const;
    // The widgets now shown for the left and right items, in order from the edge (spaces excluded).
    QList<QWidget *> leftItemWidgets() const { return m_leftWidgets; }
    QList<QWidget *> rightItemWidgets() const { return m_rightWidgets; }
    QWidget *backButton() const { return m_backButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearItems();
    QWidget *widgetForItem(BarButtonItem *item);
    void relayout();
    void applyColors();

    QColor m_barTint = QColor(0xf7, 0xf7, 0xf7);
    QColor m_tint = QColor(0x00, 0x7a, 0xff);
    QColor m_titleColor = Qt::black;
    QFont m_titleFont;
    QPointer<ViewController> m_screen;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<QWidget *> m_leftWidgets;
    QList<QWidget *> m_rightWidgets;
    QList<QPointer<QWidget>> m_customViews; // borrowed from items
    QList<QPointer<QWidget>> m_ownButtons;  // made here
    QList<BarButtonItem *> m_leftItems;
    QList<BarButtonItem *> m_rightItems;
    QPointer<QWidget> m_backButton;
};
