/*
 * Converts between XML property lists and QVariant trees, by recursion in both directions. For
 * reading, Reader finds the first value, and readValue() hands dicts and arrays to loops that call
 * it again for their contents. In well-formed input a value is entered on its start tag and left
 * on its matching end tag, which is how a loop knows where its own container stops. The first bad
 * value is remembered while reading goes on, and run() turns it into an error. For writing,
 * writeValue() picks the element from the variant's type.
 */
#include "PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace PropertyList {
namespace {

class Reader
{
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    ReadResult run()
    {
        ReadResult result;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                // With a plist wrapper the value is its first child; without one the root element
                // itself is read as the value. An empty plist leaves the result invalid, which
                // becomes an error below.
                if (m_xml.name() == QLatin1String("plist")) {
                    if (!nextElement())
                        break;
                }
                result.value = readValue();
                break;
            }
        }
        // Malformed XML takes precedence over a bad value. Any error also clears the value, so a
        // caller does not get a half-read tree.
        if (m_xml.hasError())
            result.error = m_xml.errorString();
        else if (!m_error.isEmpty())
            result.error = m_error;
        else if (!result.value.isValid())
            result.error = QStringLiteral("no property-list value");
        if (!result.ok())
            result.value = QVariant();
        return result;
    }

private:
    // Moves to the next child's start tag, or returns false at the end tag of the surrounding
    // element or when the input ends or breaks.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
        }
        return false;
    }

    void fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = what;
    }

    QVariant readValue()
    {
        const QString tag = m_xml.name().toString();
        if (tag == QLatin1String("dict"))
            return readDict();
        if (tag == QLatin1String("array"))
            return readArray();
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            // Skipping to the end tag leaves the reader where readElementText() leaves it for the
            // other scalars.
            m_xml.skipCurrentElement();
            return tag == QLatin1String("true");
        }
        // A child element in here makes readElementText() raise an XML error, which run() reports
        // ahead of an unknown tag.
        const QString text = m_xml.readElementText();
        if (tag == QLatin1String("string"))
            return text;
        if (tag == QLatin1String("integer")) {
            bool ok = false;
            const qint64 v = text.trimmed().toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("bad integer \"%1\"").arg(text));
            return v;
        }
        if (tag == QLatin1String("real")) {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad real \"%1\"").arg(text));
            return v;
        }
        if (tag == QLatin1String("date")) {
            QDateTime d = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!d.isValid())
                fail(QStringLiteral("bad date \"%1\"").arg(text));
            // Text with an offset is converted, so T10:00:00+02:00 becomes 08:00 UTC.
            return d.toUTC();
        }
        // Line breaks and indentation inside the element are removed before decoding: AQ, a line
        // break and ID become AQID, the bytes 1, 2, 3.
        if (tag == QLatin1String("data"))
            return QByteArray::fromBase64(text.simplified().remove(QLatin1Char(' ')).toLatin1());
        fail(QStringLiteral("unknown element <%1>").arg(tag));
        return QVariant();
    }

    QVariant readDict()
    {
        QVariantMap map;
        QString key;
        bool haveKey = false;
        while (nextElement()) {
            if (m_xml.name() == QLatin1String("key")) {
                key = m_xml.readElementText();
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                fail(QStringLiteral("dict value without key"));
                m_xml.skipCurrentElement();
                continue;
            }
            // readValue() consumes the whole element, so the next nextElement() sees a sibling. A
            // repeated key keeps its last value.
            map.insert(key, readValue());
            haveKey = false;
        }
        return map;
    }

    QVariant readArray()
    {
        QVariantList list;
        while (nextElement())
            list.append(readValue());
        return list;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

void writeValue(QXmlStreamWriter &w, const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            w.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(w, it.value());
        }
        w.writeEndElement();
        return;
    }
    // Going through a map sorts the keys, so the XML does not depend on the hash's own order.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        writeValue(w, map);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : v.toList())
            writeValue(w, item);
        w.writeEndElement();
        return;
    }
    case QMetaType::Bool:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to read back unchanged; 0.1 is
        // written as 0.10000000000000001.
        w.writeTextElement(QStringLiteral("real"), QString::number(v.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        w.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return;
    // An invalid variant lands here too and is written as an empty string element.
    default:
        w.writeTextElement(QStringLiteral("string"), v.toString());
        return;
    }
}

} // namespace

ReadResult fromXml(const QByteArray &xml)
{
    return Reader(xml).run();
}

ReadResult readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult{QVariant(), QStringLiteral("cannot open %1: %2").arg(path, f.errorString())};
    return fromXml(f.readAll());
}

QByteArray toXml(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    // A negative indent means tabs, here one per level.
    w.setAutoFormattingIndent(-1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(w, value);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool writeFile(const QString &path, const QVariant &value, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The result of write() is not checked here because QSaveFile remembers a failed write and
    // makes commit() return false.
    f.write(toXml(value));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace PropertyList
