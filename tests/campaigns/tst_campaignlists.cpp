// The campaign lists: which campaigns the current and past lists hold for
// every status and end form (open end stored as text or NULL), searches
// within them, the roles after the result's columns with their readable
// texts, the previews, and the pick list headed by " - None - ".
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/reports/campaignlists.h"
#include "models/reports/campaignmodel.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The role is looked up by name, so a new column in the query does not break the tests. Titles
// come out in row order, which means each comparison with an expected list checks the sorting as
// well as the membership.
QStringList titles(const CampaignsModel &m)
{
    QStringList out;
    const int role = m.roleNames().key("title");
    for (int row = 0; row < m.rowCount(); ++row)
        out << m.data(m.index(row, 0), role).toString();
    return out;
}

} // namespace

// The rows are stored once in initTestCase() and the tests only read them, so they do not depend
// on each other's order.
class TestCampaignLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, qml, json) VALUES (1, 'Plain', 'Item {}', '')"));
        QVERIFY(SqlTest::exec("INSERT INTO locations (location_id, title, status) VALUES (1, 'North', 0)"));
        // Both ends are taken from the current UTC time with two days to spare, so "ended" and
        // "running" stay true whatever the date or time zone of the machine.
        const QString past = QDateTime::currentDateTimeUtc().addDays(-2).toString("yyyy-MM-dd HH:mm:ss");
        const QString future = QDateTime::currentDateTimeUtc().addDays(2).toString("yyyy-MM-dd HH:mm:ss");
        struct Row { const char *title; int status; QVariant end; };
        // Status 0 is live, 1 disabled and 2 deleted, as the titles say. The typed null QVariant
        // is bound as SQL NULL, while openDate is stored as text; both mean an open end.
        const QList<Row> rows{
            {"live ended", 0, past},
            {"live running", 0, future},
            {"live open text", 0, QString(CampaignModel::openDate)},
            {"live open null", 0, QVariant(QVariant::String)},
            {"disabled ended", 1, past},
            {"disabled running", 1, future},
            {"disabled open", 1, QString(CampaignModel::openDate)},
            {"deleted ended", 2, past},
            {"deleted running", 2, future},
        };
        for (const Row &r : rows)
            QVERIFY(SqlTest::exec("INSERT INTO campaigns (title, status, campaign_end, template_id, filter, created) "
                                  "VALUES (?, ?, ?, 1, '{\"location\":\"location:1\"}', '2026-01-02 03:04:05')",
                                  {QString(r.title), r.status, r.end}));
    }

    void listRules_data()
    {
        QTest::addColumn<bool>("past");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Expected lists are in title order, not insert order: "live open null" is stored after
        // "live open text" but listed before it.
        const QStringList current{"live open null", "live open text", "live running"};
        // A disabled campaign counts as past whatever its end, a live one only once it has ended.
        // Deleted ones appear in no list.
        const QStringList pastList{"disabled ended", "disabled open", "disabled running", "live ended"};
        QTest::newRow("current") << false << true << "" << current;
        QTest::newRow("both off is current") << false << false << "" << current;
        QTest::newRow("past") << true << false << "" << pastList;
        // Both switches on is not the sum of the two lists, which would give seven titles: it
        // gives the four live campaigns and leaves the disabled ones out.
        QTest::newRow("all live") << true << true << ""
                                  << QStringList{"live ended", "live open null", "live open text", "live running"};
        // The upper-case search finds lower-case titles, and it stays within the chosen list:
        // "disabled open" matches too but is not current.
        QTest::newRow("search current") << false << true << "OPEN" << QStringList{"live open null", "live open text"};
        QTest::newRow("search past") << true << false << "open" << QStringList{"disabled open"};
    }
    void listRules()
    {
        QFETCH(bool, past);
        QFETCH(bool, current);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        CampaignsModel m;
        m.setShowPast(past);
        m.setShowCurrent(current);
        if (!search.isEmpty())
            m.search(search);
        QCOMPARE(titles(m), expected);
        QCOMPARE(m.count(), expected.size());
        m.refresh(); // repeats the search
        QCOMPARE(titles(m), expected);
    }

    void roles()
    {
        CampaignsModel m;
        const QHash<int, QByteArray> roles = m.roleNames();
        // Column i has the role Qt::UserRole + 1 + i, so the last of n columns sits at
        // Qt::UserRole + n. The two computed roles follow at n + 1 and n + 2 and move along when
        // the query gains a column.
        const int columns = m.record().count();
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("campaign_id"));
        QCOMPARE(roles.value(Qt::UserRole + columns - 1), QByteArray("templateqml"));
        QCOMPARE(roles.value(Qt::UserRole + columns), QByteArray("templatejson"));
        QCOMPARE(roles.value(Qt::UserRole + columns + 1), QByteArray("filterstring"));
        QCOMPARE(roles.value(Qt::UserRole + columns + 2), QByteArray("locations"));
        const QModelIndex first = m.index(0, 0);
        QVERIFY(m.data(first, Qt::UserRole + columns + 2).toString().contains("North"));
        QVERIFY(!m.data(first, Qt::UserRole + columns + 1).toString().isEmpty());
        const QString created = m.data(first, roles.key("created")).toString();
        // The stored text is UTC and the role shows local time. The expected text goes through the
        // same conversion, so the test passes in every time zone.
        QCOMPARE(created, QDateTime({2026, 1, 2}, {3, 4, 5}, Qt::UTC).toLocalTime().toString(Qt::TextDate));
    }

    void lookups()
    {
        CampaignsModel m;
        const int id = m.getCampaignID(1);
        QVERIFY(id > 0);
        QCOMPARE(m.indexOf(id), 1);
        // An unknown id gives row 0, not -1, so the result alone does not tell a caller that the
        // campaign was found.
        QCOMPARE(m.indexOf(12345), 0);
        QCOMPARE(m.getTemplateID(0), 1);
        QCOMPARE(m.getCampaignID(99), 0);
        QCOMPARE(m.getTemplate(id), QString("Item {}"));
        QCOMPARE(m.getTemplate(12345), QString("Item {}")); // the first row's

        // With no rows there is no first row to fall back on, and the template is empty.
        CampaignsModel empty;
        empty.search("no such campaign");
        QCOMPARE(empty.getTemplate(1), QString());
    }

    void pickList()
    {
        CampaignSelectModel m;
        // Four live campaigns, ended or not, plus the heading row.
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(m.columnCount(), 2);
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole + 2).toString(), QString(" - None - "));
        QCOMPARE(m.data(m.index(1, 0), Qt::UserRole + 2).toString(), QString("live ended"));
        // The heading row has id 0, and so do rows outside the list: -1, and 5, which is one past
        // the last. An id of 0 therefore means no campaign.
        QCOMPARE(m.getCampaignID(0), 0);
        QCOMPARE(m.getCampaignID(-1), 0);
        QCOMPARE(m.getCampaignID(5), 0);
        QVERIFY(m.getCampaignID(1) > 0);
        QVERIFY(!m.data(QModelIndex(), Qt::UserRole + 1).isValid());
    }
};

RAVEL_TEST_MAIN(TestCampaignLists)
#include "tst_campaignlists.moc"
