/*
 * Reads the replies of the position and trip screens from JSON. Most structs only need a table of
 * keys, but a trip's track arrives as bare rows of values without keys. For that reply the rows
 * are stored first, then a hook turns each one into a `TrackPoint` and drops those that cannot be
 * read. Raw rows and points thus live side by side in the detail, and setPointdata() is the step
 * that keeps them in line.
 */
#include "TrackReplies.h"

#include "ModelRegistry.h"

const FieldTable<GetDrivingRecordSwitchDetail> &GetDrivingRecordSwitchDetail::fields()
{
    static const FieldTable<GetDrivingRecordSwitchDetail> table = FieldTable<GetDrivingRecordSwitchDetail>()
        .text("switchVal", &GetDrivingRecordSwitchDetail::switchVal);
    return table;
}

const FieldTable<Segment> &Segment::fields()
{
    static const FieldTable<Segment> table = FieldTable<Segment>()
        .real("endLat", &Segment::endLat)
        .real("endLng", &Segment::endLng)
        .text("endLocation", &Segment::endLocation)
        .text("endTime", &Segment::endTime)
        .text("mileAge", &Segment::mileAge)
        .text("recUid", &Segment::recUid)
        .real("startLat", &Segment::startLat)
        .real("startLng", &Segment::startLng)
        .text("startLocation", &Segment::startLocation)
        .text("startTime", &Segment::startTime)
        .text("vechileObjId", &Segment::vechileObjId);
    return table;
}

const FieldTable<TrackSegmentListWithTimeDetail> &TrackSegmentListWithTimeDetail::fields()
{
    using D = TrackSegmentListWithTimeDetail;
    // The totals come from the server as text and are not derived from segList, so they stay as
    // they are when the list is filtered.
    static const FieldTable<D> table = FieldTable<D>()
        .text("averageFuel", &D::averageFuel)
        .text("totalFuelAge", &D::totalFuelAge)
        .text("totalMileAge", &D::totalMileAge)
        .text("fuelCost", &D::fuelCost)
        .list<Segment>("segList", &D::segList);
    return table;
}

const FieldTable<TrackPoint> &TrackPoint::fields()
{
    // The names follow the column order that fromRow() reads. `time` is mapped as a plain JSON
    // value because it may be text or a number.
    static const FieldTable<TrackPoint> table = FieldTable<TrackPoint>()
        .real("longitude", &TrackPoint::longitude)
        .real("latitude", &TrackPoint::latitude)
        .real("speed", &TrackPoint::speed)
        .real("direction", &TrackPoint::direction)
        .integer("posMethod", &TrackPoint::posMethod)
        .integer("serviceStatus", &TrackPoint::serviceStatus)
        .integer("onlineStatus", &TrackPoint::onlineStatus)
        .field("time", &TrackPoint::time);
    return table;
}

std::optional<TrackPoint> TrackPoint::fromRow(const QJsonValue &row)
{
    // This is a minimum: a row of seven values is refused, while a ninth value is ignored, so
    // columns added at the end do no harm.
    constexpr qsizetype kColumns = 8;
    const QJsonArray columns = row.toArray();
    if (!row.isArray() || columns.size() < kColumns)
        return std::nullopt;
    using namespace ModelMapping;
    TrackPoint point;
    double speed = 0;
    double direction = 0;
    // The chain stops at the first column that does not convert. `point` may be half filled by
    // then, which does not matter because it is discarded. The positions are fixed here; the names
    // in `metadata` are not consulted.
    const bool numbers = toDouble(columns.at(0), point.longitude) && toDouble(columns.at(1), point.latitude)
        && toDouble(columns.at(2), speed) && toDouble(columns.at(3), direction)
        && toInt(columns.at(4), point.posMethod) && toInt(columns.at(5), point.serviceStatus)
        && toInt(columns.at(6), point.onlineStatus);
    if (!numbers)
        return std::nullopt;
    point.speed = float(speed);
    point.direction = float(direction);
    // The last column is taken over without a check, so even a null there does not reject the row.
    point.time = columns.at(7);
    return point;
}

void SegTrackPressDataDetail::setPointdata(const QJsonArray &rows)
{
    pointdata = rows;
    // Clearing first lets the method be called again with another track without mixing old and new
    // points.
    points.clear();
    points.reserve(rows.size());
    // Skipped rows shift the indexes: if the second of three rows is malformed, points[1] comes
    // from pointdata[2]. Never use an index of one list in the other.
    for (const QJsonValue &row : rows) {
        if (auto point = TrackPoint::fromRow(row))
            points.append(std::move(*point));
    }
}

