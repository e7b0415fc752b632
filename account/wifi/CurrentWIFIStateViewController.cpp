/*
 * Shows a vehicle's hotspot name, password and monthly traffic in a three-row table and lets the
 * user change or reset them. Each request carries a tag, and the reply handlers choose their
 * action by it. A fetched reply fills the three text members, rebuildRows() copies them into the
 * table, and either the buttons or a notice appears below it. A change comes back from the form
 * through a callback, while a reset is followed by a new fetch that also announces the success.
 */
#include "CurrentWIFIStateViewController.h"

#include "AppWindow.h"
#include "Button.h"
#include "ChangeWifiInformationViewController.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "Utility.h"

// Arguments: "vehicleID" (the vehicle's objId) and "supportWifi".
namespace {
const bool registered = [] {
    ScreenRegistry::registerScreen(QStringLiteral("CurrentWIFIStateViewController"),
                                   {QStringLiteral("vehicleID"), QStringLiteral("supportWifi")},
                                   [](const QVariantMap &arguments) {
        auto *page = new CurrentWIFIStateViewController;
        page->setVehicleID(arguments.value(QStringLiteral("vehicleID")).toString());
        // A missing argument leaves an empty vehicle id and false here.
        page->setSupportWifi(arguments.value(QStringLiteral("supportWifi")).toBool());
        return page;
    });
    return true;
}();

const QColor kGrey(241, 241, 241);
const QColor kGreen(39, 168, 38);
// Stands for values the server has not reported and is also compared against before a name is
// sent. The form receives it as initial text, but it breaks both of the form's rules, so it cannot
// come back from there as a typed name.
const QString kUnknown = QStringLiteral("--");
// The titles are both the button captions and the keys that btnAction() compares, so the two uses
// must stay identical.
const QString kChangeTitle = QStringLiteral("修改名称及密码");
const QString kResetTitle = QStringLiteral("恢复出厂设置");

// Cuts the fraction off instead of rounding: frac(375, 0.05) is int(18.75) = 18.
int frac(int whole, double part)
{
    return int(whole * part);
}
} // namespace

CurrentWIFIStateViewController::CurrentWIFIStateViewController(QObject *parent)
    : BaseViewController(parent), m_BtnArrTitle{kChangeTitle, kResetTitle}
{
}

// The list holds guarded pointers; buttons destroyed in the meantime are left out.
QList<Button *> CurrentWIFIStateViewController::btnArr() const
{
    QList<Button *> out;
    for (const QPointer<Button> &button : m_btnArr)
        if (button)
            out << button;
    return out;
}

void CurrentWIFIStateViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, kGrey);
    setTitle(QStringLiteral("Wi-Fi管理"));
    // The rows need some text before the first reply. The table does not exist yet, so
    // rebuildRows() only fills the list here.
    m_wifiName = m_wifiPassWord = m_wifiOutFlow = kUnknown;
    rebuildRows();

    const QSize screen = AppWindow::sizeFor(this);
    const int W = screen.width();
    const int H = screen.height();
    auto *picture = new ImageView(v);
    picture->setObjectName(QStringLiteral("wifiPicture"));
    picture->setGeometry(frac(W, 0.35), frac(H, 0.05), frac(W, 0.3), frac(W, 0.3));
    // Half the picture's side, which makes it a circle: at a width of 400 the side is 120 and the
    // radius 60.
    picture->setCornerRadius(W * 0.15);
    picture->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("wifi_manger")));
    picture->show();

    m_WifiSetTabView = new TableView(TableView::Style::Plain, v);
    // The height of 0.27 H holds exactly three rows of 0.09 H. Scrolling is off, so a fourth row
    // would be out of reach unless this height grows too.
    m_WifiSetTabView->setGeometry(frac(W, 0.05), picture->geometry().bottom() + 1 + frac(H, 0.05), frac(W, 0.9),
                                  frac(H, 0.27));
    m_WifiSetTabView->setScrollEnabled(false);
    m_WifiSetTabView->setAllowsSelection(false);
    m_WifiSetTabView->setRowHeight(H * 0.09);
    m_WifiSetTabView->setSeparatorColor(QColor(109, 109, 109, int(255 * 0.6)));
    Fenwold::View::setCornerRadius(m_WifiSetTabView, 5);
    Fenwold::View::setMasksToBounds(m_WifiSetTabView, true);
    m_WifiSetTabView->setDataSource(this);
    m_WifiSetTabView->setDelegate(this);
    m_WifiSetTabView->show();
    m_WifiSetTabView->reloadData();

    getWifiInfo();
    m_setRest = false;
}

