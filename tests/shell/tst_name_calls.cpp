// No code of the tree calls a method by its name through the meta-object system: such a call
// compiles against any target and does nothing, without a word, when the target has no invokable
// of that name (a plain member, a placeholder screen). Calls go through a typed pointer, an
// interface, a member pointer or a lambda instead.

#include "SourceTree.h"
#include "TestMain.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kThisFile = u"tests/shell/tst_name_calls.cpp"_s;

// The top-level arguments of the call whose '(' is at `open`.
QStringList argumentsAt(const QString &text, qsizetype open)
{
    QStringList out;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != c && text.at(j) != u'\n')
                j += text.at(j) == u'\\' ? 2 : 1;
            i = j;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                out << text.mid(start, i - start).trimmed();
                break;
            }
        } else if (c == u',' && depth == 1) {
            out << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return out;
}

// A callable named by a lambda, a member or function pointer, or a functor handed over whole.
bool isTypedCallable(const QString &argument)
{
    return argument.startsWith(u'[') || argument.startsWith(u'&') || argument.startsWith(u"std::move(");
}

// Each call by name in `text` (comments already blanked): "line: what".
QStringList callsByName(const QString &text)
{
    static const QRegularExpression macro(uR"re(\b(SIGNAL|SLOT)\s*\()re"_s);
    static const QRegularExpression lookup(uR"re(\b(indexOfMethod|indexOfSlot|indexOfSignal|normalizedSignature)\s*\()re"_s);
    static const QRegularExpression invoke(uR"re(\binvokeMethod\s*(?:<[^>]*>)?\s*\()re"_s);
    static const QRegularExpression timer(uR"re(\bsingleShot\s*\()re"_s);
    QStringList found;
    const auto note = [&](qsizetype offset, const QString &what) {
        found << u"%1: %2"_s.arg(VelmorTest::lineAt(text, offset)).arg(what);
    };
    for (auto m = macro.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        note(hit.capturedStart(), hit.captured(1) + u"() by its text"_s);
    }
    for (auto m = lookup.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        note(hit.capturedStart(), hit.captured(1) + u"() looks a method up by its name"_s);
    }
    for (auto m = invoke.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        const QStringList arguments = argumentsAt(text, hit.capturedEnd() - 1);
        if (arguments.size() >= 2 && !isTypedCallable(arguments.at(1)))
            note(hit.capturedStart(), u"invokeMethod() of "_s + arguments.at(1));
    }
    for (auto m = timer.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        for (const QString &argument : argumentsAt(text, hit.capturedEnd() - 1)) {
            if (argument.startsWith(u'"'))
                note(hit.capturedStart(), u"singleShot() of "_s + argument);
        }
    }
    return found;
}

} // namespace

class TestNameCalls : public QObject
{
    Q_OBJECT
private slots:
    // What the scan reports and what it lets pass.
    void scan_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("found");
        QTest::newRow("name as text") << u"QMetaObject::invokeMethod(list, \"egoAutoRefresh\");"_s << 1;
        QTest::newRow("name in a variable") << u"QMetaObject::invokeMethod(m_indicator, call, Qt::DirectConnection);"_s << 1;
        QTest::newRow("name with an argument") << u"QMetaObject::invokeMethod(child, \"setFrame\", Q_ARG(QRect, frame))"_s << 1;
        QTest::newRow("guarded lookup")
            << u"if (meta->indexOfMethod(QMetaObject::normalizedSignature(name + \"()\").constData()) >= 0)"_s << 2;
        QTest::newRow("lookup of a slot") << u"object->metaObject()->indexOfSlot(\"savePhoto()\")"_s << 1;
        QTest::newRow("macros") << u"connect(a, SIGNAL(clicked()), b, SLOT(close()));"_s << 2;
        QTest::newRow("timer by name") << u"QTimer::singleShot(0, this, \"refresh\");"_s << 1;
        QTest::newRow("lambda")
            << u"QMetaObject::invokeMethod(QCoreApplication::instance(), [done, preset]() { done(preset, \"a, b\"); }, Qt::QueuedConnection);"_s
            << 0;
        QTest::newRow("member pointer") << u"QMetaObject::invokeMethod(this, &NavigationController::flushReleased, Qt::QueuedConnection);"_s
                                        << 0;
        QTest::newRow("functor") << u"QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);"_s << 0;
        QTest::newRow("timer with a lambda") << u"QTimer::singleShot(0, this, [this] { refresh(\"x\"); });"_s << 0;
        QTest::newRow("typed call") << u"list->egoAutoRefresh();"_s << 0;
        QTest::newRow("in a comment") << u"// QMetaObject::invokeMethod(list, \"egoAutoRefresh\");"_s << 0;
    }
    void scan()
    {
        QFETCH(QString, code);
        QFETCH(int, found);
        QCOMPARE(callsByName(VelmorTest::blankComments(code)).size(), found);
    }

    // The whole tree: program, tests and tools.
    void treeCallsNothingByName()
    {
        const QList<VelmorTest::SourceFile> files = VelmorTest::readSourceTree(QStringLiteral(VELMOR_SOURCE_DIR));
        QVERIFY2(files.size() > 500, qPrintable(u"only %1 files read"_s.arg(files.size())));
        QStringList faults;
        for (const VelmorTest::SourceFile &file : files) {
            if (file.path == kThisFile)
                continue;
            for (const QString &call : callsByName(file.text))
                faults << file.path + u':' + call;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"calls by name (make each a typed call):\n"_s + faults.join(u'\n')));
    }
};

VELMOR_TEST_MAIN(TestNameCalls)
#include "tst_name_calls.moc"
