// The stock-check table in memory: columns and cells, stages, counting by
// tags and by hand, derived values and totals, the visible rows, and the
// merge of two scan sets into a confirmed set.

#include "common/testenv.h"
#include "stock/stockcheck/fixture.h"
#include "app/tableexport.h"
#include "models/stock/stockinventorytablemodel.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace StockCheckFixture;

namespace {

using StockTest::cell;

// Visible rows as "product:count" of the given column.
QStringList shown(const StockInventoryTableModel &m, const QByteArray &column = "scan1")
{
    QStringList out;
    // A column name the row lacks reads as 0 here, not as an error, so the name passed in must
    // match a role of the model.
    for (int r = 0; r < m.rowCount(); ++r)
        out << QStringLiteral("%1:%2").arg(m.getProduct_id(r)).arg(m.get(r).value(QString::fromUtf8(column)).toInt());
    return out;
}

// The fields of one CSV line, quotes undone.
QStringList csvFields(const QString &line)
{
    // The line is read one character at a time, with a flag telling whether the reader is inside
    // quotes. For example, "a,b","say ""x""" gives the two fields a,b and say "x".
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Two quotes inside a quoted field stand for one. This case has to come before the single
        // quote, which would otherwise end the field; the extra step skips the second quote.
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A single quote only switches the state and is dropped from the text.
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here. An empty line therefore gives one
    // empty field.
    fields << field;
    return fields;
}

// Rows move with sorting and grouping, so tests look a product up by id. A product that is
// filtered out or absent gives an empty hash, whose values read as 0.
QVariantHash rowOf(const StockInventoryTableModel &m, int product_id)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.getProduct_id(r) == product_id)
            return m.get(r);
    return {};
}

// Products 100 on, `tags` tagged items each, read a tag of every product in
// turn: the EPCs in reading order.
QStringList manyProducts(int products, int tags)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction holds all the inserts, which run to thousands; committing each by itself
    // would be far slower.
    db.transaction();
    QSqlQuery p, t, i;
    p.prepare("INSERT INTO products (product_id, title, sku, created, status) VALUES (?, ?, ?, '2024-02-01 00:00:00', 0)");
    t.prepare("INSERT INTO transponders (transponder_id, epc, status) VALUES (?, ?, 0)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES (?, ?, ?, 0)");
    QStringList epcs;
    // The outer loop counts tags and the inner one products, so the EPCs go round the products.
    // With 400 products the first 400 EPCs belong to 400 different ones, and the tags of one
    // product are spread over the whole list.
    for (int n = 0; n < tags; ++n) {
        for (int k = 0; k < products; ++k) {
            const int pid = 100 + k;
            // The product row is written in the first round only, just before its first tag.
            if (n == 0) {
                p.addBindValue(pid);
                p.addBindValue(QStringLiteral("Frame %1").arg(pid));
                p.addBindValue(QStringLiteral("M-%1").arg(pid));
                p.exec();
            }
            // The id is unique across both loops and serves the transponder and the item alike.
            // With 400 products, n=1 and k=0 give 10400, one after the last id of the first round.
            const int id = 10000 + n * products + k;
            // The id is written as eight hexadecimal digits behind a C: 10000 is 2710 in
            // hexadecimal, so its EPC is C00002710.
            const QString epc = QStringLiteral("C%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
            t.addBindValue(id);
            t.addBindValue(epc);
            t.exec();
            i.addBindValue(id);
            i.addBindValue(pid);
            i.addBindValue(id);
            i.exec();
            epcs << epc;
        }
    }
    db.commit();
    return epcs;
}

// Every visible row and the totals, to compare a table with itself.
QStringList state(const StockInventoryTableModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QVariantHash row = m.get(r);
        QStringList keys = row.keys();
        // A QHash has no fixed key order. Without the sort, two equal rows could give different
        // texts.
        keys.sort();
        QStringList cells;
        for (const QString &key : qAsConst(keys))
            cells << key + '=' + row.value(key).toString();
        out << cells.join(',');
    }
    // The totals go on a last line of their own, so a comparison of two states covers them along
    // with the rows.
    out << QStringLiteral("products=%1 expected=%2 scan1=%3 scan2=%4 confirmed=%5 missing=%6 foundexpected=%7 foundnew=%8")
               .arg(m.products())
               .arg(m.totalexpected())
               .arg(m.totalscan1())
               .arg(m.totalscan2())
               .arg(m.totalconfirmed())
               .arg(m.totalmissing())
               .arg(m.totalfoundexpected())
               .arg(m.totalfoundnew());
    return out;
}

} // namespace

