/*
 * Runs the page that ties an in-car device to a vehicle, from code entry to the server calls.
 * Button taps arrive in btnAciton(), which starts the binding, opens the scanner or skips. Binding
 * is a chain of requests: validation, an optional question to the user, the bind itself and a push
 * activation, with connectionSuccessedWithDictionary() choosing the next step from the request
 * tag. Mode, vehicle and blocks have to be set before the view loads or the buttons are used,
 * since the layout and requests read them from the members.
 */
#include "BindDeviceViewController.h"

#include "AppDelegate.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TextView.h"
#include "Toast.h"
#include "UserData.h"
#include "SessionReplies.h"
#include "Utility.h"

namespace {
// The constant exists for its side effect: initialising it at program start registers the factory,
// so the page can be created by name. An argument left out reads as a default QVariant, giving
// false, an empty string, a default vehicle or an empty block.
const bool velmorScreen_BindDeviceViewController = [] {
    ScreenRegistry::registerScreen(QStringLiteral("BindDeviceViewController"),
                                   {QStringLiteral("forRegister"), QStringLiteral("userId"),
                                    QStringLiteral("theVehicleAdd"), QStringLiteral("skipBlock"),
                                    QStringLiteral("addSuccessBlock")},
                                   [](const QVariantMap &arguments) {
        BindDeviceViewController *page = arguments.value(QStringLiteral("forRegister")).toBool()
            ? BindDeviceViewController::initForRegister()
            : new BindDeviceViewController;
        page->setUserId(arguments.value(QStringLiteral("userId")).toString());
        page->setTheVehicleAdd(arguments.value(QStringLiteral("theVehicleAdd")).value<GrantedVehicle>());
        page->setSkipBlock(arguments.value(QStringLiteral("skipBlock")).value<BindDeviceViewController::Block>());
        page->setAddSuccessBlock(arguments.value(QStringLiteral("addSuccessBlock")).value<BindDeviceViewController::Block>());
        return page;
    });
    return true;
}();

constexpr int margin = 35;

} // namespace

BindDeviceViewController::BindDeviceViewController(QObject *parent) : BaseViewController(parent)
{
}

BindDeviceViewController *BindDeviceViewController::initForRegister()
{
    // The mode is set before the page is handed out because readyNavigationBar() and viewDidLoad()
    // both choose their layout from it.
    auto *page = new BindDeviceViewController;
    page->m_isForRegister = true;
    return page;
}

void BindDeviceViewController::readyNavigationBar()
{
    // An empty widget takes the place of the back button, so registration offers no back item.
    if (m_isForRegister)
        setLeftBarButtonItemWithCustomView(new QWidget);
    else
        readyBackBarButtonItem();
}

void BindDeviceViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("绑定车机"));
    setShowProgressHUD(true);
    // Turns off the interactive pop as well, since hiding the back item alone would not stop that
    // gesture.
    if (m_isForRegister)
        setFd_interactivePopDisabled(true);

    QWidget *v = view();
    const int width = v->width();
    auto *detailIcon = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_registered_detail")), v);
    detailIcon->setGeometry(20, 20, 15, 14);
    auto *hint = new TextView(v);
    hint->setGeometry(margin, 20, width - 2 * margin, 50);
    hint->setEditable(false);
    QFont hintFont = hint->font();
    hintFont.setPixelSize(12);
    hint->setFont(hintFont);
    hint->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    hint->setText(QStringLiteral("您可以选择手动输入或者扫描条形码的方式来录入车机编码进行绑定。"));

    ::Label *plateCaption = Fenwold::Label::labelDefaultWithFrame(QRect(margin, hint->geometry().bottom() + 1 + 20, 80, 30));
    plateCaption->setParent(v);
    plateCaption->setText(QStringLiteral("车牌号:"));
    plateCaption->setGeometry(Fenwold::Label::frameFitToTextWidth(plateCaption));
    // QRect::right() and bottom() name the last pixel inside, so + 1 gives the true edge before
    // the gap of 20 is added.
    const int plateX = plateCaption->geometry().right() + 1 + 20;
    m_lab_lpno = Fenwold::Label::labelDefaultWithFrame(
        QRect(plateX, plateCaption->y(), width - margin - plateX, plateCaption->height()));
    m_lab_lpno->setParent(v);
    // The plate is copied once, here; a later setTheVehicleAdd() changes the requests but not this
    // label.
    m_lab_lpno->setText(m_theVehicleAdd.lpno);

    auto *scan = new Button;
    scan->resize(36, 36);
    scan->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_dimension_code")), Button::Normal);
    scan->setTag(ScanTag);
    connect(scan, &Button::clicked, this, [this, scan]() { btnAciton(scan); });
    // Kept in the list so that buttonWithTag() finds it, although it sits inside the text field
    // and not directly on the page.
    m_buttons << scan;

    const QRect fieldFrame(margin, plateCaption->geometry().bottom() + 1 + 20, width - 2 * margin, 40);
    m_tf_deviceNo = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(fieldFrame, 2, QString(), scan);
    m_tf_deviceNo->setParent(v);
    m_tf_deviceNo->setGeometry(fieldFrame);
    m_tf_deviceNo->setPlaceholder(QStringLiteral("请输入设备编码"));
    m_tf_deviceNo->setBackground(QPixmap::fromImage(Fenwold::Image::stretchableImage(
        Fenwold::Image::imageNamed(QStringLiteral("bsk_common_textfield_bg")), 10, 10, fieldFrame.size())));
    // The left view is 93 wide: the caption covers 5 to 85, the dividing line stands at 85, and 7
    // pixels remain before the text.
    auto *left = new QWidget;
    left->resize(93, 36);
    auto *caption = new ::Label(QStringLiteral("设备编码"), left);
    caption->setGeometry(5, 6, 80, 23);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(16);
    caption->setFont(captionFont);
    caption->setAdjustsFontSizeToFitWidth(true);
    auto *line = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_login_line")), left);
    line->setGeometry(85, 1, 1, 34);
    m_tf_deviceNo->setLeftView(left);
    m_tf_deviceNo->setLeftViewMode(TextField::ViewMode::Always);
    m_tf_deviceNo->setDelegate(this);
    m_tf_deviceNo->show();

    const int buttonY = fieldFrame.bottom() + 1 + 20;
    const auto addButton = [&](int tag, const QRect &frame, const QString &title) {
        ::Button *button = Fenwold::Button::btnDefaultFrameTitle(frame, title);
        button->setParent(v);
        button->setGeometry(frame);
        button->setTag(tag);
        button->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_login_button")), Button::Normal);
        button->setBackgroundImage(QPixmap(), Button::Highlighted);
        connect(button, &Button::clicked, this, [this, button]() { btnAciton(button); });
        // setParent() makes a widget invisible, so the button is shown explicitly; on a page
        // already on screen it would otherwise stay hidden.
        button->show();
        m_buttons << button;
    };
    // Registration puts two buttons of 114 at the field's outer edges: for a view 320 wide the
    // field spans 35 to 285, so they start at 35 and 171. Otherwise the bind button takes the
    // field's full width.
    if (m_isForRegister) {
        addButton(SkipTag, QRect(margin, buttonY, 114, 40), QStringLiteral("跳过"));
        addButton(BindTag, QRect(fieldFrame.right() + 1 - 114, buttonY, 114, 40), QStringLiteral("绑定"));
    } else {
        addButton(BindTag, QRect(fieldFrame.x(), buttonY, fieldFrame.width(), 40), QStringLiteral("绑定"));
    }
}

// The list holds QPointers because the widgets can be destroyed before the page; dead entries are
// passed over. Gives null for a tag without a button, such as SkipTag outside registration.
Button *BindDeviceViewController::buttonWithTag(int tag) const
{
    for (const QPointer<Button> &button : m_buttons) {
        if (button && button->tag() == tag)
            return button;
    }
    return nullptr;
}

