// Filtering table rows by how their count compares with the expected count.

#include "common/testenv.h"
#include "models/stock/stockproxymodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// The proxy finds these by the role names that fill() registers, not by number, so the values only
// need to be distinct and at or above Qt::UserRole.
constexpr int kMissing = Qt::UserRole + 1;
constexpr int kFoundNew = Qt::UserRole + 2;

// Counts the row tests the proxy makes.
class CountingProxy : public StockProxyModel
{
public:
    using StockProxyModel::StockProxyModel;
    // Mutable because filterAcceptsRow() is const yet has to count. Tests reset it to 0 before the
    // step they measure.
    mutable int tests = 0;
    // Opens the protected filter to the tests for a top-level source row. It goes through the
    // override below, so a direct call raises the count as well.
    bool accepts(int row) const { return filterAcceptsRow(row, QModelIndex()); }

protected:
    // The filter machinery calls this virtual for source rows, so counting here shows whether a
    // setter caused the rows to be judged again. The verdict itself is the base class's.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        ++tests;
        return StockProxyModel::filterAcceptsRow(row, parent);
    }
};

// A stock-comparison table: display text names the row; an invalid
// QVariant leaves that role without a value.
struct Row
{
    const char *name;
    QVariant missing;
    QVariant foundnew;
};

// Builds a two-column table with the counts in column 0. The role names are part of the setup,
// since the proxy looks up "missing" and "foundnew" by name.
void fill(QStandardItemModel &model, const QList<Row> &rows)
{
    model.setItemRoleNames({{Qt::DisplayRole, "display"}, {kMissing, "missing"}, {kFoundNew, "foundnew"}});
    for (const Row &r : rows) {
        auto *item = new QStandardItem(QString::fromLatin1(r.name));
        // Skipping an invalid value leaves the role absent, so data() returns an invalid QVariant.
        // That is a different case from a stored 0, which counts as a real number.
        if (r.missing.isValid())
            item->setData(r.missing, kMissing);
        if (r.foundnew.isValid())
            item->setData(r.foundnew, kFoundNew);
        // appendRow() takes ownership of both items. The second column carries no counts; it lets
        // a test announce a change on a column other than the one holding them.
        model.appendRow({item, new QStandardItem(QStringLiteral("second column"))});
    }
}

// A positive missing count makes a row "less"; missing 0 with found 0 is "same"; missing 0 with a
// positive found count is "more". Negative or unset values fit none of these, so those rows stay
// hidden whatever the switches say. Numeric text such as "4" counts as a number.
const QList<Row> kRows{
    {"less", 3, 0},
    {"same", 0, 0},
    {"more", 0, 3},
    {"less and new", 2, 1},       // f is not looked at when m > 0
    {"negative missing", -1, 0},
    {"negative found", 0, -2},
    {"missing unset", QVariant(), 0},
    {"found unset", 0, QVariant()},
    {"less as text", "4", "0"},
    {"negative missing, found new", -1, 2},
};

// Reads the names in proxy order. Nothing here sorts, so the order is that of the source, and the
// expected lists depend on it.
QStringList visible(const QAbstractItemModel &proxy)
{
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, 0).data().toString();
    return out;
}

} // namespace

class TestStockProxy : public QObject
{
    Q_OBJECT

private slots:
    void switches_data()
    {
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("more");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("none") << false << false << false << QStringList();
        // All switches on is not the same as no filter: five of the ten rows show, and the
        // negative and unset ones remain hidden.
        QTest::newRow("all") << true << true << true
                             << QStringList{"less", "same", "more", "less and new", "less as text"};
        QTest::newRow("less") << true << false << false << QStringList{"less", "less and new", "less as text"};
        QTest::newRow("same") << false << true << false << QStringList{"same"};
        QTest::newRow("more") << false << false << true << QStringList{"more"};
        QTest::newRow("less and more") << true << false << true
                                       << QStringList{"less", "more", "less and new", "less as text"};
    }
    void switches()
    {
        QFETCH(bool, less);
        QFETCH(bool, same);
        QFETCH(bool, more);
        QFETCH(QStringList, rows);
        QStandardItemModel source;
        fill(source, kRows);
        StockProxyModel proxy;
        proxy.setSourceModel(&source);
        // The switches are set after the source is attached, so each change has to refilter rows
        // that are already mapped.
        proxy.setShowless(less);
        proxy.setShowsame(same);
        proxy.setShowmore(more);
        QCOMPARE(visible(proxy), rows);
        // Rows are filtered but columns are not, so both source columns remain.
        QCOMPARE(proxy.columnCount(), 2);
    }

