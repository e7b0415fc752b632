/*
 * Runs a parking countdown and keeps its end time, place, memo and photos in one map, m_infoDict,
 * which is read from the user's file on construction. loadParking() either resumes a countdown
 * that hasn't ended or starts afresh and looks for the current place. While no countdown runs, the
 * place, photo and memo handlers fill m_infoDict in memory; beginParking() adds the end time,
 * schedules the reminder and saves. endParking() empties the map, saves it and starts looking for
 * a place again. m_isParking decides which of the two states the handlers act for, and m_watching
 * and m_lookup track the location updates and the place lookup that must be stopped.
 */
#include "ParkingMeterViewController.h"

#include "Button.h"
#include "Clock.h"
#include "FenwoldAlert.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "FontFitting.h"
#include "HomeFigures.h"
#include "KZPath.h"
#include "Label.h"
#include "LocalNotificationScheduler.h"
#include "MediaPicker.h"
#include "ParkingCountdownLabel.h"
#include "ActivityIndicatorView.h"
#include "CoordinateConverter.h"
#include "ImageView.h"
#include "MapView.h"
#include "ParkingMapViewController.h"
#include "ParkingPhoneViewController.h"
#include "PositionSource.h"
#include "PropertyList.h"
#include "ReverseGeocoder.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TabBarController.h"
#include "TapGesture.h"
#include "TextField.h"
#include "UserData.h"

#include <QBuffer>
#include <QThreadPool>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(ParkingMeterViewController)

