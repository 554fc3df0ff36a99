// Brands, categories and manufacturers: records, find-or-create and lists.

#include "productfixture.h"

#include "models/products/classificationmodels.h"

#include <QSignalSpy>

using ProductFixture::exec;
using ProductFixture::scalar;

// Qt Test runs init() before every test function and every data row, so changes a test makes to
// the tables, triggers included, are gone before the next one.
class TestClassifications : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(ProductFixture::create());
        // User 5 differs from the creators 1 and 2 in the fixture, so a 5 in createdby or
        // modifiedby shows that it came from the session.
        ProductFixture::session()->setUser_id(5);
    }

    void getOrCreate_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        // The id that must come back, or 0 where a new row is expected. Frames gives 1, but frames
        // and a title with a leading space each get a row of their own, since the match is exact.
        QTest::addColumn<int>("existing");
        QTest::newRow("live category reused") << "categories" << "Frames" << 1;
        QTest::newRow("deleted category not reused") << "categories" << "Old" << 0;
        QTest::newRow("surrounding spaces differ") << "categories" << " Frames" << 0;
        QTest::newRow("letter case differs") << "categories" << "frames" << 0;
        QTest::newRow("live brand reused") << "brands" << "Acme" << 1;
        QTest::newRow("deleted brand not reused") << "brands" << "Gone" << 0;
        QTest::newRow("quote in title") << "brands" << "O'Neil" << 3;
        QTest::newRow("new manufacturer") << "manufacturers" << "Other" << 0;
    }
    void getOrCreate()
    {
        QFETCH(QString, table);
        QFETCH(QString, title);
        QFETCH(int, existing);
        auto call = [&](const QString &t) {
            if (table == "categories")
                return CategoryModel::getOrCreateId(t);
            if (table == "brands")
                return BrandModel::getOrCreateId(t);
            return ManufacturerModel::getOrCreateId(t);
        };
        const int rows = scalar("SELECT COUNT(*) FROM " + table).toInt();
        const int first = call(title);
        QVERIFY(first > 0);
        if (existing) {
            QCOMPARE(first, existing);
            QCOMPARE(scalar("SELECT COUNT(*) FROM " + table).toInt(), rows);
        } else {
            QCOMPARE(scalar("SELECT COUNT(*) FROM " + table).toInt(), rows + 1);
            QSqlQuery q;
            // The highest rowid is the row just inserted. created=modified yields 1 only when both
            // are set and equal: a null on either side gives null, which reads as 0.
            q.exec(QString("SELECT status, createdby, modifiedby, created=modified, title FROM %1 ORDER BY rowid DESC LIMIT 1").arg(table));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            QCOMPARE(q.value(1).toInt(), 5);
            QCOMPARE(q.value(2).toInt(), 5);
            QCOMPARE(q.value(3).toInt(), 1);
            QCOMPARE(q.value(4).toString(), title);
        }
        // A second call finds the same row and writes nothing.
        QCOMPARE(call(title), first);
        QCOMPARE(scalar("SELECT COUNT(*) FROM " + table).toInt(), existing ? rows : rows + 1);
    }

    // Saving is stricter than getOrCreateId(): a deleted category still blocks its title, so Old
    // is refused here though getOrCreateId() adds a second Old. A record doesn't collide with
    // itself, which is why id 1 can keep Frames.
    void categorySave_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty") << 0 << "" << "Please specify a category title";
        QTest::newRow("title of a deleted category") << 0 << "Old" << "A category with this title already exists";
        QTest::newRow("own title") << 1 << "Frames" << "";
        QTest::newRow("new") << 0 << "Optical" << "";
    }
    void categorySave()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, failure);
        CategoryModel m;
        // Loading replaces the title, so the new one has to be set afterwards.
        m.load(id);
        m.setTitle(title);
        QSignalSpy ok(&m, &CategoryModel::saveSuccessful);
        QSignalSpy failed(&m, &CategoryModel::saveFailed);
        const int rows = scalar("SELECT COUNT(*) FROM categories").toInt();
        m.save();
        if (failure.isEmpty()) {
            QCOMPARE(ok.count(), 1);
            QVERIFY(m.category_id() > 0);
            QCOMPARE(scalar(QString("SELECT title FROM categories WHERE category_id=%1").arg(m.category_id())).toString(), title);
        } else {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), failure);
            QCOMPARE(scalar("SELECT COUNT(*) FROM categories").toInt(), rows);
        }
    }

    void manufacturerMessages()
    {
        ManufacturerModel m;
        QSignalSpy failed(&m, &ManufacturerModel::saveFailed);
        // No title is set yet, so the first save fails on the empty title and the second on the
        // taken one. The one spy collects both, in that order.
        m.save();
        m.setTitle("Maker");
        m.save();
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(0).first().toString(), QStringLiteral("Please specify a manufacturer title"));
        QCOMPARE(failed.at(1).first().toString(), QStringLiteral("A manufacturer with this title already exists"));
    }

    void failedCategoryInsertReported()
    {
        // The title is valid and free, so it is the insert itself that fails, which reaches the
        // path where the database refuses the row.
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        CategoryModel m;
        m.setTitle("Optical");
        QSignalSpy ok(&m, &CategoryModel::saveSuccessful);
        QSignalSpy failed(&m, &CategoryModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The id stays 0, so the model still counts as unsaved.
        QCOMPARE(m.category_id(), 0);
    }

    void recordLoadAndSignals()
    {
        exec("UPDATE categories SET created='2026-01-01 10:00:00' WHERE category_id=1");
        CategoryModel m;
        QSignalSpy titleSpy(&m, &CategoryModel::titleChanged);
        // Setting the title in code is silent; the load below is what sends titleChanged.
        m.setTitle("typed");
        QCOMPARE(titleSpy.count(), 0);
        m.load(1);
        QCOMPARE(titleSpy.count(), 1);
        QCOMPARE(m.title(), QStringLiteral("Frames"));
        // The stored text names no time zone and is read as UTC.
        QCOMPARE(m.created().timeSpec(), Qt::UTC);
        // No category has id 99: the old title is cleared, but the model keeps the id asked for.
        m.load(99);
        QCOMPARE(m.title(), QString());
        QCOMPARE(m.category_id(), 99);

        BrandModel b;
        QSignalSpy idSpy(&b, &BrandModel::brand_idChanged);
        // Writing the id through the property is enough to load the brand.
        b.setProperty("brand_id", 3);
        QCOMPARE(idSpy.count(), 1);
        QCOMPARE(b.title(), QStringLiteral("O'Neil"));
    }

    void brandSaveWritesEmptyTitle()
    {
        BrandModel b;
        // Brands accept an empty title, unlike categories and manufacturers. The first save
        // inserts and takes an id, so the second changes that same row.
        b.save();
        QVERIFY(b.brand_id() > 0);
        QCOMPARE(scalar(QString("SELECT title FROM brands WHERE brand_id=%1").arg(b.brand_id())).toString(), QString(""));
        b.setTitle("Renamed");
        b.save();
        QCOMPARE(scalar(QString("SELECT title FROM brands WHERE brand_id=%1").arg(b.brand_id())).toString(), QStringLiteral("Renamed"));
    }

    void brandsListedByLiveProducts()
    {
        BrandsModel m;
        QStringList titles;
        const int titleRole = m.roleNames().key("title");
        for (int i = 0; i < m.count(); ++i)
            titles << m.data(m.index(i, 0), titleRole).toString();
        // Gone is used only by a deleted product; O'Neil and Acme by live ones.
        QCOMPARE(titles, QStringList({"Acme", "O'Neil"}));
        // Brand 1 is now deleted, but live products 1 and 4 still use it. The list goes by the
        // products' status and not the brand's, so the count stays 2.
        exec("UPDATE brands SET status=1 WHERE brand_id=1");
        m.reset();
        QCOMPARE(m.count(), 2);
    }

    void listSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty is reset") << "" << 2;
        // The quote is searched for as plain text and finds O'Neil.
        QTest::newRow("quote") << "'" << 1;
        QTest::newRow("letter case ignored") << "acm" << 1;
        QTest::newRow("no match") << "zzz" << 0;
    }
    void listSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        BrandsModel m;
        m.search(text);
        QCOMPARE(m.count(), count);
    }

    void listDatesAsLocalText()
    {
        exec("UPDATE categories SET created='2026-01-01 10:00:00' WHERE category_id=1");
        CategoriesModel m;
        QCOMPARE(m.count(), 1);
        const int role = m.roleNames().key("created");
        // The expected text is computed, as local time depends on the machine that runs the test.
        QDateTime utc(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
        QCOMPARE(m.data(m.index(0, 0), role).toString(), utc.toLocalTime().toString(Qt::TextDate));
        QVERIFY(!m.data(m.index(0, 0), Qt::UserRole).isValid());
    }

    // append() adds a row in memory only, with id 0 marking it as unsaved, and reload() drops it.
    // get() answers an index outside the rows, here -1 and 2, with an empty map.
    void editableCategories()
    {
        EditableCategoriesModel m;
        QCOMPARE(m.rowCount(), 1);
        m.append("Unsaved");
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.get(1).value("category_id").toInt(), 0);
        QCOMPARE(m.get(1).value("title").toString(), QStringLiteral("Unsaved"));
        QVERIFY(m.get(2).isEmpty());
        QVERIFY(m.get(-1).isEmpty());
        m.reload();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM categories WHERE title='Unsaved'").toInt(), 0);
    }
};

RAVEL_TEST_MAIN(TestClassifications)
#include "tst_classifications.moc"
