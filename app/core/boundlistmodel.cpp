/*
 * Runs a bound statement for a derived list and offers its columns as roles. runBound gives column
 * i the role Qt::UserRole + 1 + i, and data() reverses that sum, so the two must change together.
 * cell() looks columns up by name and returns the stored value, without the conversion to local
 * time.
 */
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
    // Every row: the lists that use it are short, and their callers look
    // rows up by index.
    const bool ok = setStatement(statement, values);
    fetchAll();
    if (!ok)
        qDebug() << who << lastError().text();
    // A failed statement has no columns: the roles stay what they were.
    const QSqlRecord rec = record();
    if (rec.count() > 0) {
        // Emptied first, or the roles of an earlier, wider statement would remain.
        m_roles.clear();
        for (int i = 0; i < rec.count(); ++i)
            m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
    }
    return ok;
}

QHash<int, QByteArray> BoundListModel::roleNames() const
{
    QHash<int, QByteArray> roles = SqlListModel::roleNames();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        roles.insert(it.key(), it.value());
    return roles;
}

QVariant BoundListModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    // Role Qt::UserRole + 3 reads column 3 - 1 = 2.
    const QVariant value = SqlListModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified") {
        const QString local = RavelClock::localText(value);
        // An empty text means no conversion was possible, so the stored value is shown.
        return local.isEmpty() ? value : QVariant(local);
    }
    return value;
}

QVariant BoundListModel::cell(int row, const char *column) const
{
    const int c = record().indexOf(QLatin1String(column));
    if (row < 0 || row >= rowCount() || c < 0)
        return QVariant();
    return SqlListModel::data(index(row, c));
}

QString BoundListModel::idList(const QStringList &entries)
{
    QStringList ids;
    for (const QString &entry : entries) {
        bool ok = false;
        const qlonglong n = entry.trimmed().toLongLong(&ok);
        // Writes the parsed number, not the entry, so that just digits and a minus sign reach the
        // SQL: " 7", "x" and "08" give "7, 8".
        if (ok)
            ids << QString::number(n);
    }
    return ids.join(QStringLiteral(", "));
}