namespace {
// Keys shared by m_infoDict and the saved file, kBackground apart; with a changed value, entries
// in existing files would no longer be found. The kPhoto entry differs in type between the two: a
// QList<QImage> in memory, a list of PNG byte arrays in the file.
const QString kEndTime = u"parkEndTime"_s;
const QString kDes = u"des"_s;
const QString kLatitude = u"latitude"_s;
const QString kLongitude = u"longitude"_s;
const QString kMemo = u"textView"_s;
const QString kPhoto = u"photo"_s;
const QString kBackground = u"#EFEFF4"_s;

// Record writes, one at a time and in call order.
QThreadPool &writer()
{
    // Created on first use and never deleted, so no pool destructor runs during static
    // destruction.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // The single thread is what keeps the order. With two, an older record could finish last
        // and replace a newer one.
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

QPixmap named(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

Label *boldLabel(QWidget *parent, const QString &text, int pointSize)
{
    auto *label = new Label(parent);
    QFont font = label->font();
    // The size is set in pixels in spite of the parameter's name, so the text doesn't scale with
    // the screen's DPI.
    font.setPixelSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

QString minuteText(const QDateTime &time)
{
    // A time read back from the file need not be in local time, so it is converted before it is
    // shown.
    return time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}
} // namespace

ParkingMeterViewController::ParkingMeterViewController(QObject *parent)
    : BaseViewController(parent), m_photoArray(std::make_shared<QList<QImage>>())
{
    // The position in each list counts, not only its text: durationFor() takes the hour row as the
    // hours and the minute row times 15 as the minutes. Row 2 of the minutes has to stay "30", for
    // instance.
    m_hourArray = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    m_minuteArray = {u"0"_s, u"15"_s, u"30"_s, u"45"_s};
    const UserDataPtr user = Session::current();
    // With no current user the path is built from an empty id.
    m_plistPath = plistPathFor(user ? user->userId() : QString());
    m_infoDict = readRecord(m_plistPath);
}

ParkingMeterViewController::~ParkingMeterViewController()
{
    // Zero stands for no lookup under way, so a finished lookup isn't cancelled again.
    if (m_lookup)
        ReverseGeocoder::instance().cancel(m_lookup);
    if (m_watching)
        PositionSource::instance().stopUpdatingLocation();
}

QString ParkingMeterViewController::plistPathFor(const QString &userId)
{
    return KZPath::appDocumentDir() + u"/parkingInfo_"_s + HomeFigures::fileSafeUserId(userId) + u".plist"_s;
}

void ParkingMeterViewController::waitForWrites()
{
    // Blocks the calling thread until the queue is empty, encoding of photos included.
    writer().waitForDone();
}

QVariantMap ParkingMeterViewController::readRecord(const QString &path)
{
    const PropertyList::ReadResult read = PropertyList::readFile(path);
    // A file that can't be read gives an empty map, which loadParking() treats as no running
    // countdown because the end time is missing.
    QVariantMap record = read.ok() ? read.value.toMap() : QVariantMap();
    if (record.contains(kPhoto)) {
        QList<QImage> photos;
        for (const QVariant &data : record.value(kPhoto).toList()) {
            const QImage photo = QImage::fromData(data.toByteArray(), "PNG");
            // Data that doesn't decode is dropped, so the list holds no null pictures and may end
            // up shorter than the stored one, or empty.
            if (!photo.isNull())
                photos.append(photo);
        }
        // Replaces the byte arrays under the same key; saveData() does the reverse before writing.
        record.insert(kPhoto, QVariant::fromValue(photos));
    }
    return record;
}

void ParkingMeterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"停车计时器"_s);
    QWidget *v = view();
    // The view's own background only: a style sheet rule without a selector would also paint
    // every child (the memo and the place row inside the white memo box).
    Fenwold::View::setBackgroundColor(v, QColor(kBackground));
    const int w = v->width();
    const int usable = std::max(0, visibleHeight());

    Label *heading = boldLabel(v, u"预计停车时间"_s, 15);
    heading->setGeometry(10, 10, w - 20, 20);
    // The layout is worked out from the bottom up: the button keeps its place and the picker area
    // gives way on a low screen.
    const int buttonTop = usable - 10 - 44;
    const int memoBlock = 30 + 64 + 44 + 10; // memo title, memo and place row
    const int areaTop = 40;
    // With 400 usable pixels the button starts at 346 and the area gets 346 - 40 - 20 - 148 = 138.
    // With 504 the same sum gives 242, which is capped at 180. The outer max() keeps the height
    // from going negative.
    const int areaHeight = std::max(0, std::min(180, buttonTop - areaTop - 20 - memoBlock));

    m_pickerArea = new QWidget(v);
    m_pickerArea->setGeometry(0, areaTop, w, areaHeight);
    m_picker = new PickerView(QRect(0, 0, w, areaHeight), m_pickerArea);
    m_picker->setShowsSelectionIndicator(true);
    m_picker->setBackgroundColor(QColor(0xEF, 0xEF, 0xF4));
    m_picker->setDataSource(this);
    m_picker->setDelegate(this);
    m_picker->reloadAllComponents();
    // Brings the wheels in line with the fields' starting values, hour row 1 and minute row 0, so
    // pressing start without touching them times one hour.
    m_picker->selectRow(m_selectedRow0, 0, false);
    m_picker->selectRow(m_selectedRow1, 1, false);
    Label *hours = boldLabel(m_pickerArea, u"小时"_s, 15);
    hours->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hours->setGeometry(0, 80, w / 2 - 20, 20);
    Label *minutes = boldLabel(m_pickerArea, u"分钟"_s, 15);
    minutes->setGeometry(w - 100, 80, 100, 20);

    m_remindTimeLb = new ParkingCountdownLabel(v);
    // Covers the same rectangle as the picker area; showCounting() shows one and hides the other.
    m_remindTimeLb->setGeometry(m_pickerArea->geometry());
    QFont lcd(u"DBLCDTempBlack"_s);
    lcd.setPixelSize(60);
    m_remindTimeLb->setFont(lcd);
    m_remindTimeLb->setTextAlignment(Qt::AlignCenter);
    m_remindTimeLb->setTextColor(QColor(0x21, 0xc1, 0xfc));
    m_remindTimeLb->hide();
    // A child of the countdown label, so the reminder line appears and disappears with it.
    m_alertTimeLb = boldLabel(m_remindTimeLb, QString(), 18);
    m_alertTimeLb->setTextColor(Qt::red);
    m_alertTimeLb->setTextAlignment(Qt::AlignCenter);
    m_alertTimeLb->setGeometry(0, 140, w, 30);

    const int memoTitleTop = areaTop + areaHeight;
    Label *memoTitle = boldLabel(v, u"停车备忘"_s, 15);
    memoTitle->setGeometry(10, memoTitleTop + 5, w - 20, 20);
    auto *box = new QWidget(v);
    box->setObjectName(u"memoBox"_s);
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the white background and the border off the memo and the place row
    // inside the box.
    box->setStyleSheet(u"#memoBox { background: white; border: 0.5px solid gray; }"_s);
    box->setGeometry(10, memoTitleTop + 30, w - 20, 64 + 44);
    m_memo = new TextView(box);
    m_memo->setGeometry(0, 0, box->width() - 64, 64);
    QFont memoFont = m_memo->font();
    memoFont.setPixelSize(14);
    m_memo->setFont(memoFont);
    m_memo->setDelegate(this);
    m_photoButton = new Button(box);
    m_photoButton->setGeometry(box->width() - 64, 0, 64, 64);
    connect(m_photoButton, &Button::clicked, this, &ParkingMeterViewController::photoBtnAction);
    setPhotoButtonImage();

    m_placeRow = new QWidget(box);
    m_placeRow->setObjectName(u"placeRow"_s);
    m_placeRow->setAttribute(Qt::WA_StyledBackground, true);
    m_placeRow->setStyleSheet(u"#placeRow { border: 0.5px solid gray; }"_s);
    m_placeRow->setGeometry(0, 64, box->width(), 44);
    auto *icon = new Button(m_placeRow);
    icon->setImage(named(u"q720_tools_parking_timer_icon_location"_s), Button::Normal);
    icon->setGeometry(0, 0, 30, 44);
    // The icon and the text field let mouse events through, so a tap on either reaches the gesture
    // on the row. The clear button keeps its own clicks.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeField = new TextField(m_placeRow);
    m_placeField->setGeometry(30, 0, box->width() - 30 - 50, 44);
    m_placeField->setReadOnly(true);
    m_placeField->setFocusPolicy(Qt::NoFocus);
    m_placeField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeField->setAlignment(Qt::AlignCenter);
    m_placeField->setPlaceholder(u"请选择停车位置(可选)"_s);
    new TextFieldFontFitter(m_placeField); // a long place name shrinks to fit
    m_clearButton = new Button(m_placeRow);
    m_clearButton->setGeometry(box->width() - 50, 0, 50, 44);
    m_clearButton->setImage(named(u"shake_delete"_s), Button::Normal);
    connect(m_clearButton, &Button::clicked, this, &ParkingMeterViewController::cancelPosition);
    // The state is read at the time of the tap: during a countdown the stored place is only shown,
    // otherwise it can be chosen.
    TapGesture::attach(m_placeRow, [this] {
        if (m_isParking)
            showPostion();
        else
            selectPosition();
    });

    m_startButton = new Button(v);
    m_startButton->setGeometry((w - 270) / 2, buttonTop, 270, 44);
    m_startButton->setImage(named(u"q720_tools_parking_timer_button_start"_s), Button::Normal);
    m_startButton->setImage(named(u"q720_tools_parking_timer_button_stop"_s), Button::Selected);
    connect(m_startButton, &Button::clicked, this, [this] { timeBegin(m_startButton); });

    // The source is shared and can report while this screen isn't watching, so positionUpdated()
    // checks m_watching first.
    connect(&PositionSource::instance(), &PositionSource::positionUpdated, this,
            &ParkingMeterViewController::positionUpdated);
    // Has to come last, since it fills and switches the views created above.
    loadParking();
}

// ---- states

void ParkingMeterViewController::showCounting(bool counting)
{
    m_pickerArea->setVisible(!counting);
    m_clearButton->setVisible(!counting);
    m_remindTimeLb->setVisible(counting);
    m_memo->setEditable(!counting);
    // More than a change of picture: timeBegin() reads the selected state to tell a stop from a
    // start.
    m_startButton->setSelected(counting);
}

void ParkingMeterViewController::setReminderLine(const QDateTime &reminder)
{
    // A screen reopened between the reminder and the end needs the past wording. With the end at
    // 12:00 the reminder is 11:50, so at 11:55 the line says that the user has been reminded.
    const bool past = Clock::instance().now() > reminder;
    m_alertTimeLb->setText((past ? u"已于 %1 提醒您"_s : u"将于 %1 提醒您"_s).arg(minuteText(reminder)));
}

void ParkingMeterViewController::loadParking()
{
    const QDateTime now = Clock::instance().now();
    const QDateTime end = m_infoDict.value(kEndTime).toDateTime();
    // A missing entry gives an invalid time and counts as no countdown; the exact end time still
    // counts as running.
    if (end.isValid() && now <= end) {
        m_isParking = true;
        m_endTime = end;
        showCounting(true);
        m_placeField->setText(m_infoDict.value(kDes).toString());
        m_memo->setPlainText(m_infoDict.value(kMemo).toString());
        // Only the remaining time is counted, with fractions kept: 90500 ms until the end become
        // 90.5 seconds.
        m_remindTimeLb->setCountDownTime(double(now.msecsTo(end)) / 1000.0);
        m_remindTimeLb->reset();
        m_remindTimeLb->start();
        // The reminder time isn't stored; it is worked out again from the end time.
        setReminderLine(end.addSecs(-kReminderLead));
        m_photoArray = std::make_shared<QList<QImage>>(m_infoDict.value(kPhoto).value<QList<QImage>>());
        setPhotoButtonImage();
        // Photos can't be added during a countdown, so without any the button has nothing to
        // offer.
        m_photoButton->setVisible(!m_photoArray->isEmpty());
        return;
    }
    m_isParking = false;
    // A record that has run out is forgotten in memory only; the file keeps it until the next
    // saveData().
    m_infoDict = {};
    LocalNotificationScheduler::instance().cancelAll();
    getPosition();
}

void ParkingMeterViewController::timeBegin(Button *button)
{
    if (!button)
        return;
    // The alert's answer comes later, when the screen or the button may be gone; both pointers are
    // null then.
    QPointer<ParkingMeterViewController> self(this);
    QPointer<Button> target(button);
    if (button->isSelected()) {
        Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
            u"提示"_s, u"您确定要取消吗？"_s,
            [self, target](AlertView *, int index) {
                // Index 1 is the confirming button; any other answer leaves the countdown running.
                if (!self || index != 1)
                    return;
                self->endParking();
                if (target)
                    target->setSelected(false);
            },
            u"取消"_s, {u"确定"_s});
        return;
    }
    // Both wheels on row 0 would give a duration of zero. The shortest choice left is 15 minutes,
    // longer than the ten minute lead, so the reminder falls after the start.
    if (m_selectedRow0 == 0 && m_selectedRow1 == 0) {
        Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
            u"提示"_s, u"请选择计时时间！"_s, {}, u"确定"_s);
        return;
    }
    beginParking();
    button->setSelected(true);
}

