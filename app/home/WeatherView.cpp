/*
 * Lays out the menu cells and the three-part weather strip of the home screen. Static functions
 * compute the frames from a size alone, and the constructors round them to pixels for the
 * children. WeatherView passes each refresh to one of its cells, where a new text goes through
 * setText() to placeTip(), which chooses the width, font and line count again. The layout is not
 * computed anew on a resize.
 */
#include "WeatherView.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// ---- MenuCellView ----

MenuCellView::MenuCellView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(pictureFrame(frame.size()).toRect());
    m_titleLabel = Fenwold::Label::labelDefaultWithFrameWithColor(titleFrame(frame.size()).toRect(), u"#585858"_s);
    m_titleLabel->setParent(this);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(m_title);
}

QRectF MenuCellView::pictureFrame(const QSizeF &size)
{
    // The picture takes 3/5 of the height and touches the top: a cell of 80 x 100 has a square of
    // 60 at (10, 0).
    const qreal s = size.height() * 3 / 5;
    return {(size.width() - s) / 2, 0, s, s};
}

QRectF MenuCellView::titleFrame(const QSizeF &size)
{
    const qreal s = size.height() * 3 / 5;
    // Margins of 6 on every side of the title: in the same 80 x 100 cell it starts at (6, 66), is
    // 68 x 28 and ends 6 above the bottom.
    return {6, s + 6, size.width() - 12, size.height() - s - 12};
}

void MenuCellView::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void MenuCellView::setImageName(const QString &name)
{
    m_imageName = name;
    m_imageView->setImage(Fenwold::Image::pixmapNamed(name));
}

// ---- WeatherCellView ----

WeatherCellView::WeatherCellView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(pictureFrame(frame.size()).toRect());
    m_tipLabel = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(tipFrame(frame.size()).toRect(), -2,
                                                                            u"#FFFFFF"_s);
    m_tipLabel->setParent(this);
    m_tipLabel->setTextAlignment(Qt::AlignCenter);
    m_tipLabel->setBackgroundColor(Qt::transparent);
    m_tipLabel->setAdjustsFontSizeToFitWidth(true);
    // Kept before any text is placed, because placeTip() replaces the label's own font and must
    // start from the original each time.
    m_tipFont = m_tipLabel->font();
}

namespace {
// Whether `text` may break between two of its characters other than anywhere: at a space or
// between ideographs ("今日限行尾号3和8"), not inside "18℃~26℃".
bool hasLineBreak(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // The end of the text is a boundary too, but no break inside it, so the loop stops there. An
    // empty text gives false.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            return true;
    }
    return false;
}
} // namespace

void WeatherCellView::placeTip()
{
    // A text much wider than the tip would shrink to a few unreadable pixels: from below 10 px on,
    // it takes the room the cell has right of the picture, on two lines a pixel smaller when it
    // can break there; one that can't (a temperature range) stays on one line and shrinks.
    QRectF tip = tipFrame(size());
    // Starting from the stored font lets a short text return to full size after a long one; the
    // label's current font would lose a pixel with each two-line text.
    QFont font = m_tipFont;
    int lines = 1;
    const qreal wide = QFontMetricsF(font).horizontalAdvance(m_text);
    // pixelSize() is -1 for a font set in points, so the size then comes from the resolved font.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // This is the size at which the text would fit on one line. At 13 px, a text 70 wide in a tip
    // of 60 gives 11.1 and stays; one 100 wide gives 7.8 and takes the branch. An empty text has
    // no width and must not reach the division.
    if (wide > 0 && size * tip.width() / wide < kSmallestTipPixels) {
        // Moves only the right edge; the tip still starts 10 after the picture.
        tip.setRight(width());
        if (hasLineBreak(m_text)) {
            font.setPixelSize(qMax(1, int(size) - 1));
            lines = 2;
        }
    }
    m_tipLabel->setGeometry(tip.toRect());
    m_tipLabel->setFont(font);
    m_tipLabel->setNumberOfLines(lines);
}

