#pragma once

#include "ViewController.h"

#include <QString>
#include <functional>

// The program's screens by class name, so the shell can open screens of subsystems that are
// built later. A name without a registered factory opens as a PlaceholderViewController.
// Subsystems register their screens with VELMOR_REGISTER_SCREEN.
class ScreenRegistry
{
public:
    using Factory = std::function<ViewController *()>;

    static void registerScreen(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);
    // A new screen (owned by the caller). `title`, when not empty, becomes its title.
    static ViewController *create(const QString &name, const QString &title = QString());
    // Whether `screen` is the screen called `name`: an instance of that class, or its placeholder.
    static bool isScreen(const ViewController *screen, const QString &name);
    // A screen's root view filled with `background`, named for tests and pictures.
    static QWidget *filledView(const QString &objectName, const QColor &background);
};

// Stands in for a screen whose subsystem does not exist yet: its title and a short line.
class PlaceholderViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PlaceholderViewController(const QString &screenName, QObject *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);

    void loadView() override;

private:
    QString m_screenName;
    QString m_message;
    class QLabel *m_label = nullptr;
};

#define VELMOR_REGISTER_SCREEN(Class)                                                           \
    namespace {                                                                                  \
    const bool velmorScreen_##Class = [] {                                                       \
        ScreenRegistry::registerScreen(QStringLiteral(#Class), [] { return new Class; });        \
        return true;                                                                             \
    }();                                                                                         \
    }
