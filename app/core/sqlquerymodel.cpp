/*
 * Reads a SELECT into a table model piece by piece and keeps it current when the tables it names
 * are written. run() reads the columns, orderOf() takes the ORDER BY apart, and readWindow() then
 * continues after the last row's sort keys, or by row counts when the order cannot be used. A
 * write notice leads through scheduleReread() to reread(), which may show the rows around the view
 * first and fetch the rest on a worker. replaceRows() turns each new reading into removes, inserts
 * and changes, so that a view keeps its place. m_followGeneration is raised whenever a worker's
 * result would be out of date. SqlQueryModel adds one role per column for QML.
 */
#include "sqlquerymodel.h"

#include "app/core/database.h"
#include "app/core/writenotice.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {
constexpr int kFirstColumnRole = Qt::UserRole + 1; // 257

// A SELECT whose own text ends without a LIMIT (after its last bracket) is
// read in windows; any other statement whole.
bool readsInWindows(const QString &statement)
{
    // A statement ending in ";" is read whole, because a LIMIT could not be appended after it.
    const QString text = statement.trimmed();
    static const QRegularExpression select(QStringLiteral("^(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\bLIMIT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!select.match(text).hasMatch() || text.endsWith(QLatin1Char(';')))
        return false;
    // Only the text after the last ")" is searched: "SELECT a FROM (SELECT b FROM t LIMIT 5)"
    // leaves nothing to search and is windowed, while "SELECT a FROM t LIMIT 5" has no bracket, is
    // searched from position 0 and is read whole.
    return !limit.match(text.mid(text.lastIndexOf(QLatin1Char(')')) + 1)).hasMatch();
}

// The statement with its comments as spaces (quoted text kept), so that
// the words found are the statement's own.
QString withoutComments(const QString &text)
{
    // Comments are overwritten in place, so the text keeps its length. Quoted text is stepped
    // over, which keeps a "--" inside a string from being taken for a comment.
    QString out = text;
    const int n = out.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n && out.at(i) != close; ++i) {
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && out.at(i + 1) == QLatin1Char('-')) {
            for (; i < n && out.at(i) != QLatin1Char('\n'); ++i)
                out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && out.at(i + 1) == QLatin1Char('*')) {
            const int stop = out.indexOf(QLatin1String("*/"), i + 2);
            // A block comment that is never closed runs to the end of the text.
            const int last = stop < 0 ? n : stop + 2;
            for (; i < last; ++i)
                out[i] = QLatin1Char(' ');
            // i stands one past the comment here; stepping back lets the loop's own ++i land on
            // the next character instead of skipping it.
            --i;
        }
    }
    return out;
}

// A word or a comma outside brackets and quotes.
struct Token
{
    int pos;
    int end;
    QString word; // upper case; "," for a comma
};

struct Scan
{
    QVector<Token> tokens;
    bool positional = false; // a "?" outside quotes
    bool named = false;      // a ":name" outside quotes
};

// Walks the text once, stepping over quoted parts and tracking bracket depth. Words and commas
// become tokens at depth 0 only, so the ORDER BY of a subquery or the comma in "coalesce(a, b)" is
// not seen. Placeholders are noted at every depth, since those inside brackets need values too.
Scan scanTopLevel(const QString &text)
{
    Scan scan;
    int depth = 0;
    const int n = text.size();
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < n && text.at(i) != close; ++i) {
            }
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('?')) {
            scan.positional = true;
        } else if (c == QLatin1Char(':') && i + 1 < n && (text.at(i + 1).isLetter() || text.at(i + 1) == QLatin1Char('_'))) {
            scan.named = true;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            scan.tokens.append({i, i + 1, QStringLiteral(",")});
        } else if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(text.at(j)))
                ++j;
            // A word inside brackets is still consumed whole, just not recorded.
            if (depth == 0)
                scan.tokens.append({i, j, text.mid(i, j - i).toUpper()});
            i = j - 1;
        }
    }
    return scan;
}

} // namespace

