// Text fields show their clear button by their clear-button mode (while editing, unless editing,
// always, never). QLineEdit's own switch bypasses the mode: the button would stay whatever the
// field's state, so only the field itself may use it.

#include "SourceTree.h"
#include "TestMain.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

class TestClearButtons : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheFieldSwitchesItsClearButton()
    {
        static const QRegularExpression call(uR"re(\bsetClearButtonEnabled\s*\()re"_s);
        const QList<VelmorTest::SourceFile> files =
            VelmorTest::readSourceTree(QStringLiteral(VELMOR_SOURCE_DIR), {u"tests"_s, u"tools"_s});
        QVERIFY2(files.size() > 500, qPrintable(u"only %1 files read"_s.arg(files.size())));
        QStringList faults;
        for (const VelmorTest::SourceFile &file : files) {
            if (file.path == u"framework/toolkit/TextField.cpp")
                continue;
            for (auto it = call.globalMatch(file.text); it.hasNext();)
                faults << u"%1:%2"_s.arg(file.path).arg(VelmorTest::lineAt(file.text, it.next().capturedStart()));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"use setClearButtonMode instead:\n"_s + faults.join(u'\n')));
    }
};

VELMOR_TEST_MAIN(TestClearButtons)
#include "tst_clear_buttons.moc"
