/*
 * Ties the JSON keys of the live-position reply to the members of its structs. The list detail
 * holds vehicle records, and each record's table starts from the table of `Vehicle`, so one JSON
 * object fills both the base members and the position members. The tables are built on first use
 * and shared from then on.
 */
#include "RealTrackReplies.h"

#include "ModelRegistry.h"

const FieldTable<RealTrackObj> &RealTrackObj::fields()
{
    // Calling Vehicle::fields() builds the base table first if nothing has done so yet, so the
    // initialisation order of the source files does not matter. The previous coordinates stay
    // text, while both speeds and directions are read as numbers.
    static const FieldTable<RealTrackObj> table = FieldTable<RealTrackObj>()
                                                      .inherit(Vehicle::fields())
                                                      .real("posSpeed", &RealTrackObj::posSpeed)
                                                      .real("posDirection", &RealTrackObj::posDirection)
                                                      .integer("deviceStatus", &RealTrackObj::deviceStatus)
                                                      .text("qtr", &RealTrackObj::qtr)
                                                      .text("updateStatusTime", &RealTrackObj::updateStatusTime)
                                                      .text("lastPosTime", &RealTrackObj::lastPosTime)
                                                      .text("lastLongitude", &RealTrackObj::lastLongitude)
                                                      .text("lastLatitude", &RealTrackObj::lastLatitude)
                                                      .real("lastPosSpeed", &RealTrackObj::lastPosSpeed)
                                                      .real("lastPosDirection", &RealTrackObj::lastPosDirection);
    return table;
}

const FieldTable<ServiceObjsRealTrackDetail> &ServiceObjsRealTrackDetail::fields()
{
    static const FieldTable<ServiceObjsRealTrackDetail> table =
        FieldTable<ServiceObjsRealTrackDetail>().list("objList", &ServiceObjsRealTrackDetail::objList);
    return table;
}

VELMOR_REGISTER_MODEL(RealTrackObj)
VELMOR_REGISTER_MODEL(ServiceObjsRealTrackDetail)
VELMOR_REGISTER_MODEL(ServiceObjsRealTrack)