const FieldTable<SegTrackPressDataDetail> &SegTrackPressDataDetail::fields()
{
    using D = SegTrackPressDataDetail;
    // `points` is marked as filled by the hook, since it is made from pointdata. The hook needs
    // pointdata to be filled already. It passes a copy, so that the argument is not a reference to
    // the very member setPointdata() assigns; QJsonArray shares its data, which makes the copy
    // cheap.
    static const FieldTable<D> table = FieldTable<D>()
        .text("totalMileAge", &D::totalMileAge)
        .text("totalFuelAge", &D::totalFuelAge)
        .text("duration", &D::duration)
        .text("averageSpeed", &D::averageSpeed)
        .text("averageFuel", &D::averageFuel)
        .text("fuelCost", &D::fuelCost)
        .texts("metadata", &D::metadata)
        .values("pointdata", &D::pointdata)
        .list<TrackPoint>("points", &D::points).filledByHook()
        .afterFill([](D &d, const QJsonObject &) { d.setPointdata(QJsonArray(d.pointdata)); });
    return table;
}

const FieldTable<ShareTrackDetail> &ShareTrackDetail::fields()
{
    static const FieldTable<ShareTrackDetail> table = FieldTable<ShareTrackDetail>()
        .text("shareMsg", &ShareTrackDetail::shareMsg)
        .text("startLoc", &ShareTrackDetail::startLoc)
        .text("endLoc", &ShareTrackDetail::endLoc)
        .text("url", &ShareTrackDetail::url);
    return table;
}

const FieldTable<VehicleBehavior> &VehicleBehavior::fields()
{
    static const FieldTable<VehicleBehavior> table = FieldTable<VehicleBehavior>()
        .text("behaviorType", &VehicleBehavior::behaviorType)
        .text("startTime", &VehicleBehavior::startTime)
        .text("startLongitude", &VehicleBehavior::startLongitude)
        .text("startLatitude", &VehicleBehavior::startLatitude);
    return table;
}

const FieldTable<VehicleBehaviorDetail> &VehicleBehaviorDetail::fields()
{
    using D = VehicleBehaviorDetail;
    // The four totals are read as numbers on their own and are not counted from dataList, so the
    // two need not agree.
    static const FieldTable<D> table = FieldTable<D>()
        .real("hAccelerateTimes", &D::hAccelerateTimes)
        .real("hDecelerateTimes", &D::hDecelerateTimes)
        .real("hSwerveTimes", &D::hSwerveTimes)
        .real("hBrakeTimes", &D::hBrakeTimes)
        .list<VehicleBehavior>("dataList", &D::dataList);
    return table;
}

const FieldTable<coordinate> &coordinate::fields()
{
    static const FieldTable<coordinate> table = FieldTable<coordinate>()
        .real("longitude", &coordinate::longitude)
        .real("latitude", &coordinate::latitude);
    return table;
}

const FieldTable<CoordinateChangeDetail> &CoordinateChangeDetail::fields()
{
    // The leading `::` is required: inside this class the plain name `coordinate` finds the list
    // member, which hides the struct of the same name.
    static const FieldTable<CoordinateChangeDetail> table = FieldTable<CoordinateChangeDetail>()
        .list<::coordinate>("coordinate", &CoordinateChangeDetail::coordinate);
    return table;
}

VELMOR_REGISTER_MODEL(GetDrivingRecordSwitchDetail)
VELMOR_REGISTER_MODEL(GetDrivingRecordSwitch)
VELMOR_REGISTER_MODEL(Segment)
VELMOR_REGISTER_MODEL(TrackSegmentListWithTimeDetail)
VELMOR_REGISTER_MODEL(TrackSegmentListWithTime)
VELMOR_REGISTER_MODEL(TrackPoint)
VELMOR_REGISTER_MODEL(SegTrackPressDataDetail)
VELMOR_REGISTER_MODEL(SegTrackPressData)
VELMOR_REGISTER_MODEL(ShareTrackDetail)
VELMOR_REGISTER_MODEL(ShareTrack)
VELMOR_REGISTER_MODEL(VehicleBehavior)
VELMOR_REGISTER_MODEL(VehicleBehaviorDetail)
VELMOR_REGISTER_MODEL(VehicleBehaviorData)
VELMOR_REGISTER_MODEL(coordinate)
VELMOR_REGISTER_MODEL(CoordinateChangeDetail)
VELMOR_REGISTER_MODEL(CoordinateChange)
