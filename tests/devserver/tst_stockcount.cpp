// The local Ravel server's stock-count steps, as a device in warehouse mode
// uses them: the server creates the check, merges the scans, works out the
// discrepancies and applies the confirmed count to the location. The device
// sees every change through its next incremental download.

#include "common/sqlhelpers.h"
#include "common/devserverprocess.h"
#include "common/testenv.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

QString nowText(int offsetSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString("yyyy-MM-dd HH:mm:ss");
}

// A device's copy of the server's database, kept up to date by getsync.
class Device
{
public:
    Device(DevServerProcess &srv, const QString &name, qint64 location_id) : m_srv(srv), m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(":memory:");
        db.open();
        // A clean copy registers the device at its location.
        const QJsonObject copy = srv.registerDevice(name, location_id);
        m_device = copy.value("device_id").toVariant().toLongLong();
        m_ok = m_device > 0 && run(copy.value("dbschema").toString().split(';')).isEmpty()
               && runArray(copy.value("dbdata").toArray()).isEmpty();
    }
    ~Device() { QSqlDatabase::removeDatabase(m_name); }

    bool ok() const { return m_ok; }
    qint64 id() const { return m_device; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }

    QJsonObject message() const
    {
        return QJsonObject{{"username", "demo"},
                           {"password", "demo"},
                           {"device_id", m_device},
                           {"lastsyncdate", nowText(-3600)},
                           {"thissyncdate", nowText()}};
    }

    QJsonObject post(const QString &path, const QJsonObject &message) const { return m_srv.postJson(path, message); }

    QJsonObject step(const QString &path) const { return post(path, message()); }

    // Uploads rows as the device would ({table: [rows]}), in one page.
    bool upload(const QJsonObject &rows)
    {
        QJsonObject totals;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            totals.insert(it.key(), it.value().toArray().size());
        QJsonObject first = message();
        first.insert("dbtotals", totals);
        const qint64 sync_id = post("syncapi/syncupload", first).value("sync_id").toVariant().toLongLong();
        QJsonObject page = message();
        page.insert("syncdata", rows);
        return sync_id > 0
               && post(QStringLiteral("syncapi/syncupload/%1").arg(sync_id), page).value("result") == "success"
               && post(QStringLiteral("syncapi/synccomplete/%1").arg(sync_id), message()).value("result") == "success";
    }

    // The device's incremental download. byTime: its rows changed since
    // the last synchronisation go first; otherwise only the rows the server
    // names go, and each page's rows replace the device's under their keys.
    QStringList getsync(bool byTime = true)
    {
        const QJsonObject reply = step("syncapi/getsync");
        const QString since = reply.value("serverlastsync").toString();
        const QJsonObject totals = reply.value("dbtotals").toObject();
        for (auto it = totals.begin(); it != totals.end() && byTime; ++it) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE (created>=:since OR modified>=:since2)").arg(it.key()));
            q.bindValue(":since", since);
            q.bindValue(":since2", since);
            q.exec();
        }
        QStringList failures;
        for (const QJsonValue &page : reply.value("dbrequests").toArray()) {
            const QJsonObject data = step(page.toString());
            failures << deleteNamed(data.value("todelete").toObject());
            failures << runArray(data.value("dbdata").toArray());
        }
        return failures;
    }

    // The device's update of a check's discrepancies: pages of its products
    // from the first, each reply deleting the rows it took, until the server
    // has taken every product.
    bool updateDiscrepancies(qint64 check, int pageSize)
    {
        const QString path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(check);
        const int total = scalar(QStringLiteral("SELECT COUNT(DISTINCT product_id) FROM stockinventorydiscrepancies "
                                                "WHERE stockinventory_id=%1").arg(check)).toInt();
        int sent = 0;
        for (int pages = 0; sent < total; ++pages) {
            if (pages > total)
                return false;
            QSqlQuery products(db());
            products.exec(QStringLiteral("SELECT product_id FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                         "GROUP BY product_id ORDER BY MIN(stockinventorydiscrepancy_id) LIMIT %2")
                              .arg(check).arg(pageSize));
            QJsonArray entries;
            while (products.next()) {
                QSqlQuery rows(db());
                rows.exec(QStringLiteral("SELECT reason, quantity, stockinventorydiscrepancy_id FROM "
                                         "stockinventorydiscrepancies WHERE stockinventory_id=%1 AND product_id=%2 "
                                         "ORDER BY stockinventorydiscrepancy_id")
                              .arg(check).arg(products.value(0).toLongLong()));
                QJsonArray reasons;
                while (rows.next())
                    reasons.append(QJsonObject{{"reason", rows.value(0).toLongLong()},
                                               {"quantity", rows.value(1).toLongLong()},
                                               {"stockinventorydiscrepancy_id", rows.value(2).toLongLong()}});
                entries.append(QJsonObject{{"product_id", products.value(0).toLongLong()}, {"reasons", reasons}});
            }
            QJsonObject page = message();
            page.insert("discrepancies", entries);
            const QJsonObject reply = post(path, page);
            if (reply.value("result").toString() != "success" || !deleteNamed(reply.value("todelete").toObject()).isEmpty())
                return false;
            sent += reply.value("rowsprocessed").toObject().value("stockinventorydiscrepancies").toInt();
        }
        return true;
    }

    QVariant scalar(const QString &sql) const { return SqlTest::scalar(sql, {}, m_name); }

private:
    QStringList deleteNamed(const QJsonObject &todelete)
    {
        QStringList statements;
        for (auto table = todelete.begin(); table != todelete.end(); ++table) {
            for (const QJsonValue &row : table.value().toArray()) {
                const QJsonObject key = row.toObject();
                statements << QStringLiteral("DELETE FROM %1 WHERE %2=%3")
                                  .arg(table.key(), key.keys().value(0))
                                  .arg(key.value(key.keys().value(0)).toVariant().toLongLong());
            }
        }
        return run(statements);
    }
    QStringList run(const QStringList &statements)
    {
        QStringList failures;
        QSqlQuery q(db());
        for (const QString &s : statements) {
            if (!s.trimmed().isEmpty() && !q.exec(s.trimmed()))
                failures << q.lastError().text() + " IN " + s.left(120);
        }
        return failures;
    }
    QStringList runArray(const QJsonArray &array)
    {
        QStringList statements;
        for (const QJsonValue &v : array)
            statements << v.toString();
        return run(statements);
    }

    DevServerProcess &m_srv;
    QString m_name;
    qint64 m_device = 0;
    bool m_ok = false;
};

