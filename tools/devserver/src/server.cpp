#include "server.h"

#include "connections.h"
#include "gzip.h"
#include "jsonscan.h"
#include "masterlist_routes.h"
#include "media_routes.h"
#include "messageapi.h"
#include "oauthapi.h"
#include "rights.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

namespace devserver {

namespace {

// The request log: the last requests, each message's text up to a cap
// (a larger one keeps its small members only), all of it up to another.
constexpr size_t kLogLimit = 500;
constexpr qint64 kLogEntryBytes = 256 * 1024;
constexpr qint64 kLogMemberBytes = 4 * 1024;
constexpr size_t kLogBytes = 32u * 1024u * 1024u;
constexpr size_t kMaxControlBody = 1024u * 1024u;
// A wrong password is answered after this pause: a client that tries
// password after password cannot take the processors from other logins.
constexpr std::chrono::milliseconds kWrongPasswordPause{250};
// A protocol body's "Content-Encoding: gzip", kept under this name: the
// body is inflated by its route (see DevServer::routes), not as it is read.
constexpr const char *kAnnouncedGzip = "X-Ravel-Announced-Gzip";

std::string toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string toJson(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

void replyJson(httplib::Response &res, const QJsonObject &object, int status = 200)
{
    res.status = status;
    res.set_content(toJson(object), "application/json");
}

// The answer to a body that could not be held: 413 past the cap, 503 while
// other requests hold the budget. Returns the outcome to log.
QString refuseBody(httplib::Response &res, const BudgetedBody &body)
{
    if (body.state() == BudgetedBody::TooLarge) {
        replyJson(res, SyncApi::error(QStringLiteral("Request body is larger than %1 bytes").arg(body.limit())), 413);
        return QStringLiteral("too large");
    }
    res.set_header("Retry-After", "5");
    replyJson(res, SyncApi::error("The server is busy, please try again shortly"), 503);
    return QStringLiteral("busy");
}

// The folder and section of a media upload's path (see media_routes.cpp).
bool uploadTarget(const std::string &path, QString *folder, QString *section)
{
    static const std::regex upload(R"(/imagecache/([0-9A-Za-z]+)/([0-9A-Za-z_-]+)/)");
    std::smatch match;
    if (!std::regex_match(path, match, upload))
        return false;
    *folder = QString::fromStdString(match[1]);
    *section = QString::fromStdString(match[2]);
    return true;
}

// The addresses whose POST bodies the protocol reads: single messages at
// the root, "syncapi/..." and the REST "api/...".
bool protocolPath(const std::string &path)
{
    return path == "/" || path.rfind("/syncapi/", 0) == 0 || path.rfind("/api/", 0) == 0;
}

// The length a request announces for its body as it comes (none for one
// in chunks, or inflated as it is read).
bool announcedLength(const httplib::Request &req, size_t *length)
{
    if (!req.has_header("Content-Length") || req.has_header("Content-Encoding")
        || req.get_header_value("Transfer-Encoding") == "chunked")
        return false;
    const std::string text = req.get_header_value("Content-Length");
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0)
        return false;
    *length = static_cast<size_t>(value);
    return true;
}

// About the length of a value's JSON text, counted no further than `limit`.
qint64 textSize(const QJsonValue &value, qint64 limit)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().size() + 2;
    case QJsonValue::Array: {
        qint64 size = 2;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            size += textSize(item, limit - size) + 1;
            if (size > limit)
                break;
        }
        return size;
    }
    case QJsonValue::Object: {
        qint64 size = 2;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd() && size <= limit; ++it)
            size += it.key().size() + 4 + textSize(it.value(), limit - size);
        return size;
    }
    default:
        return 8;
    }
}

// A message as the log keeps it: whole when its text is small, else its
// small members, the others named by their size.
QJsonObject loggedMessage(const QJsonObject &message, bool *trimmed)
{
    *trimmed = textSize(message, kLogEntryBytes) > kLogEntryBytes;
    if (!*trimmed)
        return message;
    QJsonObject kept;
    for (auto it = message.constBegin(); it != message.constEnd(); ++it) {
        if (textSize(it.value(), kLogMemberBytes) <= kLogMemberBytes)
            kept.insert(it.key(), it.value());
        else
            kept.insert(it.key(), QStringLiteral("(more than %1 bytes, not kept)").arg(kLogMemberBytes));
    }
    return kept;
}

