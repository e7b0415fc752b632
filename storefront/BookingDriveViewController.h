#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "TextField.h"

#include <QPointer>

#include "ActionSheetDatePicker.h"
#include "Label.h"

// "预约试驾": name, mobile number and day of a test drive of one series at one store, sent after a
// confirmation (`addBookTestdrive`); or a call to the store's sales line.
class BookingDriveViewController : public BaseViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int bookTimeTag = 201;

    explicit BookingDriveViewController(QObject *parent = nullptr);
    // initWithStoreid:withName:withPhone:withSeries: (the series gives its id only).
    BookingDriveViewController(const QString &storeId, const QString &storeName, const QString &storePhone,
                               const Series &series, QObject *parent = nullptr);

    static QString noTimeText() { return QStringLiteral("选择预约时间"); }

    QString storeId() const { return m_storeId; }
    QString storeName() const { return m_storeName; }
    QString storePhone() const { return m_storePhone; }
    QString productId() const { return m_productId; }
    QString driveTime() const { return m_driveTime; }
    TextField *userName() const { return m_userName; }
    TextField *userPhone() const { return m_userPhone; }
    Label *bookTime() const { return m_bookTime; }
    // The date picker last opened, while it is up.
    ActionSheetDatePicker *currentPicker() const { return m_picker; }

    void viewDidLoad() override;

    void callStore();
    void keyboardDown();
    void selectDate();
    void TimeWasSelected(const QDateTime &date);
    void bookDriveAlert();
    void bookDrive();
    void showTipview(const QString &text);

    bool textFieldShouldReturn(TextField *textField) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QString m_storeId;
    QString m_storeName;
    QString m_storePhone;
    QString m_productId;
    QString m_driveTime;
    QPointer<TextField> m_userName;
    QPointer<TextField> m_userPhone;
    QPointer<Label> m_bookTime;
    QPointer<ActionSheetDatePicker> m_picker;
};
