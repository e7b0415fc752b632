// Commands of the device's service contract, its renewal orders and their payment.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// Builds the requests for a vehicle's service contract and for the orders that renew it. The
// contract requests and the package list start from a vehicleId. A chosen packageId then goes into
// the request that starts an order, and the later payment requests take an orderId. No id is
// remembered between these steps, so the caller has to carry each one on to the next call. The app
// name is read from the current RequestContext where a request needs it, and the registrations at
// the end call each builder with fixed arguments.
QJsonObject NetProtocolDict::initVehicleServiceDefWithVehicle(const QJsonValue &vehicleId)
{
    return command(u"initVehicleServiceDef"_s, {{u"vehicleId"_s, vehicleId}});
}

// Nine values of one type are matched by position, so a swapped pair, such as the two telephone
// numbers, still compiles. The last one is passed on whole and is not built here: the fixed call
// gives an array with one object holding attributeName, attributeValue and serviceId. That inner
// serviceId is SV1, the same as the second argument, and nothing here compares the two.
QJsonObject NetProtocolDict::
    addVehicleServiceDefServiceIdVspIdAuthstoreIdServiceTelephoneExtraTelephoneServiceLimitContractStartDateServiceAttrList(
        const QJsonValue &vehicleId, const QJsonValue &serviceId, const QJsonValue &vspId,
        const QJsonValue &authstoreId, const QJsonValue &serviceTelephone, const QJsonValue &extraTelephone,
        const QJsonValue &serviceLimit, const QJsonValue &contractStartDate, const QJsonValue &serviceAttrList)
{
    return command(u"addVehicleServiceDef"_s, {{u"vehicleId"_s, vehicleId},
                                               {u"serviceId"_s, serviceId},
                                               {u"vspId"_s, vspId},
                                               {u"authstoreId"_s, authstoreId},
                                               {u"serviceTelephone"_s, serviceTelephone},
                                               {u"extraTelephone"_s, extraTelephone},
                                               {u"serviceLimit"_s, serviceLimit},
                                               {u"contractStartDate"_s, contractStartDate},
                                               {u"serviceAttrList"_s, serviceAttrList}});
}

// The method name speaks of the current period, but the command sent is getLastServicePeriod.
// Search for that text when following the request by its command name.
QJsonObject NetProtocolDict::getCurrentServicePeriodByVehicleId(const QJsonValue &vehicleId)
{
    return command(u"getLastServicePeriod"_s, {{u"vehicleId"_s, vehicleId}});
}

// The check is not made here: this builds the request for it, and the builder that starts an order
// does not call this method. A caller who wants the check first has to send this request itself.
QJsonObject NetProtocolDict::validatePayAddServiceContract(const QJsonValue &vehicleId)
{
    return command(u"validatePayAddServiceContract"_s, {{u"vehicleId"_s, vehicleId}});
}

// Both the vehicle and the app name go into the request, so the context has to be set before the
// call. The packageId for startOrderPaymentByvehicleIdPackageId() has to come from the caller.
QJsonObject NetProtocolDict::getOrderPaymentPackageListByvehicleId(const QJsonValue &vehicleId)
{
    return command(u"getOrderPaymentPackageList"_s,
                   {{u"vehicleId"_s, vehicleId}, {u"appName"_s, RequestContext::current().appName()}});
}

QJsonObject NetProtocolDict::startOrderPaymentByvehicleIdPackageId(const QJsonValue &vehicleId,
                                                                   const QJsonValue &packageId)
{
    // The goodsAmount is the text 1 for each order, so one request can't ask for a larger amount.
    // The app name is read from the context again, not taken over from the package list, so a
    // context changed between the two calls gives requests with different app names.
    return command(u"startOrderPayment"_s, {{u"appName"_s, RequestContext::current().appName()},
                                            {u"vehicleId"_s, vehicleId},
                                            {u"packageId"_s, packageId},
                                            {u"goodsAmount"_s, u"1"_s}});
}

