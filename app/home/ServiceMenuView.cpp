/*
 * Builds a tile from a picture and a caption, both placed once in the constructor from the size of
 * the given frame. The setters change only what the two children show.
 */
#include "ServiceMenuView.h"

#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "Label.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kCaptionHeight = 20;
constexpr qreal kCaptionGap = 10;
constexpr qreal kCaptionInset = 20;
} // namespace

ServiceMenuView::ServiceMenuView(const QRectF &frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setGeometry(frame.toRect());
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(imageFrame(frame.size()).toRect());
    m_titleLabel = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(titleFrame(frame.size()).toRect(), 2,
                                                                          u"#585858"_s);
    m_titleLabel->setParent(this);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(m_title);
}

QRectF ServiceMenuView::imageFrame(const QSizeF &size)
{
    const qreal s = 2 * size.height() / 5;
    // The 30 is the caption's height of 20 plus the gap of 10, so the pair is centred as one
    // block. A tile of 100 x 150 has a picture of 60 at (20, 30) and a caption from 100 to 120,
    // leaving 30 above and below.
    return {(size.width() - s) / 2, (size.height() - s - 30) / 2, s, s};
}

QRectF ServiceMenuView::titleFrame(const QSizeF &size)
{
    const QRectF image = imageFrame(size);
    return {kCaptionInset, image.bottom() + kCaptionGap, size.width() - 2 * kCaptionInset, kCaptionHeight};
}

void ServiceMenuView::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void ServiceMenuView::setImageName(const QString &name)
{
    m_imageName = name;
    m_imageView->setImage(Fenwold::Image::pixmapNamed(name));
}
