/*
 * Decides where received chat files are stored and which local paths count as the app's own. A
 * name sent by a peer has to pass safeFileName() before uniquePath(), because uniquePath() joins
 * the name to the folder without checking it. Both ownership tests compare canonical folders, so
 * links and ".." are resolved before the comparison. Nothing is kept between calls: the folder,
 * the size limit and the files are looked up each time.
 */
#include "ChatAttachments.h"

#include "AmrCodec.h"
#include "AppSettings.h"
#include "KZPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// The name without its last suffix, and that suffix with its dot ("a.b.jpg" -> "a.b", ".jpg").
std::pair<QString, QString> splitSuffix(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 starts a hidden name and no suffix, so ".jpg" is all stem.
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

} // namespace

QString ChatAttachments::folder()
{
    const QString path = QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("ChatAttachments"));
    QDir().mkpath(path);
    return path;
}

QString ChatAttachments::safeFileName(const QString &name)
{
    QString base = name;
    // A backslash counts as a separator on every platform, so "..\a.jpg" becomes "a.jpg". Without
    // a separator lastIndexOf() gives -1 and mid(0) keeps the whole name.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    QString clean;
    for (const QChar c : std::as_const(base))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char(':'))
            clean += c;
    clean = clean.trimmed();
    bool onlyDots = true;
    for (const QChar c : std::as_const(clean))
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (clean.isEmpty() || onlyDots)
        return QUuid::createUuid().toString(QUuid::Id128);
    // Keep the name within what file systems take (255 bytes), suffix kept.
    while (clean.toUtf8().size() > 200) {
        // One character leaves the stem per pass. If the suffix alone is too long, the stem runs
        // empty, the dot moves to index 0, and the name is then cut from its end.
        const auto [stem, suffix] = splitSuffix(clean);
        clean = stem.left(stem.size() - 1) + suffix;
    }
    return clean;
}

QString ChatAttachments::uniquePath(const QString &safeName, bool withWav)
{
    const QDir dir(folder());
    const auto [stem, suffix] = splitSuffix(safeName);
    // Nothing is created here, so the caller has to write the file before asking for another path.
    // With `withWav`, an existing "a.wav" alone moves "a.amr" on to "a-2.amr".
    for (int n = 1;; ++n) {
        const QString candidateStem = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        const QString path = dir.filePath(candidateStem + suffix);
        if (!QFileInfo::exists(path) && !(withWav && QFileInfo::exists(wavPathForAmr(path))))
            return path;
    }
}

QString ChatAttachments::wavPathForAmr(const QString &path)
{
    if (path.endsWith(QLatin1String(".amr"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QStringLiteral(".wav");
    return path + QStringLiteral(".wav");
}

qint64 ChatAttachments::maxFileBytes()
{
    const QString text = AppSettings::instance().string(QStringLiteral("chat/maxFileBytes"));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Text that is no number, overflows, or is zero or negative falls back to 20971520 bytes.
    return ok && value > 0 ? value : qint64(20) * 1024 * 1024;
}

namespace {
// Whether a folder (given canonical) is one of those the app keeps attachments in.
bool isOwnFolder(const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty())
        return false;
    const QStringList folders{KZPath::appDocumentDir(), ChatAttachments::folder(),
                              QDir(KZPath::appCacheDir()).filePath(QStringLiteral("audio"))};
    for (const QString &f : folders) {
        const QString canonical = QFileInfo(f).canonicalFilePath();
        // Equality and not a prefix test: a file in some other subfolder of these does not count.
        if (!canonical.isEmpty() && canonical == canonicalFolder)
            return true;
    }
    return false;
}
} // namespace

bool ChatAttachments::isOwnFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo file(path);
    // A link is judged by its target, so one placed in an own folder but pointing elsewhere fails.
    const QString real = file.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return false;
    return isOwnFolder(QFileInfo(real).absolutePath());
}

bool ChatAttachments::isMissingOwnFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo file(path);
    // exists() follows links and reports a broken one as missing; isSymLink() catches that case.
    if (file.exists() || file.isSymLink())
        return false;
    // A missing file has no canonical path, so its folder is resolved instead.
    return isOwnFolder(QFileInfo(file.absolutePath()).canonicalFilePath());
}

double ChatAttachments::wavFileSeconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto audio = WavFile::parse(file.readAll());
    if (!audio || audio->sampleRate <= 0 || audio->channels <= 0 || audio->bitsPerSample <= 0)
        return 0;
    // 8000 Hz, one channel and 16 bits make 16000 bytes a second, so 32000 bytes of sound last 2
    // s. The checks above keep the divisor above zero.
    const double bytesPerSecond = double(audio->sampleRate) * audio->channels * audio->bitsPerSample / 8.0;
    return audio->pcm.size() / bytesPerSecond;
}
