#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

// Hands links to the system: telephone ("tel:" dials, "telprompt:" asks first), text messages
// ("sms:"), mail ("mailto:"), store pages ("itms:", "itms-apps:", "itms-appss:") and web pages.
// Other schemes are refused. Also the text-message and mail composers and the application's
// settings page.
//
// Desktop: QDesktopServices::openUrl after the confirmation the link asks for; the composers
// hand "sms:" and "mailto:" links on; store links open as https pages.
class SystemHandoff : public QObject
{
    Q_OBJECT
public:
    enum class Confirmation {
        AsLink, // only links that ask ("telprompt:") are confirmed
        Always, // every link is confirmed (links that come from pages or servers)
    };
    Q_ENUM(Confirmation)

    using QObject::QObject;

    static SystemHandoff &instance();
    static void setInstance(SystemHandoff *handoff);

    // Links are taken as text: "tel://10086" as a QUrl would read the number as a host name.
    // Whether the link's scheme is one the system takes.
    virtual bool canOpenUrl(const QString &link) const;
    // False when refused, declined by the user or not opened.
    virtual bool openUrl(const QString &link, Confirmation confirmation = Confirmation::AsLink) = 0;
    // Whether the last openUrl() answered false because the user said no, not the system.
    bool lastOpenDeclined() const { return m_lastOpenDeclined; }

    virtual bool canSendText() const = 0;
    virtual bool composeText(const QStringList &recipients, const QString &body) = 0;
    virtual bool canSendMail() const = 0;
    virtual bool composeMail(const QStringList &to, const QString &subject, const QString &body, bool isHtml) = 0;

    virtual bool canOpenApplicationSettings() const = 0;
    virtual bool openApplicationSettings() = 0;

    static const QStringList &handedOffSchemes();
    // The link's scheme, lower case ("" when it has none).
    static QString schemeOf(const QString &link);
    // The link the desktop actually opens ("telprompt://1" → "tel:1", "itms-apps://x" → "https://x").
    static QUrl desktopUrl(const QString &link);
    // Whether opening the link needs the user's yes.
    static bool needsConfirmation(const QString &link, Confirmation confirmation);

protected:
    void setLastOpenDeclined(bool declined) { m_lastOpenDeclined = declined; }

private:
    bool m_lastOpenDeclined = false;
};

class DesktopHandoff : public SystemHandoff
{
    Q_OBJECT
public:
    using Confirmer = std::function<bool(const QString &question, const QString &acceptText)>;

    explicit DesktopHandoff(QObject *parent = nullptr);

    bool openUrl(const QString &link, Confirmation confirmation = Confirmation::AsLink) override;
    bool canSendText() const override;
    bool composeText(const QStringList &recipients, const QString &body) override;
    bool canSendMail() const override;
    bool composeMail(const QStringList &to, const QString &subject, const QString &body, bool isHtml) override;
    bool canOpenApplicationSettings() const override { return false; }
    bool openApplicationSettings() override { return false; }

    // Replaces the question dialog (tests).
    void setConfirmer(Confirmer confirmer) { m_confirmer = std::move(confirmer); }

private:
    Confirmer m_confirmer;
};
