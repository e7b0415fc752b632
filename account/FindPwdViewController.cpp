/*
 * Builds a form of two fields, checks the input locally and sends one password reset request after
 * the user confirms an alert. Control runs from the submit button through forgetPassword, the
 * alert's callback and changePassWord to one of the two connection callbacks, which report the
 * outcome. The condition type is the state they share: it selects the check to apply and the
 * request argument to fill, and the button group callback changes it together with the caption and
 * placeholder. The fields are created in viewDidLoad, so the submit path needs the view to be
 * loaded first.
 */
#include "FindPwdViewController.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldTextField.h"
#include "FenwoldView.h"
#include "KZError.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TapGesture.h"
#include "Toast.h"
#include "Utility.h"

#include <QJsonObject>

// Makes the screen available by its class name; the login screen opens it through ScreenRegistry
// with that name.
VELMOR_REGISTER_SCREEN(FindPwdViewController)

namespace {
constexpr int rowHeight = 40;

// The label is returned without a parent, because makeField hands it to a text field as its left
// view. It is as high as one row.
Label *makeCaption(const QString &text)
{
    auto *label = new Label;
    label->resize(80, rowHeight);
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(Fenwold::Label::defaultFont(0, false));
    label->setText(text);
    return label;
}
} // namespace

FindPwdViewController::FindPwdViewController(QObject *parent) : BaseViewController(parent)
{
}

void FindPwdViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("找回密码"));
    QWidget *v = view();
    // Leaves 25 points on each side: a view 320 wide gives a box of 270.
    const int width = v->width() - 50;

    auto *box = new QWidget(v);
    box->setGeometry(25, 30, width, 2 * rowHeight);
    // White with a thin black border (0.4 points: one device pixel, drawn lighter) and corners of 1.5.
    box->setObjectName(QStringLiteral("resetBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the object, so the border and background apply to the box alone and are
    // not inherited by the fields inside it.
    box->setStyleSheet(QStringLiteral("QWidget#resetBox { background: white; border: 1px solid rgba(0, 0, 0, 110); "
                                      "border-radius: 1.5px; }"));
    auto *line = new QWidget(box);
    line->setGeometry(0, rowHeight, width, 1);
    Fenwold::View::setBackgroundColor(line, Fenwold::Color::lightGray());

    // Places a field in the box's own coordinates: y 0 and y 40 fill the height of 80 exactly. The
    // show call is needed because setParent hides a widget.
    const auto makeField = [&](int y, const QString &placeholder, Label *caption) {
        TextField *field = Fenwold::TextField::textFieldDefaultWithFrame(QRect(0, y, width, rowHeight));
        field->setParent(box);
        field->setDelegate(this);
        field->setPlaceholder(placeholder);
        field->setLeftView(caption);
        field->setLeftViewMode(TextField::ViewMode::Always);
        field->show();
        return field;
    };
    m_lbUserName = makeCaption(QStringLiteral("用 户 名:"));
    m_tfUserName = makeField(0, QStringLiteral("请输入注册时的用户名"), m_lbUserName);
    m_lbConditon = makeCaption(QStringLiteral("手机号码:"));
    m_tfCondition = makeField(rowHeight, QStringLiteral("请输入注册时的手机号码"), m_lbConditon);
    m_tfCondition->setKeyboardType(TextField::KeyboardType::NumberPad);
    // The fields were created after the line and would cover it, so it is lifted above them.
    line->raise();

    const QRect submitFrame(25, 135, width, 44);
    m_btnSubmit = new Button(v);
    m_btnSubmit->setGeometry(submitFrame);
    m_btnSubmit->setTitle(QStringLiteral("提交请求"), Button::Normal);
    m_btnSubmit->setTitleColor(Qt::white, Button::Normal);
    m_btnSubmit->setTitleFont(Fenwold::Label::defaultFont(1, true));
    m_btnSubmit->setBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(QStringLiteral("bsk_login_button")), 35, 12), Button::Normal);
    connect(m_btnSubmit, &Button::clicked, this, &FindPwdViewController::forgetPassword);
    m_btnSubmit->show();

    // Starts in mobile mode, in step with the caption and placeholder set above.
    m_conditionType = 0;
    // A touch on the background puts the keyboard away.
    TapGesture::attach(v, [this]() { endEditing(); });
}

