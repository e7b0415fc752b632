/*
 * Checks what a user session passes on to its surroundings: credentials and ids into the request
 * envelopes, its vehicles into the chat vCard, and its login data into the stored history, with
 * the password going to the credential store. loggedIn and vehicleList build matching test data,
 * so vehicle V1 can be followed from the login into a loaded list. The installed request context
 * and the shared object store outlive a single test, which is why init and cleanup reset them.
 * FakeMyvCard stands in for the chat side only in the tests that create one.
 */
#include "AppSettings.h"
#include "FakeDevices.h"
#include "KZPath.h"
#include "ModelMapper.h"
#include "MyvCardVehicles.h"
#include "NetProtocolDict.h"
#include "ObjectStore.h"
#include "TestMain.h"
#include "UserData.h"
#include "UserLoginHis.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Records what the session asks of the chat side.
class FakeMyvCard final : public MyvCardVehicles
{
public:
    // The fake is the instance from construction until its scope ends, so create it before the
    // session call whose effects it is to record.
    FakeMyvCard() { MyvCardVehicles::setInstance(this); }
    ~FakeMyvCard() override { MyvCardVehicles::setInstance(nullptr); }

    bool hasMyvCard() const override { return hasCard; }
    bool isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const override
    {
        // The ids are compared in order, so V1,V2 and V2,V1 count as different lists.
        return objIds(vehicles) == listed;
    }
    void setKvdaVehicles(const QList<VehiclePtr> &vehicles) override
    {
        // V1 and V2 are logged as "set:V1,V2", and an empty list as "set:". Keeping the ids in
        // listed makes a later comparison with the same vehicles come out equal.
        calls << QStringLiteral("set:") + objIds(vehicles).join(',');
        listed = objIds(vehicles);
    }
    void updateMyvCardIfNeed() override { calls << QStringLiteral("publish"); }

    static QStringList objIds(const QList<VehiclePtr> &vehicles)
    {
        QStringList ids;
        // Each pointer is dereferenced, so the list must not hold null vehicles.
        for (const VehiclePtr &v : vehicles)
            ids << v->objId;
        return ids;
    }

    bool hasCard = true;
    QStringList listed;
    // Both kinds of call share one list, so a test can check their order as well as their number.
    QStringList calls;
};

// Goes through the JSON mapper, as a reply would, instead of filling in the structures by hand.
// The id "V2" gives a record with plate 沪AV2 and authId store-V2, and the records keep the order
// of objIds.
AvailableObjList vehicleList(const QStringList &objIds)
{
    QJsonArray privates;
    for (const QString &id : objIds)
        privates.append(QJsonObject{{"objId", id}, {"lpno", "沪A" + id}, {"authId", "store-" + id}});
    return ModelMapper::fromJson<AvailableObjList>(
        QJsonObject{{"result", 0}, {"detail", QJsonObject{{"hasPrivate", 1}, {"private", privates}}}});
}

