#pragma once

#include <QColor>
#include <QWidget>

// A row of page dots, the current one highlighted. A tap left of the current dot goes one page
// back, right of it one page on, emitting valueChanged(); setCurrentPage() does not.
class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    virtual void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    virtual void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides);
    QColor pageIndicatorTintColor() const { return m_dot; }
    void setPageIndicatorTintColor(const QColor &color);
    QColor currentPageIndicatorTintColor() const { return m_currentDot; }
    void setCurrentPageIndicatorTintColor(const QColor &color);

    // Width of the dot row for `pages` pages (dots 7 wide, 9 apart) and the control height 37.
    static QSize sizeForNumberOfPages(int pages);
    // Where dot `page` is drawn.
    QRectF indicatorRect(int page) const;

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateVisibility();

    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_dot = QColor(255, 255, 255, 90);
    QColor m_currentDot = Qt::white;
};
