// Money in the account's currency: brand sales keep the currency's
// decimals (three for the dinars and the rial), in the table and in its
// CSV export, and currency text is written in Latin digits whatever the
// currency's locale writes, so an export reads in a spreadsheet.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/ravelhelper.h"
#include "app/tableexport.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reporttablemodel.h"
#include "models/products/productfiltermodel.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using SqlTest::exec;

// The tests compare exact strings rather than doubles, so a wrong rounding or a stray binary tail
// fails. The rows that initTestCase() inserts are shared; the only thing a test then changes in
// the database is the client's currency, which it sets from its data row before building a model,
// so the tests do not depend on each other's order. Qt Test runs a test slot once for each row
// added by the slot of the same name ending in _data.
class TestReportMoney : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the tests. An order is tied to its products by quantity_id: order 1
    // carries quantity 11, whose rows are one ring and three bands.
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Store', 'GBP')"));
        QVERIFY(exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Aurelia'), (2, 'Borealis')"));
        QVERIFY(exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'One', 0, 0), "
                     "(2, 'Two', 0, 0)"));
        // The band and chain prices have four decimals, more than any currency tested, so rounding
        // a price too early shows up. A band cut to 0.333 would make Aurelia 2.127 + 0.999 = 3.126
        // in dinars, not 3.127, and a chain raised to 10.001 would make Borealis 20.002, not
        // 20.001.
        QVERIFY(exec("INSERT INTO products (product_id, title, brand_id, price, status) VALUES "
                     "(1, 'Ring', 1, 2.127, 0), (2, 'Band', 1, 0.3333, 0), (3, 'Chain', 2, 10.0005, 0)"));
        // location 1 sells 1 ring and 3 bands of Aurelia, 2 chains of
        // Borealis; location 2 one ring
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
                     "(11, 1, 1), (11, 2, 3), (12, 3, 2), (21, 1, 1)"));
        QVERIFY(exec("INSERT INTO orders (order_id, location_id, quantity_id, saledate, created, status) VALUES "
                     "(1, 1, 11, '2026-03-02 10:00:00', '2026-03-02 10:00:00', 0), "
                     "(2, 1, 12, '2026-03-03 10:00:00', '2026-03-03 10:00:00', 0), "
                     "(3, 2, 21, '2026-03-04 10:00:00', '2026-03-04 10:00:00', 0)"));
        // location 3 sells 3 pins at 1.1 and 3 rings on the 5th
        QVERIFY(exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (3, 'Three', 0, 0)"));
        QVERIFY(exec("INSERT INTO products (product_id, title, brand_id, price, status) VALUES (4, 'Pin', 2, 1.1, 0)"));
        QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (31, 4, 3), (31, 1, 3)"));
        // This order lies inside the dates brandSales() asks for, so only its location keeps it
        // out of those sums. It is also the one order on the 5th, which lets the single-day tests
        // expect exactly two products.
        QVERIFY(exec("INSERT INTO orders (order_id, location_id, quantity_id, saledate, created, status) VALUES "
                     "(4, 3, 31, '2026-03-05 10:00:00', '2026-03-05 10:00:00', 0)"));
    }

    // Aurelia at one: 2.127 + 3 x 0.3333 = 3.1269; at two: 2.127.
    // Borealis at one: 2 x 10.0005 = 20.001.
    void brandSales_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("aurelia"); // location 1, location 2
        QTest::addColumn<QStringList>("borealis");
        QTest::newRow("KWD") << "KWD" << QStringList{"3.127", "2.127"} << QStringList{"20.001", "0"};
        QTest::newRow("BHD") << "BHD" << QStringList{"3.127", "2.127"} << QStringList{"20.001", "0"};
        QTest::newRow("OMR") << "OMR" << QStringList{"3.127", "2.127"} << QStringList{"20.001", "0"};
        QTest::newRow("JOD") << "JOD" << QStringList{"3.127", "2.127"} << QStringList{"20.001", "0"};
        // The same sum of 3.1269 reads 3.127, 3.13 or 3 with three, two or no decimals. Trailing
        // zeros are dropped, so 20.001 in pounds is 20 and not 20.00, and a brand without sales at
        // a location shows 0 rather than an empty cell.
        QTest::newRow("GBP") << "GBP" << QStringList{"3.13", "2.13"} << QStringList{"20", "0"};
        QTest::newRow("JPY") << "JPY" << QStringList{"3", "2"} << QStringList{"20", "0"};
    }
    void brandSales()
    {
        QFETCH(QString, currency);
        QFETCH(QStringList, aurelia);
        QFETCH(QStringList, borealis);
        // The update has no WHERE, so whichever client row a report reads carries this currency.
        // It has to come before the model is created and filled.
        QVERIFY(exec("UPDATE client SET recurringcurrency=?", {currency}));
        ReportSales m;
        m.setLocationIDFirst(1);
        m.setLocationIDSecond(2);
        m.setStartDate(QDate(2026, 3, 1));
        m.setEndDate(QDate(2026, 3, 10));
        // The filters are set first and reset() comes last. The row count is read straight
        // afterwards with no wait, so the rows must be in place when reset() returns.
        m.reset();
        QCOMPARE(m.rowCount(), 2);
        const QHash<int, QByteArray> roles = m.roleNames();
        QHash<QString, QStringList> shown;
        for (int r = 0; r < m.rowCount(); ++r) {
            // Looks the role number up by its name, so the test does not depend on role numbers.
            // For a name the model lacks, QHash::key() gives 0, which is Qt::DisplayRole.
            const auto value = [&](const char *name) { return m.data(m.index(r, 0), roles.key(name)); };
            shown.insert(value("Brand").toString(),
                         {value("Total Sale (Location 1)").toString(), value("Total Sale (Location 2)").toString()});
        }
        QCOMPARE(shown.value("Aurelia"), aurelia);
        QCOMPARE(shown.value("Borealis"), borealis);

        // the export writes the same amounts, in Latin digits with a dot
        QTemporaryDir dir;
        const QString path = dir.filePath("Brand Sales Report.csv");
        QVERIFY(TableExport::writeCsv(&m, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Rows end in CRLF, and skipping empty parts drops the piece after the last one. Two
        // brands and the heading line make the three lines expected.
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Whole lines are matched, so extra decimals or added quotes fail. In dinars the line is
        // Aurelia,3.127,2.127,1, its last field equal to the brand_id inserted above.
        QVERIFY2(lines.contains("Aurelia," + aurelia.join(',') + ",1"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("Borealis," + borealis.join(',') + ",2"), qPrintable(lines.join('\n')));
    }

    // The product interaction report's Total Income and its daily sales
    // chart: 3 x 1.1 = 3.3 and 3 x 2.127 = 6.381 (6.380999999999999 as a
    // double), 9.681 on the day, to the currency's decimals; the CSV
    // writes the table's figures.
    void productIncome_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("income"); // pin, ring, the day at location 3
        QTest::newRow("GBP") << "GBP" << QStringList{"3.3", "6.38", "9.68"};
        QTest::newRow("KWD") << "KWD" << QStringList{"3.3", "6.381", "9.681"};
        // The day's figure is rounded after adding: 3.3 + 6.381 = 9.681 gives 10 yen, although the
        // two rounded rows, 3 and 6, add up to 9.
        QTest::newRow("JPY") << "JPY" << QStringList{"3", "6", "10"};
    }
    void productIncome()
    {
        QFETCH(QString, currency);
        QFETCH(QStringList, income);
        QVERIFY(exec("UPDATE client SET recurringcurrency=?", {currency}));
        ReportProductInteraction r;
        r.setStartDate(QDate(2026, 3, 5));
        r.setEndDate(QDate(2026, 3, 5));
        r.setLocationIDFirst(3);
        SqlQueryModel *t = r.tablesales();
        // Rows may arrive after tablesales() has returned, so this keeps the event loop running
        // until both products are there, for 30 seconds at most.
        QVERIFY(QTest::qWaitFor([&] { return t->rowCount() == 2; }, 30000));
        QMap<QString, QString> shown;
        for (int row = 0; row < t->rowCount(); ++row)
            shown.insert(t->record(row).value("title").toString(), t->record(row).value("income1").toString());
        QCOMPARE(shown.value("Pin"), income.at(0));
        QCOMPARE(shown.value("Ring"), income.at(1));
        // A missing key or index gives an empty value at each step, ending in an empty list, and
        // the size check then stops the test before at(0) is reached. One day in the range means
        // one point.
        const QVariantList day = r.chartsales().value("datasets").toList().value(0).toMap().value("data").toList();
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0).toString(), income.at(2));

        QTemporaryDir dir;
        const QString path = dir.filePath("Sales Report.csv");
        QVERIFY(TableExport::writeCsv(t, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        // The commas on both sides make the match cover a whole field, so 6.38 is not found inside
        // 6.381 or 6.380999999999999.
        QVERIFY2(csv.contains("," + income.at(0) + ",") && csv.contains("," + income.at(1) + ","), qPrintable(csv));
        // A long run of zeros marks an unrounded double such as 3.3000000000000003, whichever
        // column it lands in.
        QVERIFY2(!csv.contains("0000000"), qPrintable(csv));
    }

    // Products by Revenue, View All: 3 pins at 1.1 (3.3000000000000003 as
    // a double) and 3 rings at 2.127 (6.380999999999999) at location 3,
    // each to the currency's decimals; the CSV writes the same figures.
    void revenueRanking_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("ring");
        QTest::newRow("GBP") << "GBP" << "3.3" << "6.38";
        QTest::newRow("EUR") << "EUR" << "3.3" << "6.38";
        QTest::newRow("JPY") << "JPY" << "3" << "6";
        QTest::newRow("KWD") << "KWD" << "3.3" << "6.381";
    }
    void revenueRanking()
    {
        QFETCH(QString, currency);
        QFETCH(QString, pin);
        QFETCH(QString, ring);
        QVERIFY(exec("UPDATE client SET recurringcurrency=?", {currency}));
        // Declared before the model, so the model is destroyed first and the filters, which owner
        // deletes as their parent, outlive it.
        QObject owner;
        auto filter = [&owner](const QString &location) {
            auto *f = new ProductFilterModel();
            f->setParent(&owner);
            f->setRangestart(QDate(2026, 3, 5));
            f->setRangeend(QDate(2026, 3, 5));
            f->setLocation(location);
            return f;
        };
        // Location 2 has its only order on the 4th, so the second filter covers no sales and
        // total1 holds the location 3 figures under test.
        ReportTableModel m(&owner, "topprofitproductsfull", filter("location:3"), filter("location:2"));
        QVERIFY(QTest::qWaitFor([&] { return m.dataready() && !m.loading(); }, 30000));
        QMap<QString, QString> shown;
        for (int row = 0; row < m.rowCount(); ++row) {
            const QVariantMap r = m.get(row);
            // Leaves out products without revenue at location 3, so that the key check below sees
            // just what was sold there.
            if (r.value("total1").toDouble() > 0)
                shown.insert(r.value("title").toString(), r.value("total1").toString());
        }
        // QMap returns its keys sorted, so this holds whatever order the model ranks its rows in.
        QCOMPARE(shown.keys(), (QStringList{"Pin", "Ring"}));
        QCOMPARE(shown.value("Pin"), pin);
        QCOMPARE(shown.value("Ring"), ring);

        QTemporaryDir dir;
        const QString path = dir.filePath("Products by Revenue.csv");
        QVERIFY(TableExport::writeCsv(&m, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // The comparisons of value(0) below rely on total1 being the first column.
        QVERIFY2(lines.value(0).startsWith("total1,percent1,"), qPrintable(lines.value(0)));
        // If a product is missing from the export its list stays empty, and value(0) then gives an
        // empty string that fails the comparison instead of reading out of range.
        QStringList pinLine, ringLine;
        for (const QString &line : lines) {
            const QStringList fields = line.split(',');
            if (fields.contains("Pin"))
                pinLine = fields;
            else if (fields.contains("Ring"))
                ringLine = fields;
        }
        QCOMPARE(pinLine.value(0), pin);
        QCOMPARE(ringLine.value(0), ring);
    }

    // Currency text: the currency's symbol and decimals, Latin digits.
    void currencyText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("digits"); // the amount's part of the text
        QTest::addColumn<QString>("symbol");
        QTest::newRow("KWD") << "KWD" << 1234.567 << "1,234.567" << QString::fromUtf8("د.ك.");
        QTest::newRow("BHD") << "BHD" << 2.127 << "2.127" << QString::fromUtf8("د.ب.");
        // Unlike the report figures, currency text keeps its trailing zeros and groups thousands:
        // 1234.5 becomes 1,234.50.
        QTest::newRow("SAR") << "SAR" << 1234.5 << "1,234.50" << QString::fromUtf8("ر.س.");
        QTest::newRow("AED") << "AED" << 1234.5 << "1,234.50" << QString::fromUtf8("د.إ.");
        QTest::newRow("EGP") << "EGP" << 1234.5 << "1,234.50" << QString::fromUtf8("ج.م.");
        QTest::newRow("BDT") << "BDT" << 1234.5 << "1,234.50" << QString::fromUtf8("৳");
        QTest::newRow("NPR") << "NPR" << 1234.5 << "1,234.50" << QString::fromUtf8("नेरू");
        QTest::newRow("GBP") << "GBP" << 1234.5 << "1,234.50" << QString::fromUtf8("£");
        // The expected symbol is the full-width yen sign, U+FFE5, which does not compare equal to
        // the narrow U+00A5.
        QTest::newRow("JPY") << "JPY" << 1234.0 << "1,234" << QString::fromUtf8("￥");
    }
    void currencyText()
    {
        QFETCH(QString, code);
        QFETCH(double, amount);
        QFETCH(QString, digits);
        QFETCH(QString, symbol);
        const QString text = RavelHelper::formatCurrency(amount, code).toString();
        // Amount and symbol are looked for separately, so neither the symbol's side nor the
        // spacing between them is fixed here.
        QVERIFY2(text.contains(digits) && text.contains(symbol), qPrintable(code + ": " + text));
        // QChar::isDigit() is true for decimal digits of any script, so an Arabic-Indic or Bengali
        // digit gets past the first condition and fails the range check, while letters, signs and
        // separators are let through.
        for (const QChar c : text)
            QVERIFY2(!c.isDigit() || (c >= QLatin1Char('0') && c <= QLatin1Char('9')), qPrintable(code + ": " + text));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would not be linked in.
RAVEL_TEST_MAIN(TestReportMoney)
#include "tst_reportmoney.moc"
