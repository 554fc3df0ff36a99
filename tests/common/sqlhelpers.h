#pragma once
// Small readers and writers of the test database (the default connection).

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace SqlTest {

// Runs one statement; a failure is logged with the statement.
inline bool exec(const QString &sql)
{
    QSqlQuery q;
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

// The first cell of a statement's result; invalid when it fails or has no row.
inline QVariant scalar(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// The first cell as a number; -1 when the statement fails or has no row.
inline int number(const QString &sql)
{
    const QVariant v = scalar(sql);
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
