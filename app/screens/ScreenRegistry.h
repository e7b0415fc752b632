#pragma once

#include "NamedRegistry.h"
#include "ViewController.h"

#include <QColor>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <functional>

// The program's screens by class name, so that a screen can open another one whose subsystem
// registers it later (or not at all). An unregistered name opens as a PlaceholderViewController.
// Subsystems register their screens with VELMOR_REGISTER_SCREEN.
class ScreenRegistry
{
public:
    ScreenRegistry() = delete;

    // Makes the screen; `arguments` carry what the opener passes (documented by each name).
    using Factory = std::function<ViewController *(const QVariantMap &arguments)>;
    using Pending = PendingRegistration<ViewController *(*)(const QVariantMap &arguments)>;
    // VELMOR_REGISTER_SCREEN's registrations, taken over at the registry's first use.
    static inline Pending *pending = nullptr;

    // Registers or replaces the factory of `name`; an empty factory removes it.
    static void registerScreen(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);
    // The registered names, sorted.
    static QStringList names();
    // A new screen, not owned by anyone yet: the registered one, else a placeholder. A non-empty
    // "title" argument becomes its title.
    static ViewController *create(const QString &name, const QVariantMap &arguments = {});
    // Whether `screen` is the screen called `name`: an instance of that class, or its placeholder.
    static bool isScreen(const ViewController *screen, const QString &name);
    // An argument that carries a JSON object, handed over as a QJsonObject or as a map.
    static QJsonObject objectArgument(const QVariant &value);
    // A screen's root view filled with `background`, named for tests and pictures.
    static QWidget *filledView(const QString &objectName, const QColor &background);
};

// A callback handed to a screen in its arguments (QVariant::fromValue), such as a form's result
// or success block; each screen documents what it passes.
using ScreenBlock = std::function<void(const QVariant &result)>;
Q_DECLARE_METATYPE(ScreenBlock)

// Stands in for a screen whose subsystem does not exist yet: the line "敬请期待" under the title of
// the entry that opened it (argument "title", else "entryTitle", else "敬请期待").
class PlaceholderViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PlaceholderViewController(const QString &screenName, const QVariantMap &arguments = {},
                                       QObject *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QVariantMap arguments() const { return m_arguments; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);

    void loadView() override;
    void viewDidLoad() override;

private:
    QString m_screenName;
    QVariantMap m_arguments;
    QString m_message;
    class QLabel *m_label = nullptr;
};

#define VELMOR_REGISTER_SCREEN(Class)                                                                 \
    namespace {                                                                                        \
    ScreenRegistry::Pending velmorScreen_##Class(                                                      \
        #Class, [](const QVariantMap &) -> ViewController * { return new Class; }, ScreenRegistry::pending); \
    }
