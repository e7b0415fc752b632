/*
 * Builds screens from their class names through a shared table of factories, so callers need no
 * header of the screen they open. Registrations fill the table, create() looks a name up and falls
 * back to a placeholder, and isScreen() recognises either result.
 */
#include "ScreenRegistry.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QHash<QString, ScreenRegistry::Factory> &factories()
{
    // Local to the function, so the table exists whichever file's static registration runs first.
    static QHash<QString, ScreenRegistry::Factory> table;
    return table;
}
} // namespace

void ScreenRegistry::registerScreen(const QString &name, Factory factory)
{
    // Registering a name twice keeps the later factory.
    factories().insert(name, std::move(factory));
}

bool ScreenRegistry::isRegistered(const QString &name)
{
    return factories().contains(name);
}

ViewController *ScreenRegistry::create(const QString &name, const QString &title)
{
    const auto it = factories().constFind(name);
    // An empty factory and one that returns null both end in the placeholder too.
    ViewController *screen = it != factories().constEnd() && *it ? (*it)() : nullptr;
    if (!screen)
        screen = new PlaceholderViewController(name);
    if (!title.isEmpty())
        screen->setTitle(title);
    return screen;
}

bool ScreenRegistry::isScreen(const ViewController *screen, const QString &name)
{
    if (!screen || name.isEmpty())
        return false;
    // Placeholders are told apart by their stored name, since they all have the same class.
    if (const auto *placeholder = qobject_cast<const PlaceholderViewController *>(screen))
        return placeholder->screenName() == name;
    // inherits() also accepts a subclass of the named class.
    return screen->inherits(name.toLatin1().constData());
}

QWidget *ScreenRegistry::filledView(const QString &objectName, const QColor &background)
{
    auto *view = new QWidget;
    view->setObjectName(objectName);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, background);
    view->setPalette(palette);
    return view;
}

PlaceholderViewController::PlaceholderViewController(const QString &screenName, QObject *parent)
    : ViewController(parent), m_screenName(screenName), m_message(QStringLiteral("该页面即将开放"))
{
    setTitle(screenName);
}

void PlaceholderViewController::setMessage(const QString &message)
{
    // Kept in the member because the label exists only after loadView(), which then shows the
    // latest text.
    m_message = message;
    if (m_label)
        m_label->setText(message);
}

void PlaceholderViewController::loadView()
{
    QWidget *view = ScreenRegistry::filledView(QStringLiteral("placeholder:%1").arg(m_screenName), QColor(0xEE, 0xEE, 0xEE));
    auto *layout = new QVBoxLayout(view);
    m_label = new QLabel(m_message, view);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    setView(view);
}