// Whether two rows' sort keys are equal as `order` compares them.
static bool sameTerms(const SqlListModel::Order &order, const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    // Used to find where a group of tied rows starts and ends. With NOCASE, "Abc" and "ABC" are a
    // tie; comparing them plainly would put a window's edge in the middle of rows that the order
    // holds equal.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QString collation = i < order.terms.size() ? order.terms.at(i).collation.toUpper() : QString();
        const QVariant &x = a.at(i), &y = b.at(i);
        // A collation applies to text only, so nulls and numbers are compared as plain values. A
        // null equals only another null.
        if (x.isNull() || y.isNull() || Database::isNumeric(x) || Database::isNumeric(y) || collation.isEmpty()) {
            if (x.isNull() != y.isNull() || x != y)
                return false;
        } else if (collation == QLatin1String("NOCASE")) {
            if (x.toString().compare(y.toString(), Qt::CaseInsensitive) != 0)
                return false;
        } else if (collation == QLatin1String("RTRIM")) {
            static const QRegularExpression trailing(QStringLiteral("\\s+$"));
            if (x.toString().remove(trailing) != y.toString().remove(trailing))
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

namespace {

// What identifies a row across two reads: its last sort key (its id), or
// the whole row (as text) when the list has no keys.
QString identityOf(const QVector<QVariant> &values)
{
    // Each value ends with a separator, so ("ab", "c") and ("a", "bc") give different texts. The
    // leading 1 or 0 says whether the value is numeric, which keeps the number 5 ("15") apart from
    // the text "5" ("05"); a null has a mark of its own and so differs from empty text.
    QString text;
    for (const QVariant &v : values) {
        text += v.isNull() ? QStringLiteral("\x1e") : QString::number(int(Database::isNumeric(v))) + v.toString();
        text += QLatin1Char('\x1f');
    }
    return text;
}

bool wholeNumber(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Two identities are one row: both null, or of one kind (number or text)
// and the same value.
bool sameIdentity(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Whole numbers are compared by value, so that a 32-bit 5 and a 64-bit 5 are the same row.
    if (wholeNumber(a) && wholeNumber(b))
        return a.toLongLong() == b.toLongLong();
    return Database::isNumeric(a) == Database::isNumeric(b) && a.toString() == b.toString();
}

// An identity and how many rows before it had the same one.
struct IdentityKey
{
    // The repeat count keeps equal identities apart in a hash: two rows with identity 5 become (5,
    // 0) and (5, 1), and the second old one is matched with the second new one.
    QVariant value;
    int repeat = 0;
    bool operator==(const IdentityKey &o) const { return repeat == o.repeat && sameIdentity(value, o.value); }
};

// Whole numbers are hashed by value whatever their integer type, in step with sameIdentity(), so
// an int 5 finds a 64-bit 5. The repeat count is mixed in so that many equal rows do not share one
// hash.
uint qHash(const IdentityKey &key, uint seed = 0)
{
    const QVariant &v = key.value;
    uint h;
    if (v.isNull())
        h = 0x9e3779b9u;
    else if (wholeNumber(v))
        h = ::qHash(v.toLongLong(), seed);
    else
        h = ::qHash(v.toString(), seed) ^ uint(Database::isNumeric(v));
    return h ^ (uint(key.repeat) * 0x85ebca6bu);
}

} // namespace

// Gives one identity per row from `from` on, `count` of them or all the rest when count is
// negative. The last sort key is used only when there are as many key rows as rows; otherwise the
// whole row's text stands in. This works best when the ORDER BY ends in a unique column, as a
// changed row is then still recognised.
QVector<QVariant> SqlListModel::identitiesOf(const QVector<QVector<QVariant>> &rows,
                                              const QVector<QVector<QVariant>> &keys, int from, int count)
{
    const int end = count < 0 ? int(rows.size()) : qMin(int(rows.size()), from + count);
    QVector<QVariant> out;
    out.reserve(qMax(0, end - from));
    const bool keyed = keys.size() == rows.size();
    for (int i = from; i < end; ++i)
        out << (keyed && !keys.at(i).isEmpty() ? keys.at(i).constLast() : QVariant(identityOf(rows.at(i))));
    return out;
}

namespace {

// A result row's first `visible` values and its sort keys' values.
void readRow(const QSqlQuery &q, int visible, const QVector<int> &keyColumns, QVector<QVariant> *row,
             QVector<QVariant> *rowKeys)
{
    // Hidden key columns lie after the visible ones, so cutting the row at `visible` keeps them
    // out of the model. A key that is itself a visible column is read from there and held twice.
    row->resize(visible);
    for (int c = 0; c < visible; ++c)
        (*row)[c] = q.value(c);
    rowKeys->resize(keyColumns.size());
    for (int k = 0; k < keyColumns.size(); ++k)
        (*rowKeys)[k] = q.value(keyColumns.at(k));
}

} // namespace

// ---- SqlListModel::Order ----

SqlListModel::Order SqlListModel::orderOf(const QString &statement, const QStringList &columns)
{
    // An empty Order is the answer for any statement whose order cannot be continued by keys;
    // readWindow() then counts rows with OFFSET. Each early return below therefore gives up speed,
    // not the list.
    Order order;
    const QString text = withoutComments(statement).trimmed();
    const Scan scan = scanTopLevel(text);
    const QVector<Token> &t = scan.tokens;
    int by = -1;
    // The last ORDER BY outside brackets is the statement's own. Starting at size - 2 keeps i + 1
    // within the tokens, and with fewer than two tokens the loop does not run.
    for (int i = t.size() - 2; i >= 0; --i) {
        if (t.at(i).word == QLatin1String("ORDER") && t.at(i + 1).word == QLatin1String("BY")) {
            by = i;
            break;
        }
    }
    if (by < 0)
        return order;
    // Finds the last SELECT before the ORDER BY and the first FROM after it, which is where the
    // hidden key columns go in. A compound statement is refused, because a column added to one
    // part would leave the parts with different column counts.
    int select = -1, from = -1;
    for (int i = 0; i < by; ++i) {
        const QString &w = t.at(i).word;
        if (w == QLatin1String("UNION") || w == QLatin1String("INTERSECT") || w == QLatin1String("EXCEPT"))
            return order;
        if (w == QLatin1String("SELECT"))
            select = i, from = -1;
        else if (w == QLatin1String("FROM") && select >= 0 && from < 0)
            from = i;
    }
    // Values added later must use the statement's own placeholder style, so a mix of "?" and
    // ":name" is refused.
    if (select < 0 || from < 0 || (scan.positional && scan.named))
        return order;
    order.named = scan.named;

    // The terms, split at the commas after ORDER BY.
    QStringList terms;
    // The terms are cut from the text between top-level commas, so "ORDER BY coalesce(a, b), id"
    // gives the two terms "coalesce(a, b)" and "id".
    int begin = t.at(by + 1).end;
    for (int i = by + 2; i < t.size(); ++i) {
        if (t.at(i).word == QLatin1String(",")) {
            terms << text.mid(begin, t.at(i).pos - begin);
            begin = t.at(i).end;
        }
    }
    terms << text.mid(begin);
    // The expression is matched lazily, which leaves the trailing words to the later groups: "name
    // COLLATE NOCASE DESC" gives "name", "NOCASE" and "DESC". The dot also matches new lines, as a
    // term may span several.
    static const QRegularExpression termForm(
        QStringLiteral("^(.*?)(?:\\s+COLLATE\\s+(\\w+|\"[^\"]+\"))?(?:\\s+(ASC|DESC))?(?:\\s+NULLS\\s+(FIRST|LAST))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bareName(QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\")$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    QString hidden;
    int hiddenCount = 0;
    for (const QString &termText : qAsConst(terms)) {
        const QRegularExpressionMatch m = termForm.match(termText.trimmed());
        Order::Term term;
        term.expression = m.captured(1).trimmed();
        // A bare number such as "ORDER BY 2" means a result column, but as a hidden expression it
        // would be the constant 2. A term with a "?" is refused because moving it in front of the
        // FROM would change the order in which the positional values are taken.
        if (!m.hasMatch() || term.expression.isEmpty() || number.match(term.expression).hasMatch()
            || (scan.positional && term.expression.contains(QLatin1Char('?'))))
            return Order();
        term.collation = m.captured(2);
        term.descending = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        // Without a NULLS clause SQLite treats NULL as smaller than any value: first when
        // ascending, last when descending.
        term.nullsFirst = m.captured(4).isEmpty() ? !term.descending
                                                  : m.captured(4).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
        // A plain name that matches a result column, ignoring case, reuses that column. Anything
        // else, such as "t.name" or "lower(name)", stays at column -1 and gets a hidden column
        // below.
        if (bareName.match(term.expression).hasMatch()) {
            QString name = term.expression;
            if (name.startsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            for (int c = 0; c < columns.size() && term.column < 0; ++c) {
                if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
                    term.column = c;
            }
        }
        if (term.column < 0)
            hidden += QStringLiteral(", (%1) AS ravel_key%2").arg(term.expression).arg(hiddenCount++);
        order.terms << term;
    }
    // The hidden keys follow the statement's own columns, so visible column numbers do not move,
    // and the ORDER BY is cut off because window() writes its own. With result columns id and
    // name, "SELECT id, name FROM t ORDER BY lower(name), id" becomes "SELECT id, name ,
    // (lower(name)) AS ravel_key0 FROM t".
    order.select = text.left(t.at(from).pos) + hidden + QLatin1Char(' ')
                   + text.mid(t.at(from).pos, t.at(by).pos - t.at(from).pos);
    return order;
}

// Asks SQLite for the plan of a window with no bounds. When rows must be sorted, a plan line names
// a temporary structure for "ORDER BY"; when there is no such line, rows come out in order and a
// read may stop early. A failed query counts as not walking an index.
bool SqlListModel::Order::walksIndex(const QSqlDatabase &db) const
{
    QVariantList positional;
    QVariantMap named;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + window(nullptr, Range::After, 1, &positional, &named)))
        return false;
    bool sorts = false;
    while (q.next())
        sorts = sorts || q.value(3).toString().contains(QLatin1String("ORDER BY"));
    q.finish();
    return !sorts;
}

// Needed to find the marker column that window() may add, which comes after the visible and the
// hidden columns.
int SqlListModel::Order::hiddenCount() const
{
    int n = 0;
    for (const Term &term : terms)
        n += term.column < 0 ? 1 : 0;
    return n;
}

// Builds the text that reads part of the list. The statement from orderOf() becomes a subquery, so
// conditions can name its columns and hidden keys without touching its own WHERE or GROUP BY.
// `keys` is the row to start or end at, `upTo` an upper end for Range::After, and a negative limit
// means none. The values bound are added to the caller's lists, which therefore have to start from
// the statement's own for each call.
QString SqlListModel::Order::window(const QVector<QVariant> *keys, Range range, int limit,
                                    QVariantList *positional, QVariantMap *namedValues,
                                    const QVector<QVariant> *upTo, bool stopAtUpTo) const
{
    QStringList refs, sort;
    int hidden = 0;
    for (const Term &term : terms) {
        // Hidden names are numbered in term order, as orderOf() numbered them; the two counts must
        // stay in step.
        QString ref = term.column >= 0 ? term.expression : QStringLiteral("ravel_key%1").arg(hidden++);
        if (!term.collation.isEmpty())
            ref += QStringLiteral(" COLLATE ") + term.collation;
        refs << ref;
        QString entry = ref + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // NULLS is written only where the term departs from the default for its direction:
        // ascending with nulls last gives "ASC NULLS LAST", ascending with nulls first just "ASC".
        if (term.nullsFirst == term.descending)
            entry += term.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        sort << entry;
    }
    // A missing key row, or one whose length differs from the terms, drops the bound instead of
    // building a broken condition.
    const bool beside = keys && keys->size() == terms.size();
    const bool below = range == Range::After && upTo && upTo->size() == terms.size();
    int bound = 0;
    // Named values are numbered across the whole text, so the same key used twice gets two names.
    auto bind = [&](const QVariant &value) {
        if (!named) {
            positional->append(value);
            return QStringLiteral("?");
        }
        const QString name = QStringLiteral(":ravel_value%1").arg(bound++);
        namedValues->insert(name, value);
        return name;
    };
    // IS gives 0 or 1 even when a side is NULL, where "=" would give NULL and the row would be
    // lost.
    auto same = [&](const QVector<QVariant> *k, int i) {
        const QVariant &v = k->at(i);
        return v.isNull() ? QStringLiteral("(%1 IS NULL)").arg(refs.at(i))
                          : QStringLiteral("(%1 IS ").arg(refs.at(i)) + bind(v) + QLatin1Char(')');
    };
    // A row after the keys' row in the order (reversed: before it): a later
    // first term, or the same and later by the next, and so on; NULLs sort
    // as the term says. No part is NULL, so NOT turns it round.
    auto later = [&](const QVector<QVariant> *k, bool reversed) {
        // For ascending name and id, with keys ("b", 7), this gives "((name IS NOT NULL AND name >
        // ?) OR ((name IS ?) AND (id IS NOT NULL AND id > ?)))". Each term but the last opens two
        // brackets that stay open, hence the closing count at the end.
        QString condition;
        for (int i = 0; i < terms.size(); ++i) {
            const Term &term = terms.at(i);
            // Reversing swaps both the direction and the side the nulls are on, so that "before"
            // is the exact mirror of "after".
            const bool descending = term.descending != reversed;
            const bool nullsFirst = term.nullsFirst != reversed;
            const QVariant &v = k->at(i);
            const QString &x = refs.at(i);
            const QString op = descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
            QString part;
            // With a null key and nulls first, every value comes later; with nulls last, nothing
            // does, which is the constant 0.
            if (v.isNull())
                part = nullsFirst ? QStringLiteral("(%1 IS NOT NULL)").arg(x) : QStringLiteral("0");
            else if (nullsFirst)
                part = QStringLiteral("(%1 IS NOT NULL AND %1").arg(x) + op + bind(v) + QLatin1Char(')');
            else
                part = QStringLiteral("(%1").arg(x) + op + bind(v) + QStringLiteral(" OR %1 IS NULL)").arg(x);
            if (i + 1 < terms.size())
                condition += QStringLiteral("(") + part + QStringLiteral(" OR (") + same(k, i) + QStringLiteral(" AND ");
            else
                condition += part;
        }
        return condition + QString(2 * (terms.size() - 1), QLatin1Char(')'));
    };
    // The first term's bound on the side of the keys' row that `reversed`
    // says (false: the rows from it on; true: those up to it), which an
    // index of the order can start or stop at.
    auto firstBound = [&](const QVector<QVariant> *k, bool reversed) {
        // The bound repeats what the full condition already implies, but in a plain form on one
        // column. For name ascending from "b" on it is "(name >= ?) AND "; the equal case must
        // stay in, as later terms decide among the rows with that name.
        const Term &first = terms.first();
        const QVariant &v = k->first();
        const QString &x = refs.first();
        // Whether NULLs come on the side kept (for a NULL: the side holds
        // only NULLs).
        const bool nullsKept = first.nullsFirst == reversed;
        // A null on the side whose nulls are kept allows null rows only; on the other side every
        // row may qualify, so no bound is written.
        if (v.isNull())
            return nullsKept ? QStringLiteral("%1 IS NULL AND ").arg(x) : QString();
        const bool greater = first.descending == reversed;
        return QStringLiteral("(%1").arg(x) + (greater ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + bind(v)
               + (nullsKept ? QStringLiteral(" OR %1 IS NULL) AND ").arg(x) : QStringLiteral(") AND "));
    };
    QString text = QStringLiteral("SELECT *");
    // Read by an index of the order, a read up to `upTo` stops at the row
    // past it (a column says where) instead of testing every later row.
    if (below && stopAtUpTo)
        text += QStringLiteral(", NOT ") + later(upTo, false) + QStringLiteral(" AS ravel_within");
    if (beside && range == Range::Within)
        text += QStringLiteral(", NOT ") + later(keys, false) + QStringLiteral(" AS ravel_within");
    // The marker tells readWindow() which rows tie with the key row in every term; these are read
    // again because new rows may have joined them.
    if (beside && range == Range::From) {
        QStringList all;
        for (int i = 0; i < terms.size(); ++i)
            all << same(keys, i);
        text += QStringLiteral(", (") + all.join(QStringLiteral(" AND ")) + QStringLiteral(") AS ravel_tied");
    }
    text += QStringLiteral(" FROM (") + select + QStringLiteral("\n) AS ravel_window");
    if (beside) {
        switch (range) {
        case Range::After:
            text += QStringLiteral(" WHERE ");
            if (below)
                text += firstBound(keys, false);
            text += later(keys, false);
            break;
        // "Not before the key row" includes the key row and its ties, unlike Range::After, which
        // starts past them.
        case Range::From:
            text += QStringLiteral(" WHERE NOT ") + later(keys, true);
            break;
        case Range::UpTo:
            text += QStringLiteral(" WHERE ") + firstBound(keys, true) + QStringLiteral("NOT ") + later(keys, false);
            break;
        case Range::Within:
            break;
        }
    }
    // When the read cannot stop by itself at the marker, the upper end becomes part of the
    // condition.
    if (below && !stopAtUpTo)
        text += (beside ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + firstBound(upTo, true)
                + QStringLiteral("NOT ") + later(upTo, false);
    text += QStringLiteral(" ORDER BY ") + sort.join(QStringLiteral(", "));
    if (limit >= 0)
        text += QStringLiteral(" LIMIT %1").arg(limit);
    return text;
}

// ---- SqlListModel ----

SqlListModel::SqlListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Every list hears of every write; tablesWritten() picks out the ones that concern it.
    connect(Database::writeNotice(), &Database::WriteNotice::tablesWritten, this, &SqlListModel::tablesWritten);
}

int SqlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int SqlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_record.count();
}

QVariant SqlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.row() >= m_rows.size() || index.column() >= m_record.count())
        return QVariant();
    // Remembers the row asked for last as the place a view is showing. followAround() reads the
    // rows around it first.
    m_viewAt = index.row();
    return m_rows.at(index.row()).value(index.column());
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_record.count())
        return m_record.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QSqlRecord SqlListModel::record(int row) const
{
    // A row out of range gives m_record itself, from which the column names can still be read.
    QSqlRecord rec = m_record;
    if (row < 0 || row >= m_rows.size())
        return rec;
    const QVector<QVariant> &values = m_rows.at(row);
    for (int c = 0; c < rec.count() && c < values.size(); ++c)
        rec.setValue(c, values.at(c));
    return rec;
}

bool SqlListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void SqlListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Must come before the rows grow: a worker's pending result ends at the old last row, and
    // showing it afterwards would remove the rows added here.
    restAgain();
    QVector<QVector<QVariant>> added, keys;
    bool more = false;
    readWindow(m_rows.size(), kLargestWindow, &added, &keys, &more);
    // Set even when nothing came, so that a view stops asking once the end is reached.
    m_more = more;
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows << added;
    m_keys << keys;
    endInsertRows();
}

void SqlListModel::fetchAll()
{
    if (!m_more)
        return;
    restAgain();
    QVector<QVector<QVariant>> added, keys;
    bool more = false;
    // A limit of -1 reads everything after the rows already held.
    readWindow(m_rows.size(), -1, &added, &keys, &more);
    m_more = false;
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows << added;
    m_keys << keys;
    endInsertRows();
}

void SqlListModel::restAgain()
{
    // The rest of a follow read up to the edge before these rows came: read
    // again with them.
    if (!m_restPending)
        return;
    // The raised generation makes the finished handler ignore the result still on its way; the
    // reread scheduled below replaces it.
    ++m_followGeneration;
    m_restPending = false;
    scheduleReread();
}

void SqlListModel::beginResetModel()
{
    // Resets may nest, and only the outermost pair reaches the base class, so views see a single
    // reset. While the level is above zero, tablesWritten() ignores writes.
    if (m_resetLevel++ == 0)
        QAbstractTableModel::beginResetModel();
}

void SqlListModel::endResetModel()
{
    if (--m_resetLevel == 0)
        QAbstractTableModel::endResetModel();
}

void SqlListModel::clear()
{
    beginResetModel();
    // A worker may still be reading for the old statement; with the generation raised, its rows
    // are not put into the emptied list.
    ++m_followGeneration;
    m_restPending = false;
    m_rows.clear();
    m_keys.clear();
    m_record = QSqlRecord();
    m_error = QSqlError();
    m_statement.clear();
    m_windowed = false;
    m_order = Order();
    m_words.clear();
    m_binds = Binds();
    m_more = false;
    endResetModel();
}

bool SqlListModel::setStatement(const QString &statement, const QVariantList &values, const QSqlDatabase &db)
{
    Binds binds;
    binds.positional = values;
    return run(statement, binds, db);
}

bool SqlListModel::setStatement(const QString &statement, const QVariantMap &named, const QSqlDatabase &db)
{
    Binds binds;
    binds.named = named;
    return run(statement, binds, db);
}

void SqlListModel::setQuery(const QString &statement, const QSqlDatabase &db)
{
    run(statement, Binds(), db);
}

void SqlListModel::setQuery(const QSqlQuery &query)
{
    // Takes over the rows of a query that has already run. There is no text to run again, so the
    // statement is left empty: the list holds all rows at once and does not follow later writes.
    beginResetModel();
    ++m_followGeneration;
    m_restPending = false;
    m_rows.clear();
    m_keys.clear();
    m_statement.clear();
    m_windowed = false;
    m_order = Order();
    m_words.clear();
    m_binds = Binds();
    m_more = false;
    m_error = QSqlError();
    QSqlQuery rows = query; // shares the result: finishing it finishes the caller's
    m_record = rows.record();
    if (!rows.isActive()) {
        m_error = rows.lastError();
        m_record = QSqlRecord();
    } else {
        // The caller may have stepped into the result already; going back includes the rows it
        // passed. A forward-only query cannot go back, so its list starts at the next row.
        if (!rows.isForwardOnly())
            rows.seek(QSql::BeforeFirstRow);
        readAll(rows, &m_rows, -1);
    }
    rows.finish();
    endResetModel();
    queryChange();
}

// Replaces the list's statement inside one reset: the old state goes first, then the columns are
// read, then the order is worked out from them, then the first window is read. Later steps depend
// on what earlier ones leave in m_record and m_order.
bool SqlListModel::run(const QString &statement, const Binds &binds, const QSqlDatabase &db)
{
    beginResetModel();
    ++m_followGeneration;
    m_restPending = false;
    m_rows.clear();
    m_keys.clear();
    m_record = QSqlRecord();
    m_error = QSqlError();
    m_binds = binds;
    // The connection is kept by name and looked up again for each read.
    m_connection = db.isValid() ? db.connectionName() : QString::fromLatin1(QSqlDatabase::defaultConnection);
    m_more = false;
    m_statement = statement;
    m_windowed = readsInWindows(statement);
    m_order = Order();
    // -1 means not asked yet; the plan is looked up only when a reread needs it and then kept for
    // this statement.
    m_walksIndex = -1;
    m_words.clear();
    // Every word of the statement is collected in lower case, keywords and column names included.
    // A written table whose name merely equals a column's name causes a reread that changes
    // nothing, which is cheaper than parsing the statement for its tables.
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = name.globalMatch(statement); it.hasNext();)
        m_words.insert(it.next().captured(0).toLower());
    bool ok = true;
    if (m_windowed) {
        // The result's columns, which the order's terms may name.
        QVector<QVector<QVariant>> none;
        // Reads no rows ("LIMIT 0 OFFSET 0") just to fill m_record. Without keys passed this takes
        // the row-count form, which is needed because the form by keys relies on the column count
        // being known.
        ok = readWindow(0, 0, &none, nullptr, &m_more);
        if (ok) {
            QStringList columns;
            for (int c = 0; c < m_record.count(); ++c)
                columns << m_record.fieldName(c);
            m_order = orderOf(statement, columns);
        }
    }
    if (ok)
        ok = readWindow(0, m_windowed ? kFirstWindow : -1, &m_rows, &m_keys, &m_more);
    // A failed statement leaves an empty list that is not reread, while m_error keeps the reason.
    if (!ok) {
        m_rows.clear();
        m_keys.clear();
        m_record = QSqlRecord();
        m_statement.clear();
        m_windowed = false;
        m_order = Order();
        m_words.clear();
        m_more = false;
    }
    endResetModel();
    queryChange();
    return ok;
}

