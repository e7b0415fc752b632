#pragma once

#include "BaseViewController.h"
#include "DatePickWidget.h"
#include "StatisticsReplies.h"
#include "TrackReplies.h"

#include <QPointer>
#include <optional>

class CircularProgressView;
class Label;
class ScrollView;

// A page of the driving-data pager for one range: mileage in a ring, five figures and the four
// driving-event counts, loaded with "vehicleFuelAna4day" (2457) and "vehicleBehaviorDetail" (2458).
// The day and the week page differ in their bar, their range and two captions.
class VehicleRangeDataViewController : public BaseViewController
{
    Q_OBJECT
public:
    enum Tag { NormalTag = 2457, BehaviorTag = 2458 };
    static constexpr int headerHeight = 174;
    static constexpr int barHeight = 44;

    // The session's current vehicle when its id is not blank: the one the data pages load for.
    static VehiclePtr loadableVehicle();

    bool initialized() const { return m_initialized; }
    QString beginTime() const { return m_beginTime; }
    QString endTime() const { return m_endTime; }
    // The ring's value, the five figures (fuel, cost, average fuel, average speed, time) and the
    // four counts (deceleration, acceleration, braking, turns).
    QStringList shownValues() const;

    void viewWillAppear(bool animated) override;
    void reset();
    void refreshData();
    void getNormalData();
    void getBehaviorDetail();
    void refreshNormalUI();
    void refreshBehaviorUI();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    explicit VehicleRangeDataViewController(QObject *parent = nullptr);

    // Builds the page in a view of `frame`.
    void setUP(const QRect &frame);
    virtual QWidget *makeBar(QWidget *parent) = 0;
    // (begin, end) of the bar's choice.
    virtual QPair<QString, QString> barRange() const = 0;
    virtual void refreshBar() = 0;
    virtual void resetBar() = 0;
    virtual QString ringTitle() const = 0;
    virtual QString costCaption() const = 0;
    // The bar's callback: takes a changed range and reloads a page that has loaded.
    void rangeChanged();

private:
    void send(const QJsonObject &envelope, int tag);
    bool isCurrent(KZHttpConnection *connection) const;

    QString m_beginTime;
    QString m_endTime;
    bool m_initialized = false;
    std::optional<vehicleFuelAna4day> m_dayData;
    std::optional<VehicleBehaviorData> m_vehicleBehavior;
    QPointer<ScrollView> m_contentView;
    QPointer<CircularProgressView> m_conditionProgressView;
    QPointer<Label> m_progressViewDataLabel;
    QPointer<Label> m_oilWearLabel;
    QPointer<Label> m_fuelBillsLabel;
    QPointer<Label> m_averageFuelLabel;
    QPointer<Label> m_averageSpeedLabel;
    QPointer<Label> m_timeLabel;
    QPointer<Label> m_decelerate;
    QPointer<Label> m_speed;
    QPointer<Label> m_brake;
    QPointer<Label> m_around;
};

class VehicleDayDataViewController : public VehicleRangeDataViewController
{
    Q_OBJECT
public:
    explicit VehicleDayDataViewController(const QRect &frame, QObject *parent = nullptr);
    DatePickWidget *datePickWidget() const { return m_bar; }

protected:
    QWidget *makeBar(QWidget *parent) override;
    QPair<QString, QString> barRange() const override;
    void refreshBar() override;
    void resetBar() override;
    QString ringTitle() const override { return QStringLiteral("当日里程"); }
    QString costCaption() const override { return QStringLiteral("本日参考油费(元)"); }

private:
    QPointer<DatePickWidget> m_bar;
};

class VehicleWeekDataViewController : public VehicleRangeDataViewController
{
    Q_OBJECT
public:
    explicit VehicleWeekDataViewController(const QRect &frame, QObject *parent = nullptr);
    WeekPickWidget *datePickWidget() const { return m_bar; }

protected:
    QWidget *makeBar(QWidget *parent) override;
    QPair<QString, QString> barRange() const override;
    void refreshBar() override;
    void resetBar() override;
    QString ringTitle() const override { return QStringLiteral("本周里程"); }
    QString costCaption() const override { return QStringLiteral("本周参考油费(元)"); }

private:
    QPointer<WeekPickWidget> m_bar;
};
