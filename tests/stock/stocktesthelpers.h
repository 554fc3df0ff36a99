#pragma once
// Helpers the stock tests share: the logged-in user, failures injected by
// trigger, and a text picture of tables to show a failed write left them.

#include "app/appsettings.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace StockTest {

using SqlTest::rows;

// A key of the program's settings store.
inline void setSetting(const char *key, const QVariant &value)
{
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QLatin1String(key), value);
}

// The user id in the settings store (what the stock-set writers stamp rows with).
inline void setStoredUser(int user)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    s.setValue(QStringLiteral("user_id"), user);
    s.sync();
}

// The logged-in user, both as the session holds it and in the settings store.
inline void setUser(AppSettings *app, int user)
{
    setStoredUser(user);
    app->setUser_id(user);
}

// A trigger that makes every statement it fires on fail, e.g.
// boom("BEFORE INSERT ON quantitytags"). The fixture's fresh() drops the
// triggers named boom, a and b.
inline QByteArray boom(const QString &when, const char *name = "boom")
{
    return QByteArray("CREATE TRIGGER ") + name + ' ' + when.toUtf8() + " BEGIN SELECT RAISE(ABORT, 'boom'); END;";
}

// Creates that trigger.
inline bool failOn(const QString &when, const char *name = "boom")
{
    return TestEnv::execScript(QString(), boom(when, name));
}

// A cell of a model's row by role name.
inline QVariant cell(const QAbstractItemModel &m, int row, const QByteArray &name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name, -1));
}

// A row as text, "a|b|NULL" (NULL apart from '').
inline QString joined(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &v : row)
        cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return cells.join(QLatin1Char('|'));
}

// Every row of the tables, in key order, as text:
// compare before and after a write that must change nothing.
inline QStringList dump(std::initializer_list<const char *> tables)
{
    QStringList out;
    for (const char *table : tables) {
        out << QString::fromLatin1(table);
        for (const QVariantList &r : rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))
            out << joined(r);
    }
    return out;
}

} // namespace StockTest
