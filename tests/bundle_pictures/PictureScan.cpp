#include "PictureScan.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

using namespace Qt::StringLiterals;

namespace PictureScan {

namespace {

// A lookup function: for each text parameter that names a picture, whether the name is one of the
// framework bundle's ("Fenwold") rather than the application's.
using Lookups = QHash<QString, QHash<int, bool>>;

const QRegularExpression &literalPattern()
{
    static const QRegularExpression re(QString::fromLatin1(R"re("((?:[^"\\\n]|\\.)*)")re"));
    return re;
}

bool opens(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{';
}

bool closes(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

// Walks the text from `from`, skipping string literals, and calls `step(index, depth)` for every
// other character until it returns false; `depth` counts the brackets open around the character
// (a bracket itself counts as outside), starting from `depth`.
void walk(const QString &text, qsizetype from, int depth, const std::function<bool(qsizetype, int)> &step)
{
    for (qsizetype j = from; j < text.size(); ++j) {
        const QChar c = text.at(j);
        if (c == u'"') {
            for (++j; j < text.size() && text.at(j) != u'"'; j += text.at(j) == u'\\' ? 2 : 1) {
            }
            continue;
        }
        if (closes(c))
            --depth;
        if (!step(j, depth))
            return;
        if (opens(c))
            ++depth;
    }
}

// The index just past the bracket that closes the one opened before `from`.
qsizetype closingBracket(const QString &text, qsizetype from)
{
    qsizetype end = text.size();
    walk(text, from, 1, [&](qsizetype j, int depth) {
        if (depth == 0 && closes(text.at(j))) {
            end = j + 1;
            return false;
        }
        return true;
    });
    return end;
}

// The top-level pieces of `text` separated by `separator` (brackets and literals kept whole).
QStringList splitTopLevel(const QString &text, QChar separator)
{
    QStringList parts;
    qsizetype start = 0;
    walk(text, 0, 0, [&](qsizetype j, int depth) {
        if (depth == 0 && text.at(j) == separator) {
            parts.append(text.mid(start, j - start));
            start = j + 1;
        }
        return true;
    });
    parts.append(text.mid(start));
    return parts;
}

// The arguments of the call whose '(' ends just before `from`.
QStringList callArguments(const QString &text, qsizetype from)
{
    const qsizetype end = closingBracket(text, from);
    return splitTopLevel(text.mid(from, end - 1 - from), u',');
}

} // namespace

// A picture name: letters, digits, '_' and '-', with at least one letter.
bool isPictureName(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_\\-]*$"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    return re.match(text).hasMatch() && letter.match(text).hasMatch();
}

QStringList literalsIn(const QString &text)
{
    QStringList out;
    for (auto it = literalPattern().globalMatch(text); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

namespace {

// `text` without the wrappers that only turn a literal or a name into a string, and with every
// remaining bracketed group emptied: what is left is the expression's top level.
QString topLevel(const QString &text)
{
    static const QRegularExpression wrappers(
        QString::fromLatin1(R"(\b(?:QString::fromLatin1|QString::fromUtf8|QLatin1String|QStringLiteral|QString)\s*\()"));
    QString t = text;
    for (auto m = wrappers.match(t); m.hasMatch(); m = wrappers.match(t)) {
        const qsizetype end = closingBracket(t, m.capturedEnd());
        t = t.left(m.capturedStart()) + t.mid(m.capturedEnd(), end - 1 - m.capturedEnd()) + t.mid(end);
    }
    QString out;
    int depth = 0;
    for (qsizetype j = 0; j < t.size(); ++j) {
        const QChar c = t.at(j);
        if (c == u'"') {
            const qsizetype s = j;
            for (++j; j < t.size() && t.at(j) != u'"'; j += t.at(j) == u'\\' ? 2 : 1) {
            }
            if (depth == 0)
                out += t.mid(s, j - s + 1);
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            if (depth++ == 0)
                out += c;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0)
                out += c;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// A function definition: name, parameter list and the body's text.
struct Definition {
    QString name;
    QStringList parameters;
    QString body;
};

QList<Definition> definitionsIn(const QString &text)
{
    static const QRegularExpression head(QString::fromLatin1(R"(\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?\{)"));
    static const QSet<QString> keywords{QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                        QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return")};
    QList<Definition> out;
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (keywords.contains(m.captured(1)))
            continue;
        const qsizetype end = closingBracket(text, m.capturedEnd());
        QStringList parameters;
        if (!m.captured(2).trimmed().isEmpty())
            parameters = m.captured(2).split(u',');
        out.append({m.captured(1), parameters, text.mid(m.capturedEnd(), end - m.capturedEnd())});
    }
    return out;
}

QString parameterName(const QString &parameter)
{
    static const QRegularExpression last(QString::fromLatin1(R"((\w+)\s*$)"));
    return last.match(parameter.section(u'=', 0, 0).trimmed()).captured(1);
}

QRegularExpression callsOf(const Lookups &lookups)
{
    QStringList names;
    for (auto it = lookups.cbegin(); it != lookups.cend(); ++it)
        names.append(QRegularExpression::escape(it.key()));
    // Member calls count too (`group->setImages(…)`, `view.setImages(…)`).
    return QRegularExpression(QString::fromLatin1(R"((?<!\w)(?:Fenwold::Image::)?(%1)\s*\()").arg(names.join(u'|')));
}


// imageNamed(name, "Fenwold") reads the framework bundle.
bool readsFrameworkBundle(const QString &function, const QStringList &arguments)
{
    return function == u"imageNamed" && arguments.size() == 2 && arguments.at(1).contains(u"\"Fenwold\"");
}

// Calls `visit(function, argument, framework)` for every picture-name argument of every call of
// the lookups in the text.
void forEachNameArgument(const QString &text, const Lookups &lookups,
                         const std::function<void(const QString &, const QString &, bool)> &visit)
{
    const QRegularExpression calls = callsOf(lookups);
    for (auto it = calls.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QStringList arguments = callArguments(text, m.capturedEnd());
        const auto &indexes = lookups.value(m.captured(1));
        for (auto ix = indexes.cbegin(); ix != indexes.cend(); ++ix)
            if (ix.key() < arguments.size())
                visit(m.captured(1), arguments.at(ix.key()),
                      ix.value() || readsFrameworkBundle(m.captured(1), arguments));
    }
}

class Scanner
{
public:
    explicit Scanner(const QList<SourceFile> &files) : m_files(files)
    {
        for (const SourceFile &f : files)
            if (f.path.endsWith(u".h"))
                m_headers.insert(f.path, f.text);
        findWrappers();
    }

    QList<Request> requests(QStringList *unfollowed) const
    {
        QList<Request> out;
        for (const SourceFile &file : m_files) {
            forEachNameArgument(file.text, lookupsFor(file.path),
                                [&](const QString &function, const QString &raw, bool framework) {
                const QString argument = raw.simplified();
                // A declaration or definition of the function, not a call.
                static const QRegularExpression parameter(QStringLiteral("^(const )?[\\w:<>]+ ?[&*] ?\\w+$"));
                if (parameter.match(argument).hasMatch())
                    return;
                const QStringList names = namesOf(argument, file);
                for (const QString &name : names)
                    out.append({name, framework, file.path});
                if (names.isEmpty() && unfollowed)
                    unfollowed->append(file.path + u": "_s + function + u'(' + argument + u')');
            });
        }
        return out;
    }

private:
    // The lookups visible in a file: the three of the framework, those defined in the file or its
    // header (or its source, for a header), and those defined in or declared by any header.
    Lookups lookupsFor(const QString &path) const
    {
        Lookups out{{QStringLiteral("pixmapNamed"), {{0, false}}},
                    {QStringLiteral("imageNamed"), {{0, false}}},
                    {QStringLiteral("kzImageNamed"), {{0, true}}}};
        const QString stem = path.section(u'.', 0, -2);
        for (auto it = m_wrappers.cbegin(); it != m_wrappers.cend(); ++it) {
            const QString otherStem = it.key().section(u'.', 0, -2);
            const bool sameUnit = it.key() == path || it.key().endsWith(u".h") || otherStem == stem;
            const QString header = m_headers.value(otherStem + u".h"_s);
            for (auto w = it.value().cbegin(); w != it.value().cend(); ++w) {
                if (!sameUnit && !QRegularExpression(u"\\b%1\\s*\\("_s.arg(w.key())).match(header).hasMatch())
                    continue;
                for (auto ix = w.value().cbegin(); ix != w.value().cend(); ++ix)
                    out[w.key()].insert(ix.key(), ix.value());
            }
        }
        return out;
    }

    // Functions that hand one of their text parameters on to a lookup (to a fixed point, so that
    // wrappers of wrappers count).
    void findWrappers()
    {
        for (bool grew = true; grew;) {
            grew = false;
            for (const SourceFile &file : std::as_const(m_files)) {
                const Lookups lookups = lookupsFor(file.path);
                for (const Definition &d : definitionsIn(file.text)) {
                    if (d.name == u"pixmapNamed" || d.name == u"imageNamed" || d.name == u"kzImageNamed")
                        continue;
                    forEachNameArgument(d.body, lookups, [&](const QString &, const QString &argument, bool framework) {
                        const QString top = topLevel(argument);
                        for (int p = 0; p < d.parameters.size(); ++p) {
                            const QString &parameter = d.parameters.at(p);
                            if (!parameter.contains(u"QString") && !parameter.contains(u"char")
                                && !parameter.contains(u"QLatin1String"))
                                continue;
                            const QString name = parameterName(parameter);
                            const QRegularExpression use(
                                QString::fromLatin1(R"((?<![\w.>:"])%1\b(?!\s*\())").arg(QRegularExpression::escape(name)));
                            if (name.isEmpty() || !use.match(top).hasMatch())
                                continue;
                            auto &known = m_wrappers[file.path][d.name];
                            if (!known.contains(p) || (framework && !known.value(p))) {
                                known.insert(p, framework);
                                grew = true;
                            }
                        }
                    });
                }
            }
        }
    }

    // The names an argument stands for: its literals, the literals a variable or list of the file
    // is set to, or those a function of the file (or its header) returns; parts joined by '+'
    // combine. Empty when the argument cannot be followed.
    QStringList namesOf(const QString &argument, const SourceFile &file) const
    {
        QStringList names{QString()};
        for (const QString &part : splitTopLevel(topLevel(argument), u'+')) {
            QStringList values = literalsIn(part);
            if (values.isEmpty()) {
                // `condition ? a : b` stands for a and b.
                const QStringList choice = splitTopLevel(part, u'?');
                QString alternatives = choice.last();
                alternatives.replace(u"::"_s, u"##"_s);
                for (QString alternative : splitTopLevel(alternatives, u':'))
                    values += valuesOfIdentifier(alternative.replace(u"##"_s, u"::"_s), file);
            }
            if (values.isEmpty())
                return {};
            QStringList joined;
            for (const QString &head : std::as_const(names))
                for (const QString &tail : std::as_const(values))
                    joined.append(head + tail);
            names = joined;
        }
        QStringList out;
        for (const QString &n : std::as_const(names))
            if (isPictureName(n))
                out.append(n);
        return out;
    }

    QStringList valuesOfIdentifier(const QString &part, const SourceFile &file) const
    {
        static const QRegularExpression identifier(QString::fromLatin1(R"(^\s*(?:\w+::)*(\w+)\s*(\(\)|\(|\.at\(|\.value\(|\[)?)"));
        const auto m = identifier.match(part);
        if (!m.hasMatch())
            return {};
        const QString name = m.captured(1);
        const QString stem = file.path.section(u'.', 0, -2);
        QStringList out;
        for (const SourceFile &other : m_files) {
            if (other.path.section(u'.', 0, -2) != stem)
                continue;
            if (m.captured(2).startsWith(u'(')) {
                // A function of the file: the literals of its return statements (and tables).
                for (const Definition &d : definitionsIn(other.text))
                    if (d.name == name)
                        out += literalsIn(topLevelOfReturns(d.body));
            } else {
                // A variable or list set to literals only.
                const QRegularExpression set(
                    QString::fromLatin1(R"((?<![\w.>])%1\s*(?:=(?!=)|\{)([^;]*);)").arg(QRegularExpression::escape(name)));
                for (auto it = set.globalMatch(other.text); it.hasNext();) {
                    const QString value = it.next().captured(1);
                    if (!topLevelWithoutLists(value).contains(u'('))
                        out += literalsIn(value);
                }
            }
        }
        return out;
    }

    // The return statements of a body and the literal tables it builds.
    static QString topLevelOfReturns(const QString &body)
    {
        static const QRegularExpression statement(QString::fromLatin1(R"(\breturn\b([^;]*);|=\s*(\{[^;]*\});)"));
        QString out;
        for (auto it = statement.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            out += m.captured(1).isEmpty() ? m.captured(2) : topLevel(m.captured(1));
            out += u'\n';
        }
        return out;
    }

    static QString topLevelWithoutLists(const QString &value)
    {
        QString t = topLevel(value);
        if (t.trimmed().startsWith(u'{'))
            return {};
        return t;
    }

    const QList<SourceFile> &m_files;
    QHash<QString, QString> m_headers; // path -> text
    QHash<QString, QHash<QString, QHash<int, bool>>> m_wrappers; // file → function → parameter → framework
};


} // namespace

QList<SourceFile> readSources(const QString &root)
{
    return VelmorTest::readSourceTree(root, {u"tests"_s, u"tools"_s});
}

QList<Request> requests(const QList<SourceFile> &files, QStringList *unfollowed)
{
    return Scanner(files).requests(unfollowed);
}

// Names the scan cannot follow: every literal of the file that matches the pattern is a picture
// of the application's bundle (or the framework's).
// Pictures named in tables of records, or returned into a record.
const QList<TableRule> tableRules = {
    {"auxiliary/expense/ExpenseCategories.cpp", "^account_class_", false, ""},
    {"auxiliary/expense/ExpenseCategories.cpp", "^account_class_", false, "_hl"}, // chosen category
    {"auxiliary/AuthorizationViewControllers.cpp", "^bsk_", false, ""},
    {"auxiliary/fuel/NewStaticsInfoViewController.cpp", "^bsk_mycar_", true, ""},
    {"tracking/DrivingPathViewController.cpp", "^bsk_xcgj_", false, ""},
    {"tracking/DrivingPathViewController.cpp", "^bsk_mycar_icon_", true, ""},
    {"vehicles/payment/OrderPayViewController.cpp", "^icon_", false, ""},
    {"app/messages/MessageItems.cpp", "^bsk_message_", false, ""},
    {"app/home/HomeViewController.cpp", "^home_", false, ""},
    {"app/home/CarFriendServiceMenuViewController.cpp", "^tools_", false, ""},
    {"storefront/Auto4SServiceMenuViewController.cpp", "^(poi_|tools_|net_)", false, ""},
    {"storefront/OrderHistoryController.cpp", "_reservation$|^vehicle_maintenance$", false, ""},
    {"Classes/Interaction/InteractionController.cpp", "^bsk_chat_tab", false, ""},
    {"Classes/Interaction/screens/NearyByViewController.cpp", "^bsk_chat_nearby_bg", false, ""},
    {"Classes/Interaction/screens/PublicMapViewController.cpp", "^bsk_", false, ""},
    {"Classes/Interaction/screens/ShowSelectVehicleController.cpp", "^bsk_", false, ""},
    {"Classes/Interaction/screens/VoiceRecordViewController.cpp", "^record", false, ""},
    {"tracking/VehicleAnnotation.cpp", "^bsk_", false, ""},
    {"tracking/VehicleLocationViewController.cpp", "^bsk_", false, ""},
    {"navigation/ShakeNavigationViewController.cpp", "^(bsk_|shake_|triangle)", false, ""},
    {"navigation/ShowPositonViewController.cpp", "^bsk_", false, ""},
    {"account/scanner/BarCodeScanerViewController.cpp", "^scan_", false, ""},
    {"rescue/SOSTableViewCell.cpp", "^bsk_", false, ""},
    {"condition/CurrentFaultViewController.cpp", "^bsk_condition_", false, ""},
    {"auxiliary/HelpViewController.cpp", "^Help", false, ""},
    {"storefront/ReservationViewController.cpp", "^service_", false, ""},
};

// Pictures read by their path in the bundle (":/images/<path>"), not through the lookups.
const QStringList picturesReadByPath = {
    u"LaunchImage.png"_s,          u"LaunchImage-700-568h.png"_s, u"LaunchImage-800-667h.png"_s,
    u"LaunchImage-800-Portrait-736h.png"_s, // SplashViewController::launchImageName
    u"Guide1.jpg"_s,               u"Guide2.jpg"_s,               u"Guide1-568h.jpg"_s,
    u"Guide2-568h.jpg"_s, // GuideViewManager::pictureName
};

const QList<NumberedRule> numberedRules = {
    {"bsk_common_waiting_%1", 1, 3, 0}, // the wait animation's frames
    {"Info%1", 1, 5, 0},                // the car size drawings
    {"%1", 0, 111, 3},                  // the chat faces, four pages of 28
};

} // namespace PictureScan
