/*
 * Runs a statement for a list model and rebuilds the role table from the columns of its result.
 * Role and column are tied by arithmetic alone, so data(), rowMap() and value() work for whatever
 * columns the last runStatement() produced.
 */
#include "movementquerymodel.h"

#include "app/core/database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

MovementQueryModel::MovementQueryModel(QObject *parent)
    : SqlListModel(parent)
{
}

bool MovementQueryModel::runStatement(const QString &sql, const QVariantList &values)
{
    // Kept before the statement runs, so rerun() repeats the latest one even if it failed.
    m_statement = sql;
    m_values = values;
    const bool ok = setStatement(sql, values, Database::connection());
    if (!ok)
        qDebug() << metaObject()->className() << "query failed:" << lastError().text() << sql;
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toLatin1());
    // With three columns the result takes roles 257 to 259 and the first extra role is 260. That
    // maps to column 3, past the result, so a subclass must answer it in its own data().
    for (int i = 0; i < m_extra.size(); ++i)
        m_roles.insert(Qt::UserRole + 1 + rec.count() + i, m_extra.at(i));
    return ok;
}

QVariant MovementQueryModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    return SqlListModel::data(this->index(index.row(), columnOfRole(role)), Qt::DisplayRole);
}

QVariantMap MovementQueryModel::rowMap(int row) const
{
    QVariantMap map;
    const bool inside = row >= 0 && row < rowCount();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        map.insert(QString::fromLatin1(it.value()), inside ? data(index(row, 0), it.key()) : QVariant());
    return map;
}

QVariant MovementQueryModel::value(int row, const char *column) const
{
    if (row < 0 || row >= rowCount())
        return QVariant();
    const int role = m_roles.key(QByteArray(column), -1);
    return role < 0 ? QVariant() : data(index(row, 0), role);
}

QString literalContains(const QString &column)
{
    return QStringLiteral("instr(lower(%1), lower(?)) > 0").arg(column);
}
