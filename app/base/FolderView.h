#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ImageView;
class ViewController;

// A folder opening in a window: the window's picture splits at a height, the part above stays,
// the part below moves down by the content's height, and the content's view shows in the gap.
// A tap on either part of the picture closes the folder, and so can the content (closeFolder()).
// One folder per window: opening another closes the open one. The content is not owned; it
// appears while the folder is open and gets its view back (detached) when it closes.
class FolderView : public QWidget
{
    Q_OBJECT
public:
    // Opens at once over `window`; `sender` is the control that asked (may be null).
    static FolderView *openFolder(QWidget *window, ViewController *content, qreal splitY, QWidget *sender = nullptr);
    // The open folder of `window`, else of any window.
    static FolderView *currentFolder(QWidget *window = nullptr);
    // Closes the open folder of any window (what the content does after a choice).
    static void closeCurrentFolder();

    ~FolderView() override;

    void closeFolder();

    ViewController *content() const { return m_content; }
    QWidget *sender() const { return m_sender; }
    qreal splitY() const { return m_splitY; }
    qreal contentHeight() const { return m_contentHeight; }
    // The window's picture above and below the split.
    ImageView *topPart() const { return m_top; }
    ImageView *bottomPart() const { return m_bottom; }

signals:
    void closed();

private:
    FolderView(QWidget *window, ViewController *content, qreal splitY, QWidget *sender);

    QPointer<ViewController> m_content;
    QPointer<QWidget> m_sender;
    qreal m_splitY = 0;
    qreal m_contentHeight = 0;
    ImageView *m_top = nullptr;
    ImageView *m_bottom = nullptr;
    bool m_closing = false;
};
