/*
 * Supplies the reasons for stock differences to the views and edits the custom ones. Two table
 * models put fixed reasons in front of custom ones read from stockcustomreasons, a third model
 * lists and searches the custom ones, and StockCustomReasonModel loads, saves and soft-deletes a
 * single one. They share only that table, where status 0 is in use and 1 is deleted. Each list is
 * filled when its query runs, so a saved change appears after the next reset() or search().
 */
#include "stockreasons.h"
#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;    // 257
constexpr int kTitleRole = Qt::UserRole + 2; // 258

QVariantMap entry(int id, const QString &title)
{
    return QVariantMap{{QStringLiteral("reason_id"), id}, {QStringLiteral("title"), title}};
}

// The role names are also the keys of the maps that entry() builds. entryData turns a role into
// its name and looks that up, so a rename has to be made in both places.
QHash<int, QByteArray> reasonRoles()
{
    return {{kIdRole, QByteArrayLiteral("reason_id")}, {kTitleRole, QByteArrayLiteral("title")}};
}

// The statement must return stockcustomreason_id and title. If it fails, the list keeps the
// entries it already has and the caller is not told.
void appendCustom(QList<QVariantMap> &entries, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database());
    if (!q.exec(sql))
        return;
    while (q.next())
        entries.append(entry(q.value(QStringLiteral("stockcustomreason_id")).toInt(),
                             q.value(QStringLiteral("title")).toString()));
}

// Standard roles such as Qt::DisplayRole are not in roles and give an invalid value. The column is
// ignored, so a row gives the same answer in both columns.
QVariant entryData(const QList<QVariantMap> &entries, const QHash<int, QByteArray> &roles, const QModelIndex &index,
                   int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= entries.size() || !roles.contains(role))
        return QVariant();
    return entries.at(index.row()).value(QString::fromLatin1(roles.value(role)));
}

} // namespace

// ---- StockReasonsTableModel ----

StockReasonsTableModel::StockReasonsTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_roles(reasonRoles())
{
}

int StockReasonsTableModel::rowCount(const QModelIndex &) const { return m_entries.size(); }
int StockReasonsTableModel::columnCount(const QModelIndex &) const { return m_roles.size(); }
QHash<int, QByteArray> StockReasonsTableModel::roleNames() const { return m_roles; }

QVariant StockReasonsTableModel::data(const QModelIndex &index, int role) const
{
    return entryData(m_entries, m_roles, index, role);
}

// An index out of range gives an empty map, since QList::value falls back to a default.
QVariantMap StockReasonsTableModel::get(int index)
{
    return m_entries.value(index);
}

// The constructor does not call this, and neither does setDirection, so it has to be called once
// the direction is set and again after each change of it.
void StockReasonsTableModel::reset()
{
    beginResetModel();
    m_entries.clear();
    // The fixed ids carry the direction: markdown reasons run from 0 down to -6 and markup reasons
    // from 0 up to 2. So -2 and 2 are both "Untracked Transfer", one for each direction. Custom
    // reasons of type BOTH are listed under either.
    if (m_direction == Markdown) {
        m_entries << entry(0, "Unspecified / Unknown") << entry(-1, "Untracked Sale") << entry(-2, "Untracked Transfer")
                  << entry(-3, "Defective") << entry(-4, "Used For Parts") << entry(-5, "Lack Of Turnover")
                  << entry(-6, "Stolen");
        appendCustom(m_entries, QStringLiteral(
            "SELECT * FROM stockcustomreasons WHERE status=0 AND type IN ('MARKDOWN','BOTH')"));
    } else {
        m_entries << entry(0, "Unspecified / Unknown") << entry(1, "Untracked Return") << entry(2, "Untracked Transfer");
        appendCustom(m_entries, QStringLiteral(
            "SELECT * FROM stockcustomreasons WHERE status=0 AND type IN ('MARKUP','BOTH')"));
    }
    endResetModel();
}

// Changes the direction only; the entries stay those of the old one until reset().
void StockReasonsTableModel::setDirection(Direction direction)
{
    if (m_direction == direction)
        return;
    m_direction = direction;
    emit directionChanged(direction);
}

// ---- HistoryReasonsTableModel ----

HistoryReasonsTableModel::HistoryReasonsTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_roles(reasonRoles())
{
    // Filled at once, so this list is usable without a further call.
    reset();
}

int HistoryReasonsTableModel::rowCount(const QModelIndex &) const { return m_entries.size(); }
int HistoryReasonsTableModel::columnCount(const QModelIndex &) const { return m_roles.size(); }
QHash<int, QByteArray> HistoryReasonsTableModel::roleNames() const { return m_roles; }

QVariant HistoryReasonsTableModel::data(const QModelIndex &index, int role) const
{
    return entryData(m_entries, m_roles, index, role);
}

QVariantMap HistoryReasonsTableModel::get(int index)
{
    return m_entries.value(index);
}

