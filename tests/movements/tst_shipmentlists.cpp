// The shipment lists: location and direction, latest status, search with
// literal "%", same-second history, carriers and the shipment stock list.

#include "common/testenv.h"
#include "models/movements/shipmentsmodel.h"
#include "movements/movementsfixture.h"

using namespace MovementsFixture;

namespace {

// Shipments (sender -> recipient, latest status):
// 1 REF-A Shop->Store Packed; 2 REF-B Store->Shop Checked In;
// 3 "50%" Shop->100% Cotton Cancelled; 4 REF-D Shop->Store no history;
// 5 REF-E Shop->Store deleted, Shipped; 6 REF-F Store->100% Cotton Delivered,
// whose two rows share a second: the higher key wins, so Packing;
// 7 REF-G Shop->Store Missing.
const QByteArray kShipments = R"SQL(
INSERT INTO quantities (quantity_id) VALUES (61), (62), (63);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (61, 1, 2), (61, 2, 1), (62, 1, 4), (63, 1, 7);
INSERT INTO shipments (shipment_id, title, carrier, sender, recipient, quantity_id, date_sent, status) VALUES
  (1, 'REF-A', 'Post', 1, 2, 61, '2024-01-01 10:00:00', 0),
  (2, 'REF-B', 'post', 2, 1, 62, '2024-01-02 10:00:00', 0),
  (3, '50%', 'DHL', 1, 3, 0, '2024-01-03 10:00:00', 0),
  (4, 'REF-D', '', 1, 2, 0, '2024-01-04 10:00:00', 0),
  (5, 'REF-E', 'Gone', 1, 2, 63, '2024-01-05 10:00:00', 1),
  (6, 'REF-F', NULL, 2, 3, 0, '2024-01-06 10:00:00', 0),
  (7, 'REF-G', 'Post', 1, 2, 0, '2024-01-07 10:00:00', 0);
INSERT INTO shipmenthistory (shipmenthistory_id, shipment_id, shipmentstatus_id, created) VALUES
  (1, 1, 1, '2024-01-01 09:00:00'), (2, 1, 2, '2024-01-01 10:00:00'),
  (3, 2, 5, '2024-01-02 12:00:00'), (4, 3, 2, '2024-01-03 09:00:00'), (5, 3, 6, '2024-01-03 11:00:00'),
  (6, 5, 3, '2024-01-05 11:00:00'), (8, 6, 4, '2024-01-06 11:00:00'), (9, 6, 1, '2024-01-06 11:00:00'),
  (10, 7, 7, '2024-01-07 11:00:00');
)SQL";

// Titles in row order, so comparing the list checks the sorting as well as which shipments are
// shown.
QStringList titles(ShipmentsModel &m)
{
    QStringList out;
    for (int r = 0; r < m.count(); ++r)
        out << cell(m, r, "title").toString();
    return out;
}

} // namespace

