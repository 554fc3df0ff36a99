// The report pages pushed onto the page stack against tagged stock of known
// ages: the reports home page and its right, the frame's dates, picks and
// reloads, the comparison, brand, product interaction, stock age and
// point-of-sale pages, the product filter column and track and trace with
// a simulated reader.

#include "app/tableexport.h"
#include "readers/ravelcontroller.h"
#include "reportpages/reportfixture.h"
#include "shellfixture.h"
#include "locationstockpages/pagefixture.h"
#include "../readers/readersim.h"

#include <QFile>
#include <QSettings>

using PageFixture::eval;

namespace {
// Ports the reader controller finds when it looks for serial readers. The lister installed in
// initTestCase reads this list at each call, so a test assigns it first and then calls refresh()
// to make the change count. It stays empty except while trackAndTrace runs.
QList<RavelController::SerialPort> g_ports;

// Midday keeps the calendar day stable when the value passes between QDateTime and a JavaScript
// Date: a shift of a few hours still lands on the same date, where midnight could slip to the day
// before.
QVariant noon(const QDate &d) { return QVariant(QDateTime(d, QTime(12, 0))); }
} // namespace

// Each test loads its own main window through the shared fixture, pushes a page and inspects it by
// object name; cleanup() closes the window again. The database, the fixture rows and the save
// dialog hook are set up once for the whole run, so a test that changes settings, rights or the
// simulated reader has to leave them as the next test expects.
class TestReportPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // File names the pages proposed to the save dialog, in the order of the exports. Comparing the
    // whole list also proves that one click asked exactly once.
    QStringList m_names;
    // Path the replaced save dialog hands back. It has to be set before the export button is
    // clicked, because the hook reads it during the click.
    QString m_answer;

    // Looked up at each call, so after a push or a pop it yields a different object; a test that
    // needs the same page later keeps its own pointer.
    QQuickItem *page() const { return f.current(); }
    // Gives null when the current page has no object of that name. Tests rely on this to show that
    // the content of an unopened tab does not exist yet.
    QObject *in(const QString &name) const { return f.inPage(name); }

    void setRight(const char *level) { TestEnv::setRight(QStringLiteral("reports"), QString::fromLatin1(level)); }

    // The main window on its home page, with the reports home above it.
    void openHome()
    {
        // A failed check in a helper returns from the helper only, and the calling test runs on.
        // The first failure reported is therefore the one to read.
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        f.push(QUrl("qrc:/UI/desktop/PageReportsHome.qml"), "PageReportsHome");
        QCOMPARE(f.currentName(), QString("PageReportsHome"));
    }

    // Pushes a page by its document name and checks that it arrived. "PageReportStockAge" becomes
    // qrc:/UI/desktop/PageReportStockAge.qml, and the properties are passed along with the push.
    void push(const QString &document, const QVariantMap &properties = {})
    {
        QVariantMap all = properties;
        // The object name is set to the document name so that currentName() can be compared with
        // it; the insert also overrides an objectName the caller may have passed.
        all.insert("objectName", document);
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/%1.qml").arg(document), all);
        QCOMPARE(f.currentName(), document);
    }

    // Checks a location's radio button in list 1 or 2.
    void pickLocation(int list, int location)
    {
        // List 2 and location 1 give "location2_1".
        QObject *button = in(QStringLiteral("location%1_%2").arg(list).arg(location));
        QVERIFY2(button, "no such location button");
        // The property is set rather than the button clicked. Setting a checked button to true
        // again is no change, which is what the tests use to show that a repeated pick has no
        // effect. The events are then processed so that the counts read next are settled.
        button->setProperty("checked", true);
        QCoreApplication::processEvents();
    }

    // First line of an exported file without its line end. A file that cannot be opened gives the
    // text "no file", so the comparison in the test fails with a readable value.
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
        // Fixes the formatting of dates and numbers, which the tests compare as text,
        // independently of the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The database has to exist before the report rows can be loaded into it, and both come
        // before the shell is set up.
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(ReportFixture::load());
        setRight("write");
        RavelController::setSerialPortLister([] { return g_ports; });
        NurSim::reset();
        f.setUp();
        // Replaces the save dialog, which would otherwise wait for a user. The hook notes the
        // proposed name and answers with m_answer, both read from this object at the time of the
        // export.
        TableExport::setSaveDialog([this](const QString &, const QString &name, const QString &) {
            m_names << name;
            return m_answer;
        });
    }

    // The hook captures this object, so it is taken out before the object goes away.
    void cleanupTestCase() { TableExport::setSaveDialog({}); }
    void init()
    {
        // The names and the answer of an earlier export must not leak into the next test. The
        // right is restored here too, since homeRefused() sets it to "none".
        m_names.clear();
        m_answer.clear();
        setRight("write");
    }
    // Qt Test runs this after a failed test as well, so a window left open by a failure does not
    // reach the next test.
    void cleanup() { f.closeMain(); }

    // ---- reports home ----

    // Each entry opens its page with the report period (and the report
    // locations for product interaction) read at the click.
    void homeEntries_data()
    {
        // The entry number serves twice: it is the argument of the page's open() and the suffix of
        // the row's object name, as in "entry4" for the stock age page.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("period");
        QTest::newRow("product interaction") << 0 << "PageReportProductInteraction" << true;
        QTest::newRow("category") << 1 << "PageReportCategoryComparison" << true;
        QTest::newRow("brand") << 2 << "PageReportStockByBrand" << true;
        QTest::newRow("manufacturer") << 3 << "PageReportManufacturerComparison" << true;
        QTest::newRow("stock age") << 4 << "PageReportStockAge" << true;
        QTest::newRow("planogram") << 5 << "PageReportPlanogramPerformance" << true;
    }

    // Follows one entry through its whole round: open, check what the report received, go back,
    // open again and go home.
    void homeEntries()
    {
        QFETCH(int, entry);
        QFETCH(QString, document);
        QFETCH(bool, period);
        openHome();
        // The period and locations are written after the reports home is already open. Had that
        // page copied them while loading, the report would show older values and the comparisons
        // below would fail.
        const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
        const QDateTime end(QDate(2026, 4, 9), QTime(8, 0));
        f.settings()->setReportstart(start);
        f.settings()->setReportend(end);
        f.settings()->setReportlocation1(1);
        f.settings()->setReportlocation2(2);
        QObject *row = in(QString("entry%1").arg(entry));
        QVERIFY(row);
        f.call(page(), "open", entry);
        QCOMPARE(f.currentName(), document);
        // Home page, reports home and the report itself.
        QCOMPARE(f.depth(), 3);
        QVERIFY(period);
        QCOMPARE(page()->property("startDate").toDate(), start.date());
        QCOMPARE(page()->property("endDate").toDate(), end.date());
        if (entry == 0) {
            QCOMPARE(page()->property("locationIDFirst").toInt(), 1);
            QCOMPARE(page()->property("locationIDSecond").toInt(), 2);
            // the pushed locations' titles show while no radio button is checked
            QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Kensington Shop"));
            QCOMPARE(in("btnLocationPicker2")->property("text").toString(), QString("Central Warehouse"));
            QVERIFY(!in("location1_1")->property("checked").toBool());
        }
        // Back lands on the reports home; Home pops to the home page
        ShellFixture::click(in("backbutton"));
        QCOMPARE(f.currentName(), QString("PageReportsHome"));
        // The first report was popped by the back button, so the entry is opened again and
        // "homebutton" is looked up on the new page.
        f.call(page(), "open", entry);
        ShellFixture::click(in("homebutton"));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
        // Home pops the report and the reports home together, leaving just the home page.
        QCOMPARE(f.depth(), 1);
    }

    void homeHover()
    {
        openHome();
        QObject *row = in("entry2");
        QCOMPARE(row->property("fieldname").toString(), QString("Brand Comparison Report"));
        QCOMPARE(row->property("state").toString(), QString("NORMAL"));
        // The hover area is found by position: it has to be the last child item of the entry. An
        // item added after it in the entry would be picked up instead.
        QObject *area = qobject_cast<QQuickItem *>(row)->childItems().last();
        // The signals are raised by name, so the test needs no real pointer over the window.
        QMetaObject::invokeMethod(area, "entered");
        QCOMPARE(row->property("state").toString(), QString("HOVERED"));
        QMetaObject::invokeMethod(area, "exited");
        QCOMPARE(row->property("state").toString(), QString("NORMAL"));
    }

    // Without the reports right the page does not stay: the permission
    // message asks for the Reports tile's right.
    void homeRefused()
    {
        // Set before the window is loaded, so the refusal is in force from the start. init()
        // grants the right again for the next test.
        setRight("none");
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
        // Emptied first, so that the value found after the push can only have been written by the
        // refusal.
        f.settings()->setPosection(QString());
        QObject *message = f.named("nopermissionmsg");
        QVERIFY(message);
        QVERIFY(!message->property("visible").toBool());
        f.push(QUrl("qrc:/UI/desktop/PageReportsHome.qml"), "PageReportsHome");
        // The refused page may leave only after further events, so the name is polled until the
        // home page is current again.
        QTRY_COMPARE(f.currentName(), QString("PageHomeScreen"));
        QVERIFY(message->property("visible").toBool());
        QCOMPARE(f.settings()->posection(), QString("permissions/reports"));
        // Returns the section and the message to the state in which the test found them.
        f.settings()->setPosection(QString());
        message->setProperty("visible", false);
    }

    // ---- the frame, on the three comparison pages ----

    void comparisonPages_data()
    {
        // One row per comparison page. The slices are given in the order the chart draws them, and
        // in each row they add up to 17 items: 10 + 7 for the planogram, 17 for the manufacturer
        // and 4 + 13 for the categories.
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QStringList>("slices"); // "title=stock", one per row
        QTest::newRow("planogram") << "PageReportPlanogramPerformance" << "reportPlanogramPerformance"
                                   << "Planogram Performance" << "Planogram Performence.csv"
                                   << QStringList{"Acme=10", "Zed=7"};
        QTest::newRow("manufacturer") << "PageReportManufacturerComparison" << "reportManufacturerComparison"
                                      << "Manufacturer Comparison" << "Manufacturer Comparison Report.csv"
                                      << QStringList{"Maker=17"};
        QTest::newRow("category") << "PageReportCategoryComparison" << "reportCategoryComparison"
                                  << "Category Comparison" << "Category Comparison Report.csv"
                                  << QStringList{"Red Shoes=4", "Shoes=13"};
    }

    // Runs the controls the three pages have in common in one sequence. The reload count carries
    // on from step to step, so a step added or removed in the middle shifts the expected numbers
    // after it.
    void comparisonPages()
    {
        QFETCH(QString, document);
        QFETCH(QString, model);
        QFETCH(QString, title);
        QFETCH(QString, csv);
        QFETCH(QStringList, slices);
        openHome();
        const QDate start(2026, 1, 5), end(2026, 2, 7);
        push(document, {{"startDate", noon(start)}, {"endDate", noon(end)}});
        QObject *m = in(model);
        QVERIFY(m);
        QCOMPARE(in("pagename")->property("text").toString(), title);
        // the pushed dates reach the page, not the model: no hook ran for them
        QCOMPARE(page()->property("startDate").toDate(), start);
        // The model still holds its default of today at this point; it takes a date from the page
        // when one is chosen in the calendar.
        QCOMPARE(m->property("startDate").toDate(), QDate::currentDate());
        // The expected text is formatted by the page's own JavaScript engine, so both sides use
        // the same date format. Months count from 0 there, so month 0 is January.
        QCOMPARE(in("btnStartDate")->property("text").toString(),
                 eval(page(), "new Date(2026, 0, 5, 12).toLocaleDateString()").toString());
        // Created after the push, so whatever the model loaded while the page was built is not
        // counted.
        QSignalSpy reloads(m, SIGNAL(chartdataChanged(QVariantList)));

        // the calendar opens on the date it edits; a day closes it and reloads
        ShellFixture::click(in("btnEndDate"));
        QVERIFY(in("calenderView")->property("visible").toBool());
        // The value 2 means that the end date is being edited; 0, checked after the choice, means
        // that the calendar is closed.
        QCOMPARE(page()->property("calenderType").toInt(), 2);
        QCOMPARE(in("datePicker")->property("selectedDate").toDate(), end);
        // Raises the calendar's own signal with 20 February 2026, month 1 being February.
        eval(in("datePicker"), "clicked(new Date(2026, 1, 20, 12))");
        QVERIFY(!in("calenderView")->property("visible").toBool());
        QCOMPARE(page()->property("calenderType").toInt(), 0);
        QCOMPARE(m->property("endDate").toDate(), QDate(2026, 2, 20));
        QCOMPARE(reloads.count(), 1);
        // Cancel closes without a change
        ShellFixture::click(in("btnStartDate"));
        ShellFixture::click(in("cancelbutton"));
        QVERIFY(!in("calenderView")->property("visible").toBool());
        QCOMPARE(reloads.count(), 1);

        // picks: one reload each; the checked one again changes nothing
        ShellFixture::click(in("btnLocationPicker"));
        QVERIFY(in("locationPicker")->property("visible").toBool());
        // The picker holds a grid for each list and shows the one whose button was clicked.
        QVERIFY(in("gridLocation1")->property("visible").toBool());
        QVERIFY(!in("gridLocation2")->property("visible").toBool());
        pickLocation(1, 1);
        QCOMPARE(reloads.count(), 2);
        pickLocation(1, 2);
        QCOMPARE(reloads.count(), 3);
        QCOMPARE(m->property("locationIDFirst").toInt(), 2);
        QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Central Warehouse"));
        // The buttons of one list exclude each other: picking location 2 has unchecked location 1.
        QVERIFY(!in("location1_1")->property("checked").toBool());
        // Location 2 is checked already, so no change is signalled and the count stays at 3.
        pickLocation(1, 2);
        QCOMPARE(reloads.count(), 3);
        // list 2 keeps its own pick; list 1's stays checked
        f.call(in("locationPicker"), "showLocationPicker", 2);
        // The picker was switched to list 2 without being closed, so no reload by Done falls
        // between the picks and this one makes the fourth.
        pickLocation(2, 1);
        QCOMPARE(m->property("locationIDSecond").toInt(), 1);
        QCOMPARE(in("btnLocationPicker2")->property("text").toString(), QString("Kensington Shop"));
        // The exclusion stops at the list: a pick in list 2 leaves the button in list 1 alone.
        QVERIFY(in("location1_2")->property("checked").toBool());
        QCOMPARE(reloads.count(), 4);
        // Done reloads even without a pick, and only while the picker is open
        ShellFixture::click(in("donebutton"));
        QVERIFY(!in("locationPicker")->property("visible").toBool());
        // Four reloads so far came from one date and three picks; Done adds the fifth. The second
        // click finds the picker closed and adds none.
        QCOMPARE(reloads.count(), 5);
        ShellFixture::click(in("donebutton"));
        QCOMPARE(reloads.count(), 5);

        // the figures: every brand, manufacturer or category with its stock
        // in both stores, a slice per row with stock
        auto *table = qobject_cast<QAbstractItemModel *>(m);
        // Each row of this data has stock, so rows and slices are equal in number.
        QCOMPARE(table->rowCount(), slices.size());
        // Each slice is turned into "label=value", such as "Acme=10", so that a single list
        // comparison covers names, figures and order.
        QStringList drawn;
        for (const QVariant &v : m->property("chartdata").toList())
            drawn << v.toMap().value("label").toString() + "=" + v.toMap().value("value").toString();
        QCOMPARE(drawn, slices);
        QCOMPARE(in("chart")->property("chartData").toList().size(), slices.size());

        m_answer = TestEnv::root() + "/comparison.csv";
        ShellFixture::click(in("btnExport"));
        QCOMPARE(m_names, QStringList{csv});
        // The three pages export the same columns in the same order, so one expected header serves
        // each data row.
        QCOMPARE(header(m_answer), QString("brand,total,total1,created1,newesttagged1,newestage1,oldesttagged1,oldestage1,"
                                           "total2,created2,newesttagged2,newestage2,oldesttagged2,oldestage2"));
    }

    // "Home" with no home page on the stack goes down to the first page.
    void homeWithoutHomePage()
    {
        // The home page is deliberately not shown here, so the stack holds its first page and then
        // the two reports pushed on it.
        QVERIFY(f.loadMain());
        push("PageReportCategoryComparison");
        push("PageReportStockAge");
        QCOMPARE(f.depth(), 3);
        ShellFixture::click(in("homebutton"));
        QCOMPARE(f.depth(), 1);
    }

    // ---- brand comparison ----

    // Each event reloads the current tab's model only; a pick writes all
    // four models and reloads none.
    void brandPageReloads()
    {
        openHome();
        push("PageReportStockByBrand", {{"startDate", noon(QDate(2026, 1, 1))}, {"endDate", noon(QDate(2026, 1, 31))}});
        // The order matches the tab order, so position n in counts() belongs to tab n; tab 3, for
        // example, is "reportSales".
        const QStringList names{"reportStockByBrand", "reportInteraction", "reportAvgInteraction", "reportSales"};
        // A QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers to the
        // spies.
        QList<QSharedPointer<QSignalSpy>> spies;
        for (const QString &n : names) {
            QVERIFY(in(n));
            // The models are known here as plain QObjects, so the signal is named by its text and
            // not by a member pointer.
            spies << QSharedPointer<QSignalSpy>::create(in(n), SIGNAL(modelReset()));
        }
        // Reads the spies anew at each call and gives one number per tab, so each check shows
        // which model reloaded and that the others did not.
        const auto counts = [&] {
            QList<int> out;
            for (const auto &s : spies)
                out << s->count();
            return out;
        };
        // the first tab's model was loaded with the pushed dates
        QCOMPARE(in("reportStockByBrand")->property("startDate").toDate(), QDate(2026, 1, 1));

        QObject *tabs = in("tabView");
        // Opening a tab loads its model, so the last count goes from 0 to 1 before a location is
        // picked.
        tabs->setProperty("currentIndex", 3);
        QCOMPARE(counts(), (QList<int>{0, 0, 0, 1}));
        ShellFixture::click(in("btnLocationPicker"));
        pickLocation(1, 1);
        // The pick is passed on to the models of the closed tabs as well, so a tab opened later
        // loads with the right location.
        for (const QString &n : names)
            QCOMPARE(in(n)->property("locationIDFirst").toInt(), 1);
        QCOMPARE(counts(), (QList<int>{0, 0, 0, 1}));
        // On this page Done is what applies the picks: the current tab's count goes from 1 to 2
        // and the others stay.
        ShellFixture::click(in("donebutton"));
        QCOMPARE(counts(), (QList<int>{0, 0, 0, 2}));
        tabs->setProperty("currentIndex", 2);
        QCOMPARE(counts(), (QList<int>{0, 0, 1, 2}));
        // A date set on the page takes the same path as one from the calendar: the current tab,
        // now 2, reloads with the new end date.
        page()->setProperty("endDate", noon(QDate(2026, 2, 1)));
        QCOMPARE(counts(), (QList<int>{0, 0, 2, 2}));
        QVERIFY(in("reportAvgInteraction")->property("isavgdurationmodel").toBool());
        QCOMPARE(in("reportAvgInteraction")->property("endDate").toDate(), QDate(2026, 2, 1));
        // Back on the first tab, its model reloads for the first time since the spies were
        // attached, and with the location picked while tab 3 was open.
        tabs->setProperty("currentIndex", 0);
        QCOMPARE(counts(), (QList<int>{1, 0, 2, 2}));
        QCOMPARE(in("reportStockByBrand")->property("locationIDFirst").toInt(), 1);
        // an index outside the tabs does nothing
        f.call(page(), "reset", 4);
        QCOMPARE(counts(), (QList<int>{1, 0, 2, 2}));
    }

    // Ticking brands fills the pies and repaints the tab's charts; the
    // export follows the current tab.
    void brandChartsAndExports()
    {
        openHome();
        // The period is tied to the day of the run and ends tomorrow, so that today lies inside
        // it.
        const QDate today = QDate::currentDate();
        push("PageReportStockByBrand", {{"startDate", noon(today.addDays(-30))}, {"endDate", noon(today.addDays(1))}});
        ShellFixture::click(in("btnLocationPicker"));
        pickLocation(1, 1);
        // A pick on this page only writes the location; without Done the table would still show
        // the rows loaded before it.
        ShellFixture::click(in("donebutton"));
        QObject *model = in("reportStockByBrand");
        auto *table = qobject_cast<QAbstractItemModel *>(model);
        // The loops below read rows 0 and 1, so at least two brands are needed.
        QVERIFY(table->rowCount() >= 2);
        QCOMPARE(in("chart_pieStore1")->property("chartData").toList().size(), 0);
        // the chart boxes of the first two rows
        const int brandRole = table->roleNames().key("Brand ID");
        // The boxes are named after the brand's id and not its row, so the ids are read from the
        // model first.
        QStringList ids;
        for (int r = 0; r < 2; ++r)
            ids << table->data(table->index(r, 0), brandRole).toString();
        for (const QString &id : ids) {
            QObject *box = nullptr;
            // The row's box may be created late by the view, so the lookup is repeated until it
            // finds one. The extra parentheses keep the assignment a single condition.
            QTRY_VERIFY((box = in("checkBox_" + id)));
            // The box has to start unchecked, or setting it to true would be no change and no
            // chart would react.
            QVERIFY(!box->property("checked").toBool());
            box->setProperty("checked", true);
            QCoreApplication::processEvents();
        }
        QCOMPARE(in("chart_pieStore1")->property("chartData").toList().size(), 2);
        // every chart of the tab replays its animation
        for (const char *chart : {"chart_pieStore1", "chart_pieStore2", "chart_barTab1", "chart_bar2Tab1"})
            QVERIFY2(in(chart)->property("chartAnimationProgress").toReal() < 1.0, chart);
        // Unchecking takes the brand's slice out again and leaves the other one.
        in("checkBox_" + ids.at(0))->setProperty("checked", false);
        QCoreApplication::processEvents();
        QCOMPARE(in("chart_pieStore1")->property("chartData").toList().size(), 1);

        // What one tab is expected to export: its index, the proposed file name and the first line
        // of the file.
        struct Tab
        {
            int index;
            const char *csv;
            const char *header;
        };
        const QList<Tab> tabs{
            {0, "Stock By Brand Report.csv",
             "Brand,Stock In (Store1),Stock Out (Store1),Current Stock (Store1),Stock In (Store2),"
             "Stock Out (Store2),Current Stock (Store2),Brand ID"},
            {1, "Brand Interactions Report.csv",
             "Brand,Interactions Total (Location 1),Avg. Interactions Per Day (Location 1),Interactions Total (Location 2),"
             "Avg. Interactions Per Day (Location 2),Average Int. Duration (Location 1),Average Int. Duration (Location 2),"
             "Brand ID"},
            {2, "Brand Avg. Interactions Report.csv",
             "Brand,Interactions Total (Location 1),Avg. Interactions Per Day (Location 1),Interactions Total (Location 2),"
             "Avg. Interactions Per Day (Location 2),Average Int. Duration (Location 1),Average Int. Duration (Location 2),"
             "Brand ID"},
            {3, "Brand Sales Report.csv", "Brand,Total Sale (Location 1),Total Sale (Location 2),Brand ID"}};
        // Tabs 1 and 2 have the same columns, so it is the proposed file name that tells their
        // exports apart.
        for (const Tab &t : tabs) {
            in("tabView")->setProperty("currentIndex", t.index);
            // init() runs once per test and not per tab, so the list is emptied here before each
            // export.
            m_names.clear();
            // Each tab writes to a file of its own, so a header left by an earlier tab cannot
            // satisfy the check.
            m_answer = TestEnv::root() + QString("/brand%1.csv").arg(t.index);
            ShellFixture::click(in("btnExport"));
            QCOMPARE(m_names, QStringList{QString::fromLatin1(t.csv)});
            QCOMPARE(header(m_answer), QString::fromLatin1(t.header));
        }
    }

    // ---- product interaction and sales ----

    void productInteractionPicks()
    {
        openHome();
        push("PageReportProductInteraction", {{"startDate", noon(QDate(2026, 1, 1))}, {"endDate", noon(QDate(2026, 1, 10))}});
        // Kept as a pointer because the spies and the later checks all concern this one page.
        QObject *report = page();
        QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Select Location 1"));
        // Attached after the push, so the properties given at the start are not counted.
        QSignalSpy first(report, SIGNAL(locationIDFirstChanged()));
        QSignalSpy second(report, SIGNAL(locationIDSecondChanged()));
        QSignalSpy started(report, SIGNAL(startDateChanged()));
        QObject *interactions = in("interactiontable");
        QVERIFY(interactions);
        // the comparison columns hide while there is no second location
        QVERIFY(!eval(interactions, "getColumn(3).visible").toBool());
        // One data set per location shown; picking a second location raises this to 2 below.
        QCOMPARE(in("interactionchart")->property("chartData").toMap().value("datasets").toList().size(), 1);

        ShellFixture::click(in("btnLocationPicker2"));
        // Number of the list the picker shows, here 2; it returns to 0 once the picker is closed
        // by Done.
        QCOMPARE(in("locationPicker")->property("locationoption").toInt(), 2);
        QVERIFY(!in("location1_1")->property("visible").toBool());
        QVERIFY(in("location2_1")->property("visible").toBool());
        pickLocation(2, 1);
        pickLocation(2, 2);
        // Two different picks give two changes. The third repeats the second and leaves the count
        // where it is.
        QCOMPARE(second.count(), 2);
        pickLocation(2, 2);
        QCOMPARE(second.count(), 2);
        QCOMPARE(report->property("locationIDSecond").toInt(), 2);
        QCOMPARE(in("btnLocationPicker2")->property("text").toString(), QString("Central Warehouse"));
        QVERIFY(eval(interactions, "getColumn(3).visible").toBool());
        QCOMPARE(eval(interactions, "getColumn(3).title").toString(), QString("Interactions Total (Central Warehouse)"));
        QCOMPARE(in("interactionchart")->property("chartData").toMap().value("datasets").toList().size(), 2);
        ShellFixture::click(in("donebutton"));
        QCOMPARE(in("locationPicker")->property("locationoption").toInt(), 0);
        // The picks in list 2 never touched the first location, and Done changed neither id.
        QCOMPARE(first.count(), 0);
        QCOMPARE(second.count(), 2);

        // the start date's calendar is bounded by 2015 and the end date
        ShellFixture::click(in("btnStartDate"));
        // One calendar serves both dates. Its limits follow the button that opened it: the start
        // date may go up to the end date, 10 January, and the end date may go down to the start
        // date, 1 January.
        QObject *picker = in("datePicker");
        QCOMPARE(picker->property("minimumDate").toDate(), QDate(2015, 1, 1));
        QCOMPARE(picker->property("maximumDate").toDate(), QDate(2026, 1, 10));
        QCOMPARE(picker->property("selectedDate").toDate(), QDate(2026, 1, 1));
        // choosing the same day still recomputes
        eval(picker, "clicked(new Date(2026, 0, 1, 12))");
        // The signal is expected even though the day equals the one already set.
        QCOMPARE(started.count(), 1);
        QVERIFY(!in("calenderView")->property("visible").toBool());
        ShellFixture::click(in("btnEndDate"));
        QCOMPARE(picker->property("minimumDate").toDate(), QDate(2026, 1, 1));
        QCOMPARE(picker->property("maximumDate").toDate(), QDate(2099, 12, 31));
        ShellFixture::click(in("cancelbutton"));

        // the sales tab: created when opened, narrower with two locations
        in("tabView")->setProperty("currentIndex", 2);
        // The tab's content does not exist until the tab is opened, so the table is polled for.
        QObject *sales = nullptr;
        QTRY_VERIFY((sales = in("salestable")));
        const qreal width = in("saletab")->property("width").toReal();
        // The first column takes a sixth of the tab's width less 25: a tab 625 wide gives (625 -
        // 25) / 6 = 100. Rounding of less than one pixel is accepted.
        QVERIFY(qAbs(eval(sales, "getColumn(0).width").toReal() - (width - 25) / 6) < 1);
        m_answer = TestEnv::root() + "/sales.csv";
        ShellFixture::click(in("btnExport"));
        QCOMPARE(m_names, QStringList{"Sales Report.csv"});
        QCOMPARE(header(m_answer), QString("brand,title,total1,income1,total2,income2"));
    }

    // The product filter column: the summaries and id lists as boxes are
    // checked and unchecked; a title or id inside another stays whole.
    void filterColumn_data()
    {
        // A step is a sign and a category id: "+12" checks the box of category 12 and "-12"
        // unchecks it. Category 1 is "Shoes" and category 12 is "Red Shoes", so both the id and
        // the title of one are contained in the other.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("ids");
        QTest::newRow("nothing") << QStringList{} << "- Any -" << "";
        // The lists follow the order of the ticks and not the ids: 12 was checked first, so the
        // result is "12,1".
        QTest::newRow("two in order") << QStringList{"+12", "+1"} << "Red Shoes , Shoes" << "12,1";
        QTest::newRow("first unchecked") << QStringList{"+12", "+1", "-12"} << "Shoes" << "1";
        // Removing 1 from "1,12" has to leave "12". A plain text removal would also hit the 1
        // inside 12, and likewise the "Shoes" inside "Red Shoes".
        QTest::newRow("Shoes beside Red Shoes") << QStringList{"+1", "+12", "-1"} << "Red Shoes" << "12";
        QTest::newRow("both unchecked") << QStringList{"+1", "+12", "-1", "-12"} << "- Any -" << "";
    }

    void filterColumn()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, summary);
        QFETCH(QString, ids);
        openHome();
        push("PageReportProductInteraction");
        ShellFixture::click(in("btnLocationPicker"));
        QCOMPARE(in("catselectbutton")->property("text").toString(), QString("Select"));
        ShellFixture::click(in("catselectbutton"));
        QCOMPARE(in("catselectbutton")->property("text").toString(), QString("Hide Options"));
        for (const QString &step : steps) {
            // The part after the sign completes the object name, so "+12" leads to "category_12".
            QObject *box = in("category_" + step.mid(1));
            QVERIFY(box);
            box->setProperty("checked", step.startsWith('+'));
            QCoreApplication::processEvents();
        }
        QCOMPARE(in("categoryText")->property("text").toString(), summary);
        QCOMPARE(in("productfiltermodel")->property("filterCategories").toString(), ids);
        // hiding and showing the options keeps the boxes
        ShellFixture::click(in("catselectbutton"));
        ShellFixture::click(in("catselectbutton"));
        // The expected state comes from the summary: it contains "Red Shoes" exactly when category
        // 12 ended up checked.
        QCOMPARE(in("category_12")->property("checked").toBool(), summary.contains("Red Shoes"));
        // Category picks must not spill over into the brand summary.
        QCOMPARE(in("brandtext")->property("text").toString(), QString("- Any -"));
    }

    void filterColumnPricesAndStock()
    {
        openHome();
        push("PageReportProductInteraction");
        QObject *filter = in("productfiltermodel");
        // Typed prices reach the filter model as text and without a confirming button.
        in("minprice")->setProperty("text", "5");
        in("maxprice")->setProperty("text", "50");
        QCOMPARE(filter->property("minPrice").toString(), QString("5"));
        QCOMPARE(filter->property("maxPrice").toString(), QString("50"));
        // "No" is the starting choice. The two buttons exclude each other, so the filter is
        // switched off again by checking "no" and not by unchecking "yes".
        QVERIFY(in("instockno")->property("checked").toBool());
        in("instockyes")->setProperty("checked", true);
        QCoreApplication::processEvents();
        QVERIFY(filter->property("isInStock").toBool());
        in("instockno")->setProperty("checked", true);
        QCoreApplication::processEvents();
        QVERIFY(!filter->property("isInStock").toBool());
        // the report's figures do not depend on the filter
        QCOMPARE(page()->property("locationIDFirst").toInt(), 0);
    }

    // ---- stock age page ----

    void stockAgePage()
    {
        openHome();
        push("PageReportStockAge");
        QObject *model = in("reportStockAge");
        QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Select Location"));
        // This report takes one location and no period, so the shared frame hides its date button
        // and its second location button.
        QVERIFY(!in("btnStartDate")->property("visible").toBool());
        QVERIFY(!in("btnLocationPicker2")->property("visible").toBool());
        // Before a location is picked the labels show their bare text without figures; the strings
        // are compared whole, including the trailing underscore or space.
        QCOMPARE(in("band1")->property("text").toString(), QString("Less than 1 month: _"));
        QCOMPARE(in("band7")->property("text").toString(), QString("Over a year: "));
        QSignalSpy reloads(model, SIGNAL(modelReset()));
        QSignalSpy shown(in("header_storeSelection"), SIGNAL(locationShown()));
        ShellFixture::click(in("btnLocationPicker"));
        QCOMPARE(shown.count(), 1);
        // 1 while the picker is open for the first location, 0 after Done.
        QCOMPARE(page()->property("locationPickerType").toInt(), 1);
        QVERIFY(in("locationPicker")->property("visible").toBool());
        pickLocation(1, 1);
        // Unlike the brand page, this one reloads at the pick itself; Done then reloads a second
        // time.
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Kensington Shop"));
        QCOMPARE(qobject_cast<QAbstractItemModel *>(model)->rowCount(), 3);
        // 11 of the 15 items are under a month old
        QCOMPARE(in("band1")->property("text").toString(), QString("Less than 1 month: 11 Products (73.3333%)"));
        // One item of 15 is 6.66667 percent, and 11 of 15 are 73.3333 percent: the share is shown
        // with six significant digits.
        QCOMPARE(in("band5")->property("text").toString(), QString("6-9 months 1 Products (6.66667%)"));
        // The pie has seven entries, one per age band. With 11 of the 15 items in the first band,
        // the other four can fill at most four more, so bands without stock keep their entry.
        QCOMPARE(in("chart_pie")->property("chartData").toList().size(), 7);
        ShellFixture::click(in("donebutton"));
        QCOMPARE(reloads.count(), 2);
        QVERIFY(!in("locationPicker")->property("visible").toBool());
        QCOMPARE(page()->property("locationPickerType").toInt(), 0);

        m_answer = TestEnv::root() + "/stockage.csv";
        ShellFixture::click(in("btnExport"));
        QCOMPARE(m_names, QStringList{"Stock Age Report.csv"});
        QCOMPARE(header(m_answer), QString("Title,Product ID,Newest Age,Newest Tagged,Oldest Age,Oldest Tagged,Created"));
    }

    // ---- point of sale ----

    void pointOfSale()
    {
        openHome();
        // Set before the page is created, because the second tab's model takes its location from
        // the settings.
        f.settings()->setLocation_id(0);
        push("PageReportPointOfSale");
        QObject *all = in("reportalllocationsmodel");
        QVERIFY(all);
        auto *days = qobject_cast<QAbstractItemModel *>(all);
        // Without rows the loop below would check nothing and still pass.
        QVERIFY(days->rowCount() > 0);
        const QVariantList labels = in("chart_line")->property("chartData").toMap().value("labels").toList();
        // Days without a label hold an empty string instead of being left out, so label r always
        // belongs to day r.
        QCOMPARE(labels.size(), days->rowCount());
        // only the days whose day-of-week number is 1 are labelled
        const int dt = days->roleNames().key("dt"), dw = days->roleNames().key("dw");
        int labelled = 0;
        for (int r = 0; r < days->rowCount(); ++r) {
            const QModelIndex i = days->index(r, 0);
            const bool first = days->data(i, dw).toInt() == 1;
            QCOMPARE(labels.at(r).toString(), first ? days->data(i, dt).toString() : QString());
            labelled += first;
        }
        // Both kinds of day have to occur, or the loop would have tested only one side of the
        // rule.
        QVERIFY(labelled > 0 && labelled < days->rowCount());
        QVERIFY(!in("reportthislocationsmodel"));
        in("tabView")->setProperty("currentIndex", 1);
        QObject *mine = nullptr;
        QTRY_VERIFY((mine = in("reportthislocationsmodel")));
        QCOMPARE(mine->property("location_id").toInt(), 0);
        // The model follows the setting while the tab is open; it does not need to be opened
        // again.
        f.settings()->setLocation_id(2);
        QCOMPARE(mine->property("location_id").toInt(), 2);
        // Returned to the value set at the start of the test.
        f.settings()->setLocation_id(0);
    }

    // ---- track and trace ----

    void trackAndTrace()
    {
        openHome();
        // The simulated reader is added at port 3 and the list below names COM3; the two have to
        // agree for the controller to connect.
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("TT0001")));
        g_ports = {{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}};
        // The controller asks for the port list during refresh(), so the list is filled first.
        // Deliver comes after it so that the reader's events have arrived before the page is
        // pushed.
        f.reader()->refresh();
        ReaderSim::deliver();
        push("PageReportTrackTrace");
        auto *model = qobject_cast<QAbstractItemModel *>(in("productinstancesmodel"));
        QVERIFY(model);
        // Without a search or a scan the table lists all three tagged items. The row counts are
        // polled because the table may update later than the action that caused it.
        QTRY_COMPARE(model->rowCount(), 3);
        in("searchbox")->setProperty("text", "Red");
        QTRY_COMPARE(model->rowCount(), 1);

        // a scanned batch: a duplicate EPC gives one row, an unknown one none
        NurSim::setTags(dev, {ReaderSim::tag(qPrintable(ReportFixture::epc(1))),
                              ReaderSim::tag(qPrintable(ReportFixture::epc(1))),
                              ReaderSim::tag(qPrintable(ReportFixture::epc(11))),
                              ReaderSim::tag("E2801170000000000000FFFF")});
        // Four tags lie in the field: one EPC twice, a second known one and an unknown one. That
        // leaves two rows.
        ShellFixture::click(in("scanbutton"));
        ReaderSim::deliver();
        QTRY_COMPARE(model->rowCount(), 2);
        // The scan replaces the search. Had "Red" stayed in force, "Blue Boots" would be missing
        // from the rows.
        QCOMPARE(in("searchbox")->property("text").toString(), QString());
        const int title = model->roleNames().key("title");
        QStringList titles;
        for (int r = 0; r < model->rowCount(); ++r)
            titles << model->data(model->index(r, 0), title).toString();
        QCOMPARE(titles, (QStringList{"Blue Boots", "Red Shoes"}));
        // a batch of unknown EPCs empties the table
        f.reader()->setEpcs({"E2801170000000000000EEEE"});
        // A batch that matches nothing is still a filter and gives an empty table. Only the clear
        // button lifts it and brings the three rows back.
        QTRY_COMPARE(model->rowCount(), 0);
        ShellFixture::click(in("clearbutton"));
        QTRY_COMPARE(model->rowCount(), 3);

        // any row opens the tag page with its sample charts
        QMetaObject::invokeMethod(in("pagetable"), "activated", Q_ARG(int, 0));
        // The signal is raised directly for row 0, and the events are processed so that the new
        // page is on the stack before its name is checked.
        QCoreApplication::processEvents();
        QCOMPARE(f.currentName(), QString("PageReportTrackTraceTag"));
        // The simulator and the port list are emptied before the refresh, so the controller no
        // longer finds the reader and later tests start without one.
        NurSim::reset();
        g_ports.clear();
        f.reader()->refresh();
        ReaderSim::deliver();
    }

    // Opens each chart tab and counts its sample entries. The eight tabs are numbered from 0, and
    // the charts sit on tabs 2 to 7.
    void tagPageCharts()
    {
        openHome();
        push("PageReportTrackTraceTag");
        QObject *tabs = in("tabView");
        QCOMPARE(tabs->property("count").toInt(), 8);
        struct Chart
        {
            int tab;
            const char *name;
            int entries;
        };
        for (const Chart &c : {Chart{2, "chart_line", 7}, Chart{3, "chart_polar", 6}, Chart{4, "chart_radar", 7},
                               Chart{5, "chart_pie", 3}, Chart{6, "chart_bar", 7}, Chart{7, "chart_doughnut", 5}}) {
            tabs->setProperty("currentIndex", c.tab);
            QObject *chart = nullptr;
            // Polled, since a tab's chart may not exist until the tab has been opened.
            QTRY_VERIFY((chart = in(c.name)));
            const QVariant data = chart->property("chartData");
            // Chart data comes in two shapes: a map with a "labels" list, counted by its labels,
            // or a plain list with one element per slice.
            const int n = data.toMap().contains("labels") ? data.toMap().value("labels").toList().size()
                                                         : data.toList().size();
            QCOMPARE(n, c.entries);
        }
    }

    // Takes pictures of the pages and checks little besides their being ready to draw.
    void screenshots()
    {
        openHome();
        // A fixed window size gives the pictures the same dimensions on each run.
        f.window()->resize(1280, 720);
        const QDate today = QDate::currentDate();
        push("PageReportStockByBrand", {{"startDate", noon(today.addDays(-30))}, {"endDate", noon(today.addDays(1))}});
        ShellFixture::click(in("btnLocationPicker"));
        pickLocation(1, 1);
        ShellFixture::click(in("donebutton"));
        auto *table = qobject_cast<QAbstractItemModel *>(in("reportStockByBrand"));
        const int brandRole = table->roleNames().key("Brand ID");
        for (int r = 0; r < table->rowCount(); ++r) {
            QObject *box = in("checkBox_" + table->data(table->index(r, 0), brandRole).toString());
            // The view may not have created a box for every row, so a missing one is skipped here
            // and not treated as a failure.
            if (box)
                box->setProperty("checked", true);
        }
        // Polled for up to 30 seconds, well above the default of the plain macro, so that the
        // picture is not taken before the figures are ready.
        QTRY_VERIFY_WITH_TIMEOUT(figuresReady(f.current()), 30000);
        ShellFixture::shoot(f.window(), "report-brand-comparison", ShellFixture::Still);
        ShellFixture::click(in("backbutton"));
        // The locations are pushed with the page here, so no picker has to be opened before the
        // first picture.
        push("PageReportProductInteraction", {{"locationIDFirst", 1}, {"locationIDSecond", 2}});
        QTRY_VERIFY_WITH_TIMEOUT(figuresReady(f.current()), 30000);
        ShellFixture::shoot(f.window(), "report-product-interaction", ShellFixture::Still);
        ShellFixture::click(in("btnLocationPicker"));
        ShellFixture::click(in("catselectbutton"));
        ShellFixture::shoot(f.window(), "report-product-interaction-picker", ShellFixture::Still);
        ShellFixture::click(in("backbutton"));
        push("PageReportTrackTraceTag");
        for (int t = 2; t < 8; ++t) {
            in("tabView")->setProperty("currentIndex", t);
            QTRY_VERIFY_WITH_TIMEOUT(figuresReady(f.current()), 30000);
            // The file number is one less than the tab's: tab 2 gives "report-tag-chart-1" and tab
            // 7 gives "report-tag-chart-6".
            ShellFixture::shoot(f.window(), QString("report-tag-chart-%1").arg(t - 1), ShellFixture::Still);
        }
    }
};

// Supplies the program's entry point for this class. The generated file included after it is
// needed because a class with Q_OBJECT is declared in a source file and not in a header.
RAVEL_TEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
