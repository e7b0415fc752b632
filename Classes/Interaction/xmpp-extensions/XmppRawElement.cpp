/*
 * Carries whole XML elements through gloox as deep copies. Each object owns its tag and hands out
 * clones, so the caller of tag() or newInstance() owns the result, while parse() builds such a tag
 * from text.
 */
#include "XmppRawElement.h"

#include <gloox/parser.h>
#include <gloox/taghandler.h>

XmppRawElement::XmppRawElement(int type, const std::string &filter, const gloox::Tag *tag)
    : gloox::StanzaExtension(type)
    , m_filter(filter)
    , m_tag(tag ? tag->clone() : nullptr)
{
}

XmppRawElement::XmppRawElement(const XmppRawElement &other)
    : gloox::StanzaExtension(other.extensionType())
    , m_filter(other.m_filter)
    , m_tag(other.m_tag ? other.m_tag->clone() : nullptr)
{
}

gloox::StanzaExtension *XmppRawElement::newInstance(const gloox::Tag *tag) const
{
    return new XmppRawElement(extensionType(), m_filter, tag);
}

gloox::Tag *XmppRawElement::tag() const
{
    return m_tag ? m_tag->clone() : nullptr;
}

namespace {

class Collector : public gloox::TagHandler
{
public:
    void handleTag(gloox::Tag *tag) override
    {
        ++count;
        // A clone is needed because the parser, built with true below, deletes its own tag after
        // this call.
        if (!root)
            root.reset(tag->clone());
    }
    std::unique_ptr<gloox::Tag> root;
    int count = 0;
};

} // namespace

std::unique_ptr<gloox::Tag> XmppRawXml::parse(const std::string &xml)
{
    if (xml.find("<!") != std::string::npos)
        return nullptr; // no DTDs, comments or CDATA sections in what we read
    Collector collector;
    gloox::Parser parser(&collector, true);
    std::string data = xml;
    // feed() returns -1 on success, otherwise the position of the error. The count rejects an
    // unclosed element (0) and two siblings such as "<a/><b/>" (2).
    if (parser.feed(data) >= 0 || collector.count != 1)
        return nullptr;
    return std::move(collector.root);
}