// The sets and stage of one stock check on the device.
struct CheckRow
{
    qint64 location = 0, area = -1, expected = 0, scan1 = 0, scan2 = 0, confirmed = 0;
    int status = -1;
};

CheckRow checkRow(const Device &device, qint64 id)
{
    QSqlQuery q(device.db());
    q.exec(QStringLiteral("SELECT location_id, area_id, expectedquantity_id, scan1quantity_id, scan2quantity_id, "
                          "confirmedquantity_id, status FROM stockinventory WHERE stockinventory_id=%1")
               .arg(id));
    CheckRow row;
    if (q.next()) {
        row.location = q.value(0).toLongLong();
        row.area = q.value(1).toLongLong();
        row.expected = q.value(2).toLongLong();
        row.scan1 = q.value(3).toLongLong();
        row.scan2 = q.value(4).toLongLong();
        row.confirmed = q.value(5).toLongLong();
        row.status = q.value(6).toInt();
    }
    return row;
}

QJsonObject productRow(qint64 localId, qint64 set, qint64 product, int total)
{
    return QJsonObject{{"quantityproduct_id", localId}, {"quantity_id", set},  {"product_id", product},
                       {"total", total},                {"tagged", 0},        {"untagged", total},
                       {"created", nowText()},          {"modified", nowText()}};
}

QJsonObject tagRow(qint64 localId, qint64 set, qint64 item)
{
    return QJsonObject{{"quantitytag_id", localId}, {"quantity_id", set},         {"productinstance_id", item},
                       {"status", 0},               {"created", nowText()},       {"modified", nowText()}};
}

} // namespace

class TestStockCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createCopiesTheLocationStock();
    void createNeedsADeviceLocation();
    void stepsRefused_data();
    void stepsRefused();
    void mergeScans_data();
    void mergeScans();
    void mergeResetsWhatNoScanHolds();
    void discrepanciesAreConfirmedMinusExpected();
    void discrepancyUpdatesReachOtherDevices();
    void lateDiscrepancyPage_data();
    void lateDiscrepancyPage();
    void emptyDiscrepancyPageSentAgain_data();
    void emptyDiscrepancyPageSentAgain();
    void updateLocationWritesHistoryOnce();
    void updateLocationWritesWhatChanged();
    void finishScansAndDelete_data();
    void finishScansAndDelete();

private:
    qint64 create(Device &device);
    // A product with at least `items` live items; its items in *instances.
    qint64 taggedProduct(const Device &device, int items, QList<qint64> *instances);
    // Uploads the first scan of two products of the check's expected stock
    // with more than one item each: the first counted right, the second one
    // short. Their ids, or none when that fails.
    QList<qint64> scanOneShort(Device &device, const CheckRow &row);

    QTemporaryDir m_dir;
    DevServerProcess m_srv;
    qint64 m_localId = 900000;
};

