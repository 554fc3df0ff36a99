// The rows a stock check loads: the statement that starts from the check's
// own sets gives exactly the rows, columns and order of the plain form that
// starts from every product, on a shop with the awkward cases (products in
// one set only, in none, deleted, missing from the catalogue, zero and
// negative totals, unset sets, a set shared by two roles), for both tables.

#include "common/testenv.h"
#include "models/stock/stockinventorytablemodel.h"
#include "models/stock/warehousemodemodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Sets 21, 22, 23 and 24 play expected, scan 1, scan 2 and confirmed. Set 31 stands for another
// check, and the row with quantity_id 0 makes unset roles match something, namely product 8.
// Product 11 has a count in set 21 but no products row, so it must never appear.
const char *kShop = R"SQL(
INSERT INTO users (user_id, name) VALUES (7, 'Ann'), (8, 'Bob');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme');
INSERT INTO categories (category_id, title) VALUES (1, 'Frames');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (5, 'Retail', 'EUR', 0);
INSERT INTO productfields (productfield_id, title, status) VALUES (3, 'Shape', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (31, 3, 'Round');
INSERT INTO products (product_id, title, sku, gtin, brand_id, category_id, price, image, created, createdby, modifiedby, status) VALUES
  (1, 'Expected only', 'A-1', 501, 1, 1, 12.5, 'ravel://a.png', '2024-01-01 00:00:00', 7, 8, 0),
  (2, 'First scan only', 'B-2', 502, 1, 0, 20, '', '2024-01-02 00:00:00', 7, 0, 0),
  (3, 'Second scan only', 'C-3', 503, 0, 1, 30, NULL, '2024-01-03 00:00:00', 0, 7, 0),
  (4, 'Confirmed only', 'D-4', 504, 0, 0, 5, '', '2024-01-04 00:00:00', 7, 7, 0),
  (5, 'Deleted, expected', 'E-5', 505, 1, 1, 1, '', '2024-01-05 00:00:00', 7, 7, 1),
  (6, 'In every set', 'F-6', 506, 1, 1, 2, '', '2024-01-06 00:00:00', 8, 8, 0),
  (7, 'Zero everywhere', 'G-7', 507, 1, 1, 3, '', '2024-01-07 00:00:00', 7, 7, 0),
  (8, 'In no set', 'H-8', 508, 1, 1, 4, '', '2024-01-08 00:00:00', 7, 7, 0),
  (9, 'Negative total', 'I-9', 509, 1, 1, 6, '', '2024-01-09 00:00:00', 7, 7, 0),
  (10, 'Other check', 'J-10', 510, 1, 1, 7, '', '2024-01-10 00:00:00', 7, 7, 0),
  (12, 'Deleted, scanned', 'L-12', 512, 1, 1, 8, '', '2024-01-12 00:00:00', 7, 7, 2);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 5, 15), (6, 5, 3);
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (6, 31, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES
  (21, 1, 0, 4, 4), (22, 2, 2, 0, 2), (23, 3, 1, 0, 1), (24, 4, 0, 3, 3), (21, 5, 0, 1, 1),
  (21, 6, 1, 1, 2), (22, 6, 1, 0, 1), (23, 6, 2, 0, 2), (24, 6, 2, 0, 2),
  (21, 7, 0, 0, 0), (22, 7, 0, 0, 0), (21, 9, 0, -2, -2), (21, 11, 0, 5, 5), (22, 12, 1, 0, 1),
  (31, 10, 0, 9, 9), (0, 8, 0, 1, 1);
)SQL";

// The plain form: every product, left-joined to the four sets.
QString plainStatement(const QStringList &selectfields, const QStringList &joins)
{
    // A product missing from a set has a NULL total there, and NULL!=0 is not true in SQL, so the
    // WHERE keeps a product only if at least one set holds a non-zero total; -2 passes. IFNULL
    // then turns the missing totals into 0. GROUP BY leaves one row per product even where the
    // model's own joins multiply it.
    return QStringLiteral(
               "SELECT %1, IFNULL(ex.total,0) AS expected, IFNULL(s1.total,0) AS scan1, IFNULL(s2.total,0) AS scan2, "
               "IFNULL(co.total,0) AS confirmed FROM products AS p "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:expectedquantity_id) AS ex ON p.product_id=ex.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:scan1quantity_id) AS s1 ON p.product_id=s1.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:scan2quantity_id) AS s2 ON p.product_id=s2.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:confirmedquantity_id) AS co ON p.product_id=co.product_id "
               "%2 WHERE ex.total!=0 OR s1.total!=0 OR s2.total!=0 OR co.total!=0 GROUP BY p.product_id")
        .arg(selectfields.join(QStringLiteral(", ")), joins.join(QString()));
}

