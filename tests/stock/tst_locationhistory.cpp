// Location history lists, their cause labels and search, and one
// product's stock per location.

#include "app/ravelhelper.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "models/stock/locationhistorymodel.h"
#include "models/stock/locationsstockmodel.h"
#include "sync/localchanges.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace {

const char *kFixture = R"SQL(
INSERT INTO categories (category_id, title) VALUES (1, 'Sunglasses');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme');
INSERT INTO products (product_id, title, sku, colour1, category_id, brand_id, image) VALUES
  (1, 'Red frame', 'SKU-42', 'red', 1, 1, 'ravel://a.png'),
  (2, 'Blue frame', 'SKU-7', 'blue', 0, 1, ''),
  (3, 'O''Neil frame', 'SKU-8', 'black', 0, 0, '');
INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, new_quantity, variance, cause, cause_id, created, modified) VALUES
  (1, 1, 0, 3, 3, 8, 5, '2026-05-01 12:00:00', '2026-05-01 12:00:00'),
  (2, 1, 3, 4, 1, 0, 1, '2026-05-01 12:00:00', '2026-05-01 12:00:00'),
  (3, 1, 4, 2, -2, 10, 0, '2026-04-01 08:30:00', 'not a time'),
  (4, 2, 0, 1, 1, 1, 9, '2026-06-01 00:00:00', '2026-06-01 00:00:00');
INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, variance) VALUES
  (1, 1, 0, 2, 2), (1, 2, 0, 1, 1), (1, 3, 1, 0, -1), (2, 1, 2, 3, 1);
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0), (2, 'Store', 20, 0), (3, 'Depot', 30, 1), (4, 'New', 0, 0);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (10, 1, 2), (20, 1, 0), (30, 1, 5), (30, 2, 9), (0, 1, 4);
)SQL";

using StockTest::cell;

} // namespace

