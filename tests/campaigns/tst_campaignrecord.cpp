// The campaign record: loading stored rows of every date form, dates written
// as UTC text with an open start or end, location and field upserts that keep
// their ids, copies under a free title, disabling and deleting, saves that
// fail part-way leaving the tables as they were, and uploads of local media
// (refused for files that are no picture) against a scripted server,
// including a second save and a closed page while an upload waits.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "common/gate.h"
#include "common/logcapture.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatemodel.h"
#include "models/reports/campaignmodel.h"

#include <QImage>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <mutex>

namespace {

// Made on the first call and kept until the process ends. init() sets its user to 3, the id that
// the tests then expect in the createdby column of new rows.
AppSettings *session()
{
    static AppSettings *s = new AppSettings;
    return s;
}

// Writes a real 4 by 4 picture, creating its folder first because each test uses a folder of its
// own. Returns the file URL, the form in which a field names local media. The format is passed in,
// so the content does not depend on how the suffix is spelled.
QString writeImage(const QString &path, const char *format, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, format);
    return QUrl::fromLocalFile(path).toString();
}

// A NULL value reads as an empty string here, so this cannot tell the two apart.
QString fieldValue(int campaign_id, int templatefield_id)
{
    return SqlTest::scalar("SELECT value FROM templatecampaignfields WHERE campaign_id=? AND templatefield_id=?",
                           {campaign_id, templatefield_id})
        .toString();
}

// Returns the number a query yields, not only a COUNT(*): tests also read ids and statuses through
// it, such as field row 70.
int count(const QString &sql, const QVariantList &values = {})
{
    return SqlTest::number(sql, values);
}

} // namespace

