#pragma once

#include "KZError.h"

#include <QImage>
#include <QString>
#include <functional>

class KZImageDownloader;
class QWidget;

// Remote pictures for any view. A view owns at most one downloader (made on its first load, kept
// for the view's life) and one completion block; a new load cancels the running one and replaces
// the block, so only the last address asked for reaches the view.
namespace KZWebImage {

// (the view, the decoded picture — null when the bytes are none —, the view's downloader, the
// error — null unless the transport failed)
using DownloadBlock = std::function<void(QWidget *view, const QImage &image, KZImageDownloader *downloader,
                                         const KZError &error)>;

// Loads `url` (parsed from the text as it is) into `view` through the picture cache and calls
// `block` with the outcome.
void downloadImageWithUrl(QWidget *view, const QString &url, DownloadBlock block);
// Cancels the view's running load, if any; the block stays attached.
void cancelWebImageDownload(QWidget *view);
KZImageDownloader *kzImageDownloader(const QWidget *view);
DownloadBlock downloadBlock(const QWidget *view);
void setDownloadBlock(QWidget *view, DownloadBlock block);

// The fade-in of a newly shown picture: within 0.5 s, ease in and out, the opacity goes from 0
// to 1 through `setOpacity`. A second fade of the same view replaces the first.
void fadeIn(QWidget *view, std::function<void(double opacity)> setOpacity);
constexpr int fadeInDuration = 500;

} // namespace KZWebImage
