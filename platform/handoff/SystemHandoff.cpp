/*
 * Turns link text into a URL the desktop can open, asks the user first where that is required, and
 * passes the URL to QDesktopServices. openUrl() checks the link with canOpenUrl(), converts it
 * with desktopUrl(), and then asks needsConfirmation() about the original text. It also records
 * whether a false result was the user's own no. The composers build their "sms:" and "mailto:"
 * URLs themselves and go through neither the question nor that record.
 */
#include "SystemHandoff.h"

#include "AppSettings.h"
#include "ServiceSlot.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// The number or address after the scheme, without "//", query or fragment.
QString target(const QString &link)
{
    // Without a colon indexOf() gives -1, so the whole text is kept.
    QString s = link.mid(link.indexOf(QLatin1Char(':')) + 1);
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    s = s.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    // Decoded only after the cut, so an encoded "%3F" stays in the target instead of starting a
    // query. desktopUrl() encodes the result again, which keeps an already encoded link from being
    // encoded twice.
    return QUrl::fromPercentEncoding(s.toUtf8());
}

// The part from "?" on, if any.
QString queryPart(const QString &link)
{
    const qsizetype q = link.indexOf(QLatin1Char('?'));
    return q < 0 ? QString() : link.mid(q);
}

// Recipients of a "sms:" or "mailto:" link, each encoded so that none can add to the query.
QString encodedRecipients(const QStringList &recipients)
{
    QStringList encoded;
    for (const QString &r : recipients)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(r.trimmed(), "+@"));
    // A comma inside one entry has become "%2C" by now, so the joining commas are the only
    // separators.
    return encoded.join(QLatin1Char(','));
}

bool isStoreScheme(const QString &scheme)
{
    return scheme == QLatin1String("itms") || scheme == QLatin1String("itms-apps")
           || scheme == QLatin1String("itms-appss");
}
} // namespace

VELMOR_SERVICE_INSTANCE(SystemHandoff, DesktopHandoff)

const QStringList &SystemHandoff::handedOffSchemes()
{
    static const QStringList schemes{QStringLiteral("tel"),   QStringLiteral("telprompt"), QStringLiteral("sms"),
                                     QStringLiteral("mailto"), QStringLiteral("http"),     QStringLiteral("https"),
                                     QStringLiteral("itms"),  QStringLiteral("itms-apps"), QStringLiteral("itms-appss")};
    return schemes;
}

QString SystemHandoff::schemeOf(const QString &link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    // A colon in first place counts as no scheme, and " TEL:1" gives "tel".
    return colon <= 0 ? QString() : link.left(colon).trimmed().toLower();
}

bool SystemHandoff::canOpenUrl(const QString &link) const
{
    return handedOffSchemes().contains(schemeOf(link)) && desktopUrl(link).isValid();
}

QUrl SystemHandoff::desktopUrl(const QString &link)
{
    const QString scheme = schemeOf(link);
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("telprompt"))
        return QUrl(QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(target(link), "+*#")));
    // Commas stay bare because they separate recipients. The query is copied from the link as
    // written, since target() has cut it off.
    if (scheme == QLatin1String("sms") || scheme == QLatin1String("mailto"))
        return QUrl(scheme + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(target(link), "+@,"))
                    + queryPart(link));
    QUrl url(link.trimmed());
    if (isStoreScheme(scheme))
        url.setScheme(QStringLiteral("https"));
    return url;
}

bool SystemHandoff::needsConfirmation(const QString &link, Confirmation confirmation)
{
    // This needs the original link: desktopUrl() has already turned "telprompt" into "tel", and
    // the wish to be asked would be lost.
    return confirmation == Confirmation::Always || schemeOf(link) == QLatin1String("telprompt");
}

DesktopHandoff::DesktopHandoff(QObject *parent)
    : SystemHandoff(parent)
{
    // Only a click on the accept button counts as yes; closing the box any other way is a no.
    m_confirmer = [](const QString &question, const QString &acceptText) {
        QMessageBox box(QMessageBox::Question, QString(), question);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == accept;
    };
}

bool DesktopHandoff::openUrl(const QString &link, Confirmation confirmation)
{
    // Cleared before the first return, so that a no to an earlier link is not taken for the reason
    // this one failed. PhoneLink::dial() reads the flag right after the call.
    setLastOpenDeclined(false);
    if (!canOpenUrl(link))
        return false;
    const QUrl out = desktopUrl(link);
    if (needsConfirmation(link, confirmation)) {
        // Taken from the converted URL, so "telprompt" links meet the "tel" case and store links
        // the general one.
        const QString scheme = out.scheme();
        QString question;
        QString accept = QStringLiteral("打开");
        if (scheme == QLatin1String("tel")) {
            question = target(link);
            accept = QStringLiteral("呼叫");
        } else if (scheme == QLatin1String("sms")) {
            question = QStringLiteral("发送短信给 %1？").arg(target(link));
        } else if (scheme == QLatin1String("mailto")) {
            question = QStringLiteral("发送邮件给 %1？").arg(target(link));
        } else {
            // toDisplayString() leaves out a password contained in the URL.
            question = QStringLiteral("打开 %1？").arg(out.toDisplayString());
        }
        if (!m_confirmer || !m_confirmer(question, accept)) {
            // With no confirmer set the link is refused too, but nobody said no, so the flag stays
            // false.
            setLastOpenDeclined(bool(m_confirmer));
            return false;
        }
    }
    return QDesktopServices::openUrl(out);
}

bool DesktopHandoff::canSendText() const
{
    return AppSettings::instance().flag(QStringLiteral("handoff/canSendText"), true);
}

bool DesktopHandoff::composeText(const QStringList &recipients, const QString &body)
{
    if (!canSendText())
        return false;
    QUrl url(QStringLiteral("sms:") + encodedRecipients(recipients));
    if (!body.isEmpty()) {
        QUrlQuery q;
        // addQueryItem() expects values that are already percent-encoded. "a&b" goes in as
        // "a%26b"; unencoded, the "&" could end the body early.
        q.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
        url.setQuery(q);
    }
    return QDesktopServices::openUrl(url);
}

bool DesktopHandoff::canSendMail() const
{
    return AppSettings::instance().flag(QStringLiteral("handoff/canSendMail"), true);
}

bool DesktopHandoff::composeMail(const QStringList &to, const QString &subject, const QString &body, bool isHtml)
{
    if (!canSendMail())
        return false;
    Q_UNUSED(isHtml) // mail programs take the body of a mailto link as text
    QUrl url(QStringLiteral("mailto:") + encodedRecipients(to));
    // Unlike in composeText(), both items are added even when they are empty.
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    q.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    url.setQuery(q);
    return QDesktopServices::openUrl(url);
}
