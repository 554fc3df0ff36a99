#pragma once
// Failure injection for tests: rules set through the control endpoint or
// the command line, each applied to the next matching requests.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <vector>

namespace devserver {

enum class FailureMode {
    None,
    RefuseLogin,     // a login is refused as if the password were wrong
    ErrorReply,      // {"result":"error"} instead of the real answer
    MalformedJson,   // a body that is not JSON
    TruncatedGzip,   // a gzip-encoded body cut short
    DropConnection,  // the connection closes in the middle of the body
    Slow,            // the real answer after a delay
    Blank,           // an empty body
    FailCommit,      // the request is processed but its commit fails
    Forbidden        // a REST call is refused with 403, as for an expired token
};

struct FailureRule
{
    FailureMode mode = FailureMode::None;
    QString path;      // part of the request path; empty = every request
    int count = 1;     // how many requests it applies to; -1 = all
    int delayMs = 0;   // Slow only
    QString message;   // ErrorReply only
};

class FailureRules
{
public:
    static FailureMode modeFromName(const QString &name);
    static QString modeName(FailureMode mode);

    // From {"mode":..., "path":..., "count":..., "delay_ms":..., "errormsg":...}.
    static bool parse(const QJsonObject &object, FailureRule *rule, QString *error);
    // From "mode[:path[:count[:delay_ms]]]" (command line).
    static bool parse(const QString &text, FailureRule *rule, QString *error);

    void add(const FailureRule &rule);
    void clear();
    // Takes the first rule that matches the request (and counts it down).
    // Login refusals match only login requests.
    FailureRule take(const QString &path, bool isLogin);
    QJsonArray list() const;

private:
    mutable std::mutex m_mutex;
    std::vector<FailureRule> m_rules;
};

} // namespace devserver
