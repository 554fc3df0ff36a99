// The transfer cart's books (pool, assignments, completeness), its rows,
// search, and the transfer and requests it writes.

#include "common/testenv.h"
#include "models/movements/stocktransfercart.h"
#include "models/stock/locationsquantitiestablemodel.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

// Builds the list of product_id and quantity maps that setDesiredproducts() and setQuantities()
// take. Order, duplicates and invalid ids are passed on as given, because some tests depend on
// them.
QVariantList items(std::initializer_list<std::pair<int, int>> list)
{
    QVariantList out;
    for (auto [product, quantity] : list)
        out << QVariantMap{{"product_id", product}, {"quantity", quantity}};
    return out;
}

// Renders the cart's unassigned products as "product:quantity", so "1:3" means three of product 1
// still have no location. The cart's order is kept, which makes comparisons with it
// order-sensitive.
QStringList pool(const StockTransferCart &c)
{
    QStringList out;
    for (const QVariant &v : c.unassignedproducts())
        out << QStringLiteral("%1:%2").arg(v.toMap().value("product_id").toInt()).arg(v.toMap().value("quantity").toInt());
    return out;
}

// Renders each visible row as "location/title:assigned:unassigned". In "Store/Red frame:1:4" one
// piece is assigned to Store, and four of the product are still in the pool.
QStringList shown(const StockTransferCart &c)
{
    QStringList out;
    for (int r = 0; r < c.rowCount(); ++r)
        out << QStringLiteral("%1/%2:%3:%4")
                   .arg(cell(c, r, "locationtitle").toString())
                   .arg(cell(c, r, "title").toString())
                   .arg(cell(c, r, "assigned").toInt())
                   .arg(cell(c, r, "unassigned").toInt());
    return out;
}

// Products 101..350 with a price group, a custom field, categories,
// brands and users; every fifth product is trashed.
const char *kCatalogue = R"SQL(
INSERT INTO users (user_id, name) VALUES (8, 'Bo');
INSERT INTO categories (category_id, title) VALUES (1, 'Optical'), (2, 'Sun');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Crest');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (5, 'Retail', 'EUR', 0);
INSERT INTO productfields (productfield_id, title, status) VALUES (3, 'Shape', 0);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (31, 3, 'Round'), (32, 3, 'Oval');
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 350)
INSERT INTO products (product_id, title, sku, gtin, price, image, category_id, brand_id, createdby, modifiedby, status)
  SELECT i, 'Lens ' || (i * 3 % 250), 'L-' || i, 5000000000000 + i, i % 30 + 0.5, 'img/' || i || '.png', i % 3, i % 4,
         7 + i % 2, 8, CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END FROM n;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 350)
INSERT INTO productprices (product_id, productpricegroup_id, amount) SELECT i, 5, i % 17 FROM n WHERE i % 6 != 0;
WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 350)
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) SELECT i, 31 + i % 2, 0 FROM n WHERE i % 3 != 0;
)SQL";

// Asks for all 250 catalogue products, the trashed ones included. The quantity is product % 3 + 1,
// so it runs from 1 to 3 and is never zero: 101 % 3 is 2, which gives 3.
QVariantList catalogueItems()
{
    QVariantList out;
    for (int product = 101; product <= 350; ++product)
        out << QVariantMap{{"product_id", product}, {"quantity", product % 3 + 1}};
    return out;
}

