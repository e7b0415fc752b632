#pragma once

#include <QList>
#include <QString>
#include <memory>

// The common row item of the app's item tables: a name and an icon (a picture name).
struct TableCellItemDetail
{
    virtual ~TableCellItemDetail() = default;
    QString title;
    QString image;
};

// A row of the message categories: one message kind. `reciveMessage` is its reminder switch,
// written by the row's switch.
struct MessageTableCellItemDetail : TableCellItemDetail
{
    qint32 messageType = 0;
    qint32 unreadMsgCount = 0;
    bool reciveMessage = false;
};
using MessageTableCellItemDetailPtr = std::shared_ptr<MessageTableCellItemDetail>;

struct TableSectionItemDetail
{
    QString title;
    QList<MessageTableCellItemDetailPtr> cellDataArray;
};

// The twelve message kinds, in the order of their rows and of the switch list the server takes.
struct MessageKind
{
    const char *sectionTitle;
    const char *title;
    const char *picture;
    int messageType;
    const char *serviceId;
};

namespace MessageKinds {
const QList<MessageKind> &all();
// Fresh rows in two sections, every switch off and no unread count.
QList<TableSectionItemDetail> makeSections();
// The message type the server's switch `serviceId` stands for; 0 for an unknown id.
int messageTypeForServiceId(const QString &serviceId);
} // namespace MessageKinds
