// Products of template zones on a small catalogue: related, custom,
// filtered and variation lists with their template rule; the content that
// applies to a product (campaigns, own document, chosen and default
// template); the ordered product list; stored QML never handed out.
#include "app/ravelhelper.h"
#include "app/core/settingsstore.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/orderedproductlist.h"
#include "display/templatedatamodel.h"
#include "models/products/productmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QtTest>

using SqlTest::exec;

namespace {

// Builds a small template document with one text zone that shows the marker, so a generated text
// or a json column can be traced back to the row it came from. The compact form matters to
// templateRule(), which compares the stored text character by character.
QString marked(const QString &marker)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
        {"resolutionWidth", 100}, {"resolutionHeight", 100}, {"layout", "Landscape"},
        {"zones", QJsonArray{QJsonObject{{"type", "text"}, {"text", marker}}}}}}}).toJson(QJsonDocument::Compact));
}

// Collects the product ids without their order. Repeated ids merge, so entries 1, 2, 2 give {1,
// 2}; a test that cares about repeats must compare the size of the list as well. An entry without
// a product_id counts as 0.
QSet<int> ids(const QVariantList &entries)
{
    QSet<int> set;
    for (const QVariant &e : entries)
        set.insert(e.toMap().value("product_id").toInt());
    return set;
}

// Gives a UTC time relative to now in the layout of kNever, so both can be bound to the same
// campaign columns. A negative argument lies in the past: -3600 is one hour ago.
QString utcText(qint64 secondsFromNow)
{
    return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString("yyyy-MM-dd HH:mm:ss");
}

// The zero date stands for an open bound. A campaign with it as start and end counts as running,
// as the "overriding campaign over chosen" row expects.
const char *kNever = "0000-00-00 00:00:00";

} // namespace

// Tests against literal ids of the seven products that catalogue() writes. init() rebuilds those
// rows before each test function and data row, so a test may change tables without undoing it.
// catalogue() stands above the private slots because Qt Test would run it as a test of its own if
// it were one of them.
class TestTemplateProducts : public QObject
{
    Q_OBJECT

    void catalogue()
    {
        // Rows that earlier tests added, such as the campaigns of content() and the client row of
        // variations(), must go first or they would change later results. A failed check here
        // leaves catalogue() alone, but Qt Test then skips the test function because init() has
        // failed.
        QVERIFY(exec("DELETE FROM products"));
        QVERIFY(exec("DELETE FROM templates"));
        QVERIFY(exec("DELETE FROM campaigns"));
        QVERIFY(exec("DELETE FROM quantityproducts"));
        QVERIFY(exec("DELETE FROM locations"));
        QVERIFY(exec("DELETE FROM client"));
        QVERIFY(exec("DELETE FROM categories"));
        // campaign filters name categories that exist
        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames'), (5, 'Sun'), (98, 'Kids'), "
                     "(99, 'Sport')"));
        //  id  title      category brand colour  price image              template status
        const QList<QVariantList> rows{
            {1, "Aviator", 1, 1, "Black", 10.5, "ravel://products/source/1.jpg", 0, 0},
            {2, "Aviator", 1, 1, "Gold", 20.0, "", 3, 0},
            {3, "Aviator", 1, 2, "Black", 30.0, "", 4, 0},
            {4, "Round", 2, 1, "Red", 40.0, "", 0, 0},
            {5, "Round", 2, 2, "Red", 50.0, "", 0, 0},
            {6, "Aviator", 1, 1, "Pink", 60.0, "", 0, 1},
            {7, "Cat", 2, 2, "Blue", 70.0, "", 0, 0}};
        // The values are bound by position, so the order inside a row must stay that of the column
        // list. Product 6 is the one with status 1, which the tests treat as deleted.
        for (const QVariantList &r : rows)
            QVERIFY(exec("INSERT INTO products (product_id, title, category_id, brand_id, colour1, price, image, "
                         "template_id, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         r));
        // Template 3 has an empty document on purpose: product 2 points to it and must fall back
        // to the default, template 1. Product 3 points to template 4, which has a document of its
        // own.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, defaulttemplate) VALUES "
                     "(1, 'Std', ?, 1), (3, 'Empty', '', 0), (4, 'Own', ?, 0)",
                     {marked("STD"), marked("OWN4")}));
        // Location 2 has status 1, so stock under quantity 20 must not count for "in stock
        // anywhere live".
        QVERIFY(exec("INSERT INTO locations (location_id, quantity_id, status) VALUES (1, 10, 0), (2, 20, 1)"));
        // Product 7 has a row with total 0, which shows that a row alone is not stock. Product 4
        // is stocked only under quantity 20.
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                     "(10, 5, 2), (10, 7, 0), (10, 1, 3), (20, 4, 5)"));
    }