// The product roles of a cart row beside those of the product's row in a
// table that reads each product with a statement of its own.
void compareProductColumns(const StockTransferCart &c, int row, const LocationsQuantitiesTableModel &eager)
{
    const int product = cell(c, row, "product_id").toInt();
    // Stays -1 when the eager table has no row for the product, which is the case for a trashed
    // one. The comparison below then expects null columns.
    int at = -1;
    for (int r = 0; r < eager.rowCount() && at < 0; ++r)
        if (cell(eager, r, "product_id").toInt() == product)
            at = r;
    // These roles hold the cart's own figures and places. The eager table was filled with a
    // quantity of 1 per product, so they have nothing to be compared with there.
    static const QSet<QByteArray> own{"product_id", "desired", "assigned", "unassigned", "location_id",
                                      "locationquantity_id", "locationtitle"};
    // The names come from the cart, so a product role added to it later is compared as well,
    // unless it is listed above.
    const QList<QByteArray> names = c.roleNames().values();
    for (const QByteArray &name : names) {
        if (own.contains(name))
            continue;
        // a product without a row: its formatted roles format nothing
        if (at < 0 && (name == "price" || name == "formattedprice" || name.startsWith("image") || name.startsWith("pricegroup")))
            continue;
        const QVariant expected = at < 0 ? QVariant() : cell(eager, at, name);
        // Two nulls count as equal even when their variant types differ, which a plain == need not
        // grant. The message names the product and the role, since every comparison fails at this
        // same line.
        QVERIFY2(cell(c, row, name) == expected || (cell(c, row, name).isNull() && expected.isNull()),
                 qPrintable(QStringLiteral("product %1 %2: %3 / %4").arg(product).arg(QString::fromLatin1(name))
                                .arg(cell(c, row, name).toString(), expected.toString())));
    }
}

} // namespace

