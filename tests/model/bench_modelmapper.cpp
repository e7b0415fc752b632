// Maps a reply with a 10,000-element list and prints the time next to parsing the same bytes.
// Run with -iterations N or -minimumvalue to steady the figures; the results are printed as
// "RESULT : BenchModelMapper::<case>(): <msecs> per iteration".

#include "BaseReponse.h"
#include "ModelMapper.h"
#include "TestMain.h"

#include <QJsonDocument>

namespace {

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
        static const FieldTable<SegmentListReply> table = FieldTable<SegmentListReply>()
            .inherit(BaseReponse::fields())
            .object("detail", &SegmentListReply::detail);
        return table;
    }
};

constexpr int kElements = 10000;

QByteArray replyBytes()
{
    QJsonArray list;
    for (int i = 0; i < kElements; ++i) {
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
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

class BenchModelMapper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_bytes = replyBytes();
        m_parsed = QJsonDocument::fromJson(m_bytes).object();
        const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
        QCOMPARE(reply.detail.segList.size(), kElements);
        QCOMPARE(reply.detail.segList.last().endLat, 31.1);
        qInfo("reply: %lld bytes, %d list elements", qint64(m_bytes.size()), kElements);
    }

    void parseOnly()
    {
        QBENCHMARK {
            const QJsonObject parsed = QJsonDocument::fromJson(m_bytes).object();
            QVERIFY(!parsed.isEmpty());
        }
    }

    void mapOnly()
    {
        QBENCHMARK {
            const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
            QCOMPARE(reply.detail.segList.size(), kElements);
        }
    }

    void parseAndMap()
    {
        QBENCHMARK {
            const auto reply = ModelMapper::fromJson<SegmentListReply>(QJsonDocument::fromJson(m_bytes).object());
            QCOMPARE(reply.detail.segList.size(), kElements);
        }
    }

    void mapCollectingIssues()
    {
        QBENCHMARK {
            MapIssues issues;
            const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed, &issues);
            QCOMPARE(issues.size(), kElements); // the "extra" member of each element
        }
    }

    void writeBack()
    {
        const auto reply = ModelMapper::fromJson<SegmentListReply>(m_parsed);
        QBENCHMARK {
            const QJsonObject json = ModelMapper::toJson(reply);
            QVERIFY(!json.isEmpty());
        }
    }

private:
    QByteArray m_bytes;
    QJsonObject m_parsed;
};

VELMOR_TEST_MAIN(BenchModelMapper)
#include "bench_modelmapper.moc"
