/*
 * Collects a name, a phone number and a time for a test drive and submits them for one store and
 * one car series. The store and series ids arrive through the constructor, usually from the
 * registry arguments, and are only passed on. viewDidLoad builds the form. The submit button leads
 * through bookDriveAlert to bookDrive, which validates the fields and starts the request, and the
 * connection callbacks report the result. The time label doubles as state: its text tells whether
 * a time was picked, and it is also the value that is sent.
 */
#include "BookingDriveViewController.h"

#include "ActionSheetDatePicker.h"
#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PhoneLink.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"
#include "URBAlertView.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

// Arguments: "storeId", "storeName", "storePhone" and "series" (a JSON object or map).
const bool velmorScreen_BookingDriveViewController = [] {
    // The constant exists so that its initializer runs at program start and registers the screen
    // before anyone asks for it by name. The argument names listed here must match the keys read
    // in the factory below.
    ScreenRegistry::registerScreen(u"BookingDriveViewController"_s,
                                   {u"storeId"_s, u"storeName"_s, u"storePhone"_s, u"series"_s},
                                   [](const QVariantMap &arguments) {
        return new BookingDriveViewController(
            arguments.value(u"storeId"_s).toString(), arguments.value(u"storeName"_s).toString(),
            arguments.value(u"storePhone"_s).toString(),
            ModelMapper::fromJson<Series>(ScreenRegistry::objectArgument(arguments.value(u"series"_s))));
    });
    return true;
}();

} // namespace

// Leaves the store and product ids empty, so a booking sent from a screen made this way carries no
// store or series.
BookingDriveViewController::BookingDriveViewController(QObject *parent) : BaseViewController(parent) {}

BookingDriveViewController::BookingDriveViewController(const QString &storeId, const QString &storeName,
                                                       const QString &storePhone, const Series &series,
                                                       QObject *parent)
    : BaseViewController(parent)
    , m_storeId(storeId)
    , m_storeName(storeName)
    , m_storePhone(storePhone)
    , m_productId(series.objectId)
{
}

void BookingDriveViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"预约试驾"_s);
    setRightBarButtonItemWithTitleImageTargetAction(u"电话预约"_s, QString(), this, [this] { callStore(); });
    QWidget *v = view();

    // Created first, so it lies beneath the widgets added later. It fills the view and catches
    // taps outside the form, which close the keyboard.
    auto *background = new Button(v);
    background->setGeometry(0, 0, v->width(), v->height());
    connect(background, &Button::clicked, this, &BookingDriveViewController::keyboardDown);

    auto *store = new Label(v);
    store->setGeometry(20, 10, 280, 20);
    store->setFont(Fenwold::Label::pixelFont(17, true));
    store->setTextColor(Fenwold::Color::darkGray());
    store->setBackgroundColor(Qt::transparent);
    store->setText(m_storeName);

    // Without a session or sign-in data the two text fields simply start empty. Prefilled values
    // stay editable.
    const UserDataPtr session = Session::current();
    const std::optional<SigninDetail> sign = session ? session->signData() : std::nullopt;
    const QStringList captions{u"姓       名："_s, u"联系电话："_s, u"预约时间："_s};
    // The rows are 40 high but start 39 apart, so neighbouring borders overlap by one pixel and
    // read as a single line: the first row ends at 80 and the second begins at 79.
    const int ys[] = {40, 79, 118};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget(v);
        Fenwold::View::setTag(row, 100 + i);
        row->setGeometry(10, ys[i], 300, 40);
        Fenwold::View::setBorder(row, Fenwold::Color::lightGray(), 0.7);
        Fenwold::View::setBackgroundColor(row, QColor(250, 250, 250, 153));
        auto *caption = new Label(row);
        caption->setGeometry(10, 10, 80, 20);
        caption->setFont(Fenwold::Label::pixelFont(14));
        caption->setBackgroundColor(Qt::transparent);
        caption->setText(captions[i]);
        // Rows 0 and 1 are text fields and leave the loop body early. Only row 2 reaches the time
        // label and the picker button below.
        if (i < 2) {
            auto *field = new TextField(row);
            field->setGeometry(90, 10, 200, 20);
            field->setFont(Fenwold::Label::pixelFont(14));
            field->setClearButtonMode(TextField::ViewMode::WhileEditing);
            field->setReturnKeyType(TextField::ReturnKeyType::Next);
            field->setDelegate(this);
            if (i == 0) {
                field->setText(sign ? sign->realName : QString());
                field->setPlaceholder(u"输入姓名"_s);
                m_userName = field;
            } else {
                field->setText(sign ? sign->mobile : QString());
                field->setPlaceholder(u"输入联系电话"_s);
                field->setKeyboardType(TextField::KeyboardType::NumberPad);
                m_userPhone = field;
            }
            continue;
        }
        m_bookTime = new Label(row);
        m_bookTime->setGeometry(90, 10, 200, 20);
        m_bookTime->setTextColor(Fenwold::Color::darkGray());
        m_bookTime->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(m_bookTime, bookTimeTag);
        // This placeholder is also the marker for "no time chosen", which bookDrive compares
        // against. Any other initial text would pass that check.
        m_bookTime->setText(noTimeText());
        // Has the same frame as the label and is created after it, so it lies on top and takes the
        // taps meant for the time.
        auto *pick = new Button(row);
        pick->setGeometry(90, 10, 200, 20);
        connect(pick, &Button::clicked, this, &BookingDriveViewController::selectDate);
        auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s), row);
        arrow->setGeometry(270, 10, 20, 20);
    }

    auto *submit = new Button(v);
    submit->setGeometry(40, 170, 240, 35);
    submit->setTitle(u"在线预约"_s);
    submit->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_login_button"_s), 50, 20));
    connect(submit, &Button::clicked, this, &BookingDriveViewController::bookDriveAlert);
}

