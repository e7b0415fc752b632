#include "SystemHandoff.h"

#include "AppSettings.h"
#include "ServiceSlot.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// The number or address after the scheme, without "//".
QString target(const QUrl &url)
{
    QString s = url.toString(QUrl::RemoveScheme | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    return QUrl::fromPercentEncoding(s.toUtf8());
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

bool SystemHandoff::canOpenUrl(const QUrl &url) const
{
    return url.isValid() && handedOffSchemes().contains(url.scheme().toLower());
}

QUrl SystemHandoff::desktopUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("telprompt"))
        return QUrl(QStringLiteral("tel:") + target(url));
    if (isStoreScheme(scheme)) {
        QUrl web(url);
        web.setScheme(QStringLiteral("https"));
        return web;
    }
    return url;
}

bool SystemHandoff::needsConfirmation(const QUrl &url, Confirmation confirmation)
{
    if (confirmation == Confirmation::Always)
        return true;
    return url.scheme().compare(QLatin1String("telprompt"), Qt::CaseInsensitive) == 0;
}

DesktopHandoff::DesktopHandoff(QObject *parent)
    : SystemHandoff(parent)
{
    m_confirmer = [](const QString &question, const QString &acceptText) {
        QMessageBox box(QMessageBox::Question, QString(), question);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == accept;
    };
}

bool DesktopHandoff::openUrl(const QUrl &url, Confirmation confirmation)
{
    if (!canOpenUrl(url))
        return false;
    const QUrl out = desktopUrl(url);
    if (needsConfirmation(url, confirmation)) {
        const QString scheme = out.scheme();
        QString question;
        QString accept = QStringLiteral("打开");
        if (scheme == QLatin1String("tel")) {
            question = target(out);
            accept = QStringLiteral("呼叫");
        } else if (scheme == QLatin1String("sms")) {
            question = QStringLiteral("发送短信给 %1？").arg(target(out));
        } else if (scheme == QLatin1String("mailto")) {
            question = QStringLiteral("发送邮件给 %1？").arg(target(out));
        } else {
            question = QStringLiteral("打开 %1？").arg(out.toDisplayString());
        }
        if (!m_confirmer || !m_confirmer(question, accept))
            return false;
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
    QUrl url(QStringLiteral("sms:") + recipients.join(QLatin1Char(',')));
    if (!body.isEmpty()) {
        QUrlQuery q;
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
    QUrl url(QStringLiteral("mailto:") + to.join(QLatin1Char(',')));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    q.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    url.setQuery(q);
    return QDesktopServices::openUrl(url);
}
