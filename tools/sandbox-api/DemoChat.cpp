/*
 * Answers a sandbox chat service's HTTP requests from sample files and can run a Prosody chat
 * server beside it. Requests enter through answer, which sends each to the user lists, the upload
 * or the stored files. An upload is written under the run folder, and the link it returns leads
 * back through a GET to the same file, so the names made by upload must match the pattern in file.
 * The chat domain is read once on construction, while startServer reads accounts and friends from
 * the same chat.json.
 */
#include "DemoChat.h"

#include "SampleFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Limits the whole request body, including the length bytes and the header, not just the file. A
// body of exactly this size is still accepted.
constexpr qsizetype kMaxUploadBytes = 16 * 1024 * 1024;

// The result of 1 marks the refusal inside the JSON, where a successful upload has 0. The HTTP
// status is separate and can be 200 all the same.
FakeReply refused(const QString &note, int status)
{
    return FakeReply::json(QJsonObject{{QStringLiteral("result"), 1}, {QStringLiteral("resultNote"), note}}, status);
}

// Used for both writing and reading, so the two cannot drift apart.
QString uploadFolder(const QString &runDir)
{
    return QDir(runDir).filePath(QStringLiteral("uploads"));
}

} // namespace

DemoChat::DemoChat(const QString &dataDir, const QString &runDir)
    : m_dataDir(dataDir)
    , m_runDir(runDir)
    , m_domain(readSampleObject(QDir(dataDir).filePath(QStringLiteral("chat.json"))).value(QStringLiteral("domain")).toString())
{
}

DemoChat::~DemoChat() = default;

FakeReply DemoChat::answer(const RecordedRequest &request, const QUrl &baseUrl)
{
    // The method is tested before the path, so a GET to one of the service paths below is also
    // treated as a file request and ends in a 404.
    if (request.method == "GET")
        return file(request.path);
    if (request.path == QLatin1String("/XMPPWebService/OfflineFileService"))
        return upload(request.body, baseUrl);
    if (request.path == QLatin1String("/XMPPWebService/XMPPWebService")) {
        const QString cmd = request.cmd();
        if (cmd == QLatin1String("userNearby") || cmd == QLatin1String("userSearch"))
            return users(cmd, request.params());
        return refused(QStringLiteral("演示沙盒不认识这个命令"), 200);
    }
    return FakeReply::html(404);
}

// The sample users of data/<cmd>.json: the first page only; a search keeps the users whose name,
// number plate or card holds the key. The plate is the sandbox's own, left out of the answer.
FakeReply DemoChat::users(const QString &cmd, const QJsonObject &params) const
{
    QJsonObject reply = readSampleObject(QDir(m_dataDir).filePath(cmd + QStringLiteral(".json")));
    QJsonObject detail = reply.value(QStringLiteral("detail")).toObject();
    const QJsonArray all = detail.value(QStringLiteral("users")).toArray();
    QJsonArray kept;
    // An absent pageNo counts as 0, the first page. Later pages get an empty user list.
    if (params.value(QStringLiteral("pageNo")).toInt() == 0) {
        // Name and plate are joined into one key, so with just one filled in, that one is searched
        // for. For userNearby, or a blank search, the key is empty and all users are kept.
        const QString key = cmd == QLatin1String("userSearch")
            ? (params.value(QStringLiteral("userName")).toString() + params.value(QStringLiteral("lpno")).toString()).trimmed()
            : QString();
        for (const QJsonValue &v : all) {
            const QJsonObject user = v.toObject();
            const bool match = key.isEmpty()
                || user.value(QStringLiteral("userName")).toString().contains(key, Qt::CaseInsensitive)
                || user.value(QStringLiteral("lpno")).toString().contains(key, Qt::CaseInsensitive)
                || user.value(QStringLiteral("vCard")).toString().contains(key, Qt::CaseInsensitive);
            if (!match)
                continue;
            QJsonObject shown = user;
            shown.remove(QStringLiteral("lpno"));
            kept.append(shown);
        }
    }
    // The JSON objects are copies, so the changed detail has to be put back into the reply. Other
    // fields of the sample pass through as they are.
    detail.insert(QStringLiteral("users"), kept);
    reply.insert(QStringLiteral("detail"), detail);
    reply.insert(QStringLiteral("pageNo"), params.value(QStringLiteral("pageNo")).toInt());
    return FakeReply::json(reply);
}

