// The report generator page: refused without the right to read reports;
// its filter buttons, the charts its detail tabs show, the export names and
// bytes, the campaign picker and its previews.

#include "app/tableexport.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "models/products/productfiltermodel.h"
#include "shellfixture.h"

#include <QFile>
#include <QJSValue>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <ctime>

using SqlTest::exec;

namespace {
// Days are shown and counted in the zone of TZ (CTest runs it west and
// east of UTC); without one, in a zone west of UTC.
const bool kZone = [] {
    // An empty TZ counts as unset here. As the initialiser of a namespace constant this runs
    // before main, so the zone is fixed before a test formats or compares a date.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "America/New_York");
    // The C library may keep the zone it read earlier, so it has to be told to read TZ again.
    tzset();
    return true;
}();

// Builds a local "yyyy-MM-dd hh:mm:ss" text counted back from today, so the seeded rows stay
// inside the page's one-month range whenever the test runs. On 10 June, day(2, "10:05:00") gives 8
// June at 10:05:00 of the current year.
QString day(int daysAgo, const char *time = "10:00:00")
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

// Campaign content standing in for the display form: it closes on a click
// and times out unless told otherwise, and reports what it can reach.
const char *kDisplayForm = "import QtQuick 2.0\n"
                           "Rectangle { anchors.fill: parent; color: 'orange'\n"
                           "  property bool clickToCloseEnabled: true\n"
                           "  property bool timeoutEnabled: true\n"
                           "  property int campaign_id: 0\n"
                           "  property bool sawreader: reader !== null\n"
                           "  property bool sawsettings: typeof appsettings.postMessage === 'function'\n"
                           "  property var previewproduct: appsettings.template_product_id\n"
                           "}\n";
// The preview form declares none of those properties.
const char *kPreviewForm = "import QtQuick 2.0\nRectangle { anchors.fill: parent; color: 'teal' }\n";
} // namespace

