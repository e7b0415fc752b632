// Start-up of the app as a whole process next to a minimal Qt Widgets program: wall time and CPU
// time (medians of several alternating runs after one warm-up run each) and peak memory; then the
// road to a painted home screen against the local sandbox API (--demo-login --screenshot). Prints
// the figures and their ratios; fails only when a program does not start and exit cleanly.
// The minimal program is also timed loading every outside library the app links, to show what
// mapping them costs by itself. VELMOR_BENCH_RUNS sets the number of timed runs (3 unless given).

#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Run
{
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

double msecs(const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

// Runs the program to its end (at most 60 s) and measures it by its own resource use.
Run runProcess(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    const auto deadline = start + std::chrono::seconds(60);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = msecs(usage.ru_utime) + msecs(usage.ru_stime);
    run.peakMiB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary
{
    double wallMs, cpuMs, peakMiB;
};

Summary summarise(const std::vector<Run> &runs)
{
    std::vector<double> wall, cpu, peak;
    for (const Run &r : runs) {
        wall.push_back(r.wallMs);
        cpu.push_back(r.cpuMs);
        peak.push_back(r.peakMiB);
    }
    return {median(wall), median(cpu), median(peak)};
}

int benchRuns() { return std::max(1, qEnvironmentVariableIntValue("VELMOR_BENCH_RUNS") ?: 3); }

QByteArray loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
}

} // namespace

class BenchStartup : public QObject
{
    Q_OBJECT
private slots:
    void appNextToMinimalProgram()
    {
        const int runs = benchRuns();
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QStringList app{QStringLiteral(VELMOR_APP_PATH), QStringLiteral("--quit-after-start"),
                              QStringLiteral("--data-root"), root.path()};
        const QStringList minimal{QStringLiteral(VELMOR_MINIMAL_PATH)};
        const QStringList linked{QStringLiteral(VELMOR_MINIMAL_LINKED_PATH)};

        // One untimed run each: the first start of the app makes its data root and caches.
        QVERIFY2(runProcess(app).ok, "the app did not start and exit cleanly");
        QVERIFY2(runProcess(minimal).ok, "the minimal program did not start and exit cleanly");
        QVERIFY2(runProcess(linked).ok, "the minimal program with the app's libraries did not start and exit cleanly");

        std::vector<Run> appRuns, minimalRuns, linkedRuns;
        for (int i = 0; i < runs; ++i) {
            appRuns.push_back(runProcess(app));
            minimalRuns.push_back(runProcess(minimal));
            linkedRuns.push_back(runProcess(linked));
            QVERIFY(appRuns.back().ok && minimalRuns.back().ok && linkedRuns.back().ok);
        }
        const Summary a = summarise(appRuns), m = summarise(minimalRuns), l = summarise(linkedRuns);
        qInfo("start-up, median of %d runs (load average %s):", runs, loadAverage().constData());
        qInfo("  velmor --quit-after-start: %7.1f ms wall, %7.1f ms CPU, %6.1f MiB peak", a.wallMs, a.cpuMs, a.peakMiB);
        qInfo("  minimal Qt Widgets program: %6.1f ms wall, %7.1f ms CPU, %6.1f MiB peak", m.wallMs, m.cpuMs, m.peakMiB);
        qInfo("  minimal program loading the app's outside libraries: %6.1f ms wall (%.2fx the minimal program)",
              l.wallMs, l.wallMs / m.wallMs);
        qInfo("  ratio to the minimal program loading the app's libraries: %.2fx wall (target: <= 1.3x wall)",
              a.wallMs / l.wallMs);
        qInfo("  ratio to the plain minimal program: %.2fx wall, %.2fx CPU, %.2fx peak memory (for reference)",
              a.wallMs / m.wallMs, a.cpuMs / m.cpuMs, a.peakMiB / m.peakMiB);
    }

    // Splash, system initialisation, the demo account's login and the home screen, each run on a
    // fresh data root. The figure includes the app's own fixed waits: 0.8 s before the demo login
    // is sent and 1 s for the home screen to settle before its picture is taken.
    void homeScreenAgainstSandbox()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("sandbox.ini"));
        QProcess sandbox;
        sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sandbox.start(QStringLiteral(VELMOR_SANDBOX_PATH), {QStringLiteral("--port"), QStringLiteral("0"),
                                                            QStringLiteral("--violation-port"), QStringLiteral("0"),
                                                            QStringLiteral("--write-config"), config});
        QVERIFY2(sandbox.waitForStarted(10000), "the sandbox API did not start");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(config).size() > 0, 10000);

        const int runs = benchRuns();
        std::vector<Run> homeRuns;
        for (int i = 0; i < runs; ++i) {
            const QString root = dir.filePath(QStringLiteral("root-%1").arg(i));
            const QString shot = dir.filePath(QStringLiteral("home-%1.png").arg(i));
            homeRuns.push_back(runProcess({QStringLiteral(VELMOR_APP_PATH), QStringLiteral("--config"), config,
                                           QStringLiteral("--data-root"), root, QStringLiteral("--demo-login"),
                                           QStringLiteral("--screenshot"), shot}));
            QVERIFY2(homeRuns.back().ok, "the app did not reach the home screen");
            QVERIFY(QFileInfo(shot).size() > 0);
        }
        sandbox.kill();
        sandbox.waitForFinished(5000);
        const Summary h = summarise(homeRuns);
        qInfo("home screen, median of %d runs (load average %s):", runs, loadAverage().constData());
        qInfo("  velmor --demo-login --screenshot: %7.1f ms wall (1800 ms of it fixed waits), %7.1f ms CPU, %6.1f MiB peak",
              h.wallMs, h.cpuMs, h.peakMiB);
    }
};

VELMOR_TEST_MAIN(BenchStartup)
#include "bench_startup.moc"