// The app's upload: two bytes (big-endian) of header length, the JSON header, the file's bytes.
FakeReply DemoChat::upload(const QByteArray &body, const QUrl &baseUrl)
{
    if (body.size() > kMaxUploadBytes)
        return refused(QStringLiteral("文件过大"), 413);
    if (body.size() < 2)
        return refused(QStringLiteral("上传内容不完整"), 400);
    // The uchar casts keep bytes above 127 from turning negative. Bytes 0x01 and 0x2C give 256 +
    // 44 = 300; the largest possible header is 65535 bytes.
    const int length = (uchar(body.at(0)) << 8) | uchar(body.at(1));
    // Needed because mid would silently return a shorter piece if the body ended inside the
    // header.
    if (body.size() < 2 + length)
        return refused(QStringLiteral("上传内容不完整"), 400);
    const QJsonObject header = QJsonDocument::fromJson(body.mid(2, length)).object();
    const QByteArray bytes = body.mid(2 + length);
    // The stated size must equal the bytes received, which catches a cut-off upload. A missing
    // size reads as -1 and so never matches.
    if (header.isEmpty() || header.value(QStringLiteral("size")).toInteger(-1) != bytes.size())
        return refused(QStringLiteral("上传内容不完整"), 400);

    // A name of our own; only a plain extension of the sent name is kept.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,5})$"));
    // Photo.JPG gives .jpg and a.tar.gz gives .gz; an ending longer than five characters, or none,
    // leaves the stored name without an extension.
    const QRegularExpressionMatch ext = extension.match(header.value(QStringLiteral("name")).toString());
    // The counter keeps two uploads in the same millisecond apart; the time keeps names apart
    // after a restart, when the counter begins again.
    const QString name = QStringLiteral("upload-%1-%2%3")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(++m_uploads)
                             .arg(ext.hasMatch() ? QLatin1Char('.') + ext.captured(1).toLower() : QString());
    const QString folder = uploadFolder(m_runDir);
    QSaveFile out(QDir(folder).filePath(name));
    // The order counts: the folder must exist before the file is opened. QSaveFile puts the file
    // in place only on commit, so a failed write leaves no partial file under the final name.
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return refused(QStringLiteral("保存失败"), 500);
    // Keeps the scheme, host and port of the base URL and replaces only its path.
    QUrl url = baseUrl;
    url.setPath(QStringLiteral("/XMPPWebService/files/") + name);
    return FakeReply::json(QJsonObject{{QStringLiteral("result"), 0},
                                       {QStringLiteral("resultNote"), QStringLiteral("成功")},
                                       {QStringLiteral("fileUrl"), url.toString()},
                                       {QStringLiteral("thumbnailUrl"), url.toString()}});
}

FakeReply DemoChat::file(const QString &path) const
{
    // Matches the names that upload makes, including the lower-case extension. The second group is
    // the extension without its dot, used for the content type below.
    static const QRegularExpression plain(QStringLiteral("^/XMPPWebService/files/(upload-[0-9]+-[0-9]+(?:\\.([a-z0-9]{1,5}))?)$"));
    const QRegularExpressionMatch match = plain.match(path);
    if (!match.hasMatch())
        return FakeReply::html(404);
    QFile stored(QDir(uploadFolder(m_runDir)).filePath(match.captured(1)));
    if (!stored.open(QIODevice::ReadOnly))
        return FakeReply::html(404);
    static const QHash<QString, QByteArray> types{{QStringLiteral("jpg"), "image/jpeg"}, {QStringLiteral("jpeg"), "image/jpeg"},
                                                  {QStringLiteral("png"), "image/png"},  {QStringLiteral("amr"), "audio/amr"},
                                                  {QStringLiteral("txt"), "text/plain; charset=utf-8"}};
    // A file with no extension, or one not in the table, is sent as plain bytes.
    return FakeReply::raw(stored.readAll(), types.value(match.captured(2), "application/octet-stream"));
}

// Returns false if the configuration is incomplete, Prosody is not found or the server does not
// start. The reason goes to why, which may be null for the checks made here.
bool DemoChat::startServer(QString *why)
{
    const QJsonObject config = readSampleObject(QDir(m_dataDir).filePath(QStringLiteral("chat.json")));
    ProsodyFixture::Options options;
    options.host = m_domain;
    options.folder = QDir(m_runDir).filePath(QStringLiteral("prosody"));
    options.certificateNames = {m_domain, QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    options.users.clear();
    for (const QJsonValue &v : config.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = v.toObject();
        const QString user = account.value(QStringLiteral("userName")).toString();
        options.users << user;
        options.passwords.insert(user, account.value(QStringLiteral("password")).toString());
    }
    // Falls back to the user name for a friend who is not among the accounts.
    const auto nickName = [&](const QString &user) {
        for (const QJsonValue &v : config.value(QStringLiteral("accounts")).toArray())
            if (v.toObject().value(QStringLiteral("userName")).toString() == user)
                return v.toObject().value(QStringLiteral("nickName")).toString();
        return user;
    };
    const QString group = config.value(QStringLiteral("group")).toString();
    // Each pair becomes two roster entries, one per direction, so both users see each other under
    // the other's nickname.
    for (const QJsonValue &v : config.value(QStringLiteral("friends")).toArray()) {
        const QJsonArray pair = v.toArray();
        const QString a = pair.at(0).toString();
        const QString b = pair.at(1).toString();
        options.roster.append({a, b + QLatin1Char('@') + m_domain, nickName(b), group});
        options.roster.append({b, a + QLatin1Char('@') + m_domain, nickName(a), group});
    }
    if (m_domain.isEmpty() || options.users.isEmpty()) {
        if (why)
            *why = QStringLiteral("no chat domain or account in chat.json");
        return false;
    }
    // Checked before the old folder is removed, so a missing program leaves the earlier data in
    // place.
    if (QStandardPaths::findExecutable(QStringLiteral("prosody")).isEmpty()) {
        if (why)
            *why = QStringLiteral("prosody is not installed");
        return false;
    }
    // Fresh each start: new certificates and accounts, no earlier messages.
    QDir(options.folder).removeRecursively();
    m_server = std::make_unique<ProsodyFixture>(options);
    if (!m_server->start(why)) {
        // A server that failed to start is dropped, so m_server does not hold a dead one.
        m_server.reset();
        return false;
    }
    return true;
}
