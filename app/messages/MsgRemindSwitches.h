#pragma once

#include "KZError.h"
#include "MessageItems.h"
#include "MessageReplies.h"

#include <QObject>
#include <optional>

// The reminder switches of the message categories: the rows (shared with the screen's cells, whose
// switches write `reciveMessage`), the switch mode, the vehicle the switches belong to and the
// snapshot of the states last fetched or saved. Fetches (`getMsgRemind`) and saves
// (`switchMsgRemind`) go through the shared request manager and end with this object.
//
// A save is sent only for states the user changed while the switches are shown: the snapshot is
// taken again after each save and each vehicle change, so rows cleared by the code never count as
// a change, and a failed fetch leaves the rows and the snapshot as they were.
class MsgRemindSwitches : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSaveTag = 65536;
    static constexpr int kFetchTag = 65537;

    explicit MsgRemindSwitches(QObject *parent = nullptr);

    QList<TableSectionItemDetail> &sectionArray() { return m_sections; }
    const QList<TableSectionItemDetail> &sectionArray() const { return m_sections; }
    // Every row's switch, section by section, row by row.
    QList<bool> getStageArray() const;
    const QList<bool> &stageArray() const { return m_stageArray; }
    bool showSwitch() const { return m_showSwitch; }
    QString vehcileId() const { return m_vehcileId; }
    void setVehcileId(const QString &id) { m_vehcileId = id; }
    const std::optional<GetMsgRemind> &getMsgRemind() const { return m_getMsgRemind; }
    // True once the switches of the current vehicle arrived in this switch mode.
    bool switchesFetched() const { return m_fetched; }
    bool isBusy() const { return m_requests > 0; }

    // The first row of that type, section by section; nothing when no row has it.
    void setReciveMessageByMessageType(int messageType, bool reciveMessage);

    // Enters the switch mode for the vehicle and fetches its switches.
    void enterSwitchSettings(const QString &vehicleId);
    // Leaves the switch mode; changed switches are saved for `vehcileId`.
    void leaveSwitchSettings();
    // The current vehicle changed: in the switch mode changed switches are saved for the previous
    // vehicle; the rows are cleared and the new vehicle's switches fetched.
    void onVehicleChoiced(const QString &vehicleId);

    void getStage();
    void sendDataWithArrayWithVehcileId(const QString &vehicleId);
    // The switch list the server takes: twelve IS_SEND_MSG entries in row order.
    static QJsonArray serviceAttrList(const QList<bool> &states);

signals:
    void stateChanged();           // rows, mode or fetched state changed: redraw
    void fetchFinished();          // the switches arrived and are in the rows
    void saveFinished();           // the server took the switches
    void requestFailed(const KZError &error);
    void busyChanged(bool busy);

private:
    void clearRows();
    void send(const QJsonObject &envelope, int tag, const QString &vehicleId);
    void handleFetchReply(const QJsonObject &reply);

    QList<TableSectionItemDetail> m_sections;
    QList<bool> m_stageArray;
    std::optional<GetMsgRemind> m_getMsgRemind;
    QString m_vehcileId;
    bool m_showSwitch = false;
    bool m_fetched = false;
    int m_requests = 0;
};