bool SqlListModel::readAll(QSqlQuery &query, QVector<QVector<QVariant>> *into, int limit)
{
    const int columns = query.record().count();
    int read = 0;
    // The limit is tested before next(), so after a full window the query has not stepped further
    // and the caller can look for one more row itself.
    while ((limit < 0 || read < limit) && query.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = query.value(c);
        into->append(row);
        ++read;
    }
    // A step that failed ends the rows early with the error set.
    return limit >= 0 && read == limit ? true : !query.lastError().isValid();
}

// Appends rows to `into` in one of three forms: by sort keys, by LIMIT and OFFSET, or the whole
// statement. By keys, a positive offset only means "go on"; the place itself comes from the last
// entry of m_keys, so rows written above it neither shift the window nor repeat rows. With `upTo`
// the read runs from the start to the last row shown. `more` tells whether rows follow.
bool SqlListModel::readWindow(int offset, int limit, QVector<QVector<QVariant>> *into,
                              QVector<QVector<QVariant>> *keys, bool *more, bool upTo)
{
    *more = false;
    if (m_statement.isEmpty())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    QString text;
    QVariantList positional = m_binds.positional;
    QVariantMap named = m_binds.named;
    const bool byKeys = !m_order.terms.isEmpty() && keys;
    // No last row, as on the first read, means a window without a lower bound.
    const QVector<QVariant> *last = byKeys && offset > 0 && !m_keys.isEmpty() ? &m_keys.constLast() : nullptr;
    const bool from = last && !upTo;
    // The rows shown last whose terms equal the last row's: a window goes
    // on from those terms and leaves out as many rows of them.
    int shownTied = 0;
    if (from) {
        // The last row equals itself, so a continued read counts at least 1.
        while (shownTied < m_keys.size() && sameTerms(m_order, m_keys.at(m_keys.size() - 1 - shownTied), *last))
            ++shownTied;
    }
    int readLimit = -1;
    bool within = false;
    if (byKeys) {
        // With a limit of 100 and 3 tied rows shown, 104 are asked for: the 3 read again, 100 new
        // ones, and 1 that proves there are more.
        if (!upTo && limit >= 0)
            readLimit = limit + shownTied + 1;
        // Up to the last row shown, and a window more for rows that came
        // above it: a read in the order's index stops there.
        if (upTo)
            readLimit = m_rows.size() + kFirstWindow;
        Order::Range range = Order::Range::From;
        if (upTo) {
            // A walk along an index can stop at the first row past the end, so it reads in order
            // with a marker column. If every row has to be sorted anyway, a condition that drops
            // the later rows first leaves less to sort.
            if (m_walksIndex < 0)
                m_walksIndex = m_order.walksIndex(QSqlDatabase::database(m_connection)) ? 1 : 0;
            range = m_walksIndex ? Order::Range::Within : Order::Range::UpTo;
        }
        within = range == Order::Range::Within && last;
        text = m_order.window(last, range, readLimit, &positional, &named);
    } else if (m_windowed) {
        // A line comment at the statement's end stops at the new line. The
        // numbers are the model's own.
        text = m_statement
               + (limit < 0 ? QStringLiteral("\n LIMIT -1 OFFSET %1").arg(offset)
                            : QStringLiteral("\n LIMIT %1 OFFSET %2").arg(limit + (limit ? 1 : 0)).arg(offset));
    } else {
        // The whole statement is read, so the limit goes too and `more` stays false.
        text = m_statement;
        limit = -1;
    }
    if (upTo)
        limit = -1;
    bool ok = q.prepare(text);
    if (ok) {
        for (const QVariant &v : qAsConst(positional))
            q.addBindValue(v);
        // SQLite's named placeholders carry the colon; the caller's names may come with or without
        // it.
        for (auto it = named.constBegin(); it != named.constEnd(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok && byKeys) {
        // Not a form the windows can continue: they count rows instead.
        qDebug() << metaObject()->className() << "list continued by row counts:" << q.lastError().text();
        q.finish();
        m_order = Order();
        // With the order emptied, byKeys is false in the second call, so this repeats at most
        // once.
        return readWindow(offset, limit, into, keys, more, upTo);
    }
    if (ok && byKeys) {
        const int visible = m_record.count();
        QVector<int> keyColumns;
        int hidden = 0;
        // Finds each key in the result. With 4 visible columns and one hidden key, the hidden key
        // is column 4 and the marker column 5; the marker is always last, as window() writes it
        // after "*".
        for (const Order::Term &term : qAsConst(m_order.terms))
            keyColumns << (term.column >= 0 ? term.column : visible + hidden++);
        const int tiedColumn = from ? visible + hidden : -1;
        const int withinColumn = within ? visible + hidden : -1;
        QVector<QVector<QVariant>> tiedRows, tiedKeys;
        auto takeTied = [&]() {
            // Those of the tied rows not shown yet (by content), as many as
            // the tie has grown by.
            int extra = tiedRows.size() - shownTied;
            QVector<QVector<QVariant>> shownRows = m_rows.mid(m_rows.size() - shownTied);
            // Say A and B were shown and the tie now reads A, C, B: extra is 1, A is recognised
            // and crossed off, C is added, and the loop ends. Crossing off one copy at a time lets
            // identical rows count separately.
            for (int i = 0; i < tiedRows.size() && extra > 0; ++i) {
                const int seen = shownRows.indexOf(tiedRows.at(i));
                if (seen >= 0) {
                    shownRows.remove(seen);
                    continue;
                }
                into->append(tiedRows.at(i));
                keys->append(tiedKeys.at(i));
                --extra;
            }
            tiedRows.clear();
        };
        int read = 0;
        const int start = into->size();
        bool full = false;
        while (q.next()) {
            ++read;
            QVector<QVariant> row, rowKeys;
            readRow(q, visible, keyColumns, &row, &rowKeys);
            if (withinColumn >= 0 && q.value(withinColumn).toInt() == 0) {
                full = true; // past the last row shown
                break;
            }
            // Tied rows sort before all others in this read; they are held back until the tie is
            // complete, since only its full size tells how many are new.
            if (tiedColumn >= 0 && q.value(tiedColumn).toInt() != 0) {
                tiedRows.append(row);
                tiedKeys.append(rowKeys);
                continue;
            }
            if (!tiedRows.isEmpty())
                takeTied();
            // Only rows added count against the limit, not the tied ones read again.
            if (limit >= 0 && into->size() - start >= limit) {
                full = true; // the row past the window
                break;
            }
            into->append(row);
            keys->append(rowKeys);
        }
        // The result may end inside the tie, with no later row to trigger the call above.
        if (!tiedRows.isEmpty())
            takeTied();
        // next() returns false both at the end and on an error, so the error decides which it was.
        ok = !q.lastError().isValid();
        // A window read to its limit may have more after it.
        *more = ok && (full || (readLimit >= 0 && read >= readLimit));
    } else if (ok) {
        // Taken once per statement; later windows have the same columns.
        if (m_record.isEmpty())
            m_record = q.record();
        ok = readAll(q, into, limit);
        // The row past the window says that more follow.
        if (ok && limit >= 0)
            *more = q.next();
    }
    if (!ok) {
        m_error = q.lastError();
        qDebug() << metaObject()->className() << "list not read:" << m_error.text() << m_statement;
    }
    q.finish();
    return ok;
}

// Gives the half-open range [first, last) of kFollowWindow rows to each side of `at`, cut to the
// list. A position before the list counts as row 0, one past it as the last row, as the list may
// have shrunk since the view asked.
void SqlListModel::followWindow(int at, int size, int *first, int *last)
{
    const int row = at < 0 ? 0 : qMin(at, qMax(0, size - 1));
    *first = qMax(0, row - kFollowWindow);
    *last = qMin(size, row + kFollowWindow);
}

// The same layout that readWindow() works out: hidden keys follow the visible columns, in term
// order.
QVector<int> SqlListModel::keyColumns() const
{
    QVector<int> columns;
    int hidden = 0;
    for (const Order::Term &term : m_order.terms)
        columns << (term.column >= 0 ? term.column : m_record.count() + hidden++);
    return columns;
}

// Works on its arguments alone and returns the error inside the result, so it can run on a worker
// without touching the model. A reached marker or a full limit both mean that more rows follow.
SqlListModel::Read SqlListModel::readOrdered(const QSqlDatabase &db, const QString &text,
                                             const QVariantList &positional, const QVariantMap &named, int visible,
                                             const QVector<int> &keyColumns, int withinColumn, int readLimit)
{
    Read out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    out.ok = q.prepare(text);
    if (out.ok) {
        for (const QVariant &v : positional)
            q.addBindValue(v);
        for (auto it = named.constBegin(); it != named.constEnd(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
        out.ok = q.exec();
    }
    int read = 0;
    bool full = false;
    while (out.ok && q.next()) {
        ++read;
        if (withinColumn >= 0 && q.value(withinColumn).toInt() == 0) {
            full = true; // past the last row shown
            break;
        }
        QVector<QVariant> row, rowKeys;
        readRow(q, visible, keyColumns, &row, &rowKeys);
        out.rows.append(row);
        out.keys.append(rowKeys);
    }
    if (out.ok)
        out.ok = !q.lastError().isValid();
    if (!out.ok)
        out.error = q.lastError();
    out.more = out.ok && (full || (readLimit >= 0 && read >= readLimit));
    q.finish();
    return out;
}

// The quick way to follow a write: the rows near the view are read and shown now, the rest arrives
// from a worker. Returning false means this list is not suited and the caller must reread it all;
// `ok` is set only when true is returned.
bool SqlListModel::followAround(bool *ok)
{
    const int size = m_rows.size();
    // Short lists are read whole at once. The keys must match the rows one to one, since the
    // window's edges are taken from them.
    if (m_order.terms.isEmpty() || size <= kFollowWhole || m_keys.size() != size)
        return false;
    // The rest is read on a worker's connection to the same file.
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    // An in-memory database belongs to the connection that opened it, so a worker's connection
    // would not see the same tables.
    if (m_connection != QLatin1String(QSqlDatabase::defaultConnection) || db.databaseName().isEmpty()
        || db.databaseName() == QLatin1String(":memory:"))
        return false;
    int first = 0, last = 0;
    followWindow(m_viewAt, size, &first, &last);
    // The window's edges are rows whose keys no neighbour shares.
    while (first > 0 && sameTerms(m_order, m_keys.at(first - 1), m_keys.at(first)))
        --first;
    // The read starts after the key of row first - 1 and ends with the key of row last - 1. If an
    // edge cut through a tie, rows equal to the edge would be dropped on one side or read in from
    // outside the range.
    while (last < size && sameTerms(m_order, m_keys.at(last - 1), m_keys.at(last)))
        ++last;
    // A long tie can stretch the window far beyond its usual size; then nothing is gained over a
    // full read.
    if (last - first > 4 * kFollowWindow)
        return false;
    // When the list is fully read and the window touches its end, no upper bound is set, so rows
    // newly added at the end show up as well.
    const bool toEnd = last == size && !m_more;
    if (m_walksIndex < 0)
        m_walksIndex = m_order.walksIndex(db) ? 1 : 0;
    QVariantList positional = m_binds.positional;
    QVariantMap named = m_binds.named;
    // An order that sorts every row costs as much for a window as for all:
    // then all come from the worker alone.
    if (m_walksIndex) {
        const bool stop = !toEnd;
        const QString text = m_order.window(first > 0 ? &m_keys.at(first - 1) : nullptr, Order::Range::After, -1,
                                            &positional, &named, toEnd ? nullptr : &m_keys.at(last - 1), stop);
        // With a bound, the marker column comes right after the hidden keys; -1 says that there is
        // none.
        const Read window = readOrdered(db, text, positional, named, m_record.count(), keyColumns(),
                                        stop ? m_record.count() + m_order.hiddenCount() : -1, -1);
        if (!window.ok) {
            // Not a form this read takes: the whole list is read again.
            qDebug() << metaObject()->className() << "list window not read:" << window.error.text();
            return false;
        }
        // Only rows [first, last) are compared and replaced; `first` as the offset places the
        // changes in the full list.
        replaceRows(&m_rows, &m_keys, window.rows, window.keys, identitiesOf(m_rows, m_keys, first, last - first),
                    identitiesOf(window.rows, window.keys), first);
        rowsReread();
    }
    // Taken after the window is shown, so that the rest is measured against this follow and not an
    // earlier one.
    const quint64 generation = ++m_followGeneration;
    *ok = true;

    // The rest: every row up to the last shown, as a reread reads it, on a
    // worker; shown when it is in, unless a newer follow came first.
    positional = m_binds.positional;
    // The window read above added its key values to both lists; they start again from the
    // statement's own.
    named = m_binds.named;
    int withinColumn = -1;
    QString rest;
    int readLimit = -1;
    // A fully read list is read without bounds, which finds rows added at its end. Otherwise the
    // read ends at the last row shown, limited to the present size plus one first window.
    if (!m_more) {
        rest = m_order.window(nullptr, Order::Range::After, -1, &positional, &named);
    } else {
        readLimit = m_rows.size() + kFirstWindow;
        rest = m_order.window(&m_keys.constLast(), m_walksIndex ? Order::Range::Within : Order::Range::UpTo,
                              readLimit, &positional, &named);
        if (m_walksIndex)
            withinColumn = m_record.count() + m_order.hiddenCount();
    }
    const int visible = m_record.count();
    const QVector<int> columns = keyColumns();
    m_restPending = true;
    // The watcher is reused, so the handler of an earlier follow is taken off before a new one is
    // connected.
    m_restWatcher.disconnect(this);
    connect(&m_restWatcher, &QFutureWatcher<Read>::finished, this, [this, generation]() {
        // A reset, a fetch or a newer follow has raised the number in the meantime if they differ,
        // and the result is dropped.
        if (generation == m_followGeneration)
            takeRest();
    });
    // The rows as shown (shared, not copied): a row read again alike is
    // handed back as the one shown, so that showing the rest compares
    // only the rows that changed.
    const QVector<QVector<QVariant>> shownRows = m_rows, shownKeys = m_keys;
    // Everything is captured by value, so the worker does not depend on the model, which may
    // change or go away during the read.
    m_restWatcher.setFuture(QtConcurrent::run([rest, positional, named, visible, columns, withinColumn, readLimit,
                                               shownRows, shownKeys]() {
        Read read = readOrdered(Database::connection(), rest, positional, named, visible, columns, withinColumn,
                                readLimit);
        // Maps an identity to its row as shown. Repeats are not told apart here: a wrong partner
        // fails the comparison of contents below and merely misses the saving.
        QHash<IdentityKey, int> shown;
        shown.reserve(shownRows.size());
        for (int i = 0; i < shownKeys.size(); ++i) {
            if (!shownKeys.at(i).isEmpty())
                shown.insert(IdentityKey{shownKeys.at(i).constLast(), 0}, i);
        }
        for (int j = 0; j < read.rows.size(); ++j) {
            if (read.keys.at(j).isEmpty())
                continue;
            const auto found = shown.constFind(IdentityKey{read.keys.at(j).constLast(), 0});
            if (found != shown.constEnd() && shownRows.at(*found) == read.rows.at(j)
                && shownKeys.at(*found) == read.keys.at(j)) {
                // Handing back the shown vector makes both lists share one buffer, and QVector
                // finds such a pair equal without comparing the values.
                read.rows[j] = shownRows.at(*found);
                read.keys[j] = shownKeys.at(*found);
            }
        }
        return read;
    }));
    return true;
}

void SqlListModel::takeRest()
{
    m_restPending = false;
    // A future that finished without a result has nothing to show.
    if (m_restWatcher.future().resultCount() == 0)
        return;
    const Read rest = m_restWatcher.result();
    // On an error the rows shown stay as they are.
    if (!rest.ok) {
        qDebug() << metaObject()->className() << "list not read:" << rest.error.text() << m_statement;
        return;
    }
    replaceRows(&m_rows, &m_keys, rest.rows, rest.keys, identitiesOf(m_rows, m_keys), identitiesOf(rest.rows, rest.keys));
    // A list read up to its last row shown may go on after it.
    m_more = m_more || rest.more;
    rowsReread();
}

bool SqlListModel::reread()
{
    // Only statements that start as a read are run a second time; repeating an INSERT, for
    // instance, would write again.
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (m_statement.isEmpty() || !select.match(m_statement).hasMatch())
        return false;
    bool followedOk = false;
    if (followAround(&followedOk))
        return followedOk;
    QVector<QVector<QVariant>> rows, keys;
    bool more = false;
    bool ok;
    if (!m_more) {
        // The list was complete, so it is read to its end again and rows added there appear.
        ok = readWindow(0, -1, &rows, &keys, &more);
    } else if (!m_order.terms.isEmpty() && !m_rows.isEmpty()) {
        ok = readWindow(m_rows.size(), -1, &rows, &keys, &more, true);
        // The end had not been reached before, so the list stays open for fetchMore(), which finds
        // out whether anything follows.
        more = true;
    } else {
        // Without keys, as many rows as are shown are read from the top, and at least a first
        // window, so a short or empty list can fill up.
        ok = readWindow(0, qMax(int(m_rows.size()), int(kFirstWindow)), &rows, &keys, &more);
    }
    if (!ok)
        return false;
    // A read of the rest still out is older than this one.
    ++m_followGeneration;
    m_restPending = false;
    // readWindow() may have dropped the order on the way, and rows without an order are kept
    // without keys.
    if (m_order.terms.isEmpty())
        keys.clear();

    replaceRows(&m_rows, &m_keys, rows, keys, identitiesOf(m_rows, m_keys), identitiesOf(rows, keys));
    if (m_order.terms.isEmpty())
        m_keys.clear();
    m_more = more;
    rowsReread();
    return true;
}

// Turns the rows from `offset` on, whose identities are `before`, into `rows`, whose identities
// are `after`. Removals are reported first, then inserts and changes from top to bottom. With 1,
// 2, 3, 4 becoming 1, 3, 2, 4, rows 1 and 4 match at the ends, 3 keeps its place, and 2 is removed
// and inserted again after 3. `keys` follow the rows where the list has them.
void SqlListModel::replaceRows(QVector<QVector<QVariant>> *current, QVector<QVector<QVariant>> *currentKeys,
                               const QVector<QVector<QVariant>> &rows, const QVector<QVector<QVariant>> &keys,
                               const QVector<QVariant> &before, const QVector<QVariant> &after, int offset)
{
    // Rows that stay in the same order keep their place; the rest go, and
    // the new ones and those that moved come in where they now belong. The
    // rows alike at both ends stay as they are; only those between them
    // are matched.
    const int n = before.size(), m = after.size();
    int head = 0;
    while (head < n && head < m && sameIdentity(before.at(head), after.at(head)))
        ++head;
    int tail = 0;
    // The bounds leave out the rows already matched from the top: for 1, 1 becoming 1, head is 1
    // and tail stays 0, so the one new row is not used twice.
    while (tail < n - head && tail < m - head && sameIdentity(before.at(n - 1 - tail), after.at(m - 1 - tail)))
        ++tail;
    // For each old row, its index among the new rows, or -1 if it has to go.
    QVector<int> kept(n, -1);
    for (int i = 0; i < head; ++i)
        kept[i] = i;
    for (int i = 0; i < tail; ++i)
        kept[n - 1 - i] = m - 1 - i;
    {
        // Each middle row's place among the new (a repeat by its count).
        QHash<IdentityKey, int> place;
        place.reserve(m - head - tail);
        QHash<IdentityKey, int> seen;
        for (int j = head; j < m - tail; ++j) {
            IdentityKey key{after.at(j), 0};
            key.repeat = seen[key]++;
            place.insert(key, j);
        }
        seen.clear();
        QVector<int> match(n, -1);
        // The longest run of rows still in order (patience sort).
        QVector<int> tails, tailIndex, previous(n, -1);
        for (int i = head; i < n - tail; ++i) {
            IdentityKey key{before.at(i), 0};
            key.repeat = seen[key]++;
            const auto found = place.constFind(key);
            if (found == place.constEnd())
                continue;
            const int p = *found;
            match[i] = p;
            // tails[k] is the smallest new place at which a run of k + 1 rows in order can end,
            // and tailIndex[k] the old row there. Such places stay sorted, so a binary search
            // finds the run to extend: old rows with new places 5, 2, 3 leave tails at 2, 3.
            const int at = int(std::lower_bound(tails.begin(), tails.end(), p) - tails.begin());
            if (at == tails.size()) {
                tails << p;
                tailIndex << i;
            } else {
                tails[at] = p;
                tailIndex[at] = i;
            }
            // Links to the row before it in its run, so that the longest run can be read back from
            // its end.
            previous[i] = at > 0 ? tailIndex.at(at - 1) : -1;
        }
        for (int i = tailIndex.isEmpty() ? -1 : tailIndex.constLast(); i >= 0; i = previous.at(i))
            kept[i] = match.at(i);
    }
    const bool withKeys = currentKeys != nullptr;
    // Goes from the bottom up, so a removal does not shift the rows still to be looked at.
    // Neighbouring rows are removed with one signal.
    for (int last = n - 1; last >= 0;) {
        if (kept.at(last) >= 0) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && kept.at(first - 1) < 0)
            --first;
        beginRemoveRows(QModelIndex(), offset + first, offset + last);
        current->remove(offset + first, last - first + 1);
        // The key list may be shorter than the row list, so only the part that exists is removed.
        if (withKeys && currentKeys->size() > offset + first)
            currentKeys->remove(offset + first, qMin(offset + last + 1, int(currentKeys->size())) - offset - first);
        endRemoveRows();
        last = first - 1;
    }
    QVector<bool> stays(m, false);
    for (int p : qAsConst(kept)) {
        if (p >= 0)
            stays[p] = true;
    }
    // Gives every remaining row a key slot, as the loop below writes to them by row number.
    if (withKeys && currentKeys->size() < current->size())
        currentKeys->resize(current->size());
    // The rows left are those marked in `stays`, in the same order, so `row` in the model and `j`
    // in the new rows move on together.
    int row = offset;
    int changedFirst = -1;
    // Collects neighbouring changed rows into one dataChanged; `end` is the row after the last of
    // them.
    auto flushChanged = [&](int end) {
        if (changedFirst >= 0)
            emit dataChanged(index(changedFirst, 0), index(end - 1, qMax(0, columnCount() - 1)));
        changedFirst = -1;
    };
    for (int j = 0; j < m;) {
        if (stays.at(j)) {
            // A row with the same identity may still have new values in other columns; it is
            // changed in place, and a selection on it survives.
            if (current->at(row) != rows.at(j)) {
                (*current)[row] = rows.at(j);
                if (changedFirst < 0)
                    changedFirst = row;
            } else {
                flushChanged(row);
            }
            // value() gives an empty key when `keys` has no entry for the row.
            if (withKeys)
                (*currentKeys)[row] = keys.value(j);
            ++row;
            ++j;
            continue;
        }
        // Changes collected so far are reported before the insert begins, while their row numbers
        // are current.
        flushChanged(row);
        int end = j;
        while (end < m && !stays.at(end))
            ++end;
        beginInsertRows(QModelIndex(), row, row + end - j - 1);
        // A whole run is opened up with empty rows and then filled, which moves the rows below it
        // once instead of once per row.
        current->insert(row, end - j, QVector<QVariant>());
        if (withKeys)
            currentKeys->insert(row, end - j, QVector<QVariant>());
        for (int k = j; k < end; ++k) {
            (*current)[row + k - j] = rows.at(k);
            if (withKeys)
                (*currentKeys)[row + k - j] = keys.value(k);
        }
        endInsertRows();
        row += end - j;
        j = end;
    }
    flushChanged(row);
}

void SqlListModel::tablesWritten(const QStringList &tables)
{
    // A reread already due will see this write too; a list without a statement has nothing to run,
    // and one in the middle of a reset is being filled anyway.
    if (m_rereadDue || m_statement.isEmpty() || m_resetLevel > 0)
        return;
    bool reads = false;
    for (const QString &table : tables)
        reads = reads || m_words.contains(table.toLower());
    if (!reads)
        return;
    scheduleReread();
}

void SqlListModel::scheduleReread()
{
    // Once for the commits of one turn of the event loop.
    if (m_rereadDue)
        return;
    m_rereadDue = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the read, so that a write noticed from here on schedules another.
        m_rereadDue = false;
        reread();
    });
}

// ---- SqlQueryModel ----
SqlQueryModel::SqlQueryModel(QObject *parent)
    : SqlListModel(parent)
{
    // Only the text crosses the queued connection: deferred queries always
    // run on the default connection.
    connect(this, SIGNAL(setQueryRequested(QString)), this, SLOT(doSetQuery(QString)), Qt::QueuedConnection);
}

// Returns before anything has run: the query is read when the event loop delivers the signal, and
// until then the model holds its old rows and roles. Unlike this, the overload taking a QSqlQuery
// fills the model at once.
void SqlQueryModel::setQuery(const QString &query, const QSqlDatabase &db)
{
    qDebug() << "setQuery QString method => " << query;
    emit setQueryRequested(query, db);
}

void SqlQueryModel::setQuery(const QSqlQuery &query)
{
    qDebug() << "QSqlQuery method";
    SqlListModel::setQuery(query);
    rebuildRoles();
}

void SqlQueryModel::doSetQuery(QString query, QSqlDatabase)
{
    qDebug() << "doSetQuery QString method: " << QDateTime::currentMSecsSinceEpoch();
    qDebug() << "query => " << query;
    // Kept as the text that refresh() and updateValues() run again.
    m_lastQuery = query;
    setStatement(query);
    rebuildRoles();
    qDebug() << "ROLES: " << m_roles;
}

void SqlQueryModel::rebuildRoles()
{
    // Roles follow the result's columns, from 257 on: the third column has role 259 and its column
    // name as role name. They have to be rebuilt after each new statement, since its columns may
    // differ.
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i) {
        qDebug() << "ROLE: " << rec.fieldName(i);
        m_roles.insert(kFirstColumnRole + i, rec.fieldName(i).toLatin1());
    }
}

