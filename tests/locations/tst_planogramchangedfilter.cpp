// The filter that shows the planogram rows changed since the load.

#include "common/testenv.h"
#include "models/locations/planogramchangedfiltermodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Checks PlanogramChangedFilterModel, a filter that compares a current count with its loaded one
// and shows the rows where they differ. The Table below supplies a current and an original value
// for both the actual and the expected count, and the filter's editExpected switch decides which
// pair is compared. The tests then edit the source or flip the switch and read the visible names
// again, so they also cover updates after the source is set.
enum { Actual = Qt::UserRole + 1, Expected, OrigActual, OrigExpected };

// A stand-in table with the four count roles; names can be dropped.
class Table : public QStandardItemModel
{
public:
    explicit Table(bool withExpected = true)
        : m_withExpected(withExpected)
    {
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> r{{Actual, "actual"}, {OrigActual, "origactual"}};
        // Only the names are dropped; add() still stores the values under these roles.
        if (m_withExpected)
            r.insert(Expected, "expected"), r.insert(OrigExpected, "origexpected");
        return r;
    }
    void add(const QString &name, int actual, int expected, int origactual, int origexpected)
    {
        auto *item = new QStandardItem(name);
        item->setData(actual, Actual);
        item->setData(expected, Expected);
        item->setData(origactual, OrigActual);
        item->setData(origexpected, OrigExpected);
        appendRow(item);
    }
    // Setting a new value makes the source announce a data change, which the filter has to follow.
    void set(int row, int role, int value) { item(row)->setData(value, role); }

private:
    bool m_withExpected;
};

QStringList shown(const QAbstractItemModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.index(i, 0).data(Qt::DisplayRole).toString();
    return out;
}

} // namespace

class TestPlanogramChangedFilter : public QObject
{
    Q_OBJECT

private slots:
    void changedRows()
    {
        Table t;
        t.add("unchanged", 3, 5, 3, 5);
        t.add("actual changed", 4, 5, 3, 5);
        t.add("expected changed", 3, 6, 3, 5);
        t.add("new scanned", 2, 0, 0, 0);
        PlanogramChangedFilterModel f;
        QCOMPARE(f.rowCount(), 0); // no source
        f.setSourceModel(&t);
        // Compares actual counts at first: 4 against 3 and 2 against 0 differ, while "expected
        // changed" has 3 on both sides.
        QCOMPARE(shown(f), (QStringList{"actual changed", "new scanned"}));

        QSignalSpy spy(&f, &PlanogramChangedFilterModel::editExpectedChanged);
        f.setEditExpected(true);
        QCOMPARE(shown(f), (QStringList{"expected changed"}));
        // Setting the same value again must not emit a second signal.
        f.setEditExpected(true);
        QCOMPARE(spy.count(), 1);

        t.set(2, Expected, 5); // set back to its loaded value
        QCOMPARE(shown(f), QStringList());
        f.setEditExpected(false);
        // Back to the 0 it was loaded with, so "new scanned" leaves the list and only 4 against 3
        // remains.
        t.set(3, Actual, 0);
        QCOMPARE(shown(f), (QStringList{"actual changed"}));
    }

    void missingRolesReadDisplay()
    {
        Table t(false);
        // The values 9 and 0 would count as a change if the expected roles had names.
        t.add("text", 1, 9, 1, 0);
        PlanogramChangedFilterModel f;
        f.setSourceModel(&t);
        f.setEditExpected(true);
        // both names read the display text "text": equal readings, no row
        QCOMPARE(f.rowCount(), 0);
    }
};

RAVEL_TEST_MAIN(TestPlanogramChangedFilter)
#include "tst_planogramchangedfilter.moc"
