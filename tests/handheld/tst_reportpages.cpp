// The handheld report pages in the handheld window over a small store
// history at two locations: the menus and their right, what each page's list
// and chart show against its report model, when the frame resets its model,
// the paging of the chart pages, the detail pages with one and two
// locations, titles from the database shown as plain text, and the day a
// page shows against the day its model receives, near midnight.

#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "reports/twolocationfixture.h"
#include "shell/shellfixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QScopedPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtWebEngine>

#include <utility>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// Pinned before the application starts: a zone behind UTC, so a UTC time in
// the small hours is the evening before locally.
const bool kZone = [] {
    // Runs during static initialisation, so the variable is set before main() and before Qt or the
    // C library converts a time. tzset() makes the C library read the new value at once. With this
    // zone 2026-03-02 03:30 UTC falls on 1 March at 22:30, which the day tests rely on.
    qputenv("TZ", "America/New_York");
    tzset();
    return true;
}();

using SqlTest::exec;

// A QML var property can arrive as a QJSValue wrapped in the QVariant. Unwrapping it gives the
// plain map or list that a C++ property holds, so both sides can be compared; other values pass
// through unchanged.
QVariant plain(const QVariant &v)
{
    return v.userType() == qMetaTypeId<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
}

// Turns chart data into bytes that compare equal when the content is equal, whether it came from
// QML or from C++. The value is wrapped under a key because QJsonDocument takes a map or a list at
// its top level, not a bare value.
QByteArray json(const QVariant &v)
{
    return QJsonDocument::fromVariant(QVariantMap{{"v", plain(v)}}).toJson(QJsonDocument::Compact);
}

// Finds the role number by a reverse search of roleNames(), since the tests know roles by their
// names. The name must match in case as well: a name that is not found gives key 0, which is
// Qt::DisplayRole, and so reads another value instead of failing here.
QString role(QAbstractItemModel *m, int row, const QByteArray &name)
{
    return m->data(m->index(row, 0), m->roleNames().key(name)).toString();
}

} // namespace

// The slots share one window, one database, one report range and one stored permission, all set up
// in initTestCase. Most tests start with open(), which puts a page directly above the bottom of
// the stack, then work its controls by object name and compare the page with its report object. A
// slot that changes the settings or the permission puts them back for the slots after it.
class TestReportPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ShellFixture f;
    // Created just before the main QML file is loaded, read after each test by cleanup(), and
    // released after the window is closed.
    std::unique_ptr<LogCapture> m_qmlWarnings;

    QQuickItem *stack() const { return f.stack(); }

    // Waits for a page transition to end. A timeout after 5 seconds is not reported here; the
    // checks that follow then see the unfinished state and fail.
    void settle()
    {
        (void)QTest::qWaitFor([&] { return !stack()->property("busy").toBool(); }, 5000);
        // Handlers run in the first pass can leave more work queued, and the second pass gives
        // that work a turn before the test looks at the page.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void popToBottom() { f.popToBottom(true); }

    // Returns the page that is current after the push. Popping first puts the page at depth 2
    // whatever the test before left open, which is why pages opened from it are expected at depth
    // 3.
    QQuickItem *open(const QString &file, const QVariantMap &properties = {})
    {
        popToBottom();
        QVariantMap props = properties;
        // The file name without its ending becomes the object name, so "PageReportStockAge.qml" is
        // found as "PageReportStockAge". The copy is needed as remove() changes the string it is
        // called on. This also replaces an objectName passed in the properties.
        props.insert("objectName", QString(file).remove(".qml"));
        f.push(QUrl(QStringLiteral("qrc:/UI/mobile/") + file), props);
        settle();
        // A push that failed is only logged, with the text of the page shown instead, and that
        // page is returned. The test then fails in its own checks, with the cause already in the
        // log.
        if (f.currentName() != props.value("objectName").toString())
            qWarning() << "opened" << f.current() << f.current()->property("text").toString();
        return f.current();
    }

    // Looks only in the current page, so a result belongs to that page and has to be fetched again
    // after another one is opened. A missing name gives null, with a log line that tells which
    // object was wanted on which page.
    QObject *in(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no" << name << "on" << f.currentName();
        return o;
    }

    QAbstractItemModel *reportOf(QQuickItem *page)
    {
        return qobject_cast<QAbstractItemModel *>(page->property("report").value<QObject *>());
    }
    // Null when the page has no report property or an empty one; menus() uses this to leave out
    // the pages that are menus themselves.
    QObject *reportObject(QQuickItem *page) { return page->property("report").value<QObject *>(); }

    // The list's model: the report model or one of its tables.
    QAbstractItemModel *listModelOf(QQuickItem *page)
    {
        return qobject_cast<QAbstractItemModel *>(page->property("listModel").value<QObject *>());
    }

    // The list makes delegates for the rows in or near its visible part, so an index outside that
    // part gives null even if the model has the row. The null start value also covers a call that
    // fails.
    QQuickItem *row(int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(in("reportlist"), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, index));
        return item;
    }

    // Sends a real mouse event to the window, so the tile must be where the pointer lands. A
    // failed check in here leaves this helper but not the calling test, which goes on to its own
    // checks.
    void clickAt(QQuickItem *item)
    {
        QVERIFY(item);
        // Laid out and in place: no page still sliding in, and the tile at
        // the same spot in two frames running.
        QTRY_VERIFY(ShellFixture::still(f.window()));
        // Worked out anew at each call and in scene coordinates, so that movement of the item or
        // of a parent shows up between two calls.
        auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
        QPoint p;
        // exchange() stores the new centre and hands back the one from the try before. Starting
        // from (0,0), an item at (180,240) fails the first try and passes the second if it has not
        // moved. The macro evaluates the expression once more after success, which still holds
        // because p then equals the centre.
        QTRY_VERIFY(ShellFixture::drawn(f.window()) && std::exchange(p, centre()) == centre());
        QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, p);
        settle();
    }

    // Picks a location as a touch does: frame lists check their button,
    // lists bound to the model report a click.
    void pick(int list, int locationId)
    {
        // Opens the picker at the wanted list and leaves it open, so that several picks can follow
        // each other before done(). The radio buttons are named by list and location: location 4
        // in the first list is "location1_4".
        f.click(in(list == 1 ? "btnLocationPicker" : "btnLocationPicker2"));
        QObject *radio = in(QStringLiteral("location%1_%2").arg(list).arg(locationId));
        QVERIFY(radio);
        if (f.current()->property("locationLists").toInt() == 0)
            f.click(radio);
        else
            radio->setProperty("checked", true);
        // Lets the handlers of the pick run, so that a caller can count model resets straight
        // after pick() returns.
        QCoreApplication::processEvents();
    }

    // Closes the location picker. On some pages this is also what makes the model recompute, as
    // the atDone column of resetCounts_data() tells.
    void done() { f.click(in("btnDone")); }

    // The text the pages show for a local day.
    QString dayLabel(const QDate &d)
    {
        // Evaluated in the pages' own engine, so the format is the one QML produces and no format
        // string is repeated here. JavaScript counts months from 0, hence the minus one: 1 March
        // 2026 becomes new Date(2026, 2, 1, 12). Noon keeps the time away from both ends of the
        // day.
        return f.engine()->evaluate(QStringLiteral("new Date(%1, %2, %3, 12).toLocaleDateString()")
                                        .arg(d.year()).arg(d.month() - 1).arg(d.day())).toString();
    }

    // Noon in this zone is 17:00 UTC before the clocks change on 8 March and 16:00 after, so the
    // day is the same locally and in UTC. Tests that are not about midnight use these dates.
    static QDateTime local(int day) { return QDateTime(QDate(2026, 3, day), QTime(12, 0)); }

