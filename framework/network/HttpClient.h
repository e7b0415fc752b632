#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <deque>
#include <memory>

class ClockTimer;
class QNetworkAccessManager;

// One HTTP exchange on the shared client: built, started (queued), then it ends in exactly one
// of finished() or failed(), both on the main thread, unless cancel() or destruction comes first,
// after which it reports nothing.
//
// Only http and https addresses are fetched; anything else fails (ProtocolUnknownError). The
// time-out is a "no data" time-out on the program's Clock: it starts when the exchange leaves
// the queue and restarts on every progress of the upload or the download. The deadline
// (network/requestDeadline) bounds the whole exchange from the same start, however slowly data
// keeps coming; both fail with TimeoutError. A reply body above network/maxReplyBytes fails at
// once, without reading the rest (isReplyTooLarge()).
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Running, Finished, Failed, Cancelled };

    explicit HttpTransfer(QObject *parent = nullptr);
    ~HttpTransfer() override;

    void setUrl(const QUrl &url) { m_url = url; }
    QUrl url() const { return m_url; }
    void setMethod(const QByteArray &method) { m_method = method; }
    QByteArray method() const { return m_method; }
    void setRawHeader(const QByteArray &name, const QByteArray &value);
    void setBody(const QByteArray &body) { m_body = body; }
    QByteArray body() const { return m_body; }
    // Milliseconds without data after which the exchange fails with TimeoutError; 0 = none.
    void setTimeout(int msec) { m_timeout = msec; }
    int timeout() const { return m_timeout; }
    // Milliseconds for the whole exchange once it runs; 0 = none.
    void setDeadline(int msec) { m_deadline = msec; }
    int deadline() const { return m_deadline; }
    // The largest reply body taken, in bytes; 0 = no limit.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }

    // Queues the exchange on the shared client. Once only; a second call does nothing.
    void start();
    // Stops the exchange (queued or running) without any signal.
    void cancel();

    State state() const { return m_state; }
    bool isDone() const { return m_state == State::Finished || m_state == State::Failed || m_state == State::Cancelled; }

    // After finished(): the HTTP status and the whole reply body (inflated when it came compressed).
    int statusCode() const { return m_status; }
    QByteArray responseData() const { return m_response; }
    QByteArray responseHeader(const QByteArray &name) const;
    // After failed(): what went wrong.
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // After failed(): the reply was refused for its size.
    bool isReplyTooLarge() const { return m_tooLarge; }

    static bool isFetchableUrl(const QUrl &url);

signals:
    void finished();
    void failed();
    void uploadProgress(qint64 sent, qint64 total);
    void downloadProgress(qint64 received, qint64 total);

private:
    friend class HttpClient;
    void run(QNetworkAccessManager *manager);
    void onReplyFinished();
    void onTimeout();
    void onDeadline();
    void arm(ClockTimer *&timer, int msec, void (HttpTransfer::*fired)());
    void stopTimers();
    void checkReplySize(qint64 received, qint64 total);
    void fail(QNetworkReply::NetworkError error, const QString &text);
    void conclude(State state);
    void detachReply();
    void touch();

    QUrl m_url;
    QByteArray m_method = QByteArrayLiteral("POST");
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    int m_timeout = 0;
    int m_deadline = 0;
    qint64 m_maxReplyBytes = 0;
    bool m_tooLarge = false;
    State m_state = State::Idle;
    QPointer<QNetworkReply> m_reply;
    ClockTimer *m_timer = nullptr;
    ClockTimer *m_deadlineTimer = nullptr;
    int m_status = 0;
    QByteArray m_response;
    QList<QPair<QByteArray, QByteArray>> m_responseHeaders;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
};

// Owner handle of a transfer: releasing it stops the transfer silently and deletes it from the
// event loop, so an owner may let go of it even while the transfer is reporting its outcome.
struct HttpTransferDeleter
{
    void operator()(HttpTransfer *transfer) const;
};
using HttpTransferPtr = std::unique_ptr<HttpTransfer, HttpTransferDeleter>;

// The program's HTTP client: one QNetworkAccessManager on the main thread and one queue that runs
// at most maxConcurrent() exchanges at once; the rest wait their turn in the order started.
class HttpClient
{
public:
    static HttpClient &shared();

    static constexpr int maxConcurrent() { return 4; }
    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }

    // The shared manager, made on first use; it goes before the application object does.
    QNetworkAccessManager *manager();

    // A time-out setting given in seconds (fractions allowed), in milliseconds; the fallback when
    // the setting is missing or not a positive number.
    static int timeoutSetting(const QString &key, double fallbackSeconds);
    // network/requestDeadline (60 s) in milliseconds, and network/maxReplyBytes (8 MiB).
    static int requestDeadlineMsec();
    static qint64 maxReplyBytesSetting();

private:
    friend class HttpTransfer;
    HttpClient() = default;
    void enqueue(HttpTransfer *transfer);
    void remove(HttpTransfer *transfer);
    void pump();

    QPointer<QNetworkAccessManager> m_manager;
    std::deque<HttpTransfer *> m_waiting;
    std::deque<HttpTransfer *> m_running;
};
