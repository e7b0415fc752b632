#pragma once

#include "BaseViewController.h"
#include "KZButtonGroup.h"
#include "TextField.h"

class Label;

// Asks the server to reset a password (`userPasswordReset`) for a user name and the mobile number
// it was registered with, after the user confirms; the server's message is shown in an alert.
// Each field holds at most 31 characters. The e-mail mode (conditionType 1) asks for the
// registered e-mail address instead; only the mode switch of a button group reaches it.
class FindPwdViewController : public BaseViewController, public TextFieldDelegate, public KZButtonGroupDelegate
{
    Q_OBJECT
public:
    static constexpr int maxLength = 31;

    explicit FindPwdViewController(QObject *parent = nullptr);

    TextField *tfUserName() const { return m_tfUserName; }
    TextField *tfCondition() const { return m_tfCondition; }
    Label *lbUserName() const { return m_lbUserName; }
    Label *lbConditon() const { return m_lbConditon; }
    Button *btnSubmit() const { return m_btnSubmit; }
    // 0: mobile mode, 1: e-mail mode.
    int conditionType() const { return m_conditionType; }

    void viewDidLoad() override;

    // The submit button: checks the fields and asks for confirmation.
    void forgetPassword();
    // Sends the request.
    void changePassWord();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    bool textFieldShouldReturn(TextField *textField) override;
    // Index 0: mobile mode; any other: e-mail mode. The condition field is emptied.
    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;

private:
    void endEditing();

    QPointer<TextField> m_tfUserName;
    QPointer<TextField> m_tfCondition;
    QPointer<Label> m_lbUserName;
    QPointer<Label> m_lbConditon;
    QPointer<Button> m_btnSubmit;
    int m_conditionType = 0;
};
