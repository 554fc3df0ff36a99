// The tree of location scopes: its shape, the scope values, the look-ups
// the selector uses, and what a refresh picks up.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/locations/storegroupstreemodel.h"
#include "stock/stockfixture.h"

namespace {

// Most rows here exercise one rule of the tree. The two cities called Ashford lie in different
// counties and must stay apart, Cork's empty county drops the county level, and location 4 points
// at address 0, which has no row. The rows with status 1, Closed and Old, must not appear.
const char *kFixture = R"SQL(
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), ('IE', 'Ireland');
INSERT INTO addresses (address_id, county, city, country_code) VALUES
  (1, 'Kent', 'Ashford', 'GB'), (2, 'Surrey', 'Ashford', 'GB'), (3, '', 'Cork', 'IE');
INSERT INTO locations (location_id, title, address_id, status) VALUES
  (1, 'Shop A', 1, 0), (2, 'Shop B', 2, 0), (3, 'Cork Shop', 3, 0), (4, 'No Address', 0, 0),
  (5, 'Closed', 1, 1), (6, 'Shop C', 1, 0);
INSERT INTO storegroups (storegroup_id, title, status) VALUES (1, 'North', 0), (2, 'Old', 1), (3, 'East', 0);
)SQL";

// The tree in pre-order, one line per node: indent, value, label.
void dump(const StoreGroupsTreeModel &m, const QModelIndex &parent, int depth, QStringList *out)
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        // Qt::UserRole + 1 is the scope value and + 2 the label; lookups() ties both numbers to
        // their role names.
        out->append(QString(depth * 2, QLatin1Char(' ')) + i.data(Qt::UserRole + 1).toString() + QLatin1Char('|')
                    + i.data(Qt::UserRole + 2).toString());
        // QCOMPARE returns only from this call of dump(), so after a mismatch the callers go on
        // with a shortened list.
        QCOMPARE(m.parent(i), parent);
        dump(m, i, depth + 1, out);
    }
}

QStringList tree(const StoreGroupsTreeModel &m)
{
    QStringList out;
    dump(m, QModelIndex(), 0, &out);
    return out;
}

} // namespace

class TestStoreGroupsTree : public QObject
{
    Q_OBJECT

private slots:
    void emptyDatabase()
    {
        QVERIFY(StockFixture::fresh(""));
        StoreGroupsTreeModel m;
        QCOMPARE(tree(m), (QStringList{"|All Locations", "unselectable|Custom Store Group"}));
    }

    void shapeAndValues()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StoreGroupsTreeModel m;
        // The number in a group value is the id of an address inside that group: Ireland gets 3
        // from Cork's address, United Kingdom gets 1 although it holds addresses 1 and 2. Siblings
        // are ordered by label, not id, so East (3) stands before North (1).
        QCOMPARE(tree(m), (QStringList{
                              "|All Locations",
                              "  location:4|No Address",
                              "  groupcountry:3|Ireland",
                              "    groupcity:3|Cork",
                              "      location:3|Cork Shop",
                              "  groupcountry:1|United Kingdom",
                              "    groupcounty:1|Kent",
                              "      groupcity:1|Ashford",
                              "        location:1|Shop A",
                              "        location:6|Shop C",
                              "    groupcounty:2|Surrey",
                              "      groupcity:2|Ashford",
                              "        location:2|Shop B",
                              "unselectable|Custom Store Group",
                              "  storegroup:3|East",
                              "  storegroup:1|North",
                          }));
        // The list above has 16 lines, and the invalid root index makes 17.
        QCOMPARE(m.getChildrenIndexes().size(), 17); // the root and every node
    }

    void lookups()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StoreGroupsTreeModel m;
        const QModelIndex group = m.getChildIndex(QStringLiteral("storegroup:1"));
        QCOMPARE(group.data(Qt::UserRole + 2).toString(), QStringLiteral("North"));
        // In column 0 the display role gives the scope value, not the label.
        QCOMPARE(group.parent().data(Qt::DisplayRole).toString(), QStringLiteral("unselectable"));
        QCOMPARE(m.getChildIndex(QString()).data(Qt::UserRole + 2).toString(), QStringLiteral("All Locations"));
        QVERIFY(!m.getChildIndex(QStringLiteral("storegroup:2")).isValid());
        // Qt::UserRole is 256, so the first role is 257; an unknown name gives 0.
        QCOMPARE(m.role("groupname"), 257);
        QCOMPARE(m.role("title"), 258);
        QCOMPARE(m.role("other"), 0);
        // Children hang on column 0 only: the same row has children there but none in column 1.
        QCOMPARE(m.rowCount(m.index(0, 1)), 0);
        QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Title"));
        QVERIFY(!m.index(5, 0).isValid());
        QCOMPARE(m.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void refreshPicksUpNewGroups()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StoreGroupsTreeModel m;
        QVERIFY(SqlTest::exec("INSERT INTO storegroups (storegroup_id, title, status) VALUES (9, 'West', 0)"));
        // The model answers from what it loaded at construction, so the new row stays unseen until
        // refresh().
        QVERIFY(!m.getChildIndex(QStringLiteral("storegroup:9")).isValid());
        m.refresh();
        QVERIFY(m.getChildIndex(QStringLiteral("storegroup:9")).isValid());
    }
};

RAVEL_TEST_MAIN(TestStoreGroupsTree)
#include "tst_storegroupstree.moc"
