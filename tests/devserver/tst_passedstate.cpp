// The local Ravel server writes no state a record has passed: a device that
// had not heard of another's step sends an older or the same step of a
// transfer request, a transfer, a shipment or a deleted stock check, and
// the server keeps the stored state and its `modified`, whatever time the
// step carries. A later step of such a device still goes in.

#include "common/devserverprocess.h"
#include "common/timetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Plays two devices against one local server: both sync while a record is in its starting state,
// then D1 sends a step of it and D2 sends one built on the same old copy. The data function gives
// the two steps, which way D2's clock is off and the columns expected afterwards. The test inserts
// a fresh record for each data row, sends the steps in that order and reads the record back from
// the store. Because stored() supplies both the copy the steps start from and the final state,
// values keep one JSON form throughout.
qint64 asInt(const QJsonValue &value)
{
    return static_cast<qint64>(value.toDouble());
}

} // namespace

class TestDevServerPassedState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    // Index 0 is D1, whose step arrives first, and index 1 is D2. Both stay 0 until initTestCase
    // registers them.
    qint64 m_devices[2] = {0, 0};

    // The whole sync travels in this one message: `last` is the time the device claims to have
    // synced up to, and `data` maps table names to arrays of rows. An empty `data` sends no rows.
    QJsonObject message(qint64 device, const QString &last, const QJsonObject &data)
    {
        return QJsonObject{{"username", "demo"},   {"password", "demo"},     {"device_id", device},
                           {"app_version", "1.3.31"}, {"app_build", "2112061759"}, {"app_platform", "windows"},
                           {"task", "sync"},       {"lastsyncdate", last},   {"thissyncdate", nowText()},
                           {"syncdata", data}};
    }

    // A single-message sync of `device` sending `data`; its time, or empty
    // when the server answered otherwise.
    QString sync(qint64 device, const QString &last, const QJsonObject &data)
    {
        // The path is empty: this kind of sync is posted without the syncapi paths of a paged
        // upload.
        const QJsonObject reply = m_srv.postJson(QString(), message(device, last, data));
        if (reply.value("result").toString() != QLatin1String("success")) {
            qWarning() << "sync failed:" << reply;
            return QString();
        }
        // The time in the reply, not the one sent, becomes the device's next `last`.
        return reply.value("thissyncdate").toString();
    }

    // Row `id` of `table` on the server, as a device sends it.
    QJsonObject stored(const QString &table, const QString &key, qint64 id)
    {
        // SQLite builds the JSON itself, so integers stay numbers and text stays strings, which
        // the strict comparison at the end of the test relies on. A table not named here falls
        // through to the columns of stocktransferrequests, so a new table needs its own branch. If
        // no row has the id, the result is an empty object.
        const QStringList json = m_srv.storeRows(
            QStringLiteral("SELECT json_object(%1) FROM %2 WHERE %3=?")
                .arg(table == "shipments"
                         ? "'shipment_id', shipment_id, 'title', title, 'carrier', carrier, 'notes', notes, 'sender', "
                           "sender, 'recipient', recipient, 'quantity_id', quantity_id, 'date_sent', date_sent, "
                           "'date_received', date_received, 'status', status, 'created', created, 'createdby', "
                           "createdby, 'modified', modified, 'modifiedby', modifiedby"
                     : table == "stockinventory"
                         ? "'stockinventory_id', stockinventory_id, 'location_id', location_id, 'area_id', area_id, "
                           "'status', status, 'created', created, 'createdby', createdby, 'modified', modified, "
                           "'modifiedby', modifiedby"
                     : table == "stocktransfers"
                         ? "'stocktransfer_id', stocktransfer_id, 'sender', sender, 'state', state, 'status', status, "
                           "'created', created, 'createdby', createdby, 'modified', modified, 'modifiedby', modifiedby"
                         : "'stocktransferrequest_id', stocktransferrequest_id, 'stocktransfer_id', stocktransfer_id, "
                           "'sender', sender, 'recipient', recipient, 'requestedquantity_id', requestedquantity_id, "
                           "'acceptedquantity_id', acceptedquantity_id, 'response', response, 'responded', responded, "
                           "'status', status, 'created', created, 'createdby', createdby, 'modified', modified, "
                           "'modifiedby', modifiedby",
                     table, key),
            {id});
        // storeRows joins cells with commas: one cell here.
        return QJsonDocument::fromJson(json.value(0).toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("ravel-devserver is not built");
        QVERIFY2(m_srv.start(m_dir.path()), qPrintable(m_srv.errorString()));
        for (int i = 0; i < 2; ++i) {
            // A reply without a device_id reads as 0 and fails the check below.
            m_devices[i] = asInt(m_srv.registerDevice(QStringLiteral("Passed %1").arg(i), 1).value("device_id"));
            QVERIFY(m_devices[i] > 0);
        }
    }

    void cleanupTestCase() { m_srv.stop(); }

    // D1's step reaches the server first; D2, which had not heard of it,
    // sends its own step of the same record. `expected` names the stored
    // columns after both ("T1"/"T2": the time of D1's/D2's step).
    void stepOfAPassedState_data()
    {
        // In `first` and `second`, the value "T" stands for the time of the step that carries it,
        // and "history" is no column but a comma-separated list of shipment statuses to send as
        // history lines. Only the columns named in `expected` are checked.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<bool>("later"); // D2's clock is ahead of D1's (else behind)
        QTest::addColumn<QJsonObject>("expected");
        const QString request = QStringLiteral("stocktransferrequests");
        const QJsonObject accepted{{"response", "ACCEPTED"}, {"responded", "T"}};
        const QJsonObject declined{{"response", "DECLINED"}, {"responded", "T"}};
        const QJsonObject deleted{{"status", 1}};
        // The answer columns as the test inserts them; expecting them after a deletion shows that
        // nothing of D2's answer got in.
        const QJsonObject unanswered{{"response", "AWAITING RESPONSE"}, {"responded", "0000-00-00 00:00:00"}};
        // Works on a copy of `a`, and a key present in both takes its value from `b`. So the
        // shared objects above can be extended without being changed.
        const auto with = [](QJsonObject a, const QJsonObject &b) {
            for (auto i = b.constBegin(); i != b.constEnd(); ++i)
                a.insert(i.key(), i.value());
            return a;
        };
        // These six cases run with D2's clock both behind and ahead and expect the same result:
        // D2's later time must not let its step win.
        for (const bool later : {false, true}) {
            const char *clock = later ? "D2 ahead" : "D2 behind";
            QTest::addRow("request accepted, declined on D2, %s", clock)
                << request << accepted << declined << later
                << QJsonObject{{"response", "ACCEPTED"}, {"responded", "T1"}, {"status", 0}, {"modified", "T1"}};
            QTest::addRow("request declined, accepted on D2, %s", clock)
                << request << declined << accepted << later
                << QJsonObject{{"response", "DECLINED"}, {"responded", "T1"}, {"status", 0}, {"modified", "T1"}};
            // D2's row carries status 0 along with its answer, so taking it would both bring the
            // request back and answer it. Status 1 and the time T1 must remain.
            QTest::addRow("request deleted, accepted on D2, %s", clock)
                << request << deleted << with(accepted, {{"status", 0}}) << later
                << with(unanswered, {{"status", 1}, {"modified", "T1"}});
            // Both devices send the same step, so only `modified` can tell whether the second one
            // was written.
            QTest::addRow("request deleted, deleted on D2, %s", clock)
                << request << deleted << deleted << later << with(unanswered, {{"status", 1}, {"modified", "T1"}});
            QTest::addRow("transfer cancelled, saved live on D2, %s", clock)
                << QStringLiteral("stocktransfers") << deleted << QJsonObject{{"status", 0}} << later
                << QJsonObject{{"status", 1}, {"state", "PENDING"}, {"modified", "T1"}};
            // The record starts with history 1,2. D1 adds 4 and 5, then D2 sends 4 alone: the list
            // must end as 1,2,4,5, without a second 4, and the shipment must keep D1's time.
            QTest::addRow("shipment checked in, delivered on D2, %s", clock)
                << QStringLiteral("shipments") << QJsonObject{{"history", "4,5"}} << QJsonObject{{"history", "4"}}
                << later << QJsonObject{{"history", "1,2,4,5"}, {"modified", "T1"}};
        }
        // A stock check's status is its stage, 0 when deleted: a deletion
        // stands against a stage, while a stage goes in over another.
        QTest::newRow("stock check deleted, completed on D2, D2 ahead")
            << QStringLiteral("stockinventory") << QJsonObject{{"status", 0}} << QJsonObject{{"status", 8}} << true
            << QJsonObject{{"status", 0}, {"modified", "T1"}};
        // The check starts at 5, D1 moves it to 6 and D2, still holding 5, sends 8. Neither is a
        // deletion, so the later step is written with its own time.
        QTest::newRow("stock check at its report, completed on D2, D2 ahead")
            << QStringLiteral("stockinventory") << QJsonObject{{"status", 6}} << QJsonObject{{"status", 8}} << true
            << QJsonObject{{"status", 8}, {"modified", "T2"}};
        // A later step of D2's goes in over the answer, which stays.
        QTest::newRow("request accepted, deleted on D2, D2 ahead")
            << request << accepted << deleted << true
            << QJsonObject{{"response", "ACCEPTED"}, {"responded", "T1"}, {"status", 1}, {"modified", "T2"}};
    }

    // Goes through four stages: insert a new record, sync both devices, send D1's step and then
    // D2's, compare. Each data row has a record of its own, so earlier rows cannot affect it.
    void stepOfAPassedState()
    {
        QFETCH(QString, table);
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(bool, later);
        QFETCH(QJsonObject, expected);
        // The record as both devices download it.
        const QString made = nowText(-600);
        qint64 id = 0;
        QString key;
        if (table == "shipments") {
            key = "shipment_id";
            QVERIFY(m_srv.storeExec("INSERT INTO shipments (title, sender, recipient, status, created, createdby, "
                                    "modified, modifiedby) VALUES ('Passed', 2, 1, 0, ?, 1, ?, 1)",
                                    {made, made}));
            // The row just inserted is taken to be the one with the highest id.
            id = m_srv.storeRows("SELECT MAX(shipment_id) FROM shipments").value(0).toLongLong();
            for (const int status : {1, 2})
                QVERIFY(m_srv.storeExec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, status, created, "
                                        "createdby, modified, modifiedby) VALUES (?, ?, 0, ?, 1, ?, 1)",
                                        {id, status, made, made}));
        } else if (table == "stockinventory") {
            key = "stockinventory_id";
            QVERIFY(m_srv.storeExec("INSERT INTO stockinventory (location_id, area_id, status, created, createdby, "
                                    "modified, modifiedby) VALUES (1, 0, 5, ?, 1, ?, 1)",
                                    {made, made}));
            id = m_srv.storeRows("SELECT MAX(stockinventory_id) FROM stockinventory").value(0).toLongLong();
        } else {
            // A request needs a transfer to point to, so both are inserted for either table; the
            // branch below picks which of them is put to the test.
            QVERIFY(m_srv.storeExec("INSERT INTO stocktransfers (sender, state, status, created, createdby, modified, "
                                    "modifiedby) VALUES (1, 'PENDING', 0, ?, 1, ?, 1)",
                                    {made, made}));
            const qint64 transfer = m_srv.storeRows("SELECT MAX(stocktransfer_id) FROM stocktransfers").value(0).toLongLong();
            QVERIFY(m_srv.storeExec("INSERT INTO stocktransferrequests (stocktransfer_id, sender, recipient, response, "
                                    "responded, status, created, createdby, modified, modifiedby) VALUES (?, 1, 2, "
                                    "'AWAITING RESPONSE', '0000-00-00 00:00:00', 0, ?, 1, ?, 1)",
                                    {transfer, made, made}));
            if (table == "stocktransfers") {
                key = "stocktransfer_id";
                id = transfer;
            } else {
                key = "stocktransferrequest_id";
                id = m_srv.storeRows("SELECT MAX(stocktransferrequest_id) FROM stocktransferrequests").value(0).toLongLong();
            }
        }
        QString last[2];
        for (int i = 0; i < 2; ++i) {
            // Both devices sync before either sends a step. D2 therefore goes on from a time at
            // which D1's step did not exist, and nothing tells it of that step before it sends its
            // own.
            last[i] = sync(m_devices[i], nowText(-1200), QJsonObject());
            QVERIFY(!last[i].isEmpty());
        }
        // One copy serves both steps. D2's row thus still has the old value in each column it does
        // not change: in the last data row it sends "AWAITING RESPONSE" with its deletion, and
        // D1's "ACCEPTED" must survive that.
        const QJsonObject downloaded = stored(table, key, id);
        QVERIFY(!downloaded.isEmpty());
        // Each device's step: the record with its changes, stamped at its
        // time, and for a shipment the history lines of its steps.
        const auto step = [&](const QJsonObject &changes, const QString &at) {
            QJsonObject row = downloaded;
            for (auto i = changes.constBegin(); i != changes.constEnd(); ++i) {
                if (i.key() != "history")
                    row.insert(i.key(), i.value().toString() == "T" ? QJsonValue(at) : i.value());
            }
            // Set last, so the step's time replaces the `modified` of the downloaded copy.
            row.insert("modified", at);
            QJsonObject data{{table, QJsonArray{row}}};
            QJsonArray lines;
            // The count restarts for each step, so the first line of both devices has the id
            // 900001. For the shipment case D1 sends 900001 and 900002 for statuses 4 and 5, and
            // D2 sends 900001 for its 4.
            int local = 900000;
            // Without a history the text is empty and SkipEmptyParts yields no parts, so no lines
            // are made and the table is left out of the message.
            for (const QString &status : changes.value("history").toString().split(',', Qt::SkipEmptyParts))
                lines.append(QJsonObject{{"shipmenthistory_id", ++local}, {"shipment_id", id},
                                         {"shipmentstatus_id", status.toInt()}, {"notes", ""}, {"status", 0},
                                         {"created", at}, {"modified", at}});
            if (!lines.isEmpty())
                data.insert("shipmenthistory", lines);
            return data;
        };
        const QString t1 = nowText();
        // Only the stamp on the row moves; D2's message still goes out after D1's, whichever way
        // its clock is off.
        const QString t2 = nowText(later ? 30 : -30);
        // The order matters: D1's step has to be stored before D2's arrives. The checks also make
        // sure that the server answers D2 with success even where it keeps the stored state.
        QVERIFY(!sync(m_devices[0], last[0], step(first, t1)).isEmpty());
        QVERIFY(!sync(m_devices[1], last[1], step(second, t2)).isEmpty());
        const QJsonObject now = stored(table, key, id);
        for (auto i = expected.constBegin(); i != expected.constEnd(); ++i) {
            // History lives in its own table, so it is read from there: live lines only, in the
            // order of their server ids, joined as in the expected text.
            if (i.key() == "history") {
                QCOMPARE(m_srv.storeRows("SELECT GROUP_CONCAT(shipmentstatus_id) FROM (SELECT shipmentstatus_id FROM "
                                         "shipmenthistory WHERE shipment_id=? AND status=0 ORDER BY shipmenthistory_id)",
                                         {id})
                             .value(0),
                         i.value().toString());
                continue;
            }
            // The names T1 and T2 are resolved here because the data function runs before the
            // times exist; anything else is compared as it stands.
            const QJsonValue want = i.value().toString() == "T1"   ? QJsonValue(t1)
                                    : i.value().toString() == "T2" ? QJsonValue(t2)
                                                                   : i.value();
            // QJsonValue compares type as well as value, so a status stored as text would not
            // match the number. On failure the whole row is printed, not just the one column.
            QVERIFY2(now.value(i.key()) == want,
                     qPrintable(i.key() + ": " + QJsonDocument(now).toJson(QJsonDocument::Compact)));
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevServerPassedState)
#include "tst_passedstate.moc"
