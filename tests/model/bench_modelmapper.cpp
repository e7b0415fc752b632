// Maps a reply with a 10,000-element list and prints the time next to parsing the same bytes:
// after one warm-up run each, the median of VELMOR_BENCH_RUNS runs (5 unless given) of parsing,
// mapping and both, measured alternately, and the ratio of parse + map to parse alone. Prints its
// figures and never fails on slowness.

#include "BaseReponse.h"
#include "HeapTuning.h"
#include "ModelMapper.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace {

// The members cover the scalar kinds and text lists of the field table. One real() serves both
// double and float, and one integer() both int and qint64, so the mapper must convert to the width
// of the member.
struct TrackSegment : KZModel
{
    QString recUid;
    QString startTime;
    QString endTime;
    QString startLocation;
    QString endLocation;
    QString mileAge;
    double startLat = 0;
    double startLng = 0;
    double endLat = 0;
    double endLng = 0;
    float speed = 0;
    int onlineStatus = 0;
    qint64 stamp = 0;
    bool isBind = false;
    QStringList tags;

    static const FieldTable<TrackSegment> &fields()
    {
        // Built once on the first call and then shared by reference, so the warm-up run pays for
        // it and the timed runs do not.
        static const FieldTable<TrackSegment> table = FieldTable<TrackSegment>()
            .text("recUid", &TrackSegment::recUid)
            .text("startTime", &TrackSegment::startTime)
            .text("endTime", &TrackSegment::endTime)
            .text("startLocation", &TrackSegment::startLocation)
            .text("endLocation", &TrackSegment::endLocation)
            .text("mileAge", &TrackSegment::mileAge)
            .real("startLat", &TrackSegment::startLat)
            .real("startLng", &TrackSegment::startLng)
            .real("endLat", &TrackSegment::endLat)
            .real("endLng", &TrackSegment::endLng)
            .real("speed", &TrackSegment::speed)
            .integer("onlineStatus", &TrackSegment::onlineStatus)
            .integer("stamp", &TrackSegment::stamp)
            .flag("isBind", &TrackSegment::isBind)
            .texts("tags", &TrackSegment::tags);
        return table;
    }
};

struct SegmentListDetail : KZModel
{
    QString totalMileAge;
    QList<TrackSegment> segList;

    static const FieldTable<SegmentListDetail> &fields()
    {
        // The list entry names the element type, so each object in "segList" is mapped through
        // TrackSegment's own table.
        static const FieldTable<SegmentListDetail> table = FieldTable<SegmentListDetail>()
            .text("totalMileAge", &SegmentListDetail::totalMileAge)
            .list<TrackSegment>("segList", &SegmentListDetail::segList);
        return table;
    }
};

struct SegmentListReply : BaseReponse
{
    SegmentListDetail detail;

    static const FieldTable<SegmentListReply> &fields()
    {
        // inherit() takes over the base reply's entries, so the common members are mapped along
        // with "detail" in a single pass.
        static const FieldTable<SegmentListReply> table = FieldTable<SegmentListReply>()
            .inherit(BaseReponse::fields())
            .object("detail", &SegmentListReply::detail);
        return table;
    }
};

constexpr int kElements = 10000;
// Appears only in the printed line as a yardstick; no check compares against it.
constexpr double kTargetRatio = 1.6; // parse + map against parse alone

int benchRuns()
{
    // An unset, unreadable or zero variable reads as 0, and ?: then picks 5. A negative value such
    // as -3 is raised to 1, so at least one sample is always taken.
    return std::max(1, qEnvironmentVariableIntValue("VELMOR_BENCH_RUNS") ?: 5);
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty, since
// n / 2 - 1 would wrap around; benchRuns() guarantees that. {3, 1, 2} gives 2 and {4, 1, 3, 2}
// gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds one call of `run` takes, its result freed included (as a reply's is after use).
template <class F> double timeOnce(F run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    // Nanoseconds become fractional milliseconds, so 1,500,000 ns is returned as 1.5.
    return timer.nsecsElapsed() / 1e6;
}

// The median of `runs` timed calls after one warm-up call.
template <class F> double medianMs(int runs, F run)
{
    // Runs untimed, so one-off costs such as building the static field tables stay out of the
    // samples.
    run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timeOnce(run));
    return median(times);
}

