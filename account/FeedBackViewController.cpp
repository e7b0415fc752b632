/*
 * Collects a category and a remark and sends them as one of two requests: a complaint about the 4S
 * store or a suggestion about the product. Each grid reports its choice to
 * buttonGroupButtonCheckedAtIndex, which keeps m_type, m_complaintTarget and m_catalog as the
 * current answer and a further member per grid as its last choice. sendMessage passes the current
 * answer to submission, where the button title is turned into a numeric code by its place in a
 * list. The keyboard signals only change how far the form can scroll.
 */
#include "FeedBackViewController.h"

#include "AppSettings.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "Geometry.h"
#include "ImageView.h"
#include "Keyboard.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Session.h"
#include "TabBarController.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(FeedBackViewController)

namespace {
// The form's sizes: the 3.5-inch screens (device size 320 x 480) get a shorter remark and more
// room to scroll.
int remarkHeight()
{
    return Fenwold::Screen::isSmallScreen() ? 100 : 170;
}
// Added to the scroll view's own height to give the content height, so this is also how far the
// form scrolls while the keyboard is hidden.
int restingExtraHeight()
{
    return Fenwold::Screen::isSmallScreen() ? 85 : 15;
}
int keyboardExtraHeight()
{
    return Fenwold::Screen::isSmallScreen() ? 460 : 390;
}
// Must not exceed keyboardExtraHeight, which is the furthest the form can scroll with the keyboard
// up: 240 of 460 on small screens, 200 of 390 on the others.
int keyboardOffset()
{
    return Fenwold::Screen::isSmallScreen() ? 240 : 200;
}

// These texts are both button titles and the values compared in the code. The grids are built from
// the same constants, so a title read back from a button matches exactly.
const QString kProductObject = u"车机和我"_s;
const QString k4sObject = u"4S服务"_s;
const QString kAfterSale = u"售后"_s;
const QString kInSale = u"销售"_s;
} // namespace

FeedBackViewController::FeedBackViewController(QObject *parent) : BaseViewController(parent)
{
}

// The order of the three lists is part of the protocol: categoryCode derives the code from the
// position, so an entry moved or inserted changes the codes of those after it.
const QStringList &FeedBackViewController::productCategories()
{
    static const QStringList titles{u"硬件质量"_s, u"硬件价格"_s, u"硬件功能"_s,  u"售后服务"_s,
                                    u"App功能"_s,  u"App人性化"_s, u"App速度"_s, u"业务合作"_s};
    return titles;
}

const QStringList &FeedBackViewController::afterSaleCategories()
{
    static const QStringList titles{u"产品质量"_s, u"时间效率"_s, u"理赔索赔"_s, u"售后服务"_s,
                                    u"财务结算"_s, u"专业知识"_s, u"维修质量"_s, u"配件供应"_s,
                                    u"精品加装"_s, u"维修价格"_s, u"车间设施"_s};
    return titles;
}

const QStringList &FeedBackViewController::inSaleCategories()
{
    static const QStringList titles{u"展厅服务"_s, u"时间效率"_s, u"精品加装"_s, u"保险金融"_s,
                                    u"专业知识"_s, u"车辆质量"_s, u"销售价格"_s, u"硬件环境"_s};
    return titles;
}

// Turns a title into the code that is sent: position + 1 for product and sales titles, position +
// 101 for after-sales ones. The type and target are needed because titles repeat: 售后服务 is 4 as a
// product category but 104 under after-sales, and 精品加装 is 109 under after-sales but 3 under sales.
// A title that is not in the chosen list gives an empty string.
QString FeedBackViewController::categoryCode(const QString &type, const QString &complaintTarget,
                                              const QString &title)
{
    if (type == k4sObject) {
        if (complaintTarget == kAfterSale) {
            const int index = afterSaleCategories().indexOf(title);
            return index < 0 ? QString() : QString::number(101 + index);
        }
        const int index = inSaleCategories().indexOf(title);
        return index < 0 ? QString() : QString::number(1 + index);
    }
    const int index = productCategories().indexOf(title);
    return index < 0 ? QString() : QString::number(1 + index);
}

void FeedBackViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"用户反馈"_s);
    // The starting values mirror the buttons preselected in buildForm: the first entry of each
    // grid, the product as the object and after-sales as the service. Change one side and the form
    // would send something other than it shows.
    m_type = kProductObject;
    m_catalog = productCategories().first();
    m_catalogVehicleDeviceApp = m_catalog;
    m_catalogAfterSale = afterSaleCategories().first();
    m_catalogInSale = inSaleCategories().first();
    m_complaintTarget = kAfterSale;
    m_complaintTarget4sService = kAfterSale;
    // The keyboard object is shared and not owned by this screen; naming this screen as the
    // context ends the connection when the screen is destroyed.
    connect(&Keyboard::instance(), &Keyboard::willShow, this, [this]() { keyboardWillShow(); });
    connect(&Keyboard::instance(), &Keyboard::willHide, this, [this]() { keyboardWillHide(); });
    buildForm();
}

KZButtonGroup *FeedBackViewController::makeGrid(const QRect &frame, const QStringList &titles, int columns, int tag)
{
    KZButtonGroup *group = KZButtonGroup::createRadioGroup(frame, titles);
    group->setObjectName(u"group%1"_s.arg(tag));
    group->setColumn(columns);
    // The first button is chosen before this screen becomes the delegate, so the matching starting
    // values are set in viewDidLoad and don't rely on a callback.
    group->setSelectedIndex(0);
    group->setDelegate(this);
    return group;
}

void FeedBackViewController::buildForm()
{
    QWidget *v = view();
    const int width = v->width();
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, width, qMax(0, visibleHeight()));
    m_scrollView->show();

    // A button behind the whole form, added before the other controls, so that a tap beside them
    // closes the keyboard. Its extra 600 is more than the 460 that the keyboard adds at most to
    // the content.
    auto *background = new Button;
    connect(background, &Button::clicked, this, [this]() { keyBoardHide(); });
    m_scrollView->addContentSubview(background, QRectF(0, 0, width, v->height() + 600));

    m_storeName = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(20, 10, width - 40, 25), 4,
                                                                             QColor(Fenwold::Color::darkGray()));
    m_storeName->setAdjustsFontSizeToFitWidth(true);
    m_storeName->setText(AppSettings::instance().string(u"operator/companyName"_s));
    m_scrollView->addContentSubview(m_storeName, QRectF(20, 10, width - 40, 25));

    const QRect panel(10, 40, width - 20, 170);
    auto *frame = new ImageView;
    frame->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"cell_frame_bottom"_s), 25, 10));
    m_scrollView->addContentSubview(frame, panel);
    const QRect gridFrame(25, 0, width - 50, 170);
    m_productGroup = makeGrid(gridFrame, productCategories(), 2, productGroupTag);
    // The grid's frame is relative to the panel, so it is shifted by the panel's corner: (25, 0)
    // becomes (35, 40) in the content.
    m_scrollView->addContentSubview(m_productGroup, gridFrame.translated(panel.topLeft()));
    // The 4S store's grids share the panel and stay hidden.
    m_afterSaleGroup = makeGrid(gridFrame, afterSaleCategories(), 3, afterSaleGroupTag);
    m_inSaleGroup = makeGrid(gridFrame, inSaleCategories(), 3, inSaleGroupTag);
    for (KZButtonGroup *hidden : {m_afterSaleGroup.data(), m_inSaleGroup.data()}) {
        m_scrollView->addContentSubview(hidden, gridFrame.translated(panel.topLeft()));
        hidden->hide();
    }
    // The object and service choices are kept off screen.
    m_objectGroup = makeGrid(QRect(0, 0, width - 40, 30), {k4sObject, kProductObject}, 2, objectGroupTag);
    // Index 1 is the product, in agreement with m_type and with the product grid being the visible
    // one.
    m_objectGroup->setSelectedIndex(1);
    m_serviceGroup = makeGrid(QRect(0, 0, width - 40, 30), {kAfterSale, kInSale}, 2, serviceGroupTag);
    // The view as parent gives these two groups an owner, since they are not added to the scroll
    // view.
    m_objectGroup->setParent(v);
    m_objectGroup->hide();
    m_serviceGroup->setParent(v);
    m_serviceGroup->hide();

    // From here each part is placed below the one before, with 1 added because QRect::bottom() is
    // the last row inside. The panel ends at 210, so the note is at 220 and the remark at 250;
    // with a remark of 100 or 170 the submit button is at 360 or 430.
    const int noteTop = panel.bottom() + 1 + 10;
    Label *note = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(20, noteTop, 280, 20), QColor(Fenwold::Color::darkGray()));
    note->setText(u"备注 (支持最大120个汉字)"_s);
    m_scrollView->addContentSubview(note, QRectF(20, noteTop, 280, 20));

    const QRect remark(10, noteTop + 20 + 10, width - 20, remarkHeight());
    m_complaintDesc = new TextView;
    QFont font = m_complaintDesc->font();
    font.setPixelSize(15);
    m_complaintDesc->setFont(font);
    m_complaintDesc->setStyleSheet(u"QPlainTextEdit { background: transparent; border: 0.5px solid #aaaaaa; }"_s);
    m_complaintDesc->setDelegate(this);
    auto *bar = new Button;
    bar->resize(width, 20);
    bar->setBackgroundImage(Fenwold::Image::pixmapNamed(u"topkeyboard"_s));
    connect(bar, &Button::clicked, this, [this]() { keyBoardHide(); });
    // The bar comes with the keyboard and gives a way to close it while typing.
    m_complaintDesc->setInputAccessoryView(bar);
    m_scrollView->addContentSubview(m_complaintDesc, remark);

    const QRect submit(40, remark.bottom() + 1 + 10, width - 80, 35);
    m_submitButton = Fenwold::Button::btnDefaultFrameTitle(submit, u"提   交"_s);
    m_submitButton->setBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_login_button"_s), 50, 20), Button::Normal);
    connect(m_submitButton, &Button::clicked, this, [this]() { sendMessage(); });
    m_scrollView->addContentSubview(m_submitButton, submit);

    m_scrollView->setContentSize(QSizeF(m_scrollView->width(), m_scrollView->height() + restingExtraHeight()));
}

void FeedBackViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index)
{
    const QList<Button *> buttons = group->radios();
    if (index < 0 || index >= buttons.size())
        return;
    // From here on the title stands for the choice, in the comparisons and in categoryCode.
    const QString title = buttons.at(index)->currentTitle();
    if (group == m_productGroup) {
        m_catalog = title;
        m_catalogVehicleDeviceApp = title;
    } else if (group == m_afterSaleGroup) {
        m_catalog = title;
        m_catalogAfterSale = title;
    } else if (group == m_inSaleGroup) {
        m_catalog = title;
        m_catalogInSale = title;
    } else if (group == m_serviceGroup) {
        m_complaintTarget = title;
        m_complaintTarget4sService = title;
        const bool afterSale = title == kAfterSale;
        // Changing the service brings back the category last chosen in the grid that appears. With
        // 精品加装 chosen under after-sales, going to sales and back restores it, and the code is 109
        // again.
        m_catalog = afterSale ? m_catalogAfterSale : m_catalogInSale;
        m_afterSaleGroup->setVisible(afterSale);
        m_inSaleGroup->setVisible(!afterSale);
    } else if (group == m_objectGroup) {
        m_type = title;
        const bool store = title == k4sObject;
        m_productGroup->setVisible(!store);
        if (store) {
            // The store's service choice has its own member because the product branch below
            // overwrites m_complaintTarget.
            m_complaintTarget = m_complaintTarget4sService;
            const bool afterSale = m_complaintTarget == kAfterSale;
            m_catalog = afterSale ? m_catalogAfterSale : m_catalogInSale;
            m_afterSaleGroup->setVisible(afterSale);
            m_inSaleGroup->setVisible(!afterSale);
        } else {
            m_complaintTarget = u"车机和我（App）"_s;
            m_catalog = m_catalogVehicleDeviceApp;
            m_afterSaleGroup->hide();
            m_inSaleGroup->hide();
        }
    }
}

bool FeedBackViewController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location,
                                                                           int length, const QString &text)
{
    return allowRemarkChange(textView, location, length, text);
}

// Cuts the text to at most limit UTF-16 units without splitting a character stored as two. For
// "ab" and an emoji, 4 units in all, a limit of 3 would fall inside the emoji, so keep drops to 2
// and "ab" is returned.
QString FeedBackViewController::cutRemark(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int keep = limit;
    // text.at(keep) is within range, because the text is longer than limit here.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    return text.left(keep);
}

