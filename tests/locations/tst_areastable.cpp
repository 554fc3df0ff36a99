// The areas table: figures and states of areas from their two stock sets,
// the in-memory filters, grouping, order, colours and search; and the
// handheld area list's expected and matched units.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/locations/areasmodel.h"
#include "models/locations/areastablemodel.h"
#include "stock/stockfixture.h"

#include <QSignalSpy>

namespace {

// Area n keeps its expected set in 10n and its actual set in 10n+1;
// product 1 is A, product 2 is B.
const char *kFixture = R"SQL(
INSERT INTO areas (area_id, location_id, title, sublocation, expectedquantity_id, actualquantity_id, status) VALUES
  (1, 1, 'Window', 0, 10, 11, 0), (2, 1, 'Shelf', 0, 20, 21, 0), (3, 1, 'apple', 0, 30, 31, 0),
  (4, 1, 'Banana', 0, 40, 41, 0), (5, 1, 'Back', 0, 50, 51, 0), (6, 1, 'Door', 0, 60, 61, 0),
  (7, 1, 'Store room', 1, 70, 71, 0), (8, 1, 'Gone', 0, 80, 81, 1), (9, 2, 'Window', 0, 90, 91, 0);
INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES
  (10, 1, 5), (11, 1, 3), (11, 2, 2),
  (20, 1, 5), (21, 1, 7),
  (30, 1, 2), (30, 2, 1), (31, 1, 2), (31, 2, 1),
  (40, 1, 2), (40, 2, 1), (41, 1, 3),
  (50, 1, 0), (51, 2, 0),
  (61, 1, 3),
  (70, 1, 4),
  (80, 1, 1),
  (90, 1, 1), (91, 1, 1);
)SQL";

// Titles in row order, so comparing this list checks the filter and the sort at once.
QStringList titles(const AreasTableModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.get(i).value("title").toString();
    return out;
}

} // namespace