void TestStockCount::initTestCase()
{
    if (!DevServerProcess::available())
        QSKIP("ravel-devserver is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_srv.start(m_dir.path(), {"--demo-products", "30", "--iterations", "1000"}), qPrintable(m_srv.errorString()));
}

void TestStockCount::cleanupTestCase()
{
    m_srv.stop();
}

qint64 TestStockCount::create(Device &device)
{
    const QJsonObject reply = device.step("syncapi/stockcount");
    if (reply.value("result").toString() != "success" || reply.value("task").toString() != "createstockcount")
        return 0;
    if (!device.getsync().isEmpty())
        return 0;
    return device.scalar("SELECT MAX(stockinventory_id) FROM stockinventory").toLongLong();
}

qint64 TestStockCount::taggedProduct(const Device &device, int items, QList<qint64> *instances)
{
    QSqlQuery q(device.db());
    q.exec(QStringLiteral("SELECT product_id FROM productinstances WHERE status=0 GROUP BY product_id "
                          "HAVING COUNT(*)>=%1 ORDER BY product_id LIMIT 1")
               .arg(items));
    if (!q.next())
        return 0;
    const qint64 product = q.value(0).toLongLong();
    q.exec(QStringLiteral("SELECT productinstance_id FROM productinstances WHERE product_id=%1 AND status=0 "
                          "ORDER BY productinstance_id")
               .arg(product));
    while (q.next())
        instances->append(q.value(0).toLongLong());
    return product;
}

QList<qint64> TestStockCount::scanOneShort(Device &device, const CheckRow &row)
{
    QSqlQuery q(device.db());
    q.exec(QStringLiteral("SELECT product_id, total FROM quantityproducts WHERE quantity_id=%1 AND total>1 "
                          "ORDER BY product_id LIMIT 2").arg(row.expected));
    QList<QPair<qint64, int>> expected;
    while (q.next())
        expected.append({q.value(0).toLongLong(), q.value(1).toInt()});
    if (expected.size() != 2)
        return {};
    if (!device.upload(QJsonObject{{"quantityproducts", QJsonArray{
            productRow(++m_localId, row.scan1, expected[0].first, expected[0].second),
            productRow(++m_localId, row.scan1, expected[1].first, expected[1].second - 1)}}}))
        return {};
    return {expected[0].first, expected[1].first};
}

void TestStockCount::createCopiesTheLocationStock()
{
    Device device(m_srv, "create", 1);
    QVERIFY(device.ok());
    const qint64 before = device.scalar("SELECT COUNT(*) FROM stockinventory").toLongLong();
    const qint64 id = create(device);
    QVERIFY(id > 0);
    QCOMPARE(device.scalar("SELECT COUNT(*) FROM stockinventory").toLongLong(), before + 1);

    const CheckRow row = checkRow(device, id);
    QCOMPARE(row.location, qint64(1));
    QCOMPARE(row.area, qint64(0));
    QCOMPARE(row.status, 2);
    QCOMPARE(device.scalar(QStringLiteral("SELECT modifiedby FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(), 1);
    const QList<QPair<qint64, QString>> owners = {
        {row.expected, "scexpected"}, {row.scan1, "scscan1"}, {row.scan2, "scscan2"}, {row.confirmed, "scconfirmed"}};
    for (const auto &owner : owners)
        QCOMPARE(device.scalar(QStringLiteral("SELECT owner FROM quantities WHERE quantity_id=%1").arg(owner.first)).toString(),
                 owner.second);

    const qint64 stock = device.scalar("SELECT quantity_id FROM locations WHERE location_id=1").toLongLong();
    const QString sum = QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1");
    const QString tags = QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0");
    QVERIFY(device.scalar(sum.arg(stock)).toInt() > 0);
    QCOMPARE(device.scalar(sum.arg(row.expected)).toInt(), device.scalar(sum.arg(stock)).toInt());
    QCOMPARE(device.scalar(tags.arg(row.expected)).toInt(), device.scalar(tags.arg(stock)).toInt());
    for (qint64 empty : {row.scan1, row.scan2, row.confirmed})
        QCOMPARE(device.scalar(sum.arg(empty)).toInt(), 0);
}

void TestStockCount::createNeedsADeviceLocation()
{
    // Without a location there is nothing to count: the answer only
    // acknowledges (the device's own uploaded check stands).
    Device device(m_srv, "nowhere", 0);
    QVERIFY(device.ok());
    const int checks = m_srv.rowCount("stockinventory");
    const int sets = m_srv.rowCount("quantities");
    const QJsonObject reply = device.step("syncapi/stockcount");
    QCOMPARE(reply.value("result").toString(), QString("success"));
    QCOMPARE(reply.value("task").toString(), QString("createstockcount"));
    QVERIFY(!reply.contains("stockinventory_id"));
    QCOMPARE(m_srv.rowCount("stockinventory"), checks);
    QCOMPARE(m_srv.rowCount("quantities"), sets);
}

void TestStockCount::stepsRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("whose"); // "unknown", "other location", "deleted"

    for (const char *step : {"mergescans", "generatediscrepancies", "finishscan1", "finishscan2", "updatelocation"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 unknown").arg(step))) << step << "unknown";
        QTest::newRow(qPrintable(QStringLiteral("%1 other location").arg(step))) << step << "other location";
        QTest::newRow(qPrintable(QStringLiteral("%1 deleted").arg(step))) << step << "deleted";
    }
    QTest::newRow("delete other location") << "delete" << "other location";
}

void TestStockCount::stepsRefused()
{
    QFETCH(QString, step);
    QFETCH(QString, whose);

    Device owner(m_srv, "owner", 1);
    Device other(m_srv, "other", 2);
    QVERIFY(owner.ok() && other.ok());
    qint64 id = 999999;
    if (whose != "unknown") {
        id = create(owner);
        QVERIFY(id > 0);
    }
    if (whose == "deleted")
        QCOMPARE(owner.step(QStringLiteral("syncapi/stockcount/%1/delete").arg(id)).value("result").toString(),
                 QString("success"));
    const Device &asker = whose == "other location" ? other : owner;
    const int history = m_srv.rowCount("locationhistory");
    const int discrepancies = m_srv.rowCount("stockinventorydiscrepancies");

    const QJsonObject reply = asker.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step));
    QCOMPARE(reply.value("result").toString(), QString("error"));
    QVERIFY(!reply.value("errormsg").toString().isEmpty());
    QCOMPARE(m_srv.rowCount("locationhistory"), history);
    QCOMPARE(m_srv.rowCount("stockinventorydiscrepancies"), discrepancies);
    if (whose != "unknown") {
        QVERIFY(owner.getsync().isEmpty());
        QCOMPARE(checkRow(owner, id).status, whose == "deleted" ? 0 : 2);
    }
}

void TestStockCount::mergeScans_data()
{
    QTest::addColumn<int>("scan1");
    QTest::addColumn<int>("scan2");
    QTest::addColumn<QList<int>>("tags1"); // indexes into the product's items
    QTest::addColumn<QList<int>>("tags2");
    QTest::addColumn<int>("confirmed");
    QTest::addColumn<int>("confirmedTags");

    QTest::newRow("verification larger") << 3 << 5 << QList<int>{0, 1} << QList<int>{1, 2} << 5 << 3;
    QTest::newRow("first scan larger") << 6 << 2 << QList<int>{} << QList<int>{} << 6 << 0;
    QTest::newRow("tags outnumber counts") << 1 << 0 << QList<int>{0, 1} << QList<int>{2, 3} << 4 << 4;
    QTest::newRow("item read in both scans counts once") << 0 << 0 << QList<int>{0, 1} << QList<int>{0, 1} << 2 << 2;
}

void TestStockCount::mergeScans()
{
    QFETCH(int, scan1);
    QFETCH(int, scan2);
    QFETCH(QList<int>, tags1);
    QFETCH(QList<int>, tags2);
    QFETCH(int, confirmed);
    QFETCH(int, confirmedTags);

    Device device(m_srv, "merge", 1);
    QVERIFY(device.ok());
    QList<qint64> items;
    const qint64 product = taggedProduct(device, 4, &items);
    QVERIFY(product > 0);
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(device, id);

    QJsonArray products, tags;
    if (scan1 > 0)
        products.append(productRow(++m_localId, row.scan1, product, scan1));
    if (scan2 > 0)
        products.append(productRow(++m_localId, row.scan2, product, scan2));
    for (int i : tags1)
        tags.append(tagRow(++m_localId, row.scan1, items.at(i)));
    for (int i : tags2)
        tags.append(tagRow(++m_localId, row.scan2, items.at(i)));
    QVERIFY(device.upload(QJsonObject{{"quantityproducts", products}, {"quantitytags", tags}}));

    const QJsonObject reply = device.step(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id));
    QCOMPARE(reply.value("result").toString(), QString("success"));
    QCOMPARE(reply.value("task").toString(), QString("mergescans"));
    QCOMPARE(device.getsync(), QStringList());

    QSqlQuery q(device.db());
    QVERIFY(q.exec(QStringLiteral("SELECT total, tagged, untagged, modifiedby FROM quantityproducts WHERE quantity_id=%1 "
                                  "AND product_id=%2").arg(row.confirmed).arg(product)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), confirmed);
    QCOMPARE(q.value(1).toInt(), confirmed);
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0")
                               .arg(row.confirmed)).toInt(),
             confirmedTags);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM quantityproducts WHERE quantity_id=%1").arg(row.confirmed))
                 .toInt(),
             1);
}

