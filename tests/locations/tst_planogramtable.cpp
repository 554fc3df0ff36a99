// The planogram table of an area: columns, loading the two sets, values,
// comparison and totals, sort, grouping, search and filter, the tag and
// hand edits of both levels, and the save into the two sets.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "locations/catalogueshelf.h"
#include "models/locations/areamodel.h"
#include "models/locations/planogramchangedfiltermodel.h"
#include "models/locations/planogramquantitytablemodel.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include <QLocale>
#include <QSignalSpy>

namespace {

// Area 1 (Kensington) expects products 1-4 and found 1 and 2; product 4 is
// deleted, product 5 is only in the location, product 6 is nowhere.
// Tags: E001 (p1) is in area 1's actual set, E002 (p1) in its expected
// set, E00A (p2) in the actual sets of areas 1 and 2; E006 has a dead
// transponder, E007 a sold item, E008 a deleted product, E009 no item.
const char *kFixture = R"SQL(
INSERT INTO users (user_id, name) VALUES (5, 'Ann');
INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP');
INSERT INTO brands (brand_id, title) VALUES (1, 'Acme'), (2, 'Zed');
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES
  (1, 'Retail', 'GBP', 0), (2, 'Euro', 'EUR', 0), (3, 'Old', 'GBP', 1);
INSERT INTO productfields (productfield_id, title, status) VALUES (1, 'Season', 0), (2, 'Gone', 1);
INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (1, 1, 'Summer'), (2, 1, 'Winter');
INSERT INTO products (product_id, title, sku, brand_id, price, status) VALUES
  (1, 'Red Shirt', 'S1', 1, 10, 0), (2, 'Blue Jeans', 'J2', 2, 42, 0), (3, 'Green Hat', 'H3', 1, 3, 0),
  (4, 'Old Sock', 'K4', 0, 1, 1), (5, 'Red Scarf', 'F5', 2, 7, 0), (6, 'Plain Belt', 'B6', 0, 9, 0),
  (7, 'Lost Glove', 'G7', 0, 2, 1);
INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (1, 1, 12.5), (1, 2, 14), (2, 1, 50);
INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 1, 0), (2, 1, 0), (2, 2, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location'), (21, 'planogramactual'),
  (22, 'planogramexpected'), (31, 'planogramactual'), (32, 'planogramexpected');
INSERT INTO locations (location_id, title, type, quantity_id, status) VALUES
  (1, 'Kensington Shop', 'STORE', 10, 0), (2, 'Chelsea Shop', 'STORE', 0, 0);
INSERT INTO areas (area_id, location_id, title, actualquantity_id, expectedquantity_id, status) VALUES
  (1, 1, 'Front Shelf', 21, 22, 0), (2, 2, 'Window', 31, 32, 0);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES
  (22, 1, 5), (22, 2, 2), (22, 3, 4), (22, 4, 1),
  (21, 1, 3), (21, 2, 4), (21, 5, 0),
  (10, 1, 20), (10, 2, 7), (10, 5, 9);
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, 'E001', 0), (2, 'E002', 0), (3, 'E003', 0), (4, 'E004', 0), (5, 'E005', 0), (6, 'E006', 1),
  (7, 'E007', 0), (8, 'E008', 0), (9, 'E009', 0), (10, 'E00A', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status) VALUES
  (1, 1, 1, 0), (2, 1, 2, 0), (3, 2, 3, 0), (4, 3, 4, 0), (5, 5, 5, 0), (6, 1, 6, 0), (7, 1, 7, 1),
  (8, 4, 8, 0), (10, 2, 10, 0);
INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (21, 1, 0), (22, 2, 0), (21, 10, 0),
  (31, 10, 0);
)SQL";

using SqlTest::number;
using StockTest::cell;

// The product ids of the visible rows, in order.
QList<int> shown(const PlanogramQuantityTableModel &m)
{
    QList<int> ids;
    for (int row = 0; row < m.rowCount(); ++row)
        ids << cell(m, row, "product_id").toInt();
    return ids;
}

// "expected/actual" of a product, or "-" when the table lacks it.
QString levels(PlanogramQuantityTableModel &m, int product_id)
{
    for (int row = 0; row < m.rowCount(); ++row)
        if (cell(m, row, "product_id").toInt() == product_id)
            return QStringLiteral("%1/%2").arg(m.getQuantity(product_id, true)).arg(m.getQuantity(product_id, false));
    return m.getQuantity(product_id, true) || m.getQuantity(product_id, false) ? QStringLiteral("hidden")
                                                                               : QStringLiteral("-");
}

// The statements a piece of work ran, by their log line.
int statements(const std::function<void()> &work)
{
    LogCapture log([](QtMsgType, const QMessageLogContext &, const QString &text) {
        return text.startsWith(QLatin1String("QUERY: "));
    });
    work();
    return log.messages().size();
}

