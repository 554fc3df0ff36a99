// Field pickers and the additional-field lists.

#include "filterfixture.h"

#include "models/products/additionalfields.h"
#include "models/products/fieldpickers.h"

#include <QSignalSpy>

using ProductFixture::exec;
using ProductFixture::scalar;

// Drives the models behind the field-choosing lists: the product, image and video pickers, the
// titles made from catalogue keys, and the additional fields with their values. QtTest calls
// init() before each test function and each data row, so each starts from a newly requested
// fixture, a cleared frames switch and user 5. Tests change a model through its setters or change
// tables through SQL, then read back row counts, roles, signal counts and stored rows.
class TestFieldPickers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(FilterFixture::create());
        // This switch lives in QSettings, outside the database. productFields() turns it on, and a
        // value left behind would break its first count of 16 rows.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("framesdata/showframesdata"));
        // save() stores this id as createdby; additionalFields() reads it back as the 5 in
        // "Text105".
        ProductFixture::session()->setUser_id(5);
    }

    void productFields()
    {
        ProductFieldsModel m;
        // Rows 0 to 11 are fixed fields, 12 and 13 price groups, 14 and 15 custom fields, so
        // customfield:2 is found at 15.
        QCOMPARE(m.rowCount(), 12 + 2 + 2);
        QCOMPARE(m.getField(0), QStringLiteral("gtin"));
        QCOMPARE(m.data(m.index(12, 0), Qt::UserRole + 2).toString(), QStringLiteral("Retail (EUR)"));
        QCOMPARE(m.indexOf("productpricegroup:3"), -1);
        QCOMPARE(m.indexOf("customfield:2"), 15);
        QCOMPARE(m.getField(-1), QString());
        QCOMPARE(m.getField(m.rowCount()), QString());
        QVERIFY(!m.data(m.index(0, 0), Qt::UserRole + 3).isValid());

        QSignalSpy changed(&m, &ProductFieldsModel::excludeChanged);
        m.setExclude({"gtin", "sku", "title"});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.getField(0), QStringLiteral("description"));
        // Setting an equal list again is no change, so the signal count stays at 1.
        m.setExclude({"gtin", "sku", "title"});
        QCOMPARE(changed.count(), 1);

        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("framesdata/showframesdata", true);
        // The new exclude list also makes the model pick up the switch stored just before: 16 rows
        // grow to 101.
        m.setExclude({});
        QCOMPARE(m.rowCount(), 16 + 85);
        int market = 0;
        for (int i = 0; i < m.rowCount(); ++i)
            market += m.data(m.index(i, 0), Qt::UserRole + 2).toString() == QLatin1String("Frames Data: Market");
        QCOMPARE(market, 2);
    }

    void catalogueTitles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("words") << "fdsManufacturerName" << "Manufacturer Name";
        // In a run of capitals the last one starts the next word: "PDDescription" splits into "PD"
        // and "Description". The three-letter prefix is dropped.
        QTest::newRow("capital run") << "fdsFramesPDDescription" << "Frames PD Description";
        QTest::newRow("leading run") << "fdcEDAngle" << "ED Angle";
        QTest::newRow("single letter") << "fdcZTilt" << "Z Tilt";
        QTest::newRow("all capitals") << "fdcFCRV" << "FCRV";
        QTest::newRow("trailing run") << "fdcConfigurationFPC" << "Configuration FPC";
        QTest::newRow("one letter") << "fdcA" << "A";
    }
    void catalogueTitles()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QCOMPARE(FieldPickerBase::catalogueTitle(key), title);
    }

    void imageAndVideoFields()
    {
        ProductImageFieldsModel images;
        QCOMPARE(images.rowCount(), 2);
        QCOMPARE(images.getField(0), QStringLiteral("image"));
        QCOMPARE(images.indexOf("customfield:2"), 1);
        images.setExclude({"image"});
        QCOMPARE(images.rowCount(), 1);
        ProductVideoFieldsModel videos;
        QCOMPARE(videos.rowCount(), 0);
        exec("INSERT INTO productfields (productfield_id, title, type, status) VALUES (9, 'Clip', 'video', 0)");
        // The model read an empty table when built; reset() makes it query again and find the new
        // row.
        videos.reset();
        QCOMPARE(videos.getField(0), QStringLiteral("customfield:9"));
    }

    void additionalFields()
    {
        AdditionalFieldsModel m;
        QCOMPARE(m.count(), 3); // deleted fields too
        QCOMPARE(SqlQueryModel::rowAsText(&m, 2).value("productfield_id").toString(), QStringLiteral("3"));
        QVERIFY(SqlQueryModel::rowAsText(&m, 3).isEmpty());
        QSignalSpy name(&m, &AdditionalFieldsModel::newFieldNameChanged);
        m.setNewFieldName("Size");
        m.setNewFieldName("Size");
        // Unlike setExclude(), this setter signals even when the text is unchanged.
        QCOMPARE(name.count(), 2);
        QSignalSpy saved(&m, &AdditionalFieldsModel::saveSuccessfull);
        m.save();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(m.count(), 4);
        // The joined columns read type "Text", editable 1, status 0, createdby 5.
        QCOMPARE(scalar("SELECT type || editable || status || createdby FROM productfields WHERE title='Size'").toString(), QStringLiteral("Text105"));
        QSignalSpy failed(&m, &AdditionalFieldsModel::saveFailed);
        m.saveProductWithFieldAndValue();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(saved.count(), 1);
        // Without its table the insert must fail, which drives save() into its failure signal.
        exec("DROP TABLE productfields");
        m.save();
        QCOMPARE(failed.count(), 2);
    }

    void additionalFieldValues()
    {
        AdditionalFieldValuesModel m;
        QCOMPARE(m.count(), 0);
        m.loadFieldValues(1);
        QCOMPARE(m.count(), 2);
        m.setValue("Green");
        QSignalSpy saved(&m, &AdditionalFieldValuesModel::saveSuccessfull);
        m.save();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(m.count(), 3);
        // The new value belongs to field 1 because loadFieldValues(1) chose that field earlier.
        QCOMPARE(scalar("SELECT productfield_id FROM productfieldvalues WHERE value='Green'").toInt(), 1);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class.
RAVEL_TEST_MAIN(TestFieldPickers)
#include "tst_fieldpickers.moc"
