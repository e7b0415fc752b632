/*
 * Resolves each setting through three layers: overrides, the configuration file, then the bundled
 * defaults. configure() settles the two paths and calls load(), which rebuilds the file layers but
 * leaves the overrides alone. The typed readers all go through value() and turn its result into
 * text, a number or a flag. configure() reports no errors itself, so configurationProblem() has to
 * be asked after it.
 */
#include "AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString envValue(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}
} // namespace

AppSettings &AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}

AppSettings::AppSettings()
{
    // Two empty paths mean environment or defaults, so instance() already gives usable values
    // before the arguments are read.
    configure(QString(), QString());
}

QStringList AppSettings::configure(const QStringList &arguments)
{
    QString config;
    QString root;
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        auto takeValue = [&](const QString &option, QString &target) {
            // Takes the value from the next argument and moves the loop past it. An option that
            // comes last without a value matches neither form and ends up in the returned list.
            if (arg == option && i + 1 < arguments.size()) {
                target = arguments.at(++i);
                return true;
            }
            if (arg.startsWith(option + QLatin1Char('='))) {
                // The extra 1 skips the equals sign: "--config=a.ini" loses 9 characters and
                // leaves "a.ini". Nothing after the sign gives an empty text, which falls back to
                // the environment.
                target = arg.mid(option.size() + 1);
                return true;
            }
            return false;
        };
        if (takeValue(QStringLiteral("--config"), config) || takeValue(QStringLiteral("--data-root"), root))
            continue;
        rest << arg;
    }
    configure(config, root);
    return rest;
}

void AppSettings::configure(const QString &configFile, const QString &dataRoot)
{
    m_configFile = configFile.isEmpty() ? envValue("VELMOR_CONFIG") : configFile;
    m_dataRoot = dataRoot.isEmpty() ? envValue("VELMOR_DATA_ROOT") : dataRoot;
    if (m_dataRoot.isEmpty()) {
        m_dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/velmor");
    }
    // Made absolute once, so a later change of the working directory does not move the root.
    m_dataRoot = QDir::cleanPath(QDir(m_dataRoot).absolutePath());
    QDir().mkpath(m_dataRoot);
    load();
}

void AppSettings::load()
{
    m_defaults = std::make_unique<QSettings>(QStringLiteral(":/velmor.ini"), QSettings::IniFormat);
    m_file.reset();
    if (!m_configFile.isEmpty())
        m_file = std::make_unique<QSettings>(m_configFile, QSettings::IniFormat);
    // The next preferences() call opens the file again under the new root. References it returned
    // earlier are invalid from here on, so callers should not keep them across configure().
    m_preferences.reset();
}

QVariant AppSettings::value(const QString &key, const QVariant &fallback) const
{
    auto it = m_overrides.constFind(key);
    if (it != m_overrides.constEnd())
        return it.value();
    // Presence decides, not content: a key with an empty value in the file still hides the bundled
    // default.
    if (m_file && m_file->contains(key))
        return m_file->value(key);
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->value(key);
    return fallback;
}

bool AppSettings::contains(const QString &key) const
{
    return m_overrides.contains(key) || (m_file && m_file->contains(key))
           || (m_defaults && m_defaults->contains(key));
}

QString AppSettings::string(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    // The fallback is for a key found in no layer; a key set to an empty text returns that empty
    // text.
    return v.isValid() ? v.toString() : fallback;
}

int AppSettings::integer(const QString &key, int fallback) const
{
    bool ok = false;
    // The whole text must be a number: " 12 " gives 12, while "12px" gives the fallback. A missing
    // key becomes an empty text, which fails the same way.
    const int v = value(key).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

double AppSettings::real(const QString &key, double fallback) const
{
    bool ok = false;
    const double v = value(key).toString().trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

bool AppSettings::flag(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // Case and outer spaces do not matter, so " Yes " is true. A word in neither list counts as
    // unset and gives the fallback.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("on"))
        return true;
    if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("off"))
        return false;
    return fallback;
}

void AppSettings::setOverride(const QString &key, const QVariant &value)
{
    if (value.isValid())
        m_overrides.insert(key, value);
    else
        m_overrides.remove(key);
}

void AppSettings::clearOverrides()
{
    m_overrides.clear();
}

QSettings &AppSettings::preferences()
{
    // Opened on first use, because the data root has to be known by then.
    if (!m_preferences) {
        const QString dir = m_dataRoot + QStringLiteral("/Library/Preferences");
        QDir().mkpath(dir);
        m_preferences = std::make_unique<QSettings>(dir + QStringLiteral("/velmor.ini"), QSettings::IniFormat);
    }
    return *m_preferences;
}

namespace {
// Why `path` is not an INI settings file, or empty: every line must be blank, a comment (; #), a
// [group] or a key=value.
QString iniProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    // One byte more than the limit is requested, so an oversized file is noticed without loading
    // all of it: 4194304 bytes pass, 4194305 do not.
    const QByteArray content = file.read(4 * 1024 * 1024 + 1);
    if (content.size() > 4 * 1024 * 1024)
        return QStringLiteral("is too large for a settings file");
    if (content.contains('\0'))
        return QStringLiteral("is not an INI settings file (binary content)");
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of Windows line ends, which would otherwise
        // hide the closing bracket of a group line.
        QByteArray line = lines.at(i).trimmed();
        // A UTF-8 byte order mark can stand before the first line only; left in place, it would
        // keep a leading "[group]" from being recognised.
        if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.contains('=')
            || (line.startsWith('[') && line.endsWith(']')))
            continue;
        return QStringLiteral("is not an INI settings file (line %1 is neither [group] nor key=value)").arg(i + 1);
    }
    return QString();
}
} // namespace

QString AppSettings::configurationProblem() const
{
    if (!m_configFile.isEmpty()) {
        const QFileInfo config(m_configFile);
        QString reason;
        if (!config.exists())
            reason = QStringLiteral("does not exist");
        else if (config.isDir())
            reason = QStringLiteral("is a folder, not a settings file");
        else
            reason = iniProblem(m_configFile);
        if (!reason.isEmpty())
            return QStringLiteral("settings file %1 %2").arg(m_configFile, reason);
    }
    const QFileInfo root(m_dataRoot);
    // configure() has already tried to create the folder, so a failure there shows up here.
    if (!root.exists())
        return QStringLiteral("data root %1 cannot be created").arg(m_dataRoot);
    if (!root.isDir())
        return QStringLiteral("data root %1 is not a folder").arg(m_dataRoot);
    // Creating a real file tests that the folder accepts writes; QTemporaryFile removes it when
    // the probe goes out of scope.
    QTemporaryFile probe(QDir(m_dataRoot).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("data root %1 is not writable (%2)").arg(m_dataRoot, probe.errorString());
    return QString();
}

QString AppSettings::usageText()
{
    return QStringLiteral(
        "  --config FILE      settings file (INI); also VELMOR_CONFIG\n"
        "  --data-root DIR    folder for documents, caches and preferences; also VELMOR_DATA_ROOT\n");
}
