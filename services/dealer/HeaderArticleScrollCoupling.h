#pragma once

#include <QtGlobal>
#include <optional>

// The header above an article scrolls away before the article moves, and comes back before the
// article can be pulled past its top. Fed with the container's and the article's vertical
// offsets after the article scrolled; answers the container's new offset (the article's offset
// then goes back to 0), or nothing when neither changes.
class HeaderArticleScrollCoupling
{
public:
    static constexpr qreal gap = 8;

    void setHeaderHeight(qreal height) { m_headerHeight = height; }
    qreal headerHeight() const { return m_headerHeight; }
    // The container's largest offset: the header and the gap below it scrolled away.
    qreal limit() const { return m_headerHeight + gap; }

    std::optional<qreal> containerOffsetAfterArticleScroll(qreal containerOffset, qreal articleOffset) const;

private:
    qreal m_headerHeight = 0;
};
