// Requests a device sends again because it never read their answers: the
// server applies an upload page, or the creation of a stock count, once,
// and answers the copy as it answered the first. A row sent again leaves
// what another device changed in it since.

#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

class TestSentAgain : public QObject
{
    Q_OBJECT

    enum Since { Elsewhere, Opened, Completed };
    enum Edit { NoEdit, EditedAfterTheirs, EditedBeforeTheirs };

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    qint64 m_device = 0;
    qint64 m_localId = 710000;

    QJsonObject message(const QString &thissyncdate) const
    {
        return QJsonObject{{"username", "demo"},
                           {"password", "demo"},
                           {"device_id", m_device},
                           {"lastsyncdate", "2020-01-01 00:00:00"},
                           {"thissyncdate", thissyncdate}};
    }

    QJsonObject post(const QString &path, const QJsonObject &message) { return m_srv.postJson(path, message); }

    // A whole upload of one table's rows in one page; the completion's reply.
    QJsonObject upload(const QJsonObject &message, const QString &table, const QJsonArray &rows)
    {
        QJsonObject first = message;
        first.insert("dbtotals", QJsonObject{{table, rows.size()}});
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QJsonObject page = message;
        page.insert("syncdata", QJsonObject{{table, rows}});
        const QJsonObject stored = post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page);
        if (stored.value("result").toString() != "success")
            return stored;
        return post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message);
    }

    qint64 openUpload(const QJsonObject &totals)
    {
        QJsonObject first = message("2030-01-01 00:00:00");
        first.insert("dbtotals", totals);
        return post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("ravel-devserver is not built");
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "30", "--iterations", "1000"}),
                 qPrintable(m_srv.errorString()));
        // A device placed at location 1.
        m_device = m_srv.registerDevice("sent again", 1).value("device_id").toVariant().toLongLong();
        QVERIFY(m_device > 0);
    }

    void cleanupTestCase() { m_srv.stop(); }

    // 1,250 new brands in pages of 500, 500 and 250; one page goes twice.
    void uploadPageSentAgain_data()
    {
        QTest::addColumn<int>("again");
        QTest::newRow("first page") << 0;
        QTest::newRow("middle page") << 1;
        QTest::newRow("last page, past the announced total") << 2;
    }

    void uploadPageSentAgain()
    {
        QFETCH(int, again);
        const int total = 1250;
        const QString title = QStringLiteral("Sent Again %1 ").arg(again);
        const QString created = QStringLiteral("2030-01-0%1 08:00:00").arg(again + 1);
        const int brands = m_srv.rowCount("brands");
        const qint64 sync_id = openUpload(QJsonObject{{"brands", total}});
        QVERIFY(sync_id > 0);

        int confirmed = 0; // as the device reads them: the answer to the last copy
        for (int page = 0; page * 500 < total; ++page) {
            QJsonArray rows;
            for (int i = page * 500; i < qMin(total, (page + 1) * 500); ++i)
                rows.append(QJsonObject{{"brand_id", 700000 + i},
                                        {"title", title + QString::number(i)},
                                        {"created", created},
                                        {"modified", created}});
            QJsonObject m = message("2030-01-01 00:00:00");
            m.insert("syncdata", QJsonObject{{"brands", rows}});
            const QString path = QStringLiteral("syncapi/syncupload/%1").arg(sync_id);
            const QJsonObject first = post(path, m);
            QCOMPARE(first.value("result").toString(), QString("success"));
            int count = first.value("rowsprocessed").toObject().value("brands").toInt();
            QCOMPARE(count, rows.size());
            if (page == again) {
                const QJsonObject copy = post(path, m);
                QCOMPARE(copy.value("result").toString(), QString("success"));
                count = copy.value("rowsprocessed").toObject().value("brands").toInt();
                QCOMPARE(count, rows.size());
            }
            confirmed += count;
        }
        QCOMPARE(confirmed, total);

        const QJsonObject complete = post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id),
                                          message("2030-01-01 00:00:00"));
        QCOMPARE(complete.value("todelete").toObject().value("brands").toArray().size(), total);
        QCOMPARE(m_srv.rowCount("brands"), brands + total);
        QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT title) FROM brands WHERE title LIKE "
                                                "'%1%'").arg(title)),
                 QStringList{QStringLiteral("%1,%1").arg(total)});
        // Each stored row is recorded as changed, for the downloads.
        QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT COUNT(*) FROM srv_changes WHERE tbl='brands' AND id IN "
                                                "(SELECT brand_id FROM brands WHERE title LIKE '%1%')")
                                     .arg(title)),
                 QStringList{QString::number(total)});
    }

    // A new brand's upload stores it, but the device never reads the answer
    // to its page (or to the completion); another device changes the brand;
    // then the device sends it again, with a title edited meanwhile.
    void rowSentAgainAfterAnotherDevicesChange_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QJsonObject>("change"); // the other device's columns
        QTest::addColumn<int>("edit");           // a local edit since: after taking their change, or before
        for (const int edit : {NoEdit, EditedAfterTheirs, EditedBeforeTheirs}) {
            const char *how = edit == EditedAfterTheirs ? ", then edited here"
                              : edit == EditedBeforeTheirs ? ", edited here without it" : "";
            QTest::addRow("page reply lost, description changed%s", how)
                << false << QJsonObject{{"description", "Theirs"}} << edit;
            QTest::addRow("page reply lost, put in the trash%s", how) << false << QJsonObject{{"status", 1}} << edit;
            QTest::addRow("completion reply lost, description changed%s", how)
                << true << QJsonObject{{"description", "Theirs"}} << edit;
            QTest::addRow("completion reply lost, put in the trash%s", how)
                << true << QJsonObject{{"status", 1}} << edit;
        }
    }

    void rowSentAgainAfterAnotherDevicesChange()
    {
        QFETCH(bool, completed);
        QFETCH(QJsonObject, change);
        QFETCH(int, edit);
        const bool editedSince = edit == EditedAfterTheirs;
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString created = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const qint64 localId = ++m_localId;
        const QJsonObject mine{{"brand_id", localId}, {"title", "Mine " + tag}, {"description", "Mine"},
                               {"status", 0},         {"created", created},     {"modified", created}};
        const QJsonObject first = message("2030-02-01 00:00:00");
        QJsonObject opening = first;
        opening.insert("dbtotals", QJsonObject{{"brands", 1}});
        const qint64 sync_id = post("syncapi/syncupload", opening).value("sync_id").toVariant().toLongLong();
        QJsonObject page = first;
        page.insert("syncdata", QJsonObject{{"brands", QJsonArray{mine}}});
        QCOMPARE(post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result").toString(),
                 QString("success"));
        if (completed)
            QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), first).value("result").toString(),
                     QString("success"));
        const QStringList stored = m_srv.storeRows("SELECT brand_id FROM brands WHERE title=?", {"Mine " + tag});
        QCOMPARE(stored.size(), 1);
        const qint64 id = stored.first().toLongLong();

        // The other device has the brand from its copy and changes it.
        const qint64 other = m_srv.registerDevice("changes it", 1).value("device_id").toVariant().toLongLong();
        QVERIFY(other > 0);
        QJsonObject theirs = change;
        theirs.insert("brand_id", id);
        theirs.insert("created", created);
        QJsonObject elsewhere = message("2030-02-01 00:00:05");
        elsewhere.insert("device_id", other);
        QCOMPARE(upload(elsewhere, "brands", {theirs}).value("result").toString(), QString("success"));

        // The next operation sends the row again.
        const QString before = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        QJsonObject again = mine;
        again.insert("title", "Mine, Edited " + tag);
        // An edit made after their change came: a later stamp, their columns.
        // One made without it: a later stamp, the device's first values but
        // the title; their change stays.
        if (editedSince) {
            for (auto it = change.constBegin(); it != change.constEnd(); ++it)
                again.insert(it.key(), it.value());
            again.insert("description", "Mine, after theirs");
        }
        if (edit != NoEdit)
            again.insert("modified", QDateTime::fromString(created, "yyyy-MM-dd HH:mm:ss")
                                         .addSecs(30)
                                         .toString("yyyy-MM-dd HH:mm:ss"));
        const QJsonObject complete = upload(message("2030-02-01 00:00:10"), "brands", {again});
        QCOMPARE(complete.value("todelete").toObject().value("brands").toArray(),
                 (QJsonArray{QJsonObject{{"brand_id", localId}}}));
        QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM brands WHERE title LIKE ?", {"Mine%" + tag}), QStringList{"1"});
        QCOMPARE(m_srv.storeRows("SELECT title, description, status FROM brands WHERE brand_id=?", {id}),
                 QStringList{QStringLiteral("Mine, Edited %1,%2,%3")
                                 .arg(tag, editedSince ? QStringLiteral("Mine, after theirs")
                                                       : change.value("description").toString("Mine"))
                                 .arg(change.value("status").toInt(0))});
        // Every device's next download brings it, the sender's too.
        QVERIFY(m_srv.storeRows("SELECT changed FROM srv_changes WHERE tbl='brands' AND id=?", {id}).value(0) >= before);
    }

    // A device stops waiting for a request of its upload (slow server) and
    // opens a new upload, which sends the row again (and may be completed and
    // followed by its download); the server handles the abandoned page, or
    // completion, only afterwards. It refuses it and
    // stores nothing of it: the row is stored once, by the newer upload.
    // Another device's upload replaces nothing.
    void requestOfAReplacedUpload_data()
    {
        QTest::addColumn<bool>("completion"); // the late request: the completion (its page came in time), else the page
        QTest::addColumn<int>("since");       // what came before it: Elsewhere, Opened or Completed
        for (const bool completion : {false, true}) {
            const char *late = completion ? "completion" : "page";
            QTest::addRow("%s, another device's upload opened", late) << completion << int(Elsewhere);
            QTest::addRow("%s, this device's new upload opened", late) << completion << int(Opened);
            QTest::addRow("%s, this device's new upload completed", late) << completion << int(Completed);
        }
    }

    void requestOfAReplacedUpload()
    {
        QFETCH(bool, completion);
        QFETCH(int, since);
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString created = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
        const QJsonObject row{{"brand_id", ++m_localId}, {"title", "Late " + tag}, {"created", created},
                              {"modified", created}};
        const auto open = [&](const QJsonObject &m) {
            QJsonObject opening = m;
            opening.insert("dbtotals", QJsonObject{{"brands", 1}});
            return post("syncapi/syncupload", opening).value("sync_id").toVariant().toLongLong();
        };
        const auto page = [&](qint64 sync_id, const QJsonObject &m) {
            QJsonObject p = m;
            p.insert("syncdata", QJsonObject{{"brands", QJsonArray{row}}});
            return post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), p);
        };
        const auto complete = [&](qint64 sync_id, const QJsonObject &m) {
            return post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m);
        };
        const auto finish = [&](qint64 sync_id, const QJsonObject &m) {
            QCOMPARE(page(sync_id, m).value("result").toString(), QString("success"));
            QCOMPARE(complete(sync_id, m).value("todelete").toObject().value("brands").toArray(),
                     (QJsonArray{QJsonObject{{"brand_id", row.value("brand_id")}}}));
        };

        const QJsonObject first = message("2030-03-01 00:00:00");
        const qint64 given = open(first);
        QVERIFY(given > 0);
        if (completion)
            QCOMPARE(page(given, first).value("result").toString(), QString("success"));
        const QJsonObject retry = message("2030-03-01 00:00:30");
        qint64 newer = 0;
        if (since == Elsewhere) {
            QJsonObject theirs = retry;
            theirs.insert("device_id",
                          m_srv.registerDevice("opens meanwhile", 1).value("device_id").toVariant().toLongLong());
            QVERIFY(open(theirs) > 0);
        } else {
            newer = open(retry);
            QVERIFY(newer > given);
            if (since == Completed) {
                finish(newer, retry);
                // Its download follows: the device heard the completion.
                QCOMPARE(post("syncapi/getsync", retry).value("result").toString(), QString("success"));
            }
        }

        const QString once = QStringLiteral("SELECT COUNT(*) FROM brands WHERE title='Late %1'").arg(tag);
        const QJsonObject late = completion ? complete(given, first) : page(given, first);
        if (since != Opened)
            QCOMPARE(m_srv.storeRows(once), QStringList{"1"});
        if (since == Elsewhere) {
            QCOMPARE(late.value("result").toString(), QString("success"));
            if (!completion)
                QCOMPARE(complete(given, first).value("result").toString(), QString("success"));
        } else {
            QCOMPARE(late.value("result").toString(), QString("error"));
            QVERIFY(!late.value("errormsg").toString().isEmpty());
            // Nothing of it is kept: no page counted, nothing mapped, not
            // completed; one that stored nothing is gone.
            QCOMPARE(m_srv.storeRows("SELECT pages, completed IS NULL, (SELECT COUNT(*) FROM srv_idmap m WHERE "
                                     "m.sync_id=u.sync_id) FROM srv_uploads u WHERE sync_id=?",
                                     {given}),
                     completion ? QStringList{"1,1,1"} : QStringList());
            if (since == Opened)
                finish(newer, retry);
        }
        QCOMPARE(m_srv.storeRows(once), QStringList{"1"});
    }

    // The creation of a stock count sent twice makes one check with its
    // four sets; another operation (a later start, or the same second after
    // another upload) makes its own.
    void stockCountSentAgain()
    {
        const int checks = m_srv.rowCount("stockinventory");
        const int sets = m_srv.rowCount("quantities");
        const QJsonObject m = message("2031-05-05 10:00:00");
        const QJsonObject first = post("syncapi/stockcount", m);
        QCOMPARE(first.value("task").toString(), QString("createstockcount"));
        const qint64 id = first.value("stockinventory_id").toVariant().toLongLong();
        QVERIFY(id > 0);
        const QJsonObject copy = post("syncapi/stockcount", m);
        QCOMPARE(copy.value("task").toString(), QString("createstockcount"));
        QCOMPARE(copy.value("stockinventory_id").toVariant().toLongLong(), id);
        QCOMPARE(m_srv.rowCount("stockinventory"), checks + 1);
        QCOMPARE(m_srv.rowCount("quantities"), sets + 4);

        const qint64 later = post("syncapi/stockcount", message("2031-05-05 10:00:01"))
                                 .value("stockinventory_id").toVariant().toLongLong();
        QVERIFY(later > 0 && later != id);
        const qint64 sync_id = openUpload(QJsonObject());
        QVERIFY(sync_id > 0);
        QCOMPARE(post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), m).value("result").toString(),
                 QString("success"));
        const qint64 afterUpload = post("syncapi/stockcount", m).value("stockinventory_id").toVariant().toLongLong();
        QVERIFY(afterUpload > 0 && afterUpload != id && afterUpload != later);
        QCOMPARE(m_srv.rowCount("stockinventory"), checks + 3);
        QCOMPARE(m_srv.rowCount("quantities"), sets + 12);
    }
};

RAVEL_TEST_MAIN(TestSentAgain)
#include "tst_sentagain.moc"
