/*
 * Pins the text behind each notification constant and checks that the notification centre treats
 * constant and text as the same name. A data table pairs the constants with their literal texts;
 * one test runs per row, compares the two and posts through both. A second test checks the
 * catalogue as a whole: its size, the absence of duplicates and the number of names with the
 * common prefix. Adding or removing a constant means updating the table and the counts together.
 */
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "TestMain.h"

#include <QSet>

// Every name travels by its text: an observer registered with the text hears a post of the
// constant, and the other way round.
class TestNotificationNames : public QObject
{
    Q_OBJECT

private slots:
    void spelledExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The texts are written out because they can't be derived from the identifiers:
        // contract_time stands for a text with a dot, contract.time, and eight rows lack the
        // common com.velmor.action. prefix. Spelling counts letter by letter, odd forms included,
        // since an observer may register with the text alone.
        const std::pair<QLatin1String, const char *> rows[] = {
            {NotificationName::login_success, "com.velmor.action.login_success"},
            {NotificationName::refresh_my_vehicles, "com.velmor.action.refresh_my_vehicles"},
            {NotificationName::contract_time, "com.velmor.action.contract.time"},
            {NotificationName::refresh_msgnumber, "com.velmor.action.refresh_msgnumber"},
            {NotificationName::refresh_homepage_data, "com.velmor.action.refresh_homepage_data"},
            {NotificationName::interaction_run_light, "com.velmor.action.interaction.run_light"},
            {NotificationName::ConditionIndexSucess, "com.velmor.action.ConditionIndexSucess"},
            {NotificationName::show_messagestate, "com.velmor.action.show_messagestate"},
            {NotificationName::vehicle_choiced, "com.velmor.action.vehicle_choiced"},
            {NotificationName::my_vehicle_list_refreshed, "com.velmor.action.my_vehicle_list_refreshed"},
            {NotificationName::refresh_archive, "com.velmor.action.refresh_archive"},
            {NotificationName::refresh_home_price, "com.velmor.action.refresh_home_price"},
            {NotificationName::paysuccess, "com.velmor.action.paysuccess"},
            {NotificationName::refreshOrderId, "com.velmor.action.refreshOrderId"},
            {NotificationName::refreshPrice, "com.velmor.action.refreshPrice"},
            {NotificationName::notifation_publicVehicle_success_key, "notifation_publicVehicle_success_key"},
            {NotificationName::notifation_publicVehicle_fail_key, "notifation_publicVehicle_fail_key"},
            {NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED, "NOTIFATION_PUBLIC_STATE_CHANGED"},
            {NotificationName::vehicle_annotation_moved, "com.velmor.action.vehicle_annotation_moved"},
            {NotificationName::sos_rescue_sucess, "com.velmor.action.sos_rescue_sucess"},
            {NotificationName::sos_risk_sucess, "com.velmor.action.sos_risk_sucess"},
            {NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION, "MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION"},
            {NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION, "MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION"},
            {NotificationName::shake_risk_sucess, "com.velmor.action.shake_risk_sucess"},
            {NotificationName::show_register_username_passorwd, "com.velmor.action.show_register_username_passorwd"},
            {NotificationName::switch_city, "com.velmor.action.switch_city"},
            {NotificationName::show_poi, "com.velmor.action.show_poi"},
            {NotificationName::show_poilist, "com.velmor.action.show_poilist"},
            {NotificationName::trevlin4personal_newsRefresh, "com.velmor.trevlin4personal.newsRefresh"},
            {NotificationName::interaction_unreadnum_changed, "com.velmor.action.interaction.unreadnum_changed"},
            {NotificationName::interaction_LoginSuccessed, "com.velmor.action.interaction.LoginSuccessed"},
            {NotificationName::refresh_vehicle_info, "com.velmor.action.refresh_vehicle_info"},
            {NotificationName::refreshInteractionUserinfo, "com.velmor.action.refreshInteractionUserinfo"},
            {NotificationName::nearbySliderView, "com.velmor.action.nearbySliderView"},
            {NotificationName::show_public_vehicle, "com.velmor.action.show_public_vehicle"},
            {NotificationName::show_vehiclesearch, "com.velmor.action.show_vehiclesearch"},
            {NotificationName::VoiceRecordTouch, "VoiceRecordTouch"},
            {NotificationName::show_authorization_record, "com.velmor.action.show_authorization_record"},
            {NotificationName::show_authorization_vehicle, "com.velmor.action.show_authorization_vehicle"},
            {NotificationName::select_add_history, "com.velmor.action.select_add_history"},
            {NotificationName::select_4s_store, "com.velmor.action.select_4s_store"},
            {NotificationName::market_select_4s_store, "com.velmor.action.market_select_4s_store"},
            {NotificationName::CellSelected, "CellSelected"},
        };
        // The text doubles as the row name, so a failing row says which notification it is about.
        for (const auto &[name, text] : rows)
            QTest::newRow(text) << QString(name) << QString::fromLatin1(text);
    }

    void spelledExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(name, text);
        // QLatin1String just points at its characters. The temporary byte array lives until the
        // end of this expression, which is long enough for contains(); a QLatin1String kept in a
        // variable would be left dangling.
        QVERIFY(NotificationName::all().contains(QLatin1String(text.toLatin1())));

        auto &center = NotificationCenter::defaultCenter();
        QObject byText;
        QObject byConstant;
        QVariantList heardByText;
        QVariantList heardByConstant;
        center.addObserver(&byText, text, [&](const Notification &n) { heardByText.append(n.object); });
        center.addObserver(&byConstant, name, [&](const Notification &n) { heardByConstant.append(n.object); });
        // The two posts carry different objects, a string and a number, so the lists show which
        // post arrived and in what order. They are compared without running an event loop, so
        // post() has to deliver before it returns.
        center.post(name, QVariant(QStringLiteral("9")));
        center.post(text, QVariant(3));
        QCOMPARE(heardByText, (QVariantList{QStringLiteral("9"), 3}));
        // heardByText has just been checked against literal values, so equality here proves both
        // directions.
        QCOMPARE(heardByConstant, heardByText);
    }

    void catalogueIsComplete()
    {
        const QList<QLatin1String> all = NotificationName::all();
        // The table above has 43 rows with distinct texts, each checked to be in the catalogue.
        // With 43 unique entries here, table and catalogue hold the same names.
        QCOMPARE(all.size(), 43);
        QSet<QString> unique;
        int prefixed = 0;
        for (QLatin1String name : all) {
            unique.insert(name);
            prefixed += name.startsWith(QLatin1String("com.velmor.action.")) ? 1 : 0;
        }
        QCOMPARE(unique.size(), all.size());
        // 43 names less the eight without the prefix: two notifation_ keys,
        // NOTIFATION_PUBLIC_STATE_CHANGED, two MESSAGE_TYPE_NAVI_ names, VoiceRecordTouch,
        // CellSelected and com.velmor.trevlin4personal.newsRefresh, which shares just com.velmor.
        QCOMPARE(prefixed, 35);

        // The constants go straight into the notification centre.
        QObject receiver;
        int heard = 0;
        NotificationCenter::defaultCenter().addObserver(&receiver, NotificationName::paysuccess,
                                                        [&](const Notification &) { ++heard; });
        NotificationCenter::defaultCenter().post(NotificationName::paysuccess);
        // A post of a different name must not reach the observer: the count stays at 1, where a
        // centre that ignored names would give 2.
        NotificationCenter::defaultCenter().post(NotificationName::refreshOrderId);
        QCOMPARE(heard, 1);
    }
};

VELMOR_TEST_MAIN(TestNotificationNames)
#include "tst_notificationnames.moc"