// A session as the login builds it.
UserDataPtr loggedIn(const QString &name, const QString &password, bool withSignData = true)
{
    auto session = std::make_shared<UserData>();
    session->setUserName(name);
    session->setPassword(password);
    session->setUserId(QStringLiteral("u-42"));
    session->setAutoLogin(true);
    // Without sign-in data the session also has no current vehicle, because the vehicle is made
    // from that data.
    if (withSignData) {
        SigninDetail sign;
        sign.userType = QStringLiteral("1");
        sign.nickName = QStringLiteral("小周");
        sign.realName = QStringLiteral("周明");
        sign.operatorCorpId = QStringLiteral("corp-7");
        sign.operatorDeptId = QStringLiteral("dept-8");
        // The same id as in the lists from vehicleList, so a loaded list can be matched with the
        // login's vehicle.
        sign.defaultPrivObjId = QStringLiteral("V1");
        sign.privLpno = QStringLiteral("沪AV1");
        // Two blanks, not an empty string: a test expects them back unchanged, which shows that
        // the value is neither trimmed nor taken as absent.
        sign.authId = QStringLiteral("  ");
        session->setCurSelectedVechile(sign.makeDefaultVehicle());
        session->setSignData(sign);
    }
    return session;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every test function
// and data row. m_credentials lives as long as the test object, so init has to empty its
// passwords.
class TestUserSession : public QObject
{
    Q_OBJECT

    FakeCredentialStore m_credentials;

    // Writes the session into the login history and waits until its password is settled.
    static bool writeHistory(const UserData &session)
    {
        // The callback may come during the call or later from the event loop, which qWaitFor keeps
        // running. False means that the write was refused, no answer came within 5 seconds, or the
        // password reported an error.
        bool settled = false;
        KZError passwordError;
        if (!session.updateToCoreData(nullptr, [&](const KZError &e) {
                passwordError = e;
                settled = true;
            }))
            return false;
        return QTest::qWaitFor([&] { return settled; }, 5000) && passwordError.isNull();
    }

private slots:
    void init()
    {
        QVERIFY(!RequestContext::installed());
        // The shared store is dropped before Models.sqlite is deleted, so no store from an earlier
        // test is still in use when the file goes.
        ObjectStore::resetShared();
        QFile::remove(KZPath::appDocumentDir() + QStringLiteral("/Models.sqlite"));
        m_credentials.passwords.clear();
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test too, so a session left installed there does not
        // trip the check at the start of init.
        RequestContext::install(nullptr);
        ObjectStore::resetShared();
    }

    // Envelopes carry the session's credentials exactly while the session is installed.
    void envelopesFollowTheSession()
    {
        // Both lambdas build a new envelope on each call, so every check sees the context as it is
        // at that moment.
        const auto auth = [] { return NetProtocolDict::syncPushId().value("auth").toObject(); };
        const auto params = [] {
            return NetProtocolDict::cmsHomePage4ztStoreIdBrandIdVehicleId(QStringLiteral(" "), QJsonValue(), QJsonValue())
                .value("params")
                .toObject();
        };
        QVERIFY(!auth().contains("userName") && !auth().contains("password"));

        UserDataPtr session = loggedIn(QStringLiteral("zhou"), QStringLiteral("pw 1"));
        QString token; // the delegate's push token: none yet
        // The source captures token by reference and is asked when an envelope is built. The value
        // assigned further down therefore shows up without telling the session again.
        session->setDeviceTokenSource([&token] { return token; });
        // Filling in a session is not enough; its credentials appear only after startSession.
        QVERIFY(!auth().contains("userName"));
        session->startSession();
        QVERIFY(session->isSessionActive());
        QCOMPARE(auth().value("userName").toString(), QStringLiteral("zhou"));
        QCOMPARE(auth().value("password").toString(), QStringLiteral("pw 1"));
        QCOMPARE(params().value("userId").toString(), QStringLiteral("u-42"));
        QCOMPARE(params().value("carrierId").toString(), QStringLiteral("corp-7"));
        QCOMPARE(params().value("carrierDeptId").toString(), QStringLiteral("dept-8"));
        QCOMPARE(RequestContext::current().currentVehicleAuthId(), std::optional<QString>(QStringLiteral("  ")));

        QJsonObject sync = NetProtocolDict::syncPushId().value("params").toObject();
        // An empty token leaves the key out altogether instead of sending an empty string.
        QVERIFY(!sync.contains("pushId"));
        token = QStringLiteral("0a1b2c3d 4e5f6a7b");
        sync = NetProtocolDict::syncPushId().value("params").toObject();
        QCOMPARE(sync.value("pushId").toString(), token);

        // A session without sign-in data or vehicle leaves those keys out.
        session->setSignData(std::nullopt);
        session->setCurSelectedVechile(nullptr);
        QVERIFY(!params().contains("carrierId") && !params().contains("carrierDeptId"));
        // No vehicle gives nullopt, which differs from the blank id expected above.
        QCOMPARE(RequestContext::current().currentVehicleAuthId(), std::nullopt);

        // A new login replaces the session; the old one ending later does not log the new one out.
        UserDataPtr next = loggedIn(QStringLiteral("li"), QStringLiteral("pw 2"));
        next->startSession();
        // Ending a session may clear the context only if that session is the installed one. Here
        // li is installed, so ending zhou changes nothing.
        session->endSession();
        QCOMPARE(auth().value("userName").toString(), QStringLiteral("li"));
        next->endSession();
        QVERIFY(!auth().contains("userName") && !auth().contains("password"));

        // A session dropped while installed takes itself away.
        next->startSession();
        // Drops the test's pointer without calling endSession, so the destruction of the session
        // has to clear the context.
        next.reset();
        QVERIFY(!RequestContext::installed());
        QVERIFY(!auth().contains("password"));
    }

    // The current vehicle and the list share one record per vehicle.
    void currentVehicleIsTheListRecord()
    {
        UserDataPtr session = loggedIn(QStringLiteral("zhou"), QStringLiteral("pw"));
        const VehiclePtr fromLogin = session->curSelectedVechile();
        QVERIFY(fromLogin);

        // V1 comes second, so code that simply took the first vehicle would fail here.
        session->setAvailableObjList(vehicleList({"V2", "V1"}));
        const QList<VehiclePtr> privates = *session->availableObjList()->detail.privates;
        // Compares addresses, not ids: an equal copy would not do, since the name set through the
        // list must be visible through the current vehicle.
        QCOMPARE(session->curSelectedVechile().get(), privates.at(1).get());
        privates.at(1)->idName = QStringLiteral("小白");
        QCOMPARE(session->curSelectedVechile()->displayName(), QStringLiteral("小白"));

        // A reloaded list moves the current vehicle to the new record of the same vehicle.
        session->setAvailableObjList(vehicleList({"V1"}));
        QCOMPARE(session->curSelectedVechile().get(), session->availableObjList()->detail.privates->at(0).get());

        // A list without it, or without vehicles, leaves the current vehicle alone.
        const VehiclePtr current = session->curSelectedVechile();
        // current holds its own reference, so the old record stays alive and its address cannot be
        // reused by a new one.
        session->setAvailableObjList(vehicleList({"V3"}));
        QCOMPARE(session->curSelectedVechile().get(), current.get());
        session->setAvailableObjList(std::nullopt);
        QCOMPARE(session->curSelectedVechile().get(), current.get());
        QVERIFY(!session->availableObjList());
    }

    // Each row gives the state of the chat side and the calls expected when V1 and V2 are loaded.
    // With V1 listed the lists differ, so the whole new list is set and then published. Equal
    // lists, or a vCard not yet fetched, lead to no call.
    void vehicleListGoesIntoTheChatVCard_data()
    {
        QTest::addColumn<bool>("hasCard");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("other vehicles") << true << QStringList{"V1"} << QStringList{"set:V1,V2", "publish"};
        QTest::newRow("none listed yet") << true << QStringList{} << QStringList{"set:V1,V2", "publish"};
        QTest::newRow("already listed") << true << QStringList{"V1", "V2"} << QStringList{};
        QTest::newRow("own vCard not fetched") << false << QStringList{} << QStringList{};
    }

    void vehicleListGoesIntoTheChatVCard()
    {
        QFETCH(bool, hasCard);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, calls);
        FakeMyvCard chat;
        chat.hasCard = hasCard;
        chat.listed = listed;
        UserData session;
        session.setAvailableObjList(vehicleList({"V1", "V2"}));
        // Comparing the whole list also catches an extra call or a publish that comes before the
        // set.
        QCOMPARE(chat.calls, calls);
    }

    // The last vehicle gone (a reply with result 11, or no list at all): the chat profile that
    // lists vehicles is emptied and published; one that lists none is left alone.
    void noVehicleEmptiesTheChatVCard()
    {
        FakeMyvCard chat;
        chat.listed = QStringList{"V1", "V2"};
        UserData session;
        session.setAvailableObjList(ModelMapper::fromJson<AvailableObjList>(QJsonObject{{"result", 11}}));
        QCOMPARE(chat.calls, (QStringList{"set:", "publish"}));
        QVERIFY(chat.listed.isEmpty());

        chat.calls.clear();
        // The list was emptied by the step before, so there is nothing to change and nothing is
        // published again.
        session.setAvailableObjList(std::nullopt);
        QVERIFY(chat.calls.isEmpty());

        chat.listed = QStringList{"V3"};
        session.setAvailableObjList(std::nullopt);
        QCOMPARE(chat.calls, (QStringList{"set:", "publish"}));
    }

    // A position update writes the login history at once; the password goes only to the
    // credential store; the sign-in fields the history knows survive a write without them.
    void positionUpdateWritesTheLoginHistory()
    {
        const QString secret = QStringLiteral("Pw-zh0u-秘密");
        UserDataPtr session = loggedIn(QStringLiteral("Zhou"), secret);
        QVERIFY(writeHistory(*session));

        // Same user in lower case and without sign-in data: names and user type found in the
        // history afterwards can only come from the first write.
        UserDataPtr relogin = loggedIn(QStringLiteral("zhou"), secret, false);
        relogin->updatePhoneLocationCityLatitudeLongitude(QStringLiteral("上海市"), 31.2304, 121.4737);
        QCOMPARE(relogin->lastPhoneLocationCity(), QStringLiteral("上海市"));
        QCOMPARE(relogin->lastPhoneLatitude(), std::optional<double>(31.2304));
        // The password is stored asynchronously and under the lower-case name, hence the wait.
        QTRY_COMPARE(m_credentials.passwords.value("zhou"), secret);

        const std::optional<UserLoginHis> last = UserLoginHis::getLastLoginUser();
        QVERIFY(last);
        QCOMPARE(last->userName, QStringLiteral("zhou"));
        QCOMPARE(last->lastPhoneLocationCity, QStringLiteral("上海市"));
        QCOMPARE(last->lastPhoneLatitude, std::optional<double>(31.2304));
        QCOMPARE(last->lastPhoneLongitude, std::optional<double>(121.4737));
        QCOMPARE(last->autoLogin, std::optional<bool>(true));
        QCOMPARE(last->nickName, QStringLiteral("小周"));
        QCOMPARE(last->realName, QStringLiteral("周明"));
        QCOMPARE(last->userType, QStringLiteral("1"));

        bool answered = false;
        // A failed check inside the lambda leaves only the lambda. answered then stays false, and
        // the wait below fails as well.
        UserLoginHis::autoLoginCredentials([&](const std::optional<UserLoginHis::AutoLogin> &login) {
            QVERIFY(login);
            QCOMPARE(login->password, secret);
            answered = true;
        });
        QTRY_VERIFY(answered);

        // Let go of the store first, so the files are searched after it has been released.
        ObjectStore::resetShared();
        // Hidden files and subfolders are included, so files written beside the database are
        // searched too.
        QDirIterator it(AppSettings::instance().dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QVERIFY2(!readAll(file).contains(secret.toUtf8()), qPrintable(file));
        }
    }
};

VELMOR_TEST_MAIN(TestUserSession)
#include "tst_session.moc"
