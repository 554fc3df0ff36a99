// The indexes the client creates for its own queries, on a server schema
// that carries none of them, and the product list's statements using them.

#include "products/filterfixture.h"

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "app/startup.h"
#include "sync/syncdatabase.h"
#include "common/scriptedserver.h"
#include "models/products/productsmodel.h"
#include "sync/ravelsynccontroller.h"

#include <QRegularExpression>
#include <functional>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

using ProductFixture::exec;

namespace {

QStringList indexNames()
{
    QStringList out;
    QSqlQuery q("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// What the server's schema may look like: its tables and no index.
void dropIndexes()
{
    for (const QString &name : indexNames())
        exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
}

QStringList plan(const QString &statement)
{
    QStringList out;
    QSqlQuery q;
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    for (int i = statement.count(QLatin1Char('?')); i > 0; --i)
        q.addBindValue(QStringLiteral("x"));
    if (!q.exec())
        qWarning() << q.lastError().text() << statement;
    while (q.next())
        out << q.value(3).toString();
    if (out.isEmpty())
        qWarning() << "no plan for" << statement;
    return out;
}

// Plan steps that read a large table row by row without an index.
QStringList fullScans(const QStringList &steps)
{
    static const QRegularExpression scan(QStringLiteral("^SCAN (p|t|pi|ppg\\d+|pfp\\d+|products|transponders|productinstances|productprices|productfieldproducts|quantityproducts)$"));
    QStringList out;
    for (const QString &step : steps) {
        if (scan.match(step).hasMatch())
            out << step;
    }
    return out;
}

} // namespace

class TestClientIndexes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(FilterFixture::create());
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("productlist"));
    }

    void createdOnABareSchemaOnce()
    {
        dropIndexes();
        QVERIFY(indexNames().isEmpty());
        AppSettings session;
        QSignalSpy done(&session, &AppSettings::saveSuccessful);
        session.analyseDb();
        QCOMPARE(done.count(), 1);
        QStringList expected;
        for (const ClientIndexes::Index &ix : ClientIndexes::all())
            expected << QString::fromLatin1(ix.name);
        expected.sort();
        QCOMPARE(indexNames(), expected);
        // A second run creates nothing and still answers.
        QVERIFY(ClientIndexes::create().isEmpty());
        session.analyseDb();
        QCOMPARE(done.count(), 2);
        QCOMPARE(indexNames(), expected);
    }

    void indexesThatExistAreNotRepeated()
    {
        // The local server's schema has its own index on products (gtin).
        QVERIFY(indexNames().contains(QStringLiteral("idx_products_gtin")));
        const QStringList created = ClientIndexes::create();
        QVERIFY(created.contains(QStringLiteral("IDX_Products_Status")));
        QVERIFY(!created.contains(QStringLiteral("IDX_Products_Gtin")));
        QVERIFY(!indexNames().contains(QStringLiteral("IDX_Products_Gtin")));
    }

    void aMissingTableIsSkipped()
    {
        dropIndexes();
        exec("DROP TABLE shipmenthistory");
        const QStringList created = ClientIndexes::create();
        QVERIFY(!created.contains(QStringLiteral("IDX_ShipmentHistory_Shipment")));
        QVERIFY(created.contains(QStringLiteral("IDX_Transponders_Epc")));
    }

    // A clean copy of a server schema without indexes ends with the client's own.
    void cleanCopyCreatesThem()
    {
        ScriptedServer server;
        server.on("/syncapi/getschema", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"x({"result":"success","task":"getschema","user_id":4,"device_id":2,"dbrequests":[],)x"
                            R"x("dbschema":"CREATE TABLE products (product_id INTEGER PRIMARY KEY, gtin, sku, title, status, created);)x"
                            R"x( CREATE TABLE transponders (transponder_id INTEGER PRIMARY KEY, epc, status)"})x",
                            "application/json");
        });
        QVERIFY(server.start() > 0);
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("ravelurl", server.baseUrl());
        RavelSyncController c;
        QSignalSpy done(&c, &RavelSyncController::operationComplete);
        c.performOperation("newcopy", 0);
        QVERIFY(done.wait(20000));
        QVERIFY(c.lastOperationSucceeded());
        const QStringList names = indexNames();
        QVERIFY2(names.contains("IDX_Products_Gtin") && names.contains("IDX_Transponders_Epc")
                     && names.contains("IDX_Products_StatusCreated"),
                 qPrintable(names.join(' ')));
        QVERIFY(!names.contains("IDX_QuantityTags_Set")); // no such table in this schema
        server.stop();
    }

    // The product list's statements read the large tables through the
    // client's indexes only.
    void productListUsesTheIndexes()
    {
        dropIndexes();
        ClientIndexes::create();
        // Plans as for a catalogue, not for the fixture's few rows: without
        // statistics the planner takes every table to be large.
        exec("DELETE FROM sqlite_stat1");
        exec("ANALYZE sqlite_schema");
        ProductsModel m;
        m.setLocation_id(1);
        struct Step {
            const char *what;
            std::function<void()> run;
        };
        const QList<Step> steps{
            {"reset", [&] { m.reset(); }},
            {"barcode", [&] { m.searchBarcode("4006381333931"); }},
            {"epcs", [&] { m.searchEpcs({"E200AAAA", "E200BBBB"}); }},
            {"ids", [&] { m.searchProductIds({"1", "2"}); }},
        };
        for (const Step &step : steps) {
            step.run();
            QVERIFY2(m.rowCount() > 0, step.what);
            const QStringList keys = plan(m.lastQuery());
            QVERIFY(!keys.isEmpty());
            QVERIFY2(fullScans(keys).isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step.what, keys.join(" | "))));
            const QStringList page = plan(m.lastPageQuery());
            QVERIFY2(fullScans(page).isEmpty(), qPrintable(QStringLiteral("%1 rows: %2").arg(step.what, page.join(" | "))));
        }
        // Newest first streams from the index; a sort on a price group reads
        // every product but finds each amount through the index.
        m.reset();
        QVERIFY2(!plan(m.lastQuery()).join(' ').contains("TEMP B-TREE"), qPrintable(plan(m.lastQuery()).join(" | ")));
        m.setSortRole("pricegroup1");
        const QString sorted = plan(m.lastQuery()).join(" | ");
        QVERIFY2(sorted.contains("INDEX IDX_ProductPrices_ProductAmountText"), qPrintable(sorted));
        QVERIFY(fullScans(plan(m.lastPageQuery())).isEmpty());
    }

    // The total of a location's stock set (summed at every sync while
    // movements are unsent) reads the index alone, not every stock row.
    void aSetsTotalReadsTheIndexAlone()
    {
        dropIndexes();
        ClientIndexes::create();
        exec("DELETE FROM sqlite_stat1");
        exec("ANALYZE sqlite_schema");
        const QString steps =
            plan(QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp WHERE qp.quantity_id=?"))
                .join(" | ");
        QVERIFY2(steps.contains("COVERING INDEX"), qPrintable(steps));
    }

    // A database an earlier build made, without the program's indexes,
    // gets them as the program starts on it.
    void aDatabaseMadeBeforeGetsThemAtStart()
    {
        dropIndexes();
        const QString path = QSqlDatabase::database().databaseName();
        QSqlDatabase::database().close();
        Startup::openDatabase(path);
        QVERIFY(QSqlDatabase::database().isOpen());
        // Built off the interface thread, once the event loop turns.
        QVERIFY(!indexNames().contains("IDX_QuantityProducts_SetTotal"));
        QVERIFY(QTest::qWaitFor([] {
            const QStringList names = indexNames();
            return names.contains("IDX_QuantityProducts_SetTotal") && names.contains("IDX_Products_Status");
        }));
        SyncDatabase::waitSettled();
    }
};

RAVEL_TEST_MAIN(TestClientIndexes)
#include "tst_clientindexes.moc"
