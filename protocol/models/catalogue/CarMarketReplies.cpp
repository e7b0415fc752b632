/*
 * Binds the JSON keys of the car market replies to struct members and turns a few stored values
 * into display text. Every model here has a static field table, built on the first `fields()` call
 * and shared afterwards, and a registration that lets ModelRegistry map JSON by class name. A
 * reply class adds a `detail` model to the reply base; that detail holds either lists of element
 * models or one record's own members. The picture values of a used car's detail get one more pass
 * after filling. The text helpers read members that are already filled and change nothing.
 */
#include "CarMarketReplies.h"

#include "CatalogueTables.h"
#include "FenwoldString.h"

const FieldTable<Brand> &Brand::fields()
{
    // A function-local static is built on first use, so code that needs this table can ask for it
    // without depending on the order in which globals are initialised.
    static const FieldTable<Brand> table = FieldTable<Brand>()
        .text("sortTag", &Brand::sortTag)
        .text("logoPath", &Brand::logoPath)
        .text("name", &Brand::name)
        .text("id", &Brand::id);
    return table;
}
// Expands to a static object whose name contains the class name, so registering the same class
// twice in this file does not compile. The detail-reply and list-detail macros below already
// register their class.
VELMOR_REGISTER_MODEL(Brand)

const FieldTable<VehicleBrandInfoDetail> &VehicleBrandInfoDetail::fields()
{
    // Both keys carry Brand elements, but they stay separate lists; a reader has to pick the one
    // that its request fills.
    static const FieldTable<VehicleBrandInfoDetail> table = FieldTable<VehicleBrandInfoDetail>()
        .list("dataList", &VehicleBrandInfoDetail::dataList)
        .list("brandList", &VehicleBrandInfoDetail::brandList);
    return table;
}
VELMOR_REGISTER_MODEL(VehicleBrandInfoDetail)
VELMOR_DETAIL_REPLY(VehicleBrandInfo)

const FieldTable<ProductInfo> &ProductInfo::fields()
{
    static const FieldTable<ProductInfo> table =
        FieldTable<ProductInfo>().text("name", &ProductInfo::name).text("id", &ProductInfo::id);
    return table;
}
VELMOR_REGISTER_MODEL(ProductInfo)

VELMOR_LIST_DETAIL(VehicleProductInfoDetail, productList)
VELMOR_DETAIL_REPLY(VehicleProductInfo)

QString carPriceText(const QString &price, const char *format)
{
    // Tested before formatting, since a blank price put into "%1万" would leave only the unit.
    if (Fenwold::String::isStringEmptyOrBlank(price))
        return QStringLiteral("暂无报价");
    // The format is decoded as UTF-8 because callers pass text such as "%1万"; a price of "12.8"
    // then gives "12.8万". The price goes in as text, so it is not rounded.
    return QString::fromUtf8(format).arg(price);
}

const FieldTable<Series> &Series::fields()
{
    // The two price bounds are the only numbers in this table. Their members are optionals that
    // start empty, so an unset bound can be told from a price of 0.
    static const FieldTable<Series> table = FieldTable<Series>()
        .text("allSpell", &Series::allSpell)
        .text("brand", &Series::brand)
        .text("brandId", &Series::brandId)
        .text("displacementList", &Series::displacementList)
        .text("eName", &Series::eName)
        .text("pk", &Series::pk)
        .text("imageUrl", &Series::imageUrl)
        .text("imageUrl2", &Series::imageUrl2)
        .text("indexLetter", &Series::indexLetter)
        .text("level", &Series::level)
        .number("maxPrice", &Series::maxPrice)
        .number("minPrice", &Series::minPrice)
        .text("name", &Series::name)
        .text("parentName", &Series::parentName)
        .text("priceRange", &Series::priceRange)
        .text("galleryImageCount", &Series::galleryImageCount);
    return table;
}
VELMOR_REGISTER_MODEL(Series)

VELMOR_LIST_DETAIL(VehicleSeriesInfoDetail, dataList)
VELMOR_DETAIL_REPLY(VehicleSeriesInfo)

