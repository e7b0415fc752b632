/*
 * Describes how the home screen's replies fill their model classes. The composite first-page reply
 * nests the weather, restriction, examination and price parts, and each of these also has a reply
 * type of its own built on the same detail class, so one table serves both routes. The marquee,
 * carousel and service configuration are separate replies. All tables are local statics, built on
 * first use and shared by reference from then on.
 */
#include "HomeReplies.h"

#include "ModelRegistry.h"

const FieldTable<Weather> &Weather::fields()
{
    // Only the icon code is a number; the temperature stays text. A new Weather starts with `img`
    // at 0, so a 0 does not by itself prove that a code was read.
    static const FieldTable<Weather> table = FieldTable<Weather>()
        .text("temp", &Weather::temp)
        .text("weather", &Weather::weather)
        .text("wind", &Weather::wind)
        .text("washIndex", &Weather::washIndex)
        .integer("img", &Weather::img);
    return table;
}

const FieldTable<GetWeatherAndWashIndexDetail> &GetWeatherAndWashIndexDetail::fields()
{
    using D = GetWeatherAndWashIndexDetail;
    // The three days share the Weather table but are optional members, which lets the view tell a
    // day that was not sent from one whose texts are merely empty.
    static const FieldTable<D> table = FieldTable<D>()
        .text("city", &D::city)
        .object("today", &D::today)
        .object("tomorrow", &D::tomorrow)
        .object("afterTomorrow", &D::afterTomorrow);
    return table;
}

const FieldTable<GetVehicleRestDetail> &GetVehicleRestDetail::fields()
{
    static const FieldTable<GetVehicleRestDetail> table = FieldTable<GetVehicleRestDetail>()
        .text("restLicense", &GetVehicleRestDetail::restLicense)
        .text("restNote", &GetVehicleRestDetail::restNote);
    return table;
}

const FieldTable<GetLastVehicleExamV1Detail> &GetLastVehicleExamV1Detail::fields()
{
    using D = GetLastVehicleExamV1Detail;
    // The detail object takes in the reply base fields as well, so they exist twice in a
    // GetLastVehicleExamV1: once in the reply and once inside `detail`. Read the outer `result`
    // for the outcome of the command, as the inner one is -1 when the detail object has none.
    static const FieldTable<D> table = FieldTable<D>()
        .inherit(BaseReponse::fields())
        .integer("examResultType", &D::examResultType)
        .integer("examScore", &D::examScore)
        .text("note", &D::note)
        .integer("tCodeNum", &D::tCodeNum)
        .text("maintain", &D::maintain)
        .text("carbonEmission", &D::carbonEmission);
    return table;
}

const FieldTable<GetLastVehiclePriceAssessDetail> &GetLastVehiclePriceAssessDetail::fields()
{
    using D = GetLastVehiclePriceAssessDetail;
    static const FieldTable<D> table = FieldTable<D>()
        .text("lastPriceAssessResult", &D::lastPriceAssessResult)
        .text("note", &D::note)
        .text("star", &D::star)
        .text("lastPriceAssessTime", &D::lastPriceAssessTime)
        .text("lastPriceAssess", &D::lastPriceAssess);
    return table;
}

const FieldTable<FirstPageDataDetail> &FirstPageDataDetail::fields()
{
    using D = FirstPageDataDetail;
    // The members have the same detail classes as the single replies, so for example the `detail`
    // of a GetVehicleRest can be assigned straight to `getVehicleRest`. Changing the class on one
    // side only would break that assignment.
    static const FieldTable<D> table = FieldTable<D>()
        .object("getWeatherAndWashIndex", &D::getWeatherAndWashIndex)
        .object("getVehicleRest", &D::getVehicleRest)
        .object("getLastVehicleExamV1", &D::getLastVehicleExamV1)
        .object("getLastVehiclePriceAssess", &D::getLastVehiclePriceAssess);
    return table;
}

