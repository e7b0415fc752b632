/*
 * Shows a content screen in a gap between two halves of a picture taken of the window.
 * openFolder() closes the folder already open there, and the constructor takes the picture, places
 * the three parts and runs the content's appearance calls. Open folders are kept in one shared
 * list, which closeFolder() leaves before it detaches the content's view and schedules its own
 * deletion.
 */
#include "FolderView.h"

#include "ImageView.h"
#include "TapGesture.h"
#include "ViewController.h"

#include <QList>

namespace {
QList<QPointer<FolderView>> &openFolders()
{
    static QList<QPointer<FolderView>> folders;
    return folders;
}
} // namespace

FolderView *FolderView::openFolder(QWidget *window, ViewController *content, qreal splitY, QWidget *sender)
{
    if (!window || !content)
        return nullptr;
    // Closing hides the old folder at once, so it is not in the picture the new one takes of the
    // window.
    if (FolderView *open = currentFolder(window))
        open->closeFolder();
    auto *folder = new FolderView(window, content, splitY, sender);
    openFolders().append(folder);
    return folder;
}

FolderView *FolderView::currentFolder(QWidget *window)
{
    for (const QPointer<FolderView> &folder : std::as_const(openFolders())) {
        // Entries whose folder is gone or closing are skipped. A null window matches a folder in
        // any window.
        if (folder && !folder->m_closing && (!window || folder->parentWidget() == window))
            return folder;
    }
    return nullptr;
}

void FolderView::closeCurrentFolder()
{
    if (FolderView *folder = currentFolder())
        folder->closeFolder();
}

FolderView::FolderView(QWidget *window, ViewController *content, qreal splitY, QWidget *sender)
    : QWidget(window)
    , m_content(content)
    , m_sender(sender)
{
    const QSize size = window->size();
    m_splitY = qBound<qreal>(0, splitY, size.height());
    const QPixmap picture = window->grab();
    const qreal scale = picture.devicePixelRatio();
    auto part = [&](qreal top, qreal height) {
        // The picture is measured in device pixels: at a scale of 2, a split at 64 cuts after row
        // 128.
        const QRect source(0, qRound(top * scale), picture.width(), qRound(height * scale));
        return picture.copy(source);
    };

    setGeometry(0, 0, size.width(), size.height());
    QWidget *view = content->view();
    // A view without a height gets half the window, and the space below the split is the limit. In
    // a window 640 high split at 64, a view of 700 is cut to 576.
    m_contentHeight = qMin<qreal>(view->height() > 0 ? view->height() : size.height() / 2, size.height() - m_splitY);
    view->setParent(this);
    view->setGeometry(0, qRound(m_splitY), size.width(), qRound(m_contentHeight));

    m_top = new ImageView(part(0, m_splitY), this);
    m_top->setGeometry(0, 0, size.width(), qRound(m_splitY));
    m_bottom = new ImageView(part(m_splitY, size.height() - m_splitY), this);
    // The lower part keeps its full height and is only moved down, so its end runs past the window
    // and is clipped.
    m_bottom->setGeometry(0, qRound(m_splitY + m_contentHeight), size.width(), qRound(size.height() - m_splitY));
    QPointer<FolderView> self(this);
    auto close = [self]() {
        if (self)
            self->closeFolder();
    };
    TapGesture::attach(m_top, close);
    TapGesture::attach(m_bottom, close);

    content->beginAppearanceTransition(true, true);
    raise();
    show();
    view->show();
    content->endAppearanceTransition();
}

FolderView::~FolderView()
{
    closeFolder();
}

void FolderView::closeFolder()
{
    if (m_closing)
        return;
    // Set before anything else, because the calls below may lead back here and the destructor
    // calls this method again.
    m_closing = true;
    openFolders().removeAll(QPointer<FolderView>(this));
    if (m_content) {
        m_content->beginAppearanceTransition(false, true);
        // viewIfLoaded() avoids loading a view just to close it, and a view that has moved to
        // another parent is left alone. Detaching is essential: as a child, the content's view
        // would be deleted with the folder.
        if (QWidget *view = m_content->viewIfLoaded(); view && view->parentWidget() == this) {
            view->hide();
            view->setParent(nullptr);
        }
        m_content->endAppearanceTransition();
    }
    hide();
    emit closed();
    // Deferred because the tap that closes the folder is delivered through one of its own child
    // widgets.
    deleteLater();
}
