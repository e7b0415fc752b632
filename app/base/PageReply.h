#pragma once

#include <QJsonObject>
#include <QJsonValue>

// The paging members of a page reply (`pageNo`, `pages`) as every paged list reads them, made
// safe for arithmetic by the reply-number clamp. A missing or null member is 0. A page count
// below 0 or not a number is 0, one beyond the 32-bit range the largest count. A page number that
// is below 0, not a number or too large to have a next page ends the paging: next() is then past
// the last page, so nothing more is asked for.
class PageReply
{
public:
    static PageReply of(const QJsonObject &reply);
    static PageReply read(const QJsonValue &pageNo, const QJsonValue &pages);
    // A count (`totalRecordNum`) read by the same rule as `pages`.
    static int count(const QJsonValue &value);

    int pages() const { return m_pages; }
    // The page to ask for next: the reply's pageNo + 1, or at least `pages` once paging ended.
    int next() const { return m_next; }
    // Whether more pages follow this one (pageNo + 1 < pages).
    bool hasMore() const { return m_next < m_pages; }

private:
    int m_pages = 0;
    int m_next = 1;
};
