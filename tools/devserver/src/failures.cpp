/*
 * Keeps a list of failure rules and hands them out to matching requests. Both parse functions end
 * in the same checks, and add, clear, take and list share the rules under one mutex, so they may
 * be called from different threads.
 */
#include "failures.h"

namespace devserver {

namespace {

struct ModeName
{
    FailureMode mode;
    const char *name;
};

// Searched in both directions. None is left out on purpose: an unknown name falls through to None,
// which parse refuses.
const ModeName kModes[] = {{FailureMode::RefuseLogin, "refuse_login"},   {FailureMode::ErrorReply, "error"},
                           {FailureMode::MalformedJson, "malformed_json"}, {FailureMode::TruncatedGzip, "truncated_gzip"},
                           {FailureMode::DropConnection, "drop_connection"}, {FailureMode::Slow, "slow"},
                           {FailureMode::Blank, "blank"}, {FailureMode::FailCommit, "fail_commit"},
                           {FailureMode::Forbidden, "forbidden"}};

} // namespace

FailureMode FailureRules::modeFromName(const QString &name)
{
    for (const ModeName &m : kModes) {
        if (name == QLatin1String(m.name))
            return m.mode;
    }
    return FailureMode::None;
}

QString FailureRules::modeName(FailureMode mode)
{
    for (const ModeName &m : kModes) {
        if (m.mode == mode)
            return QString::fromLatin1(m.name);
    }
    return QStringLiteral("none");
}

bool FailureRules::parse(const QJsonObject &object, FailureRule *rule, QString *error)
{
    FailureRule r;
    r.mode = modeFromName(object.value("mode").toString());
    if (r.mode == FailureMode::None) {
        *error = QStringLiteral("unknown mode \"%1\"").arg(object.value("mode").toString());
        return false;
    }
    r.path = object.value("path").toString();
    // A missing or non-numeric count becomes 1, while an explicit 0 is kept and refused below.
    r.count = object.contains("count") ? object.value("count").toInt(1) : 1;
    r.delayMs = object.value("delay_ms").toInt(0);
    r.message = object.value("errormsg").toString(QStringLiteral("Injected failure"));
    // The caller's rule is written only after this check, so it stays unchanged on failure.
    if (r.count == 0 || r.count < -1 || r.delayMs < 0) {
        *error = QStringLiteral("count must be -1 or above 0, delay_ms not negative");
        return false;
    }
    *rule = r;
    return true;
}

bool FailureRules::parse(const QString &text, FailureRule *rule, QString *error)
{
    // "slow:/api:2:500" delays two requests whose path contains /api by 500 ms; "slow:::500" keeps
    // the default count. A count that is not a number turns into 0 and is refused.
    const QStringList parts = text.split(':');
    QJsonObject object{{"mode", parts.value(0)}, {"path", parts.value(1)}};
    if (parts.size() > 2 && !parts[2].isEmpty())
        object.insert("count", parts[2].toInt());
    if (parts.size() > 3 && !parts[3].isEmpty())
        object.insert("delay_ms", parts[3].toInt());
    return parse(object, rule, error);
}

void FailureRules::add(const FailureRule &rule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back(rule);
}

void FailureRules::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

FailureRule FailureRules::take(const QString &path, bool isLogin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The oldest matching rule wins; rules passed over are not counted down.
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->path.isEmpty() && !path.contains(it->path))
            continue;
        if (it->mode == FailureMode::RefuseLogin && !isLogin)
            continue;
        // Copied first because erase destroys the element. A count of 2 serves two requests, and
        // -1 is never reduced.
        FailureRule taken = *it;
        if (it->count > 0 && --it->count == 0)
            m_rules.erase(it);
        return taken;
    }
    return FailureRule();
}

QJsonArray FailureRules::list() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray array;
    for (const FailureRule &r : m_rules) {
        array.append(QJsonObject{{"mode", modeName(r.mode)}, {"path", r.path}, {"count", r.count},
                                 {"delay_ms", r.delayMs}});
    }
    return array;
}

} // namespace devserver
