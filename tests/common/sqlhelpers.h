#pragma once
// Small readers and writers of the test database (the default connection).

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace SqlTest {

// The connection of that name; the default connection for an empty name.
inline QSqlDatabase connection(const QString &name)
{
    return name.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(name);
}

// Runs one statement on `q`, with `values` bound in order to its "?"s.
inline bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        qWarning() << sql << q.lastError().text();
    return ok;
}

// Runs one statement; a failure is logged with the statement.
inline bool exec(const QString &sql, const QVariantList &values = {}, const QString &connectionName = QString())
{
    QSqlQuery q(connection(connectionName));
    return run(q, sql, values);
}

// The first cell of a statement's result; invalid when it fails or has no row.
inline QVariant scalar(const QString &sql, const QVariantList &values = {}, const QString &connectionName = QString())
{
    QSqlQuery q(connection(connectionName));
    if (!run(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

// The first cell as a number; -1 when the statement fails or has no row.
inline int number(const QString &sql, const QVariantList &values = {}, const QString &connectionName = QString())
{
    const QVariant v = scalar(sql, values, connectionName);
    return v.isValid() ? v.toInt() : -1;
}

// Every row of a statement's result. A failing statement gives one row
// naming it, so that no comparison with an expected result can pass.
inline QList<QVariantList> rows(const QString &sql)
{
    QList<QVariantList> out;
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        out << QVariantList{QStringLiteral("failed: ") + sql};
        return out;
    }
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

} // namespace SqlTest
