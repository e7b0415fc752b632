/*
 * Translates between search form XML and field objects. Reading starts at XMPPSearchResult for an
 * offered form or XMPPSearchReported for an answer; both hand elements to
 * XMPPSearchNode::nodeWithElement, which picks the class by element name and, for form fields, by
 * type. A form field keeps the service's default apart from the value set later, and xmlElment
 * writes the set value or else the default. Tags returned by the xmlElment methods belong to the
 * caller, and a null return means there is nothing to send.
 */
#include "XMPPSearchNode.h"

#include <gloox/tag.h>

Q_LOGGING_CATEGORY(lcXmppSearch, "velmor.xmpp.search")

namespace {

const char *const kDataNamespace = "jabber:x:data";

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// The last child of `tag` named `name`.
const gloox::Tag *lastChild(const gloox::Tag *tag, const std::string &name)
{
    // Runs through all children, so a later one of the same name replaces an earlier one. A null
    // tag gives null, which lets calls be nested, as reportWithElement does for query and x.
    const gloox::Tag *found = nullptr;
    if (tag)
        for (const gloox::Tag *child : tag->children())
            if (child->name() == name)
                found = child;
    return found;
}

QString lastValueText(const gloox::Tag *element)
{
    // A missing value child and an empty one both come out as empty text, and the callers treat
    // them alike.
    const gloox::Tag *value = lastChild(element, "value");
    return value ? text(value->cdata()) : QString();
}

// A text read as a Boolean the way the platform's text does: the first significant character.
bool boolFromText(const QString &value)
{
    // Signs and zeros are passed over and the first other character decides: "007" reaches 7 and
    // is true, "-yes" reaches y and is true, while "0.5" stops at the point and "false" at f, both
    // false.
    for (QChar c : value.trimmed()) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('0'))
            continue;
        return c == QLatin1Char('y') || c == QLatin1Char('Y') || c == QLatin1Char('t') || c == QLatin1Char('T') ||
               (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    // Reached when the text is empty or holds nothing but signs and zeros, such as "+0".
    return false;
}

QString valueText(const QVariant &value)
{
    // QVariant would write a Boolean as "true" or "false"; this keeps to the digits.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

// --- XMPPSearchNode ---------------------------------------------------------------------------------

XMPPSearchNodePtr XMPPSearchNode::nodeWithElement(const gloox::Tag *element)
{
    if (!element)
        return nullptr;
    if (element->name() == "field")
        return XMPPSearchFieldNode::nodeWithElement(element);
    // Only the element's name is kept. Its text is not read, so an old-style field starts without
    // value or default.
    auto node = std::make_shared<XMPPSearchSingleNode>();
    node->m_name = text(element->name());
    return node;
}

// Each subclass overrides this, so copying through a base pointer keeps the class of the node and
// with it the right xmlElment.
XMPPSearchNodePtr XMPPSearchNode::copy() const
{
    return copyInto(std::make_shared<XMPPSearchNode>());
}

QString XMPPSearchNode::description() const
{
    return QStringLiteral("%1   %2").arg(QString::fromLatin1(className()), m_name);
}

// --- XMPPSearchSingleNode -----------------------------------------------------------------------------

gloox::Tag *XMPPSearchSingleNode::xmlElment() const
{
    if (m_name.isEmpty()) {
        qCCritical(lcXmppSearch) << "Node name is nil.";
        return nullptr;
    }
    auto *tag = new gloox::Tag(m_name.toStdString());
    // Without a value the element is still made, only empty, whereas a form field with neither
    // value nor default is not made at all.
    if (m_value.isValid() && !m_value.isNull())
        tag->setCData(valueText(m_value).toStdString());
    return tag;
}

XMPPSearchNodePtr XMPPSearchSingleNode::copy() const
{
    return copyInto(std::make_shared<XMPPSearchSingleNode>());
}

// --- XMPPSearchFieldNode ------------------------------------------------------------------------------

XMPPSearchNodePtr XMPPSearchFieldNode::nodeWithElement(const gloox::Tag *element)
{
    // The element must not be null here; XMPPSearchNode::nodeWithElement checks that before
    // passing it on.
    const std::string type = element->findAttribute("type");
    if (type == "boolean")
        return std::make_shared<XMPPSearchBoolNode>(element);
    if (type == "text-single")
        return std::make_shared<XMPPSearchStringSingleNode>(element);
    if (type == "list-single")
        return std::make_shared<XMPPSearchListSingleNode>(element);
    if (type == "jid-single")
        return std::make_shared<XMPPSearchJidSingleNode>(element);
    if (type == "hidden")
        return std::make_shared<XMPPSearchHideNode>(element);
    // Also reached when the type attribute is missing. The parsers in this file leave such fields
    // out of their lists.
    return nullptr;
}

void XMPPSearchFieldNode::initWithElement(const gloox::Tag *element, bool readValue)
{
    if (!element)
        return;
    m_name = text(element->findAttribute("var"));
    m_label = text(element->findAttribute("label"));
    if (readValue) {
        const QString value = lastValueText(element);
        // Empty text leaves the default invalid, so xmlElment sees the field as having none
        // instead of sending an empty value.
        if (!value.isEmpty())
            m_defaultValue = value;
    }
}

gloox::Tag *XMPPSearchFieldNode::xmlElment() const
{
    // With a default of "en" and no value set, "en" is sent; once the value is set to "de", "de"
    // is sent and the default stays as it was.
    const QVariant value = (m_value.isValid() && !m_value.isNull()) ? m_value : m_defaultValue;
    if (m_name.isEmpty() || !value.isValid() || value.isNull()) {
        qCWarning(lcXmppSearch) << "Xml format error, value or var is nil";
        return nullptr;
    }
    auto *field = new gloox::Tag("field");
    field->addAttribute("var", m_name.toStdString());
    new gloox::Tag(field, "value", valueText(value).toStdString());
    return field;
}

gloox::Tag *XMPPSearchFieldNode::xmlFullElment(bool full) const
{
    gloox::Tag *field = xmlElment();
    if (!field || !full)
        return field;
    // Indexed by valueType, so the order must follow those numbers: a list field returns 3 and
    // gets "list-single". Entry 0 only fills the place of the untyped base, which the range check
    // below keeps out.
    static const char *const types[] = {"", "boolean", "text-single", "list-single", "jid-single", "hidden"};
    const int type = valueType();
    if (type >= 1 && type <= 5)
        field->addAttribute("type", types[type]);
    if (!m_label.isEmpty())
        field->addAttribute("label", m_label.toStdString());
    return field;
}

XMPPSearchNodePtr XMPPSearchFieldNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchFieldNode>());
}

