#pragma once

#include <QImage>
#include <QObject>
#include <QVariantList>
#include <QWidget>
#include <functional>

// Sharing: the system share sheet extended by the chat app's two activities (send to a friend,
// post to the timeline), direct sends to those two, and the microblog share.
// Items of the sheet are QString (text), QImage and QUrl values in a QVariantList.
// Results come from the event loop: the chosen activity and an outcome code.
//
// Desktop: every call is logged; the outcome is picked by the user in a small dialog or preset
// with the settings share/sheetOutcome (an activity name or "cancel"), share/chatOutcome and
// share/microblogOutcome (a code).
class ShareKit : public QObject
{
    Q_OBJECT
public:
    enum Code { Success = 0, Failed = -1, Cancelled = -2 };
    Q_ENUM(Code)
    enum class ChatScene { Friend, Timeline };
    Q_ENUM(ChatScene)

    // Activity names reported by the sheet.
    static QString activityFriend() { return QStringLiteral("chatFriend"); }
    static QString activityTimeline() { return QStringLiteral("chatTimeline"); }
    static QString activityCopy() { return QStringLiteral("copy"); }

    using SheetCallback = std::function<void(const QString &activity, bool completed)>;
    using CodeCallback = std::function<void(int code)>;

    using QObject::QObject;

    static ShareKit &instance();
    static void setInstance(ShareKit *kit);

    // Registration with the chat app under its application id (a build setting), at launch.
    virtual void registerApp(const QString &appId) = 0;
    virtual void presentShareSheet(const QVariantList &items, QWidget *parent, SheetCallback done) = 0;
    virtual void sendToChat(ChatScene scene, const QString &text, const QImage &image, CodeCallback done) = 0;
    // `platform`: 4096 the first microblog, 4097 the second.
    virtual void shareToMicroblog(int platform, const QString &text, const QImage &image, CodeCallback done) = 0;
};

class DesktopShareKit : public ShareKit
{
    Q_OBJECT
public:
    using ShareKit::ShareKit;

    void registerApp(const QString &appId) override;
    void presentShareSheet(const QVariantList &items, QWidget *parent, SheetCallback done) override;
    void sendToChat(ChatScene scene, const QString &text, const QImage &image, CodeCallback done) override;
    void shareToMicroblog(int platform, const QString &text, const QImage &image, CodeCallback done) override;

    QString appId() const { return m_appId; }

private:
    QString m_appId;
};
