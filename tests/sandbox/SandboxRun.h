/*
 * Runs the sandbox script as a child process and gives tests its folder, settings and process.
 * start() collects the output until the API line appears, the process ends or a minute passes, and
 * on failure explains itself through its argument. Call it before reading settings, since the
 * sandbox writes that file itself; a missing key reads as an empty string.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The sandbox started as scripts/run starts it (scripts/sandbox RUN_DIR) in a temporary run
// folder; ready once it has written its settings and announced itself. Stopped (SIGTERM) when
// destroyed.
class SandboxRun
{
public:
    bool start(QString *why)
    {
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMOR_SANDBOX"), QStringLiteral(VELMOR_SANDBOX_PROGRAM));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VELMOR_SOURCE_DIR "/scripts/sandbox"), {m_dir.path()});
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            m_process.waitForReadyRead(100);
            m_log += m_process.readAll();
            // The log is searched as a whole because the line may arrive in pieces. The comma
            // expression sets the reason and yields false when the settings file is absent.
            if (m_log.contains("velmor-sandbox-api: API on"))
                return QFile::exists(configFile()) || (*why = QStringLiteral("no sandbox.ini"), false);
            if (m_process.state() == QProcess::NotRunning) {
                *why = QStringLiteral("the sandbox ended: ") + QString::fromLocal8Bit(m_log);
                return false;
            }
        }
        *why = QStringLiteral("the sandbox did not start: ") + QString::fromLocal8Bit(m_log);
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Runs before the members are destroyed, so the process is stopped before its temporary folder
    // is removed. After an earlier stop() it does nothing.
    ~SandboxRun() { stop(); }

    QString folder() const { return m_dir.path(); }
    QString configFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("sandbox.ini")); }
    QString setting(const QString &key) const { return QSettings(configFile(), QSettings::IniFormat).value(key).toString(); }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
};
