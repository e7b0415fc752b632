#include "TapGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

TapGesture::TapGesture(QWidget *view, std::function<void()> block)
    : QObject(view)
    , m_view(view)
    , m_block(std::move(block))
{
    view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    view->installEventFilter(this);
}

TapGesture *TapGesture::attach(QWidget *view, std::function<void()> block)
{
    return view ? new TapGesture(view, std::move(block)) : nullptr;
}

void TapGesture::detachAll(QWidget *view)
{
    if (!view)
        return;
    const auto gestures = view->findChildren<TapGesture *>(Qt::FindDirectChildrenOnly);
    for (TapGesture *g : gestures) {
        view->removeEventFilter(g);
        g->deleteLater();
    }
}

bool TapGesture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_pressPos = e->position().toPoint();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed)
            return false;
        m_pressed = false;
        const QPoint pos = e->position().toPoint();
        if (m_view->rect().contains(pos)
            && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance() * 2 && m_block) {
            auto block = m_block; // the block may delete the view and us
            block();
        }
        return true;
    }
    default:
        return false;
    }
}
