#pragma once
// Set-up the benchmarks share: a quiet log, the database, the stored user,
// statements that report their failure, and generated EPCs.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace Bench {

// Turns the debug output off, and the warnings too unless keepWarnings.
inline void quietLog(bool keepWarnings = false)
{
    QLoggingCategory::setFilterRules(keepWarnings ? QStringLiteral("*.debug=false")
                                                  : QStringLiteral("*.debug=false\n*.warning=false"));
}

// Creates the database from the schema file; says so on stderr when it cannot.
inline bool createDatabase()
{
    if (TestEnv::createDatabase())
        return true;
    std::fprintf(stderr, "cannot create the database\n");
    return false;
}

// The user id in the settings store (what the stock-set writers stamp rows with).
inline void setStoredUser(int user)
{
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QStringLiteral("user_id"), user);
}

// Statements of the tests; a failure is a warning with the statement.
using SqlTest::exec;
using SqlTest::number;

// The EPC of generated item i (24 hex digits).
inline QString epcOf(int i)
{
    return QStringLiteral("E2801160600002%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
}

} // namespace Bench
