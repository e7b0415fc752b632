#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>
#include <functional>

// The camera and the photo album: one picture chosen by the user, answered once.
//
// Desktop: the album is a file dialog for pictures; the camera is a capture window on the
// default camera (QtMultimedia), unavailable when the machine has none.
class MediaPicker : public QObject
{
    Q_OBJECT
public:
    enum class Source { Camera, PhotoLibrary };
    Q_ENUM(Source)

    struct Picked
    {
        QImage image;     // upright
        QString filePath; // the chosen file, empty for a camera picture
        QImage stored;    // the bitmap as stored, before its orientation is applied
        // EXIF orientation (1-8) of the capture's metadata; 0 without metadata, as for album
        // pictures.
        int metadataOrientation = 0;
        // EXIF orientation the file itself carries; 1 when it names none.
        int imageOrientation = 1;
    };
    // `cancelled` true (and an empty picture) when the user gave up.
    using Completion = std::function<void(const Picked &picked, bool cancelled)>;

    using QObject::QObject;

    static MediaPicker &instance();
    static void setInstance(MediaPicker *picker);

    virtual bool isSourceAvailable(Source source) const = 0;
    virtual void pickImage(Source source, QWidget *parent, Completion done) = 0;

    // `stored` with the EXIF `orientation` applied (codes 1-8; any other code draws it as it is),
    // drawn to fill a new bitmap of exactly `size` points at scale 1. An empty size or picture
    // gives a null image.
    static QImage drawUpright(const QImage &stored, int orientation, const QSizeF &size);
    // The size of `stored` once `orientation` is applied (codes 5-8 swap width and height).
    static QSize uprightSize(const QSize &stored, int orientation);
    // The size a camera picture without an orientation in its metadata is drawn at: the stored
    // width becomes `side`; the picture's own orientation (codes 1-4 up or down, any other on
    // its side) decides which way the height goes. An empty size gives an empty size.
    static QSizeF sizeWithoutMetadata(const QSize &stored, int ownOrientation, qreal side);
    // An album file as the album answers it; a null image when it cannot be read.
    static Picked albumPicture(const QString &path);
};

class DesktopMediaPicker : public MediaPicker
{
    Q_OBJECT
public:
    using MediaPicker::MediaPicker;

    bool isSourceAvailable(Source source) const override;
    void pickImage(Source source, QWidget *parent, Completion done) override;

private:
    void pickFromAlbum(QWidget *parent, Completion done);
    void pickFromCamera(QWidget *parent, Completion done);
};