void TestStockCount::mergeResetsWhatNoScanHolds()
{
    Device device(m_srv, "remerge", 1);
    QVERIFY(device.ok());
    QList<qint64> items;
    const qint64 product = taggedProduct(device, 3, &items);
    QVERIFY(product > 0);
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(device, id);

    // First merge: the product counted 2 with two items.
    QVERIFY(device.upload(QJsonObject{{"quantitytags", QJsonArray{tagRow(++m_localId, row.scan1, items.at(0)),
                                                                  tagRow(++m_localId, row.scan1, items.at(1))}}}));
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id)).value("result").toString(),
             QString("success"));
    // The scan loses its tags and counts another item instead.
    QVERIFY(device.getsync().isEmpty());
    QSqlQuery q(device.db());
    QJsonArray retired;
    q.exec(QStringLiteral("SELECT quantitytag_id, productinstance_id, created FROM quantitytags WHERE quantity_id=%1")
               .arg(row.scan1));
    while (q.next())
        retired.append(QJsonObject{{"quantitytag_id", q.value(0).toLongLong()}, {"quantity_id", row.scan1},
                                   {"productinstance_id", q.value(1).toLongLong()}, {"status", 1},
                                   {"created", q.value(2).toString()}, {"modified", nowText()}});
    QCOMPARE(retired.size(), 2);
    retired.append(tagRow(++m_localId, row.scan2, items.at(2)));
    QVERIFY(device.upload(QJsonObject{{"quantitytags", retired}}));
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id)).value("result").toString(),
             QString("success"));
    QCOMPARE(device.getsync(), QStringList());

    QCOMPARE(device.scalar(QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=%1 AND product_id=%2")
                               .arg(row.confirmed).arg(product)).toInt(),
             1);
    const QString tag = QStringLiteral("SELECT status FROM quantitytags WHERE quantity_id=%1 AND productinstance_id=%2");
    QCOMPARE(device.scalar(tag.arg(row.confirmed).arg(items.at(0))).toInt(), 1);
    QCOMPARE(device.scalar(tag.arg(row.confirmed).arg(items.at(1))).toInt(), 1);
    QCOMPARE(device.scalar(tag.arg(row.confirmed).arg(items.at(2))).toInt(), 0);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1").arg(row.confirmed))
                 .toInt(),
             3);
}

void TestStockCount::discrepanciesAreConfirmedMinusExpected()
{
    Device device(m_srv, "discrepancies", 1);
    QVERIFY(device.ok());
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(device, id);

    // Two products of the expected stock: one counted right, one short by
    // 1 (or more); every other product of the location is missing.
    const QList<qint64> scanned = scanOneShort(device, row);
    QCOMPARE(scanned.size(), 2);
    const qint64 right = scanned[0], short1 = scanned[1];
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/mergescans").arg(id)).value("result").toString(),
             QString("success"));
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id)).value("task").toString(),
             QString("generatediscrepancies"));
    QCOMPARE(device.getsync(), QStringList());

    const QString reason0 = QStringLiteral("SELECT quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                           "AND product_id=%2 AND reason=0");
    QVERIFY(device.scalar(reason0.arg(id).arg(right)).isNull());
    QCOMPARE(device.scalar(reason0.arg(id).arg(short1)).toInt(), -1);
    // Every expected product has its row: the sum is the whole difference.
    const int expectedSum = device.scalar(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1")
                                              .arg(row.expected)).toInt();
    const int confirmedSum = device.scalar(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1")
                                               .arg(row.confirmed)).toInt();
    QCOMPARE(device.scalar(QStringLiteral("SELECT SUM(quantity) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1")
                               .arg(id)).toInt(),
             confirmedSum - expectedSum);

    // The device puts the missing item down to theft; another pass starts
    // the named reasons again from 0.
    QJsonObject page = device.message();
    page.insert("discrepancies", QJsonArray{QJsonObject{
        {"product_id", short1},
        {"reasons", QJsonArray{QJsonObject{{"reason", -6}, {"quantity", -1}}, QJsonObject{{"reason", 0}, {"quantity", 0}}}}}});
    QCOMPARE(device.post(QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id), page)
                 .value("result").toString(), QString("success"));
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id)).value("result").toString(),
             QString("success"));
    QCOMPARE(device.getsync(), QStringList());
    QCOMPARE(device.scalar(QStringLiteral("SELECT quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                          "AND product_id=%2 AND reason=-6").arg(id).arg(short1)).toInt(),
             0);
    QSqlQuery q(device.db());
    q.exec(QStringLiteral("SELECT stockinventorydiscrepancy_id, created, quantity FROM stockinventorydiscrepancies WHERE "
                          "stockinventory_id=%1 AND product_id=%2 AND reason=0").arg(id).arg(short1));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toInt(), -1);
    // A reason-0 row that exists keeps its id through another pass.
    const qint64 otherId = device.scalar(QStringLiteral("SELECT MIN(stockinventorydiscrepancy_id) FROM "
                                                        "stockinventorydiscrepancies WHERE stockinventory_id=%1 AND "
                                                        "product_id<>%2").arg(id).arg(short1)).toLongLong();
    QVERIFY(otherId > 0);
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/generatediscrepancies").arg(id)).value("result").toString(),
             QString("success"));
    QCOMPARE(device.getsync(), QStringList());
    QCOMPARE(device.scalar(QStringLiteral("SELECT MIN(stockinventorydiscrepancy_id) FROM stockinventorydiscrepancies "
                                          "WHERE stockinventory_id=%1 AND product_id<>%2").arg(id).arg(short1)).toLongLong(),
             otherId);
}