// Works out what the text would be after the edit and returns true to let the view make the change
// itself. If the result is too long, the cut text is set here and false is returned, so the edit
// is not applied a second time. This way a long paste keeps as much as fits.
bool FeedBackViewController::allowRemarkChange(TextView *textView, int location, int length, const QString &text)
{
    QString result = textView->text();
    // A position outside the text can't be tried out, so the edit is left to the view; a position
    // equal to the size is valid and means appending.
    if (location < 0 || location > result.size())
        return true;
    // The length is limited to what follows the position: in "abcd", position 3 with length 5
    // replaces 1 character.
    result.replace(location, qMin(length, int(result.size()) - location), text);
    if (result.size() <= maxRemarkLength)
        return true;
    textView->setText(cutRemark(result));
    Toast::showText(u"最多只能输入120个汉字"_s);
    return false;
}

void FeedBackViewController::keyBoardHide()
{
    if (m_complaintDesc)
        m_complaintDesc->resignFirstResponder();
}

void FeedBackViewController::keyboardWillShow()
{
    if (!m_scrollView)
        return;
    // The content grows first, so that the offset set next lies within the range that can be
    // scrolled.
    m_scrollView->setContentSize(QSizeF(m_scrollView->contentSize().width(), m_scrollView->height() + keyboardExtraHeight()));
    m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), keyboardOffset()), true);
}

void FeedBackViewController::keyboardWillHide()
{
    if (!m_scrollView)
        return;
    m_scrollView->setContentSize(QSizeF(m_scrollView->contentSize().width(), m_scrollView->height() + restingExtraHeight()));
}

// Builds the request from its arguments, the session and the clock, and changes nothing on the
// screen. An empty object means that there is no session or no selected vehicle; both kinds of
// request need one, although only the complaint sends the vehicle's id.
QJsonObject FeedBackViewController::submission(const QString &type, const QString &complaintTarget,
                                               const QString &catalog, const QString &content)
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = session ? session->curSelectedVechile() : VehiclePtr();
    if (!vehicle)
        return {};
    const QString code = categoryCode(type, complaintTarget, catalog);
    // Inserting an Undefined value into a QJsonObject leaves the key out, whereas an empty string
    // would be stored as a value.
    const QJsonValue codeValue = code.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(code);
    const QString time = Clock::instance().now().toString(u"yyyy-MM-dd HH:mm"_s);
    if (type == k4sObject) {
        // The recipient comes from the vehicle, or from the setting if the vehicle names none. The
        // complaintTarget argument only decides which list gives the code.
        QString target = vehicle->authId;
        if (target.isEmpty())
            target = AppSettings::instance().string(u"operator/complainTarget"_s);
        return NetProtocolDict::vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent(
            vehicle->objId, 1, time, codeValue, target, content);
    }
    // The session can't be null here, as a vehicle was obtained through it.
    return NetProtocolDict::qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent(session->userId(), 1, time, codeValue,
                                                                                 content);
}

void FeedBackViewController::sendMessage()
{
    const QJsonObject request =
        submission(m_type, m_complaintTarget, m_catalog, m_complaintDesc ? m_complaintDesc->text() : QString());
    // Nothing is sent without a vehicle, and the form stays as filled in.
    if (request.isEmpty()) {
        Toast::showText(u"没有车辆信息无法投诉提交"_s);
        return;
    }
    setShowProgressHUD(true);
    startHttpConnectionWithRequestData(request);
}

void FeedBackViewController::showAlert()
{
    Utility::showAlertWithTitile(
        QString(),
        u"您好,万分感谢您能在百忙之中抽出少许时间,留下您的宝贵意见和建议,您对于我们的评价十分有助于我们改善我们的服务,我们将积极采纳您的意见和建议!"_s,
        {}, {u"确定"_s});
}

void FeedBackViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    Q_UNUSED(connection) Q_UNUSED(reply)
    Toast::showText(u"提交成功"_s);
    // The form closes only after a success; a failure leaves it open with the remark intact. The
    // check covers a screen shown outside a navigation stack.
    if (navigationController())
        navigationController()->popViewController(true);
}

void FeedBackViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    Q_UNUSED(connection)
    Utility::showHttpErrorMessage(error);
}
