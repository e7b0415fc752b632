/*
 * Gathers independent helpers for the screens: text checks, alerts and toasts, file writing,
 * thumbnails, label measuring, a signed page address and a dump of the view tree. They keep no
 * state between calls. Messages for the user pass through toast(), label sizes through
 * measureLabel(), and the blank-text checks are left to Fenwold::String.
 */
#include "Utility.h"

#include "AppSettings.h"
#include "AppWindow.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "Geometry.h"
#include "KVDLocationManager.h"
#include "KZError.h"
#include "Label.h"
#include "PositionSource.h"
#include "Toast.h"
#include "URBAlertView.h"

#include <QCryptographicHash>
#include <QMetaObject>
#include <QPainter>
#include <QSaveFile>
#include <QtMath>

namespace {
constexpr int kToastMsec = 2000;

// Text layout works in fixed point: "unbounded" stays within its range.
constexpr qreal kUnbounded = 1.0e6;

void toast(const QString &text, QWidget *view)
{
    // Callers pass AppWindow::keyWindow() unchecked, so a missing window or an empty text simply
    // shows nothing.
    if (view && !text.isEmpty())
        Toast::showText(text, view, kToastMsec);
}

// A message member holds text when it is a non-blank text or a number.
QString messageText(const QVariant &value)
{
    // The type is checked first because QVariant would also turn other values into text, such as a
    // bool into "true". Here the number 404 gives "404" and a bool gives nothing. Text that is not
    // blank comes back untrimmed.
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return value.toString().trimmed().isEmpty() ? QString() : value.toString();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
        return value.toString();
    return QString();
}

// The label's text in its font, bounded by the label's width (else its height) only. The label
// keeps any number of lines and its own font size (no shrinking to fit) afterwards.
QSizeF measureLabel(Label *label, bool boundedByWidth)
{
    if (!label)
        return QSizeF(0, 0);
    // Both settings are made before the check for empty text, so even a label without text is
    // changed by being measured.
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(false);
    if (label->text().isEmpty())
        return QSizeF(0, 0);
    // Only one side limits the text: a label 100 wide is measured in a box of 100 by 1,000,000, so
    // its height can grow freely.
    const QSizeF box = boundedByWidth ? QSizeF(label->width(), kUnbounded) : QSizeF(kUnbounded, label->height());
    return Fenwold::String::boundingRectWithSize(label->text(), box, label->font());
}
} // namespace

bool Utility::validateLetterNo(const QString &text)
{
    return Fenwold::String::matchRegExp(text, QStringLiteral("[A-Za-z0-9]{4,20}"));
}

QColor Utility::CPTColorWithHexString(const QString &hex)
{
    return Fenwold::Color::colorWithHexString(hex);
}

URBAlertView *Utility::showAlertWithTitile(const QString &title, const QString &message, AlertBlock block,
                                           const QStringList &buttons)
{
    auto *alert = new URBAlertView(Fenwold::String::isStringEmptyOrBlank(title) ? QStringLiteral("") : title, message);
    for (const QString &b : buttons)
        alert->addButtonWithTitle(b);
    // Set before show(), so that no dismissal can come before the block is in place.
    if (block)
        alert->setDidDismissBlok(std::move(block));
    alert->show();
    return alert;
}

bool Utility::writeFileData(const QByteArray &data, const QString &path)
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the old one in commit(). Any
    // return before that leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    // Errors that surface late, while the data is flushed or the file renamed, are reported only
    // here, so this answer decides the result.
    return file.commit();
}

