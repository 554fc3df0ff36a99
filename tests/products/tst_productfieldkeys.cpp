// Product field keys, the product list columns and the list settings.

#include "productfixture.h"

#include "app/ravelhelper.h"
#include "models/products/productlistsettings.h"

#include <QSettings>
#include <QSignalSpy>

using ProductFixture::exec;

// Checks how product field keys turn into titles, values and list columns, and how the column
// switches are kept. RavelHelper answers for a single key or builds the ordered column list, while
// ProductListSettings is the model that shows and toggles the switches. Both sides meet in
// QSettings under "productlist/" plus the field key, so init() clears the settings and recreates
// the fixture before each test function and data row.
class TestProductFieldKeys : public QObject
{
    Q_OBJECT

private:
    // Reduces the column maps to their keys, so one comparison checks both membership and order.
    static QStringList fields(const QVariantList &list)
    {
        QStringList out;
        for (const QVariant &v : list)
            out << v.toMap().value("field").toString();
        return out;
    }

private slots:
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(ProductFixture::create());
    }

    void fieldTitle_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("base") << "manufacturer_partno" << "Manufacturer Part No.";
        QTest::newRow("image") << "image" << "Image URL";
        QTest::newRow("price") << "price" << "Cost Price";
        // Picker keys have the form kind:id and take their title from the database. A trashed
        // group still has a title; an id without a row gives an empty one.
        QTest::newRow("price group picker") << "productpricegroup:2" << "Trade";
        QTest::newRow("trashed price group") << "productpricegroup:3" << "Old";
        QTest::newRow("missing price group") << "productpricegroup:9" << "";
        QTest::newRow("custom field picker") << "customfield:1" << "Colour";
        QTest::newRow("custom field, not a number") << "customfield:x" << "";
        // Keys in the product list's own style, without a colon, get no title here, and neither do
        // audit or catalogue keys.
        QTest::newRow("column key") << "pricegroup2" << "";
        QTest::newRow("field column key") << "productfield1" << "";
        QTest::newRow("audit key") << "created" << "";
        QTest::newRow("catalogue key") << "fdsBrandName" << "";
    }
    void fieldTitle()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QCOMPARE(RavelHelper::fieldTitle(key), title);
    }

    void fieldValue_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QByteArray>("key");
        // The expected value is a QVariant because prices are compared as numbers and the rest as
        // text.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("column") << 1 << QByteArray("sku") << QVariant("AB-1");
        QTest::newRow("category") << 1 << QByteArray("category") << QVariant("Frames");
        // The value is the user's name, not the id stored in the product row.
        QTest::newRow("created by") << 1 << QByteArray("createdby") << QVariant("Alice");
        QTest::newRow("modified by") << 1 << QByteArray("modifiedby") << QVariant("Bob");
        QTest::newRow("price group") << 1 << QByteArray("pricegroup1") << QVariant(19.99);
        // The group exists but product 1 has no price in it, which reads as empty text and not as
        // 0.
        QTest::newRow("no price in group") << 1 << QByteArray("pricegroup2") << QVariant("");
        QTest::newRow("custom field") << 1 << QByteArray("productfield1") << QVariant("Red");
        QTest::newRow("no such product") << 99 << QByteArray("category") << QVariant("");
        QTest::newRow("not a column") << 1 << QByteArray("nosuch") << QVariant("");
        QTest::newRow("injection") << 1 << QByteArray("sku FROM products; DROP TABLE products; --") << QVariant("");
        // The prefix alone is not enough: a number has to follow it, as in pricegroup1.
        QTest::newRow("prefix is not a column") << 1 << QByteArray("pricegroupx") << QVariant("");
    }
    void fieldValue()
    {
        QFETCH(int, product);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, value);
        const QVariant got = RavelHelper::getProductFieldValue(product, key);
        // QCOMPARE allows for rounding on doubles. The text branch cannot tell a null value from
        // "", which is why fieldValueNullAndLinks() tests isNull() separately.
        if (value.type() == QVariant::Double)
            QCOMPARE(got.toDouble(), value.toDouble());
        else
            QCOMPARE(got.toString(), value.toString());
        // The products table must come through each lookup with its 4 rows, also for the key that
        // contains a DROP TABLE statement.
        QCOMPARE(ProductFixture::scalar("SELECT COUNT(*) FROM products").toInt(), 4);
    }

    void fieldValueNullAndLinks()
    {
        // Category 0 refers to no category, and the value must then be null.
        exec("UPDATE products SET category_id=0 WHERE product_id=2");
        QVERIFY(RavelHelper::getProductFieldValue(2, "category").isNull());
        // Status 1 on the link between product and field hides the value: "Red" becomes empty
        // although the field itself is still there.
        exec("UPDATE productfieldproducts SET status=1");
        QCOMPARE(RavelHelper::getProductFieldValue(1, "productfield1").toString(), QString(""));
    }

    void listFields()
    {
        const QStringList fixed{"imagesmall", "gtin", "sku", "title", "description", "category", "brand", "manufacturer",
                                "manufacturer_partno", "colour1", "colour2", "price"};
        const QStringList audit{"created", "createdby", "modified", "modifiedby"};
        // Both switches are stored as off, but only pricegroup2 drops out of the shown list. The
        // fixed column sku stays, whatever its switch says.
        QSettings().setValue("productlist/pricegroup2", false);
        QSettings().setValue("productlist/sku", false);
        const QStringList allColumns = fixed + QStringList({"pricegroup1", "pricegroup2", "productfield1", "productfield2"}) + audit;
        const QStringList shown = fixed + QStringList({"pricegroup1", "productfield1", "productfield2"}) + audit;
        QCOMPARE(fields(RavelHelper::getProductListFields(true)), allColumns);
        QCOMPARE(fields(RavelHelper::getProductListFields(false)), shown);
        // Index 12 is the first entry after the 12 fixed columns. Its title is the plain "Retail",
        // while the settings model adds the currency.
        const QVariantMap group = RavelHelper::getProductListFields(true).at(12).toMap();
        QCOMPARE(group.value("title").toString(), QStringLiteral("Retail"));
        exec("DELETE FROM productpricegroups");
        exec("DELETE FROM productfields");
        // With no groups and no custom fields, 12 fixed and 4 audit columns remain.
        QCOMPARE(RavelHelper::getProductListFields(false).size(), 16);
    }

    void listSettingsDefaults()
    {
        ProductListSettings s(nullptr);
        // One fixed column fewer than in the product list: rows 0 to 10 are fixed, 11 and 12 price
        // groups, 13 and 14 custom fields, 15 to 18 audit columns. Later tests rely on these row
        // numbers.
        QCOMPARE(s.rowCount(), 11 + 2 + 2 + 4);
        QCOMPARE(s.get(7).value("title").toString(), QStringLiteral("Part No."));
        QCOMPARE(s.get(11).value("title").toString(), QStringLiteral("Retail (EUR)"));
        // With nothing stored, this price group starts switched on and the custom field below
        // starts switched off.
        QVERIFY(s.value("pricegroup1"));
        QVERIFY(!s.value("productfield1"));
        QVERIFY(s.value("imagesmall"));
        QVERIFY(s.showFieldnames());
        QCOMPARE(s.sortRole(), QByteArray("created"));
        QCOMPARE(s.sortOrder(), Qt::DescendingOrder);
        // 19 rows give 17 role names, so a row number cannot be used to index the role names.
        QCOMPARE(s.listRoleNames().size(), s.rowCount() - 2);
        // The role number is looked up by name, which keeps the test independent of the order of
        // the roles.
        const int valueRole = s.roleNames().key("value");
        QCOMPARE(s.data(s.index(13, 0), valueRole), QVariant(false));
        QVERIFY(s.get(-1).isEmpty());
    }

    void toggle()
    {
        ProductListSettings s(nullptr);
        const int row = 13;  // productfield1
        QCOMPARE(s.get(row).value("field").toString(), QStringLiteral("productfield1"));
        QSignalSpy changed(&s, &ProductListSettings::dataChanged);
        // Each toggle must announce both the changed row and the changed role names, hence two
        // spies with equal counts.
        QSignalSpy names(&s, &ProductListSettings::listRoleNamesChanged);
        // The new state is written to QSettings at once; no separate save is needed.
        s.toggle(row);
        QCOMPARE(QSettings().value("productlist/productfield1").toBool(), true);
        QVERIFY(s.value("productfield1"));
        s.toggle(row);
        QCOMPARE(QSettings().value("productlist/productfield1").toBool(), false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(names.count(), 2);
        // Rows just outside the range, -1 and 19, are ignored and signal nothing.
        s.toggle(-1);
        s.toggle(s.rowCount());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(names.count(), 2);
    }

    void storedSwitchesAndTrashedGroups()
    {
        QSettings().setValue("productlistsettings/showEmpty", false);
        ProductListSettings s(nullptr);
        QVERIFY(!s.showEmpty());
        // Building the model must not write its default over a stored switch.
        QCOMPARE(QSettings().value("productlistsettings/showEmpty").toBool(), false);
        // Has to happen while row 11 is still pricegroup1. Once that group is trashed and load()
        // has run, the row belongs to pricegroup2, and the switch can be read only by its key.
        s.toggle(11);  // pricegroup1 off
        exec("UPDATE productpricegroups SET status=1 WHERE productpricegroup_id=1");
        // The model does not notice changes made through SQL; load() reads the groups again.
        s.load();
        QCOMPARE(s.get(11).value("field").toString(), QStringLiteral("pricegroup2"));
        QVERIFY(!s.value("pricegroup1"));
        QSignalSpy spy(&s, &ProductListSettings::showFieldnamesChanged);
        // The setter signals and stores at once, under "productlistsettings/" and apart from the
        // column switches.
        s.setShowFieldnames(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QSettings().value("productlistsettings/showFieldnames").toBool(), false);
    }
};

RAVEL_TEST_MAIN(TestProductFieldKeys)
#include "tst_productfieldkeys.moc"
