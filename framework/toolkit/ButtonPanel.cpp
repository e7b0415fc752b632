/*
 * Carries a modal-looking panel from set-up to its own deletion. Titles are collected first;
 * showIn() then attaches the panel to a host widget and has the subclass build the content, and
 * both a press and a programmatic dismissal end in finish(). Every stage calls its virtual hook
 * before emitting the matching signal. m_shown and m_finished guard these paths, so a second
 * answer is ignored.
 */
#include "ButtonPanel.h"

#include "AppWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

ButtonPanel::ButtonPanel(QWidget *parent)
    : QWidget(parent)
{
    setProperty("toolkitOverlay", true);
    setProperty("toolkitOverlayFill", true);
    hide();
}

ButtonPanel::~ButtonPanel()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

int ButtonPanel::addButtonWithTitle(const QString &title)
{
    m_titles.append(title);
    return int(m_titles.size()) - 1;
}

void ButtonPanel::setCancelButtonIndex(int index)
{
    // Checked against the titles added so far, so add the buttons first: with two titles, an index
    // of 2 is stored as -1.
    m_cancelIndex = (index >= 0 && index < m_titles.size()) ? index : -1;
}

void ButtonPanel::setDestructiveButtonIndex(int index)
{
    m_destructiveIndex = (index >= 0 && index < m_titles.size()) ? index : -1;
}

int ButtonPanel::firstOtherButtonIndex() const
{
    for (int i = 0; i < m_titles.size(); ++i) {
        if (i != m_cancelIndex && i != m_destructiveIndex)
            return i;
    }
    return -1;
}

void ButtonPanel::setTitle(const QString &title)
{
    m_title = title;
}

QPushButton *ButtonPanel::makeButton(int index, QWidget *parent)
{
    auto *b = new QPushButton(m_titles.value(index), parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, index]() { clickButtonAtIndex(index); });
    // Pads with null entries so that buttons can be made in any order: making index 2 first leaves
    // 0 and 1 null.
    while (m_buttons.size() <= index)
        m_buttons.append(nullptr);
    m_buttons[index] = b;
    return b;
}

QPushButton *ButtonPanel::buttonAt(int index) const
{
    return m_buttons.value(index);
}

void ButtonPanel::showIn(QWidget *host)
{
    if (m_shown)
        return;
    if (!host)
        host = AppWindow::keyWindow();
    if (!host)
        host = QApplication::activeWindow();
    if (host) {
        setParent(host);
        setGeometry(host->rect());
        m_host = host;
        host->installEventFilter(this);
    } else {
        resize(320, 568);
    }
    // The overlay has its final size by now, so the subclass can lay out from it. m_shown is still
    // false, so a click made while building is ignored.
    buildPanel();
    m_shown = true;
    show();
    raise();
    reportDidPresent();
    emit didPresent();
}

void ButtonPanel::clickButtonAtIndex(int index)
{
    if (!m_shown || m_finished || index < 0 || index >= m_titles.size())
        return;
    // The hook or a slot may delete the panel, so this guard is tested before members are used
    // again.
    QPointer<ButtonPanel> self(this);
    reportClicked(index);
    if (!self)
        return;
    emit clickedButtonAtIndex(index);
    if (self)
        finish(index);
}

void ButtonPanel::dismissWithClickedButtonIndex(int index, bool animated)
{
    Q_UNUSED(animated)
    if (!m_shown || m_finished)
        return;
    finish(index);
}

void ButtonPanel::finish(int index)
{
    if (m_finished)
        return;
    // Set before any callback runs, so a dismissal requested from inside one returns early instead
    // of reporting twice.
    m_finished = true;
    QPointer<ButtonPanel> self(this);
    reportWillDismiss(index);
    if (!self)
        return;
    emit willDismissWithButtonIndex(index);
    if (!self)
        return;
    hide();
    m_shown = false;
    reportDidDismiss(index);
    if (!self)
        return;
    emit didDismissWithButtonIndex(index);
    // Deferred because this may be running inside the clicked signal of a push button that belongs
    // to the panel.
    if (self)
        deleteLater();
}

void ButtonPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}

void ButtonPanel::mousePressEvent(QMouseEvent *event)
{
    // The dimmed overlay takes every touch: nothing behind it reacts while it is shown.
    event->accept();
}

bool ButtonPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_host)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}