void TestStockCount::discrepancyUpdatesReachOtherDevices()
{
    // One device puts a check's differences down to reasons, another does
    // it again for one product, then the first sends its older view once
    // more. The second device, which follows by its downloads alone, ends
    // each time with the server's rows of the check and no others.
    Device first(m_srv, "discrepancies first", 1);
    Device second(m_srv, "discrepancies second", 1);
    QVERIFY(first.ok() && second.ok());
    const qint64 id = create(first);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(first, id);
    const QList<qint64> scanned = scanOneShort(first, row);
    QCOMPARE(scanned.size(), 2);
    const qint64 shortOne = scanned[1];
    for (const char *step : {"mergescans", "generatediscrepancies"})
        QCOMPARE(first.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step)).value("result").toString(),
                 QString("success"));
    QCOMPARE(first.getsync(), QStringList());
    QCOMPARE(second.getsync(false), QStringList());

    const QString rows = QStringLiteral("SELECT COUNT(*), SUM(quantity) FROM stockinventorydiscrepancies WHERE "
                                        "stockinventory_id=%1").arg(id);
    auto local = [&](const Device &device) {
        QSqlQuery r(device.db());
        r.exec(rows);
        return r.next() ? QStringLiteral("%1,%2").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()) : QString();
    };
    auto reasons = [&](const Device &device) {
        QSqlQuery r(device.db());
        r.exec(QStringLiteral("SELECT reason, quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 AND "
                              "product_id=%2 ORDER BY reason DESC").arg(id).arg(shortOne));
        QStringList list;
        while (r.next())
            list << QStringLiteral("%1:%2").arg(r.value(0).toInt()).arg(r.value(1).toInt());
        return list;
    };
    const QStringList server = m_srv.storeRows(rows);
    QCOMPARE(server.size(), 1);
    QVERIFY(server.first().section(',', 0, 0).toInt() > 2);
    QCOMPARE(local(second), server.first());
    const QString reasonZeroIds = QStringLiteral("SELECT GROUP_CONCAT(stockinventorydiscrepancy_id) FROM (SELECT "
                                                 "stockinventorydiscrepancy_id FROM stockinventorydiscrepancies WHERE "
                                                 "stockinventory_id=%1 AND reason=0 ORDER BY 1)").arg(id);
    const QStringList generated = m_srv.storeRows(reasonZeroIds);

    // The missing item was stolen.
    QVERIFY(first.db().exec(QStringLiteral("UPDATE stockinventorydiscrepancies SET quantity=0 WHERE stockinventory_id=%1 "
                                           "AND product_id=%2 AND reason=0").arg(id).arg(shortOne)).lastError().text().isEmpty());
    QVERIFY(first.db().exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                           "quantity, created, modified) VALUES (%1, %2, -6, -1, '%3', '%3')")
                                .arg(id).arg(shortOne).arg(nowText())).lastError().text().isEmpty());
    QVERIFY(first.updateDiscrepancies(id, 2));
    QCOMPARE(first.getsync(), QStringList());
    QCOMPARE(second.getsync(false), QStringList());
    QCOMPARE(local(second), m_srv.storeRows(rows).value(0));
    QCOMPARE(local(first), m_srv.storeRows(rows).value(0));
    QCOMPARE(reasons(second), (QStringList{"0:0", "-6:-1"}));
    // Rows are updated where they are: other devices hold them by key.
    QCOMPARE(m_srv.storeRows(reasonZeroIds), generated);

    // On the second device it was defective instead.
    QVERIFY(second.db().exec(QStringLiteral("UPDATE stockinventorydiscrepancies SET quantity=0 WHERE stockinventory_id=%1 "
                                            "AND product_id=%2 AND reason=-6").arg(id).arg(shortOne)).lastError().text().isEmpty());
    QVERIFY(second.db().exec(QStringLiteral("INSERT INTO stockinventorydiscrepancies (stockinventory_id, product_id, reason, "
                                            "quantity, created, modified) VALUES (%1, %2, -3, -1, '%3', '%3')")
                                 .arg(id).arg(shortOne).arg(nowText())).lastError().text().isEmpty());
    QVERIFY(second.updateDiscrepancies(id, 2));
    QCOMPARE(second.getsync(false), QStringList());
    QCOMPARE(local(second), m_srv.storeRows(rows).value(0));
    QCOMPARE(reasons(second), (QStringList{"0:0", "-3:-1", "-6:0"}));

    // The first device has not heard of it and sends its own view again:
    // the server's row it lacks goes, on every device.
    QVERIFY(first.updateDiscrepancies(id, 2));
    QCOMPARE(second.getsync(false), QStringList());
    QCOMPARE(local(second), m_srv.storeRows(rows).value(0));
    QCOMPARE(reasons(second), (QStringList{"0:0", "-6:-1"}));
    QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT COUNT(*) FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                            "AND product_id=%2 AND reason=-3").arg(id).arg(shortOne)),
             QStringList{"0"});
    QCOMPARE(m_srv.storeRows(reasonZeroIds), generated);
}

