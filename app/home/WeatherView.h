#pragma once

#include "HomeReplies.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class ImageView;
class Label;

// One service entry of the home menus: a picture above a one-line title.
class MenuCellView : public QWidget
{
    Q_OBJECT
public:
    MenuCellView(const QRectF &frame, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &name);

    Label *titleLabel() const { return m_titleLabel; }
    ImageView *imageView() const { return m_imageView; }

    // Picture and title frames for a cell of `size`.
    static QRectF pictureFrame(const QSizeF &size);
    static QRectF titleFrame(const QSizeF &size);

private:
    QString m_title;
    QString m_imageName;
    ImageView *m_imageView = nullptr;
    Label *m_titleLabel = nullptr;
};

// One cell of the weather strip: a small picture followed by a short white text.
class WeatherCellView : public QWidget
{
    Q_OBJECT
public:
    WeatherCellView(const QRectF &frame, QWidget *parent = nullptr);

    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }
    void setText(const QString &text);
    QString text() const { return m_text; }
    // Picture by the weather code and the temperature; no record: the overcast picture, no text.
    void setWeather(const std::optional<Weather> &weather);

    static QRectF pictureFrame(const QSizeF &size);
    static QRectF tipFrame(const QSizeF &size);
    Label *tipLabel() const { return m_tipLabel; }
    // The smallest font the tip shrinks to on one line.
    static constexpr int kSmallestTipPixels = 10;
    // The bundle picture of a weather code (none: no record).
    static QString imageNameForWeather(const std::optional<Weather> &weather);

private:
    QString m_imageName;
    QString m_text;
    ImageView *m_imageView = nullptr;
    Label *m_tipLabel = nullptr;
    QFont m_tipFont;
    void placeTip();
};

// The strip over the home carousel: today's weather, driving restriction and car-wash index.
class WeatherView : public QWidget
{
    Q_OBJECT
public:
    WeatherView(const QRectF &frame, QWidget *parent = nullptr);

    void refreshWeather(const std::optional<Weather> &weather);
    void refreshRestLicense(const QString &text);
    void refreshWash(const QString &text);

    WeatherCellView *weatherCell1() const { return m_cells[0]; }
    WeatherCellView *weatherCell2() const { return m_cells[1]; }
    WeatherCellView *weatherCell3() const { return m_cells[2]; }

    // Frames of the three cells and the two separators for a strip of `size`.
    static QList<QRectF> cellFrames(const QSizeF &size);
    static QList<QRectF> separatorFrames(const QSizeF &size);

private:
    WeatherCellView *m_cells[3] = {};
};
