#pragma once

#include "ViewController.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// Screens opened by name, so that a screen can open another one whose subsystem registers it
// later (or not at all). An unregistered name gives a PlaceholderScreen.
class ScreenRegistry
{
public:
    ScreenRegistry() = delete;

    // Makes the screen; `arguments` carry what the opener passes (documented by each name).
    using Factory = std::function<ViewController *(const QVariantMap &arguments)>;

    // Registers or replaces the factory of `name`; an empty factory removes it.
    static void registerScreen(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);
    // A new screen, not owned by anyone yet: the registered one, else a placeholder.
    static ViewController *create(const QString &name, const QVariantMap &arguments = {});
};

// A plain screen standing in for one that is not built: the screen's name as title and text,
// and the back button.
class PlaceholderScreen : public ViewController
{
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString &screenName, const QVariantMap &arguments = {}, QObject *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QVariantMap arguments() const { return m_arguments; }

    void loadView() override;
    void viewDidLoad() override;

private:
    QString m_screenName;
    QVariantMap m_arguments;
};