// A set's live contents as "product:total" and its live tags' EPCs.
QStringList setContents(int quantity_id)
{
    QStringList out;
    for (const QVariantList &r : SqlTest::rows(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE "
                                                              "quantity_id=%1 AND total != 0 ORDER BY product_id")
                                                   .arg(quantity_id)))
        out << QStringLiteral("%1:%2").arg(r.at(0).toInt()).arg(r.at(1).toInt());
    for (const QVariantList &r : SqlTest::rows(QStringLiteral("SELECT t.epc FROM quantitytags AS qt JOIN "
                                                              "productinstances AS pi ON pi.productinstance_id="
                                                              "qt.productinstance_id JOIN transponders AS t ON "
                                                              "t.transponder_id=pi.transponder_id WHERE qt.quantity_id=%1 "
                                                              "AND qt.status=0 ORDER BY t.epc")
                                                   .arg(quantity_id)))
        out << r.at(0).toString();
    return out;
}

// Runs edits on the table, separated by " ; ": "a+ EPC" / "a- EPC" (tags
// into or out of the current level; "e+"/"e-" the expected), "a++ p" /
// "a-- p" (a unit by hand), "a= p n" / "e= p n" (a typed count), "a0"
// (the current level cleared) and "save".
bool edit(PlanogramQuantityTableModel &m, const QString &script)
{
    for (const QString &step : script.split(QStringLiteral(" ; "), Qt::SkipEmptyParts)) {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString op = w.at(0);
        const bool expected = op.startsWith(QLatin1Char('e'));
        if (op == QLatin1String("save")) {
            if (!m.save())
                return false;
        } else if (op == QLatin1String("a0")) {
            m.clearLevel(false);
        } else if (op.endsWith(QLatin1String("++"))) {
            m.increaseQuantity(w.at(1).toInt(), expected);
        } else if (op.endsWith(QLatin1String("--"))) {
            m.decreaseQuantity(w.at(1).toInt(), expected);
        } else if (op.endsWith(QLatin1Char('+'))) {
            m.addTags({w.at(1)}, expected);
        } else if (op.endsWith(QLatin1Char('-'))) {
            m.removeTags({w.at(1)}, expected);
        } else if (op.endsWith(QLatin1Char('='))) {
            m.setQuantity(w.at(1).toInt(), w.at(2).toInt(), expected);
        } else {
            qWarning() << "unknown edit" << step;
            return false;
        }
    }
    return true;
}

namespace Shelf = CatalogueShelf;

// Area 1 holds only the shelf's products, in its expected set (n % 5 + 1
// of product n).
bool shelf()
{
    return SqlTest::exec("DELETE FROM quantityproducts WHERE quantity_id IN (21, 22)") && Shelf::addProducts()
           && SqlTest::exec(Shelf::ids() + "INSERT INTO quantityproducts (quantity_id, product_id, total) "
                                                    "SELECT 22, n, n % 5 + 1 FROM k");
}

} // namespace

