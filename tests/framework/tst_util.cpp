/*
 * Checks the Fenwold helpers for text, numbers, dates, colours, images, widgets and delayed or
 * threaded calls, and the counter behind the network activity indicator. Table-driven tests feed
 * many rows to one check, so a new case is usually one more row. Several tests override the shared
 * setting device/scale, the number of pixels per point for pictures and snapshots; cleanup() drops
 * the overrides after each test so that the next one starts from the configured value. The
 * indicator is a shared object too, so its tests have to leave the counter at 0.
 */
#include "AppSettings.h"
#include "FakeClock.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldDictionary.h"
#include "FenwoldImage.h"
#include "FenwoldNumber.h"
#include "FenwoldObject.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "KZWaitIndicator.h"
#include "TestMain.h"

#include <QJsonValue>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <limits>

using namespace Fenwold;

namespace {
// Paints equal bands, side by side or stacked, one for each list entry. Naming a colour twice
// doubles its band: red, green, green, blue over 200 pixels has green from 50 to 150. The length
// has to divide evenly by the number of colours; otherwise the integer division leaves gaps, and a
// new QImage starts with undefined pixels.
QImage stripes(const QSize &size, const QList<QColor> &colors, Qt::Orientation orientation)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    const int n = colors.size();
    for (int i = 0; i < n; ++i) {
        if (orientation == Qt::Horizontal)
            p.fillRect(size.width() * i / n, 0, size.width() / n, size.height(), colors[i]);
        else
            p.fillRect(0, size.height() * i / n, size.width(), size.height() / n, colors[i]);
    }
    return image;
}

// Builds a moment in local time, at midnight unless a time is given, so expected dates are meant
// in the zone the tests run in.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

