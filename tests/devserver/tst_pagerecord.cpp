// An upload page whose id map or change record cannot be written fails
// whole: nothing of it stays, nothing is confirmed, and the same page sent
// again once the store takes writes is stored once, every row recorded.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Starts one local server on a temporary store and uploads pages to it as JSON, while an SQLite
// trigger in that same store makes one chosen insert fail. Both tests open an upload to get a
// sync_id, count the stored rows, post the page with the trigger in place, drop the trigger and
// check that the counts have not moved. They then post the identical page under the same sync_id
// and expect it to go in. The server and its rows are shared between the tests, so results are
// compared with counts taken beforehand.
class TestPageRecord : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first: the directory still exists while this object
    // is torn down.
    DevServerProcess m_srv;
    qint64 m_device = 0;

    // The login and date fields that go with each call. It reads m_device, which is 0 until
    // initTestCase has registered the device, so it is of use only after that. Callers add
    // dbtotals or syncdata to the copy they get.
    QJsonObject message() const
    {
        return QJsonObject{{"username", "demo"},
                           {"password", "demo"},
                           {"device_id", m_device},
                           {"lastsyncdate", "2020-01-01 00:00:00"},
                           {"thissyncdate", "2030-01-01 00:00:00"}};
    }

    QJsonObject post(const QString &path, const QJsonObject &message) { return m_srv.postJson(path, message); }

    // Reads a query that must give exactly one row. No row or several give -1, which no expected
    // count equals, so a missing srv_uploadtables row cannot pass for a processed count of 0.
    int count(const QString &sql)
    {
        const QStringList rows = m_srv.storeRows(sql);
        return rows.size() == 1 ? rows.first().toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so no test runs without a server.
        if (!DevServerProcess::available())
            QSKIP("ravel-devserver is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "30", "--iterations", "1000"}),
                 qPrintable(m_srv.errorString()));
        m_device = m_srv.registerDevice("page record", 1).value("device_id").toVariant().toLongLong();
        QVERIFY(m_device > 0);
    }

    void cleanupTestCase() { m_srv.stop(); }

    // A page of 250 brands: its id map and change record go in statements of
    // a hundred rows and one of fifty. The trigger refuses one write.
    void failedRecordFailsThePage_data()
    {
        // The column holds the part of a CREATE TRIGGER statement between its name and BEGIN; %1
        // stands for the first brand id of the run, which is known only in the test.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("id map") << QStringLiteral(
            "BEFORE INSERT ON srv_idmap WHEN NEW.tbl='brands' AND NEW.localid=%1 + 10");
        // Rows 0-99 and 100-199 fill two statements and 200-249 the short one, so row 220 is
        // refused after two full statements have already gone through.
        QTest::newRow("id map, the last short statement") << QStringLiteral(
            "BEFORE INSERT ON srv_idmap WHEN NEW.tbl='brands' AND NEW.localid=%1 + 220");
        // Here NEW.id is looked up in brands and the row is recognised by its title, not by the id
        // the page sent. The lookup finds something only if the brand is already inserted when its
        // change is recorded; otherwise the condition is NULL and the trigger does not fire.
        QTest::newRow("change record") << QStringLiteral(
            "BEFORE INSERT ON srv_changes WHEN NEW.tbl='brands' AND "
            "(SELECT title FROM brands WHERE brand_id=NEW.id)='Unrecorded %1 10'");
        QTest::newRow("change record, the last short statement") << QStringLiteral(
            "BEFORE INSERT ON srv_changes WHEN NEW.tbl='brands' AND "
            "(SELECT title FROM brands WHERE brand_id=NEW.id)='Unrecorded %1 220'");
    }

    void failedRecordFailsThePage()
    {
        QFETCH(QString, trigger);
        static int run = 0;
        // Runs once per data row: the first gets 801000, the next 802000. Steps of 1000 keep the
        // 250 ids and the titles of one run apart from those of the others, which stay in the
        // store.
        const qint64 base = 800000 + 1000 * ++run;
        const int total = 250;
        const QString title = QStringLiteral("Unrecorded %1 ").arg(base);

        QJsonObject first = message();
        first.insert("dbtotals", QJsonObject{{"brands", total}});
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QVERIFY(sync_id > 0);
        QJsonArray rows;
        for (int i = 0; i < total; ++i)
            rows.append(QJsonObject{{"brand_id", base + i},
                                    {"title", title + QString::number(i)},
                                    {"created", "2030-01-01 08:00:00"},
                                    {"modified", "2030-01-01 08:00:00"}});
        QJsonObject page = message();
        page.insert("syncdata", QJsonObject{{"brands", rows}});
        const QString path = QStringLiteral("syncapi/syncupload/%1").arg(sync_id);
        const int brands = m_srv.rowCount("brands");
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title LIKE '%1%'").arg(title);

        // The inner arg() puts the base id into the condition, the outer one puts the condition
        // into the statement. ABORT makes the insert fail with the given text.
        QVERIFY(m_srv.storeExec(QStringLiteral("CREATE TRIGGER refuse_record %1 BEGIN SELECT RAISE(ABORT, "
                                               "'record refused'); END")
                                    .arg(trigger.arg(base))));
        const QJsonObject refused = post(path, page);
        // Dropped before the reply is checked, because a failing QCOMPARE leaves the function at
        // once. A trigger left behind would make the next CREATE TRIGGER of that name fail, and
        // the resend could not succeed.
        QVERIFY(m_srv.storeExec(QStringLiteral("DROP TRIGGER refuse_record")));
        QCOMPARE(refused.value("result").toString(), QString("error"));
        // The trigger's own text must come back, which shows that the page failed on the refused
        // insert and not for some other reason.
        QVERIFY2(refused.value("errormsg").toString().contains("record refused"),
                 qPrintable(refused.value("errormsg").toString()));
        QVERIFY(!refused.contains("rowsprocessed"));
        QCOMPARE(m_srv.rowCount("brands"), brands);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM srv_idmap WHERE sync_id=%1").arg(sync_id)), 0);
        QCOMPARE(count(QStringLiteral("SELECT processed FROM srv_uploadtables WHERE sync_id=%1").arg(sync_id)), 0);

        // The device sends the page again, as it does after an error reply.
        const QJsonObject taken = post(path, page);
        QCOMPARE(taken.value("result").toString(), QString("success"));
        QCOMPARE(taken.value("rowsprocessed").toObject().value("brands").toInt(), total);
        QCOMPARE(count(stored), total);
        // Counts change rows, not distinct brands, so a page recorded twice would give 500 instead
        // of 250.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM srv_changes WHERE tbl='brands' AND id IN "
                                      "(SELECT brand_id FROM brands WHERE title LIKE '%1%')")
                           .arg(title)),
                 total);
        // Closes the same upload; its reply must list 250 brands under todelete, as many as one
        // page holds although two were posted.
        const QJsonObject complete = post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message());
        QCOMPARE(complete.value("todelete").toObject().value("brands").toArray().size(), total);
    }

    // The products an interaction carries are recorded one by one: a failed
    // record fails the page as well.
    void failedProductRecordFailsThePage()
    {
        QJsonObject first = message();
        first.insert("dbtotals", QJsonObject{{"interactions", 1}});
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QVERIFY(sync_id > 0);
        const QString t = QStringLiteral("2030-01-01 08:00:00");
        QJsonObject page = message();
        // One interaction with one product nested inside it; the product has no entry of its own
        // in syncdata or in dbtotals.
        page.insert("syncdata", QJsonObject{{"interactions", QJsonArray{QJsonObject{
            {"interaction_id", 51}, {"device_id", m_device}, {"start", t}, {"end", t}, {"duration", 12},
            {"interactionproducts", QJsonArray{
                QJsonObject{{"interactionproduct_id", 1}, {"interaction_id", 51}, {"productinstance_id", 3},
                            {"start", t}, {"end", t}, {"duration", 5}}}}}}}});
        const QString path = QStringLiteral("syncapi/syncupload/%1").arg(sync_id);
        const int interactions = m_srv.rowCount("interactions");
        const int products = m_srv.rowCount("interactionproducts");

        // Only the nested product's change record is refused, so the interaction's own record does
        // not set off the trigger. The interaction must still be absent afterwards.
        QVERIFY(m_srv.storeExec("CREATE TRIGGER refuse_record BEFORE INSERT ON srv_changes WHEN "
                                "NEW.tbl='interactionproducts' BEGIN SELECT RAISE(ABORT, 'record refused'); END"));
        const QJsonObject refused = post(path, page);
        QVERIFY(m_srv.storeExec("DROP TRIGGER refuse_record"));
        QCOMPARE(refused.value("result").toString(), QString("error"));
        QVERIFY(!refused.contains("rowsprocessed"));
        QCOMPARE(m_srv.rowCount("interactions"), interactions);
        QCOMPARE(m_srv.rowCount("interactionproducts"), products);

        const QJsonObject taken = post(path, page);
        // The whole object is compared: the nested product must not appear as a count of its own.
        QCOMPARE(taken.value("rowsprocessed").toObject(), (QJsonObject{{"interactions", 1}}));
        QCOMPARE(m_srv.rowCount("interactions"), interactions + 1);
        QCOMPARE(m_srv.rowCount("interactionproducts"), products + 1);
    }
};

RAVEL_TEST_MAIN(TestPageRecord)
#include "tst_pagerecord.moc"