void BindDeviceViewController::btnAciton(Button *sender)
{
    if (!sender)
        return;
    switch (sender->tag()) {
    case BindTag:
        doBindCarDevice();
        break;
    case ScanTag: {
        // The scanner keeps this callback and may outlive the page, so it captures a QPointer and
        // does nothing once the page is gone.
        QPointer<BindDeviceViewController> self(this);
        const ScanerFinishBlock finished = [self](ViewController *scaner, const QString &codeText) {
            if (self)
                self->barCodeScanerDidFinish(scaner, codeText);
        };
        ViewController *scaner = ScreenRegistry::create(QStringLiteral("BarCodeScanerViewController"),
                                                        {{QStringLiteral("finishBlock"), QVariant::fromValue(finished)}});
        // Remembered before it is presented, because barCodeScanerDidFinish() accepts a result
        // only from this scanner.
        m_bindVechileScaner = scaner;
        presentViewController(scaner, true);
        break;
    }
    case SkipTag:
        finish(m_skipBlock);
        break;
    default:
        break;
    }
}

// A block replaces the default pop: when one is set, leaving the page is up to it.
void BindDeviceViewController::finish(const Block &block)
{
    if (block) {
        block();
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void BindDeviceViewController::barCodeScanerDidFinish(ViewController *scaner, const QString &codeText)
{
    // Null is rejected on its own because m_bindVechileScaner becomes null when its scanner is
    // destroyed, and the two would then compare equal.
    if (!scaner || scaner != m_bindVechileScaner)
        return;
    m_tf_deviceNo->setText(codeText);
    scaner->dismissViewController(true);
}

bool BindDeviceViewController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

// Sends only the validation request; the bind follows from its reply. An empty code stops here
// with a toast and no request.
void BindDeviceViewController::doBindCarDevice()
{
    const QString code = m_tf_deviceNo->text();
    if (code.isEmpty()) {
        Toast::showText(QStringLiteral("请输入设备号!"), view()->window());
        return;
    }
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::validateDeviceObjId(code, m_theVehicleAdd.objId),
                                              ValidateRequestTag);
}

void BindDeviceViewController::bindDevice()
{
    QString owner = m_userId;
    // The owner is the page's own user id if it is not blank, then the session's id, then the id
    // in the sign-in data. With no session the id goes out as it was set.
    if (Fenwold::String::isStringEmptyOrBlank(owner)) {
        AppDelegate *app = AppDelegate::sharedDelegate();
        const std::shared_ptr<UserData> session = app ? app->userData() : nullptr;
        if (session) {
            owner = session->userId();
            if (owner.isEmpty() && session->signData())
                owner = session->signData()->userId;
        }
    }
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::bindDeviceVehicleDeviceUserId(m_theVehicleAdd.objId, m_tf_deviceNo->text(), owner), BindRequestTag);
}

void BindDeviceViewController::cmsPushActivity(const QJsonValue &deviceId, const QJsonValue &userName, int tag)
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::cmsPushActivityDeviceIdUserName(deviceId, userName), tag);
}

void BindDeviceViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    switch (connection->tag()) {
    case ValidateRequestTag: {
        // A reply without "detail" gives an empty object and then an undefined value, so the
        // lookup needs no checks of its own.
        const QJsonValue alertMess = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("alertMess"));
        if (Fenwold::String::isStringEmptyOrBlank(alertMess)) {
            bindDevice();
            break;
        }
        QPointer<BindDeviceViewController> self(this);
        Utility::showAlertWithTitile(QString(), alertMess.toVariant().toString(),
                                     [self](int buttonIndex, AlertView *) {
                                         // Index 1 is "是", the second title in the list. Any other
                                         // answer sends nothing and leaves the page open for
                                         // another try. The QPointer covers a page destroyed while
                                         // the alert is up.
                                         if (self && buttonIndex == 1)
                                             self->bindDevice();
                                     },
                                     {QStringLiteral("否"), QStringLiteral("是")});
        break;
    }
    case BindRequestTag:
        // The push request starts before finish(), which may take the page away, and while the
        // field can still be read. Its reply is not awaited: success falls to the default case.
        cmsPushActivity(m_tf_deviceNo->text(), QJsonValue(), PushActivityRequestTag);
        finish(m_addSuccessBlock);
        break;
    default:
        break;
    }
}

void BindDeviceViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // By the time this request runs the device is already bound, so its failure is kept from the
    // user; failures of the other requests are shown.
    if (connection->tag() == PushActivityRequestTag)
        return;
    Utility::showHttpErrorMessage(error);
}
