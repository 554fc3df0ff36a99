#include "jsonscan.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace devserver {

namespace {

// What the parser builds, per value (key or value of a member, entry of an
// array), per string (and two bytes per byte of its text) and per container
// that holds anything; set above measured peaks of the parser, with room for
// its buffers growing.
constexpr size_t kValueBytes = 32;
constexpr size_t kStringBytes = 16;
constexpr size_t kContainerBytes = 96;
// The parser's nesting limit.
constexpr size_t kMaxDepth = 1024;
// Values longer than this are not taken (no credential is this long), nor
// keys longer than kMaxKey (none of the asked-for names is).
constexpr int kMaxValue = 64 * 1024;
constexpr int kMaxKey = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool inNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// One JSON value's text decoded as the parser would.
QJsonValue decoded(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

BodyScanner::BodyScanner(std::initializer_list<const char *> keys) : m_keys(keys) {}

void BodyScanner::feed(const char *data, size_t size)
{
    if (m_failed)
        return;
    if (m_seen == 0 && size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    m_seen += size;
    size_t i = 0;
    while (i < size) {
        // The bulk of a large body, without a step per byte: the inside of
        // strings and numbers that are not kept, and arrays of numbers.
        if (!m_keeping) {
            if (m_token == String && !m_escape) {
                const size_t from = i;
                while (i < size && data[i] != '"' && data[i] != '\\')
                    ++i;
                m_length += i - from;
                if (i == size)
                    break;
            } else if (m_token == Number) {
                while (i < size && inNumber(data[i]))
                    ++i;
                if (i == size)
                    break;
            } else if (m_token == None && m_member.isEmpty() && !m_open.empty() && m_open.back() == '[') {
                while (i < size) {
                    const char c = data[i];
                    if (m_expect == CommaOrEnd && c == ',') {
                        m_expect = Value;
                    } else if ((m_expect == Value || m_expect == FirstValueOrEnd) && c >= '0' && c <= '9') {
                        m_cost += kValueBytes + (m_expect == FirstValueOrEnd ? kContainerBytes : 0);
                        while (++i < size && inNumber(data[i])) {
                        }
                        if (i == size) {
                            m_token = Number;
                            break;
                        }
                        m_expect = CommaOrEnd;
                        continue;
                    } else {
                        break;
                    }
                    ++i;
                }
                if (i == size)
                    break;
            }
        }
        if (!step(data[i++])) {
            m_failed = true;
            return;
        }
    }
}

BodyScan BodyScanner::finish()
{
    BodyScan scan;
    if (!m_failed && m_token == None && m_expect == End) {
        scan.object = true;
        scan.members = m_members;
        scan.parsedBytes = m_cost;
    }
    return scan;
}

void BodyScanner::keep(char c)
{
    if (!m_keeping)
        return;
    if (m_text.size() >= (m_key ? kMaxKey : kMaxValue) + 2) {
        m_keeping = false;
        m_text.clear();
        return;
    }
    m_text.append(c);
}

// A scalar value ends: a wanted member takes it (when it was kept whole).
void BodyScanner::endValue()
{
    m_token = None;
    if (!m_member.isEmpty()) {
        if (m_keeping)
            m_members.insert(m_member, decoded(m_text));
        else
            m_members.remove(m_member);
        m_member.clear();
    }
    m_keeping = false;
    m_expect = CommaOrEnd;
}

bool BodyScanner::step(char c)
{
    switch (m_token) {
    case String:
        ++m_length;
        keep(c);
        if (m_escape) {
            m_escape = false;
        } else if (c == '\\') {
            // The parser takes any escape (and any byte in a string); its
            // own checks apply once the credentials hold.
            m_escape = true;
        } else if (c == '"') {
            m_cost += kStringBytes + 2 * m_length;
            if (!m_key) {
                endValue();
            } else {
                m_token = None;
                m_member.clear();
                if (m_keeping) {
                    const QString key = m_text.contains('\\') ? decoded(m_text).toString()
                                                              : QString::fromUtf8(m_text.mid(1, m_text.size() - 2));
                    for (const char *name : m_keys) {
                        if (key == QLatin1String(name))
                            m_member = key;
                    }
                }
                m_keeping = false;
                m_expect = Colon;
            }
        }
        return true;
    case Number:
        if (inNumber(c)) {
            keep(c);
            return true;
        }
        endValue();
        return structural(c);
    case Literal:
        if (c != m_word[m_wordAt])
            return false;
        keep(c);
        if (!m_word[++m_wordAt])
            endValue();
        return true;
    case None:
        break;
    }
    return structural(c);
}

bool BodyScanner::structural(char c)
{
    if (isSpace(c))
        return true;
    auto open = [&] {
        if (!m_member.isEmpty())
            m_members.remove(m_member); // a container is no credential
        m_member.clear();
        m_open.push_back(c);
        m_expect = c == '{' ? KeyOrEnd : FirstValueOrEnd;
        return m_open.size() <= kMaxDepth;
    };
    auto close = [&] {
        m_open.pop_back();
        m_expect = m_open.empty() ? End : CommaOrEnd;
        return true;
    };
    auto string = [&](bool key) {
        m_token = String;
        m_key = key;
        m_escape = false;
        m_length = 1;
        m_keeping = key ? m_open.size() == 1 : !m_member.isEmpty();
        m_text = m_keeping ? QByteArray(1, '"') : QByteArray();
        return true;
    };
    switch (m_expect) {
    case Start:
        if (c != '{')
            return false;
        m_cost += kValueBytes;
        return open();
    case End:
        return false; // garbage after the document
    case KeyOrEnd:
        if (c == '}')
            return close();
        m_cost += kContainerBytes;
        // fall through
    case Key:
        if (c != '"')
            return false;
        m_cost += kValueBytes;
        return string(true);
    case Colon:
        if (c != ':')
            return false;
        m_expect = Value;
        return true;
    case FirstValueOrEnd:
        if (c == ']')
            return close();
        m_cost += kContainerBytes;
        // fall through
    case Value:
        m_cost += kValueBytes;
        if (c == '{' || c == '[')
            return open();
        if (c == '"')
            return string(false);
        m_keeping = !m_member.isEmpty();
        m_text.clear();
        if (c == 't' || c == 'f' || c == 'n') {
            m_token = Literal;
            m_word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            m_wordAt = 1;
        } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            m_token = Number;
        } else {
            return false;
        }
        keep(c);
        return true;
    case CommaOrEnd:
        if (c == ',') {
            m_expect = m_open.back() == '{' ? Key : Value;
            return true;
        }
        if (c == (m_open.back() == '{' ? '}' : ']'))
            return close();
        return false;
    }
    return false;
}

} // namespace devserver