const FieldTable<MarqueeInfoDetail> &MarqueeInfoDetail::fields()
{
    using D = MarqueeInfoDetail;
    // The frequency is text like the rest, so a blank or non-numeric value reaches the caller
    // unchanged instead of turning into a number here.
    static const FieldTable<D> table = FieldTable<D>()
        .text("marqueeContent", &D::marqueeContent)
        .text("marqueeUrl", &D::marqueeUrl)
        .text("marqueeFrequency", &D::marqueeFrequency)
        .text("marqueeId", &D::marqueeId);
    return table;
}

const FieldTable<HomePages> &HomePages::fields()
{
    // Ids and times are bound as text because users compare them as strings: `infoId` can be
    // "sys_pk", and `infoTypeId` is matched against "2".
    static const FieldTable<HomePages> table = FieldTable<HomePages>()
        .text("infoId", &HomePages::infoId)
        .text("infoStatus", &HomePages::infoStatus)
        .text("infoTitle", &HomePages::infoTitle)
        .text("isBanner", &HomePages::isBanner)
        .text("carrierDeptName", &HomePages::carrierDeptName)
        .text("largeImgUrl", &HomePages::largeImgUrl)
        .text("publishTime", &HomePages::publishTime)
        .text("expireTime", &HomePages::expireTime)
        .text("brandId", &HomePages::brandId)
        .text("infoTypeId", &HomePages::infoTypeId);
    return table;
}

const FieldTable<HomePageDetail> &HomePageDetail::fields()
{
    static const FieldTable<HomePageDetail> table =
        FieldTable<HomePageDetail>().list<HomePages>("dataList", &HomePageDetail::dataList);
    return table;
}

const FieldTable<VehicleServiceUrlConfigDetail> &VehicleServiceUrlConfigDetail::fields()
{
    using D = VehicleServiceUrlConfigDetail;
    // Despite the ending of its name, this is one service entry in a list and not the `detail` of
    // a reply.
    static const FieldTable<D> table = FieldTable<D>()
        .text("name", &D::name)
        .text("pic", &D::pic)
        .text("url", &D::url);
    return table;
}

// This class is the `detail` of GetVehServiceUrlConfig. Its "dataList" holds
// VehicleServiceUrlConfigDetail entries, whereas the same key in HomePageDetail holds HomePages.
const FieldTable<VehicleServiceUrlConfig> &VehicleServiceUrlConfig::fields()
{
    using D = VehicleServiceUrlConfig;
    static const FieldTable<D> table = FieldTable<D>()
        .text("multiType", &D::multiType)
        .list<VehicleServiceUrlConfigDetail>("dataList", &D::dataList);
    return table;
}

VELMOR_REGISTER_MODEL(Weather)
VELMOR_REGISTER_MODEL(GetWeatherAndWashIndexDetail)
VELMOR_REGISTER_MODEL(GetWeatherAndWashIndex)
VELMOR_REGISTER_MODEL(GetVehicleRestDetail)
VELMOR_REGISTER_MODEL(GetVehicleRest)
VELMOR_REGISTER_MODEL(GetLastVehicleExamV1Detail)
VELMOR_REGISTER_MODEL(GetLastVehicleExamV1)
VELMOR_REGISTER_MODEL(GetLastVehiclePriceAssessDetail)
VELMOR_REGISTER_MODEL(GetLastVehiclePriceAssess)
VELMOR_REGISTER_MODEL(FirstPageDataDetail)
VELMOR_REGISTER_MODEL(FirstPageData)
VELMOR_REGISTER_MODEL(MarqueeInfoDetail)
VELMOR_REGISTER_MODEL(MarqueeInfo)
VELMOR_REGISTER_MODEL(HomePages)
VELMOR_REGISTER_MODEL(HomePageDetail)
VELMOR_REGISTER_MODEL(CmsHomePage4zt)
VELMOR_REGISTER_MODEL(VehicleServiceUrlConfigDetail)
VELMOR_REGISTER_MODEL(VehicleServiceUrlConfig)
VELMOR_REGISTER_MODEL(GetVehServiceUrlConfig)