// The rows hold copies of the three members, so this has to be called after each change to them
// for the table to follow.
void CurrentWIFIStateViewController::rebuildRows()
{
    m_WifiSetArr = {{QStringLiteral("设备名称"), m_wifiName},
                    {QStringLiteral("设备密码"), m_wifiPassWord},
                    {QStringLiteral("本月已使用流量"), m_wifiOutFlow}};
    if (m_WifiSetTabView)
        m_WifiSetTabView->reloadData();
}

int CurrentWIFIStateViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_WifiSetArr.size());
}

TableViewCell *CurrentWIFIStateViewController::tableViewCellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Value1);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    // value() returns a default row for an index outside the list, so such a cell would be blank
    // instead of reading past the end.
    const Row row = m_WifiSetArr.value(indexPath.row);
    cell->textLabel()->setText(row.title);
    cell->detailTextLabel()->setText(row.tableValue);
    return cell;
}

// Raises the progress display, which stays until the reply to this request or a failure takes it
// down.
void CurrentWIFIStateViewController::getWifiInfo()
{
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getWifiInfo(m_vehicleID), GetWifiInfoRequest);
}

// Removes the buttons and the notice, so that showButtons() and showNotice() replace each other's
// content and repeated fetches do not pile up widgets. deleteLater() acts only once control is
// back in the event loop, so hide() takes them off the screen at once.
void CurrentWIFIStateViewController::clearState()
{
    for (const QPointer<Button> &button : std::as_const(m_btnArr))
        if (button) {
            button->hide();
            button->deleteLater();
        }
    m_btnArr.clear();
    if (m_noticeLab) {
        m_noticeLab->hide();
        m_noticeLab->deleteLater();
        m_noticeLab.clear();
    }
}

void CurrentWIFIStateViewController::showButtons()
{
    clearState();
    const QSize screen = AppWindow::sizeFor(this);
    const int W = screen.width();
    const int H = screen.height();
    for (int i = 0; i < m_BtnArrTitle.size(); ++i) {
        auto *button = new Button(view());
        // On a screen 800 high the first button is at y = 480 and is 64 high; the second follows
        // at 480 + 64 + 10 = 554.
        button->setGeometry(frac(W, 0.05), frac(H, 0.6) + i * (frac(H, 0.08) + 10), frac(W, 0.9), frac(H, 0.08));
        button->setTitle(m_BtnArrTitle.at(i));
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(kGreen);
        const QString title = m_BtnArrTitle.at(i);
        // The title is captured by value, so the handler does not depend on the list or on the
        // loop variable.
        connect(button, &Button::pressed, this, [this, title]() { btnAction(title); });
        button->show();
        m_btnArr << button;
    }
}

void CurrentWIFIStateViewController::showNotice()
{
    clearState();
    const QSize screen = AppWindow::sizeFor(this);
    const int W = screen.width();
    const int H = screen.height();
    // The notice hangs 40 pixels below the table; the + 1 makes up for QRect::bottom() naming the
    // last row inside the rectangle.
    const int top = m_WifiSetTabView ? m_WifiSetTabView->geometry().bottom() + 1 : 0;
    m_noticeLab = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(frac(W, 0.05), top + 40, frac(W, 0.9), frac(H, 0.12)),
                                                                 QColor(Fenwold::Color::darkGray()));
    m_noticeLab->setParent(view());
    m_noticeLab->setNumberOfLines(2);
    m_noticeLab->setTextAlignment(Qt::AlignCenter);
    m_noticeLab->setText(QStringLiteral("提示:当前的车载Wi-Fi处于关闭状态,\n如需打开，请启动车辆"));
    m_noticeLab->show();
}

