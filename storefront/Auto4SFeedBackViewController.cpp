/*
 * Shows a complaint form and submits it. buildForm() places radio groups, a remark field and a
 * submit button in a scroll view; some groups share one place, and
 * buttonGroupButtonCheckedAtIndex() decides which of them is visible. The same method keeps
 * m_type, m_complaintTarget and m_catalog in line with the visible choice, while further fields
 * remember the choice of each hidden group. sendMessage() hands the three values and the remark to
 * FeedBackViewController::submission(), and the connection callbacks report the result.
 */
#include "Auto4SFeedBackViewController.h"

#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FeedBackViewController.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldTextField.h"
#include "FenwoldView.h"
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
#include "Utility.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(Auto4SFeedBackViewController)

namespace {
const QString k4sService = u"4S服务"_s;
const QString kDeviceApp = u"车机和我"_s;
const QString kDeviceAppTarget = u"车机和我（App）"_s;
const QString kAfterSale = u"售后"_s;
const QString kInSale = u"销售"_s;
// The operating company the device and app target is addressed to.
const QString kOperatorName = u"Velmor"_s;

bool isTallScreen()
{
    // An exact match: a larger screen also counts as not tall and gets the other set of numbers.
    return Fenwold::Screen::currentModePixels() == QSize(640, 1136);
}

QString vehicleStoreName()
{
    // Looked up on each call, so it follows the currently selected vehicle; without a session or
    // vehicle the name is empty.
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = session ? session->curSelectedVechile() : VehiclePtr();
    return vehicle ? vehicle->authName : QString();
}
} // namespace

Auto4SFeedBackViewController::Auto4SFeedBackViewController(QObject *parent) : BaseViewController(parent) {}

KZButtonGroup *Auto4SFeedBackViewController::group(int tag) const
{
    // Gives null for an unknown tag or before buildForm(). Callers use the result unchecked, so
    // they may run only once all five groups exist.
    for (const QPointer<KZButtonGroup> &g : m_groups)
        if (g && Fenwold::View::tag(g) == tag)
            return g;
    return nullptr;
}

int Auto4SFeedBackViewController::restingExtraHeight() const
{
    return isTallScreen() ? 90 : 160;
}

qreal Auto4SFeedBackViewController::restingContentHeight() const
{
    // The form ends at y 640, so the content is at least 655 high. A scroll view 460 high with 160
    // extra gives 620, and 655 is used; one 600 high gives 760.
    return qMax<qreal>(m_scrollView->height() + restingExtraHeight(), m_formBottom + 15);
}

void Auto4SFeedBackViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"投诉建议"_s);
    // These defaults must match the first entry of each radio group, because the initial selection
    // is made before the delegate is set and so is not reported here.
    m_type = k4sService;
    m_complaintTarget = kAfterSale;
    m_complaintTarget4sService = kAfterSale;
    // The topic tables are the product feedback form's.
    m_catalogAfterSale = FeedBackViewController::afterSaleCategories().first();
    m_catalogInSale = FeedBackViewController::inSaleCategories().first();
    m_catalogVehicleDeviceApp = FeedBackViewController::productCategories().first();
    m_catalog = m_catalogAfterSale;
    connect(&Keyboard::instance(), &Keyboard::willShow, this, [this] { keyboardWillShow(); });
    connect(&Keyboard::instance(), &Keyboard::willHide, this, [this] { keyboardWillHide(); });
    buildForm();
    // Delayed so that viewDidLoad() has returned before the alert opens.
    ClockTimer::singleShot(300, this, [this] { showAlert(); });
}

