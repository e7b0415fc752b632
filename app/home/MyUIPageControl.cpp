/*
 * Shows the page position as a row of small bars, rebuilt whenever the page count is set. The
 * control places itself around a stored centre, and its fractional frame is rounded to pixels only
 * for the widget. Setting the count or the current page ends in restyle(), which looks the bars up
 * by tag and marks the current one.
 */
#include "MyUIPageControl.h"

#include "Button.h"
#include "FenwoldColor.h"

using namespace Qt::Literals::StringLiterals;

MyUIPageControl::MyUIPageControl(const QPointF &center, QWidget *parent) : QWidget(parent), m_center(center)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_frame = QRectF(center, QSizeF());
    setGeometry(m_frame.toRect());
}

QSizeF MyUIPageControl::sizeForNumberOfPages(int pages)
{
    // Each bar is 15 wide and followed by a gap of 6, except the last: 3 pages take 21 * 3 - 6 =
    // 57.
    return {21.0 * pages - 6, 3};
}

void MyUIPageControl::setCenter(const QPointF &center)
{
    m_center = center;
    // The frame is 3 high, so a middle at y + 0.5 puts its top at y - 1, where setNumberOfPages()
    // puts it too.
    m_frame.moveCenter(QPointF(center.x(), center.y() + 0.5));
    setGeometry(m_frame.toRect());
}

void MyUIPageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = qMax(0, pages);
    setVisible(!(m_hidesForSinglePage && m_numberOfPages == 1));
    // Deleted at once, not later, or bar() could still find an old bar under the tag of a new one.
    qDeleteAll(findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly));
    const qreal width = 21.0 * m_numberOfPages - 6;
    m_frame = QRectF(m_center.x() - width / 2, m_center.y() - 1, width, 3);
    setGeometry(m_frame.toRect());
    for (int k = 0; k < m_numberOfPages; ++k) {
        auto *button = new Button(this);
        button->setGeometry(21 * k, 0, 15, 3);
        button->setBackgroundColor(Qt::transparent);
        if (!m_normal.isNull())
            button->setImage(m_normal, Button::Normal);
        if (!m_highlighted.isNull())
            button->setImage(m_highlighted, Button::Selected);
        button->setTag(kBarTagBase + k);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->show();
    }
    // Going from 5 pages to 2 with page 4 current returns to page 0, not to the last page.
    if (m_currentPage >= m_numberOfPages)
        m_currentPage = 0;
    restyle();
}

void MyUIPageControl::setCurrentPage(int page)
{
    if (page < 0 || page >= m_numberOfPages)
        return;
    m_currentPage = page;
    restyle();
}

Button *MyUIPageControl::bar(int index) const
{
    for (Button *button : findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly))
        if (button->tag() == kBarTagBase + index)
            return button;
    return nullptr;
}

void MyUIPageControl::restyle()
{
    for (int k = 0; k < m_numberOfPages; ++k) {
        Button *button = bar(k);
        if (!button)
            continue;
        const bool selected = k == m_currentPage;
        button->setSelected(selected);
        if (selected && m_highlighted.isNull())
            button->setBackgroundColor(Fenwold::Color::colorWithHexString(u"#005bac"_s));
        else if (!selected && m_normal.isNull())
            button->setBackgroundColor(Fenwold::Color::colorWithHexString(u"#909090"_s));
    }
}