void TestStockCount::lateDiscrepancyPage_data()
{
    QTest::addColumn<bool>("sameDevice"); // the late page comes from the device that sent the later one
    QTest::addColumn<int>("age");         // seconds its operation started before the later one's
    QTest::addColumn<bool>("refused");
    QTest::newRow("same device, an earlier operation") << true << 20 << true;
    QTest::newRow("same device, the same operation") << true << 0 << false;
    QTest::newRow("another device, an earlier operation") << false << 20 << false;
}

void TestStockCount::lateDiscrepancyPage()
{
    // A device gives up on a discrepancy page (slow server) and sends its
    // later view (-1); the server handles the first page (-3) only then.
    QFETCH(bool, sameDevice);
    QFETCH(int, age);
    QFETCH(bool, refused);
    Device device(m_srv, QStringLiteral("late page %1").arg(QTest::currentDataTag()), 1);
    Device other(m_srv, QStringLiteral("late page other %1").arg(QTest::currentDataTag()), 1);
    QVERIFY(device.ok() && other.ok());
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const QList<qint64> scanned = scanOneShort(device, checkRow(device, id));
    QCOMPARE(scanned.size(), 2);
    for (const char *step : {"mergescans", "generatediscrepancies"})
        QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step)).value("result").toString(),
                 QString("success"));
    const QString path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id);
    const QString operation = nowText();
    auto page = [&](const Device &from, int quantity, const QString &thissyncdate) {
        QJsonObject m = from.message();
        m.insert("thissyncdate", thissyncdate);
        m.insert("discrepancies", QJsonArray{QJsonObject{
            {"product_id", scanned[1]},
            {"reasons", QJsonArray{QJsonObject{{"reason", 0}, {"quantity", 0}}, QJsonObject{{"reason", -3}, {"quantity", quantity}}}}}});
        return from.post(path, m);
    };
    QCOMPARE(page(device, -1, operation).value("result").toString(), QString("success"));
    const QString format = "yyyy-MM-dd HH:mm:ss";
    const QJsonObject late = page(sameDevice ? device : other, -3,
                                  QDateTime::fromString(operation, format).addSecs(-age).toString(format));
    QCOMPARE(late.value("result").toString(), QString(refused ? "error" : "success"));
    QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 "
                                            "AND product_id=%2 AND reason=-3").arg(id).arg(scanned[1])),
             QStringList{refused ? "-1" : "-3"});
}

void TestStockCount::emptyDiscrepancyPageSentAgain_data()
{
    // The same empty page again, as a device sends it after the answer to
    // the first was lost: in the same second of its operation (the same
    // "thissyncdate"), by the same device or by another device of the same
    // user; or a third time after two lost answers.
    QTest::addColumn<bool>("sameDevice");
    QTest::addColumn<int>("pages");
    QTest::newRow("the same device, in the same second") << true << 2;
    QTest::newRow("another device of the same user, in the same second") << false << 2;
    QTest::newRow("the same device, a third time in the same second") << true << 3;
}

void TestStockCount::emptyDiscrepancyPageSentAgain()
{
    QFETCH(bool, sameDevice);
    QFETCH(int, pages);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    Device device(m_srv, QStringLiteral("empty page %1").arg(tag), 1);
    Device other(m_srv, QStringLiteral("empty page other %1").arg(tag), 1);
    QVERIFY(device.ok() && other.ok());
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const QString path = QStringLiteral("syncapi/stockcount/%1/updatediscrepancies").arg(id);
    const QString rows = QStringLiteral("SELECT product_id, reason, quantity FROM stockinventorydiscrepancies WHERE "
                                        "stockinventory_id=%1 ORDER BY stockinventorydiscrepancy_id").arg(id);
    const QStringList before = m_srv.storeRows(rows);
    const QString operation = nowText();
    for (int i = 0; i < pages; ++i) {
        QJsonObject m = (i > 0 && !sameDevice ? other : device).message();
        m.insert("thissyncdate", operation);
        const QJsonObject reply = device.post(path, m);
        QVERIFY2(reply.value("result").toString() == "success", qPrintable(QString::number(i) + ": "
                                                                            + reply.value("errormsg").toString()));
    }
    // Nothing was sent: nothing changed.
    QCOMPARE(m_srv.storeRows(rows), before);
}

