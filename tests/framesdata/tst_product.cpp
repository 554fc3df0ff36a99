// The catalogue product record against the fake catalogue service: how a
// style and configuration fill it, the lookup by code with its one retry,
// and the import into a small product table.

#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "fakeframesdata.h"

#include "app/core/settingsstore.h"
#include "framesdata/framesdataapi.h"
#include "framesdata/framesdataproductmodel.h"
#include "framesdata/framesdatasettings.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// Tests FramesDataProductModel, which looks up a code in the catalogue, fills itself from the
// style and configuration found and imports the result into the products table. configuration(),
// style() and fixture() build a small catalogue, which initTestCase() writes to a file for the
// fake service to read. Tests set a code through lookUp(), which waits for loadingComplete, and
// then compare the model, the table and the requests sent. nothingFollows() afterwards shows that
// no late retry or second completion was still on its way. The stored ticket comes from one
// sign-in and is shared by all tests.
QJsonObject configuration(const QString &upc, const QJsonObject &more = {})
{
    // Defaults good enough for an import. The SKU is derived from the UPC, so 5011111111111 gets
    // FD-5011111111111, and EyeSize and CompletePrice are strings on purpose: readingRules() shows
    // that a numeric EyeSize reads as empty.
    QJsonObject c{{"UPC", upc}, {"SKU", "FD-" + upc}, {"ConfigurationStatus", "A"}, {"FrameColor", "Black"},
                  {"LensColor", "Clear"}, {"CompletePrice", "120.50"}, {"EyeSize", "52"}, {"Currency", "GBP"}};
    for (auto it = more.begin(); it != more.end(); ++it) {
        // A null in `more` removes the field, which is how the fixture gets a configuration
        // without SKU; other values replace the default or add a field.
        if (it.value().isNull())
            c.remove(it.key());
        else
            c.insert(it.key(), it.value());
    }
    return c;
}

QJsonObject style(int id, const QJsonArray &configurations, const QJsonObject &more = {})
{
    // Manufacturer id 77 reappears in the expected picture addresses as /api/images/77/. The
    // maker, brand and collection names equal the titles init() inserts, which lets the import
    // find those rows.
    QJsonObject s{{"StyleFramesMasterID", id}, {"ManufacturerFramesMasterID", 77}, {"ManufacturerName", "Maker Co"},
                  {"BrandName", "Brand Co"}, {"CollectionName", "Collection Co"}, {"StyleName", QStringLiteral("Style %1").arg(id)},
                  {"StyleStatus", "A"}, {"Configurations", configurations}};
    // The same merging as in configuration(): null removes, anything else overrides. Style 1 uses
    // it to give its id as the text "1234".
    for (auto it = more.begin(); it != more.end(); ++it) {
        if (it.value().isNull())
            s.remove(it.key());
        else
            s.insert(it.key(), it.value());
    }
    return s;
}

// The catalogue of this test.
QByteArray fixture()
{
    // The UPCs differ from style to style, so a code leads to one case only. Only style 2 repeats
    // a UPC, within itself, to show which configuration wins.
    QJsonArray styles{
        // Reading rules.
        style(1, {configuration("0123456789012",
                                {{"EyeSize", 52}, {"ConfigurationStatus", "a"}, {"FrameColor", ""}, {"FrameColorGroup", "Havana"},
                                 {"CompletePrice", "n/a"}, {"ChangedPrice", true}, {"NewPrice", "true"}, {"SKU", "FD-1"}})},
              {{"StyleFramesMasterID", "1234"}, {"FramePDID", 12.5}, {"StyleNew", "true"}, {"BestSeller", true},
               {"Features", 5}, {"BrandFramesMasterID", true}, {"CollectionFramesMasterID", QJsonValue::Null}}),
        // Several configurations with one UPC: the last one stays.
        style(2, {configuration("5012345678900", {{"SKU", "FD-2A"}, {"FrameColor", "Red"}}),
                  configuration("5012345678900", {{"SKU", "FD-2B"}, {"FrameColor", "Blue"}})}),
        // No SKU: the import's save refuses the product.
        style(3, {configuration("5099999999991", {{"SKU", QJsonValue::Null}})}),
        // UPCs with letters read as GTIN 0.
        style(4, {configuration("LETTERS-0", {{"SKU", ""}}), configuration("LETTERS-1", {{"SKU", "FD-L1"}})}),
        // Found under its 12-character form only.
        style(5, {configuration("401234567890")}),
        // No manufacturer: save refuses.
        style(6, {configuration("5011111111111")}, {{"ManufacturerName", QJsonValue::Null}}),
    };
    // The service needs a user for the sign-in in initTestCase(). The manufacturers list can stay
    // empty, as the lookup takes the manufacturer's name and id from the style.
    const QJsonObject root{{"users", QJsonArray{QJsonObject{{"username", "demo"}}}},
                           {"manufacturers", QJsonArray{}},
                           {"styles", styles}};
    return QJsonDocument(root).toJson();
}

} // namespace

