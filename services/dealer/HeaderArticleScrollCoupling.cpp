/*
 * Moves the container by the article's offset, clamped between 0 and limit(): a header of 92
 * allows 100, so container 90 and article 30 give 100.
 */
#include "HeaderArticleScrollCoupling.h"

#include <algorithm>

std::optional<qreal> HeaderArticleScrollCoupling::containerOffsetAfterArticleScroll(qreal containerOffset,
                                                                                   qreal articleOffset) const
{
    if (articleOffset > 0 && containerOffset < limit())
        return std::min(containerOffset + articleOffset, limit());
    if (articleOffset < 0 && containerOffset > 0)
        return std::max(containerOffset + articleOffset, qreal(0));
    return std::nullopt;
}