const FieldTable<Car> &Car::fields()
{
    // The prices stay text because carPriceText tests them for blank and inserts them unchanged.
    // `detailDict` is kept as a plain JSON object without a model class.
    static const FieldTable<Car> table = FieldTable<Car>()
        .text("styleId", &Car::styleId)
        .text("styleYear", &Car::styleYear)
        .text("styleName", &Car::styleName)
        .text("recommondPrice", &Car::recommondPrice)
        .text("merchantPrice", &Car::merchantPrice)
        .text("priceRange", &Car::priceRange)
        .dict("detailDict", &Car::detailDict);
    return table;
}
VELMOR_REGISTER_MODEL(Car)

VELMOR_LIST_DETAIL(VehicleTypeInfoDetail, dataList)
VELMOR_DETAIL_REPLY(VehicleTypeInfo)

QString UsedCar::distanceRunText() const
{
    // Dividing by 10000.0 keeps the fraction that integer division would drop: 8000 gives "0.8
    // 万公里". %g drops trailing zeros, so 120000 gives "12 万公里", and it keeps six significant
    // digits.
    return QString::asprintf("%g 万公里", distanceRun / 10000.0);
}

const FieldTable<UsedCar> &UsedCar::fields()
{
    // `age` is text here but an integer in UsedCarDetail. The key `mobilePhone` has a capital P,
    // while the other car classes in this file use `mobilephone`; JSON keys are case sensitive, so
    // the spellings are not interchangeable.
    static const FieldTable<UsedCar> table = FieldTable<UsedCar>()
        .text("picUrl", &UsedCar::picUrl)
        .text("recUid", &UsedCar::recUid)
        .text("productName", &UsedCar::productName)
        .text("marketPrice", &UsedCar::marketPrice)
        .text("vehicleStyle", &UsedCar::vehicleStyle)
        .text("color", &UsedCar::color)
        .text("price", &UsedCar::price)
        .text("cityName", &UsedCar::cityName)
        .text("age", &UsedCar::age)
        .integer("distanceRun", &UsedCar::distanceRun)
        .text("publishTime", &UsedCar::publishTime)
        .text("status", &UsedCar::status)
        .text("mobilePhone", &UsedCar::mobilePhone)
        .text("corpName", &UsedCar::corpName)
        .text("source", &UsedCar::source);
    return table;
}
VELMOR_REGISTER_MODEL(UsedCar)

VELMOR_LIST_DETAIL(UsedVehicleDetail, vehicleList)
VELMOR_DETAIL_REPLY(UsedVehicleInfo)

const FieldTable<PicUrlArray> &PicUrlArray::fields()
{
    // Empty because the struct declares no members, yet still needed: makePicUrlElements passes
    // objects through ModelMapper as this class.
    static const FieldTable<PicUrlArray> table;
    return table;
}
VELMOR_REGISTER_MODEL(PicUrlArray)

namespace {

// Object elements of `picUrl` through their element class; every other element as it came.
void makePicUrlElements(UsedCarDetail &car, const QJsonObject &)
{
    // Replaces elements in place, so the size and order stay the same and the index remains valid
    // throughout the loop.
    for (qsizetype i = 0; i < car.picUrl.size(); ++i) {
        const QJsonValue element = car.picUrl.at(i);
        if (element.isObject())
            car.picUrl.replace(i, ModelMapper::toJson(ModelMapper::fromJson<PicUrlArray>(element.toObject())));
    }
}

} // namespace

QStringList UsedCarDetail::picUrls() const
{
    QStringList urls;
    for (const QJsonValue &element : picUrl) {
        // Elements that are not text are skipped, because toString() would turn them into empty
        // addresses. For ["a.jpg", {}, "b.jpg"] the result is "a.jpg", "b.jpg", so positions here
        // can differ from those in `picUrl`.
        if (element.isString())
            urls << element.toString();
    }
    return urls;
}

