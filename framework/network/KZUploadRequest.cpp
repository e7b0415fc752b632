/*
 * Uploads one file or block of bytes, framed behind a JSON header, and reports the outcome to a
 * delegate and a result block. The factory methods only configure a request; startUpload() loads
 * the data, builds the frame and starts the transfer. Transfer outcomes and local read errors all
 * end in report(), where m_reported lets just the first one through. Progress travels separately,
 * from the transfer's signal to m_progress.
 */
#include "KZUploadRequest.h"

#include "KZNetError.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace {
QString unreadableText()
{
    return QStringLiteral("文件读取失败");
}
} // namespace

KZUploadRequest::KZUploadRequest(const QString &url, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_filePath(filePath)
{
    m_request.reset(new HttpTransfer);
    m_request->setUrl(QUrl(url));
    m_request->setMethod(QByteArrayLiteral("POST"));
    m_request->setTimeout(uploadTimeoutMsec());
    // The header's keys exist from the start with blank values; startUpload() overwrites size with
    // the real byte count.
    m_infoDict = QJsonObject{
        {QStringLiteral("name"), QString()},
        {QStringLiteral("type"), QString()},
        {QStringLiteral("size"), 0},
        {QStringLiteral("from"), QString()},
        {QStringLiteral("to"), QString()},
    };
    connect(m_request.get(), &HttpTransfer::finished, this, &KZUploadRequest::requestFinished);
    connect(m_request.get(), &HttpTransfer::failed, this,
            [this]() { requestFailed(KZNetError::networkFailure(*m_request)); });
    // m_progress is looked up at each signal, so a handler set or removed after construction takes
    // effect.
    connect(m_request.get(), &HttpTransfer::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (m_progress)
            m_progress(sent, total);
    });
}

KZUploadRequest::~KZUploadRequest()
{
    // The delegate is cleared and the outcome marked as reported before the transfer goes, so
    // nothing raised during its teardown can call out from a half-destroyed object.
    m_delegate.clear();
    m_reported = true;
    m_request.reset();
}

// The caller owns the result and must keep it until the outcome arrives, because destroying it
// ends all reporting. Nothing is sent until startUpload() is called.
std::unique_ptr<KZUploadRequest> KZUploadRequest::uploadWithURLFilePathProgressDelegateResultBlock(
    const QString &url, const QString &filePath, ProgressHandler progress, ResultBlock block)
{
    auto request = std::make_unique<KZUploadRequest>(url, filePath);
    request->setProgressDelegate(std::move(progress));
    request->setBlock(std::move(block));
    return request;
}

std::unique_ptr<KZUploadRequest> KZUploadRequest::uploadWithURLFilePathProgressViewResultBlock(
    const QString &url, const QString &filePath, QProgressBar *progressView, ResultBlock block)
{
    auto request = uploadWithURLFilePathProgressDelegateResultBlock(url, filePath, {}, std::move(block));
    request->setProgressView(progressView);
    return request;
}

std::unique_ptr<KZUploadRequest> KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(
    const QString &url, const QByteArray &fileData, ProgressHandler progress, ResultBlock block)
{
    auto request = uploadWithURLFilePathProgressDelegateResultBlock(url, QString(), std::move(progress),
                                                                    std::move(block));
    request->setFileData(fileData);
    return request;
}

std::unique_ptr<KZUploadRequest> KZUploadRequest::uploadWithURLFileDataProgressViewResultBlock(
    const QString &url, const QByteArray &fileData, QProgressBar *progressView, ResultBlock block)
{
    auto request = uploadWithURLFileDataProgressDelegateResultBlock(url, fileData, {}, std::move(block));
    request->setProgressView(progressView);
    return request;
}

void KZUploadRequest::setProgressView(QProgressBar *view)
{
    // A null view removes the current progress handler, including one that was not set through
    // this method.
    if (!view) {
        m_progress = {};
        return;
    }
    // The bar may be destroyed during the upload, so the handler holds a guarded pointer and
    // checks it at each call.
    QPointer<QProgressBar> bar(view);
    bar->setRange(0, 100);
    m_progress = [bar](qint64 sent, qint64 total) {
        // The check on total avoids a division by zero. Multiplying first keeps the integer
        // fraction: 512 of 2048 bytes gives 51200 / 2048 = 25, where dividing first would give 0.
        if (bar && total > 0)
            bar->setValue(int(sent * 100 / total));
    };
}