private slots:
    // The order matters: the database exists before the rows go in, the permission is stored
    // before the application objects start, and the log capture listens before the first QML file
    // loads. The report range comes last, as it goes through the settings object of the running
    // application.
    void initTestCase()
    {
        // Pins the default locale, so that texts formatted through it do not follow the machine
        // that runs the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(TestEnv::createDatabase());
        fillTwoLocations();
        // A brand and a location whose titles look like markup.
        exec("INSERT INTO brands (brand_id, title) VALUES (3, '<b>Gamma</b>')");
        // Refers to brand 3 from the statement before. Product 6 is also the one put in the third
        // category and with the third manufacturer below, so its markup titles turn up in several
        // reports.
        exec("INSERT INTO products (product_id, title, brand_id, price) VALUES (6, '<i>Lens</i>', 3, 3)");
        // Location 4 is the second choice in secondPickWins(). Its title has tags and an
        // ampersand, so the button text equals it only if the string is passed on untouched.
        exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (4, '<b>Bold</b> & Co', 32)");
        // Three categories (one titled like markup) and three manufacturers.
        exec("INSERT INTO categories (category_id, title) VALUES (1, 'Footwear'), (2, 'Accessories'), "
             "(3, '<b>Optics</b>')");
        exec("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Cobbler'), (2, 'Saddler'), (3, 'Grinder')");
        // Product 1 goes to category and manufacturer 1, product 6 to 3, and the others to 2. So
        // all three categories and all three manufacturers have a product, and the two comparisons
        // are expected to list three rows each.
        exec("UPDATE products SET category_id = CASE product_id WHEN 1 THEN 1 WHEN 6 THEN 3 ELSE 2 END, "
             "manufacturer_id = CASE product_id WHEN 1 THEN 1 WHEN 6 THEN 3 ELSE 2 END");
        // Stock: location 1 holds 4 boots and 2 bags, location 2 a cap.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES "
             "(30, 1, 4), (30, 3, 2), (30, 6, 1), (31, 5, 1)");
        // Tagged stock at location 1: boots tagged 10 and 100 days ago.
        exec("UPDATE productinstances SET created = datetime('now','-10 day') WHERE productinstance_id = 11");
        // Counted back from SQLite's current time, so the ages stay at 10 and 100 days whenever
        // the test runs. The dates in March further down are fixed, as they have to lie within the
        // fixed report range.
        exec("UPDATE productinstances SET created = datetime('now','-100 day') WHERE productinstance_id = 15");
        // Puts both tagged boots into quantity 30, the same one that holds the stock of location 1
        // above.
        exec("INSERT INTO quantitytags (quantity_id, productinstance_id) VALUES (30, 11), (30, 15)");
        // Stock checks in the range, and a shipment into location 1.
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (40, 1, 5), (40, 3, 2), (41, 5, 1)");
        // Quantity 40 is the count at location 1, with 5 of product 1 and 2 of product 3; quantity
        // 41 is the count at location 2, with 1 of product 5. Both times are days away from the
        // ends of the range, so the zone cannot move them out of it.
        exec("INSERT INTO stockinventory (location_id, confirmedquantity_id, created) VALUES "
             "(1, 40, '2026-03-04 10:00:00'), (2, 41, '2026-03-04 11:00:00')");
        exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (42, 1, 6)");
        // Location 2 sends 6 of product 1 to location 1, through quantity 42 filled by the
        // statement before.
        exec("INSERT INTO shipments (sender, recipient, quantity_id, date_sent) VALUES (2, 1, 42, '2026-03-03 09:00:00')");

        // The right is written to the stored settings. sync() puts it in the storage, where other
        // QSettings objects of the same name can read it.
        QSettings settings("Merovant", "Ravel");
        settings.setValue("permissions/reports", "read");
        settings.sync();
        f.setUp();
        // Limited to warnings that name the mobile pages or the chart component, so that messages
        // from elsewhere do not fail a test in cleanup().
        m_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({"UI/mobile", "jbQuick"}));
        QVERIFY(f.loadMain(QStringLiteral("qrc:/UI/mobile/main.qml")));
        // The report range: UTC times in the small hours, the evening
        // before in New York.
        f.settings()->setReportstart(QDateTime(QDate(2026, 3, 2), QTime(3, 30), Qt::UTC));
        // The end is 10 March at 22:00 locally, as New York is 4 hours behind UTC from 8 March on;
        // the start above is 5 hours behind and becomes 1 March at 22:30. Locally the range runs
        // from the 1st to the 10th, while its UTC dates are the 2nd and the 11th.
        // dayShownIsDayReported() depends on that difference.
        f.settings()->setReportend(QDateTime(QDate(2026, 3, 11), QTime(2, 0), Qt::UTC));
        // menus() expects these two ids in the model of the page that is opened with the report
        // locations.
        f.settings()->setReportlocation1(1);
        f.settings()->setReportlocation2(2);
    }

    // QtTest calls this after each test and each data row, so a QML warning fails the row in which
    // it came up. Warnings from loading the main window show up after the first test.
    void cleanup()
    {
        const QStringList warnings = m_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The pages go before the window, and the capture goes last, once nothing is left for it to
    // listen to.
    void cleanupTestCase()
    {
        popToBottom();
        f.closeMain();
        m_qmlWarnings.reset();
    }

    // Each tile opens its page with the settings' range, and on three
    // tiles with the report locations.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dates");     // the page takes the range
        QTest::addColumn<bool>("locations"); // and the report locations
        // The menu is the file to open, while the page column has no ending: it serves both as the
        // expected object name and, after "tile", as the name of the tile to click.
        const QString home = "PageReportsHome.qml", brand = "PageReportStockByBrand.qml",
                      product = "PageReportProductInteraction.qml";
        // This tile leads to another menu, which takes neither dates nor locations, so both flags
        // are false.
        QTest::newRow("home: interactions menu") << home << "PageReportProductInteraction" << false << false;
        QTest::newRow("home: category") << home << "PageReportCategoryComparison" << true << false;
        QTest::newRow("home: brand menu") << home << "PageReportStockByBrand" << false << false;
        QTest::newRow("home: manufacturer") << home << "PageReportManufacturerComparison" << true << false;
        QTest::newRow("home: stock age") << home << "PageReportStockAge" << true << false;
        QTest::newRow("home: planogram") << home << "PageReportPlanogramPerformance" << true << false;
        QTest::newRow("brand: breakdown") << brand << "PageReportStockBreakDownByBrand" << true << false;
        QTest::newRow("brand: interactions") << brand << "PageReportStockByBrandInteractions" << true << false;
        QTest::newRow("brand: durations") << brand << "PageReportStockByBrandAvgInteraction" << true << false;
        QTest::newRow("brand: sales") << brand << "PageReportStockByBrandAndSales" << true << false;
        // The one row with both flags set. For the other rows a model that has a first location
        // must still hold 0.
        QTest::newRow("product: interactions and sales")
            << product << "PageProductInteractionsAndSalesReport" << true << true;
        QTest::newRow("product: durations") << product << "PageAvgInteractionDurationReport" << true << false;
        QTest::newRow("product: sales") << product << "PageSalesInteractionReport" << true << false;
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, page);
        QFETCH(bool, dates);
        QFETCH(bool, locations);
        open(menu);
        QQuickItem *tile = qobject_cast<QQuickItem *>(in("tile" + page));
        clickAt(tile);
        QCOMPARE(f.currentName(), page);
        // The bottom page, the menu and the opened page make three.
        QCOMPARE(f.depth(), 3);
        QQuickItem *opened = f.current();
        if (dates) {
            // Compared as full date and time, so a page that cut the value down to its day would
            // fail even if it showed the right day.
            QCOMPARE(opened->property("startDate").toDateTime(), f.settings()->reportstart());
            QCOMPARE(opened->property("endDate").toDateTime(), f.settings()->reportend());
        }
        if (locations) {
            QObject *model = reportObject(opened);
            QCOMPARE(model->property("locationIDFirst").toInt(), 1);
            QCOMPARE(model->property("locationIDSecond").toInt(), 2);
        } else if (QObject *model = reportObject(opened)) {
            // Not every model has this property: the stock age model, for one, calls its location
            // locationID. Such models are passed over.
            if (model->property("locationIDFirst").isValid())
                QCOMPARE(model->property("locationIDFirst").toInt(), 0);
        }
    }

    // The brand menu's tiles read the range at their press, not at the
    // menu's opening.
    void menusReadTheRangeAtThePress()
    {
        // Kept to be put back at the end, since later tests expect the range set in initTestCase.
        const QDateTime start = f.settings()->reportstart();
        open("PageReportStockByBrand.qml");
        // Changed while the menu is already open. A tile that had stored the range when the menu
        // was made would hand on 2 March 03:30 UTC instead of this date in February.
        f.settings()->setReportstart(QDateTime(QDate(2026, 2, 1), QTime(15, 0), Qt::UTC));
        clickAt(qobject_cast<QQuickItem *>(in("tilePageReportStockByBrandAndSales")));
        QCOMPARE(f.current()->property("startDate").toDateTime(), f.settings()->reportstart());
        f.settings()->setReportstart(start);
    }

    // Without the reports right no tile opens anything.
    void menusNeedTheReportsRight()
    {
        QSettings settings("Merovant", "Ravel");
        // An empty value stands for no right. It is stored before the menu opens, so the first
        // click below finds it missing.
        settings.setValue("permissions/reports", "");
        settings.sync();
        open("PageReportsHome.qml");
        clickAt(qobject_cast<QQuickItem *>(in("tilePageReportStockAge")));
        QCOMPARE(f.currentName(), QString("PageReportsHome"));
        QVERIFY(in("denied")->property("visible").toBool());
        // The right comes back while the same menu is still open, and the next click has to work.
        // This shows that the right is looked up at the press and not kept from the opening.
        settings.setValue("permissions/reports", "read");
        settings.sync();
        clickAt(qobject_cast<QQuickItem *>(in("tilePageReportStockAge")));
        QCOMPARE(f.currentName(), QString("PageReportStockAge"));
    }

    // The drawer window's "Reports" entry opens the reports menu in the
    // handheld window, and only for a user with the reports right.
    void drawerOpensTheReports()
    {
        popToBottom();
        // Set for this test alone and taken back at its end, together with the context property.
        f.settings()->setLoggedIn(true);
        // Has to be in the context before the component below is created, so that the name
        // resolves when the drawer's bindings first run.
        f.engine()->rootContext()->setContextProperty("handheldwindow", f.window());
        QQmlComponent component(f.engine(), QUrl("qrc:/main.qml"));
        QScopedPointer<QObject> drawer(component.create());
        QVERIFY2(drawer, qPrintable(component.errorString()));
        // A QML function with untyped parameters takes and returns QVariant, so the argument and
        // the result must both be declared as such for invokeMethod to find it.
        QVariant ok;
        QMetaObject::invokeMethod(drawer.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 6));
        QVERIFY(ok.toBool());
        settle();
        QCOMPARE(f.depth(), 2);
        // Asked directly and not through in(), which would log a missing object; for the notice
        // below, being absent is the expected result.
        QVERIFY(f.inPage("tilePageReportStockAge"));
        QVERIFY(!f.inPage("notice"));
        // Back to depth 1, so that the depth check after the refused choice shows that no page was
        // added.
        popToBottom();

        QSettings settings("Merovant", "Ravel");
        settings.setValue("permissions/reports", "");
        settings.sync();
        // The same drawer object is asked again, so it must look at the stored right at each
        // choice. It answers false and the stack stays at its bottom page.
        QMetaObject::invokeMethod(drawer.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 6));
        QVERIFY(!ok.toBool());
        QCOMPARE(f.depth(), 1);
        settings.setValue("permissions/reports", "read");
        settings.sync();
        // The drawer is destroyed before the context property is cleared, so none of its bindings
        // runs against an empty handheldwindow.
        drawer.reset();
        f.engine()->rootContext()->setContextProperty("handheldwindow", QVariant());
        f.settings()->setLoggedIn(false);
    }

    // Each page's list and charts show its model's rows and chart data,
    // for locations 1 and 2 from the 1st to the 10th of March.
    void listsAndCharts_data()
    {
        QTest::addColumn<QString>("page");
        // The case of the name differs between the models ("brand", "Brand", "Title", "title") and
        // must be kept exactly, because role() looks for an equal name.
        QTest::addColumn<QByteArray>("titleRole");
        QTest::addColumn<QStringList>("charts");  // chart object names
        // Runs in step with the charts column: the chart at position i is compared with the
        // property at position i, so both lists need the same length and order.
        QTest::addColumn<QStringList>("sources"); // the model property each draws
        QTest::addColumn<int>("rows");
        QTest::newRow("category") << "PageReportCategoryComparison.qml" << QByteArray("brand")
                                  << QStringList{"chart"} << QStringList{"chartdata"} << 3;
        QTest::newRow("manufacturer") << "PageReportManufacturerComparison.qml" << QByteArray("brand")
                                      << QStringList{"chart"} << QStringList{"chartdata"} << 3;
        QTest::newRow("planogram") << "PageReportPlanogramPerformance.qml" << QByteArray("brand")
                                   << QStringList{"chart"} << QStringList{"chartdata"} << 3;
        QTest::newRow("brand interactions") << "PageReportStockByBrandInteractions.qml" << QByteArray("Brand")
                                            << QStringList{"chart"} << QStringList{"barChartData"} << 3;
        QTest::newRow("brand durations") << "PageReportStockByBrandAvgInteraction.qml" << QByteArray("Brand")
                                         << QStringList{"chart"} << QStringList{"barChartData"} << 3;
        QTest::newRow("stock age") << "PageReportStockAge.qml" << QByteArray("Title") << QStringList{"chart"}
                                   << QStringList{"chartdata"} << 3;
        QTest::newRow("sales by brand") << "PageReportStockByBrandAndSales.qml" << QByteArray("Brand")
                                        << QStringList{"chart_pieStore12", "chart_pieStore22"}
                                        << QStringList{"pieChartDataStore1", "pieChartDataStore2"} << 2;
        // Two pies and two bar charts, one of each for both locations. They lie on the four pages
        // that paging() steps through.
        QTest::newRow("breakdown") << "PageReportStockBreakDownByBrand.qml" << QByteArray("Brand")
                                   << QStringList{"chart_pieStore1", "chart_pieStore2", "chart_barTab1",
                                                  "chart_bar2Tab1"}
                                   << QStringList{"pieChartDataStore1", "pieChartDataStore2", "barChartDataStore1",
                                                  "barChartDataStore2"}
                                   << 2;
        // the cap sold at the second location only has its row too
        QTest::newRow("product sales") << "PageSalesInteractionReport.qml" << QByteArray("title")
                                       << QStringList{"chart"} << QStringList{"chartinteractions"} << 4;
        QTest::newRow("product durations") << "PageAvgInteractionDurationReport.qml" << QByteArray("title")
                                           << QStringList{"chart"} << QStringList{"chartinteractions"} << 4;
        QTest::newRow("product interactions") << "PageProductInteractionsAndSalesReport.qml" << QByteArray("title")
                                              << QStringList{"chart"} << QStringList{"chartinteractions"} << 4;
    }

    void listsAndCharts()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, titleRole);
        QFETCH(QStringList, charts);
        QFETCH(QStringList, sources);
        QFETCH(int, rows);
        // Takes the dates at noon, so that the rows depend on the stored data and not on the day
        // change near midnight.
        QQuickItem *p = open(page, {{"startDate", local(1)}, {"endDate", local(10)}});
        pick(1, 1);
        // A page with a single location list has no second picker to open.
        if (p->property("locationLists").toInt() != 1)
            pick(2, 2);
        done();
        // the dates reach the model with a date change
        p->setProperty("startDate", local(1));
        settle();

        QObject *model = reportObject(p);
        QAbstractItemModel *list = listModelOf(p);
        QVERIFY(list);
        // The model is counted first and the view after it, which tells a wrong report from a list
        // that does not follow its model.
        QCOMPARE(list->rowCount(), rows);
        QQuickItem *view = qobject_cast<QQuickItem *>(in("reportlist"));
        QCOMPARE(view->property("count").toInt(), rows);
        for (int r = 0; r < rows; ++r) {
            // row() gives null for a row the list has not built, so this also requires that all
            // the expected rows have a delegate in the test window.
            QQuickItem *delegate = row(r);
            QVERIFY(delegate);
            QCOMPARE(delegate->property("titletext").toString(), role(list, r, titleRole));
        }
        for (int i = 0; i < charts.size(); ++i) {
            QObject *chart = in(charts[i]);
            QVERIFY(chart);
            // The chart's value may be a JavaScript object and the model's a C++ map or list.
            // json() brings both to the same form, so the content is compared and not the type.
            QCOMPARE(json(chart->property("chartData")), json(model->property(sources[i].toLatin1())));
        }
    }

    // When each page recomputes its model: never at the opening or a
    // Cancel; at a pick, a Done and a day clicked as the page's kind says.
    // A day clicked reaches the model as the day the button then shows.
    void resetCounts_data()
    {
        QTest::addColumn<QString>("page");
        // Kept as text because the test knows the models only as QObject. The signature has to
        // match the model's signal exactly, parameter types included; otherwise the spy does not
        // connect and its count stays at 0.
        QTest::addColumn<QByteArray>("resetSignal");
        // This column and the next two hold how many resets each action adds, not running totals.
        // For the category page with 1, 1 and 1 the spy reads 1 after the pick, 2 after Done,
        // still 2 after a Cancel and 3 after a day is clicked.
        QTest::addColumn<int>("atPick");
        QTest::addColumn<int>("atDone");
        QTest::addColumn<int>("atDay");
        QTest::addColumn<bool>("bothDates"); // a day hands the other date too
        QTest::newRow("category") << "PageReportCategoryComparison.qml"
                                  << QByteArray(SIGNAL(chartdataChanged(QVariantList))) << 1 << 1 << 1 << false;
        QTest::newRow("stock age") << "PageReportStockAge.qml" << QByteArray(SIGNAL(modelReset())) << 1 << 1 << 1
                                   << false;
        // The brand pages wait with the pick: choosing a location adds nothing, and the recompute
        // comes with Done.
        QTest::newRow("brand interactions") << "PageReportStockByBrandInteractions.qml"
                                            << QByteArray(SIGNAL(barChartDataChanged(QVariantMap))) << 0 << 1 << 1
                                            << true;
        QTest::newRow("sales by brand") << "PageReportStockByBrandAndSales.qml"
                                        << QByteArray(SIGNAL(pieChartDataStore1Changed(QVariantList))) << 0 << 1
                                        << 1 << true;
        QTest::newRow("breakdown") << "PageReportStockBreakDownByBrand.qml"
                                   << QByteArray(SIGNAL(pieChartDataStore1Changed(QVariantList))) << 0 << 1 << 1
                                   << true;
        // The other way round from the brand pages: the pick itself loads the model, and Done only
        // closes the picker.
        QTest::newRow("product sales") << "PageSalesInteractionReport.qml"
                                       << QByteArray(SIGNAL(chartinteractionsChanged(QVariantMap))) << 1 << 0 << 1
                                       << false;
    }

    void resetCounts()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, resetSignal);
        QFETCH(int, atPick);
        QFETCH(int, atDone);
        QFETCH(int, atDay);
        QFETCH(bool, bothDates);
        QQuickItem *p = open(page, {{"startDate", local(1)}, {"endDate", local(10)}});
        QObject *model = reportObject(p);
        // On pages with locationLists 0 the given dates go straight into the model. On the others
        // the model keeps its own dates until the page hands them over.
        const bool modelDates = p->property("locationLists").toInt() == 0;
        // Attached when the page is already open, so counting begins here; the wait that follows
        // must not add a reset.
        QSignalSpy resets(model, resetSignal.constData());
        settle();
        QCOMPARE(resets.count(), 0);
        pick(1, 1);
        QCOMPARE(resets.count(), atPick);
        done();
        QCOMPARE(resets.count(), atPick + atDone);
        // Read after Done, because Done is the moment at which the pages with bothDates hand their
        // dates over.
        const QDate startBefore = model->property("startDate").toDate();
        f.click(in("btnStartDate"));
        QVERIFY(in("calenderView")->property("visible").toBool());
        f.click(in("btnCancel"));
        QVERIFY(!in("calenderView")->property("visible").toBool());
        QCOMPARE(resets.count(), atPick + atDone);
        QCOMPARE(model->property("startDate").toDate(), startBefore);
        // On these pages neither the pick nor Done hands over a date, so the model still has the
        // current day as its start.
        if (!modelDates && !bothDates)
            QCOMPARE(startBefore, QDate::currentDate());
        // a day clicked in the calendar: the one it opened on
        f.click(in("btnEndDate"));
        QObject *calendar = in("datePicker");
        // Emits the calendar's own clicked signal with the date of the selected cell, so the
        // page's handler runs as for a touch, without working out where the cell lies. The names
        // with two underscores are internals of the calendar control, and the expression runs with
        // the calendar as its scope.
        QQmlExpression click(qmlContext(calendar), calendar,
                             "clicked(__model.dateAt(__model.indexAt(selectedDate)))");
        click.evaluate();
        // Catches the case that the internals used in the expression do not exist; the date checks
        // below would otherwise fail without a clear cause.
        QVERIFY(!click.hasError());
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), atPick + atDone + atDay);
        QVERIFY(!in("calenderView")->property("visible").toBool());
        // The model's day and the button's label are checked against the same date, so a shift of
        // a day on either side shows up.
        QCOMPARE(model->property("endDate").toDate(), QDate(2026, 3, 10));
        QCOMPARE(in("btnEndDate")->property("text").toString(), dayLabel(QDate(2026, 3, 10)));
        const QDate start = model->property("startDate").toDate();
        // The clicked date was the end. Whether the start followed depends on the kind of page: 1
        // March where the model already had it or is given both dates, otherwise still the current
        // day.
        if (modelDates || bothDates)
            QCOMPARE(start, QDate(2026, 3, 1));
        else
            QCOMPARE(start, QDate::currentDate()); // only the changed date is handed on
    }

    // Picking A then B in one list leaves B, with one reset for each pick
    // and nothing written by the button the group unchecks.
    void secondPickWins_data()
    {
        QTest::addColumn<QString>("page");
        // The stock age model has one location and names it locationID; the other models here have
        // a first and a second one.
        QTest::addColumn<QByteArray>("idProperty");
        QTest::addColumn<QByteArray>("resetSignal");
        // 0 for the breakdown page, which leaves the recompute to Done. Its picks must change the
        // id without a reset.
        QTest::addColumn<int>("resetsPerPick");
        QTest::newRow("comparison") << "PageReportCategoryComparison.qml" << QByteArray("locationIDFirst")
                                    << QByteArray(SIGNAL(chartdataChanged(QVariantList))) << 1;
        QTest::newRow("stock age") << "PageReportStockAge.qml" << QByteArray("locationID")
                                   << QByteArray(SIGNAL(modelReset())) << 1;
        QTest::newRow("breakdown") << "PageReportStockBreakDownByBrand.qml" << QByteArray("locationIDFirst")
                                   << QByteArray(SIGNAL(modelReset())) << 0;
        QTest::newRow("product sales") << "PageSalesInteractionReport.qml" << QByteArray("locationIDFirst")
                                       << QByteArray(SIGNAL(chartinteractionsChanged(QVariantMap))) << 1;
    }

    void secondPickWins()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, idProperty);
        QFETCH(QByteArray, resetSignal);
        QFETCH(int, resetsPerPick);
        QQuickItem *p = open(page);
        QObject *model = reportObject(p);
        QSignalSpy resets(model, resetSignal.constData());
        // Both picks are in the first list. The second one makes the button group uncheck location
        // 1, and that change must not write an id to the model.
        pick(1, 1);
        pick(1, 4);
        QCOMPARE(model->property(idProperty).toInt(), 4);
        // With one reset for each pick the count is 2. A count of 3 would mean that the unchecked
        // button had acted as well, and the id above could then have fallen back to 1.
        QCOMPARE(resets.count(), 2 * resetsPerPick);
        // Pages with their own lists show the picked title on the button, with its markup as plain
        // characters. Pages whose lists are bound to the model keep the fixed caption.
        if (p->property("locationLists").toInt() != 0)
            QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("<b>Bold</b> & Co"));
        else
            QCOMPARE(in("btnLocationPicker")->property("text").toString(), QString("Select Location 1"));
        // the picker stays open, on the first list
        QVERIFY(in("locationPicker")->property("visible").toBool());
        // Both buttons are looked at while visible, so their checked states are what a user sees
        // after the second pick.
        QVERIFY(in("location1_1")->property("visible").toBool());
        QVERIFY(!in("location1_1")->property("checked").toBool());
        QVERIFY(in("location1_4")->property("checked").toBool());
    }

    // Product pages: the values given at the push go into the model, each
    // one loading it once; "None" leaves the first location's rows.
    void productPagesOpen_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("given");
        // The ids expected in the model after the push. In the sales row no location is given, so
        // both stay 0 and the list has to be empty.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("sales") << "PageSalesInteractionReport.qml"
                               << QVariantMap{{"startDate", local(1)}, {"endDate", local(10)}} << 0 << 0;
        QTest::newRow("interactions")
            << "PageProductInteractionsAndSalesReport.qml"
            << QVariantMap{{"startDate", local(1)}, {"endDate", local(10)}, {"location_id1", 1}, {"location_id2", 2}}
            << 1 << 2;
    }

    void productPagesOpen()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, given);
        QFETCH(int, first);
        QFETCH(int, second);
        QQuickItem *p = open(page, given);
        QObject *model = reportObject(p);
        QCOMPARE(model->property("locationIDFirst").toInt(), first);
        QCOMPARE(model->property("locationIDSecond").toInt(), second);
        QCOMPARE(model->property("startDate").toDate(), QDate(2026, 3, 1));
        QCOMPARE(model->property("endDate").toDate(), QDate(2026, 3, 10));
        // "None" has to agree with the model from the start: checked for a second id of 0,
        // unchecked when the push gave one.
        QCOMPARE(in("location2_none")->property("checked").toBool(), second == 0);
        QCOMPARE(listModelOf(p)->rowCount() > 0, first != 0);

        // Starts after the push, so the loads caused by the given values are not in the counts
        // below.
        QSignalSpy loads(model, SIGNAL(chartinteractionsChanged(QVariantMap)));
        pick(1, 1);
        // Holds for the interactions row too, where location 1 is in the model already: picking it
        // again still loads once.
        QCOMPARE(loads.count(), 1);
        const int rows = listModelOf(p)->rowCount();
        QVERIFY(rows > 0);
        pick(2, 2);
        f.click(in("location2_none"));
        settle();
        // One load each for the first location, the second location and "None".
        QCOMPARE(loads.count(), 3);
        QCOMPARE(model->property("locationIDSecond").toInt(), 0);
        QCOMPARE(listModelOf(p)->rowCount(), rows);
        // The chart has one dataset for each location, so a single one is left when the second
        // location is taken away.
        const QVariantList sets = plain(model->property("chartinteractions")).toMap().value("datasets").toList();
        QCOMPARE(sets.size(), 1);
        // Done closes the picker and loads nothing
        done();
        QVERIFY(!in("locationPicker")->property("visible").toBool());
        QCOMPARE(loads.count(), 3);
    }

    // The chart pages page through their charts within their range.
    void paging_data()
    {
        QTest::addColumn<QString>("page");
        // The position in the list is the graphNo at which the item shows, so the order is part of
        // what is tested.
        QTest::addColumn<QStringList>("graphs"); // item shown at each graphNo
        QTest::newRow("sales by brand") << "PageReportStockByBrandAndSales.qml"
                                        << QStringList{"pieHolder1", "pieHolder2"};
        QTest::newRow("breakdown") << "PageReportStockBreakDownByBrand.qml"
                                   << QStringList{"firstGraph", "secGraph", "thirdGraph", "forthGraph"};
    }

    void paging()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, graphs);
        // Opened without dates or locations, as paging depends on the position and not on the
        // data.
        QQuickItem *p = open(page);
        QObject *model = reportObject(p);
        QObject *left = in("left"), *right = in("right");
        const int last = graphs.size() - 1;
        // chart n in full, the others faded out
        auto shown = [&](int n) {
            // A hidden item counts as opacity 0. The limits of 0.99 and 0.01 allow for rounding at
            // the end of a fade but reject its middle: two charts at 0.5 each give false, and
            // QTRY_VERIFY asks again.
            for (int i = 0; i <= last; ++i) {
                QObject *g = in(graphs[i]);
                const qreal seen = g->property("visible").toBool() ? g->property("opacity").toReal() : 0.0;
                if (i == n ? seen < 0.99 : seen > 0.01)
                    return false;
            }
            // The arrows belong to the state: left is off at the first chart and right at the
            // last. With two charts, position 0 needs left off and right on, and position 1 the
            // reverse.
            return left->property("enabled").toBool() == (n != 0) && right->property("enabled").toBool() == (n != last);
        };
        QTRY_VERIFY(shown(0));
        for (int n = 1; n <= last; ++n) {
            f.click(right);
            // The number changes with the click, while the picture needs the time of the fade, so
            // one is compared at once and the other waited for.
            QCOMPARE(model->property("graphNo").toInt(), n);
            QTRY_VERIFY(shown(n));
        }
        f.click(right); // disabled at the end, and checked again
        QCOMPARE(model->property("graphNo").toInt(), last);
        for (int n = last - 1; n >= 0; --n) {
            f.click(left);
            QTRY_VERIFY(shown(n));
        }
        f.click(left);
        QCOMPARE(model->property("graphNo").toInt(), 0);
        // a new opening starts at the first chart again
        f.click(right);
        // The click before moved the old page to chart 1, so a 0 here comes from a new start. The
        // report object is fetched again, since model, left and right belong to the page that was
        // just popped.
        p = open(page);
        QCOMPARE(reportObject(p)->property("graphNo").toInt(), 0);
    }

    // A reset redraws the charts of the pages that repaint on their
    // model's signal.
    void repaints_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("charts");
        QTest::newRow("brand interactions") << "PageReportStockByBrandInteractions.qml" << QStringList{"chart"};
        QTest::newRow("stock age") << "PageReportStockAge.qml" << QStringList{"chart"};
        QTest::newRow("sales by brand") << "PageReportStockByBrandAndSales.qml"
                                        << QStringList{"chart_pieStore12", "chart_pieStore22"};
        QTest::newRow("breakdown") << "PageReportStockBreakDownByBrand.qml"
                                   << QStringList{"chart_pieStore1", "chart_pieStore2", "chart_barTab1",
                                                  "chart_bar2Tab1"};
    }

    void repaints()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, charts);
        open(page);
        // On the stock age page this pick already resets the model and starts the charts, so the
        // wait for the end of the animations has to come after it.
        pick(1, 1);
        for (const QString &c : charts) // the opening animations end
            QTRY_COMPARE_WITH_TIMEOUT(in(c)->property("chartAnimationProgress").toReal(), 1.0, 30000);
        // All charts stand at progress 1.0 now. Done resets the model, and a repaint starts the
        // progress from below 1 again; it is read at once, because a short wait could let the
        // animation finish.
        done();
        for (const QString &c : charts)
            QVERIFY2(in(c)->property("chartAnimationProgress").toReal() < 1.0, qPrintable(c));
    }

    // Rows open their detail pages with the row's values; the product
    // details name the report's locations and show the second location's
    // rows only when the report has one.
    void details_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QString>("detail");
        // Each entry is the object name on the detail page, an equals sign and the role of the
        // row, for example "total1=Total Sale (Location 1)". Role names may hold spaces and
        // brackets but no second equals sign.
        QTest::addColumn<QStringList>("fields");  // objectName=role of the row, shown
        QTest::addColumn<QStringList>("hidden");  // rows not shown
        // Read from the third child of the detail's column. For the product pages that row names
        // Leeds One, for the sales by brand it names York, and for the comparisons it is the
        // newest tag.
        QTest::addColumn<QString>("label");       // the third row's label
        // 0 where the locations come with the push. With 2, location 1 is picked in the first list
        // and location 2 in the second.
        QTest::addColumn<int>("picks");           // locations picked on the page
        const QVariantMap dates{{"startDate", local(1)}, {"endDate", local(10)}};
        // Both begin as copies of the dates; the ids added below make the case with one location
        // and the case with two.
        QVariantMap one = dates, two = dates;
        one.insert("location_id1", 1);
        two.insert("location_id1", 1);
        two.insert("location_id2", 2);
        QTest::newRow("interactions, one location")
            << "PageProductInteractionsAndSalesReport.qml" << one << "PageReportProductInteractionDetail"
            << QStringList{"product=title", "brand=brand", "total1=total1"} << QStringList{"total2"}
            << "Interactions Total (Leeds One)" << 0;
        QTest::newRow("interactions, two locations")
            << "PageProductInteractionsAndSalesReport.qml" << two << "PageReportProductInteractionDetail"
            << QStringList{"product=title", "brand=brand", "total1=total1", "total2=total2"} << QStringList{}
            << "Interactions Total (Leeds One)" << 0;
        QTest::newRow("product sales, two locations")
            << "PageSalesInteractionReport.qml" << dates << "PageReportProductSalesDetail"
            << QStringList{"product=title", "brand=brand", "total1=total1", "income1=income1", "total2=total2",
                           "income2=income2"}
            << QStringList{} << "Total Products Sold (Leeds One)" << 2;
        // The same page as in the row above with one pick less, which must hide both figures of
        // the second location.
        QTest::newRow("product sales, one location")
            << "PageSalesInteractionReport.qml" << dates << "PageReportProductSalesDetail"
            << QStringList{"product=title", "brand=brand", "total1=total1", "income1=income1"}
            << QStringList{"total2", "income2"} << "Total Products Sold (Leeds One)" << 1;
        QTest::newRow("sales by brand")
            << "PageReportStockByBrandAndSales.qml" << dates << "PageReportCategoryByBrandAndSalesDetail"
            << QStringList{"brand=Brand", "total1=Total Sale (Location 1)", "total2=Total Sale (Location 2)"}
            << QStringList{} << "Total Sale (York)" << 2;
        // The comparisons' detail: the first location's figures of the row.
        const QStringList comparison{"brand=brand",           "created=created1",         "newesttagged=newesttagged1",
                                     "newestage=newestage1", "oldesttagged=oldesttagged1", "oldestage=oldestage1"};
        // Three reports share one detail page and one set of fields, so the rows differ only in
        // the page they start from, which also gives the row its name.
        for (const char *page : {"PageReportCategoryComparison.qml", "PageReportManufacturerComparison.qml",
                                 "PageReportPlanogramPerformance.qml"})
            QTest::newRow(page) << page << dates << "PageReportCategoryComparisonDetail" << comparison << QStringList{}
                                << "Newest Tagged" << 1;
    }

    void details()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, given);
        QFETCH(QString, detail);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, hidden);
        QFETCH(QString, label);
        QFETCH(int, picks);
        QQuickItem *p = open(page, given);
        for (int n = 1; n <= picks; ++n)
            pick(n, n);
        // Without picks the push has already given the model its dates and locations, so neither
        // Done nor a date change is needed.
        if (picks > 0) {
            done();
            p->setProperty("startDate", local(1)); // the dates reach the model
            settle();
        }
        QAbstractItemModel *list = listModelOf(p);
        QVERIFY(list->rowCount() > 0);
        // The last row is used for the click and for the expected values alike, so both come from
        // the same index whatever the order of the report.
        const int r = list->rowCount() - 1;
        QQuickItem *delegate = row(r);
        QVERIFY(delegate);
        f.click(delegate);
        settle();
        QCOMPARE(f.depth(), 3);
        QQuickItem *d = f.current();
        for (const QString &field : fields) {
            const QStringList parts = field.split('=');
            QObject *o = in(parts[0]);
            QVERIFY2(o, qPrintable(parts[0]));
            QVERIFY2(o->property("visible").toBool(), qPrintable(parts[0]));
            // Both sides are compared as text, so a number in the model must be shown in the form
            // QVariant gives it.
            QCOMPARE(o->property("fieldvalue").toString(), role(list, r, parts[1].toLatin1()));
        }
        // The hidden rows have to exist and be invisible; a missing object is a different failure,
        // which in() logs by name.
        for (const QString &field : hidden)
            QVERIFY2(!in(field)->property("visible").toBool(), qPrintable(field));
        QObject *column = d->childItems().value(0);
        QCOMPARE(qobject_cast<QQuickItem *>(column)->childItems().value(2)->property("fieldname").toString(), label);
        Q_UNUSED(detail);
    }

    // A page shows the local day of its date, and its model receives that
    // same day, also when the UTC time is already the next day.
    void dayShownIsDayReported_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("page");
        // True for the brand pages, whose model gets the dates together with the locations; the
        // product page hands them over when it opens.
        QTest::addColumn<bool>("needsDone"); // the dates reach the model at Done
        QTest::newRow("product sales") << "PageReportProductInteraction.qml" << "PageSalesInteractionReport" << false;
        QTest::newRow("sales by brand") << "PageReportStockByBrand.qml" << "PageReportStockByBrandAndSales" << true;
        QTest::newRow("breakdown") << "PageReportStockByBrand.qml" << "PageReportStockBreakDownByBrand" << true;
    }

    void dayShownIsDayReported()
    {
        QFETCH(QString, menu);
        QFETCH(QString, page);
        QFETCH(bool, needsDone);
        // Goes through the menu so that the page gets the UTC range from the settings. Dates
        // passed to open() at local noon would not come near a change of day.
        open(menu);
        clickAt(qobject_cast<QQuickItem *>(in("tile" + page)));
        QCOMPARE(f.currentName(), page);
        if (needsDone) {
            // Opens the picker and confirms without a choice, which is enough to send the dates to
            // the model.
            f.click(in("btnLocationPicker"));
            done();
        }
        QObject *model = reportObject(f.current());
        // Taking the UTC date of the range would give 2 and 11 March here, one day late at both
        // ends.
        QCOMPARE(model->property("startDate").toDate(), QDate(2026, 3, 1));
        QCOMPARE(model->property("endDate").toDate(), QDate(2026, 3, 10));
        QCOMPARE(in("btnStartDate")->property("text").toString(), dayLabel(QDate(2026, 3, 1)));
        QCOMPARE(in("btnEndDate")->property("text").toString(), dayLabel(QDate(2026, 3, 10)));
    }

    // Titles from the database are plain text in rows, buttons and
    // detail pages.
    void titlesArePlainText()
    {
        QQuickItem *p = open("PageReportCategoryComparison.qml");
        pick(1, 4);
        QAbstractItemModel *list = listModelOf(p);
        int optics = -1;
        // The row is looked up by its title, so the test does not depend on the order in which the
        // report lists the categories.
        for (int r = 0; r < list->rowCount(); ++r)
            if (role(list, r, "brand") == "<b>Optics</b>")
                optics = r;
        QVERIFY(optics >= 0);
        QObject *title = ShellFixture::find(row(optics), "rowtitle");
        // The format is checked as well as the text, because the text property returns the raw
        // string even when its markup is rendered.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(title->property("text").toString(), QString("<b>Optics</b>"));
        f.click(row(optics));
        settle();
        QObject *brand = in("brand");
        QCOMPARE(brand->property("fieldvalue").toString(), QString("<b>Optics</b>"));
        // The children of a field are not all texts; those without a textFormat property are
        // passed over.
        const auto texts = qobject_cast<QQuickItem *>(brand)->childItems();
        for (QQuickItem *t : texts)
            if (t->property("textFormat").isValid())
                QCOMPARE(t->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // Home goes back to the page below the reports when no home page is on
    // the stack, and Back pops one page.
    void homeAndBack()
    {
        open("PageReportsHome.qml");
        clickAt(qobject_cast<QQuickItem *>(in("tilePageReportStockAge")));
        QCOMPARE(f.depth(), 3);
        // One step back from depth 3 lands on the reports menu, from which the next tile can be
        // opened directly.
        f.click(in("btnBack"));
        settle();
        QCOMPARE(f.currentName(), QString("PageReportsHome"));
        clickAt(qobject_cast<QQuickItem *>(in("tilePageReportCategoryComparison")));
        f.click(in("btnHome"));
        settle();
        // From the report page Home passes over the menu and ends at the bottom page, where Back
        // would have stopped at the menu.
        QCOMPARE(f.depth(), 1);
    }

    // The sample screens: ten report kinds, nine of them opening the
    // previous reports screen.
    void sampleScreens()
    {
        open("SectionReports.qml");
        QQuickItem *kinds = qobject_cast<QQuickItem *>(in("reportkinds"));
        QCOMPARE(kinds->property("count").toInt(), 10);
        QQuickItem *first = nullptr;
        // Called on this list directly, since row() looks for the list of the report pages.
        QMetaObject::invokeMethod(kinds, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        clickAt(first);
        // The page was pushed by the application and not by open(), so it has no object name. The
        // empty name also shows that SectionReports is no longer on top.
        QCOMPARE(f.current()->objectName(), QString());
        QCOMPARE(in("nothing")->property("text").toString(), QString("No reports currently available"));
    }

    // Pictures of the menu and of three reports with data, for the eye.
    void screenshots()
    {
        // No picture is compared with another. The slot still fails if a page does not open its
        // controls or logs a QML warning.
        open("PageReportsHome.qml");
        ShellFixture::shoot(f.window(), "reports-menu", ShellFixture::Still);
        open("PageReportCategoryComparison.qml", {{"startDate", local(1)}, {"endDate", local(10)}});
        pick(1, 1);
        pick(2, 2);
        done();
        ShellFixture::shoot(f.window(), "reports-category", ShellFixture::Still);
        open("PageReportStockAge.qml", {{"startDate", local(1)}, {"endDate", local(10)}});
        pick(1, 1);
        done();
        ShellFixture::shoot(f.window(), "reports-stockage", ShellFixture::Still);
        QQuickItem *p = open("PageReportStockBreakDownByBrand.qml", {{"startDate", local(1)}, {"endDate", local(10)}});
        pick(1, 1);
        pick(2, 2);
        done();
        // Two steps to the right go from chart 0 to chart 2, so the picture shows the third graph
        // with data for both locations.
        f.click(in("right"));
        f.click(in("right"));
        Q_UNUSED(p);
        ShellFixture::shoot(f.window(), "reports-breakdown", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
