#pragma once
// HTTP front of the local Ravel server: decodes request bodies, routes them
// to the protocol handlers, applies injected failures and offers the
// loopback-only control endpoints.

#include "bodybudget.h"
#include "failures.h"
#include "gzip.h"
#include "store.h"
#include "syncapi.h"

#include <QJsonArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class HttpServer;
class MessageApi;
class OAuthApi;

struct ServerOptions
{
    int port = 0;
    QString storeDir;
    QString schemaFile;
    bool quiet = false;
    int passwordIterations = 10000;
    int demoProducts = 300;
    // Bytes that request bodies may hold at once, read and inflated, across
    // all requests: room for one body at the cap with its compressed form.
    size_t bodyBudget = 2 * kMaxInflatedRequest;
    // How long a body may come slower than the rate floor before it is cut.
    std::chrono::milliseconds bodyGrace{10000};
    std::vector<FailureRule> failures;
    // The /__control routes (failure injection, request log, shutdown) exist
    // only for tests that ask for them.
    bool testControl = false;
};

class DevServer
{
public:
    DevServer();
    ~DevServer();

    bool open(const ServerOptions &options, QString *error);
    // Binds 127.0.0.1; returns the port, or -1.
    int bind();
    // Serves until stop(); blocks.
    void run();
    // True once run() serves: a stop() before then is lost.
    bool running() const;
    void stop();

private:
    void routes();
    // body: the request's body as read (null for a request without one).
    void handleProtocol(const httplib::Request &req, BudgetedBody *body, httplib::Response &res);
    // True when the request carries a user's name and password (HTTP Basic),
    // the user's id in `user`; otherwise answers 401 and returns false.
    bool authorised(const httplib::Request &req, httplib::Response &res, qint64 *user = nullptr);
    // As authorised, and the user may write media of that section into that
    // folder (their own); otherwise answers 403.
    bool mayUpload(const httplib::Request &req, httplib::Response &res, const QString &folder, const QString &section);
    // A message's user name and password: read under the store's lock,
    // hashed outside it. A wrong password is answered after a pause (see
    // kWrongPasswordPause) that holds nothing: here when `pause` is true,
    // otherwise by the caller once it has given back what it holds.
    bool verify(const QJsonObject &credentials, qint64 *user_id, bool pause = true);
    bool checkCredentials(const httplib::Request &req, qint64 *user_id, QString *username);
    void handleControl(const httplib::Request &req, const std::string &body, httplib::Response &res);
    void logRequest(const QString &path, const QJsonObject &message, const QString &outcome);
    static bool fromLoopback(const httplib::Request &req);

    ServerOptions m_options;
    std::unique_ptr<HttpServer> m_http;
    Store m_store;
    std::unique_ptr<SyncApi> m_sync;
    std::unique_ptr<MessageApi> m_messages;
    std::unique_ptr<OAuthApi> m_oauth;
    FailureRules m_failures;
    std::unique_ptr<BodyBudget> m_budget;
    std::mutex m_storeMutex;   // one request at a time touches the store
    std::mutex m_logMutex;
    std::deque<QByteArray> m_log; // each entry as JSON text
    size_t m_logBytes = 0;
};

} // namespace devserver
