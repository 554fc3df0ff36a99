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

#include <algorithm>

namespace {
constexpr int kFirstColumnRole = Qt::UserRole + 1; // 257

// A SELECT whose own text ends without a LIMIT (after its last bracket) is
// read in windows; any other statement whole.
bool readsInWindows(const QString &statement)
{
    const QString text = statement.trimmed();
    static const QRegularExpression select(QStringLiteral("^(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\bLIMIT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!select.match(text).hasMatch() || text.endsWith(QLatin1Char(';')))
        return false;
    return !limit.match(text.mid(text.lastIndexOf(QLatin1Char(')')) + 1)).hasMatch();
}

// The statement with its comments as spaces (quoted text kept), so that
// the words found are the statement's own.
QString withoutComments(const QString &text)
{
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
            const int last = stop < 0 ? n : stop + 2;
            for (; i < last; ++i)
                out[i] = QLatin1Char(' ');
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
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QString collation = i < order.terms.size() ? order.terms.at(i).collation.toUpper() : QString();
        const QVariant &x = a.at(i), &y = b.at(i);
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
// the whole row when the list has no keys; a repeat is counted.
QString identityOf(const QVector<QVariant> &values)
{
    QString text;
    for (const QVariant &v : values) {
        text += v.isNull() ? QStringLiteral("\x1e") : QString::number(int(Database::isNumeric(v))) + v.toString();
        text += QLatin1Char('\x1f');
    }
    return text;
}

QStringList identities(const QVector<QVector<QVariant>> &rows, const QVector<QVector<QVariant>> &keys)
{
    QStringList out;
    out.reserve(rows.size());
    QHash<QString, int> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const QString id = keys.size() == rows.size() && !keys.at(i).isEmpty()
                               ? identityOf({keys.at(i).constLast()})
                               : identityOf(rows.at(i));
        const int repeat = seen[id]++;
        out << (repeat ? id + QString::number(repeat) : id);
    }
    return out;
}

} // namespace

// ---- SqlListModel::Order ----

SqlListModel::Order SqlListModel::orderOf(const QString &statement, const QStringList &columns)
{
    Order order;
    const QString text = withoutComments(statement).trimmed();
    const Scan scan = scanTopLevel(text);
    const QVector<Token> &t = scan.tokens;
    int by = -1;
    for (int i = t.size() - 2; i >= 0; --i) {
        if (t.at(i).word == QLatin1String("ORDER") && t.at(i + 1).word == QLatin1String("BY")) {
            by = i;
            break;
        }
    }
    if (by < 0)
        return order;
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
    if (select < 0 || from < 0 || (scan.positional && scan.named))
        return order;
    order.named = scan.named;

    // The terms, split at the commas after ORDER BY.
    QStringList terms;
    int begin = t.at(by + 1).end;
    for (int i = by + 2; i < t.size(); ++i) {
        if (t.at(i).word == QLatin1String(",")) {
            terms << text.mid(begin, t.at(i).pos - begin);
            begin = t.at(i).end;
        }
    }
    terms << text.mid(begin);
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
        if (!m.hasMatch() || term.expression.isEmpty() || number.match(term.expression).hasMatch()
            || (scan.positional && term.expression.contains(QLatin1Char('?'))))
            return Order();
        term.collation = m.captured(2);
        term.descending = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        term.nullsFirst = m.captured(4).isEmpty() ? !term.descending
                                                  : m.captured(4).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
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
    order.select = text.left(t.at(from).pos) + hidden + QLatin1Char(' ')
                   + text.mid(t.at(from).pos, t.at(by).pos - t.at(from).pos);
    return order;
}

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

int SqlListModel::Order::hiddenCount() const
{
    int n = 0;
    for (const Term &term : terms)
        n += term.column < 0 ? 1 : 0;
    return n;
}

QString SqlListModel::Order::window(const QVector<QVariant> *keys, Range range, int limit,
                                    QVariantList *positional, QVariantMap *namedValues) const
{
    QStringList refs, sort;
    int hidden = 0;
    for (const Term &term : terms) {
        QString ref = term.column >= 0 ? term.expression : QStringLiteral("ravel_key%1").arg(hidden++);
        if (!term.collation.isEmpty())
            ref += QStringLiteral(" COLLATE ") + term.collation;
        refs << ref;
        QString entry = ref + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        if (term.nullsFirst == term.descending)
            entry += term.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        sort << entry;
    }
    const bool beside = keys && keys->size() == terms.size();
    int bound = 0;
    auto bind = [&](const QVariant &value) {
        if (!named) {
            positional->append(value);
            return QStringLiteral("?");
        }
        const QString name = QStringLiteral(":ravel_value%1").arg(bound++);
        namedValues->insert(name, value);
        return name;
    };
    auto same = [&](int i) {
        const QVariant &v = keys->at(i);
        return v.isNull() ? QStringLiteral("(%1 IS NULL)").arg(refs.at(i))
                          : QStringLiteral("(%1 IS ").arg(refs.at(i)) + bind(v) + QLatin1Char(')');
    };
    // A row after the keys' row in the order (reversed: before it): a later
    // first term, or the same and later by the next, and so on; NULLs sort
    // as the term says. No part is NULL, so NOT turns it round.
    auto later = [&](bool reversed) {
        QString condition;
        for (int i = 0; i < terms.size(); ++i) {
            const Term &term = terms.at(i);
            const bool descending = term.descending != reversed;
            const bool nullsFirst = term.nullsFirst != reversed;
            const QVariant &v = keys->at(i);
            const QString &x = refs.at(i);
            const QString op = descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
            QString part;
            if (v.isNull())
                part = nullsFirst ? QStringLiteral("(%1 IS NOT NULL)").arg(x) : QStringLiteral("0");
            else if (nullsFirst)
                part = QStringLiteral("(%1 IS NOT NULL AND %1").arg(x) + op + bind(v) + QLatin1Char(')');
            else
                part = QStringLiteral("(%1").arg(x) + op + bind(v) + QStringLiteral(" OR %1 IS NULL)").arg(x);
            if (i + 1 < terms.size())
                condition += QStringLiteral("(") + part + QStringLiteral(" OR (") + same(i) + QStringLiteral(" AND ");
            else
                condition += part;
        }
        return condition + QString(2 * (terms.size() - 1), QLatin1Char(')'));
    };
    QString text = QStringLiteral("SELECT *");
    if (beside && range == Range::Within)
        text += QStringLiteral(", NOT ") + later(false) + QStringLiteral(" AS ravel_within");
    if (beside && range == Range::From) {
        QStringList all;
        for (int i = 0; i < terms.size(); ++i)
            all << same(i);
        text += QStringLiteral(", (") + all.join(QStringLiteral(" AND ")) + QStringLiteral(") AS ravel_tied");
    }
    text += QStringLiteral(" FROM (") + select + QStringLiteral("\n) AS ravel_window");
    if (beside) {
        switch (range) {
        case Range::After:
            text += QStringLiteral(" WHERE ") + later(false);
            break;
        case Range::From:
            text += QStringLiteral(" WHERE NOT ") + later(true);
            break;
        case Range::UpTo: {
            // The first term's bound as well, which an index of the order
            // can stop at.
            const Term &first = terms.first();
            const QVariant &v = keys->first();
            const QString &x = refs.first();
            QString bound;
            if (v.isNull())
                bound = first.nullsFirst ? QStringLiteral("%1 IS NULL AND ").arg(x) : QString();
            else
                bound = QStringLiteral("(%1").arg(x) + (first.descending ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
                        + bind(v) + (first.nullsFirst ? QStringLiteral(" OR %1 IS NULL) AND ").arg(x) : QStringLiteral(") AND "));
            text += QStringLiteral(" WHERE ") + bound + QStringLiteral("NOT ") + later(false);
            break;
        }
        case Range::Within:
            break;
        }
    }
    text += QStringLiteral(" ORDER BY ") + sort.join(QStringLiteral(", "));
    if (limit >= 0)
        text += QStringLiteral(" LIMIT %1").arg(limit);
    return text;
}

// ---- SqlListModel ----

SqlListModel::SqlListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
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
    QVector<QVector<QVariant>> added, keys;
    bool more = false;
    readWindow(m_rows.size(), kLargestWindow, &added, &keys, &more);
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
    QVector<QVector<QVariant>> added, keys;
    bool more = false;
    readWindow(m_rows.size(), -1, &added, &keys, &more);
    m_more = false;
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows << added;
    m_keys << keys;
    endInsertRows();
}

void SqlListModel::beginResetModel()
{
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
    beginResetModel();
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
        if (!rows.isForwardOnly())
            rows.seek(QSql::BeforeFirstRow);
        readAll(rows, &m_rows, -1);
    }
    rows.finish();
    endResetModel();
    queryChange();
}

bool SqlListModel::run(const QString &statement, const Binds &binds, const QSqlDatabase &db)
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_record = QSqlRecord();
    m_error = QSqlError();
    m_binds = binds;
    m_connection = db.isValid() ? db.connectionName() : QString::fromLatin1(QSqlDatabase::defaultConnection);
    m_more = false;
    m_statement = statement;
    m_windowed = readsInWindows(statement);
    m_order = Order();
    m_walksIndex = -1;
    m_words.clear();
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = name.globalMatch(statement); it.hasNext();)
        m_words.insert(it.next().captured(0).toLower());
    bool ok = true;
    if (m_windowed) {
        // The result's columns, which the order's terms may name.
        QVector<QVector<QVariant>> none;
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
    const QVector<QVariant> *last = byKeys && offset > 0 && !m_keys.isEmpty() ? &m_keys.constLast() : nullptr;
    const bool from = last && !upTo;
    // The rows shown last whose terms equal the last row's: a window goes
    // on from those terms and leaves out as many rows of them.
    int shownTied = 0;
    if (from) {
        while (shownTied < m_keys.size() && sameTerms(m_order, m_keys.at(m_keys.size() - 1 - shownTied), *last))
            ++shownTied;
    }
    int readLimit = -1;
    bool within = false;
    if (byKeys) {
        if (!upTo && limit >= 0)
            readLimit = limit + shownTied + 1;
        // Up to the last row shown, and a window more for rows that came
        // above it: a read in the order's index stops there.
        if (upTo)
            readLimit = m_rows.size() + kFirstWindow;
        Order::Range range = Order::Range::From;
        if (upTo) {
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
        text = m_statement;
        limit = -1;
    }
    if (upTo)
        limit = -1;
    bool ok = q.prepare(text);
    if (ok) {
        for (const QVariant &v : qAsConst(positional))
            q.addBindValue(v);
        for (auto it = named.constBegin(); it != named.constEnd(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok && byKeys) {
        // Not a form the windows can continue: they count rows instead.
        qDebug() << metaObject()->className() << "list continued by row counts:" << q.lastError().text();
        q.finish();
        m_order = Order();
        return readWindow(offset, limit, into, keys, more, upTo);
    }
    if (ok && byKeys) {
        const int visible = m_record.count();
        QVector<int> keyColumns;
        int hidden = 0;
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
            QVector<QVariant> row(visible);
            for (int c = 0; c < visible; ++c)
                row[c] = q.value(c);
            QVector<QVariant> rowKeys(keyColumns.size());
            for (int k = 0; k < keyColumns.size(); ++k)
                rowKeys[k] = q.value(keyColumns.at(k));
            if (withinColumn >= 0 && q.value(withinColumn).toInt() == 0) {
                full = true; // past the last row shown
                break;
            }
            if (tiedColumn >= 0 && q.value(tiedColumn).toInt() != 0) {
                tiedRows.append(row);
                tiedKeys.append(rowKeys);
                continue;
            }
            if (!tiedRows.isEmpty())
                takeTied();
            if (limit >= 0 && into->size() - start >= limit) {
                full = true; // the row past the window
                break;
            }
            into->append(row);
            keys->append(rowKeys);
        }
        if (!tiedRows.isEmpty())
            takeTied();
        ok = !q.lastError().isValid();
        // A window read to its limit may have more after it.
        *more = ok && (full || (readLimit >= 0 && read >= readLimit));
    } else if (ok) {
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

bool SqlListModel::reread()
{
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (m_statement.isEmpty() || !select.match(m_statement).hasMatch())
        return false;
    QVector<QVector<QVariant>> rows, keys;
    bool more = false;
    bool ok;
    if (!m_more) {
        ok = readWindow(0, -1, &rows, &keys, &more);
    } else if (!m_order.terms.isEmpty() && !m_rows.isEmpty()) {
        ok = readWindow(m_rows.size(), -1, &rows, &keys, &more, true);
        more = true;
    } else {
        ok = readWindow(0, qMax(int(m_rows.size()), int(kFirstWindow)), &rows, &keys, &more);
    }
    if (!ok)
        return false;
    if (m_order.terms.isEmpty())
        keys.clear();

    replaceRows(&m_rows, &m_keys, rows, keys, identities(m_rows, m_keys), identities(rows, keys));
    if (m_order.terms.isEmpty())
        m_keys.clear();
    m_more = more;
    rowsReread();
    return true;
}

void SqlListModel::replaceRows(QVector<QVector<QVariant>> *current, QVector<QVector<QVariant>> *currentKeys,
                               const QVector<QVector<QVariant>> &rows, const QVector<QVector<QVariant>> &keys,
                               const QStringList &before, const QStringList &after)
{
    // Rows that stay in the same order keep their place; the rest go, and
    // the new ones and those that moved come in where they now belong.
    QHash<QString, int> place;
    place.reserve(after.size());
    for (int j = 0; j < after.size(); ++j)
        place.insert(after.at(j), j);
    QVector<int> kept(before.size(), -1);
    {
        // The longest run of rows still in order (patience sort).
        QVector<int> tails, tailIndex, previous(before.size(), -1);
        for (int i = 0; i < before.size(); ++i) {
            const auto found = place.constFind(before.at(i));
            if (found == place.constEnd())
                continue;
            const int p = *found;
            const int at = int(std::lower_bound(tails.begin(), tails.end(), p) - tails.begin());
            if (at == tails.size()) {
                tails << p;
                tailIndex << i;
            } else {
                tails[at] = p;
                tailIndex[at] = i;
            }
            previous[i] = at > 0 ? tailIndex.at(at - 1) : -1;
        }
        for (int i = tailIndex.isEmpty() ? -1 : tailIndex.constLast(); i >= 0; i = previous.at(i))
            kept[i] = place.value(before.at(i));
    }
    for (int last = before.size() - 1; last >= 0;) {
        if (kept.at(last) >= 0) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && kept.at(first - 1) < 0)
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        (*current).remove(first, last - first + 1);
        if ((*currentKeys).size() > first)
            (*currentKeys).remove(first, qMin(last + 1, int((*currentKeys).size())) - first);
        endRemoveRows();
        last = first - 1;
    }
    QVector<bool> stays(after.size(), false);
    for (int p : qAsConst(kept)) {
        if (p >= 0)
            stays[p] = true;
    }
    (*currentKeys).resize((*current).size());
    int row = 0;
    int changedFirst = -1;
    auto flushChanged = [&](int end) {
        if (changedFirst >= 0)
            emit dataChanged(index(changedFirst, 0), index(end - 1, qMax(0, columnCount() - 1)));
        changedFirst = -1;
    };
    for (int j = 0; j < after.size();) {
        if (stays.at(j)) {
            if ((*current).at(row) != rows.at(j)) {
                (*current)[row] = rows.at(j);
                if (changedFirst < 0)
                    changedFirst = row;
            } else {
                flushChanged(row);
            }
            (*currentKeys)[row] = keys.value(j);
            ++row;
            ++j;
            continue;
        }
        flushChanged(row);
        int end = j;
        while (end < after.size() && !stays.at(end))
            ++end;
        beginInsertRows(QModelIndex(), row, row + end - j - 1);
        for (int k = j; k < end; ++k) {
            (*current).insert(row + k - j, rows.at(k));
            (*currentKeys).insert(row + k - j, keys.value(k));
        }
        endInsertRows();
        row += end - j;
        j = end;
    }
    flushChanged(row);
}

QStringList SqlListModel::identitiesOf(const QVector<QVector<QVariant>> &rows, const QVector<QVector<QVariant>> &keys)
{
    return identities(rows, keys);
}

void SqlListModel::tablesWritten(const QStringList &tables)
{
    if (m_rereadDue || m_statement.isEmpty() || m_resetLevel > 0)
        return;
    bool reads = false;
    for (const QString &table : tables)
        reads = reads || m_words.contains(table.toLower());
    if (!reads)
        return;
    // Once for the commits of one turn of the event loop.
    m_rereadDue = true;
    QTimer::singleShot(0, this, [this]() {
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
    m_lastQuery = query;
    setStatement(query);
    rebuildRoles();
    qDebug() << "ROLES: " << m_roles;
}

void SqlQueryModel::rebuildRoles()
{
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i) {
        qDebug() << "ROLE: " << rec.fieldName(i);
        m_roles.insert(kFirstColumnRole + i, rec.fieldName(i).toLatin1());
    }
}

QVariant SqlQueryModel::data(const QModelIndex &index, int role) const
{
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
    setQuery(m_lastQuery);
}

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