void ParkingMeterViewController::beginParking()
{
    // Also makes a lookup that is still under way drop its result, since stopWatching() ends the
    // location updates but doesn't cancel the lookup.
    m_isParking = true;
    stopWatching();
    const double duration = durationFor(m_selectedRow0, m_selectedRow1);
    const QDateTime now = Clock::instance().now();
    m_endTime = now.addMSecs(qint64(duration * 1000));
    m_remindTimeLb->setCountDownTime(duration);
    m_remindTimeLb->reset();
    m_remindTimeLb->start();
    showCounting(true);
    if (m_photoArray->isEmpty())
        m_photoButton->hide();
    // Place, memo and photos were put into the map by their own handlers, so only the end time is
    // missing before the save.
    m_infoDict.insert(kEndTime, *m_endTime);
    // For rows 1 and 2 the duration is 5400 seconds, so the reminder is due after 4800 seconds, 80
    // minutes from the start.
    const QDateTime reminder = now.addMSecs(qint64((duration - kReminderLead) * 1000));
    m_alertTimeLb->setText(u"将于 %1 提醒您"_s.arg(minuteText(reminder)));
    LocalNotification note;
    note.fireDate = reminder;
    note.alertBody = reminderBody();
    note.alertAction = u"我知道了"_s;
    note.soundName = u"计时.aiff"_s;
    LocalNotificationScheduler::instance().schedule(note);
    saveData();
}

