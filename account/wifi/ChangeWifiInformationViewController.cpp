/*
 * Shows a form with a name, a password and its confirmation, judges the texts and passes them to a
 * callback before leaving the navigation stack. The rules sit in static functions without state:
 * markFor() decides the mark of one field, and saveAlert() decides whether a save goes through.
 * Field events reach judgeNameOrPassWord(), which turns the verdict into a picture through
 * setMark(). The marks are only hints, because clickSubmitBtn() judges the texts afresh. The
 * initial texts must be set before the view loads, since viewDidLoad() copies them into the
 * fields.
 */
#include "ChangeWifiInformationViewController.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldTextField.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Keyboard.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "TapGesture.h"
#include "Utility.h"

#include <QRegularExpression>

// Arguments: "formaWifiName", "formaWifiPassWord" and "transformWifiInformation", a ScreenBlock
// called with the list {name, password}.
namespace {
const bool registered = [] {
    ScreenRegistry::registerScreen(QStringLiteral("ChangeWifiInformationViewController"),
                                   {QStringLiteral("formaWifiName"), QStringLiteral("formaWifiPassWord"),
                                    QStringLiteral("transformWifiInformation")},
                                   [](const QVariantMap &arguments) {
        auto *form = new ChangeWifiInformationViewController;
        form->setFormaWifiName(arguments.value(QStringLiteral("formaWifiName")).toString());
        form->setFormaWifiPassWord(arguments.value(QStringLiteral("formaWifiPassWord")).toString());
        const ScreenBlock block = arguments.value(QStringLiteral("transformWifiInformation")).value<ScreenBlock>();
        // The block is wrapped only when there is one; without it the form still validates and
        // closes, but passes its texts to nobody.
        if (block)
            form->setTransformWifiInformation([block](const QString &name, const QString &password) {
                block(QStringList{name, password});
            });
        return form;
    });
    return true;
}();

const QColor kGrey(241, 241, 241);
const QColor kGreen(39, 168, 38);
constexpr int kFieldHeight = 44;
// These names serve twice: as the picture to load and as the object name by which markOf()
// recognises the mark.
const QString kCheck = QStringLiteral("sign-check-icon");
const QString kError = QStringLiteral("sign-error-icon");

Label *makeCaption(const QRect &frame, const QString &text, QWidget *parent)
{
    Label *label = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(frame, -1, QColor(Fenwold::Color::darkGray()));
    label->setParent(parent);
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    // setParent() hides a widget, so the label has to be shown explicitly.
    label->show();
    return label;
}
} // namespace

ChangeWifiInformationViewController::ChangeWifiInformationViewController(QObject *parent) : BaseViewController(parent)
{
}

// The pattern is anchored, so the whole text must fit and an empty one fails. The limit counts
// characters, not bytes: 12 ideographs pass although they take 36 bytes in UTF-8. "Car_01" passes,
// "my-car" fails on the hyphen.
bool ChangeWifiInformationViewController::wifiNameMatch(const QString &name)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9\\x{4e00}-\\x{9fa5}_]{1,12}")));
    return rule.match(name).hasMatch();
}

// "abcd123" fails with 7 characters and "abcd1234" passes with 8. An empty password fails here
// too, so callers that allow one must test for it first.
bool ChangeWifiInformationViewController::WifiPassWordMatch(const QString &password)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]{8,16}")));
    return rule.match(password).hasMatch();
}

// A letter or digit counts 1 and a common ideograph 3, so "车a" gives 4.
int ChangeWifiInformationViewController::calculateByte(const QString &name)
{
    return int(name.toUtf8().size());
}

// Returns at the first broken rule, so the order decides which alert the user sees. An empty name
// or password skips its own rule, which lets the user change just one of them. "Car1" with two
// empty passwords is accepted; "Car1", "abcd1234" and "abcd123" end at the mismatch.
QString ChangeWifiInformationViewController::saveAlert(const QString &name, const QString &password,
                                                       const QString &again)
{
    // Tested before the confirmation is looked at: a text in the confirmation alone still gets
    // this alert.
    if (name.isEmpty() && password.isEmpty())
        return QStringLiteral("你还未做任何修改");
    if (!name.isEmpty() && !wifiNameMatch(name))
        return QStringLiteral("注意:WIFI名称不得超过12个汉字、英文字母或者数字的组合");
    if (!password.isEmpty() && !WifiPassWordMatch(password))
        return QStringLiteral("注意:密码只能为英文和数字8~16位");
    if (password != again)
        return QStringLiteral("两次密码输入不一致");
    return {};
}

