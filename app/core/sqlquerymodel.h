#pragma once
// The list models' bases. SqlListModel is the one way a list reads its
// rows: whole, or in windows as views ask for more, each window's statement
// run to its end. A sorted list's next window starts after the last row
// shown, by its sort keys (the last of which should be unique: the id), so
// a write above the edge neither repeats nor hides a row. When a commit
// writes a table the statement reads, the list reads its rows again up to
// the last shown and tells views of the rows that went, came and changed;
// a long list continued by keys reads at once only the rows around the one
// a view read last, and the others off the interface thread. No statement
// of a list stays open on the connection between events: an open read
// keeps its old snapshot, and once another connection commits, no write of
// this connection can begin.
//
// SqlQueryModel shows one SELECT to QML: every result column is a role
// named after it (role 257 + column); setQuery(text) runs on a later turn
// of the event loop.

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QHash>
#include <QJSValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

class SqlListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SqlListModel(QObject *parent = nullptr);

    // The rows the first window reads (what a view shows at once), and what
    // each later one reads at most: every window runs the statement again
    // (a sorted list sorts again), so a list read to its end runs it twice,
    // or a few times at catalogue scale.
    static constexpr int kFirstWindow = 256;
    static constexpr int kLargestWindow = 65536;
    // A list of more rows than kFollowWhole follows a commit by the rows
    // within kFollowWindow of the one a view read last, at once; the others
    // after it.
    static constexpr int kFollowWindow = 512;
    static constexpr int kFollowWhole = 4 * kFollowWindow;
    // The rows [*first, *last) of a list of `size` a follow reads at once
    // around row `at` (none read yet: -1).
    static void followWindow(int at, int size, int *first, int *last);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The cell for the display and edit roles; invalid for any other.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    // The result's columns (no values), and one row's values.
    QSqlRecord record() const { return m_record; }
    QSqlRecord record(int row) const;
    QSqlError lastError() const { return m_error; }
    // Empties the list and forgets its statement.
    void clear();
    // Reads every row not read yet, in one statement.
    void fetchAll();

    // Runs `statement` with `values` bound in order to its "?"s (or by name
    // for the map) on `db` (the default connection when invalid), and reads
    // its first window; a SELECT without a LIMIT of its own is read on in
    // windows as views ask, any other whole. False when it failed: the list
    // is empty and lastError() says why.
    bool setStatement(const QString &statement, const QVariantList &values = {},
                      const QSqlDatabase &db = QSqlDatabase());
    bool setStatement(const QString &statement, const QVariantMap &named, const QSqlDatabase &db = QSqlDatabase());
    // The same for a statement without values.
    void setQuery(const QString &statement, const QSqlDatabase &db = QSqlDatabase());
    // Reads an executed query whole and finishes it.
    void setQuery(const QSqlQuery &query);

    // Reads the rows again, up to the last row shown (all when every row
    // was in), and tells views what went, came and changed; false when
    // the statement failed (the rows stay). Runs by itself, on a later
    // turn of the event loop, after a commit that wrote a table the
    // statement names. A long list continued by keys reads the rows
    // around the one in view here (where its order comes by an index; else
    // none), and the others on a worker's connection, shown when they are
    // in (followed() says when).
    bool reread();
    // Whether no read of a follow is still out.
    bool followed() const { return !m_restPending; }
    // Whether the next window continues after the last row's sort keys
    // (otherwise it counts rows).
    bool continuesByKeys() const { return !m_order.terms.isEmpty(); }

protected:
    // Called after the rows of a new statement are in.
    virtual void queryChange() {}
    // Called after reread() changed rows.
    virtual void rowsReread() {}
    // Makes the rows [offset, offset + before.size()) of `*current` (each
    // row's identity in `before`) the rows `rows` (identities `after`),
    // telling views of the rows that went, came and changed: rows that stay
    // in the same order keep their place (and a view's selection);
    // `*currentKeys` (if any) follows with `keys`. Costs in proportion to
    // the rows that differ beside the common first and last ones.
    void replaceRows(QVector<QVector<QVariant>> *current, QVector<QVector<QVariant>> *currentKeys,
                     const QVector<QVector<QVariant>> &rows, const QVector<QVector<QVariant>> &keys,
                     const QVector<QVariant> &before, const QVector<QVariant> &after, int offset = 0);
    // Each row's identity: the last of its keys when it has any (its id),
    // else the whole row.
    static QVector<QVariant> identitiesOf(const QVector<QVector<QVariant>> &rows,
                                          const QVector<QVector<QVariant>> &keys, int from = 0, int count = -1);
    // A reset inside a subclass's own reset is part of it (one signal pair).
    void beginResetModel();
    void endResetModel();

private:
    struct Binds
    {
        QVariantList positional;
        QVariantMap named;
    };
