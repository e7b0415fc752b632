/*
 * Runs HTTP exchanges through one shared network manager, at most four at a time. start() queues a
 * transfer, pump() moves it to the running list and calls run(), and from then on reply signals
 * and timers drive it. Success and failure both end in conclude(), which gives up the reply and
 * the slot before it emits; cancel() gives up the same things without a signal. The two lists hold
 * plain pointers they don't own, so a transfer has to leave them before it is destroyed.
 */
#include "HttpClient.h"

#include "AppSettings.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <algorithm>

// ---- HttpClient -------------------------------------------------------------------------------

HttpClient &HttpClient::shared()
{
    static HttpClient client;
    return client;
}

QNetworkAccessManager *HttpClient::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(QCoreApplication::instance());
        // The manager's HTTP thread must end while the application object still exists: a
        // thread that only starts its event loop after that would run one without it.
        static const bool cleanupRegistered = [] {
            qAddPostRoutine([] { delete HttpClient::shared().m_manager.data(); });
            return true;
        }();
        Q_UNUSED(cleanupRegistered)
    }
    return m_manager;
}

int HttpClient::timeoutSetting(const QString &key, double fallbackSeconds)
{
    double seconds = AppSettings::instance().real(key, fallbackSeconds);
    // Written as a negation so that NaN also takes the fallback. A setting of 2.5 gives 2500.
    if (!(seconds > 0))
        seconds = fallbackSeconds;
    return int(seconds * 1000.0);
}

int HttpClient::requestDeadlineMsec()
{
    return timeoutSetting(QStringLiteral("network/requestDeadline"), 60);
}

qint64 HttpClient::maxReplyBytesSetting()
{
    constexpr qint64 fallback = 8 * 1024 * 1024;
    bool ok = false;
    // The whole text has to be a number: "8MB" fails to parse and gives the fallback of 8388608.
    const qint64 bytes = AppSettings::instance().string(QStringLiteral("network/maxReplyBytes")).trimmed().toLongLong(&ok);
    return ok && bytes > 0 ? bytes : fallback;
}

void HttpClient::enqueue(HttpTransfer *transfer)
{
    m_waiting.push_back(transfer);
    pump();
}

void HttpClient::remove(HttpTransfer *transfer)
{
    auto waiting = std::find(m_waiting.begin(), m_waiting.end(), transfer);
    if (waiting != m_waiting.end())
        m_waiting.erase(waiting);
    // Only leaving the running list frees a slot, so only then is the next transfer started. A
    // transfer in neither list is ignored, which lets cancel() call this for one that was never
    // queued.
    auto running = std::find(m_running.begin(), m_running.end(), transfer);
    if (running != m_running.end()) {
        m_running.erase(running);
        pump();
    }
}

void HttpClient::pump()
{
    while (int(m_running.size()) < maxConcurrent() && !m_waiting.empty()) {
        HttpTransfer *next = m_waiting.front();
        m_waiting.pop_front();
        // Listed as running before run() is called, so the slot is already counted if anything
        // there leads back into pump().
        m_running.push_back(next);
        next->run(manager());
    }
}

// ---- HttpTransfer -----------------------------------------------------------------------------

void HttpTransferDeleter::operator()(HttpTransfer *transfer) const
{
    // Receivers are cut off first so the owner hears nothing more. Deletion is deferred because
    // the release may happen inside a slot called by this very transfer.
    transfer->disconnect();
    transfer->cancel();
    transfer->deleteLater();
}

HttpTransfer::HttpTransfer(QObject *parent)
    : QObject(parent), m_deadline(HttpClient::requestDeadlineMsec()), m_maxReplyBytes(HttpClient::maxReplyBytesSetting())
{
}

HttpTransfer::~HttpTransfer()
{
    // Takes the pointer out of the client's lists, where pump() would otherwise still find it.
    cancel();
}

void HttpTransfer::setRawHeader(const QByteArray &name, const QByteArray &value)
{
    // Header names match in any case: setting "accept" after "Accept" replaces the value and keeps
    // the first spelling and position.
    for (auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

bool HttpTransfer::isFetchableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void HttpTransfer::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Waiting;
    if (!isFetchableUrl(m_url)) {
        // Reported from the event loop, like any other outcome.
        QMetaObject::invokeMethod(this, [this]() {
            // A cancel() between start() and this queued call has changed the state, and then
            // nothing is reported.
            if (m_state == State::Waiting)
                fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("Unsupported or invalid URL"));
        }, Qt::QueuedConnection);
        return;
    }
    HttpClient::shared().enqueue(this);
}

void HttpTransfer::cancel()
{
    if (isDone())
        return;
    // Also applies to a transfer still Idle, which start() then refuses. The state changes before
    // remove(), as that may start other transfers at once.
    m_state = State::Cancelled;
    stopTimers();
    detachReply();
    HttpClient::shared().remove(this);
}