// --- typed fields -------------------------------------------------------------------------------------

XMPPSearchBoolNode::XMPPSearchBoolNode(const gloox::Tag *element)
{
    initWithElement(element, true);
    // Turns the service's text into a real Boolean, so a default of "true" is sent back as "1". A
    // missing default stays invalid rather than becoming false, so the field is not answered with
    // "0" unasked.
    if (m_defaultValue.isValid())
        m_defaultValue = boolFromText(m_defaultValue.toString());
}

XMPPSearchNodePtr XMPPSearchBoolNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchBoolNode>());
}

XMPPSearchStringSingleNode::XMPPSearchStringSingleNode(const gloox::Tag *element)
{
    initWithElement(element, true);
}

XMPPSearchNodePtr XMPPSearchStringSingleNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchStringSingleNode>());
}

XMPPSearchListSingleNode::XMPPSearchListSingleNode(const gloox::Tag *element)
{
    initWithElement(element, true);
    // Options keep their order in the element, because setSelected addresses them by position.
    if (element)
        for (const gloox::Tag *child : element->children())
            if (child->name() == "option")
                m_options << XMPPSearchListOption::optionWithElement(child);
}

void XMPPSearchListSingleNode::setSelected(uint index)
{
    if (m_options.isEmpty())
        return;
    // With three options an index of 7 becomes 2. The size check above matters here: with an empty
    // list, size minus one would wrap to a huge unsigned number.
    m_selected = qMin<uint>(index, uint(m_options.size() - 1));
    // The option's value is what gets sent, not its label. Until this runs, m_selected is 0 but no
    // value is set, so xmlElment falls back to the default.
    m_value = m_options.at(int(m_selected)).value;
}

XMPPSearchNodePtr XMPPSearchListSingleNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchListSingleNode>());
}

XMPPSearchJidSingleNode::XMPPSearchJidSingleNode(const gloox::Tag *element)
{
    // The value child is deliberately skipped by passing false, so there is no default and the
    // field can only be written after setValue.
    initWithElement(element, false);
}

XMPPSearchNodePtr XMPPSearchJidSingleNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchJidSingleNode>());
}