void ParkingMeterViewController::endParking()
{
    // The flag and the place field have to be reset before getPosition() below: GeocoderLocation()
    // stops watching as long as a countdown runs or the field has text.
    m_isParking = false;
    showCounting(false);
    m_remindTimeLb->pause();
    m_endTime.reset();
    m_placeField->clear();
    m_memo->clear();
    // A new list instead of clearing the old one, which would also empty it for another holder of
    // the shared pointer.
    m_photoArray = std::make_shared<QList<QImage>>();
    m_photoButton->show();
    setPhotoButtonImage();
    m_infoDict = {};
    LocalNotificationScheduler::instance().cancelAll();
    // Writes the emptied map, so the next start finds no end time and doesn't resume the cancelled
    // countdown.
    saveData();
    getPosition();
}

void ParkingMeterViewController::saveData()
{
    // A copy taken now; the photos are encoded and the file replaced off the main thread.
    QVariantMap record = m_infoDict;
    const QList<QImage> photos = record.value(kPhoto).value<QList<QImage>>();
    const QString path = m_plistPath;
    // The task captures copies and not the screen, so it can finish after the screen is destroyed,
    // and later changes to m_infoDict don't reach it. It is mutable because the photo entry of its
    // own copy is replaced.
    writer().start([record, photos, path]() mutable {
        if (record.contains(kPhoto)) {
            QVariantList encoded;
            for (const QImage &photo : photos) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                photo.save(&buffer, "PNG");
                encoded.append(bytes);
            }
            // The file gets PNG bytes in place of QImage values; readRecord() relies on this form.
            record.insert(kPhoto, encoded);
        }
        PropertyList::writeFile(path, record);
    });
}

