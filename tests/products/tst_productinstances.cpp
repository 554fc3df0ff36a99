// Track and trace: products by text and tagged items by EPC.

#include "filterfixture.h"

#include "models/products/productinstancesmodel.h"

using ProductFixture::exec;

// Checks the product list model against a fixture set up again before each test, once by free text
// and once by a list of tag EPCs. A text search gives product rows whose instance id is 0, while
// an EPC search gives rows that carry the id of a tagged item. The helper column() reads one role
// down all rows, so both tests can compare plain lists of ids.
class TestProductInstances : public QObject
{
    Q_OBJECT

    static QList<int> column(ProductInstancesModel &m, const QByteArray &name)
    {
        QList<int> out;
        // The role table maps number to name, so key() searches it backwards for the number.
        const int role = m.roleNames().key(name);
        for (int i = 0; i < m.count(); ++i)
            out << m.data(m.index(i, 0), role).toInt();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(FilterFixture::create());
    }

    void productsByText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("empty lists all") << "" << QList<int>{1, 2, 4, 5};
        QTest::newRow("brand") << "acme" << QList<int>{1, 4};
        QTest::newRow("gtin digits") << "0128" << QList<int>{};
        QTest::newRow("blank is part of the pattern") << "cat eye" << QList<int>{5};
        QTest::newRow("not two words") << "eye cat" << QList<int>{};
        QTest::newRow("quote") << "o'neil" << QList<int>{2};
    }
    void productsByText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        ProductInstancesModel m;
        m.search(text);
        QList<int> got = column(m, "product_id");
        // Only the set of ids matters for a text search, so the order is levelled out first.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        for (int i = 0; i < m.count(); ++i)
            QCOMPARE(m.getProductInstanceID(i), 0);
    }

    void itemsByEpc()
    {
        exec("UPDATE productinstances SET created='2026-03-01 09:00:00' WHERE productinstance_id=1");
        exec("INSERT INTO productinstances (productinstance_id, transponder_id, product_id, status) VALUES (5, 1, 1, 0)");
        ProductInstancesModel m;
        // The repeated EPC must not add a second row.
        m.searchEpcs({"E200AAAA", "E200AAAA", "E200BBBB"});
        QCOMPARE(m.count(), 2);
        // Ordered by title: Round (product 1) before Square (product 2).
        QCOMPARE(column(m, "product_id"), QList<int>({1, 2}));
        QVERIFY(m.getProductInstanceID(0) > 0);
        QCOMPARE(m.getProductInstanceID(1), 2);
        // the views read the same ids by role name
        QCOMPARE(column(m, "productinstance_id"), QList<int>({m.getProductInstanceID(0), 2}));
        QCOMPARE(m.getProductInstanceID(7), 0);
        m.refresh();
        QCOMPARE(m.count(), 2);
        // An empty EPC list leaves no rows, whereas an empty text above lists products.
        m.searchEpcs({});
        QCOMPARE(m.count(), 0);
    }
};

RAVEL_TEST_MAIN(TestProductInstances)
#include "tst_productinstances.moc"