class TestFramesDataProduct : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeFramesData m_service;
    LogCapture *m_log = nullptr;
    // Its sign-in provides the ticket stored in FramesDataApi; the product models are created
    // without any reference to it.
    FramesDataSettings *m_account = nullptr;

    // Counts the requests that reached the service, so a retry shows up as a second one although
    // it has no completion of its own.
    int lookups() { return m_service.requests("/api/styleconfigurations").size(); }

    // Sets the code and waits for the end of the lookup (and any retry).
    bool lookUp(FramesDataProductModel &m, const QString &code, int completions = 1)
    {
        // The spy has to exist before the code is set, or a completion could be missed.
        QSignalSpy done(&m, &FramesDataProductModel::loadingComplete);
        m.setSearchstring(code);
        // Waits for at least the expected completions and an idle model, then insists on the exact
        // number, so a surplus announcement fails as well. A code equal to the current
        // searchstring starts nothing and would run into the 10 s limit.
        return QTest::qWaitFor([&] { return done.count() >= completions && !m.loading(); }, 10000)
               && done.count() == completions;
    }

    // True when nothing followed what `done` has seen so far: a lookup of
    // another code (of a length never retried) is answered after anything
    // still under way, and adds only its own request and completion.
    bool nothingFollows(FramesDataProductModel &m, QSignalSpy &done)
    {
        const int sent = lookups();
        const int completed = done.count();
        // Must differ from the code the model holds, because an unchanged code sends nothing.
        m.setSearchstring("48888888888888");
        if (!QTest::qWaitFor([&] { return done.count() > completed && !m.loading(); }, 10000))
            return false;
        // If two requests were sent before, there must now be three; a late retry would make it
        // four, and a late announcement would raise the completions in the same way.
        return lookups() == sent + 1 && done.count() == completed + 1;
    }

