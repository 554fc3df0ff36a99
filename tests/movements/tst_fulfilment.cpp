// Which locations could supply the desired products, after what is
// already assigned to them.

#include "common/testenv.h"
#include "models/movements/locationfulfilment.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

// Desired: product 7 x2 and product 9 x1. Location 11 holds 5 of 7;
// 12 holds one of each; 13 holds 4 of 7 and 3 of 9; 14 holds neither;
// 15 is deleted and holds everything.
const QByteArray kStock = R"SQL(
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom');
INSERT INTO addresses (address_id, address1, city, country_code) VALUES (1, '1 Road', 'Leeds', 'GB');
INSERT INTO quantities (quantity_id) VALUES (111), (112), (113), (114), (115);
INSERT INTO locations (location_id, title, type, quantity_id, address_id, status) VALUES
  (11, 'L11', 'STORE', 111, 1, 0), (12, 'L12', 'SUPPLIER', 112, 0, 0), (13, 'L13', 'STORE', 113, 0, 0),
  (14, 'L14', 'STORE', 114, 0, 0), (15, 'L15', 'STORE', 115, 0, 1);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES
  (111, 7, 5), (112, 7, 1), (112, 9, 1), (113, 7, 4), (113, 9, 3), (114, 8, 9), (115, 7, 9), (115, 9, 9);
)SQL";

// Duplicate products are kept as separate entries, in the order given, which duplicatesAndEmpty()
// relies on.
QVariantList desired(std::initializer_list<std::pair<int, int>> items)
{
    QVariantList out;
    for (auto [product, quantity] : items)
        out << QVariantMap{{"product_id", product}, {"quantity", quantity}};
    return out;
}

// One row per text as location:matches/desired:availability, such as "11:2/3:67%", in model order,
// so the comparisons also fix the order of the locations.
QStringList table(const LocationFulfilment &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << QStringLiteral("%1:%2/%3:%4")
                   .arg(cell(m, r, "location_id").toInt())
                   .arg(cell(m, r, "locationmatches").toInt())
                   .arg(cell(m, r, "desiredtotal").toInt())
                   .arg(cell(m, r, "availability").toString());
    return out;
}

} // namespace

class TestFulfilment : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app, kStock)); }

    void workedCases()
    {
        LocationFulfilment m;
        QCOMPARE(m.rowCount(), 0);
        m.setDesiredproducts(desired({{7, 2}, {9, 1}}));
        // Three pieces are wanted, and a location counts for each product at most what is wanted.
        // Location 11 gives min(5, 2) + 0 = 2, location 12 gives 1 + 1 = 2, and location 13 gives
        // 2 + 1 = 3. Two of three rounds to 67%. Location 14 matches nothing and 15 has status 1,
        // so neither is listed.
        QCOMPARE(table(m), (QStringList{"11:2/3:67%", "12:2/3:67%", "13:3/3:100%"}));
        QCOMPARE(cell(m, 0, "title").toString(), QStringLiteral("L11"));
        QCOMPARE(cell(m, 0, "city").toString(), QStringLiteral("Leeds"));
        QCOMPARE(cell(m, 0, "country").toString(), QStringLiteral("United Kingdom"));

        // Assigned quantities are taken off what a location offers.
        m.setQuantity(11, 7, 2);
        // 5 - 2 leaves 3 of product 7, which still covers the 2 wanted, so the row does not
        // change.
        QCOMPARE(table(m).first(), QStringLiteral("11:2/3:67%"));
        // The new quantity replaces the earlier 2. It leaves 5 - 4 = 1, so one piece of three
        // matches; added together, 2 + 4 would have used up all 5 and removed the location.
        m.setQuantity(11, 7, 4);
        QCOMPARE(table(m).first(), QStringLiteral("11:1/3:33%"));
        // Uses up all of location 13's stock of both products, and a location with no match left
        // disappears from the table.
        m.setQuantities(13, desired({{7, 4}, {9, 3}}));
        QCOMPARE(table(m), (QStringList{"11:1/3:33%", "12:2/3:67%"}));
        // Invalid ids change nothing.
        m.setQuantity(0, 7, 1);
        m.setQuantity(12, 0, 1);
        QCOMPARE(table(m), (QStringList{"11:1/3:33%", "12:2/3:67%"}));
    }

    void duplicatesAndEmpty()
    {
        LocationFulfilment m;
        m.setDesiredproducts(desired({{7, 2}, {7, 3}}));
        // The desired total counts both entries, 2 + 3 = 5, while the match for product 7 stops at
        // 3, even at location 11, which holds 5. Location 12 has a single piece, so 1 of 5 is 20%.
        QCOMPARE(table(m), (QStringList{"11:3/5:60%", "12:1/5:20%", "13:3/5:60%"}));
        QSignalSpy changed(&m, &LocationFulfilment::desiredproductsChanged);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // An equal list must cause neither a change signal nor a model reset. The spies are
        // created after the first assignment, so they would see either one.
        m.setDesiredproducts(desired({{7, 2}, {7, 3}}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
        m.setDesiredproducts({});
        QCOMPARE(m.rowCount(), 0);
    }
};

RAVEL_TEST_MAIN(TestFulfilment)
#include "tst_fulfilment.moc"
