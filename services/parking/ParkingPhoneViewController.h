#pragma once

#include "BaseViewController.h"
#include "Button.h"

#include <QImage>
#include <QPointer>
#include <memory>

class ParkingMeterViewController;

// "照片墙": the parking photos as a grid of up to five; photos are added with the camera, opened in
// the album pager, or selected and deleted. Read-only while a countdown runs. The list is the
// opener's: every change here is a change of its list, and the opener's savePhoto() runs after
// each rebuild.
class ParkingPhoneViewController : public BaseViewController
{
    Q_OBJECT
public:
    using PhotoList = std::shared_ptr<QList<QImage>>;
    static constexpr int kMaxPhotos = 5;
    static constexpr int kCell = 93;
    static constexpr int kLongSide = 800;

    ParkingPhoneViewController(PhotoList photoArray, bool isParking, QObject *parent = nullptr);

    static ParkingPhoneViewController *initWithPhotoArrayParkingState(PhotoList photoArray, bool isParking)
    {
        return new ParkingPhoneViewController(std::move(photoArray), isParking);
    }
    // A camera picture drawn upright at scale 1, 800 on the long side (scaledSize: by its orientation
    // tag for tag 0 and for wide pictures tagged 1, 3, 6 or 8; any other case upright, aspect kept).
    static QImage scaleImagePhontOrientation(const QImage &stored, int orientation);
    static QSizeF scaledSize(const QSize &stored, int orientation);
    // `mark` drawn over the whole of `photo`.
    static QImage addImageToImage(const QImage &mark, const QImage &photo);
    // The frame of grid cell `index` for a view `width` wide.
    static QRect cellFrame(int index, int width);

    // The screen whose savePhoto() runs after each rebuild.
    void setParkingMeterViewController(ParkingMeterViewController *opener);

    const PhotoList &photoArray() const { return m_photoArray; }
    bool isParkting() const { return m_isParkting; }
    bool isEditing() const;
    Button *editBtn() const { return m_editBtn; }
    Button *addPhotoBtn() const { return m_addPhotoBtn; }
    Button *cancelBtn() const { return m_cancelBtn; }
    QList<Button *> photoButtons() const;

    void viewDidLoad() override;
    void refreshBtn();
    void btnAction(Button *button);
    void editPhoto();
    void cancelAction();
    void takePhoto();

private:
    PhotoList m_photoArray;
    bool m_isParkting = false;
    QPointer<ParkingMeterViewController> m_opener;
    QPointer<Button> m_editBtn;
    QPointer<Button> m_addPhotoBtn;
    QPointer<Button> m_cancelBtn;
    QPointer<QWidget> m_grid;
};