// Qt Test calls init() before each test function and each data row. Tests can therefore write
// freely and still expect fixed ids, such as transfer 1 in sendRequests().
class TestTransferCart : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    // One AppSettings serves the whole run. Tests that need the larger catalogue hand it to
    // fresh() a second time, together with kCatalogue.
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    void books()
    {
        StockTransferCart c;
        // An empty list leaves nothing to assign, so the cart counts as complete and has no rows.
        c.setDesiredproducts({});
        QVERIFY(c.assignmentComplete());
        QCOMPARE(c.rowCount(), 0);

        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        QCOMPARE(pool(c), (QStringList{"1:5", "2:3"}));
        QVERIFY(!c.assignmentComplete());
        // The spy is attached after the list is set, so it counts only what the assignments below
        // cause.
        QSignalSpy complete(&c, &StockTransferCart::assignmentCompleteChanged);
        // The arguments are location, product and quantity. This empties product 1 from the pool,
        // but 2:3 remains and the cart is still incomplete.
        c.setQuantity(2, 1, 5);
        QCOMPARE(pool(c), QStringList{"2:3"});
        c.setQuantities(3, items({{2, 3}}));
        QVERIFY(c.unassignedproducts().isEmpty());
        QVERIFY(c.assignmentComplete());
        // Only the assignment that empties the pool changes completeness. The first one left it
        // false and must not emit.
        QCOMPARE(complete.count(), 1);
        QCOMPARE(shown(c), (QStringList{"Store/Red frame:5:0", "100% Cotton/Blue frame:3:0"}));
        c.setShowUnassigned(true);
        // Two assigned rows plus two unassigned ones, although the pool is empty by now: a fully
        // assigned product keeps its UNASSIGNED row.
        QCOMPARE(c.rowCount(), 4);
        QCOMPARE(cell(c, 0, "locationtitle").toString(), QStringLiteral("UNASSIGNED"));

        // Invalid ids change nothing.
        c.setQuantity(0, 1, 1);
        // Location 0 was tried above and product 0 is tried here. Either one alone is enough for
        // the call to be ignored.
        c.setQuantity(2, 0, 1);
        QVERIFY(c.unassignedproducts().isEmpty());
        // The same list again drops the assignments.
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        // The full quantities are back, neither reduced by the old assignments nor added to what
        // was there.
        QCOMPARE(pool(c), (QStringList{"1:5", "2:3"}));
    }

    // Changing an assigned pair moves only the difference through the pool.
    void reassigningMovesTheDifference_data()
    {
        // Quantities set one after the other on the same pair, location 2 and product 1, with five
        // pieces wanted.
        QTest::addColumn<QList<int>>("assignments");
        QTest::addColumn<QStringList>("expected");
        // A quantity replaces the previous one and does not add to it: 5 - 2 leaves 3, and the
        // second 2 takes nothing more.
        QTest::newRow("same twice") << QList<int>{2, 2} << QStringList{"1:3"};
        // Going from 4 to 1 gives three pieces back to the one left in the pool, which makes 4.
        QTest::newRow("lowered") << QList<int>{4, 1} << QStringList{"1:4"};
        // After the 2, three pieces are left, and 7 asks for five more. The pool ends empty and
        // does not go to -2.
        QTest::newRow("raised past the pool") << QList<int>{2, 7} << QStringList();
        QTest::newRow("back to zero") << QList<int>{3, 0} << QStringList{"1:5"};
    }

    void reassigningMovesTheDifference()
    {
        QFETCH(QList<int>, assignments);
        QFETCH(QStringList, expected);
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}}));
        for (int quantity : assignments)
            c.setQuantity(2, 1, quantity);
        QCOMPARE(pool(c), expected);
    }

    void searchNarrowsRows()
    {
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        // One piece of each product is assigned, so four and two stay in the pool and both rows
        // have something left to show.
        c.setQuantity(2, 1, 1);
        c.setQuantity(2, 2, 1);
        // The words match in any order and any case, and all of them must match: "frame" alone
        // would also find Blue frame.
        c.setSearch(QStringLiteral("FRAME red"));
        QCOMPARE(shown(c), QStringList{"Store/Red frame:1:4"});
        // Clearing the search brings back both assigned rows. The unassigned ones stay hidden
        // because setShowUnassigned() was not called.
        c.setSearch(QString());
        QCOMPARE(c.rowCount(), 2);
    }

    void sendRequests()
    {
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        c.setQuantity(2, 1, 5);
        c.setQuantity(3, 2, 3);
        // A zero assignment must leave no trace in the request to location 3. The stock check at
        // the end of this test expects product 2 alone there.
        c.setQuantity(3, 1, 0);
        QSignalSpy sent(&c, &StockTransferCart::requestsSent);
        c.sendRequests();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(text("SELECT sender, state, createdby FROM stocktransfers"), QStringList{"1,PENDING,7"});
        // One request per location, both under the same transfer. The zero date in responded marks
        // a request that has no answer yet.
        QCOMPARE(text("SELECT stocktransfer_id, sender, recipient, response, responded FROM stocktransferrequests "
                      "ORDER BY recipient"),
                 (QStringList{"1,1,2,AWAITING RESPONSE,0000-00-00 00:00:00",
                              "1,1,3,AWAITING RESPONSE,0000-00-00 00:00:00"}));
        // Each request brings two stock sets, one for what is asked and one for what will be
        // accepted. The ids above 30 pick out those made by this send.
        QCOMPARE(text("SELECT owner FROM quantities WHERE quantity_id > 30 ORDER BY quantity_id"),
                 (QStringList{"strequested", "staccepted", "strequested", "staccepted"}));
        QCOMPARE(stock(number("SELECT requestedquantity_id FROM stocktransferrequests WHERE recipient=3")),
                 QStringList{"2:3"});
    }

    // With nothing assigned there is no location to ask. requestsSent is still emitted, so the
    // signal alone does not prove that a transfer was written.
    void sendWithoutSourcesWritesNothing()
    {
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}}));
        QSignalSpy sent(&c, &StockTransferCart::requestsSent);
        c.sendRequests();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM stocktransfers"), 0);
    }

    void failedSendKeepsNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        // Only the request to location 3 fails, so the one to location 2 may already have been
        // written and must then be undone.
        QTest::newRow("second request") << "BEFORE INSERT ON stocktransferrequests WHEN NEW.recipient=3";
        QTest::newRow("stock set") << "BEFORE INSERT ON quantities WHEN NEW.owner='staccepted'";
        QTest::newRow("transfer") << "BEFORE INSERT ON stocktransfers";
    }

    void failedSendKeepsNothing()
    {
        QFETCH(QString, trigger);
        QVERIFY(StockTest::failOn(trigger));
        // Taken with the trigger already in place and before the cart is used. The quantity tables
        // are included because a half-finished send could leave stock sets that no request refers
        // to.
        const QStringList before = StockTest::dump({"stocktransfers", "stocktransferrequests", "quantities",
                                                    "quantityproducts"});
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        c.setQuantity(2, 1, 5);
        c.setQuantity(3, 2, 3);
        QSignalSpy sent(&c, &StockTransferCart::requestsSent);
        QSignalSpy failed(&c, &StockTransferCart::saveFailed);
        c.sendRequests();
        // A send ends in one of the two signals, so a failed one must not report requestsSent as
        // well.
        QCOMPARE(sent.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(StockTest::dump({"stocktransfers", "stocktransferrequests", "quantities", "quantityproducts"}), before);
    }

    // A row's product columns are read when it is shown or searched, and
    // are those the product's own statement gives.
    void productColumnsReadOnDemand()
    {
        QVERIFY(fresh(m_app, kCatalogue));
        // The reference for the comparison. Trashed products get no row here, while the cart keeps
        // one for them, which compareProductColumns() allows for.
        LocationsQuantitiesTableModel eager;
        for (int product = 101; product <= 350; ++product)
            eager.setQuantity(product, 1);
        StockTransferCart c;
        c.setShowUnassigned(true);
        c.setDesiredproducts(catalogueItems());
        // All 250, of which the 50 with ids divisible by five are trashed. Rows follow the wanted
        // list, not the products found.
        QCOMPARE(c.rowCount(), 250);
        // From the last row up: each page read where the view looks.
        for (int r = c.rowCount() - 1; r >= 0; --r)
            compareProductColumns(c, r, eager);
    }

    void searchReadsEveryRow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("title and sku") << "lens l-12";
        QTest::newRow("joined columns") << "acme round";
        // The amounts are i % 17, so 16 is the highest. The same digits also occur in skus such as
        // L-116, which is why the expected list is worked out and not written down.
        QTest::newRow("price group amount") << "16";
        // Bo is user 8, the modifiedby of every product. Optical is category 1, given to the
        // products where i % 3 is 1.
        QTest::newRow("user") << "bo optical";
        QTest::newRow("nothing") << "purple";
    }
    void searchReadsEveryRow()
    {
        QFETCH(QString, search);
        QVERIFY(fresh(m_app, kCatalogue));
        StockTransferCart c;
        c.setShowUnassigned(true);
        c.setDesiredproducts(catalogueItems());
        // Leaves the cart partly read, so the search has to fetch the remaining rows and not just
        // go through those already held.
        c.data(c.index(0, 0), c.roleNames().key("title")); // the first page read, the rest not
        c.setSearch(search);
        // What the product rows hold, read product by product.
        QStringList expected;
        for (int product = 101; product <= 350; ++product) {
            // A table holding a single product answers with one row or none, which turns its
            // search into a yes or no for that product.
            LocationsQuantitiesTableModel one;
            one.setQuantity(product, 1);
            one.refresh();
            if (one.rowCount() == 0)
                continue; // not a live product
            one.setSearch(search);
            if (one.rowCount() == 1)
                expected << QString::number(product);
        }
        QStringList got;
        for (int r = 0; r < c.rowCount(); ++r)
            got << cell(c, r, "product_id").toString();
        // The expected ids ascend, so this also checks that the search keeps the rows in the order
        // of the wanted list.
        QCOMPARE(got, expected);
    }

    // A product deleted after the cart read its products shows no product
    // columns; a trashed one never had a product row; the books keep both.
    void productGoneAfterReload()
    {
        QVERIFY(fresh(m_app, kCatalogue));
        StockTransferCart c;
        c.setShowUnassigned(true);
        // 105 is divisible by five and so trashed from the start. 102 is live here and is deleted
        // by the next statement, before any of its cells is read.
        c.setDesiredproducts(items({{101, 2}, {105, 3}, {102, 1}}));
        exec("DELETE FROM products WHERE product_id=102");
        QCOMPARE(c.rowCount(), 3);
        QHash<int, int> rowOf;
        for (int r = 0; r < c.rowCount(); ++r)
            rowOf.insert(cell(c, r, "product_id").toInt(), r);
        QCOMPARE(cell(c, rowOf.value(101), "sku").toString(), QString("L-101"));
        for (int product : {102, 105}) {
            // The value must be invalid, not just an empty text. The quantity checked next comes
            // from the books and does not need the product row.
            QVERIFY(!cell(c, rowOf.value(product), "sku").isValid());
            QCOMPARE(cell(c, rowOf.value(product), "unassigned").toInt(), product == 102 ? 1 : 3);
        }
        // Only sameness is checked: a deleted and a trashed product must format their missing
        // price alike.
        QCOMPARE(cell(c, rowOf.value(105), "formattedprice"), cell(c, rowOf.value(102), "formattedprice"));
        // The skus L-102 and L-105 would match too, but neither is available to the cart, so only
        // product 101 is found.
        c.setSearch("L-1");
        QCOMPARE(c.rowCount(), 1);
    }

    // A list of assignments gives the books and rows that assigning each
    // entry in turn gives, with one rebuild.
    void setQuantitiesInOnePass_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QVariantList>("entries");
        QTest::addColumn<int>("rebuilds");
        QTest::newRow("all of two products") << 2 << items({{1, 5}, {2, 3}}) << 1;
        // The later entry wins: product 1 ends at 4, not at 6, and one pool piece is left.
        QTest::newRow("same product twice") << 3 << items({{1, 2}, {1, 4}}) << 1;
        // The invalid entry is skipped and does not stop the list, so product 2 still gets its one
        // piece.
        QTest::newRow("invalid product among them") << 2 << items({{0, 2}, {2, 1}}) << 1;
        QTest::newRow("product not in the cart") << 2 << items({{9, 2}, {1, 1}}) << 1;
        // Location 0 turns the whole list away before any rebuild, whereas a negative location, in
        // the next row, does rebuild once.
        QTest::newRow("invalid location") << 0 << items({{1, 2}}) << 0;
        QTest::newRow("negative location") << -1 << items({{1, 2}}) << 1;
        QTest::newRow("nothing") << 2 << QVariantList() << 0;
    }
    void setQuantitiesInOnePass()
    {
        QFETCH(int, location);
        QFETCH(QVariantList, entries);
        QFETCH(int, rebuilds);
        StockTransferCart one, each;
        for (StockTransferCart *c : {&one, &each}) {
            c->setShowUnassigned(true);
            c->setDesiredproducts(items({{1, 5}, {2, 3}}));
        }
        // Attached after the setup, whose own resets would otherwise be counted as rebuilds.
        QSignalSpy resets(&one, &QAbstractItemModel::modelReset);
        one.setQuantities(location, entries);
        for (const QVariant &entry : entries)
            each.setQuantity(location, entry.toMap().value("product_id").toInt(), entry.toMap().value("quantity").toInt());
        QCOMPARE(pool(one), pool(each));
        QCOMPARE(one.assignmentComplete(), each.assignmentComplete());
        QCOMPARE(shown(one), shown(each));
        QCOMPARE(resets.count(), rebuilds);
    }

    // The filter runs only the statement built from the filter map.
    void changeFilterIsNoSlot()
    {
        StockTransferCart c;
        // indexOfMethod() gives -1 for a name the meta-object does not know, so QML and
        // string-based connections cannot call changeFilter().
        QCOMPARE(c.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }
};

RAVEL_TEST_MAIN(TestTransferCart)
#include "tst_transfercart.moc"
