/*
 * Ties the JSON keys of the rescue-position and segment-track replies to their structs. The
 * position detail is one flat record, while the track detail is a list whose elements are
 * described by the table of `SegTrackPath`. Both records keep their values as text, so whoever
 * computes with a coordinate or a speed converts it first.
 */
#include "SosTrackReplies.h"

#include "ModelRegistry.h"

const FieldTable<VehiclePositionDetail> &VehiclePositionDetail::fields()
{
    using D = VehiclePositionDetail;
    // The keys mix the spellings `resuce` and `rescue`. Each string is the name looked up in the
    // JSON, so making the spelling uniform here would leave that member unfilled.
    static const FieldTable<D> table = FieldTable<D>()
                                           .text("applyTime", &D::applyTime)
                                           .text("userLongitude", &D::userLongitude)
                                           .text("userLatitude", &D::userLatitude)
                                           .text("resuceLongitude", &D::resuceLongitude)
                                           .text("resuceLatitude", &D::resuceLatitude)
                                           .text("distance", &D::distance)
                                           .text("speed", &D::speed)
                                           .text("reachTime", &D::reachTime)
                                           .text("note", &D::note)
                                           .text("resuceDirection", &D::resuceDirection)
                                           .text("rescueStartTime", &D::rescueStartTime)
                                           .text("rescueVehicleId", &D::rescueVehicleId);
    return table;
}

const FieldTable<SegTrackPath> &SegTrackPath::fields()
{
    using P = SegTrackPath;
    // These are texts even for posMethod and the two status values, which `TrackPoint` reads as
    // integers under the same names. The two point types are therefore not interchangeable.
    static const FieldTable<P> table = FieldTable<P>()
                                           .text("longitude", &P::longitude)
                                           .text("latitude", &P::latitude)
                                           .text("speed", &P::speed)
                                           .text("direction", &P::direction)
                                           .text("posMethod", &P::posMethod)
                                           .text("serviceStatus", &P::serviceStatus)
                                           .text("onlineStatus", &P::onlineStatus)
                                           .text("time", &P::time);
    return table;
}

const FieldTable<SOSSegTrackPathDetail> &SOSSegTrackPathDetail::fields()
{
    static const FieldTable<SOSSegTrackPathDetail> table =
        FieldTable<SOSSegTrackPathDetail>().list("pointList", &SOSSegTrackPathDetail::pointList);
    return table;
}

VELMOR_REGISTER_MODEL(VehiclePositionDetail)
VELMOR_REGISTER_MODEL(VehiclePosition)
VELMOR_REGISTER_MODEL(SegTrackPath)
VELMOR_REGISTER_MODEL(SOSSegTrackPathDetail)
VELMOR_REGISTER_MODEL(SOSSegTrackPath)