void Auto4SFeedBackViewController::buildForm()
{
    QWidget *v = view();
    const int w = v->width();
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, w, qMax(0, visibleHeight()));
    m_scrollView->show();

    // Lies beneath the whole form, so a tap beside the fields hides the keyboard. It is added
    // first to stay behind the others, and its extra 600 covers the 460 or 390 by which the
    // content outgrows the scroll view while the keyboard is up.
    auto *background = new Button;
    connect(background, &Button::clicked, this, [this] { keyBoardHide(); });
    m_scrollView->addContentSubview(background, QRectF(0, 0, w, v->height() + 600));

    const QRect storeFrame(20, 10, w - 40, 25);
    m_storeName = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(storeFrame, 4, QColor(Fenwold::Color::darkGray()));
    m_storeName->setAdjustsFontSizeToFitWidth(true);
    m_storeName->setText(vehicleStoreName());
    m_scrollView->addContentSubview(m_storeName, storeFrame);

    const auto box = [&](int y, int height) {
        auto *frame = new ImageView;
        frame->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"cell_frame_bottom"_s), 25, 10));
        m_scrollView->addContentSubview(frame, QRect(10, y, w - 20, height));
    };
    const auto caption = [&](const QString &text, const QRect &frame, int fontOffset, bool bold) {
        Label *label = bold ? Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(frame, fontOffset,
                                                                                       QColor(Fenwold::Color::darkGray()))
                            : Fenwold::Label::labelDefaultWithFrameWithFontWithColor(frame, fontOffset,
                                                                                   QColor(Fenwold::Color::darkGray()));
        label->setText(text);
        m_scrollView->addContentSubview(label, frame);
        return label;
    };
    const auto radios = [&](const QRect &frame, const QStringList &titles, int columns, int tag) {
        KZButtonGroup *g = KZButtonGroup::createRadioGroup(frame, titles);
        // The tag is the group's identity: group() finds it by this, and the selection handler
        // branches on it.
        Fenwold::View::setTag(g, tag);
        g->setColumn(columns);
        g->setSelectedIndex(0);
        // Set after the initial selection, so that selection can't call the handler while later
        // groups are still missing.
        g->setDelegate(this);
        m_groups.append(g);
        m_scrollView->addContentSubview(g, frame);
        return g;
    };

    // The three boxes cover y 40 to 115, 125 to 200 and 210 to 380. These positions are fixed
    // numbers, so a change in one height means moving everything below it by hand; only the submit
    // button follows the remark field.
    box(40, 75);
    caption(u"投诉/建议对象"_s, QRect(25, 45, 200, 25), 2, true);
    radios(QRect(25, 75, w - 50, 30), {k4sService, kDeviceApp}, 2, TargetTag);

    box(125, 75);
    caption(u"投诉/建议类型"_s, QRect(25, 130, 200, 25), 2, true);
    radios(QRect(25, 160, w - 50, 30), {kAfterSale, kInSale}, 2, ServiceTag);
    // Takes the same place as the service group above and is shown instead of it when the device
    // and app target is chosen.
    m_deviceAppLabel = caption(kDeviceAppTarget, QRect(25, 160, w - 50, 30), 0, false);
    m_deviceAppLabel->setTextAlignment(Qt::AlignCenter);
    Fenwold::View::setTag(m_deviceAppLabel, DeviceAppLabelTag);
    m_deviceAppLabel->hide();

    box(210, 170);
    // All three topic groups share this frame. Only the after-sale one starts visible, matching
    // the defaults set in viewDidLoad().
    const QRect topics(25, 210, w - 50, 170);
    radios(topics, FeedBackViewController::afterSaleCategories(), 3, AfterSaleTag);
    radios(topics, FeedBackViewController::inSaleCategories(), 3, InSaleTag)->hide();
    radios(topics, FeedBackViewController::productCategories(), 2, DeviceAppTag)->hide();

    caption(u"投诉/建议备注 (支持最大120个汉字)"_s, QRect(20, 390, w - 40, 20), 0, false);
    const QRect remark(10, 420, w - 20, 170);
    m_complaintDesc = new TextView;
    QFont font = m_complaintDesc->font();
    font.setPixelSize(15);
    m_complaintDesc->setFont(font);
    m_complaintDesc->setDelegate(this);
    const QSize pixels = Fenwold::Screen::currentModePixels();
    const double line = pixels == QSize(640, 960) || pixels == QSize(640, 1136) ? 0.5 : 1;
    Fenwold::View::setBorder(m_complaintDesc, Qt::black, line);
    Fenwold::TextView::initKeyboardHideButton(m_complaintDesc);
    m_scrollView->addContentSubview(m_complaintDesc, remark);

    // QRect::bottom() is one less than the real edge, hence the added 1: the remark field ends at
    // 420 + 170 = 590, the button starts at 605 and ends at 640, which becomes m_formBottom.
    const QRect submit(40, remark.bottom() + 1 + 15, w - 80, 35);
    ::Button *button = Fenwold::Button::btnDefaultFrameTitle(submit, u"提   交"_s);
    button->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_login_button"_s), 50, 20),
                               ::Button::Normal);
    button->setBackgroundImage(QPixmap(), ::Button::Highlighted);
    connect(button, &::Button::clicked, this, [this] { sendMessage(); });
    m_scrollView->addContentSubview(button, submit);
    m_formBottom = submit.bottom() + 1;

    m_scrollView->setContentSize(QSizeF(w, restingContentHeight()));
}

void Auto4SFeedBackViewController::showAlert()
{
    Utility::showAlertWithTitile(
        QString(),
        u"您好,万分感谢您能在百忙之中抽出少许时间,留下您的宝贵意见和建议,您对于我们的评价十分有助于我们改善我们的服务,我们将积极采纳您的意见和建议!"_s,
        {}, {u"确定"_s});
}