QImage Utility::thumbnailWithImageWithoutScale(const QImage &image, const QSizeF &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QSizeF source = Fenwold::Image::pointSize(image);
    if (source.isEmpty())
        return {};
    // A fractional size is rounded up to whole pixels, while the drawing below uses the exact
    // size: 99.5 gives 100 pixels with the picture centred within 99.5.
    QImage out(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be allocated, for example for a huge size.
    if (out.isNull())
        return {};
    // A new QImage holds undefined pixels, so the bars beside the picture would show garbage
    // without this.
    out.fill(Qt::transparent);
    const qreal targetAspect = size.width() / size.height();
    const qreal imageAspect = source.width() / source.height();
    QRectF drawn;
    // A target relatively wider than the image is filled in height, otherwise in width. An image
    // of 200 x 100 in 100 x 100 takes the second branch: h = 50, placed at y = 25.
    if (targetAspect > imageAspect) {
        const qreal w = size.height() * source.width() / source.height();
        drawn = QRectF((size.width() - w) / 2, 0, w, size.height());
    } else {
        const qreal h = size.width() * source.height() / source.width();
        drawn = QRectF(0, (size.height() - h) / 2, size.width(), h);
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, image);
    return out;
}

bool Utility::SafeLocation(const GeoCoordinate &coordinate)
{
    // Only the coordinate decides the answer; the authorisation state just picks the message for a
    // bad one.
    if (coordinate.isValid())
        return true;
    const PositionSource &source = PositionSource::instance();
    const auto status = source.authorizationStatus();
    const bool switchedOff = !source.locationServicesEnabled() || status == PositionSource::Denied
                             || status == PositionSource::Restricted;
    toast(switchedOff ? locationDisabledText() : invalidLocationText(), AppWindow::keyWindow());
    return false;
}

void Utility::locationRequestAuthorization()
{
    KVDLocationManager &manager = KVDLocationManager::getInstance();
    manager.locationRequestAuthorization();
    manager.tryShowTipMessageWhileAuthorizationStatusDenied();
}

bool Utility::isStringEmpty(const QVariant &value)
{
    return Fenwold::String::isStringEmptyOrBlank(value);
}

bool Utility::isStringEmpty(const QString &value)
{
    return Fenwold::String::isStringEmptyOrBlank(value);
}

bool Utility::isStringEmpty(const char *value)
{
    return Fenwold::String::isStringEmptyOrBlank(value);
}

void Utility::processDefaultStringValue(QString &value)
{
    // A null text also becomes an empty, non-null one. Text with any visible content is left as it
    // is, surrounding spaces included.
    if (isStringEmpty(value))
        value = QStringLiteral("");
}

void Utility::showHttpErrorMessage(const KZError &error)
{
    showHttpErrorMessage(error, AppWindow::keyWindow());
}

void Utility::showHttpErrorMessage(const KZError &error, QWidget *view)
{
    if (error.isNull() || !view)
        return;
    const QString note = messageText(error.userInfo().value(QStringLiteral("resultNote")));
    // When the domain is empty too, toast() shows nothing.
    toast(note.isEmpty() ? error.domain() : note, view);
}

int Utility::statusBarHeight()
{
    const AppWindow *window = AppWindow::keyWindow();
    // A window that never had the property set answers an invalid QVariant, which reads as false,
    // so the normal height applies. The same holds when there is no key window.
    if (window && window->property("statusBarHidden").toBool())
        return 0;
    return Geometry::statusBarHeight;
}

qreal Utility::labelHeight(Label *label)
{
    return measureLabel(label, true).height();
}

qreal Utility::labelWidth(Label *label)
{
    return measureLabel(label, false).width();
}

QString Utility::durerivizezUrl(const QString &url)
{
    const AppSettings &settings = AppSettings::instance();
    const QString key = settings.string(QStringLiteral("carWashPartner/appKey"));
    const QString secret = settings.string(QStringLiteral("carWashPartner/appSecret"));
    const qint64 msecs = Clock::instance().nowMSecs();
    // Rounds up to whole seconds: 1500 ms gives 2, and exactly 2000 ms also gives 2.
    const qint64 seconds = msecs / 1000 + (msecs % 1000 > 0 ? 1 : 0);
    const QString stamp = QString::number(seconds);
    // The order key, secret, stamp is part of the signature. The hash and the address must use the
    // same stamp text, so the clock is read once. The secret enters only the hash, never the
    // address.
    const QByteArray sign =
        QCryptographicHash::hash((key + secret + stamp).toUtf8(), QCryptographicHash::Md5).toHex();
    // The query is appended as is, so `url` must not already have one.
    return url + QStringLiteral("?ApiKey=") + key + QStringLiteral("&ApiST=") + stamp + QStringLiteral("&ApiSign=")
           + QString::fromLatin1(sign);
}

QString Utility::className(const QObject *object)
{
    // metaObject() is virtual, so this names the run-time class even through a base pointer. A
    // class without Q_OBJECT gets the name of its nearest base that has it.
    return object ? className(*object->metaObject()) : QString();
}

QString Utility::className(const QMetaObject &metaObject)
{
    return QString::fromLatin1(metaObject.className());
}

QString Utility::layersString(QWidget *view)
{
    const QString stars(30, QLatin1Char('*'));
    // The tree text already ends with a line end, so the added one leaves a blank line before the
    // closing asterisks.
    return recursiveSubLayer(view, stars + QLatin1Char('\n'), QString()) + QLatin1Char('\n') + stars;
}

QString Utility::recursiveSubLayer(QWidget *view, const QString &str, const QString &index)
{
    // Ends the call for a missing view with the text gathered so far unchanged.
    if (!view)
        return str;
    QString text = str + index + className(view) + QLatin1Char('\n');
    const QString deeper = index + QStringLiteral("--");
    // Each call returns everything gathered so far, and the next child continues from it. A
    // QWidget holding one Label gives "QWidget", then "--Label". Hidden children are listed too.
    for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        text = recursiveSubLayer(child, text, deeper);
    return text;
}

QString Utility::locationDisabledText()
{
    return QStringLiteral("您已禁用定位服务，请打开再尝试！");
}

QString Utility::invalidLocationText()
{
    return QStringLiteral("位置信息无效，请稍后再试。");
}