// The payment system comes first and the order second, as in the fixed call with alipay and
// OD20240305001. Both are QJsonValue, so the reverse order would compile and put each value under
// the wrong key.
QJsonObject NetProtocolDict::appSubmitOrderPaymentByPaymentSystemOrderId(const QJsonValue &paymentSystem,
                                                                         const QJsonValue &orderId)
{
    return command(u"appSubmitOrderPayment"_s, {{u"paymentSystem"_s, paymentSystem}, {u"orderId"_s, orderId}});
}

// Here the order comes first, unlike in the submit request above. The payment value is sent as
// given, the text 1 in the fixed call.
QJsonObject NetProtocolDict::appUpdateOrderPaymentByOrderIdPayment(const QJsonValue &orderId,
                                                                   const QJsonValue &payment)
{
    return command(u"appUpdateOrderPayment"_s, {{u"orderId"_s, orderId}, {u"payment"_s, payment}});
}

QJsonObject NetProtocolDict::getOrderPaymentInfoByorderId(const QJsonValue &orderId)
{
    return command(u"getOrderPaymentInfo"_s, {{u"orderId"_s, orderId}});
}

// The page length comes before the page number: 10, 0 in the fixed call gives onePageNum 10 and
// pageNo 0. The method name mentions a payment status, but there is no parameter for it;
// paymentStatus is the text 1 and process the text 4 in each request. Listing orders with other
// values would need new parameters, and then the registration below has to follow.
QJsonObject NetProtocolDict::getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId(
    const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &paymentSystem, const QJsonValue &lpno,
    const QJsonValue &vehicleId)
{
    return command(u"getOrderPaymentList"_s, {{u"onePageNum"_s, onePageNum},
                                              {u"pageNo"_s, pageNo},
                                              {u"paymentSystem"_s, paymentSystem},
                                              {u"paymentStatus"_s, u"1"_s},
                                              {u"lpno"_s, lpno},
                                              {u"vehicleId"_s, vehicleId},
                                              {u"process"_s, u"4"_s}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The same vehicle V100 and order OD20240305001 run through these calls, so the envelopes read as
// one case. The calls don't depend on each other, as each passes its ids in full.
VELMOR_REGISTER_BUILDER(initVehicleServiceDefWithVehicle, D::initVehicleServiceDefWithVehicle(u"V100"_s))
VELMOR_REGISTER_BUILDER(
    addVehicleServiceDefServiceIdVspIdAuthstoreIdServiceTelephoneExtraTelephoneServiceLimitContractStartDateServiceAttrList,
    D::addVehicleServiceDefServiceIdVspIdAuthstoreIdServiceTelephoneExtraTelephoneServiceLimitContractStartDateServiceAttrList(
        u"V100"_s, u"SV1"_s, u"VSP2"_s, u"S4S01"_s, u"4008001234"_s, u""_s, u"12"_s, u"2024-03-01"_s,
        QJsonArray{QJsonObject{{u"attributeName"_s, u"IS_SEND_MSG"_s},
                               {u"attributeValue"_s, u"1"_s},
                               {u"serviceId"_s, u"SV1"_s}}}))
VELMOR_REGISTER_BUILDER(getCurrentServicePeriodByVehicleId, D::getCurrentServicePeriodByVehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(validatePayAddServiceContract, D::validatePayAddServiceContract(u"V100"_s))
VELMOR_REGISTER_BUILDER(getOrderPaymentPackageListByvehicleId, D::getOrderPaymentPackageListByvehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(startOrderPaymentByvehicleIdPackageId,
                        D::startOrderPaymentByvehicleIdPackageId(u"V100"_s, u"PK12"_s))
VELMOR_REGISTER_BUILDER(appSubmitOrderPaymentByPaymentSystemOrderId,
                        D::appSubmitOrderPaymentByPaymentSystemOrderId(u"alipay"_s, u"OD20240305001"_s))
VELMOR_REGISTER_BUILDER(appUpdateOrderPaymentByOrderIdPayment,
                        D::appUpdateOrderPaymentByOrderIdPayment(u"OD20240305001"_s, u"1"_s))
VELMOR_REGISTER_BUILDER(getOrderPaymentInfoByorderId, D::getOrderPaymentInfoByorderId(u"OD20240305001"_s))
VELMOR_REGISTER_BUILDER(getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId,
                        D::getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId(10, 0, u""_s,
                                                                                           u"沪A12345"_s, u"V100"_s))
