#pragma once
// Small shared pieces of the product models' SQL: the audit time text, texts
// bound to NOT NULL columns and the statement log lines.

#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

namespace ProductSql {

// Current UTC time as stored in the audit columns.
inline QString now()
{
    return RavelClock::storedNow();
}

// A text that binds as '' rather than NULL.
inline QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// A stored "yyyy-MM-dd HH:mm:ss" text as a UTC date-time (null when never).
QDateTime utcTime(const QVariant &value);

// "QUERY SUCCESS: " / "QUERY FAILED: " + "FAILED ERROR: " lines.
void logSuccess(const QSqlQuery &query);
void logFailure(const QSqlQuery &query);

// Runs a prepared query and logs the outcome; returns whether it ran.
bool exec(QSqlQuery &query);
// The same; on failure the database's message goes into `error` unless it
// already holds an earlier one.
bool exec(QSqlQuery &query, QString *error);

} // namespace ProductSql
