// Opens every registered screen in turn on the home stack of a logged-in app (offscreen, the API
// answering at once from the reply fixtures, the web engine started before the timing) and
// measures the time from the tap, when the screen is made, to the first frame painted of its view
// after it is pushed without animation: wall time and the GUI thread's CPU time, the median of
// VELMOR_BENCH_RUNS runs (5 unless given) per screen. Prints every screen, the median over all of
// them and the slowest five next to the target; slowness never fails it.
// VELMOR_BENCH_SCREENS=Name,Name... limits it to those screens (for profiling).

#include "AppRig.h"
#include "AppWindow.h"
#include "BaseWebViewController.h"
#include "NavigationController.h"
#include "ScreenCatalogue.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "WebView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr double kTargetMs = 50;
// Limit for a single run; a screen that reaches it gets a note instead of figures.
constexpr int kFrameWaitMs = 5000;

// An unset, unreadable or zero variable reads as 0 and gives 5, while a negative one is raised to
// 1, so at least one run takes place.
int benchRuns() { return std::max(1, qEnvironmentVariableIntValue("VELMOR_BENCH_RUNS") ?: 5); }

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 4, 1, 3, 2 gives 2.5. An empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Counts only the calling thread, so both readings of a difference must come from the same thread.
// 2 s and 500000 ns give 2000.5.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Printed with the results because other work on the machine lengthens the wall times; "?" where
// the file cannot be opened.
QByteArray loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
}

// Notes the first paint event of a screen's view (or of anything inside it).
class FirstFrameWatch : public QObject
{
public:
    // Turns null by itself if the screen is deleted while the benchmark waits, which is how a
    // closed screen is told from a slow one.
    QPointer<ViewController> screen;
    bool painted = false;

    // Installed on the application, so it sees the events of every widget and must filter by
    // ancestry. It returns false to let each event through; the paint itself follows this call.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // isViewLoaded() is asked before view(), so that watching does not itself cause the view
        // to be made.
        if (!painted && event->type() == QEvent::Paint && screen && screen->isViewLoaded()) {
            QWidget *view = screen->view();
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == view || view->isAncestorOf(widget)))
                painted = true;
        }
        return false;
    }
};

// An empty note means that the runs all painted. With a note, the times are left out of the table,
// the medians and the slowest list.
struct ScreenFigures
{
    QString name;
    double wallMs = 0;
    double cpuMs = 0;
    double firstWallMs = 0;
    QString note;
};

} // namespace

class BenchScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppRig> m_rig;

    void settle() { VelmorTest::ScreenCatalogue::settle(m_rig->api, 100, 20, 3); }

    // Undoes a run, outside the timed stretch: overlays go first, then the pushed screens, then
    // their deferred deletions, and settle() comes last so that leftover work does not fall into
    // the next measurement.
    void backToHome()
    {
        VelmorTest::ScreenCatalogue::closeOverlays(m_rig->app->window());
        if (NavigationController *home = m_rig->app->homeNavController())
            home->popToRootViewController(false);
        VelmorTest::flushDeletes();
        settle();
    }

    // The web engine's first start (its profile and render process) happens before any timing.
    static void startWebEngine(QWidget *host)
    {
        WebView *web = BaseWebViewController::createWebView();
        web->setParent(host);
        web->setGeometry(0, 0, 100, 100);
        web->show();
        web->loadHTMLString(QStringLiteral("<p>velmor</p>"));
        // The result is dropped on purpose: if the page is still loading after 20 s, the benchmark
        // goes on regardless.
        static_cast<void>(QTest::qWaitFor([web] { return !web->isLoading(); }, 20000));
        delete web;
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<AppRig>();
        // The replies must be in place before the login below sends its first requests.
        VelmorTest::ScreenCatalogue::answerFromFixtures(m_rig->api);
        QVERIFY(m_rig->loggedIn(Qt::ApplicationActive));
        QVERIFY(m_rig->app->homeNavController());
        startWebEngine(m_rig->app->window());
        backToHome();
    }

    // Takes the app down while the test run is still active, rather than whenever the test object
    // is destroyed.
    void cleanupTestCase() { m_rig.reset(); }

    void everyScreenToItsFirstFrame()
    {
        const int runs = benchRuns();
        // An unset variable gives an empty list, which means no limit.
        const QStringList only = qEnvironmentVariable("VELMOR_BENCH_SCREENS").split(u',', Qt::SkipEmptyParts);
        NavigationController *home = m_rig->app->homeNavController();
        FirstFrameWatch watch;
        qApp->installEventFilter(&watch);

        std::vector<ScreenFigures> figures;
        QStringList skipped;
        for (const QString &name : ScreenRegistry::names()) {
            if (!only.isEmpty() && !only.contains(name))
                continue;
            if (const QString reason = VelmorTest::ScreenCatalogue::skipReason(name); !reason.isEmpty()) {
                skipped << QStringLiteral("%1 (%2)").arg(name, reason);
                continue;
            }
            std::vector<double> wall, cpu;
            ScreenFigures f;
            f.name = name;
            for (int run = 0; run < runs; ++run) {
                const QVariantMap arguments = VelmorTest::ScreenCatalogue::argumentsFor(name);
                // Cleared before the screen exists, so that a paint from the previous run cannot
                // end this one. The arguments are prepared above, outside the timing.
                watch.painted = false;
                QElapsedTimer timer;
                const double cpuStart = threadCpuMs();
                timer.start();
                // Set before the push, so that a frame painted during the push already counts.
                watch.screen = ScreenRegistry::create(name, arguments);
                home->pushViewController(watch.screen, false);
                // processEvents() returns when nothing is pending instead of sleeping, so this
                // polling is part of the CPU figure too.
                while (!watch.painted && timer.elapsed() < kFrameWaitMs)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const double ms = timer.nsecsElapsed() / 1e6, cpuMs = threadCpuMs() - cpuStart;
                if (!watch.painted) {
                    // One run without a frame ends the measurement of this screen, and the note
                    // hides any earlier good runs.
                    f.note = watch.screen ? QStringLiteral("no frame within %1 ms").arg(kFrameWaitMs)
                                          : QStringLiteral("closed before its first frame");
                    backToHome();
                    break;
                }
                // The first run is also shown on its own, since it can include one-time costs, but
                // it still counts towards the median.
                if (run == 0)
                    f.firstWallMs = ms;
                wall.push_back(ms);
                cpu.push_back(cpuMs);
                backToHome();
            }
            f.wallMs = median(wall);
            f.cpuMs = median(cpu);
            figures.push_back(f);
        }
        watch.screen = nullptr;
        qApp->removeEventFilter(&watch);

        qInfo("screens from the tap to the first painted frame, median of %d runs (load average %s):", runs,
              loadAverage().constData());
        qInfo("  %-44s %9s %9s %9s", "screen", "wall ms", "CPU ms", "1st run");
        std::vector<double> medians;
        int over = 0;
        for (const ScreenFigures &f : figures) {
            if (!f.note.isEmpty()) {
                qInfo("  %-44s %s", qPrintable(f.name), qPrintable(f.note));
                continue;
            }
            medians.push_back(f.wallMs);
            // Adds 1 when the comparison holds; exactly 50 ms is still within the target.
            over += f.wallMs > kTargetMs;
            qInfo("  %-44s %9.1f %9.1f %9.1f%s", qPrintable(f.name), f.wallMs, f.cpuMs, f.firstWallMs,
                  f.wallMs > kTargetMs ? "  over target" : "");
        }
        for (const QString &s : std::as_const(skipped))
            qInfo("  skipped: %s", qPrintable(s));
        std::vector<ScreenFigures> slowest;
        std::copy_if(figures.begin(), figures.end(), std::back_inserter(slowest),
                     [](const ScreenFigures &f) { return f.note.isEmpty(); });
        std::sort(slowest.begin(), slowest.end(),
                  [](const ScreenFigures &a, const ScreenFigures &b) { return a.wallMs > b.wallMs; });
        qInfo("median over %zu screens: %.1f ms wall (target: every screen <= %.0f ms; %d over)", medians.size(),
              median(medians), kTargetMs, over);
        qInfo("slowest five:");
        // Prints fewer than five when fewer screens were measured, for example with a short
        // VELMOR_BENCH_SCREENS list.
        for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
            qInfo("  %-44s %9.1f ms wall %9.1f ms CPU", qPrintable(slowest[i].name), slowest[i].wallMs,
                  slowest[i].cpuMs);
    }
};

VELMOR_TEST_MAIN(BenchScreens)
#include "bench_screens.moc"
