// ProductsModel: columns and roles, text, barcode, EPC and id searches,
// filters, sorting, totals and the stock at a location.

#include "filterfixture.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/products/productsmodel.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QSqlError>
#include <QSqlQuery>

using ProductFixture::exec;

// Drives ProductsModel through its searches, filters, sort orders and settings, and compares the
// rows it lists with known product ids or with a plain SQL statement. Some lists are chosen on
// another thread, so the tests read rows through rowIds(), which first waits in settled() until
// the model has stopped searching; value() then looks up a cell by role name. The fixture has four
// live products, listed by default as 5, 1, 2, 4, and most expected lists build on that. init()
// renews the database, the current location and the saved column settings, because tests change
// them.
class TestProductsModel : public QObject
{
    Q_OBJECT

    // A text search or a filtered list is chosen off the interface thread.
    static bool settled(ProductsModel &m)
    {
        // qWaitFor() keeps the event loop running, so a result handed over from another thread can
        // reach the model; a blocking wait would hold it back. After 120000 ms, two minutes, it
        // gives up and returns false.
        return QTest::qWaitFor([&] { return !m.searching(); }, 120000);
    }
    // Waits for the list and returns its product ids in order. A timeout gives {-1}, which cannot
    // be mistaken for an empty result. The loop goes by count(), not rowCount(), which covers only
    // the first 256 rows of a longer list until more are fetched.
    static QList<int> rowIds(ProductsModel &m)
    {
        if (!settled(m))
            return {-1};
        QList<int> out;
        // Roles are looked up by name because their set depends on the price groups and product
        // fields in the database.
        const int role = m.roleNames().key("product_id");
        for (int i = 0; i < m.count(); ++i)
            out << m.data(m.index(i, 0), role).toInt();
        return out;
    }
    static QVariant value(ProductsModel &m, int row, const QByteArray &name)
    {
        // For a name that is not among the roles, key() returns 0, which is Qt::DisplayRole, so a
        // misspelt name is not reported here.
        return m.data(m.index(row, 0), m.roleNames().key(name));
    }

private slots:
    void init()
    {
        QVERIFY(FilterFixture::create());
        FilterFixture::setCurrentLocation(0);
        // Column settings are kept outside the database, so they would outlast create(): a price
        // group hidden by one test would still be hidden in the next.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("productlist"));
    }

    void rolesFollowColumns()
    {
        // Live price groups and product fields each give a role; retired
        // ones give none, and the other roles stay.
        ProductsModel m(nullptr, false);
        const QList<QByteArray> live = m.roleNames().values();
        const QList<QByteArray> optional{"pricegroup1", "pricegroup2", "productfield1", "productfield2"};
        for (const QByteArray &name : optional + QList<QByteArray>{"product_id", "modifiedby", "imagesmall", "formattedprice"})
            QVERIFY2(live.contains(name), name.constData());
        // With false as the second argument the model sets up its roles but reads no products,
        // hence 0 rows despite the four live ones.
        QCOMPARE(m.rowCount(), 0);

        exec("UPDATE productpricegroups SET status=1");
        exec("UPDATE productfields SET status=1");
        // initialise() works out the columns again on the same model, now that no group or field
        // is live.
        m.initialise(false);
        const QList<QByteArray> bare = m.roleNames().values();
        for (const QByteArray &name : optional)
            QVERIFY2(!bare.contains(name), name.constData());
        QVERIFY(bare.contains("imagesmall") && bare.contains("formattedprice") && bare.contains("product_id"));
        // The sizes show that exactly the four optional roles went, and that no other role was
        // lost or added on the way.
        QCOMPARE(bare.size(), live.size() - optional.size());
    }

