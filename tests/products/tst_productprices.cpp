// Price groups and one product's amounts.

#include "productfixture.h"

#include "app/ravelhelper.h"
#include "models/products/productprices.h"

#include <QSignalSpy>

using ProductFixture::exec;
using ProductFixture::scalar;

// Runs the price models against a small fixture database and compares what they show with what the
// tables hold. ProductPricesModel takes its rows from the live price groups when it is built or
// told to update(); load() then puts one product's amounts into those rows, setAmount() edits them
// and save() writes them back. The group models are tested for saving, loading and searching the
// groups themselves. Qt Test calls init() ahead of each test function and each data row, and the
// functions ending in _data supply those rows.
class TestProductPrices : public QObject
{
    Q_OBJECT

private slots:
    // The tests count on a new database each time: two of them create a trigger named refuse and
    // leave it in place. User 5 is the one saveKeepsOneRowPerPair() later expects in modifiedby.
    void init()
    {
        QVERIFY(ProductFixture::create());
        ProductFixture::session()->setUser_id(5);
    }

    void rowsAreLiveGroups()
    {
        // No product is loaded here, so both rows come from the groups alone and their amounts are
        // 0.
        ProductPricesModel m;
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.get(0).value("title").toString(), QStringLiteral("Retail"));
        QCOMPARE(m.get(0).value("amount"), QVariant(0));
        QCOMPARE(m.get(0).value("formattedamount").toString(), RavelHelper::formatCurrency(0, "EUR").toString());
        // A group that has no row, an id of 0 and a row of -1 each give an empty map, so callers
        // can ask without checking first.
        QVERIFY(m.getPricegroup(3).isEmpty());
        QVERIFY(m.getPricegroup(0).isEmpty());
        QVERIFY(m.get(-1).isEmpty());
    }

    // An amount carries its own currency's symbol or code; GBP, EUR, USD
    // and no code keep their texts.
    void currencyTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("GBP") << "GBP" << QString::fromUtf8(u8"\u00a31,234.50");
        QTest::newRow("EUR") << "EUR" << QString::fromUtf8(u8"\u20ac\u00a01.234,50");
        QTest::newRow("USD") << "USD" << "$1,234.50";
        QTest::newRow("no code") << "" << "$1,234.50";
        QTest::newRow("CHF") << "CHF" << QString::fromUtf8(u8"1\u2019234.50\u00a0CHF");
        // The code is matched in any case: chf gives the same text as CHF.
        QTest::newRow("chf") << "chf" << QString::fromUtf8(u8"1\u2019234.50\u00a0CHF");
        QTest::newRow("SEK") << "SEK" << QString::fromUtf8(u8"1\u00a0234,50\u00a0kr");
        // A code that cannot be matched to a locale falls back to the dollar text, just as an
        // empty code does.
        QTest::newRow("a code no locale writes") << "XQQ" << "$1,234.50";
    }
    void currencyTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(RavelHelper::formatCurrency(1234.5, code).toString(), text);
        // a price group in that currency
        exec(QString("UPDATE productpricegroups SET currency_code='%1' WHERE productpricegroup_id=1").arg(code));
        // The fixture already holds this price row, so an UPDATE is enough. The model is built
        // after both updates because load() only fills rows that exist and brings in no groups.
        exec("UPDATE productprices SET amount=1234.5 WHERE product_id=1 AND productpricegroup_id=1");
        ProductPricesModel m;
        m.load(1);
        QCOMPARE(m.getPricegroup(1).value("formattedamount").toString(), text);
    }

    void loadReplacesEveryAmount()
    {
        ProductPricesModel m;
        m.load(1);
        QCOMPARE(m.getPricegroup(1).value("amount").toDouble(), 19.99);
        QCOMPARE(m.getPricegroup(1).value("formattedamount").toString(), RavelHelper::formatCurrency(19.99, "EUR").toString());
        QCOMPARE(m.getPricegroup(2).value("amount"), QVariant(0));
        QCOMPARE(m.count(), 2);
        // Product 2 has no amount in group 1, so the 19.99 of product 1 must go back to 0 instead
        // of staying behind.
        m.load(2);
        QCOMPARE(m.getPricegroup(1).value("amount"), QVariant(0));
    }

    void setAmountFormatsInGroupCurrency_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("saved");
        QTest::newRow("GBP dot") << 2 << "12.50" << 12.5;
        QTest::newRow("EUR comma") << 1 << "12,50" << 12.5;
        // The text is read by the rules of the group's currency. A comma is no decimal mark in
        // pounds, so "12,50" is saved as 0, while the same text in the euro group is saved as
        // 12.5.
        QTest::newRow("GBP comma is no number") << 2 << "12,50" << 0.0;
        QTest::newRow("empty") << 1 << "" << 0.0;
    }
    void setAmountFormatsInGroupCurrency()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        QFETCH(double, saved);
        ProductPricesModel m;
        m.load(2);
        // The spy starts after load(), so the one signal it counts belongs to setAmount() alone.
        QSignalSpy changed(&m, &ProductPricesModel::dataChanged);
        m.setAmount(group, text);
        QCOMPARE(changed.count(), 1);
        const QVariantMap row = m.getPricegroup(group);
        // The row keeps the text as typed, while the formatted amount and the saved one use the
        // number read from it: "12,50" stays "12,50" here but is stored as 12.5.
        QCOMPARE(row.value("amount").toString(), text);
        QCOMPARE(row.value("formattedamount").toString(),
                 RavelHelper::formatCurrency(saved, row.value("currency_code")).toString());
        // No setProduct_id() is needed: load(2) has already told the model which product to save
        // for.
        QVERIFY(m.save());
        QCOMPARE(scalar(QString("SELECT amount FROM productprices WHERE product_id=2 AND productpricegroup_id=%1").arg(group)).toDouble(), saved);
    }

    void saveKeepsOneRowPerPair()
    {
        // The stored price is retired first, so that save() has to bring this row back to status 0
        // rather than add a second one beside it.
        exec("UPDATE productprices SET status=1 WHERE productprice_id=1");
        ProductPricesModel m;
        m.load(1);
        m.setAmount(1, "20");
        m.setProduct_id(1);
        QVERIFY(m.save());
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productprices WHERE product_id=1 AND productpricegroup_id=1").toInt(), 1);
        QSqlQuery q("SELECT productprice_id, created, createdby, status, amount, modifiedby FROM productprices WHERE product_id=1 AND productpricegroup_id=1");
        QVERIFY(q.next());
        // Row 1 is reused: its id, created and createdby stay as they were, while status, amount
        // and modifiedby take new values.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2025-12-01 09:00:00"));
        QCOMPARE(q.value(2).toInt(), 2);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toDouble(), 20.0);
        QCOMPARE(q.value(5).toInt(), 5);
        // One row for each of the two live groups, although only group 1 was given an amount and
        // save() ran twice.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productprices WHERE product_id=1").toInt(), 2);
    }

    void saveWithoutProductWritesNothing()
    {
        ProductPricesModel m;
        const int rows = scalar("SELECT COUNT(*) FROM productprices").toInt();
        // Having no product is not an error: save() returns true and the row count stays the same.
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productprices").toInt(), rows);
    }

    void saveReportsFailure()
    {
        // The trigger makes SQLite refuse inserts into productprices, and save() must pass that
        // failure on as false.
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON productprices BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductPricesModel m;
        m.setProduct_id(2);
        QVERIFY(!m.save());
    }

    void update()
    {
        ProductPricesModel m;
        exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (4, 'Web', '', 0)");
        exec("UPDATE productpricegroups SET status=1 WHERE productpricegroup_id=1");
        exec("UPDATE productpricegroups SET title='Renamed' WHERE productpricegroup_id=2");
        m.update();
        // Group 1 leaves and group 4 arrives, so the count is 2 before and after; the rows
        // themselves have to be checked.
        QCOMPARE(m.rowCount(), 2);
        // Group 2 was renamed in the table, yet its row keeps the title it was first read with:
        // update() adds and drops rows but leaves a remaining one as it is.
        QCOMPARE(m.get(0).value("title").toString(), QStringLiteral("Trade"));
        QCOMPARE(m.get(1).value("productpricegroup_id").toInt(), 4);
        // An empty currency formats as dollars.
        m.setAmount(4, "2");
        QCOMPARE(m.getPricegroup(4).value("formattedamount").toString(), QStringLiteral("$2.00"));
    }

    void resetThenUpdate()
    {
        ProductPricesModel m;
        QSignalSpy countSpy(&m, &ProductPricesModel::countChanged);
        m.load(1);
        m.reset();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.count(), 0);
        // After reset() there are no rows for load() to fill, and it adds none. Only update()
        // brings the groups back, and their amounts then start at 0 although product 1 has 19.99
        // stored.
        m.load(1);
        QCOMPARE(m.rowCount(), 0);
        m.update();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.getPricegroup(1).value("amount"), QVariant(0));
    }

    void groupModelSave()
    {
        ProductPriceGroupModel g;
        g.setTitle("Wholesale");
        g.setCurrency_code("GBP");
        QSignalSpy ok(&g, &ProductPriceGroupModel::saveSuccessful);
        QSignalSpy idSpy(&g, &ProductPriceGroupModel::productpricegroup_idChanged);
        g.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(idSpy.count(), 1);
        const int id = g.productpricegroup_id();
        // The fixture uses ids up to 3, so a larger one shows that the model took over the id of
        // the inserted row.
        QVERIFY(id > 3);
        // Joining the columns checks three values at once; a NULL in one of them would make the
        // whole result NULL.
        QCOMPARE(scalar(QString("SELECT title || currency_code || status FROM productpricegroups WHERE productpricegroup_id=%1").arg(id)).toString(), QStringLiteral("WholesaleGBP0"));
        g.setTitle("Wholesale 2");
        g.save();
        // The second save() updates the row it now has an id for: three fixture groups and one new
        // one make 4.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productpricegroups").toInt(), 4);
    }

    void groupModelLoadMissing()
    {
        ProductPriceGroupModel g;
        g.load(2);
        QSignalSpy t(&g, &ProductPriceGroupModel::titleChanged);
        QSignalSpy c(&g, &ProductPriceGroupModel::currency_codeChanged);
        QSignalSpy i(&g, &ProductPriceGroupModel::productpricegroup_idChanged);
        // Loading an id that is not in the table keeps the id but clears the title and currency
        // left from group 2, with three change signals in all.
        g.load(42);
        QCOMPARE(g.productpricegroup_id(), 42);
        QCOMPARE(g.title(), QString());
        QCOMPARE(g.currency_code(), QString());
        QCOMPARE(t.count() + c.count() + i.count(), 3);
    }

    void groupModelFailureReported()
    {
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON productpricegroups BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductPriceGroupModel g;
        g.setTitle("X");
        QSignalSpy ok(&g, &ProductPriceGroupModel::saveSuccessful);
        QSignalSpy failed(&g, &ProductPriceGroupModel::saveFailed);
        g.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The id stays 0 after a refused insert, so the model does not claim a row that was never
        // written.
        QCOMPARE(g.productpricegroup_id(), 0);
    }

    void groupsList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("currency, any case") << "eur" << 1;
        QTest::newRow("title") << "Trad" << 1;
        QTest::newRow("deleted group never") << "USD" << 0;
    }
    void groupsList()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        ProductPriceGroupsModel m;
        m.search(text);
        QCOMPARE(m.count(), count);
        // refresh() repeats the current search: after "eur" the count stays 1 and does not go back
        // to both groups.
        m.refresh();
        QCOMPARE(m.count(), count);
        if (count)
            QVERIFY(!m.get(0).value("title").toString().isEmpty());
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
RAVEL_TEST_MAIN(TestProductPrices)
#include "tst_productprices.moc"