QJsonObject withoutSecrets(QJsonObject message)
{
    for (const char *key : {"password", "popass", "client_secret"}) {
        if (message.contains(key))
            message.insert(key, "***");
    }
    return message;
}

} // namespace

DevServer::DevServer() : m_http(std::make_unique<HttpServer>()) {}

DevServer::~DevServer() = default;

bool DevServer::open(const ServerOptions &options, QString *error)
{
    m_options = options;
    ConnectionLimits limits;
    limits.bodyGrace = options.bodyGrace;
    m_http = std::make_unique<HttpServer>(limits);
    if (!m_store.open(options.storeDir, options.schemaFile, options.passwordIterations, options.demoProducts, error))
        return false;
    m_budget = std::make_unique<BodyBudget>(options.bodyBudget, std::chrono::seconds(10));
    m_sync = std::make_unique<SyncApi>(m_store);
    m_messages = std::make_unique<MessageApi>(m_store, *m_sync);
    m_oauth = std::make_unique<OAuthApi>(m_store, *m_sync);
    for (const FailureRule &rule : options.failures)
        m_failures.add(rule);
    routes();
    return true;
}

int DevServer::bind()
{
    m_http->set_tcp_nodelay(true);
    int port = -1;
    if (m_options.port > 0)
        port = m_http->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
    else
        port = m_http->bind_to_any_port("127.0.0.1");
    m_http->widenBacklog();
    return port;
}

void DevServer::run()
{
    m_http->listen_after_bind();
}

bool DevServer::running() const
{
    return m_http->is_running();
}

void DevServer::stop()
{
    m_http->shutdown();
}

bool DevServer::fromLoopback(const httplib::Request &req)
{
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" || req.remote_addr == "::ffff:127.0.0.1";
}

void DevServer::logRequest(const QString &path, const QJsonObject &message, const QString &outcome)
{
    {
        bool trimmed = false;
        QJsonObject entry{{"path", path}, {"message", withoutSecrets(loggedMessage(message, &trimmed))},
                          {"outcome", outcome}};
        if (trimmed)
            entry.insert("trimmed", true);
        QByteArray text = QJsonDocument(entry).toJson(QJsonDocument::Compact);
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_logBytes += size_t(text.size());
        m_log.push_back(std::move(text));
        while (m_log.size() > kLogLimit || (m_logBytes > kLogBytes && m_log.size() > 1)) {
            m_logBytes -= size_t(m_log.front().size());
            m_log.pop_front();
        }
    }
    if (!m_options.quiet) {
        std::printf("POST /%s -> %s\n", qPrintable(path), qPrintable(outcome));
        std::fflush(stdout);
    }
}

bool DevServer::verify(const QJsonObject &credentials, qint64 *user_id, bool pause)
{
    SyncApi::StoredCredentials stored;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        stored = m_sync->storedCredentials(credentials);
    }
    // Hashed without the lock: other requests go on meanwhile.
    if (SyncApi::passwordHolds(credentials, stored, user_id))
        return true;
    if (pause && stored.hash.iterations > 0)
        HttpServer::pause(kWrongPasswordPause);
    return false;
}

bool DevServer::checkCredentials(const httplib::Request &req, qint64 *user_id, QString *username)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Basic ";
    if (header.compare(0, scheme.size(), scheme) != 0)
        return false;
    const QByteArray pair = QByteArray::fromBase64(QByteArray::fromStdString(header.substr(scheme.size())));
    const int colon = pair.indexOf(':');
    if (colon <= 0)
        return false;
    *username = QString::fromUtf8(pair.left(colon));
    const QJsonObject credentials{{"username", *username}, {"password", QString::fromUtf8(pair.mid(colon + 1))}};
    return verify(credentials, user_id);
}

bool DevServer::authorised(const httplib::Request &req, httplib::Response &res, qint64 *user)
{
    qint64 user_id = 0;
    QString username;
    if (checkCredentials(req, &user_id, &username)) {
        if (user)
            *user = user_id;
        return true;
    }
    res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
    replyJson(res, SyncApi::error("Incorrect username or password"), 401);
    return false;
}

