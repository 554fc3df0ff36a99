// A record form that holds an id whose row has gone (a synchronisation
// replaced it under the server's id): its save or delete updates no row, so
// it fails with a message and writes nothing.

#include "productfixture.h"

#include "models/products/classificationmodels.h"
#include "models/products/productcustomfields.h"
#include "models/products/productfiltermodel.h"
#include "models/products/productprices.h"
#include "models/stock/stockreasons.h"

#include <QSignalSpy>
#include <functional>
#include <memory>

using ProductFixture::exec;
using ProductFixture::scalar;

// Runs one check for each data row: a factory builds a model, the test points it at id 1, moves
// that database row to id 901 and then calls the model's save or trash slot by name. The call must
// give one failure signal with a message and leave the table as it was. The row also names the id
// and text properties, the table and its key column, so the test body needs no model type.
// Declaring the factory as a metatype lets it travel in a test data column.
Q_DECLARE_METATYPE(std::function<QObject *()>)

class TestStaleIds : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so a row moved to 901 in one round is back at id 1
    // in the next.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(ProductFixture::create());
        ProductFixture::session()->setUser_id(5);
        // The stock reason and product filter cases need a row with id 1 to move away.
        QVERIFY(exec("INSERT INTO stockcustomreasons (stockcustomreason_id, title, type, status) VALUES (1, 'Damaged', 1, 0)"));
        QVERIFY(exec("INSERT INTO products_filters (filter_id, title, json, status) VALUES (1, 'Mine', '{}', 0)"));
    }

    void staleRecord_data()
    {
        using Make = std::function<QObject *()>;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("idProperty");
        QTest::addColumn<QString>("textProperty");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("method");

        QTest::newRow("category") << Make([] { return new CategoryModel; }) << "category_id" << "title"
                                  << "categories" << "category_id" << "save";
        QTest::newRow("manufacturer") << Make([] { return new ManufacturerModel; }) << "manufacturer_id" << "title"
                                      << "manufacturers" << "manufacturer_id" << "save";
        QTest::newRow("custom field") << Make([] { return new ProductCustomFieldModel; }) << "productfield_id"
                                      << "title" << "productfields" << "productfield_id" << "save";
        // A value also gets the id of its field; the shared steps set only its own id and its
        // text.
        QTest::newRow("custom field value") << Make([] {
            auto *m = new ProductCustomFieldValueModel;
            m->setProductfield_id(1);
            return m;
        }) << "productfieldvalue_id" << "value" << "productfieldvalues" << "productfieldvalue_id" << "save";
        QTest::newRow("price group") << Make([] { return new ProductPriceGroupModel; }) << "productpricegroup_id"
                                     << "title" << "productpricegroups" << "productpricegroup_id" << "save";
        QTest::newRow("stock reason") << Make([] { return new StockCustomReasonModel; }) << "stockcustomreason_id"
                                      << "title" << "stockcustomreasons" << "stockcustomreason_id" << "save";
        // An empty text property tells the test to skip the edit, since a delete needs only the
        // id.
        QTest::newRow("stock reason, delete") << Make([] { return new StockCustomReasonModel; })
                                              << "stockcustomreason_id" << "" << "stockcustomreasons"
                                              << "stockcustomreason_id" << "trash";
        QTest::newRow("product filter, delete") << Make([] { return new ProductFilterModel; }) << "filter_id" << ""
                                                << "products_filters" << "filter_id" << "trash";
    }

    void staleRecord()
    {
        QFETCH(std::function<QObject *()>, make);
        QFETCH(QString, idProperty);
        QFETCH(QString, textProperty);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, method);

        std::unique_ptr<QObject> record(make());
        // setProperty returns false for a name that is not a declared property, so a misspelt
        // column in the data fails here.
        QVERIFY(record->setProperty(qPrintable(idProperty), 1));
        if (!textProperty.isEmpty())
            QVERIFY(record->setProperty(qPrintable(textProperty), "Stale Save"));
        // The synchronisation brings the row back under another id.
        QVERIFY(exec(QStringLiteral("UPDATE %1 SET %2=901 WHERE %2=1").arg(table, key)));
        // In SQLite a NULL operand makes the whole concatenation NULL, hence IFNULL around status;
        // otherwise a change of modified could go unseen.
        const QString before = scalar(QStringLiteral("SELECT modified || '|' || IFNULL(status, '') FROM %1 WHERE %2=901")
                                          .arg(table, key))
                                   .toString();

        // The variable is a plain QObject, so the signals are named by text and looked up at run
        // time.
        QSignalSpy ok(record.get(), SIGNAL(saveSuccessful()));
        QSignalSpy failed(record.get(), SIGNAL(saveFailed(QString)));
        // The object lives in this thread, so the slot runs before invokeMethod returns and the
        // spies can be read at once.
        QVERIFY(QMetaObject::invokeMethod(record.get(), qPrintable(method)));
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        // Both counts agree only if no row has id 1. Had the save inserted one into a table of
        // three, this would compare 4 with 3.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(),
                 scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2<>1").arg(table, key)).toInt());
        QCOMPARE(scalar(QStringLiteral("SELECT modified || '|' || IFNULL(status, '') FROM %1 WHERE %2=901").arg(table, key))
                     .toString(),
                 before);
    }
};

RAVEL_TEST_MAIN(TestStaleIds)
#include "tst_staleids.moc"
