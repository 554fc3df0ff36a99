// The report loader's Stock Age tab against tagged stock of known ages: the
// bands of both filters, the rings, the legend columns, the drill-down
// whose products are the items the band counts, the count lines and the
// exports with their names and headers.

#include "app/tableexport.h"
#include "reportpages/reportfixture.h"
#include "shellfixture.h"
#include "locationstockpages/pagefixture.h"

#include <QFile>
#include <QSettings>

using PageFixture::eval;

class TestReportStockAgeTab : public QObject
{
    Q_OBJECT

    ShellFixture f;
    QStringList m_names;
    QString m_answer;

    QQuickItem *tab() const { return qobject_cast<QQuickItem *>(f.inPage("stockageloader")->property("item").value<QObject *>()); }
    QObject *filter(int n) { return f.inPage(QString("filter%1").arg(n)); }
    QObject *in(const QString &name) { return ShellFixture::find(tab(), name); }

    // Opens the loader and gives the first filter store 1 and, when asked,
    // the second store 2; waits for the bands.
    void open(bool compare)
    {
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        f.push(QUrl("qrc:/UI/desktop/PageReportLoader.qml"), "PageReportLoader");
        QCOMPARE(f.currentName(), QString("PageReportLoader"));
        QTRY_VERIFY(tab());
        f.inPage("tabbedcontent")->setProperty("currentIndex", 5);
        // the loader's first filter has dates of its own: all locations are
        // reported at once
        QObject *model = in("reportstockagechart");
        QTRY_VERIFY_WITH_TIMEOUT(model->property("dataready").toBool(), 20000);
        QCOMPARE(band(0).value("total1").toInt(), 11);
        QVERIFY(!in("loadingscreen")->property("visible").toBool());
        if (compare)
            filter(2)->setProperty("location", "location:2");
        filter(1)->setProperty("location", "location:1");
        QSignalSpy computing(model, SIGNAL(datareadyChanged(bool)));
        QMetaObject::invokeMethod(filter(1), "emitUpdateSignal");
        QCOMPARE(computing.count(), 1);
        QVERIFY(in("loadingscreen")->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(model->property("dataready").toBool(), 20000);
        QVERIFY(!in("loadingscreen")->property("visible").toBool());
    }

    QVariantMap band(int row)
    {
        QVariantMap map;
        QMetaObject::invokeMethod(in("reportstockagechart"), "get", Q_RETURN_ARG(QVariantMap, map), Q_ARG(int, row));
        return map;
    }

    QString header(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        return QString::fromUtf8(file.readLine()).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(ReportFixture::load());
        QSettings settings("Merovant", "Ravel");
        settings.setValue("permissions/reports", "write");
        settings.sync();
        f.setUp();
        TableExport::setSaveDialog([this](const QString &, const QString &name, const QString &) {
            m_names << name;
            return m_answer;
        });
    }

    void cleanupTestCase() { TableExport::setSaveDialog({}); }
    void init()
    {
        m_names.clear();
        m_answer.clear();
    }
    void cleanup() { f.closeMain(); }

    // One ring, one title and four legend columns without a comparison;
    // two of each and six columns with one.
    void bandsRingsAndColumns_data()
    {
        QTest::addColumn<bool>("compare");
        QTest::addColumn<int>("columns");
        QTest::newRow("one filter") << false << 4;
        QTest::newRow("compared") << true << 6;
    }

    void bandsRingsAndColumns()
    {
        QFETCH(bool, compare);
        QFETCH(int, columns);
        open(compare);
        QObject *model = in("reportstockagechart");
        const QStringList groups{"Less than 1 week old", "Between 1 week and 1 month old", "Between 1 and 3 months old",
                                 "Between 3 and 6 months old", "Between 6 months and 1 year old", "More than 1 year old"};
        int total1 = 0, total2 = 0;
        for (int row = 0; row < groups.size(); ++row) {
            QCOMPARE(band(row).value("agegroup").toString(), groups.at(row));
            QCOMPARE(band(row).value("total1").toInt(), ReportFixture::kStore1Bands.at(row));
            total1 += ReportFixture::kStore1Bands.at(row);
            if (compare) {
                QCOMPARE(band(row).value("total2").toInt(), ReportFixture::kStore2Bands.at(row));
                total2 += ReportFixture::kStore2Bands.at(row);
            }
        }
        // each band's share of its filter's items, to two places as the
        // rings write them: store 1 holds 10 of 15 and 1 of 15, store 2 1
        // of 2
        const QStringList shares1{"66.67", "6.67", "6.67", "6.67", "6.67", "6.67"};
        const QStringList shares2{"50", "50", "0", "0", "0", "0"};
        for (int row = 0; row < groups.size(); ++row) {
            QCOMPARE(band(row).value("percent1").toString(), shares1.at(row));
            if (compare)
                QCOMPARE(band(row).value("percent2").toString(), shares2.at(row));
        }
        // each ring adds up its filter's items
        QTRY_COMPARE(in("pie1")->property("totalvalue").toInt(), total1);
        QCOMPARE(in("title2")->property("visible").toBool(), compare);
        QCOMPARE(in("pie2holder")->property("visible").toBool(), compare);
        if (compare)
            QTRY_COMPARE(in("pie2")->property("totalvalue").toInt(), total2);

        QObject *legend = in("legendtable");
        QCOMPARE(eval(legend, "columnCount").toInt(), 6);
        QStringList shown;
        for (int c = 0; c < 6; ++c) {
            if (eval(legend, QString("getColumn(%1).visible").arg(c)).toBool())
                shown << eval(legend, QString("getColumn(%1).title").arg(c)).toString();
        }
        const QString store1 = filter(1)->property("locationtitle").toString();
        QVERIFY(!store1.isEmpty());
        QStringList expected{"Legend", "Age Group", "Total (" + store1 + ")", "Percent (" + store1 + ")"};
        if (compare) {
            const QString store2 = filter(2)->property("locationtitle").toString();
            expected << "Total (" + store2 + ")" << "Percent (" + store2 + ")";
        }
        QCOMPARE(shown.size(), columns);
        QCOMPARE(shown, expected);

        // the popup shows a second list only when comparing, each at least
        // 300 wide
        eval(tab(), "drillDown(0)");
        QTRY_VERIFY(in("stocklist1")->property("visible").toBool());
        QCOMPARE(in("stocklist2")->property("visible").toBool(), compare);
        QVERIFY(in("stocklist1")->property("width").toReal() >= 300);
        if (compare)
            QVERIFY(in("stocklist2")->property("width").toReal() >= 300);
    }

    // Each band's drill-down lists exactly the items the band counts, for
    // both filters; the youngest band includes the item tagged today.
    void drillDownMatchesTheBands()
    {
        open(true);
        QQuickItem *t = tab();
        for (int row = 0; row < ReportFixture::kStore1Bands.size(); ++row) {
            eval(t, QString("drillDown(%1)").arg(row));
            QVERIFY(eval(t, "stocklistPopup.opened || stocklistPopup.visible").toBool());
            QCOMPARE(in("filteredbreakdownmodel1")->property("totalquantity").toInt(), ReportFixture::kStore1Bands.at(row));
            QCOMPARE(in("filteredbreakdownmodel2")->property("totalquantity").toInt(), ReportFixture::kStore2Bands.at(row));
            eval(t, "stocklistPopup.close()");
        }
    }

    // The count line: every unit shown, part of them, or none; its figures
    // are units (10 over the band's 2 product rows), and it says so.
    void countLines()
    {
        open(true);
        QQuickItem *t = tab();
        eval(t, "drillDown(0)");
        QObject *list1 = in("stocklist1");
        QObject *list2 = in("stocklist2");
        QCOMPARE(PageFixture::text(qobject_cast<QQuickItem *>(list1), "counttext"), QString("Showing 10 units"));
        QCOMPARE(in("filteredbreakdownmodel1")->property("totalproducts").toInt(), 2);
        in("filteredbreakdownmodel1")->setProperty("search", "Red");
        QCOMPARE(in("filteredbreakdownmodel1")->property("totalfilteredquantity").toInt(), 3);
        QCOMPARE(PageFixture::text(qobject_cast<QQuickItem *>(list1), "counttext"), QString("Showing 3 of 10 units"));
        // a band store 2 holds nothing of
        eval(t, "drillDown(2)");
        QCOMPARE(PageFixture::text(qobject_cast<QQuickItem *>(list2), "counttext"), QString("Showing 0 units"));
        // either Close shuts the whole popup
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(list2), "closebutton"));
        QTRY_VERIFY(!eval(t, "stocklistPopup.visible").toBool());
    }

    // The product tables take their columns from the model's role list and
    // sort by the clicked column's role.
    void productTableColumnsAndSort()
    {
        open(false);
        QQuickItem *t = tab();
        eval(t, "drillDown(0)");
        QObject *table = ShellFixture::find(qobject_cast<QQuickItem *>(in("stocklist1")), "pagetable");
        QObject *model = in("filteredbreakdownmodel1");
        const QVariantList roles = model->property("roleList").toList();
        QTRY_COMPARE(eval(table, "columnCount").toInt(), roles.size());
        for (int c = 0; c < roles.size(); ++c) {
            const QVariantMap entry = roles.at(c).toMap();
            QCOMPARE(eval(table, QString("getColumn(%1).role").arg(c)).toString(), entry.value("field").toString());
            QCOMPARE(eval(table, QString("getColumn(%1).title").arg(c)).toString(), entry.value("title").toString());
            const QString field = entry.value("field").toString();
            const int width = field == "quantity" ? 50 : 100;
            QCOMPARE(eval(table, QString("getColumn(%1).width").arg(c)).toInt(), width);
        }
        const int titleColumn = [&] {
            for (int c = 0; c < roles.size(); ++c)
                if (roles.at(c).toMap().value("field") == "title")
                    return c;
            return -1;
        }();
        QVERIFY(titleColumn >= 0);
        table->setProperty("sortIndicatorColumn", titleColumn);
        QCOMPARE(model->property("sortRole").toByteArray(), QByteArray("title"));
        table->setProperty("sortIndicatorOrder", int(Qt::DescendingOrder));
        QCOMPARE(model->property("sortOrder").toInt(), int(Qt::DescendingOrder));
    }

    // Exports on a fixed day: the names, and the header of each model.
    void exports()
    {
        open(true);
        QQuickItem *t = tab();
        t->setProperty("today", QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
        m_answer = TestEnv::root() + "/summary.csv";
        ShellFixture::click(in("exporttablebutton"));
        QCOMPARE(m_names.value(0), QString("StockAgeSummary_26-12-15.csv"));
        QCOMPARE(header(m_answer), QString("agegroup,total1,percent1,total2,percent2,colour,rangestart,rangeend"));
        {
            QFile summary(m_answer);
            QVERIFY(summary.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(summary.readAll()).split("\r\n", Qt::SkipEmptyParts);
            QCOMPARE(lines.value(1).split(',').mid(0, 5), (QStringList{"Less than 1 week old", "10", "66.67", "1", "50"}));
            QCOMPARE(lines.value(2).split(',').mid(0, 5), (QStringList{"Between 1 week and 1 month old", "1", "6.67", "1", "50"}));
        }

        eval(t, "drillDown(0)");
        m_answer = TestEnv::root() + "/products.csv";
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(in("stocklist2")), "exportbutton"));
        QCOMPARE(m_names.value(1), QString("StockByAge_26-12-15.csv"));
        const QStringList products = header(m_answer).split(',');
        QVERIFY(products.contains("title") && products.contains("quantity") && products.contains("gtin"));
        QVERIFY(!products.contains("imagesmall"));
        QFile file(m_answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).count("\r\n"), 1 + 1); // store 2's one product of the band
    }

    void screenshots()
    {
        open(true);
        f.window()->resize(1280, 720);
        ShellFixture::shoot(f.window(), "report-stockage-tab", ShellFixture::Still);
        eval(tab(), "drillDown(0)");
        QTRY_VERIFY_WITH_TIMEOUT(figuresReady(tab()), 30000);
        ShellFixture::shoot(f.window(), "report-stockage-drilldown", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestReportStockAgeTab)
#include "tst_reportstockagetab.moc"