// Each test and data row starts from a new database holding the seven shipments above; the tests
// read them through models and compare titles or cells. With the flags at their defaults the list
// shows 1, 2 and 6. Shipment 3 needs the cancelled flag, while 4 (no history), 5 (deleted) and 7
// (Missing) appear in none of the expected lists.
class TestShipmentLists : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app, kShipments)); }

    void listing_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QStringList>("expected");
        // Grouped: latest status, then newest sent.
        QTest::newRow("every location, grouped")
            << 0 << 1 << false << true << QStringList{"REF-F", "REF-A", "REF-B"};
        // Without grouping the date sent alone decides: 6 January, 2 January, 1 January. Grouped,
        // REF-A moves ahead of REF-B because Packed comes before Checked In, although it was sent
        // a day earlier.
        QTest::newRow("ungrouped, newest first")
            << 0 << 0 << false << false << QStringList{"REF-F", "REF-B", "REF-A"};
        QTest::newRow("with cancelled") << 0 << 0 << true << true << QStringList{"REF-F", "REF-A", "REF-B", "50%"};
        // Direction is seen from the chosen location: 1 keeps shipments it receives, 2 those it
        // sends, 0 both. With location 0 the direction has no effect, as the first row shows by
        // passing 1 and still getting shipments to different places.
        QTest::newRow("shop inbound") << 1 << 1 << true << true << QStringList{"REF-B"};
        QTest::newRow("shop outbound") << 1 << 2 << true << true << QStringList{"REF-A", "50%"};
        QTest::newRow("shop both") << 1 << 0 << false << true << QStringList{"REF-A", "REF-B"};
        // The "50%" shipment also goes to location 3, but it is cancelled and the flag is off in
        // this row.
        QTest::newRow("cotton inbound") << 3 << 1 << false << true << QStringList{"REF-F"};
    }

    void listing()
    {
        QFETCH(int, location);
        QFETCH(int, direction);
        QFETCH(bool, cancelled);
        QFETCH(bool, group);
        QFETCH(QStringList, expected);
        ShipmentsModel m;
        m.setShowCancelled(cancelled);
        m.setGroupresults(group);
        m.setLocation_id(location);
        m.setDirection(ShipmentsModel::Direction(direction));
        QCOMPARE(titles(m), expected);
    }

    void rowColumns()
    {
        ShipmentsModel m;
        m.setShowCancelled(true);
        // The flag is set before the search because a flag change lists without it. The lower-case
        // text also shows that the search ignores case.
        m.search(QStringLiteral("ref-a"));
        QCOMPARE(m.count(), 1);
        QCOMPARE(cell(m, 0, "sendertitle").toString(), QStringLiteral("Shop"));
        QCOMPARE(cell(m, 0, "recipienttitle").toString(), QStringLiteral("Store"));
        // Set 61 holds 2 of product 1 and 1 of product 2. The total counts pieces, not products,
        // so it is 3.
        QCOMPARE(cell(m, 0, "totalproducts").toInt(), 3);
        QCOMPARE(cell(m, 0, "shipmentstatus").toString(), QStringLiteral("Packed"));
        // Shipment 1 has two history rows, Packing at 09:00 and Packed at 10:00; the later one
        // supplies the status.
        QCOMPARE(cell(m, 0, "shipmentstatus_id").toInt(), 2);
        QCOMPARE(cell(m, 0, "lastchange").toString(), QStringLiteral("2024-01-01 10:00:00"));
        const QDateTime sent = cell(m, 0, "date_sent").toDateTime();
        QCOMPARE(sent.toUTC(), QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(m.getShipmentID(0), 1);
        // A row past the end gives 0 instead of an id.
        QCOMPARE(m.getShipmentID(5), 0);
    }

    void flags()
    {
        ShipmentsModel m;
        // The five setters share one signature, so their member pointers can stand in one braced
        // list and be called in turn. Cancelled is not among them: the count of 0 that follows
        // also proves that this flag starts switched off.
        for (auto set : {&ShipmentsModel::setShowPacking, &ShipmentsModel::setShowPacked, &ShipmentsModel::setShowShipped,
                         &ShipmentsModel::setShowDelivered, &ShipmentsModel::setShowCheckedin})
            (m.*set)(false);
        QCOMPARE(m.count(), 0);
        m.setShowCancelled(true);
        QCOMPARE(titles(m), QStringList{"50%"});
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // REF-F matches through its recipient "100% Cotton", not its own title. As a wildcard, "%"
        // would return all four rows.
        QTest::newRow("percent is literal") << "%" << QStringList{"REF-F", "50%"};
        QTest::newRow("underscore is literal") << "_" << QStringList();
        QTest::newRow("location title") << "cotton" << QStringList{"REF-F", "50%"};
        QTest::newRow("case of letters") << "ref-b" << QStringList{"REF-B"};
        QTest::newRow("empty restores") << "" << QStringList{"REF-F", "REF-A", "REF-B", "50%"};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ShipmentsModel m;
        m.setShowCancelled(true);
        // This first search must leave no trace. "50%" does not contain REF, so a second search
        // that only narrowed the first result would lose it in the rows that expect it.
        m.search(QStringLiteral("REF"));
        m.search(text);
        QCOMPARE(titles(m), expected);
        // A flag change lists without the search.
        m.setShowCancelled(false);
        // REF-F, REF-A and REF-B are back even in the row where "_" had emptied the list.
        QCOMPARE(m.count(), 3);
    }

    void carriers()
    {
        ShipmentCarrierModel m;
        QStringList all;
        for (int r = 0; r < m.count(); ++r)
            all << cell(m, r, "carrier").toString();
        // Deleted shipments count; empty and null do not; case-blind order.
        QCOMPARE(all.size(), 4);
        // The four names are DHL, Gone, Post and post: spellings that differ in case stay separate
        // entries. Just the first two are compared, since the case-blind order says nothing about
        // which of the other two comes first.
        QCOMPARE(all.mid(0, 2), (QStringList{"DHL", "Gone"}));
        m.search(QStringLiteral("OS"));
        QCOMPARE(m.count(), 2);
    }

    void shipmentStock()
    {
        // The title is given markup so that the test can tell stored text, which must be escaped,
        // from the bold tags the model itself puts around the total.
        QVERIFY(exec("UPDATE locations SET title='<b>Shop</b>' WHERE location_id=1"));
        ShipmentsStockModel m;
        QCOMPARE(m.rowCount(), 0);
        m.setProduct_id(1);
        // In transit: 1 (Packed) and the deleted 5 (Shipped); not 2 (Checked In).
        QCOMPARE(m.rowCount(), 3);
        QStringList rowsText;
        for (int r = 0; r < m.rowCount(); ++r)
            rowsText << cell(m, r, "title").toString() + "=" + cell(m, r, "total").toString();
        // Sorting frees the checks from the model's row order. Shipment 1 carries 2 of product 1
        // and shipment 5 carries 7, so the total is 9; the 4 pieces of shipment 2 have already
        // arrived.
        rowsText.sort();
        QCOMPARE(rowsText.last(), QStringLiteral("<b>TOTAL</b>=<b>9</b>"));
        // Stored titles are escaped.
        QVERIFY2(rowsText.first().contains(QLatin1String("&lt;b&gt;Shop&lt;/b&gt; => Store")), qPrintable(rowsText.first()));
        // A product that is not in transit still gets the total row, showing 0. Before any product
        // was set there was no row at all.
        m.setProduct_id(99);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(cell(m, 0, "total").toString(), QStringLiteral("<b>0</b>"));
    }
};

RAVEL_TEST_MAIN(TestShipmentLists)
#include "tst_shipmentlists.moc"
