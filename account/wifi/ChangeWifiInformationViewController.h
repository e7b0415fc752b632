#pragma once

#include "BaseViewController.h"
#include "TextField.h"

#include <QPointer>
#include <functional>

// The form for a new hotspot name and password. It judges each field as the user moves between
// them (a check or error mark at its right), checks everything again on "保存修改" and hands the
// texts, as typed, to its opener once; leaving both password fields empty asks for a hotspot
// without password. The form sends nothing itself.
class ChangeWifiInformationViewController : public BaseViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    using TransformBlock = std::function<void(const QString &wifiName, const QString &wifiPassWord)>;
    enum class Mark { Keep, Accepted, Refused };

    explicit ChangeWifiInformationViewController(QObject *parent = nullptr);

    QString formaWifiName() const { return m_formaWifiName; }
    void setFormaWifiName(const QString &name) { m_formaWifiName = name; }
    QString formaWifiPassWord() const { return m_formaWifiPassWord; }
    void setFormaWifiPassWord(const QString &password) { m_formaWifiPassWord = password; }
    void setTransformWifiInformation(TransformBlock block) { m_transformWifiInformation = std::move(block); }

    TextField *renameWifiText() const { return m_renameWifiText; }
    TextField *renamePassWordText() const { return m_renamePassWordText; }
    TextField *againPassWordText() const { return m_againPassWordText; }
    Button *saveButton() const { return m_saveButton; }

    // 1 to 12 Latin letters, digits, underscores or ideographs U+4E00..U+9FA5.
    static bool wifiNameMatch(const QString &name);
    // 8 to 16 Latin letters or digits.
    static bool WifiPassWordMatch(const QString &password);
    // The name's length in UTF-8 bytes.
    static int calculateByte(const QString &name);
    // The alert a save answers with ("" when the texts are accepted), first rule first.
    static QString saveAlert(const QString &name, const QString &password, const QString &again);
    // The mark a field earns: `field` 0 the name, 1 the password, 2 the confirmation.
    static Mark markFor(int field, const QString &name, const QString &password, const QString &again);
    // The field's mark: "sign-check-icon", "sign-error-icon", or "" for none.
    static QString markOf(const TextField *field);

    void viewDidLoad() override;
    void judgeNameOrPassWord(TextField *field);
    void clickSubmitBtn();
    // A touch on the page outside the fields.
    void endEditing();

    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    TextField *makeField(int y, const QString &placeholder, const QString &text);
    void setMark(TextField *field, const QString &picture);

    QString m_formaWifiName;
    QString m_formaWifiPassWord;
    TransformBlock m_transformWifiInformation;
    bool m_handedBack = false;
    QPointer<TextField> m_renameWifiText;
    QPointer<TextField> m_renamePassWordText;
    QPointer<TextField> m_againPassWordText;
    QPointer<Button> m_saveButton;
};
