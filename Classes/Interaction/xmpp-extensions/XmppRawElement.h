#pragma once

#include <gloox/stanzaextension.h>
#include <gloox/tag.h>

#include <memory>
#include <string>

// A stanza element kept as it stood on the wire: registered with an XPath-like filter (e.g.
// "/message" for the stanza root, "/iq/vCard[@xmlns='vcard-temp']"), it clones the matched tag on
// receipt, and, added to an outgoing stanza, writes a clone of the tag it was given. Each filter
// needs its own extension type number.
class XmppRawElement : public gloox::StanzaExtension
{
public:
    XmppRawElement(int type, const std::string &filter, const gloox::Tag *tag = nullptr);
    XmppRawElement(const XmppRawElement &other);

    const std::string &filterString() const override { return m_filter; }
    gloox::StanzaExtension *newInstance(const gloox::Tag *tag) const override;
    gloox::Tag *tag() const override;
    gloox::StanzaExtension *clone() const override { return new XmppRawElement(*this); }

    // The matched (or given) element; null when none.
    const gloox::Tag *element() const { return m_tag.get(); }

private:
    std::string m_filter;
    std::unique_ptr<gloox::Tag> m_tag;
};

namespace XmppRawXml {
// Parses one XML element from text (no DTD, no entities beyond the five predefined ones); null
// when the text is not one well-formed element.
std::unique_ptr<gloox::Tag> parse(const std::string &xml);
} // namespace XmppRawXml
