// Fixed and custom stock reasons, and the custom-reason editor.

#include "app/appsettings.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"
#include "models/stock/stockreasons.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace {

// Status 1 marks a deleted reason, here only id 4. The types cover both directions and BOTH, and
// the doubled quote in id 5 is a single quote in SQL. The creation times are all the same, so the
// date check in customList() doesn't depend on which row comes first.
const char *kFixture = R"SQL(
INSERT INTO stockcustomreasons (stockcustomreason_id, title, type, status, created) VALUES
  (1, 'Water damage', 'MARKDOWN', 0, '2026-02-03 12:00:00'),
  (2, 'Found in back', 'MARKUP', 0, '2026-02-03 12:00:00'),
  (3, 'Recount', 'BOTH', 0, '2026-02-03 12:00:00'),
  (4, 'Old reason', 'MARKDOWN', 1, '2026-02-03 12:00:00'),
  (5, 'Customer''s return', 'MARKUP', 0, '2026-02-03 12:00:00');
)SQL";

QStringList titles(const QAbstractItemModel &m)
{
    QStringList out;
    // Looks the role up by name so that one helper serves several models. If "title" were absent,
    // key() would return 0, which is Qt::DisplayRole.
    const int role = m.roleNames().key("title");
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, 0), role).toString();
    return out;
}

} // namespace

// The settings object lives for the whole run, while the database and the user id are set up again
// before each test and each data row. A test may therefore write rows or log the user out without
// affecting the next.
class TestStockReasons : public QObject
{
    Q_OBJECT
    AppSettings *m_app = nullptr;

private slots:
    void initTestCase() { m_app = new AppSettings; }
    void cleanupTestCase() { delete m_app; }
    void init()
    {
        // A failed QVERIFY in init() makes Qt Test skip the test function, so nothing runs on a
        // half-built database.
        QVERIFY(StockFixture::fresh(kFixture));
        // Saves are stamped with this id, and save() looks for it in modifiedby.
        m_app->setUser_id(7);
    }

