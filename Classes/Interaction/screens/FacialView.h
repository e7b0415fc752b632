#pragma once

#include "DelegatePointer.h"
#include "ScrollView.h"

#include <QSizeF>
#include <QWidget>
#include <functional>

class Button;
class PageControl;

// Receives the key of a chosen face.
class facialViewDelegate
{
public:
    virtual ~facialViewDelegate() = default;
    virtual void selectedFacialView(const QString &key) = 0;
};

// One page of 28 face buttons, 7 by 4.
class FacialView : public QWidget
{
    Q_OBJECT
public:
    explicit FacialView(QWidget *parent = nullptr);

    facialViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(facialViewDelegate *delegate) { m_delegate = delegate; }

    // Where the face in `row` and `column` stands on a page `pageWidth` wide.
    static QRectF faceFrame(int row, int column, const QSizeF &size, qreal pageWidth);
    // Fills the page with the faces of page `page` at the given face size.
    void loadFacialView(int page, const QSizeF &size);
    // A face button's action: the delegate gets the face key of the button's tag.
    void selected(Button *button);

private:
    DelegatePointer<facialViewDelegate> m_delegate;
};

// The face panel under the chat input bar: four swipeable pages of faces, a page control that
// follows the settled page, and the send button.
class EmojiView : public QWidget, public ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kScrollViewTag = 65539;
    static constexpr int kPageCount = 4;

    // `width` is the chat screen's width; `send` is the send button's action.
    EmojiView(qreal width, facialViewDelegate *delegate, std::function<void()> send, QWidget *parent = nullptr);

    ScrollView *scrollView() const { return m_scrollView; }
    PageControl *pageControl() const { return m_pageControl; }
    Button *sendButton() const { return m_sendButton; }
    QList<FacialView *> pages() const { return m_pages; }

    // ScrollViewDelegate
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;

private:
    ScrollView *m_scrollView = nullptr;
    PageControl *m_pageControl = nullptr;
    Button *m_sendButton = nullptr;
    QList<FacialView *> m_pages;
    std::function<void()> m_send;
};