void ParkingMeterViewController::savePhoto()
{
    // m_infoDict holds the photos by value while m_photoArray is shared with the photo screen, so
    // a change made to the shared list has to be copied back here.
    m_infoDict.insert(kPhoto, QVariant::fromValue(*m_photoArray));
    if (m_photoArray->isEmpty())
        setPhotoButtonImage();
}

void ParkingMeterViewController::setPhotoButtonImage()
{
    // The pointer is null before viewDidLoad() has made the button and after the button is
    // destroyed.
    if (!m_photoButton)
        return;
    // The camera icon uses the image and a photo uses the background image. Each branch clears the
    // other one, so the two aren't shown together.
    if (m_photoArray->isEmpty()) {
        m_photoButton->setBackgroundImage(QPixmap(), Button::Normal);
        m_photoButton->setImage(named(u"q720_tools_parking_timer_camera"_s), Button::Normal);
    } else {
        m_photoButton->setImage(QPixmap(), Button::Normal);
        m_photoButton->setBackgroundImage(QPixmap::fromImage(m_photoArray->first()), Button::Normal);
    }
}

// ---- place

void ParkingMeterViewController::selectPosition()
{
    auto *picker = new ParkingMapViewController;
    // The map screen keeps this block, so it holds a guarded pointer and does nothing once this
    // screen is gone.
    QPointer<ParkingMeterViewController> self(this);
    picker->setPositionSelectedBlock([self](const QString &name, double latitude, double longitude) {
        if (self)
            self->placePicked(name, latitude, longitude);
    });
    pushScreen(picker);
}

void ParkingMeterViewController::placePicked(const QString &name, double latitude, double longitude)
{
    // The user's choice wins over an automatic lookup still on its way.
    if (m_lookup) {
        // Without the cancel, a late answer would overwrite the picked name and coordinates.
        ReverseGeocoder::instance().cancel(m_lookup);
        m_lookup = 0;
    }
    stopWatching();
    // The field and the three entries are set together; showPostion() tests the field but passes
    // on the entries.
    m_placeField->setText(name);
    m_infoDict.insert(kDes, name);
    m_infoDict.insert(kLatitude, latitude);
    m_infoDict.insert(kLongitude, longitude);
}

void ParkingMeterViewController::cancelPosition()
{
    m_placeField->clear();
    m_infoDict.remove(kDes);
    m_infoDict.remove(kLatitude);
    m_infoDict.remove(kLongitude);
}

void ParkingMeterViewController::showPostion()
{
    // A countdown can be started without a place, and then there is nothing to show.
    if (Fenwold::String::isStringEmptyOrBlank(m_placeField->text()))
        return;
    pushScreen(ScreenRegistry::create(u"ShowPositonViewController"_s,
                                      {{u"name"_s, m_infoDict.value(kDes)},
                                       {u"latitude"_s, m_infoDict.value(kLatitude).toDouble()},
                                       {u"longitude"_s, m_infoDict.value(kLongitude).toDouble()}}));
}

void ParkingMeterViewController::getPosition()
{
    // Set before anything is reported, because positionUpdated() ignores positions while the flag
    // is false.
    m_watching = true;
    PositionSource &source = PositionSource::instance();
    source.startUpdatingLocation();
    // A position that is already known starts the lookup at once, without waiting for the next
    // update.
    const GeoPosition known = source.lastKnownPosition();
    if (known.isValid())
        positionUpdated(known);
}

void ParkingMeterViewController::stopWatching()
{
    // Keeps each stop paired with a start by this screen; the source is shared, so an extra stop
    // could concern others.
    if (!m_watching)
        return;
    m_watching = false;
    PositionSource::instance().stopUpdatingLocation();
}

void ParkingMeterViewController::positionUpdated(const GeoPosition &position)
{
    // A zero coordinate is taken as no position and isn't looked up.
    if (m_watching && !position.coordinate.isZero())
        GeocoderLocation(position.coordinate);
}

