#pragma once

#include "BaseViewController.h"
#include "TextField.h"
#include "TextView.h"

#include <QPointer>
#include <QVariantMap>

#include "Button.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "PositionSource.h"

// "消费": records one expense of the current vehicle: day, category, amount, an optional place
// (the first usable position fix named by the reverse geocoder, or one picked on the map) and a
// remark. On success it posts select_add_history with the day and pops itself 0.5 s later.
//
// The map is made from the registry as "ParkingMapViewController" with the argument
// "positionBlock" (ScreenBlock), which receives {"name", "latitude", "longitude"}.
class KeyboardScrollKeeper;
class ScrollView;

class AddHistoryViewController : public BaseViewController, public TextFieldDelegate, public TextViewDelegate
{
    Q_OBJECT
public:
    static constexpr int remarkLimit = 120;
    static constexpr int amountDigitLimit = 9;

    explicit AddHistoryViewController(QObject *parent = nullptr);
    ~AddHistoryViewController() override;

    QString catagoryIndex() const { return m_catagoryIndex; }
    QString selectedDateString() const { return m_selectedDateString; }
    const QVariantMap &infoDict() const { return m_infoDict; }
    TextField *costTextField() const { return m_costTextField; }
    TextField *addressTextField() const { return m_addressTextField; }
    KZPlaceHolderTextView *commentTextView() const { return m_commentTextView; }
    ::Label *timeLable() const { return m_timeLable; }
    // The form's content, scrolled to keep the edited field above the keyboard.
    ScrollView *formScrollView() const { return m_scrollView; }
    Button *categoryButton(int code) const;
    Button *lastSelectedCatagoryButton() const { return m_lastSelectedCatagoryButton; }

    // The amount pattern (its decimal point escaped).
    static bool isValidAmount(const QString &amount);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setCurrentSelectedCatagory(Button *button);
    void selectDate();
    void TimeWasSelected(const QDateTime &date);
    void updateSelectedTime(const QDateTime &date);
    void locationUpdated(const GeoPosition &position);
    void selectPosition();
    // A place confirmed on the map.
    void positionPicked(const QString &name, double latitude, double longitude);
    void cancelPosition();
    void keyBoardHide();
    void save();
    void refreshHistory();

    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    void textViewDidBeginEditing(TextView *textView) override;
    void textViewDidEndEditing(TextView *textView) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void setUP();
    void createCatagoryViews(QWidget *container);
    void stopLocating();
    void startedReverseGeoderWithLocation(const GeoCoordinate &coordinate);

    QString m_catagoryIndex;
    QPointer<Button> m_lastSelectedCatagoryButton;
    QList<QPointer<Button>> m_categoryButtons;
    QString m_selectedDateString;
    QVariantMap m_infoDict;
    QPointer<TextField> m_costTextField;
    QPointer<TextField> m_addressTextField;
    QPointer<KZPlaceHolderTextView> m_commentTextView;
    QPointer<::Label> m_timeLable;
    QPointer<QWidget> m_timeContainer;
    QPointer<ScrollView> m_scrollView;
    QPointer<KeyboardScrollKeeper> m_keyboardKeeper;
    bool m_firstShow = true;
    bool m_locating = false;
    bool m_placeChosenByUser = false;
    quint64 m_geocoding = 0;
};