// The tests put a StockInventoryTableModel into a stage with setStatus_id or by loading a stored
// check, count by tags or by hand, and read rows, totals and signals back. The stage decides where
// a count goes: status 2 counts into scan1, 4 into scan2, and the closed stages tried here take
// none. Tags already read are remembered, so a repeat adds nothing until the tag is removed or the
// scan cleared. Of the fixture's tags, E1 to E3 belong to product 1, E4 and E5 to product 2 and E6
// to product 3. Large batches are finished by the event loop, so those tests wait for totals.
class TestStockInventoryTable : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init()
    {
        // This runs before each data row as well, so the fixed ids used below, such as check 5 and
        // sets 801 to 804, are free each time.
        QVERIFY(StockFixture::fresh(kShop));
        setUser(m_app, 7);
    }

    void columnsFollowPriceGroupsAndFields()
    {
        StockInventoryTableModel m;
        // One live price group and one live field: a role, a column and a
        // shown column each.
        const QList<QByteArray> live = m.roleNames().values();
        // QVERIFY2 prints the name of the role that is absent; a plain QVERIFY would not say which
        // of the four it was.
        for (const char *name : {"pricegroup5", "productfield3", "imagesmall", "rowcolour"})
            QVERIFY2(live.contains(name), name);
        // The column of the price group stands before that of the custom field, and both stand
        // before the closing columns, the last of which is modifiedby.
        QCOMPARE(m.roleList().at(18).toMap().value("title").toString(), QString("Retail"));
        QCOMPARE(m.roleList().at(19).toMap().value("title").toString(), QString("Shape"));
        QCOMPARE(m.roleList().last().toMap().value("field").toString(), QString("modifiedby"));

        QSqlQuery q;
        QVERIFY(q.exec("UPDATE productpricegroups SET status=1"));
        QVERIFY(q.exec("UPDATE productfields SET status=1"));
        // Price groups and fields are read when a model is built. The first model keeps its
        // columns after the two updates and so serves as the measure: the new one has two fewer,
        // one for the group and one for the field.
        StockInventoryTableModel bare;
        QCOMPARE(bare.columnCount(), m.columnCount() - 2);
        QCOMPARE(bare.roleList().size(), m.roleList().size() - 2);
        const QList<QByteArray> retired = bare.roleNames().values();
        QVERIFY(!retired.contains("pricegroup5") && !retired.contains("productfield3"));
        QVERIFY(retired.contains("imagesmall") && retired.contains("rowcolour"));
    }

    void cellsAndRowReads()
    {
        StockInventoryTableModel m;
        // Tags count only while a scan is open, so the stage has to be set before they are added.
        m.setStatus_id(2);
        m.addTags({"E1"});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(cell(m, 0, "product_id").toInt(), 1);
        QCOMPARE(cell(m, 0, "title").toString(), QString("Red frame"));
        QCOMPARE(cell(m, 0, "createdby").toString(), QString("Ann"));
        // The client's "gbp" in any case formats prices as en_GB.
        QCOMPARE(cell(m, 0, "price").toString(), QLocale("en_gb").toCurrencyString(12.5));
        QCOMPARE(cell(m, 0, "formattedprice").toString(), cell(m, 0, "price").toString());
        // The group price is formatted by the group's own currency, so one row can show pounds in
        // one cell and euros in another.
        QCOMPARE(cell(m, 0, "pricegroup5").toString(), QLocale("nl_nl").toCurrencyString(15.0));
        QCOMPARE(cell(m, 0, "productfield3").toString(), QString("Round"));
        // A role no column carries comes from the database.
        QCOMPARE(cell(m, 0, "category_id").toString(), QString("0"));
        // Row 5 does not exist, and the answer is an invalid variant. 257 is Qt::UserRole + 1, so
        // a custom role is asked for here and not a display role.
        QVERIFY(!m.data(m.index(5, 0), 257).isValid());

        QCOMPARE(m.getProduct_id(0), 1);
        // The only row is 0. Rows on either side of the range give neutral answers: product 0, an
        // empty hash and the colour white.
        QCOMPARE(m.getProduct_id(-1), 0);
        QCOMPARE(m.getProduct_id(1), 0);
        QVERIFY(m.get(1).isEmpty());
        QCOMPARE(m.getColour(-1), QString("white"));
        QCOMPARE(m.getColour(1), QString("white"));
        QCOMPARE(m.getColour(0), QString("#B4D8E7"));
        // The argument is a product id, not a row, so product 2, which has no row, gives 0. After
        // the change to status 3 product 1 gives 0 as well: the call answers for the open scan,
        // and none is open.
        QCOMPARE(m.getQuantity(1), 1);
        QCOMPARE(m.getQuantity(2), 0);
        m.setStatus_id(3);
        QCOMPARE(m.getQuantity(1), 0);
    }

    void stageNames_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "Initialisation";
        QTest::newRow("2") << 2 << "First Scan";
        QTest::newRow("3") << 3 << "First Scan";
        QTest::newRow("5") << 5 << "Verification Scan";
        QTest::newRow("6") << 6 << "Discrepancy Report";
        QTest::newRow("7") << 7 << "Complete";
        // Statuses without a stage of their own, such as 8 and -1, fall back to the name of the
        // first stage.
        QTest::newRow("8") << 8 << "Initialisation";
        QTest::newRow("-1") << -1 << "Initialisation";
    }
    void stageNames()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        StockInventoryTableModel m;
        QSignalSpy unsaved(&m, &StockInventoryTableModel::unsavedchangesChanged);
        m.setStatus_id(status);
        QCOMPARE(m.stagename(), name);
        // Setting a status marks the table as unsaved with a single signal, also for the statuses
        // that have no stage of their own.
        QCOMPARE(unsaved.count(), 1);
    }

    void settersMarkOnlyWhatASaveWrites()
    {
        StockInventoryTableModel m;
        QSignalSpy stage(&m, &StockInventoryTableModel::stagenameChanged);
        m.setStatus_id(2);
        m.setStatus_id(3);
        // Statuses 2 and 3 share the name "First Scan". The signal belongs to the name, so the
        // second call sends none.
        QCOMPARE(stage.count(), 1);
        m.setUnsavedchanges(false);
        // The found-new total and the skip setting leave the flag alone, while the expected total
        // set below raises it.
        m.setTotalfoundnew(4);
        m.setSkipverify(true);
        QVERIFY(!m.unsavedchanges());
        m.setTotalexpected(4);
        QVERIFY(m.unsavedchanges());

        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setShowless(false);
        m.setShowless(false);
        // The second call repeats the value already set and must not reset the model, as a reset
        // makes an attached view drop its selection and scroll position.
        QCOMPARE(reset.count(), 1);
    }

    void tagBatches()
    {
        StockInventoryTableModel m;
        m.setStatus_id(2);
        // Setting the status raised the flag, so it is lowered here; otherwise the check after the
        // batch would prove nothing.
        m.setUnsavedchanges(false);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

        // Repeats count once, two tags of one product add two, tags of a
        // deleted product, a dead transponder, a sold item and text that is
        // no EPC count nowhere.
        m.addTags({"E1", "E1", "E1", "E2", "E7", "E8", "E9", "E1' OR '1'='1"});
        QVERIFY(m.unsavedchanges());
        QCOMPARE(shown(m), QStringList{"1:2"});
        // Both counted tags belong to product 1, so the batch inserts one row, already holding 2.
        QCOMPARE(inserted.count(), 1);
        const QVariantHash row = m.get(0);
        QCOMPARE(row.value("scan2").toInt(), 0);
        QCOMPARE(row.value("expected").toInt(), 0);
        // The row handed out must not carry this key beside the visible values.
        QVERIFY(!row.contains("origscan1"));
        QCOMPARE(row.value("sku").toString(), QString("A-1"));

        // Counted tags are cleaned away; a new one counts.
        changed.clear();
        m.addTags({"E2", "E3"});
        // E2 was counted before and adds nothing, E3 is new: 2 + 1 = 3. The row exists already, so
        // the change is announced by dataChanged.
        QCOMPARE(shown(m), QStringList{"1:3"});
        QVERIFY(changed.count() >= 1);
        m.setUnsavedchanges(false);
        m.addTags({"E1", "E2"});
        QCOMPARE(shown(m), QStringList{"1:3"});
        // A batch made up of known tags changes no count and still marks the table as unsaved.
        // Only the empty batch below leaves the flag down.
        QVERIFY(m.unsavedchanges());
        m.setUnsavedchanges(false);
        m.addTags({});
        QVERIFY(!m.unsavedchanges());

        // Taking tags off never goes below 0, keeps the row, and a removed
        // tag counts again when read again.
        m.setQuantity(1, 1);
        // The count was typed down to 1, while E1 and E2 would take off 2, so it stops at 0. The
        // second E1 and the uncounted E6 take off nothing, and E6 brings no row for product 3.
        m.removeTags({"E1", "E2", "E1", "E6"});
        QCOMPARE(shown(m), QStringList{"1:0"});
        m.addTags({"E1"});
        QCOMPARE(shown(m), QStringList{"1:1"});

        // The verification scan counts into scan2.
        m.setStatus_id(4);
        // Clearing in stage 4 empties scan2 only; scan1 of product 1 is still 1 at the end. E1
        // then counts in scan2 although scan1 has it, so each scan has its own memory of tags.
        m.clearScan();
        m.addTags({"E1", "E4"});
        QCOMPARE(shown(m, "scan2"), (QStringList{"1:1", "2:1"}));
        QCOMPARE(rowOf(m, 1).value("scan1").toInt(), 1);
    }

    // Two live values of a custom field and two prices in a group give the
    // product one row and count each of its tags once.
    void repeatedValuesCountOnce()
    {
        // With the fixture's own value and price, product 1 now has two of each. A plain join
        // would give 2 x 2 = 4 lines for each tag, and the two tags would count as 8.
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (32, 3, 'Oval')"));
        QVERIFY(q.exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 32, 0)"));
        QVERIFY(q.exec("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 5, 16)"));
        StockInventoryTableModel m;
        m.setStatus_id(2);
        m.addTags({"E1", "E2"});
        QCOMPARE(shown(m), QStringList{"1:2"});
        QCOMPARE(m.totalscan1(), 2);
    }

    void closedScanCountsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("first scan closed") << 3;
        QTest::newRow("verification closed") << 5;
        QTest::newRow("discrepancy report") << 6;
    }
    void closedScanCountsNothing()
    {
        QFETCH(int, status);
        StockInventoryTableModel m;
        m.setStatus_id(2);
        m.addTags({"E1", "E2"});
        m.setStatus_id(status);
        m.setUnsavedchanges(false);
        // Tags read now are not recorded: they must not reach a scan set.
        m.addTags({"E3", "E4"});
        QCOMPARE(shown(m), QStringList{"1:2"});
        QVERIFY(!m.unsavedchanges());
        m.setStatus_id(2);
        m.addTags({"E3"});
        // E3 was read while the scan was closed and still counts now: 2 + 1 = 3. Had it been
        // remembered as read, it would be lost when the scan is opened again.
        QCOMPARE(shown(m), QStringList{"1:3"});
        m.setStatus_id(status);

        // A closed scan keeps its counts.
        m.decreaseQuantity(1);
        m.increaseQuantity(1);
        m.setQuantity(1, 9);
        QCOMPARE(shown(m), QStringList{"1:3"});
    }

    void countingByHand()
    {
        StockInventoryTableModel m;
        m.setStatus_id(2);
        // Product 1 has no row yet, so typing a count makes one, starting at 4.
        m.setQuantity(1, 4);
        m.increaseQuantity(1);
        QCOMPARE(shown(m), QStringList{"1:5"});
        m.decreaseQuantity(1);
        QCOMPARE(shown(m), QStringList{"1:4"});
        m.setQuantity(1, 9);
        QCOMPARE(shown(m), QStringList{"1:9"});
        // A negative count is refused; 0 keeps the row.
        m.setQuantity(1, -2);
        QCOMPARE(shown(m), QStringList{"1:9"});
        m.setQuantity(1, 0);
        QCOMPARE(shown(m), QStringList{"1:0"});

        // New products get a row; deleted or unknown ones do not.
        m.increaseQuantity(2);
        m.setQuantity(3, 7);
        m.increaseQuantity(5);
        m.setQuantity(99, 1);
        QCOMPARE(shown(m), (QStringList{"1:0", "2:1", "3:7"}));
        // Nothing is expected of product 3, so its accuracy is set to 0; there is no expected
        // count to divide by.
        QCOMPARE(rowOf(m, 3).value("accuracy").toInt(), 0);
        QCOMPARE(rowOf(m, 3).value("title").toString(), QString("Green frame"));

        // The row goes when its count would reach 0.
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        // Product 2 stands at 1, so taking one off removes its row. Typing 0, as done for product
        // 1, keeps the row instead.
        m.decreaseQuantity(2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(shown(m), (QStringList{"1:0", "3:7"}));
        // A product without a row is left alone: no row appears and none goes.
        m.decreaseQuantity(42);
        QCOMPARE(m.rowCount(), 2);
    }

    void derivedValues_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("foundexpected");
        QTest::addColumn<int>("foundnew");
        QTest::addColumn<double>("accuracy");
        // 2 of 3 counted: 1 missing, 2 of the expected found, and an accuracy of 2 / 3, or 66.7
        // percent.
        QTest::newRow("less") << 2 << 3 << 2 << 1 << "Less Than Expected" << "#FFAEAE" << 2 << 0 << 200.0 / 3;
        QTest::newRow("same") << 2 << 3 << 3 << 0 << "Same As Expected" << "#B0E57C" << 3 << 0 << 100.0;
        // With nothing expected all 3 units are new and the accuracy is 0, as there is nothing to
        // divide by.
        QTest::newRow("more") << 2 << 0 << 3 << 0 << "More Than Expected" << "#B4D8E7" << 0 << 3 << 0.0;
        // Status 4 compares scan2 with the expected count: 1 of 3 found leaves 2 missing.
        QTest::newRow("verification") << 4 << 3 << 1 << 2 << "Less Than Expected" << "#FFAEAE" << 1 << 0 << 100.0 / 3;
        // Status 6 compares the confirmed count. Of 5 units, 2 were expected and 3 are new, and
        // the accuracy stops at 100 where 5 / 2 would give 250.
        QTest::newRow("confirmed") << 6 << 2 << 5 << 0 << "More Than Expected" << "#B4D8E7" << 2 << 3 << 100.0;
        // A closed scan has no count to compare, so the row stays neutral: nothing missing, "Same
        // As Expected" and accuracy 0, though 3 were expected and 2 counted.
        QTest::newRow("closed scan") << 3 << 3 << 2 << 0 << "Same As Expected" << "#B0E57C" << 0 << 0 << 0.0;
    }
    void derivedValues()
    {
        QFETCH(int, status);
        QFETCH(int, expected);
        QFETCH(int, count);
        // A stored check with one product, loaded in the wanted stage.
        QSqlQuery q;
        // Both scans and the confirmed set hold the same count, so one data row can be used in any
        // stage. The totals of scan1 and confirmed are then equal to the count whatever the stage.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                                      "(801, 1, %1), (802, 1, %2), (803, 1, %2), (804, 1, %2)")
                           .arg(expected)
                           .arg(count)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, "
                                      "scan1quantity_id, scan2quantity_id, confirmedquantity_id, status) VALUES "
                                      "(5, 1, 801, 802, 803, 804, %1)")
                           .arg(status)));
        StockInventoryTableModel m;
        m.setStockinventory_id(5);
        QCOMPARE(m.rowCount(), 1);
        const QVariantHash row = m.get(0);
        QTEST(row.value("missing").toInt(), "missing");
        QTEST(row.value("comparison").toString(), "comparison");
        QTEST(row.value("rowcolour").toString(), "colour");
        QTEST(row.value("foundexpected").toInt(), "foundexpected");
        QTEST(row.value("foundnew").toInt(), "foundnew");
        QFETCH(double, accuracy);
        // The shares are fractions such as 200 / 3, so they are compared with a small tolerance
        // and not digit for digit.
        QVERIFY(qAbs(row.value("accuracy").toDouble() - accuracy) < 1e-9);
        QTEST(m.totalmissing(), "missing");
        QCOMPARE(m.totalexpected(), expected);
        QCOMPARE(m.totalscan1(), count);
        QCOMPARE(m.totalconfirmed(), count);
        // Loading a check sets its status and totals but must not leave the table marked as
        // unsaved.
        QVERIFY(!m.unsavedchanges());

        // Nothing changed: no notification, no total signal.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy total(&m, &StockInventoryTableModel::totalmissingChanged);
        // A full pass over unchanged rows has to stay silent, or views would redraw for nothing.
        m.updateTotals();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(total.count(), 0);
    }

    // The export's accuracy is the whole percent the page shows beside it
    // (halves up); the row keeps the exact share.
    void accuracyExportedAsShown_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<QString>("figure");
        QTest::newRow("two of three") << 3 << 2 << "67";
        // 1 of 8 is 12.5 percent, the case that tells rounding rules apart: halves go up to 13,
        // where rounding to even would give 12.
        QTest::newRow("one of eight") << 8 << 1 << "13";
        QTest::newRow("one of three") << 3 << 1 << "33";
        QTest::newRow("all") << 3 << 3 << "100";
        QTest::newRow("none expected") << 0 << 2 << "0";
    }
    void accuracyExportedAsShown()
    {
        QFETCH(int, expected);
        QFETCH(int, confirmed);
        QFETCH(QString, figure);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                                      "(801, 1, %1), (802, 1, %2), (803, 1, %2), (804, 1, %2)")
                           .arg(expected)
                           .arg(confirmed)));
        QVERIFY(q.exec("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, "
                       "scan1quantity_id, scan2quantity_id, confirmedquantity_id, status) VALUES "
                       "(5, 1, 801, 802, 803, 804, 6)"));
        StockInventoryTableModel m;
        m.setStockinventory_id(5);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(cell(m, 0, "accuracy").toString(), figure);
        // The cell shows a whole number, but get() keeps the exact share. The row with nothing
        // expected is left out, since this check divides by the expected count.
        if (expected > 0)
            QVERIFY(qAbs(m.get(0).value("accuracy").toDouble() - 100.0 * confirmed / expected) < 1e-9);

        // The directory and the exported file in it are removed when this object goes out of
        // scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("StockCount.csv");
        QVERIFY(TableExport::writeCsv(&m, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // One header line and one product line; the empty piece after the last line break has been
        // skipped.
        QCOMPARE(lines.size(), 2);
        // The column is found by its name in the header, so the test does not depend on the column
        // order. indexOf gives -1 for an absent name, hence the check that follows.
        const int column = csvFields(lines.at(0)).indexOf("accuracy");
        QVERIFY(column >= 0);
        QCOMPARE(csvFields(lines.at(1)).value(column), figure);
    }

    void visibleRows()
    {
        // Expected: 1 x3, 2 x2, 4 x1. Counted: 1 x3 (same), 2 x1 (less),
        // 3 x1 (more), 4 x0 (less).
        StockInventoryTableModel m;
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, status) "
                       "VALUES (5, 1, 10, 2)"));
        m.setStockinventory_id(5);
        m.addTags({"E1", "E2", "E3", "E4", "E6"});
        m.setSortRole("sku");
        m.setSortOrder(Qt::AscendingOrder);
        QCOMPARE(shown(m), (QStringList{"1:3", "2:1", "3:1", "4:0"}));
        m.setSortOrder(Qt::DescendingOrder);
        QCOMPARE(shown(m), (QStringList{"4:0", "3:1", "2:1", "1:3"}));
        // Grouping puts less first, then same, then more, and keeps the chosen order inside each
        // group. Descending by sku, products 4 and 2 are less, 1 is the same and 3 is more.
        m.setGroupresults(true);
        QCOMPARE(shown(m), (QStringList{"4:0", "2:1", "1:3", "3:1"}));
        m.setGroupresults(false);

        // Ties: ascending puts the higher id first, descending the lower.
        m.setSortRole("nosuchrole");
        QCOMPARE(shown(m), (QStringList{"1:3", "2:1", "3:1", "4:0"}));
        m.setSortOrder(Qt::AscendingOrder);
        QCOMPARE(shown(m), (QStringList{"4:0", "3:1", "2:1", "1:3"}));

        m.setShowless(false);
        // Products 2 and 4 are below their expected count and disappear. The two rows left keep
        // the ascending order in which ties put the higher id first.
        QCOMPARE(shown(m), (QStringList{"3:1", "1:3"}));
        m.setShowmore(false);
        m.setShowsame(false);
        QCOMPARE(m.rowCount(), 0);
        m.setShowless(true);
        m.setShowmore(true);
        m.setShowsame(true);

        // Search: every word somewhere in the row, in any case.
        m.setSortRole("product_id");
        m.setSearch("RED a-1");
        // Both words have to match, but not in the same cell: "Red frame" is the title of product
        // 1 and A-1 its sku.
        QCOMPARE(shown(m), QStringList{"1:3"});
        m.setSearch("#b4");
        // The search also looks into the row colour. #B4D8E7 is the colour of rows above their
        // expected count, and product 3 is the only one of those.
        QCOMPARE(shown(m), QStringList{"3:1"});
        m.setSearch("   ");
        // A search of blanks holds no words and so hides nothing.
        QCOMPARE(m.rowCount(), 4);
        m.setSearch("nothing-like-this");
        QCOMPARE(m.rowCount(), 0);
        m.setSearch(QString());
        QCOMPARE(m.rowCount(), 4);

        // The product filter runs the statement built from the criteria.
        m.setFiltermap({{"searchskutype", "exact"}, {"searchskustring", "B-2"}});
        QCOMPARE(shown(m), QStringList{"2:1"});
        m.setFiltermap({{"searchskutype", "exact"}, {"searchskustring", "none such"}});
        // A filter that matches no product hides every row. It must not be mistaken for an empty
        // filter, which shows them all.
        QCOMPARE(m.rowCount(), 0);
        m.setFiltermap({});
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.products(), 4);
    }

    // A batch of thousands is counted a slice per turn of the event loop;
    // whatever reads or changes the counts first counts what is queued.
    void largeBatch_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("midway");
        QTest::addColumn<int>("scan1");
        // Each action is tried before any tag is counted and again after the first slice, when
        // part of the batch is in the totals and the rest is queued.
        for (bool midway : {false, true}) {
            const char *when = midway ? "after a slice" : "before a slice";
            // 2503 is the 2500 generated tags plus E1, E2 and E3. The repeats in the batch add
            // nothing.
            QTest::addRow("counted over turns, %s", when) << "" << midway << 2503;
            QTest::addRow("stage closed, %s", when) << "close" << midway << 2503;
            QTest::addRow("tag removed, %s", when) << "remove" << midway << 2502;
            QTest::addRow("count typed, %s", when) << "type" << midway << 7;
            QTest::addRow("scan cleared, %s", when) << "clear" << midway << 0;
        }
    }

    void largeBatch()
    {
        QFETCH(QString, then);
        QFETCH(bool, midway);
        QFETCH(int, scan1);
        const QStringList epcs = manyTags(2500);
        StockInventoryTableModel m;
        m.setStatus_id(2);
        QSignalSpy counted(&m, &StockInventoryTableModel::totalscan1Changed);
        // E1 and the first generated tag come again at the very end, far from their first reading,
        // so a check for repeats inside one slice would miss them.
        m.addTags(QStringList{"E1", "E2"} + epcs + QStringList{"E3", "E1", epcs.first()});
        if (midway) {
            // one slice counted, the rest still queued
            QVERIFY(counted.wait());
            QVERIFY(m.totalscan1() > 0 && m.totalscan1() < 2503);
        }
        // Each action works on the whole batch, so the queue must be counted first. Typing 7, for
        // instance, has to replace the full count; tags counted after it would push the figure
        // above 7.
        if (then == "close")
            m.setStatus_id(3);
        else if (then == "remove")
            m.removeTags({epcs.last()});
        else if (then == "type")
            m.setQuantity(1, 7);
        else if (then == "clear")
            m.clearScan();
        // With no action the event loop does the counting, so the test waits for it. After an
        // action the figure is compared at once, because the action must have finished the count
        // before it returned.
        if (then.isEmpty())
            QTRY_COMPARE(m.totalscan1(), scan1);
        else
            QCOMPARE(rowOf(m, 1).value("scan1").toInt(), scan1);
        // a counting turn still queued would run now
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rowOf(m, 1).value("scan1").toInt(), scan1);
        QCOMPARE(m.totalscan1(), scan1);
        // counted once: the batch read again adds only what was taken off
        m.setStatus_id(2);
        m.addTags(epcs);
        // After a removal just the removed tag is new again: 2502 + 1 = 2503. After a clear the
        // generated tags count from nothing to 2500, as E1 to E3 are not in this batch. Otherwise
        // the tags are all still known, and the figure stays, also where it was typed as 7.
        const int again = then == "remove" ? scan1 + 1 : then == "clear" ? 2500 : scan1;
        QTRY_COMPARE(rowOf(m, 1).value("scan1").toInt(), again);
        QCOMPARE(m.totalscan1(), again);
    }

    // Batches that come while one is still being counted wait their turn:
    // every tag counts once, whichever batch brought it first.
    void batchesWhileCounting()
    {
        const QStringList epcs = manyTags(2500);
        StockInventoryTableModel m;
        m.setStatus_id(2);
        m.addTags(epcs);
        // This batch repeats 510 generated tags and brings two new ones, E4 and E1. The next adds
        // only E5, which gives 2500 + 3 = 2503: 2501 for product 1 and 2 for product 2.
        m.addTags(epcs.mid(2000) + QStringList{"E4", "E1"} + epcs.mid(0, 10));
        m.addTags({"E5", epcs.last(), "E4"});
        QTRY_COMPARE(m.totalscan1(), 2503);
        // A counting turn still queued would run here and show as a higher count below.
        QCoreApplication::processEvents();
        QCOMPARE(shown(m), (QStringList{"1:2501", "2:2"}));
        QCOMPARE(m.totalscan1(), 2503);
    }

    // Totals and row values that follow a count slice by slice are those a
    // pass over every row gives, with one row per product however its tags
    // fall into slices.
    void countedTotalsMatchAFullPass_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("before");
        QTest::newRow("first scan") << 2 << "";
        QTest::newRow("verification scan") << 4 << "";
        // The check is loaded in the first scan and then moved on, so the tags go into scan2 while
        // the loaded first-scan counts stay beside them.
        QTest::newRow("stage moved on") << 2 << "verify";
        QTest::newRow("quantities cleared") << 2 << "clear";
    }

    void countedTotalsMatchAFullPass()
    {
        QFETCH(int, status);
        QFETCH(QString, before);
        // 400 products of 6 tags each; expected and first-scan counts below,
        // at and above what is read, and products nobody expected.
        const QStringList epcs = manyProducts(400, 6);
        QSqlQuery q;
        // Expected counts run from 0 to 8 and the stored first-scan counts from 1 to 4. Against
        // the 6 tags read of each product this gives missing, matching and surplus rows; products
        // 400 to 499 have no stored row.
        for (int k = 0; k < 300; ++k) {
            QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                                          "(801, %1, %2), (802, %1, %3)")
                               .arg(100 + k)
                               .arg(k % 9)
                               .arg(k % 4 + 1)));
        }
        QVERIFY(q.exec(QStringLiteral("INSERT INTO stockinventory (stockinventory_id, location_id, expectedquantity_id, "
                                      "scan1quantity_id, scan2quantity_id, confirmedquantity_id, status) VALUES "
                                      "(5, 1, 801, 802, 803, 804, %1)")
                           .arg(status)));
        StockInventoryTableModel m;
        m.setStockinventory_id(5);
        if (before == "verify") {
            m.setStatus_id(4);
        } else if (before == "clear") {
            m.clearQuantities();
        }
        // A first scan adds to the counts stored with the check, so the figure to wait for starts
        // from them. After clearing there is nothing left to add to.
        const int loaded = before == "clear" ? 0 : m.totalscan1();
        // read twice over, the second time in reverse, in batches of mixed sizes
        QStringList reads = epcs;
        // The second reading brings no new tag and must add nothing, in whatever order it comes.
        reads.append(QStringList(epcs.crbegin(), epcs.crend()));
        // The sizes run 7, 22, 67, 202, 607, 1822 and 2567, so batches end at uneven places and
        // some are still being counted when the next arrives. The step adds the old size before
        // working out the new one, so no tag is skipped, and mid() cuts the last batch to what is
        // left.
        for (int at = 0, size = 7; at < reads.size(); at += size, size = size * 3 % 2900 + 1)
            m.addTags(reads.mid(at, size));
        const bool verifying = m.status_id() == 4;
        // 400 products with 6 tags each give 2400, counted into scan2 when verifying and on top of
        // the loaded counts otherwise.
        QTRY_COMPARE(verifying ? m.totalscan2() : m.totalscan1(), verifying ? 2400 : loaded + 2400);

        QSet<int> products;
        for (int r = 0; r < m.rowCount(); ++r)
            products.insert(m.getProduct_id(r));
        // A product with two rows would make the set smaller than the row count.
        QCOMPARE(products.size(), m.rowCount());
        QCOMPARE(m.rowCount(), 400);
        const QStringList counted = state(m);
        // This recalculates the rows and totals in one pass. If the text is the same before and
        // after, the values kept up slice by slice have not drifted.
        m.updateTotals();
        QCOMPARE(state(m), counted);
    }

    void clearing()
    {
        StockInventoryTableModel m;
        m.setStatus_id(2);
        m.addTags({"E1", "E2", "E4"});
        m.setSortOrder(Qt::AscendingOrder);
        m.clearScan();
        // Clearing the scan sets the counts to 0 and keeps the rows. E1 counts again right after,
        // so the tags read so far are forgotten too.
        QCOMPARE(shown(m), (QStringList{"1:0", "2:0"}));
        m.addTags({"E1"});
        QCOMPARE(rowOf(m, 1).value("scan1").toInt(), 1);

        m.setUnsavedchanges(false);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // This goes further than clearing the scan: the rows are dropped in one reset and the
        // table is marked as unsaved. The tag read next counts from nothing.
        m.clearQuantities();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.products(), 0);
        QVERIFY(m.unsavedchanges());
        m.addTags({"E1"});
        QCOMPARE(shown(m), QStringList{"1:1"});
    }

    void mergeScans_data()
    {
        // Sets as "product:total" and live or retired items ("-" prefix).
        QTest::addColumn<QStringList>("scan1");
        QTest::addColumn<QStringList>("tags1");
        QTest::addColumn<QStringList>("scan2");
        QTest::addColumn<QStringList>("tags2");
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QStringList>("live");
        // The live items are those of either scan, 11, 12 and 13, but the product total stays 2,
        // as both scans say. Totals come from the product counts and not from the number of joined
        // tags.
        QTest::newRow("union of tags, scans agree") << QStringList{"1:2"} << QStringList{"11", "12"} << QStringList{"1:2"}
                                                    << QStringList{"12", "13"} << QStringList{"1:2:0:2"}
                                                    << QStringList{"11", "12", "13"};
        QTest::newRow("scans differ") << QStringList{"1:2"} << QStringList{"11", "12"} << QStringList{"1:3"}
                                      << QStringList{"11", "12", "13"} << QStringList{"1:3:0:3"}
                                      << QStringList{"11", "12", "13"};
        // Four units with only two tags: the two counted by hand must survive the merge, and an
        // empty second scan must not bring the total down to 0.
        QTest::newRow("tags and hand counts") << QStringList{"1:4"} << QStringList{"11", "12"} << QStringList{}
                                              << QStringList{} << QStringList{"1:4:0:4"} << QStringList{"11", "12"};
        QTest::newRow("hand count in scan2 only") << QStringList{} << QStringList{} << QStringList{"4:3"}
                                                  << QStringList{} << QStringList{"4:3:0:3"} << QStringList{};
        // Item 12 is retired in the first scan and absent from the second, so it stays out of the
        // confirmed set.
        QTest::newRow("tag taken off a scan") << QStringList{"1:1"} << QStringList{"11", "-12"} << QStringList{"1:1"}
                                              << QStringList{"11"} << QStringList{"1:1:0:1"} << QStringList{"11"};
    }
    void mergeScans()
    {
        QFETCH(QStringList, scan1);
        QFETCH(QStringList, tags1);
        QFETCH(QStringList, scan2);
        QFETCH(QStringList, tags2);
        QSqlQuery q;
        // One helper writes both scans. A product text such as "1:2" is split at the colon into id
        // and total; a leading "-" is cut from an item id and stored as status 1 instead of 0.
        auto fill = [&](int set, const QStringList &products, const QStringList &tags) {
            for (const QString &p : products)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, "
                                              "total) VALUES (%1, %2, 0, %3, %3)")
                                   .arg(set)
                                   .arg(p.section(':', 0, 0), p.section(':', 1, 1))));
            for (const QString &t : tags)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
                                              "VALUES (%1, %2, %3)")
                                   .arg(set)
                                   .arg(QString(t).remove('-'))
                                   .arg(t.startsWith('-') ? 1 : 0)));
        };
        fill(901, scan1, tags1);
        fill(902, scan2, tags2);
        // A stale product row and a stale live tag in the confirmed set.
        QVERIFY(q.exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (903, 2, 5)"));
        QVERIFY(q.exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (903, 14, 0)"));

        StockInventoryTableModel m;
        m.mergeScansToConfirmed(903, 901, 902);
        QStringList expected;
        QFETCH(QStringList, confirmed);
        // The stale row of product 2 is not deleted by the merge but set to zeros, so it belongs
        // in the expected list of each case.
        expected << "2:0:0:0" << confirmed;
        QStringList got = setProducts(903);
        // Both lists are sorted because the order in which the rows come back is not part of what
        // is tested.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // The stale item 14 is in neither scan and must no longer be live.
        QTEST(liveItems(903), "live");
        // The same scans merged again give the same set.
        m.mergeScansToConfirmed(903, 901, 902);
        got = setProducts(903);
        got.sort();
        QCOMPARE(got, expected);
    }
};

RAVEL_TEST_MAIN(TestStockInventoryTable)
#include "tst_stockinventorytable.moc"