// The database rows and the save dialog replacement are made once and shared by all tests, while
// the main window is loaded anew by each test and closed in cleanup(). Tests reach the page
// through object names and properties, so renaming either in the QML breaks them here.
class TestReportGenerator : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // File names proposed to the save dialog, in order. They pile up across tests, so a test that
    // compares the list clears it just before its click.
    QStringList m_saved;
    // The path the replaced dialog answers with. It stays empty in the tests that check only the
    // proposed name; exportBytes() sets it to get a real file.
    QString m_savePath;
    QTemporaryDir m_dir;

    // Null when the page was refused, so filter() and allReady(), which use the result unchecked,
    // are only for pages opened with the right.
    QObject *report() { return f.inPage("reportmodel"); }
    QObject *filter(int n) { return report()->property(n == 1 ? "filter1" : "filter2").value<QObject *>(); }
    QObject *tab(const char *name) { return f.inPage(name); }
    // Searches below one tab only, because the tabs reuse object names such as "mergebox" and
    // "exportchartbutton" and a search of the whole page could find another tab's item.
    QObject *inTab(const char *tabname, const QString &name)
    {
        return ShellFixture::find(qobject_cast<QQuickItem *>(tab(tabname)), name);
    }

    // Writes the right to the stored settings and syncs at once so that other settings objects can
    // read it. Call it before openPage() to decide how the page opens.
    void setPermission(const QString &level)
    {
        QSettings settings("Merovant", "Ravel");
        settings.setValue("permissions/reports", level);
        settings.sync();
    }

    void openPage()
    {
        QVERIFY(f.loadMain());
        // The home screen has to lie under the page: refused() presses Back and expects to land on
        // it.
        emit f.settings()->showHome();
        f.push(QUrl("qrc:/UI/desktop/PageReportGenerator.qml"), "PageReportGenerator");
        QCOMPARE(f.currentName(), QString("PageReportGenerator"));
    }

    // Both products have a "P" in their title, so this comparison covers P1 and P2. The wait lets
    // the filter stop reporting itself empty before the caller goes on.
    void giveComparison()
    {
        filter(2)->setProperty("searchtitlestring", "P");
        filter(2)->setProperty("searchtitletype", "contains");
        QTRY_VERIFY(!filter(2)->property("empty").toBool());
    }

    // Ticks or clears a check box as a click does.
    static void toggle(QObject *box)
    {
        // The state is flipped before the click is sent, so a click handler that reads "checked"
        // already sees the new value.
        box->setProperty("checked", !box->property("checked").toBool());
        ShellFixture::click(box);
    }

    // Walks the visual children depth first and appends every item with the name, going on below a
    // match as well. The list is not cleared here; a caller that polls must empty it before each
    // call.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                found << child;
            collect(child, name, found);
        }
    }

    // True once all four models have loaded; the first one still loading ends the check. The tests
    // poll it, since the figures arrive after the page has opened.
    bool allReady()
    {
        for (const char *m : {"interactions", "productinteractions", "duration", "sales"})
            if (!report()->property(m).value<QObject *>()->property("dataready").toBool())
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        // A fixed locale keeps date texts such as "Fri 2 Jan 2026" the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(TestEnv::createDatabase());
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Store A', 100, 0)");
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1)");
        exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Brand 1')");
        exec("INSERT INTO products (product_id, title, sku, brand_id, category_id, manufacturer_id, price, image, status) "
             "VALUES (1, 'P1', 'S1', 1, 1, 1, 2.5, '', 0), (2, 'P2', 'S2', 1, 1, 1, 3.5, '', 0)");
        exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (1, 1, 0, ?), (2, 2, 0, ?)",
             {day(300), day(300)});
        // Two days ago lies within the last month, the range the main filter opens on, so this
        // interaction is counted without touching the filter.
        exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (1, 11, ?, ?, 120)",
             {day(2), day(2, "10:05:00")});
        // Three rows for product instance 1 and, below, one for instance 2. exportBytes() expects
        // exactly these counts, 3 for P1 and 1 for P2, so added rows change its result.
        for (int i = 1; i <= 3; ++i)
            exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, "
                 "duration) VALUES (?, 1, 1, ?, ?, 10)",
                 {i, day(2), day(2, "10:01:00")});
        exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, "
             "duration) VALUES (4, 1, 2, ?, ?, 10)",
             {day(2), day(2, "10:01:00")});

        // two live campaigns: stored display-form content and preview-form content
        exec("INSERT INTO templates (template_id, title, qml, json, status) VALUES (1, 'Display', ?, '', 0), "
             "(2, 'Preview', ?, '', 0)",
             {QString::fromLatin1(kDisplayForm), QString::fromLatin1(kPreviewForm)});
        // The model itself produces the JSON stored with campaign 1, so the stored text has the
        // format the filter reads back. campaignPicker() later expects "P2" from it.
        ProductFilterModel campaignFilter;
        campaignFilter.setProperty("searchtitlestring", "P2");
        campaignFilter.setProperty("searchtitletype", "contains");
        // The all-zero dates stand for an open start or end. Only campaign 1 carries a filter, and
        // the two templates differ so that campaignPreviews() can tell their content apart.
        exec("INSERT INTO campaigns (campaign_id, title, campaign_start, campaign_end, template_id, json, filter, "
             "product_override, all_locations, status, created) VALUES "
             "(1, 'Display Campaign', '0000-00-00 00:00:00', '0000-00-00 00:00:00', 1, '', ?, 1, 1, 0, ?), "
             "(2, 'Preview Campaign', '2026-01-02 00:00:00', '0000-00-00 00:00:00', 2, '', '', 0, 1, 0, ?)",
             {campaignFilter.property("json"), day(10), day(9)});

        setPermission("write");
        f.setUp();
        // Location 1 is the 'Store A' row above; opening() looks for that title in the main
        // filter's button.
        f.settings()->setLocation_id(1);
        QVERIFY(m_dir.isValid());
        // Stands in for the dialog so that no window waits for a user: it notes the proposed name
        // and returns m_savePath. It captures this, so it must be taken out again before the test
        // object goes.
        TableExport::setSaveDialog([this](const QString &, const QString &name, const QString &) {
            m_saved << name;
            return m_savePath;
        });
    }

    // An empty function drops the lambda that points at this object.
    void cleanupTestCase() { TableExport::setSaveDialog({}); }
    // Runs after each test and each data row, failed ones included. It undoes what a test may have
    // changed outside the window: the stored right, the section that refused() leaves in
    // "posection", and the save path.
    void cleanup()
    {
        f.closeMain();
        setPermission("write");
        f.settings()->setProperty("posection", QString());
        m_savePath.clear();
    }

    // Without the right the page makes no report model and shows the main
    // window's permission message, as the Reports tile does.
    void refused()
    {
        setPermission(QString());
        openPage();
        QVERIFY(!f.inPage("reportmodel"));
        QVERIFY(!f.inPage("tabbedcontent"));
        QVERIFY(!f.inPage("reportcontent")->property("item").value<QObject *>());
        // Looked up with named() rather than inPage() because the message belongs to the main
        // window, not to the page.
        QVERIFY(f.named("nopermissionmsg")->property("visible").toBool());
        QCOMPARE(f.settings()->property("posection").toString(), QString("permissions/reports"));
        QVERIFY(!f.inPage("loadcampaignbutton")->property("enabled").toBool());
        ShellFixture::click(f.inPage("backbutton"));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    // The expected texts follow from cutting the number's text to four characters and adding "%",
    // with no rounding: 12.9999 becomes "12.9" and 9.999 becomes "9.99". Shorter texts such as
    // "100" stay whole.
    void percentval_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("33.3333") << QVariant(33.3333) << "33.3%";
        QTest::newRow("12.9999 is cut") << QVariant(12.9999) << "12.9%";
        QTest::newRow("66.666") << QVariant(66.666) << "66.6%";
        QTest::newRow("9.999") << QVariant(9.999) << "9.99%";
        QTest::newRow("100") << QVariant(100) << "100%";
        QTest::newRow("5") << QVariant(5) << "5%";
        QTest::newRow("0") << QVariant(0) << "0%";
        QTest::newRow("0.123") << QVariant(0.123) << "0.12%";
        // An invalid QVariant reaches QML as undefined, whose text is cut like a number's, to
        // "unde".
        QTest::newRow("undefined") << QVariant() << "unde%";
    }

    void percentval()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        openPage();
        QCOMPARE(f.call(f.current(), "percentval", value).toString(), text);
    }

    // The main filter opens on the current store and the last month; the
    // comparison filter empty.
    void opening()
    {
        openPage();
        QVERIFY(report());
        const QString first = f.inPage("filter1button")->property("text").toString();
        QCOMPARE(first, filter(1)->property("buttontitle").toString());
        QVERIFY2(first.contains("Store A"), qPrintable(first));
        QCOMPARE(f.inPage("filter2button")->property("text").toString(), filter(2)->property("buttontitle").toString());
        QVERIFY(filter(2)->property("empty").toBool());
        QCOMPARE(filter(1)->property("rangeend").toDate(), QDate::currentDate());
        // addMonths() falls back to the last day of a shorter month, so on 31 March the range is
        // expected to start on the last day of February.
        QCOMPARE(filter(1)->property("rangestart").toDate(), QDate::currentDate().addMonths(-1));
        // A null and an empty value both pass: no price field is chosen when the page opens.
        QVERIFY(!report()->property("pricefield").toString().size());
        // every tab is made with the page
        for (const char *name : {"sessionstab", "interactionstab", "durationtab", "salestab"})
            QVERIFY2(tab(name), name);
        QVERIFY(f.inPage("stockagetable"));
    }

    // Which charts a detail tab shows.
    void detailCharts_data()
    {
        // The rows spell out two rules. The box shows when there is a comparison and the dates are
        // not matched; the tab splits when there is a comparison and merging is off. The first row
        // has merging off too, yet without a comparison nothing splits.
        QTest::addColumn<bool>("comparison");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("match");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<bool>("split");
        QTest::newRow("no comparison") << false << false << false << false << false;
        QTest::newRow("merged, matched dates") << true << true << true << false << false;
        QTest::newRow("merged, own dates") << true << true << false << true << false;
        QTest::newRow("split, own dates") << true << false << false << true << true;
        QTest::newRow("split, matched dates") << true << false << true << false << true;
    }

    void detailCharts()
    {
        QFETCH(bool, comparison);
        QFETCH(bool, merge);
        QFETCH(bool, match);
        QFETCH(bool, boxShown);
        QFETCH(bool, split);
        openPage();
        if (comparison)
            giveComparison();
        report()->setProperty("mergechartdaterange", merge);
        report()->setProperty("matchfilterdates", match);
        int index = 0;
        for (const char *name : {"sessionstab", "interactionstab", "durationtab", "salestab"}) {
            // a tab's items show only while it is current
            f.inPage("tabbedcontent")->setProperty("currentIndex", ++index);
            QObject *t = tab(name);
            QCOMPARE(t->property("split").toBool(), split);
            QCOMPARE(inTab(name, "mergebox")->property("visible").toBool(), boxShown);
            // The tick follows the setting even while the box itself is hidden.
            QCOMPARE(inTab(name, "mergebox")->property("checked").toBool(), merge);
            QCOMPARE(inTab(name, "chart2")->property("visible").toBool(), split);
            // The second total depends on the comparison alone, so it stays visible when the
            // charts are merged.
            QCOMPARE(inTab(name, "total2column")->property("visible").toBool(), comparison);
        }
        // the first chart draws the merged data unless split
        QObject *chartmodel = report()->property("saleschart").value<QObject *>();
        // Marker labels are put straight into the model, so the check shows which of the two data
        // sets the chart is bound to without relying on loaded figures. The sales tab is still the
        // current one after the loop.
        chartmodel->setProperty("chartdata", QVariantMap{{"labels", QStringList{"merged"}}});
        chartmodel->setProperty("chartdata1", QVariantMap{{"labels", QStringList{"first"}}});
        const QVariantMap drawn = inTab("salestab", "chart1")->property("chartData").toMap();
        QCOMPARE(drawn.value("labels").toStringList().value(0), QString(split ? "first" : "merged"));
    }

    // Clearing the box in one tab splits all four.
    void oneMergeSetting()
    {
        openPage();
        giveComparison();
        // Matched dates hide the box, as the rows of detailCharts_data() show, so they are
        // switched off before it is clicked.
        report()->setProperty("matchfilterdates", false);
        f.inPage("tabbedcontent")->setProperty("currentIndex", 3);
        // toggle() inverts the present state, so the next check also relies on merging being on
        // when the page opens.
        toggle(inTab("durationtab", "mergebox"));
        QVERIFY(!report()->property("mergechartdaterange").toBool());
        QVERIFY(tab("sessionstab")->property("split").toBool());
        // The sales tab is not current and was never clicked; its box follows through the report
        // model's one setting.
        QVERIFY(!inTab("salestab", "mergebox")->property("checked").toBool());
        f.inPage("tabbedcontent")->setProperty("currentIndex", 4);
        toggle(inTab("salestab", "mergebox"));
        QVERIFY(report()->property("mergechartdaterange").toBool());
        QVERIFY(!tab("durationtab")->property("split").toBool());
        QVERIFY(inTab("durationtab", "mergebox")->property("checked").toBool());
    }

    // Each name is a prefix and the main filter's first and last day as yy-MM-dd, so 1 May 2024
    // becomes 24-05-01. The sessions and interactions charts share one prefix.
    void exportNames_data()
    {
        QTest::addColumn<QString>("tabname");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("sessions chart") << "sessionstab" << "exportchartbutton" << "InteractionChartData_24-05-01_24-05-31.csv";
        QTest::newRow("sessions table") << "sessionstab" << "exporttablebutton" << "InteractionData_24-05-01_24-05-31.csv";
        QTest::newRow("interactions share") << "interactionstab" << "exportchartbutton"
                                            << "InteractionChartData_24-05-01_24-05-31.csv";
        QTest::newRow("duration chart") << "durationtab" << "exportchartbutton"
                                        << "InteractionChartDuration_24-05-01_24-05-31.csv";
        QTest::newRow("duration table") << "durationtab" << "exporttablebutton" << "InteractionDuration_24-05-01_24-05-31.csv";
        QTest::newRow("sales chart") << "salestab" << "exportchartbutton" << "SalesChartData_24-05-01_24-05-31.csv";
        QTest::newRow("sales table") << "salestab" << "exporttablebutton" << "SalesData_24-05-01_24-05-31.csv";
    }

    void exportNames()
    {
        QFETCH(QString, tabname);
        QFETCH(QString, button);
        QFETCH(QString, name);
        openPage();
        // Fixed dates replace the default range, which moves with today and would change the names
        // daily.
        filter(1)->setProperty("rangestart", QDate(2024, 5, 1));
        filter(1)->setProperty("rangeend", QDate(2024, 5, 31));
        m_saved.clear();
        ShellFixture::click(inTab(tabname.toLatin1().constData(), button));
        // Comparing the whole list also proves that one click asks for a file name exactly once.
        QCOMPARE(m_saved, QStringList{name});
    }

    // The stock-age export carries the day of the export.
    void stockAgeExportName()
    {
        openPage();
        // exportName() belongs to an ancestor of the table, recognised by its "stockage" property.
        // The climb ends at that object or at null, which the check below reports.
        QObject *stockage = f.inPage("stockagetable")->parent();
        while (stockage && !stockage->property("stockage").isValid())
            stockage = stockage->parent();
        QVERIFY(stockage);
        // A given moment makes the result predictable; the button below uses the current day
        // instead.
        QCOMPARE(f.call(stockage, "exportName", QVariant(QDateTime(QDate(2024, 6, 3), QTime(9, 0)))).toString(),
                 QString("StockAgeSummary_24-06-03.csv"));
        m_saved.clear();
        ShellFixture::click(f.inPage("exportstockagebutton"));
        QCOMPARE(m_saved, QStringList{"StockAgeSummary_" + QDate::currentDate().toString("yy-MM-dd") + ".csv"});
    }

    // The product interactions table as written: a header of role names and
    // one line per product.
    void exportBytes()
    {
        openPage();
        // The export is clicked only after loading has finished, so the file holds the final
        // totals.
        QTRY_VERIFY_WITH_TIMEOUT(allReady(), 20000);
        m_savePath = m_dir.filePath("interactions.csv");
        ShellFixture::click(inTab("interactionstab", "exporttablebutton"));
        QFile file(m_savePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Splitting at the line feed leaves the carriage return on the header, so this also pins
        // the CRLF line ending.
        QCOMPARE(lines.value(0), QByteArray("product_id,gtin,sku,title,category,brand,manufacturer,colour1,colour2,"
                                            "price,image,total1,total2\r"));
        QByteArray p1, p2;
        for (const QByteArray &line : lines) {
            // Rows are found by their leading product id, so their order does not matter. A
            // missing product leaves its line empty and fails the checks below.
            if (line.startsWith("1,"))
                p1 = line;
            if (line.startsWith("2,"))
                p2 = line;
        }
        // Counted from 0, field 11 is total1, after product_id at 0 and image at 10. The plain
        // split works because no field before it holds a comma in this data.
        QVERIFY2(p1.contains(",S1,P1,") && p1.split(',').value(11) == "3", p1.constData());
        QVERIFY2(p2.contains(",S2,P2,") && p2.split(',').value(11) == "1", p2.constData());
    }

    // "Load Campaign" closes the panel without Done; choosing a campaign
    // replaces the main filter's criteria only.
    void campaignPicker()
    {
        openPage();
        ShellFixture::click(f.inPage("filter1button"));
        QObject *panel = f.inPage("filterselect");
        QVERIFY(panel->property("visible").toBool());
        QSignalSpy updated(filter(1), SIGNAL(filterUpdated()));
        ShellFixture::click(f.inPage("loadcampaignbutton"));
        QVERIFY(!panel->property("visible").toBool());
        QObject *picker = f.inPage("campaignselect");
        QVERIFY(picker->property("visible").toBool());
        // The start date and the comparison title are taken before the choice, to show afterwards
        // that loading a campaign left them alone.
        const QDate start = filter(1)->property("rangestart").toDate();
        const QString comparison = filter(2)->property("buttontitle").toString();

        QObject *table = f.inPage("currentcampaigns");
        QTRY_COMPARE(table->property("rowCount").toInt(), 2);
        int row = -1;
        QObject *list = f.inPage("campaignlist");
        for (int r = 0; r < 2; ++r) {
            // 0 matches no campaign, so a call that fails cannot pick a row by accident.
            int id = 0;
            QMetaObject::invokeMethod(list, "getCampaignID", Q_RETURN_ARG(int, id), Q_ARG(int, r));
            if (id == 1)
                row = r;
        }
        QVERIFY(row >= 0);
        // The function takes a row, not a campaign id, which is why the loop above looks up the
        // row of campaign 1 first.
        f.call(table, "chooseCampaign", row);
        QVERIFY(!picker->property("visible").toBool());
        QCOMPARE(filter(1)->property("searchtitlestring").toString(), QString("P2"));
        QCOMPARE(f.inPage("filter1button")->property("text").toString(), filter(1)->property("buttontitle").toString());
        QCOMPARE(filter(1)->property("rangestart").toDate(), start);
        QCOMPARE(filter(2)->property("buttontitle").toString(), comparison);

        // Cancel hides the picker
        ShellFixture::click(f.inPage("loadcampaignbutton"));
        ShellFixture::click(f.inPage("cancelcampaignbutton"));
        QVERIFY(!picker->property("visible").toBool());
    }

    // Preview cells hold one content object made without the application
    // objects; settings go only to content that declares them.
    void campaignPreviews()
    {
        openPage();
        ShellFixture::click(f.inPage("loadcampaignbutton"));
        QObject *table = f.inPage("currentcampaigns");
        QTRY_COMPARE(table->property("rowCount").toInt(), 2);
        QList<QQuickItem *> holders;
        // Each poll empties the list and collects again, otherwise the same holders would be
        // counted twice. The outer parentheses keep the commas from splitting the macro's
        // argument.
        QTRY_VERIFY((holders.clear(), collect(f.current(), "previewholder", holders), holders.size() >= 2));
        QQuickItem *display = nullptr;
        QQuickItem *preview = nullptr;
        for (QQuickItem *h : holders) {
            QTRY_COMPARE(h->childItems().size(), 1);
            QQuickItem *content = h->childItems().first();
            // An undeclared property reads as invalid, which tells the two forms apart whatever
            // order the cells come in.
            if (content->property("timeoutEnabled").isValid())
                display = h;
            else
                preview = h;
        }
        QVERIFY(display && preview);
        QQuickItem *content = display->childItems().first();
        // The form itself starts with campaign_id 0 and both switches true, so 1 and the two false
        // values can only have been set from outside.
        QCOMPARE(content->property("campaign_id").toInt(), 1);
        QVERIFY(!content->property("clickToCloseEnabled").toBool());
        QVERIFY(!content->property("timeoutEnabled").toBool());
        // These two are the form's own bindings, evaluated where the content runs. False means it
        // found neither a reader nor a callable postMessage, while template_product_id is still
        // available to it.
        QVERIFY(!content->property("sawreader").toBool());
        QVERIFY(!content->property("sawsettings").toBool());
        QCOMPARE(content->property("previewproduct").toInt(), f.settings()->property("template_product_id").toInt());
        QVERIFY(!preview->childItems().first()->property("campaign_id").isValid());

        // a cell whose campaign changes holds exactly one content object; 0 holds none
        QQuickItem *cell = display->parentItem();
        // Campaign 2 uses the preview form, so the missing "timeoutEnabled" proves that the old
        // content was replaced and not joined by the new.
        cell->setProperty("campaign_id", 2);
        QTRY_COMPARE(display->childItems().size(), 1);
        QVERIFY(!display->childItems().first()->property("timeoutEnabled").isValid());
        cell->setProperty("campaign_id", 0);
        QTRY_COMPARE(display->childItems().size(), 0);
    }

    // An all-zero date and an empty text both give the caller's own wording for a missing date; a
    // real date ignores that wording and drops the time.
    void campaignDates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("text");
        QTest::newRow("open start") << "0000-00-00 00:00:00" << "No Start Date" << "No Start Date";
        QTest::newRow("open end") << "0000-00-00 00:00:00" << "No End Date" << "No End Date";
        QTest::newRow("empty") << "" << "No End Date" << "No End Date";
        QTest::newRow("a date") << "2026-01-02 00:00:00" << "No Start Date" << "Fri 2 Jan 2026";
    }

    void campaignDates()
    {
        QFETCH(QString, value);
        QFETCH(QString, none);
        QFETCH(QString, text);
        openPage();
        QVariant result;
        // A QML function with untyped parameters takes and returns QVariant, so the arguments and
        // the result must be declared as such for the call to match.
        QMetaObject::invokeMethod(f.current(), "campaignDate", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, value),
                                  Q_ARG(QVariant, none));
        QCOMPARE(result.toString(), text);
    }

    // The older report list: ten titles in order, every row opening the
    // pending page.
    void olderReportList()
    {
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        f.push(QUrl("qrc:/UI/desktop/SectionReports.qml"), "SectionReports");
        QObject *list = f.inPage("reportlist");
        QTRY_COMPARE(list->property("count").toInt(), 10);
        const QStringList titles{"Goods In Bound", "Goods Outbound", "Point of Sale", "Inventory Report per Location",
                                 "Inventory Report per Article", "Inventory Differences per Location",
                                 "Inventory Differences per Article", "Replenishment Report",
                                 "Article Surveillance Report", "Track & Trace Report"};
        for (int i = 0; i < titles.size(); ++i) {
            QObject *delegate = nullptr;
            // The assignment sits inside the polled condition because a row's delegate may not
            // exist yet; each try looks it up again.
            QTRY_VERIFY((delegate = f.inPage(QString("reportrow%1").arg(i))));
            QCOMPARE(delegate->property("titletext").toString(), titles[i]);
        }
        const int depth = f.depth();
        // Two rows are clicked as samples; the titles above are checked for all ten.
        for (int row : {0, 3}) {
            QObject *delegate = f.inPage(QString("reportrow%1").arg(row));
            QVERIFY(delegate);
            ShellFixture::click(delegate);
            QCOMPARE(f.depth(), depth + 1);
            // The engine adds a generated suffix to the class name of a QML type, so only the
            // beginning can be compared.
            QVERIFY2(QString(f.current()->metaObject()->className()).startsWith("ReportPending"),
                     f.current()->metaObject()->className());
            // Popping back to the starting depth gives the next row the same conditions.
            f.call(f.stack(), "cleanPop");
            QCOMPARE(f.depth(), depth);
        }
    }

    // "Home" pops back to the home screen however deep the stack; "Back"
    // removes only the page.
    void olderPagesNavigation_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("report details") << "PageReportDetails.qml";
        QTest::newRow("interactions and sales") << "PageReportInteractionsSales.qml";
    }

    void olderPagesNavigation()
    {
        QFETCH(QString, document);
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        // A page between home and the tested one separates the two buttons: Back must stop at
        // "pending", while Home must pass it.
        f.push(QUrl("qrc:/UI/desktop/ReportPending.qml"), "pending");
        f.push(QUrl("qrc:/UI/desktop/" + document), "page");
        ShellFixture::click(f.inPage("backbutton"));
        QTRY_COMPARE(f.currentName(), QString("pending"));
        f.push(QUrl("qrc:/UI/desktop/" + document), "page");
        // Another page is pushed and popped first, so Home is tried on a page that was covered and
        // has become current again.
        f.push(QUrl("qrc:/UI/desktop/ReportPending.qml"), "pending2");
        f.call(f.stack(), "cleanPop");
        QTRY_COMPARE(f.currentName(), QString("page"));
        ShellFixture::click(f.inPage("homebutton"));
        QTRY_COMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    // The overview with a comparison, then the split sales charts.
    void screenshot()
    {
        openPage();
        giveComparison();
        // The picture is taken once the models have loaded, so it does not catch half-filled
        // charts.
        QTRY_VERIFY_WITH_TIMEOUT(allReady(), 20000);
        ShellFixture::shoot(f.window(), "reportgenerator_overview", ShellFixture::Still);
        QObject *scroll = f.inPage("generatoroverviewscroll");
        // Scrolls the overview down to bring its lower part into the second picture.
        scroll->property("flickableItem").value<QObject *>()->setProperty("contentY", 1000);
        ShellFixture::shoot(f.window(), "reportgenerator_overview_bars", ShellFixture::Still);
        // The comparison set at the start is still in force, so turning merging off is enough to
        // split the sales charts.
        report()->setProperty("mergechartdaterange", false);
        f.inPage("tabbedcontent")->setProperty("currentIndex", 4);
        QTRY_VERIFY_WITH_TIMEOUT(allReady() && figuresReady(f.current()), 20000);
        ShellFixture::shoot(f.window(), "reportgenerator_salessplit", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestReportGenerator)
#include "tst_reportgenerator.moc"