void FindPwdViewController::endEditing()
{
    if (m_tfUserName)
        m_tfUserName->resignFirstResponder();
    if (m_tfCondition)
        m_tfCondition->resignFirstResponder();
}

// The checks run in order and the first failure ends the attempt with a toast, so the alert
// appears only when both fields pass.
void FindPwdViewController::forgetPassword()
{
    endEditing();
    // Only an empty name is refused: blanks pass.
    if (m_tfUserName->text().isEmpty()) {
        Toast::showText(QStringLiteral("请输入用户名"));
        return;
    }
    // In mobile mode the length must be exactly 11: 10 or 12 characters stop here.
    if (m_conditionType == 0 && m_tfCondition->text().size() != 11) {
        Toast::showText(QStringLiteral("请输入11位手机号码"));
        return;
    }
    if (m_conditionType != 0 && m_tfCondition->text().isEmpty()) {
        Toast::showText(QStringLiteral("输入邮箱地址为空"));
        return;
    }
    // The alert is answered after this method has returned, and the screen may be gone by then.
    // The callback therefore holds a guarded pointer instead of a plain one.
    QPointer<FindPwdViewController> self(this);
    Utility::showAlertWithTitile(
        QStringLiteral("提示"), QStringLiteral("是否确认要重置密码？？"),
        [self](int buttonIndex, AlertView *) {
            // The index follows the order of the titles below: 0 is cancel, 1 is confirm.
            if (self && buttonIndex == 1)
                self->changePassWord();
        },
        {QStringLiteral("取消"), QStringLiteral("确定")});
}

// One of the two contact arguments carries the condition and the other is a JSON null. In mode 0
// the text goes into the mobile argument with flag "0"; otherwise it goes into the e-mail argument
// with flag "1".
void FindPwdViewController::changePassWord()
{
    const QString condition = m_tfCondition->text();
    const bool mobileMode = m_conditionType == 0;
    const QJsonObject request = NetProtocolDict::userPasswordResetMobileEmailFlag(
        m_tfUserName->text(), mobileMode ? QJsonValue(condition) : QJsonValue(),
        mobileMode ? QJsonValue() : QJsonValue(condition), mobileMode ? QStringLiteral("0") : QStringLiteral("1"));
    setShowProgressHUD(true);
    startHttpConnectionWithRequestData(request);
}

// A missing "detail" or "msg" gives an empty message instead of an error, and the detour through
// QVariant also turns a numeric message into text. Closing the alert has no further effect, so the
// form stays open.
void FindPwdViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    Q_UNUSED(connection)
    const QString message = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("msg")).toVariant().toString();
    Utility::showAlertWithTitile(QStringLiteral("提示"), message, {}, {QStringLiteral("确定")});
}

void FindPwdViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    Q_UNUSED(connection)
    Utility::showHttpErrorMessage(error);
}

// Cuts after the edit instead of preventing it: a text of 32 units is set back to its first 31 and
// the change is refused.
bool FindPwdViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location,
                                                                                   int length, const QString &string)
{
    Q_UNUSED(location) Q_UNUSED(length) Q_UNUSED(string)
    // The field shows the edited text already.
    const QString text = textField->text();
    if (text.size() > maxLength) {
        textField->setText(text.left(maxLength));
        return false;
    }
    return true;
}

// Return in the name field moves on to the condition field; there it only puts the keyboard away
// and does not submit.
bool FindPwdViewController::textFieldShouldReturn(TextField *textField)
{
    if (textField == m_tfUserName)
        m_tfCondition->becomeFirstResponder();
    else if (textField == m_tfCondition)
        m_tfCondition->resignFirstResponder();
    return true;
}

void FindPwdViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index)
{
    Q_UNUSED(group)
    if (index == 0) {
        m_lbConditon->setText(QStringLiteral("手机号码:"));
        m_tfCondition->setPlaceholder(QStringLiteral("请输入注册时的手机号码"));
        m_conditionType = 0;
    } else {
        m_lbConditon->setText(QStringLiteral("邮     箱:"));
        m_tfCondition->setPlaceholder(QStringLiteral("请输入注册时的邮箱"));
        m_conditionType = 1;
    }
    // What was typed for one mode does not fit the other, so the field starts empty after each
    // switch.
    m_tfCondition->setText(QString());
}
