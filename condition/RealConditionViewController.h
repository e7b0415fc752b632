#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "ConditionReplies.h"
#include "ImageView.h"
#include "Label.h"

#include <QPointer>
#include <optional>

class ClockTimer;

// "仪表盘": the vehicle's live readings as an instrument cluster (speed, battery voltage, engine
// speed, coolant temperature and three text readings), polled every 15 s while on screen; the
// hands turn in 1 s from their last angle. "详细参数" opens the parameter table.
class RealConditionViewController : public BaseViewController
{
    Q_OBJECT
public:
    enum class Hand { Speed, Rpm, Voltage, Temperature };
    static constexpr int pollMs = 15000;
    static constexpr int handMs = 1000;

    explicit RealConditionViewController(QObject *parent = nullptr);

    // Each hand's angle (degrees) relative to its rest angle.
    static double speedDegree(float speed);
    static double rpmDegree(float rpm);
    static double voltageDegree(float voltage);
    static double temperatureDegree(float temperature);
    static double restDegree(Hand hand);

    QString objId() const { return m_objId; }
    Button *rightBtn() const { return m_rightBtn; }
    bool isPolling() const;
    // The angle (degrees) the hand is drawn at now.
    double handAngle(Hand hand) const;
    ImageView *handView(Hand hand) const;
    Label *labelVoltage() const { return m_labelVoltage; }
    Label *labelRpm() const { return m_labelRpm; }
    Label *labelTemperature() const { return m_labelTemperature; }
    QStringList headTexts() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onVehicleChoiced(const Notification &notification) override;
    void getDynamicInfo();
    void conditionDetail();
    void setInstrumentHand(float speed, float voltage, float rpm, float temperature, const QString &mileage,
                           const QString &averageFuel, const QString &fuleConsumption);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void startPolling();
    void stopPolling();
    void addAnimation(ImageView *hand, double lastDegree, double nowDegree, double initDegree);

    QString m_objId;
    ClockTimer *m_timer = nullptr;
    std::optional<VehicleDynamicInfo> m_info;
    double m_degreeSpeed = 0;
    double m_degreeRpm = 0;
    double m_degreeVoltage = 0;
    double m_degreeTemperature = 0;
    QPointer<Button> m_rightBtn;
    QPointer<Label> m_labelMileage;
    QPointer<Label> m_labelAverageFuel;
    QPointer<Label> m_labelFuelConsumption;
    QPointer<Label> m_labelVoltage;
    QPointer<Label> m_labelRpm;
    QPointer<Label> m_labelTemperature;
    QPointer<ImageView> m_handL;
    QPointer<ImageView> m_handV;
    QPointer<ImageView> m_handM;
    QPointer<ImageView> m_handT;
};