private slots:
    void initTestCase()
    {
        m_log = new LogCapture;
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath("fixture.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixture());
        // Closing writes out what QFile still buffers; the service opens the same path on the next
        // line and has to find the complete text.
        f.close();
        QVERIFY2(m_service.start(path), qPrintable(m_service.errorString()));
        // Shorter than the 10 s waits in the tests, so that an unanswered request ends as a
        // failure within them, and longer than the 300 ms delay used below.
        FramesDataApi::setTimeoutMs(2000);
        QVERIFY(TestEnv::createDatabase());
        m_account = new FramesDataSettings;
        m_account->setFramesdatauser("demo");
        m_account->updateToken();
        QVERIFY(!FramesDataApi::storedTicket().isEmpty());
    }

    void init()
    {
        QVERIFY(m_service.reset());
        // The import writes to the database, so the tables are emptied before each data row;
        // otherwise a product from the row before would count as a match.
        for (const char *t : {"products", "categories", "brands", "manufacturers", "productprices", "productfieldproducts"})
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // The three titles are those style() uses by default. With them in place the imported
        // product gets existing ids, for instance brand_id 1.
        QVERIFY(exec("INSERT INTO categories (category_id, title, status) VALUES (1, 'Collection Co', 0)"));
        QVERIFY(exec("INSERT INTO brands (brand_id, title, status) VALUES (1, 'Brand Co', 0)"));
        QVERIFY(exec("INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker Co', 0)"));
    }

    void cleanupTestCase()
    {
        delete m_account;
        delete m_log;
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // The data function runs after initTestCase(), so the ticket exists by now. No test here
        // signs in again, so it is still valid when the rows are run.
        const QString ticket = FramesDataApi::storedTicket();
        // The gtin is a number, so 0123456789012 becomes 123456789012. The picture address below
        // is built from the UPC text and keeps the zero.
        QTest::newRow("gtin drops the leading zero") << "gtin" << QVariant(qlonglong(123456789012));
        QTest::newRow("UPC text kept") << "fdcUPC" << QVariant("0123456789012");
        QTest::newRow("image address") << "image"
                                       << QVariant(m_service.baseUrl() + "/api/images/77/0123456789012?auth=" + ticket
                                                   + "&size=Large");
        // The fixture gives 52 as a JSON number. Text fields take strings only, so a number
        // becomes empty instead of "52".
        QTest::newRow("number as text field") << "eyesize" << QVariant("");
        QTest::newRow("number as text catalogue field") << "fdcEyeSize" << QVariant("");
        // Only a capital "A" counts as active; "a" is read like any other status.
        QTest::newRow("status in lower case") << "framestatus" << QVariant("Discontinued");
        // The group is used for colour1 alone. The catalogue field next to it keeps the empty
        // value it was given.
        QTest::newRow("colour group stands in") << "colour1" << QVariant("Havana");
        QTest::newRow("frame colour stays empty") << "fdcFrameColor" << QVariant("");
        QTest::newRow("frame colour group") << "fdcFrameColorGroup" << QVariant("Havana");
        QTest::newRow("price not a number") << "price" << QVariant(0.0);
        QTest::newRow("price text kept") << "fdcCompletePrice" << QVariant("n/a");
        // Ids are more lenient than text fields: numbers, fractions and booleans are turned into
        // text as well, so 77 becomes "77" and true becomes "true".
        QTest::newRow("id given as text") << "fdsStyleFramesMasterID" << QVariant("1234");
        QTest::newRow("id given as number") << "fdsManufacturerFramesMasterID" << QVariant("77");
        QTest::newRow("fraction") << "fdsFramePDID" << QVariant("12.5");
        QTest::newRow("boolean as any value") << "fdsBrandFramesMasterID" << QVariant("true");
        QTest::newRow("null as any value") << "fdsCollectionFramesMasterID" << QVariant("");
        QTest::newRow("number as text") << "fdsFeatures" << QVariant("");
        // A flag is TRUE only for a JSON true. The string "true" and a missing key both give
        // FALSE.
        QTest::newRow("flag from string") << "fdsStyleNew" << QVariant("FALSE");
        QTest::newRow("flag true") << "fdsBestSeller" << QVariant("TRUE");
        QTest::newRow("flag from string in configuration") << "fdcNewPrice" << QVariant("FALSE");
        QTest::newRow("flag true in configuration") << "fdcChangedPrice" << QVariant("TRUE");
        QTest::newRow("flag missing") << "fdcConfigurationDefault" << QVariant("FALSE");
        QTest::newRow("title") << "title" << QVariant("Style 1");
        QTest::newRow("sku") << "sku" << QVariant("FD-1");
        QTest::newRow("category") << "category" << QVariant("Collection Co");
    }
    void readingRules()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "0123456789012"));
        QCOMPARE(m.property(field.toLatin1()), expected);
        // getValue() serves the names starting with fds or fdc and gives an empty string for the
        // rest, so only those are compared a second time.
        if (field.startsWith("fd"))
            QCOMPARE(m.getValue(field), expected.toString());
    }

    void getValueServesCatalogueFieldsOnly()
    {
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "0123456789012"));
        QCOMPARE(m.getValue("fdsBrandName"), QStringLiteral("Brand Co"));
        // brand and title are properties of the model, but not catalogue fields, and so they come
        // back empty. The names are also case-sensitive, as the third check shows.
        QCOMPARE(m.getValue("brand"), QString());
        QCOMPARE(m.getValue("title"), QString());
        QCOMPARE(m.getValue("FDSBRANDNAME"), QString());
        QCOMPARE(m.getValue("nonsense"), QString());
        // The number has to be adjusted whenever a catalogue field is added or removed. The loop
        // then makes sure that each listed name is a real property, which catches a misspelt one.
        QCOMPARE(FramesDataProductModel::catalogueFieldNames().size(), 92);
        for (const QString &name : FramesDataProductModel::catalogueFieldNames())
            QVERIFY2(m.metaObject()->indexOfProperty(name.toLatin1()) >= 0, qPrintable(name));
    }

    void clearKeepsCatalogueFields()
    {
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "0123456789012"));
        QSignalSpy loading(&m, &FramesDataProductModel::loadingChanged);
        QSignalSpy complete(&m, &FramesDataProductModel::loadingComplete);
        m.clear();
        // clear() switches loading on and off again around its work, but it doesn't announce a
        // completion, since no lookup has ended.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(0).first().toBool(), true);
        QCOMPARE(loading.at(1).first().toBool(), false);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(m.sku(), QString());
        QCOMPARE(m.gtin(), qlonglong(0));
        QCOMPARE(m.product_id(), 0);
        QCOMPARE(m.image(), QString());
        // Only the product part of the record is reset. The fds and fdc fields and the code itself
        // stay as the last lookup left them.
        QCOMPARE(m.fdcSKU(), QStringLiteral("FD-1"));
        QCOMPARE(m.fdsStyleName(), QStringLiteral("Style 1"));
        QCOMPARE(m.searchstring(), QStringLiteral("0123456789012"));
    }

    void unchangedValuesSignalNothing()
    {
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "0123456789012"));
        const int sent = lookups();
        QSignalSpy search(&m, &FramesDataProductModel::searchstringChanged);
        QSignalSpy title(&m, &FramesDataProductModel::titleChanged);
        QSignalSpy age(&m, &FramesDataProductModel::fdsAgeChanged);
        // Setters compare first and return without a signal if nothing changes. For the code this
        // also means that no request is sent, which the count at the end confirms.
        m.setSearchstring("0123456789012");
        m.setTitle(m.title());
        m.setFdsAge(m.fdsAge());
        QCOMPARE(search.count() + title.count() + age.count(), 0);
        m.setFdsAge("Child");
        QCOMPARE(age.count(), 1);
        QCOMPARE(lookups(), sent);
    }

    void emptyCodeClearsWithoutRequest()
    {
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "0123456789012"));
        const int sent = lookups();
        QSignalSpy complete(&m, &FramesDataProductModel::loadingComplete);
        m.setSearchstring("");
        // The fields are already cleared when the setter returns, without any waiting.
        QCOMPARE(m.sku(), QString());
        QVERIFY(!m.loading());
        QVERIFY(nothingFollows(m, complete));
        // The one extra request, like the one completion below, comes from nothingFollows(); the
        // empty code itself caused neither.
        QCOMPARE(lookups(), sent + 1);
        QCOMPARE(complete.count(), 1);
    }

    // The end of each lookup is announced once, after the outcome is final.
    void loadingCompleteOnceWithFinalValues()
    {
        FramesDataProductModel m;
        QList<QPair<bool, int>> seen;
        // The values are taken while the signal is being sent. Read after lookUp() they would look
        // right even if the signal had come before the import.
        connect(&m, &FramesDataProductModel::loadingComplete, this, [&] { seen.append({m.loading(), m.product_id()}); });
        QVERIFY(lookUp(m, "5012345678900"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().first, false);
        QVERIFY(seen.first().second > 0);
        QCOMPARE(seen.first().second, m.product_id());
    }

    void import_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("existing"); // rows put in first
        QTest::addColumn<QString>("match");    // "new", "none" or the id expected
        QTest::addColumn<QString>("sku");      // the record's SKU afterwards
        // Row 50 has an empty SKU and gtin 0. A search that compared these empty values would
        // wrongly take it for the product looked up.
        const QString unrelated = "INSERT INTO products (product_id, sku, gtin, title, status) VALUES (50, '', 0, 'Unrelated', 0);"
                                  "INSERT INTO products (product_id, sku, gtin, title, status) VALUES (51, 'OTHER', 0, 'Other', 0)";
        QTest::newRow("new product") << "0123456789012" << "" << "new" << "FD-1";
        // The SKUs differ, so the gtin alone makes the match. The next row is the reverse: the
        // gtin is 1 and the SKU matches.
        QTest::newRow("live match by gtin") << "5012345678900"
                                            << "INSERT INTO products (product_id, sku, gtin, status) VALUES (40, 'X', 5012345678900, 0)"
                                            << "40" << "FD-2B";
        QTest::newRow("live match by the last configuration's sku")
            << "5012345678900" << "INSERT INTO products (product_id, sku, gtin, status) VALUES (41, 'FD-2B', 1, 0)" << "41"
            << "FD-2B";
        // Both configurations of style 2 share the UPC, and the last one read overwrites the
        // first. FD-2A is gone by the time products are searched, so row 42 doesn't match.
        QTest::newRow("first configuration's sku is not used")
            << "5012345678900" << "INSERT INTO products (product_id, sku, gtin, status) VALUES (42, 'FD-2A', 1, 0)" << "new"
            << "FD-2B";
        // Status 1 marks the deleted row. Its gtin is equal, but the import passes over it and
        // adds a new product beside it.
        QTest::newRow("deleted match is not found")
            << "5012345678900" << "INSERT INTO products (product_id, sku, gtin, status) VALUES (43, 'Z', 5012345678900, 1)"
            << "new" << "FD-2B";
        QTest::newRow("no sku: save refuses") << "5099999999991" << "" << "none" << "";
        QTest::newRow("no manufacturer: save refuses") << "5011111111111" << "" << "none" << "FD-5011111111111";
        // There is nothing to match by, so the product counts as new, and without a SKU the save
        // is refused.
        QTest::newRow("gtin 0 and empty sku match nothing") << "LETTERS-0" << unrelated << "none" << "";
        QTest::newRow("gtin 0 with a sku matches by sku only") << "LETTERS-1" << unrelated << "new" << "FD-L1";
    }
    void import()
    {
        QFETCH(QString, code);
        QFETCH(QString, existing);
        QFETCH(QString, match);
        QFETCH(QString, sku);
        for (const QString &sql : existing.split(';', Qt::SkipEmptyParts))
            QVERIFY(exec(sql));
        // Taken after the existing rows are in, so that the difference shows only what the import
        // did.
        const int before = number("SELECT COUNT(*) FROM products");
        FramesDataProductModel m;
        // The import is part of the lookup: once this returns, the product is saved or refused,
        // and no further call is needed.
        QVERIFY(lookUp(m, code));
        QCOMPARE(m.sku(), sku);
        QVERIFY(!m.title().isEmpty()); // a refusal keeps the catalogue values
        const int after = number("SELECT COUNT(*) FROM products");
        if (match == "none") {
            QCOMPARE(m.product_id(), 0);
            QCOMPARE(after, before);
        } else if (match == "new") {
            QCOMPARE(after, before + 1);
            QVERIFY(m.product_id() > 0);
            QCOMPARE(scalar("SELECT sku FROM products WHERE product_id=?", {m.product_id()}).toString(), sku);
            QCOMPARE(scalar("SELECT status FROM products WHERE product_id=?", {m.product_id()}).toInt(), 0);
        } else {
            // A match takes over the id of the existing row, and no product is added.
            QCOMPARE(m.product_id(), match.toInt());
            QCOMPARE(after, before);
        }
    }

    void importedProductKeepsThePlaceholder()
    {
        FramesDataProductModel m;
        QVERIFY(lookUp(m, "5012345678900"));
        const QString ticket = FramesDataApi::storedTicket();
        // In memory the address holds the real ticket and can be shown directly. The stored one
        // holds the placeholder, so it stays usable after the ticket changes.
        QVERIFY(m.image().contains("auth=" + ticket + "&size=Large"));
        const QString stored = scalar("SELECT image FROM products WHERE product_id=?", {m.product_id()}).toString();
        QCOMPARE(stored, m_service.baseUrl() + "/api/images/77/5012345678900?auth=" + FramesDataApi::ticketPlaceholder()
                             + "&size=Large");
        QCOMPARE(scalar("SELECT title FROM products WHERE product_id=?", {m.product_id()}).toString(), QStringLiteral("Style 2"));
        // Blue belongs to the last configuration of style 2; the first one is red.
        QCOMPARE(scalar("SELECT colour1 FROM products WHERE product_id=?", {m.product_id()}).toString(), QStringLiteral("Blue"));
        QCOMPARE(scalar("SELECT price FROM products WHERE product_id=?", {m.product_id()}).toDouble(), 120.5);
        QCOMPARE(scalar("SELECT brand_id FROM products WHERE product_id=?", {m.product_id()}).toInt(), 1);
    }

    // A failing 13-character code is tried once more without its last
    // character; other lengths are not.
    void retryWithTwelveCharacters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("searchstring");
        QTest::addColumn<bool>("found");
        // The fixture knows 401234567890 only. The 13-character request finds nothing, the last
        // character is dropped and the second request succeeds; searchstring then holds the
        // shorter code.
        QTest::newRow("13 -> 12 found") << "4012345678901" << 2 << "401234567890" << true;
        QTest::newRow("13 -> 12 not found") << "4999999999999" << 2 << "499999999999" << false;
        QTest::newRow("12 not retried") << "499999999999" << 1 << "499999999999" << false;
        QTest::newRow("14 not retried") << "49999999999999" << 1 << "49999999999999" << false;
    }
    void retryWithTwelveCharacters()
    {
        QFETCH(QString, code);
        QFETCH(int, requests);
        QFETCH(QString, searchstring);
        QFETCH(bool, found);
        FramesDataProductModel m;
        // Declared here and not only in lookUp(), because it has to go on counting through
        // nothingFollows().
        QSignalSpy done(&m, &FramesDataProductModel::loadingComplete);
        QVERIFY(lookUp(m, code));
        QCOMPARE(lookups(), requests);
        QCOMPARE(m.searchstring(), searchstring);
        QCOMPARE(m.product_id() > 0, found);
        const QJsonArray sent = m_service.requests("/api/styleconfigurations");
        QCOMPARE(sent.last().toObject().value("params").toObject().value("upc").toString(), searchstring);
        QVERIFY(nothingFollows(m, done)); // no further completion or request
        // One completion for the code, with or without a retry, and one for the extra lookup in
        // nothingFollows().
        QCOMPARE(done.count(), 2);
    }

    // A code written while a lookup runs is looked up after it, except
    // after a network failure.
    void codeWrittenDuringLookup_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("sku");
        // The second column gives both the requests and the completions expected, as each code
        // looked up here ends with one announcement.
        QTest::newRow("after success") << "slow" << 2 << "FD-L1";
        // The first code has 13 characters, but the newly written one takes precedence over a
        // retry: there are two requests, not three.
        QTest::newRow("after a reply that is not JSON") << "malformed_json" << 2 << "FD-L1";
        QTest::newRow("after an empty body") << "blank" << 2 << "FD-L1";
        QTest::newRow("after a reply without result") << "no_envelope" << 2 << "FD-L1";
        // After a failure at network level neither a retry nor the waiting code is sent, so the
        // record stays empty.
        QTest::newRow("after a network failure") << "http_error" << 1 << "";
        QTest::newRow("after a dropped connection") << "drop_connection" << 1 << "";
        QTest::newRow("after no answer") << "hang" << 1 << "";
    }
    void codeWrittenDuringLookup()
    {
        QFETCH(QString, failure);
        QFETCH(int, requests);
        QFETCH(QString, sku);
        if (failure != "slow")
            QVERIFY(m_service.fail(failure, "/api/styleconfigurations", 1));
        // The first request takes the fault armed above, if there is one, and the next request
        // gets this delay. In the "slow" case the delay falls on the first request.
        QVERIFY(m_service.fail("slow", "/api/styleconfigurations", 1, {{"delay_ms", 300}}));
        FramesDataProductModel m;
        QSignalSpy done(&m, &FramesDataProductModel::loadingComplete);
        m.setSearchstring("0123456789012");
        // Shows that the first lookup is still running when the second code is written. No events
        // are handled between the two calls, so this holds even for a fault that is answered at
        // once.
        QVERIFY(m.loading());
        m.setSearchstring("LETTERS-1");
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= requests && !m.loading(), 10000);
        QCOMPARE(lookups(), requests);
        QCOMPARE(done.count(), requests);
        QCOMPARE(m.sku(), sku);
        QVERIFY(nothingFollows(m, done));
    }

    void logHoldsNoSecrets()
    {
        const QString ticket = m_account->heldTicket();
        // Each line contains the empty string, so without a ticket the loop below would fail for
        // the wrong reason.
        QVERIFY(!ticket.isEmpty());
        const QStringList lines = m_log->messages();
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(ticket), qPrintable(line));
            QVERIFY2(!line.contains(FramesDataApi::partnerId()), qPrintable(line));
        }
    }
};

RAVEL_TEST_MAIN(TestFramesDataProduct)
#include "tst_product.moc"