QRectF WeatherCellView::pictureFrame(const QSizeF &size)
{
    const qreal s = std::min<qreal>(size.height(), 20);
    // The 60 is the tip's width. In a cell of 110 x 30 the picture is 20 wide at (15, 5), and the
    // tip runs from 45 to 105.
    return {(size.width() - s - 60) / 2, (size.height() - s) / 2, s, s};
}

QRectF WeatherCellView::tipFrame(const QSizeF &size)
{
    const QRectF pic = pictureFrame(size);
    return {pic.x() + pic.width() + 10, 0, 60, size.height()};
}

void WeatherCellView::setImageName(const QString &name)
{
    m_imageName = name;
    m_imageView->setImage(Fenwold::Image::pixmapNamed(name));
}

void WeatherCellView::setText(const QString &text)
{
    m_text = text;
    m_tipLabel->setText(text);
    placeTip();
}

QString WeatherCellView::imageNameForWeather(const std::optional<Weather> &weather)
{
    if (!weather)
        return u"ic_weather_yin"_s;
    // Several codes share a picture. A code with no case, such as 2 or 18, gets the same one as a
    // missing record.
    switch (weather->img) {
    case 0:
        return u"ic_weather_sunny"_s;
    case 1:
        return u"ic_weather_cloudy"_s;
    case 3: case 6: case 7: case 8: case 9: case 21: case 22: case 23: case 24: case 25:
        return u"ic_weather_light_rain"_s;
    case 4:
        return u"ic_weather_rainstorm"_s;
    case 5:
        return u"ic_weather_thunderstorm"_s;
    case 10: case 11:
        return u"ic_weather_moderate_rain"_s;
    case 12:
        return u"ic_weather_heavy_rain"_s;
    case 13: case 14: case 15: case 16: case 17:
        return u"ic_weather_zsnow"_s;
    case 19: case 20:
        return u"ic_weather_snow"_s;
    case 26: case 27: case 28:
        return u"ic_weather_dsnow"_s;
    default:
        return u"ic_weather_yin"_s;
    }
}

void WeatherCellView::setWeather(const std::optional<Weather> &weather)
{
    setImageName(imageNameForWeather(weather));
    setText(weather ? weather->temp : QString());
}

// ---- WeatherView ----

WeatherView::WeatherView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    const QList<QRectF> cells = cellFrames(frame.size());
    for (int i = 0; i < 3; ++i)
        m_cells[i] = new WeatherCellView(cells.at(i), this);
    // Created after the cells, the lines are stacked above them and stay visible on the shared
    // edges.
    for (const QRectF &separator : separatorFrames(frame.size())) {
        auto *line = new QWidget(this);
        line->setGeometry(QRect(qRound(separator.x()), qRound(separator.y()), 1, qRound(separator.height())));
        Fenwold::View::setBackgroundColor(line, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
    }
    // These two pictures are fixed; the first cell gets its picture with each refreshWeather().
    m_cells[1]->setImageName(u"ic_limit_line"_s);
    m_cells[2]->setImageName(u"ic_wash_index"_s);
}

QList<QRectF> WeatherView::cellFrames(const QSizeF &size)
{
    const qreal c = size.width() / 3;
    // The thirds stay fractional here: a strip 320 wide starts its cells at 0, 106.67 and 213.33,
    // and each cell rounds its own frame.
    return {QRectF(0, 0, c, size.height()), QRectF(c, 0, c, size.height()), QRectF(2 * c, 0, c, size.height())};
}

QList<QRectF> WeatherView::separatorFrames(const QSizeF &size)
{
    const qreal c = size.width() / 3;
    return {QRectF(c, 4, 0.7, size.height() - 8), QRectF(2 * c, 4, 0.7, size.height() - 8)};
}

void WeatherView::refreshWeather(const std::optional<Weather> &weather)
{
    m_cells[0]->setWeather(weather);
}

void WeatherView::refreshRestLicense(const QString &text)
{
    m_cells[1]->setText(text);
}

void WeatherView::refreshWash(const QString &text)
{
    m_cells[2]->setText(text);
}