void CurrentWIFIStateViewController::btnAction(const QString &title)
{
    if (title == kChangeTitle) {
        auto *form = new ChangeWifiInformationViewController;
        form->setFormaWifiName(m_wifiName);
        form->setFormaWifiPassWord(m_wifiPassWord);
        // The form calls back later, so it holds a guarded pointer and the result is dropped if
        // this page is gone by then.
        QPointer<CurrentWIFIStateViewController> self(this);
        form->setTransformWifiInformation([self](const QString &name, const QString &password) {
            if (self)
                self->transformWifiInformation(name, password);
        });
        pushScreen(form);
    } else if (title == kResetTitle) {
        resetWifiInfo();
    }
}

// An empty name means that the name stays, while an empty password means a hotspot without one.
// With "Car1" on the page, ("", "abcd1234") sends "Car1" and the new password; ("Car2", "") sends
// two requests, one to open the hotspot and one with the new name and an empty password.
void CurrentWIFIStateViewController::transformWifiInformation(const QString &name, const QString &password)
{
    if (!name.isEmpty())
        m_wifiName = name;
    if (!password.isEmpty()) {
        m_wifiPassWord = password;
    } else {
        m_wifiPassWord = QStringLiteral("");
        startHttpConnectionWithRequestDataWithTag(NetProtocolDict::openWifiFreePasswordVehicleID(m_vehicleID),
                                                  OpenWifiFreePasswordRequest);
    }
    // A name the server never reported ("--") is not the hotspot's name: sending it would rename
    // the hotspot to "--", so the member stays out and the server keeps the name it has.
    const QJsonValue ssid = m_wifiName == kUnknown ? QJsonValue(QJsonValue::Undefined) : QJsonValue(m_wifiName);
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::modifyWifiInfoAndSSIDAndWifiPassWord(m_vehicleID, ssid, m_wifiPassWord),
        ModifyWifiInfoRequest);
    // The rows show the new texts without waiting for a reply; successful replies to these two
    // requests end in the default branch of the handler.
    rebuildRows();
}

// The reply to this request leads straight to a new fetch, so the progress display spans both
// steps.
void CurrentWIFIStateViewController::resetWifiInfo()
{
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::resetWifiInfo(m_vehicleID), ResetWifiInfoRequest);
}

void CurrentWIFIStateViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                       const QJsonObject &reply)
{
    switch (connection->tag()) {
    case GetWifiInfoRequest: {
        m_WifiInfo = ModelMapper::fromJson<GetWifiInfo>(reply);
        const GetWifiInfoDetail &detail = m_WifiInfo->detail;
        // A null string means that the server left the value out, while an empty one is a real
        // value. Without a name all three rows show "--"; with a name, a missing password or
        // traffic figure becomes an empty text.
        if (!detail.wifiSSID.isNull()) {
            m_wifiName = detail.wifiSSID;
            m_wifiPassWord = detail.wifiPassword.isNull() ? QStringLiteral("") : detail.wifiPassword;
            m_wifiOutFlow = detail.wifiOutflow.isNull() ? QStringLiteral("") : detail.wifiOutflow;
        } else {
            m_wifiName = m_wifiPassWord = m_wifiOutFlow = kUnknown;
        }
        rebuildRows();
        // Only the presence of a status counts, not its value: any reported status brings the
        // buttons, none brings the notice.
        if (!detail.wifiStatus.isNull())
            showButtons();
        else
            showNotice();
        hideWindowProgress();
        // Set only when this fetch follows a reset, and cleared at once so that the message
        // appears a single time.
        if (m_setRest) {
            m_setRest = false;
            Toast::showText(QStringLiteral("恢复出厂设置成功"), AppWindow::keyWindow());
        }
        break;
    }
    case ResetWifiInfoRequest:
        getWifiInfo();
        // The reset is announced when the fetch just started has answered, so the message appears
        // together with the restored values.
        m_setRest = true;
        break;
    default:
        break;
    }
}

void CurrentWIFIStateViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // When the fetch after a reset fails, the pending message is dropped; otherwise a later,
    // unrelated fetch would announce the reset.
    if (connection->tag() == GetWifiInfoRequest)
        m_setRest = false;
    hideWindowProgress();
    Utility::showHttpErrorMessage(error);
}