void TestStockCount::updateLocationWritesHistoryOnce()
{
    Device device(m_srv, "apply", 2);
    QVERIFY(device.ok());
    QList<qint64> items;
    const qint64 product = taggedProduct(device, 2, &items);
    QVERIFY(product > 0);
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(device, id);
    const qint64 stock = device.scalar("SELECT quantity_id FROM locations WHERE location_id=2").toLongLong();
    const QString sum = QStringLiteral("SELECT IFNULL(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1");
    const int oldTotal = device.scalar(sum.arg(stock)).toInt();
    const int oldProduct = device.scalar(QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE "
                                                        "quantity_id=%1 AND product_id=%2").arg(stock).arg(product)).toInt();

    // The count finds only two items of one product.
    QVERIFY(device.upload(QJsonObject{{"quantitytags", QJsonArray{tagRow(++m_localId, row.scan1, items.at(0)),
                                                                  tagRow(++m_localId, row.scan1, items.at(1))}}}));
    for (const char *step : {"mergescans", "generatediscrepancies", "updatelocation"})
        QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step)).value("result").toString(),
                 QString("success"));
    QCOMPARE(device.getsync(), QStringList());
    // Past the discrepancy report, a stale device's steps are refused, and
    // the confirmed set, the discrepancies and the location stay as they are.
    const QString rows = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||total) FROM (SELECT product_id, total FROM "
                                        "quantityproducts WHERE quantity_id=%1 ORDER BY product_id)");
    const QString found = QStringLiteral("SELECT GROUP_CONCAT(product_id||':'||quantity) FROM (SELECT product_id, "
                                         "quantity FROM stockinventorydiscrepancies WHERE stockinventory_id=%1 ORDER BY "
                                         "product_id, reason)");
    const QStringList completed{device.scalar(rows.arg(row.confirmed)).toString(), device.scalar(rows.arg(stock)).toString(),
                                device.scalar(found.arg(id)).toString()};
    QVERIFY(device.upload(QJsonObject{{"quantitytags", QJsonArray{tagRow(++m_localId, row.scan2, items.at(0))}}}));
    for (const char *step : {"mergescans", "generatediscrepancies", "updatelocation"}) {
        const QJsonObject reply = device.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step));
        QCOMPARE(reply.value("result").toString(), QString("error"));
        QVERIFY2(reply.value("errormsg").toString().contains("taken further on another device"),
                 qPrintable(reply.value("errormsg").toString()));
    }
    QCOMPARE((QStringList{device.scalar(rows.arg(row.confirmed)).toString(), device.scalar(rows.arg(stock)).toString(),
                          device.scalar(found.arg(id)).toString()}),
             completed);
    // So is a completion's entry of the check uploaded since (a single
    // message's completion applied on a device before it heard of the copy).
    const QJsonObject entry{{"locationhistory_id", ++m_localId}, {"location_id", 2}, {"old_quantity", oldTotal},
                            {"new_quantity", 2}, {"variance", 2 - oldTotal}, {"cause", 2}, {"cause_id", id},
                            {"created", nowText()}, {"modified", nowText()}};
    QVERIFY(!device.upload(QJsonObject{{"locationhistory", QJsonArray{entry}}}));
    QCOMPARE(m_srv.storeRows(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(id)),
             QStringList{"1"});

    QCOMPARE(checkRow(device, id).status, 8);
    QCOMPARE(device.scalar(sum.arg(stock)).toInt(), 2);
    QCOMPARE(device.scalar(QStringLiteral("SELECT total FROM quantityproducts WHERE quantity_id=%1 AND product_id=%2")
                               .arg(stock).arg(product)).toInt(),
             2);
    QCOMPARE(device.scalar(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0").arg(stock))
                 .toInt(),
             2);

    QSqlQuery q(device.db());
    QVERIFY(q.exec(QStringLiteral("SELECT locationhistory_id, location_id, old_quantity, new_quantity, variance, "
                                  "modifiedby FROM locationhistory WHERE cause=2 AND cause_id=%1").arg(id)));
    QVERIFY(q.next());
    const qint64 history = q.value(0).toLongLong();
    QCOMPARE(q.value(1).toLongLong(), qint64(2));
    QCOMPARE(q.value(2).toInt(), oldTotal);
    QCOMPARE(q.value(3).toInt(), 2);
    QCOMPARE(q.value(4).toInt(), 2 - oldTotal);
    QCOMPARE(q.value(5).toInt(), 1);
    QVERIFY2(!q.next(), "a repeated updatelocation wrote a second history");
    // A line only where the count changed.
    QCOMPARE(device.scalar(QStringLiteral("SELECT IFNULL(MAX(new_quantity), -1) FROM locationhistoryproducts WHERE "
                                          "locationhistory_id=%1 AND product_id=%2").arg(history).arg(product)).toInt(),
             oldProduct == 2 ? -1 : 2);
    QCOMPARE(device.scalar(QStringLiteral("SELECT SUM(variance) FROM locationhistoryproducts WHERE locationhistory_id=%1")
                               .arg(history)).toInt(),
             2 - oldTotal);
}