// init() rebuilds the rows before each test, so every test starts from campaigns 1 to 3. The
// upload handler runs on the server's side while the test thread is inside save(), and the members
// from m_posts to m_holding are what the two share.
class TestCampaignRecord : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_dir;
    // Guards the members the handler and the tests share. It is not recursive, so posts() must not
    // be called while holding it.
    std::mutex m_lock;
    // Uploads received since init().
    int m_posts = 0;
    // File name and content type of the last file part in the latest upload; both are empty when
    // it had none.
    std::string m_partName;
    std::string m_partType;
    std::string m_path;
    // The JSON body of the next answer. Tests change it under the lock before they save.
    std::string m_reply;
    // While set, the upload's answer waits at the gate.
    bool m_holding = false;
    // Closed together with setting m_holding. arrived() turns non-zero once the handler has got
    // here, which is what onceHeld() waits for.
    Gate m_hold;

    // Runs `act` from the event loop (a save's own wait too) once the
    // upload has reached the server and is held there.
    void onceHeld(QTimer &poll, std::function<void()> act)
    {
        poll.setInterval(5);
        // The timer is captured by reference, so it has to outlive the save that runs the event
        // loop. The tests keep it as a local beside that save.
        QObject::connect(&poll, &QTimer::timeout, [this, &poll, act] {
            if (m_hold.arrived() == 0)
                return;
            // Stopped before act(), because act() may save and so run the event loop again; a
            // timer still ticking could then call act() a second time.
            poll.stop();
            act();
        });
        poll.start();
    }

    int posts()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_posts;
    }

    // Empties the tables and stores rows under fixed ids, so tests can name them directly and
    // recognise a new campaign by an id above 3.
    void fixture()
    {
        for (const char *t : {"campaigns", "campaignlocations", "templatecampaignfields", "templates", "templatefields",
                              "locations", "users"})
            QVERIFY(SqlTest::exec(QStringLiteral("DELETE FROM %1").arg(t)));
        // Triggers belong to the schema and outlive the test that made them. They go before the
        // inserts below, since refuse_field would reject the stored value for field 10.
        QVERIFY(SqlTest::exec("DROP TRIGGER IF EXISTS refuse_field"));
        QVERIFY(SqlTest::exec("DROP TRIGGER IF EXISTS refuse_status"));
        // User 3 is the one who saves in the tests, user 4 the creator of the stored location and
        // field rows. A createdby of 4 after a save shows that the row was kept, a 3 that it was
        // made anew.
        QVERIFY(SqlTest::exec("INSERT INTO users (user_id, name) VALUES (3, 'Ann'), (4, 'Bob')"));
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, qml, json) VALUES (1, 'Plain', 'Item {}', ''), "
                              "(2, 'Other', 'Rectangle {}', '')"));
        // Fields 10 and 11 belong to template 1 and field 20 to template 2. Field 20 shows that
        // values of other templates are loaded and saved too.
        QVERIFY(SqlTest::exec("INSERT INTO templatefields (templatefield_id, template_id, fieldname, title, type, value) "
                              "VALUES (10, 1, 'headline', 'Headline', 'text', 'Default headline'), "
                              "(11, 1, 'picture', 'Picture', 'image', ''), "
                              "(20, 2, 'other', 'Other', 'text', 'x')"));
        QVERIFY(SqlTest::exec("INSERT INTO locations (location_id, title, status) VALUES (1, 'North', 0), "
                              "(2, 'South', 0), (3, 'East', 0), (4, 'Closed', 1)"));
        // One campaign for each stored date form: the all-zero text, real dates and NULL. The
        // third is also disabled, which cancel() needs.
        QVERIFY(SqlTest::exec(
            "INSERT INTO campaigns (campaign_id, title, campaign_start, campaign_end, template_id, json, filter, "
            "all_locations, product_override, created, createdby, modified, modifiedby, status) VALUES "
            "(1, 'Server open', '0000-00-00 00:00:00', '0000-00-00 00:00:00', 1, '', '{}', 0, 1, "
            "'2026-01-02 03:04:05', 3, '2026-01-03 03:04:05', 4, 0), "
            "(2, 'Dated', '2026-03-01 10:00:00', '2026-04-01 18:30:00', 1, '', '', 1, 0, "
            "'2026-01-02 03:04:05', 3, '2026-01-02 03:04:05', 3, 0), "
            "(3, 'Null dates', NULL, NULL, 2, '', '', 0, 0, '2026-01-02 03:04:05', 3, '2026-01-02 03:04:05', 3, 1)"));
        // Location 2 has a removed row (status 1), so adding it again has to revive row 51 instead
        // of inserting a second one.
        QVERIFY(SqlTest::exec("INSERT INTO campaignlocations (campaignlocation_id, campaign_id, location_id, created, "
                              "createdby, modified, modifiedby, status) VALUES "
                              "(50, 1, 1, '2026-01-02 03:04:05', 4, '2026-01-02 03:04:05', 4, 0), "
                              "(51, 1, 2, '2026-01-02 03:04:05', 4, '2026-01-02 03:04:05', 4, 1)"));
        // Field 10 has a value of its own, field 11 an empty one and field 20 no row at all.
        QVERIFY(SqlTest::exec("INSERT INTO templatecampaignfields (templatecampaignfield_id, campaign_id, "
                              "templatefield_id, value, created, createdby) VALUES "
                              "(70, 1, 10, 'Big news', '2026-01-02 03:04:05', 4), (71, 1, 11, '', '2026-01-02 03:04:05', 4)"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // Answers each upload with m_reply and notes what was sent. QtTest's macros are left to
        // the test thread, which checks the notes after the save.
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &req, httplib::Response &res) {
            bool hold;
            {
                std::lock_guard<std::mutex> g(m_lock);
                ++m_posts;
                m_path = req.path;
                m_partName.clear();
                m_partType.clear();
                for (const auto &f : req.files) {
                    m_partName = f.second.filename;
                    m_partType = f.second.content_type;
                }
                // Copied under the lock, so that the wait below happens without it. Waiting with
                // the lock held would hang secondSaveAndClosedPage(), which calls posts() before
                // it opens the gate.
                hold = m_holding;
                // The body is set before the wait, so a held request answers with the reply that
                // was in force when it arrived.
                res.set_content(m_reply, "application/json");
            }
            if (hold)
                m_hold.pass();
        });
        QVERIFY(m_server.start() > 0);
    }

    // QtTest runs this before every test and every data row, so the counters and tables do not
    // carry over between rows either.
    void init()
    {
        fixture();
        session()->setUser_id(3);
        // The path is joined without a slash of its own, so baseUrl() has to end in one. The
        // record adds "templates/" to this address, which gives the path uploads() checks.
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        // Emptied so that a templates/up.png found after an upload was put there by that test.
        QDir(MediaPath::root()).removeRecursively();
        QDir().mkpath(MediaPath::root() + "templates");
        std::lock_guard<std::mutex> g(m_lock);
        m_posts = 0;
        m_holding = false;
        // Opened in case an earlier test stopped with the gate closed, which would leave the next
        // held upload waiting.
        m_hold.open();
        m_reply = "{\"success\":{\"filename\":\"ravel://templates/up.png\"}}";
    }

    void newRecord()
    {
        CampaignModel m;
        const QDateTime now = QDateTime::currentDateTime();
        // The model reads the clock a moment before the test does, hence the few seconds of
        // leeway.
        QVERIFY(qAbs(m.campaign_start().secsTo(now)) < 5);
        // A new record already carries real dates, now and a week on, while both switches say
        // there is none. The label and the saved row follow the switches, not these dates.
        QVERIFY(qAbs(m.campaign_end().secsTo(now.addDays(7))) < 5);
        QVERIFY(m.no_start_date());
        QVERIFY(m.no_end_date());
        QCOMPARE(m.campaign_start_label(), QString("No Start Date"));
        QCOMPARE(m.campaign_locations_label(), QString("All Locations"));
        QVERIFY(m.templatemodel());
        // The template model is a child of the record, so Qt deletes it with the record and it
        // must not be deleted separately.
        QCOMPARE(m.templatemodel()->parent(), &m);
    }

    void loadDateForms_data()
    {
        QTest::addColumn<int>("campaign_id");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("noStart");
        QTest::addColumn<bool>("noEnd");
        // The all-zero text and NULL load alike: a null QDateTime with the switch on. A null date
        // is tested by isNull(), and its label replaces the date text.
        QTest::newRow("server open form") << 1 << QDateTime() << QDateTime() << true << true;
        QTest::newRow("dated") << 2 << QDateTime({2026, 3, 1}, {10, 0}, Qt::UTC) << QDateTime({2026, 4, 1}, {18, 30}, Qt::UTC)
                               << false << false;
        QTest::newRow("NULL") << 3 << QDateTime() << QDateTime() << true << true;
    }
    void loadDateForms()
    {
        QFETCH(int, campaign_id);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, noStart);
        QFETCH(bool, noEnd);
        CampaignModel m;
        m.setCampaign_id(campaign_id);
        QCOMPARE(m.campaign_start().isNull(), start.isNull());
        if (!start.isNull()) {
            QCOMPARE(m.campaign_start(), start);
            QCOMPARE(m.campaign_start_label(), start.toLocalTime().toString(Qt::TextDate));
        } else {
            QCOMPARE(m.campaign_start_label(), QString("No Start Date"));
        }
        QCOMPARE(m.campaign_end().isNull(), end.isNull());
        if (!end.isNull())
            QCOMPARE(m.campaign_end(), end);
        else
            QCOMPARE(m.campaign_end_label(), QString("No End Date"));
        QCOMPARE(m.no_start_date(), noStart);
        QCOMPARE(m.no_end_date(), noEnd);
    }

    void loadRecord()
    {
        CampaignModel m;
        QSignalSpy filter(&m, &CampaignModel::filterChanged);
        m.setCampaign_id(1);
        QCOMPARE(m.title(), QString("Server open"));
        // The row stores user ids 3 and 4; the record shows the names that belong to them.
        QCOMPARE(m.createdby(), QString("Ann"));
        QCOMPARE(m.modifiedby(), QString("Bob"));
        QCOMPARE(m.created(), QDateTime({2026, 1, 2}, {3, 4, 5}, Qt::UTC));
        QVERIFY(m.product_override());
        QCOMPARE(m.templatemodel()->title(), QString("Plain"));
        QVERIFY(m.hasLocation(1));
        QVERIFY(!m.hasLocation(2)); // removed row
        // the campaign's value wins; an empty one leaves the template default;
        // every template's fields are known
        QCOMPARE(m.getTemplateFieldValue(10), QString("Big news"));
        QCOMPARE(m.getTemplateFieldValue(11), QString(""));
        QCOMPARE(m.getTemplateFieldValue(20), QString("x"));
        QCOMPARE(m.getTemplateFieldValue(99), QString());
        QVERIFY(filter.count() >= 1);
        const int before = filter.count();
        m.setFilter(m.filter());
        // Setting the filter it already has still emits the signal, so a handler must not set the
        // filter again or it would loop.
        QCOMPARE(filter.count(), before + 1);

        CampaignModel all;
        all.setCampaign_id(2);
        QVERIFY(all.all_locations());
        // Location 12345 does not exist. With all_locations set the answer is yes for every id,
        // without a look at the location rows.
        QVERIFY(all.hasLocation(1) && all.hasLocation(12345));
    }

    void missingRow()
    {
        CampaignModel m;
        m.setCampaign_id(999);
        // The id stays as set although no such campaign is stored, so a matching campaign_id()
        // does not prove that a record was loaded. The fields still hold their template defaults.
        QCOMPARE(m.campaign_id(), 999);
        QVERIFY(m.title().isEmpty());
        QCOMPARE(m.getTemplateFieldValue(10), QString("Default headline"));
    }

    void noDateSwitches()
    {
        CampaignModel m;
        m.setCampaign_id(3); // both dates null
        // Three days ahead keeps the start clearly apart from now, so the equality below shows
        // which of the two the end was taken from.
        m.setCampaign_start(QDateTime::currentDateTimeUtc().addDays(3));
        m.setNo_end_date(false);
        QCOMPARE(m.campaign_end(), m.campaign_start()); // later of start and now
        const QDateTime end = m.campaign_end();
        // Switching the end off and on again brings the same date back: the switch only hides it.
        m.setNo_end_date(true);
        m.setNo_end_date(false);
        QCOMPARE(m.campaign_end(), end); // a valid end is kept

        CampaignModel n;
        n.setCampaign_id(3);
        // The mirror case: an end three days back is earlier than now, so the start is taken from
        // the end.
        n.setCampaign_end(QDateTime::currentDateTimeUtc().addDays(-3));
        n.setNo_start_date(false);
        QCOMPARE(n.campaign_start(), n.campaign_end()); // earlier of end and now
    }

    void datesWritten_data()
    {
        QTest::addColumn<bool>("setDates");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The untouched record has valid default dates, yet both columns get the all-zero text
        // because the switches are still on.
        QTest::newRow("untouched new record") << false << "0000-00-00 00:00:00" << "0000-00-00 00:00:00";
        QTest::newRow("dated") << true << "2026-05-01 08:00:00" << "2026-05-31 20:15:00";
    }
    void datesWritten()
    {
        QFETCH(bool, setDates);
        QFETCH(QString, start);
        QFETCH(QString, end);
        CampaignModel m;
        m.setTitle("Spring");
        if (setDates) {
            // a local-time value is stored as UTC text
            m.setCampaign_start(QDateTime({2026, 5, 1}, {8, 0}, Qt::UTC).toLocalTime());
            m.setCampaign_end(QDateTime({2026, 5, 31}, {20, 15}, Qt::UTC));
            m.setNo_start_date(false);
            m.setNo_end_date(false);
        }
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        m.save();
        // Checked straight after save() without waiting: the signal has been emitted by the time
        // save() returns.
        QCOMPARE(ok.count(), 1);
        QVERIFY(m.campaign_id() > 3);
        const auto row = SqlTest::rows(QStringLiteral("SELECT campaign_start, campaign_end, createdby, status FROM campaigns "
                                                      "WHERE campaign_id=%1").arg(m.campaign_id()));
        QCOMPARE(row.value(0), (QVariantList{start, end, 3, 0}));

        // Read through a second record, so the values come from the table and not from what the
        // first one holds in memory.
        CampaignModel back;
        back.setCampaign_id(m.campaign_id());
        QCOMPARE(back.no_start_date(), !setDates);
        if (setDates)
            QCOMPARE(back.campaign_start(), QDateTime({2026, 5, 1}, {8, 0}, Qt::UTC));
    }

    void emptyTitle()
    {
        CampaignModel m;
        QSignalSpy failed(&m, &CampaignModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QString("Please specify a campaign title"));
        // The refusal comes before any insert, so only the three stored campaigns remain.
        QCOMPARE(count("SELECT COUNT(*) FROM campaigns"), 3);
    }

    void locationUpserts()
    {
        CampaignModel m;
        m.setCampaign_id(1);
        // The three changes cover the three cases: location 2 has a removed row to revive,
        // location 3 has no row yet, and location 1 has an active row to take away.
        m.addLocation(2);
        m.addLocation(3);
        m.removeLocation(1);
        m.save();
        // the existing pairs keep their ids and creation; the new pair gets one
        const auto rows = SqlTest::rows("SELECT campaignlocation_id, location_id, status, createdby FROM campaignlocations "
                                        "WHERE campaign_id=1 ORDER BY location_id");
        // Removing a location does not delete its row: row 50 stays with status 1, so its id is
        // there to reuse if the location is added again.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), (QVariantList{50, 1, 1, 4}));
        QCOMPARE(rows.at(1), (QVariantList{51, 2, 0, 4}));
        QCOMPARE(rows.at(2).at(1), QVariant(3));
        QCOMPARE(rows.at(2).at(2), QVariant(0));
        QCOMPARE(rows.at(2).at(3), QVariant(3));
        // a second save adds no rows
        m.save();
        QCOMPARE(count("SELECT COUNT(*) FROM campaignlocations WHERE campaign_id=1"), 3);

        m.setAll_locations(true);
        m.save();
        // Choosing all locations marks the single rows removed; hasLocation() then answers from
        // the switch alone.
        QCOMPARE(count("SELECT COUNT(*) FROM campaignlocations WHERE campaign_id=1 AND status=0"), 0);
        QVERIFY(m.hasLocation(777));
    }

    void fieldUpserts()
    {
        CampaignModel m;
        m.setCampaign_id(1);
        m.updateTemplateFieldValue(10, "Bigger news");
        m.save();
        // one row per template field known, of every template
        QCOMPARE(count("SELECT COUNT(*) FROM templatecampaignfields WHERE campaign_id=1"), 3);
        // The stored value is changed in place and keeps id 70. The table had rows for fields 10
        // and 11, and the save adds one for field 20, which makes the three counted above.
        QCOMPARE(count("SELECT templatecampaignfield_id FROM templatecampaignfields WHERE campaign_id=1 AND templatefield_id=10"), 70);
        QCOMPARE(fieldValue(1, 10), QString("Bigger news"));
        QCOMPARE(fieldValue(1, 20), QString("x"));
        QCOMPARE(count("SELECT createdby FROM templatecampaignfields WHERE templatecampaignfield_id=70"), 4);
        // No value may be stored under id 0, the id of a campaign that has not been saved.
        QCOMPARE(count("SELECT COUNT(*) FROM templatecampaignfields WHERE campaign_id=0"), 0);
    }

    void failingStatementRollsBack_data()
    {
        QTest::addColumn<int>("campaign_id");
        QTest::newRow("new campaign") << 0;
        QTest::newRow("stored campaign") << 1;
    }
    void failingStatementRollsBack()
    {
        QFETCH(int, campaign_id);
        // Refuses the value of field 10 in the middle of a save. Campaign 1 already has a row for
        // that field, yet its save is expected to fail too, so existing values must also go
        // through an INSERT for this trigger to catch them.
        QVERIFY(SqlTest::exec("CREATE TRIGGER refuse_field BEFORE INSERT ON templatecampaignfields "
                              "WHEN NEW.templatefield_id=10 BEGIN SELECT RAISE(ABORT, 'field refused'); END"));
        // Whole tables are kept for comparison, so a change left in any column would show, the
        // modified stamps included.
        const auto campaigns = SqlTest::rows("SELECT * FROM campaigns ORDER BY campaign_id");
        const auto locations = SqlTest::rows("SELECT * FROM campaignlocations ORDER BY campaignlocation_id");
        const auto fields = SqlTest::rows("SELECT * FROM templatecampaignfields ORDER BY templatecampaignfield_id");
        CampaignModel m;
        if (campaign_id)
            m.setCampaign_id(campaign_id);
        m.setTitle("Changed title");
        m.addLocation(3);
        m.updateTemplateFieldValue(10, "changed");
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        QSignalSpy failed(&m, &CampaignModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains("field refused"), qPrintable(failed.at(0).at(0).toString()));
        // A new record keeps id 0 after the failure. Had it kept the id of the row that was rolled
        // back, the next save would take it for a stored campaign.
        QCOMPARE(m.campaign_id(), campaign_id);
        QCOMPARE(SqlTest::rows("SELECT * FROM campaigns ORDER BY campaign_id"), campaigns);
        QCOMPARE(SqlTest::rows("SELECT * FROM campaignlocations ORDER BY campaignlocation_id"), locations);
        QCOMPARE(SqlTest::rows("SELECT * FROM templatecampaignfields ORDER BY templatecampaignfield_id"), fields);
    }

    void cancel_data()
    {
        QTest::addColumn<int>("campaign_id");
        QTest::addColumn<int>("stored");
        // Cancelling moves a campaign one step: live (0) to disabled (1), disabled (1) to deleted
        // (2). A stored value of -1 marks the case with no row to look at.
        QTest::newRow("live is disabled") << 1 << 1;
        QTest::newRow("disabled is deleted") << 3 << 2;
        QTest::newRow("new record writes nothing") << 0 << -1;
    }
    void cancel()
    {
        QFETCH(int, campaign_id);
        QFETCH(int, stored);
        CampaignModel m;
        if (campaign_id)
            m.setCampaign_id(campaign_id);
        const int status = m.status();
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        m.cancel();
        QCOMPARE(ok.count(), 1);
        // Only the row changes; the record in memory keeps the status it was loaded with.
        QCOMPARE(m.status(), status);
        // A new record has no row to look up, so the other branch searches for any row changed by
        // user 3 since February 2026. The stored rows were last modified in January and do not
        // match.
        if (stored >= 0)
            QCOMPARE(count("SELECT status FROM campaigns WHERE campaign_id=?", {campaign_id}), stored);
        else
            QCOMPARE(count("SELECT COUNT(*) FROM campaigns WHERE modifiedby=3 AND modified > '2026-02-01'"), 0);
    }

    void failingCancel()
    {
        // Only updates of the status column are refused, so loading and the other columns are
        // unaffected. The trigger's text has to reach the saveFailed signal.
        QVERIFY(SqlTest::exec("CREATE TRIGGER refuse_status BEFORE UPDATE OF status ON campaigns "
                              "BEGIN SELECT RAISE(ABORT, 'status locked'); END"));
        CampaignModel m;
        m.setCampaign_id(1);
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        QSignalSpy failed(&m, &CampaignModel::saveFailed);
        m.cancel();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains("status locked"));
        QCOMPARE(count("SELECT status FROM campaigns WHERE campaign_id=1"), 0);
    }

    void copyTitles_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QString>("copy");
        // A number in brackets at the end is counted up, so (3) gives (4); a title without one
        // gets (2). The missing space in "Summer Sale(3)" is put in.
        QTest::newRow("numbered") << "Summer Sale (3)" << QStringList() << QStringList() << "Summer Sale (4)";
        QTest::newRow("plain") << "Summer Sale" << QStringList() << QStringList() << "Summer Sale (2)";
        QTest::newRow("no space") << "Summer Sale(3)" << QStringList() << QStringList() << "Summer Sale (4)";
        // Numbers used by live campaigns are skipped: (4) and (5) are taken, so the copy becomes
        // (6). Disabled campaigns do not reserve their titles.
        QTest::newRow("taken by live") << "Summer Sale (3)" << QStringList{"Summer Sale (4)", "Summer Sale (5)"}
                                       << QStringList() << "Summer Sale (6)";
        QTest::newRow("disabled does not block") << "Summer Sale" << QStringList() << QStringList{"Summer Sale (2)"}
                                                 << "Summer Sale (2)";
        // Titles are compared exactly, so "sale (2)" does not take "Sale (2)". A number followed
        // by more text is part of the title and is not counted up.
        QTest::newRow("case matters") << "Sale" << QStringList{"sale (2)"} << QStringList() << "Sale (2)";
        QTest::newRow("text after number") << "Sale (3) now" << QStringList() << QStringList() << "Sale (3) now (2)";
    }
    void copyTitles()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, live);
        QFETCH(QStringList, disabled);
        QFETCH(QString, copy);
        // Campaign 1 is renamed instead of adding a new one, so the copy also has locations and
        // field values to bring along.
        QVERIFY(SqlTest::exec("UPDATE campaigns SET title=? WHERE campaign_id=1", {source}));
        for (const QString &t : live)
            QVERIFY(SqlTest::exec("INSERT INTO campaigns (title, status) VALUES (?, 0)", {t}));
        for (const QString &t : disabled)
            QVERIFY(SqlTest::exec("INSERT INTO campaigns (title, status) VALUES (?, 1)", {t}));
        CampaignModel m;
        QSignalSpy title(&m, &CampaignModel::titleChanged);
        m.setDuplicatecampaign(1);
        QCOMPARE(m.title(), copy);
        // Only the last signal is checked, since the title may change more than once on the way to
        // the final one.
        QCOMPARE(title.last().at(0).toString(), copy);
        // The copy has no id of its own until it is saved, so saving it inserts a row and leaves
        // the source alone.
        QCOMPARE(m.campaign_id(), 0);
        QVERIFY(m.hasLocation(1));
        QCOMPARE(m.getTemplateFieldValue(10), QString("Big news"));
    }

    void copySaves()
    {
        CampaignModel m;
        m.setDuplicatecampaign(1);
        m.save();
        QVERIFY(m.campaign_id() > 3);
        QCOMPARE(fieldValue(m.campaign_id(), 10), QString("Big news"));
        // The source has two location rows, one of them removed; the copy gets just the active
        // one.
        QCOMPARE(count("SELECT COUNT(*) FROM campaignlocations WHERE campaign_id=? AND status=0", {m.campaign_id()}), 1);
        // the source keeps its rows
        QCOMPARE(count("SELECT COUNT(*) FROM campaignlocations WHERE campaign_id=1"), 2);
    }

    void uploads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << "shot.png" << "{\"success\":{\"filename\":\"ravel://templates/up.png\"}}" << true
                             << "image/png";
        // The upper-case suffix is accepted and the file is sent, but without a content type,
        // hence the empty text.
        QTest::newRow("upper-case JPG") << "shot.JPG" << "{\"success\":{\"filename\":\"ravel://templates/up.png\"}}"
                                        << true << "";
        QTest::newRow("error reply") << "shot.png" << "{\"result\":\"error\"}" << false << "image/png";
    }
    void uploads()
    {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(bool, stored);
        QFETCH(QString, type);
        {
            // The lock is released before save(). The handler needs it to answer, and save() waits
            // for that answer, so holding it across the save would block both.
            std::lock_guard<std::mutex> g(m_lock);
            m_reply = reply.toStdString();
        }
        // Each data row writes to a folder named after it, so the files do not mix.
        const QString url = writeImage(m_dir.filePath(QStringLiteral("%1/%2").arg(QTest::currentDataTag(), name)),
                                       name.endsWith("png") ? "PNG" : "JPG", Qt::red);
        CampaignModel m;
        m.setCampaign_id(1);
        m.updateTemplateFieldValue(11, url);
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        m.save();
        // The save succeeds even when the server answers with an error: the field then keeps its
        // local URL and the upload is simply not stored.
        QCOMPARE(ok.count(), 1);
        // Asked for before the lock below is taken, since posts() locks the same mutex.
        QCOMPARE(posts(), 1);
        std::lock_guard<std::mutex> g(m_lock);
        QCOMPARE(QString::fromStdString(m_path), QString("/imagecache/u/templates/"));
        QCOMPARE(QString::fromStdString(m_partName), name);
        QCOMPARE(QString::fromStdString(m_partType), type);
        QCOMPARE(fieldValue(1, 11), stored ? QString("ravel://templates/up.png") : url);
        // After a stored upload the picture is also in the local media folder, under the name the
        // server gave it and not under its own.
        QCOMPARE(QFile::exists(MediaPath::root() + "templates/up.png"), stored);
    }

    void refusesOtherFiles()
    {
        // The name ends in .png but the content is a shell script, so the refusal must come from
        // reading the file and not from its suffix.
        const QString path = m_dir.filePath("notes/notes.png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho not a picture\n");
        f.close();
        const QString url = QUrl::fromLocalFile(path).toString();
        CampaignModel m;
        m.setCampaign_id(1);
        m.updateTemplateFieldValue(11, url);
        LogCapture log(LogCapture::warnings);
        m.save();
        QCOMPARE(posts(), 0);
        // Only the upload is refused. The save goes on and stores the local URL where the fixture
        // had an empty value.
        QCOMPARE(fieldValue(1, 11), url);
        QVERIFY(log.messages().join('\n').contains("not uploaded"));
    }

    void secondSaveAndClosedPage()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_holding = true;
            m_hold.close();
        }
        const QString url = writeImage(m_dir.filePath("slow/slow.png"), "PNG", Qt::blue);
        // Allocated on the heap and watched by a QPointer, because the test deletes the record
        // while its own save() is still running further up the stack. The pointer turns null when
        // that happens.
        QPointer<CampaignModel> m = new CampaignModel;
        m->setCampaign_id(1);
        m->setTitle("Slow save");
        m->updateTemplateFieldValue(11, url);
        QSignalSpy ok(m.data(), &CampaignModel::saveSuccessful);
        // Stays -1 if the held upload is never reached, so the comparison with 1 also proves that
        // the lambda ran.
        int refused = -1;
        QTimer poll;
        onceHeld(poll, [&] {
            QVERIFY(m->saving());
            m->save(); // refused: no second run, no second post
            refused = posts();
            delete m.data(); // the page closes while the upload waits
            // Opened only after the delete, so the answer arrives when the record is already gone.
            m_hold.open();
        });
        // Waits in an event loop that runs the lambda above. When it returns the object no longer
        // exists, so save() must not touch its members after the wait.
        m->save();
        QVERIFY(m.isNull());
        QCOMPARE(refused, 1);
        QCOMPARE(ok.count(), 0);
        QTRY_COMPARE(posts(), 1);
        // The page closed before the upload was answered, so neither the new title nor anything
        // else was written.
        QCOMPARE(SqlTest::scalar("SELECT title FROM campaigns WHERE campaign_id=1").toString(), QString("Server open"));
    }

    void secondSaveWhileWaiting()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_holding = true;
            m_hold.close();
        }
        const QString url = writeImage(m_dir.filePath("wait/wait.png"), "PNG", Qt::green);
        // A new record is used because a second run of the save would insert a second campaign,
        // which the count at the end would show.
        CampaignModel m;
        m.setTitle("Waiting");
        m.updateTemplateFieldValue(11, url);
        QSignalSpy ok(&m, &CampaignModel::saveSuccessful);
        QTimer poll;
        onceHeld(poll, [&] {
            // Returns without a signal while the first save is waiting, so the single
            // saveSuccessful comes from the outer save.
            m.save();
            m_hold.open();
        });
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(posts(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM campaigns WHERE title='Waiting'"), 1);
    }

    void secretsStayOutOfTheLog()
    {
        CampaignModel m;
        m.setCampaign_id(1);
        LogCapture log;
        // The token is put in a field value and in the JSON, and the record is then saved and
        // previewed, so each of these steps gets a chance to log it.
        m.updateTemplateFieldValue(10, "https://frames.example/img.jpg?auth=TOPSECRET");
        m.setJson("{\"src\":\"https://frames.example/a.jpg?auth=TOPSECRET\"}");
        m.save();
        m.getTemplate();
        QVERIFY(!log.messages().join('\n').contains("TOPSECRET"));
        // Shows that something was logged in place of the values. Without this an empty log would
        // pass the check above.
        QVERIFY(log.messages().join('\n').contains("HASH: "));
    }

    void templatePreview()
    {
        CampaignModel m;
        m.setCampaign_id(1); // template without a document: its stored QML
        QCOMPARE(m.getTemplate(), QString("Item {}"));
        // Without a campaign no template is chosen, and the preview is an empty string.
        CampaignModel none;
        QCOMPARE(none.getTemplate(), QString());
    }
};

// The class is declared in this source file, so the moc output included below is needed for its
// signals and slots to link.
RAVEL_TEST_MAIN(TestCampaignRecord)
#include "tst_campaignrecord.moc"
