#pragma once

// Replies of the home screen: the composite first-page data with its parts (weather, traffic
// restriction, condition examination, price assessment), the marquee, the picture carousel and
// the configuration of the vehicle services.

#include "DetailReply.h"

#include <optional>

struct Weather : KZModel
{
    QString temp;
    QString weather;
    QString wind;
    QString washIndex;
    int img = 0; // weather code: picks the icon

    static const FieldTable<Weather> &fields();
};

struct GetWeatherAndWashIndexDetail : KZModel
{
    QString city;
    // None when the reply lacks the day: the weather view then shows its no-weather picture.
    std::optional<Weather> today;
    std::optional<Weather> tomorrow;
    std::optional<Weather> afterTomorrow;

    static const FieldTable<GetWeatherAndWashIndexDetail> &fields();
};

struct GetWeatherAndWashIndex : DetailReply<GetWeatherAndWashIndex, GetWeatherAndWashIndexDetail> {};

struct GetVehicleRestDetail : KZModel
{
    QString restLicense;
    QString restNote;

    static const FieldTable<GetVehicleRestDetail> &fields();
};

struct GetVehicleRest : DetailReply<GetVehicleRest, GetVehicleRestDetail> {};

// Carries the reply base fields itself: `result` is -1 unless the detail object has its own.
struct GetLastVehicleExamV1Detail : BaseReponse
{
    int examResultType = 0; // 1: examScore is valid
    int examScore = 0;
    QString note;
    int tCodeNum = 0;
    QString maintain;
    QString carbonEmission;

    static const FieldTable<GetLastVehicleExamV1Detail> &fields();
};

struct GetLastVehicleExamV1 : DetailReply<GetLastVehicleExamV1, GetLastVehicleExamV1Detail> {};

struct GetLastVehiclePriceAssessDetail : KZModel
{
    QString lastPriceAssessResult;
    QString note;
    QString star;
    QString lastPriceAssessTime;
    QString lastPriceAssess;

    static const FieldTable<GetLastVehiclePriceAssessDetail> &fields();
};

struct GetLastVehiclePriceAssess : DetailReply<GetLastVehiclePriceAssess, GetLastVehiclePriceAssessDetail> {};

// The parts are named after the commands that deliver each on its own. A part missing from the
// reply stays empty, so the home screen can ask for it separately and put that reply's detail in.
struct FirstPageDataDetail : KZModel
{
    std::optional<GetWeatherAndWashIndexDetail> getWeatherAndWashIndex;
    std::optional<GetVehicleRestDetail> getVehicleRest;
    std::optional<GetLastVehicleExamV1Detail> getLastVehicleExamV1;
    std::optional<GetLastVehiclePriceAssessDetail> getLastVehiclePriceAssess;

    static const FieldTable<FirstPageDataDetail> &fields();
};

struct FirstPageData : DetailReply<FirstPageData, FirstPageDataDetail> {};

// `marqueeFrequency` is kept exactly as read: it may be blank, "0" or not a number at all, so
// whoever divides by it must check the value first.
struct MarqueeInfoDetail : KZModel
{
    QString marqueeContent;
    QString marqueeUrl;
    QString marqueeFrequency;
    QString marqueeId;

    static const FieldTable<MarqueeInfoDetail> &fields();
};

struct MarqueeInfo : DetailReply<MarqueeInfo, MarqueeInfoDetail> {};

// One carousel entry.
struct HomePages : KZModel
{
    QString infoId; // "sys_pk": the vehicle-comparison entry
    QString infoStatus;
    QString infoTitle;
    QString isBanner;
    QString carrierDeptName;
    QString largeImgUrl;
    QString publishTime;
    QString expireTime;
    QString brandId;
    QString infoTypeId; // "2": an activity, else news

    static const FieldTable<HomePages> &fields();
};

struct HomePageDetail : KZModel
{
    QList<HomePages> dataList;

    static const FieldTable<HomePageDetail> &fields();
};

// Reply to the carousel command `cmsCarouselFigureV1`.
struct CmsHomePage4zt : DetailReply<CmsHomePage4zt, HomePageDetail> {};

struct VehicleServiceUrlConfigDetail : KZModel
{
    QString name;
    QString pic;
    QString url;

    static const FieldTable<VehicleServiceUrlConfigDetail> &fields();
};

struct VehicleServiceUrlConfig : KZModel
{
    QString multiType; // "1": a single service whose page opens directly
    QList<VehicleServiceUrlConfigDetail> dataList;

    static const FieldTable<VehicleServiceUrlConfig> &fields();
};

struct GetVehServiceUrlConfig : DetailReply<GetVehServiceUrlConfig, VehicleServiceUrlConfig> {};