// Keep means that the field's present mark is left alone, not that it is cleared. Empty text in
// the judged field always yields Keep, so emptiness is never marked as an error.
ChangeWifiInformationViewController::Mark ChangeWifiInformationViewController::markFor(int field, const QString &name,
                                                                                       const QString &password,
                                                                                       const QString &again)
{
    if (field == 0 || field == 1) {
        const QString &text = field == 0 ? name : password;
        if (field == 0 ? wifiNameMatch(text) : WifiPassWordMatch(text))
            return Mark::Accepted;
        return text.isEmpty() ? Mark::Keep : Mark::Refused;
    }
    const bool valid = WifiPassWordMatch(password);
    if (valid && password == again && !password.isEmpty())
        return Mark::Accepted;
    // A differing confirmation is refused only once something is typed in it: "abcd1234" against
    // "" goes on to Keep, against "abcd" it is Refused.
    if (password != again && !again.isEmpty())
        return Mark::Refused;
    if (valid || again.isEmpty())
        return Mark::Keep;
    // Reached only when both texts are the same, not empty and against the password rule, such as
    // "abc" twice.
    return Mark::Refused;
}

// Reads back the object name that setMark() gave the right view; a field without a right view has
// no mark.
QString ChangeWifiInformationViewController::markOf(const TextField *field)
{
    return field && field->rightView() ? field->rightView()->objectName() : QString();
}

void ChangeWifiInformationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, kGrey);
    setTitle(QStringLiteral("修改名称及密码"));
    Keyboard::setManagerEnabled(true);

    const int w = v->width();
    const int x = w / 10;
    const int wide = w * 8 / 10;
    // The controls are stacked by hand, each from the one above. QRect::bottom() is y + height -
    // 1, hence the + 1: this caption spans 5 to 48, so the first field starts at 48 + 1 + 3 = 52.
    Label *nameCaption = makeCaption(QRect(x, 5, w * 4 / 10, kFieldHeight), QStringLiteral("修改Wi-Fi名称"), v);
    m_renameWifiText = makeField(nameCaption->geometry().bottom() + 1 + 3, QStringLiteral("请输入新的Wi-Fi名称"),
                                 m_formaWifiName);
    Label *note = makeCaption(QRect(x, m_renameWifiText->geometry().bottom() + 1 + 5, wide, kFieldHeight),
                              QStringLiteral("注意:WIFI名称不得超过12个汉字、英文字母或\n者数字的组合"), v);
    note->setNumberOfLines(0);
    note->setTextAlignment(Qt::AlignCenter);
    // Two lines where they fit; a narrow screen wraps the first once more.
    note->resize(note->width(), qMax(kFieldHeight, int(Utility::labelHeight(note)) + 4));
    Label *passCaption = makeCaption(QRect(x, note->geometry().bottom() + 1 + 20, w * 4 / 10, kFieldHeight),
                                     QStringLiteral("修改Wi-Fi密码"), v);
    m_renamePassWordText = makeField(passCaption->geometry().bottom() + 1 + 3, QStringLiteral("请输入新的Wi-Fi密码"),
                                     m_formaWifiPassWord);
    // Filled with the same password as the field above, so that a user who changes only the name
    // does not fail the comparison.
    m_againPassWordText = makeField(m_renamePassWordText->geometry().bottom() + 1 + 5,
                                    QStringLiteral("请再输入新Wi-Fi密码"), m_formaWifiPassWord);

    m_saveButton = new Button(v);
    m_saveButton->setGeometry(x, m_againPassWordText->geometry().bottom() + 1 + 60, wide, kFieldHeight);
    m_saveButton->setTitle(QStringLiteral("保存修改"));
    m_saveButton->setTitleColor(Qt::white);
    m_saveButton->setBackgroundColor(kGreen);
    connect(m_saveButton, &Button::pressed, this, &ChangeWifiInformationViewController::clickSubmitBtn);
    m_saveButton->show();

    TapGesture::attach(v, [this]() { endEditing(); });
}

