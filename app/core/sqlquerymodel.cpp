#include "sqlquerymodel.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
constexpr int kFirstColumnRole = Qt::UserRole + 1; // 257
}

SqlQueryModel::SqlQueryModel(QObject *parent)
    : QSqlQueryModel(parent)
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
    QSqlQueryModel::setQuery(query);
    rebuildRoles();
}

void SqlQueryModel::doSetQuery(QString query, QSqlDatabase)
{
    qDebug() << "doSetQuery QString method: " << QDateTime::currentMSecsSinceEpoch();
    qDebug() << "query => " << query;
    m_lastQuery = query;
    QSqlQueryModel::setQuery(query, QSqlDatabase::database());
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
        return QSqlQueryModel::data(index, role);
    const int column = role - kFirstColumnRole;
    return QSqlQueryModel::data(this->index(index.row(), column), Qt::DisplayRole);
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