void BookingDriveViewController::callStore()
{
    // An empty or blank number ends in a message instead of a dial prompt.
    if (Fenwold::String::isStringEmptyOrBlank(m_storePhone)) {
        showTipview(u"暂无预约电话"_s);
        return;
    }
    PhoneLink::dial(m_storePhone, PhoneLink::Prompt);
}

void BookingDriveViewController::keyboardDown()
{
    // The field pointers are null until viewDidLoad has run and after the fields are destroyed,
    // hence the checks.
    if (m_userName)
        m_userName->resignFirstResponder();
    if (m_userPhone)
        m_userPhone->resignFirstResponder();
}

void BookingDriveViewController::selectDate()
{
    if (m_userPhone)
        m_userPhone->resignFirstResponder();
    // Read once, so that both date arguments of the picker carry exactly the same instant.
    const QDateTime now = Clock::instance().now();
    QPointer<BookingDriveViewController> self(this);
    m_picker = ActionSheetDatePicker::show(u"请选择预约时间"_s, ActionSheetDatePicker::Mode::Date, now, now, QDateTime(),
                                           m_bookTime, [self](const QDateTime &date) {
                                               if (self)
                                                   self->TimeWasSelected(date);
                                           });
}

// Keeps the time in two forms. For 14:07:09 on 2030-05-06, m_driveTime becomes "2030-05-06
// 14:07:09" and the label "2030-05-06 14:07". bookDrive sends the label's form, so changing the
// display format also changes the request.
void BookingDriveViewController::TimeWasSelected(const QDateTime &date)
{
    m_driveTime = Fenwold::Date::dateStringWithFormat(date, u"yyyy-MM-dd HH:mm:ss"_s);
    if (m_bookTime)
        m_bookTime->setText(Fenwold::Date::dateStringWithFormat(date, u"yyyy-MM-dd HH:mm"_s));
}

void BookingDriveViewController::bookDriveAlert()
{
    keyboardDown();
    QPointer<BookingDriveViewController> self(this);
    Utility::showAlertWithTitile(u"提示"_s, u"您确认要预约吗？"_s,
                                 [self](int index, AlertView *) {
                                     // Index 1 is "确定", the second title in the list below.
                                     // Cancelling leaves the form as it was.
                                     if (index == 1 && self)
                                         self->bookDrive();
                                 },
                                 {u"取消"_s, u"确定"_s});
}

// Checks name, phone and time in that order and stops at the first failure, so the user sees one
// message at a time and no request starts until all three pass.
void BookingDriveViewController::bookDrive()
{
    const QString name = m_userName ? m_userName->text() : QString();
    const QString mobile = m_userPhone ? m_userPhone->text() : QString();
    const QString time = m_bookTime ? m_bookTime->text() : QString();
    if (Fenwold::String::isStringEmpty(name)) {
        showTipview(u"请输入姓名"_s);
        return;
    }
    // Exactly 11 characters are required, so an empty field or a number of 10 or 12 stops here.
    if (mobile.size() != 11) {
        showTipview(u"请输入11位手机号码"_s);
        return;
    }
    if (time == noTimeText()) {
        showTipview(u"请选择预约时间"_s);
        return;
    }
    const UserDataPtr session = Session::current();
    setShowProgressHUD(true);
    // The user id is empty when there is no session, and the request is still sent.
    startHttpConnectionWithRequestData(NetProtocolDict::bookDriveByUserIdProductIdStoreIdUserNameMobilephoneBookTime(
        session ? session->userId() : QString(), m_productId, m_storeId, name, mobile, time));
}

void BookingDriveViewController::showTipview(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow(), 2000);
}

bool BookingDriveViewController::textFieldShouldReturn(TextField *textField)
{
    // Return in the name field moves on to the phone field. In the phone field there is no next
    // field, so nothing more happens here.
    if (textField == m_userName && m_userPhone)
        m_userPhone->becomeFirstResponder();
    return true;
}

void BookingDriveViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    // The reply's content is not read: reaching this callback counts as success. The message
    // follows 300 milliseconds later.
    ClockTimer::singleShot(300, this, [this] { showTipview(u"试驾预约提交成功,请等待销售人员与您确认!"_s); });
}

void BookingDriveViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // The fields keep their values after a failure, so the user can submit again without retyping.
    Utility::showHttpErrorMessage(error);
}
