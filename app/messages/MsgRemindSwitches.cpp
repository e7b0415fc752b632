/*
 * Fills the reminder rows from a fetch, lets them be toggled in place, and sends them back as a
 * save when they differ from the snapshot. Entering the switch mode or changing vehicle starts a
 * fetch, whose reply writes the rows and then retakes the snapshot. Leaving the mode or changing
 * vehicle in it compares the two first. Fetches and saves share one sending path, which counts
 * open requests and tells replies apart by tag and vehicle id.
 */
#include "MsgRemindSwitches.h"

#include "KZHttpRequestManager.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

MsgRemindSwitches::MsgRemindSwitches(QObject *parent) : QObject(parent), m_sections(MessageKinds::makeSections())
{
    m_stageArray = getStageArray();
}

QList<bool> MsgRemindSwitches::getStageArray() const
{
    QList<bool> states;
    for (const TableSectionItemDetail &section : m_sections)
        for (const MessageTableCellItemDetailPtr &item : section.cellDataArray)
            states.append(item->reciveMessage);
    return states;
}

void MsgRemindSwitches::setReciveMessageByMessageType(int messageType, bool reciveMessage)
{
    for (const TableSectionItemDetail &section : m_sections) {
        for (const MessageTableCellItemDetailPtr &item : section.cellDataArray) {
            if (item->messageType == messageType) {
                item->reciveMessage = reciveMessage;
                return;
            }
        }
    }
}

void MsgRemindSwitches::enterSwitchSettings(const QString &vehicleId)
{
    m_showSwitch = true;
    m_fetched = false;
    m_vehcileId = vehicleId;
    getStage();
    emit stateChanged();
}

void MsgRemindSwitches::leaveSwitchSettings()
{
    m_showSwitch = false;
    m_fetched = false;
    if (getStageArray() != m_stageArray)
        sendDataWithArrayWithVehcileId(m_vehcileId);
    emit stateChanged();
}

void MsgRemindSwitches::onVehicleChoiced(const QString &vehicleId)
{
    // This must run before the rows are cleared and the id is replaced, because the save reads the
    // rows and belongs to the previous vehicle.
    if (m_showSwitch && getStageArray() != m_stageArray)
        sendDataWithArrayWithVehcileId(m_vehcileId);
    // Without this the previous vehicle's states would stay visible until the fetch replies, or
    // for good if it fails.
    clearRows();
    m_vehcileId = vehicleId;
    m_fetched = false;
    getStage();
    emit stateChanged();
}

void MsgRemindSwitches::clearRows()
{
    for (const TableSectionItemDetail &section : m_sections)
        for (const MessageTableCellItemDetailPtr &item : section.cellDataArray)
            item->reciveMessage = false;
    m_stageArray = getStageArray();
}

void MsgRemindSwitches::getStage()
{
    if (m_vehcileId.isEmpty())
        return;
    send(NetProtocolDict::getMsgRemind(m_vehcileId), kFetchTag, m_vehcileId);
}

QJsonArray MsgRemindSwitches::serviceAttrList(const QList<bool> &states)
{
    QJsonArray list;
    const QList<MessageKind> &kinds = MessageKinds::all();
    // States are paired with kinds by index, so both must have the same order. value() yields
    // false past the end: a list holding just true sends "1" for the first kind and "0" for the
    // others.
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        list.append(QJsonObject{{u"attributeName"_s, u"IS_SEND_MSG"_s},
                                {u"attributeValue"_s, states.value(i) ? u"1"_s : u"0"_s},
                                {u"serviceId"_s, QString::fromLatin1(kinds.at(i).serviceId)}});
    }
    return list;
}

void MsgRemindSwitches::sendDataWithArrayWithVehcileId(const QString &vehicleId)
{
    // Copied before the clearing, which would otherwise turn every sent value into "0".
    const QList<bool> states = getStageArray();
    // The rows are cleared; the next entry into the switch mode fetches them again.
    clearRows();
    if (vehicleId.isEmpty())
        return;
    send(NetProtocolDict::switchMsgRemindServiceAttrList(vehicleId, serviceAttrList(states)), kSaveTag, vehicleId);
}

void MsgRemindSwitches::send(const QJsonObject &envelope, int tag, const QString &vehicleId)
{
    // Leaves before the count is raised, as no reply would come to lower it again.
    if (envelope.isEmpty())
        return;
    // Only the edges are signalled. A vehicle change that saves and fetches counts 0, 1, 2 and
    // back, giving one true and one false.
    if (m_requests++ == 0)
        emit busyChanged(true);
    auto done = [this] {
        if (--m_requests == 0)
            emit busyChanged(false);
    };
    KZHttpRequestManager::getInstance().startPOSTWithParameters(
        QVariant(envelope),
        [this, tag, vehicleId, done](KZHttpConnection *, const QJsonObject &reply) {
            done();
            // The switches of a vehicle no longer shown are not put into the rows.
            if (tag == kFetchTag && vehicleId == m_vehcileId)
                handleFetchReply(reply);
            else if (tag == kFetchTag)
                return;
            else
                emit saveFinished();
        },
        [this, done](KZHttpConnection *, const KZError &error) {
            done();
            emit requestFailed(error);
        },
        this);
}

void MsgRemindSwitches::handleFetchReply(const QJsonObject &reply)
{
    m_getMsgRemind = ModelMapper::fromJson<GetMsgRemind>(reply);
    for (const MsgServiceAttrList &entry : m_getMsgRemind->detail.serviceAttrList) {
        const int type = MessageKinds::messageTypeForServiceId(entry.serviceId);
        // Type 0 marks a service id without a row here. Rows the reply doesn't mention keep their
        // state.
        if (type != 0)
            setReciveMessageByMessageType(type, entry.attributeValue == "1"_L1);
    }
    // Retaken after the rows are written, so fetched values don't count as the user's changes.
    m_stageArray = getStageArray();
    // A reply that arrives after the mode was left still fills the rows but doesn't mark them as
    // fetched.
    m_fetched = m_showSwitch;
    emit fetchFinished();
    emit stateChanged();
}