QVariant SqlQueryModel::data(const QModelIndex &index, int role) const
{
    // The standard roles use the index's own column. The others carry the column in the role: 258
    // reads column 1 of the same row, whichever column the index names.
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const int column = role - kFirstColumnRole;
    return SqlListModel::data(this->index(index.row(), column), Qt::DisplayRole);
}

QHash<int, QByteArray> SqlQueryModel::roleNames() const
{
    return m_roles;
}

void SqlQueryModel::updateValues()
{
    setQuery(m_lastQuery);
}

void SqlQueryModel::refresh()
{
    qDebug() << "SqlQueryModel::refresh";
    // Runs the query anew through the queue and resets the list, unlike reread(), which changes
    // only the rows that differ.
    setQuery(m_lastQuery);
}

// Reads every role of a row as text, under the role's name; NULL becomes empty text. Column 0 is
// enough for the index, as the role picks the value. No model, or a row outside it, gives an empty
// map.
QVariantMap SqlQueryModel::rowAsText(const QAbstractItemModel *model, int row)
{
    QVariantMap out;
    if (!model || row < 0 || row >= model->rowCount())
        return out;
    const QModelIndex idx = model->index(row, 0);
    const auto roles = model->roleNames();
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
        out.insert(QString::fromUtf8(it.value()), model->data(idx, it.key()).toString());
    return out;
}

// Serves any model with named roles, so SortFilterProxyModel::get() uses it as well. The engine is
// found through `owner`; an object that no engine knows gives undefined, while a row out of range
// gives an object without properties.
QJSValue rowToScriptObject(QObject *owner, const QAbstractItemModel *model, int row)
{
    QJSEngine *engine = qjsEngine(owner);
    if (!engine) {
        qWarning() << "get(): the model belongs to no QML engine";
        return QJSValue(QJSValue::UndefinedValue);
    }
    QJSValue obj = engine->newObject();
    const QVariantMap values = SqlQueryModel::rowAsText(model, row);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        obj.setProperty(it.key(), it.value().toString());
    return obj;
}

QJSValue SqlQueryModel::get(int index)
{
    return rowToScriptObject(this, this, index);
}
