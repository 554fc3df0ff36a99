// One rule of rights per synchronised table on both sides: for a user who
// may write in one section only, the device sets aside exactly the changes
// the local Ravel server refuses, table by table. The server runs as its
// own process and judges what arrives; the device's judge runs here.
#include "app/core/permissions.h"
#include "sync/localchanges.h"
#include "sync/setaside.h"
#include "sync/syncdatabase.h"
#include "common/devserverprocess.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using SqlTest::exec;

namespace {

const qint64 kRow = 500; // the new row's key on the device

QString now()
{
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss");
}

// Write in `section`, read in every other, no location filters.
QString onlySection(const QString &section)
{
    QJsonObject permissions;
    for (const QString &name : Permissions::sections())
        permissions.insert(name, name == section ? "write" : "read");
    permissions.insert("location_filters", QJsonArray());
    return QString::fromUtf8(QJsonDocument(permissions).toJson(QJsonDocument::Compact));
}

} // namespace

class TestSectionRights : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    int m_user = 0;

    // A new row of `table` as this device writes it and the single message
    // carries it: its key, its stamps and the location it stands at.
    QJsonObject newRow(const QString &table) const
    {
        const QStringList columns = SyncDatabase::columns(table);
        QJsonObject row{{SyncDatabase::keyColumn(table), kRow}};
        if (columns.contains("created"))
            row.insert("created", now());
        if (columns.contains("modified"))
            row.insert("modified", now());
        if (columns.contains("status"))
            row.insert("status", 0);
        if (columns.contains("location_id") && table != "locations")
            row.insert("location_id", 1);
        return row;
    }

    // The device's judge: whether the set-aside keeps the row back.
    bool deviceRefuses(const QString &table, const QJsonObject &row, QString *reason)
    {
        QStringList names, marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            names << it.key();
            marks << "?";
            values << it.value().toVariant();
        }
        LocalChanges::setAuthor(m_user);
        const bool written = exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, names.join(", "), marks.join(", ")),
                                  values);
        LocalChanges::setAuthor(0);
        if (!written) {
            *reason = "not written here";
            return false;
        }
        QList<SetAside::Row> rows;
        bool refused = false;
        if (SetAside::choose(m_user, LocalChanges::lastChange(), &rows, reason)) {
            for (const SetAside::Row &r : rows) {
                if (r.table == table && r.key == kRow) {
                    refused = true;
                    *reason = r.reason;
                }
            }
        } else {
            *reason = "not judged: " + *reason;
        }
        // The entry goes first: a row with one is kept while applying.
        exec("UPDATE ravel_localstate SET applying=1");
        exec("DELETE FROM ravel_localchanges");
        exec("DELETE FROM ravel_localoriginals");
        exec("DELETE FROM ravel_localsetaside");
        exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, SyncDatabase::keyColumn(table)), {kRow});
        exec("UPDATE ravel_localstate SET applying=0");
        return refused;
    }

    // The server's judge: whether it refuses the row in a sync message.
    bool serverRefuses(const QString &table, const QJsonObject &row, QString *reason)
    {
        QJsonObject data{{table, QJsonArray{row}}};
        const QJsonObject message{{"username", DevServerProcess::KeeperUser},
                                  {"password", DevServerProcess::KeeperPassword},
                                  {"device_id", 0},
                                  {"app_version", "1.3.31"},
                                  {"app_build", "2112061759"},
                                  {"app_platform", "windows"},
                                  {"task", "sync"},
                                  {"lastsyncdate", now()},
                                  {"thissyncdate", now()},
                                  {"syncdata", data}};
        QByteArray body;
        m_server.request("POST", QString(), QJsonDocument(message).toJson(), &body);
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        *reason = reply.value("errormsg").toString();
        if (reply.value("result").toString() == "success")
            return false;
        if (!reason->contains("right to change") && !reason->contains("do not have access"))
            *reason = "failed: " + QString::fromUtf8(body.left(200));
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "30"}), qPrintable(m_server.errorString()));
        m_user = m_server.storeRows("SELECT user_id FROM users WHERE name='Stock Keeper'").value(0).toInt();
        QVERIFY(m_user > 0);
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO users (user_id, name, permissions) VALUES (?, 'Stock Keeper', '{}')", {m_user}));
        QVERIFY(exec("INSERT INTO locations (location_id, title, status) VALUES (1, 'Leeds', 0)"));
        QVERIFY(LocalChanges::ensure());
    }

    void sameVerdictForEveryTable_data()
    {
        QTest::addColumn<QString>("section");
        for (const QString &section : Permissions::sections())
            QTest::newRow(qPrintable(section)) << section;
    }

    // Each synchronised table, with the user holding only one section: the
    // two judges agree on every table, and the section's own tables go up.
    void sameVerdictForEveryTable()
    {
        QFETCH(QString, section);
        const QString permissions = onlySection(section);
        QVERIFY(m_server.storeExec("UPDATE users SET permissions=? WHERE user_id=?", {permissions, m_user}));
        QVERIFY(exec("UPDATE users SET permissions=? WHERE user_id=?", {permissions, m_user}));
        QVERIFY(Permissions::loadLevels(m_user));

        QStringList differ;
        for (const QString &table : SyncDatabase::uploadTables()) {
            const QJsonObject row = newRow(table);
            QString deviceReason, serverReason;
            const bool device = deviceRefuses(table, row, &deviceReason);
            const bool server = serverRefuses(table, row, &serverReason);
            QVERIFY2(!serverReason.startsWith("failed: "), qPrintable(table + ": " + serverReason));
            QVERIFY2(deviceReason != "not written here" && !deviceReason.startsWith("not judged: "),
                     qPrintable(table + ": " + deviceReason));
            if (device != server)
                differ << QStringLiteral("%1: device %2 (%3), server %4 (%5)")
                              .arg(table, device ? "refuses" : "takes", deviceReason, server ? "refuses" : "takes",
                                   serverReason);
            if (Permissions::writeSections(table).contains(section))
                QVERIFY2(!device, qPrintable(table + ": " + deviceReason));
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join('\n')));
    }
};

RAVEL_TEST_MAIN(TestSectionRights)
#include "tst_sectionrights.moc"
