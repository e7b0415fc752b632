#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class Button;

// A page indicator drawn as a row of short bars, one per page, the current one highlighted.
// Bars are buttons that take no touches, tagged kBarTagBase + their index.
class MyUIPageControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarTagBase = 150;

    explicit MyUIPageControl(const QPointF &center, QWidget *parent = nullptr);

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    // Ignored unless below numberOfPages().
    void setCurrentPage(int page);
    // The pictures and the single-page rule take effect at the next setNumberOfPages().
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }
    QPixmap imagePageStateNormal() const { return m_normal; }
    void setImagePageStateNormal(const QPixmap &image) { m_normal = image; }
    QPixmap imagePageStateHightlighted() const { return m_highlighted; }
    void setImagePageStateHightlighted(const QPixmap &image) { m_highlighted = image; }

    // Moves the control so that its bars stay centred on `center`.
    void setCenter(const QPointF &center);

    static QSizeF sizeForNumberOfPages(int pages);
    // The bar of page `index`, or nullptr.
    Button *bar(int index) const;
    // The frame the control takes for its pages, in its parent's points.
    QRectF frameF() const { return m_frame; }

private:
    void restyle();

    QPointF m_center;
    QRectF m_frame;
    bool m_hidesForSinglePage = true;
    QPixmap m_normal;
    QPixmap m_highlighted;
    int m_numberOfPages = 0;
    int m_currentPage = 0;
};
