#include "sqlquerymodel.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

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

} // namespace

// ---- SqlListModel ----

SqlListModel::SqlListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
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
    QVector<QVector<QVariant>> added;
    bool more = false;
    readWindow(m_rows.size(), kLargestWindow, &added, &more);
    m_more = more;
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows << added;
    endInsertRows();
}

void SqlListModel::fetchAll()
{
    if (!m_more)
        return;
    QVector<QVector<QVariant>> added;
    bool more = false;
    readWindow(m_rows.size(), -1, &added, &more);
    m_more = false;
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows << added;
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
    m_record = QSqlRecord();
    m_error = QSqlError();
    m_statement.clear();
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
    m_statement.clear();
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
    m_record = QSqlRecord();
    m_error = QSqlError();
    m_binds = binds;
    m_connection = db.isValid() ? db.connectionName() : QString::fromLatin1(QSqlDatabase::defaultConnection);
    m_more = false;
    bool ok;
    if (readsInWindows(statement)) {
        m_statement = statement;
        ok = readWindow(0, kFirstWindow, &m_rows, &m_more);
    } else {
        m_statement = statement;
        ok = readWindow(0, -1, &m_rows, &m_more);
        m_statement.clear();
    }
    if (!ok) {
        m_rows.clear();
        m_record = QSqlRecord();
        m_statement.clear();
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

bool SqlListModel::readWindow(int offset, int limit, QVector<QVector<QVariant>> *into, bool *more)
{
    *more = false;
    if (m_statement.isEmpty())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // A line comment at the statement's end stops at the new line. The
    // numbers are the model's own.
    QString text = m_statement;
    if (readsInWindows(m_statement)) {
        text += limit < 0 ? QStringLiteral("\n LIMIT -1 OFFSET %1").arg(offset)
                          : QStringLiteral("\n LIMIT %1 OFFSET %2").arg(limit + 1).arg(offset);
    } else {
        limit = -1;
    }
    bool ok = q.prepare(text);
    if (ok) {
        for (const QVariant &v : qAsConst(m_binds.positional))
            q.addBindValue(v);
        for (auto it = m_binds.named.constBegin(); it != m_binds.named.constEnd(); ++it)
            q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (ok) {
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
