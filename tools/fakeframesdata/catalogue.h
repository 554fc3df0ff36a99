#pragma once
// The fake catalogue service: accounts, tickets, the catalogue of styles
// and configurations read from a JSON fixture, pictures, the terms document
// and (with test control) failure injection and a request log.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace fakeframesdata {

struct Options {
    int port = 0;
    QString fixture;
    QString partnerId = QStringLiteral("5B21D7C0-3A94-4E6F-8D12-70C4E9A1B3F8");
    bool quiet = false;
    bool testControl = false;
};

// One injected failure, applied to the next `count` requests whose path
// contains `path`.
struct Failure {
    QString mode;      // refuse http_error malformed_json blank no_envelope string_ids
                       // rename slow hang drop_connection
    QString path;
    int count = 1;     // -1: until reset
    int delayMs = 0;   // slow
    int status = 500;  // http_error
    QString message = QStringLiteral("Injected failure"); // refuse, http_error
    QString renameTo;  // rename: the reply's top-level key becomes this
};

class Catalogue
{
public:
    Catalogue();
    ~Catalogue();

    bool open(const Options &options, QString *error);
    // Binds 127.0.0.1 and returns the port (0 on failure).
    int bind();
    void listen();
    void stop();
    // True once listen() serves: a stop() before then is lost.
    bool running() const;

private:
    void route();
    void handle(const httplib::Request &req, httplib::Response &res);
    void handleControl(const httplib::Request &req, httplib::Response &res);

    QJsonObject authenticate(const httplib::Request &req, int *status);
    QJsonObject agree(const httplib::Request &req, int *status);
    QJsonObject styleByUpc(const QString &upc, int *status) const;
    QJsonObject styleById(const QString &id, int *status) const;
    QJsonObject quickSearch(const QString &keyword, const QString &status) const;
    bool picture(const httplib::Request &req, httplib::Response &res, int manufacturer, const QString &upc);

    QString newTicket();
    bool validTicket(const QString &ticket) const;
    Failure takeFailure(const QString &path);
    void log(const httplib::Request &req, const QString &outcome);
    QJsonObject maskedParams(const httplib::Request &req) const;

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    QJsonArray m_users;
    QJsonArray m_manufacturers;
    QJsonArray m_styles;

    mutable std::mutex m_mutex;
    std::set<QString> m_tickets;
    std::set<QString> m_agreed;
    int m_ticketLength = 36;
    std::vector<Failure> m_failures;
    QJsonArray m_requests;
    std::atomic<bool> m_stopping{false};
};

} // namespace fakeframesdata
