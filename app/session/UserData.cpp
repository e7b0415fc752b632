#include "UserData.h"

#include "FenwoldString.h"
#include "MyvCardVehicles.h"
#include "SqliteStoreFile.h"

namespace {

// A null text is absent; anything else (the empty text included) is a value.
std::optional<QString> present(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class UserData::Context final : public RequestContext
{
public:
    explicit Context(const UserData &session) : d(session) {}

    std::optional<QString> userName() const override { return present(d.m_userName); }
    std::optional<QString> password() const override { return present(d.m_password); }
    std::optional<QString> userId() const override { return present(d.m_userId); }
    std::optional<QString> operatorCorpId() const override
    {
        return d.m_signData ? present(d.m_signData->operatorCorpId) : std::nullopt;
    }
    std::optional<QString> operatorDeptId() const override
    {
        return d.m_signData ? present(d.m_signData->operatorDeptId) : std::nullopt;
    }
    std::optional<QString> currentVehicleAuthId() const override
    {
        return d.m_curSelectedVechile ? present(d.m_curSelectedVechile->authId) : std::nullopt;
    }
    std::optional<QString> deviceToken() const override
    {
        return d.m_deviceTokenSource ? present(d.m_deviceTokenSource()) : std::nullopt;
    }

private:
    const UserData &d;
};

UserData::UserData() : m_context(std::make_unique<Context>(*this)) {}

UserData::~UserData()
{
    endSession();
}

void UserData::startSession()
{
    RequestContext::install(m_context.get());
}

void UserData::endSession()
{
    if (isSessionActive())
        RequestContext::install(nullptr);
}

bool UserData::isSessionActive() const
{
    return RequestContext::installed() == m_context.get();
}

const RequestContext &UserData::requestContext() const
{
    return *m_context;
}

void UserData::setAvailableObjList(std::optional<AvailableObjList> list)
{
    m_availableObjList = std::move(list);
    // No list, or a list without its vehicle member (the user has no vehicle), holds no vehicle:
    // the chat profile then lists none either.
    static const QList<VehiclePtr> noVehicles;
    const QList<VehiclePtr> &vehicles = m_availableObjList && m_availableObjList->detail.privates
        ? *m_availableObjList->detail.privates
        : noVehicles;

    // One record per vehicle: the current vehicle follows the list's record of the same vehicle.
    if (!vehicles.isEmpty() && m_curSelectedVechile && !Fenwold::String::isStringEmptyOrBlank(m_curSelectedVechile->objId)) {
        for (const VehiclePtr &vehicle : vehicles) {
            if (vehicle && vehicle->objId == m_curSelectedVechile->objId) {
                m_curSelectedVechile = vehicle;
                break;
            }
        }
    }

    MyvCardVehicles *chat = MyvCardVehicles::instance();
    if (chat && chat->hasMyvCard() && !chat->isVehiclesEqualsToVehicles(vehicles)) {
        chat->setKvdaVehicles(vehicles);
        chat->updateMyvCardIfNeed();
    }
}

void UserData::updatePhoneLocationCityLatitudeLongitude(const QString &city, double latitude, double longitude)
{
    // A session without a user name (the temporary one of a registration) is not a login: it
    // keeps no position and would add a nameless account to the login history.
    if (m_userName.isEmpty())
        return;
    m_lastPhoneLocationCity = city;
    m_lastPhoneLatitude = latitude;
    m_lastPhoneLongitude = longitude;
    updateToCoreData();
}

LoginHisUpdate UserData::loginHisUpdate() const
{
    LoginHisUpdate u;
    u.userName = m_userName;
    u.password = m_password;
    u.userId = m_userId;
    u.autoLogin = m_autoLogin;
    u.lastPhoneLatitude = m_lastPhoneLatitude;
    u.lastPhoneLongitude = m_lastPhoneLongitude;
    u.lastPhoneLocationCity = m_lastPhoneLocationCity;
    if (m_signData) {
        u.userType = m_signData->userType;
        u.nickName = m_signData->nickName;
        u.realName = m_signData->realName;
    }
    return u;
}

bool UserData::updateToCoreData(KZError *error, std::function<void(const KZError &)> passwordSaved) const
{
    LoginHisUpdate u = loginHisUpdate();
    if (!m_signData) {
        // Before the login reply's detail is set, keep what the history knows of the account.
        for (const UserLoginHis &his : UserLoginHis::getLoginHisArray()) {
            if (his.userName.compare(m_userName, Qt::CaseInsensitive) == 0) {
                u.userType = his.userType;
                u.nickName = his.nickName;
                u.realName = his.realName;
                break;
            }
        }
    }
    KZError failure;
    const bool ok = UserLoginHis::UpdateUserLoginHis(u, &failure, std::move(passwordSaved));
    if (!ok) {
        qCWarning(lcStores) << "session: the login history was not written:" << failure.domain();
        if (error)
            *error = failure;
    }
    return ok;
}