class TestPlanogramTable : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_app = new AppSettings;
    }

    void cleanupTestCase() { delete m_app; }

    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StockTest::setUser(m_app, 5);
        m_app->setLocation_id(1);
    }

    // Roles and columns follow the live price groups and custom fields.
    void columns()
    {
        PlanogramQuantityTableModel m;
        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(roles.value(257), QByteArray("product_id"));
        QCOMPARE(roles.value(277), QByteArray("modifiedby"));
        QCOMPARE(roles.value(278), QByteArray("pricegroup1"));
        QCOMPARE(roles.value(279), QByteArray("pricegroup2"));
        QCOMPARE(roles.value(280), QByteArray("productfield1"));
        QCOMPARE(roles.value(281), QByteArray("imagesmall"));
        QCOMPARE(roles.value(287), QByteArray("comparison"));
        QCOMPARE(m.columnCount(), 31);
        QStringList fields;
        for (const QVariant &c : m.roleList())
            fields << c.toMap().value("field").toString();
        QCOMPARE(fields, (QStringList{"actual", "expected", "storewide", "imagesmall", "gtin", "sku", "title",
                                      "description", "category", "brand", "manufacturer", "manufacturer_partno",
                                      "colour1", "colour2", "price", "pricegroup1", "pricegroup2", "productfield1",
                                      "created", "createdby", "modified", "modifiedby"}));
        QCOMPARE(m.roleList().at(0).toMap().value("title").toString(), QString("Current"));
        QCOMPARE(m.roleList().at(15).toMap().value("title").toString(), QString("Retail"));
        // the product filter is fed only by the filter map
        QCOMPARE(m.metaObject()->indexOfMethod("changeFilter(QString)"), -1);
    }

    // Loading an area lists the products either set holds, whatever their
    // status, with their location stock; comparisons and totals follow.
    void loadArea()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        QCOMPARE(shown(m), (QList<int>{1, 3, 2, 4}));
        QCOMPARE(m.products(), 4);
        QCOMPARE(m.actualquantity_id(), 21);
        QCOMPARE(m.expectedquantity_id(), 22);
        QCOMPARE(cell(m, 0, "storewide").toInt(), 20);
        QCOMPARE(cell(m, 1, "storewide").toInt(), 0);
        QCOMPARE(cell(m, 0, "comparison").toString(), QString("Less Than Expected"));
        QCOMPARE(cell(m, 2, "comparison").toString(), QString("More Than Expected"));
        QCOMPARE(cell(m, 0, "origexpected").toInt(), 5);
        QCOMPARE(cell(m, 0, "origactual").toInt(), 3);
        QCOMPARE(m.totalexpected(), 12);
        QCOMPARE(m.totalactual(), 7);
        QCOMPARE(m.totalmissing(), 7);
        QCOMPARE(m.totalfoundexpected(), 5);
        QCOMPARE(m.totalfoundnew(), 2);
        QCOMPARE(m.totalorigexpected(), 12);
        QCOMPARE(m.totalorigactual(), 7);
        QVERIFY(!m.unsavedchanges());
        QCOMPARE(m.epcs(false), (QStringList{"E001", "E00A"}));
        QCOMPARE(m.epcs(true), QStringList{"E002"});

        m.load(1); // the same rows again
        QCOMPARE(shown(m), (QList<int>{1, 3, 2, 4}));
        QCOMPARE(m.totalexpected(), 12);

        // a set's row of a product whose row is gone is not listed
        QVERIFY(SqlTest::exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (22, 99, 3)"));
        m.load(1);
        QCOMPARE(shown(m), (QList<int>{1, 3, 2, 4}));
        QCOMPARE(m.totalexpected(), 12);
        QVERIFY(SqlTest::exec("DELETE FROM quantityproducts WHERE product_id=99"));

        m.load(99); // no such area: empty, without sets
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.products(), 0);
        QCOMPARE(m.actualquantity_id(), 0);
        QVERIFY(m.epcs(false).isEmpty());
    }

    // Prices in the client's and each group's currency; a missing price
    // is zero; custom fields and unkept ids.
    void values()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        QCOMPARE(cell(m, 0, "price").toString(), QString("£10.00"));
        QCOMPARE(cell(m, 0, "formattedprice").toString(), QString("£10.00"));
        QCOMPARE(cell(m, 0, "pricegroup1").toString(), QString("£12.50"));
        QCOMPARE(cell(m, 0, "pricegroup2").toString(), QLocale("nl_NL").toCurrencyString(14.0));
        QCOMPARE(cell(m, 1, "pricegroup1").toString(), QString("£0.00"));
        QCOMPARE(cell(m, 0, "productfield1").toString(), QString("Summer"));
        QCOMPARE(cell(m, 0, "brand").toString(), QString("Acme"));
        QVERIFY(!cell(m, 0, "brand_id").isValid());
        QVERIFY(!m.data(QModelIndex(), 260).isValid());
    }

    // Order, grouping and the comparison switches.
    void order_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("less");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("expected, descending") << QByteArray("expected") << int(Qt::DescendingOrder) << false << true
                                              << QList<int>{1, 3, 2, 4};
        QTest::newRow("expected, ascending") << QByteArray("expected") << int(Qt::AscendingOrder) << false << true
                                             << QList<int>{4, 2, 3, 1};
        QTest::newRow("title, ascending") << QByteArray("title") << int(Qt::AscendingOrder) << false << true
                                          << QList<int>{2, 3, 4, 1};
        QTest::newRow("no such key, ascending: ids descending")
            << QByteArray("product_id") << int(Qt::AscendingOrder) << false << true << QList<int>{4, 3, 2, 1};
        QTest::newRow("no such key, descending: ids ascending")
            << QByteArray("brand_id") << int(Qt::DescendingOrder) << false << true << QList<int>{1, 2, 3, 4};
        QTest::newRow("grouped by comparison, title ascending")
            << QByteArray("title") << int(Qt::AscendingOrder) << true << true << QList<int>{3, 4, 1, 2};
        QTest::newRow("less than expected hidden")
            << QByteArray("expected") << int(Qt::DescendingOrder) << false << false << QList<int>{2};
    }

    void order()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(bool, group);
        QFETCH(bool, less);
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSortRole(role);
        m.setSortOrder(Qt::SortOrder(order));
        m.setGroupresults(group);
        m.setShowless(less);
        QTEST(shown(m), "ids");
        QCOMPARE(m.totalexpected(), 12); // totals cover hidden rows too
    }

    void nothingShown()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setShowless(false);
        m.setShowsame(false);
        m.setShowmore(false);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.totalactual(), 7);
    }

    // Every word must occur, ignoring case, in some value of the row.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("title word") << "shirt" << QList<int>{1};
        QTest::newRow("two words in two values") << "RED 5" << QList<int>{1};
        QTest::newRow("a price") << "42" << QList<int>{2};
        QTest::newRow("a comparison label") << "less than" << QList<int>{1, 3, 4};
        QTest::newRow("blanks only") << "   " << QList<int>{1, 3, 2, 4};
        QTest::newRow("no match") << "zebra" << QList<int>{};
    }

    void search()
    {
        QFETCH(QString, text);
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSearch(text);
        QTEST(shown(m), "ids");
    }

    // A search or filter still set applies to the rows of a new load.
    void matchesKeptOverLoad()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSearch("jeans");
        QCOMPARE(shown(m), QList<int>{2});
        m.load(1);
        QCOMPARE(shown(m), QList<int>{2});
        m.setSearch(QString());
        m.setFiltermap({{"brand_ids", "1"}});
        QCOMPARE(shown(m), (QList<int>{1, 3}));
        m.load(1);
        QCOMPARE(shown(m), (QList<int>{1, 3}));
        m.setFiltermap({});
        QCOMPARE(shown(m), (QList<int>{1, 3, 2, 4}));
    }

    // Tag batches: each EPC once per level, only live tags of live
    // products, only hexadecimal EPCs, a batch of known tags runs nothing.
    void addTags_data()
    {
        QTest::addColumn<QStringList>("epcs");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("queries");
        QTest::addColumn<QStringList>("after"); // "product=expected/actual"
        QTest::newRow("same EPC twice counts once")
            << QStringList{"E003", "E003"} << false << 1 << QStringList{"2=2/5"};
        QTest::newRow("held by the other level still counts")
            << QStringList{"E002"} << false << 1 << QStringList{"1=5/4"};
        QTest::newRow("held by the loaded set is not counted again")
            << QStringList{"E001"} << false << 0 << QStringList{"1=5/3"};
        QTest::newRow("dead, sold, deleted product, no item")
            << QStringList{"E006", "E007", "E008", "E009"} << true << 1 << QStringList{"1=5/3", "4=1/0"};
        QTest::newRow("not hexadecimal") << QStringList{"E00Z' OR '1'='1"} << true << 0 << QStringList{"1=5/3"};
        QTest::newRow("new product is appended")
            << QStringList{"E003", "E004", "E005"} << true << 1 << QStringList{"2=3/4", "3=5/0", "5=1/0"};
    }

    void addTags()
    {
        QFETCH(QStringList, epcs);
        QFETCH(bool, expected);
        PlanogramQuantityTableModel m;
        m.load(1);
        QTEST(statements([&] { m.addTags(epcs, expected); }), "queries");
        QFETCH(QStringList, after);
        for (const QString &entry : after) {
            const int id = entry.section('=', 0, 0).toInt();
            QCOMPARE(levels(m, id), entry.section('=', 1));
        }
        // the same batch again runs no statement
        QCOMPARE(statements([&] { m.addTags(epcs, expected); }), 0);
        for (const QString &entry : after)
            QCOMPARE(levels(m, entry.section('=', 0, 0).toInt()), entry.section('=', 1));
    }

    // A batch of three products, one new: two row changes, one row
    // appended at the end with empty store stock and loaded counts 0.
    void batchNotices()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSearch("green"); // only product 3 shows
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy products(&m, &PlanogramQuantityTableModel::productsChanged);
        m.addTags({"E001", "E002", "E003", "E004", "E005"}, false); // E001 held already
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(shown(m), (QList<int>{3, 5}));
        QCOMPARE(changed.count(), 1); // products 1 and 2 change unseen
        QCOMPARE(m.getQuantity(1, false), 4);
        QCOMPARE(m.getQuantity(2, false), 5);
        QCOMPARE(m.products(), 5);
        QCOMPARE(products.count(), 1);
        const QVariantMap row = m.get(m.rowCount() - 1);
        QCOMPARE(row.value("product_id").toInt(), 5);
        QCOMPARE(row.value("actual").toInt(), 1);
        QCOMPARE(row.value("expected").toInt(), 0);
        QCOMPARE(row.value("origactual").toInt(), 0);
        QVERIFY(row.value("storewide").isNull());
        QCOMPARE(m.totalactual(), 7 + 4);
    }

    // Taking tags out: only those the level holds, never below 0.
    void removeTags_data()
    {
        QTest::addColumn<int>("setActual"); // the count of product 1 set by hand first, or -1
        QTest::addColumn<QStringList>("epcs");
        QTest::addColumn<int>("queries");
        QTest::addColumn<QString>("product1");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("held tag") << -1 << QStringList{"E001", "E001"} << 1 << "5/2" << QStringList{"E00A"};
        QTest::newRow("not held") << -1 << QStringList{"E002", "E003"} << 0 << "5/3" << QStringList{"E001", "E00A"};
        QTest::newRow("count lowered by hand stops at 0")
            << 0 << QStringList{"E001"} << 1 << "5/0" << QStringList{"E00A"};
    }

    void removeTags()
    {
        QFETCH(int, setActual);
        QFETCH(QStringList, epcs);
        PlanogramQuantityTableModel m;
        m.load(1);
        if (setActual >= 0)
            m.setQuantity(1, setActual, false);
        QTEST(statements([&] { m.removeTags(epcs, false); }), "queries");
        QTEST(levels(m, 1), "product1");
        QTEST(m.epcs(false), "left");
        QVERIFY(m.totalactual() >= 0);
    }

    // A recorded EPC without a product comes out of the list, changing no count.
    void removeUnresolvedTag()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.addTags({"E009"}, true);
        QCOMPARE(m.epcs(true), (QStringList{"E002", "E009"}));
        m.removeTags({"E009"}, true);
        QCOMPARE(m.epcs(true), QStringList{"E002"});
        QCOMPARE(m.totalexpected(), 12);
    }

    // Counts by hand.
    void handEdits_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("product");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("rows");
        QTest::newRow("decrease to nothing removes the row") << "dec" << 4 << true << "-" << 3;
        QTest::newRow("decrease actual at 0 keeps expected") << "dec" << 3 << false << "4/0" << 4;
        QTest::newRow("decrease unknown product") << "dec" << 6 << true << "-" << 4;
        QTest::newRow("increase known") << "inc" << 2 << false << "2/5" << 4;
        QTest::newRow("increase live product") << "inc" << 6 << true << "1/0" << 5;
        QTest::newRow("increase deleted product") << "inc" << 7 << true << "-" << 4;
        QTest::newRow("set negative") << "set-5" << 1 << true << "0/3" << 4;
        QTest::newRow("set 0 adds a live product") << "set0" << 6 << true << "0/0" << 5;
    }

    void handEdits()
    {
        QFETCH(QString, op);
        QFETCH(int, product);
        QFETCH(bool, expected);
        PlanogramQuantityTableModel m;
        m.load(1);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        if (op == "dec")
            m.decreaseQuantity(product, expected);
        else if (op == "inc")
            m.increaseQuantity(product, expected);
        else
            m.setQuantity(product, op.mid(3).toInt(), expected);
        QTEST(levels(m, product), "after");
        QTEST(m.rowCount(), "rows");
        QCOMPARE(m.products(), m.rowCount());
        QCOMPARE(removed.count(), op == "dec" && m.rowCount() == 3 ? 1 : 0);
    }

    // Clearing a level keeps its tags: they are not counted again.
    void clearLevel()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.clearLevel(true);
        QCOMPARE(m.totalexpected(), 0);
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.epcs(true), QStringList{"E002"});
        QVERIFY(m.unsavedchanges());
        m.addTags({"E002", "E003"}, true);
        QCOMPARE(m.getQuantity(1, true), 0);
        QCOMPARE(m.getQuantity(2, true), 1);

        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.clearQuantities();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.totalactual(), 0);
        QVERIFY(m.epcs(true).isEmpty());
        QCOMPARE(reset.count(), 1);
    }

    // A row's product columns are read when it is first shown, a page of
    // rows at a time, wherever a view starts; the values are the product's.
    void readOnDemand_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QList<int> forward, backward;
        for (int row = 0; row < Shelf::kCount; ++row)
            forward << row;
        for (int row = Shelf::kCount - 1; row >= 0; row -= 3)
            backward << row;
        QTest::newRow("in order") << forward;
        QTest::newRow("every third row from the end") << backward;
        QTest::newRow("the last row, then the first") << QList<int>{Shelf::kCount - 1, 0, Shelf::kCount / 2};
    }

    void readOnDemand()
    {
        QFETCH(QList<int>, rows);
        QVERIFY(shelf());
        PlanogramQuantityTableModel m;
        m.load(1);
        QCOMPARE(m.rowCount(), Shelf::kCount);
        for (int row : rows) {
            // the row as a page reads it first, then as a view shows it
            const QVariantMap got = m.get(row);
            const int id = got.value("product_id").toInt();
            QCOMPARE(got.value("title").toString(), QStringLiteral("Item %1").arg(id));
            QCOMPARE(Shelf::shown(m, row), Shelf::item(id));
            QCOMPARE(cell(m, row, "expected").toInt(), id % 5 + 1);
        }
        QVERIFY(!m.get(0).contains(QuantityTable::kReadMark));
    }

    // What a view has shown stays as read; a row beyond the pages read so
    // far shows the product as it is when it is first shown.
    void readWhenFirstShown()
    {
        QVERIFY(shelf());
        PlanogramQuantityTableModel m;
        m.load(1);
        const int first = cell(m, 1, "product_id").toInt();
        QCOMPARE(cell(m, 0, "title").toString(), QStringLiteral("Item %1").arg(cell(m, 0, "product_id").toInt()));
        QVERIFY(SqlTest::exec("UPDATE products SET title='Renamed ' || product_id"));
        QCOMPARE(cell(m, 1, "title").toString(), QStringLiteral("Item %1").arg(first));
        const int last = cell(m, Shelf::kCount - 1, "product_id").toInt();
        QCOMPARE(cell(m, Shelf::kCount - 1, "title").toString(), QStringLiteral("Renamed %1").arg(last));
        QCOMPARE(cell(m, Shelf::kCount - 1, "expected").toInt(), last % 5 + 1);
    }

    // Sorting on a product column orders every row by the product's value,
    // equal values by product id (ascending order: higher id first).
    void sortProductColumns_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::newRow("title ascending") << QByteArray("title") << int(Qt::AscendingOrder);
        QTest::newRow("price group descending") << QByteArray("pricegroup1") << int(Qt::DescendingOrder);
        QTest::newRow("custom field ascending") << QByteArray("productfield1") << int(Qt::AscendingOrder);
        QTest::newRow("brand descending") << QByteArray("brand") << int(Qt::DescendingOrder);
    }

    void sortProductColumns()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QVERIFY(shelf());
        const int column = Shelf::roles().indexOf(role);
        // the key each product sorts by: its shown value, prices by amount
        const auto key = [&](int n) {
            return role == "pricegroup1" ? QString::number(n + 0.5, 'f', 1).rightJustified(8, '0')
                                         : Shelf::item(n).section('|', column, column).toLower();
        };
        QList<int> ids;
        for (int n = Shelf::kLast; n >= Shelf::kFirst; --n)
            ids << n;
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return key(a) < key(b); });
        if (order == Qt::DescendingOrder)
            std::reverse(ids.begin(), ids.end());

        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSortRole(role);
        m.setSortOrder(Qt::SortOrder(order));
        QCOMPARE(shown(m), ids);
        for (int row = 0; row < m.rowCount(); ++row)
            QCOMPARE(Shelf::shown(m, row), Shelf::item(ids.at(row)));
    }

    // A search matches the product columns of every row, read or not.
    void searchProductColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("parity"); // 1 odd products, 0 even, -1 the one product 123
        QTest::newRow("custom field") << "winter" << 0;
        QTest::newRow("brand and custom field") << "SUMMER acme" << 1;
        QTest::newRow("sku") << "i123" << -1;
    }

    void searchProductColumns()
    {
        QFETCH(QString, text);
        QFETCH(int, parity);
        QVERIFY(shelf());
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setSearch(text);
        QList<int> ids = shown(m);
        std::sort(ids.begin(), ids.end());
        QList<int> expected;
        for (int n = Shelf::kFirst; n <= Shelf::kLast; ++n)
            if (parity < 0 ? n == 123 : n % 2 == parity)
                expected << n;
        QCOMPARE(ids, expected);
    }

    // The CSV export lists every row with the product's columns.
    void exportEveryRow()
    {
        QVERIFY(shelf());
        PlanogramQuantityTableModel m;
        m.load(1);
        const QStringList lines = Shelf::exported(&m);
        QCOMPARE(lines.size(), Shelf::kCount + 1);
        for (int row = 0; row < Shelf::kCount; ++row)
            QCOMPARE(Shelf::missing(lines.at(row + 1), cell(m, row, "product_id").toInt()), QStringList());
    }

    // A product deleted after the load keeps its row and counts; its
    // product columns are empty, so it sorts first and matches no search
    // on them.
    void productDeletedAfterLoad()
    {
        QVERIFY(shelf());
        PlanogramQuantityTableModel m;
        m.load(1);
        const int total = m.totalexpected();
        QVERIFY(SqlTest::exec("DELETE FROM products WHERE product_id=105"));
        m.setSortRole("title");
        m.setSortOrder(Qt::AscendingOrder);
        QCOMPARE(cell(m, 0, "product_id").toInt(), 105);
        QVERIFY(cell(m, 0, "title").toString().isEmpty());
        QCOMPARE(cell(m, 0, "expected").toInt(), 105 % 5 + 1);
        QCOMPARE(cell(m, 0, "pricegroup1").toString(), QLocale("en_GB").toCurrencyString(0.0));
        QCOMPARE(Shelf::shown(m, 1), Shelf::item(101));
        QCOMPARE(m.totalexpected(), total);
        QCOMPARE(m.rowCount(), Shelf::kCount);
        m.setSearch("item");
        QCOMPARE(m.rowCount(), Shelf::kCount - 1);
        QVERIFY(!shown(m).contains(105));
    }

    // Outside the visible rows get answers an empty map.
    void getOutside()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        QVERIFY(m.get(-1).isEmpty());
        QVERIFY(m.get(4).isEmpty());
        QCOMPARE(m.get(0).value("product_id").toInt(), 1);
        QCOMPARE(m.get(0).value("title").toString(), QString("Red Shirt"));
        QCOMPARE(m.getQuantity(6), 0);
    }

    // The changed-rows proxy follows the table's edits as they happen.
    void changedRowsProxy()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        PlanogramChangedFilterModel changed;
        changed.setSourceModel(&m);
        changed.setEditExpected(true);
        QCOMPARE(changed.rowCount(), 0);
        m.increaseQuantity(2, true);
        QCOMPARE(changed.rowCount(), 1);
        m.decreaseQuantity(2, true); // back to its loaded count
        QCOMPARE(changed.rowCount(), 0);
        m.addTags({"E005"}, true);   // a new row, scanned
        QCOMPARE(changed.rowCount(), 1);
        m.setQuantity(5, 0, true);
        QCOMPARE(changed.rowCount(), 0);
        m.addTags({"E003"}, false); // only the actual level changed
        QCOMPARE(changed.rowCount(), 0);
        changed.setEditExpected(false);
        QCOMPARE(changed.rowCount(), 1);
    }

    // The changed counts go into the two sets with the levels' tags.
    void save()
    {
        PlanogramQuantityTableModel m;
        m.load(1);
        m.addTags({"E003"}, false);                // p2 actual 5
        m.setQuantity(3, 0, true);                  // p3 gone from the plan
        m.setQuantity(6, 4, true);                  // p6 planned, not found
        m.removeTags({"E00A"}, false);              // p2 actual 4
        const int sets = number("SELECT COUNT(*) FROM quantities");
        m.refresh(); // edits leave unsavedchanges to the next refresh
        QVERIFY(m.unsavedchanges());
        QVERIFY(m.save());
        QCOMPARE(setContents(21), (QStringList{"1:3", "2:4", "E001", "E003"}));
        QCOMPARE(setContents(22), (QStringList{"1:5", "2:2", "4:1", "6:4", "E002"}));
        QCOMPARE(number("SELECT COUNT(*) FROM quantities"), sets);
        QVERIFY(m.unsavedchanges()); // a save leaves the loaded values
        QVERIFY(m.save());          // and saving again writes the same
        QCOMPARE(setContents(22), (QStringList{"1:5", "2:2", "4:1", "6:4", "E002"}));
        m.load(1);
        QVERIFY(!m.unsavedchanges());
        QCOMPARE(levels(m, 6), QString("4/0"));
    }

    // A save writes what changed since the load or the last save: the other
    // rows and tags of both sets keep their stamps.
    void saveWritesWhatChanged_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("written"); // "set:product" rows and "set:EPC" tags stamped again
        QTest::addColumn<int>("sets");            // sets stamped
        QTest::newRow("nothing changed") << "save" << QStringList{} << 0;
        QTest::newRow("a tag placed") << "a+ E003 ; save" << QStringList{"21:2", "21:E003"} << 1;
        QTest::newRow("a unit added by hand") << "a++ 1 ; save" << QStringList{"21:1"} << 1;
        QTest::newRow("a tag taken off the plan") << "e- E002 ; save" << QStringList{"22:1", "22:E002"} << 1;
        QTest::newRow("a planned count typed") << "e= 3 6 ; save" << QStringList{"22:3"} << 1;
        // A typed current stock writes its product's tags as found now.
        QTest::newRow("a current stock typed") << "a= 2 5 ; save" << QStringList{"21:2", "21:E00A"} << 1;
        QTest::newRow("a row gone by hand") << "e-- 4 ; save" << QStringList{"22:4"} << 1;
        QTest::newRow("saved twice, the second without changes") << "a++ 1 ; save ; save" << QStringList{"21:1"} << 1;
    }

    void saveWritesWhatChanged()
    {
        QFETCH(QString, script);
        const QString old = QStringLiteral("2000-01-01 00:00:00");
        for (const char *table : {"quantityproducts", "quantitytags", "quantities"})
            QVERIFY(SqlTest::exec(QStringLiteral("UPDATE %1 SET modified=?").arg(QLatin1String(table)), {old}));
        PlanogramQuantityTableModel m;
        m.load(1);
        QVERIFY(edit(m, script));
        QStringList written;
        for (const QVariantList &r : SqlTest::rows(QStringLiteral(
                 "SELECT quantity_id||':'||product_id FROM quantityproducts WHERE modified>'%1' UNION ALL SELECT "
                 "qt.quantity_id||':'||t.epc FROM quantitytags qt JOIN productinstances pi ON "
                 "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON t.transponder_id=pi.transponder_id "
                 "WHERE qt.modified>'%1' ORDER BY 1").arg(old)))
            written << r.at(0).toString();
        QTEST(written, "written");
        QTEST(number(QStringLiteral("SELECT COUNT(*) FROM quantities WHERE modified>'%1'").arg(old)), "sets");
    }

    // A count moved on the page (tags or units added or taken off) moves
    // the stored count, which may have moved since the load (a download:
    // here two units of product 2 sold elsewhere); a typed count, or a
    // level counted again from nothing, is the count.
    void saveMovesOrSets_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("actualSet");
        QTest::addColumn<QStringList>("expectedSet");
        const QStringList plan{"1:5", "2:2", "3:4", "4:1", "E002"};
        QTest::newRow("a tag placed") << "a+ E003 ; save" << QStringList{"1:3", "2:3", "E001", "E003", "E00A"} << plan;
        QTest::newRow("a unit added by hand") << "a++ 2 ; save" << QStringList{"1:3", "2:3", "E001", "E00A"} << plan;
        QTest::newRow("a unit taken off by hand") << "a-- 2 ; save" << QStringList{"1:3", "2:1", "E001", "E00A"} << plan;
        QTest::newRow("a tag taken off") << "a- E00A ; save" << QStringList{"1:3", "2:1", "E001"} << plan;
        QTest::newRow("a count typed") << "a= 2 7 ; save" << QStringList{"1:3", "2:7", "E001", "E00A"} << plan;
        QTest::newRow("the level cleared and a tag counted")
            << "a0 ; a+ E003 ; save" << QStringList{"2:1", "E001", "E003", "E00A"} << plan;
        // Each save moves by what moved since the one before.
        QTest::newRow("a unit added, saved, taken off again, saved")
            << "a++ 2 ; save ; a-- 2 ; save" << QStringList{"1:3", "2:2", "E001", "E00A"} << plan;
        QTest::newRow("a count typed, saved, then a unit added")
            << "a= 2 7 ; save ; a++ 2 ; save" << QStringList{"1:3", "2:8", "E001", "E00A"} << plan;
        QTest::newRow("a planned row taken away by hand")
            << "e-- 4 ; save" << QStringList{"1:3", "2:2", "E001", "E00A"} << QStringList{"1:5", "2:2", "3:4", "E002"};
    }

    void saveMovesOrSets()
    {
        QFETCH(QString, script);
        PlanogramQuantityTableModel m;
        m.load(1);
        QVERIFY(SqlTest::exec("UPDATE quantityproducts SET total=total-2 WHERE quantity_id=21 AND product_id=2"));
        QVERIFY(edit(m, script));
        QTEST(setContents(21), "actualSet");
        QTEST(setContents(22), "expectedSet");
    }

    // A count a copy left below zero (a set that counted fewer units than
    // its tags, a unit sold off it since) moves by what moved on the page,
    // as any other: a unit placed there is one more.
    void saveMovesACountBelowZero_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("actualSet");
        QTest::newRow("a tag placed") << "a+ E003 ; save" << QStringList{"1:3", "E001", "E003", "E00A"};
        QTest::newRow("a unit added by hand") << "a++ 2 ; save" << QStringList{"1:3", "E001", "E00A"};
        QTest::newRow("a tag placed, saved, then a unit added by hand")
            << "a+ E003 ; save ; a++ 2 ; save" << QStringList{"1:3", "2:1", "E001", "E003", "E00A"};
    }

    void saveMovesACountBelowZero()
    {
        QFETCH(QString, script);
        QVERIFY(SqlTest::exec("UPDATE quantityproducts SET total=-1, tagged=0, untagged=-1 WHERE quantity_id=21 AND "
                              "product_id=2"));
        PlanogramQuantityTableModel m;
        m.load(1);
        QVERIFY(edit(m, script));
        QTEST(setContents(21), "actualSet");
    }

    // A typed current stock writes that product's tags as found now; the
    // tags of a product left as it was keep their rows as they were.
    void saveWritesTypedTags()
    {
        QVERIFY(SqlTest::exec("UPDATE quantitytags SET modified='2000-01-01 00:00:00' WHERE quantity_id=21"));
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setQuantity(2, 5, false);
        QVERIFY(m.save());
        const QString stamp = QStringLiteral("SELECT modified FROM quantitytags WHERE quantity_id=21 AND "
                                             "productinstance_id=? AND status=0");
        QVERIFY(SqlTest::scalar(stamp, {10}).toString() > QLatin1String("2000-01-01 00:00:00")); // E00A, p2
        QCOMPARE(SqlTest::scalar(stamp, {1}).toString(), QString("2000-01-01 00:00:00")); // E001, p1
        QCOMPARE(setContents(21), (QStringList{"1:3", "2:5", "E001", "E00A"}));
    }

    // An empty table without sets makes both, empty.
    void saveMakesSets()
    {
        PlanogramQuantityTableModel m;
        QVERIFY(m.save());
        QVERIFY(m.actualquantity_id() > 32);
        QCOMPARE(SqlTest::scalar("SELECT owner FROM quantities WHERE quantity_id=?", {m.actualquantity_id()}).toString(),
                 QString("planogramactual"));
        QCOMPARE(SqlTest::scalar("SELECT owner FROM quantities WHERE quantity_id=?", {m.expectedquantity_id()})
                     .toString(),
                 QString("planogramexpected"));
        QVERIFY(setContents(m.expectedquantity_id()).isEmpty());
    }

    // A failing write answers false and leaves the set as it was.
    void saveFails_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("actualSet");
        QTest::newRow("product rows") << "BEFORE INSERT ON quantityproducts" << QStringList{"1:3", "2:4", "E001", "E00A"};
        QTest::newRow("tag rows") << "BEFORE INSERT ON quantitytags" << QStringList{"1:3", "2:4", "E001", "E00A"};
        // Both sets are written in one transaction.
        QTest::newRow("the plan's rows") << "BEFORE INSERT ON quantityproducts WHEN NEW.quantity_id=22"
                                         << QStringList{"1:3", "2:4", "E001", "E00A"};
    }

    void saveFails()
    {
        QFETCH(QString, trigger);
        PlanogramQuantityTableModel m;
        m.load(1);
        m.setQuantity(1, 9, false);
        m.setQuantity(3, 7, true);
        QVERIFY(StockTest::failOn(trigger));
        QVERIFY(!m.save());
        QTEST(setContents(21), "actualSet");
    }

    // The area loads its table and saves it into its sets before its row;
    // a failing set write is reported and leaves the area row alone.
    void areaProducts()
    {
        AreaModel area;
        area.setArea_id(1);
        PlanogramQuantityTableModel *table = area.products();
        QCOMPARE(shown(*table), (QList<int>{1, 3, 2, 4}));
        table->increaseQuantity(6, true);
        QSignalSpy ok(&area, &AreaModel::saveSuccessful);
        QSignalSpy failed(&area, &AreaModel::saveFailed);
        area.save();
        QCOMPARE(ok.count(), 1);
        QVERIFY(setContents(22).contains("6:1"));

        table->increaseQuantity(6, true);
        const QStringList before = StockTest::dump({"areas", "quantityproducts"});
        QVERIFY(StockTest::failOn("BEFORE INSERT ON quantityproducts"));
        area.setDescription("changed");
        area.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(failed.last().at(0).toString(), QString("An error occured when trying to save the product quantities"));
        QCOMPARE(StockTest::dump({"areas", "quantityproducts"}), before);

        area.setArea_id(2);
        QCOMPARE(area.products()->rowCount(), 0); // its actual set holds one tag but no counts
        QCOMPARE(area.products()->epcs(false), QStringList{"E00A"});
    }
};

RAVEL_TEST_MAIN(TestPlanogramTable)
#include "tst_planogramtable.moc"
