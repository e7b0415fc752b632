/*
 * Holds the state of one bar item and announces changes through changed(), so that whoever shows
 * the item can lay it out again; nothing is drawn here. The factories start from an empty title
 * item and then switch its kind.
 */
#include "BarButtonItem.h"
#include "OwnedWidget.h"

BarButtonItem::BarButtonItem(const QString &title, QObject *parent)
    : QObject(parent)
    , m_title(title)
{
}

BarButtonItem::BarButtonItem(const QIcon &image, const QString &title, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_image(image)
{
}

BarButtonItem::BarButtonItem(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_kind(Kind::CustomView)
    , m_customView(view)
{
}

BarButtonItem *BarButtonItem::fixedSpace(qreal width, QObject *parent)
{
    auto *item = new BarButtonItem(QString(), parent);
    item->m_kind = Kind::FixedSpace;
    item->m_width = width;
    return item;
}

BarButtonItem *BarButtonItem::flexibleSpace(QObject *parent)
{
    auto *item = new BarButtonItem(QString(), parent);
    item->m_kind = Kind::FlexibleSpace;
    return item;
}

BarButtonItem::~BarButtonItem()
{
    // The view may already have been destroyed by its parent widget; the QPointer is then null and
    // the delete does nothing.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QIcon &image)
{
    m_image = image;
    emit changed();
}

void BarButtonItem::setCustomView(QWidget *view)
{
    if (!replaceOwnedWidget(m_customView, view))
        return;
    // Removing the view turns the item back into a button, so a stored title or image counts
    // again.
    m_kind = view ? Kind::CustomView : Kind::Button;
    emit changed();
}

void BarButtonItem::setWidth(qreal width)
{
    m_width = width;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_customView)
        m_customView->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::trigger()
{
    if (!m_enabled)
        return;
    // The action may delete this item; the guard then keeps the signal from being emitted on a
    // dead object.
    QPointer<BarButtonItem> self(this);
    if (m_action)
        m_action();
    if (self)
        emit triggered();
}