    void resetListsLiveNewestFirst()
    {
        ProductsModel m;
        // Product 3 is not listed. The checks below go by position: row 1 is product 1 and row 3
        // is product 4, which shows no creation date.
        QCOMPARE(rowIds(m), QList<int>({5, 1, 2, 4}));
        QCOMPARE(m.totalrows(), 4);
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 4);
        QCOMPARE(value(m, 1, "category").toString(), QStringLiteral("Frames"));
        QCOMPARE(value(m, 1, "createdby").toString(), QStringLiteral("Alice"));
        QCOMPARE(value(m, 1, "productfield1").toString(), QStringLiteral("Red"));
        // The GTIN is compared as a text variant, not as a number.
        QCOMPARE(value(m, 1, "gtin"), QVariant(QStringLiteral("4006381333931")));
        QCOMPARE(value(m, 1, "pricegroup1").toString(), RavelHelper::formatCurrency(19.99, "EUR").toString());
        QCOMPARE(value(m, 1, "price").toString(), RavelHelper::formatCurrency(12.5, "GBP").toString());
        QCOMPARE(value(m, 3, "created").toString(), QString());
        QDateTime utc(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
        // The stored time is UTC and the list shows local time. Converting it here as well lets
        // the test pass in any time zone.
        QCOMPARE(value(m, 1, "created").toString(), utc.toLocalTime().toString(Qt::TextDate));
        // A role number the model does not know gives an invalid value.
        QVERIFY(!m.data(m.index(0, 0), 400).isValid());
    }

