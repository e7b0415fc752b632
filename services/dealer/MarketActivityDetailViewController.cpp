/*
 * Shows one market activity and lets the user sign up for it with the navigation bar button. The
 * base class fetches the detail and draws header and article; this class turns the reply's
 * preorderStatus into the button's title and enabled state. A tap is interpreted by that title, so
 * the texts are part of the logic, and it leads through a confirmation or directly to the sign-up
 * request, whose success disables the button.
 */
#include "MarketActivityDetailViewController.h"

#include "GuestAccount.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"

using namespace Qt::StringLiterals;

namespace {

const QString kJoin = u"参加活动"_s;
const QString kApplied = u"已申请"_s;

// The initializer of this constant registers the page during static initialization, so other pages
// can open it by name. If both arguments are given, "news" wins over "newsId".
const bool velmorScreen_MarketActivityDetailViewController = [] {
    ScreenRegistry::registerScreen(u"MarketActivityDetailViewController"_s, {u"news"_s, u"newsId"_s},
                                   [](const QVariantMap &arguments) {
        if (arguments.contains(u"news"_s))
            return new MarketActivityDetailViewController(
                ModelMapper::fromJson<MarketActivity>(ScreenRegistry::objectArgument(arguments.value(u"news"_s))));
        return new MarketActivityDetailViewController(arguments.value(u"newsId"_s).toString());
    });
    return true;
}();

MarketActivity activityWithId(const QString &infoId)
{
    MarketActivity activity;
    activity.infoId = infoId;
    return activity;
}

} // namespace

MarketActivityDetailViewController::MarketActivityDetailViewController(const QString &newsId, QObject *parent)
    : MarketActivityDetailViewController(activityWithId(newsId), parent)
{
}

MarketActivityDetailViewController::MarketActivityDetailViewController(const MarketActivity &activity,
                                                                       QObject *parent)
    : CmsDetailViewController(parent)
    , m_marketActivity(activity)
{
}

// Any status other than "0", "2" and "3", the empty string included, ends in the disabled "已申请"
// state, so a new status needs its own case here to be tappable.
std::pair<QString, bool> MarketActivityDetailViewController::buttonStateFor(const QString &preorderStatus)
{
    if (preorderStatus == u"0")
        return {kJoin, true};
    if (preorderStatus == u"2")
        return {u"确认参加"_s, false};
    if (preorderStatus == u"3")
        return {u"取消预约"_s, true};
    return {kApplied, false};
}

// A title of 15 characters is shown whole; one of 16 becomes its first 15 followed by six dots.
QString MarketActivityDetailViewController::confirmationMessage(const QString &title)
{
    if (title.size() >= 16)
        return title.left(15) + u"......"_s;
    return title;
}

void MarketActivityDetailViewController::readyPageButtons()
{
    m_btnRightNav = setRightBarButtonItemWithTitleImageTargetAction(kJoin, QString(), this,
                                                                    [this] { rightBarItemClick(); });
    m_btnRightNav->setObjectName(u"btnRightNav"_s);
    // The button offers joining until the first detail reply sets the real state.
    setButtonState(kJoin, true);
}

void MarketActivityDetailViewController::setButtonState(const QString &title, bool enabled)
{
    if (!m_btnRightNav)
        return;
    m_btnRightNav->setTitle(title);
    m_btnRightNav->setEnabled(enabled);
}

void MarketActivityDetailViewController::detailDidArrive(const QJsonObject &reply)
{
    m_marketActivityDetail = ModelMapper::fromJson<MarketActivityDetail>(reply);
    const QJsonValue status = reply.value(u"detail"_s).toObject().value(u"preorderStatus"_s);
    // A status that is missing or not a JSON string becomes an empty string, which buttonStateFor
    // maps to its last case.
    m_alreadyPartyState = status.isString() ? status.toString() : QString();
    const auto [title, enabled] = buttonStateFor(m_alreadyPartyState);
    setButtonState(title, enabled);
    const activityDetail &detail = m_marketActivityDetail.detail;
    showDetail(detail.infoTitle, detail.carrierDepteName, detail.publishTimeText(), detail.infoUrl);
}

void MarketActivityDetailViewController::rightBarItemClick()
{
    if (!m_btnRightNav)
        return;
    if (m_btnRightNav->titleForState(Button::Normal) != kJoin) {
        // "取消预约" (the only other enabled state) sends the sign-up as it stands.
        sendSignUp();
        return;
    }
    const UserDataPtr session = Session::current();
    // Demo accounts are stopped before the confirmation appears; without a session the check is
    // skipped.
    if (session && GuestAccount::isGuest(session->userName())) {
        Toast::showText(u"该账号为演示账号，不能参加活动"_s);
        return;
    }
    auto *alert = new AlertView(u"您确定参加该活动吗？"_s, confirmationMessage(m_marketActivity.infoTitle), this,
                                u"暂不参加"_s, {u"参加"_s});
    alert->show();
}

// Index 1 is "参加", the button after the cancel button, so choosing "暂不参加" sends nothing.
void MarketActivityDetailViewController::alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    Q_UNUSED(alertView)
    if (buttonIndex == 1)
        sendSignUp();
}

// The current vehicle's id comes first, then the session's default one. If neither exists the id
// stays empty and the request is still built.
QJsonObject MarketActivityDetailViewController::signUpRequest() const
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = currentVehicle();
    QString vehicleId = vehicle ? vehicle->objId : QString();
    if (vehicleId.isEmpty() && session && session->signData())
        vehicleId = session->signData()->defaultPrivObjId;
    return NetProtocolDict::participateActivitiesUserIdVehicleId(m_marketActivity.infoId,
                                                                 session ? session->userId() : QString(), vehicleId);
}

void MarketActivityDetailViewController::sendSignUp()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(signUpRequest(), signUpTag);
}

// The connection is not examined, since the sign-up is the only request this class sends itself.
// Another request added here would have to be told apart by its tag first.
void MarketActivityDetailViewController::otherRequestSucceeded(KZHttpConnection *connection,
                                                               const QJsonObject &reply)
{
    Q_UNUSED(connection) Q_UNUSED(reply)
    setButtonState(kApplied, false);
    Toast::showText(u"您已报名参加该活动，之后会与您联系活动具体事项"_s);
}