public:
    // A statement's final ORDER BY, taken apart so that a window can
    // continue after a row: the body before it with each term's value as
    // a hidden column, and the terms. No terms: the statement has no such
    // order (or one that cannot be continued this way) and windows count
    // rows.
    struct Order
    {
        struct Term
        {
            QString expression; // as written, or the result column's name
            QString collation;
            bool descending = false;
            bool nullsFirst = true;
            int column = -1;    // the result column it names, else -1
        };
        QString select;         // the statement with the hidden columns, no order
        QVector<Term> terms;
        bool named = false;     // the statement binds by name
        // Which rows a window reads, beside the row whose term values are
        // the keys: those after it, those from it on (each with a last
        // column "ravel_tied", 1 where its terms equal the keys), or
        // those up to and with it.
        // Within: every row from the first, each with a last column
        // "ravel_within", 1 up to and with the keys' row (for an order an
        // index gives: the read stops at the row past it).
        enum class Range { After, From, UpTo, Within };
        // Whether the statement's rows come in the order of an index (no
        // sort of them all), by the plan SQLite makes for it on `db`.
        bool walksIndex(const QSqlDatabase &db) const;
        // The statement for the rows of `range` (no keys: from the first),
        // in order, at most `limit` (-1: no limit): the statement's own
        // columns, then each term's value that is not one of them. The
        // values to bind go to `positional` or `named`.
        // With `upTo` (range After only): those up to and with its row too;
        // with `stopAtUpTo` all from the keys' row on, each with a last
        // column "ravel_within" as for Within (for an order an index gives).
        QString window(const QVector<QVariant> *keys, Range range, int limit, QVariantList *positional,
                       QVariantMap *named, const QVector<QVariant> *upTo = nullptr, bool stopAtUpTo = false) const;
        // The hidden columns the window adds.
        int hiddenCount() const;
    };
    // Takes `statement` apart; `columns` are its result columns' names.
    static Order orderOf(const QString &statement, const QStringList &columns);

private:
    bool run(const QString &statement, const Binds &binds, const QSqlDatabase &db);
    // Reads `query` to its end into `into`; false when a step failed.
    bool readAll(QSqlQuery &query, QVector<QVector<QVariant>> *into, int limit);
    // Runs the statement for the rows after the last of m_rows (`offset`
    // of them when rows are counted), at most `limit` (none: -1),
    // appending them to `into` and their sort keys to `keys`; whether
    // more follow. With `upTo` it reads the rows up to and with the last
    // row shown instead.
    bool readWindow(int offset, int limit, QVector<QVector<QVariant>> *into, QVector<QVector<QVariant>> *keys,
                    bool *more, bool upTo = false);
    void tablesWritten(const QStringList &tables);
    // The follow of a long list: the rows around the one in view now, the
    // rest on a worker; false when the list is not one for it (`*ok`: the
    // rows around were read).
    bool followAround(bool *ok);
    void takeRest();
    // A follow's rest still out is read again (rows came after its edge).
    void restAgain();
    void scheduleReread();

    // What an ordered read gives: the rows, their sort keys, whether it
    // stopped at the row past the last shown or its limit.
    struct Read
    {
        QVector<QVector<QVariant>> rows, keys;
        bool ok = true;
        bool more = false;
        QSqlError error;
    };
    // Runs an ordered window statement on `db` and reads it: `visible`
    // columns, the sort keys from `keyColumns`, stopping where
    // `withinColumn` (if any) is 0.
    static Read readOrdered(const QSqlDatabase &db, const QString &text, const QVariantList &positional,
                            const QVariantMap &named, int visible, const QVector<int> &keyColumns, int withinColumn,
                            int readLimit);
    QVector<int> keyColumns() const;

    QSqlRecord m_record;
    QSqlError m_error;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVector<QVariant>> m_keys; // each row's sort keys (continued lists)
    QString m_statement;   // the statement read
    bool m_windowed = false;
    Order m_order;
    QSet<QString> m_words;  // the names the statement holds, lower case
    Binds m_binds;
    QString m_connection;
    bool m_more = false;
    bool m_rereadDue = false;
    int m_walksIndex = -1; // whether the order's rows come by an index (-1: not known yet)
    int m_resetLevel = 0;
    mutable int m_viewAt = -1;
    quint64 m_followGeneration = 0; // a newer follow or statement drops an older read's rows
    bool m_restPending = false;
    QFutureWatcher<Read> m_restWatcher;
};

class SqlQueryModel : public SqlListModel
{
    Q_OBJECT
public:
    explicit SqlQueryModel(QObject *parent = nullptr);

    void setQuery(const QString &query, const QSqlDatabase &db = QSqlDatabase());
    void setQuery(const QSqlQuery &query);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QJSValue get(int index);

    // Reads one row as a map of role name to text (what get() hands to QML).
    static QVariantMap rowAsText(const QAbstractItemModel *model, int row);

    QString lastQueryText() const { return m_lastQuery; }

signals:
    void setQueryRequested(QString query, QSqlDatabase db = QSqlDatabase());

public slots:
    void updateValues();
    void refresh();
    void doSetQuery(QString query, QSqlDatabase db = QSqlDatabase());

protected:
    void rebuildRoles();

private:
    QHash<int, QByteArray> m_roles;
    QString m_lastQuery;
};

// Builds the script object that get() returns for a row of any model; an
// undefined value when the model belongs to no QML engine.
QJSValue rowToScriptObject(QObject *owner, const QAbstractItemModel *model, int row);
