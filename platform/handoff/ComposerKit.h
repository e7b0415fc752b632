#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "Button.h"
#include "TextField.h"
#include "TextView.h"
#include "ViewController.h"

// The system's text-message and mail composers, each a screen presented modally over the caller.
// The user sends or cancels there; `finished` then gets the result once, and the caller dismisses
// the composer (presenter->dismissViewController()).
class ComposerKit : public QObject
{
    Q_OBJECT
public:
    enum class Result { Sent, Cancelled, Failed };
    Q_ENUM(Result)
    using Finished = std::function<void(Result result)>;

    using QObject::QObject;

    static ComposerKit &instance();
    static void setInstance(ComposerKit *kit);

    virtual bool hasTextComposer() const = 0;
    virtual bool hasMailComposer() const = 0;
    virtual void presentText(ViewController *presenter, const QStringList &recipients, const QString &body,
                             Finished finished) = 0;
    virtual void presentMail(ViewController *presenter, const QStringList &to, const QString &subject,
                             const QString &body, bool isHtml, Finished finished) = 0;
};

// The desktop composer screen: the recipients (and for mail the subject), the body, and a bar
// with "取消" and "发送". "发送" hands the message to the system's own program
// (SystemHandoff::composeText / composeMail): Sent when it takes it, else Failed.
class ComposerViewController : public ViewController
{
    Q_OBJECT
public:
    enum class Kind { Text, Mail };

    ComposerViewController(Kind kind, const QStringList &recipients, const QString &subject, const QString &body,
                           bool isHtml, ComposerKit::Finished finished);

    Kind kind() const { return m_kind; }
    TextField *recipientsField() const { return m_recipients; }
    TextField *subjectField() const { return m_subject; } // null for a text message
    TextView *bodyView() const { return m_body; }
    Button *cancelButton() const { return m_cancelButton; }
    Button *sendButton() const { return m_sendButton; }

    // The recipients as typed: separated by commas, semicolons or blanks.
    QStringList recipients() const;
    void send();
    void cancel();
    // Tells the caller once; later calls do nothing.
    void finish(ComposerKit::Result result);

    void loadView() override;

private:
    Kind m_kind;
    QStringList m_initialRecipients;
    QString m_initialSubject;
    QString m_initialBody;
    bool m_isHtml;
    ComposerKit::Finished m_finished;
    QPointer<TextField> m_recipients;
    QPointer<TextField> m_subject;
    QPointer<TextView> m_body;
    QPointer<Button> m_cancelButton;
    QPointer<Button> m_sendButton;
};

class DesktopComposerKit : public ComposerKit
{
    Q_OBJECT
public:
    using ComposerKit::ComposerKit;

    bool hasTextComposer() const override;
    bool hasMailComposer() const override;
    void presentText(ViewController *presenter, const QStringList &recipients, const QString &body,
                     Finished finished) override;
    void presentMail(ViewController *presenter, const QStringList &to, const QString &subject, const QString &body,
                     bool isHtml, Finished finished) override;
};