TextField *ChangeWifiInformationViewController::makeField(int y, const QString &placeholder, const QString &text)
{
    const int w = view()->width();
    TextField *field = Fenwold::TextField::textFieldDefaultWithFrame(QRect(w / 10, y, w * 8 / 10, kFieldHeight));
    field->setParent(view());
    QPixmap white(1, 1);
    white.fill(Qt::white);
    field->setBackground(white);
    // Through this the form receives the begin, end and return events that set and clear the
    // marks.
    field->setDelegate(this);
    auto *pad = new QWidget;
    pad->resize(5, kFieldHeight);
    field->setLeftView(pad);
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setTextColor(QColor(Fenwold::Color::darkGray()));
    field->setPlaceholder(placeholder);
    field->setPlaceholderFont(Fenwold::Label::pixelFont(12, true));
    field->setText(text);
    field->setRightViewMode(TextField::ViewMode::Always);
    field->show();
    return field;
}

// Replaces the field's right view; an empty name removes the mark. The holder is 23 wide and the
// picture 18, which leaves 5 pixels at the right edge. In a field 44 high the picture sits at y =
// (44 - 18) / 2 = 13.
void ChangeWifiInformationViewController::setMark(TextField *field, const QString &picture)
{
    if (!field)
        return;
    if (picture.isEmpty()) {
        field->setRightView(nullptr);
        return;
    }
    auto *holder = new QWidget;
    holder->setObjectName(picture);
    holder->resize(23, field->height());
    auto *image = new ImageView(holder);
    image->setImage(Fenwold::Image::pixmapNamed(picture));
    image->setGeometry(0, (field->height() - 18) / 2, 18, 18);
    field->setRightView(holder);
    field->setRightViewMode(TextField::ViewMode::Always);
}

// Needs all three fields, because the confirmation is judged against the password. Only the given
// field is marked: a changed password leaves the confirmation's mark as it was until that field is
// judged as well.
void ChangeWifiInformationViewController::judgeNameOrPassWord(TextField *field)
{
    if (!field || !m_renameWifiText || !m_renamePassWordText || !m_againPassWordText)
        return;
    // Any field that is neither the name nor the password is taken for the confirmation.
    const int which = field == m_renameWifiText ? 0 : field == m_renamePassWordText ? 1 : 2;
    const Mark mark =
        markFor(which, m_renameWifiText->text(), m_renamePassWordText->text(), m_againPassWordText->text());
    if (mark != Mark::Keep)
        setMark(field, mark == Mark::Accepted ? kCheck : kError);
}

void ChangeWifiInformationViewController::endEditing()
{
    for (TextField *field : {m_renameWifiText.data(), m_renamePassWordText.data(), m_againPassWordText.data()}) {
        if (!field)
            continue;
        field->resignFirstResponder();
        judgeNameOrPassWord(field);
    }
}

void ChangeWifiInformationViewController::textFieldDidBeginEditing(TextField *textField)
{
    // An old verdict would not fit the text while it is being changed, so the mark goes when
    // editing starts.
    setMark(textField, QString());
}

void ChangeWifiInformationViewController::textFieldDidEndEditing(TextField *textField)
{
    judgeNameOrPassWord(textField);
    // markFor() answers Keep for an empty field, which would leave an existing mark in place, so
    // it is removed here.
    if (textField->text().isEmpty())
        setMark(textField, QString());
}

bool ChangeWifiInformationViewController::textFieldShouldReturn(TextField *textField)
{
    judgeNameOrPassWord(textField);
    textField->resignFirstResponder();
    return true;
}

// Reads the fields directly and ignores the marks, which may be out of date. After an alert
// m_handedBack is still false, so the user can correct the texts and save again.
void ChangeWifiInformationViewController::clickSubmitBtn()
{
    if (m_handedBack || !m_renameWifiText || !m_renamePassWordText || !m_againPassWordText)
        return;
    const QString name = m_renameWifiText->text();
    const QString password = m_renamePassWordText->text();
    const QString alert = saveAlert(name, password, m_againPassWordText->text());
    if (!alert.isEmpty()) {
        Utility::showAlertWithTitile(alert, QString(), {}, {QStringLiteral("重新输入")});
        return;
    }
    // Handed back once, even when the button is pressed again while the form leaves.
    m_handedBack = true;
    if (m_transformWifiInformation)
        m_transformWifiInformation(name, password);
    // The callback has run by now, so the opener already holds the new texts when its page comes
    // back.
    if (NavigationController *stack = navigationController())
        stack->popViewController(true);
}