    void directions_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("expected");
        // Fixed reasons come first, then the live custom ones of this direction or of type BOTH.
        // Those follow in id order, not by title: ids 1 and 3 here, ids 2, 3 and 5 for markup.
        // "Old reason" is deleted and left out.
        QTest::newRow("markdown") << 0 << QStringList{"Unspecified / Unknown", "Untracked Sale", "Untracked Transfer", "Defective",
                                                      "Used For Parts", "Lack Of Turnover", "Stolen", "Water damage", "Recount"};
        QTest::newRow("markup") << 1 << QStringList{"Unspecified / Unknown", "Untracked Return", "Untracked Transfer",
                                                    "Found in back", "Recount", "Customer's return"};
    }
    void directions()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, expected);
        StockReasonsTableModel m;
        QCOMPARE(m.rowCount(), 0);
        // Setting the direction alone leaves the model empty. A caller that forgets reset() would
        // go on showing the old list.
        m.setDirection(StockReasonsTableModel::Direction(direction));
        QCOMPARE(m.rowCount(), 0); // only reset() rebuilds
        m.reset();
        QCOMPARE(titles(m), expected);
        QCOMPARE(m.get(0), (QVariantMap{{"reason_id", 0}, {"title", "Unspecified / Unknown"}}));
        // Row 1 is the first fixed reason after the unspecified one: -1 for "Untracked Sale" in
        // markdown, 1 for "Untracked Return" in markup. The sign sets the two directions apart.
        QCOMPARE(m.get(1).value("reason_id").toInt(), direction == 0 ? -1 : 1);
    }

    // This model fills itself on construction, with no reset(). Its list is the markdown one
    // without "Recount", so reasons of type BOTH are left out.
    void historyReasons()
    {
        HistoryReasonsTableModel m;
        QCOMPARE(titles(m), (QStringList{"Unspecified / Unknown", "Untracked Sale", "Untracked Transfer", "Defective",
                                         "Used For Parts", "Lack Of Turnover", "Stolen", "Water damage"}));
        // Ids here are numbered differently from StockReasonsTableModel: the unspecified reason is
        // 6 instead of 0, while a custom reason carries its own table id, such as 1 for "Water
        // damage". An id from one model must not be looked up in the other.
        QCOMPARE(m.get(0).value("reason_id").toInt(), 6);
        QCOMPARE(m.get(7), (QVariantMap{{"reason_id", 1}, {"title", "Water damage"}}));
    }

    void save_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("failure");
        // Id 0 stands for a new reason. An empty failure text means that the save should succeed.
        QTest::newRow("new") << 0 << "Broken" << "";
        QTest::newRow("title of a deleted reason") << 0 << "Old reason" << "";
        // The check for duplicates must skip the row being edited, or no reason could be saved
        // without changing its title.
        QTest::newRow("existing under its own title") << 1 << "Water damage" << "";
        QTest::newRow("title of a live reason") << 0 << "Recount" << "A markup/markdown reason with this title already exists";
        QTest::newRow("empty title") << 0 << "" << "Please specify a title";
    }
    void save()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, failure);
        StockCustomReasonModel m;
        // The title is set after load(), since load() replaces the fields.
        m.load(id);
        m.setTitle(title);
        QSignalSpy ok(&m, &StockCustomReasonModel::saveSuccessful);
        QSignalSpy failed(&m, &StockCustomReasonModel::saveFailed);
        m.save();
        if (failure.isEmpty()) {
            QCOMPARE(ok.count(), 1);
            // After an insert the model must hold the new row's id, because the query below finds
            // the row through it.
            QVERIFY(m.stockcustomreason_id() > 0);
            QSqlQuery q;
            q.exec(QStringLiteral("SELECT title, modifiedby FROM stockcustomreasons WHERE stockcustomreason_id=%1").arg(m.stockcustomreason_id()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), title);
            QCOMPARE(q.value(1).toInt(), 7);
        } else {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), failure);
            // A refusal emits saveFailed alone, so a listener never sees both outcomes for one
            // save.
            QCOMPARE(ok.count(), 0);
        }
    }

    // Failed writes are reported, not announced as saved.
    void writeFailures_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("insert fails") << 0 << false << 7 << "Unable to save the reason";
        QTest::newRow("update fails") << 1 << false << 7 << "Unable to save the reason";
        QTest::newRow("trash fails") << 1 << true << 7 << "Unable to delete the reason";
        // The triggers are installed for these rows too, yet the message is about the user, so the
        // user is checked before anything is written.
        QTest::newRow("save without user") << 0 << false << 0 << "No user is logged in";
        QTest::newRow("trash without user") << 1 << true << 0 << "No user is logged in";
    }
    void writeFailures()
    {
        QFETCH(int, id);
        QFETCH(bool, trash);
        QFETCH(int, user);
        QFETCH(QString, message);
        QVERIFY(StockTest::failOn("BEFORE INSERT ON stockcustomreasons", "a"));
        // This trigger also catches trash(), which updates the row's status instead of deleting
        // the row.
        QVERIFY(StockTest::failOn("BEFORE UPDATE ON stockcustomreasons", "b"));
        m_app->setUser_id(user);
        StockCustomReasonModel m;
        m.load(id);
        // No fixture row has this title, so the duplicate check can't be what stops the save.
        m.setTitle("Fresh title");
        QSignalSpy ok(&m, &StockCustomReasonModel::saveSuccessful);
        QSignalSpy failed(&m, &StockCustomReasonModel::saveFailed);
        trash ? m.trash() : m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), message);
        // The id must survive a failure: a failed insert leaves 0, so the reason still counts as
        // new, and a failed trash leaves 1.
        QCOMPARE(m.stockcustomreason_id(), id);
    }

    void loadAndTrash()
    {
        StockCustomReasonModel m;
        m.load(4); // deleted reasons load too
        QCOMPARE(m.title(), QString("Old reason"));
        // An unknown id resets the model to a blank new reason. Without that, the title from the
        // previous load would linger and could be saved under the wrong record.
        m.load(99);
        QCOMPARE(m.stockcustomreason_id(), 0);
        QCOMPARE(m.title(), QString());
        QCOMPARE(m.type(), QString("MARKDOWN"));
        QSignalSpy ok(&m, &StockCustomReasonModel::saveSuccessful);
        // Trashing a reason that was never stored still reports success, so the editor gets its
        // answer either way.
        m.trash(); // nothing to trash
        QCOMPARE(ok.count(), 1);
        m.load(2);
        m.trash();
        QCOMPARE(ok.count(), 2);
        // The row is still there with status 1. Trashing is a soft delete.
        QSqlQuery q("SELECT status FROM stockcustomreasons WHERE stockcustomreason_id=2");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void customList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all, by title") << "" << QStringList{"Customer's return", "Found in back", "Recount", "Water damage"};
        // The match ignores case, since "re" finds "Recount". "Old reason" contains it as well but
        // is deleted and must stay out.
        QTest::newRow("contains") << "re" << QStringList{"Customer's return", "Recount"};
        // The quote has to reach the query as plain text and not end an SQL string.
        QTest::newRow("quote") << "'s r" << QStringList{"Customer's return"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void customList()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        StockCustomReasonsModel m;
        // The model lists the four live reasons as soon as it is built, before any search.
        QCOMPARE(m.count(), 4);
        m.search(search);
        QCOMPARE(titles(m), expected);
        QCOMPARE(m.count(), expected.size());
        if (!expected.isEmpty()) {
            // Stored times are UTC and shown as local time. The expected text goes through the
            // same conversion, so the check holds in any time zone.
            const QString noon = QDateTime(QDate(2026, 2, 3), QTime(12, 0), Qt::UTC).toLocalTime().toString(Qt::TextDate);
            QCOMPARE(m.data(m.index(0, 0), m.roleNames().key("created")).toString(), noon);
        }
    }
};

// Needed with the include below because the Q_OBJECT class is defined in this .cpp.
RAVEL_TEST_MAIN(TestStockReasons)
#include "tst_stockreasons.moc"