QByteArray HttpTransfer::responseHeader(const QByteArray &name) const
{
    for (const auto &h : m_responseHeaders) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void HttpTransfer::run(QNetworkAccessManager *manager)
{
    m_state = State::Running;
    QNetworkRequest request(m_url);
    for (const auto &h : m_headers)
        request.setRawHeader(h.first, h.second);
    // A GET is sent without m_body, even if one was set.
    if (m_method == "GET")
        m_reply = manager->get(request);
    else
        m_reply = manager->sendCustomRequest(request, m_method, m_body);

    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onReplyFinished);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        touch();
        // While the body still goes out the deadline waits: it bounds the wait for the reply.
        if (m_deadlineTimer && m_state == State::Running && sent > 0)
            m_deadlineTimer->start(m_deadline);
        emit uploadProgress(sent, total);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this]() {
        // Refuses an oversized reply from its announced length, before the body arrives. A missing
        // length reads as 0 and passes.
        if (m_reply)
            checkReplySize(0, m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        touch();
        checkReplySize(received, total);
        // checkReplySize() may just have failed the transfer, and no progress may follow failed().
        if (m_state == State::Running)
            emit downloadProgress(received, total);
    });
    arm(m_timer, m_timeout, &HttpTransfer::onTimeout);
    arm(m_deadlineTimer, m_deadline, &HttpTransfer::onDeadline);
}

// The pointer is taken by reference so one function can create either timer on first need. With
// msec at 0 or below no timer is made, and touch() and stopTimers() allow for the null.
void HttpTransfer::arm(ClockTimer *&timer, int msec, void (HttpTransfer::*fired)())
{
    if (msec <= 0)
        return;
    if (!timer) {
        timer = new ClockTimer(this);
        timer->setSingleShot(true);
        connect(timer, &ClockTimer::timeout, this, fired);
    }
    timer->start(msec);
}

void HttpTransfer::stopTimers()
{
    for (ClockTimer *timer : {m_timer, m_deadlineTimer}) {
        if (timer)
            timer->stop();
    }
}

void HttpTransfer::checkReplySize(qint64 received, qint64 total)
{
    // The larger figure decides: with a limit of 1000, 200 bytes received of 5000 announced fails
    // at once, while exactly 1000 passes. An unknown total of -1 leaves the received count to
    // decide.
    if (m_state != State::Running || m_maxReplyBytes <= 0 || qMax(received, total) <= m_maxReplyBytes)
        return;
    // Set before fail(), since a slot on failed() may already ask isReplyTooLarge().
    m_tooLarge = true;
    fail(QNetworkReply::UnknownContentError,
         QStringLiteral("Reply larger than %1 bytes").arg(m_maxReplyBytes));
}

void HttpTransfer::touch()
{
    if (m_timer && m_state == State::Running)
        m_timer->start(m_timeout);
}

void HttpTransfer::onReplyFinished()
{
    if (m_state != State::Running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No HTTP answer at all: refused, unreachable, closed, TLS failure and the like.
        const auto error = reply->error() == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : reply->error();
        const QString text = reply->errorString();
        fail(error, text);
        return;
    }
    // Having a status is what counts as an answer, so a 404 or 500 also ends in finished() and the
    // caller has to look at statusCode().
    m_status = status.toInt();
    // Last check on what is actually buffered, before it is copied out. If it fails the transfer,
    // failed() has already been emitted, hence the return.
    checkReplySize(reply->bytesAvailable(), 0);
    if (m_state != State::Running)
        return;
    // Body and headers are copied now because conclude() lets go of the reply.
    m_response = reply->readAll();
    m_responseHeaders = reply->rawHeaderPairs();
    conclude(State::Finished);
}

void HttpTransfer::onTimeout()
{
    if (m_state == State::Running)
        fail(QNetworkReply::TimeoutError, QStringLiteral("No data received within the time-out"));
}

void HttpTransfer::onDeadline()
{
    if (m_state == State::Running)
        fail(QNetworkReply::TimeoutError, QStringLiteral("No complete reply within the deadline"));
}

void HttpTransfer::fail(QNetworkReply::NetworkError error, const QString &text)
{
    m_error = error;
    m_errorString = text;
    conclude(State::Failed);
}

// The signal comes last: by then the state is final and the slot is free, and a slot may release
// the transfer. Since remove() pumps first, transfers already waiting go ahead of one started from
// that slot.
void HttpTransfer::conclude(State state)
{
    stopTimers();
    detachReply();
    m_state = state;
    HttpClient::shared().remove(this);
    if (state == State::Finished)
        emit finished();
    else
        emit failed();
}

void HttpTransfer::detachReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared before abort(), so a nested call finds no reply and returns.
    m_reply = nullptr;
    // abort() still emits finished/errorOccurred: disconnect first so nothing reaches us.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    // Deferred, because this often runs inside a signal of the reply itself.
    reply->deleteLater();
}
