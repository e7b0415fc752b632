/*
 * Runs the share form from typing to sending. Each press of the share button first checks the
 * stored expiry, and either pushes the login page or goes on to check the text. The request is
 * then built on a pool thread, because encoding the picture is slow, and queued back to the main
 * thread for share to send. The reply callbacks close the form on success and show the error on
 * failure.
 */
#include "WeiboShareViewController.h"

#include "AnimateHud.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "PhotoViewController.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"
#include "UIPlaceHolderTextView.h"
#include "UserData.h"
#include "Utility.h"
#include "WeiboAuthenticateViewController.h"

#include <QBuffer>
#include <QDateTime>
#include <QMetaObject>
#include <QCoreApplication>
#include <QThreadPool>

#include "Clock.h"

using namespace Qt::StringLiterals;

// Arguments: "platformType" (int), "shareContent" (text), "shareImage" (QPixmap).
namespace {
const bool registered = [] {
    ScreenRegistry::registerScreen(u"WeiboShareViewController"_s,
                                   {u"platformType"_s, u"shareContent"_s, u"shareImage"_s},
                                   [](const QVariantMap &arguments) {
        // Missing arguments fall back to platform 0, empty text and a null pixmap, which the form
        // treats as no picture.
        auto *form = new WeiboShareViewController(arguments.value(u"platformType"_s).toInt());
        form->setShareContent(arguments.value(u"shareContent"_s).toString());
        form->setShareImage(arguments.value(u"shareImage"_s).value<QPixmap>());
        return form;
    });
    return true;
}();

// Empty when nobody is signed in, when there is no sign-in data or when the platform is neither of
// the two; checkAuthenticate takes each of these as not authorised.
QString expiryOf(int platformType)
{
    const UserDataPtr user = Session::current();
    if (!user || !user->signData())
        return {};
    if (platformType == WeiboSignin::kSinaPlatform)
        return user->signData()->sinaTokenExpireTime;
    if (platformType == WeiboSignin::kQQPlatform)
        return user->signData()->qqTokenExpireTime;
    return {};
}

QString jpegBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 60 of 100 gives up some detail for a smaller request.
    image.save(&buffer, "JPEG", 60);
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

WeiboShareViewController::WeiboShareViewController(int platformType, QObject *parent)
    : BaseViewController(parent), m_platformType(platformType)
{
}

QString WeiboShareViewController::platformDes(int platformType)
{
    return NetProtocolDict::platformDes(platformType);
}

QString WeiboShareViewController::titleFor(int platformType)
{
    if (platformType == WeiboSignin::kSinaPlatform)
        return u"分享到新浪微博"_s;
    if (platformType == WeiboSignin::kQQPlatform)
        return u"分享到腾讯微博"_s;
    return {};
}

bool WeiboShareViewController::acceptsChange(int current, int length, const QString &text)
{
    // Deletions pass before the limit is looked at, so a prefilled text that is already too long
    // can still be shortened step by step.
    if (text.isEmpty())
        return true;
    // With 138 characters, replacing 3 by 5 gives 140 and is accepted; replacing 3 by 6 gives 141
    // and is refused. QString counts UTF-16 units, so many emoji count as two.
    return current - length + int(text.size()) <= maxLength;
}

QString WeiboShareViewController::remindText(int length)
{
    // Goes below zero for an over-long prefilled text: 150 characters show -10.
    return u"还可以输入%1个字"_s.arg(maxLength - length);
}

void WeiboShareViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const QString title = titleFor(m_platformType);
    if (!title.isEmpty())
        setTitle(title);
    m_shareButton = setRightBarButtonItemWithTitleImageTargetAction(u"  分享  "_s, QString(), this,
                                                                    [this] { attemptShare(); });

    // The layout below hangs on this height: 190 puts the counter at y = 205 and the picture at
    // 225, while 130 puts them at 145 and 165.
    const int h = Fenwold::Screen::currentModePixels() == QSize(640, 1136) ? 190 : 130;
    QWidget *v = view();
    auto *frame = new ImageView(v);
    frame->setGeometry(15, 15, 290, h);
    frame->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"cell_frame_bottom"_s), 20, 20));

    m_contentTextView = new UIPlaceHolderTextView(QRect(20, 20, 280, h - 10), v);
    m_contentTextView->setPlaceholder(u"请输入分享内容"_s);
    m_contentTextView->setText(m_shareContent);
    m_contentTextView->setDelegate(this);

    m_remindLabel = new Label(v);
    m_remindLabel->setGeometry(20, h + 15, 280, 20);
    QFont font = m_remindLabel->font();
    font.setPixelSize(12);
    m_remindLabel->setFont(font);
    m_remindLabel->setTextColor(QColor(0xaa, 0xaa, 0xaa));
    m_remindLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Set by hand so that the first count covers the prefilled text without relying on a change
    // callback.
    m_remindLabel->setText(remindText(int(m_shareContent.size())));

    m_imageView = new ImageView(v);
    m_imageView->setGeometry(15, h + 35, 100, 100);
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_imageView->setImage(m_shareImage);
    // Created after the image view with the same geometry, so it lies on top and receives the
    // clicks.
    auto *photoButton = new Button(v);
    photoButton->setGeometry(m_imageView->geometry());
    connect(photoButton, &Button::clicked, this, [this] { seePhoto(); });
    setShowProgressHUD(true);
}

