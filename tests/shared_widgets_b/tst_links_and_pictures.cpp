/*
 * Checks phone links, the rich text label and picture orientation. PhoneLink turns a typed number
 * into a link or refuses it, and the label relies on the same rule for the numbers it detects and
 * the links it follows. A FakeHandoff made before a tap or dial records what was handed to the
 * system, and Answer plays the delegate that may say no first. The picture tests use a bitmap with
 * two coloured corners and look for where those corners end up.
 */
#include "FakeKits.h"
#include "MediaPicker.h"
#include "PhoneLink.h"
#include "RichTextLabel.h"
#include "TestMain.h"

#include <QBuffer>
#include <QFileDialog>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps every link the label asks about and replies with follow, which a test flips between taps.
class Answer : public RichTextLabelDelegate
{
public:
    bool follow = true;
    QList<RichTextLink> asked;
    bool richTextLabelShouldFollowLink(RichTextLabel *, const RichTextLink &link) override
    {
        asked << link;
        return follow;
    }
};

// A JPEG whose EXIF block names `orientation` (an APP1 segment right after the start marker).
QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    // The TIFF header: "II" for little-endian, the mark 42 and the offset 8, which places the
    // first directory straight after these 8 bytes. The explicit length is needed because the data
    // contains zero bytes.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // Both helpers write the low part first, to match the "II" byte order.
    auto le16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&le16](quint32 v) { le16(quint16(v & 0xffff)); le16(quint16(v >> 16)); };
    le16(1);      // one entry
    le16(0x0112); // Orientation
    le16(3);      // SHORT
    // The entry holds one value.
    le32(1);
    // The value field is four bytes wide; a SHORT fills the first two and the zero after it pads
    // the rest.
    le16(orientation);
    le16(0);
    le32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    // A JPEG segment's length counts its own two bytes and is stored high byte first, unlike the
    // TIFF data. Here the payload is 6 + 26 = 32, so the length is 34.
    const quint16 length = quint16(payload.size() + 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// 40 x 30, white, with a red block at the top-left and a blue one at the top-right corner.
QImage markedPicture()
{
    // Two colours are needed because one corner cannot tell a turn from a mirroring: orientations
    // 1 and 5 both leave red at the top left, but blue differs.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            image.setPixelColor(x, y, Qt::red);
            image.setPixelColor(39 - x, y, Qt::blue);
        }
    }
    return image;
}

// The colour of the corner `corner` ("tl", "tr", "bl", "br") of `image`.
QColor corner(const QImage &image, const QString &which)
{
    // Samples a little inside the edge, so the point falls within the 6 pixel block: in a 40 wide
    // picture, x = 37 lies in the blue columns 34 to 39.
    const int x = which.endsWith(QLatin1Char('l')) ? 2 : image.width() - 3;
    const int y = which.startsWith(QLatin1Char('t')) ? 2 : image.height() - 3;
    return image.pixelColor(x, y);
}

