#include "ScreenRegistry.h"

#include "FenwoldColor.h"
#include "Geometry.h"
#include "Label.h"

#include <QHash>

namespace {
QHash<QString, ScreenRegistry::Factory> &factories()
{
    static QHash<QString, ScreenRegistry::Factory> table;
    return table;
}
} // namespace

void ScreenRegistry::registerScreen(const QString &name, Factory factory)
{
    if (factory)
        factories().insert(name, std::move(factory));
    else
        factories().remove(name);
}

bool ScreenRegistry::isRegistered(const QString &name)
{
    return factories().contains(name);
}

ViewController *ScreenRegistry::create(const QString &name, const QVariantMap &arguments)
{
    const Factory factory = factories().value(name);
    if (factory) {
        if (ViewController *screen = factory(arguments))
            return screen;
    }
    return new PlaceholderScreen(name, arguments);
}

PlaceholderScreen::PlaceholderScreen(const QString &screenName, const QVariantMap &arguments, QObject *parent)
    : ViewController(parent)
    , m_screenName(screenName)
    , m_arguments(arguments)
{
    setTitle(screenName);
}

void PlaceholderScreen::loadView()
{
    auto *v = new QWidget;
    v->resize(Geometry::deviceSize());
    v->setAutoFillBackground(true);
    QPalette palette = v->palette();
    palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(QStringLiteral("#f4f4f4")));
    v->setPalette(palette);
    auto *label = new Label(m_screenName, v);
    label->setTextAlignment(Qt::AlignCenter);
    label->setGeometry(0, 0, v->width(), v->height() / 2);
    setView(v);
}

void PlaceholderScreen::viewDidLoad()
{
    readyBackBarButtonItem();
}
