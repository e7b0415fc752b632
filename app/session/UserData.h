#pragma once

#include "KZError.h"
#include "RequestContext.h"
#include "SessionReplies.h"
#include "UserLoginHis.h"
#include "VehicleLists.h"

#include <functional>
#include <memory>
#include <optional>

class UserData;
using UserDataPtr = std::shared_ptr<UserData>;

// The logged-in user's session, from a successful login until logout. The application delegate
// makes one per login and holds it as `userData`; every screen and request builder reads the
// session through it.
//
// While the session runs it answers the request builders (requestContext(), a RequestContext
// over this session's values): startSession() installs it, endSession() or the session's
// destruction uninstalls it, so envelopes built afterwards carry no credentials. The context is a
// separate object because its accessors answer optional texts where the session's give plain ones.
//
// The current vehicle and the vehicle list share their Vehicle records: a vehicle edited through
// either is seen by both.
class UserData final
{
public:
    UserData();
    ~UserData();
    UserData(const UserData &) = delete;
    UserData &operator=(const UserData &) = delete;

    // Installs this session as the request builders' context / takes it away again (only when
    // it is this session that is installed).
    void startSession();
    void endSession();
    bool isSessionActive() const;
    const RequestContext &requestContext() const;

    QString userName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    QString birthday() const { return m_birthday; }
    void setBirthday(const QString &value) { m_birthday = value; }
    // As given to the login: typed by the user or taken from the login history.
    QString password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    QString userId() const { return m_userId; }
    void setUserId(const QString &value) { m_userId = value; }
    QString curLocationCityName() const { return m_curLocationCityName; }
    void setCurLocationCityName(const QString &value) { m_curLocationCityName = value; }
    QString provinceName() const { return m_provinceName; }
    void setProvinceName(const QString &value) { m_provinceName = value; }
    std::optional<bool> autoLogin() const { return m_autoLogin; }
    void setAutoLogin(std::optional<bool> value) { m_autoLogin = value; }
    std::optional<double> lastPhoneLatitude() const { return m_lastPhoneLatitude; }
    void setLastPhoneLatitude(std::optional<double> value) { m_lastPhoneLatitude = value; }
    std::optional<double> lastPhoneLongitude() const { return m_lastPhoneLongitude; }
    void setLastPhoneLongitude(std::optional<double> value) { m_lastPhoneLongitude = value; }
    QString lastPhoneLocationCity() const { return m_lastPhoneLocationCity; }
    void setLastPhoneLocationCity(const QString &value) { m_lastPhoneLocationCity = value; }
    qint32 openAccessorySet() const { return m_openAccessorySet; }
    void setOpenAccessorySet(qint32 value) { m_openAccessorySet = value; }
    qint32 openResuceSet() const { return m_openResuceSet; }
    void setOpenResuceSet(qint32 value) { m_openResuceSet = value; }
    qint32 openSendDangerSet() const { return m_openSendDangerSet; }
    void setOpenSendDangerSet(qint32 value) { m_openSendDangerSet = value; }

    // The vehicle every vehicle screen works on; none when the user has no default vehicle.
    VehiclePtr curSelectedVechile() const { return m_curSelectedVechile; }
    void setCurSelectedVechile(VehiclePtr vehicle) { m_curSelectedVechile = std::move(vehicle); }

    // The user's vehicle list; none until the vehicle chooser has loaded it.
    const std::optional<AvailableObjList> &availableObjList() const { return m_availableObjList; }
    // Stores the list. The current vehicle then becomes the list's record with the same objId,
    // when there is one. When the own chat vCard lists other vehicles than the list's own
    // vehicles (`privates`), they are put into the vCard and the vCard is published.
    void setAvailableObjList(std::optional<AvailableObjList> list);

    // The login reply's detail; none until the login sets it.
    const std::optional<SigninDetail> &signData() const { return m_signData; }
    std::optional<SigninDetail> &signData() { return m_signData; }
    void setSignData(std::optional<SigninDetail> value) { m_signData = std::move(value); }

    // The last unread-message counts (changed in place as message types are read).
    const std::optional<GetNewMsgCount> &unReadMessage() const { return m_unReadMessage; }
    std::optional<GetNewMsgCount> &unReadMessage() { return m_unReadMessage; }
    void setUnReadMessage(std::optional<GetNewMsgCount> value) { m_unReadMessage = std::move(value); }

    // Sets the phone's last position and its city, then writes the session into the login
    // history at once (updateToCoreData). A session without a user name does nothing.
    void updatePhoneLocationCityLatitudeLongitude(const QString &city, double latitude, double longitude);

    // Writes the session into the login history (the password goes to the credential store, not
    // into the history file). Without sign-in data the account's user type, nickname and real
    // name already in the history are kept. False with `error` when the row was not written;
    // `passwordSaved` as for UserLoginHis::UpdateUserLoginHis.
    bool updateToCoreData(KZError *error = nullptr, std::function<void(const KZError &)> passwordSaved = {}) const;
    // What updateToCoreData writes (the three sign-in fields null without sign-in data).
    LoginHisUpdate loginHisUpdate() const;

    // The push device token as text is the application delegate's; it tells the session where to
    // read it. A null text means no token.
    void setDeviceTokenSource(std::function<QString()> source) { m_deviceTokenSource = std::move(source); }

private:
    class Context;
    std::unique_ptr<Context> m_context;

    QString m_userName;
    QString m_birthday;
    QString m_password;
    QString m_userId;
    QString m_curLocationCityName;
    QString m_provinceName;
    std::optional<bool> m_autoLogin;
    std::optional<double> m_lastPhoneLatitude;
    std::optional<double> m_lastPhoneLongitude;
    QString m_lastPhoneLocationCity;
    qint32 m_openAccessorySet = 0;
    qint32 m_openResuceSet = 0;
    qint32 m_openSendDangerSet = 0;
    VehiclePtr m_curSelectedVechile;
    std::optional<AvailableObjList> m_availableObjList;
    std::optional<SigninDetail> m_signData;
    std::optional<GetNewMsgCount> m_unReadMessage;
    std::function<QString()> m_deviceTokenSource;
};
