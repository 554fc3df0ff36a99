/*
 * Runs prepared statements for the product models and writes the outcome to the debug log. The
 * overload with an error text goes through the plain one, so a statement is logged once whichever
 * is called.
 */
#include "productsql.h"

#include "app/core/ravelclock.h"

#include <QDebug>
#include <QSqlError>
#include <QVariant>

namespace ProductSql {

QDateTime utcTime(const QVariant &value)
{
    return RavelClock::storedUtc(value);
}

void logSuccess(const QSqlQuery &query)
{
    qDebug() << "QUERY SUCCESS: " << query.lastQuery();
}

void logFailure(const QSqlQuery &query)
{
    qDebug() << "QUERY FAILED: " << query.lastQuery();
    qDebug() << "FAILED ERROR: " << query.lastError().text();
}

bool exec(QSqlQuery &query)
{
    if (query.exec()) {
        logSuccess(query);
        return true;
    }
    logFailure(query);
    return false;
}

bool exec(QSqlQuery &query, QString *error)
{
    if (exec(query))
        return true;
    // A null pointer is allowed: the failure is then just logged and returned as false.
    if (error && error->isEmpty())
        *error = query.lastError().text();
    return false;
}

} // namespace ProductSql
