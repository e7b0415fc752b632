#pragma once

#include <QString>

// Where received chat files go: an attachments folder inside the documents folder, under a safe
// base name taken from what the peer sent (a URL's last path component, an offered file name).
namespace ChatAttachments {

// <Documents>/ChatAttachments, made when missing.
QString folder();
// The last path component of `name` with no separators; "", "." and ".." (or a name that is
// nothing but dots) become a generated name. Control characters are dropped.
QString safeFileName(const QString &name);
// A free path in the folder for `safeName` ("1.jpg", then "1-2.jpg", "1-3.jpg", ...). With
// `withWav`, wavPathForAmr() of the path must be free too (a voice clip and its WAV form).
QString uniquePath(const QString &safeName, bool withWav = false);
// `path` with a final ".amr" replaced by ".wav" (else ".wav" appended).
QString wavPathForAmr(const QString &path);
// Whether `path` names an existing file that lies directly in one of the app's own chat folders:
// the documents folder, its attachments folder or the cache's "audio" folder (links resolved).
// Paths from messages are read, drawn or played only when this holds.
bool isOwnFile(const QString &path);
// A file that is not there, named inside one of the app's own attachment folders.
bool isMissingOwnFile(const QString &path);
// Seconds of sound in a WAV file; 0 when it cannot be read.
double wavFileSeconds(const QString &path);
// The largest file taken from a peer: [chat] maxFileBytes, 20 MiB by default.
qint64 maxFileBytes();

} // namespace ChatAttachments
