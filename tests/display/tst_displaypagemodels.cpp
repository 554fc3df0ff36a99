// What the display and template pages need of the models: the picker's
// search, a product's own template field values, the keypad code's key
// and the content text for the log without the catalogue token.
#include "app/core/settingsstore.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/displaymodesettings.h"
#include "display/templatedatamodel.h"
#include "display/templatelists.h"
#include "models/products/productmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest/QtTest>

using SqlTest::exec;

namespace {

// Builds a template document with a single text zone. Going through the JSON classes escapes the
// marker where that is needed.
QString doc(const QString &marker)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
        {"resolutionWidth", 100}, {"resolutionHeight", 100}, {"layout", "Landscape"},
        {"zones", QJsonArray{QJsonObject{{"type", "text"}, {"text", marker}}}}}}}).toJson(QJsonDocument::Compact));
}

// Finds the role number by its name and reads the rows from the top, so a comparison covers the
// order as well as the titles.
QStringList titles(const QAbstractItemModel &m)
{
    QStringList out;
    const int role = m.roleNames().key("title");
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, 0), role).toString();
    return out;
}

} // namespace

// The database rows from initTestCase() are read by several tests and changed by none, so nothing
// is restored between tests.
class TestDisplayPageModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // Templates 1 and 2 are the ones the picker should offer. Template 3 is deleted and
        // template 4 belongs to a campaign; both have "window" in the title, so the search for
        // WINDOW would list them if they were not left out.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, campaigntemplate, status) VALUES "
                     "(1, 'Window Display', ?, 0, 0), (2, 'Counter top', ?, 0, 0), "
                     "(3, 'Sale window', ?, 0, 1), (4, 'Campaign window', ?, 1, 0)",
                     {doc("a"), doc("b"), doc("c"), doc("d")}));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, status) VALUES (1, 'Frame', 'F1', 0), "
                     "(2, 'Lens', 'L1', 0)"));
        // Field 7 of product 1 has two live rows, of which the one with the higher id must win.
        // Field 8 has only a deleted row.
        QVERIFY(exec("INSERT INTO templateproductfields (templateproductfield_id, templatefield_id, product_id, "
                     "value, status) VALUES (1, 7, 1, 'old', 0), (2, 7, 1, 'Spring offer', 0), "
                     "(3, 8, 1, 'gone', 1), (4, 7, 2, 'Lens text', 0)"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        // This entry stands first whatever the search text is, even when no title matches.
        const QString def = QStringLiteral("{Use Default Template}");
        QTest::newRow("everything") << "" << QStringList{def, "Window Display", "Counter top"};
        QTest::newRow("case ignored") << "WINDOW" << QStringList{def, "Window Display"};
        QTest::newRow("part of a title") << "top" << QStringList{def, "Counter top"};
        QTest::newRow("nothing matches") << "zebra" << QStringList{def};
        QTest::newRow("quote in the text") << "o'" << QStringList{def};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        TemplateListModel m;
        // The rows arrive some time after construction, so the test waits for them: the default
        // entry and templates 1 and 2.
        QTRY_COMPARE(m.rowCount(), 3);
        // Attached once the rows are in, so it counts only the reset that the search causes.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.search(text);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(titles(m), listed);
        // The default entry has id 0, which stands for no particular template.
        QCOMPARE(m.getTemplateID(0), 0);
        // An empty text lifts the filter and brings back all three rows.
        m.search(QString());
        QCOMPARE(m.rowCount(), 3);
    }

    // A search typed before the rows arrive applies to them as they come.
    void searchBeforeTheRowsArrive()
    {
        TemplateListModel m;
        m.search(QStringLiteral("counter"));
        QTRY_COMPARE(titles(m), (QStringList{"{Use Default Template}", "Counter top"}));
        // The row number counts within the filtered list: row 1 is Counter top with id 2 here, but
        // Window Display with id 1 in the full list.
        QCOMPARE(m.getTemplateID(1), 2);
    }

    void templateFieldValue_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("latest live row") << 1 << 7 << "Spring offer";
        // A deleted row and a missing one both give an empty string, so a caller cannot tell them
        // apart.
        QTest::newRow("deleted row") << 1 << 8 << "";
        QTest::newRow("other product") << 2 << 7 << "Lens text";
        QTest::newRow("no row") << 2 << 8 << "";
        QTest::newRow("no product") << 0 << 7 << "";
    }
    void templateFieldValue()
    {
        QFETCH(int, product);
        QFETCH(int, field);
        QFETCH(QString, value);
        ProductModel m;
        // A value belongs to a pair of product and field: field 7 gives "Spring offer" for product
        // 1 and "Lens text" for product 2.
        m.setProduct_id(product);
        QCOMPARE(m.getTemplateFieldValue(field), value);
    }

    // The code has no built-in value; its setter stores it.
    void keypadCode()
    {
        // There is no init() in this class, so the store is emptied here; a code left in it would
        // be loaded by the new object.
        TestEnv::clearSettings();
        DisplayModeSettings fresh;
        QCOMPARE(fresh.keypadcode(), QString());
        QSignalSpy changed(&fresh, &DisplayModeSettings::keypadcodeChanged);
        fresh.setKeypadcode(QStringLiteral("4711"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(SettingsStore::read("displaymode/keypadcode").toString(), QString("4711"));
        // No saveSettings() was called, so this object can find the code only because the setter
        // wrote it.
        DisplayModeSettings again;
        QCOMPARE(again.keypadcode(), QString("4711"));
    }

    void loggedContentLeavesTheTokenOut()
    {
        TemplateDataModel m;
        m.setTemplateqml(QStringLiteral("Image { source: \"https://frames.example/api/images?auth=S3CRET&size=XL\" }"));
        // Only the log text loses the token. The other parameters stay in it, and templateqml()
        // still returns the content with the token.
        const QString logged = m.loggedTemplateqml();
        QVERIFY(!logged.contains("S3CRET"));
        QVERIFY(logged.contains("size=XL"));
        QVERIFY(m.templateqml().contains("S3CRET"));
    }
};

RAVEL_TEST_MAIN(TestDisplayPageModels)
#include "tst_displaypagemodels.moc"
