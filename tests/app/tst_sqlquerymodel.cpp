/*
 * Drives the SQL-backed list models, their sort proxy and RowWatch against an SQLite database, and
 * checks the rows they show as well as how they come by them. SqlQueryModel runs a query given as
 * text on a later turn of the event loop, so its tests turn the loop before they look.
 * SqlListModel reads in windows and then follows writes, so its tests wait and compare with a
 * fresh run of the statement. The database is made once and shared: tests that count three
 * products come before those that add some, and later tests keep to their own tables or id ranges.
 */
#include "app/core/sortfilterproxymodel.h"
#include "app/core/rowwatch.h"
#include "app/core/sqlquerymodel.h"
#include "app/core/writenotice.h"
#include "app/core/database.h"
#include "models/products/productsmodel.h"
#include "sync/localchanges.h"
#include "sync/syncdatabase.h"
#include "common/testenv.h"

#include <QApplication>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <sqlite3.h>

// The helpers sit outside the private slots, because QtTest runs the slots there as tests.
class TestSqlQueryModel : public QObject
{
    Q_OBJECT

private:
    // QVERIFY2 returns from this helper alone: a failed statement marks the test as failed, while
    // the calling test goes on to its next line.
    static void exec(const QString &sql)
    {
        QSqlQuery q;
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

    // The first column of every row, in order.
    static QList<qint64> shownIds(const QAbstractItemModel &model)
    {
        // rowCount() covers the rows read so far, so for a list with windows still to come this
        // gives the part already fetched.
        QList<qint64> ids;
        for (int r = 0; r < model.rowCount(); ++r)
            ids << model.data(model.index(r, 0)).toLongLong();
        return ids;
    }
    // The yardstick for the list models: the same statement run afresh on the default connection,
    // its values bound in order.
    static QList<qint64> queryIds(const QString &statement, const QVariantList &values)
    {
        QList<qint64> ids;
        QSqlQuery q;
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // A failing statement leaves a warning and an empty list, so the caller's comparison shows
        // the difference.
        if (!q.exec())
            qWarning() << q.lastError().text() << statement;
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    // Lets the queued deferred query run.
    static void turnEventLoop() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The lower-case "apple" is deliberate for the sort test: by character code it comes after
        // "Carrot", by alphabet before "Banana".
        exec("INSERT INTO products (product_id, title) VALUES (1, 'Carrot'), (2, 'apple'), (3, 'Banana')");
    }

    void deferredQueryRunsOnLaterTurn()
    {
        SqlQueryModel model;
        model.setQuery("SELECT product_id, title FROM products ORDER BY product_id");
        // The query is merely noted so far; rows and role names both arrive with the turn of the
        // loop.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.roleNames().isEmpty());
        turnEventLoop();
        QCOMPARE(model.rowCount(), 3);
        const auto roles = model.roleNames();
        // Roles count up from Qt::UserRole + 1, which is 257, in the order of the columns:
        // product_id is 257 and title 258.
        QCOMPARE(roles.value(257), QByteArray("product_id"));
        QCOMPARE(roles.value(258), QByteArray("title"));
        // The role picks the column here, whatever column the index has; with DisplayRole, below,
        // the index's column decides.
        QCOMPARE(model.data(model.index(2, 0), 258).toString(), QString("Banana"));
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString("Carrot"));
    }

