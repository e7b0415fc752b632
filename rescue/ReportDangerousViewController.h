#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "MapGeometry.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "MyAnnotation.h"
#include "ScrollView.h"
#include "TextField.h"
#include "TextView.h"
#include "URLButton.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>

class ClockAnimation;
class ImageView;

// "报 险": the online accident report of the current vehicle. The server's state of the vehicle's
// report decides between the editable, prefilled form (with the accident place picked on the map,
// scene photos uploaded one by one, two times) and the stored report read only under a banner.
class ReportDangerousViewController : public BaseViewController, public MapViewDelegate, public TextFieldDelegate,
                                      public TextViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kSaveFileTag = 4096, kReportTag = 4097, kStateTag = 4098, kRealTrackTag = 4099 };
    static constexpr int kMapHeight = 190;
    static constexpr int kMaxPhotos = 5;
    static constexpr int kLongSide = 1024;
    static constexpr int kShortLimit = 32;
    static constexpr int kPreviewFadeMsec = 500;
    static constexpr int kDetailLimit = 256;
    static constexpr int kKeyboardScrollMsec = 300;

    explicit ReportDangerousViewController(QObject *parent = nullptr);
    ~ReportDangerousViewController() override;

    // The size a camera picture is drawn at: 1024 on the long side by its orientation tag (1, 3, 6,
    // 8); without a tag (0) the stored width becomes 1024, the height going the way of the
    // picture's own orientation; any other tag: upright, long side 1024, aspect kept.
    static QSizeF scaledSize(const QSize &stored, int orientation, int ownOrientation = 1);
    // The picture drawn upright (by its tag, or without one by its own orientation) at scaledSize.
    static QImage scaleImage(const QImage &stored, int orientation, int ownOrientation = 1);
    // RFC 4648 §5 Base64, padded, one line.
    static QString urlSafeBase64(const QByteArray &bytes);
    // The first failing check of the form, or "" when it may be sent.
    QString checkForm() const;
    // Where thumbnail n (and the add button after n photos) stand in the scroll view.
    static QRect thumbnailFrame(int slot);
    static QRect addButtonFrame(int photos);

    bool submitDangerrous() const { return m_submitDangerrous; }
    bool isChosedangerousAddress() const { return m_isChosedangerousAddress; }
    MapCoordinate currentCoordinate() const { return m_currentCoordinate; }
    ScrollView *scrollView() const { return m_scrollView; }
    TextField *nameField() const { return m_nameTf; }
    TextField *lpnoField() const { return m_lpnoTf; }
    TextField *insureNumberField() const { return m_insureNumberTf; }
    TextField *phoneField() const { return m_phoneTf; }
    TextField *dangerousAddressField() const { return m_dangerousAddressTf; }
    Label *happenTime() const { return m_happenTime; }
    Label *reportTime() const { return m_reportTime; }
    Button *happenTimeBtn() const { return m_happenTimeBtn; }
    Button *reportTimeBtn() const { return m_reportTimeBtn; }
    KZPlaceHolderTextView *detailView() const { return m_detailTf; }
    Button *navRightBtn() const { return m_navRightBtn; }
    Button *banner() const { return m_banner; }
    Label *vechicleStateTitle() const { return m_vechicleStateTitle; }
    Label *emptyCar() const { return m_emptyCar; }
    MapView *mapView() const { return m_mapView; }
    MyAnnotation *myAnnotation() const { return m_myAnnotation; }
    Button *choseDangerousAddressBtn() const { return m_choseDangerousAddressBtn; }
    Button *btnPhoto() const { return m_btnPhoto; }
    QStringList photoUrls() const;
    QList<QWidget *> photoViews() const;
    QWidget *photoImgBgView() const { return m_photoImgBgView; }
    QList<URLButton *> deleteButtons() const;

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void getReportDangerousStateDetail();
    void getVehicleRealLocation();
    void initReportDangerousView();
    void resetDangerousStateView();
    void submit();
    void createPushBtn(const QString &text, bool enable);
    void pushBtn();
    void sosRiskSuccessed(const Notification &notification);
    void onVehicleChoiced(const Notification &notification) override;
    void keyboardDown();

    // Photos.
    void takePhoto();
    void photoTaken(const QImage &stored, int orientation, int ownOrientation = 1);
    void getImgUrl();
    void createPhotoView(const QString &url);
    void canclePhotoBtn(URLButton *button);
    void resetPhotoVIew();
    void removePhotoBgView();
    void createSOSImgView(const QStringList &urls);
    // Times.
    void selectHappenTime();
    void selectReportTime();
    void happenTimeSelected(const QDateTime &date);
    void reportTimeSelected(const QDateTime &date);

    // Map.
    void createMapDangerousAddressBtn();
    void choseDeangerousAddress();
    void createDeangerAddressAnnotation(MapCoordinate coordinate);
    void createMyAnnotationView(MapCoordinate coordinate);
    void submitDangerousLocation();
    void showLocationCenter();
    void showChinaMap();
    void UserLocation();
    void GeocoderLocation(MapCoordinate coordinate);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewRegionWillChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    bool textFieldShouldReturn(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                        const QString &text) override;
    void textViewDidBeginEditing(TextView *textView) override;
    void keyboardWillHide();

private:
    void stateReceived(const QJsonObject &reply);
    void realTrackReceived(const QJsonObject &reply);
    void showStoredPlace(MapCoordinate place);
    void removeAllPins();
    void removeConfirmButton();
    void attachPreview(QWidget *thumbnail, std::function<QImage()> picture);
    void scrollForEditing(int tallY, int otherY);
    // Runs `step` over kKeyboardScrollMsec in `slot`, in place of the one still running there.
    void animateScroll(QPointer<ClockAnimation> &slot, std::function<void(qreal)> step);
    TextField *addRow(int index, const QString &title, int valueWidth, const QString &placeholder);

    bool m_submitDangerrous = true;
    bool m_isChosedangerousAddress = true;
    MapCoordinate m_currentCoordinate;
    MapCoordinate m_confirmedCoordinate;
    quint64 m_lookup = 0;
    QImage m_uploadImage;
    QByteArray m_uploadJpeg;
    int m_photoOrientation = 0;

    QPointer<ScrollView> m_scrollView;
    QPointer<TextField> m_nameTf, m_lpnoTf, m_insureNumberTf, m_phoneTf, m_dangerousAddressTf;
    QPointer<Label> m_happenTime, m_reportTime;
    QPointer<Button> m_happenTimeBtn, m_reportTimeBtn;
    QPointer<KZPlaceHolderTextView> m_detailTf;
    QPointer<Button> m_navRightBtn;
    QPointer<Button> m_banner;
    QPointer<Label> m_vechicleStateTitle;
    QPointer<Label> m_emptyCar;
    QPointer<MapView> m_mapView;
    QPointer<MyAnnotation> m_myAnnotation;
    QPointer<Button> m_choseDangerousAddressBtn;
    QPointer<Button> m_btnPhoto;
    QList<QPointer<URLButton>> m_photoImgArr;
    QList<QPointer<QWidget>> m_photoViewArr;
    QPointer<QWidget> m_photoImgBgView;
    QList<QPointer<QWidget>> m_previews;
    QPointer<ClockAnimation> m_frameAnimation;
};
