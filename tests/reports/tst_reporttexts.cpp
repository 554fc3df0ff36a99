// Filter, location and duration texts of the reports, and the per-location
// product report.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/ravelhelper.h"
#include "models/reports/productreportmodel.h"

#include <QLocale>
#include <QSignalSpy>

using SqlTest::exec;

namespace {

// Builds a stored-style timestamp counted back from today, so the report rows move with the day
// the test runs. On 15 June 2026, when(2) gives "2026-06-13 10:00:00".
QString when(int daysAgo, const char *time = "10:00:00")
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

// Takes the expected text from Qt's own locale data, so symbol, spacing and decimal sign needn't
// be spelled out in the checks.
QString money(double amount, const char *locale)
{
    return QLocale(QLatin1String(locale)).toCurrencyString(amount);
}

} // namespace

// Qt Test calls the private slots itself. initTestCase runs first and its rows stay in the
// database for all the tests; each slot ending in _data supplies the rows for the slot of the same
// name, which runs once per row.
class TestReportTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // Brand 6 carries angle brackets in its title for the escaping row of filterTitle_data.
        exec("INSERT INTO brands (brand_id, title) VALUES (3, 'A'), (5, 'B'), (6, 'Tom<Jerry>')");
        exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames'), (2, 'Lenses')");
        // Group 3 differs in status as well as currency: productReport selects it last and expects
        // it to be refused.
        exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES "
             "(1, 'Retail', 'GBP', 0), (2, 'Export', 'EUR', 0), (3, 'Old', 'USD', 2)");
        exec("INSERT INTO productfields (productfield_id, title) VALUES (4, 'Shape')");
        exec("INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom')");
        // One address serves the city, county and country rows of locationsTitle_data, which all
        // pass id 12 and differ only in the prefix.
        exec("INSERT INTO addresses (address_id, city, county, country_code) VALUES (12, 'Leeds', 'West Yorkshire', 'GB')");
        exec("INSERT INTO storegroups (storegroup_id, title) VALUES (4, 'North')");
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Store A', 100), (2, 'Store B', 200)");
        exec("INSERT INTO client (recurringcurrency) VALUES ('GBP')");
    }

    void secondsToDuration_data()
    {
        // A QVariant column lets whole numbers, fractions and plain text go through the same
        // check.
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << QVariant(0) << "0s";
        QTest::newRow("59") << QVariant(59) << "59s";
        QTest::newRow("61") << QVariant(61) << "1m1s";
        // Once hours appear, zero minutes and seconds are still written out.
        QTest::newRow("3600") << QVariant(3600) << "1h0m0s";
        QTest::newRow("3725") << QVariant(3725) << "1h2m5s";
        // The sign is repeated on each part: -61 splits into -1 minute and -1 second.
        QTest::newRow("-61") << QVariant(-61) << "-1m-1s";
        // Rounds to the nearest second; cutting off the fraction would give 25s.
        QTest::newRow("fraction rounds") << QVariant(25.6) << "26s";
        QTest::newRow("not a number") << QVariant("soon") << "0s";
    }

    void secondsToDuration()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QString, expected);
        QCOMPARE(RavelHelper::secondsToDuration(seconds).toString(), expected);
    }

    void filterTitle_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("brand ids") << R"({"brand_ids":"3,5"})" << "Brand: A, B<br />";
        // Both keys are present and the single id decides; reading the list instead would give
        // Frames.
        QTest::newRow("category id wins") << R"({"category_id":"2","category_ids":"1"})" << "Category: Lenses<br />";
        QTest::newRow("unknown ids keep the label") << R"({"brand_id":"99"})" << "Brand: <br />";
        // Each criterion ends with its own line break, so several simply follow one another.
        QTest::newRow("price and stock") << R"({"pricemin":"10","instock":true})"
                                         << "Minimum Price: 10<br />Items In Stock At This Location Only: Yes<br />";
        // The prefix of searchfield says which table the number after the colon refers to; a price
        // group is shown with its currency code.
        QTest::newRow("price group field") << R"({"searchfield":"productpricegroup:1","searchfieldtype":"contains","searchfieldstring":"9"})"
                                           << "Field 'Retail (GBP)' contains '9'<br />";
        QTest::newRow("custom field") << R"({"searchfield":"customfield:4","searchfieldtype":"is","searchfieldstring":"Round"})"
                                      << "Field 'Shape' is 'Round'<br />";
        QTest::newRow("sku search") << R"({"searchskutype":"starts with","searchskustring":"AB"})" << "SKU field starts with 'AB'<br />";
        QTest::newRow("empty") << "{}" << "All Products";
        // Text that can't be parsed gives the same title as an empty filter, not an error.
        QTest::newRow("not json") << "nonsense" << "All Products";
        // rich text: a "<" in a title or a search text shows as written
        QTest::newRow("escaped title") << R"({"brand_id":"6"})" << "Brand: Tom&lt;Jerry&gt;<br />";
        // Only the searched text is escaped; the closing line break stays markup.
        QTest::newRow("escaped search") << R"({"searchtitletype":"contains","searchtitlestring":"<b>x"})"
                                        << "Title field contains '&lt;b&gt;x'<br />";
    }

    void filterTitle()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(RavelHelper::filterTitleFromJson(json).toString(), expected);
    }

    void locationsTitle_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "{}" << "All Locations";
        QTest::newRow("city") << R"({"location":"groupcity:12"})" << "City: Leeds, West Yorkshire, United Kingdom";
        QTest::newRow("county") << R"({"location":"groupcounty:12"})" << "County: West Yorkshire, United Kingdom";
        QTest::newRow("country") << R"({"location":"groupcountry:12"})" << "Country: United Kingdom";
        QTest::newRow("store") << R"({"location":"location:2"})" << "Store: Store B";
        QTest::newRow("store group") << R"({"location":"storegroup:4"})" << "Store Group: North";
        // A store that isn't found gives an empty text without a label, unlike an unknown brand,
        // which keeps "Brand: ".
        QTest::newRow("missing store") << R"({"location":"location:99"})" << "";
        QTest::newRow("unknown scope") << R"({"location":"planet:3"})" << "";
    }

    void locationsTitle()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(RavelHelper::locationsTitleFromJson(json).toString(), expected);
    }

    void productReport()
    {
        // Leaves exactly one device per store, the link by which an interaction is traced to its
        // location.
        exec("DELETE FROM devices");
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2)");
        exec("INSERT INTO products (product_id, title, sku, price) VALUES (7, 'P7', 'S7', 2.5)");
        exec("INSERT INTO productinstances (productinstance_id, product_id) VALUES (70, 7)");
        exec("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (7, 1, 10), (7, 2, 12)");
        // The interaction's own 200 seconds differ on purpose from the 100 of its pick-ups, so the
        // expected 1m40s shows that the pick-ups are summed.
        exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (1, 11, ?, ?, 200)", {when(2), when(2)});
        // four pick-ups, 100 seconds in all, at store A
        for (int d : {10, 20, 30, 40})
            exec("INSERT INTO interactionproducts (interaction_id, productinstance_id, start, end, duration) VALUES (1, 70, ?, ?, ?)",
                 {when(2), when(2), d});
        // two pick-ups, 25 seconds in all, at store B: an average with a fraction
        exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (2, 12, ?, ?, 40)", {when(2), when(2)});
        for (int d : {10, 15})
            exec("INSERT INTO interactionproducts (interaction_id, productinstance_id, start, end, duration) VALUES (2, 70, ?, ?, ?)",
                 {when(2), when(2), d});
        // The sale has its own quantity set, 900, apart from the store's stock set 100; the next
        // insert puts two of product 7 in it.
        exec("INSERT INTO orders (location_id, quantity_id, saledate) VALUES (1, 900, ?)", {when(1)});
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (900, 7, 2)");

        ProductReportModel m;
        QCOMPARE(m.productpricegroup_id(), 1);
        QCOMPARE(m.rowCount(), 0); // nothing until a product is set
        m.setProduct_id(7);
        // Two stores and the total row, which comes last.
        QCOMPARE(m.rowCount(), 3);
        const QVariantMap a = m.get(0);
        QCOMPARE(a.value("location").toString(), QStringLiteral("Store A"));
        QCOMPARE(a.value("interactions").toInt(), 4);
        QCOMPARE(a.value("duration").toString(), QStringLiteral("1m40s"));
        QCOMPARE(a.value("avgduration").toString(), QStringLiteral("25.00s"));
        QCOMPARE(a.value("sales").toInt(), 2);
        // Two sold at a product price of 2.5 cost 5; at group 1's price of 10 they bring in 20,
        // leaving a margin of 15.
        QCOMPARE(a.value("cost").toString(), money(5, "en_gb"));
        QCOMPARE(a.value("retail").toString(), money(20, "en_gb"));
        QCOMPARE(a.value("margin").toString(), money(15, "en_gb"));
        const QVariantMap b = m.get(1);
        QCOMPARE(b.value("interactions").toInt(), 2);
        QCOMPARE(b.value("duration").toString(), QStringLiteral("25s"));
        QCOMPARE(b.value("avgduration").toString(), QStringLiteral("12.50s"));
        // A store without sales shows a formatted zero, not a blank.
        QCOMPARE(b.value("margin").toString(), money(0, "en_gb"));
        const QVariantMap total = m.get(2);
        QCOMPARE(total.value("location").toString(), QStringLiteral("<b>TOTAL</b>"));
        // Read as text because the bold tags would make toInt() return 0.
        QCOMPARE(total.value("interactions").toString(), QStringLiteral("<b>6</b>"));
        // 125 seconds over 6 pick-ups
        QCOMPARE(total.value("duration").toString(), QStringLiteral("<b>2m5s</b>"));
        // 125 / 6 = 20.83. Averaging the two stores' averages, 25 and 12.5, would give 18.75.
        QCOMPARE(total.value("avgduration").toString(), QStringLiteral("<b>20.83s</b>"));
        QCOMPARE(total.value("retail").toString(), "<b>" + money(20, "en_gb") + "</b>");
        const QHash<int, QByteArray> roles = m.roleNames();
        // Views read through data() and roles, so this checks that path agrees with get().
        QCOMPARE(m.data(m.index(0, 0), roles.key("location")).toString(), QStringLiteral("Store A"));

        // another currency: no margin, retail in that currency's locale
        QSignalSpy changed(&m, &ProductReportModel::productpricegroup_idChanged);
        // Changing the group recalculates the rows at once: 2 sold at 12 make 24 in euros, while
        // the cost stays in pounds.
        m.setProductpricegroup_id(2);
        QCOMPARE(m.get(0).value("retail").toString(), money(24, "nl_nl"));
        QCOMPARE(m.get(0).value("cost").toString(), money(5, "en_gb"));
        QCOMPARE(m.get(0).value("margin").toString(), QStringLiteral("Unable to compare currencies"));
        QCOMPARE(m.get(2).value("margin").toString(), QStringLiteral("<b>Unable to compare currencies</b>"));
        // a deleted group keeps the previous one, still announced
        m.setProductpricegroup_id(3);
        // One signal for the change to 2 and one for the refused 3; the second carries the group
        // still in force, not the one asked for.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toInt(), 2);
        QCOMPARE(m.productpricegroup_id(), 2);
        QCOMPARE(m.rowCount(), 3);
    }
};

RAVEL_TEST_MAIN(TestReportTexts)
#include "tst_reporttexts.moc"
