// Commands of the vehicle archive and the car-model picker.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// Sends vehicleProperty, the reading counterpart of modVehicleProperty below; the method's name
// does not show up in the request.
QJsonObject NetProtocolDict::getArchivesInfo(const QJsonValue &objId)
{
    return command(u"vehicleProperty"_s, {{u"objId"_s, objId}});
}

// The caller's object goes in whole as one nested member, and its keys are not checked. There is
// no separate id argument: in the fixed call objId V100 sits inside the object next to the changed
// fields, so a caller who leaves it out sends a change that names no vehicle.
QJsonObject NetProtocolDict::modVehiclePropertyByBasicDict(const QJsonValue &basicProperty)
{
    return command(u"modVehicleProperty"_s, {{u"basicProperty"_s, basicProperty}});
}

// Nested like the basic properties, under salesProperty. Value types are the caller's: the fixed
// call gives price as the string "158000", while mileage above is the number 35210.
QJsonObject NetProtocolDict::modSalesPropertyBySaleDict(const QJsonValue &salesProperty)
{
    return command(u"modSalesProperty"_s, {{u"salesProperty"_s, salesProperty}});
}

QJsonObject NetProtocolDict::modInsurPropertyByInsureDict(const QJsonValue &insurProperty)
{
    return command(u"modInsurProperty"_s, {{u"insurProperty"_s, insurProperty}});
}

QJsonObject NetProtocolDict::getiInsuranceCorpList()
{
    return command(u"insuranceCorpList"_s, {});
}

QJsonObject NetProtocolDict::vehicleBrandInfoV3()
{
    RequestParams params;
    // carrierVehicleFirst takes no argument, so what it contributes does not come from this
    // builder's caller. It is a method of RequestParams, hence the local object in place of a
    // brace list.
    params.carrierVehicleFirst();
    return command(u"vehicleBrandInfoV3"_s, params);
}

QJsonObject NetProtocolDict::vehicleProductInfoV3(const QJsonValue &brandId)
{
    // serviceScope is fixed to the string "0". The brandId is that of a chosen brand, and a
    // productId then leads on to vehicleStyleInfoV3: B12, then P7 in the fixed calls.
    return command(u"vehicleProductInfoV3"_s, {{u"brandId"_s, brandId}, {u"serviceScope"_s, u"0"_s}});
}

QJsonObject NetProtocolDict::vehicleStyleInfoV3(const QJsonValue &productId)
{
    return command(u"vehicleStyleInfoV3"_s, {{u"productId"_s, productId}});
}

QJsonObject NetProtocolDict::getCarType(const QJsonValue &brandId)
{
    RequestParams params;
    // The brand is set before the carrier step, which keeps it first among the members. The
    // command is cmsGetSeriesOfBrand, despite the method's name.
    params.set(u"brandId"_s, brandId).carrierVehicleFirst();
    return command(u"cmsGetSeriesOfBrand"_s, params);
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// Each name must match no other registration in the program. The nested objects are written out in
// full here, so they also serve as samples of the keys the three modifying builders expect.
VELMOR_REGISTER_BUILDER(getArchivesInfo, D::getArchivesInfo(u"V100"_s))
VELMOR_REGISTER_BUILDER(modVehiclePropertyByBasicDict,
                        D::modVehiclePropertyByBasicDict(QJsonObject{{u"objId"_s, u"V100"_s},
                                                                     {u"idName"_s, u"小白"_s},
                                                                     {u"brandId"_s, u"B12"_s},
                                                                     {u"productId"_s, u"P7"_s},
                                                                     {u"styleId"_s, u"ST33"_s},
                                                                     {u"mileage"_s, 35210}}))
VELMOR_REGISTER_BUILDER(modSalesPropertyBySaleDict,
                        D::modSalesPropertyBySaleDict(QJsonObject{{u"objId"_s, u"V100"_s},
                                                                  {u"buyDate"_s, u"2019-07-20"_s},
                                                                  {u"price"_s, u"158000"_s}}))
VELMOR_REGISTER_BUILDER(modInsurPropertyByInsureDict,
                        D::modInsurPropertyByInsureDict(QJsonObject{{u"objId"_s, u"V100"_s},
                                                                    {u"insurCorpId"_s, u"IC3"_s},
                                                                    {u"policyNo"_s, u"PDAA2024310000123"_s},
                                                                    {u"insurEndDate"_s, u"2025-07-19"_s}}))
VELMOR_REGISTER_BUILDER(getiInsuranceCorpList, D::getiInsuranceCorpList())
VELMOR_REGISTER_BUILDER(vehicleBrandInfoV3, D::vehicleBrandInfoV3())
VELMOR_REGISTER_BUILDER(vehicleProductInfoV3, D::vehicleProductInfoV3(u"B12"_s))
VELMOR_REGISTER_BUILDER(vehicleStyleInfoV3, D::vehicleStyleInfoV3(u"P7"_s))
VELMOR_REGISTER_BUILDER(getCarType, D::getCarType(u"B12"_s))