const FieldTable<UsedCarDetail> &UsedCarDetail::fields()
{
    using D = UsedCarDetail;
    // `picUrl` is bound as raw values because its elements may be of mixed types. The afterFill
    // hook then converts the object elements, which it can do only once the array has been filled.
    static const FieldTable<D> table = FieldTable<D>()
        .text("recUid", &D::recUid)
        .text("productName", &D::productName)
        .text("cityName", &D::cityName)
        .text("price", &D::price)
        .text("marketPrice", &D::marketPrice)
        .text("licenseDate", &D::licenseDate)
        .text("displacement", &D::displacement)
        .text("color", &D::color)
        .text("innerColor", &D::innerColor)
        .text("producingArea", &D::producingArea)
        .text("producingDate", &D::producingDate)
        .text("vehicleDesc", &D::vehicleDesc)
        .text("note", &D::note)
        .text("publishTime", &D::publishTime)
        .text("mobilephone", &D::mobilephone)
        .text("deptId", &D::deptId)
        .text("source", &D::source)
        .values("picUrl", &D::picUrl)
        .integer("driveType", &D::driveType)
        .integer("age", &D::age)
        .integer("distanceRun", &D::distanceRun)
        .integer("transmissionType", &D::transmissionType)
        .afterFill(makePicUrlElements);
    return table;
}
VELMOR_REGISTER_MODEL(UsedCarDetail)
VELMOR_DETAIL_REPLY(UsedVehicleDetailInfo)

QString LeaseCar::engineDisplacementText() const
{
    // Must come before the suffix rules, or an empty value would be shown as a lone "L".
    if (Fenwold::String::isStringEmptyOrBlank(engineDisplacement))
        return QStringLiteral("--");
    // "1.4T" is returned unchanged, while "1.8" goes on to become "1.8L".
    if (engineDisplacement.endsWith(u'T'))
        return engineDisplacement;
    return engineDisplacement + u'L';
}

const FieldTable<LeaseCar> &LeaseCar::fields()
{
    // `picUrl` is a single text here, whereas LeaseCarDetail binds the same key to a list of
    // texts.
    static const FieldTable<LeaseCar> table = FieldTable<LeaseCar>()
        .text("recUid", &LeaseCar::recUid)
        .text("ipno", &LeaseCar::ipno)
        .text("productName", &LeaseCar::productName)
        .text("cityName", &LeaseCar::cityName)
        .text("color", &LeaseCar::color)
        .text("engineDisplacement", &LeaseCar::engineDisplacement)
        .text("picUrl", &LeaseCar::picUrl)
        .text("dailyRentPrice", &LeaseCar::dailyRentPrice)
        .text("deposit", &LeaseCar::deposit)
        .text("status", &LeaseCar::status)
        .text("mobilephone", &LeaseCar::mobilephone)
        .text("corpName", &LeaseCar::corpName)
        .text("deptName", &LeaseCar::deptName);
    return table;
}
VELMOR_REGISTER_MODEL(LeaseCar)

VELMOR_LIST_DETAIL(LeaseVehicleDetail, vehicleList)
VELMOR_DETAIL_REPLY(LeaseVehicleInfo)

const FieldTable<LeaseCarDetail> &LeaseCarDetail::fields()
{
    using D = LeaseCarDetail;
    static const FieldTable<D> table = FieldTable<D>()
        .text("recUid", &D::recUid)
        .text("productName", &D::productName)
        .text("cityName", &D::cityName)
        .text("vehicleDesc", &D::vehicleDesc)
        .text("color", &D::color)
        .text("engineDisplacement", &D::engineDisplacement)
        .integer("driveMode", &D::driveMode)
        .integer("transmissionType", &D::transmissionType)
        .text("dailyRentPrice", &D::dailyRentPrice)
        .text("monthRentPrice", &D::monthRentPrice)
        .text("timeoutPrice", &D::timeoutPrice)
        .text("mileoutPrice", &D::mileoutPrice)
        .text("deposit", &D::deposit)
        .texts("picUrl", &D::picUrl)
        .text("note", &D::note)
        .text("corpName", &D::corpName)
        .text("mobilephone", &D::mobilephone)
        .text("deptName", &D::deptName);
    return table;
}
VELMOR_REGISTER_MODEL(LeaseCarDetail)
VELMOR_DETAIL_REPLY(LeaseVehicleDetailInfo)