// Every row with every column by name, in the order read.
QStringList run(const QString &sql, const QList<int> &sets)
{
    QSqlQuery q;
    // A statement that cannot be prepared or executed comes back as a single row holding the error
    // text, so the failure reaches the caller through the same list as the data.
    if (!q.prepare(sql))
        return {QStringLiteral("prepare failed: ") + q.lastError().text()};
    const char *names[] = {":expectedquantity_id", ":scan1quantity_id", ":scan2quantity_id", ":confirmedquantity_id"};
    for (int i = 0; i < 4; ++i) {
        q.bindValue(QLatin1String(names[i]), sets.at(i));
        // The placeholders :set1 to :set4 carry the same ids as the four role names. They are
        // bound only when the statement mentions them, because the plain form has the role names
        // alone.
        if (sql.contains(QStringLiteral(":set%1").arg(i + 1)))
            q.bindValue(QStringLiteral(":set%1").arg(i + 1), sets.at(i));
    }
    if (!q.exec())
        return {QStringLiteral("exec failed: ") + q.lastError().text()};
    QStringList out;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QStringList cells;
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = rec.value(c);
            // The field name goes into each cell, so a renamed or moved column breaks the
            // comparison as much as a wrong value does. NULL is spelled out because toString()
            // would make it look like an empty string: product 3 has a NULL image, product 2 an
            // empty one.
            cells << rec.fieldName(c) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Reaches the table's statement parts.
template<class Model>
struct Probe : Model
{
    using Model::loadStatement;
    using Model::m_joins;
    using Model::m_selectfields;
};

} // namespace

// Each data row runs against a freshly built shop, and both table models go through the same
// comparison of their own statement with the plain one.
class TestStockCheckLoad : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

    template<class Model>
    void compareFor(const QList<int> &sets, int expectedRows)
    {
        // The plain form borrows the model's own select fields and joins, so the two statements
        // can differ only in how they find the products.
        Probe<Model> m;
        const QStringList plain = run(plainStatement(m.m_selectfields, m.m_joins), sets);
        const QStringList fromSets = run(m.loadStatement(), sets);
        // The fixed row count comes first: two statements that agreed on a wrong number of rows
        // would pass the comparison below it.
        QCOMPARE(plain.size(), expectedRows);
        QCOMPARE(fromSets, plain);
    }

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(StockFixture::fresh(kShop)); }

    void sameRowsAsEveryProduct_data()
    {
        QTest::addColumn<QList<int>>("sets"); // expected, scan 1, scan 2, confirmed
        QTest::addColumn<int>("rows");
        // Products 1, 2, 3, 4, 5, 6, 9 and 12. Deleted ones count, 7 has only zero totals, 8 and
        // 10 sit in other sets, and 11 is not in the catalogue.
        QTest::newRow("four sets") << QList<int>{21, 22, 23, 24} << 8;
        // Id 0 is looked up like any other id, so the row with quantity_id 0 brings in product 8.
        QTest::newRow("no sets yet") << QList<int>{0, 0, 0, 0} << 1;
        // Set 21 gives products 1, 5, 6 and 9; the three roles left at 0 add product 8.
        QTest::newRow("expected only") << QList<int>{21, 0, 0, 0} << 5;
        // Set 21 fills expected and scan 1 with equal totals for 1, 5, 6 and 9, set 24 adds 4 and
        // id 0 adds 8. Product 6 is in both sets and must still come out once.
        QTest::newRow("one set in two roles") << QList<int>{21, 21, 0, 24} << 6;
        QTest::newRow("sets of another check") << QList<int>{31, 40, 41, 42} << 1;
        QTest::newRow("empty sets") << QList<int>{40, 41, 42, 43} << 0;
    }
    void sameRowsAsEveryProduct()
    {
        QFETCH(QList<int>, sets);
        QFETCH(int, rows);
        // A failed QCOMPARE returns from compareFor only, so the second model is still compared
        // when the first one fails.
        compareFor<StockInventoryTableModel>(sets, rows);
        compareFor<WarehouseModeModel>(sets, rows);
    }

    // The table built from the rows: the products, in product order, with
    // their four counts.
    void loadedTable()
    {
        QVERIFY(SqlTest::exec("INSERT INTO stockinventory (stockinventory_id, expectedquantity_id, scan1quantity_id, "
                              "scan2quantity_id, confirmedquantity_id, location_id, status) VALUES (5, 21, 22, 23, 24, 1, 6)"));
        StockInventoryTableModel m;
        m.load(5);
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << QStringLiteral("%1:%2/%3/%4/%5")
                       .arg(m.getProduct_id(r))
                       .arg(m.get(r).value("expected").toInt())
                       .arg(m.get(r).value("scan1").toInt())
                       .arg(m.get(r).value("scan2").toInt())
                       .arg(m.get(r).value("confirmed").toInt());
        // The sort is on text, so "12:" comes before "1:", the character 2 being lower than the
        // colon. Product 8 is absent here because all four roles have a set and none of them is 0.
        got.sort();
        QCOMPARE(got, (QStringList{"12:0/1/0/0", "1:4/0/0/0", "2:0/2/0/0", "3:0/0/1/0", "4:0/0/0/3", "5:1/0/0/0",
                                   "6:2/1/2/2", "9:-2/0/0/0"}));
    }
};

RAVEL_TEST_MAIN(TestStockCheckLoad)
#include "tst_stockcheckload.moc"
