#pragma once
// Statements shared by the stock-set writers: time stamps, the acting user,
// EPC IN lists, the keyed upserts of set rows and location-history rows.
// Every function runs on the connection it is given and opens no
// transaction of its own.

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace StockSql {

// UTC now as "yyyy-MM-dd HH:mm:ss".
QString now();

// The user id of the settings store (key "user_id"); 0 when none.
int settingsUserId();

// True for a non-empty EPC of hexadecimal digits only.
bool isHexEpc(const QString &epc);

// The EPCs that may enter a statement; others are dropped with a warning
// naming the caller.
QStringList hexEpcs(const QStringList &epcs, const char *caller);

// "'E1', 'E2'" for the hexadecimal EPCs of the list (quotes doubled);
// "''" when none is left, which matches no row.
QString epcInList(const QStringList &epcs, const char *caller);

// SQL: whether the set `alias`.quantity_id is one a tag held live in it has
// gone to or stays in (a shipment's, a transfer's requested or accepted set,
// a live location's), as opposed to one a check retired it from.
QString holdingSet(const char *alias);

// Keyed upserts of a set's rows: the pair's existing row keeps its key,
// created and createdby; a new pair gets a new key. Each statement is
// prepared once per writer.
class SetWriter
{
public:
    SetWriter(QSqlDatabase db, int user_id, const QString &now);
    ~SetWriter();
    // The product's row of the set holds `total` units, `tagged` of them
    // tagged (the rest untagged); a row already holding that is left as it
    // is, unless `always` (a count a correction moved and the write moved
    // back: both are movements the sync must carry).
    bool product(int quantity_id, int product_id, int tagged, int untagged, int total, QString *error,
                 bool always = false);
    bool tag(int quantity_id, int productinstance_id, int status, QString *error);
    // A history line under an entry.
    bool historyLine(int locationhistory_id, int product_id, int old_quantity, int new_quantity, QString *error);

private:
    QSqlDatabase m_db;
    int m_user;
    QString m_now;
    QSqlQuery *m_product = nullptr;
    QSqlQuery *m_tag = nullptr;
    QSqlQuery *m_line = nullptr;
};

// Inserts a history entry; its id, or 0 on failure.
int insertHistory(QSqlDatabase db, int location_id, qint64 old_quantity, qint64 new_quantity, int cause, int cause_id,
                  int user_id, const QString &now, QString *error);

// The product rows of the set that hold units, but for the products in
// `written` (their writes follow), to zero; rows already at zero are left.
bool zeroOthers(QSqlDatabase db, int quantity_id, const QList<int> &written, int user_id, const QString &now,
                QString *error);

// Rewrites a set so that it holds exactly the given product counts and the
// items of the EPCs whose transponder is live (the body of
// RavelHelper::updateQuantity, inside the caller's transaction). With
// `typed`, a tag row is written only where its state changes or its
// product is in `typed`: a tag of another product left as it was says
// nothing new, so no other device reads it as a count of that product.
bool rewriteSet(QSqlDatabase db, int quantity_id, const QMap<int, int> &products, const QStringList &epcs,
                int user_id, const QString &now, QString *error, const QList<int> *typed = nullptr);

// Empties a set: every product count to 0 and every item retired
// (status 1). The rows stay, keeping their keys.
bool emptySet(QSqlDatabase db, int quantity_id, int user_id, const QString &now, QString *error);

// Sum of the totals of a set's product rows; ok false when the read failed.
qint64 setTotal(QSqlDatabase db, int quantity_id, bool *ok = nullptr);

// A column of a shipment's newest history row, as a scalar subquery:
// `shipment` is the SQL expression of the shipment id. The newest row is
// the one with the newest created, then the highest key; every reader of a
// shipment's latest status uses this one rule.
QString latestShipmentHistory(const QString &column, const QString &shipment);

// The ordering of history rows that puts a shipment's latest row first
// (history alias h).
QString shipmentHistoryOrder();

// A savepoint on a connection: joins a transaction the caller has open, or
// starts one. release(ok) keeps the work when ok, else rolls it back; a
// savepoint never released is rolled back when the guard goes.
class Savepoint
{
public:
    Savepoint(QSqlDatabase db, const char *name);
    ~Savepoint();
    bool began() const { return m_began; }
    // Whether the work was kept.
    bool release(bool ok);

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_began = false;
    bool m_open = false;
    bool m_outer = false; // it began the transaction too
};

// Label of a history cause code.
QString causeLabel(int cause);

// A stored UTC time as local time in Qt's text date format; empty when unreadable.
QString localTimeText(const QVariant &utc);

} // namespace StockSql