// These are the same seven fixed reasons as the markdown list, under ids of their own: 6 minus the
// markdown id. "Defective" is -3 there and 9 here, "Stolen" is -6 there and 12 here.
void HistoryReasonsTableModel::reset()
{
    beginResetModel();
    m_entries.clear();
    m_entries << entry(6, "Unspecified / Unknown") << entry(7, "Untracked Sale") << entry(8, "Untracked Transfer")
              << entry(9, "Defective") << entry(10, "Used For Parts") << entry(11, "Lack Of Turnover")
              << entry(12, "Stolen");
    appendCustom(m_entries, QStringLiteral("SELECT * FROM stockcustomreasons WHERE status=0 AND type='MARKDOWN'"));
    endResetModel();
}

// ---- StockCustomReasonModel ----

StockCustomReasonModel::StockCustomReasonModel(QObject *parent)
    : QObject(parent)
{
}

// A reason that is not found, or a failed read, leaves a blank MARKDOWN reason with id 0, which
// the next save() inserts as new. The status is not tested, so a deleted reason can be loaded too.
// Values go through the setters so that bound views are told.
void StockCustomReasonModel::load(int stockcustomreason_id)
{
    qDebug() << "loading stockcustomreason_id: " << stockcustomreason_id;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral("SELECT * FROM stockcustomreasons WHERE stockcustomreason_id=:stockcustomreason_id LIMIT 1"));
    q.bindValue(QStringLiteral(":stockcustomreason_id"), stockcustomreason_id);
    if (q.exec() && q.next()) {
        setStockcustomreason_id(q.value(QStringLiteral("stockcustomreason_id")).toInt());
        setTitle(q.value(QStringLiteral("title")).toString());
        setType(q.value(QStringLiteral("type")).toString());
    } else {
        setStockcustomreason_id(0);
        setTitle(QString());
        setType(QStringLiteral("MARKDOWN"));
    }
}