XMPPSearchHideNode::XMPPSearchHideNode(const gloox::Tag *element)
{
    // As with the jid field, a value in the element is not taken over as default.
    initWithElement(element, false);
}

XMPPSearchNodePtr XMPPSearchHideNode::copy() const
{
    return copyField(std::make_shared<XMPPSearchHideNode>());
}

// --- options, answers ---------------------------------------------------------------------------------

XMPPSearchListOption XMPPSearchListOption::optionWithElement(const gloox::Tag *element)
{
    XMPPSearchListOption option;
    option.value = lastValueText(element);
    option.label = element ? text(element->findAttribute("label")) : QString();
    return option;
}

gloox::Tag *XMPPSearchListOption::xmlElment() const
{
    if (value.isEmpty() || label.isEmpty()) {
        qCCritical(lcXmppSearch) << "List option had not setted value or label";
        return nullptr;
    }
    auto *option = new gloox::Tag("option");
    option->addAttribute("label", label.toStdString());
    new gloox::Tag(option, "value", value.toStdString());
    return option;
}

XMPPSearchReported XMPPSearchReported::reportWithElement(const gloox::Tag *iq)
{
    XMPPSearchReported report;
    // A missing query or x at either step gives null and so an empty report.
    const gloox::Tag *x = lastChild(lastChild(iq, "query"), "x");
    if (!x)
        return report;
    // The columns are optional: rows are read below whether or not a reported element exists.
    if (const gloox::Tag *reported = lastChild(x, "reported")) {
        for (const gloox::Tag *field : reported->children())
            if (field->name() == "field")
                if (XMPPSearchNodePtr node = XMPPSearchNode::nodeWithElement(field))
                    report.m_reporteds << node;
    }
    for (const gloox::Tag *item : x->children()) {
        if (item->name() != "item")
            continue;
        QVariantMap row;
        for (const gloox::Tag *field : item->children()) {
            if (field->name() != "field")
                continue;
            const QString var = text(field->findAttribute("var"));
            const gloox::Tag *value = lastChild(field, "value");
            // A field without var or without a value child adds no key, while an empty value child
            // adds empty text. If a var repeats within one item, the later text replaces the
            // earlier.
            if (!var.isEmpty() && value)
                row.insert(var, text(value->cdata()));
        }
        // Added even when no field was usable, so the number of rows equals the number of item
        // elements.
        report.m_items << row;
    }
    return report;
}

XMPPSearchResult XMPPSearchResult::resaultWithElement(const gloox::Tag *iq)
{
    XMPPSearchResult result;
    const gloox::Tag *query = lastChild(iq, "query");
    if (!query)
        return result;
    // Read before the type check, so an answer of another type can still carry instructions,
    // though no fields.
    const gloox::Tag *instructions = lastChild(query, "instructions");
    result.m_singleInstructions = instructions ? text(instructions->cdata()) : QString();
    if (!iq || iq->findAttribute("type") != "result")
        return result;
    for (const gloox::Tag *child : query->children()) {
        if (child->name() == "instructions") {
            result.m_tableInstructions = text(child->cdata());
        } else if (child->name() == "x") {
            // Forms of any other namespace are passed over whole.
            if (child->xmlns() != kDataNamespace)
                continue;
            for (const gloox::Tag *field : child->children())
                if (field->name() == "field")
                    if (XMPPSearchNodePtr node = XMPPSearchNode::nodeWithElement(field))
                        result.m_tableFields << node;
        } else if (XMPPSearchNodePtr node = XMPPSearchNode::nodeWithElement(child)) {
            // There is no list of known names: children named first and nick simply become two
            // fields with those names.
            result.m_singleFields << node;
        }
    }
    return result;
}

// singleFields() hands out the stored nodes themselves, so a value set there would change this
// result. Filling in these copies leaves the offered form as received.
QList<XMPPSearchNodePtr> XMPPSearchResult::copyForSingleFields() const
{
    QList<XMPPSearchNodePtr> out;
    for (const XMPPSearchNodePtr &node : m_singleFields)
        out << node->copy();
    return out;
}

// The same for the data form fields; node->copy() is virtual, so each copy keeps its field type.
QList<XMPPSearchNodePtr> XMPPSearchResult::copyForTableFields() const
{
    QList<XMPPSearchNodePtr> out;
    for (const XMPPSearchNodePtr &node : m_tableFields)
        out << node->copy();
    return out;
}