bool DevServer::mayUpload(const httplib::Request &req, httplib::Response &res, const QString &folder,
                          const QString &section)
{
    qint64 user_id = 0;
    QString username;
    if (!checkCredentials(req, &user_id, &username)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"Ravel\"");
        replyJson(res, SyncApi::error("Incorrect username or password"), 401);
        return false;
    }
    // A user's media folder is named by their user name, as the device
    // names it: MD5 of the lower-case name and a fixed suffix.
    const QString own = QString::fromLatin1(
        QCryptographicHash::hash((username.toLower() + QStringLiteral("+wimbrPEAT")).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    bool writes = false;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        writes = Rights(m_store, user_id).writesFor(section);
    }
    if (folder.compare(own, Qt::CaseInsensitive) != 0 || !writes) {
        replyJson(res, SyncApi::error(QStringLiteral("You do not have the right to store files in %1").arg(section)),
                  403);
        return false;
    }
    return true;
}

void DevServer::routes()
{
    // An upload is checked before its body is read; a refused body is read
    // and dropped, so a client that sent it before its credentials gets the
    // challenge, not a reset.
    const Authorise authorise = [this](const httplib::Request &req, httplib::Response &res) {
        QString folder, section;
        if (req.method == "POST" && uploadTarget(req.path, &folder, &section))
            return mayUpload(req, res, folder, section);
        return authorised(req, res);
    };
    m_http->Get("/health", [](const httplib::Request &, httplib::Response &res) {
        replyJson(res, QJsonObject{{"status", "ok"}});
    });
    // The handheld help pages, open to everyone.
    m_http->Get("/help/ios", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ravel Help</title></head>\n"
                        "<body><h1>Ravel Help</h1>\n"
                        "<p>Locations, planograms, stock checks and shipments are explained in the sections "
                        "below.</p></body></html>\n",
                        "text/html; charset=utf-8");
    });
    m_http->Get("/schema", [this](const httplib::Request &req, httplib::Response &res) {
        if (authorised(req, res))
            res.set_content(m_store.schemaFileText().toStdString(), "application/sql");
    });
    if (m_options.testControl) {
        m_http->Get(R"(/__control/.*)", [this](const httplib::Request &req, httplib::Response &res) {
            handleControl(req, std::string(), res);
        });
        m_http->Post(R"(/__control/.*)", [this](const httplib::Request &req, httplib::Response &res,
                                                const httplib::ContentReader &reader) {
            BudgetedBody body(*m_budget, kMaxControlBody);
            if (!readBody(req, reader, res, [&](const char *data, size_t length) { return body.append(data, length); })
                || body.state() != BudgetedBody::Ok) {
                if (body.state() != BudgetedBody::Ok)
                    refuseBody(res, body);
                else
                    replyJson(res, SyncApi::error("Request body could not be read"), 400);
                return;
            }
            handleControl(req, body.data(), res);
        });
    }
    // Media cache, uploads and the update check (before the catch-all POST).
    // A user reads the media, in any user's folder, of the sections whose
    // rows the user may read (media of no section's rows: any signed-in user).
    const MediaReader mediaReader = [this](const httplib::Request &req, httplib::Response &res,
                                           SectionReads *sectionReads) {
        qint64 user_id = 0;
        if (!authorised(req, res, &user_id))
            return false;
        QHash<QString, bool> reads;
        {
            std::lock_guard<std::mutex> lock(m_storeMutex);
            const Rights rights(m_store, user_id);
            for (const char *section : {"products", "templates", "campaigns", "locations", "reports"})
                reads.insert(QString::fromLatin1(section), rights.allows(QString::fromLatin1(section), "read", 0));
        }
        *sectionReads = [reads](const QString &mediaSection) {
            const QString section = Rights::sectionOf(mediaSection);
            return section.isEmpty() || reads.value(section, false);
        };
        return true;
    };
    registerMediaRoutes(*m_http, m_options.storeDir, authorise, mediaReader);
    // The product master list.
    registerMasterListRoutes(*m_http, m_store.db(), m_storeMutex, authorise);
    m_http->Get(R"(/api/.*)", [this](const httplib::Request &req, httplib::Response &res) {
        handleProtocol(req, nullptr, res);
    });
    // The HTTP layer would inflate a body sent with Content-Encoding gzip as
    // it reads it. A sync body comes to its route as sent instead: its
    // credentials are read as it is inflated, and it is inflated to be kept
    // only for a user whose credentials hold.
    m_http->setHeadersRead([](httplib::Request &req) {
        if (req.method == "POST" && req.path.rfind("/__control/", 0) != 0 && req.path.rfind("/imagecache/", 0) != 0
            && req.path.rfind("/api/", 0) != 0 && req.get_header_value("Content-Encoding") == "gzip") {
            req.headers.erase("Content-Encoding");
            req.headers.emplace(kAnnouncedGzip, "gzip");
        }
    });
    // Every body is read by its route, never whole by the HTTP layer: the
    // control routes and the media upload (matched first) read their own,
    // this one the protocol's, stopping at the cap and the budget instead of
    // inflating a bomb, whether it comes with a length or in chunks. A body
    // to any other address is not kept.
    m_http->Post(R"(/.*)", [this](const httplib::Request &req, httplib::Response &res,
                                  const httplib::ContentReader &reader) {
        const QString path = QString::fromStdString(req.path).mid(1);
        if (!protocolPath(req.path)) {
            readBody(req, reader, res);
            replyJson(res, SyncApi::error(QStringLiteral("Unknown address /%1").arg(path)), 404);
            logRequest(path, {}, "not found");
            return;
        }
        BudgetedBody body(*m_budget, kMaxInflatedRequest);
        size_t length = 0;
        if (announcedLength(req, &length))
            body.expect(length);
        const bool complete =
            readBody(req, reader, res, [&](const char *data, size_t length) { return body.append(data, length); });
        if (body.state() != BudgetedBody::Ok) {
            logRequest(path, {}, refuseBody(res, body));
            return;
        }
        if (!complete) {
            replyJson(res, SyncApi::error("Request body could not be read"), 400);
            logRequest(path, {}, "bad body");
            return;
        }
        handleProtocol(req, &body, res);
    });
    // No other method has a route that takes a body: it is not kept.
    const httplib::Server::HandlerWithContentReader unknown = [this](const httplib::Request &req, httplib::Response &res,
                                                                     const httplib::ContentReader &reader) {
        readBody(req, reader, res);
        const QString path = QString::fromStdString(req.path).mid(1);
        replyJson(res, SyncApi::error(QStringLiteral("Unknown address /%1").arg(path)), 404);
        logRequest(path, {}, "not found");
    };
    m_http->Put(R"(/.*)", unknown);
    m_http->Patch(R"(/.*)", unknown);
    m_http->Delete(R"(/.*)", unknown);
    m_http->set_payload_max_length(256u * 1024u * 1024u);
    // Every answer tells the server's time, as HTTP servers do.
    m_http->set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.has_header("Date"))
            res.set_header("Date", QLocale::c()
                                       .toString(Store::nowUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                       .toStdString());
    });
    m_http->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        // A method no route takes a body for, whose body the HTTP layer
        // would read whole: refused unread, and the connection closed.
        if (req.method == "PRI") {
            HttpServer::bodyRead(false);
            res.set_header("Connection", "close");
            replyJson(res, SyncApi::error("Unknown method"), 405);
            return httplib::Server::HandlerResponse::Handled;
        }
        // A body for a method no route takes one for (GET, HEAD, ...) would
        // be read whole by the HTTP layer: it is read and dropped here, up
        // to the bound of a refused body, and refused.
        if (req.method != "POST" && req.method != "PUT" && req.method != "PATCH" && req.method != "DELETE"
            && (req.has_header("Transfer-Encoding")
                || (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"))) {
            size_t length = 0;
            if (!announcedLength(req, &length) || !HttpServer::dropBody(length)) {
                HttpServer::bodyRead(false);
                res.set_header("Connection", "close");
            }
            replyJson(res, SyncApi::error("A request body is not accepted here"), 413);
            return httplib::Server::HandlerResponse::Handled;
        }
        // The control routes and the media upload take plain bodies of a
        // known length only; the protocol's routes read any form.
        const bool ownReader = req.method == "POST" && req.path.rfind("/__control/", 0) != 0
                               && req.path.rfind("/imagecache/", 0) != 0;
        if (req.has_header("Content-Encoding")
            && (req.path.rfind("/imagecache/", 0) == 0 || req.path.rfind("/__control/", 0) == 0)) {
            replyJson(res, SyncApi::error("Compressed request bodies are not accepted here"), 415);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Nor bodies of unknown length (chunked).
        const bool carriesBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH"
                                 || req.method == "DELETE";
        if (carriesBody && !ownReader && !req.has_header("Content-Length")) {
            replyJson(res, SyncApi::error("A request body needs a Content-Length here"), 411);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void DevServer::handleProtocol(const httplib::Request &req, BudgetedBody *body, httplib::Response &res)
{
    const QString path = QString::fromStdString(req.path).mid(1); // without the leading "/"
    const bool rest = path.startsWith("api/");

    QJsonObject message;
    qint64 verifiedUser = 0;
    bool refused = false;
    std::unique_ptr<BudgetShare> parsed;
    // A gzip body (announced or not) is inflated here, under the same cap
    // and budget.
    BudgetedBody inflated(*m_budget, kMaxInflatedRequest);
    if (!rest) {
        std::string *text = body ? &body->data() : &inflated.data();
        const bool gzipped = looksGzipped(*text);
        if (!gzipped && req.has_header(kAnnouncedGzip)) {
            replyJson(res, SyncApi::error("Request body is not valid gzip"), 400);
            logRequest(path, {}, "bad gzip");
            return;
        }
        // The credentials are read without parsing the rest, and from a gzip
        // body as it is inflated, without holding it: only a body whose
        // credentials hold is inflated and parsed, what that builds counted
        // in the budget. Any other is answered by its credentials alone.
        BodyScanner scanner({"username", "password", "task", "device_id"});
        if (gzipped) {
            size_t size = 0;
            const bool whole = gzipInflate(*text, [&](const char *data, size_t length) {
                size += length;
                if (size > kMaxInflatedRequest)
                    return false;
                scanner.feed(data, length);
                return true;
            });
            if (size > kMaxInflatedRequest) {
                replyJson(res, SyncApi::error(QStringLiteral("Request body is larger than %1 bytes").arg(kMaxInflatedRequest)),
                          413);
                logRequest(path, {}, "too large");
                return;
            }
            if (!whole) {
                replyJson(res, SyncApi::error("Request body is not valid gzip"), 400);
                logRequest(path, {}, "bad gzip");
                return;
            }
        } else {
            scanner.feed(text->data(), text->size());
        }
        const BodyScan scan = scanner.finish();
        bool parse = scan.object && verify(scan.members, &verifiedUser, false);
        if (parse && gzipped) {
            if (!gzipInflate(*text, [&](const char *data, size_t length) { return inflated.append(data, length); })) {
                logRequest(path, {}, refuseBody(res, inflated));
                return;
            }
            text = &inflated.data();
            if (body)
                body->release(); // the compressed form is done with
        }
        if (parse) {
            parsed = std::make_unique<BudgetShare>(*m_budget, scan.parsedBytes,
                                                   inflated.held() + (body ? body->held() : 0));
            if (!parsed->taken()) {
                res.set_header("Retry-After", "5");
                replyJson(res, SyncApi::error("The server is busy, please try again shortly"), 503);
                logRequest(path, {}, QStringLiteral("busy"));
                return;
            }
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(
                QByteArray::fromRawData(text->data(), static_cast<int>(text->size())), &parseError);
            parse = parseError.error == QJsonParseError::NoError && document.isObject();
            message = document.object();
        }
        if (!scan.object || (verifiedUser > 0 && !parse)) {
            replyJson(res, SyncApi::error("Request is not a JSON object"), 400);
            logRequest(path, {}, "bad json");
            return;
        }
        if (verifiedUser == 0) {
            // Refused already: its handler answers as to a message without
            // credentials, not hashing the password again.
            message = scan.members;
            refused = true;
        }
        // The message holds what the handlers need.
        inflated.release();
        if (body)
            body->release();
        // A wrong password waits here, its body given back.
        if (refused && !message.value("username").toString().isEmpty())
            HttpServer::pause(kWrongPasswordPause);
    } else {
        message.insert("method", QString::fromStdString(req.method));
    }
    const bool isLogin = path == "syncapi/login" || path == "api/oauth/token"
                         || (path.isEmpty() && message.value("task").toString() == "login");

    const FailureRule failure = m_failures.take(path, isLogin);
    if (failure.mode == FailureMode::Slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(failure.delayMs));
    if (failure.mode == FailureMode::RefuseLogin) {
        if (rest)
            replyJson(res, QJsonObject{{"error", "invalid_grant"}, {"error_description", "Incorrect username or password"}}, 400);
        else
            replyJson(res, SyncApi::error("Incorrect username or password"));
        logRequest(path, message, "refused (injected)");
        return;
    }
    if (failure.mode == FailureMode::Forbidden && rest) {
        replyJson(res, SyncApi::error("Invalid or expired access token"), 403);
        logRequest(path, message, "forbidden (injected)");
        return;
    }
    if (failure.mode == FailureMode::ErrorReply) {
        replyJson(res, SyncApi::error(failure.message), rest ? 500 : 200);
        logRequest(path, message, "error (injected)");
        return;
    }

    std::string text;
    QString outcome;
    if (rest) {
        // The body was read (and inflated, within the cap) by the route.
        httplib::Request withBody = req;
        if (body)
            withBody.body = std::move(body->data());
        std::lock_guard<std::mutex> lock(m_storeMutex);
        m_oauth->handle(withBody, res);
        text = res.body;
        outcome = QString::number(res.status);
    } else {
        QJsonObject reply;
        QByteArray replyText;
        bool handled = false;
        {
            std::lock_guard<std::mutex> lock(m_storeMutex);
            if (!m_store.begin()) {
                replyJson(res, SyncApi::error("Server store is busy"), 503);
                return;
            }
            // Checked already: not hashed again.
            if (verifiedUser > 0)
                m_sync->setVerified(message.value("username").toString(), message.value("password").toString(),
                                    verifiedUser);
            QJsonObject handed = message;
            if (refused)
                handed.remove("username");
            m_sync->beginRequest();
            if (path.isEmpty())
                reply = m_messages->handle(handed, &handled);
            else
                reply = m_sync->handle(path, handed, &handled);
            replyText = m_sync->takeReplyText();
            m_sync->setVerified(QString(), QString(), 0);
            // An error reply leaves nothing behind; a reply is a success only
            // once what it reports is stored.
            bool rolledBack = false;
            if (!handled || reply.value("result").toString() != "success") {
                m_store.rollback();
                rolledBack = true;
            } else if (failure.mode == FailureMode::FailCommit || !m_store.commit()) {
                const QString reason = failure.mode == FailureMode::FailCommit ? QStringLiteral("injected failure")
                                                                                : m_store.lastError();
                m_store.rollback();
                rolledBack = true;
                reply = SyncApi::error("The server could not store the changes: " + reason);
            }
            // The device may never hear that its rows were not stored.
            if (rolledBack && handled && m_store.begin()) {
                m_sync->recordUnstored();
                if (!m_store.commit()) {
                    fprintf(stderr, "the rows a refused request carried were not recorded: %s\n",
                            qPrintable(m_store.lastError()));
                    m_store.rollback();
                }
            }
        }
        if (!handled) {
            replyJson(res, SyncApi::error(QStringLiteral("Unknown address /%1").arg(path)), 404);
            logRequest(path, message, "not found");
            return;
        }
        outcome = reply.value("result").toString() == "success" ? reply.value("task").toString()
                                                                : "error: " + reply.value("errormsg").toString();
        text = toJson(reply);
        // Members the handler wrote as text go in last.
        if (!replyText.isEmpty() && reply.value("result").toString() == "success" && text.size() > 2
            && text.back() == '}') {
            text.pop_back();
            text += ',';
            text.append(replyText.constData(), static_cast<size_t>(replyText.size()));
            text += '}';
        }
        res.status = 200;
    }

    switch (failure.mode) {
    case FailureMode::MalformedJson:
        res.set_content(text.substr(0, text.size() / 2) + "<<not json", "application/json");
        logRequest(path, message, outcome + " (sent malformed)");
        return;
    case FailureMode::Blank:
        res.set_content("", "application/json");
        logRequest(path, message, outcome + " (sent blank)");
        return;
    case FailureMode::TruncatedGzip: {
        const std::string packed = gzipCompress(text);
        // Not a compressible type, so the HTTP layer sends the bytes as they are.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(packed.substr(0, packed.size() / 2), "application/octet-stream");
        logRequest(path, message, outcome + " (sent truncated gzip)");
        return;
    }
    case FailureMode::DropConnection: {
        auto shared = std::make_shared<std::string>(text);
        res.body.clear();
        res.set_content_provider(shared->size(), "application/json",
                                 [shared](size_t offset, size_t, httplib::DataSink &sink) {
                                     const size_t half = shared->size() / 2;
                                     if (offset >= half)
                                         return false; // closes the connection mid-body
                                     sink.write(shared->data() + offset, half - offset);
                                     return true;
                                 });
        logRequest(path, message, outcome + " (connection dropped)");
        return;
    }
    default:
        if (!rest)
            res.set_content(text, "application/json");
        logRequest(path, message, outcome);
    }
}

void DevServer::handleControl(const httplib::Request &req, const std::string &bodyText, httplib::Response &res)
{
    if (!fromLoopback(req)) {
        replyJson(res, SyncApi::error("Control is loopback only"), 403);
        return;
    }
    const std::string &path = req.path;
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(bodyText)).object();

    if (path == "/__control/fail" && req.method == "POST") {
        FailureRule rule;
        QString error;
        if (!FailureRules::parse(body, &rule, &error)) {
            replyJson(res, SyncApi::error(error), 400);
            return;
        }
        m_failures.add(rule);
        replyJson(res, QJsonObject{{"result", "success"}, {"failures", m_failures.list()}});
    } else if (path == "/__control/fail" && req.method == "GET") {
        replyJson(res, QJsonObject{{"result", "success"}, {"failures", m_failures.list()}});
    } else if (path == "/__control/reset" && req.method == "POST") {
        m_failures.clear();
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.clear();
        m_logBytes = 0;
        replyJson(res, QJsonObject{{"result", "success"}});
    } else if (path == "/__control/requests" && req.method == "GET") {
        std::string text = "[";
        {
            std::lock_guard<std::mutex> lock(m_logMutex);
            text.reserve(m_logBytes + m_log.size() + 2);
            for (const QByteArray &entry : m_log) {
                if (text.size() > 1)
                    text += ',';
                text.append(entry.constData(), size_t(entry.size()));
            }
        }
        text += ']';
        res.set_content(text, "application/json");
    } else if (path == "/__control/outbox" && req.method == "GET") {
        QJsonArray array;
        std::lock_guard<std::mutex> lock(m_storeMutex);
        Statement list(m_store.db(), "SELECT recipient, subject, body, created FROM srv_outbox ORDER BY mail_id");
        while (list.next()) {
            array.append(QJsonObject{{"email", list.toText(0)}, {"subject", list.toText(1)},
                                     {"filter", list.toText(2)}, {"created", list.toText(3)}});
        }
        res.set_content(toJson(array), "application/json");
    } else if (path == "/__control/count" && req.method == "GET") {
        // Row count of one schema table (tests check what an upload stored).
        const QString table = QString::fromStdString(req.get_param_value("table"));
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!m_store.hasTable(table)) {
            replyJson(res, SyncApi::error("Unknown table"), 404);
            return;
        }
        replyJson(res, QJsonObject{{"result", "success"}, {"table", table}, {"count", m_store.rowCount(table)}});
    } else if (path == "/__control/pagesize" && req.method == "POST") {
        // Rows per download page from the next plan on (a real server may
        // page at any size).
        SyncApi::setPageSize(body.value("rows").toInt(SyncApi::kPageSize));
        replyJson(res, QJsonObject{{"result", "success"}, {"rows", SyncApi::pageSize()}});
    } else if (path == "/__control/budget" && req.method == "GET") {
        // What request bodies hold of the budget now, at most so far, and
        // how many requests wait for it.
        const BodyBudget::Figures figures = m_budget->figures();
        replyJson(res, QJsonObject{{"result", "success"}, {"total", double(m_budget->total())},
                                   {"inuse", double(figures.inUse)}, {"peak", double(figures.peak)},
                                   {"waiting", figures.waiting}});
    } else if (path == "/__control/shutdown" && req.method == "POST") {
        replyJson(res, QJsonObject{{"result", "success"}});
        std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop();
        }).detach();
    } else {
        replyJson(res, SyncApi::error("Unknown control request"), 404);
    }
}

} // namespace devserver
