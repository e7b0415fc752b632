/*
 * Stands in for a real share service on the desktop: nothing is sent, each request is logged and
 * put to the user as a question whose answer becomes the result. The share sheet turns its items
 * into readable text and reports an activity name, while the chat and microblog calls go through
 * one helper that turns the answer into an outcome code. Only the copy activity has an effect of
 * its own, on the clipboard.
 */
#include "ShareKit.h"

#include "OutcomePrompt.h"
#include "ServiceSlot.h"

#include <QApplication>
#include <QClipboard>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcShare, "velmor.share")

namespace {

// One line per item: a 640 by 480 image followed by the text "hi" gives "[图片 640x480]" and then
// "hi".
QString describe(const QVariantList &items)
{
    QStringList parts;
    for (const QVariant &item : items) {
        // The type id is compared as well, because canConvert() also accepts other types that can
        // be turned into an image.
        if (item.canConvert<QImage>() && item.metaType().id() == QMetaType::QImage) {
            const QImage image = item.value<QImage>();
            parts << QStringLiteral("[图片 %1x%2]").arg(image.width()).arg(image.height());
        } else if (item.metaType().id() == QMetaType::QUrl) {
            parts << item.toUrl().toString();
        } else {
            parts << item.toString();
        }
    }
    return parts.join(QLatin1Char('\n'));
}

// The ids are the enum values in decimal ("0", "-1", "-2"), which askCode() parses back into a
// number.
QList<OutcomePrompt::Choice> codeChoices()
{
    return {{QString::number(ShareKit::Success), QStringLiteral("分享成功")},
            {QString::number(ShareKit::Failed), QStringLiteral("分享失败")},
            {QString::number(ShareKit::Cancelled), QStringLiteral("取消")}};
}

// An answer that is no number, such as a mistyped preset, counts as Failed; "-2" comes back as
// Cancelled. `done` may be empty.
void askCode(const QString &title, const QString &text, const QString &settingKey, ShareKit::CodeCallback done)
{
    OutcomePrompt::ask(nullptr, title, text, codeChoices(), settingKey, QString::number(ShareKit::Cancelled),
                       [done, title](const QString &code) {
                           bool ok = false;
                           const int value = code.toInt(&ok);
                           qCInfo(lcShare) << title << "result" << code;
                           if (done)
                               done(ok ? value : ShareKit::Failed);
                       });
}
} // namespace

VELMOR_SERVICE_INSTANCE(ShareKit, DesktopShareKit)

void DesktopShareKit::registerApp(const QString &appId)
{
    m_appId = appId;
    qCInfo(lcShare) << "registerApp" << appId;
}

void DesktopShareKit::presentShareSheet(const QVariantList &items, QWidget *parent, SheetCallback done)
{
    const QString text = describe(items);
    qCInfo(lcShare).noquote() << "share sheet:" << text;
    OutcomePrompt::ask(parent, QStringLiteral("分享"), text,
                       {{activityFriend(), QStringLiteral("微信好友")},
                        {activityTimeline(), QStringLiteral("微信朋友圈")},
                        {activityCopy(), QStringLiteral("拷贝")}},
                       QStringLiteral("share/sheetOutcome"), QStringLiteral("cancel"),
                       [items, done](const QString &activity) {
                           // "cancel" is no activity: the caller then gets an empty name and
                           // false.
                           const bool completed = activity != QLatin1String("cancel");
                           if (activity == activityCopy()) {
                               for (const QVariant &item : items) {
                                   if (item.metaType().id() == QMetaType::QImage)
                                       QApplication::clipboard()->setImage(item.value<QImage>());
                                   else if (item.metaType().id() == QMetaType::QString)
                                       QApplication::clipboard()->setText(item.toString());
                               }
                           }
                           qCInfo(lcShare) << "share sheet result" << activity;
                           if (done)
                               done(completed ? activity : QString(), completed);
                       });
}

// Of an image, only its presence is logged; the dialog shows the text alone.
void DesktopShareKit::sendToChat(ChatScene scene, const QString &text, const QImage &image, CodeCallback done)
{
    const QString title = scene == ChatScene::Friend ? QStringLiteral("发送给微信好友") : QStringLiteral("分享到微信朋友圈");
    qCInfo(lcShare).noquote() << title << text << (image.isNull() ? QString() : QStringLiteral("[图片]"));
    askCode(title, text, QStringLiteral("share/chatOutcome"), std::move(done));
}

void DesktopShareKit::shareToMicroblog(int platform, const QString &text, const QImage &image, CodeCallback done)
{
    const QString title = QStringLiteral("分享到微博 (%1)").arg(platform);
    qCInfo(lcShare).noquote() << title << text << (image.isNull() ? QString() : QStringLiteral("[图片]"));
    askCode(title, text, QStringLiteral("share/microblogOutcome"), std::move(done));
}
