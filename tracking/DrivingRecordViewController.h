#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "DatePickWidget.h"
#include "Label.h"
#include "PagedListScreen.h"
#include "TableViewCell.h"
#include "TrackReplies.h"
#include "Vehicle.h"

#include <QPointer>
#include <functional>
#include <optional>

// One trip: its times and shortened addresses on the left, distance and the stay after it on the
// right.
class DrivingRecordCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 104;

    explicit DrivingRecordCell(const QString &reuseIdentifier);

    // Fills the texts; nullptr leaves the cell without texts.
    void setSegment(const Segment *segment, const QString &stay);

    Label *startTimeLabel() const { return m_startTime; }
    Label *startAddressLabel() const { return m_startAddress; }
    Label *endTimeLabel() const { return m_endTime; }
    Label *endAddressLabel() const { return m_endAddress; }
    Label *mileLabel() const { return m_mile; }
    Label *stayLabel() const { return m_stay; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QPointer<Label> m_startTime;
    QPointer<Label> m_startAddress;
    QPointer<Label> m_endTime;
    QPointer<Label> m_endAddress;
    QPointer<Label> m_mile;
    QPointer<Label> m_stay;
    QPointer<QWidget> m_line;
    QPointer<QWidget> m_column;
};

// "行车记录": the trips one vehicle drove within a day and time range, chosen with the day bar.
// The header row opens the track of the whole range, a row the track of its trip; in share mode
// a row may instead be handed back through the block.
//
// Registered arguments: "vehicle" (VehiclePtr; else the current vehicle), "isFromInteraction"
// (bool) and "block" (ScreenBlock; gets the chosen trip as its JSON object).
class DrivingRecordViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 80;
    static constexpr int pickerHeight = 96;
    static constexpr int footerHeight = 44;

    using SegmentBlock = std::function<void(const Segment &)>;

    explicit DrivingRecordViewController(QObject *parent = nullptr);

    static QString noTrackText() { return QStringLiteral("指定的时间段内未查询到车辆轨迹"); }
    static QString allLoadedText() { return QStringLiteral("已加载全部数据"); }
    static QString shareQuestion() { return QStringLiteral("是否要分享这段轨迹给您的车友"); }

    // A duration in seconds as "%d小时%d分钟" / "%d分钟"; none beyond a day either way; "0分钟"
    // for a negative one.
    static std::optional<QString> stringWithTime(double seconds);
    // The addresses to show: "start" without a leading "中国", "end" from after the last
    // district, county, city or province marker the two share.
    static QVariantMap handleAddress(const Segment &segment);
    // One stay text per trip: the gap to the next trip (both times cut to the minute), then an
    // empty text for the last. An unreadable time or a gap beyond a day gives an empty text.
    static QStringList stayTimes(const QList<Segment> &segments);
    // "12.5" → "12.5Km"; a text already ending in "Km" stays.
    static QString mileText(const QString &mileAge);
    // "HH:mm" of a "yyyy-MM-dd HH:mm:ss" time (what it holds from index 11 when shorter).
    static QString clockText(const QString &time);

    VehiclePtr vehicle() const { return m_vehicle; }
    void setVehicle(VehiclePtr vehicle) { m_vehicle = std::move(vehicle); }
    bool isFromInteraction() const { return m_isFromInteraction; }
    void setIsFromInteraction(bool share) { m_isFromInteraction = share; }
    void setBlock(SegmentBlock block) { m_block = std::move(block); }

    QString beginTime() const { return m_beginTime; }
    QString endTime() const { return m_endTime; }
    const std::optional<TrackSegmentListWithTime> &data() const { return m_data; }
    QStringList stayTimeArray() const { return m_stayTimeArray; }
    bool hasRecord() const { return m_hasRecord; }
    bool isLoading() const { return m_paging.isLoading(); }
    DatePickWidget *datePicker() const { return m_datePicker; }
    KZFooterView *footerView() const { return m_footer; }
    Button *headerButton() const { return m_headerButton; }

    void viewDidLoad() override;
    void getData() override;
    void allDayRecord();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void buildHeader(QWidget *view);
    void takeRange();
    QList<Segment> segments() const;

    VehiclePtr m_vehicle;
    QString m_beginTime;
    QString m_endTime;
    std::optional<TrackSegmentListWithTime> m_data;
    QStringList m_stayTimeArray;
    bool m_isFromInteraction = false;
    bool m_hasRecord = false;
    SegmentBlock m_block;
    QPointer<DatePickWidget> m_datePicker;
    QPointer<Button> m_headerButton;
};
