// Custom fields, their values and one product's values of them.

#include "productfixture.h"

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "models/products/productcustomfields.h"

#include <QSettings>
#include <QSignalSpy>

using ProductFixture::exec;
using ProductFixture::scalar;

// The models work on three linked tables: a field, the values that belong to it, and the links
// that give a product one of those values. Many checks read the tables directly, to see what a
// model wrote and not just what it holds in memory.
class TestCustomFields : public QObject
{
    Q_OBJECT

private:
    // Turns a field id into a row number, as the edit methods take rows and the tests don't rely
    // on their order. The first match wins, and -1 means the field has no row.
    static int rowOfField(ProductCustomFieldsModel &m, int fieldId)
    {
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.get(i).value("productfield_id").toInt() == fieldId)
                return i;
        return -1;
    }

private slots:
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(ProductFixture::create());
        ProductFixture::session()->setUser_id(5);
        // Base for the links of media without a local file; the path from the stored reference is
        // appended to it. It has to come after clearSettings(), which would wipe it.
        QSettings().setValue("cacheurl", "http://srv/imagecache/u/");
        // Media files outlive the database, and a leftover icon file would be used in place of the
        // server's link.
        QDir(MediaPath::root()).removeRecursively();
    }

    // Both live and deleted fields block their title, but a field may be saved under its own. A
    // single blank passes, so the title is not trimmed before the check.
    void fieldSave_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty") << 0 << "" << "Please specify a field name";
        QTest::newRow("live title") << 0 << "Colour" << "A field with this name already exists, please enter a different title";
        QTest::newRow("deleted title") << 0 << "Gone" << "A field with this name already exists, please enter a different title";
        QTest::newRow("own title") << 1 << "Colour" << "";
        QTest::newRow("one blank") << 0 << " " << "";
    }
    void fieldSave()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, failure);
        ProductCustomFieldModel f;
        // Setting the id loads the stored field, so the title is set after it.
        f.setProductfield_id(id);
        f.setTitle(title);
        QSignalSpy ok(&f, &ProductCustomFieldModel::saveSuccessful);
        QSignalSpy failed(&f, &ProductCustomFieldModel::saveFailed);
        f.save();
        if (failure.isEmpty()) {
            QCOMPARE(ok.count(), 1);
            QCOMPARE(scalar(QString("SELECT title FROM productfields WHERE productfield_id=%1").arg(f.productfield_id())).toString(), title);
        } else {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), failure);
        }
    }

    void newFieldIdBeforeSuccess()
    {
        ProductCustomFieldModel f;
        f.setTitle("Size");
        f.setType("video");
        QStringList order;
        connect(&f, &ProductCustomFieldModel::productfield_idChanged, [&] { order << "id"; });
        connect(&f, &ProductCustomFieldModel::saveSuccessful, [&] { order << "ok"; });
        f.save();
        // Whoever handles saveSuccessful can already read the new id, since its signal comes
        // first.
        QCOMPARE(order, QStringList({"id", "ok"}));
        // SQL joins the two columns: editable 1 and type video give 1video. The test never sets
        // editable, so 1 is what a new field starts with.
        QCOMPARE(scalar(QString("SELECT editable || type FROM productfields WHERE productfield_id=%1").arg(f.productfield_id())).toString(), QStringLiteral("1video"));
    }

    void fieldLoadMissing()
    {
        ProductCustomFieldModel f;
        f.setProductfield_id(2);
        QCOMPARE(f.type(), QStringLiteral("image"));
        // There is no field 77. The type falls back to text instead of keeping image from the
        // field loaded before.
        f.setProductfield_id(77);
        QCOMPARE(f.title(), QString());
        QCOMPARE(f.type(), QStringLiteral("text"));
    }

    void fieldFailureReported()
    {
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON productfields BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductCustomFieldModel f;
        f.setTitle("Size");
        QSignalSpy ok(&f, &ProductCustomFieldModel::saveSuccessful);
        QSignalSpy failed(&f, &ProductCustomFieldModel::saveFailed);
        f.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(f.productfield_id(), 0);
    }

    void valuesList()
    {
        ProductCustomFieldValuesModel m;
        QCOMPARE(m.count(), 0);
        m.setProductfield_id(1);
        QCOMPARE(m.count(), 2);
        // Blue has the higher id but comes first, as the rows are sorted by value.
        QCOMPARE(m.get(0).value("value").toString(), QStringLiteral("Blue"));
        QCOMPARE(m.fieldtype(), QStringLiteral("text"));
        m.search("re");
        QCOMPARE(m.count(), 1);
        m.search("'");
        QCOMPARE(m.count(), 0);
        m.search("");
        QCOMPARE(m.count(), 2);
        m.setProductfield_id(2);
        QCOMPARE(m.fieldtype(), QStringLiteral("image"));
        const int iconRole = m.roleNames().key("icon");
        // data() gives a link that can be shown, built from cacheurl, while get() returns the
        // stored reference.
        QCOMPARE(m.data(m.index(0, 0), iconRole).toString(), QStringLiteral("http://srv/imagecache/u/productfieldvalues/p.png"));
        QCOMPARE(m.get(0).value("icon").toString(), QStringLiteral("ravel://productfieldvalues/p.png"));
        m.search("Pi");
        QCOMPARE(m.fieldtype(), QStringLiteral("image"));
    }

    void newestValueIsThisUsersOwn()
    {
        // Rows 10 and 11 share user and creation second, and 11 was modified later, so it is the
        // newest. Row 12 beats both on id and modified, but belongs to user 8 and must be passed
        // over.
        exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, created, createdby, modified) VALUES (10, 1, 'Mine', '2026-02-01 10:00:00', 5, '2026-02-01 10:00:00')");
        exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, created, createdby, modified) VALUES (11, 1, 'Mine later', '2026-02-01 10:00:00', 5, '2026-02-01 10:00:05')");
        // Another user's value made in the same second, modified later still.
        exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, created, createdby, modified) VALUES (12, 1, 'Theirs', '2026-02-01 10:00:00', 8, '2026-02-01 10:00:09')");
        ProductCustomFieldValuesModel m;
        m.setProductfield_id(1);
        QCOMPARE(m.getNewId(), 11);
        m.setProductfield_id(3);
        QCOMPARE(m.getNewId(), 0);
    }

    void valueSaveWithoutField()
    {
        ProductCustomFieldValueModel v;
        v.setValue("x");
        QSignalSpy ok(&v, &ProductCustomFieldValueModel::saveSuccessful);
        const int rows = scalar("SELECT COUNT(*) FROM productfieldvalues").toInt();
        // A value must belong to a field. With none set, save() adds no row and doesn't report
        // success.
        v.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues").toInt(), rows);
    }

    void valueSavedAfterLoadKeepsReference_data()
    {
        QTest::addColumn<bool>("localCopy");
        QTest::newRow("served from the server") << false;
        QTest::newRow("local copy") << true;
    }
    void valueSavedAfterLoadKeepsReference()
    {
        QFETCH(bool, localCopy);
        if (localCopy) {
            // Folder and file name match the stored reference of value 3, so the model finds this
            // file. f closes at the end of the block, before the model looks for it.
            QDir().mkpath(MediaPath::root() + "productfieldvalues");
            QFile f(MediaPath::root() + "productfieldvalues/p.png");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("png");
        }
        ProductCustomFieldValueModel v;
        // Autoload is switched on first so that setting the id reads the stored value.
        v.setAutoload(true);
        v.setProductfieldvalue_id(3);
        // icon() returns a link for display, to the local file or the server. Saving must not
        // write that link back, as it depends on this machine's files and settings; the table has
        // to keep the ravel reference.
        QVERIFY(v.icon().startsWith(localCopy ? "file:" : "http://srv/"));
        v.setValue("Picture");
        QSignalSpy ok(&v, &ProductCustomFieldValueModel::saveSuccessful);
        v.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(scalar("SELECT icon FROM productfieldvalues WHERE productfieldvalue_id=3").toString(), QStringLiteral("ravel://productfieldvalues/p.png"));
        QCOMPARE(scalar("SELECT value FROM productfieldvalues WHERE productfieldvalue_id=3").toString(), QStringLiteral("Picture"));
    }

    void valueWithMissingChosenFileKeepsIcon()
    {
        ProductCustomFieldValueModel v;
        v.setAutoload(true);
        v.setProductfieldvalue_id(3);
        // The chosen file does not exist, so there is nothing to take over and the old reference
        // has to stay.
        v.setIcon("file:///no/such/file.png");
        v.save();
        QCOMPARE(scalar("SELECT icon FROM productfieldvalues WHERE productfieldvalue_id=3").toString(), QStringLiteral("ravel://productfieldvalues/p.png"));
    }

    void newValueAndFailure()
    {
        ProductCustomFieldValueModel v;
        v.setProductfield_id(1);
        v.setValue("Green");
        QSignalSpy idSpy(&v, &ProductCustomFieldValueModel::productfieldvalue_idChanged);
        v.save();
        QCOMPARE(idSpy.count(), 1);
        QVERIFY(v.productfieldvalue_id() > 3);
        // Status 0 joined with createdby 5 gives 05.
        QCOMPARE(scalar(QString("SELECT status || createdby FROM productfieldvalues WHERE productfieldvalue_id=%1").arg(v.productfieldvalue_id())).toString(), QStringLiteral("05"));

        // Added only now, because it would have refused the first insert as well.
        QVERIFY(exec("CREATE TRIGGER refuse BEFORE INSERT ON productfieldvalues BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ProductCustomFieldValueModel w;
        w.setProductfield_id(1);
        w.setValue("Yellow");
        QSignalSpy ok(&w, &ProductCustomFieldValueModel::saveSuccessful);
        QSignalSpy failed(&w, &ProductCustomFieldValueModel::saveFailed);
        w.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(w.productfieldvalue_id(), 0);
    }

    void productRows()
    {
        ProductCustomFieldsModel m;
        // Product 0: every field, deleted ones included, without values.
        QCOMPARE(m.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m.get(i).value("productfieldvalue_id").toString(), QString(""));
        m.load(1);
        const int row = rowOfField(m, 1);
        QCOMPARE(m.get(row).value("value").toString(), QStringLiteral("Red"));
        QCOMPARE(m.get(row).value("productfieldproduct_id").toString(), QStringLiteral("1"));
        // getField() takes a field id, not a row. An unknown id gives an empty map, while Photo, a
        // field without a value for this product, gives its row with an empty value.
        QVERIFY(m.getField(-1).isEmpty());
        QVERIFY(m.getField(42).isEmpty());
        const QVariantMap photo = m.getField(2);
        QCOMPARE(photo.value("title").toString(), QStringLiteral("Photo"));
        QCOMPARE(photo.value("value").toString(), QString(""));
    }

    void twoLinksOfOneField()
    {
        // Product 1 now has both Red and Blue for field 1, and each link gets its own row: two for
        // Colour plus Photo and Gone make 4.
        exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (1, 2, 0)");
        ProductCustomFieldsModel m;
        m.load(1);
        QCOMPARE(m.count(), 4);
        int last = -1;
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.get(i).value("productfield_id").toInt() == 1)
                last = i;
        // With several rows for one field, getField() returns the last. rowOfField() returns the
        // first, so the loop above finds the last itself.
        QCOMPARE(m.getField(1).value("value").toString(), m.get(last).value("value").toString());
    }

    // newValues is how many rows productfieldvalues must gain. Blue exists as value 2 and is
    // reused, Green needs a new one, and clearing a linked field also adds one: the link is kept
    // and pointed at a new empty value.
    void saveEdits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linkedValue");
        QTest::addColumn<int>("newValues");
        QTest::newRow("existing text") << "Blue" << "Blue" << 0;
        QTest::newRow("new text") << "Green" << "Green" << 1;
        QTest::newRow("cleared on a linked row") << "" << "" << 1;
    }
    void saveEdits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, linkedValue);
        QFETCH(int, newValues);
        ProductCustomFieldsModel m;
        m.load(1);
        const int values = scalar("SELECT COUNT(*) FROM productfieldvalues").toInt();
        m.updateValue(rowOfField(m, 1), typed);
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldvalues").toInt(), values + newValues);
        // The existing link is updated, not doubled.
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=1").toInt(), 1);
        QCOMPARE(scalar("SELECT pfv.value FROM productfieldproducts AS pfp JOIN productfieldvalues AS pfv ON pfv.productfieldvalue_id=pfp.productfieldvalue_id WHERE pfp.product_id=1").toString(), linkedValue);
        QCOMPARE(scalar("SELECT modifiedby FROM productfieldproducts WHERE product_id=1").toInt(), 5);
        // Loading again shows that the text comes from the tables and not from the edit still held
        // in memory.
        m.load(1);
        QCOMPARE(m.get(rowOfField(m, 1)).value("value").toString(), linkedValue);
    }

    void clearedUnlinkedRowWritesNothing()
    {
        ProductCustomFieldsModel m;
        m.load(2);
        // Product 2 has no link for this field, so there is nothing to empty, unlike the cleared
        // row in saveEdits().
        m.updateValue(rowOfField(m, 1), "");
        const int links = scalar("SELECT COUNT(*) FROM productfieldproducts").toInt();
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts").toInt(), links);
    }

    void chooseExistingValue()
    {
        ProductCustomFieldsModel m;
        m.load(2);
        // The value is chosen by its id and not by text: 2 is Blue, and save() makes the link that
        // product 2 lacked.
        m.updateProductfieldvalue_id(rowOfField(m, 1), "2");
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT productfieldvalue_id FROM productfieldproducts WHERE product_id=2").toInt(), 2);
    }

    void otherProductGetsNewLinks()
    {
        ProductCustomFieldsModel m;
        m.load(1);
        QSignalSpy idSpy(&m, &ProductCustomFieldsModel::product_idChanged);
        // load(1) already set this id, so setting it again sends no signal.
        m.setProduct_id(1);
        QCOMPARE(idSpy.count(), 0);
        // The rows loaded for product 1 stay when the product id changes. save() then adds a link
        // for product 2 and leaves product 1's own in place, so each has one.
        m.setProduct_id(2);
        QCOMPARE(idSpy.count(), 1);
        QVERIFY(m.save());
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=2").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productfieldproducts WHERE product_id=1").toInt(), 1);
    }

    void noFields()
    {
        // The rows come from productfields, so none remain even though values and links are still
        // stored.
        exec("DELETE FROM productfields");
        ProductCustomFieldsModel m;
        m.load(1);
        QCOMPARE(m.count(), 0);
        QVERIFY(m.getField(1).isEmpty());
    }
};

RAVEL_TEST_MAIN(TestCustomFields)
#include "tst_customfields.moc"