void ParkingMeterViewController::GeocoderLocation(const MapCoordinate &coordinate)
{
    // This is how an automatic search ends: the lookup's answer fills the field, and the next
    // position finds it filled and stops the updates. A failed lookup leaves it blank, so the next
    // position tries again.
    if (!Fenwold::String::isStringEmptyOrBlank(m_placeField->text()) || m_isParking) {
        stopWatching();
        return;
    }
    ReverseGeocoder &geocoder = ReverseGeocoder::instance();
    // A newer position replaces a lookup still under way, so an older answer can't arrive after
    // it.
    if (m_lookup)
        geocoder.cancel(m_lookup);
    QPointer<ParkingMeterViewController> self(this);
    m_lookup = geocoder.reverseGeocode(coordinate, this, [self, coordinate](const QList<Placemark> &places,
                                                                            const KZError &error) {
        if (!self)
            return;
        // Cleared before the result is checked, so that a failed lookup also counts as finished.
        self->m_lookup = 0;
        // The countdown may have started since the request; its record is already saved and must
        // not change any more.
        if (!error.isNull() || places.isEmpty() || self->m_isParking)
            return;
        const QString name = places.first().name;
        // Stored as the map gives places (a picked one, the place map), not as the receiver's fix.
        const MapCoordinate onMap = CoordinateConverter::wgs84ToGcj02(coordinate);
        self->m_placeField->setText(name);
        self->m_infoDict.insert(kDes, name);
        self->m_infoDict.insert(kLatitude, onMap.latitude);
        self->m_infoDict.insert(kLongitude, onMap.longitude);
    });
}

// ---- photos

void ParkingMeterViewController::photoBtnAction()
{
    // With no photo yet the camera opens directly. Otherwise the photo screen gets the shared list
    // itself, not a copy, along with the countdown state and a way back to this screen.
    if (m_photoArray->isEmpty()) {
        takePhoto();
        return;
    }
    auto *wall = ParkingPhoneViewController::initWithPhotoArrayParkingState(m_photoArray, m_isParking);
    wall->setParkingMeterViewController(this);
    pushScreen(wall);
}

void ParkingMeterViewController::takePhoto()
{
    MediaPicker &picker = MediaPicker::instance();
    if (!picker.isSourceAvailable(MediaPicker::Source::Camera)) {
        Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
            QString(), u"您的设备不支持照相机"_s, {}, u"确定"_s);
        return;
    }
    QPointer<ParkingMeterViewController> self(this);
    picker.pickImage(MediaPicker::Source::Camera, view()->window(),
                     [self](const MediaPicker::Picked &picked, bool cancelled) {
                         // The picture arrives later, so the screen may be gone by then; a
                         // cancelled pick changes nothing.
                         if (!self || cancelled)
                             return;
                         // The stored picture is preferred, and the plain image serves when there
                         // is none.
                         const QImage stored = picked.stored.isNull() ? picked.image : picked.stored;
                         const QImage photo =
                             ParkingPhoneViewController::scaleImagePhontOrientation(stored, picked.metadataOrientation);
                         if (photo.isNull())
                             return;
                         // Starts a new list with this one photo. The copy in m_infoDict has to be
                         // updated with it, since saveData() reads the photos from there.
                         self->m_photoArray = std::make_shared<QList<QImage>>(QList<QImage>{photo});
                         self->m_infoDict.insert(kPhoto, QVariant::fromValue(*self->m_photoArray));
                         self->setPhotoButtonImage();
                     });
}

// ---- picker and memo

int ParkingMeterViewController::numberOfComponentsInPickerView(PickerView *)
{
    return 2;
}

int ParkingMeterViewController::pickerViewNumberOfRowsInComponent(PickerView *, int component)
{
    // Component 0 is the hours with nine rows, the other one the minutes with four.
    return int(component == 0 ? m_hourArray.size() : m_minuteArray.size());
}

QString ParkingMeterViewController::pickerViewTitleForRow(PickerView *, int row, int component)
{
    // value() gives an empty string for a row outside the list instead of failing.
    return component == 0 ? m_hourArray.value(row) : m_minuteArray.value(row);
}

qreal ParkingMeterViewController::pickerViewWidthForComponent(PickerView *, int component)
{
    return component == 0 ? 60 : 180;
}

void ParkingMeterViewController::pickerViewDidSelectRow(PickerView *, int row, int component)
{
    // timeBegin() and beginParking() read these rows and don't ask the wheels.
    if (component == 0)
        m_selectedRow0 = row;
    else
        m_selectedRow1 = row;
}

void ParkingMeterViewController::textViewDidEndEditing(TextView *textView)
{
    // Changes only the map in memory; the text reaches the file with the next saveData().
    m_infoDict.insert(kMemo, textView->toPlainText());
}
