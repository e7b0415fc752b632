/*
 * Shows a form for a text message or mail and passes its content to the system's own program. The
 * kit builds a controller and presents it over the caller; loadView() fills the fields from the
 * initial values, and both send() and cancel() end in finish(), which gives the callback its
 * single result. SystemHandoff decides whether a composer is offered and whether a message counts
 * as sent.
 */
#include "ComposerKit.h"

#include "Button.h"
#include "Label.h"
#include "ServiceSlot.h"
#include "SystemHandoff.h"
#include "TextField.h"
#include "TextView.h"

#include <QRegularExpression>

VELMOR_SERVICE_INSTANCE(ComposerKit, DesktopComposerKit)

namespace {
constexpr int barHeight = 44;

Button *barButton(const QString &title, QWidget *parent, int x)
{
    auto *b = new Button(parent);
    b->setTitle(title);
    b->setTitleColor(QColor(0x00, 0x5b, 0xac));
    b->setGeometry(x, 20, 60, barHeight);
    return b;
}

// The caption sits inside the field as its left view, so it stays visible while the user types and
// needs no position of its own.
TextField *lineField(const QString &caption, QWidget *parent, int y, int width)
{
    auto *field = new TextField(parent);
    auto *label = new Label(caption);
    label->setTextColor(QColor(0x8e, 0x8e, 0x93));
    label->resize(64, 36);
    field->setLeftView(label);
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setGeometry(10, y, width - 20, 36);
    return field;
}
} // namespace

ComposerViewController::ComposerViewController(Kind kind, const QStringList &recipients, const QString &subject,
                                               const QString &body, bool isHtml, ComposerKit::Finished finished)
    : m_kind(kind)
    , m_initialRecipients(recipients)
    , m_initialSubject(subject)
    , m_initialBody(body)
    , m_isHtml(isHtml)
    , m_finished(std::move(finished))
{
    setTitle(kind == Kind::Text ? QStringLiteral("新信息") : QStringLiteral("新邮件"));
}

void ComposerViewController::loadView()
{
    ViewController::loadView();
    QWidget *v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::white);
    v->setPalette(p);
    // Positions are worked out once from the view's size at this moment; nothing here moves the
    // controls if it changes later.
    const int w = v->width();

    auto *bar = new QWidget(v);
    bar->setObjectName(QStringLiteral("composerBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the bar itself, so the border and background do not spread to the label
    // and buttons inside it.
    bar->setStyleSheet(QStringLiteral("#composerBar { background: #f7f7f7; border-bottom: 1px solid #c8c7cc; }"));
    bar->setGeometry(0, 0, w, 20 + barHeight);
    auto *title = new Label(this->title(), bar);
    title->setTextAlignment(Qt::AlignCenter);
    title->setGeometry(70, 20, w - 140, barHeight);
    m_cancelButton = barButton(QStringLiteral("取消"), bar, 5);
    // The button is 60 wide, so this leaves a margin of 5 as on the left: in a view 375 wide it
    // spans 310 to 370.
    m_sendButton = barButton(QStringLiteral("发送"), bar, w - 65);
    connect(m_cancelButton, &Button::clicked, this, &ComposerViewController::cancel);
    connect(m_sendButton, &Button::clicked, this, &ComposerViewController::send);

    // The first row starts at 68. Mail puts the subject at 108 and the body at 148; a text message
    // has no subject row, so its body starts at 108.
    int y = 20 + barHeight + 4;
    m_recipients = lineField(QStringLiteral("收件人："), v, y, w);
    m_recipients->setText(m_initialRecipients.join(QStringLiteral(", ")));
    y += 40;
    if (m_kind == Kind::Mail) {
        m_subject = lineField(QStringLiteral("主题："), v, y, w);
        m_subject->setText(m_initialSubject);
        y += 40;
    }
    m_body = new TextView(v);
    m_body->setGeometry(10, y, w - 20, v->height() - y - 10);
    // An HTML body is shown as its text; it is handed on as given.
    m_body->setText(m_initialBody);
}

QStringList ComposerViewController::recipients() const
{
    // Before the view is loaded there is no field to read, so the list given to the constructor is
    // returned unsplit.
    if (!m_recipients)
        return m_initialRecipients;
    static const QRegularExpression separators(QStringLiteral("[,;，；\\s]+"));
    // Runs of separators count as one and empty parts are dropped: "a; b,, c," gives a, b and c.
    return m_recipients->text().split(separators, Qt::SkipEmptyParts);
}

void ComposerViewController::send()
{
    // Called for its effect: the fields read below are made in loadView(), so the view must be
    // loaded even if it was never shown.
    view();
    SystemHandoff &handoff = SystemHandoff::instance();
    // An untouched body goes on exactly as given (the text view would normalise line ends).
    const QString body = m_body->text() == QString(m_initialBody).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                             ? m_initialBody
                             : m_body->text();
    // m_subject is null for a text message and may be read only in the mail branch.
    const bool handedOff = m_kind == Kind::Text
                               ? handoff.composeText(recipients(), body)
                               : handoff.composeMail(recipients(), m_subject->text(), body, m_isHtml);
    finish(handedOff ? ComposerKit::Result::Sent : ComposerKit::Result::Failed);
}

void ComposerViewController::cancel()
{
    finish(ComposerKit::Result::Cancelled);
}

void ComposerViewController::finish(ComposerKit::Result result)
{
    // Once: the caller dismisses the screen, which may release it.
    ComposerKit::Finished finished = std::move(m_finished);
    // A moved-from std::function has no guaranteed state, so it is emptied by hand for the test in
    // a later call. The callback runs from the local variable, and no member is touched after it,
    // because it may destroy this controller.
    m_finished = nullptr;
    if (finished)
        finished(result);
}

bool DesktopComposerKit::hasTextComposer() const
{
    return SystemHandoff::instance().canSendText();
}

bool DesktopComposerKit::hasMailComposer() const
{
    return SystemHandoff::instance().canSendMail();
}

namespace {
// A presenter outside any window cannot show the composer: it fails at once.
void present(ViewController *presenter, ComposerViewController *composer)
{
    if (presenter && presenter->window()) {
        presenter->presentViewController(composer, true);
        return;
    }
    // On this path the callback runs before presentText() or presentMail() returns. The composer
    // was never handed to a presenter, so it is deleted here, after finish() has returned.
    composer->finish(ComposerKit::Result::Failed);
    delete composer;
}
} // namespace

void DesktopComposerKit::presentText(ViewController *presenter, const QStringList &recipients, const QString &body,
                                     Finished finished)
{
    // The empty subject and the false HTML flag are placeholders: both are read for Kind::Mail
    // only.
    present(presenter, new ComposerViewController(ComposerViewController::Kind::Text, recipients, QString(), body,
                                                  false, std::move(finished)));
}

void DesktopComposerKit::presentMail(ViewController *presenter, const QStringList &to, const QString &subject,
                                     const QString &body, bool isHtml, Finished finished)
{
    present(presenter, new ComposerViewController(ComposerViewController::Kind::Mail, to, subject, body, isHtml,
                                                  std::move(finished)));
}
