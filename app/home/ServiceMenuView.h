#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class ImageView;
class Label;

// A large service tile of the car-life menu: a picture centred above a one-line caption.
class ServiceMenuView : public QWidget
{
    Q_OBJECT
public:
    explicit ServiceMenuView(const QRectF &frame, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString imageName() const { return m_imageName; }
    // Shows the application picture of that name.
    void setImageName(const QString &name);

    ImageView *imageView() const { return m_imageView; }
    Label *titleLabel() const { return m_titleLabel; }
    // The tile's frame in its parent's points, before rounding to pixels.
    QRectF frameF() const { return m_frame; }

    // The picture (a square of 2/5 of the height, centred with the caption below it) and the
    // caption frames for a tile of `size`.
    static QRectF imageFrame(const QSizeF &size);
    static QRectF titleFrame(const QSizeF &size);

private:
    QRectF m_frame;
    QString m_title;
    QString m_imageName;
    ImageView *m_imageView = nullptr;
    Label *m_titleLabel = nullptr;
};