    // The GTIN column shows nothing for a product without one (stored as 0
    // or as nothing), as the details page does.
    void gtinColumn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("EAN-13") << "4006381333931" << "4006381333931";
        // The number is shown as stored: these 11 digits get no leading zero to make up the 12 of
        // a UPC-A.
        QTest::newRow("UPC-A") << "36000291452" << "36000291452";
        QTest::newRow("none, as 0") << "0" << "";
        // This text goes into the statement without quotes, so it becomes an SQL NULL and not a
        // word.
        QTest::newRow("none, as nothing") << "NULL" << "";
    }
    void gtinColumn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        exec(QStringLiteral("UPDATE products SET gtin=%1 WHERE product_id=2").arg(stored));
        ProductsModel m;
        const int row = rowIds(m).indexOf(2);
        // indexOf() gives -1 for a product that is not listed, and value() would then read from an
        // invalid index.
        QVERIFY(row >= 0);
        QCOMPARE(value(m, row, "gtin").toString(), shown);
        exec("UPDATE products SET gtin=0 WHERE product_id=2");
    }

    void hiddenColumnKeepsRole()
    {
        // The setting is written before the model is built, so that the model starts with this
        // column hidden.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("productlist/pricegroup1", false);
        ProductsModel m;
        QVERIFY(m.roleNames().values().contains("pricegroup1"));
        // Product 1 has 19.99 in this group, but the hidden column is not read, so its role gives
        // a formatted 0. The next check confirms that the statement leaves out the ppg1 join
        // altogether.
        QCOMPARE(value(m, 1, "pricegroup1").toString(), RavelHelper::formatCurrency(0, "EUR").toString());
        QVERIFY(!m.lastQuery().contains("ppg1"));
    }

    void textSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        // Blanks around and between the words do not count; what is left is two words, and a
        // product must match both.
        QTest::newRow("two words, many blanks") << "  acme   round " << QList<int>{1};
        QTest::newRow("words in different columns") << "frames upc" << QList<int>{4};
        QTest::newRow("apostrophe as typed") << "o'neil" << QList<int>{2};
        QTest::newRow("custom value") << "red" << QList<int>{1};
        QTest::newRow("price group amount") << "50" << QList<int>{5};
        // The underscore stands for any one character, as in SQL LIKE, so c_t finds the product
        // that "cat" finds further down.
        QTest::newRow("wildcard") << "c_t" << QList<int>{5};
        QTest::newRow("blanks only keep the order") << "   " << QList<int>{5, 1, 2, 4};
        QTest::newRow("no match") << "zzz" << QList<int>{};
        QTest::newRow("category title") << "sun" << QList<int>{5};
        QTest::newRow("manufacturer title") << "other" << QList<int>{5};
        QTest::newRow("creator and modifier names") << "alice bob" << QList<int>{1};
        QTest::newRow("own column and joined column") << "cat zeta" << QList<int>{5};
        // Each word has a match of its own, round in product 1 and zeta in product 5, but no
        // single product has both.
        QTest::newRow("a word in no column of the product") << "round zeta" << QList<int>{};
    }
    void textSearch()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        ProductsModel m;
        m.setSearch(text);
        m.performSearch(text);
        QCOMPARE(rowIds(m), expected);
        QVERIFY(settled(m));
        // filteredrows() follows the search, while totalrows() goes on counting all live products.
        QCOMPARE(m.filteredrows(), expected.size());
        QCOMPARE(m.totalrows(), 4);
    }

    // Searching a hidden price group's amount finds nothing through it.
    void hiddenColumnIsNotSearched()
    {
        // Product 1 costs 19.99 in this group, so the search would find it if the column were
        // shown.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("productlist/pricegroup1", false);
        ProductsModel m;
        m.setSearch("19.99");
        m.performSearch("19.99");
        QCOMPARE(rowIds(m), QList<int>{});
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 0);
    }

    // A product with two live values of one custom field is one row with
    // both values, and counts once.
    void oneRowPerProduct()
    {
        // Product 1 already has the value Red; this adds Blue in the same field, and a plain join
        // would now list the product twice.
        exec("INSERT INTO productfieldproducts (productfieldproduct_id, product_id, productfieldvalue_id, status) VALUES (2, 1, 2, 0)");
        ProductsModel m;
        QCOMPARE(rowIds(m), QList<int>({5, 1, 2, 4}));
        // The order in which the two values are joined is left open, so they are split and sorted
        // before comparing.
        QStringList values = value(m, 1, "productfield1").toString().split(QStringLiteral(", "));
        values.sort();
        QCOMPARE(values, QStringList({"Blue", "Red"}));
        QCOMPARE(m.totalrows(), 4);
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 4);
        m.setSearch("blue");
        m.performSearch("blue");
        QCOMPARE(rowIds(m), QList<int>{1});
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 1);
        // Filter and text apply together: brand 1 has products 1 and 4, but only product 1 has
        // Blue.
        m.setFiltermap({{"brand_ids", "1"}});
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 1);
        // An id search sets the text aside: product 4 is listed although it does not match "blue".
        m.searchProductIds({"1", "4"});
        QCOMPARE(rowIds(m), QList<int>({1, 4}));
        // A second price in one group does not repeat the product either.
        exec("INSERT INTO productprices (productprice_id, product_id, productpricegroup_id, amount, status) VALUES (9, 1, 1, 5, 0)");
        m.setFiltermap(QVariantMap());
        m.reset();
        QCOMPARE(rowIds(m), QList<int>({5, 1, 2, 4}));
        QCOMPARE(m.totalrows(), 4);
    }

    void barcodeSearch()
    {
        ProductsModel m;
        m.searchBarcode("5012345678900");
        QCOMPARE(rowIds(m), QList<int>{5});
        m.searchBarcode("4006381333931");
        QCOMPARE(rowIds(m), QList<int>{1});
        m.searchBarcode("1234567890128");
        QCOMPARE(rowIds(m), QList<int>{});
        // An empty barcode lifts the restriction and lists all four products; it does not look for
        // products without a number.
        m.searchBarcode(QString());
        QCOMPARE(rowIds(m).size(), 4);
    }

    void epcSearch()
    {
        // This gives product 1 a second tagged item. An EPC search lists one row for each tag
        // found, so product 1 is expected twice, and the unknown EPC adds nothing.
        exec("INSERT INTO transponders (transponder_id, epc, status) VALUES (3, 'E200CCCC', 0)");
        exec("INSERT INTO productinstances (productinstance_id, transponder_id, product_id, status) VALUES (3, 3, 1, 0)");
        ProductsModel m;
        m.searchEpcs({"E200AAAA", "E200CCCC", "E200BBBB", "UNKNOWN"});
        QList<int> got = rowIds(m);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, QList<int>({1, 1, 2}));
        // The quotes must stay part of the searched text. Pasted bare into the statement, they
        // would end the text early and make the condition true for all rows.
        m.searchEpcs({"x' OR '1'='1"});
        QCOMPARE(rowIds(m), QList<int>{});
        // An empty EPC list shows all products, whereas an empty id list, in
        // idRestrictionSurvivesRefresh(), shows none.
        m.searchEpcs({});
        QCOMPARE(rowIds(m).size(), 4);
    }

    void idRestrictionSurvivesRefresh()
    {
        ProductsModel m(nullptr, false);
        m.searchProductIds({});
        QCOMPARE(m.count(), 0);
        m.searchProductIds({"2", "1", "3"});
        // Product 3 is not live and drops out, and the rows follow the model's sort order, not the
        // order of the ids given.
        QCOMPARE(rowIds(m), QList<int>({1, 2}));
        // Refreshing and sorting both run the list again, and each must keep the restriction to
        // these ids.
        m.refresh();
        QCOMPARE(rowIds(m), QList<int>({1, 2}));
        m.setSortRole("title");
        QCOMPARE(rowIds(m), QList<int>({2, 1}));
        QSignalSpy changed(&m, &ProductsModel::product_idChanged);
        // Setting a product replaces the earlier ids, so the list shrinks to product 5 alone.
        m.setProduct_id(5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowIds(m), QList<int>{5});
    }

    void sorting_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("brand ascending") << QByteArray("brand") << int(Qt::AscendingOrder) << QList<int>{1, 4, 2, 5};
        QTest::newRow("price descending") << QByteArray("price") << int(Qt::DescendingOrder) << QList<int>{5, 2, 1, 4};
        QTest::newRow("price group alias") << QByteArray("pricegroup2") << int(Qt::DescendingOrder) << QList<int>{5, 1, 2, 4};
        QTest::newRow("instock is by created") << QByteArray("instock") << int(Qt::AscendingOrder) << QList<int>{1, 2, 4, 5};
        // A role that names no known column must not end up in the ORDER BY; the list falls back
        // to the creation date.
        QTest::newRow("unknown alias is by created") << QByteArray("pricegroup1 DESC, (SELECT 1)") << int(Qt::AscendingOrder) << QList<int>{1, 2, 4, 5};
    }
    void sorting()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        ProductsModel m;
        m.setSortOrder(Qt::SortOrder(order));
        m.setSortRole(role);
        const QList<int> got = rowIds(m);
        if (role == "instock" || role.startsWith("pricegroup1")) {
            // Ties on created: only the ends are fixed.
            QCOMPARE(got.last(), 5);
        } else if (role == "pricegroup2") {
            // Only the top row is checked for this column, so the rest of the expected list is not
            // compared.
            QCOMPARE(got.first(), 5);
        } else {
            QCOMPARE(got, expected);
        }
        // sortRole() returns what was set, even where the list is really ordered by created.
        QCOMPARE(m.sortRole(), role);
        m.reset();
        // reset() restores both the role and the direction: product 5, the newest, is first again
        // even after an ascending sort.
        QCOMPARE(m.sortRole(), QByteArray("created"));
        QCOMPARE(rowIds(m).first(), 5);
    }

    // Lists longer than a page: the rows read page by page follow the order
    // of the whole statement, ties broken by id, and the totals count every product.
    void pagesFollowTheWholeOrder_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("expression");
        // Pairs each role with the SQL that should order it. The expressions use the table aliases
        // from the joins in pagesFollowTheWholeOrder(), so the two must change together.
        const struct {
            const char *role;
            Qt::SortOrder order;
            const char *expression;
        } sorts[] = {
            {"created", Qt::DescendingOrder, "p.created DESC"},
            {"title", Qt::AscendingOrder, "p.title ASC"},
            {"category", Qt::DescendingOrder, "c.title DESC"},
            {"brand", Qt::AscendingOrder, "b.title ASC"},
            {"pricegroup1", Qt::DescendingOrder, "ppg1.amount DESC"},
            {"productfield1", Qt::AscendingOrder, "pfv1.value ASC"},
            {"createdby", Qt::DescendingOrder, "p.createdby DESC"},
        };
        // 4 live products in the fixture: 256 is one full page, 257 one row more.
        for (int extra : {252, 253, 700}) {
            // Three lengths and seven sorts make 21 data rows. The longest list has 704 products:
            // two full pages of 256 and one of 192.
            for (const auto &sort : sorts)
                QTest::addRow("%d live, %s", extra + 4, sort.role) << extra << QByteArray(sort.role) << int(sort.order) << QString(sort.expression);
        }
    }
    void pagesFollowTheWholeOrder()
    {
        QFETCH(int, extra);
        QFETCH(QByteArray, role);
        QFETCH(int, order);
        QFETCH(QString, expression);
        // One transaction for all the inserts; otherwise SQLite would commit each of them
        // separately, which is far slower.
        QSqlDatabase::database().transaction();
        // The values follow from n. For 100 the title is ZZ-100, the category 1, the brand 3, the
        // price 1, the day 11 and the creator 1. Days run from 10 to 18, so they have two digits
        // and sort correctly as text.
        for (int n = 100; n < 100 + extra; ++n) {
            // Few distinct values, so that ties cross the page boundaries.
            exec(QStringLiteral("INSERT INTO products (product_id, sku, gtin, title, category_id, brand_id, manufacturer_id, price, created, createdby, modified, status) "
                                "VALUES (%1, 'G-%1', %1, '%2-%1', %3, %4, 1, %5, '2026-01-%6 08:00:00', %7, '2026-01-01 08:00:00', 0)")
                     .arg(n)
                     .arg(n % 2 ? "YY" : "ZZ")
                     .arg(n % 3 ? 1 : 3)
                     .arg(QList<int>{1, 3, 4}.at(n % 3))
                     .arg(n % 11)
                     .arg(n % 9 + 10)
                     .arg(n % 2 + 1));
            // Every fourth product gets no price and, below, every third no field value, so the
            // sorts also have to place missing values.
            if (n % 4)
                exec(QStringLiteral("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (%1, 1, %2)").arg(n).arg(n % 5));
            if (n % 3)
                exec(QStringLiteral("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (%1, %2, 0)").arg(n).arg(n % 2 + 1));
        }
        // A retired product whose title would match the later search; it must show up in neither
        // the lists nor the counts.
        exec("INSERT INTO products (product_id, sku, title, status) VALUES (99, 'GONE', 'ZZ-gone', 1)");
        QSqlDatabase::database().commit();
        const QString joins = QStringLiteral(
            "LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
            "LEFT JOIN productprices AS ppg1 ON p.product_id=ppg1.product_id AND ppg1.productpricegroup_id=1 "
            "LEFT JOIN productfieldproducts AS pfp1 ON pfp1.product_id=p.product_id AND pfp1.status=0 AND pfp1.productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=1) "
            "LEFT JOIN productfieldvalues AS pfv1 ON pfv1.productfieldvalue_id = pfp1.productfieldvalue_id ");
        // Reads the whole order in one statement without pages, with product_id as the last key so
        // that ties have one fixed order.
        auto expected = [&](const QString &where) {
            QList<int> out;
            QSqlQuery q;
            if (!q.exec(QStringLiteral("SELECT p.product_id FROM products AS p %1 WHERE p.status=0 %2 ORDER BY %3, p.product_id ASC").arg(joins, where, expression)))
                qWarning() << q.lastError().text();
            while (q.next())
                out << q.value(0).toInt();
            return out;
        };

        ProductsModel m;
        m.setSortOrder(Qt::SortOrder(order));
        m.setSortRole(role);
        const QList<int> all = expected(QString());
        // Checks the reference first: if its statement failed, it would be an empty list, and the
        // comparisons below would mean little.
        QCOMPARE(all.size(), extra + 4);
        QCOMPARE(m.rowCount(), qMin(256, all.size()));
        // At exactly 256 products there is nothing more to fetch; at 257 there is.
        QCOMPARE(m.canFetchMore(), all.size() > 256);
        QCOMPARE(rowIds(m), all);
        QCOMPARE(m.totalrows(), all.size());
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), all.size());

        // A search that keeps about half of them, in the same order.
        m.setSearch("zz");
        m.performSearch("zz");
        // Among the added products only titles contain ZZ, so a condition on the title is enough
        // here. LIKE ignores the case of ASCII letters, as the search for "zz" requires. With 252
        // added products, the 126 even ids match.
        const QList<int> found = expected("AND p.title LIKE '%zz%'");
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), found.size());
        QCOMPARE(rowIds(m), found);
        QCOMPARE(m.totalrows(), all.size());
    }

    // A list of 3,000 rows scrolled to its end follows a commit until it is
    // what a new read of the list gives: the rows in view at once, the rest
    // after it.
    void longListFollowsWrites_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("an edit in view") << "UPDATE products SET title='Long 9' WHERE product_id=3050";
        // Titles sort as text, so "Long 0 edited" moves ahead of "Long 100", the first of the
        // added ones.
        QTest::newRow("an edit far above the view") << "UPDATE products SET title='Long 0 edited' WHERE product_id=150";
        // Changes 428 of the 3,000 added products, ids 105 to 3094. Their places stay the same,
        // because a blank sorts before a digit: "Long 105 again" still comes before "Long 1050".
        QTest::newRow("edits all over the list")
            << "UPDATE products SET title=title || ' again' WHERE product_id % 7 = 0";
        // "Long 2" belongs between "Long 1999" and "Long 200", so the new row has to go into the
        // middle of the list.
        QTest::newRow("a product added")
            << "INSERT INTO products (product_id, sku, title, created, status) VALUES (5000, 'NEW', 'Long 2', "
               "'2026-01-05 08:00:00', 0)";
        QTest::newRow("a product gone") << "UPDATE products SET status=1 WHERE product_id=1500";
        QTest::newRow("a product in view moved to the top") << "UPDATE products SET title='A first' WHERE product_id=3050";
        // The first of the added titles moves down to just before "Long 900".
        QTest::newRow("a product at the top moved into view") << "UPDATE products SET title='Long 9' WHERE product_id=100";
    }
    void longListFollowsWrites()
    {
        QFETCH(QString, write);
        // As the program opens it: its commits are told to the lists.
        QVERIFY(Database::configure(QSqlDatabase::database()));
        QSqlDatabase::database().transaction();
        for (int n = 100; n < 3100; ++n)
            exec(QStringLiteral("INSERT INTO products (product_id, sku, title, created, status) VALUES (%1, 'L-%1', "
                                "'Long %1', '2026-01-01 08:00:00', 0)")
                     .arg(n));
        QSqlDatabase::database().commit();
        ProductsModel m;
        m.setSortOrder(Qt::AscendingOrder);
        m.setSortRole("title");
        // Fetches page after page until the model holds all rows; shown() goes by rowCount() and
        // would otherwise compare only the first page.
        while (m.canFetchMore())
            m.fetchMore();
        // Id and title together reveal both a row in the wrong place and a row with an old title.
        const auto shown = [&] {
            QStringList out;
            for (int i = 0; i < m.rowCount(); ++i)
                out << value(m, i, "product_id").toString() + QLatin1Char(':') + value(m, i, "title").toString();
            return out;
        };
        const auto expected = [] {
            QStringList out;
            QSqlQuery q;
            q.exec("SELECT product_id, title FROM products WHERE status=0 ORDER BY title, product_id");
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
            return out;
        };
        QCOMPARE(shown(), expected());
        exec(write);
        // The model has not caught up yet, which also proves that the write makes a difference to
        // the list. No refresh() follows: QTRY_COMPARE_WITH_TIMEOUT runs the event loop and
        // compares again for up to 20 seconds.
        QVERIFY(shown() != expected());
        QTRY_COMPARE_WITH_TIMEOUT(shown(), expected(), 20000);
    }

    void filterNarrowsListAndCount()
    {
        ProductsModel m;
        QSignalSpy filtered(&m, &ProductsModel::filteredrowsChanged);
        m.setFiltermap({{"brand_ids", "1"}});
        QCOMPARE(rowIds(m), QList<int>({1, 4}));
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 2);
        QCOMPARE(m.totalrows(), 4);
        // The text narrows the filtered list further: of products 1 and 4 only 1 matches.
        m.setSearch("round");
        m.performSearch("round");
        QCOMPARE(rowIds(m), QList<int>{1});
        QVERIFY(settled(m));
        QCOMPARE(m.filteredrows(), 1);
        // Barcode, EPC and id searches leave the filter out.
        m.searchBarcode("5012345678900");
        QCOMPARE(rowIds(m), QList<int>{5});
        // A new filter refreshes what the list shows.
        m.setFiltermap({{"location", "location:1"}});
        // The refresh repeats the barcode search, which still leaves the filter out, so product 5
        // stays.
        QCOMPARE(rowIds(m), QList<int>{5});
        // reset() lifts the barcode search and the filter together.
        m.reset();
        QCOMPARE(rowIds(m).size(), 4);
        QVERIFY(filtered.count() >= 2);
    }

    // Searches and filtered lists are chosen off the interface thread: the
    // latest statement's rows are the ones shown, whatever finishes first.
    void latestListWins()
    {
        ProductsModel m;
        QVERIFY(settled(m));
        m.setSearch("sun");
        m.performSearch("sun");
        // The second search starts without waiting for the first. A late answer to "sun" would
        // show product 5 instead of 1.
        m.setSearch("alice bob");
        m.performSearch("alice bob");
        QCOMPARE(rowIds(m), QList<int>{1});
        QCOMPARE(m.filteredrows(), 1);

        // A list chosen at once replaces a search still being chosen.
        m.performSearch("sun");
        m.searchProductIds({"2", "4"});
        // The id list is read at once, so the model is no longer searching even though "sun" was
        // never waited for.
        QVERIFY(!m.searching());
        // Lets work left in the global thread pool finish and its events arrive, so that a late
        // result for "sun" gets its chance to replace the list, which it must not do.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QList<int> ids = rowIds(m);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<int>({2, 4}));

        // A filter whose statement fails leaves the list empty.
        m.reset();
        // The filter is the text of a statement that selects product ids. When it cannot run, the
        // model must not go on showing the earlier or unfiltered rows; an empty text lifts the
        // filter again.
        m.changeFilter("SELECT product_id FROM no_such_table");
        QCOMPARE(rowIds(m), QList<int>{});
        m.changeFilter(QString());
        QCOMPARE(rowIds(m).size(), 4);
    }

    void stockAtLocation()
    {
        ProductsModel m;
        m.setLocation_id(1);
        // Setting a location adds the stock column, and it comes last in the list of columns.
        QCOMPARE(m.roleList().last().toMap().value("field").toString(), QStringLiteral("instock"));
        const QList<int> ids = rowIds(m);
        QCOMPARE(value(m, ids.indexOf(1), "instock").toInt(), 3);
        QCOMPARE(value(m, ids.indexOf(2), "instock").toInt(), 0);
        m.setLocation_id(2);
        // The row of product 2 is looked up again each time, since the list has been read anew and
        // its position is not assumed.
        QCOMPARE(value(m, rowIds(m).indexOf(2), "instock").toInt(), 2);
        m.refresh();
        QCOMPARE(value(m, rowIds(m).indexOf(2), "instock").toInt(), 2);
        // Searches while the stock column is present. Other products may contain a 2 as well, so
        // the test asks only that product 2 is among them.
        m.setSearch("2");
        m.performSearch("2");
        QVERIFY(rowIds(m).contains(2));
        // Location 0 stands for no location: the stock column and its role disappear again.
        m.setLocation_id(0);
        QVERIFY(!m.roleNames().values().contains("instock"));
    }
};

RAVEL_TEST_MAIN(TestProductsModel)
#include "tst_productsmodel.moc"
