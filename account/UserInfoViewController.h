#pragma once

#include "BaseTableViewController.h"
#include "TextField.h"

#include <QPointer>

#include "ActionSheetDatePicker.h"

// The user's own settings: password, mobile number, e-mail, city and birthday, each section with
// its own save button and request. The screen works on copies of the session's values; a value
// reaches the session's login detail only with the successful reply of its own save ("修改成功").
// A changed password also becomes the session's and the login history's password.
class UserInfoViewController : public BaseTableViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    enum RequestTag { CityTag = 1000, PasswordTag = 1001, BirthdayTag = 1002, PhoneTag = 1003, EmailTag = 1004 };
    static constexpr int textFieldTag = 101;
    static constexpr int emailFieldTag = 201;
    static constexpr int birthdayFieldTag = 301;

    explicit UserInfoViewController(QObject *parent = nullptr);

    // Working values; a setter also shows the value in its row.
    QString userName() const { return m_userName; }
    void setUserName(const QString &v) { m_userName = v; showValue(0, 0, v); }
    QString oldPassWord() const { return m_oldPassWord; }
    void setOldPassWord(const QString &v) { m_oldPassWord = v; showValue(0, 1, v); }
    QString ewPassWord() const { return m_ewPassWord; }
    void setEwPassWord(const QString &v) { m_ewPassWord = v; showValue(0, 2, v); }
    QString reNewPassWord() const { return m_reNewPassWord; }
    void setReNewPassWord(const QString &v) { m_reNewPassWord = v; showValue(0, 3, v); }
    QString phoneNum() const { return m_phoneNum; }
    void setPhoneNum(const QString &v) { m_phoneNum = v; showValue(1, 0, v); }
    QString email() const { return m_email; }
    void setEmail(const QString &v) { m_email = v; showValue(2, 0, v); }
    QString cityName() const { return m_cityName; }
    QString cityId() const { return m_cityId; }
    QString provId() const { return m_provId; }
    QString birthDay() const { return m_birthDay; }
    void setBirthDay(const QString &v) { m_birthDay = v; showValue(4, 0, v); }

    // The text field of a row now shown (null for the city row or a row out of sight).
    TextField *fieldAt(int section, int row) const;
    // The section's save button (null while its footer is out of sight).
    class Button *saveButton(int section) const;
    ActionSheetDatePicker *datePicker() const { return m_datePicker; }

    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void hideKeyboard();
    // The city picker's choice (an entry with cityName, cityId and provinceId).
    void showSelectCity(const QVariant &city);
    void showBirthDayPiker();

    void changePassWord();
    void changePhone();
    void changeEmail();
    void changeCity();
    void changeBirthDay();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    void storeField(TextField *field);
    void showValue(int section, int row, const QString &text);
    void save(int section);
    void send(const QJsonObject &request, int tag);

    QString m_userName;
    QString m_oldPassWord;
    QString m_ewPassWord;
    QString m_reNewPassWord;
    QString m_phoneNum;
    QString m_email;
    QString m_cityName;
    QString m_cityId;
    QString m_provId;
    QString m_birthDay;
    QPointer<ActionSheetDatePicker> m_datePicker;
};
