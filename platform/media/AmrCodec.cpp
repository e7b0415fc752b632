/*
 * Converts voice recordings between WAV and AMR-NB, leaving the speech coding to the backend from
 * MediaModule. Each file conversion reads the whole input into memory, checks and converts it
 * there, and writes the output last, so a failure on the way leaves the target path untouched. The
 * WAV layout is handled here in both directions, and the "#!AMR\n" prefix is added and removed
 * around the backend's bare frames.
 */
#include "AmrCodec.h"

#include "MediaBackend.h"
#include "MediaModule.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {
const QByteArray kMagic("#!AMR\n");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile puts the bytes in place only at commit(); a short write skips it, so a file
    // already at the path survives.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return std::nullopt;
    }
    return file.readAll();
}
} // namespace

// Writes the 44-byte header field by field, low byte first, and then the samples. The caller must
// pass PCM that is already little-endian, because it is appended as it stands.
QByteArray WavFile::wrap(const QByteArray &pcm, int sampleRate, int channels, int bitsPerSample)
{
    QByteArray out;
    out.reserve(44 + pcm.size());
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        out.append(b, 2);
    };
    const int blockAlign = channels * bitsPerSample / 8;
    out.append("RIFF");
    // The RIFF size leaves out the first 8 bytes, so it is 44 - 8 = 36 plus the data: 16000 bytes
    // of PCM give 16036.
    u32(static_cast<quint32>(36 + pcm.size()));
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(static_cast<quint16>(channels));
    u32(static_cast<quint32>(sampleRate));
    u32(static_cast<quint32>(sampleRate * blockAlign));
    u16(static_cast<quint16>(blockAlign));
    u16(static_cast<quint16>(bitsPerSample));
    out.append("data");
    u32(static_cast<quint32>(pcm.size()));
    out.append(pcm);
    return out;
}

std::optional<WavFile::Audio> WavFile::parse(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    Audio audio;
    bool haveFormat = false;
    qsizetype pos = 12;
    // Walks the chunks by their sizes and skips unknown ones; a "fmt " chunk has to come before
    // "data", and the first "data" chunk ends the search.
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size())
                return std::nullopt;
            const char *f = bytes.constData() + body;
            if (qFromLittleEndian<quint16>(f) != 1) // PCM only
                return std::nullopt;
            audio.channels = qFromLittleEndian<quint16>(f + 2);
            audio.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(f + 4));
            audio.bitsPerSample = qFromLittleEndian<quint16>(f + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return std::nullopt;
            // A recorder stopped abruptly may leave the size unset: take what is there.
            const qsizetype available = bytes.size() - body;
            audio.pcm = bytes.mid(body, std::min<qsizetype>(available, size));
            return audio;
        }
        // A chunk of odd size is followed by a pad byte that its size leaves out: a body at 20
        // with size 5 puts the next chunk at 26.
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

QByteArray AmrCodec::encodePcm(const QByteArray &pcm)
{
    const MediaBackend *backend = MediaModule::backend();
    const std::optional<QByteArray> frames = backend ? backend->encodeAmrFrames(pcm) : std::nullopt;
    // A successful result holds at least the magic, even for no frames, so an empty array can only
    // mean failure, and encodeWavFile() tests for that.
    return frames ? kMagic + *frames : QByteArray();
}

std::optional<QByteArray> AmrCodec::decodeToPcm(const QByteArray &amr)
{
    if (!amr.startsWith(kMagic))
        return std::nullopt;
    const MediaBackend *backend = MediaModule::backend();
    if (!backend)
        return std::nullopt;
    return backend->decodeAmrFrames(amr.mid(kMagic.size()));
}

bool AmrCodec::encodeWavFile(const QString &wavPath, const QString &amrPath, QString *error)
{
    const auto bytes = readFile(wavPath, error);
    if (!bytes)
        return false;
    const auto audio = WavFile::parse(*bytes);
    if (!audio || audio->sampleRate != kSampleRate || audio->channels != 1 || audio->bitsPerSample != 16) {
        setError(error, QStringLiteral("%1 is not 8000 Hz mono 16-bit PCM").arg(wavPath));
        return false;
    }
    const QByteArray amr = encodePcm(audio->pcm);
    if (amr.isEmpty()) {
        setError(error, QStringLiteral("the voice encoder is unavailable"));
        return false;
    }
    return writeFile(amrPath, amr, error);
}

bool AmrCodec::decodeToWavFile(const QString &amrPath, const QString &wavPath, QString *error)
{
    const auto bytes = readFile(amrPath, error);
    if (!bytes)
        return false;
    const auto pcm = decodeToPcm(*bytes);
    if (!pcm) {
        setError(error, QStringLiteral("%1 is not an AMR-NB file").arg(amrPath));
        return false;
    }
    return writeFile(wavPath, WavFile::wrap(*pcm, kSampleRate, 1), error);
}
