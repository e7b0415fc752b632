#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The build's settings (server addresses, keys, device geometry) and the data root.
//
// Values come from, in order: values set in memory (tests), the configuration file given with
// --config / VELMOR_CONFIG, and the defaults bundled as ":/velmor.ini". Keys are "group/name",
// e.g. "api/host". The data root holds Documents, Library/Caches, tmp and the preferences; it is
// taken from --data-root / VELMOR_DATA_ROOT, else the user's data folder.
class AppSettings
{
public:
    static AppSettings &instance();

    // Reads --config FILE, --data-root DIR (and their environment variables). Returns the
    // arguments that are not settings options. Unknown options are left for the caller.
    QStringList configure(const QStringList &arguments);
    // Direct configuration; empty strings fall back to the environment, then to the defaults.
    void configure(const QString &configFile, const QString &dataRoot);

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    int integer(const QString &key, int fallback = 0) const;
    double real(const QString &key, double fallback = 0) const;
    bool flag(const QString &key, bool fallback = false) const;
    bool contains(const QString &key) const;

    // In-memory override (tests, command-line switches). An invalid value removes the override.
    void setOverride(const QString &key, const QVariant &value);
    void clearOverrides();

    QString configFile() const { return m_configFile; }
    QString dataRoot() const { return m_dataRoot; }
    // Empty when the configuration can be used; else one line naming the path and what is wrong
    // with it: a settings file that is missing, a folder, unreadable or not INI, or a data root
    // that is not a folder or not writable.
    QString configurationProblem() const;

    // The user's preferences (an INI file under the data root), keys as the screens name them.
    QSettings &preferences();

    static QString usageText();

private:
    AppSettings();
    void load();

    QString m_configFile;
    QString m_dataRoot;
    QVariantHash m_overrides;
    std::unique_ptr<QSettings> m_file;
    std::unique_ptr<QSettings> m_defaults;
    std::unique_ptr<QSettings> m_preferences;
};
