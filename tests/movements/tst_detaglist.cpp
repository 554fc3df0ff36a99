// The de-tagging product list: sort column, filter from the criteria map
// only, and the replenishment table that loads nothing.

#include "common/testenv.h"
#include "models/movements/detaglistmodel.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

// Runs after the fixture's own statements, so the UPDATEs find products 1 and 2 already there. The
// values give each sort its own reason for an order: created ascending is 1, 3, 2, the group 12
// price ascending is 2, 3, 1, and brand title puts product 2 (Acme) ahead of 1 and 3 (Zeta).
// Product 4 has status 1 and must not appear in any result, though it is the newest.
const QByteArray kProducts = R"SQL(
INSERT INTO brands (brand_id, title) VALUES (1, 'Zeta'), (2, 'Acme');
INSERT INTO productpricegroups (productpricegroup_id, title, status) VALUES (12, 'Retail', 0);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 12, 9), (2, 12, 1), (3, 12, 5);
UPDATE products SET brand_id=1, created='2024-01-01 00:00:00' WHERE product_id=1;
UPDATE products SET brand_id=2, created='2024-01-03 00:00:00' WHERE product_id=2;
INSERT INTO products (product_id, title, brand_id, status, created) VALUES
  (3, 'Green frame', 1, 0, '2024-01-02 00:00:00'), (4, 'Gone', 1, 1, '2024-01-04 00:00:00');
)SQL";

// Keeps the model's row order, so a comparison checks the sorting as well as which products are
// listed.
QStringList ids(DetagListModel &m)
{
    QStringList out;
    for (int r = 0; r < m.count(); ++r)
        out << cell(m, r, "product_id").toString();
    return out;
}

} // namespace

class TestDetagList : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    // Qt Test calls this before each data row too, so every case starts from a newly filled
    // database.
    void init() { QVERIFY(fresh(m_app, kProducts)); }

    void sorting_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("reset: newest first") << QByteArray() << int(Qt::DescendingOrder) << QStringList{"2", "3", "1"};
        QTest::newRow("brand title") << QByteArray("brand") << int(Qt::AscendingOrder) << QStringList{"2", "1", "3"};
        QTest::newRow("price group column") << QByteArray("pricegroup12") << int(Qt::AscendingOrder)
                                            << QStringList{"2", "3", "1"};
        // A role that names no usable column falls back to the created date in the requested
        // direction: ascending gives 1 (1 January), 3 (2 January), 2 (3 January).
        QTest::newRow("family without id") << QByteArray("pricegroup") << int(Qt::AscendingOrder)
                                           << QStringList{"1", "3", "2"};
        // The digits must be followed by nothing else. Were the leading "pricegroup12" accepted,
        // the order would be 2, 3, 1.
        QTest::newRow("trailing text") << QByteArray("pricegroup12;DROP TABLE products") << int(Qt::AscendingOrder)
                                       << QStringList{"1", "3", "2"};
        QTest::newRow("unknown") << QByteArray("nonsense") << int(Qt::AscendingOrder) << QStringList{"1", "3", "2"};
    }

    void sorting()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        DetagListModel m;
        m.reset();
        // The first row has no role and checks the order that reset() itself sets up, so its order
        // column is not used.
        if (!role.isEmpty()) {
            m.setSortRole(role);
            m.setSortOrder(Qt::SortOrder(order));
        }
        QCOMPARE(ids(m), expected);
        QVERIFY(m.customRoleNames().contains(QStringLiteral("pricegroup12")));
    }

    void filterAndInertSetters()
    {
        DetagListModel m;
        m.reset();
        // Created after reset(), so that only resets caused by the setters below are counted.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setSearch(QStringLiteral("Red"));
        m.setFilterjson(QStringLiteral("{}"));
        m.setSortOrder(Qt::DescendingOrder);
        QCOMPARE(reset.count(), 0);
        // Products 1, 2 and 3. Had the search text been applied, only "Red frame" would be left.
        QCOMPARE(m.count(), 3);
        // Brand 1 has products 1, 3 and 4. Product 4 drops out by status, and the rest stay newest
        // first: 3, then 1.
        m.setFiltermap({{"brand_ids", "1"}});
        QCOMPARE(ids(m), (QStringList{"3", "1"}));
        m.setFiltermap({{"brand_ids", "1"}});
        // The one reset comes from the first assignment; setting an equal map again must not
        // reload.
        QCOMPARE(reset.count(), 1);
        // reset keeps the filter.
        m.reset();
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }

    void replenishmentLoadsNothing()
    {
        ReplenishmentListTableModel r;
        QSignalSpy search(&r, &ReplenishmentListTableModel::searchChanged);
        QSignalSpy autoload(&r, &ReplenishmentListTableModel::autoloadChanged);
        r.load(10);
        r.setSearch(QStringLiteral("x"));
        r.setAutoload(false);
        QCOMPARE(r.rowCount(), 0);
        QCOMPARE(r.search(), QString());
        QCOMPARE(search.count(), 0);
        QCOMPARE(autoload.count(), 0);
        // Row 3 does not exist in the empty table, and the getter answers 0 for it.
        QCOMPARE(r.getProduct_id(3), 0);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
RAVEL_TEST_MAIN(TestDetagList)
#include "tst_detaglist.moc"
