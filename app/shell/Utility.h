#pragma once

#include "PlatformTypes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class AlertView;
class KZError;
class Label;
class QMetaObject;
class QObject;
class QWidget;
class URBAlertView;

// Small services the screens of every subsystem share. Class operations only: no instances, no
// state.
class Utility
{
public:
    Utility() = delete;

    // Called with the pressed button's index (the first title is 0) and the alert, once dismissed.
    using AlertBlock = std::function<void(int buttonIndex, AlertView *alert)>;

    // True when the whole text is 4 to 20 ASCII letters or digits.
    static bool validateLetterNo(const QString &text);
    // A chart colour from "#RRGGBB", "#AARRGGBB", with or without "0X"/"#"; clear when unreadable.
    static QColor CPTColorWithHexString(const QString &hex);
    // Shows an alert with one button per title, in order, and no cancel button. A blank title
    // becomes "". `block` (may be empty) runs when the alert is dismissed.
    static URBAlertView *showAlertWithTitile(const QString &title, const QString &message, AlertBlock block,
                                             const QStringList &buttons);
    // Replaces the file at `path` with `data` atomically: on failure the old file is left as it
    // was. The folder must exist. True when the data was written.
    static bool writeFileData(const QByteArray &data, const QString &path);
    // The image letter-boxed into exactly `size` (points, one pixel per point), centred, the rest
    // clear. Null for a null image or an empty size.
    static QImage thumbnailWithImageWithoutScale(const QImage &image, const QSizeF &size);
    // True for a coordinate with latitude in -90..90 and longitude in -180..180. Otherwise toasts
    // on the key window: "您已禁用定位服务，请打开再尝试！" while location is switched off or not
    // allowed, else invalidLocationText(); and answers false.
    static bool SafeLocation(const GeoCoordinate &coordinate);
    // Asks for location authorisation when it is not settled yet, then shows the location-denied
    // alert when it was refused (once per run).
    static void locationRequestAuthorization();
    // True for nothing, null, "", or a text of only white space and line ends.
    static bool isStringEmpty(const QVariant &value);
    static bool isStringEmpty(const QString &value);
    static bool isStringEmpty(const char *value);
    // Makes a blank text "".
    static void processDefaultStringValue(QString &value);
    // Toasts a failed request's message for 2 s in the centre of the key window / of `view`: the
    // user-info's `resultNote` when it holds text, else the error's domain. Nothing without an
    // error or a view.
    static void showHttpErrorMessage(const KZError &error);
    static void showHttpErrorMessage(const KZError &error, QWidget *view);
    // The status bar's height; 0 while the key window's property "statusBarHidden" is true.
    static int statusBarHeight();
    // The height the label's whole text needs at its width / the width at its height. Both let
    // the label use any number of lines and stop it shrinking its font from then on. 0 for no
    // label or no text.
    static qreal labelHeight(Label *label);
    static qreal labelWidth(Label *label);
    // The car-wash partner's page address with its signature query:
    // "?ApiKey=<key>&ApiST=<seconds, rounded up>&ApiSign=<md5 hex of key + secret + seconds>",
    // key and secret from the settings carWashPartner/appKey and carWashPartner/appSecret.
    static QString durerivizezUrl(const QString &url);

    // The name of the object's class ("" for none) / of a class.
    static QString className(const QObject *object);
    static QString className(const QMetaObject &metaObject);
    // The view tree below and including `view`, one class name a line, indented by "--" a level,
    // between two lines of 30 asterisks.
    static QString layersString(QWidget *view);
    // `str`, then `index`, the view's class name and a line end, then the same for each subview
    // with the indent extended by "--"; depth first.
    static QString recursiveSubLayer(QWidget *view, const QString &str, const QString &index);

    static QString locationDisabledText(); // "您已禁用定位服务，请打开再尝试！"
    static QString invalidLocationText();  // "位置信息无效，请稍后再试。"
};
