/*
 * Maps a vehicle record to and from JSON by a table of its members, and turns its names and codes
 * into text for display. The table is built once and then shared by every caller. The display name
 * goes through a free function, so that other vehicle records can apply the same rule to their own
 * alias and plate. The code-to-text helpers are static, need no record, and answer "--" for a code
 * they do not know.
 */
#include "Vehicle.h"

#include "FenwoldString.h"
#include "ModelRegistry.h"

const FieldTable<Vehicle> &Vehicle::fields()
{
    // Initialised on the first call, which C++ makes thread-safe, and returned by reference
    // afterwards. The kind of each entry follows the member's type: text for QString, integer for
    // int, real for float. A member added to the struct needs an entry here too, or mapping by
    // this table passes it over.
    static const FieldTable<Vehicle> table = FieldTable<Vehicle>()
        .text("objId", &Vehicle::objId)
        .integer("objType", &Vehicle::objType)
        .text("idName", &Vehicle::idName)
        .text("color", &Vehicle::color)
        .text("corpName", &Vehicle::corpName)
        .text("curUser", &Vehicle::curUser)
        .text("curUserPhone", &Vehicle::curUserPhone)
        .real("direction", &Vehicle::direction)
        .text("hasExtStatus", &Vehicle::hasExtStatus)
        .integer("invisibleStatus", &Vehicle::invisibleStatus)
        .integer("isBind", &Vehicle::isBind)
        .integer("isOwner", &Vehicle::isOwner)
        .integer("ispublic", &Vehicle::ispublic)
        .real("latitude", &Vehicle::latitude)
        .real("longitude", &Vehicle::longitude)
        .text("lpno", &Vehicle::lpno)
        .text("offlineTime", &Vehicle::offlineTime)
        .integer("onlineStatus", &Vehicle::onlineStatus)
        .text("picture", &Vehicle::picture)
        .integer("posMethod", &Vehicle::posMethod)
        .text("posTime", &Vehicle::posTime)
        .text("productName", &Vehicle::productName)
        .text("serviceTypeDesc", &Vehicle::serviceTypeDesc)
        .real("speed", &Vehicle::speed)
        .text("rescuePhone", &Vehicle::rescuePhone)
        .text("designateDriverPhone", &Vehicle::designateDriverPhone)
        .text("insurancePhone", &Vehicle::insurancePhone)
        .text("consultPhone", &Vehicle::consultPhone)
        .text("authName", &Vehicle::authName)
        .text("authId", &Vehicle::authId)
        .text("productId", &Vehicle::productId)
        .text("vin", &Vehicle::vin)
        .text("engineNumber", &Vehicle::engineNumber)
        .text("policyNo", &Vehicle::policyNo)
        .text("vspId", &Vehicle::vspId)
        .text("vspName", &Vehicle::vspName)
        .text("brandId", &Vehicle::brandId)
        .text("brandName", &Vehicle::brandName)
        .integer("existsContract", &Vehicle::existsContract)
        .integer("contractOverdue", &Vehicle::contractOverdue)
        .text("contractEndDate", &Vehicle::contractEndDate)
        .text("contractStartDate", &Vehicle::contractStartDate)
        .text("serviceTypeName", &Vehicle::serviceTypeName)
        .text("styleId", &Vehicle::styleId)
        .text("styleName", &Vehicle::styleName)
        .text("displacement", &Vehicle::displacement)
        .text("transmissionType", &Vehicle::transmissionType)
        .text("dashboardMileage", &Vehicle::dashboardMileage)
        .text("registTime", &Vehicle::registTime)
        .text("displayDistance", &Vehicle::displayDistance)
        .text("haveAuth", &Vehicle::haveAuth);
    return table;
}
VELMOR_REGISTER_MODEL(Vehicle)

QString vehicleDisplayName(const QString &idName, const QString &lpno)
{
    // With a blank alias and the plate "A123" the result is "A123". When both are blank the plate
    // is still returned, so callers can get a blank name.
    return Fenwold::String::isStringEmptyOrBlank(idName) ? lpno : idName;
}

QString Vehicle::displayName() const
{
    return vehicleDisplayName(idName, lpno);
}

QStringList Vehicle::transmissionArray()
{
    // The position in this list is the code, so reordering or inserting a text changes the meaning
    // of codes already in use; a new one belongs at the end. transmissionTypeDes() takes its upper
    // bound from the list's size.
    return {QStringLiteral("自动(AT)"), QStringLiteral("手动(MT)"), QStringLiteral("无级变速(CVT)"),
            QStringLiteral("双离合变速(DSG)"), QStringLiteral("序列变速箱(AMT)")};
}

QString Vehicle::transmissionTypeDes(int type)
{
    const QStringList texts = transmissionArray();
    // The range is tested first because at() requires a valid index: 4 gives the AMT text, while 5
    // and -1 give "--". The record holds its code as text, and a plain toInt() turns unreadable
    // text into 0, which here means automatic.
    return type >= 0 && type < texts.size() ? texts.at(type) : QStringLiteral("--");
}

QString Vehicle::driveModeDes(int code)
{
    // These codes start at 1, unlike the transmission codes, so 0 gives "--".
    switch (code) {
    case 1: return QStringLiteral("前轮驱动");
    case 2: return QStringLiteral("后轮驱动");
    case 3: return QStringLiteral("四轮驱动");
    default: return QStringLiteral("--");
    }
}