// Where a link lies depends on the font, so the label is searched by pixel centres, row by row.
// Returns the first hit, or (-1, -1) if the link covers no point.
QPoint pointOnLink(const RichTextLabel &label, int link)
{
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            if (label.linkIndexAt(QPointF(x + 0.5, y + 0.5)) == link)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class TestLinksAndPictures : public QObject
{
    Q_OBJECT

private slots:
    void phoneLinks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("direct");
        // Blanks and brackets are removed, a dash is kept, and a plus is accepted only in front.
        QTest::newRow("blanks and dash") << u"0755 1234-5678"_s << u"telprompt://07551234-5678"_s
                                         << u"tel://07551234-5678"_s;
        QTest::newRow("country code") << u"+86 13812345678"_s << u"telprompt://+8613812345678"_s
                                      << u"tel://+8613812345678"_s;
        QTest::newRow("brackets") << u"(010)12345678"_s << u"telprompt://01012345678"_s << u"tel://01012345678"_s;
        // A number with anything else in it yields an empty link, not a cleaned one: "12a" cut
        // down to 12 would be a different number.
        QTest::newRow("letter") << u"12a"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("stars") << u"1**2"_s << QString() << QString();
        QTest::newRow("extension") << u"0755-12345678转123"_s << QString() << QString();
        QTest::newRow("no digit") << u"( - )"_s << QString() << QString();
        QTest::newRow("inner plus") << u"86+138"_s << QString() << QString();
    }
    void phoneLinks()
    {
        QFETCH(QString, number);
        QFETCH(QString, prompt);
        QFETCH(QString, direct);
        QCOMPARE(PhoneLink::link(number, PhoneLink::Prompt), prompt);
        QCOMPARE(PhoneLink::link(number, PhoneLink::Direct), direct);
        FakeHandoff handoff;
        // dial reports whether it handed anything off; for a refused number it returns false and
        // opens nothing.
        QCOMPARE(PhoneLink::dial(number, PhoneLink::Direct), !direct.isEmpty());
        QCOMPARE(handoff.openedUrls(), direct.isEmpty() ? QStringList() : QStringList{direct});
    }

    void markupSetsSizesColoursAndBreaks()
    {
        RichTextLabel label;
        QFont base = label.font();
        // A base size unlike the 12 and 16 of the markup, so that text after the closed tags can
        // be seen to return to it.
        base.setPixelSize(13);
        label.setFont(base);
        // Covers attribute values without quotes, in single quotes and in double quotes.
        label.setText(u"<font color=gray size=12>击败全国</font><font color='red' size=\"16\">85</font>"
                      "<b>%</b><br/>次行 &amp; &#x41;&nbsp;<i>x</i>"_s);
        QCOMPARE(label.plainText(), u"击败全国85%\n次行 & A\u00a0x"_s);
        // Positions count characters of the plain text: 0 to 3 are the first font, 4 and 5 the
        // "85", 6 the bold "%", 7 the line break, and 8 starts the second line.
        QCOMPARE(label.fontAt(0).pixelSize(), 12);
        QCOMPARE(label.colorAt(0), RichTextLabel::colorFromText(u"gray"_s));
        QCOMPARE(label.fontAt(4).pixelSize(), 16);
        QCOMPARE(label.colorAt(4), QColor(Qt::red));
        QVERIFY(label.fontAt(6).bold());
        QVERIFY(!label.fontAt(8).bold());
        QCOMPARE(label.fontAt(8).pixelSize(), 13);
        QCOMPARE(label.colorAt(8), QColor(Qt::black));

        // Server values escaped show as typed; a lone "<" stays text.
        label.setText(RichTextLabel::escaped(u"<b>&'\""_s) + u" 1 < 2"_s);
        QCOMPARE(label.plainText(), u"<b>&'\" 1 < 2"_s);
        QVERIFY(!label.fontAt(0).bold());
        QVERIFY(label.links().isEmpty());
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("#RRGGBB") << u"#FF0000"_s << QColor(255, 0, 0);
        // Each digit of the short form is doubled, so F00 means FF0000.
        QTest::newRow("#RGB") << u"#F00"_s << QColor(255, 0, 0);
        // Alpha comes last here, 0x80 = 128. QColor's own eight-digit form puts it first, so the
        // text cannot simply be passed on.
        QTest::newRow("#RRGGBBAA") << u"#00FF0080"_s << QColor(0, 255, 0, 128);
        QTest::newRow("name") << u"Red"_s << QColor(255, 0, 0);
        // Text that is not understood gives an invalid colour, not black.
        QTest::newRow("five digits") << u"#12345"_s << QColor();
        // Qt knows this name as an SVG colour, so the label's list of names is narrower than
        // QColor's.
        QTest::newRow("unknown name") << u"crimson"_s << QColor();
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(RichTextLabel::colorFromText(text), color);
    }

    void linksFollowOnlyWhatTheSystemTakesAfterTheDelegate()
    {
        FakeHandoff handoff;
        Answer answer;
        RichTextLabel label;
        label.setDelegate(&answer);
        label.resize(300, 40);
        label.setLinkColor(QColor(0x1b, 0xa7, 0xff));
        label.setText(u"见 <a href='https://example.test/a?b=1&amp;c=2'>网页</a> 与 "
                      "<a href=\"telprompt://0755 1234\"><font color=#00ff00>电话</font></a>"_s);
        QCOMPARE(label.links().size(), 2);
        // The href is decoded: "&amp;" in the markup becomes a plain "&" in the link.
        QCOMPARE(label.links().at(0).href, u"https://example.test/a?b=1&c=2"_s);
        QCOMPARE(label.links().at(0).text, u"网页"_s);
        // Index 2 is the first character of the link, after one character and a blank.
        QCOMPARE(label.colorAt(2), QColor(0x1b, 0xa7, 0xff));
        QVERIFY(label.isUnderlinedAt(2));
        QCOMPARE(label.colorAt(label.links().at(1).start), QColor(0, 255, 0)); // a font inside the link wins
        QVERIFY(!label.isUnderlinedAt(0));

        // A real click on the first link.
        label.show();
        const QPoint at = pointOnLink(label, 0);
        QVERIFY(at.x() >= 0);
        QTest::mouseClick(&label, Qt::LeftButton, {}, at);
        QCOMPARE(handoff.opened.size(), 1);
        QCOMPARE(handoff.opened.at(0).link, u"https://example.test/a?b=1&c=2"_s);
        // A web link from the text is handed over with the demand to always ask the user.
        QCOMPARE(handoff.opened.at(0).confirmation, SystemHandoff::Confirmation::Always);

        // Called directly with the raw href. The blank is gone in what was handed off, so the
        // phone rule also applies to links written in markup.
        QVERIFY(label.linkTapped(u"telprompt://0755 1234"_s));
        QCOMPARE(handoff.opened.last().link, u"telprompt://07551234"_s);

        // The delegate's no hands nothing off.
        answer.follow = false;
        QVERIFY(!label.linkTapped(u"https://example.test/"_s));
        // The count is still 2, from the click and the phone link, although the delegate was
        // asked.
        QCOMPARE(handoff.opened.size(), 2);
        QCOMPARE(answer.asked.last().href, u"https://example.test/"_s);

        // Schemes the system does not take, and numbers the phone rule refuses, are not followed.
        answer.follow = true;
        // The delegate agrees again, so a refusal below comes from the label's own rules.
        for (const QString &href : {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u"tel://12a"_s,
                                    u"telprompt://0755-1234转5"_s, QString()}) {
            QVERIFY2(!label.linkTapped(href), qPrintable(href));
        }
        QCOMPARE(handoff.opened.size(), 2);
    }

    void telephoneNumbersBecomeLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("with caption") << u"电话：0755-12345678"_s << QStringList{u"0755-12345678"_s};
        // Each number becomes its own link, and the link text keeps its blanks and brackets as
        // written.
        QTest::newRow("two") << u"0755-12345678, (010) 8765 4321"_s
                             << QStringList{u"0755-12345678"_s, u"(010) 8765 4321"_s};
        // A number that runs on into an extension, star, letter or decimal point is not linked in
        // part, since a tap would then dial something other than what is written.
        QTest::newRow("extension") << u"0755-12345678转123"_s << QStringList();
        QTest::newRow("star") << u"12345678*2"_s << QStringList();
        QTest::newRow("word") << u"ab12345678"_s << QStringList();
        QTest::newRow("decimal") << u"12345.678"_s << QStringList();
        QTest::newRow("short") << u"85%"_s << QStringList();
    }
    void telephoneNumbersBecomeLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        FakeHandoff handoff;
        RichTextLabel label;
        label.setDetectsPhoneNumbers(true);
        label.setCharacterWrap(true);
        // setText reads markup, so plain text has to be escaped first.
        label.setText(RichTextLabel::escaped(text));
        QStringList found;
        for (const RichTextLink &link : label.links()) {
            found << link.text;
            // start and length refer to the plain text, not to the markup.
            QCOMPARE(label.plainText().mid(link.start, link.length), link.text);
            // The link is made by the same rule as a dialled number, so the two cannot drift
            // apart.
            QCOMPARE(link.href, PhoneLink::link(link.text, PhoneLink::Prompt));
            QVERIFY(label.isUnderlinedAt(link.start));
        }
        QCOMPARE(found, numbers);
        if (!numbers.isEmpty()) {
            QVERIFY(label.linkTapped(label.links().at(0).href));
            QCOMPARE(handoff.openedUrls(), QStringList{PhoneLink::link(numbers.at(0), PhoneLink::Prompt)});
        }
        // Off, the same text has no links.
        label.setDetectsPhoneNumbers(false);
        // The links go without another setText, so switching detection off must work on the text
        // already set.
        QVERIFY(label.links().isEmpty());
    }

    void sizeThatFitsWrapsAtAnyCharacter()
    {
        RichTextLabel label;
        QFont f = label.font();
        f.setPixelSize(13);
        label.setFont(f);
        label.setText(u"<font size=16>0755-12345678</font>"_s);
        // Wide enough for one line, which gives the height to compare with.
        const QSizeF one = label.sizeThatFits(1000);
        QVERIFY(one.width() > 60);
        label.setCharacterWrap(true);
        // The number is wider than 60 and has no blank to break at. Fitting it into 40 therefore
        // needs breaks inside it, giving at least two lines.
        const QSizeF narrow = label.sizeThatFits(40);
        QVERIFY(narrow.width() <= 40);
        QVERIFY2(narrow.height() >= 2 * one.height(), "the number is not broken across lines");
        label.setText(QString());
        // Empty text takes no room at all, not the height of an empty line.
        QCOMPARE(label.sizeThatFits(100), QSizeF(0, 0));
    }

    void albumPictureReportsItsOrientation()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"portrait.jpg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Orientation 6 means the stored picture must be turned a quarter to the right to stand
        // upright.
        file.write(jpegWithOrientation(markedPicture(), 6));
        // Closing writes out the buffered bytes before the picker reads the file.
        file.close();

        const MediaPicker::Picked picked = MediaPicker::albumPicture(path);
        QCOMPARE(picked.imageOrientation, 6);
        QCOMPARE(picked.metadataOrientation, 0);
        // stored keeps the file's pixels unturned at 40 x 30, while image is the upright version
        // with its sides swapped.
        QCOMPARE(picked.stored.size(), QSize(40, 30));
        QCOMPARE(picked.image.size(), QSize(30, 40));
        QCOMPARE(picked.filePath, path);

        const QString plain = dir.filePath(u"plain.jpg"_s);
        QVERIFY(markedPicture().save(plain));
        // A file without EXIF data counts as upright, which is 1 and not 0.
        QCOMPARE(MediaPicker::albumPicture(plain).imageOrientation, 1);
        const QString broken = dir.filePath(u"broken.jpg"_s);
        QFile junk(broken);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        // A file that cannot be decoded gives a null image, which callers have to check for.
        QVERIFY(MediaPicker::albumPicture(broken).image.isNull());
    }

    void albumDialogAnswersTheStoredPictureAndItsOrientation()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        DesktopMediaPicker picker;
        MediaPicker::Picked picked;
        bool answered = false;
        // The call returns before there is an answer; the callback fills picked and answered once
        // the dialog is accepted below. It captures locals by reference, so the dialog must be
        // finished within this function.
        picker.pickImage(MediaPicker::Source::PhotoLibrary, nullptr, [&](const MediaPicker::Picked &p, bool cancelled) {
            picked = p;
            answered = !cancelled;
        });
        // The picker does not hand out its dialog. With no parent given, it can be found among the
        // top-level widgets.
        QFileDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QFileDialog *>(w))
                dialog = d;
        }
        QVERIFY(dialog);
        dialog->selectFile(path);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(answered);
        QCOMPARE(picked.filePath, path);
        QCOMPARE(picked.stored.size(), QSize(40, 30));
        QCOMPARE(picked.image.size(), QSize(40, 30));
        QCOMPARE(picked.imageOrientation, 1);
        QCOMPARE(picked.metadataOrientation, 0);
    }

    void drawUprightAppliesEachOrientation_data()
    {
        // Where the stored top-left (red) and top-right (blue) corners land.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("red");
        QTest::addColumn<QString>("blue");
        QTest::newRow("1") << 1 << u"tl"_s << u"tr"_s;
        QTest::newRow("2 mirrored") << 2 << u"tr"_s << u"tl"_s;
        QTest::newRow("3 upside down") << 3 << u"br"_s << u"bl"_s;
        QTest::newRow("4 flipped") << 4 << u"bl"_s << u"br"_s;
        // The sides are swapped along the diagonal through the top left, so red stays and blue
        // moves from the top right to the bottom left.
        QTest::newRow("5 transposed") << 5 << u"tl"_s << u"bl"_s;
        // A quarter turn clockwise: the top left goes to the top right, and the top right to the
        // bottom right.
        QTest::newRow("6 turned right") << 6 << u"tr"_s << u"br"_s;
        QTest::newRow("7 transversed") << 7 << u"br"_s << u"tr"_s;
        QTest::newRow("8 turned left") << 8 << u"bl"_s << u"tl"_s;
        // A value outside 1 to 8 is drawn as stored, like 1.
        QTest::newRow("0 unknown") << 0 << u"tl"_s << u"tr"_s;
    }
    void drawUprightAppliesEachOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QString, red);
        QFETCH(QString, blue);
        const QImage stored = markedPicture();
        const QSize size = MediaPicker::uprightSize(stored.size(), orientation);
        // Orientations 5 to 8 include a quarter turn, so width and height change places.
        QCOMPARE(size, orientation >= 5 ? QSize(30, 40) : QSize(40, 30));
        const QImage upright = MediaPicker::drawUpright(stored, orientation, QSizeF(size));
        QCOMPARE(upright.size(), size);
        QCOMPARE(corner(upright, red), QColor(Qt::red));
        QCOMPARE(corner(upright, blue), QColor(Qt::blue));
        // Drawn into another size, it fills it.
        QCOMPARE(MediaPicker::drawUpright(stored, orientation, QSizeF(size) * 2).size(), size * 2);
    }

    void drawUprightNeverMakesAnEmptyBitmap()
    {
        // A target without width or a source without pixels gives a null image, so callers can
        // test the result with isNull().
        QVERIFY(MediaPicker::drawUpright(markedPicture(), 6, QSizeF(0, 40)).isNull());
        QVERIFY(MediaPicker::drawUpright(QImage(), 6, QSizeF(30, 40)).isNull());
    }
};

VELMOR_TEST_MAIN(TestLinksAndPictures)
#include "tst_links_and_pictures.moc"
