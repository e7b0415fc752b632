/*
 * Builds the face panel: pages of image buttons in a paged scroll view, with a page control and a
 * send button below. A button's tag is the running number of its face, which names its picture and
 * indexes the key list. A tap therefore goes from tag to key to the delegate, while the send
 * button calls the function given to the constructor.
 */
#include "FacialView.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "PageControl.h"
#include "WeiboTextView.h"

#include <QtMath>

FacialView::FacialView(QWidget *parent)
    : QWidget(parent)
{
}

QRectF FacialView::faceFrame(int row, int column, const QSizeF &size, qreal pageWidth)
{
    // The width left over by seven faces is split into eight equal gaps, one before each column
    // and one after the last. With 45 wide faces on a 320 page the gap is (320 - 315) / 8 = 0.625,
    // so column 6 starts at 270 + 4.375 = 274.375. Rows have no gap.
    const qreal w = size.width(), h = size.height();
    const qreal gap = (pageWidth - 7 * w) / 8;
    return QRectF(w * column + gap * (column + 1), h * row, w, h);
}

void FacialView::loadFacialView(int page, const QSizeF &size)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 7; ++c) {
            // Faces are numbered across all pages: page 1, row 2, column 3 gives 28 + 14 + 3 = 45,
            // picture "045".
            const int i = page * 28 + r * 7 + c;
            auto *button = new Button(this);
            button->setBackgroundColor(Qt::transparent);
            button->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))));
            button->setGeometry(faceFrame(r, c, size, width()).toRect());
            button->setTag(i);
            connect(button, &Button::clicked, this, [this, button] { selected(button); });
            button->show();
        }
    }
}

void FacialView::selected(Button *button)
{
    const QStringList keys = WeiboTextView::emojiKeyArray();
    const int i = button ? button->tag() : -1;
    // A null button, or a tag without a key in the list, is ignored.
    if (i < 0 || i >= keys.size())
        return;
    if (facialViewDelegate *d = m_delegate.get())
        d->selectedFacialView(keys.at(i));
}

EmojiView::EmojiView(qreal width, facialViewDelegate *delegate, std::function<void()> send, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(send))
{
    setGeometry(QRectF(0, 40, width, 216).toRect());
    m_scrollView = new ScrollView(this);
    m_scrollView->setGeometry(0, 0, qRound(width), 216);
    for (int i = 0; i < kPageCount; ++i) {
        auto *page = new FacialView;
        // The size must be set before loadFacialView, which spaces the faces by the page's current
        // width.
        page->resize(qRound(width), 175);
        page->loadFacialView(i, QSizeF(45, 45));
        page->setDelegate(delegate);
        m_scrollView->addContentSubview(page, QRectF(i * width + 2.5, 0, width, 175));
        m_pages.append(page);
    }
    m_scrollView->setContentSize(QSizeF(kPageCount * width, 216));
    m_scrollView->setPagingEnabled(true);
    Fenwold::View::setTag(m_scrollView, kScrollViewTag);
    m_scrollView->setScrollDelegate(this);
    m_scrollView->setShowsHorizontalScrollIndicator(false);

    auto *strip = new QWidget(this);
    strip->setGeometry(0, 180, qRound(width), 40);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    strip->setPalette(palette);

    m_pageControl = new PageControl(this);
    m_pageControl->setGeometry(40, 183, 180, 30);
    m_pageControl->setNumberOfPages(kPageCount);
    m_pageControl->setCurrentPage(0);

    m_sendButton = new Button(this);
    m_sendButton->setGeometry(qRound(width - 85), 183, 70, 30);
    m_sendButton->setBackgroundColor(QColor(Fenwold::Color::lightGray()));
    m_sendButton->setTitle(QStringLiteral("发送"));
    m_sendButton->setCornerRadius(4);
    connect(m_sendButton, &Button::clicked, this, [this] {
        if (m_send)
            m_send();
    });
}

void EmojiView::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    if (Fenwold::View::tag(scrollView) != kScrollViewTag || scrollView->width() <= 0)
        return;
    // An offset of 640 in a view 320 wide gives page 2; the width check above keeps this division
    // from zero.
    m_pageControl->setCurrentPage(int(qAbs(scrollView->contentOffset().x()) / scrollView->width()));
}
