#pragma once
// A request body read without building its document: whether it is a JSON
// object, the values of a few of its top-level members, and about how many
// bytes parsing it would build. The credentials of a sync request are inside
// its body; this lets the server check them before it parses (or even
// holds) the rest. The body may come in pieces, as it is inflated.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace devserver {

struct BodyScan
{
    bool object = false;    // a JSON object (what the parser also accepts)
    QJsonObject members;    // the asked-for top-level members found (the last of equal keys)
    size_t parsedBytes = 0; // an upper estimate of what the parsed document takes
};

class BodyScanner
{
public:
    explicit BodyScanner(std::initializer_list<const char *> keys);
    void feed(const char *data, size_t size);
    BodyScan finish();

private:
    enum Expect { Start, Value, FirstValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd, End };
    enum Token { None, String, Number, Literal };
    bool step(char c);
    bool structural(char c);
    void keep(char c);
    void endValue();

    std::vector<const char *> m_keys;
    std::vector<char> m_open; // '{' or '[' per level
    Expect m_expect = Start;
    Token m_token = None;
    bool m_key = false;    // the string is a member's key
    bool m_escape = false;
    const char *m_word = nullptr; // the literal being read
    size_t m_wordAt = 0;
    size_t m_length = 0;   // bytes of the token so far
    bool m_keeping = false; // the token's text is kept
    QByteArray m_text;
    QString m_member; // a wanted top-level member whose value comes next
    QJsonObject m_members;
    size_t m_cost = 0;
    size_t m_seen = 0;
    bool m_failed = false;
};

inline BodyScan scanBody(const char *data, size_t size, std::initializer_list<const char *> keys)
{
    BodyScanner scanner(keys);
    scanner.feed(data, size);
    return scanner.finish();
}

} // namespace devserver
