/*
 * Maps screen names to factories and builds screens from them, falling back to a placeholder that
 * shows a short message. Lookups and changes go through one table accessor, which first takes in
 * the registrations waiting in the pending list. The placeholder remembers the name it stands for,
 * so a screen can be recognised by name whether or not it was really built.
 */
#include "ScreenRegistry.h"

#include "FenwoldColor.h"
#include "FenwoldView.h"
#include "Geometry.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QHash<QString, ScreenRegistry::Factory> &factories()
{
    static QHash<QString, ScreenRegistry::Factory> table;
    // The loop variable is a reference to the list head itself, so walking the list also empties
    // it and each entry is inserted once. Entries linked in later are picked up by the next call.
    for (auto *&head = ScreenRegistry::pending; head; head = head->next)
        table.insert(QString::fromLatin1(head->name), ScreenRegistry::Factory(head->function));
    return table;
}
} // namespace

void ScreenRegistry::registerScreen(const QString &name, Factory factory)
{
    // The accessor drains the pending list before this insert, so a factory given here replaces a
    // pending one of the same name.
    if (factory)
        factories().insert(name, std::move(factory));
    else
        factories().remove(name);
}

bool ScreenRegistry::isRegistered(const QString &name)
{
    return factories().contains(name);
}

QStringList ScreenRegistry::names()
{
    QStringList out = factories().keys();
    out.sort();
    return out;
}

ViewController *ScreenRegistry::create(const QString &name, const QVariantMap &arguments)
{
    const Factory factory = factories().value(name);
    ViewController *screen = factory ? factory(arguments) : nullptr;
    // Covers both an unknown name and a factory that returned null, so the result is never null.
    if (!screen)
        screen = new PlaceholderViewController(name, arguments);
    const QString title = arguments.value(QStringLiteral("title")).toString();
    // Applied after construction, so it wins over the title the screen gave itself, including a
    // placeholder's "entryTitle".
    if (!title.isEmpty())
        screen->setTitle(title);
    return screen;
}

bool ScreenRegistry::isScreen(const ViewController *screen, const QString &name)
{
    if (!screen || name.isEmpty())
        return false;
    // Tested first, because a placeholder's own class name says nothing about the screen it
    // replaces.
    if (const auto *placeholder = qobject_cast<const PlaceholderViewController *>(screen))
        return placeholder->screenName() == name;
    // inherits() walks the meta-object chain, so an instance of a subclass matches as well.
    return screen->inherits(name.toLatin1().constData());
}

QWidget *ScreenRegistry::filledView(const QString &objectName, const QColor &background)
{
    // Created without a parent, so the caller must take ownership.
    auto *view = new QWidget;
    view->setObjectName(objectName);
    view->resize(Geometry::deviceSize());
    Fenwold::View::setBackgroundColor(view, background);
    return view;
}

PlaceholderViewController::PlaceholderViewController(const QString &screenName, const QVariantMap &arguments,
                                                     QObject *parent)
    : ViewController(parent)
    , m_screenName(screenName)
    , m_arguments(arguments)
    , m_message(QStringLiteral("敬请期待"))
{
    // Titled like the entry that opened it (ScreenRegistry::create applies a "title" argument).
    const QString entryTitle = arguments.value(QStringLiteral("entryTitle")).toString();
    setTitle(entryTitle.isEmpty() ? m_message : entryTitle);
}

void PlaceholderViewController::setMessage(const QString &message)
{
    m_message = message;
    // Before loadView() there is no label yet; the stored text is then used when the label is
    // made.
    if (m_label)
        m_label->setText(message);
}

void PlaceholderViewController::loadView()
{
    QWidget *view = ScreenRegistry::filledView(QStringLiteral("placeholder:%1").arg(m_screenName),
                                               Fenwold::Color::colorWithHexString(QStringLiteral("#f4f4f4")));
    auto *layout = new QVBoxLayout(view);
    m_label = new QLabel(m_message, view);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QFont font = m_label->font();
    font.setPixelSize(18);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Fenwold::Color::colorWithHexString(QStringLiteral("#8a8a8a")));
    m_label->setPalette(palette);
    layout->addWidget(m_label);
    setView(view);
}

void PlaceholderViewController::viewDidLoad()
{
    readyBackBarButtonItem();
}

QJsonObject ScreenRegistry::objectArgument(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJsonObject>())
        return value.value<QJsonObject>();
    // A value that can't be read as a map gives an empty object.
    return QJsonObject::fromVariantMap(value.toMap());
}
