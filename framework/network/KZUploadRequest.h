#pragma once

#include "HttpClient.h"
#include "KZError.h"
#include "WeakDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class KZUploadRequest;

// Told of an upload's end; both calls optional. A QObject delegate is tracked and gets no call
// once destroyed; any other delegate must outlive the upload or be cleared.
class KZUploadRequestDelegate
{
public:
    virtual ~KZUploadRequestDelegate() = default;
    virtual void kzUploadRequestUploadSucceessed(KZUploadRequest *request, const QJsonValue &reply)
    {
        Q_UNUSED(request) Q_UNUSED(reply)
    }
    virtual void kzUploadRequestUploadFailed(KZUploadRequest *request, const KZError &error)
    {
        Q_UNUSED(request) Q_UNUSED(error)
    }
};

// One file, or one block of bytes, sent in a single POST whose body is a framed record:
//
//   offset 0   2 bytes  L = length of the header in bytes, big-endian
//   offset 2   L bytes  the header: pretty-printed UTF-8 JSON of infoDict()
//   offset 2+L          the file's bytes, unchanged
//
// The header has `name`, `type`, `from`, `to` (texts, "" by default; callers fill them and may add
// members) and `size`, always set by startUpload() to the number of bytes that follow.
//
// The reply must be JSON; it is handed on whole (its users read `fileUrl`). Outcomes: success
// with the decoded reply; 2448 when the reply is not JSON; 2449 on transport failure or time-out
// (network/uploadTimeout, 20 s); 2451 when the file cannot be read or the header is too long to
// frame. The delegate is told first, then the result block. Only http/https addresses are used.
// The caller owns the request; destroying it before the end cancels the transfer with no report.
class KZUploadRequest : public QObject
{
    Q_OBJECT
public:
    // (the upload, the error — null on success —, the decoded reply on success)
    using ResultBlock = std::function<void(KZUploadRequest *request, const KZError &error, const QJsonValue &reply)>;
    using ProgressHandler = std::function<void(qint64 sent, qint64 total)>;

    KZUploadRequest(const QString &url, const QString &filePath, QObject *parent = nullptr);
    ~KZUploadRequest() override;

    static std::unique_ptr<KZUploadRequest> uploadWithURLFilePathProgressDelegateResultBlock(
        const QString &url, const QString &filePath, ProgressHandler progress, ResultBlock block);
    static std::unique_ptr<KZUploadRequest> uploadWithURLFilePathProgressViewResultBlock(
        const QString &url, const QString &filePath, QProgressBar *progressView, ResultBlock block);
    static std::unique_ptr<KZUploadRequest> uploadWithURLFileDataProgressDelegateResultBlock(
        const QString &url, const QByteArray &fileData, ProgressHandler progress, ResultBlock block);
    static std::unique_ptr<KZUploadRequest> uploadWithURLFileDataProgressViewResultBlock(
        const QString &url, const QByteArray &fileData, QProgressBar *progressView, ResultBlock block);

    // Builds the body and sends it. Once only.
    void startUpload();

    HttpTransfer *request() const { return m_request.get(); }
    const QByteArray &postData() const { return m_postData; }
    QString url() const { return m_url; }
    QString filePath() const { return m_filePath; }
    std::optional<QByteArray> fileData() const { return m_fileData; }
    void setFileData(const QByteArray &data) { m_fileData = data; }
    QJsonObject &infoDict() { return m_infoDict; }
    void setInfoDict(const QJsonObject &info) { m_infoDict = info; }
    void setProgressDelegate(ProgressHandler progress) { m_progress = std::move(progress); }
    void setProgressView(QProgressBar *view);
    void setBlock(ResultBlock block) { m_block = std::move(block); }
    KZUploadRequestDelegate *delegate() const;
    void setDelegate(KZUploadRequestDelegate *delegate);
    QVariant obj() const { return m_obj; }
    void setObj(const QVariant &obj) { m_obj = obj; }
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }

    // The upload time-out in milliseconds (setting network/uploadTimeout, seconds; 20 s).
    static int uploadTimeoutMsec();
    // The framed body for a header and file bytes; empty when the header exceeds 65,535 bytes.
    static QByteArray frame(const QJsonObject &header, const QByteArray &fileBytes);

private:
    void requestFinished();
    void requestFailed(const KZError &error);
    void reportLater(const KZError &error);
    void report(const KZError &error, const QJsonValue &reply);

    HttpTransferPtr m_request;
    QByteArray m_postData;
    QString m_url;
    QString m_filePath;
    std::optional<QByteArray> m_fileData;
    QJsonObject m_infoDict;
    ProgressHandler m_progress;
    ResultBlock m_block;
    WeakDelegate<KZUploadRequestDelegate> m_delegate;
    QVariant m_obj;
    QVariant m_tag;
    bool m_started = false;
    bool m_reported = false;
};