    // The switches start out on: turning "same" and "more" off emits a change for each, and the
    // "less" rows show without setShowless() having been called.
    void switchesRetestRows()
    {
        QStandardItemModel source;
        fill(source, kRows);
        CountingProxy proxy;
        proxy.setSourceModel(&source);
        // This spy must stay at 0, because showless is only ever set to the value it already has.
        QSignalSpy less(&proxy, &StockProxyModel::showlessChanged);
        QSignalSpy same(&proxy, &StockProxyModel::showsameChanged);
        QSignalSpy more(&proxy, &StockProxyModel::showmoreChanged);

        proxy.setShowsame(false);
        proxy.setShowmore(false);
        QCOMPARE(same.count(), 1);
        QCOMPARE(same.at(0).at(0).toBool(), false);
        QCOMPARE(visible(proxy), (QStringList{"less", "less and new", "less as text"}));

        // The current value changes nothing and tests nothing again.
        proxy.tests = 0;
        proxy.setShowless(proxy.showless());
        proxy.setShowsame(false);
        proxy.setShowmore(false);
        QCOMPARE(proxy.tests, 0);
        QCOMPARE(less.count(), 0);
        QCOMPARE(same.count(), 1);
        QCOMPARE(more.count(), 1);

        proxy.setShowmore(true);
        // A lower bound, since the proxy may test a row more than once. Fewer than ten tests would
        // mean that some row kept its old verdict.
        QVERIFY(proxy.tests >= kRows.size());
        QCOMPARE(visible(proxy), (QStringList{"less", "more", "less and new", "less as text"}));

        // A row whose counts change is placed again.
        source.item(1)->setData(0, kMissing);
        // Row 1 goes from 0/0 to 0/5 and so counts as "more", which is switched on. It appears at
        // its source position under its old display name, "same".
        source.item(1)->setData(5, kFoundNew);
        QCOMPARE(visible(proxy), (QStringList{"less", "same", "more", "less and new", "less as text"}));
        // Row 0 goes from 3/0 to 0/0, which is "same" and switched off, so it disappears.
        source.item(0)->setData(0, kMissing);
        QCOMPARE(visible(proxy), (QStringList{"same", "more", "less and new", "less as text"}));

        // The stock-check tables announce a changed row on its second
        // column with no roles.
        {
            // The blocker hides setData()'s own signal, so the proxy can learn of the change only
            // from the one emitted below. The inner scope ends the blocking before that emit;
            // otherwise it would be swallowed too.
            const QSignalBlocker quiet(&source);
            source.item(2)->setData(-1, kMissing);
        }
        // An empty role list means any role may have changed. Row 2 now holds -1/3 and must go,
        // although the signal names column 1 and the counts are in column 0.
        emit source.dataChanged(source.index(2, 1), source.index(2, 1), {});
        QCOMPARE(visible(proxy), (QStringList{"same", "less and new", "less as text"}));
    }

    void noSource()
    {
        CountingProxy proxy;
        // With no source there is no row to read, so the filter has to refuse.
        QVERIFY(!proxy.accepts(0));
        QCOMPARE(proxy.rowCount(), 0);
        QStandardItemModel source;
        fill(source, kRows);
        proxy.setSourceModel(&source);
        // kRows.size() is one past the last row, so an index out of range is refused while row 0
        // passes.
        QVERIFY(!proxy.accepts(kRows.size()));
        QVERIFY(proxy.accepts(0));
    }

    // Without a role of that name the value comes from the display role.
    void missingRoleName_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("passes");
        // The text "2" is read as a missing count of 2, which makes the row "less". The text
        // "less" gives no number, so that row is hidden.
        QTest::newRow("display counts as missing") << "2" << true;
        QTest::newRow("display is not a number") << "less" << false;
    }
    void missingRoleName()
    {
        QFETCH(QString, display);
        QFETCH(bool, passes);
        QStandardItemModel source;
        source.setItemRoleNames({{Qt::DisplayRole, "display"}, {kFoundNew, "foundnew"}});
        auto *item = new QStandardItem(display);
        item->setData(7, kMissing); // not named "missing", so never read
        item->setData(0, kFoundNew);
        source.appendRow(item);
        StockProxyModel proxy;
        proxy.setSourceModel(&source);
        // With only "less" on, the row shows exactly when the missing count read is positive. Were
        // the unnamed 7 used, both data rows would pass and the second would fail its check.
        proxy.setShowless(true);
        proxy.setShowsame(false);
        proxy.setShowmore(false);
        QCOMPARE(proxy.rowCount(), passes ? 1 : 0);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it.
RAVEL_TEST_MAIN(TestStockProxy)
#include "tst_stockproxy.moc"