void Auto4SFeedBackViewController::showStoreTopics()
{
    // Reads m_complaintTarget, so the caller must set that first. Every value other than
    // after-sale counts as sales, and the topic last chosen in the group being shown becomes
    // current again.
    const bool afterSale = m_complaintTarget == kAfterSale;
    m_catalog = afterSale ? m_catalogAfterSale : m_catalogInSale;
    group(AfterSaleTag)->setVisible(afterSale);
    group(InSaleTag)->setVisible(!afterSale);
}

void Auto4SFeedBackViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *g, int index)
{
    const QList<Button *> buttons = g->radios();
    if (index < 0 || index >= buttons.size())
        return;
    // The button's title itself is stored and later submitted, so changing a caption also changes
    // the data sent.
    const QString title = buttons.at(index)->currentTitle();
    switch (Fenwold::View::tag(g)) {
    case TargetTag:
        m_type = title;
        if (index == 0) {
            m_storeName->setText(vehicleStoreName());
            // Brings back the store choice made before the switch to the device and app target.
            // For example, sales, then device and app, then back gives sales again with its own
            // topics.
            m_complaintTarget = m_complaintTarget4sService;
            group(ServiceTag)->show();
            m_deviceAppLabel->hide();
            group(DeviceAppTag)->hide();
            showStoreTopics();
        } else {
            m_storeName->setText(kOperatorName);
            // m_complaintTarget4sService is deliberately left unchanged here, as it holds the
            // choice to return to.
            m_complaintTarget = kDeviceAppTarget;
            m_catalog = m_catalogVehicleDeviceApp;
            group(ServiceTag)->hide();
            m_deviceAppLabel->show();
            group(DeviceAppTag)->show();
            group(AfterSaleTag)->hide();
            group(InSaleTag)->hide();
        }
        break;
    case ServiceTag:
        m_complaintTarget = title;
        m_complaintTarget4sService = title;
        showStoreTopics();
        break;
    case AfterSaleTag:
        // Sets both the current topic and this group's memory, so the choice survives while the
        // group is hidden.
        m_catalog = m_catalogAfterSale = title;
        break;
    case InSaleTag:
        m_catalog = m_catalogInSale = title;
        break;
    case DeviceAppTag:
        m_catalog = m_catalogVehicleDeviceApp = title;
        break;
    default:
        break;
    }
}

bool Auto4SFeedBackViewController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location,
                                                                                 int length, const QString &text)
{
    // Uses the same limit on the remark as the product feedback form.
    return FeedBackViewController::allowRemarkChange(textView, location, length, text);
}

void Auto4SFeedBackViewController::keyboardWillShow()
{
    if (!m_scrollView)
        return;
    // The content must grow before the scroll below: it becomes 460 or 390 higher than the view,
    // which leaves room for the offsets 320 and 280 that lift the remark field.
    m_scrollView->setContentSize(QSizeF(view()->width(), m_scrollView->height() + (isTallScreen() ? 460 : 390)));
    m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), isTallScreen() ? 320 : 280), true);
}

void Auto4SFeedBackViewController::keyboardWillHide()
{
    // Undoes the growth made for the keyboard and returns to the height buildForm() set.
    if (m_scrollView)
        m_scrollView->setContentSize(QSizeF(view()->width(), restingContentHeight()));
}

void Auto4SFeedBackViewController::keyBoardHide()
{
    if (m_complaintDesc)
        m_complaintDesc->resignFirstResponder();
}

void Auto4SFeedBackViewController::sendMessage()
{
    const QJsonObject request = FeedBackViewController::submission(
        m_type, m_complaintTarget, m_catalog, m_complaintDesc ? m_complaintDesc->text() : QString());
    // An empty object means no request could be put together; the user is told that vehicle
    // information is lacking, nothing is sent and the form stays open.
    if (request.isEmpty()) {
        Toast::showText(u"没有车辆信息无法投诉提交"_s, AppWindow::keyWindow(), 2000);
        return;
    }
    setShowProgressHUD(true);
    startHttpConnectionWithRequestData(request);
}

void Auto4SFeedBackViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    // Attached to the key window and not to this screen's view, so the message stays visible after
    // the screen is popped.
    Toast::showText(u"提交成功"_s, AppWindow::keyWindow(), 2000);
    if (navigationController())
        navigationController()->popViewController(true);
}

void Auto4SFeedBackViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // The screen isn't popped here, so the entries remain and the user can submit again.
    Utility::showHttpErrorMessage(error);
}