// A check whose scan found the location as it holds it but one unit of one
// product: the completion's history holds a line of that product alone,
// and a tag the scan counted whose item was sold since stays retired.
void TestStockCount::updateLocationWritesWhatChanged()
{
    Device device(m_srv, "apply changed", 1);
    QVERIFY(device.ok());
    const qint64 id = create(device);
    QVERIFY(id > 0);
    const CheckRow row = checkRow(device, id);
    const qint64 stock = device.scalar("SELECT quantity_id FROM locations WHERE location_id=1").toLongLong();
    const QString totals = QStringLiteral("SELECT product_id||':'||SUM(total) FROM quantityproducts WHERE quantity_id=%1 "
                                          "GROUP BY product_id HAVING SUM(total)<>0 ORDER BY product_id");
    const QStringList before = m_srv.storeRows(totals.arg(stock));
    QVERIFY(before.size() > 2);

    // The scan: every product as held and every live tag, one unit short of
    // the first product with more than one.
    QJsonArray products, tags;
    QSqlQuery q(device.db());
    // (a product whose count is above its tags: the merge takes the scan's figure)
    QVERIFY(q.exec(QStringLiteral("SELECT qp.product_id, SUM(qp.total), (SELECT COUNT(DISTINCT qt.productinstance_id) "
                                  "FROM quantitytags qt JOIN productinstances pi ON "
                                  "pi.productinstance_id=qt.productinstance_id AND pi.status=0 WHERE qt.quantity_id=%1 "
                                  "AND qt.status=0 AND pi.product_id=qp.product_id) FROM quantityproducts qp WHERE "
                                  "qp.quantity_id=%1 GROUP BY qp.product_id HAVING SUM(qp.total)>0 ORDER BY qp.product_id")
                       .arg(row.expected)));
    qint64 shortOf = 0;
    while (q.next()) {
        int total = q.value(1).toInt();
        if (shortOf == 0 && total > q.value(2).toInt()) {
            shortOf = q.value(0).toLongLong();
            --total;
        }
        products.append(productRow(++m_localId, row.scan1, q.value(0).toLongLong(), total));
    }
    QVERIFY(shortOf > 0);
    QVERIFY(q.exec(QStringLiteral("SELECT qt.productinstance_id FROM quantitytags qt JOIN productinstances pi ON "
                                  "pi.productinstance_id=qt.productinstance_id AND pi.status=0 WHERE qt.quantity_id=%1 "
                                  "AND qt.status=0 GROUP BY qt.productinstance_id ORDER BY qt.productinstance_id")
                       .arg(row.expected)));
    QList<qint64> items;
    while (q.next()) {
        items << q.value(0).toLongLong();
        tags.append(tagRow(++m_localId, row.scan1, items.last()));
    }
    QVERIFY(!items.isEmpty());
    QVERIFY(device.upload(QJsonObject{{"quantityproducts", products}, {"quantitytags", tags}}));
    for (const char *step : {"mergescans", "generatediscrepancies"})
        QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step)).value("result").toString(),
                 QString("success"));
    // A counted item is sold after the scan, its row at the location retired.
    const qint64 sold = items.first();
    const QString at = nowText();
    QVERIFY(m_srv.storeExec("UPDATE productinstances SET status=1, modified=? WHERE productinstance_id=?", {at, sold}));
    QVERIFY(m_srv.storeExec("UPDATE quantitytags SET status=1, modified=? WHERE quantity_id=? AND productinstance_id=?",
                            {at, stock, sold}));
    QCOMPARE(device.step(QStringLiteral("syncapi/stockcount/%1/updatelocation").arg(id)).value("result").toString(),
             QString("success"));

    // What changed, worked out from the counts before and after.
    const QStringList after = m_srv.storeRows(totals.arg(stock));
    QMap<QString, QString> was, now;
    for (const QString &r : before)
        was.insert(r.section(':', 0, 0), r.section(':', 1));
    for (const QString &r : after)
        now.insert(r.section(':', 0, 0), r.section(':', 1));
    QStringList changed;
    QSet<QString> keys;
    for (const QString &p : was.keys() + now.keys())
        keys.insert(p);
    for (const QString &p : qAsConst(keys)) {
        if (was.value(p, "0") != now.value(p, "0"))
            changed << QStringLiteral("%1:%2>%3").arg(p, was.value(p, "0"), now.value(p, "0"));
    }
    changed.sort();
    QCOMPARE(changed.size(), 1);
    QStringList lines = m_srv.storeRows(
        "SELECT l.product_id||':'||IFNULL(l.old_quantity, 0)||'>'||IFNULL(l.new_quantity, 0) FROM locationhistory h "
        "JOIN locationhistoryproducts l ON l.locationhistory_id=h.locationhistory_id WHERE h.cause=2 AND h.cause_id=?",
        {id});
    lines.sort();
    QCOMPARE(lines, changed);
    QCOMPARE(m_srv.storeRows("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=? AND productinstance_id=? AND status=0",
                             {stock, sold}),
             QStringList{"0"});
    QCOMPARE(m_srv.storeRows("SELECT COUNT(DISTINCT productinstance_id) FROM quantitytags WHERE quantity_id=? AND "
                             "status=0 AND productinstance_id IN (SELECT productinstance_id FROM quantitytags WHERE "
                             "quantity_id=? AND status=0)",
                             {stock, row.confirmed}),
             QStringList{QString::number(items.size() - 1)});
}

void TestStockCount::finishScansAndDelete_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("uploaded"); // stage the device uploads first (0: none)
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("stage");

    QTest::newRow("finishscan1 after stage 2") << "finishscan1" << 0 << "finishscan1" << 3;
    QTest::newRow("finishscan1 after the device's stage 4") << "finishscan1" << 4 << "finishscan1" << 4;
    QTest::newRow("finishscan2 after stage 4") << "finishscan2" << 4 << "finishscan2" << 5;
    QTest::newRow("finishscan2 after the device's stage 6") << "finishscan2" << 6 << "finishscan2" << 6;
    QTest::newRow("delete") << "delete" << 0 << "deletestockcount" << 0;
}

void TestStockCount::finishScansAndDelete()
{
    QFETCH(QString, step);
    QFETCH(int, uploaded);
    QFETCH(QString, task);
    QFETCH(int, stage);

    Device device(m_srv, "stages", 1);
    QVERIFY(device.ok());
    const qint64 id = create(device);
    QVERIFY(id > 0);
    if (uploaded > 0) {
        QSqlQuery q(device.db());
        q.exec(QStringLiteral("SELECT * FROM stockinventory WHERE stockinventory_id=%1").arg(id));
        QVERIFY(q.next());
        QJsonObject rowObject;
        for (int i = 0; i < q.record().count(); ++i)
            rowObject.insert(q.record().fieldName(i), QJsonValue::fromVariant(q.value(i)));
        rowObject.insert("status", uploaded);
        rowObject.insert("modified", nowText());
        QVERIFY(device.upload(QJsonObject{{"stockinventory", QJsonArray{rowObject}}}));
        QCOMPARE(device.getsync(), QStringList());
        const qint64 again = device.scalar("SELECT MAX(stockinventory_id) FROM stockinventory").toLongLong();
        QCOMPARE(again, id);
    }
    const QJsonObject reply = device.step(QStringLiteral("syncapi/stockcount/%1/%2").arg(id).arg(step));
    QCOMPARE(reply.value("result").toString(), QString("success"));
    QCOMPARE(reply.value("task").toString(), task);
    QCOMPARE(device.getsync(), QStringList());
    QCOMPARE(checkRow(device, id).status, stage);
}

RAVEL_TEST_MAIN(TestStockCount)
#include "tst_stockcount.moc"
