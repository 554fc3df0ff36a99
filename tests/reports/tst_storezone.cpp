// Times the pages show are the stored UTC times in the store's own zone:
// the security feed, a stock check's start, a campaign's range, stock age
// days and ages, a sale's date and a product's audit times, each under
// UTC, Los Angeles, Auckland and Kolkata (half-hour offset). The expected
// wall clocks are worked out by hand from the stored texts.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/core/ravelclock.h"
#include "app/devicemodel.h"
#include "models/locations/areamodel.h"
#include "models/movements/shipmenthistorymodel.h"
#include "models/movements/shipmentsmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/products/productinstancesmodel.h"
#include "models/reports/campaignmodel.h"
#include "models/products/productfiltermodel.h"
#include "models/reports/reporttablemodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/ordersmodel.h"
#include "models/products/productmodel.h"
#include "models/reports/campaignlists.h"
#include "models/reports/reportstockage.h"
#include "models/reports/securityevents.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockinventorytablemodel.h"

#include <QtTest/QtTest>

#include <ctime>

using SqlTest::exec;

namespace {

const char *const kZones[] = {"UTC", "America/Los_Angeles", "Pacific/Auckland", "Asia/Kolkata"};

void useZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

QString wall(const QDateTime &t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("<invalid>");
}

// Qt's text form of a local wall clock, as the list models write it.
QString textDate(const QString &wallClock)
{
    return QDateTime::fromString(wallClock, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toString(Qt::TextDate);
}

template <typename Model>
QVariant role(const Model &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

// Adds one row per zone with the expected values given in zone order.
void zoneRows(const QList<QStringList> &expected)
{
    for (int z = 0; z < 4; ++z)
        QTest::newRow(kZones[z]) << QByteArray(kZones[z]) << expected.at(z);
}

} // namespace

class TestStoreZone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO securityevents (securityevent_id, firstseen, lastseen, quantity_id, resolved, "
                     "resolvedtime, status) VALUES (1, '2026-12-30 12:44:00', '2026-12-30 12:46:10', 0, 0, 0, 0)"));
        QVERIFY(exec("INSERT INTO stockinventory (stockinventory_id, location_id, status, created, modified) "
                     "VALUES (5, 1, 1, '2026-12-30 15:51:00', '2026-12-31 10:05:00')"));
        QVERIFY(exec("INSERT INTO templates (template_id, title, qml, json) VALUES (1, 'Plain', 'Item {}', '')"));
        QVERIFY(exec("INSERT INTO campaigns (campaign_id, title, status, campaign_start, campaign_end, template_id, "
                     "filter, created) VALUES (1, 'New Year', 0, '2026-12-31 11:00:00', '2099-01-10 10:59:59', 1, '{}', "
                     "'2026-12-20 09:00:00')"));
        QVERIFY(exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 100, 0)"));
        // a sale the handheld wrote in its ISO form, and one the desktop wrote
        QVERIFY(exec("INSERT INTO orders (order_id, location_id, customer_id, quantity_id, saledate, created, modified, "
                     "status) VALUES (1, 1, 0, 0, '2026-12-30T08:03:10.000', '2026-12-30T08:03:10.000', "
                     "'2026-12-30T08:03:10.000', 0), (2, 1, 0, 0, '2026-12-30 02:00:00', '2026-12-30 02:00:00', "
                     "'2026-12-30 02:00:00', 0)"));
        QVERIFY(exec("INSERT INTO products (product_id, title, created, modified, status) VALUES "
                     "(1, 'Frame', '2026-12-30T08:03:10.000', '2026-12-30 23:30:00', 0), "
                     "(2, 'Aged', '2026-06-01 20:00:00', '2026-06-01 20:00:00', 0)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (100, 2, 2)"));
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, created, status) VALUES "
                     "(1, 2, '2026-06-14 12:30:00', 0), (2, 2, '2026-06-10 04:00:00', 0)"));
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) VALUES (100, 1, 0), (100, 2, 0)"));
        // a shipment of 3 "Aged" shipped, its history row, a tagged item
        // found by its EPC, an area, a device and a transfer request
        QVERIFY(exec("INSERT INTO shipments (shipment_id, title, sender, recipient, quantity_id, status, created) VALUES "
                     "(1, 'Spring', 1, 1, 300, 0, '2026-12-30 13:31:00')"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (300, 2, 3)"));
        QVERIFY(exec("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, status, created, modified) VALUES "
                     "(1, 3, 0, '2026-12-30 13:31:00', '2026-12-30 13:31:00')"));
        QVERIFY(exec("INSERT INTO transponders (transponder_id, epc) VALUES (7, 'E7')"));
        QVERIFY(exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id, created, status) "
                     "VALUES (3, 1, 7, '2026-12-30 23:30:00', 0)"));
        QVERIFY(exec("INSERT INTO areas (area_id, location_id, title, created, modified) VALUES "
                     "(1, 1, 'Front', '2026-12-30 12:44:00', '2026-12-31 10:05:00')"));
        QVERIFY(exec("INSERT INTO devices (device_id, location_id, lastsync) VALUES (1, 1, '2026-12-30 15:51:00')"));
        QVERIFY(exec("INSERT INTO stocktransferrequests (stocktransferrequest_id, responded) VALUES (1, '2026-12-30 02:00:00')"));
    }

    void cleanup()
    {
        useZone("UTC");
        RavelClock::useSystemTime();
    }

    // The feed's table and its alert: first and last sighting.
    void securityFeed_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected");
        zoneRows({{"2026-12-30 12:44:00", "2026-12-30 12:46:10"},
                  {"2026-12-30 04:44:00", "2026-12-30 04:46:10"},
                  {"2026-12-31 01:44:00", "2026-12-31 01:46:10"},
                  {"2026-12-30 18:14:00", "2026-12-30 18:16:10"}});
    }
    void securityFeed()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        SecurityEventsModel table;
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(role(table, 0, "firstseen").toString(), expected.at(0));
        QCOMPARE(role(table, 0, "lastseen").toString(), expected.at(1));
        SecurityEventModel alert;
        alert.setSecurityevent_id(1);
        QCOMPARE(wall(alert.firstseen()), expected.at(0));
        QCOMPARE(wall(alert.lastseen()), expected.at(1));
        QVERIFY(alert.resolvedtime().isNull());
    }

    // The scan pages' "Started" and "Last Modified".
    void scanStarted_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected");
        zoneRows({{"2026-12-30 15:51:00", "2026-12-31 10:05:00"},
                  {"2026-12-30 07:51:00", "2026-12-31 02:05:00"},
                  {"2026-12-31 04:51:00", "2026-12-31 23:05:00"},
                  {"2026-12-30 21:21:00", "2026-12-31 15:35:00"}});
    }
    void scanStarted()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        StockInventoryTableModel scan;
        scan.load(5);
        QCOMPARE(wall(scan.created()), expected.at(0));
        QCOMPARE(wall(scan.modified()), expected.at(1));
    }

    // The campaigns home's Start and End Date (the page reads the text as
    // local time), and the created time.
    void campaignRange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected");
        zoneRows({{"2026-12-31 11:00:00", "2099-01-10 10:59:59", "2026-12-20 09:00:00"},
                  {"2026-12-31 03:00:00", "2099-01-10 02:59:59", "2026-12-20 01:00:00"},
                  {"2027-01-01 00:00:00", "2099-01-10 23:59:59", "2026-12-20 22:00:00"},
                  {"2026-12-31 16:30:00", "2099-01-10 16:29:59", "2026-12-20 14:30:00"}});
    }
    void campaignRange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        CampaignsModel list;
        list.setShowCurrent(true);
        list.reset();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(role(list, 0, "campaign_start").toString(), expected.at(0));
        QCOMPARE(role(list, 0, "campaign_end").toString(), expected.at(1));
        QCOMPARE(role(list, 0, "created").toString(), textDate(expected.at(2)));
    }

    // Stock age: the local days of the newest and oldest tagged items and
    // of the product's creation, and the whole days from them to today.
    void stockAge_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // newest, age, oldest, age, created
        zoneRows({{"2026-06-14", "1", "2026-06-10", "5", "2026-06-01"},
                  {"2026-06-14", "1", "2026-06-09", "6", "2026-06-01"},
                  {"2026-06-15", "0", "2026-06-10", "5", "2026-06-02"},
                  {"2026-06-14", "1", "2026-06-10", "5", "2026-06-02"}});
    }
    void stockAge()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        // 10:00 UTC: the same day, 15 June, in all four zones
        RavelClock::setNowMs(QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
        ReportStockAge age;
        age.setLocationID(1);
        age.reset();
        QCOMPARE(age.rowCount(), 1);
        const QStringList got{role(age, 0, "Newest Tagged").toString(), role(age, 0, "Newest Age").toString(),
                              role(age, 0, "Oldest Tagged").toString(), role(age, 0, "Oldest Age").toString(),
                              role(age, 0, "Created").toString()};
        QCOMPARE(got, expected);
    }

    // The report generator's stock age bands in whole local days: at 13:00
    // UTC on 17 June the item tagged 04:00 UTC on the 10th is on the 7th
    // local day back in UTC and Kolkata, the 8th in Los Angeles (21:00 on
    // the 9th) and in Auckland (already the 18th).
    void stockAgeChart_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // under a week, a week to a month
        zoneRows({{"2", "0"}, {"1", "1"}, {"1", "1"}, {"2", "0"}});
    }
    void stockAgeChart()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        RavelClock::setNowMs(QDateTime(QDate(2026, 6, 17), QTime(13, 0), Qt::UTC).toMSecsSinceEpoch());
        QObject owner;
        auto filter = [&] {
            auto *f = new ProductFilterModel();
            f->setParent(&owner);
            f->setRangestart(QDate(2026, 6, 1));
            f->setRangeend(QDate(2026, 6, 17));
            f->setLocation(QStringLiteral("location:1"));
            return f;
        };
        ReportTableModel m(&owner);
        m.setReporttype(QStringLiteral("stockagechart"));
        m.setFilter1(filter());
        m.setFilter2(filter());
        QVERIFY(QTest::qWaitFor([&] { return m.dataready() && !m.loading(); }, 30000));
        QMap<QString, QString> bands;
        for (int r = 0; r < m.rowCount(); ++r)
            bands.insert(m.get(r).value("agegroup").toString(), m.get(r).value("total1").toString());
        QCOMPARE((QStringList{bands.value("Less than 1 week old"), bands.value("Between 1 week and 1 month old")}), expected);
    }

    // The report generator's stock age drill-down lists what its ring
    // counts, in local days: four items tagged at local 00:30 and 23:30 on
    // today-7 (E51, E52: under a week) and today-8 (E53, E54: a week to a
    // month), their UTC texts worked out by hand. The clock-change rows
    // put today-7 on the day the clocks change.
    void stockAgeDrillDown_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("created"); // E51..E54
        const QDateTime newYear(QDate(2027, 1, 1), QTime(9, 0), Qt::UTC); // today 1 January everywhere
        QTest::newRow("UTC") << QByteArray("UTC") << newYear
                             << QStringList{"2026-12-25 00:30:00", "2026-12-25 23:30:00", "2026-12-24 00:30:00",
                                            "2026-12-24 23:30:00"};
        QTest::newRow("Auckland") << QByteArray("Pacific/Auckland") << newYear
                                  << QStringList{"2026-12-24 11:30:00", "2026-12-25 10:30:00", "2026-12-23 11:30:00",
                                                 "2026-12-24 10:30:00"};
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << newYear
                                 << QStringList{"2026-12-24 19:00:00", "2026-12-25 18:00:00", "2026-12-23 19:00:00",
                                                "2026-12-24 18:00:00"};
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << newYear
                                     << QStringList{"2026-12-25 08:30:00", "2026-12-26 07:30:00", "2026-12-24 08:30:00",
                                                    "2026-12-25 07:30:00"};
        // 14 March 2027, clocks forward at 02:00 (PST -8 to PDT -7); now 21 March noon PDT
        QTest::newRow("Los Angeles, clocks forward") << QByteArray("America/Los_Angeles")
                                                     << QDateTime(QDate(2027, 3, 21), QTime(19, 0), Qt::UTC)
                                                     << QStringList{"2027-03-14 08:30:00", "2027-03-15 06:30:00",
                                                                    "2027-03-13 08:30:00", "2027-03-14 07:30:00"};
        // 4 April 2027, clocks back at 03:00 (NZDT +13 to NZST +12); now 11 April noon NZST
        QTest::newRow("Auckland, clocks back") << QByteArray("Pacific/Auckland")
                                               << QDateTime(QDate(2027, 4, 11), QTime(0, 0), Qt::UTC)
                                               << QStringList{"2027-04-03 11:30:00", "2027-04-04 11:30:00",
                                                              "2027-04-02 11:30:00", "2027-04-03 10:30:00"};
    }
    void stockAgeDrillDown()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, created);
        useZone(zone);
        RavelClock::setNowMs(now.toMSecsSinceEpoch());
        QVERIFY(exec("INSERT OR IGNORE INTO locations (location_id, title, quantity_id, status) VALUES (5, 'Depot', 500, 0)"));
        for (int i = 0; i < 4; ++i) {
            const int id = 51 + i;
            QVERIFY(exec(QStringLiteral("INSERT OR REPLACE INTO transponders (transponder_id, epc, status) VALUES (%1, 'E%1', 0)").arg(id)));
            QVERIFY(exec(QStringLiteral("INSERT OR REPLACE INTO productinstances (productinstance_id, product_id, transponder_id, "
                                        "created, status) VALUES (%1, 1, %1, '%2', 0)")
                             .arg(id)
                             .arg(created.at(i))));
            QVERIFY(exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 500, %1, 0 "
                                        "WHERE NOT EXISTS (SELECT 1 FROM quantitytags WHERE quantity_id=500 AND productinstance_id=%1)")
                             .arg(id)));
        }
        QObject owner;
        auto *filter = new ProductFilterModel();
        filter->setParent(&owner);
        filter->setLocation(QStringLiteral("location:5"));
        ReportTableModel ring(&owner);
        ring.setReporttype(QStringLiteral("stockagechart"));
        ring.setFilter1(filter);
        ring.setFilter2(filter);
        QVERIFY(QTest::qWaitFor([&] { return ring.dataready() && !ring.loading(); }, 30000));
        const QMap<QString, QStringList> expected{{"Less than 1 week old", {"E51", "E52"}},
                                                  {"Between 1 week and 1 month old", {"E53", "E54"}}};
        int checked = 0;
        for (int r = 0; r < ring.rowCount(); ++r) {
            const QVariantMap band = ring.get(r);
            const QString group = band.value("agegroup").toString();
            if (!expected.contains(group))
                continue;
            ++checked;
            // as the tab does: the band's first day to the day after its last
            ProductQuantityTableModel list;
            list.loadFilteredStockByAge(filter, QDate::fromString(band.value("rangestart").toString(), Qt::ISODate),
                                        QDate::fromString(band.value("rangeend").toString(), Qt::ISODate).addDays(1));
            QStringList tags = list.getTags();
            tags.sort();
            QCOMPARE(band.value("total1").toInt(), 2);
            QCOMPARE(tags, expected.value(group));
        }
        QCOMPARE(checked, 2);
    }

    // The stock age report's bands count months back from the store's local
    // date, as its Newest Age counts days: one item, tagged at the time
    // given, read at `now`. Worked by hand (the band is the one the local
    // day falls in; the day N months back is N months old).
    void stockAgeBands_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("expected"); // Newest Age|band
        // local noon 30 January read at 05:00 on 1 March (NZDT +13): 30 days, past 1 February
        QTest::newRow("Auckland") << QByteArray("Pacific/Auckland") << QDateTime(QDate(2027, 2, 28), QTime(16, 0), Qt::UTC)
                                  << "2027-01-29 23:00:00" << "30|1 to 2 month";
        // local noon 30 January read at 18:00 on 28 February (PST -8): 29 days, after 28 January
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles")
                                     << QDateTime(QDate(2027, 3, 1), QTime(2, 0), Qt::UTC) << "2027-01-30 20:00:00"
                                     << "29|Less than a month";
        // local noon 30 January read at 02:00 on 1 March (IST +5:30)
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << QDateTime(QDate(2027, 2, 28), QTime(20, 30), Qt::UTC)
                                 << "2027-01-30 06:30:00" << "30|1 to 2 month";
        // local 23:45 on 13 March (PST) read at 00:30 on 14 April (PDT -7): 32 days, before 14 March
        QTest::newRow("Los Angeles, clocks forward between")
            << QByteArray("America/Los_Angeles") << QDateTime(QDate(2027, 4, 14), QTime(7, 30), Qt::UTC)
            << "2027-03-14 07:45:00" << "32|1 to 2 month";
        // tagged at 10:00 on 1 December, read at 09:00 on 1 January: a month old to the day
        QTest::newRow("UTC") << QByteArray("UTC") << QDateTime(QDate(2027, 1, 1), QTime(9, 0), Qt::UTC)
                             << "2026-12-01 10:00:00" << "31|1 to 2 month";
    }
    void stockAgeBands()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QString, created);
        QFETCH(QString, expected);
        useZone(zone);
        RavelClock::setNowMs(now.toMSecsSinceEpoch());
        QVERIFY(exec("INSERT OR IGNORE INTO locations (location_id, title, quantity_id, status) VALUES (6, 'Annex', 600, 0)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) SELECT 600, 2, 1 "
                     "WHERE NOT EXISTS (SELECT 1 FROM quantityproducts WHERE quantity_id=600)"));
        QVERIFY(exec(QStringLiteral("INSERT OR REPLACE INTO productinstances (productinstance_id, product_id, created, status) "
                                    "VALUES (60, 2, '%1', 0)")
                         .arg(created)));
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 600, 60, 0 "
                     "WHERE NOT EXISTS (SELECT 1 FROM quantitytags WHERE quantity_id=600 AND productinstance_id=60)"));
        ReportStockAge age;
        age.setLocationID(6);
        age.reset();
        QCOMPARE(age.rowCount(), 1);
        QString band;
        for (const QVariant &slice : age.chartdata())
            if (slice.toMap().value("value").toDouble() > 0)
                band += slice.toMap().value("label").toString();
        QCOMPARE(role(age, 0, "Newest Age").toString() + "|" + band, expected);
    }

    // A sale's date on its page and in the list, whichever form it was written in.
    void saleDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // the handheld's sale, the desktop's
        zoneRows({{"2026-12-30 08:03:10", "2026-12-30 02:00:00"},
                  {"2026-12-30 00:03:10", "2026-12-29 18:00:00"},
                  {"2026-12-30 21:03:10", "2026-12-30 15:00:00"},
                  {"2026-12-30 13:33:10", "2026-12-30 07:30:00"}});
    }
    void saleDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        for (int id : {1, 2}) {
            OrderModel order;
            order.setOrder_id(id);
            QCOMPARE(wall(order.saledate()), expected.at(id - 1));
        }
        OrdersModel list;
        QCOMPARE(list.rowCount(), 2);
        // newest sale first
        QCOMPARE(role(list, 0, "saledate").toString(), textDate(expected.at(0)));
        QCOMPARE(role(list, 1, "saledate").toString(), textDate(expected.at(1)));
    }

    // The shipment page's history Date and the handheld's stock by
    // shipment title, both stored 13:31 UTC; Track & Trace's Tagged.
    void shipmentAndTagTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // shipment, tagged
        zoneRows({{"2026-12-30 13:31:00", "2026-12-30 23:30:00"},
                  {"2026-12-30 05:31:00", "2026-12-30 15:30:00"},
                  {"2026-12-31 02:31:00", "2026-12-31 12:30:00"},
                  {"2026-12-30 19:01:00", "2026-12-31 05:00:00"}});
    }
    void shipmentAndTagTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        ShipmentHistoryModel history;
        history.load(1);
        QCOMPARE(history.rowCount(), 1);
        QCOMPARE(role(history, 0, "created").toString(), expected.at(0));
        QCOMPARE(history.get(0).value("created").toString(), expected.at(0));
        ShipmentsStockModel byShipment;
        byShipment.setProduct_id(2);
        QCOMPARE(byShipment.rowCount(), 2); // the shipment and the total
        QCOMPARE(byShipment.data(byShipment.index(0, 0), Qt::UserRole + 1).toString(),
                 expected.at(0) + QStringLiteral(" (Spring)<br>Shop => Shop"));
        ProductInstancesModel tags;
        tags.searchEpcs({"E7"});
        QCOMPARE(tags.rowCount(), 1);
        QCOMPARE(role(tags, 0, "created").toString(), expected.at(1));
    }

    // Every other stored time read into a date-time: an area's Created and
    // Modified, a device's last sync, a transfer's answer and a campaign's
    // dates.
    void otherStoredTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // area created, modified, last sync, responded, campaign
        zoneRows({{"2026-12-30 12:44:00", "2026-12-31 10:05:00", "2026-12-30 15:51:00", "2026-12-30 02:00:00", "2026-12-31 11:00:00"},
                  {"2026-12-30 04:44:00", "2026-12-31 02:05:00", "2026-12-30 07:51:00", "2026-12-29 18:00:00", "2026-12-31 03:00:00"},
                  {"2026-12-31 01:44:00", "2026-12-31 23:05:00", "2026-12-31 04:51:00", "2026-12-30 15:00:00", "2027-01-01 00:00:00"},
                  {"2026-12-30 18:14:00", "2026-12-31 15:35:00", "2026-12-30 21:21:00", "2026-12-30 07:30:00", "2026-12-31 16:30:00"}});
    }
    void otherStoredTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        AreaModel area;
        area.load(1);
        DeviceModel device;
        device.load(1);
        StockTransferRequestModel request;
        request.load(1);
        const QStringList got{wall(area.created()), wall(area.modified()), wall(device.lastsync()), wall(request.responded()),
                              wall(CampaignModel::readDate(QStringLiteral("2026-12-31 11:00:00")))};
        QCOMPARE(got, expected);
    }

    // A product line of a stock set (the handheld's product cards, the
    // location tables): the product's Created and Modified.
    void quantityLine_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected");
        zoneRows({{"2026-06-01 20:00:00"}, {"2026-06-01 13:00:00"}, {"2026-06-02 08:00:00"}, {"2026-06-02 01:30:00"}});
    }
    void quantityLine()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        ProductQuantityTableModel set;
        set.load(100);
        QCOMPARE(set.rowCount(), 1);
        QCOMPARE(role(set, 0, "created").toString(), textDate(expected.at(0)));
        QCOMPARE(role(set, 0, "modified").toString(), textDate(expected.at(0)));
    }

    // A stock set's age filter in whole local days: at 10:00 UTC on 15 June
    // (the 15th in all four zones) seven days back is the local 8th. E8,
    // tagged 20:00 UTC on the 7th, is already the 8th in Auckland and
    // Kolkata; E9, 10:00 UTC on the 8th, is the 8th everywhere.
    void stockAgeFilter_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // younger than 7 days, older than 7 days
        zoneRows({{"1", "1"}, {"1", "1"}, {"2", "0"}, {"2", "0"}});
    }
    void stockAgeFilter()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        RavelClock::setNowMs(QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(exec("INSERT OR IGNORE INTO transponders (transponder_id, epc, status, created) VALUES "
                     "(8, 'E8', 0, '2026-06-07 20:00:00'), (9, 'E9', 0, '2026-06-08 10:00:00')"));
        QVERIFY(exec("INSERT OR IGNORE INTO productinstances (productinstance_id, product_id, transponder_id, created, "
                     "status) VALUES (8, 2, 8, '2026-06-07 20:00:00', 0), (9, 2, 9, '2026-06-08 10:00:00', 0)"));
        QStringList got;
        for (const char *key : {"stockyoungerdays", "stockolderdays"}) {
            ProductQuantityTableModel set;
            set.addTags({"E8", "E9"});
            set.setFiltermap({{QString::fromLatin1(key), 7}});
            got << QString::number(set.totalfilteredquantity());
        }
        QCOMPARE(got, expected);
    }

    // The tags behind an age band of the stock breakdown, in whole local
    // days: at 13:00 UTC on 17 June the item tagged 04:00 UTC on the 10th
    // is under a week old in UTC and Kolkata, over it in Los Angeles and
    // Auckland.
    void stockByAgeBand_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected"); // under a week, a week to a month
        zoneRows({{"1", "0"}, {"0", "1"}, {"0", "1"}, {"1", "0"}});
    }
    void stockByAgeBand()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        RavelClock::setNowMs(QDateTime(QDate(2026, 6, 17), QTime(13, 0), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(exec("INSERT OR IGNORE INTO locations (location_id, title, quantity_id, status) VALUES (2, 'Back', 200, 0)"));
        QVERIFY(exec("INSERT OR IGNORE INTO transponders (transponder_id, epc, status) VALUES (20, 'E20', 0)"));
        QVERIFY(exec("INSERT OR IGNORE INTO productinstances (productinstance_id, product_id, transponder_id, created, "
                     "status) VALUES (20, 1, 20, '2026-06-10 04:00:00', 0)"));
        QVERIFY(exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 200, 20, 0 "
                     "WHERE NOT EXISTS (SELECT 1 FROM quantitytags WHERE quantity_id=200 AND productinstance_id=20)"));
        QStringList got;
        for (const char *band : {"Less than 1 week old", "Between 1 week and 1 month old"}) {
            ProductQuantityTableModel set;
            set.loadStockByAge(2, QString::fromLatin1(band));
            got << QString::number(set.getTags().size());
        }
        QCOMPARE(got, expected);
    }

    // The product cards' Created and Modified.
    void productCard_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("expected");
        zoneRows({{"2026-12-30 08:03:10", "2026-12-30 23:30:00"},
                  {"2026-12-30 00:03:10", "2026-12-30 15:30:00"},
                  {"2026-12-30 21:03:10", "2026-12-31 12:30:00"},
                  {"2026-12-30 13:33:10", "2026-12-31 05:00:00"}});
    }
    void productCard()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, expected);
        useZone(zone);
        ProductModel product;
        product.load(1);
        QCOMPARE(wall(product.created()), expected.at(0));
        QCOMPARE(wall(product.modified()), expected.at(1));
    }
};

RAVEL_TEST_MAIN(TestStoreZone)
#include "tst_storezone.moc"