class TestUtil : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { AppSettings::instance().clearOverrides(); }

    // Empty means no value or text of length 0; blank also covers text made of white space alone.
    // The number 0 is neither, and a QJsonValue is judged by what it holds.
    void emptiness_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("blank");
        QTest::newRow("invalid") << QVariant() << true << true;
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << true << true;
        QTest::newRow("json null") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << true << true;
        QTest::newRow("empty text") << QVariant(QString("")) << true << true;
        QTest::newRow("space") << QVariant(QString(" ")) << false << true;
        QTest::newRow("tabs and breaks") << QVariant(QString(" \t\n \r\n")) << false << true;
        QTest::newRow("letter in spaces") << QVariant(QString("  a  ")) << false << false;
        QTest::newRow("number 0") << QVariant(0) << false << false;
        QTest::newRow("json text") << QVariant::fromValue(QJsonValue(QString(""))) << true << true;
        QTest::newRow("json number") << QVariant::fromValue(QJsonValue(12)) << false << false;
    }
    void emptiness()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        QFETCH(bool, blank);
        QCOMPARE(String::isStringEmpty(value), empty);
        QCOMPARE(String::isStringEmptyOrBlank(value), blank);
    }

    // Both readers skip leading spaces, take the number at the start and ignore what follows it.
    // Without a number the result is 0.
    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("plain") << "3" << 3 << 3.0;
        QTest::newRow("spaces and unit") << "  8.5km" << 8 << 8.5;
        QTest::newRow("negative") << "-2" << -2 << -2.0;
        QTest::newRow("no number") << "fast" << 0 << 0.0;
        QTest::newRow("empty") << "" << 0 << 0.0;
        // The integer reader finds no digit before the point and gives 0, while the real one
        // accepts the bare fraction.
        QTest::newRow("fraction only") << ".5" << 0 << 0.5;
        // Integers out of range stop at the limits of int and do not wrap. The double keeps the
        // size of the number.
        QTest::newRow("beyond 32 bits") << "99999999999" << std::numeric_limits<int>::max() << 99999999999.0;
        // Too long even for 64 bits, so reading into a wider integer and then clamping would not
        // be enough.
        QTest::newRow("beyond 64 bits") << "-99999999999999999999" << std::numeric_limits<int>::min() << -1e20;
    }
    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(double, real);
        QCOMPARE(Fenwold::String::intValue(text), integer);
        QCOMPARE(Fenwold::String::doubleValue(text), real);
    }

    // Each row names its validator by a text key that validators() looks up in its map. A new key
    // needs an entry there too, since at() throws for one it does not know.
    void validators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const auto row = [](const char *v, const QString &text, bool ok) {
            QTest::addRow("%s '%s'", v, qPrintable(text)) << QString(v) << text << ok;
        };
        // Eleven digits are needed, and the prefix counts: 138 and 188 pass, 128 and 198 do not. A
        // country code in front is not stripped.
        row("mobile", "13812345678", true);
        row("mobile", "18812345678", true);
        row("mobile", "12812345678", false);
        row("mobile", "19812345678", false);
        row("mobile", "1381234567", false);
        row("mobile", "138123456789", false);
        row("mobile", "+8613812345678", false);
        // A Chinese character, a letter and five more characters, among which an underscore is
        // accepted too.
        row("plate", u"京A12345"_qs, true);
        row("plate", u"京A1234_"_qs, true);
        row("plate", u"京A1234"_qs, false);
        row("plate", "AA12345", false);
        // Letters of other scripts are accepted on both sides, but the domain needs a dot.
        row("email", "a.b-c@ex-ample.com.cn", true);
        row("email", u"用户@例子.中国"_qs, true);
        row("email", "a@b", false);
        row("email", "a b@c.com", false);
        // Nothing has to follow "://", yet an underscore in the scheme or a space after it is
        // refused.
        row("url", "http://x.y/z?a=1", true);
        row("url", "http://", true);
        row("url", "ht_tp://x", false);
        row("url", "http:// x", false);
        // Six digits, the first of them not 0.
        row("zip", "100080", true);
        row("zip", "012345", false);
        row("zip", "1000800", false);
        // A letter first and 5 to 16 characters in all; the rows with 4 and 17 lie just outside.
        row("account", "a1234", true);
        row("account", "a123456789012345", true);
        row("account", "abcd", false);
        row("account", "a1234567890123456", false);
        row("account", "1abcd", false);
        // In these rows a three-digit area code goes with eight digits and a four-digit one with
        // seven, and the hyphen is required.
        row("phone", "010-12345678", true);
        row("phone", "0571-1234567", true);
        row("phone", "0571-12345678", false);
        row("phone", "01012345678", false);
        // The first digit may not be 0, and four digits are too few.
        row("qq", "10001", true);
        row("qq", "01234", false);
        row("qq", "1234", false);
        // Eighteen characters, the last of which may be x in either case, or the older form of
        // fifteen digits.
        row("idcard", "11010519491231002X", true);
        row("idcard", "11010519491231002x", true);
        row("idcard", "110105491231002", true);
        // Month 13 here and day 32 in the next row: the birth date inside the number is checked
        // for its range.
        row("idcard", "110105194913310021", false);
        row("idcard", "110105194912320021", false);
        // Guards against a character class written with bars between its digits, which would take
        // the bar itself as a valid character.
        row("idcard", "11010519491|31002X", false);
        row("ip", "192.168.1.1", true);
        // The shape of four groups of digits decides, not their range.
        row("ip", "999.1.1.1", true);
        row("ip", "1.2.3", false);
        // A length of 0 means one or more letters; another number asks for exactly that many.
        row("letter0", "abC", true);
        row("letter0", "", false);
        row("letter3", "abc", true);
        row("letter3", "abcd", false);
        row("upper3", "ABC", true);
        row("upper3", "AbC", false);
        row("lower0", "abc", true);
        row("lower0", "abC", false);
        // A letter first; 6 and 18 characters pass, 5 and 20 do not.
        row("password", "a12345", true);
        row("password", "a12345678901234567", true);
        row("password", "a1234", false);
        row("password", "1abcde", false);
        row("password", "a1234567890123456789", false);
        row("vin", "LSVAB4182E2123456", true);
        row("vin", "LSVAB4182E212345I", true);
        row("vin", "LSVAB4182E212345", false);
        // The 3 limits the decimals: 12.345 passes and 1.2345 does not. A point needs digits on
        // both sides.
        row("number3", "123", true);
        row("number3", "12.3", true);
        row("number3", "12.345", true);
        row("number3", "1.2345", false);
        row("number3", "12.", false);
        row("number3", ".5", false);
        row("number3", "12a3", false);
    }
    void validators()
    {
        // Validators that take a length are wrapped in lambdas that fix it, so each entry can be
        // called with the text alone. Being static, the map is built once for all rows.
        static const std::map<QString, std::function<bool(const QString &)>> validators = {
            {"mobile", String::validateMobile},
            {"plate", String::validateLicensePlateNo},
            {"email", String::validateEmail},
            {"url", String::validateURL},
            {"zip", String::validateZipCode},
            {"account", String::validateAccountNo},
            {"phone", String::validatePhoneNo},
            {"qq", String::validateTencentQQ},
            {"idcard", String::validateIDCard},
            {"ip", String::validateIPAddress},
            {"letter0", [](const QString &t) { return String::validateLetter(t, 0); }},
            {"letter3", [](const QString &t) { return String::validateLetter(t, 3); }},
            {"upper3", [](const QString &t) { return String::validateUppercaseLetter(t, 3); }},
            {"lower0", [](const QString &t) { return String::validateLowercaseLetter(t, 0); }},
            {"password", String::validatePassword},
            {"vin", String::validateVIN},
            {"number3", [](const QString &t) { return String::validateNumber(t, 3); }},
        };
        QFETCH(QString, validator);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(validators.at(validator)(text), valid);
    }

    void regExpIsWholeTextAndSafe()
    {
        // The whole text has to match, through whichever alternative achieves it: b covers just a
        // part of "abc", the second one all of it.
        QVERIFY(String::matchRegExp("abc", "b|abc"));
        QVERIFY(!String::matchRegExp("abcd", "abc"));
        QVERIFY(!String::matchRegExp("abc", "(")); // invalid pattern
    }

    void codings()
    {
        QCOMPARE(String::md5Encrypt("abc"), QString("900150983CD24FB0D6963F7D28E17F72"));
        // Text is encoded by its UTF-8 bytes, so é becomes %C3%A9. A space becomes %20 and not +,
        // and ~ stays as it is.
        QCOMPARE(String::URLEncodedString(u"a b&c=d/é~%+"_qs), QString("a%20b%26c%3Dd%2F%C3%A9~%25%2B"));
        QCOMPARE(String::URLDecodedString("a%20b%2B%E4%B8%AD"), u"a b+中"_qs);
        // This form reads + as a space, so a real plus has to come as %2B.
        QCOMPARE(String::URLDecodedJavaString("a+b%2Bc"), QString("a b+c"));
        QCOMPARE(String::Base64EncodedString(u"中a"_qs), QString("5LitYQ=="));
        QCOMPARE(String::Base64DecodedString("5LitYQ=="), u"中a"_qs);
        // Null marks a failed decoding. It is kept apart from empty text, which decodes to an
        // empty string that is not null.
        QVERIFY(String::Base64DecodedString("!!!").isNull());
        QVERIFY(String::Base64DecodedString("/w==").isNull()); // byte 0xFF is not UTF-8
        QVERIFY(!String::Base64DecodedString("").isNull());

        // The bounds of 1e30 stand for no limit at all.
        const QSizeF one = String::boundingRectWithSize("word", QSizeF(1e30, 1e30), QFont());
        // Two words with a space between them are wider than twice one word, so this text has to
        // break into several lines. The factor 1.5 below tells two lines from one without relying
        // on the exact line height.
        const QSizeF wrapped = String::boundingRectWithSize("word word word word", QSizeF(one.width() * 2, 1e30), QFont());
        QVERIFY(one.height() > 0);
        QVERIFY(wrapped.height() > one.height() * 1.5);
    }

    void sortedKeys()
    {
        // Case is ignored, so b comes before K2. Runs of digits count as numbers: 2 sorts before
        // 10, whereas plain character order would put k10 first.
        const QVariantMap map{{"k10", 1}, {"K2", 2}, {"b", 3}, {"a1", 4}};
        QCOMPARE(Dictionary::allKeysSortedByKey(map), (QStringList{"a1", "b", "K2", "k10"}));
        QCOMPARE(Dictionary::allKeysSortedByKeyDesc(map), (QStringList{"k10", "K2", "b", "a1"}));
    }

    void numbers()
    {
        // The fraction is cut off towards zero, so -3.9 gives -3 and not -4.
        QCOMPARE(Number::intString(3.9), QString("3"));
        QCOMPARE(Number::intString(-3.9), QString("-3"));
        QCOMPARE(Number::intString(QString("42")), QString("42"));
        QCOMPARE(Number::floatString(0.1), QString("0.100000"));
        QCOMPARE(Number::doubleStringWithFormat(2.5, "%.2f km"), QString("2.50 km"));
        // Handing a double to %d or %s is undefined in printf, so a format without a
        // floating-point conversion gives way to the plain form with six decimals.
        QCOMPARE(Number::doubleStringWithFormat(2.5, "%d%%"), QString("2.500000")); // not a float format
        QCOMPARE(Number::doubleStringWithFormat(2.5, "%s"), QString("2.500000"));
        // Adding past the largest value wraps round to the smallest: 2147483647 + 1 gives
        // -2147483648.
        QCOMPARE(Number::addInt(std::numeric_limits<qint32>::max(), 1).toInt(), std::numeric_limits<qint32>::min());
        QCOMPARE(Number::addDouble(1.5, 2.25).toDouble(), 3.75);
        QCOMPARE(Number::addFloat(1.5, 0.25).metaType().id(), int(QMetaType::Float));
    }

    void blocks()
    {
        FakeClock clock;
        int runs = 0;
        // The delay is in seconds while the fake clock moves in milliseconds: 1.0 is not due at
        // 999 and is due at 1000.
        Object::scheduleBlockAfterDelay([&] { ++runs; }, 1.0);
        auto *context = new QObject;
        // Its context is deleted before the 500 ms are over, so the block must not run. The 100 it
        // would add makes a stray run easy to tell from the expected one.
        Object::scheduleBlockAfterDelay([&] { runs += 100; }, 0.5, context);
        delete context;
        clock.advance(999);
        QCOMPARE(runs, 0);
        clock.advance(1);
        QCOMPARE(runs, 1);

        bool ranNow = false;
        // On the main thread the block runs inside the call even with waiting off, so the flag can
        // be checked without an event loop.
        Object::performBlockOnMainThread([&] { ranNow = true; }, false);
        QVERIFY(ranNow);

        // Written on one thread and read on another, hence atomic.
        std::atomic<QThread *> backgroundThread{nullptr};
        std::atomic<QThread *> mainThreadSeen{nullptr};
        std::atomic<bool> waitedFor{false};
        Object::performBlockInBackground([&] {
            backgroundThread = QThread::currentThread();
            // With waiting on, the background thread stops here until the main thread has run the
            // block. Only then is mainThreadSeen sure to be set when the next statement reads it.
            Object::performBlockOnMainThread([&] { mainThreadSeen = QThread::currentThread(); }, true);
            waitedFor = mainThreadSeen.load() != nullptr;
        });
        // QTRY_VERIFY keeps the event loop running, which the main thread needs to take up the
        // block. Blocking here without events would leave both threads waiting for each other.
        QTRY_VERIFY(waitedFor.load());
        QVERIFY(backgroundThread.load() != QThread::currentThread());
        QCOMPARE(mainThreadSeen.load(), QThread::currentThread());
    }

    void dateArithmetic_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("years");
        QTest::addColumn<QDateTime>("expected");
        // A day the target month does not have is pulled back to that month's last day; the time
        // of day is kept.
        QTest::newRow("31 Jan + 1 month") << at(2014, 1, 31, 10, 5) << 0 << 1 << 0 << at(2014, 2, 28, 10, 5);
        QTest::newRow("31 Jan + 1 month, leap") << at(2016, 1, 31) << 0 << 1 << 0 << at(2016, 2, 29);
        QTest::newRow("1 Mar - 1 day, leap") << at(2016, 3, 1, 8) << -1 << 0 << 0 << at(2016, 2, 29, 8);
        QTest::newRow("1 Mar - 1 day") << at(2015, 3, 1) << -1 << 0 << 0 << at(2015, 2, 28);
        QTest::newRow("29 Feb + 1 year") << at(2016, 2, 29) << 0 << 0 << 1 << at(2017, 2, 28);
        // Month and year lead from 31 January 2014 to 28 February 2015, and the added day then
        // gives 1 March.
        QTest::newRow("one step") << at(2014, 1, 31) << 1 << 1 << 1 << at(2015, 3, 1);
        // Thirteen months back from 31 March 2014 is February 2013, which ends on the 28th.
        QTest::newRow("back a year") << at(2014, 3, 31) << 0 << -1 << -1 << at(2013, 2, 28);
    }
    void dateArithmetic()
    {
        QFETCH(QDateTime, date);
        QFETCH(int, days);
        QFETCH(int, months);
        QFETCH(int, years);
        QFETCH(QDateTime, expected);
        QCOMPARE(Date::dateByAddingDaysMonthsYears(date, days, months, years), expected);
        // Rows that change a single unit also go through that unit's own function, so both ways
        // have to agree.
        if (!months && !years)
            QCOMPARE(Date::dateByAddingDays(date, days), expected);
        if (!days && !years)
            QCOMPARE(Date::dateByAddingMonths(date, months), expected);
        if (!days && !months)
            QCOMPARE(Date::dateByAddingYears(date, years), expected);
    }

    void dateFields()
    {
        const QDateTime late = at(2016, 2, 29, 23, 59, 59);
        QCOMPARE(Date::dateWithoutTime(late), at(2016, 2, 29));
        QCOMPARE(Date::monthStartDate(late), at(2016, 2, 1));
        QCOMPARE(Date::numberOfDaysInMonth(late), 29);
        QCOMPARE(Date::numberOfDaysInMonth(at(2015, 2, 10)), 28);
        // 1900 is divisible by 100 but not by 400 and has no leap day; 2000 is divisible by 400
        // and has one.
        QCOMPARE(Date::numberOfDaysInMonth(at(1900, 2, 10)), 28);
        QCOMPARE(Date::numberOfDaysInMonth(at(2000, 2, 10)), 29);
        QCOMPARE(Date::numberOfDaysInMonth(at(2015, 4, 10)), 30);
        QCOMPARE(Date::hour(late), 23);
        QCOMPARE(Date::month(late), 2);
        // The same moment given in UTC is read in local time (Asia/Shanghai, +8).
        QCOMPARE(Date::day(QDateTime(QDate(2016, 2, 29), QTime(20, 0), Qt::UTC)), 1);

        // Days count from 1 for Sunday, unlike Qt's own numbering, where 1 is Monday. The names
        // cover 1 to 7, so 0, 8 and an invalid date give null.
        QCOMPARE(Date::weekday(at(2014, 1, 5)), 1); // a Sunday
        QCOMPARE(Date::weekName(at(2014, 1, 5)), u"星期日"_qs);
        QCOMPARE(Date::weekday(at(2014, 1, 6)), 2);
        QCOMPARE(Date::weekName(at(2014, 1, 11)), u"星期六"_qs);
        QVERIFY(Date::weekName(0).isNull());
        QVERIFY(Date::weekName(8).isNull());
        QVERIFY(Date::weekName(QDateTime()).isNull());
    }

    void dateText()
    {
        // The stamp comes from the fake clock, with each part padded to full width and no
        // separators: 7 ms ends it as 007.
        FakeClock clock(QDateTime(QDate(2014, 1, 5), QTime(9, 3, 4, 7)));
        QCOMPARE(Date::getTimestamp(), QString("20140105090304007"));
        QVERIFY(!Date::getCurrentTime().isEmpty());

        const QDateTime moment = at(2014, 1, 5, 21, 3, 4).addMSecs(56);
        QCOMPARE(Date::dateStringWithFormat(moment, "yyyy-MM-dd HH:mm:ss.SSS"), QString("2014-01-05 21:03:04.056"));
        // Single M and d are not padded, and EEEE gives the English weekday even inside Chinese
        // text.
        QCOMPARE(Date::dateStringWithFormat(moment, u"yyyy年M月d日 EEEE"_qs), u"2014年1月5日 Sunday"_qs);
        // With h and a, 21:03 is written as 9:03 PM. Text in quotes is copied as it stands.
        QCOMPARE(Date::dateStringWithFormat(moment, "h:mm a 'at' yy"), QString("9:03 PM at 14"));
        QCOMPARE(String::stringDateWithFormat("2014-01-05 21:03", "yyyy-MM-dd HH:mm"), at(2014, 1, 5, 21, 3));
        // Month 13 makes the date invalid; it does not roll over into January 2015.
        QVERIFY(!String::stringDateWithFormat("2014-13-05", "yyyy-MM-dd").isValid());
        QVERIFY(!String::stringDateWithFormat("tomorrow", "yyyy-MM-dd").isValid());
    }

    void hexColors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor blue(0, 91, 172);
        const QColor clear(0, 0, 0, 0);
        QTest::newRow("hash") << "#005bac" << blue;
        QTest::newRow("no hash, upper") << "005BAC" << blue;
        QTest::newRow("white space") << "  005BAC\n" << blue;
        QTest::newRow("0X") << "0X00FF00" << QColor(0, 255, 0);
        QTest::newRow("0x") << "0x005bac" << blue;
        // With eight digits the first pair is the alpha value: hexadecimal 80 is 128 of 255.
        QTest::newRow("alpha 80") << "#80005bac" << QColor(0, 91, 172, 128);
        QTest::newRow("alpha 00") << "00FFFFFF" << QColor(255, 255, 255, 0);
        // Digit counts other than six and eight give transparent black, with or without the hash
        // sign.
        QTest::newRow("five digits") << "12345" << clear;
        QTest::newRow("hash five") << "#12345" << clear;
        QTest::newRow("hash three") << "#abc" << clear;
        QTest::newRow("seven digits") << "#1234567" << clear;
        // A pair is read as far as its digits go: 1G gives 1, 0A gives 10 and 5Z gives 5.
        QTest::newRow("bad pair") << "#1G0A5Z" << QColor(1, 10, 5);
    }
    void hexColors()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(Color::colorWithHexString(text).rgba(), expected.rgba());
    }

    void frames()
    {
        QWidget parent;
        auto *v = new QWidget(&parent);
        v->setGeometry(10, 20, 30, 40);
        // The right edge is x + width, 10 + 30 = 40. QRect::right() would say 39, as it names the
        // last column inside.
        QCOMPARE(View::right(v), 40);
        QCOMPARE(View::bottomRight(v), QPoint(40, 60));
        // Setting an edge moves the view and keeps its size: x becomes 100 - 30 = 70.
        View::setRight(v, 100);
        QCOMPARE(v->geometry(), QRect(70, 20, 30, 40));
        View::setBottom(v, 100);
        QCOMPARE(v->geometry(), QRect(70, 60, 30, 40));
        View::moveBy(v, -5, 5);
        QCOMPARE(View::origin(v), QPoint(65, 65));
        // Scaling keeps the top left corner: 30 x 40 grows to 45 x 60 from the same origin.
        View::scaleBy(v, 1.5);
        QCOMPARE(v->geometry(), QRect(65, 65, 45, 60));
        View::setWidth(v, 7);
        QCOMPARE(v->geometry(), QRect(65, 65, 7, 60));
    }

    // The box is 100 x 100. The side that exceeds it most sets the scale for both: 400 x 200
    // shrinks by 4 to 100 x 50. A view that already fits is not enlarged.
    void fitInSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("wide") << QSize(200, 50) << QSize(100, 25);
        QTest::newRow("tall") << QSize(50, 200) << QSize(25, 100);
        QTest::newRow("small") << QSize(50, 50) << QSize(50, 50);
        QTest::newRow("both") << QSize(400, 200) << QSize(100, 50);
        // A height of 0 must not end up as a divisor; the width alone decides the scale.
        QTest::newRow("zero height") << QSize(300, 0) << QSize(100, 0);
    }
    void fitInSize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, fitted);
        QWidget v;
        v.setGeometry(QRect(QPoint(3, 4), size));
        View::fitInSize(&v, QSize(100, 100));
        QCOMPARE(v.geometry(), QRect(QPoint(3, 4), fitted));
    }

    void subviews()
    {
        QWidget root;
        auto *a = new QWidget;
        auto *b = new QWidget;
        auto *hidden = new QWidget;
        // An explicit hide() has to survive being added. The other children must appear, although
        // Qt does not by itself show a child that is given to a parent already on screen.
        hidden->hide();
        root.show();
        // The null entry has to be skipped without harm to those after it.
        View::addSubviews(&root, {a, nullptr, b, hidden});
        QCOMPARE(a->parentWidget(), &root);
        QVERIFY(a->isVisible());
        QVERIFY(!hidden->isVisible());
        auto *grandchild = new QWidget(a);
        View::setTag(grandchild, 7);
        View::setTag(b, 5);
        View::setTag(&root, 5);
        // The search looks at direct children, not at the view itself or deeper down. The root
        // also carries tag 5, yet b is found, and tag 7 on the grandchild gives null.
        QCOMPARE(View::subViewWithTag(&root, 5), b);
        QCOMPARE(View::subViewWithTag(&root, 7), nullptr);
        QCOMPARE(View::subViewWithTag(&root, 0), a); // untagged views have tag 0
        QCOMPARE(View::subViewWithTag(a, 7), grandchild);
    }

    void layerAndSnapshot()
    {
        QWidget view;
        view.setGeometry(0, 0, 20, 10);
        auto *child = new QWidget(&view);
        child->setGeometry(5, 2, 10, 6);
        View::setBorder(&view, Qt::red, 2);
        QCOMPARE(View::borderWidth(&view), 2.0);

        AppSettings::instance().setOverride("device/scale", 2);
        // At two pixels per point the 20 x 10 view gives 40 x 20 pixels, and the border covers the
        // outer four. The child starts at pixel (10, 4), so the point (11, 5) tested below lies
        // just inside its corner.
        QImage shot = View::viewshot(&view);
        QCOMPARE(shot.size(), QSize(40, 20));
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        QCOMPARE(shot.pixelColor(1, 10), QColor(Qt::red));
        // The border belongs to the view only: the child's own edge is not bordered.
        QVERIFY(shot.pixelColor(11, 5) != QColor(Qt::red));

        // A child that fills the view, added before or after the border, lies under it.
        for (bool before : {true, false}) {
            QWidget host;
            host.setGeometry(0, 0, 20, 10);
            auto *fill = new QWidget;
            View::setBackgroundColor(fill, Qt::blue);
            if (before)
                View::addSubviews(&host, {fill});
            View::setBorder(&host, Qt::red, 1);
            if (!before)
                View::addSubviews(&host, {fill});
            fill->setGeometry(host.rect());
            const QImage image = host.grab().toImage();
            // The child fills the whole host, yet the left column and the bottom row show the
            // border. The point (1, 5) is the first one inside it and belongs to the child.
            QCOMPARE(image.pixelColor(0, 5), QColor(Qt::red));
            QCOMPARE(image.pixelColor(10, 9), QColor(Qt::red));
            QCOMPARE(image.pixelColor(1, 5), QColor(Qt::blue));
            // Clipped to the rounded bounds: the corner shows nothing of the child (the clip
            // shows where the view is drawn inside its parent).
            View::setCornerRadius(&host, 4);
            View::setMasksToBounds(&host, true);
            QWidget outer;
            outer.resize(30, 20);
            host.setParent(&outer);
            // The host's corner now falls on pixel (5, 5) of the outer widget, and (15, 10) lies
            // well inside the host.
            host.move(5, 5);
            QVERIFY(outer.grab().toImage().pixelColor(5, 5) != QColor(Qt::blue));
            QCOMPARE(outer.grab().toImage().pixelColor(15, 10), QColor(Qt::blue));
            // Both widgets live on the stack, and outer goes first because it was declared later.
            // Left as its child, the host would be deleted by outer and then destroyed a second
            // time.
            host.setParent(nullptr);
            View::setBorder(&host, Qt::red, 0);
            QCOMPARE(host.grab().toImage().pixelColor(0, 5), QColor(Qt::blue));
        }

        AppSettings::instance().setOverride("device/scale", 1.5);
        // screenshot() still gives one pixel per point at 1.5, while viewshot() doubled the size
        // at 2.
        QCOMPARE(View::screenshot(&view).size(), QSize(20, 10));

        // A sheet of bare declarations stays in force beside the border's rule.
        QWidget sheeted;
        sheeted.setGeometry(0, 0, 20, 10);
        sheeted.setAttribute(Qt::WA_StyledBackground, true);
        sheeted.setStyleSheet(QStringLiteral("background: #00ff00;"));
        // The border has to be added to the sheet already set; replacing that sheet would lose the
        // green background checked below.
        View::setBorder(&sheeted, Qt::red, 1);
        const QImage sheetedImage = sheeted.grab().toImage();
        QCOMPARE(sheetedImage.pixelColor(10, 5), QColor(Qt::green));
        QCOMPARE(sheetedImage.pixelColor(0, 5), QColor(Qt::red));
    }

    // Each picture has green in the middle, and its target keeps just that part. A wrong scale or
    // offset would bring red or blue to an edge.
    void imageCrop_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QSize>("target");
        const QList<QColor> rgb{Qt::red, Qt::green, Qt::blue};
        // Wide: 200 x 100 with the middle 100 green; drawn at x -50 leaves only green.
        QTest::newRow("wide") << stripes(QSize(200, 100), {Qt::red, Qt::green, Qt::green, Qt::blue}, Qt::Horizontal)
                              << QSize(100, 100);
        // The same case turned upright: rows 50 to 150 are green and remain when the picture is
        // drawn at y -50.
        QTest::newRow("tall") << stripes(QSize(100, 200), {Qt::red, Qt::green, Qt::green, Qt::blue}, Qt::Vertical)
                              << QSize(100, 100);
        // 50 x 100 into 100 x 100: scaled by 2 to 100 x 200, centred vertically.
        QTest::newRow("upscaled") << stripes(QSize(50, 100), {Qt::red, Qt::green, Qt::green, Qt::blue}, Qt::Vertical)
                                  << QSize(100, 100);
        QTest::newRow("same size") << stripes(QSize(100, 100), {Qt::green}, Qt::Vertical) << QSize(100, 100);
    }
    void imageCrop()
    {
        QFETCH(QImage, image);
        QFETCH(QSize, target);
        const QImage out = Image::imageByScalingAndCroppingForSize(image, target);
        QCOMPARE(out.size(), target);
        QCOMPARE(out.devicePixelRatio(), 1.0);
        // Takes the centre and points near the four corners. They stay 2 pixels inside, clear of
        // blending at the colour borders.
        for (const QPoint p : {QPoint(2, 2), QPoint(50, 50), QPoint(97, 97), QPoint(2, 97), QPoint(97, 2)})
            QCOMPARE(out.pixelColor(p), QColor(Qt::green));
    }

    void imageHelpers()
    {
        const QImage dot = Image::imageWithColor(Qt::blue);
        QCOMPARE(dot.size(), QSize(1, 1));
        QCOMPARE(dot.pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(Image::imageWithColor(Qt::blue, QSizeF(0, 5)).isNull());

        AppSettings::instance().setOverride("device/scale", 3);
        // 4 x 2 points at three pixels per point make 12 x 6 pixels, so (11, 5) is the last one.
        const QImage scaled = Image::scaledToSize(dot, QSizeF(4, 2));
        QCOMPARE(scaled.size(), QSize(12, 6));
        QCOMPARE(scaled.devicePixelRatio(), 3.0);
        QCOMPARE(scaled.pixelColor(11, 5), QColor(Qt::blue));

        // Stretchable: the caps and the tail stay as they are, the column after the cap fills the rest.
        AppSettings::instance().setOverride("device/scale", 1);
        QImage stripes(5, 5, QImage::Format_ARGB32);
        // Columns 0 and 1 are red for the cap, column 2 is green, and 3 and 4 are blue for the
        // tail. At 20 wide the green takes 20 - 2 - 2 = 16 columns, from 2 to 17.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                stripes.setPixelColor(x, y, x < 2 ? Qt::red : x == 2 ? Qt::green : Qt::blue);
        const QImage stretched = Image::stretchableImage(stripes, 2, 2, QSizeF(20, 10));
        QCOMPARE(stretched.size(), QSize(20, 10));
        for (const auto &[x, color] : {std::pair{0, Qt::red}, {1, Qt::red}, {3, Qt::green}, {16, Qt::green}, {18, Qt::blue}, {19, Qt::blue}})
            QCOMPARE(stretched.pixelColor(x, 5), QColor(color));
        QVERIFY(Image::stretchableImage(stripes, 2, 2, QSizeF(0, 10)).isNull());
    }

    // The rows pin down the search order: at scale 3 the @3x file comes first, then @2x, then the
    // plain one. The colour tells which file was loaded, and the ratio has to follow that file and
    // not the screen.
    void imageNamedScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color"); // plain red, @2x green, @3x blue
        QTest::addColumn<double>("ratio");
        QTest::newRow("3: @3x") << 3.0 << "fwtest_three" << QColor(Qt::blue) << 3.0;
        QTest::newRow("3: @2x") << 3.0 << "fwtest_two" << QColor(Qt::green) << 2.0;
        QTest::newRow("3: plain") << 3.0 << "fwtest_plain" << QColor(Qt::red) << 1.0;
        QTest::newRow("2: @2x") << 2.0 << "fwtest_three" << QColor(Qt::green) << 2.0;
        QTest::newRow("1: plain") << 1.0 << "fwtest_three" << QColor(Qt::red) << 1.0;
    }
    void imageNamedScale()
    {
        QFETCH(double, scale);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QFETCH(double, ratio);
        AppSettings::instance().setOverride("device/scale", scale);
        QCOMPARE(Screen::screenScale(), scale);
        const QImage image = Image::kzImageNamed(name);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(0, 0), color);
        QCOMPARE(image.devicePixelRatio(), ratio);
        // The size in points is the pixel size divided by the ratio, so the picture measures 1 x 1
        // whichever file was chosen.
        QCOMPARE(Image::pointSize(image), QSizeF(1, 1));
    }

    // Pictures are decoded once and shared: what one caller paints on or rescales never reaches
    // the next caller.
    void imageNamedSharedCopyStaysUntouched()
    {
        AppSettings::instance().setOverride("device/scale", 1.0);
        QImage first = Image::kzImageNamed("fwtest_plain");
        QCOMPARE(first.pixelColor(0, 0), QColor(Qt::red));
        // A painted pixel and a changed ratio are both tried, since either would show up in the
        // second picture if it reached the shared one.
        first.setPixelColor(0, 0, Qt::black);
        first.setDevicePixelRatio(4);
        const QImage second = Image::kzImageNamed("fwtest_plain");
        QCOMPARE(second.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(second.devicePixelRatio(), 1.0);
    }

    void imageNamedMissing()
    {
        QVERIFY(Image::kzImageNamed("no_such_picture").isNull());
        // fwtest_plain exists in the default place, so an unknown bundle must not fall back to it.
        // The path comes back empty in the same case.
        QVERIFY(Image::imageNamed("fwtest_plain", "NoSuchBundle").isNull());
        QVERIFY(Image::imagePathNamed("fwtest_plain", "NoSuchBundle").isEmpty());
    }

    void waitIndicator()
    {
        KZWaitIndicator *w = KZWaitIndicator::sharedKZWaitIndicator();
        QCOMPARE(KZWaitIndicator::sharedKZWaitIndicator(), w);
        // Records visibility changes, not single starts and stops.
        QSignalSpy spy(w, &KZWaitIndicator::networkActivityIndicatorVisibleChanged);
        QCOMPARE(w->counter(), 0u);

        w->startActivity();
        w->startActivity();
        w->stopActivity();
        QVERIFY(w->isNetworkActivityIndicatorVisible());
        w->stopActivity();
        QVERIFY(!w->isNetworkActivityIndicatorVisible());
        // Four calls but two changes: 0 to 1 shows the indicator and 1 to 0 hides it. Going up to
        // 2 and back is silent.
        QCOMPARE(spy.count(), 2);

        w->stopActivity(); // at 0: nothing changes
        QCOMPARE(w->counter(), 0u);
        QCOMPARE(spy.count(), 2);
        w->startActivity();
        QVERIFY(w->isNetworkActivityIndicatorVisible());

        w->startActivity();
        w->startActivity();
        // Drops three running activities at once and has to hide the indicator with a single
        // signal.
        w->stopAllActivity();
        QCOMPARE(w->counter(), 0u);
        QVERIFY(!w->isNetworkActivityIndicatorVisible());
        // A late stop after stopAllActivity() must not take the unsigned counter below 0, where it
        // would wrap to a huge value.
        w->stopActivity();
        QCOMPARE(w->counter(), 0u);
        // Two more changes since the last count, one to visible and one back to hidden.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.last().first().toBool(), false);
    }

    // Four threads each run 2000 balanced pairs and then one extra start, so the counter has to
    // end at 4. An update lost between threads would give another number.
    void waitIndicatorThreads()
    {
        KZWaitIndicator *w = KZWaitIndicator::sharedKZWaitIndicator();
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([w] {
                for (int i = 0; i < 2000; ++i) {
                    w->startActivity();
                    w->stopActivity();
                }
                w->startActivity();
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            // The thread must have finished before it is deleted, since destroying a running
            // QThread aborts the program.
            QVERIFY(t->wait(30000));
            delete t;
        }
        QCOMPARE(w->counter(), 4u);
        QVERIFY(w->isNetworkActivityIndicatorVisible());
        // Takes the shared counter back to 0, the value waitIndicator() expects at its start.
        w->stopAllActivity();
    }
};

VELMOR_TEST_MAIN(TestUtil)
#include "tst_util.moc"
