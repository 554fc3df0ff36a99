#include "boundlistmodel.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool BoundListModel::runBound(const QString &statement, const QVariantMap &values, const char *who)
{
    QSqlQuery query(QSqlDatabase::database());
    bool ok = query.prepare(statement);
    if (ok) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            query.bindValue(it.key(), it.value());
        ok = query.exec();
    }
    if (!ok)
        qDebug() << who << query.lastError().text();
    beginResetModel();
    QSqlQueryModel::setQuery(query);
    while (canFetchMore())
        fetchMore();
    endResetModel();
    // A failed statement has no columns: the roles stay what they were.
    const QSqlRecord rec = record();
    if (rec.count() > 0) {
        m_roles.clear();
        for (int i = 0; i < rec.count(); ++i)
            m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
    }
    return ok;
}

QHash<int, QByteArray> BoundListModel::roleNames() const
{
    QHash<int, QByteArray> roles = QSqlQueryModel::roleNames();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        roles.insert(it.key(), it.value());
    return roles;
}

QVariant BoundListModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    const QVariant value = QSqlQueryModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified") {
        const QString local = RavelClock::localText(value);
        return local.isEmpty() ? value : QVariant(local);
    }
    return value;
}

QVariant BoundListModel::cell(int row, const char *column) const
{
    const int c = record().indexOf(QLatin1String(column));
    if (row < 0 || row >= rowCount() || c < 0)
        return QVariant();
    return QSqlQueryModel::data(index(row, c));
}

QString BoundListModel::idList(const QStringList &entries)
{
    QStringList ids;
    for (const QString &entry : entries) {
        bool ok = false;
        const qlonglong n = entry.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(n);
    }
    return ids.join(QStringLiteral(", "));
}
