/*
 * Converts between user names and JID nodes with one escape table that serves both directions.
 * escapeAt() recognises a sequence at a given position; escaping uses it to decide whether a
 * backslash is ambiguous, unescaping to find what to replace. The two gloox helpers at the end
 * apply these conversions when a JID is built or read.
 */
#include "XmppJid.h"

#include "XmppStream.h"

#include <array>
#include <utility>

namespace {

// XEP-0106: the characters a node may not hold and their escapes.
constexpr std::array<std::pair<char16_t, const char16_t *>, 10> kEscapes{{
    {u' ', u"\\20"},
    {u'"', u"\\22"},
    {u'&', u"\\26"},
    {u'\'', u"\\27"},
    {u'/', u"\\2f"},
    {u':', u"\\3a"},
    {u'<', u"\\3c"},
    {u'>', u"\\3e"},
    {u'@', u"\\40"},
    {u'\\', u"\\5c"},
}};

// Whether `text` at `at` starts one of the escape sequences (case-insensitive hex).
int escapeAt(const QString &text, qsizetype at)
{
    // An escape takes three characters, so a backslash among the last two cannot start one.
    if (at + 3 > text.size() || text.at(at) != u'\\')
        return -1;
    // The table holds lower-case hex, so "\2F" is found as "\2f".
    const QString code = text.mid(at, 3).toLower();
    for (size_t i = 0; i < kEscapes.size(); ++i)
        if (code == QString::fromUtf16(kEscapes[i].second))
            return int(i);
    return -1;
}

} // namespace

namespace XmppJid {

// For example "a b" becomes "a\20b", while the literal name "a\20b" becomes "a\5c20b", so
// unescaping gives back each original. In "a\b" the backslash starts no escape and stays as it is.
QString escapeJidNode(const QString &node)
{
    QString out;
    out.reserve(node.size());
    for (qsizetype i = 0; i < node.size(); ++i) {
        const QChar c = node.at(i);
        // A backslash is escaped only where it would otherwise read as the start of an escape.
        if (c == u'\\' && escapeAt(node, i) < 0) {
            out += c;
            continue;
        }
        bool escaped = false;
        for (const auto &[ch, code] : kEscapes) {
            if (c == QChar(ch)) {
                out += QString::fromUtf16(code);
                escaped = true;
                break;
            }
        }
        if (!escaped)
            out += c;
    }
    return out;
}

QString unescapeJidNode(const QString &node)
{
    QString out;
    out.reserve(node.size());
    for (qsizetype i = 0; i < node.size(); ++i) {
        const int index = escapeAt(node, i);
        if (index >= 0) {
            out += QChar(kEscapes[size_t(index)].first);
            // Skips two of the three characters; the loop's own step skips the third, so the
            // replaced text is not scanned again and "\5c20" yields "\20", not a space.
            i += 2;
        } else {
            out += node.at(i);
        }
    }
    return out;
}

gloox::JID jidWithUnescapedUser(const QString &user, const QString &resource)
{
    gloox::JID jid;
    jid.setServer(XmppStream::getHostDomain().toStdString());
    jid.setUsername(escapeJidNode(user).toStdString());
    if (!resource.isEmpty())
        jid.setResource(resource.toStdString());
    return jid;
}

QString unescapedUser(const gloox::JID &jid)
{
    return unescapeJidNode(QString::fromStdString(jid.username()));
}

} // namespace XmppJid
