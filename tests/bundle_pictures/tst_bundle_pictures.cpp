// Every picture the program asks for by name is in the bundle.
#include "FenwoldImage.h"
#include "PictureScan.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace PictureScan;

// The first two slots turn names into Request lists and hand them to missing(), the third loads
// its pictures by resource path, and the last runs the same scan on a small sample with known
// answers.
class TestBundlePictures : public QObject
{
    Q_OBJECT
private:
    QString m_root = QStringLiteral(VELMOR_SOURCE_DIR);

    static bool inBundle(const Request &r)
    {
        return !(r.framework ? Fenwold::Image::kzImageNamed(r.name) : Fenwold::Image::imageNamed(r.name)).isNull();
    }

    // The key carries a "Fenwold.bundle/" prefix for framework pictures, so one name absent from
    // both bundles gives two lines. A name absent from one bundle is reported once, with the first
    // file that asked for it.
    static QStringList missing(const QList<Request> &requests)
    {
        QStringList out;
        QSet<QString> seen;
        for (const Request &r : requests) {
            const QString key = (r.framework ? u"Fenwold.bundle/"_s : QString()) + r.name;
            if (seen.contains(key) || inBundle(r))
                continue;
            seen.insert(key);
            out.append(key + u"  ("_s + r.file + u')');
        }
        out.sort();
        return out;
    }

    // The sources once for the whole test.
    const QList<SourceFile> &sources()
    {
        // An empty list stands for "not read yet". Callers get a reference to the member, so
        // iterators taken from separate sources() calls belong to the same list and can be
        // compared.
        if (m_sources.isEmpty())
            m_sources = readSources(m_root);
        return m_sources;
    }
    QList<SourceFile> m_sources;

private slots:
    void everyNamedPictureTheCodeAsksForIsInTheBundle()
    {
        // A wrong root would yield no requests, and the check for absent pictures would then pass
        // without testing anything.
        QVERIFY2(sources().size() > 500, qPrintable(m_root));
        QStringList unfollowed;
        // The unfollowed calls are only printed on demand and do not fail the test.
        const QList<Request> asked = requests(sources(), &unfollowed);
        // Calls with names the scan cannot follow: the rules below must cover the ones that name
        // pictures of the bundle.
        if (qEnvironmentVariableIsSet("VELMOR_PICTURE_SCAN_VERBOSE"))
            qInfo().noquote() << unfollowed.join(u'\n');
        QSet<QString> names;
        for (const Request &r : asked)
            names.insert(r.name);
        // A scan that lost track of the lookups would find next to nothing.
        QVERIFY2(names.size() > 250, qPrintable(QString::number(names.size())));
        const QStringList absent = missing(asked);
        for (const QString &line : absent)
            qWarning().noquote() << "missing picture:" << line;
        QVERIFY2(absent.isEmpty(), qPrintable(u"%1 pictures missing"_s.arg(absent.size())));
    }

    void picturesNamedInTablesAreInTheBundle()
    {
        QList<Request> asked;
        for (const TableRule &rule : tableRules) {
            const QString path = QString::fromLatin1(rule.file);
            const QRegularExpression pattern(QString::fromLatin1(rule.pattern));
            const auto file = std::find_if(sources().cbegin(), sources().cend(),
                                           [&](const SourceFile &f) { return f.path == path; });
            // On failure QVERIFY2 returns from the slot, so `file` is dereferenced below only when
            // it was found.
            QVERIFY2(file != sources().cend(), rule.file);
            int found = 0;
            for (const QString &literal : literalsIn(file->text)) {
                // The pattern is tested on the bare literal and the suffix is added afterwards.
                // With the suffix "_hl", a literal account_class_x is looked up as
                // account_class_x_hl.
                if (isPictureName(literal) && pattern.match(literal).hasMatch()) {
                    asked.append({literal + QString::fromLatin1(rule.suffix), rule.framework, path});
                    ++found;
                }
            }
            // A rule that no longer matches anything has gone stale.
            QVERIFY2(found > 0, rule.file);
        }
        // Both ends of the range count. Format "%1" from 0 to 111 with width 3 gives 000 to 111,
        // while width 0 leaves Info1 unpadded. These names skip isPictureName(), which would
        // reject 000 for having no letter.
        for (const NumberedRule &rule : numberedRules)
            for (int i = rule.first; i <= rule.last; ++i)
                asked.append({QString::fromLatin1(rule.format).arg(i, rule.width, 10, QLatin1Char('0')), false,
                              QString::fromLatin1(rule.format)});
        const QStringList absent = missing(asked);
        for (const QString &line : absent)
            qWarning().noquote() << "missing picture:" << line;
        QVERIFY2(absent.isEmpty(), qPrintable(u"%1 pictures missing"_s.arg(absent.size())));
    }

    void picturesReadByPathAreInTheBundle()
    {
        QStringList absent;
        for (const QString &path : picturesReadByPath)
            if (QImage(u":/images/"_s + path).isNull())
                absent.append(path);
        QVERIFY2(absent.isEmpty(), qPrintable(absent.join(u", "_s)));
        // The launch pictures are the names the splash screen picks.
        const auto splash = std::find_if(sources().cbegin(), sources().cend(), [](const SourceFile &f) {
            return f.path == u"app/launch/SplashViewController.cpp";
        });
        QVERIFY(splash != sources().cend());
        // The source literals carry no extension, so LaunchImage-700-568h must be listed as
        // LaunchImage-700-568h.png. A new launch name in the splash source fails here until it is
        // added to picturesReadByPath.
        for (const QString &literal : literalsIn(splash->text))
            if (literal.startsWith(u"LaunchImage"))
                QVERIFY2(picturesReadByPath.contains(literal + u".png"_s), qPrintable(literal));
    }

    // The scan on a small sample: what it must follow (member calls included) and what it must
    // leave alone.
    void theScanFollowsWrappersVariablesAndReturns()
    {
        QTemporaryDir dir;
        // QFile::copy does not create directories, so the target folder has to exist first.
        QVERIFY(QDir(dir.path()).mkpath(u"a"_s));
        QVERIFY(QFile::copy(QStringLiteral(VELMOR_SAMPLE_SOURCE), dir.path() + u"/a/Sample.cpp"_s));
        QSet<QString> app, framework;
        for (const Request &r : requests(readSources(dir.path())))
            (r.framework ? framework : app).insert(r.name);
        // Whole sets are compared, so a name picked up by mistake fails the test just as a lost
        // one does.
        const QSet<QString> expectedApp{u"n_direct"_s,       u"n_wrapped"_s,      u"t_ticked"_s, u"t_crossed"_s,
                                        u"c_yes"_s,          u"c_no"_s,           u"t_ticked_hl"_s,
                                        u"m_arrow_normal"_s, u"m_arrow_chosen"_s, u"m_dot"_s};
        QCOMPARE(app, expectedApp);
        QCOMPARE(framework, (QSet<QString>{u"r_one"_s, u"r_two"_s}));
    }
};

VELMOR_TEST_MAIN(TestBundlePictures)
#include "tst_bundle_pictures.moc"
