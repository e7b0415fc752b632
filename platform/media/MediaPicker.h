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
        QImage image;
        QString filePath; // the chosen file, empty for a camera picture
    };
    // `cancelled` true (and an empty picture) when the user gave up.
    using Completion = std::function<void(const Picked &picked, bool cancelled)>;

    using QObject::QObject;

    static MediaPicker &instance();
    static void setInstance(MediaPicker *picker);

    virtual bool isSourceAvailable(Source source) const = 0;
    virtual void pickImage(Source source, QWidget *parent, Completion done) = 0;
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
