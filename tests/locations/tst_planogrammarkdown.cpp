// The areas holding given tags: one row per area and product, its order,
// its search and product filter, and its inert stock operations.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "locations/catalogueshelf.h"
#include "models/locations/planogramsmarkdowntablemodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>

namespace {

// Area 1 (Kensington, Front Shelf) holds E001 and E00C (both product 1)
// and E00A (product 2); area 2 (Chelsea, Window) holds E00A too; area 3 is
// trashed and holds E003; E00B's row in area 1 is retired; E006's
// transponder is dead.
const char *kFixture = R"SQL(
INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Zed');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES
  (1, 'Retail', 'GBP', 0), (2, 'Dollar', 'USD', 0);
INSERT INTO productfields (productfield_id, title, status) VALUES (1, 'Season', 0);
INSERT INTO products (product_id, title, sku, brand_id, price, status) VALUES
  (1, 'Red Shirt', 'S1', 1, 10, 0), (2, 'Blue Jeans', 'J2', 2, 42, 0), (3, 'Green Hat', 'H3', 1, 3, 0);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 1, 12.5), (2, 2, 60);
INSERT INTO quantities (quantity_id, owner) VALUES (21, 'planogramactual'), (22, 'planogramexpected'),
  (31, 'planogramactual'), (41, 'planogramactual');
INSERT INTO locations (location_id, title, type, status) VALUES (1, 'Kensington', 'STORE', 0), (2, 'Chelsea', 'STORE', 0);
INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id, status) VALUES
  (1, 1, 'Front Shelf', 21, 22, 0), (2, 2, 'Window', 31, 0, 0), (3, 1, 'Old Shelf', 41, 0, 1);
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, 'E001', 0), (2, 'E002', 0), (3, 'E003', 0), (6, 'E006', 1), (10, 'E00A', 0), (11, 'E00B', 0), (12, 'E00C', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (1, 1, 1, 0), (2, 1, 2, 0), (3, 3, 3, 0), (6, 1, 6, 0), (10, 2, 10, 0), (11, 2, 11, 0), (12, 1, 12, 0);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES
  (21, 1, 0), (21, 12, 0), (21, 10, 0), (31, 10, 0), (41, 3, 0), (21, 11, 1), (22, 2, 0), (21, 6, 0);
)SQL";

using StockTest::cell;

// The visible rows as "location - area:title:quantity".
QStringList shown(const PlanogramsMarkdownTableModel &m)
{
    QStringList out;
    for (int row = 0; row < m.rowCount(); ++row)
        out << QStringLiteral("%1:%2:%3")
                   .arg(cell(m, row, "locationarea").toString(), cell(m, row, "title").toString())
                   .arg(cell(m, row, "quantity").toInt());
    return out;
}

const QStringList kAll{"E001", "E002", "E003", "E006", "E00A", "E00B", "E00C"};

namespace Shelf = CatalogueShelf;

// Each shelf product n has one tag, "F" followed by n, held in area 1's
// actual set; the EPCs of those tags.
QStringList shelf()
{
    const bool ok = SqlTest::exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) "
                                  "VALUES (1, 1, 'Summer'), (2, 1, 'Winter')")
                    && Shelf::addProducts()
                    && SqlTest::exec(Shelf::ids() + "INSERT INTO transponders (transponder_id, epc, status) "
                                                    "SELECT n, 'F' || n, 0 FROM k")
                    && SqlTest::exec(Shelf::ids() + "INSERT INTO productinstances (productinstance_id, product_id, "
                                                    "transponder_id, status) SELECT n, n, n, 0 FROM k")
                    && SqlTest::exec(Shelf::ids() + "INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
                                                    "SELECT 21, n, 0 FROM k");
    QStringList epcs;
    for (int n = Shelf::kFirst; ok && n <= Shelf::kLast; ++n)
        epcs << QStringLiteral("F%1").arg(n);
    return epcs;
}

// The shelf product a row shows, by its SKU; 0 for none.
int productOfRow(const PlanogramsMarkdownTableModel &m, int row)
{
    return cell(m, row, "sku").toString().mid(1).toInt();
}

} // namespace

class TestPlanogramMarkdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); }

    void init() { QVERIFY(StockFixture::fresh(kFixture)); }

    void columns()
    {
        PlanogramsMarkdownTableModel m;
        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(roles.value(278), QByteArray("pricegroup1"));
        QCOMPARE(roles.value(280), QByteArray("productfield1"));
        QCOMPARE(roles.value(281), QByteArray("imagesmall"));
        QCOMPARE(roles.value(285), QByteArray("locationarea"));
        QStringList fields;
        for (const QVariant &c : m.roleList())
            fields << c.toMap().value("field").toString();
        QCOMPARE(fields.mid(0, 5), (QStringList{"location", "area", "locationarea", "quantity", "imagesmall"}));
        QCOMPARE(fields.mid(15, 3), (QStringList{"price", "pricegroup1", "pricegroup2"}));
        QCOMPARE(m.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }

    // Only live tag rows of live areas' actual sets count; a tag in two
    // areas counts in both; two tags of one product in one area give 2.
    void areasOfTags_data()
    {
        QTest::addColumn<QStringList>("epcs");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << kAll
                             << QStringList{"Kensington - Front Shelf:Red Shirt:2", "Kensington - Front Shelf:Blue Jeans:1",
                                            "Chelsea - Window:Blue Jeans:1"};
        QTest::newRow("a tag in two areas")
            << QStringList{"E00A"} << QStringList{"Kensington - Front Shelf:Blue Jeans:1", "Chelsea - Window:Blue Jeans:1"};
        QTest::newRow("expected set, trashed area, retired row, dead tag")
            << QStringList{"E002", "E003", "E00B", "E006"} << QStringList{};
        QTest::newRow("not hexadecimal") << QStringList{"E001' OR '1'='1"} << QStringList{};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }

    void areasOfTags()
    {
        QFETCH(QStringList, epcs);
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues({"E001"}); // something to clear first
        m.setRemovestockvalues(epcs);
        QTEST(shown(m), "rows");
    }

    // The same list twice runs the statement once.
    void sameListOnce()
    {
        PlanogramsMarkdownTableModel m;
        LogCapture log;
        m.setRemovestockvalues(kAll);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setRemovestockvalues(kAll);
        QCOMPARE(log.count("querystring"), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(m.rowCount(), 3);
    }

    // With statistics gathered the statement still starts from the scanned
    // tags, not from every tag row of every area.
    void readFromTheTags()
    {
        QVERIFY(SqlTest::exec("ANALYZE"));
        const auto forget = qScopeGuard([] { SqlTest::exec("DROP TABLE IF EXISTS sqlite_stat1"); });
        PlanogramsMarkdownTableModel m;
        LogCapture log;
        m.setRemovestockvalues(kAll);
        const QStringList lines = log.messages().filter("querystring: ");
        QCOMPARE(lines.size(), 1);
        const QString sql = lines.first().section("querystring: ", 1);
        QStringList loops;
        for (const QVariantList &r : SqlTest::rows("EXPLAIN QUERY PLAN " + sql)) {
            const QString detail = r.value(3).toString();
            if (detail.startsWith("SCAN ") || detail.startsWith("SEARCH "))
                loops << detail;
        }
        QVERIFY2(!loops.isEmpty() && loops.first().contains(QRegularExpression("^(SCAN|SEARCH) t\\b")),
                 qPrintable(loops.join("; ")));
    }

    // Ties keep the statement's order descending and reverse it ascending.
    void order_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("quantity descending") << QByteArray("quantity") << int(Qt::DescendingOrder) << QList<int>{0, 1, 2};
        QTest::newRow("quantity ascending") << QByteArray("quantity") << int(Qt::AscendingOrder) << QList<int>{2, 1, 0};
        QTest::newRow("title ascending") << QByteArray("title") << int(Qt::AscendingOrder) << QList<int>{2, 1, 0};
        QTest::newRow("area descending") << QByteArray("area") << int(Qt::DescendingOrder) << QList<int>{2, 0, 1};
    }

    void order()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QList<int>, positions);
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(kAll);
        m.setSortRole(role);
        m.setSortOrder(Qt::SortOrder(order));
        QList<int> got;
        for (int row = 0; row < m.rowCount(); ++row)
            got << m.getProduct_id(row);
        QCOMPARE(got, positions);
        QCOMPARE(m.getProduct_id(3), -1);
        QCOMPARE(m.getProduct_id(-1), -1);
    }

    // The search and the product filter keep the matching rows; they apply
    // to a new list of tags too.
    void searchAndFilter()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(kAll);
        QSignalSpy searched(&m, &PlanogramsMarkdownTableModel::searchChanged);
        m.setSearch("window");
        QCOMPARE(searched.count(), 1);
        QCOMPARE(m.search(), QString("window"));
        QCOMPARE(shown(m), QStringList{"Chelsea - Window:Blue Jeans:1"});
        m.setSearch("jeans");
        QCOMPARE(m.rowCount(), 2);
        m.setSearch(QString());
        m.setFiltermap({{"brand_ids", "1"}});
        QCOMPARE(shown(m), QStringList{"Kensington - Front Shelf:Red Shirt:2"});
        m.setRemovestockvalues({"E00A", "E00C"});
        QCOMPARE(shown(m), QStringList{"Kensington - Front Shelf:Red Shirt:1"});
        m.setFiltermap({{"brand_ids", "3"}});
        QCOMPARE(m.rowCount(), 0);
        m.setFiltermap({});
        QCOMPARE(m.rowCount(), 3);
    }

    // A row's product columns are read when it is first shown, a page of
    // rows at a time, wherever a view starts; the values are the product's
    // and the row keeps its area.
    void readOnDemand_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QList<int> forward;
        for (int row = 0; row < Shelf::kCount; ++row)
            forward << row;
        QTest::newRow("in order") << forward;
        QTest::newRow("the last row, then the first") << QList<int>{Shelf::kCount - 1, 0, Shelf::kCount / 2};
    }

    void readOnDemand()
    {
        QFETCH(QList<int>, rows);
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(shelf());
        QCOMPARE(m.rowCount(), Shelf::kCount);
        QSet<int> seen;
        for (int row : rows) {
            const int n = productOfRow(m, row);
            QCOMPARE(Shelf::shown(m, row), Shelf::item(n));
            QCOMPARE(cell(m, row, "locationarea").toString(), QString("Kensington - Front Shelf"));
            QCOMPARE(cell(m, row, "quantity").toInt(), 1);
            QVERIFY(!cell(m, row, "product_id").isValid());
            seen.insert(n);
        }
        QCOMPARE(seen.size(), rows.size());
    }

    // Sorting and searching on product columns see every row.
    void sortAndSearchProductColumns()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(shelf());
        m.setSortRole("title");
        m.setSortOrder(Qt::DescendingOrder);
        for (int row = 0; row < m.rowCount(); ++row)
            QCOMPARE(productOfRow(m, row), Shelf::kLast - row);
        m.setSortRole("pricegroup1");
        m.setSortOrder(Qt::AscendingOrder);
        for (int row = 0; row < m.rowCount(); ++row)
            QCOMPARE(productOfRow(m, row), Shelf::kFirst + row);
        m.setSearch("winter zed");
        QCOMPARE(m.rowCount(), Shelf::kCount / 2);
        for (int row = 0; row < m.rowCount(); ++row)
            QCOMPARE(productOfRow(m, row) % 2, 0);
    }

    // The CSV export lists every row with the product's columns.
    void exportEveryRow()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(shelf());
        const QStringList lines = Shelf::exported(&m);
        QCOMPARE(lines.size(), Shelf::kCount + 1);
        for (int row = 0; row < Shelf::kCount; ++row)
            QCOMPARE(Shelf::missing(lines.at(row + 1), productOfRow(m, row)), QStringList());
    }

    // A product deleted after the tags were listed keeps its row, area and
    // count; its product columns are empty.
    void productDeletedAfterListing()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(shelf());
        QVERIFY(SqlTest::exec("DELETE FROM products WHERE product_id=105"));
        m.setSortRole("title");
        m.setSortOrder(Qt::AscendingOrder);
        QCOMPARE(m.rowCount(), Shelf::kCount);
        QVERIFY(cell(m, 0, "title").toString().isEmpty());
        QCOMPARE(cell(m, 0, "locationarea").toString(), QString("Kensington - Front Shelf"));
        QCOMPARE(cell(m, 0, "quantity").toInt(), 1);
        QCOMPARE(Shelf::shown(m, 1), Shelf::item(Shelf::kFirst));
        m.setSearch("item");
        QCOMPARE(m.rowCount(), Shelf::kCount - 1);
    }

    // Prices: client currency, each group's currency, zero when missing.
    void prices()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(kAll);
        QCOMPARE(cell(m, 0, "price").toString(), QString("£10.00"));
        QCOMPARE(cell(m, 0, "pricegroup1").toString(), QString("£12.50"));
        QCOMPARE(cell(m, 0, "pricegroup2").toString(), QString("$0.00"));
        QCOMPARE(cell(m, 1, "pricegroup2").toString(), QString("$60.00"));
        QVERIFY(!cell(m, 0, "product_id").isValid());
    }

    // The stock operations write nothing and change no row.
    void inertOperations()
    {
        PlanogramsMarkdownTableModel m;
        m.setRemovestockvalues(kAll);
        const QStringList before = StockTest::dump({"quantityproducts", "quantitytags"});
        QSignalSpy saved(&m, &PlanogramsMarkdownTableModel::saveSuccessful);
        m.increaseQuantity(1);
        m.decreaseQuantity(1);
        m.setQuantity(1, 5);
        m.loadFromEpc("E001");
        m.appendToLocationStock(1);
        m.setAutoload(true);
        m.setQuantity_id(21);
        m.save();
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(StockTest::dump({"quantityproducts", "quantitytags"}), before);
    }
};

RAVEL_TEST_MAIN(TestPlanogramMarkdown)
#include "tst_planogrammarkdown.moc"
