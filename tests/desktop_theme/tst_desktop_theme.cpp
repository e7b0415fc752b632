// A desktop theme sets the application's style, palette and fonts (some for single widget classes)
// before the app runs. The app draws its own colours and fonts whatever they are: started under a
// dark theme with another default font, it draws a set of screens exactly as it does under the
// default theme.
#include "AppAppearance.h"
#include "AppRig.h"
#include "AppWindow.h"
#include "NavigationController.h"
#include "ScreenCatalogue.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace {

// Texts in most widths and colours, text fields and views, lists, month bars, drop-downs.
const QStringList kScreens{
    u"Auto4SServiceMenuViewController"_s, u"StatisticsViewController"_s,   u"VehicleMonthDataViewController"_s,
    u"CarCalculationViewController"_s,    u"InsuranceCalculatorViewController"_s,
    u"ChangeWifiInformationViewController"_s, u"ParkingMeterViewController"_s, u"AddVehicleViewController"_s,
    u"UserInfoViewController"_s,          u"AboutViewController"_s,       u"SellCarViewController"_s,
    u"BookingDriveViewController"_s,      u"VehicleBaseArchivesEditViewController"_s,
};

// What a dark desktop theme with a large serif font does to the application.
void applyDarkDesktopTheme()
{
    if (QStyle *windows = QStyleFactory::create(u"Windows"_s))
        QApplication::setStyle(windows);
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0x60));
    QApplication::setPalette(dark);
    QFont serif(u"DejaVu Serif"_s);
    serif.setPointSize(15);
    serif.setItalic(true);
    QApplication::setFont(serif);
    // As some themes do, for single classes too.
    for (const char *name : {"QLineEdit", "QPlainTextEdit", "QTextEdit", "QAbstractButton", "QLabel"}) {
        QApplication::setPalette(dark, name);
        QApplication::setFont(serif, name);
    }
}

} // namespace

class TestDesktopTheme : public QObject
{
    Q_OBJECT

    // Each screen as drawn by the app started now, pushed on the home stack.
    static QHash<QString, QImage> drawScreens()
    {
        AppRig rig;
        VelmorTest::ScreenCatalogue::answerFromFixtures(rig.api);
        if (!rig.loggedIn(Qt::ApplicationActive))
            return {};
        QHash<QString, QImage> shots;
        NavigationController *home = rig.app->homeNavController();
        for (const QString &name : kScreens) {
            VelmorTest::ScreenCatalogue::closeOverlays(rig.app->window());
            home->popToRootViewController(false);
            VelmorTest::flushDeletes();
            QPointer<ViewController> screen = ScreenRegistry::create(name, VelmorTest::ScreenCatalogue::argumentsFor(name));
            home->pushViewController(screen, false);
            VelmorTest::ScreenCatalogue::settle(rig.api, 100, 50, 4);
            if (screen)
                shots.insert(name, home->view()->grab().toImage());
        }
        VelmorTest::ScreenCatalogue::closeOverlays(rig.app->window());
        home->popToRootViewController(false);
        VelmorTest::flushDeletes();
        return shots;
    }

private slots:
    void screensLookTheSameUnderADarkTheme()
    {
        const QHash<QString, QImage> plain = drawScreens();
        QCOMPARE(plain.size(), kScreens.size());
        applyDarkDesktopTheme();
        const QHash<QString, QImage> themed = drawScreens();
        QStringList differ;
        const QString folder = QDir::temp().filePath(u"velmor-desktop-theme"_s);
        for (const QString &name : kScreens) {
            const QImage a = plain.value(name);
            const QImage b = themed.value(name);
            if (a == b)
                continue;
            QDir().mkpath(folder);
            a.save(QDir(folder).filePath(name + u"-default.png"_s));
            b.save(QDir(folder).filePath(name + u"-dark.png"_s));
            differ << name;
        }
        QVERIFY2(differ.isEmpty(), qPrintable(u"drawn otherwise under the dark theme (pictures in %1): %2"_s.arg(
                                       folder, differ.join(u", "_s))));
        QCOMPARE(QApplication::style()->name(), u"fusion"_s);
        QCOMPARE(QApplication::palette(), AppAppearance::palette());

    }
};

VELMOR_TEST_MAIN(TestDesktopTheme)
#include "tst_desktop_theme.moc"