// The checks run from permission through title and user to duplicates, and nothing is written
// until all have passed. Every path emits exactly one of saveFailed or saveSuccessful, so a caller
// can wait for either.
void StockCustomReasonModel::save()
{
    // An empty text means the write is allowed; otherwise the text is the message passed on.
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stockcustomreasons")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    const QString now = StockSql::now();
    if (m_title.isEmpty()) {
        emit saveFailed(QStringLiteral("Please specify a title"));
        return;
    }
    const int user = SessionState::userId();
    // User id 0 means nobody is logged in, and it must not end up in createdby or modifiedby.
    if (user == 0) {
        qDebug() << "StockCustomReasonModel::save refused: no user is logged in";
        emit saveFailed(QStringLiteral("No user is logged in"));
        return;
    }
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery dup(db);
    // The reason's own id is left out, so saving it again under the same title is not a clash. If
    // "Broken" is stored under id 4, saving 4 finds 0 rows, while a new reason with that title
    // finds 1 and is refused. Deleted reasons do not block their title.
    dup.prepare(QStringLiteral("SELECT COUNT(stockcustomreason_id) FROM stockcustomreasons WHERE title=:title AND "
                               "stockcustomreason_id!=:stockcustomreason_id AND status=0"));
    dup.bindValue(QStringLiteral(":title"), m_title);
    dup.bindValue(QStringLiteral(":stockcustomreason_id"), m_stockcustomreason_id);
    if (!dup.exec() || !dup.next()) {
        qDebug() << "StockCustomReasonModel::save unable to check the title:" << dup.lastError().text();
        emit saveFailed(QStringLiteral("Unable to save the reason"));
        return;
    }
    if (dup.value(0).toInt() > 0) {
        emit saveFailed(QStringLiteral("A markup/markdown reason with this title already exists"));
        return;
    }
    QSqlQuery q(db);
    // A stored reason keeps its created, createdby and status; a new one gets all three here,
    // starting with status 0.
    if (m_stockcustomreason_id != 0) {
        q.prepare(QStringLiteral("UPDATE stockcustomreasons SET title=:title, type=:type, modified=:modified, "
                                 "modifiedby=:modifiedby WHERE stockcustomreason_id=:stockcustomreason_id"));
        q.bindValue(QStringLiteral(":stockcustomreason_id"), m_stockcustomreason_id);
    } else {
        qDebug() << "AppSettings::user_id is " << user;
        q.prepare(QStringLiteral("INSERT INTO stockcustomreasons (title, type, created, createdby, modified, modifiedby, "
                                 "status) VALUES (:title, :type, :created, :createdby, :modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    q.bindValue(QStringLiteral(":title"), m_title);
    q.bindValue(QStringLiteral(":type"), m_type);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    if (!q.exec()) {
        qDebug() << "StockCustomReasonModel::save failed:" << q.lastError().text();
        emit saveFailed(Database::failureText(QStringLiteral("Unable to save the reason")));
        return;
    }
    // An UPDATE that matches no row still counts as executed, so a row that has gone shows only in
    // the number of rows affected.
    if (m_stockcustomreason_id != 0 && q.numRowsAffected() < 1) {
        qDebug() << "StockCustomReasonModel::save: no row" << m_stockcustomreason_id;
        emit saveFailed(QStringLiteral("Unable to save the reason: it is no longer stored under this id"));
        return;
    }
    // Taking over the new id makes the next save() an update instead of a second insert. It
    // happens before saveSuccessful, so a handler of that signal can already read the id.
    if (m_stockcustomreason_id == 0)
        setStockcustomreason_id(q.lastInsertId().toInt());
    qDebug() << "Save Custom Reason Attempted";
    emit saveSuccessful();
}

// A reason with id 0 was never stored, so there is nothing to delete and success is reported
// without a statement. Failures are reported through saveFailed, as in save(). The object keeps
// its id and texts afterwards.
void StockCustomReasonModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stockcustomreasons")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    if (m_stockcustomreason_id != 0) {
        const int user = SessionState::userId();
        if (user == 0) {
            qDebug() << "StockCustomReasonModel::trash refused: no user is logged in";
            emit saveFailed(QStringLiteral("No user is logged in"));
            return;
        }
        QSqlQuery q(QSqlDatabase::database());
        // Here status 1 marks a deleted row and 0 one in use, whereas a stockinventory row is
        // marked deleted with 0.
        q.prepare(QStringLiteral("UPDATE stockcustomreasons SET status=1, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE stockcustomreason_id=:stockcustomreason_id"));
        q.bindValue(QStringLiteral(":modified"), StockSql::now());
        q.bindValue(QStringLiteral(":modifiedby"), user);
        q.bindValue(QStringLiteral(":stockcustomreason_id"), m_stockcustomreason_id);
        qDebug() << "Delete Stock Custom Reason Attempted";
        if (!q.exec()) {
            qDebug() << "StockCustomReasonModel::trash failed:" << q.lastError().text();
            emit saveFailed(QStringLiteral("Unable to delete the reason"));
            return;
        }
        if (q.numRowsAffected() < 1) {
            emit saveFailed(QStringLiteral("Unable to delete the reason: it is no longer stored under this id"));
            return;
        }
    }
    emit saveSuccessful();
}

void StockCustomReasonModel::refresh()
{
}

void StockCustomReasonModel::setStockcustomreason_id(int stockcustomreason_id)
{
    if (m_stockcustomreason_id == stockcustomreason_id)
        return;
    m_stockcustomreason_id = stockcustomreason_id;
    emit stockcustomreason_idChanged(stockcustomreason_id);
}

void StockCustomReasonModel::setTitle(QString title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

// Any text is accepted. The reason lists select MARKDOWN, MARKUP and BOTH, so a reason with
// another type would appear in none of them.
void StockCustomReasonModel::setType(QString type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged(type);
}

// ---- StockCustomReasonsModel ----

StockCustomReasonsModel::StockCustomReasonsModel(QObject *parent)
    : SqlListModel(parent)
{
    // The roles come from the columns of the result, so the query has to run before a view can ask
    // for role names.
    reset();
}

void StockCustomReasonsModel::reset()
{
    run(QString());
}

void StockCustomReasonsModel::search(QString searchstring)
{
    run(searchstring);
}

// An empty text lists every reason in use; otherwise the text may stand anywhere in the title, so
// "ret" is bound as "%ret%" and finds "Returned", as LIKE in SQLite ignores the case of ASCII
// letters. A % or _ in the text acts as a wildcard.
void StockCustomReasonsModel::run(const QString &text)
{
    QSqlQuery q(QSqlDatabase::database());
    if (text.isEmpty()) {
        m_query = QStringLiteral("SELECT * FROM stockcustomreasons WHERE status=0 ORDER BY title COLLATE NOCASE ASC");
        q.prepare(m_query);
    } else {
        m_query = QStringLiteral("SELECT * FROM stockcustomreasons WHERE status=0 AND title LIKE :search "
                                 "ORDER BY title COLLATE NOCASE ASC");
        q.prepare(m_query);
        q.bindValue(QStringLiteral(":search"), QString(QLatin1Char('%') + text + QLatin1Char('%')));
    }
    q.exec();
    setQuery(q);
    // Rebuilt after setQuery, because record() describes the query now set. Column 0 gets role
    // 257, column 1 role 258 and so on, and data() relies on that spacing.
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
}

// Undoes the numbering made in run(): role 258 minus 256 minus 1 is column 1, which is then read
// through its display value. Roles below Qt::UserRole go to the base class with the index
// unchanged.
QVariant StockCustomReasonsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    // Chosen by column name rather than position, so the two time stamps are still converted for
    // display if the table's columns are reordered.
    if (name == "created" || name == "modified")
        return StockSql::localTimeText(value);
    return value;
}

QHash<int, QByteArray> StockCustomReasonsModel::roleNames() const
{
    return m_roles;
}

int StockCustomReasonsModel::count()
{
    return rowCount();
}
