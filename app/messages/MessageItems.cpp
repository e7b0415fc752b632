/*
 * Holds one fixed table of message kinds and derives two things from it: sectioned rows for a
 * table view and the lookup from a server switch id to a message type. Both walk the same list, so
 * its order decides the order of the rows.
 */
#include "MessageItems.h"

namespace MessageKinds {

const QList<MessageKind> &all()
{
    static const QList<MessageKind> kinds = {
        {"车辆提醒", "点火启动提醒", "fire-start", 17, "9006"},
        {"车辆提醒", "车辆故障提醒", "bsk_message_fault", 1, "1000"},
        {"车辆提醒", "车辆碰撞提醒", "bsk_message_collision", 7, "5000"},
        {"车辆提醒", "车辆保养提醒", "bsk_message_maintenance", 2, "3000"},
        {"车辆提醒", "车辆超速提醒", "bsk_message_speeding", 12, "9000"},
        {"车辆提醒", "车辆被拖吊提醒", "bsk_message_towing", 10, "8000"},
        {"车辆提醒", "电瓶低电压提醒", "bsk_message_lowvoltage", 8, "6000"},
        {"车辆提醒", "设备断电或离线提醒", "bsk_message_power", 9, "7000"},
        {"其他提醒", "车辆保险到期提醒", "bsk_message_safety", 16, "9003"},
        {"其他提醒", "活动资讯提醒", "bsk_message_information", 18, "9005"},
        {"其他提醒", "温馨提醒", "bsk_message_heart", 19, "19"},
        {"其他提醒", "摇摇导航提醒", "bsk_message_pick_me", 50, "50"},
    };
    return kinds;
}

QList<TableSectionItemDetail> makeSections()
{
    QList<TableSectionItemDetail> sections;
    for (const MessageKind &kind : all()) {
        const QString sectionTitle = QString::fromUtf8(kind.sectionTitle);
        // Only the last section is compared, so kinds with one section title must stay adjacent in
        // the list. Here the first eight kinds fill one section and the last four another.
        if (sections.isEmpty() || sections.last().title != sectionTitle)
            sections.append(TableSectionItemDetail{sectionTitle, {}});
        auto item = std::make_shared<MessageTableCellItemDetail>();
        item->title = QString::fromUtf8(kind.title);
        item->image = QString::fromUtf8(kind.picture);
        item->messageType = kind.messageType;
        sections.last().cellDataArray.append(item);
    }
    return sections;
}

int messageTypeForServiceId(const QString &serviceId)
{
    for (const MessageKind &kind : all())
        if (serviceId == QLatin1String(kind.serviceId))
            return kind.messageType;
    // No kind in the list has type 0, so the value cannot be mistaken for a match; "9000", for
    // example, gives 12.
    return 0;
}

} // namespace MessageKinds