QByteArray replyBytes()
{
    QJsonArray list;
    for (int i = 0; i < kElements; ++i) {
        // Several members deliberately arrive in another type than the model's: "endLat" and
        // "onlineStatus" as text, "isBind" as 1 and the second tag as a number. This way the
        // timing includes conversions and not just plain copies.
        list.append(QJsonObject{
            {"id", i},
            {"recUid", QStringLiteral("seg-%1").arg(i)},
            {"startTime", "2024-05-01 08:00:00"},
            {"endTime", "2024-05-01 08:40:00"},
            {"startLocation", QStringLiteral("上海市浦东新区世纪大道%1号").arg(i)},
            {"endLocation", QStringLiteral("上海市徐汇区漕溪北路%1号").arg(i)},
            {"mileAge", QStringLiteral("%1Km").arg(i % 97)},
            {"startLat", 31.2 + i * 1e-5},
            {"startLng", 121.5 + i * 1e-5},
            {"endLat", "31.1"}, // text to number
            {"endLng", 121.4},
            {"speed", i % 120},
            {"onlineStatus", "2"},
            {"stamp", 1714521600000LL + i},
            {"isBind", 1},
            {"tags", QJsonArray{"a", i}},
            {"extra", "not in the table"},
        });
    }
    const QJsonObject reply{{"cmd", "trackSegmentListWithTime"}, {"result", 0}, {"resultNote", ""},
                            {"detail", QJsonObject{{"totalMileAge", "1234"}, {"segList", list}}}};
    // The compact form keeps indentation out of the bytes, which would otherwise inflate the parse
    // time and flatter the ratio.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

class BenchModelMapper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        keepFreedHeapForReuse(); // as the app does at start
        m_bytes = replyBytes();
        // Kept as a parsed object so that mapping can be timed without any parsing in it.
        m_parsed = QJsonDocument::fromJson(m_bytes).object();
        const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
        QCOMPARE(reply.detail.segList.size(), kElements);
        // Checks the last element, whose latitude was sent as text: the whole list has been mapped
        // and the conversion worked, so the timings below measure a correct result.
        QCOMPARE(reply.detail.segList.last().endLat, 31.1);
        qInfo("reply: %lld bytes, %d list elements", qint64(m_bytes.size()), kElements);
    }

    // Parse, map and both, run alternately so that a change in the machine's load touches all three.
    void parseAndMap()
    {
        // QVERIFY returns from the lambda only, so a failure is recorded but the loop below still
        // runs on.
        const auto parse = [this] {
            const QJsonObject parsed = QJsonDocument::fromJson(m_bytes).object();
            QVERIFY(!parsed.isEmpty());
        };
        const auto map = [this] {
            const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
            QCOMPARE(reply.detail.segList.size(), kElements);
        };
        const auto both = [this] {
            // Parses the bytes afresh and ignores m_parsed, so the sample includes creating and
            // freeing the temporary JSON object.
            const auto reply = ModelMapper::fromJson<SegmentListReply>(QJsonDocument::fromJson(m_bytes).object());
            QCOMPARE(reply.detail.segList.size(), kElements);
        };
        parse();
        map();
        both();
        const int runs = benchRuns();
        std::vector<double> parseMs, mapMs, bothMs;
        for (int i = 0; i < runs; ++i) {
            parseMs.push_back(timeOnce(parse));
            mapMs.push_back(timeOnce(map));
            bothMs.push_back(timeOnce(both));
        }
        // Each median is taken on its own, so the combined figure need not equal the sum of the
        // other two. With p = 100 and b = 150 the line reports 1.50x.
        const double p = median(parseMs), m = median(mapMs), b = median(bothMs);
        qInfo("reply mapping (median of %d): parse %.1f ms, map %.1f ms, parse + map %.1f ms; "
              "parse + map / parse = %.2fx (target <= %.1fx)",
              runs, p, m, b, b / p, kTargetRatio);
    }

    void mapCollectingIssues()
    {
        const double ms = medianMs(benchRuns(), [this] {
            // Created inside the lambda so that each run starts with an empty list; a shared one
            // would grow by kElements per run and break the count.
            MapIssues issues;
            const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed, &issues);
            QCOMPARE(issues.size(), kElements); // the "extra" member of each element
        });
        qInfo("map collecting issues: %.1f ms", ms);
    }

    void writeBack()
    {
        // Mapped once outside the timed part, so the figure covers only the way back to JSON.
        const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
        const double ms = medianMs(benchRuns(), [&reply] {
            const QJsonObject json = ModelMapper::toJson(reply);
            QVERIFY(!json.isEmpty());
        });
        qInfo("write back: %.1f ms", ms);
    }

private:
    // Both are filled in initTestCase, which Qt Test calls before the other slots, and are only
    // read from then on, so every benchmark works on the same data.
    QByteArray m_bytes;
    QJsonObject m_parsed;
};

VELMOR_TEST_MAIN(BenchModelMapper)
#include "bench_modelmapper.moc"
