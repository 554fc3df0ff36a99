// The list of live labels: rows, roles, search, refresh and the lookups
// the label choosers use.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "labels/labelsmodel.h"

#include <QQmlEngine>
#include <QtTest/QtTest>

// Runs the model against a real database: rows are written with plain SQL, and a model built
// afterwards is asked for counts, roles and single rows. The engine is made once and shared, while
// init() empties the table before each test, so the expected counts depend on that test's own
// rows.
class TestLabelsModel : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;

    // Ownership is set before newQObject() because a parentless object would otherwise go to the
    // JavaScript collector, and the callers' QScopedPointer would delete it a second time.
    LabelsModel *newModel()
    {
        auto *m = new LabelsModel;
        QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
        m_engine->newQObject(m);
        return m;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        m_engine = new QQmlEngine(this);
    }

    void init() { SqlTest::exec("DELETE FROM labels"); }

    void empty()
    {
        QScopedPointer<LabelsModel> m(newModel());
        QCOMPARE(m->count(), 0);
        // An unknown id gives 0, which is also the number of the first row.
        QCOMPARE(m->indexOf(5), 0);
        QCOMPARE(m->label_id(0), 0);
        QCOMPARE(m->get(0).property("label_id").isUndefined(), true);
    }

    void rowsRolesAndLookups()
    {
        SqlTest::exec("INSERT INTO labels (label_id, title, status) VALUES (12, 'Shelf edge', 0), (13, 'Gone', 1), (14, 'Window', 0)");
        QScopedPointer<LabelsModel> m(newModel());
        QCOMPARE(m->count(), 2);
        QCOMPARE(m->roleNames().value(Qt::UserRole + 1), QByteArray("label_id"));
        QVERIFY(m->roleNames().values().contains("title"));
        const int titleRole = m->roleNames().key("title");
        QStringList titles;
        // Row order is not part of the check, so the titles are sorted before comparing.
        for (int r = 0; r < m->count(); ++r)
            titles << m->data(m->index(r, 0), titleRole).toString();
        titles.sort();
        QCOMPARE(titles, (QStringList{"Shelf edge", "Window"}));
        QCOMPARE(m->data(m->index(0, 0), Qt::UserRole), QVariant());

        const int row12 = m->indexOf(12);
        QCOMPARE(m->label_id(row12), 12);
        QCOMPARE(m->label_id(5), 0);
        QCOMPARE(m->label_id(-1), 0);
        QCOMPARE(m->indexOf(13), 0); // deleted: not listed
        const QJSValue obj = m->get(row12);
        // get() hands the id out as a string, while label_id() returns a number.
        QVERIFY(obj.property("label_id").isString());
        QCOMPARE(obj.property("label_id").toString(), QStringLiteral("12"));
        QCOMPARE(obj.property("title").toString(), QStringLiteral("Shelf edge"));
        QVERIFY(m->get(2).property("title").isUndefined());
        QVERIFY(m->get(-1).property("title").isUndefined());
    }

    void searchRefreshAndReset()
    {
        SqlTest::exec("INSERT INTO labels (title, status) VALUES ('Shelf A', 0), ('Top shelf', 0), ('Window', 0)");
        QScopedPointer<LabelsModel> m(newModel());
        m->search("Shelf");
        QCOMPARE(m->count(), 2); // LIKE ignores case for ASCII
        SqlTest::exec("INSERT INTO labels (title, status) VALUES ('Shelf B', 0), ('Door', 0)");
        m->refresh();
        // Refreshing keeps the search: Shelf B joins the two matches, Door does not.
        QCOMPARE(m->count(), 3);
        SqlTest::exec("UPDATE labels SET status=1 WHERE title='Shelf A'");
        m->refresh();
        QCOMPARE(m->count(), 2);
        m->search("");
        // An empty search lifts the filter, leaving Top shelf, Window, Shelf B and Door.
        QCOMPARE(m->count(), 4);
        // The text is data, never part of the statement.
        m->search("x' OR '1'='1");
        QCOMPARE(m->count(), 0);
        m->search("%");
        // The percent sign still works as a LIKE wildcard, so every live row matches.
        QCOMPARE(m->count(), 4);
        m->reset();
        QCOMPARE(m->count(), 4);
    }
};

RAVEL_TEST_MAIN(TestLabelsModel)
#include "tst_labelsmodel.moc"
