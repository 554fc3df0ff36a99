// Store-wide reports: items sold per day over the calendar, and stock per
// brand over the live locations with its pie entries.

#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "twolocationfixture.h"

#include "models/reports/reportcomparison.h"
#include "models/reports/reportpointofsale.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>

using SqlTest::exec;

namespace {

QVariant cell(const QAbstractItemModel &m, int row, const char *name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

int rowOfDay(const ReportPointOfSale &m, const QString &day)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (cell(m, i, "dt").toString() == day)
            return i;
    return -1;
}

} // namespace

class TestReportStoreWide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        fillTwoLocations();
        // Stock sets: location 1 (set 30), location 2 (set 31), and a closed
        // location 4 whose stock counts nowhere.
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (4, 'Closed', 32, 1)");
        exec("INSERT INTO brands (brand_id, title) VALUES (3, 'Zed')");
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (30, 1, 5), (30, 3, 2), (31, 2, 1), (32, 1, 100)");
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 10));
    }

    void salesPerDay_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("total");
        QTest::newRow("all: day before the range") << 0 << "2026-02-28" << 9;
        QTest::newRow("all: first location") << 0 << "2026-03-02" << 5;
        QTest::newRow("all: second location") << 0 << "2026-03-03" << 3;
        QTest::newRow("all: the last day") << 0 << "2026-03-10" << 2;
        QTest::newRow("all: no sales") << 0 << "2026-03-04" << 0;
        QTest::newRow("one: own sale") << 1 << "2026-03-02" << 5;
        QTest::newRow("one: other location's sale") << 1 << "2026-03-03" << 0;
        QTest::newRow("two: own sale") << 2 << "2026-03-03" << 3;
    }

    void salesPerDay()
    {
        QFETCH(int, location);
        QFETCH(QString, day);
        QFETCH(int, total);
        ReportPointOfSale m;
        QSignalSpy ids(&m, &ReportPointOfSale::location_idChanged);
        QSignalSpy charts(&m, &ReportPointOfSale::chartdataChanged);
        m.setLocation_id(location);
        QCOMPARE(ids.count(), 1); // also when unchanged
        QCOMPARE(charts.count(), 1);
        QCOMPARE(m.count(), ReportPointOfSale::kDays);
        QCOMPARE(cell(m, 0, "dt").toString(), QString("2026-02-09"));
        QCOMPARE(cell(m, m.count() - 1, "dt").toString(), QString("2026-03-10"));
        const int r = rowOfDay(m, day);
        QVERIFY(r >= 0);
        QCOMPARE(cell(m, r, "total").toInt(), total);
        QCOMPARE(m.chartdata().value("datasets").toList().first().toMap().value("data").toList().at(r).toInt(), total);
    }

    void chartLabelsAndRoles()
    {
        ReportPointOfSale m;
        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(roles.value(257), QByteArray("dt"));
        QCOMPARE(roles.value(259), QByteArray("total"));
        QCOMPARE(roles.value(260), QByteArray("statuslabel"));
        QCOMPARE(roles.value(261), QByteArray("type"));
        QVERIFY(!m.data(m.index(0, 0), 256).isValid());
        QVERIFY(!m.data(m.index(0, 0), 260).isValid());
        const QVariantList labels = m.chartdata().value("labels").toList();
        QCOMPARE(labels.size(), m.count());
        for (int i = 0; i < m.count(); ++i)
            QCOMPARE(labels.at(i).toString(), cell(m, i, "dw").toInt() == 1 ? cell(m, i, "dt").toString() : QString());
        const QVariantMap set = m.chartdata().value("datasets").toList().first().toMap();
        QCOMPARE(set.value("label").toString(), QString("Sales Over Time"));
        QCOMPARE(m.chartdata().value("scaleSteps").toInt(), 10);
        // A window ending a day earlier leaves the last day's sale out.
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 9));
        m.reset();
        QCOMPARE(rowOfDay(m, "2026-03-10"), -1);
        QCOMPARE(cell(m, rowOfDay(m, "2026-02-08"), "total").toInt(), 0);
        ReportPointOfSale::setLastDayForTesting(QDate(2026, 3, 10));
        QSignalSpy again(&m, &ReportPointOfSale::chartdataChanged);
        m.refresh();
        QCOMPARE(again.count(), 1);
    }

    void brandStock_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantList>("pie");
        const QVariantList planogram{QVariantMap{{"label", "Alpha"}, {"value", 6}, {"color", "#F15854"}},
                                     QVariantMap{{"label", "Beta"}, {"value", 2}, {"color", "#FAA43A"}}};
        QTest::newRow("planogram performance") << "planogram" << planogram;
        QTest::newRow("manufacturer comparison") << "manufacturer" << QVariantList{};
        QTest::newRow("category comparison")
            << "category"
            << QVariantList{QVariantMap{{"label", "Armani"}, {"value", 13}, {"color", "#F15854"}},
                            QVariantMap{{"label", "Gucci"}, {"value", 16}, {"color", "#B2912F"}}};
    }

    void brandStock()
    {
        QFETCH(QString, type);
        QFETCH(QVariantList, pie);
        std::unique_ptr<ReportBrandComparisonBase> m;
        if (type == "planogram")
            m.reset(new ReportPlanogramPerformance);
        else if (type == "manufacturer")
            m.reset(new ReportManufacturerComparison);
        else
            m.reset(new ReportCategoryComparison);
        // Every brand by title; Alpha's stock at the closed location is left out.
        QCOMPARE(m->count(), 3);
        QCOMPARE(cell(*m, 0, "brand").toString(), QString("Alpha"));
        QCOMPARE(cell(*m, 0, "total").toInt(), 6);
        QCOMPARE(cell(*m, 1, "total").toInt(), 2);
        QCOMPARE(cell(*m, 2, "brand").toString(), QString("Zed"));
        QCOMPARE(cell(*m, 2, "total").toInt(), 0);
        QCOMPARE(m->roleNames().value(259), QByteArray("statuslabel"));
        if (type == "manufacturer") {
            QCOMPARE(m->chartdata().size(), 2);
            for (const QVariant &v : m->chartdata())
                QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(v.toMap().value("color").toString()).hasMatch());
            QCOMPARE(m->chartdata().at(1).toMap().value("value").toInt(), 2);
        } else {
            QCOMPARE(m->chartdata(), pie);
        }
        const QVariantMap bar = m->chartDataBar().value(0).toMap();
        QCOMPARE(bar.value("labels").toStringList(), QStringList({"January", "Feberuary", "March"}));
        QCOMPARE(bar.value("datasets").toMap().value("strokecolor").toString(), QString("#48A4D1"));

        QSignalSpy pieSpy(m.get(), &ReportBrandComparisonBase::chartdataChanged);
        QSignalSpy barSpy(m.get(), &ReportBrandComparisonBase::barChartdataChanged);
        m->setLocationIDFirst(2);
        m->setStartDate(QDate(2020, 1, 1));
        QCOMPARE(pieSpy.count(), 0);
        QCOMPARE(m->locationIDFirst(), 2);
        m->reset();
        QCOMPARE(pieSpy.count(), 1);
        QCOMPARE(barSpy.count(), 1);
    }

    void paletteWrapsAfterNine()
    {
        for (int i = 0; i < 9; ++i) {
            exec(QString("INSERT INTO brands (brand_id, title) VALUES (%1, 'M%1')").arg(100 + i));
            exec(QString("INSERT INTO products (product_id, brand_id) VALUES (%1, %1)").arg(100 + i));
            exec(QString("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (31, %1, 1)").arg(100 + i));
        }
        ReportPlanogramPerformance m;
        const QVariantList pie = m.chartdata();
        QCOMPARE(pie.size(), 11);
        QCOMPARE(pie.at(9).toMap().value("color").toString(), QString("#F15854"));
        QCOMPARE(pie.at(10).toMap().value("color").toString(), QString("#FAA43A"));
        exec("DELETE FROM quantityproducts WHERE product_id >= 100");
        exec("DELETE FROM products WHERE product_id >= 100");
        exec("DELETE FROM brands WHERE brand_id >= 100");
    }

    void failingStatementLeavesNothing()
    {
        exec("ALTER TABLE brands RENAME TO brands_away");
        ReportPlanogramPerformance m;
        ReportCategoryComparison c;
        exec("ALTER TABLE brands_away RENAME TO brands");
        QCOMPARE(m.count(), 0);
        QCOMPARE(m.roleNames().value(257), QByteArray("statuslabel"));
        QVERIFY(m.chartdata().isEmpty());
        QCOMPARE(c.chartdata().size(), 2);
        QCOMPARE(m.chartDataBar().size(), 1);
    }
};

RAVEL_TEST_MAIN(TestReportStoreWide)
#include "tst_reportstorewide.moc"
