#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcXmppSearch)

namespace gloox {
class Tag;
}

class XMPPSearchNode;
using XMPPSearchNodePtr = std::shared_ptr<XMPPSearchNode>;

// A search field of a jabber:iq:search form: an old-style query child or a jabber:x:data field.
// Values are copied with copy(): name, default value, value and (for form fields) label.
class XMPPSearchNode
{
public:
    virtual ~XMPPSearchNode() = default;

    // A field object for `element`: "field" elements by their type (unknown types give nullptr),
    // any other element an old-style field named after it.
    static XMPPSearchNodePtr nodeWithElement(const gloox::Tag *element);

    // 0 base, 1 boolean, 2 text (and old-style), 3 list-single, 4 jid-single, 5 hidden.
    virtual int valueType() const { return 0; }
    virtual const char *className() const { return "XMPPSearchNode"; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QVariant defaultValue() const { return m_defaultValue; }
    QVariant value() const { return m_value; }
    virtual void setValue(const QVariant &value) { m_value = value; }
    // The element to send (owned by the caller), or nullptr with a log line when it cannot be made.
    virtual gloox::Tag *xmlElment() const { return nullptr; }
    virtual XMPPSearchNodePtr copy() const;
    // "<class name>   <name>".
    QString description() const;

protected:
    template <class T> std::shared_ptr<T> copyInto(std::shared_ptr<T> made) const
    {
        made->m_name = m_name;
        made->m_defaultValue = m_defaultValue;
        made->m_value = m_value;
        return made;
    }
    QString m_name;
    QVariant m_defaultValue;
    QVariant m_value;
};

// An old-style field: a child of the query named after the field, its text the value.
class XMPPSearchSingleNode : public XMPPSearchNode
{
public:
    int valueType() const override { return 2; }
    const char *className() const override { return "XMPPSearchSingleNode"; }
    gloox::Tag *xmlElment() const override;
    XMPPSearchNodePtr copy() const override;
};

// A jabber:x:data field.
class XMPPSearchFieldNode : public XMPPSearchNode
{
public:
    static XMPPSearchNodePtr nodeWithElement(const gloox::Tag *element);
    const char *className() const override { return "XMPPSearchFieldNode"; }
    QString label() const { return m_label; }
    gloox::Tag *xmlElment() const override;
    // The same element; with `full`, also "type" (from valueType) and, when set, "label".
    gloox::Tag *xmlFullElment(bool full) const;
    XMPPSearchNodePtr copy() const override;

protected:
    // Reads "var" and "label"; with `readValue`, the text of the last "value" child (when not empty).
    void initWithElement(const gloox::Tag *element, bool readValue);
    template <class T> std::shared_ptr<T> copyField(std::shared_ptr<T> made) const
    {
        copyInto(made)->m_label = m_label;
        return made;
    }
    QString m_label;
};

class XMPPSearchBoolNode : public XMPPSearchFieldNode
{
public:
    explicit XMPPSearchBoolNode(const gloox::Tag *element = nullptr);
    int valueType() const override { return 1; }
    const char *className() const override { return "XMPPSearchBoolNode"; }
    bool boolValue() const { return m_value.toBool(); }
    void setBoolValue(bool value) { m_value = value; }
    XMPPSearchNodePtr copy() const override;
};

class XMPPSearchStringSingleNode : public XMPPSearchFieldNode
{
public:
    explicit XMPPSearchStringSingleNode(const gloox::Tag *element = nullptr);
    int valueType() const override { return 2; }
    const char *className() const override { return "XMPPSearchStringSingleNode"; }
    QString contentValue() const { return m_value.toString(); }
    void setContentValue(const QString &value) { m_value = value; }
    XMPPSearchNodePtr copy() const override;
};

// An option of a list field.
class XMPPSearchListOption
{
public:
    static XMPPSearchListOption optionWithElement(const gloox::Tag *element);
    QString label;
    QString value;
    // An "option" element, or nullptr with a log line without value or label.
    gloox::Tag *xmlElment() const;
};

class XMPPSearchListSingleNode : public XMPPSearchFieldNode
{
public:
    explicit XMPPSearchListSingleNode(const gloox::Tag *element = nullptr);
    int valueType() const override { return 3; }
    const char *className() const override { return "XMPPSearchListSingleNode"; }
    QList<XMPPSearchListOption> options() const { return m_options; }
    uint selected() const { return m_selected; }
    // Beyond the last option the last is taken; ignored without options.
    void setSelected(uint index);
    XMPPSearchNodePtr copy() const override;

private:
    QList<XMPPSearchListOption> m_options;
    uint m_selected = 0;
};

class XMPPSearchJidSingleNode : public XMPPSearchFieldNode
{
public:
    explicit XMPPSearchJidSingleNode(const gloox::Tag *element = nullptr);
    int valueType() const override { return 4; }
    const char *className() const override { return "XMPPSearchJidSingleNode"; }
    XMPPSearchNodePtr copy() const override;
};

class XMPPSearchHideNode : public XMPPSearchFieldNode
{
public:
    explicit XMPPSearchHideNode(const gloox::Tag *element = nullptr);
    int valueType() const override { return 5; }
    const char *className() const override { return "XMPPSearchHideNode"; }
    XMPPSearchNodePtr copy() const override;
};

// The answer to a search: the columns and the rows (field name → value text).
class XMPPSearchReported
{
public:
    static XMPPSearchReported reportWithElement(const gloox::Tag *iq);
    QList<XMPPSearchNodePtr> reporteds() const { return m_reporteds; }
    QList<QVariantMap> items() const { return m_items; }
    gloox::Tag *xmlElement() const { return nullptr; }

private:
    QList<XMPPSearchNodePtr> m_reporteds;
    QList<QVariantMap> m_items;
};

// The fields a search service offers.
class XMPPSearchResult
{
public:
    static XMPPSearchResult resaultWithElement(const gloox::Tag *iq);
    QList<XMPPSearchNodePtr> singleFields() const { return m_singleFields; }
    QList<XMPPSearchNodePtr> tableFields() const { return m_tableFields; }
    QString singleInstructions() const { return m_singleInstructions; }
    QString tableInstructions() const { return m_tableInstructions; }
    // Copies to fill in.
    QList<XMPPSearchNodePtr> copyForSingleFields() const;
    QList<XMPPSearchNodePtr> copyForTableFields() const;

private:
    QList<XMPPSearchNodePtr> m_singleFields;
    QList<XMPPSearchNodePtr> m_tableFields;
    QString m_singleInstructions;
    QString m_tableInstructions;
};