// Returns true only while the stored expiry lies in the future. Otherwise it pushes the login page
// and returns false at once; a successful login does not resume the share, so the user has to
// press the button again.
bool WeiboShareViewController::checkAuthenticate()
{
    const QString expiry = expiryOf(m_platformType).trimmed();
    if (!expiry.isEmpty()) {
        // Text in another format yields an invalid date and counts as expired. The format has no
        // zone, so Qt reads it as local time.
        const QDateTime end = QDateTime::fromString(expiry, u"yyyy-MM-dd HH:mm:ss"_s);
        if (end.isValid() && end > Clock::instance().now())
            return true;
    }
    auto *login = new WeiboAuthenticateViewController(m_platformType);
    // Captures nothing, so it does not depend on this form still existing when the login ends.
    login->setBlock([](WeiboAuthenticateViewController *, bool success, const std::optional<WeiboSignin> &result) {
        if (success)
            Toast::showText(u"登录成功"_s, nullptr, 2000);
        else if (result && !result->resultNote.isEmpty())
            Toast::showText(result->resultNote, nullptr, 2000);
    });
    pushScreen(login);
    return false;
}

void WeiboShareViewController::attemptShare()
{
    if (!checkAuthenticate()) {
        Toast::showText(u"您还没有登录！"_s, nullptr, 2000);
        return;
    }
    // Falls back to the preset content when the text view does not exist. Trimming serves only the
    // emptiness test; the text is sent as typed.
    const QString content = m_contentTextView ? m_contentTextView->text() : m_shareContent;
    if (content.trimmed().isEmpty()) {
        Toast::showText(u"请输入分享内容！"_s, nullptr, 2000);
        if (m_contentTextView)
            m_contentTextView->setFocus();
        return;
    }
    // Stays up while the request is being built; share() takes it down.
    AnimateHud::showHUDAddedTo(view());
    const UserDataPtr user = Session::current();
    const QString userId = user ? user->userId() : QString();
    const int platform = m_platformType;
    // Converted here because QPixmap belongs to the GUI thread, whereas a QImage may be used on
    // the worker.
    const QImage picture = m_shareImage.toImage();
    QPointer<WeiboShareViewController> self(this);
    // Built off the main thread; sent on it, and only while the screen exists.
    QThreadPool::globalInstance()->start([self, userId, platform, content, picture] {
        // Without a picture the field is JSON null, not an empty string.
        const QJsonValue pic = picture.isNull() ? QJsonValue() : QJsonValue(jpegBase64(picture));
        const QJsonObject request = NetProtocolDict::addPicWeiboUserIdPlatformTypeContentPic(userId, platform, content, pic);
        // Using qApp as context runs this on the main thread. The pointer is tested there, where
        // the screen is also destroyed, so it cannot vanish between the test and the call.
        QMetaObject::invokeMethod(qApp, [self, request] {
            if (self)
                self->share(request);
        }, Qt::QueuedConnection);
    });
}

void WeiboShareViewController::share(const QJsonObject &request)
{
    AnimateHud::hideHUDForView(view(), true);
    startHttpConnectionWithRequestData(request);
}

void WeiboShareViewController::seePhoto()
{
    if (m_shareImage.isNull())
        return;
    if (m_contentTextView)
        m_contentTextView->resignFirstResponder();
    auto *viewer = new PhotoViewController;
    viewer->setImage(m_shareImage);
    presentViewController(viewer, true);
}

bool WeiboShareViewController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int, int length,
                                                                             const QString &text)
{
    // The view still holds the old text at this point, so its size is the count before the edit.
    return acceptsChange(int(textView->text().size()), length, text);
}

void WeiboShareViewController::textViewDidChange(TextView *textView)
{
    if (m_remindLabel)
        m_remindLabel->setText(remindText(int(textView->text().size())));
}

void WeiboShareViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    Toast::showText(u"分享成功"_s, nullptr, 2000);
    // Only success pops the form; after a failure it stays open with its text, ready for another
    // try.
    if (navigationController())
        navigationController()->popViewController(true);
}

void WeiboShareViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}
