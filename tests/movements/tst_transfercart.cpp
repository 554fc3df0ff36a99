// The transfer cart's books (pool, assignments, completeness), its rows,
// search, and the transfer and requests it writes.

#include "common/testenv.h"
#include "models/movements/stocktransfercart.h"
#include "movements/movementsfixture.h"

#include <QSignalSpy>

using namespace MovementsFixture;

namespace {

QVariantList items(std::initializer_list<std::pair<int, int>> list)
{
    QVariantList out;
    for (auto [product, quantity] : list)
        out << QVariantMap{{"product_id", product}, {"quantity", quantity}};
    return out;
}

QStringList pool(const StockTransferCart &c)
{
    QStringList out;
    for (const QVariant &v : c.unassignedproducts())
        out << QStringLiteral("%1:%2").arg(v.toMap().value("product_id").toInt()).arg(v.toMap().value("quantity").toInt());
    return out;
}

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

} // namespace

class TestTransferCart : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init() { QVERIFY(fresh(m_app)); }

    void books()
    {
        StockTransferCart c;
        c.setDesiredproducts({});
        QVERIFY(c.assignmentComplete());
        QCOMPARE(c.rowCount(), 0);

        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        QCOMPARE(pool(c), (QStringList{"1:5", "2:3"}));
        QVERIFY(!c.assignmentComplete());
        QSignalSpy complete(&c, &StockTransferCart::assignmentCompleteChanged);
        c.setQuantity(2, 1, 5);
        QCOMPARE(pool(c), QStringList{"2:3"});
        c.setQuantities(3, items({{2, 3}}));
        QVERIFY(c.unassignedproducts().isEmpty());
        QVERIFY(c.assignmentComplete());
        QCOMPARE(complete.count(), 1);
        QCOMPARE(shown(c), (QStringList{"Store/Red frame:5:0", "100% Cotton/Blue frame:3:0"}));
        c.setShowUnassigned(true);
        QCOMPARE(c.rowCount(), 4);
        QCOMPARE(cell(c, 0, "locationtitle").toString(), QStringLiteral("UNASSIGNED"));

        // Invalid ids change nothing.
        c.setQuantity(0, 1, 1);
        c.setQuantity(2, 0, 1);
        QVERIFY(c.unassignedproducts().isEmpty());
        // The same list again drops the assignments.
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        QCOMPARE(pool(c), (QStringList{"1:5", "2:3"}));
    }

    // Changing an assigned pair moves only the difference through the pool.
    void reassigningMovesTheDifference_data()
    {
        QTest::addColumn<QList<int>>("assignments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same twice") << QList<int>{2, 2} << QStringList{"1:3"};
        QTest::newRow("lowered") << QList<int>{4, 1} << QStringList{"1:4"};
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
        c.setQuantity(2, 1, 1);
        c.setQuantity(2, 2, 1);
        c.setSearch(QStringLiteral("FRAME red"));
        QCOMPARE(shown(c), QStringList{"Store/Red frame:1:4"});
        c.setSearch(QString());
        QCOMPARE(c.rowCount(), 2);
    }

    void sendRequests()
    {
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        c.setQuantity(2, 1, 5);
        c.setQuantity(3, 2, 3);
        c.setQuantity(3, 1, 0);
        QSignalSpy sent(&c, &StockTransferCart::requestsSent);
        c.sendRequests();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(text("SELECT sender, state, createdby FROM stocktransfers"), QStringList{"1,PENDING,7"});
        QCOMPARE(text("SELECT stocktransfer_id, sender, recipient, response, responded FROM stocktransferrequests "
                      "ORDER BY recipient"),
                 (QStringList{"1,1,2,AWAITING RESPONSE,0000-00-00 00:00:00",
                              "1,1,3,AWAITING RESPONSE,0000-00-00 00:00:00"}));
        QCOMPARE(text("SELECT owner FROM quantities WHERE quantity_id > 30 ORDER BY quantity_id"),
                 (QStringList{"strequested", "staccepted", "strequested", "staccepted"}));
        QCOMPARE(stock(number("SELECT requestedquantity_id FROM stocktransferrequests WHERE recipient=3")),
                 QStringList{"2:3"});
    }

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
        QTest::newRow("second request") << "BEFORE INSERT ON stocktransferrequests WHEN NEW.recipient=3";
        QTest::newRow("stock set") << "BEFORE INSERT ON quantities WHEN NEW.owner='staccepted'";
        QTest::newRow("transfer") << "BEFORE INSERT ON stocktransfers";
    }

    void failedSendKeepsNothing()
    {
        QFETCH(QString, trigger);
        QVERIFY(StockTest::failOn(trigger));
        const QStringList before = StockTest::dump({"stocktransfers", "stocktransferrequests", "quantities",
                                                    "quantityproducts"});
        StockTransferCart c;
        c.setDesiredproducts(items({{1, 5}, {2, 3}}));
        c.setQuantity(2, 1, 5);
        c.setQuantity(3, 2, 3);
        QSignalSpy sent(&c, &StockTransferCart::requestsSent);
        QSignalSpy failed(&c, &StockTransferCart::saveFailed);
        c.sendRequests();
        QCOMPARE(sent.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(StockTest::dump({"stocktransfers", "stocktransferrequests", "quantities", "quantityproducts"}), before);
    }

    // The filter runs only the statement built from the filter map.
    void changeFilterIsNoSlot()
    {
        StockTransferCart c;
        QCOMPARE(c.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }
};

RAVEL_TEST_MAIN(TestTransferCart)
#include "tst_transfercart.moc"
