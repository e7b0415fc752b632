/*
 * Shows a short message in a translucent rounded box over a host widget and removes it after a
 * delay. showText() picks the host, creates the toast and starts the timer that hides and deletes
 * it; place() sizes the box around its label and runs again whenever the host is resized. The
 * toast is a child of its host, so it may be destroyed before its timer fires.
 */
#include "Toast.h"

#include "AppWindow.h"
#include "Clock.h"
#include "Label.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int padding = 12;
}

Toast::Toast(const QString &text, QWidget *host)
    : QWidget(host)
{
    setProperty("toolkitOverlay", true);
    // Clicks pass through to the widgets beneath while the message is up.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_label = new Label(Label::cutText(text, maxLength), this);
    QFont f = m_label->font();
    f.setPixelSize(15);
    m_label->setFont(f);
    m_label->setTextColor(Qt::white);
    m_label->setNumberOfLines(0);
    m_label->setTextAlignment(Qt::AlignHCenter);
    if (host)
        host->installEventFilter(this);
    place();
}

Toast *Toast::showText(const QString &text, QWidget *host, int msec)
{
    if (!host)
        host = AppWindow::keyWindow();
    if (!host)
        host = QApplication::activeWindow();
    // With no host and no window to fall back on, the toast has no parent and becomes a window of
    // its own.
    auto *toast = new Toast(text, host);
    toast->show();
    toast->raise();
    QPointer<Toast> guard(toast);
    // A negative delay counts as 0. The toast deletes itself here, so callers must not keep the
    // returned pointer without a guard.
    ClockTimer::singleShot(qMax(0, msec), toast, [guard]() {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    });
    return toast;
}

Toast *Toast::showTextAtBottom(const QString &text, QWidget *host, int msec)
{
    Toast *toast = showText(text, host, msec);
    toast->m_atBottom = true;
    // showText() has already centred the toast, so it is placed again now that the flag is set.
    toast->place();
    return toast;
}

QList<Toast *> Toast::visibleToasts(QWidget *host)
{
    QList<Toast *> out;
    const QWidgetList tops = host ? QWidgetList{host} : QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        for (Toast *t : w->findChildren<Toast *>()) {
            if (t->isVisible())
                out.append(t);
        }
        // findChildren() does not include the widget it searches from, so a toast that is itself a
        // top-level window is checked here.
        if (auto *t = qobject_cast<Toast *>(w); t && t->isVisible())
            out.append(t);
    }
    return out;
}

QString Toast::text() const
{
    return m_label->text();
}

void Toast::place()
{
    const QWidget *host = parentWidget();
    const QSize area = host ? host->size() : QSize(320, 568);
    // Keeps 30 pixels free on either side of the box, with at least 40 for the text. A host 320
    // wide leaves 320 - 60 - 24 = 236; a label of 100 by 20 then gives a box of 124 by 44 at x =
    // 98.
    const int maxText = qMax(40, area.width() - 60 - 2 * padding);
    const QSize s = m_label->sizeThatFits(QSize(maxText, 0));
    m_label->setGeometry(padding, padding, s.width(), s.height());
    const QSize box(s.width() + 2 * padding, s.height() + 2 * padding);
    const int y = m_atBottom ? area.height() - box.height() - bottomMargin : (area.height() - box.height()) / 2;
    setGeometry((area.width() - box.width()) / 2, y, box.width(), box.height());
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 204));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed; the base class result is passed on, so the host still handles
    // its own resize.
    return QWidget::eventFilter(watched, event);
}