// Each test builds its own model on the fixture, sets the id that makes the model load, and reads
// cells by role name. The models are driven through their setters, so the tests also pin down when
// a setter queries and when it signals.
class TestLocationHistory : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row, so rows a test
    // inserts are gone for the next one. causeLabels() depends on that: it expects its own line at
    // row 0 each time.
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
    }

    void historyRows()
    {
        LocationHistoryModel m;
        // Without a location the model is empty, and asking for the id of a row it does not have
        // gives 0 rather than failing; the same holds one past the end, at row 3 of 3 below.
        QCOMPARE(m.count(), 0);
        QCOMPARE(m.getLocationHistoryID(0), 0);
        QSignalSpy changed(&m, &LocationHistoryModel::location_idChanged);
        m.setLocation_id(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.count(), 3);
        // Newest first as they chain (by key), whenever each was made.
        QCOMPARE(m.getLocationHistoryID(0), 3);
        QCOMPARE(m.getLocationHistoryID(1), 2);
        QCOMPARE(m.getLocationHistoryID(2), 1);
        QCOMPARE(m.getLocationHistoryID(3), 0);
        QCOMPARE(cell(m, 2, "variance").toInt(), 3);
        QCOMPARE(cell(m, 2, "cause_id").toInt(), 5);

        // Times are stored in UTC and shown in local time, so the expected text is converted the
        // same way and holds in whatever time zone the test runs.
        const QString noon = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC).toLocalTime().toString(Qt::TextDate);
        QCOMPARE(cell(m, 1, "created").toString(), noon);
        // A stored value that does not parse as a time shows as an empty string; the row itself
        // still loads.
        QCOMPARE(cell(m, 0, "modified").toString(), QString());

        // The same id again does not query again; reset() does.
        QSqlQuery().exec("INSERT INTO locationhistory (location_id, created) VALUES (1, '2026-07-01 00:00:00')");
        m.setLocation_id(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.count(), 3);
        m.reset();
        QCOMPARE(m.count(), 4);
    }

    // Two devices' offline movements reach the server in another order than
    // they were made; one made here is not sent yet, its key below a line
    // another device sent since. The page reads them as they chain, each
    // line starting where the one below it ends.
    void historyInChainOrder()
    {
        QVERIFY(LocalChanges::ensure());
        LocalChanges::setApplying(true);
        QVERIFY(SqlTest::exec(
            "INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, new_quantity, variance, "
            "cause, created, modified) VALUES (10, 7, 575, 574, -1, 3, '2026-05-02 12:00:00', '2026-05-02 12:00:00'), "
            "(11, 7, 574, 573, -1, 3, '2026-05-02 09:00:00', '2026-05-02 09:00:00'), "
            "(12, 7, 573, 575, 2, 1, '2026-05-02 11:00:00', '2026-05-02 11:00:00'), "
            "(14, 7, 575, 576, 1, 1, '2026-05-02 08:00:00', '2026-05-02 08:00:00')"));
        LocalChanges::setApplying(false);
        // Made here before entry 14 came down; it goes up after it.
        QVERIFY(SqlTest::exec(
            "INSERT INTO locationhistory (locationhistory_id, location_id, old_quantity, new_quantity, variance, "
            "cause, created, modified) VALUES (13, 7, 576, 575, -1, 3, '2026-05-02 13:00:00', '2026-05-02 13:00:00')"));
        LocationHistoryModel m;
        m.setLocation_id(7);
        QList<int> ids;
        for (int r = 0; r < m.count(); ++r)
            ids << m.getLocationHistoryID(r);
        // Neither key nor time gives this order: by key 14 would come before 13, and by created,
        // newest first, it would be 13, 10, 12, 11, 14. Read upwards the counts run 575, 574, 573,
        // 575, 576, 575.
        QCOMPARE(ids, (QList<int>{13, 14, 12, 11, 10}));
        // Stops one row early because the bottom row has no line below it to continue from. The
        // pairs that must meet are 576, 575, 573 and 574.
        for (int r = 0; r + 1 < m.count(); ++r)
            QCOMPARE(cell(m, r, "old_quantity").toInt(), cell(m, r + 1, "new_quantity").toInt());
    }

    void causeLabels_data()
    {
        // Causes 1 to 9 have labels of their own; the rows for 10 and -1 show that a number
        // outside the known ones falls back to the label of 0.
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "User Adjustment";
        QTest::newRow("1") << 1 << "Shipment";
        QTest::newRow("2") << 2 << "Stock Check";
        QTest::newRow("3") << 3 << "Sale";
        QTest::newRow("4") << 4 << "Return";
        QTest::newRow("5") << 5 << "Printed";
        QTest::newRow("6") << 6 << "Untagged";
        QTest::newRow("7") << 7 << "Correction";
        QTest::newRow("8") << 8 << "Correction (Shipment)";
        QTest::newRow("9") << 9 << "Correction (Sale)";
        QTest::newRow("10") << 10 << "User Adjustment";
        QTest::newRow("-1") << -1 << "User Adjustment";
    }
    void causeLabels()
    {
        QFETCH(int, cause);
        QFETCH(QString, label);
        QSqlQuery q;
        // No fixture line uses location 9, so the inserted line is the one row the model finds
        // there.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO locationhistory (location_id, cause, created) VALUES (9, %1, '2026-01-01 00:00:00')").arg(cause)));
        LocationHistoryModel m;
        m.setLocation_id(9);
        QCOMPARE(cell(m, 0, "cause").toString(), label);
    }

    void productLines_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all, by title") << "" << QStringList{"Blue frame", "O'Neil frame", "Red frame"};
        QTest::newRow("two words in different columns") << "red sku-42" << QStringList{"Red frame"};
        QTest::newRow("two words, one missing") << "red blue" << QStringList{};
        QTest::newRow("category title, any case") << "SUNGLASSES" << QStringList{"Red frame"};
        QTest::newRow("quote matches literally") << "o'neil" << QStringList{"O'Neil frame"};
        QTest::newRow("blanks only") << "   " << QStringList{"Blue frame", "O'Neil frame", "Red frame"};
        QTest::newRow("image is not searched") << "a.png" << QStringList{};
    }
    void productLines()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        LocationHistoryProductsModel m;
        // Nothing is read until a history line is chosen. The 12 roles are counted exactly, so a
        // column added to the model has to be added here too.
        QCOMPARE(m.count(), 0);
        QCOMPARE(m.roleList().size(), 12);
        m.setLocationhistory_id(1);
        m.setSearch(search);
        QStringList got;
        for (int r = 0; r < m.count(); ++r)
            got << cell(m, r, "title").toString();
        QCOMPARE(got, titles);
    }

    void productLineRoles()
    {
        LocationHistoryProductsModel m;
        m.setLocationhistory_id(1);
        QCOMPARE(m.count(), 3);
        // Roles are numbered from Qt::UserRole + 1 without gaps, so the number of roles is also
        // the offset of the last one, which has to be imagesmall.
        const int last = m.roleNames().keys().count();
        QCOMPARE(m.roleNames().value(Qt::UserRole + last), QByteArray("imagesmall"));
        // Row 2 is Red frame, last by title. Its image cells are compared with what RavelHelper
        // returns for the stored value, so the test does not fix the form of that result.
        QCOMPARE(cell(m, 2, "variance").toInt(), 2);
        QCOMPARE(cell(m, 2, "category").toString(), QString("Sunglasses"));
        QCOMPARE(cell(m, 2, "image"), RavelHelper::getImage("ravel://a.png"));
        QCOMPARE(cell(m, 2, "imagesmall"), RavelHelper::getImageSmall("ravel://a.png"));
    }

    void stockByLocation()
    {
        LocationsStockModel m;
        QCOMPARE(m.rowCount(), 0);
        QSignalSpy changed(&m, &LocationsStockModel::product_idChanged);
        // Starts at -1 so that a handler that never ran cannot be mistaken for one that saw no
        // rows. The 0 found below means the signal goes out before the new rows are in place; a
        // handler cannot read them yet.
        int rowsAtSignal = -1;
        connect(&m, &LocationsStockModel::product_idChanged, this, [&] { rowsAtSignal = m.rowCount(); });
        m.setProduct_id(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowsAtSignal, 0);
        // Every live location in id order, then the total row; a location
        // without a stock set holds nothing. Depot, deleted, keeps a set of
        // 5 that no one can sell, count or move: it is left out.
        QCOMPARE(m.rowCount(), 4);
        QStringList titles;
        QVariantList totals;
        for (int r = 0; r < m.rowCount(); ++r) {
            titles << cell(m, r, "title").toString();
            totals << cell(m, r, "total");
        }
        // The total row is an ordinary last row whose title and total are marked-up text, while
        // the locations' totals are numbers. New shows 0 in spite of the 4 stored under set 0.
        QCOMPARE(titles, (QStringList{"Shop", "Store", "New", "<b>TOTAL</b>"}));
        QCOMPARE(totals, (QVariantList{2, 0, 0, "<b>2</b>"}));

        // Setting the same product again does not signal. Product 3 has no stock rows at all, yet
        // the list keeps its three locations and the total row, which is why the total is still at
        // row 3.
        m.setProduct_id(1);
        QCOMPARE(changed.count(), 1);
        m.setProduct_id(3);
        QCOMPARE(cell(m, 3, "total"), QVariant("<b>0</b>"));
        QCOMPARE(m.columnCount(), 2);
        // Row 9 is past the end, so the index is invalid and data() has to answer with an empty
        // QVariant.
        QVERIFY(!m.data(m.index(9, 0), Qt::UserRole + 1).isValid());
    }

    // Only the locations the user may read, and their sum: a clerk reading
    // one location (or two) against the whole list for a reader.
    void stockByLocationRights_data()
    {
        // The same empty filter list means opposite things: a reader sees each live location, a
        // restricted reader none. The clerk of locations 2 and 3 gets Store alone, since Depot is
        // deleted even though the filter names it.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QVariantList>("filters");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QVariantList>("totals");
        QTest::newRow("reader") << "read" << QVariantList{} << QStringList{"Shop", "Store", "New", "<b>TOTAL</b>"}
                                << QVariantList{2, 0, 0, "<b>2</b>"};
        QTest::newRow("clerk of the shop") << "restrictedread" << QVariantList{QVariantMap{{"location_id", 1}}}
                                           << QStringList{"Shop", "<b>TOTAL</b>"} << QVariantList{2, "<b>2</b>"};
        QTest::newRow("clerk of two") << "restrictedread"
                                      << QVariantList{QVariantMap{{"location_id", 2}}, QVariantMap{{"location_id", 3}}}
                                      << QStringList{"Store", "<b>TOTAL</b>"} << QVariantList{0, "<b>0</b>"};
        QTest::newRow("clerk of no location") << "restrictedread" << QVariantList{} << QStringList{"<b>TOTAL</b>"}
                                              << QVariantList{"<b>0</b>"};
    }
    void stockByLocationRights()
    {
        QFETCH(QString, level);
        QFETCH(QVariantList, filters);
        QFETCH(QStringList, titles);
        QFETCH(QVariantList, totals);
        // Rights and filters have to be in place before setProduct_id(), because that is the call
        // that loads the rows.
        TestEnv::setRight("locations", level);
        TestEnv::setSetting("permissions/location_filters", filters);
        LocationsStockModel m;
        m.setProduct_id(1);
        // Put back before anything is compared: a failing QCOMPARE returns from the function at
        // once and would leave the narrow rights to the tests that follow. The rows read below are
        // still those loaded under the narrow rights.
        TestEnv::grantAllRights();
        TestEnv::setSetting("permissions/location_filters", QVariantList{});
        QStringList gotTitles;
        QVariantList gotTotals;
        for (int r = 0; r < m.rowCount(); ++r) {
            gotTitles << cell(m, r, "title").toString();
            gotTotals << cell(m, r, "total");
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotTotals, totals);
    }

    void stockAtLocation_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("stock");
        // The sum runs over all products of the set, 5 + 9 = 14, and Depot counts here although it
        // is deleted and left out of the list. Location 4 gives 0, not the 4 stored under set 0.
        QTest::newRow("location with a set") << 3 << 14;
        QTest::newRow("location without a set") << 4 << 0;
        QTest::newRow("no location") << 0 << 0;
    }
    void stockAtLocation()
    {
        QFETCH(int, location);
        QFETCH(int, stock);
        QCOMPARE(LocationsStockModel::stockAtLocation(location), stock);
    }
};

// The Q_OBJECT class lives in a source file, so its moc output is included after it; without that
// include the test does not link.
RAVEL_TEST_MAIN(TestLocationHistory)
#include "tst_locationhistory.moc"