    void lastOfSeveralQueriesWins()
    {
        SqlQueryModel model;
        model.setQuery("SELECT title FROM products WHERE product_id = 1");
        // Replaces the first query before it could run. The two differ in row count and in column,
        // so either check would show the wrong one.
        model.setQuery("SELECT product_id FROM products");
        turnEventLoop();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.roleNames().value(257), QByteArray("product_id"));
        QCOMPARE(model.lastQueryText(), QString("SELECT product_id FROM products"));
    }

    void otherDatabaseArgumentStillUsesDefault()
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        // This connection has an empty database without a products table, so three rows can come
        // from the default connection alone.
        other.setDatabaseName(":memory:");
        QVERIFY(other.open());
        SqlQueryModel model;
        model.setQuery("SELECT title FROM products", other);
        turnEventLoop();
        QCOMPARE(model.rowCount(), 3);
    }

    void failedQueryLeavesModelEmpty()
    {
        SqlQueryModel model;
        model.setQuery("SELECT nope FROM nowhere");
        turnEventLoop();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.roleNames().isEmpty());
        QVERIFY(model.lastError().isValid());
    }

    void refreshRunsLastDeferredQueryNotSynchronousOne()
    {
        SqlQueryModel model;
        model.setQuery("SELECT title FROM products WHERE product_id = 2");
        turnEventLoop();
        // A query object that has already been executed is taken at once: the three rows are there
        // without a turn of the loop.
        model.setQuery(QSqlQuery("SELECT product_id, title FROM products"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.roleNames().size(), 2);
        // Goes back to the last query given as text, so the list shrinks from three rows to the
        // one titled "apple".
        model.refresh();
        turnEventLoop();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0), 257).toString(), QString("apple"));
    }

    void getReturnsRowAsText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("empty");
        QTest::newRow("first") << 0 << false;
        QTest::newRow("last") << 2 << false;
        // Three rows make 0 to 2 the valid range, and -1 and 3 the nearest values outside it.
        QTest::newRow("negative") << -1 << true;
        QTest::newRow("past end") << 3 << true;
    }

    void getReturnsRowAsText()
    {
        QFETCH(int, row);
        QFETCH(bool, empty);
        QQmlEngine engine;
        auto *model = new SqlQueryModel;
        // Set before the engine sees the model. An object without a parent would otherwise pass to
        // the engine's garbage collector, and the delete at the end would be a second one.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        engine.newQObject(model); // ties the model to this engine
        model->setQuery("SELECT product_id, title FROM products ORDER BY product_id");
        turnEventLoop();
        const QJSValue obj = model->get(row);
        // A row out of range still gives an object, just one without properties, so a script can
        // read from it without an error.
        QVERIFY(obj.isObject());
        if (empty) {
            QVERIFY(!obj.hasProperty("product_id"));
        } else {
            // Even the integer column arrives as text. Ids start at 1 and rows at 0, so row 2
            // gives "3".
            QVERIFY(obj.property("product_id").isString());
            QCOMPARE(obj.property("product_id").toString(), QString::number(row + 1));
            QVERIFY(obj.property("title").isString());
        }
        delete model;
    }

    void getWithoutEngineIsUndefined()
    {
        SqlQueryModel model;
        model.setQuery("SELECT title FROM products");
        turnEventLoop();
        // Has to precede the call it covers; if the warning does not come, the test fails.
        QTest::ignoreMessage(QtWarningMsg, "get(): the model belongs to no QML engine");
        QVERIFY(model.get(0).isUndefined());
    }

    // ---- the sort proxy ----

    void proxySortsByRoleName_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QStringList>("expected");
        // Sorted by character code, capitals come before small letters, which puts "apple" last.
        QTest::newRow("title") << QByteArray("title") << QStringList{"Banana", "Carrot", "apple"};
        // The source is ordered by product_id, and that order must come through untouched.
        QTest::newRow("unknown role keeps source order") << QByteArray("nosuch") << QStringList{"Carrot", "apple", "Banana"};
    }

    void proxySortsByRoleName()
    {
        QFETCH(QByteArray, role);
        QFETCH(QStringList, expected);
        SqlQueryModel model;
        model.setQuery("SELECT product_id, title FROM products ORDER BY product_id");
        turnEventLoop();
        SortFilterProxyModel proxy;
        proxy.setSource(&model);
        proxy.setSortOrder(Qt::AscendingOrder);
        proxy.setSortRole(role);
        QStringList titles;
        for (int r = 0; r < proxy.count(); ++r)
            titles << proxy.data(proxy.index(r, 0), 258).toString();
        QCOMPARE(titles, expected);
        // An unknown name gives -1, which matches no role of the model.
        QCOMPARE(proxy.roleKey(role), role == "title" ? 258 : -1);
    }

    void proxyResolvesRoleSetBeforeSource()
    {
        QStandardItemModel source;
        // The proxy finds its sort role by name, so the plain source model has to be given a name
        // for it.
        source.setItemRoleNames({{Qt::UserRole + 1, "name"}});
        for (const char *n : {"b", "c", "a"}) {
            auto *item = new QStandardItem;
            item->setData(QString::fromLatin1(n), Qt::UserRole + 1);
            source.appendRow(item);
        }
        SortFilterProxyModel proxy;
        // classBegin() and componentComplete() are what a QML engine calls around setting the
        // properties. In between, the role may come before the source, and the name has to be kept
        // until it can be resolved.
        proxy.classBegin();
        proxy.setSortRole("name"); // no source yet: role -1
        proxy.setSource(&source);
        proxy.componentComplete();
        QCOMPARE(proxy.sortRole(), QByteArray("name"));
        QCOMPARE(proxy.data(proxy.index(0, 0), Qt::UserRole + 1).toString(), QString("a"));

        QSignalSpy count(&proxy, &SortFilterProxyModel::countChanged);
        auto *item = new QStandardItem;
        item->setData(QStringLiteral("0"), Qt::UserRole + 1);
        // A row added to the source later must be sorted in as well: "0" goes ahead of "a", and
        // the count is announced once.
        source.appendRow(item);
        QCOMPARE(count.count(), 1);
        QCOMPARE(proxy.count(), 4);
        QCOMPARE(proxy.data(proxy.index(0, 0), Qt::UserRole + 1).toString(), QString("0"));
    }

    void proxyWithoutSourceHasNoRoles()
    {
        SortFilterProxyModel proxy;
        QVERIFY(proxy.roleNames().isEmpty());
        // An object that is no item model leaves the proxy without a source. The proxy is its
        // parent and deletes it.
        proxy.setSource(new QObject(&proxy)); // not an item model
        QVERIFY(proxy.sourceModel() == nullptr);
    }

    // A long list is read in windows, each its own statement: every row
    // once, in the statement's order, ties included.
    void longListReadInWindows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("windowed");
        // One thousand rows share two values of grp, so the statement leaves the order within each
        // 500 open. Windows read by separate statements could then repeat or skip rows unless ties
        // are settled the same way each time.
        const QString tied = "SELECT product_id FROM bulk ORDER BY grp";
        QTest::newRow("tied sort key") << tied << 1000 << true;
        // Text added on the same line after the statement would become part of the comment and be
        // lost.
        QTest::newRow("ending in a line comment") << tied + " -- by group" << 1000 << true;
        // The statement's own limit is part of its meaning, so it is read in one go: all 700 rows
        // and nothing more to fetch.
        QTest::newRow("a limit of its own, whole") << "SELECT product_id FROM bulk ORDER BY grp LIMIT 700" << 700 << false;
        // The inner limit takes 10 products out, leaving 990, and must not be mistaken for a limit
        // on the list itself.
        QTest::newRow("a limit in a subquery only")
            << "SELECT product_id FROM bulk WHERE product_id NOT IN (SELECT product_id FROM bulk LIMIT 10) ORDER BY grp"
            << 990 << true;
    }
    void longListReadInWindows()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        QFETCH(bool, windowed);
        // The database outlives each data row, so the table may be there already; it is emptied
        // and filled anew.
        exec("CREATE TABLE IF NOT EXISTS bulk (product_id INTEGER PRIMARY KEY, grp INTEGER)");
        exec("DELETE FROM bulk");
        // Counts from 1 to 1000, with grp 0 for even ids and 1 for odd ones.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
             "INSERT INTO bulk (product_id, grp) SELECT i, i % 2 FROM n");
        SqlListModel model;
        QVERIFY(model.setStatement(statement));
        QCOMPARE(model.canFetchMore(), windowed);
        QCOMPARE(model.rowCount(), windowed ? int(SqlListModel::kFirstWindow) : rows);
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), rows);
        // No id twice, together with the matching row count, shows that the windows neither repeat
        // nor skip a row.
        QSet<int> seen;
        int lastGroup = -1;
        for (int r = 0; r < model.rowCount(); ++r) {
            const int id = model.data(model.index(r, 0)).toInt();
            QVERIFY2(!seen.contains(id), qPrintable(QString::number(id)));
            seen.insert(id);
            // id % 2 equals grp, so it may rise from 0 to 1 but not fall back. lastGroup starts at
            // -1 to let the first row pass.
            QVERIFY(id % 2 >= lastGroup);
            lastGroup = id % 2;
        }
    }

    // A write between the first window and the next, above the window's
    // edge: the next window continues after the last row shown, by its
    // sort keys (NULLs, directions, collations and expressions as the
    // statement sorts), and the list then follows the write; each compared
    // with the statement read whole after the write.
    void windowsContinueAfterWrite_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("write");
        // Each ordering ends in the unique id, so the order is fully determined and two reads can
        // be compared row by row.
        const QList<QPair<const char *, QPair<QString, QVariantList>>> statements = {
            {"nulls first", {"SELECT id FROM keyed ORDER BY grp, id", {}}},
            {"descending, nulls last, mixed", {"SELECT id FROM keyed ORDER BY grp DESC, name ASC, id DESC", {}}},
            {"collation", {"SELECT id FROM keyed ORDER BY name COLLATE NOCASE, id", {}}},
            {"expression", {"SELECT id FROM keyed ORDER BY julianday(day) DESC, id", {}}},
            {"result column", {"SELECT id, grp * 2 AS twice FROM keyed ORDER BY twice DESC, id", {}}},
            {"bound filter", {"SELECT id FROM keyed WHERE id > ? ORDER BY grp, id", {20}}},
            {"grouped", {"SELECT k.id FROM keyed k JOIN keyed j ON j.id = k.id GROUP BY k.id ORDER BY max(k.day), k.id", {}}},
        };
        // The row tenth in the list (:tenth) and the last (:last).
        const QList<QPair<const char *, QString>> writes = {
            {"insert above", "INSERT INTO keyed (id, grp, name, day) SELECT 5000, grp, name, day FROM keyed WHERE id=:tenth"},
            {"delete above", "DELETE FROM keyed WHERE id=:tenth"},
            {"moved across the edge", "UPDATE keyed SET grp=(SELECT grp FROM keyed WHERE id=:last), "
                                      "name=(SELECT name FROM keyed WHERE id=:last), "
                                      "day=(SELECT day FROM keyed WHERE id=:last) WHERE id=:tenth"},
        };
        // Seven statements with three writes each make 21 rows, named after both parts, such as
        // "collation, delete above".
        for (const auto &st : statements) {
            for (const auto &w : writes)
                QTest::addRow("%s, %s", st.first, w.first) << st.second.first << st.second.second << w.second;
        }
    }
    void windowsContinueAfterWrite()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(QString, write);
        // Each data row changes the table, so it is built again from nothing.
        exec("DROP TABLE IF EXISTS keyed");
        exec("CREATE TABLE keyed (id INTEGER PRIMARY KEY, grp INTEGER, name TEXT, day TEXT)");
        // The values bring out what the orderings must handle. Every seventh grp is NULL: 7 has
        // none, 8 has 3. Names differ in case alone between some odd and even ids, as with 15 and
        // 2, "Name2" and "name2". Days repeat after 40 rows, so many rows tie.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO keyed SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 5 END, "
             "CASE WHEN i % 2 THEN 'Name' || (i % 13) ELSE 'name' || (i % 13) END, "
             "date('2026-12-01', '+' || (i % 40) || ' days') FROM n");
        SqlListModel model;
        QVERIFY(model.setStatement(statement, values));
        // Makes sure the list can go on from the sort keys of its last row; otherwise the test
        // would pass or fail for another reason.
        QVERIFY(model.continuesByKeys());
        QCOMPARE(model.rowCount(), int(SqlListModel::kFirstWindow));
        // Taken before the write, since the rows it touches are picked by their place in the old
        // order.
        const QList<qint64> before = queryIds(statement, values);
        QString sql = write;
        // Index 9 is the tenth row, which lies in the first window; the last row lies beyond it.
        sql.replace(":tenth", QString::number(before.at(9))).replace(":last", QString::number(before.last()));
        exec(sql);

        // The next window at once: what follows the last row shown.
        const qint64 edge = model.data(model.index(model.rowCount() - 1, 0)).toLongLong();
        // Fetched without a turn of the event loop in between, so the first window still shows the
        // state before the write.
        model.fetchAll();
        const QList<qint64> after = queryIds(statement, values);
        const QList<qint64> shown = shownIds(model);
        // The edge row is left alone by all three writes, so it can serve as the fixed point in
        // the new order.
        QVERIFY(after.contains(edge));
        // Continuing by a count of rows would go wrong here: after a delete above, everything
        // moves up by one and a row would be skipped; after an insert, one would come twice.
        QCOMPARE(shown.mid(SqlListModel::kFirstWindow), after.mid(after.indexOf(edge) + 1));
        // Then the rows above the edge follow the write.
        QTRY_COMPARE(shownIds(model), after);
    }

    // A long list read to its end with a view far down follows a commit on
    // another connection (a sync's) until it is what a fresh read gives;
    // what it reads on the interface thread's connection meanwhile is the
    // rows around the view, a small share of a read of every row shown
    // (counted as the steps of its statements).
    void longListFollowsByTheRowsInView_data()
    {
        QTest::addColumn<QString>("write");
        // :view is the row in view, :top the fifth row.
        QTest::newRow("insert in view") << "INSERT INTO big (id, name, note) SELECT 90001, name || 'a', 'new' FROM big WHERE id=:view";
        // Adding 'a' to a name sorts the new row directly after the one copied: 'N000005a' falls
        // between 'N000005' and 'N000006'.
        QTest::newRow("insert far above") << "INSERT INTO big (id, name, note) SELECT 90002, name || 'a', 'new' FROM big WHERE id=:top";
        QTest::newRow("remove in view") << "DELETE FROM big WHERE id=:view";
        QTest::newRow("remove far above") << "DELETE FROM big WHERE id=:top";
        QTest::newRow("change in view") << "UPDATE big SET note='changed' WHERE id=:view";
        QTest::newRow("change far above") << "UPDATE big SET note='changed' WHERE id=:top";
        // 'A' sorts before all names starting with 'N', so the row travels from deep in the list
        // to its very start.
        QTest::newRow("reorder: the row in view to the top") << "UPDATE big SET name='A' WHERE id=:view";
        QTest::newRow("reorder: a top row into view")
            << "UPDATE big SET name=(SELECT name FROM big WHERE id=:view) || 'a' WHERE id=:top";
        // Touches 412 of the 40000 rows, spread over the list, while the other writes touch a
        // single one.
        QTest::newRow("changes all over the list") << "UPDATE big SET note='again' WHERE id % 97 = 0";
    }
    void longListFollowsByTheRowsInView()
    {
        QFETCH(QString, write);
        const int rows = 40000, view = 30000;
        // What the setup writes is told before the list opens.
        QSignalSpy told(Database::writeNotice(), &Database::WriteNotice::tablesWritten);
        exec("DROP TABLE IF EXISTS big");
        exec("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, note TEXT)");
        // Holds the statement's sort columns in order, so rows around a given place can be found
        // without sorting the table.
        exec("CREATE INDEX big_name ON big (name, id)");
        // 7919 shares no factor with 40000, so the names are all different and scattered over the
        // ids: id 1 gets N007919 and id 6 gets N007514.
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO big SELECT i, printf('N%06d', (i * 7919) % %1), 'note ' || i FROM n")
                 .arg(rows));
        // Notices of a write arrive later. Waiting for this one keeps the setup from passing as
        // the write under test.
        QTRY_VERIFY(std::any_of(told.cbegin(), told.cend(),
                                [](const QList<QVariant> &notice) { return notice.first().toStringList().contains("big"); }));
        const QString statement = "SELECT id, name, note FROM big ORDER BY name, id";
        SqlListModel model;
        QVERIFY(model.setStatement(statement));
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), rows);
        // Joins id, name and note of each row, so that a changed note counts as a difference as
        // well as a moved row.
        const auto shown = [&model] {
            QStringList out;
            for (int r = 0; r < model.rowCount(); ++r)
                out << model.data(model.index(r, 0)).toString() + QLatin1Char(':') + model.data(model.index(r, 1)).toString()
                           + QLatin1Char(':') + model.data(model.index(r, 2)).toString();
            return out;
        };
        // The writes and the fresh reads go through a connection of their own.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        // Runs even when a check returns early. The handle is cleared before removeDatabase(),
        // which complains about a connection still in use; queries declared further down are gone
        // by then, as they are destroyed first.
        const auto closed = qScopeGuard([&other] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        });
        other.setDatabaseName(QSqlDatabase::database().databaseName());
        QVERIFY(other.open());
        QVERIFY(Database::configure(other));
        // Reads on the other connection, so its steps do not enter the count kept for the default
        // one.
        const auto fresh = [&other, &statement] {
            QStringList out;
            QSqlQuery q(other);
            q.exec(statement);
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':')
                           + q.value(2).toString();
            return out;
        };
        QCOMPARE(shown(), fresh());
        turnEventLoop();

        sqlite3 *handle = Database::handleOf(QSqlDatabase::database());
        // Static because the callback handed to SQLite is a plain function pointer and cannot
        // capture a local variable.
        static qint64 steps = 0;
        // Each call sets the count back to zero, also when switching off, so the figure has to be
        // copied before count(false).
        const auto count = [handle](bool on) {
            steps = 0;
            // The profile event comes when a statement finishes and carries the statement itself,
            // from which the steps of its virtual machine are read.
            int (*profile)(unsigned, void *, void *, void *) = [](unsigned, void *, void *stmt, void *) {
                steps += sqlite3_stmt_status(static_cast<sqlite3_stmt *>(stmt), SQLITE_STMTSTATUS_VM_STEP, 0);
                return 0;
            };
            sqlite3_trace_v2(handle, on ? SQLITE_TRACE_PROFILE : 0, on ? profile : nullptr, nullptr);
        };
        // What a read of every row shown costs.
        count(true);
        {
            QSqlQuery q;
            QVERIFY(q.exec(statement));
            // Read to the last row, so that the statement finishes and its whole cost is counted.
            while (q.next()) {
            }
        }
        const qint64 whole = steps;
        count(false);
        // At least one step per row is certain; a smaller figure would mean that the counter is
        // not working and the comparison below says nothing.
        QVERIFY(whole > rows);

        // Index 4 is the fifth row. It is read before the view's row, because the row asked for
        // last is meant to mark where the view stands.
        const QString topId = model.data(model.index(4, 0)).toString();
        // The view's row last.
        const QString viewId = model.data(model.index(view, 0)).toString();
        QSqlQuery w(other);
        QString sql = write;
        sql.replace(":view", viewId).replace(":top", topId);
        // Switched on ahead of the write, so nothing the model reads in answer to it is missed.
        // The write itself runs on the other connection and is not counted.
        count(true);
        QVERIFY2(w.exec(sql), qPrintable(w.lastError().text()));
        // The follow's read on this thread.
        QSignalSpy reread(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Which signal comes depends on the write: a changed note gives dataChanged, a new or lost
        // row the others. The first to come ends the wait.
        QTRY_VERIFY(!reread.isEmpty() || !inserted.isEmpty() || !removed.isEmpty());
        const qint64 followed = steps;
        count(false);
        // Less than a quarter of the whole: if a full read takes 400000 steps, the follow may take
        // at most 99999 on this connection.
        QVERIFY2(followed * 4 < whole, qPrintable(QStringLiteral("%1 steps of %2").arg(followed).arg(whole)));
        // The first signal may cover just the rows around the view, so the full comparison waits
        // until the model says it has caught up.
        QTRY_VERIFY(model.followed());
        QTRY_COMPARE(shown(), fresh());
    }

    // A list read past its first window follows a sync page that removes a
    // row: the row goes, the others keep their places, a view's selection
    // stays on its row.
    void listPastFirstWindowFollowsSyncDelete()
    {
        exec("DELETE FROM products WHERE product_id >= 1000");
        // 300 products with ids from 1000 to 1299, 100 for each of the prices 0, 1 and 2.
        exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1299) "
             "INSERT INTO products (product_id, title, price, status) SELECT i, 'P' || i, i % 3, 0 FROM n");
        const QString statement = "SELECT product_id, price FROM products WHERE product_id >= 1000 "
                                  "ORDER BY price DESC, product_id";
        SqlListModel model;
        QVERIFY(model.setStatement(statement));
        model.fetchAll();
        QCOMPARE(model.rowCount(), 300);
        // Plays the part of a view's selection. Row 280 is product 1242, among those of price 0;
        // when a row above it goes, a persistent index moves along to row 279, whereas a reset
        // would make it invalid.
        const QPersistentModelIndex selected = model.index(280, 0);
        const qint64 selectedId = selected.data().toLongLong();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Row 5 is product 1016, well above the selected row and in the first price group.
        const qint64 gone = model.data(model.index(5, 0)).toLongLong();
        QString error;
        QVERIFY2(SyncDatabase::runPage({{QStringLiteral("DELETE FROM products WHERE product_id=?"), {gone}}}, &error),
                 qPrintable(error));
        QTRY_COMPARE(shownIds(model), queryIds(statement, {}));
        QCOMPARE(model.rowCount(), 299);
        // Zero resets and a single removal show that the list was adjusted in place and not loaded
        // again.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 1);
        QVERIFY(selected.isValid());
        QCOMPARE(selected.data().toLongLong(), selectedId);
        exec("DELETE FROM products WHERE product_id >= 1000");
    }

    // A detail page's watch on its row: gone once a sync page removes it,
    // or (where only live rows count) once it is retired.
    void rowWatchSeesRowRemoved()
    {
        exec("INSERT INTO products (product_id, title, status) VALUES (2000, 'Kept', 0), (2001, 'Gone', 0)");
        RowWatch watch;
        watch.setTable("products");
        watch.setKeyColumn("product_id");
        watch.setKey(2001);
        QVERIFY(!watch.removed());
        QSignalSpy changed(&watch, &RowWatch::removedChanged);
        QString error;
        QVERIFY2(SyncDatabase::runPage({{QStringLiteral("DELETE FROM products WHERE product_id=2001"), {}}}, &error),
                 qPrintable(error));
        QTRY_VERIFY(watch.removed());
        // removed() went from false to true once; setting table, column and key came before the
        // spy and is not counted.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!watch.notice().isEmpty());
        RowWatch live;
        // Now a row with status 1 counts as gone although it is still in the table.
        live.setLiveOnly(true);
        live.setTable("products");
        live.setKeyColumn("product_id");
        live.setKey(2000);
        QVERIFY(!live.removed());
        // An ordinary write on the default connection this time, which the watch has to notice as
        // well as a sync page.
        exec("UPDATE products SET status=1 WHERE product_id=2000");
        QTRY_VERIFY(live.removed());
        exec("DELETE FROM products WHERE product_id >= 2000");
    }

    // A sync page (one transaction of its own, or statements run one by
    // one) met with an unsent change here, and without: a list, the product
    // list and a watch follow it, and a save after it. Last: the record of
    // local changes stays in place.
    void listsFollowPageBesideUnsentChange_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<bool>("unsent");
        // Without first: a row that loses the notice loses it for the rows after.
        for (const bool unsent : {false, true}) {
            // Three ways of applying the rows, each without and with an unsent change, make six
            // data rows.
            for (const char *batch : {"page", "statements", "copy's page"})
                QTest::addRow("%s, %s", batch, unsent ? "an unsent change" : "nothing unsent") << QString(batch) << unsent;
        }
    }
    void listsFollowPageBesideUnsentChange()
    {
        QFETCH(QString, batch);
        QFETCH(bool, unsent);
        QString error;
        const bool copy = batch == QLatin1String("copy's page");
        // A fresh copy's schema is in; its pages come.
        if (copy)
            QVERIFY2(SyncDatabase::copySchema(QString::fromUtf8(TestEnv::schemaSql()), &error), qPrintable(error));
        // Settles the copy on an early return too, so a failed row does not leave it open for the
        // next. The other rows have nothing to settle.
        const auto settled = qScopeGuard([copy] {
            if (copy)
                SyncDatabase::settle();
        });
        // The record of local changes has to be in place before the test can empty it and count
        // its entries.
        QVERIFY(LocalChanges::ensure());
        // What the setup wrote is told before the lists open.
        QSignalSpy told(Database::writeNotice(), &Database::WriteNotice::tablesWritten);
        // Marks the setup rows as applied and not as changes made here. It is switched off again
        // before product 3003 is renamed, which is meant to count as an unsent change.
        LocalChanges::setApplying(true);
        exec("DELETE FROM products WHERE product_id >= 3000");
        exec("INSERT INTO products (product_id, title, status) VALUES (3000, 'Renamed', 0), (3001, 'Retired', 0), "
             "(3002, 'Saved', 0), (3003, 'Unsent', 0)");
        LocalChanges::setApplying(false);
        exec("DELETE FROM ravel_localchanges");
        if (unsent)
            exec("UPDATE products SET title='Unsent here' WHERE product_id=3003");
        // Checks the starting point itself: entries in the record exactly when the data row asks
        // for an unsent change.
        QCOMPARE(queryIds("SELECT COUNT(*) FROM ravel_localchanges", {}).value(0) > 0, unsent);
        // Looks for a notice that names products among those that have come so far, as other
        // tables may be told of too.
        const auto toldProducts = [&told] {
            for (const QList<QVariant> &notice : qAsConst(told)) {
                if (notice.first().toStringList().contains("products"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(toldProducts());
        turnEventLoop();

        const QString statement = "SELECT product_id, title FROM products WHERE product_id >= 3000 AND status=0 "
                                  "ORDER BY product_id";
        SqlListModel list;
        QVERIFY(list.setStatement(statement));
        ProductsModel products;
        // Looks rows up by id through the role names, as the order of the product list is not part
        // of this test. A product not listed gives "(none)", which differs from an empty title.
        const auto shownTitle = [&products](qint64 id) {
            const int idRole = products.roleNames().key("product_id");
            for (int i = 0; i < products.count(); ++i) {
                if (products.data(products.index(i, 0), idRole).toLongLong() == id)
                    return products.data(products.index(i, 0), products.roleNames().key("title")).toString();
            }
            return QStringLiteral("(none)");
        };
        // Waits until the product list has loaded; a list still empty would miss nothing and prove
        // nothing.
        QTRY_COMPARE(shownTitle(3000), QStringLiteral("Renamed"));
        RowWatch watch;
        watch.setLiveOnly(true);
        watch.setTable("products");
        watch.setKeyColumn("product_id");
        watch.setKey(3001);
        QVERIFY(!watch.removed());

        // The same two changes serve all three ways: product 3000 is renamed and 3001 is retired
        // by setting its status to 1.
        const QVector<QByteArray> rows{"UPDATE products SET title='Renamed on the server' WHERE product_id=3000",
                                       "UPDATE products SET status=1 WHERE product_id=3001"};
        // copyData() takes the statements as raw text, while the other two calls take them with a
        // list of bound values, empty here.
        QVector<SyncDatabase::Statement> page;
        for (const QByteArray &row : rows)
            page.append({QString::fromUtf8(row), {}});
        QVERIFY2(copy                      ? SyncDatabase::copyData(rows, &error)
                 : batch == QLatin1String("page") ? SyncDatabase::runPage(page, &error)
                                            : SyncDatabase::run(page, false, SyncDatabase::Scope::Data, &error),
                 qPrintable(error));
        // Product 3001 leaves because the statement asks for status 0; 3003 stays, whether or not
        // it has an unsent change.
        QTRY_COMPARE(shownIds(list), (QList<qint64>{3000, 3002, 3003}));
        QTRY_COMPARE(list.data(list.index(0, 1)).toString(), QStringLiteral("Renamed on the server"));
        QTRY_COMPARE(shownTitle(3000), QStringLiteral("Renamed on the server"));
        QTRY_COMPARE(shownTitle(3001), QStringLiteral("(none)"));
        QTRY_VERIFY(watch.removed());

        // A save made here afterwards shows that the models still follow after the page. Product
        // 3002 is now at row 1, since 3001 has left.
        exec("UPDATE products SET title='Saved here' WHERE product_id=3002");
        QTRY_COMPARE(list.data(list.index(1, 1)).toString(), QStringLiteral("Saved here"));
        QTRY_COMPARE(shownTitle(3002), QStringLiteral("Saved here"));
    }
};

RAVEL_TEST_MAIN(TestSqlQueryModel)
#include "tst_sqlquerymodel.moc"