KZUploadRequestDelegate *KZUploadRequest::delegate() const
{
    return m_delegate.get();
}

void KZUploadRequest::setDelegate(KZUploadRequestDelegate *delegate)
{
    m_delegate.set(delegate);
}

int KZUploadRequest::uploadTimeoutMsec()
{
    return HttpClient::timeoutSetting(QStringLiteral("network/uploadTimeout"), 20);
}

// The layout is a two-byte header length, high byte first, then the header JSON, then the file
// bytes. A 300-byte header (0x012C) starts with the bytes 01 2C. An empty result means that the
// header is too long, and it cannot be confused with a real frame, which has at least the two
// length bytes.
QByteArray KZUploadRequest::frame(const QJsonObject &header, const QByteArray &fileBytes)
{
    const QByteArray headerBytes = QJsonDocument(header).toJson(QJsonDocument::Indented);
    const qsizetype length = headerBytes.size();
    // Two bytes can express at most 65535; a longer header would have its length cut and the
    // receiver could not find where the file begins.
    if (length > 0xFFFF)
        return QByteArray();
    QByteArray body;
    body.reserve(2 + length + fileBytes.size());
    body.append(char((length >> 8) & 0xFF));
    body.append(char(length & 0xFF));
    body.append(headerBytes);
    body.append(fileBytes);
    return body;
}

void KZUploadRequest::startUpload()
{
    if (m_started)
        return;
    m_started = true;
    // Data that is already set skips the file entirely, even when it is zero bytes long.
    if (!m_fileData) {
        QFile file(m_filePath);
        if (m_filePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            reportLater(KZError(unreadableText(), KZNetError::UploadUnreadable,
                                {{QStringLiteral("filePath"), m_filePath}}));
            return;
        }
        const QByteArray bytes = file.readAll();
        // readAll() returns whatever it managed to read, so without this check a file that failed
        // midway would be uploaded truncated.
        if (file.error() != QFileDevice::NoError) {
            reportLater(KZError(unreadableText(), KZNetError::UploadUnreadable,
                                {{QStringLiteral("filePath"), m_filePath}}));
            return;
        }
        m_fileData = bytes;
    }
    // Must precede frame(), which serializes the header as it stands at that moment.
    m_infoDict.insert(QStringLiteral("size"), qint64(m_fileData->size()));
    m_postData = frame(m_infoDict, *m_fileData);
    if (m_postData.isEmpty()) {
        reportLater(KZError(QStringLiteral("上传信息过长"), KZNetError::UploadUnreadable));
        return;
    }
    m_request->setBody(m_postData);
    m_request->start();
}

void KZUploadRequest::requestFinished()
{
    KZError error;
    // This overload also fails a JSON reply whose status is outside 2xx, so the success path sees
    // only 2xx replies.
    const QJsonValue reply = KZNetError::decodeReply(*m_request, &error);
    if (!error.isNull())
        requestFailed(error);
    else
        report(KZError(), reply);
}

void KZUploadRequest::requestFailed(const KZError &error)
{
    report(error, QJsonValue());
}

void KZUploadRequest::reportLater(const KZError &error)
{
    // Queuing lets startUpload() return before the callbacks run, so a caller gets local failures
    // asynchronously too. With this as context, the pending call is dropped if the request is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this, error]() { report(error, QJsonValue()); }, Qt::QueuedConnection);
}

void KZUploadRequest::report(const KZError &error, const QJsonValue &reply)
{
    if (m_reported)
        return;
    m_reported = true;
    // The delegate is told first and may destroy this request. The guarded pointer detects that,
    // and the block is then skipped, as it would receive a dangling pointer.
    QPointer<KZUploadRequest> self(this);
    // The block is copied beforehand, so it stays intact while running even if it replaces m_block
    // or destroys the request.
    const ResultBlock block = m_block;
    if (KZUploadRequestDelegate *target = delegate()) {
        if (error.isNull())
            target->kzUploadRequestUploadSucceessed(this, reply);
        else
            target->kzUploadRequestUploadFailed(this, error);
    }
    if (self && block)
        block(this, error, reply);
}