class TestAreasTable : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(StockFixture::fresh(kFixture)); }

    void figures_data()
    {
        // Matched units are counted per product, up to the number expected, and extra is the
        // actual total less those. Area 1 expects 5 A and holds 3 A and 2 B: 3 matched, 2 extra,
        // and 3 / 5 gives 60 percent, although both totals are 5.
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("extra");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("colour");
        QTest::newRow("equal totals, wrong products") << 1 << 5 << 5 << 3 << 2 << 60.0 << "Understocked" << "#FFAEAE";
        QTest::newRow("more than expected") << 2 << 7 << 5 << 5 << 2 << 100.0 << "Overstocked" << "#B4D8E7";
        QTest::newRow("as expected") << 3 << 3 << 3 << 3 << 0 << 100.0 << "Correctly Stocked" << "#B0E57C";
        // Area 4 expects 2 A and 1 B but holds 3 A, so 2 match and 1 is extra. Being short of B
        // wins over the surplus A, hence Understocked; 2 / 3 is given as 66.67.
        QTest::newRow("one short, one extra") << 4 << 3 << 3 << 2 << 1 << 66.67 << "Understocked" << "#FFAEAE";
        // With nothing expected, accuracy is 0 rather than a division by zero, even where the
        // state is correct.
        QTest::newRow("empty sets") << 5 << 0 << 0 << 0 << 0 << 0.0 << "Correctly Stocked" << "#B0E57C";
        QTest::newRow("nothing expected") << 6 << 3 << 0 << 0 << 3 << 0.0 << "Overstocked" << "#B4D8E7";
        QTest::newRow("sub-location") << 7 << 0 << 4 << 0 << 0 << 0.0 << "Untracked" << "lightgrey";
    }

    void figures()
    {
        QFETCH(int, area);
        AreasTableModel m;
        m.setLocation_id(1);
        // Rows are sorted by title, not by id, so the area has to be searched for.
        int row = -1;
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.get(i).value("area_id").toInt() == area)
                row = i;
        QVERIFY(row >= 0);
        const QVariantMap r = m.get(row);
        QTEST(r.value("actualquantity").toInt(), "actual");
        QTEST(r.value("expectedquantity").toInt(), "expected");
        QTEST(r.value("actualexpected").toInt(), "matched");
        QTEST(r.value("newitems").toInt(), "extra");
        QTEST(r.value("accuracy").toDouble(), "accuracy");
        QTEST(r.value("comparison").toString(), "state");
        QTEST(m.getColour(row), "colour");
        // Views read the state through data() under this role number, which must stay in step with
        // the map that get() returns.
        QCOMPARE(m.data(m.index(row, 3), Qt::UserRole + 17).toString(), r.value("comparison").toString());
    }

    void states()
    {
        // None of the areas in figures_data is Mismatched, so this state is reached by calling
        // comparison() directly.
        QCOMPARE(AreasTableModel::comparison(false, 4, 3, 0), QStringLiteral("Mismatched"));
        QCOMPARE(AreasTableModel::comparison(true, 0, 3, 0), QStringLiteral("Untracked"));
    }

    void views_data()
    {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all, by title, case ignored") << QStringList() << false << QStringList{
            "apple", "Back", "Banana", "Door", "Shelf", "Store room", "Window"};
        // Groups run Understocked, Untracked, Correctly Stocked, Overstocked, with titles sorted
        // inside each: Banana and Window, then Store room, then apple and Back, then Door and
        // Shelf.
        QTest::newRow("grouped by state") << QStringList() << true << QStringList{
            "Banana", "Window", "Store room", "apple", "Back", "Door", "Shelf"};
        // Store room is Untracked, which none of these four flags covers; showsublocations is what
        // hides it.
        QTest::newRow("all states off keeps sub-locations")
            << QStringList{"showunderstock", "showcorrect", "showmismatch", "showoverstock"} << false
            << QStringList{"Store room"};
        QTest::newRow("no planograms") << QStringList{"showplanograms"} << false << QStringList{"Store room"};
        QTest::newRow("neither kind") << QStringList{"showplanograms", "showsublocations"} << false << QStringList();
        QTest::newRow("no understocked") << QStringList{"showunderstock"} << false << QStringList{
            "apple", "Back", "Door", "Shelf", "Store room"};
    }

    void views()
    {
        QFETCH(QStringList, off);
        QFETCH(bool, grouped);
        AreasTableModel m;
        m.setLocation_id(1);
        // setProperty() returns false for a name that is not a declared property, so a misspelt
        // flag fails here instead of leaving the filter unchanged.
        for (const QString &flag : off)
            QVERIFY(m.setProperty(flag.toLatin1(), false));
        m.setGroupresults(grouped);
        QTEST(titles(m), "expected");
    }

    void flagsAnsweredFromMemory()
    {
        AreasTableModel m;
        m.setLocation_id(1);
        const QStringList before = titles(m);
        // With the table emptied, rows that return when the flag is switched back on can come only
        // from memory. The reload() below then reads the database and finds nothing.
        QVERIFY(SqlTest::exec("DELETE FROM areas"));
        m.setShowunderstock(false);
        m.setShowunderstock(true);
        QCOMPARE(titles(m), before);
        m.reload();
        QCOMPARE(m.rowCount(), 0);
    }

    void locationsAndSearch()
    {
        AreasTableModel m;
        QCOMPARE(m.rowCount(), 8); // every location's live areas
        m.setLocation_id(2);
        QCOMPARE(titles(m), (QStringList{"Window"}));
        m.setLocation_id(1);
        m.search(QStringLiteral("WIN"));
        QCOMPARE(titles(m), (QStringList{"Window"}));
        // Area 9 in location 2 is also called Window, so this shows that a search stays within the
        // chosen location.
        QCOMPARE(m.get(0).value("location_id").toInt(), 1);
        // The quote must be treated as plain text: a search that finds nothing, not a broken
        // statement.
        m.search(QStringLiteral("o'"));
        QCOMPARE(m.rowCount(), 0);
        m.search(QString());
        QCOMPARE(m.rowCount(), 7);
        // load(2) shows location 2 without replacing the location set earlier, so reload() returns
        // to the seven areas of location 1.
        m.load(2);
        QCOMPARE(m.rowCount(), 1);
        m.reload();
        QCOMPARE(m.rowCount(), 7);
    }

    void outsideTheRows()
    {
        AreasTableModel m;
        QCOMPARE(m.getColour(-1), QStringLiteral("white"));
        QCOMPARE(m.getColour(m.rowCount()), QStringLiteral("white"));
        QVERIFY(m.get(m.rowCount()).isEmpty());
        QCOMPARE(m.columnCount(), 19);
        // Row 0 exists, but its values are given under the model's own roles and not under
        // DisplayRole.
        QVERIFY(!m.data(m.index(0, 0), Qt::DisplayRole).isValid());
    }

    void areaList_data()
    {
        // Here the accuracy is a fraction, not a percentage. Area 1 has 3 of 5 expected A, giving
        // 0.6, and its 2 B do not count. Area 2 holds 7 but counts 5, so the result cannot exceed
        // 1.
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("matched");
        QTest::addColumn<double>("accuracy");
        QTest::newRow("only expected products count") << 1 << 5 << 3 << 0.6;
        QTest::newRow("capped at expected") << 2 << 5 << 5 << 1.0;
        QTest::newRow("one short, one extra") << 4 << 3 << 2 << 2.0 / 3.0;
        QTest::newRow("nothing expected") << 6 << 0 << 0 << 0.0;
    }

    void areaList()
    {
        QFETCH(int, area);
        AreasModel m;
        QCOMPARE(m.count(), 0); // location 0 has no areas
        m.setProperty("location_id", 1);
        QCOMPARE(m.count(), 7); // live areas only
        int row = -1;
        for (int i = 0; i < m.count(); ++i)
            if (m.getAreaID(i) == area)
                row = i;
        QVERIFY(row >= 0);
        // Looks the role number up by name, so the test does not depend on the order of the roles.
        // The list's actualquantity holds matched units, not the full stock.
        const auto cell = [&](const char *name) { return m.data(m.index(row, 0), m.roleNames().key(name)); };
        QTEST(cell("expectedquantity").toInt(), "expected");
        QTEST(cell("actualquantity").toInt(), "matched");
        QFETCH(double, accuracy);
        // Compared in thousandths, so 2 / 3 becomes 667 on both sides and rounding in the last
        // digits does not matter.
        QCOMPARE(qRound(cell("accuracy").toDouble() * 1000), qRound(accuracy * 1000));
    }

    void areaListSearch()
    {
        AreasModel m;
        m.load(1);
        m.search(QStringLiteral("o'"));
        QCOMPARE(m.count(), 0);
        m.search(QStringLiteral("WIN"));
        QCOMPARE(m.count(), 1);
        QCOMPARE(m.getAreaID(0), 1);
        // One past the last row gives 0, which is no area's id in the fixture.
        QCOMPARE(m.getAreaID(1), 0);
        m.search(QString());
        QCOMPARE(m.count(), 7);
        QSignalSpy spy(&m, &AreasModel::showcorrectChanged);
        m.setShowcorrect(false);
        QCOMPARE(spy.count(), 1);
        // The flag announces its change, but the seven rows stay, areas 3 and 5 with exactly their
        // expected stock among them.
        QCOMPARE(m.count(), 7);
    }
};

RAVEL_TEST_MAIN(TestAreasTable)
#include "tst_areastable.moc"
