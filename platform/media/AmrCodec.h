#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// 16-bit little-endian PCM in a RIFF/WAVE file.
namespace WavFile {
struct Audio
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    QByteArray pcm;
};
QByteArray wrap(const QByteArray &pcm, int sampleRate, int channels, int bitsPerSample = 16);
std::optional<Audio> parse(const QByteArray &bytes);
} // namespace WavFile

// Voice messages: AMR-NB (RFC 4867 single-channel file, "#!AMR\n" magic) <-> 8000 Hz 16-bit mono PCM,
// coded by the multimedia plugin (MediaModule). Encoding uses the 12.2 kbit/s mode.
namespace AmrCodec {
constexpr int kSampleRate = 8000;
constexpr int kFrameSamples = 160;

// Empty when the codec is unavailable.
QByteArray encodePcm(const QByteArray &pcm);
// nullopt for data that is not an AMR-NB file or is cut inside a frame, or without the codec.
std::optional<QByteArray> decodeToPcm(const QByteArray &amr);

// File forms: WAV (8000 Hz, mono, 16-bit) -> AMR and AMR -> WAV. False with a reason on failure;
// the output file is only written when the conversion succeeded.
bool encodeWavFile(const QString &wavPath, const QString &amrPath, QString *error = nullptr);
bool decodeToWavFile(const QString &amrPath, const QString &wavPath, QString *error = nullptr);
} // namespace AmrCodec
