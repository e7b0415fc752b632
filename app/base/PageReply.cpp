/*
 * Turns the page number and page count of a reply into the next page to ask for, tolerating absent
 * values.
 */
#include "PageReply.h"

#include "FenwoldNumber.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kLargest = std::numeric_limits<int>::max();

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

PageReply PageReply::of(const QJsonObject &reply)
{
    return read(reply.value(u"pageNo"_s), reply.value(u"pages"_s));
}

PageReply PageReply::read(const QJsonValue &pageNo, const QJsonValue &pages)
{
    PageReply page;
    page.m_pages = count(pages);
    // An absent page number counts as page 0, so the next page is 1.
    const qint64 number = isAbsent(pageNo) ? 0 : Fenwold::Number::bounded(pageNo.toVariant(), 0, kLargest, -1);
    // A page number out of range: nothing follows it.
    page.m_next = number < 0 || number >= kLargest ? qMax(page.m_pages, 1) : int(number) + 1;
    return page;
}

int PageReply::count(const QJsonValue &value)
{
    return isAbsent(value) ? 0 : int(Fenwold::Number::bounded(value.toVariant(), 0, kLargest, 0));
}
