#pragma once
// Passes requests through to a server on loopback and lets a test change the
// answer to one path: a broken or hostile server in front of a sound one.
// The answer reaches the program as plain JSON; the server's own may be
// gzipped. Handlers run on the proxy's thread.

#include "common/gunzip.h"
#include "common/loopbackhttp.h"

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class AlteringProxy
{
public:
    // Given the server's answer (empty for none), returns the one to send.
    using Alter = std::function<QByteArray(const QByteArray &body)>;

    ~AlteringProxy() { stop(); }

    // Listens on a free loopback port in front of `target`; false when it
    // cannot.
    bool start(int target)
    {
        m_target = target;
        m_server.Post(".*", [this](const httplib::Request &req, httplib::Response &res) { pass(req, res); });
        m_server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) { pass(req, res); });
        m_port = serveOnLoopback(m_server, m_thread);
        return m_port > 0;
    }

    void stop() { stopServing(m_server, m_thread); }

    // The answers to `path` (as requested, "/syncapi/getsync"; ending in
    // "*", every path it starts) go through `alter` until clear().
    void alter(const std::string &path, Alter alter)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_alter[path] = std::move(alter);
    }

    // The requests to `path` (as in alter()) are answered here with `status`
    // and `body`, never passed on, until clear().
    void answer(const std::string &path, int status, const QByteArray &body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = {status, body};
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_alter.clear();
        m_answers.clear();
        m_altered = 0;
    }

    // How many answers were changed since clear().
    int altered() const { return m_altered; }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    static bool matches(const std::string &key, const std::string &path)
    {
        if (!key.empty() && key.back() == '*')
            return path.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0;
        return key == path;
    }

    void pass(const httplib::Request &req, httplib::Response &res)
    {
        Alter alter;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &own : m_answers) {
                if (matches(own.first, req.path)) {
                    res.status = own.second.first;
                    res.set_content(own.second.second.toStdString(), "application/json");
                    ++m_altered;
                    return;
                }
            }
            auto it = m_alter.find(req.path);
            if (it != m_alter.end())
                alter = it->second;
            for (auto p = m_alter.begin(); !alter && p != m_alter.end(); ++p) {
                if (matches(p->first, req.path))
                    alter = p->second;
            }
        }
        httplib::Client client("127.0.0.1", m_target);
        client.set_read_timeout(300, 0);
        httplib::Headers headers;
        // The body may have been inflated on its way in.
        const bool gzipped = req.body.size() >= 2 && uchar(req.body[0]) == 0x1f && uchar(req.body[1]) == 0x8b;
        for (const auto &h : req.headers) {
            if (h.first == "Content-Type" || h.first == "Authorization" || (h.first == "Content-Encoding" && gzipped))
                headers.insert(h);
        }
        const std::string target = req.target.empty() ? req.path : req.target;
        const std::string type = req.get_header_value("Content-Type");
        httplib::Result answer = req.method == "POST" ? client.Post(target.c_str(), headers, req.body, type.c_str())
                                                      : client.Get(target.c_str(), headers);
        QByteArray body = answer ? gunzippedIfGzip(answer->body) : QByteArray();
        res.status = answer ? answer->status : 502;
        if (alter) {
            body = alter(body);
            res.status = 200;
            ++m_altered;
        }
        res.set_content(body.toStdString(), "application/json");
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    int m_target = 0;
    std::mutex m_mutex;
    std::map<std::string, Alter> m_alter;
    std::map<std::string, std::pair<int, QByteArray>> m_answers;
    std::atomic<int> m_altered{0};
};
