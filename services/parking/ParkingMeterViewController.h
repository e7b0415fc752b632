#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "Label.h"
#include "MapGeometry.h"
#include "ParkingCountdownLabel.h"
#include "PickerView.h"
#include "TextField.h"
#include "TextView.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

struct GeoPosition;

// "停车计时器": a countdown of 15 min to 8 h 45 min with a local reminder ten minutes before the
// end, and the parking place (automatic or picked on a map), a memo and photos, kept per user in
// parkingInfo_<userId>.plist of the documents folder.
class ParkingMeterViewController : public BaseViewController, public PickerViewDataSource, public PickerViewDelegate,
                                   public TextViewDelegate
{
    Q_OBJECT
public:
    using PhotoList = std::shared_ptr<QList<QImage>>;
    static constexpr int kReminderLead = 600;

    explicit ParkingMeterViewController(QObject *parent = nullptr);
    ~ParkingMeterViewController() override;

    static QString reminderBody() { return QStringLiteral("距您停车结束时间还有10分钟！"); }
    // The record file of a user.
    static QString plistPathFor(const QString &userId);
    // Seconds for the wheels' rows: (hour × 60 + minute row × 15) × 60.
    static int durationFor(int hourRow, int minuteRow) { return (hourRow * 60 + minuteRow * 15) * 60; }
    // Waits until every record write asked for so far is on disk.
    static void waitForWrites();
    // The record file as read back: photos as pictures.
    static QVariantMap readRecord(const QString &path);

    QString plistPath() const { return m_plistPath; }
    const QVariantMap &infoDict() const { return m_infoDict; }
    bool isParking() const { return m_isParking; }
    std::optional<QDateTime> endTime() const { return m_endTime; }
    const PhotoList &photoArray() const { return m_photoArray; }
    int selectedRowInComponent0() const { return m_selectedRow0; }
    int selectedRowInComponent1() const { return m_selectedRow1; }

    PickerView *pickerView() const { return m_picker; }
    QWidget *pickerArea() const { return m_pickerArea; }
    ParkingCountdownLabel *remindTimeLb() const { return m_remindTimeLb; }
    Label *alertTimeLb() const { return m_alertTimeLb; }
    TextView *memoView() const { return m_memo; }
    TextField *placeField() const { return m_placeField; }
    QWidget *placeRow() const { return m_placeRow; }
    Button *clearButton() const { return m_clearButton; }
    Button *photoButton() const { return m_photoButton; }
    Button *startButton() const { return m_startButton; }

    void viewDidLoad() override;
    void loadParking();
    void timeBegin(Button *button);
    void beginParking();
    void endParking();
    void saveData();
    Q_INVOKABLE void savePhoto();
    void selectPosition();
    void cancelPosition();
    void showPostion();
    void getPosition();
    void GeocoderLocation(const MapCoordinate &coordinate);
    void photoBtnAction();
    void takePhoto();
    // The place picked on the map (the picker's handler).
    void placePicked(const QString &name, double latitude, double longitude);

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    void pickerViewDidSelectRow(PickerView *pickerView, int row, int component) override;
    void textViewDidEndEditing(TextView *textView) override;

private:
    void showCounting(bool counting);
    void setReminderLine(const QDateTime &reminder);
    void positionUpdated(const GeoPosition &position);
    void stopWatching();
    void setPhotoButtonImage();

    QString m_plistPath;
    QVariantMap m_infoDict;
    bool m_isParking = false;
    std::optional<QDateTime> m_endTime;
    QStringList m_hourArray;
    QStringList m_minuteArray;
    int m_selectedRow0 = 1;
    int m_selectedRow1 = 0;
    PhotoList m_photoArray;
    bool m_watching = false;
    quint64 m_lookup = 0;

    QPointer<PickerView> m_picker;
    QPointer<QWidget> m_pickerArea;
    QPointer<ParkingCountdownLabel> m_remindTimeLb;
    QPointer<Label> m_alertTimeLb;
    QPointer<TextView> m_memo;
    QPointer<TextField> m_placeField;
    QPointer<QWidget> m_placeRow;
    QPointer<Button> m_clearButton;
    QPointer<Button> m_photoButton;
    QPointer<Button> m_startButton;
};
