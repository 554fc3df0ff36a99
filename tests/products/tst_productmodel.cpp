// The product record against a fixture catalogue: loads, validation, saves
// with children, copies, trash, GTINs, EPCs and the failure paths.

#include "common/logcapture.h"
#include "productfixture.h"

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "framesdata/framesdataapi.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/products/productprices.h"

#include "app/qmltypes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSettings>

using ProductFixture::exec;
using ProductFixture::scalar;

// Takes a product record through its whole life on a small SQLite catalogue that init() sets up
// for each test. Many tests follow one path: load or fill a ProductModel, put spies on
// saveSuccessful and saveFailed, act, then read the tables with scalar() so that the model is not
// its own witness. The failure tests make the database refuse a write, or change a row's id behind
// the model, and check that a save is all or nothing. Later tests cover label values, GTINs, EPCs,
// ids replaced by a synchronisation, templates and use from QML.
class TestProductModel : public QObject
{
    Q_OBJECT

private:
    // A field id is not a row number, and the custom field model is addressed by row, so tests
    // translate first. The result is -1 when no row carries the field; the tests here ask for
    // field 1, which the fixture has.
    static int rowOfField(ProductCustomFieldsModel *m, int fieldId)
    {
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->get(i).value("productfield_id").toInt() == fieldId)
                return i;
        return -1;
    }

    // A new, valid record that has not been saved.
    static void fillNew(ProductModel &p, const QString &sku)
    {
        // Sets the four values that validation insists on, SKU, category, brand and manufacturer,
        // plus a title, which validation lets stay empty. A test that wants a refused save or a
        // newly created category changes one of these afterwards.
        p.setSku(sku);
        p.setTitle("New one");
        p.setCategory("Frames");
        p.setBrand("Acme");
        p.setManufacturer("Maker");
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so a row that
    // renames a SKU or adds a trigger starts from a newly created fixture.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(ProductFixture::create());
        // These ids come back in the expected values. User 5 is the createdby and modifiedby of
        // written rows, location 7 goes into new product instances, and user and device together
        // form the middle of a new EPC: 5 and 12 in four hex digits each give 0005000C.
        ProductFixture::session()->setUser_id(5);
        ProductFixture::session()->setDevice_id(12);
        ProductFixture::session()->setLocation_id(7);
        QSettings().setValue("cacheurl", "http://srv/imagecache/u/");
    }

    void loadById()
    {
        ProductModel p;
        // Setting the id is enough to load the whole record, and listeners must hear of it exactly
        // once.
        QSignalSpy loaded(&p, &ProductModel::product_idChanged);
        p.setProduct_id(1);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(p.sku(), QStringLiteral("AB-1"));
        QCOMPARE(p.gtin(), 4006381333931LL);
        QCOMPARE(p.category_id(), 1);
        QCOMPARE(p.category(), QStringLiteral("Frames"));
        QCOMPARE(p.brand(), QStringLiteral("Acme"));
        QCOMPARE(p.manufacturer(), QStringLiteral("Maker"));
        QCOMPARE(p.createdby(), QStringLiteral("Alice"));
        QCOMPARE(p.modifiedby(), QStringLiteral("Bob"));
        QCOMPARE(p.created(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
        // Comparing two QDateTime values compares instants, so a local time for the same moment
        // would pass the line above. The time spec therefore needs a check of its own.
        QCOMPARE(p.created().timeSpec(), Qt::UTC);
        QCOMPARE(p.image(), QStringLiteral("http://srv/imagecache/u/products/source/a.jpg"));
        QCOMPARE(p.formattedprice(), QString::fromUtf8("£12.50"));
        QCOMPARE(p.status(), 0);
        QVERIFY(!p.unsavedchanges());
        const int row = rowOfField(p.customfields(), 1);
        QCOMPARE(p.customfields()->get(row).value("value").toString(), QStringLiteral("Red"));
        QCOMPARE(p.prices()->getPricegroup(1).value("amount").toDouble(), 19.99);
        // Product 1 has no amount in group 2; the group still answers, with 0, rather than failing
        // the lookup.
        QCOMPARE(p.prices()->getPricegroup(2).value("amount").toInt(), 0);
    }

    void loadClearsOnMissingRow()
    {
        ProductModel p;
        p.setProduct_id(1);
        // A miss must not leave the fields of product 1 standing under id 0. Status -1 marks a
        // record with no row behind it, as distinct from 0 for a live product and 1 for a deleted
        // one, which load() still reads by id, as product 3 shows below.
        p.load(99);
        QCOMPARE(p.product_id(), 0);
        QCOMPARE(p.status(), -1);
        QCOMPARE(p.sku(), QString());
        QVERIFY(!p.created().isValid());
        QVERIFY(!p.unsavedchanges());
        p.load(3);
        QCOMPARE(p.status(), 1);
    }

    void loadFromBarcode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("gtin as given") << "4006381333931" << 1;
        // The check digit is worked out and appended. The digits of 400638133393 weighted 1, 3, 1,
        // 3 and so on add up to 89, so the check digit is 1 and the full code is 4006381333931.
        QTest::newRow("12 digits completed to EAN-13") << "400638133393" << 1;
        // The last digit is wrong, so the code matches no GTIN as it stands. Without that digit it
        // is 400638133393, which no product holds either, and the shortened code is not completed
        // again to a valid one; otherwise a misread would find product 1.
        QTest::newRow("13 digits without check digit") << "4006381333932" << 0;
        QTest::newRow("sku") << "AB-1" << 1;
        QTest::newRow("title") << "Square" << 2;
        QTest::newRow("deleted product") << "1234567890128" << 0;
        // UPC-A weights the odd positions by 3: 14 times 3 plus 16 is 58, so the check digit is 2
        // and the code becomes 036000291452.
        QTest::newRow("11 digits completed to UPC-A") << "03600029145" << 4;
        // GTINs are held as numbers, so leading zeros carry no meaning: 0036000291452 and
        // 036000291452 are both 36000291452.
        QTest::newRow("UPC-A written as EAN-13") << "0036000291452" << 4;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("nothing matches") << "zzz" << 0;
    }
    void loadFromBarcode()
    {
        QFETCH(QString, code);
        QFETCH(int, expected);
        ProductModel p;
        // Starting from a loaded product shows that a code without a match clears the record
        // instead of leaving product 2 on screen as if it had been scanned.
        p.setProduct_id(2);
        p.loadFromBarcode(code);
        QCOMPARE(p.product_id(), expected);
        QCOMPARE(p.status(), expected ? 0 : -1);
    }

    void loadFromBarcodeDropsCheckDigit()
    {
        // A 13-digit code that matches nothing is tried without its last digit.
        exec("UPDATE products SET gtin=400638133393 WHERE product_id=1");
        ProductModel p;
        p.loadFromBarcode("4006381333931");
        QCOMPARE(p.product_id(), 1);
    }

    void loadFromEpc_data()
    {
        QTest::addColumn<QString>("epc");
        QTest::addColumn<int>("expected");
        // The tag is found whatever the case of the hex digits. A tag that is no longer live
        // counts as unknown, so its old product is not returned.
        QTest::newRow("lower case, live tag") << "e200aaaa" << 1;
        QTest::newRow("tag no longer live") << "E200BBBB" << 0;
        QTest::newRow("unknown") << "E200CCCC" << 0;
    }
    void loadFromEpc()
    {
        QFETCH(QString, epc);
        QFETCH(int, expected);
        ProductModel p;
        p.loadFromEpc(epc);
        QCOMPARE(p.product_id(), expected);
    }

    void validation_data()
    {
        // The named column says whether category, brand and manufacturer are filled in; a loaded
        // product brings its own. The expected keys are in alphabetical order because that is the
        // order in which the errors come back.
        QTest::addColumn<int>("load");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<qlonglong>("gtin");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("empty new record") << 0 << "" << 0LL << false << QStringList{"brand", "category", "manufacturer", "sku"};
        QTest::newRow("sku of a live product") << 0 << "CD-2" << 0LL << true << QStringList{"sku"};
        // Only live products reserve a SKU, so one that belongs to a deleted product can be used
        // again.
        QTest::newRow("sku of a deleted product") << 0 << "DEL" << 0LL << true << QStringList{};
        // The uniqueness check must leave out the record's own row, or a loaded product could not
        // be saved without changing its SKU.
        QTest::newRow("own sku") << 1 << "AB-1" << 4006381333931LL << true << QStringList{};
        QTest::newRow("gtin of a live product") << 0 << "N-1" << 4006381333931LL << true << QStringList{"gtin"};
        // 0 stands for having no GTIN, so it is exempt from the uniqueness check and many products
        // may carry it.
        QTest::newRow("gtin 0 twice") << 0 << "N-1" << 0LL << true << QStringList{};
    }
    void validation()
    {
        QFETCH(int, load);
        QFETCH(QString, sku);
        QFETCH(qlonglong, gtin);
        QFETCH(bool, named);
        QFETCH(QStringList, keys);
        ProductModel p;
        p.setProduct_id(load);
        if (named && load == 0) {
            p.setCategory("Frames");
            p.setBrand("Acme");
            p.setManufacturer("Maker");
        }
        p.setSku(sku);
        p.setGtin(gtin);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(p.validationerrors().keys(), keys);
        // Each save must end in exactly one of the two signals, never both and never neither.
        QCOMPARE(failed.count(), keys.isEmpty() ? 0 : 1);
        QCOMPARE(ok.count(), keys.isEmpty() ? 1 : 0);
    }

    void validationMessage()
    {
        ProductModel p;
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        const int before = scalar("SELECT COUNT(*) FROM products").toInt();
        p.save();
        QCOMPARE(failed.count(), 1);
        // The signal carries the message as its first argument: one line for each error, in key
        // order, each closed by a br tag. Code that shows it must treat it as rich text.
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("The following errors need to be fixed before saving: <br />"
                                "The brand field must not be empty<br />"
                                "The category field must not be empty<br />"
                                "The manufacturer field must not be empty<br />"
                                "Please specify a SKU value<br />"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM products").toInt(), before);
        // A field without an error has no entry at all, so the lookup gives an invalid QVariant
        // and not an empty string.
        QCOMPARE(p.validationerrors().value("gtin"), QVariant());
    }

    void saveNewWithChildren()
    {
        ProductModel p;
        fillNew(p, "N-1");
        // Replaces the Frames set by fillNew() with a name that has no row, so that this save has
        // to create a category while the brand is only looked up.
        p.setCategory("Sunglasses");
        const int row = rowOfField(p.customfields(), 1);
        p.customfields()->updateValue(row, "Green");
        // Amounts arrive as typed text. Both a comma and a dot are decimal separators, so 12,50
        // becomes 12.5 and 3.75 stays as it is.
        p.prices()->setAmount(1, "12,50");
        p.prices()->setAmount(2, "3.75");
        QSignalSpy idChanged(&p, &ProductModel::product_idChanged);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.save();
        QCOMPARE(ok.count(), 1);
        // The new id is announced once, although the save also writes a category, field links and
        // prices that depend on it.
        QCOMPARE(idChanged.count(), 1);
        const int id = p.product_id();
        // Ids 1 to 4 belong to the fixture, so a larger one proves that a row was inserted and no
        // existing product overwritten.
        QVERIFY(id > 4);
        QVERIFY(!p.unsavedchanges());
        // SQLite answers a comparison with 1 or 0, so this asks whether both time stamps were
        // written with the same value.
        QCOMPARE(scalar(QString("SELECT created=modified FROM products WHERE product_id=%1").arg(id)).toInt(), 1);
        QCOMPARE(scalar(QString("SELECT createdby FROM products WHERE product_id=%1").arg(id)).toInt(), 5);
        // A typed category is created live; known names are reused.
        QCOMPARE(scalar("SELECT COUNT(*) FROM categories WHERE title='Sunglasses' AND status=0 AND createdby=5").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM brands WHERE title='Acme'").toInt(), 1);
        QCOMPARE(scalar(QString("SELECT brand_id FROM products WHERE product_id=%1").arg(id)).toInt(), 1);
        // Children saved under the new id; the comma amount read as euros.
        QCOMPARE(scalar(QString("SELECT pfv.value FROM productfieldproducts AS pfp JOIN productfieldvalues AS pfv ON pfv.productfieldvalue_id=pfp.productfieldvalue_id WHERE pfp.product_id=%1").arg(id)).toString(), QStringLiteral("Green"));
        QCOMPARE(scalar(QString("SELECT amount FROM productprices WHERE product_id=%1 AND productpricegroup_id=1").arg(id)).toDouble(), 12.5);
        QCOMPARE(scalar(QString("SELECT amount FROM productprices WHERE product_id=%1 AND productpricegroup_id=2").arg(id)).toDouble(), 3.75);
        QCOMPARE(scalar(QString("SELECT typeof(amount) FROM productprices WHERE product_id=%1 AND productpricegroup_id=1").arg(id)).toString(), QStringLiteral("real"));
    }

    void secondSaveAddsNoLinks()
    {
        // After the first save the custom field has a link row of its own. The second save must
        // work on that row, and must find the value Teal again, rather than insert either of them
        // a second time.
        ProductModel p;
        fillNew(p, "N-2");
        p.customfields()->updateValue(rowOfField(p.customfields(), 1), "Teal");
        p.save();
        p.setTitle("Again");
        p.save();
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=%1").arg(p.product_id())).toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues WHERE value='Teal'").toInt(), 1);
    }

    void saveLoadedCreatesNothing()
    {
        ProductModel p;
        p.setProduct_id(1);
        // The loaded record holds category and brand both as name and as id. Counting the rows
        // before and after shows that saving it unchanged does not create them again from their
        // names.
        const int cats = scalar("SELECT COUNT(*) FROM categories").toInt();
        const int brands = scalar("SELECT COUNT(*) FROM brands").toInt();
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM categories").toInt(), cats);
        QCOMPARE(scalar("SELECT COUNT(*) FROM brands").toInt(), brands);
        QCOMPARE(scalar("SELECT category_id FROM products WHERE product_id=1").toInt(), 1);
        // The stored image stays a cached address, not the server copy shown.
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=1").toString(), QStringLiteral("ravel://products/source/a.jpg"));
        QCOMPARE(p.image(), QStringLiteral("http://srv/imagecache/u/products/source/a.jpg"));
    }

    void changingCategoryClearsItsId()
    {
        ProductModel p;
        p.setProduct_id(1);
        // The spy is attached after the load, so it counts just the change made by setCategory().
        QSignalSpy idSpy(&p, &ProductModel::category_idChanged);
        p.setCategory("Optical");
        // The old id belongs to the old name. If it were kept, the save would write the product
        // back under Frames; 0 tells the save to find or create the category by its name.
        QCOMPARE(p.category_id(), 0);
        QCOMPARE(idSpy.count(), 1);
        QVERIFY(p.unsavedchanges());
        p.save();
        const int newId = scalar("SELECT category_id FROM categories WHERE title='Optical'").toInt();
        QVERIFY(newId > 0);
        QCOMPARE(scalar("SELECT category_id FROM products WHERE product_id=1").toInt(), newId);
    }

    void duplicate_data()
    {
        // The taken column is a SKU to occupy beforehand. It goes to live product 2, or to deleted
        // product 3 when it starts with DELETED:.
        QTest::addColumn<QString>("sourceSku");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first copy") << "AB-1" << "" << "AB-1 (2)";
        QTest::newRow("next free") << "AB-1" << "AB-1 (2)" << "AB-1 (3)";
        // The number already in the SKU is counted up. The result is AB-1 (3), not AB-1 (2) (2).
        QTest::newRow("copy of a copy") << "AB-1 (2)" << "" << "AB-1 (3)";
        QTest::newRow("deleted does not block") << "AB-1" << "DELETED:AB-1 (2)" << "AB-1 (2)";
    }
    void duplicate()
    {
        QFETCH(QString, sourceSku);
        QFETCH(QString, taken);
        QFETCH(QString, expected);
        exec(QString("UPDATE products SET sku='%1' WHERE product_id=1").arg(sourceSku));
        // The prefix is 8 characters long, so mid(8) turns DELETED:AB-1 (2) into AB-1 (2).
        if (taken.startsWith("DELETED:"))
            exec(QString("UPDATE products SET sku='%1' WHERE product_id=3").arg(taken.mid(8)));
        else if (!taken.isEmpty())
            exec(QString("UPDATE products SET sku='%1' WHERE product_id=2").arg(taken));
        ProductModel p;
        QSignalSpy idSpy(&p, &ProductModel::product_idChanged);
        QSignalSpy skuSpy(&p, &ProductModel::skuChanged);
        // This loads product 1 and then detaches the record from it. Id and GTIN go to 0 because
        // neither may be shared, the SKU gets the next free number, and the other values stay.
        // Nothing is written until save().
        p.setDuplicateproduct(1);
        QCOMPARE(p.sku(), expected);
        QCOMPARE(p.product_id(), 0);
        QCOMPARE(p.gtin(), 0LL);
        QVERIFY(p.unsavedchanges());
        QCOMPARE(p.title(), QStringLiteral("Round"));
        // The signal may fire more than once while the copy is built, so only the last value
        // counts: listeners must end up with the new SKU and not the source's.
        QCOMPARE(skuSpy.last().first().toString(), expected);
        // Id changes made while copying are dropped here, so that the count below covers the save
        // alone.
        idSpy.clear();
        p.save();
        const int id = p.product_id();
        QVERIFY(id > 4);
        QCOMPARE(idSpy.count(), 1);
        QCOMPARE(scalar(QString("SELECT sku FROM products WHERE product_id=%1").arg(id)).toString(), expected);
        QCOMPARE(scalar(QString("SELECT gtin FROM products WHERE product_id=%1").arg(id)).toLongLong(), 0LL);
        // The copy gets a link row of its own, but it points to the same value row as the source,
        // value 1.
        QCOMPARE(scalar(QString("SELECT productfieldvalue_id FROM productfieldproducts WHERE product_id=%1").arg(id)).toInt(), 1);
        QCOMPARE(scalar(QString("SELECT amount FROM productprices WHERE product_id=%1 AND productpricegroup_id=1").arg(id)).toDouble(), 19.99);
        // The source keeps its own link.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=1").toInt(), 1);
    }

    void trash()
    {
        ProductModel p;
        p.setProduct_id(2);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.trash();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(scalar("SELECT status FROM products WHERE product_id=2").toInt(), 1);
        QCOMPARE(scalar("SELECT modifiedby FROM products WHERE product_id=2").toInt(), 5);

        // A record that was never stored has nothing to delete. Trashing it reports success and
        // must leave the table alone.
        ProductModel fresh;
        QSignalSpy freshOk(&fresh, &ProductModel::saveSuccessful);
        // Joining the modified stamps of all products into one string makes a change to the stamp
        // of any row visible in a single comparison.
        const QString before = scalar("SELECT group_concat(modified) FROM products").toString();
        fresh.trash();
        QCOMPARE(freshOk.count(), 1);
        QCOMPARE(scalar("SELECT group_concat(modified) FROM products").toString(), before);
    }

    void failedWritesReportFailure_data()
    {
        // Each row names the write to refuse and the product to load, where 0 means a new one. The
        // refusals strike at different depths: at the product itself, or later, when the product
        // row has already been written.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("load");
        QTest::newRow("product insert") << "BEFORE INSERT ON products" << 0;
        QTest::newRow("product update") << "BEFORE UPDATE ON products" << 1;
        // The test sets no amount, yet this refusal has to fail the save, so saving a new product
        // inserts price rows even when no price was entered.
        QTest::newRow("price write") << "BEFORE INSERT ON productprices" << 0;
        QTest::newRow("custom field link") << "BEFORE INSERT ON productfieldproducts" << 0;
    }
    void failedWritesReportFailure()
    {
        QFETCH(QString, trigger);
        QFETCH(int, load);
        // RAISE(ABORT) undoes only the statement that was refused. Rows written earlier in the
        // same save, such as the new category, disappear only if the save rolls back its own
        // transaction, and that is what the counts below check.
        QVERIFY(exec(QString("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
        ProductModel p;
        p.setProduct_id(load);
        if (load == 0)
            fillNew(p, "N-9");
        p.setCategory("Brand New Category");
        p.setTitle("Changed");
        p.customfields()->updateValue(rowOfField(p.customfields(), 1), "Violet");
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        const int products = scalar("SELECT COUNT(*) FROM products").toInt();
        p.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        // A new record must fall back to id 0. If it kept the id of the insert that was rolled
        // back, the next save would try to update a row that does not exist.
        QCOMPARE(p.product_id(), load);
        // Nothing of the attempt stays behind, and nothing under id 0.
        QCOMPARE(scalar("SELECT COUNT(*) FROM products").toInt(), products);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productprices WHERE product_id=0").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=0").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM categories WHERE title='Brand New Category'").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues WHERE value='Violet'").toInt(), 0);
        if (load)
            QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QStringLiteral("Round"));
        QVERIFY(p.unsavedchanges());
        // The record keeps its held fields for another try.
        QCOMPARE(p.category_id(), 0);
        QCOMPARE(p.category(), QStringLiteral("Brand New Category"));
    }

    // A form still holding an id that a synchronisation replaced: the save
    // updates no row, so it fails and writes no children for the stale id.
    void staleIdSaveWritesNothing()
    {
        ProductModel p;
        p.setProduct_id(1);
        p.setTitle("Changed");
        p.customfields()->updateValue(rowOfField(p.customfields(), 1), "Violet");
        p.prices()->setAmount(2, "7.00");
        // Moves the row after the record has been loaded, so the model still holds id 1. An UPDATE
        // that matches no row is not an error in SQL; the save has to notice by itself that
        // nothing was changed.
        QVERIFY(exec("UPDATE products SET product_id=500 WHERE product_id=1"));
        const int prices = scalar("SELECT COUNT(*) FROM productprices").toInt();
        const int links = scalar("SELECT COUNT(*) FROM productfieldproducts").toInt();
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM products WHERE product_id=1").toInt(), 0);
        QCOMPARE(scalar("SELECT title FROM products WHERE product_id=500").toString(), QStringLiteral("Round"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM productprices").toInt(), prices);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts").toInt(), links);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues WHERE value='Violet'").toInt(), 0);
        QVERIFY(p.unsavedchanges());

        // A new spy counts only what trash() reports. Trash meets the same stale id, so it must
        // fail as well and leave the row that is now 500 live.
        QSignalSpy trashFailed(&p, &ProductModel::saveFailed);
        p.trash();
        QCOMPARE(trashFailed.count(), 1);
        QCOMPARE(scalar("SELECT status FROM products WHERE product_id=500").toInt(), 0);
    }

    // A custom field link replaced under another id fails the product's
    // save as a whole.
    void staleLinkFailsSave()
    {
        ProductModel p;
        p.setProduct_id(1);
        p.setTitle("Changed");
        p.customfields()->updateValue(rowOfField(p.customfields(), 1), "Blue");
        // The product row is still in place and would accept the new title; only the link has
        // moved from id 1 to 901. Updating link 1 then changes nothing, and that has to take the
        // title back too.
        QVERIFY(exec("UPDATE productfieldproducts SET productfieldproduct_id=901 WHERE productfieldproduct_id=1"));
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(scalar("SELECT title FROM products WHERE product_id=1").toString(), QStringLiteral("Round"));
        // The moved link still points to value 1, so the edit to Blue did not reach it under its
        // new id.
        QCOMPARE(scalar("SELECT productfieldvalue_id FROM productfieldproducts WHERE productfieldproduct_id=901").toInt(), 1);
    }

    // Without a transaction of its own the save would write part of a
    // product that a failure could not take back: it does not start.
    void saveWithoutTransactionFails()
    {
        ProductModel p;
        p.setProduct_id(1);
        p.setTitle("Changed");
        // SQLite does not nest transactions. With one already open on the connection, the save
        // cannot begin its own.
        QVERIFY(exec("BEGIN"));
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        // The title must be read before the ROLLBACK. Afterwards a title that had been written
        // would be gone again, and the test would pass without proving anything.
        const QString title = scalar("SELECT title FROM products WHERE product_id=1").toString();
        QVERIFY(exec("ROLLBACK"));
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(title, QStringLiteral("Round"));
    }

    void failedTrashReportsFailure()
    {
        // Loading is not affected by the trigger, so the record is properly filled and only the
        // write of trash() is refused.
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductModel p;
        p.setProduct_id(2);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.trash();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(scalar("SELECT status FROM products WHERE product_id=2").toInt(), 0);
    }

    void missingChosenImageKeepsStoredImage()
    {
        ProductModel p;
        p.setProduct_id(1);
        // The chosen file does not exist. That does not fail the save; the stored reference is
        // kept instead of being overwritten with a path that leads nowhere.
        p.setImage("file:///no/such/dir/photo.jpg");
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=1").toString(), QStringLiteral("ravel://products/source/a.jpg"));
    }

    void cachedImageStoredAsReference()
    {
        const QString local = MediaPath::root() + "products/source/b.jpg";
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("img");
        f.close();
        ProductModel p;
        p.setProduct_id(2);
        const QString chosen = QUrl::fromLocalFile(local).toString();
        p.setImage(chosen);
        p.save();
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=2").toString(), QStringLiteral("ravel://products/source/b.jpg"));
        // Saving changes what is stored, not what the form shows: the image property keeps the
        // local address that was chosen.
        QCOMPARE(p.image(), chosen);
    }

    void catalogueImageStoredWithoutToken()
    {
        const QString token = "22222222-2222-2222-2222-222222222222";
        FramesDataApi::setStoredTicket(token);
        ProductModel p;
        p.setProduct_id(2);
        // The address as shown carries the session token. The save has to swap the token for a
        // placeholder, leaving the path and the size parameter as they are.
        const QString shown = RavelHelper::catalogueImagePrefix() + "/7/123?auth=" + token + "&size=Large";
        p.setImage(shown);
        p.save();
        const QString stored = scalar("SELECT image FROM products WHERE product_id=2").toString();
        QVERIFY(!stored.contains(token));
        QCOMPARE(stored, RavelHelper::catalogueImagePrefix() + "/7/123?auth=" + RavelHelper::catalogueTokenPlaceholder() + "&size=Large");
        // Loading reverses the swap and puts the currently stored ticket in the placeholder's
        // place, so the shown address is complete again.
        p.load(2);
        QCOMPARE(p.image(), shown);
    }

    void catalogueTokenNeverLogged()
    {
        // The capture has to exist before the first call that might log, or those lines would be
        // missing from the check.
        LogCapture capture;
        const QString token = "33333333-3333-3333-3333-333333333333";
        FramesDataApi::setStoredTicket(token);
        // The row starts out with the placeholder, so the load below puts the token in; the second
        // save then goes the other way, from token to placeholder. Both directions run under the
        // capture.
        exec(QString("UPDATE products SET image='%1' WHERE product_id=2")
                 .arg(RavelHelper::catalogueImagePrefix() + "?auth=" + RavelHelper::catalogueTokenPlaceholder() + "&size=XL&fpc=1"));
        {
            ProductModel p;
            p.setProduct_id(2);
            // The result is not needed. The call is made for whatever it logs about an address
            // that contains the token.
            RavelHelper::getImageSmall(p.image());
            p.setTitle("Logged");
            p.save();
            p.setImage(RavelHelper::catalogueImagePrefix() + "?auth=" + token + "&size=XL&fpc=2");
            p.save();
        }
        const QStringList lines = capture.messages();
        // Without this check the loop would also pass if nothing had been captured at all.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void priceFormatting_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("locale");
        QTest::newRow("EUR") << "EUR" << "nl_NL";
        QTest::newRow("GBP") << "GBP" << "en_GB";
        QTest::newRow("USD") << "USD" << "en_US";
    }
    void priceFormatting()
    {
        QFETCH(QString, currency);
        QFETCH(QString, locale);
        // The currency comes from the client row and decides the locale used for formatting, so
        // EUR is written the Dutch way, with a decimal comma, whatever the locale of the machine.
        exec(QString("UPDATE client SET recurringcurrency='%1'").arg(currency));
        ProductModel p;
        QSignalSpy priceSpy(&p, &ProductModel::priceChanged);
        p.setPrice(12.5);
        QCOMPARE(p.formattedprice(), QLocale(locale).toCurrencyString(12.5));
        // Setting the same price again must not signal, or bound views would update for nothing.
        p.setPrice(12.5);
        QCOMPARE(priceSpy.count(), 1);
    }

    void priceFormattingWithoutClient()
    {
        // Without a client row there is no currency to go by, and formatting falls back to the C
        // locale.
        exec("DELETE FROM client");
        ProductModel p;
        p.setPrice(3);
        QCOMPARE(p.formattedprice(), QLocale::c().toCurrencyString(3.0));
    }

    // What labels show of many products, read at once, is what the record
    // shows of each: missing values, deleted groups and fields, products
    // past one statement's share of ids.
    void labelValuesAreTheRecords()
    {
        // Adds the uneven cases to the small products: the last price has status 1, and so has the
        // second link below, so the record and the bulk read have to treat such rows alike.
        exec("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (2, 2, 4.5, 0), (1, 3, 8, 0), (4, 2, 3, 1)");
        exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (2, 3, 0), (4, 2, 1)");
        exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (4, 3, 'Hidden')");
        exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 4, 0)");
        // 99 has no product row, while product 3 is deleted but present. The loop then adds 900
        // more ids, for 905 in all.
        QVector<int> ids{1, 2, 3, 4, 99};
        // One transaction around the inserts spares SQLite a commit for each of them.
        QSqlDatabase::database().transaction();
        // The remainders spread the data unevenly. Product 101 gets category 2, price 3.75, an
        // amount of 10.1 in group 1 and a link to value 2. Even ids get no group price, multiples
        // of 5 get no field link, and category 0 turns up for multiples of 3.
        for (int id = 100; id < 1000; ++id) {
            exec(QString("INSERT INTO products (product_id, sku, gtin, title, category_id, price, status) VALUES (%1, 'S%1', %1, 'T%1', %2, %3, 0)")
                     .arg(id)
                     .arg(id % 3)
                     .arg(id % 7 * 1.25));
            if (id % 2)
                exec(QString("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (%1, %2, %3, 0)").arg(id).arg(id % 4).arg(id / 10.0));
            if (id % 5)
                exec(QString("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (%1, %2, 0)").arg(id).arg(id % 4 + 1));
            ids << id;
        }
        QSqlDatabase::database().commit();
        // Field 7 and groups 0 and 9 get no rows from the inserts above. Asking for them checks
        // that the bulk read answers a gap with the same text as the record.
        const QVector<int> fields{1, 2, 3, 7};
        const QVector<int> groups{0, 1, 2, 3, 9};
        QHash<int, ProductModel::LabelValues> values;
        QVERIFY(ProductModel::readLabelValues(ids, fields, groups, &values));
        // Just the id without a row is left out, so 904 entries remain and deleted product 3 is
        // among them. A caller can tell a missing product from an empty one by contains().
        QCOMPARE(values.size(), ids.size() - 1);
        QVERIFY(!values.contains(99));
        // One record is reused for all ids, so a value left over from the previous product would
        // show up as a difference too.
        ProductModel record;
        for (int id : qAsConst(ids)) {
            if (id == 99)
                continue;
            record.load(id);
            const ProductModel::LabelValues v = values.value(id);
            const QString row = QString("product %1").arg(id);
            QCOMPARE(v.product_id, id);
            // The prices can be compared exactly because both sides read the same stored number
            // and do no arithmetic of their own.
            QVERIFY2(v.gtin == record.gtin() && v.sku == record.sku() && v.title == record.title() && v.description == record.description()
                         && v.category == record.category() && v.brand == record.brand() && v.manufacturer == record.manufacturer()
                         && v.colour1 == record.colour1() && v.price == record.price() && v.formattedprice == record.formattedprice(),
                     qPrintable(row));
            for (int field : fields)
                QVERIFY2(v.customfields.value(field) == record.customfields()->getField(field).value("value").toString(),
                         qPrintable(row + QString(", field %1: %2").arg(field).arg(v.customfields.value(field))));
            for (int group : groups)
                QVERIFY2(v.pricegroups.value(group) == record.prices()->getPricegroup(group).value("formattedamount").toString(),
                         qPrintable(row + QString(", group %1: %2").arg(group).arg(v.pricegroups.value(group))));
        }
        QCOMPARE(values.value(1).customfields.value(3), QStringLiteral("Hidden"));
        // A price group is formatted in its own currency: group 2 in GBP here, group 1 in EUR in
        // the next test.
        QCOMPARE(values.value(2).pricegroups.value(2), RavelHelper::formatCurrency(4.5, "GBP").toString());
    }

    // Several live values of one field or prices of one group: the value
    // linked last and the price changed last.
    void labelValuesTakeTheLatest()
    {
        // Product 1 already has Red through link 1. The new link has the higher id, so its value,
        // Blue, is the one to show.
        exec("INSERT INTO productfieldproducts (productfieldproduct_id, product_id, productfieldvalue_id, status) VALUES (5, 1, 2, 0)");
        // Row 7 has the later modified time and row 8 the higher id. Expecting 25 and not 21 shows
        // that the time decides between prices, not the order of insertion.
        exec("INSERT INTO productprices (productprice_id, product_id, productpricegroup_id, amount, modified, status) VALUES "
             "(7, 1, 1, 25, '2026-02-01 00:00:00', 0), (8, 1, 1, 21, '2026-01-01 00:00:00', 0)");
        QHash<int, ProductModel::LabelValues> values;
        QVERIFY(ProductModel::readLabelValues({1}, {1}, {1}, &values));
        QCOMPARE(values.value(1).customfields.value(1), QStringLiteral("Blue"));
        QCOMPARE(values.value(1).pricegroups.value(1), RavelHelper::formatCurrency(25, "EUR").toString());
    }

    void generateGtin_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qlonglong>("expected");
        QTest::addColumn<bool>("written");
        // The number is 900000000000 plus the product id, so product 2 gets 900000000002. A title
        // that is itself a number takes precedence and is used as it stands.
        QTest::newRow("from the id") << 2 << "" << 900000000002LL << true;
        QTest::newRow("numeric title") << 2 << "5012345678900" << 5012345678900LL << true;
        QTest::newRow("already has one") << 1 << "" << 4006381333931LL << false;
    }
    void generateGtin()
    {
        QFETCH(int, product);
        QFETCH(QString, title);
        QFETCH(qlonglong, expected);
        QFETCH(bool, written);
        if (!title.isEmpty())
            exec(QString("UPDATE products SET title='%1' WHERE product_id=%2").arg(title).arg(product));
        ProductModel p;
        p.setProduct_id(product);
        QSignalSpy gtinSpy(&p, &ProductModel::gtinChanged);
        // Read before the call, so that a product that already has a GTIN can be shown to keep its
        // modified stamp, which a needless write would move.
        const QString before = scalar(QString("SELECT modified FROM products WHERE product_id=%1").arg(product)).toString();
        p.generateGtin();
        QCOMPARE(p.gtin(), expected);
        QCOMPARE(scalar(QString("SELECT gtin FROM products WHERE product_id=%1").arg(product)).toLongLong(), expected);
        QCOMPARE(gtinSpy.count(), written ? 1 : 0);
        if (written)
            QCOMPARE(gtinSpy.first().first().toLongLong(), expected);
        else
            QCOMPARE(scalar(QString("SELECT modified FROM products WHERE product_id=%1").arg(product)).toString(), before);
        // The GTIN goes straight to the row without a save(), so the record must not count as
        // edited afterwards.
        QVERIFY(!p.unsavedchanges());
    }

    void generateGtinFailureReported()
    {
        // With id 0 there is no row to write to. The call has to report the failure and leave the
        // GTIN at 0, so that no number is shown that was not stored.
        ProductModel p;  // never stored
        QSignalSpy gtinSpy(&p, &ProductModel::gtinChanged);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.generateGtin();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(gtinSpy.count(), 0);
        QCOMPARE(p.gtin(), 0LL);
    }

    void newEpcForm()
    {
        ProductModel p;
        // The EPC ends in the current time, so the clock is read on both sides of the call and the
        // value must lie between the two readings.
        const quint32 before = quint32(QDateTime::currentSecsSinceEpoch());
        const QString epc = p.generateNewEpc();
        const quint32 after = quint32(QDateTime::currentSecsSinceEpoch());
        QCOMPARE(epc.size(), 24);
        // After the first eight digits come the user and the device in four hex digits each, 0005
        // and 000C. The remaining eight digits are seconds since the epoch, for 24 digits or 96
        // bits in all.
        QCOMPARE(epc.left(16), QStringLiteral("3E70A4B20005000C"));
        bool ok = false;
        const quint32 seconds = epc.mid(16).toUInt(&ok, 16);
        QVERIFY(ok);
        QVERIFY(seconds >= before && seconds <= after);
        // toUInt() accepts lower case as well, so upper case has to be checked separately.
        QCOMPARE(epc, epc.toUpper());
    }

    void newEpcSkipsUsedOnes()
    {
        // Every second from now to now+10 is taken (live or not): the next
        // free second follows the run.
        const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
        // Builds the same form by hand: the seconds as eight hex digits padded with zeros. The
        // status alternates between 0 and 1, since an EPC counts as used even when its tag is no
        // longer live.
        for (quint32 s = now; s <= now + 10; ++s) {
            const QString epc = QString("3E70A4B20005000C%1").arg(s, 8, 16, QLatin1Char('0')).toUpper();
            exec(QString("INSERT INTO transponders (epc, status) VALUES ('%1', %2)").arg(epc).arg(s % 2));
        }
        ProductModel p;
        const QString epc = p.generateNewEpc();
        const quint32 seconds = epc.mid(16).toUInt(nullptr, 16);
        // The tags take now to now+10, so now+11 is the first free second. The upper bound leaves
        // one second of slack.
        QVERIFY2(seconds >= now + 11 && seconds <= now + 12, qPrintable(epc));
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM transponders WHERE epc='%1'").arg(epc)).toInt(), 0);
    }

    void newEpcsInOneSecondDiffer()
    {
        ProductModel p;
        p.setProduct_id(2);
        QSet<QString> seen;
        // The loop runs much faster than one pass a second, so the clock alone would repeat
        // itself. Each EPC is saved before the next is made, and the seconds part has to move
        // ahead: if all twenty passes fall in second T, they take T to T+19.
        for (int i = 0; i < 20; ++i) {
            const QString epc = p.generateNewEpc();
            QVERIFY(!seen.contains(epc));
            seen.insert(epc);
            QVERIFY(p.saveNewEpc(epc));
        }
        // A tag stored elsewhere right after this record's last one is skipped.
        quint32 last = 0;
        // A QSet has no order, so the latest EPC is found by its seconds part.
        for (const QString &e : seen)
            last = qMax(last, e.mid(16).toUInt(nullptr, 16));
        // This is the value that would come next. It is inserted by plain SQL, without the
        // record's knowledge, so only a look at the table can reveal that it is taken.
        const QString taken = QString("3E70A4B20005000C%1").arg(last + 1, 8, 16, QLatin1Char('0')).toUpper();
        exec(QString("INSERT INTO transponders (epc, status) VALUES ('%1', 1)").arg(taken));
        const QString next = p.generateNewEpc();
        QVERIFY(next != taken);
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM transponders WHERE epc='%1'").arg(next)).toInt(), 0);
    }

    void saveNewEpc()
    {
        ProductModel p;
        p.setProduct_id(2);
        QVERIFY(p.saveNewEpc("3E70A4B20005000C00000001"));
        const int tid = scalar("SELECT transponder_id FROM transponders WHERE epc='3E70A4B20005000C00000001'").toInt();
        QVERIFY(tid > 0);
        QCOMPARE(scalar(QString("SELECT status FROM transponders WHERE transponder_id=%1").arg(tid)).toInt(), 0);
        QCOMPARE(scalar(QString("SELECT created=modified FROM transponders WHERE transponder_id=%1").arg(tid)).toInt(), 1);
        // Joined into one string, the row reads product 2, location 7, status 0 and user 5. Apart
        // from the status, these come from the record and the session set in init().
        QCOMPARE(scalar(QString("SELECT product_id || ',' || location_id || ',' || status || ',' || createdby FROM productinstances WHERE transponder_id=%1").arg(tid)).toString(),
                 QStringLiteral("2,7,0,5"));
        // Reading the tag back in lower case proves that both rows are live and linked to each
        // other.
        p.loadFromEpc("3e70a4b20005000c00000001");
        QCOMPARE(p.product_id(), 2);
    }

    // A tag stores whole 16-bit words; an id above FFFF makes an EPC that a
    // tag cannot hold, refused as the rewrite refuses it.
    void saveNewEpcWholeWords_data()
    {
        QTest::addColumn<QString>("epc");
        QTest::addColumn<bool>("saved");
        QTest::newRow("ids within FFFF") << "3E70A4B20005000C00000004" << true;
        // A 16-bit word is four hex digits. User 65541 is 10005 in hex, five digits instead of
        // four, which makes the EPC 25 digits long. With the device above FFFF as well it has 26,
        // still not a multiple of four.
        QTest::newRow("user above FFFF") << "3E70A4B210005000C00000004" << false;
        QTest::newRow("both above FFFF") << "3E70A4B2100051000C00000004" << false;
    }
    void saveNewEpcWholeWords()
    {
        QFETCH(QString, epc);
        QFETCH(bool, saved);
        ProductModel p;
        p.setProduct_id(2);
        QCOMPARE(p.saveNewEpc(epc), saved);
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM transponders WHERE epc='%1'").arg(epc)).toInt(), saved ? 1 : 0);
    }

    void saveNewEpcWithoutTransactionFails()
    {
        ProductModel p;
        p.setProduct_id(2);
        // Saving an EPC writes a tag and a product instance and needs its own transaction for the
        // pair. It cannot begin one inside this one, so it must return false.
        QVERIFY(exec("BEGIN"));
        const bool saved = p.saveNewEpc("3E70A4B20005000C00000005");
        QVERIFY(exec("ROLLBACK"));
        QVERIFY(!saved);
    }

    void saveNewEpcLeavesNoOrphanTag()
    {
        // The tag is written before the instance, so refusing the second insert leaves a tag to be
        // taken back. If it stayed, its EPC would be used up without leading to a product.
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON productinstances BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductModel p;
        p.setProduct_id(2);
        QVERIFY(!p.saveNewEpc("3E70A4B20005000C00000002"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM transponders WHERE epc='3E70A4B20005000C00000002'").toInt(), 0);
    }

    void getNewIdAfterSync()
    {
        ProductModel p;
        fillNew(p, "N-5");
        p.save();
        const int local = p.product_id();
        QVERIFY(local > 0);
        const QString created = scalar(QString("SELECT created FROM products WHERE product_id=%1").arg(local)).toString();
        // The server's copy replaces the row under another id; another user's
        // product made in the same second arrives too, modified later.
        exec(QString("UPDATE products SET product_id=500 WHERE product_id=%1").arg(local));
        // This row is a decoy. It has the same creation time and the latest modified stamp, but
        // was created by user 9, so a lookup that ignored the creator could return 501.
        exec(QString("INSERT INTO products (product_id, sku, created, createdby, modified, status) VALUES (501, 'OTHER', '%1', 9, '2099-01-01 00:00:00', 0)").arg(created));
        QCOMPARE(p.getNewId(), 500);
        // getNewId() only reports the replacement. The record keeps its old id until the caller
        // sets the new one.
        QCOMPARE(p.product_id(), local);

        ProductModel never;
        // With autoload off, the id is set without a load. getNewId() then hands back the id it
        // was given.
        never.setAutoload(false);
        never.setProduct_id(3);
        QCOMPARE(never.getNewId(), 3);
    }

    void getTemplate()
    {
        ProductModel p;
        p.setProduct_id(1);
        // a template kept only as QML text is not handed out to be run
        QCOMPARE(p.getTemplate(), RavelHelper::errorTemplate(QString()).toString());
        QCOMPARE(p.activetemplate_id(), 1);
        int calledWith = -1;
        // The builder is static, so it is shared by all records, and the lambda refers to the
        // local calledWith. It has to be removed before this function ends, which the empty
        // builder at the end does.
        ProductModel::setTemplateQmlBuilder([&](const QVariant &json, int id, bool live, bool imports, int index) {
            calledWith = id;
            return QVariant(QString("built:%1:%2:%3:%4").arg(json.toString()).arg(live).arg(imports).arg(index));
        });
        p.setJson("{\"zones\":[]}");
        // The booleans print as 0 and 1, so the tail 0:1:1 means not live, with imports, index 1.
        // The JSON reaches the builder unchanged.
        QCOMPARE(p.getTemplate(), QStringLiteral("built:{\"zones\":[]}:0:1:1"));
        QCOMPARE(calledWith, 1);
        ProductModel::setTemplateQmlBuilder({});
    }

    void usableFromQml()
    {
        // The types have to be registered before the component is created, or the import in the
        // QML text would not resolve.
        registerModelQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.0\nimport com.merovant.ravel 1.0\n"
                          "ProductModel { product_id: 1\n"
                          "  property string red: customfields.getField(1).value\n"
                          "  property string retail: prices.getPricegroup(1).formattedamount\n"
                          "  property int fields: customfields.count }",
                          QUrl());
        // The pointer owns the created object. Declared after the engine and the component, it is
        // destroyed before them.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("sku").toString(), QStringLiteral("AB-1"));
        QCOMPARE(object->property("red").toString(), QStringLiteral("Red"));
        QCOMPARE(object->property("retail").toString(), RavelHelper::formatCurrency(19.99, "EUR").toString());
        QCOMPARE(object->property("fields").toInt(), 3);
    }

    void skuAvailable()
    {
        ProductModel p;
        p.setSku("CD-2");
        QVERIFY(!p.skuAvailable());
        p.setSku("DEL");
        QVERIFY(p.skuAvailable());
        // Loading product 2 replaces the SKU typed before with its own, CD-2. The SKU that was
        // refused to a new record is available to the product that holds it.
        p.setProduct_id(2);
        QVERIFY(p.skuAvailable());
    }
};

// The Q_OBJECT class is declared in a .cpp, so the moc output has to be included below, after the
// class, for its meta-object to be compiled in.
RAVEL_TEST_MAIN(TestProductModel)
#include "tst_productmodel.moc"
