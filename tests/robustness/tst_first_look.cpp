// What a new user sees first: titles that fit, pictures that exist, placeholder pages that read
// well, and the gallery's pictures (also when run as root).
#include "BarButtonItem.h"
#include "FenwoldImage.h"
#include "NavigationBar.h"
#include "ScreenRegistry.h"
#include "TestMain.h"
#include "ViewController.h"
#include "WeatherView.h"
#include "Label.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

// Builds widgets and screens in the test process and reads back their text, fonts and geometry, so
// a cut title, an overlap or an unreadable size shows up as a failed comparison. The last test
// instead starts the gallery as a separate program and judges it by its exit and the files it
// leaves. A slot ending in _data supplies rows to the slot of the same name without that ending,
// and the columns are fetched by name. Each test makes its own objects, so none depends on another
// having run.
class TestFirstLook : public QObject
{
    Q_OBJECT
private slots:
    void aLongTitleEndsInAnEllipsisAndKeepsTheItems()
    {
        NavigationBar bar;
        bar.resize(320, 44);
        ViewController screen;
        const QString title = QStringLiteral("一个非常非常长的页面标题，远远超过导航栏能放下的宽度，还在继续");
        screen.setTitle(title);
        screen.setLeftBarButtonItems({new BarButtonItem(QStringLiteral("返回"), &screen)});
        screen.setRightBarButtonItems({new BarButtonItem(QStringLiteral("保存"), &screen)});
        bar.showItem(&screen, false, {});
        // A child's isVisible() is true only while its ancestors are shown, so the bar must be
        // shown before the items are checked.
        bar.show();

        // This pointer is read again after the second showItem, so the test also relies on the bar
        // keeping the same label when the title changes.
        QLabel *label = bar.findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(bar.titleText(), title);
        QVERIFY2(label->text().endsWith(QStringLiteral("…")), qPrintable(label->text()));
        QVERIFY(label->text().startsWith(title.left(2)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        const QRect titleRect = label->geometry();
        // Geometry is relative to a widget's parent, so the overlap check has meaning only while
        // the items and the label share one coordinate origin.
        for (QWidget *item : bar.leftItemWidgets() + bar.rightItemWidgets()) {
            QVERIFY(item->isVisible());
            QVERIFY(!item->geometry().intersects(titleRect));
        }
        // A short title is shown whole.
        screen.setTitle(QStringLiteral("设置"));
        bar.showItem(&screen, false, {});
        QCOMPARE(label->text(), QStringLiteral("设置"));
    }

    void tipTextStaysReadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("long") << QStringLiteral("今日限行尾号 3 和 8") << 2;
        QTest::newRow("short") << QStringLiteral("3和8") << 1;
        // No place to break: one line, shrunk, never "°C" on a line of its own.
        QTest::newRow("temperature range") << QStringLiteral("18℃~26℃") << 1;
    }
    void tipTextStaysReadable()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        // The strip's cells on a 320-point screen.
        WeatherView strip(QRectF(0, 0, 320, 28));
        strip.refreshRestLicense(text);
        Label *tip = strip.weatherCell2()->tipLabel();
        QVERIFY(tip->showsWholeText());
        QCOMPARE(tip->numberOfLines(), lines);
        // QFontInfo reports the font really used, which can differ from the one requested; one
        // pixel below the smallest tip size is still accepted.
        QVERIFY2(QFontInfo(tip->drawnFont()).pixelSize() >= WeatherCellView::kSmallestTipPixels - 1,
                 qPrintable(QString::number(QFontInfo(tip->drawnFont()).pixelSize())));
        QVERIFY(strip.weatherCell2()->rect().contains(tip->geometry()));
        // Every line is drawn whole: the lines fit the height and no line is cut.
        const QSizeF needed = tip->textSize(QSizeF(tip->width(), 0));
        // For the two-line row, a line spacing of 12 would need a label at least 24 high.
        QVERIFY(QFontMetricsF(tip->drawnFont()).lineSpacing() * lines <= tip->height());
        QVERIFY(needed.width() <= tip->width());
        QVERIFY(!tip->grab().isNull());
    }

    void messageCentrePicturesAreInTheBundle()
    {
        // The name doubles as the failure message, so the first picture that fails to load is
        // identified; the names after it are then not tried.
        for (const char *name : {"bsk_message_fault", "bsk_message_collision", "bsk_message_maintenance",
                                 "bsk_message_speeding", "bsk_message_towing", "bsk_message_lowvoltage",
                                 "bsk_message_power", "bsk_message_safety", "bsk_message_information",
                                 "bsk_message_heart", "bsk_message_pick_me", "bsk_location_on", "bsk_location_off",
                                 "bsk_location_line"})
            QVERIFY2(!Fenwold::Image::imageNamed(QString::fromLatin1(name)).isNull(), name);
    }

    void placeholderPagesReadWell_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title");
        QTest::newRow("entry title") << QVariantMap{{"entryTitle", "违章查询"}} << QStringLiteral("违章查询");
        QTest::newRow("title argument wins") << QVariantMap{{"entryTitle", "入口"}, {"title", "标题"}} << QStringLiteral("标题");
        QTest::newRow("no title") << QVariantMap{} << QStringLiteral("敬请期待");
    }
    void placeholderPagesReadWell()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, title);
        // The name stands for a screen that is not there yet: create must still return a usable
        // screen, which the test owns.
        std::unique_ptr<ViewController> screen(ScreenRegistry::create(QStringLiteral("NoSuchScreenYetViewController"), arguments));
        QCOMPARE(screen->title(), title);
        QLabel *line = screen->view()->findChild<QLabel *>();
        QVERIFY(line);
        // The line on the page is the same for all rows; only the screen's title follows the
        // arguments.
        QCOMPARE(line->text(), QStringLiteral("敬请期待"));
        QVERIFY(QFontInfo(line->font()).pixelSize() >= 16);
    }

    void galleryWritesEveryPictureAlsoAsRoot()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program itself must know the web engine's rule for root, not the test's environment.
        env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess gallery;
        gallery.setProcessEnvironment(env);
        gallery.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmor-gallery")),
                      {QStringLiteral("--screenshots"), dir.path(), QStringLiteral("--data-root"), dir.filePath("root")});
        QVERIFY(gallery.waitForFinished(90000));
        // An exit code means something only after a normal exit, so both are checked, and the
        // gallery's error output becomes the failure message.
        QVERIFY2(gallery.exitStatus() == QProcess::NormalExit && gallery.exitCode() == 0,
                 gallery.readAllStandardError().constData());
        const QStringList pictures = QDir(dir.path()).entryList({QStringLiteral("gallery-*.png")}, QDir::Files);
        QVERIFY2(pictures.size() >= 7, qPrintable(pictures.join(' ')));
        // The numbers must run from 0 without a gap: with 7 pictures, gallery-0.png to
        // gallery-6.png. Looking each name up avoids depending on the listing's order, where
        // gallery-10 sorts before gallery-2.
        for (int i = 0; i < pictures.size(); ++i)
            QVERIFY(pictures.contains(QStringLiteral("gallery-%1.png").arg(i)));
    }
};

VELMOR_TEST_MAIN(TestFirstLook)
#include "tst_first_look.moc"