private slots:
    void initTestCase() { QVERIFY(TestEnv::createDatabase()); }

    void init()
    {
        // Drops the location_id and cacheurl that other tests store, so no test depends on the
        // order in which they run.
        TestEnv::clearSettings();
        catalogue();
    }

    void related_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("expected");
        // category {1,2,3}, brand {1,2,4,5}: both first, then category, then brand
        QTest::newRow("category and brand") << 1 << QStringList{"category", "brand"} << 4 << QList<int>{1, 2, 3, 4};
        QTest::newRow("then filled up") << 1 << QStringList{"category", "brand"} << 6 << QList<int>{1, 2, 3, 4, 5, 6};
        // The product asked about is not left out of its own list: product 1 comes back among the
        // first three.
        QTest::newRow("no filters: first products") << 1 << QStringList{} << 3 << QList<int>{1, 2, 3};
        // A limit of 0 gives an empty list here. In getSpecificProducts() and getProductFilter()
        // the same 0 means no limit, so the two must not be mixed up.
        QTest::newRow("limit 0") << 1 << QStringList{"category"} << 0 << QList<int>{};
        // Location 1 uses quantity 10, where 5 has a total of 2 and 1 has 3, while 7 stands at 0.
        // The two stocked products take up the limit of 2.
        QTest::newRow("in stock here, then fill") << 1 << QStringList{"instock"} << 2 << QList<int>{5, 1};
        // Product 4 has a total of 5, but at the location with status 1, so 1 and 5 remain.
        QTest::newRow("in stock anywhere live") << 7 << QStringList{"instockany"} << 2 << QList<int>{1, 5};
        // "colour1" is no filter name. Were it used, product 5, which is Red like product 4, would
        // rank ahead of those sharing just the brand. Brand 1 alone gives 1, 2 and 4, with 6
        // deleted.
        QTest::newRow("unknown names ignored") << 4 << QStringList{"colour1", "brand"} << 3 << QList<int>{1, 2, 4};
        QTest::newRow("has image") << 2 << QStringList{"hasimage"} << 1 << QList<int>{1};
    }

    void related()
    {
        QFETCH(int, product);
        QFETCH(QStringList, filters);
        QFETCH(int, limit);
        QFETCH(QList<int>, expected);
        // init() has just cleared the settings, so the current location is stored before the
        // "instock" row asks for it.
        SettingsStore().setValue("location_id", 1);
        QVariantList matchfilter;
        for (const QString &f : filters)
            matchfilter << f;
        const QVariantList entries = RavelHelper::getRelated(product, matchfilter, limit);
        QCOMPARE(ids(entries), QSet<int>(expected.begin(), expected.end()));
        // The set comparison above hides repeated products; the size shows them.
        QCOMPARE(entries.size(), expected.size());
    }

    // The template of an entry: its own document, else the default's.
    void templateRule()
    {
        const QVariantList entries = RavelHelper::getSpecificProducts({1, 2, 3}, 0);
        QCOMPARE(entries.size(), 3);
        for (const QVariant &e : entries) {
            const QVariantMap m = e.toMap();
            const int id = m.value("product_id").toInt();
            // template_id in an entry names the template whose document is used, not the product's
            // own column. Product 2 has 3 stored but reports 1, because template 3 is empty;
            // product 1 has 0 and reports 1 as well.
            QCOMPARE(m.value("template_id").toInt(), id == 3 ? 4 : 1);
            QCOMPARE(m.value("json").toString(), marked(id == 3 ? "OWN4" : "STD"));
        }
        // Without a default the entry has null for both values. It does not take the first row of
        // the table, as TemplateDataModel does in contentFallbacksAndRepeats().
        QVERIFY(exec("UPDATE templates SET defaulttemplate=0"));
        const QVariantMap none = RavelHelper::getSpecificProducts({2}, 0).value(0).toMap();
        QVERIFY(none.value("template_id").isNull());
        QVERIFY(none.value("json").isNull());
    }

    void customAndFiltered()
    {
        QCOMPARE(ids(RavelHelper::getSpecificProducts({7, 3, 5}, 0)), (QSet<int>{3, 5, 7}));
        // The limit cuts the ids in the order given: 7 and 3 are kept and 5 falls away.
        QCOMPARE(ids(RavelHelper::getSpecificProducts({7, 3, 5}, 2)), (QSet<int>{3, 7}));
        // The repeated 7 gives one entry and the missing 99 gives none, so one entry is left.
        QCOMPARE(RavelHelper::getSpecificProducts({7, 7, 99}, 0).size(), 1);
        QVERIFY(RavelHelper::getSpecificProducts({}, 0).isEmpty());
        // ids only as whole numbers
        QCOMPARE(ids(RavelHelper::getSpecificProducts({"3) OR (1=1", 5}, 0)), (QSet<int>{5}));

        // Six products are live, so the limit of 4 is what cuts this list.
        QCOMPARE(RavelHelper::getProductFilter({}, 4).size(), 4);
        // Category 2 holds 4, 5 and 7, and 0 lets them all through.
        QCOMPARE(ids(RavelHelper::getProductFilter({{"category_ids", "2"}}, 0)), (QSet<int>{4, 5, 7}));
        // An empty filter matches the first product. A filter without a match gives 0, which no
        // product of the catalogue has as id; category 99 exists but holds nothing.
        QCOMPARE(RavelHelper::firstProductFromFilter(QString()), 1);
        QCOMPARE(RavelHelper::firstProductFromFilter("{\"category_ids\":\"99\"}"), 0);
    }

    void variations()
    {
        // catalogue() leaves the client table empty. The price values below are expected as
        // currency text, so a row with a currency goes in first.
        QVERIFY(exec("INSERT INTO client (recurringcurrency) VALUES ('EUR')"));
        // one entry per colour among live products titled like product 1
        QVariantList v = RavelHelper::getProductVariations(1, "title", "colour1", true, 0);
        QSet<QString> values;
        for (const QVariant &e : v) {
            values.insert(e.toMap().value("value").toString());
            QCOMPARE(e.toMap().value("type").toString(), QStringLiteral("text"));
        }
        // Titled "Aviator" and live are 1 (Black), 2 (Gold) and 3 (Black). The two black ones give
        // one value, and Pink is missing because product 6 is deleted.
        QCOMPARE(values, (QSet<QString>{"Black", "Gold"}));

        // The last argument is 1 and still two entries return, for products 4 and 5, so it is not
        // a limit on the number of entries.
        v = RavelHelper::getProductVariations(4, "title", "price", false, 1);
        QCOMPARE(v.size(), 2);
        QSet<QString> prices;
        for (const QVariant &e : v)
            prices.insert(e.toMap().value("value").toString());
        // The expected texts come from the same locale rather than from literals, because the
        // symbol, spacing and separators are locale data.
        const QLocale nl("nl_nl");
        QCOMPARE(prices, (QSet<QString>{nl.toCurrencyString(40.0), nl.toCurrencyString(50.0)}));

        v = RavelHelper::getProductVariations(1, "category_id", "image", false, 0);
        // Product 1 is the one member of category 1 with a picture. The flag proves that its entry
        // was met, since the check inside the condition would otherwise pass without having run.
        bool sawImage = false;
        for (const QVariant &e : v) {
            const QVariantMap m = e.toMap();
            QCOMPARE(m.value("type").toString(), QStringLiteral("image"));
            if (m.value("value").toString() == QLatin1String("ravel://products/source/1.jpg")) {
                sawImage = true;
                QCOMPARE(m.value("icon"), RavelHelper::getImage(m.value("value")));
            }
        }
        QVERIFY(sawImage);

        // field names enter the statement only as columns of products
        for (const QString &bad : {QStringLiteral("nosuch"), QStringLiteral("title) FROM products; DROP TABLE products; --"),
                                   QString()}) {
            // Column names can't be bound as statement parameters, so each bad name is tried both
            // as grouping and as display field and must give an empty list.
            QVERIFY(RavelHelper::getProductVariations(1, bad, "colour1", true, 0).isEmpty());
            QVERIFY(RavelHelper::getProductVariations(1, "title", bad, true, 0).isEmpty());
        }
        // The seven rows are still there, so the text with DROP TABLE was not run.
        QCOMPARE(SqlTest::number("SELECT COUNT(*) FROM products"), 7);
        // a grouping custom field the product has no value of
        QVERIFY(RavelHelper::getProductVariations(1, "customfield:4", "colour1", true, 0).isEmpty());
    }

    // Which content shows a product, and under which title.
    void content_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QVariantList>("campaign"); // title, start, end, status, filter, override, template, json
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("marker");
        const QString any = QString();
        const QVariantList none;
        // Keeps the values in the order of the placeholders in content(), which binds this list as
        // it is. An empty list means that the row has no campaign.
        auto campaign = [](const QString &start, const QString &end, int status, const QString &filter, int override_,
                           int templ, const QString &json) {
            return QVariantList{"Summer", start, end, status, filter, override_, templ, json};
        };
        // product 10: own document, no template; 11: chosen template 20;
        // 12: nothing; 13: own document and chosen template 20
        QTest::newRow("own document") << 10 << none << "Custom to Product" << "OWN";
        QTest::newRow("chosen template") << 11 << none << "Template: Chosen" << "CHOSEN";
        QTest::newRow("default template") << 12 << none << "Default Template: Std" << "STD";
        // Product 11 has a chosen template, so the override flag decides. With 1 the campaign
        // wins; the next row differs just in that flag and keeps the chosen template.
        QTest::newRow("overriding campaign over chosen")
            << 11 << campaign(kNever, kNever, 0, any, 1, 21, any) << "Campaign: Summer" << "PROMO";
        QTest::newRow("non-overriding campaign leaves chosen")
            << 11 << campaign(kNever, kNever, 0, any, 0, 21, any) << "Template: Chosen" << "CHOSEN";
        QTest::newRow("non-overriding campaign, no template")
            << 12 << campaign(kNever, kNever, 0, any, 0, 21, any) << "Campaign: Summer" << "PROMO";
        // Product 10 has its own document but no chosen template, so even a campaign without
        // override replaces it.
        QTest::newRow("campaign document replaces own document")
            << 10 << campaign(kNever, kNever, 0, any, 0, 0, marked("CAMPDOC")) << "Campaign: Summer" << "CAMPDOC";
        // Product 13 has a chosen template too, which holds off a campaign without override. Its
        // own document then goes before that template, hence the title.
        QTest::newRow("own document with chosen template stays")
            << 13 << campaign(kNever, kNever, 0, any, 0, 21, any) << "Custom to Product" << "OWN";
        // Override is on and there is no filter, so nothing but the end date can rule this
        // campaign out. The next row does the same with the start date.
        QTest::newRow("ended campaign") << 12 << campaign(kNever, utcText(-3600), 0, any, 1, 21, any)
                                        << "Default Template: Std" << "STD";
        QTest::newRow("not started") << 12 << campaign(utcText(3600), kNever, 0, any, 1, 21, any)
                                     << "Default Template: Std" << "STD";
        QTest::newRow("running window") << 12 << campaign(utcText(-3600), utcText(3600), 0, any, 1, 21, any)
                                        << "Campaign: Summer" << "PROMO";
        QTest::newRow("cancelled") << 12 << campaign(kNever, kNever, 1, any, 1, 21, any) << "Default Template: Std"
                                   << "STD";
        QTest::newRow("filter not matching")
            << 12 << campaign(kNever, kNever, 0, "{\"category_ids\":\"99\"}", 1, 21, any) << "Default Template: Std"
            << "STD";
        QTest::newRow("filter matching") << 12 << campaign(kNever, kNever, 0, "{\"category_ids\":\"5\"}", 1, 21, any)
                                         << "Campaign: Summer" << "PROMO";
        // The campaign still gives the title, while the document comes from the default template.
        QTest::newRow("campaign without template or document: default content")
            << 12 << campaign(kNever, kNever, 0, any, 1, 0, any) << "Campaign: Summer" << "STD";
        // Template 22 is chosen but has no document. The title names it, and the text is the error
        // screen instead of the stored QML.
        QTest::newRow("template kept only as QML is not run") << 14 << none << "Template: QmlOnly" << "Template Error";
    }

    void content()
    {
        QFETCH(int, product);
        QFETCH(QVariantList, campaign);
        QFETCH(QString, title);
        QFETCH(QString, marker);
        // The stored QML of template 22 would quit the application if it ran, and its Qt.quit is
        // easy to look for in the result.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml) VALUES (20, 'Chosen', ?, ''), "
                     "(21, 'Promo', ?, ''), (22, 'QmlOnly', '', 'import QtQuick 2.2; Item { Component.onCompleted: Qt.quit() }')",
                     {marked("CHOSEN"), marked("PROMO")}));
        // All five products are in category 5, so they differ in nothing but their template and
        // document, and one filter can include or exclude them.
        QVERIFY(exec("INSERT INTO products (product_id, title, category_id, template_id, json) VALUES "
                     "(10, 'A', 5, 0, ?), (11, 'B', 5, 20, ''), (12, 'C', 5, 0, ''), (13, 'D', 5, 20, ?), (14, 'E', 5, 22, '')",
                     {marked("OWN"), marked("OWN")}));
        // The first campaign overrides and has a template, so it would win if the search ignored
        // its filter or stopped at the first row. Category 98 holds none of these products.
        if (!campaign.isEmpty()) {
            // a first campaign that never matches, then the one under test
            QVERIFY(exec("INSERT INTO campaigns (title, campaign_start, campaign_end, status, filter, product_override, "
                         "template_id, json) VALUES ('Other', ?, ?, 0, '{\"category_ids\":\"98\"}', 1, 1, '')",
                         {kNever, kNever}));
            QVERIFY(exec("INSERT INTO campaigns (title, campaign_start, campaign_end, status, filter, product_override, "
                         "template_id, json) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         campaign));
        }
        // The model is asked right after the product is set, with no event loop in between, so
        // title and text must be ready when setProduct_id() returns.
        TemplateDataModel model;
        model.setProduct_id(product);
        QCOMPARE(model.title(), title);
        QVERIFY2(model.templateqml().contains(marker), qPrintable(model.templateqml()));
        QVERIFY(!model.templateqml().contains(QLatin1String("Qt.quit")));
        // The state line belongs to live documents, which shows that the model generates its text
        // in live form. The error screen is exempt.
        if (marker != QLatin1String("Template Error"))
            QVERIFY(model.templateqml().contains(QStringLiteral("    state: \"START\";  \n")));
    }

    void contentFallbacksAndRepeats()
    {
        TemplateDataModel model;
        QSignalSpy qml(&model, &TemplateDataModel::templateqmlChanged);
        QSignalSpy ids(&model, &TemplateDataModel::product_idChanged);
        model.setProduct_id(4);
        QCOMPARE(model.title(), QStringLiteral("Default Template: Std"));
        QCOMPARE(qml.size(), 1);
        // Setting the same product again must not signal a change or build the text a second time.
        model.setProduct_id(4);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(qml.size(), 1);

        // no default: the first row of the table
        QVERIFY(exec("UPDATE templates SET defaulttemplate=0"));
        // A different product is needed here, since the same id would be ignored. With no default
        // left the first row is used, and the title still calls it the default.
        model.setProduct_id(5);
        QCOMPARE(model.title(), QStringLiteral("Default Template: Std"));

        // no templates at all: the outputs stay
        const QString before = model.templateqml();
        QVERIFY(exec("DELETE FROM templates"));
        // The product does change, but with nothing to show the model keeps the last text and
        // title instead of going blank.
        model.setProduct_id(1);
        QCOMPARE(model.templateqml(), before);
        QCOMPARE(model.title(), QStringLiteral("Default Template: Std"));
    }

    // A product's template preview: a row kept only as QML is not handed out.
    void productTemplateNeverHandsOutStoredQml()
    {
        // ProductModel gets its QML through a builder shared by all its objects. It is registered
        // for this test and cleared at the end, so later tests start without it.
        ProductModel::setTemplateQmlBuilder([](const QVariant &json, int id, bool live, bool imports, int index) {
            return RavelHelper::qmlFromJson(json, id, live, imports, index);
        });
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml) VALUES (22, 'QmlOnly', '', 'Item { }')"));
        QVERIFY(exec("UPDATE products SET template_id=22 WHERE product_id=4"));
        ProductModel p;
        p.setProduct_id(4);
        // The error screen does not hold its message, so "x" serves for whatever reason the
        // generator gives.
        QCOMPARE(p.getTemplate(), RavelHelper::errorTemplate("x").toString());
        p.setProduct_id(3);
        QVERIFY(p.getTemplate().contains(QStringLiteral("OWN4")));
        ProductModel::setTemplateQmlBuilder({});
    }

    void orderedList()
    {
        OrderedProductListTableModel m;
        for (int id : {2, 5, 2})
            m.addProduct(id);
        // Neither a deleted nor a missing product is added, while the repeated 2 above stays as an
        // entry of its own.
        m.addProduct(6);  // deleted
        m.addProduct(99); // missing
        QCOMPARE(m.product_ids(), (QVariantList{2, 5, 2}));
        const QHash<int, QByteArray> roles = m.roleNames();
        // Role numbers belong to the model, so they are looked up by name.
        const int category = roles.key("category"), brand = roles.key("brand");
        QCOMPARE(m.data(m.index(0, 0), category).toString(), QStringLiteral("Frames"));
        QCOMPARE(m.data(m.index(1, 0), category).toString(), QString()); // category 2 has no row
        // A brand without a row reads as null, unlike the category above, which reads as empty
        // text.
        QVERIFY(m.data(m.index(0, 0), brand).isNull());
        QCOMPARE(m.data(m.index(0, 0), roles.key("title")).toString(), QStringLiteral("Aviator"));

        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // Row 7 does not exist. The list stays as it is, but the views are still told to reset,
        // once.
        m.removeRow(7);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(m.product_ids(), (QVariantList{2, 5, 2}));
        m.removeRow(1);
        QCOMPARE(m.product_ids(), (QVariantList{2, 2}));
        m.addProduct(4);
        // The list is 2, 2, 4 here; entry 2 changes places with entry 1, giving 2, 4, 2.
        m.moveUp(2);
        QCOMPARE(m.product_ids(), (QVariantList{2, 4, 2}));
        m.moveDown(0);
        QCOMPARE(m.product_ids(), (QVariantList{4, 2, 2}));
        // The first entry can't go up and the last can't go down, so both calls leave the order
        // alone.
        m.moveUp(0);
        m.moveDown(2);
        QCOMPARE(m.product_ids(), (QVariantList{4, 2, 2}));

        // the small picture of a cached image
        SettingsStore().setValue("cacheurl", "http://cache.example/u/");
        // Product 1 is the one with a picture. It becomes the fourth entry, index 3, and its
        // address must point to the small folder with the same file name.
        m.addProduct(1);
        const QString small = m.data(m.index(3, 0), roles.key("imagesmall")).toString();
        QVERIFY2(small.contains(QLatin1String("/small/1.jpg")), qPrintable(small));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
RAVEL_TEST_MAIN(TestTemplateProducts)
#include "tst_templateproducts.moc"
