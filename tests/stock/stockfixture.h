#pragma once
// A fresh fixture for each stock test: the database is built from the
// schema once per test program, then emptied and refilled before each test.

#include "common/testenv.h"

#include <QSqlQuery>
#include <QStringList>

namespace StockFixture {

// Empties every table (ids start again at 1), drops the triggers the tests
// add, and runs the fixture script.
inline bool fresh(const char *fixture)
{
    static bool created = false;
    if (!created) {
        if (!TestEnv::createDatabase())
            return false;
        created = true;
    }
    QStringList tables;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
        return false;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    QByteArray script = "BEGIN; DROP TRIGGER IF EXISTS boom; DROP TRIGGER IF EXISTS a; DROP TRIGGER IF EXISTS b;";
    for (const QString &t : qAsConst(tables))
        script += "DELETE FROM " + t.toUtf8() + ";";
    script += "DELETE FROM sqlite_sequence;";
    script += fixture;
    script += "COMMIT;";
    // Work a page left running on another connection may still hold the
    // database for a moment: a refused refill is rolled back and tried
    // again, with the event loop running, until that work has let go.
    return QTest::qWaitFor([&] {
        if (TestEnv::execScript(QString(), script))
            return true;
        TestEnv::execScript(QString(), "ROLLBACK;");
        return false;
    }, 60000);
}

} // namespace StockFixture
