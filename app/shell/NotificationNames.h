#pragma once

#include <QLatin1String>
#include <QList>

// Names of the program's broadcast notifications (NotificationCenter), spelled exactly as the
// posters and observers use them. Each constant is named after its text without the common prefix.
// The payload travels in the notification's object; the comment says what it is.
namespace NotificationName {

// Session, home screen and messages
inline constexpr QLatin1String login_success{"com.velmor.action.login_success"};                 // Signin
inline constexpr QLatin1String refresh_my_vehicles{"com.velmor.action.refresh_my_vehicles"};     // Signin or none
inline constexpr QLatin1String contract_time{"com.velmor.action.contract.time"};                 // none
inline constexpr QLatin1String refresh_msgnumber{"com.velmor.action.refresh_msgnumber"};         // none
inline constexpr QLatin1String refresh_homepage_data{"com.velmor.action.refresh_homepage_data"}; // none
inline constexpr QLatin1String interaction_run_light{"com.velmor.action.interaction.run_light"}; // none
inline constexpr QLatin1String ConditionIndexSucess{"com.velmor.action.ConditionIndexSucess"};   // none
inline constexpr QLatin1String show_messagestate{"com.velmor.action.show_messagestate"};         // bool: unread

// Vehicles, vehicle archive and payment
inline constexpr QLatin1String vehicle_choiced{"com.velmor.action.vehicle_choiced"}; // Vehicle, or none
inline constexpr QLatin1String my_vehicle_list_refreshed{"com.velmor.action.my_vehicle_list_refreshed"}; // AvailableObjList
inline constexpr QLatin1String refresh_archive{"com.velmor.action.refresh_archive"};       // vehicle object id, or none
inline constexpr QLatin1String refresh_home_price{"com.velmor.action.refresh_home_price"}; // none
inline constexpr QLatin1String paysuccess{"com.velmor.action.paysuccess"};                 // none
inline constexpr QLatin1String refreshOrderId{"com.velmor.action.refreshOrderId"};         // none
inline constexpr QLatin1String refreshPrice{"com.velmor.action.refreshPrice"};             // contract end date (text)
inline constexpr QLatin1String notifation_publicVehicle_success_key{"notifation_publicVehicle_success_key"}; // none
inline constexpr QLatin1String notifation_publicVehicle_fail_key{"notifation_publicVehicle_fail_key"};       // none
inline constexpr QLatin1String NOTIFATION_PUBLIC_STATE_CHANGED{"NOTIFATION_PUBLIC_STATE_CHANGED"};           // Vehicle
// The annotation; observers filter on their own annotation.
inline constexpr QLatin1String vehicle_annotation_moved{"com.velmor.action.vehicle_annotation_moved"};

// Server pushes
inline constexpr QLatin1String sos_rescue_sucess{"com.velmor.action.sos_rescue_sucess"}; // the push's msg
inline constexpr QLatin1String sos_risk_sucess{"com.velmor.action.sos_risk_sucess"};     // the push's msg
inline constexpr QLatin1String MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION{"MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION"}; // relationId
inline constexpr QLatin1String MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION{"MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION"}; // relationId
inline constexpr QLatin1String shake_risk_sucess{"com.velmor.action.shake_risk_sucess"}; // never posted

// Account
// {userName, passWord}: never log this payload.
inline constexpr QLatin1String show_register_username_passorwd{"com.velmor.action.show_register_username_passorwd"};
inline constexpr QLatin1String switch_city{"com.velmor.action.switch_city"}; // CityListData

// Car-life services
inline constexpr QLatin1String show_poi{"com.velmor.action.show_poi"};         // the chosen point of interest
inline constexpr QLatin1String show_poilist{"com.velmor.action.show_poilist"}; // the listed points of interest
inline constexpr QLatin1String trevlin4personal_newsRefresh{"com.velmor.trevlin4personal.newsRefresh"}; // none

// Chat
inline constexpr QLatin1String interaction_unreadnum_changed{"com.velmor.action.interaction.unreadnum_changed"}; // count
inline constexpr QLatin1String interaction_LoginSuccessed{"com.velmor.action.interaction.LoginSuccessed"};       // stream
inline constexpr QLatin1String refresh_vehicle_info{"com.velmor.action.refresh_vehicle_info"};                   // none
inline constexpr QLatin1String refreshInteractionUserinfo{"com.velmor.action.refreshInteractionUserinfo"};       // none
inline constexpr QLatin1String nearbySliderView{"com.velmor.action.nearbySliderView"}; // "1", "2", "3" or "9"
// {lpno, latitude, longitude, serviceTypeDesc}
inline constexpr QLatin1String show_public_vehicle{"com.velmor.action.show_public_vehicle"};
inline constexpr QLatin1String show_vehiclesearch{"com.velmor.action.show_vehiclesearch"}; // none
inline constexpr QLatin1String VoiceRecordTouch{"VoiceRecordTouch"}; // {state, point (window coordinates)}

// Granted vehicles, storefront, expense book
inline constexpr QLatin1String show_authorization_record{"com.velmor.action.show_authorization_record"};   // Vehicle
inline constexpr QLatin1String show_authorization_vehicle{"com.velmor.action.show_authorization_vehicle"}; // granted vehicle
inline constexpr QLatin1String select_add_history{"com.velmor.action.select_add_history"}; // the entry's date text
// {carrierDeptName, carrierDeptId}; posted together, in this order
inline constexpr QLatin1String select_4s_store{"com.velmor.action.select_4s_store"};
inline constexpr QLatin1String market_select_4s_store{"com.velmor.action.market_select_4s_store"};

// The waterfall view's own name (object: the cell; user-info: index).
inline constexpr QLatin1String CellSelected{"CellSelected"};

// Every name above, in order.
inline QList<QLatin1String> all()
{
    return {login_success, refresh_my_vehicles, contract_time, refresh_msgnumber, refresh_homepage_data,
            interaction_run_light, ConditionIndexSucess, show_messagestate, vehicle_choiced,
            my_vehicle_list_refreshed, refresh_archive, refresh_home_price, paysuccess, refreshOrderId,
            refreshPrice, notifation_publicVehicle_success_key, notifation_publicVehicle_fail_key,
            NOTIFATION_PUBLIC_STATE_CHANGED, vehicle_annotation_moved, sos_rescue_sucess, sos_risk_sucess,
            MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION, MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION, shake_risk_sucess,
            show_register_username_passorwd, switch_city, show_poi, show_poilist, trevlin4personal_newsRefresh,
            interaction_unreadnum_changed, interaction_LoginSuccessed, refresh_vehicle_info,
            refreshInteractionUserinfo, nearbySliderView, show_public_vehicle, show_vehiclesearch,
            VoiceRecordTouch, show_authorization_record, show_authorization_vehicle, select_add_history,
            select_4s_store, market_select_4s_store, CellSelected};
}

// The application's state, posted by the application delegate after its own handling of each
// change (no payload): a screen pauses its timers, polls, players and animations in the background
// and restarts them in the foreground (BaseViewController::observeApplicationState).
inline constexpr QLatin1String application_will_resign_active{"application_will_resign_active"};
inline constexpr QLatin1String application_did_enter_background{"application_did_enter_background"};
inline constexpr QLatin1String application_will_enter_foreground{"application_will_enter_foreground"};
inline constexpr QLatin1String application_did_become_active{"application_did_become_active"};

} // namespace NotificationName

// Keys of the dictionary payloads above.
namespace NotificationKey {
inline constexpr QLatin1String userName{"userName"};
inline constexpr QLatin1String passWord{"passWord"};
inline constexpr QLatin1String lpno{"lpno"};
inline constexpr QLatin1String latitude{"latitude"};
inline constexpr QLatin1String longitude{"longitude"};
inline constexpr QLatin1String serviceTypeDesc{"serviceTypeDesc"};
inline constexpr QLatin1String carrierDeptName{"carrierDeptName"};
inline constexpr QLatin1String carrierDeptId{"carrierDeptId"};
inline constexpr QLatin1String state{"state"};
inline constexpr QLatin1String point{"point"};
inline constexpr QLatin1String index{"index"};
} // namespace NotificationKey
