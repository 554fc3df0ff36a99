// The location and planogram pages in the desktop window: the locations
// list, the location form with its country picker, the location details and
// summary pages, and the write right on each.

#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/testenv.h"
#include "shell/locationpages/fixture.h"
#include "shellfixture.h"
#include "stock/stockfixture.h"

#include "readers/ravelcontroller.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStack>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QSettings>
#include <QSqlQuery>
#include <memory>

namespace {

// Held by pointer because the capture has to start in initTestCase(), after the setup, and end in
// cleanupTestCase(). A plain object at namespace scope would live from program start until static
// destruction.
std::unique_ptr<LogCapture> g_warnings;

// The names handed to warningsNaming() in initTestCase(). cleanup() fails a test when that capture
// returns a warning, so a document that a new test loads belongs in this list if its warnings are
// to count.
const QStringList kDocuments{"PageLocationsHome.qml", "FormLocation.qml",          "ElementCountryPicker.qml",
                             "DelegateCountryPicker.qml", "PageLocationDetails.qml", "PageLocationSummary.qml",
                             "FileNames.js", "PagePlanogramHome.qml", "FormArea.qml", "PagePlanogramDetails.qml",
                             "PlanogramFigures.js", "ReaderTimedScan.qml", "PageStoreGroupsHome.qml",
                             "PageStoreGroupsDetails.qml", "FormStoreGroup.qml", "ElementStoreGroupTreeSelect.qml",
                             "ElementLocationPicker.qml", "LocationSelector.qml", "LocationDelegate.qml",
                             "StoreDelegate.qml", "PageReplenishmentList.qml", "SectionReplenishment.qml",
                             "ReplenishmentDelegate.qml", "ReplenishmentModel.qml", "TableSort.js"};

using PageFixture::rows;

} // namespace

// Qt Test calls the slots in declaration order, and they share one window fixture. init() puts the
// stock, the rights and the current location back before each test and each data row, so tests may
// change all of these. A typical test opens a page, drives it through its own QML functions and
// properties, then checks three things: the page now on top, the page's models, and the database
// tables.
class TestLocationPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // A member, so that its port stays open through all tests. Nothing handles its connections, so
    // a request sent to it gets no reply.
    QTcpServer m_silentServer;

    // Asks the fixture on each call, so it follows pushes and returns. After a save that leads
    // back to the list, it gives the list and no longer the form.
    QQuickItem *page() const { return f.current(); }
    // Evaluates on the page that is on top at the time of the call. The same expression, such as
    // location_id, can therefore read a different page before and after a step that navigates.
    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }

    // Loads the main window before it pushes the page. The callers pass objectName among the
    // properties because they later compare it with currentName(). The helper returns void because
    // QVERIFY leaves its function without a value.
    void open(const QString &file, const QVariantMap &properties)
    {
        QVERIFY(f.loadMain());
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/") + file, properties);
    }

    // Gives null when there is no page or the page has no model of that object name. titles() uses
    // the result unchecked and so needs a page that has locationsmodel, while groupRows() tests
    // for null.
    QAbstractItemModel *model(const char *name) const
    {
        return page() ? page()->findChild<QAbstractItemModel *>(QString::fromLatin1(name)) : nullptr;
    }

    // The titles of the locations list, in order.
    QStringList titles() const
    {
        QStringList out;
        QAbstractItemModel *m = model("locationsmodel");
        // QML models number their roles at run time, so the number is looked up from the name.
        // key() gives 0 for a name the model does not have.
        const int role = m->roleNames().key("title");
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0), role).toString();
        return out;
    }

    // Sets the property directly and sends no key presses. Handlers that hang on the text change
    // run at once, and processEvents() then delivers what they queued, so the caller can check the
    // result straight away. A missing field is reported by its name.
    void setField(const char *name, const QString &text)
    {
        QObject *o = f.inPage(QString::fromLatin1(name));
        QVERIFY2(o, name);
        o->setProperty("text", text);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        f.settings()->setUser_id(7);
        // The server takes a save's background sync and never answers it, so
        // the sync neither changes the session nor leads away from the pages.
        QVERIFY(m_silentServer.listen(QHostAddress::LocalHost));
        // listen() was given no port, so the system picked a free one. The port is therefore known
        // only after listening has begun, and the address has to be built here.
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(m_silentServer.serverPort());
        // The address goes both into the live settings object and into the stored setting, so that
        // the two agree.
        f.settings()->setRavelurl(url);
        TestEnv::setSetting("ravelurl", url);
        // Created last, so that what the setup above logs is not charged to the first test.
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    // Runs before each test and each data row. Several tests lower a right to "read" or replace
    // the stock, and without this reset the next test would inherit that.
    void init()
    {
        QVERIFY(StockFixture::fresh(LocationPages::kLocations));
        TestEnv::setRight("locations", "write");
        TestEnv::setRight("planograms", "write");
        TestEnv::setSetting("user_id", "7"); // new stock sets name their creator
        // Makes location 1, the Kensington Shop, the current one. The list marks it with "(THIS
        // LOCATION)", and the planogram pages work on its areas.
        f.settings()->setLocation_id(1);
    }

    // Runs after each test and each data row. Events are processed first so that a warning from
    // work still queued is charged to the test that caused it and not to the next one.
    void cleanup()
    {
        QCoreApplication::processEvents();
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        f.closeMain();
        g_warnings.reset();
    }

    // ---- locations list ----

    void listSearchAndClear()
    {
        // The first two rows are summaries and stay whatever is searched for, so a search without
        // a match leaves 2 rows and a cleared one shows 2 + 3 = 5. "paris rue" finds the Paris
        // Shop although its title has no "rue": the words of a search need not all occur in the
        // title.
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        QCOMPARE(titles(), QStringList({"<b>ALL STORES</b>", "<b>IN TRANSIT</b>", "Kensington Shop (THIS LOCATION)",
                                        "Paris Shop", "Frame Supplier"}));
        setField("searchbox", "nothing-like-this");
        QCOMPARE(titles(), QStringList({"<b>ALL STORES</b>", "<b>IN TRANSIT</b>"}));
        setField("searchbox", "paris rue");
        QCOMPARE(titles().mid(2), QStringList({"Paris Shop"}));
        ShellFixture::click(f.inPage("clearbutton"));
        QCOMPARE(titles().size(), 5);
    }

    // The given statement replaces the stock that init() loaded. With no location left the list
    // still has its two summary rows, so these do not depend on rows in the table.
    void emptyListShowsSummaries()
    {
        QVERIFY(StockFixture::fresh("DELETE FROM locations;"));
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        QCOMPARE(titles(), QStringList({"<b>ALL STORES</b>", "<b>IN TRANSIT</b>"}));
    }

    // Rows count from the top of the list, summaries included, so the third location, the supplier
    // with id 3, is row 2 + 2 = 4. The summaries have the negative ids -1 and -2, which cannot
    // clash with ids from the table, and they open a page of their own.
    void activatingRowsOpensPages_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("location");
        QTest::newRow("all stores") << 0 << "PageLocationSummary" << -1;
        QTest::newRow("in transit") << 1 << "PageLocationSummary" << -2;
        QTest::newRow("own location") << 2 << "PageLocationDetails" << 1;
        QTest::newRow("supplier") << 4 << "PageLocationDetails" << 3;
    }

    // The fetched string "page" hides the member function page() in this test. eval() still calls
    // the member, so the last check reads location_id from the page that openRow() has just
    // opened.
    void activatingRowsOpensPages()
    {
        QFETCH(int, row);
        QFETCH(QString, page);
        QFETCH(int, location);
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        eval(QStringLiteral("openRow(%1)").arg(row));
        QCOMPARE(f.currentName(), page);
        QCOMPARE(eval("location_id").toInt(), location);
    }

    // A location_id of 0 means a record that does not exist yet. The form goes by it for its
    // heading, and formSaves() uses the same value to create a location.
    void newLocationOpensEmptyForm()
    {
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        ShellFixture::click(f.inPage("newlocationbutton"));
        QCOMPARE(f.currentName(), QString("FormLocation"));
        QCOMPARE(eval("location_id").toInt(), 0);
        QCOMPARE(eval("pagetitle").toString(), QString("New Location"));
    }

    // ---- location form ----

    void formSaves_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("locations");
        // The whole table as "id,title" pairs. A refused save must leave exactly this text, which
        // also catches a half-finished insert. An accepted new location gets the next id, hence
        // ";4,Leeds Shop".
        const QString before = "1,Kensington Shop;2,Paris Shop;3,Frame Supplier";
        QTest::newRow("new, empty title") << 0 << "" << "GB" << "Please specify a location name" << before;
        QTest::newRow("new, taken title") << 0 << "Paris Shop" << "GB" << "A location with this name already exists"
                                          << before;
        // A blank country code and a code the country list does not know are refused with the same
        // message.
        QTest::newRow("new, no country") << 0 << "Leeds Shop" << "" << "Address was missing a country" << before;
        QTest::newRow("new, unknown country") << 0 << "Leeds Shop" << "ZZ" << "Address was missing a country" << before;
        QTest::newRow("new") << 0 << "Leeds Shop" << "GB" << "" << before + ";4,Leeds Shop";
        // A location may keep its own title. The check for a taken name must leave out the record
        // being edited, or no existing location could be saved without renaming it.
        QTest::newRow("existing, own title") << 2 << "Paris Shop" << "FR" << "" << before;
        QTest::newRow("existing, renamed") << 2 << "Lyon Shop" << "FR" << ""
                                           << "1,Kensington Shop;2,Lyon Shop;3,Frame Supplier";
    }

    // The list is opened first and the form pushed on top of it, so that an accepted save has a
    // page to return to. A refused save must stay on the form, show its message, and leave no
    // loading message behind.
    void formSaves()
    {
        QFETCH(int, location);
        QFETCH(QString, title);
        QFETCH(QString, country);
        QFETCH(QString, message);
        QFETCH(QString, locations);
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        PageFixture::push(f, "qrc:/UI/desktop/FormLocation.qml", {{"objectName", "FormLocation"}, {"location_id", location}});
        QCOMPARE(f.currentName(), QString("FormLocation"));
        setField("titlefield", title);
        setField("cityfield", "Leeds");
        f.inPage("countrypicker")->setProperty("country_code", country);
        QCoreApplication::processEvents();
        eval("saveForm()");
        // The table is checked before the page, for accepted and refused rows alike. Sorting by id
        // makes the text independent of the order in which the database returns rows.
        QCOMPARE(rows("SELECT location_id, title FROM locations ORDER BY location_id"), locations);
        if (message.isEmpty()) {
            QCOMPARE(f.currentName(), QString("PageLocationsHome"));
            QVERIFY(titles().join(",").contains(location == 0 ? title : (title + QString())));
            // The join shows that the address was written and linked to the location. The form is
            // not given a type here, yet the row must have the type STORE, also when it is new.
            QCOMPARE(rows(QStringLiteral("SELECT a.city, a.country_code, l.type FROM locations l JOIN addresses a "
                                         "ON a.address_id=l.address_id WHERE l.title='%1'").arg(title)),
                     QStringLiteral("Leeds,%1,STORE").arg(country));
        } else {
            QCOMPARE(f.currentName(), QString("FormLocation"));
            QCOMPARE(f.inPage("alert")->property("message").toString(), message);
            QCOMPARE(f.loadingMessage(), QString());
        }
    }

    // Hiding the button is not enough, so saveForm() is called directly. It must refuse by itself,
    // tell the user why, and leave the title in the table as it was.
    void formWithoutWriteRight()
    {
        TestEnv::setRight("locations", "read");
        open("FormLocation.qml", {{"objectName", "FormLocation"}, {"location_id", 2}});
        QVERIFY(!f.inPage("savebutton")->property("visible").toBool());
        setField("titlefield", "Lyon Shop");
        eval("saveForm()");
        QCOMPARE(rows("SELECT title FROM locations WHERE location_id=2"), QString("Paris Shop"));
        QVERIFY(!f.inPage("alert")->property("message").toString().isEmpty());
    }

    // Typing into the country field: which texts show the list.
    void countrySearch_data()
    {
        // "listed" is the number of countries left after filtering, and "shown" tells whether the
        // list is open. The two differ on purpose: a single match opens the list when no country
        // is chosen yet, but stays closed when one is. The upper-case "GERM" shows that case is
        // ignored.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("listed");
        QTest::newRow("no match") << "GB" << "xyz" << false << 0;
        QTest::newRow("one match, country chosen") << "GB" << "germ" << false << 1;
        QTest::newRow("one match, none chosen") << "" << "GERM" << true << 1;
        QTest::newRow("several") << "GB" << "f" << true << 2;
    }

    void countrySearch()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, typed);
        QFETCH(bool, shown);
        QFETCH(int, listed);
        open("FormLocation.qml", {{"objectName", "FormLocation"}, {"location_id", 0}});
        QObject *picker = f.inPage("countrypicker");
        picker->setProperty("country_code", chosen);
        QQuickItem *field = qobject_cast<QQuickItem *>(f.inPage("currentCountry"));
        QCOMPARE(field->property("text").toString(), chosen.isEmpty() ? QString("Select country") : QString("United Kingdom"));
        // The field gets the focus before its text changes, as it would when a user types.
        field->forceActiveFocus();
        QCoreApplication::processEvents();
        field->setProperty("text", typed);
        QCoreApplication::processEvents();
        QCOMPARE(picker->property("dropdownshown").toBool(), shown);
        QCOMPARE(qobject_cast<QAbstractItemModel *>(f.inPage("countriesmodel"))->rowCount(), listed);
        // Typing filters the list but does not choose. The country code stays as it was until an
        // entry is picked, as countryArrowAndChoice() does with choose().
        QCOMPARE(picker->property("country_code").toString(), chosen);
    }

    void countryArrowAndChoice()
    {
        open("FormLocation.qml", {{"objectName", "FormLocation"}, {"location_id", 1}});
        QObject *picker = f.inPage("countrypicker");
        QCOMPARE(picker->property("country_code").toString(), QString("GB"));
        PageFixture::eval(qobject_cast<QQuickItem *>(picker), "openList()");
        QVERIFY(picker->property("dropdownshown").toBool());
        // All 4 countries are listed although the field already shows the name of a country.
        // openList() must not filter by the text in the field, or the user could see no other
        // choice.
        QCOMPARE(qobject_cast<QAbstractItemModel *>(f.inPage("countriesmodel"))->rowCount(), 4);
        QQuickItem *list = qobject_cast<QQuickItem *>(f.inPage("dropdownoptions"));
        // The open list is at most five rows high. The extra 0.5 allows for rounding, because the
        // heights are real numbers.
        QVERIFY(list->height() <= 5 * picker->property("boxheight").toReal() + 0.5);
        PageFixture::eval(qobject_cast<QQuickItem *>(picker), "choose(0)"); // Finland
        QVERIFY(!picker->property("dropdownshown").toBool());
        // The choice must reach the address the form holds, not just the picker, since the address
        // belongs to the form that is saved.
        QCOMPARE(eval("address.country_code").toString(), QString("FI"));
        QCOMPARE(f.inPage("currentCountry")->property("text").toString(), QString("Finland"));
    }

    // ---- location details and summaries ----

    void detailsShowTheLocation()
    {
        open("PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", 1}});
        QCOMPARE(PageFixture::text(page(), "locationtitle"), QString("Kensington Shop"));
        // The quantities may arrive after the page is shown, so the check is repeated until it
        // holds or times out. A plain comparison could read the total too early.
        QTRY_COMPARE(eval("locationquantities.totalquantity").toInt(), 10);
        QCOMPARE(eval("tabs.count").toInt(), 4);
        QCOMPARE(model("locationhistory")->rowCount(), 1);
        eval("locationquantities.search = 'blue'");
        // Blue frames make up 7 of the 10 items. With a search the text gives the matching count
        // and the total; without one it gives the total alone.
        QCOMPARE(eval("stockTotalText()").toString(), QString("7 of 10"));
        eval("locationquantities.search = ''");
        QCOMPARE(eval("stockTotalText()").toString(), QString("10"));
    }

    void historyOverlay()
    {
        open("PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", 1}});
        eval("tabs.currentIndex = 2");
        QObject *table = nullptr;
        // The table is looked up again and again until it exists, since it need not be there right
        // after the tab changes. The inner parentheses hold an assignment, so the found table is
        // kept for the steps below.
        QTRY_VERIFY((table = f.inPage("historytable")));
        table->setProperty("currentRow", 0);
        // Calling a signal through invokeMethod() emits it, which stands in for a double click or
        // Enter on row 0. currentRow is set first so that both name the same row.
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 0));
        QCoreApplication::processEvents();
        QVERIFY(f.inPage("historyproductdetails")->property("visible").toBool());
        QCOMPARE(model("locationhistoryproducts")->rowCount(), 2);
        ShellFixture::click(f.inPage("historyclosebutton"));
        QVERIFY(!f.inPage("historyproductdetails")->property("visible").toBool());
    }

    // Export names keep no path separator or control character of the title.
    void exportNames_data()
    {
        // The two names follow different rules. The download name turns spaces into underscores
        // and drops commas, while the export name keeps both. In each, a slash, backslash, colon
        // or control character becomes an underscore: C:\shop has a colon and a backslash, giving
        // "C__shop". Dots stay, and without separators ".." is just part of a file name.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("exported");
        QTest::newRow("plain") << "High Street, North" << "High_Street_North_Stock_" << "CurrentStock_High Street, North_";
        QTest::newRow("slashes") << "../../etc/passwd" << ".._.._etc_passwd_Stock_" << "CurrentStock_.._.._etc_passwd_";
        QTest::newRow("backslash and colon") << "C:\\shop" << "C__shop_Stock_" << "CurrentStock_C__shop_";
        QTest::newRow("control") << QString("a\nb\tc") << "a_b_c_Stock_" << "CurrentStock_a_b_c_";
    }

    void exportNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, download);
        QFETCH(QString, exported);
        open("PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", 1}});
        // The title is changed on the page and not in the table, so any text can be tried without
        // first passing the form's checks.
        page()->setProperty("title", title);
        // The long date depends on the locale, so it is taken from the page's own button and then
        // changed as the page does it: spaces to underscores, commas removed. The export name has
        // a fixed yy-MM-dd date instead.
        const QString longDate = eval("downloadbutton.currentDate.toLocaleDateString()").toString();
        QString dated = longDate;
        dated.replace(' ', '_').remove(',');
        QCOMPARE(eval("stockFileName()").toString(), download + dated + ".csv");
        QCOMPARE(eval("exportFileName()").toString(),
                 exported + QDate::currentDate().toString("yy-MM-dd") + ".csv");
    }

    void summaries_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("total");
        // The total covers more than one location: 14 items, against the 10 that
        // detailsShowTheLocation() finds in location 1 alone.
        QTest::newRow("all stores") << -1 << "In Stores" << 14;
        QTest::newRow("in transit") << -2 << "In Transit" << 0;
    }

    // A summary has two tabs where a single location has four, and it offers no button to edit
    // stock. Its title can still be edited: the details button opens the location form filled with
    // the title of the summary.
    void summaries()
    {
        QFETCH(int, location);
        QFETCH(QString, title);
        QFETCH(int, total);
        open("PageLocationSummary.qml", {{"objectName", "PageLocationSummary"}, {"location_id", location}});
        QCOMPARE(PageFixture::text(page(), "locationtitle"), title);
        QCOMPARE(f.inPage("tabs")->property("count").toInt(), 2);
        QVERIFY(!f.inPage("editstockbutton")->property("visible").toBool());
        QTRY_COMPARE(eval("quantities.totalquantity").toInt(), total);
        // Spaces become underscores as in exportNames(), so "In Stores" gives a name that starts
        // with "In_Stores_Stock_".
        QVERIFY(eval("stockFileName()").toString().startsWith(QString(title).replace(' ', '_') + "_Stock_"));
        ShellFixture::click(f.inPage("editdetailsbutton"));
        QCOMPARE(f.currentName(), QString("FormLocation"));
        QCOMPARE(eval("pagetitle").toString(), QString("Modify Location"));
        QCOMPARE(eval("title").toString(), title);
    }

    // ---- store groups ----

    void freshGroups() { QVERIFY(StockFixture::fresh(QByteArray(LocationPages::kLocations) + LocationPages::kGroups)); }

    // Gives each group as "title:number of locations", sorted, so that the comparisons do not
    // depend on the order of the model. A page without the model gives an empty list, which makes
    // a comparison fail instead of crashing. Because it returns a value, Qt Test does not run this
    // slot as a test.
    QStringList groupRows()
    {
        QAbstractItemModel *m = model("storegroupsmodel");
        QStringList out;
        if (!m)
            return out;
        const int t = m->roleNames().key("title"), n = m->roleNames().key("locations");
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0), t).toString() + ":" + m->data(m->index(r, 0), n).toString();
        out.sort();
        return out;
    }

    void storeGroupListAndSearch()
    {
        freshGroups();
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        ShellFixture::click(f.inPage("storegroupsbutton"));
        QCOMPARE(f.currentName(), QString("PageStoreGroupsHome"));
        QCOMPARE(eval("location_id").toInt(), 0);
        QCOMPARE(groupRows(), QStringList({"Empty:0", "North:2"}));
        // Part of a word in lower case is enough to find "North".
        setField("searchbox", "nor");
        QCOMPARE(groupRows(), QStringList({"North:2"}));
        ShellFixture::click(f.inPage("clearbutton"));
        QCOMPARE(groupRows().size(), 2);
    }

    // Created, edited, emptied and deleted, checking the tables each time.
    void storeGroupLifecycle()
    {
        freshGroups();
        open("PageStoreGroupsHome.qml", {{"objectName", "PageStoreGroupsHome"}});
        ShellFixture::click(f.inPage("creategroupbutton"));
        QCOMPARE(f.currentName(), QString("FormStoreGroup"));
        QCOMPARE(PageFixture::text(page(), "heading"), QString("Create New Group"));
        // A group that has not been saved yet has nothing to delete, so the button is hidden until
        // the form edits an existing one.
        QVERIFY(!f.inPage("deletebutton")->property("visible").toBool());
        eval("saveForm()");
        QCOMPARE(f.inPage("alert")->property("message").toString(), QString("Please specify a store group name"));
        // Cleared between the two refusals, so that the next message is known to come from the
        // second save.
        f.inPage("alert")->setProperty("message", QString());
        setField("titlefield", "North");
        eval("saveForm()");
        QCOMPARE(f.inPage("alert")->property("message").toString(), QString("A store groups with this name already exists"));
        setField("titlefield", "South");
        ShellFixture::click(f.inPage("checkallbutton"));
        eval("saveForm()");
        QCOMPARE(f.currentName(), QString("PageStoreGroupsHome"));
        // "South:3" because the button checked all three locations, the supplier included. The new
        // group gets id 3, the next after the two of the stock, and the query below relies on
        // that.
        QCOMPARE(groupRows(), QStringList({"Empty:0", "North:2", "South:3"}));
        QCOMPARE(rows("SELECT location_id FROM storegrouplocations WHERE storegroup_id=3 AND status=0 ORDER BY location_id"),
                 QString("1;2;3"));

        QAbstractItemModel *groups = model("storegroupsmodel");
        int north = -1;
        // The row is searched by title, since the order of the model is not part of what this test
        // fixes.
        for (int r = 0; r < groups->rowCount(); ++r)
            if (groups->data(groups->index(r, 0), groups->roleNames().key("title")).toString() == "North")
                north = r;
        eval(QStringLiteral("openRow(%1)").arg(north));
        QCOMPARE(f.currentName(), QString("PageStoreGroupsDetails"));
        QCOMPARE(eval("locations").toStringList(), QStringList({"Kensington Shop", "Paris Shop"}));
        ShellFixture::click(f.inPage("editgroupbutton"));
        QCOMPARE(PageFixture::text(page(), "heading"), QString("Edit Group"));
        ShellFixture::click(f.inPage("uncheckallbutton"));
        eval("saveForm()");
        // Saving an edit returns to the details page, which must already show the new state.
        // Saving a new group above returned to the list instead.
        QCOMPARE(f.currentName(), QString("PageStoreGroupsDetails"));
        QCOMPARE(eval("locations").toStringList(), QStringList());
        // Removing all locations must not remove the group. Its own status stays 0, the value of a
        // live row, while no live link to a location is left.
        QCOMPARE(rows("SELECT status FROM storegroups WHERE storegroup_id=1"), QString("0"));
        QCOMPARE(rows("SELECT COUNT(*) FROM storegrouplocations WHERE storegroup_id=1 AND status=0"), QString("0"));

        ShellFixture::click(f.inPage("editgroupbutton"));
        ShellFixture::click(f.inPage("deletebutton"));
        // Emits the signal of the question as if the user had agreed. The delete itself hangs on
        // this signal and not on the button.
        QMetaObject::invokeMethod(f.inPage("confirmdelete"), "confirmed");
        QCoreApplication::processEvents();
        // Deleting keeps the row and sets its status to 1. Queries that want live groups therefore
        // have to filter on status 0.
        QCOMPARE(rows("SELECT status FROM storegroups WHERE storegroup_id=1"), QString("1"));
    }

    void storeGroupFormWithoutWriteRight()
    {
        freshGroups();
        TestEnv::setRight("locations", "read");
        open("FormStoreGroup.qml", {{"objectName", "FormStoreGroup"}, {"storegroup_id", 1}});
        QVERIFY(!f.inPage("savebutton")->property("visible").toBool());
        QVERIFY(!f.inPage("deletebutton")->property("visible").toBool());
        QObject *confirm = f.inPage("confirmdelete");
        // The delete button is hidden, so the question is shown by force to reach the delete
        // without the right. It must close, the alert must show a message, and the group must stay
        // live.
        confirm->setProperty("visible", true);
        QMetaObject::invokeMethod(confirm, "confirmed");
        QCoreApplication::processEvents();
        QVERIFY(!confirm->property("visible").toBool());
        QVERIFY(!f.inPage("alert")->property("message").toString().isEmpty());
        setField("titlefield", "Renamed");
        eval("saveForm()");
        // One query covers both attempts: the title shows that the save was refused, and the
        // status that the delete was.
        QCOMPARE(rows("SELECT title, status FROM storegroups WHERE storegroup_id=1"), QString("North,0"));
    }

    // Embedded in another page: no trail, Back and a save ask to close.
    void storeGroupFormModal()
    {
        freshGroups();
        QVERIFY(f.loadMain());
        QQmlComponent component(f.engine());
        // The small wrapper counts how often the form asks to be closed and gives the test access
        // to the form through an alias. Its address lies beside the real pages, so relative names
        // in it resolve as they would there.
        component.setData("import QtQuick 2.2\nimport \"qrc:/UI/desktop\"\n"
                          "Item { property alias form: form; property int closed: 0\n"
                          "FormStoreGroup { id: form; modal: true; onCloseModal: closed++ } }",
                          QUrl("qrc:/UI/desktop/harness.qml"));
        // The test owns the wrapper and with it the form. Both are destroyed when the test ends.
        std::unique_ptr<QObject> harness(component.create(f.engine()->rootContext()));
        QVERIFY2(harness, qPrintable(component.errorString()));
        QObject *form = qvariant_cast<QObject *>(harness->property("form"));
        // The number of pages on the stack is noted before the form closes. An embedded form was
        // never pushed, so if it went back by itself it would remove the page of its host.
        const int depth = f.depth();
        QMetaObject::invokeMethod(form, "close");
        QCOMPARE(harness->property("closed").toInt(), 1);
        form->setProperty("title", "West");
        QMetaObject::invokeMethod(form, "saveForm");
        QCoreApplication::processEvents();
        // The first request came from close() and the second from the save, so a successful save
        // asks exactly once.
        QCOMPARE(harness->property("closed").toInt(), 2);
        QCOMPARE(f.depth(), depth);
        QCOMPARE(rows("SELECT title FROM storegroups WHERE storegroup_id=3"), QString("West"));
        // After the save the form holds the id of the new group and no longer 0, so it now stands
        // for an existing record.
        QCOMPARE(form->property("storegroup_id").toInt(), 3);
    }

    // The tree selector hands on the scope of an activated node; headings
    // change nothing. Every node starts expanded.
    void storeGroupTreeSelector()
    {
        freshGroups();
        QVERIFY(f.loadMain());
        QQmlComponent component(f.engine());
        component.setData("import QtQuick 2.2\nimport \"qrc:/UI/desktop\"\n"
                          "ElementStoreGroupTreeSelect { width: 400; height: 400; location: \"location:1\" }",
                          QUrl("qrc:/UI/desktop/treeharness.qml"));
        std::unique_ptr<QObject> tree(component.create(f.engine()->rootContext()));
        QVERIFY2(tree, qPrintable(component.errorString()));
        QCoreApplication::processEvents();
        auto *m = tree->findChild<QAbstractItemModel *>("storetree");
        QVERIFY(m);
        // groupname holds the scope that a node stands for: "storegroup:1" for a group,
        // "unselectable" for a heading, and an empty string for all locations.
        const int groupname = m->roleNames().key("groupname"), title = m->roleNames().key("title");
        // The key joins scope and title, because several headings share the scope "unselectable"
        // and the title alone would not show which kind of node was found.
        QMap<QString, QModelIndex> byScope;
        QStack<QModelIndex> todo;
        // The invalid index stands for the invisible root, so the walk starts with the top nodes.
        // Each node found is pushed in turn, which reaches every level without recursion.
        todo.push(QModelIndex());
        while (!todo.isEmpty()) {
            const QModelIndex parent = todo.pop();
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                byScope.insert(m->data(i, groupname).toString() + "|" + m->data(i, title).toString(), i);
                todo.push(i);
                if (m->rowCount(i) > 0) {
                    QVariant expanded;
                    // Functions written in QML take and return QVariant when called from C++. The
                    // index has to be wrapped, and a call with a plain QModelIndex would find no
                    // matching function.
                    QMetaObject::invokeMethod(tree.get(), "isExpanded", Q_RETURN_ARG(QVariant, expanded),
                                              Q_ARG(QVariant, QVariant::fromValue(i)));
                    QVERIFY2(expanded.toBool(), qPrintable(m->data(i, title).toString()));
                }
            }
        }
        auto choose = [&](const QString &key) {
            // Lists the keys that do exist when one is missing, so that a changed heading can be
            // seen from the failure text alone.
            QVERIFY2(byScope.contains(key), qPrintable(key + " not in " + QStringList(byScope.keys()).join(", ")));
            QMetaObject::invokeMethod(tree.get(), "choose", Q_ARG(QVariant, QVariant::fromValue(byScope.value(key))));
        };
        choose("unselectable|Custom Store Group");
        // Activating a heading leaves the scope the tree was given at the start. The next two
        // choices replace it, the last one with the empty scope for all locations.
        QCOMPARE(tree->property("location").toString(), QString("location:1"));
        choose("storegroup:1|North");
        QCOMPARE(tree->property("location").toString(), QString("storegroup:1"));
        choose("|All Locations");
        QCOMPARE(tree->property("location").toString(), QString());
    }

    // ---- location pickers ----

    std::unique_ptr<QObject> harness(const QByteArray &body)
    {
        // The component may be destroyed at the end of this function, since the object created
        // from it lives on by itself. Ownership passes to the caller.
        QQmlComponent component(f.engine());
        component.setData("import QtQuick 2.2\nimport \"qrc:/UI/desktop\"\n" + body, QUrl("qrc:/UI/desktop/pickerharness.qml"));
        std::unique_ptr<QObject> o(component.create(f.engine()->rootContext()));
        // Null tells the caller that the document did not load, and the reason goes to the log.
        // The callers check the result before they use it.
        if (!o)
            qWarning() << component.errorString();
        QCoreApplication::processEvents();
        return o;
    }

    void locationPicker()
    {
        QVERIFY(f.loadMain());
        auto picker = harness("ElementLocationPicker { width: 300; location_id: 2 }");
        QVERIFY(picker);
        auto *field = picker->findChild<QObject *>("currentlocation");
        QCOMPARE(field->property("text").toString(), QString("Paris Shop"));
        QCOMPARE(picker->property("title").toString(), QString("Paris Shop"));
        QVERIFY(!picker->property("dropdownshown").toBool());
        // Editing the name drops the choice at once: the id falls to 0 while the text matches no
        // full title. Otherwise the field could show one thing and the picker hold another. The
        // list opens because "Paris Sho" still matches.
        field->setProperty("text", "Paris Sho");
        QCoreApplication::processEvents();
        QCOMPARE(picker->property("location_id").toInt(), 0);
        QVERIFY(picker->property("dropdownshown").toBool());
        field->setProperty("text", "nothing like it");
        QCoreApplication::processEvents();
        QVERIFY(!picker->property("dropdownshown").toBool());
        QMetaObject::invokeMethod(picker.get(), "openList");
        auto *all = picker->findChild<QAbstractItemModel *>("locationsmodel");
        // openList() shows all 3 locations although the field still holds a text that matches none
        // of them.
        QCOMPARE(all->rowCount(), 3);
        QMetaObject::invokeMethod(picker.get(), "choose", Q_ARG(QVariant, 0));
        QCoreApplication::processEvents();
        // The test does not rely on which location comes first. It needs a real id, a closed list,
        // and a title that agrees with the field.
        QVERIFY(picker->property("location_id").toInt() > 0);
        QVERIFY(!picker->property("dropdownshown").toBool());
        QCOMPARE(picker->property("title").toString(), field->property("text").toString());
    }

    void locationSelector()
    {
        QVERIFY(f.loadMain());
        auto selector = harness("LocationSelector { width: 300; excluded: [\"2\"] }");
        QVERIFY(selector);
        QCOMPARE(selector->findChild<QObject *>("selectortitle")->property("text").toString(), QString("No Location Specified"));
        QCOMPARE(selector->findChild<QObject *>("selectoraddress")->property("text").toString(), QString("Click to change"));
        auto *list = selector->findChild<QAbstractItemModel *>("selectorlocations");
        const int id = list->roleNames().key("location_id");
        // The excluded ids are given as strings while the model holds numbers, so the filter must
        // match "2" with 2.
        for (int r = 0; r < list->rowCount(); ++r)
            QVERIFY(list->data(list->index(r, 0), id).toInt() != 2);
        QMetaObject::invokeMethod(selector.get(), "toggle");
        QVERIFY(selector->property("searchshown").toBool());
        selector->setProperty("location_id", 1);
        QCoreApplication::processEvents();
        QCOMPARE(selector->findChild<QObject *>("selectortitle")->property("text").toString(), QString("Kensington Shop"));
        // With a location set, the second line shows its address in place of the hint to click.
        QCOMPARE(selector->findChild<QObject *>("selectoraddress")->property("text").toString(), QString("1 High Street"));
        QMetaObject::invokeMethod(selector.get(), "toggle");
        selector->setProperty("disabled", true);
        // A toggle on a disabled selector must not leave the search open.
        QMetaObject::invokeMethod(selector.get(), "toggle");
        QVERIFY(!selector->property("searchshown").toBool());
    }

    // The replenishment documents load and show their rows.
    void replenishment()
    {
        QVERIFY(StockFixture::fresh(QByteArray(LocationPages::kLocations)
                                    + "INSERT INTO quantities (quantity_id) VALUES (1461);"
                                      "INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) "
                                      "VALUES (1461, 1, 2, 2), (1461, 3, 1, 1);"));
        open("PageReplenishmentList.qml", {{"objectName", "PageReplenishmentList"}});
        QCOMPARE(model("areasmodel")->rowCount(), 2);
        setField("searchbox", "green");
        // Of the two products listed, one matches the search for "green".
        QCOMPARE(model("areasmodel")->rowCount(), 1);
        auto section = harness("SectionReplenishment {}");
        QVERIFY(section);
        QStringList rowsShown;
        // Walks the visual children level by level, because rows made by a view are children in
        // the scene and not found by a fixed name. An item counts as a row when it has the
        // property quantitytext. The texts therefore come out in the order of the children, and
        // the comparison below depends on that order.
        QList<QQuickItem *> todo{qobject_cast<QQuickItem *>(section.get())};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->property("quantitytext").isValid())
                rowsShown << item->property("quantitytext").toString();
            todo << item->childItems();
        }
        QCOMPARE(rowsShown, QStringList({"125 / 154", "463 / 492", "324 / 340", "240 / 255"}));
    }

    // ---- sort arrows ----

    // The column of a table's role; -1 when it shows none.
    int columnOf(QObject *table, const QString &role) const
    {
        for (int c = 0; c < table->property("columnCount").toInt(); ++c)
            if (PageFixture::eval(table, QString("getColumn(%1).role").arg(c)).toString() == role)
                return c;
        return -1;
    }

    // A mouse click on the heading of a table's column.
    void clickHeading(QObject *table, int column)
    {
        // The point is the middle of the heading: the widths of all columns to its left plus half
        // its own. For column 2 that is the widths of columns 0 and 1 and half of column 2.
        // mapToItem(null) turns it into window coordinates. __listView is an internal part of the
        // Qt Quick Controls table, so a different table type would need another way in.
        const QPointF at = PageFixture::eval(table, QString("(function() {"
                                                            "  var x = 0;"
                                                            "  for (var c = 0; c < %1; ++c) x += getColumn(c).width;"
                                                            "  var h = __listView.headerItem;"
                                                            "  return h.mapToItem(null, x + getColumn(%1).width / 2, h.height / 2);"
                                                            "})()").arg(column))
                               .toPointF();
        QQuickWindow *window = qobject_cast<QQuickItem *>(table)->window();
        // A click outside the window would reach nothing and leave the sorting as it was. This
        // check names the cause instead of letting a later comparison fail.
        QVERIFY2(window->contentItem()->contains(at), "the heading is outside the window");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QCoreApplication::processEvents();
    }

    // The arrow shows the order the rows are in from the start; one click on
    // a heading sorts by that column, the next turns the order.
    void sortArrowShowsTheRows_data()
    {
        // startRole is the column the page sorts by when it opens: the planned count for a
        // planogram, the quantity for the stock of a location.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("startRole");
        QTest::newRow("planogram") << "PagePlanogramDetails.qml"
                                   << QVariantMap{{"objectName", "PagePlanogramDetails"}, {"area_id", 1}} << "expected";
        QTest::newRow("location stock") << "PageLocationDetails.qml"
                                        << QVariantMap{{"objectName", "PageLocationDetails"}, {"location_id", 1}}
                                        << "quantity";
    }

    void sortArrowShowsTheRows()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, startRole);
        freshAreas();
        open(file, properties);
        eval("tabs.currentIndex = 1"); // the table's tab
        QObject *table = f.inPage("pagetable");
        QVERIFY(table);
        // The property holds the model as a plain object, so it is cast to reach its rows. These
        // are the rows the table shows, in their current order.
        auto *rowsModel = qobject_cast<QAbstractItemModel *>(table->property("model").value<QObject *>());
        QVERIFY(rowsModel);
        const int titleRole = rowsModel->roleNames().key("title");
        // Hides the member titles() in this test. It reads the model of the table and not
        // locationsmodel, which these pages need not have.
        auto titles = [&] {
            QStringList out;
            for (int r = 0; r < rowsModel->rowCount(); ++r)
                out << rowsModel->data(rowsModel->index(r, 0), titleRole).toString();
            return out;
        };
        auto arrow = [&] {
            return QPair<int, int>(table->property("sortIndicatorColumn").toInt(), table->property("sortIndicatorOrder").toInt());
        };
        // Blue frame is planned 3 and holds 7; Red frame is planned 2 and holds 3.
        QTRY_COMPARE(titles(), QStringList({"Blue frame", "Red frame"}));
        QCOMPARE(arrow(), qMakePair(columnOf(table, startRole), int(Qt::DescendingOrder)));

        const int title = columnOf(table, "title");
        QVERIFY(title >= 0);
        clickHeading(table, title);
        // The first click on a new column sorts it downwards, so Red comes before Blue. The second
        // click turns it upwards and gives Blue, Red again. That equals the order at the start, so
        // it is the middle step that shows that the rows really move.
        QCOMPARE(arrow(), qMakePair(title, int(Qt::DescendingOrder)));
        QTRY_COMPARE(titles(), QStringList({"Red frame", "Blue frame"}));
        clickHeading(table, title);
        QCOMPARE(arrow(), qMakePair(title, int(Qt::AscendingOrder)));
        QTRY_COMPARE(titles(), QStringList({"Blue frame", "Red frame"}));
    }

    // ---- planograms ----

    void freshAreas() { QVERIFY(StockFixture::fresh(QByteArray(LocationPages::kLocations) + LocationPages::kAreas)); }

    void planogramHomeListsAreas()
    {
        freshAreas();
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        QCOMPARE(PageFixture::text(page(), "headertitle"), QString("Planogram Areas (Kensington Shop)"));
        QAbstractItemModel *areas = model("areasmodel");
        // The table has three areas. One belongs to another location and one is deleted, so the
        // list of the current location has one.
        QCOMPARE(areas->rowCount(), 1);
        setField("searchbox", "nothing");
        QCOMPARE(areas->rowCount(), 0);
        ShellFixture::click(f.inPage("clearbutton"));
        QCOMPARE(areas->rowCount(), 1);
        eval("openRow(0)");
        QCOMPARE(f.currentName(), QString("PagePlanogramDetails"));
        QCOMPARE(eval("area_id").toInt(), 1);
        QCOMPARE(PageFixture::text(page(), "areatitle"), QString("Window"));
    }

    // The accuracy label is exact in whole numbers; the colour uses the
    // nearest whole percentage.
    void accuracyFigures_data()
    {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("present");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("extra");
        // 2 of 3 is 66.666 percent. The label cuts after two decimals and gives 66.66, where
        // rounding would give 66.67.
        QTest::newRow("2 of 3") << 3 << 2 << "66.66%" << "red" << "(2 of 3 expected)" << false;
        QTest::newRow("57 of 100") << 100 << 57 << "57%" << "red" << "(57 of 100 expected)" << false;
        // 89.5 rounds to 90 and is green, and 74.5 in the next row rounds to 75 and is orange.
        // Cutting the decimals would give 89 and 74, so these rows sit where the way of rounding
        // can decide the colour.
        QTest::newRow("179 of 200") << 200 << 179 << "89.5%" << "green" << "(179 of 200 expected)" << false;
        QTest::newRow("149 of 200") << 200 << 149 << "74.5%" << "orange" << "(149 of 200 expected)" << false;
        // With nothing planned the share would be a division by zero, and the page must show 0%
        // instead.
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red" << "(0 of 0 expected)" << false;
        QTest::newRow("none planned, 4 present") << 0 << 4 << "0%" << "red" << "(0 of 0 expected)" << true;
        QTest::newRow("7 of 8") << 8 << 7 << "87.5%" << "orange" << "(7 of 8 expected)" << false;
        // Items beyond the plan do not raise the figure: of 5 present, 3 count, so it is 3 of 3
        // and 100%. The surplus shows in the separate mark that "extra" stands for.
        QTest::newRow("more than planned") << 3 << 5 << "100%" << "green" << "(3 of 3 expected)" << true;
    }

    void accuracyFigures()
    {
        QFETCH(int, planned);
        QFETCH(int, present);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QFETCH(QString, count);
        QFETCH(bool, extra);
        QVERIFY(StockFixture::fresh(QByteArray(LocationPages::kLocations)
                                    + "INSERT INTO areas (area_id, location_id, title) VALUES (1, 1, 'Empty');"));
        open("PagePlanogramDetails.qml", {{"objectName", "PagePlanogramDetails"}, {"area_id", 1}});
        // The last argument selects the level: true sets the planned count of product 1 and false
        // the present one. The area starts empty, so these two numbers alone decide the figures.
        eval(QStringLiteral("products.setQuantity(1, %1, true); products.setQuantity(1, %2, false)").arg(planned).arg(present));
        QCOMPARE(PageFixture::text(page(), "accuracylabel"), label);
        QCOMPARE(eval("accuracyColour").toString(), colour);
        QCOMPARE(PageFixture::text(page(), "accuracycount"), count);
        QCOMPARE(f.inPage("accuracynew")->property("visible").toBool(), extra);
    }

    // Ten batches of the same tags count each tag once in the planned level;
    // the typed current count and both levels are saved with the area.
    void areaScannedTypedAndSaved()
    {
        freshAreas();
        // These values differ from each other so that a mix-up would show. The scan on the form
        // changes the settings of the reader, and the checks after saving expect all three back.
        f.reader()->setTimedminpower(11);
        f.reader()->setTimedmaxpower(22);
        f.reader()->setTimedpolling(true);
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        ShellFixture::click(f.inPage("newareabutton"));
        QCOMPARE(f.currentName(), QString("FormArea"));
        QCOMPARE(PageFixture::text(page(), "formtitle"), QString("New Area"));
        eval("scanClicked()"); // a continuous scan at the current power
        QVERIFY(!f.reader()->timedpolling());
        setField("titlefield", "Shelf");
        // Ten equal batches stand for a reader that keeps reporting the same three tags. Adding
        // them up blindly would give 20 and 10; the right counts are 2 of product 2 and 1 of
        // product 3.
        for (int i = 0; i < 10; ++i)
            f.reader()->setEpcs({PageFixture::epc(3), PageFixture::epc(4), PageFixture::epc(5)});
        QCOMPARE(eval("products.getQuantity(2, true)").toInt(), 2);
        QCOMPARE(eval("products.getQuantity(3, true)").toInt(), 1);
        // Opens the editor for the present count of product 2. The value typed changes that level
        // alone, so 2 planned and 1 present must both be found after saving.
        eval("openEditor(2, 0, false)");
        setField("textinput", "1");
        eval("updateCount()");
        QCOMPARE(eval("products.getQuantity(2, false)").toInt(), 1);
        eval("saveForm()");
        QCOMPARE(f.currentName(), QString("PagePlanogramHome"));
        QCOMPARE(f.reader()->timedminpower(), 11);
        QCOMPARE(f.reader()->timedmaxpower(), 22);
        QVERIFY(f.reader()->timedpolling());
        QCOMPARE(rows("SELECT location_id, title FROM areas WHERE area_id=4"), QString("1,Shelf"));
        QCOMPARE(rows("SELECT qp.product_id, qp.total FROM areas a JOIN quantityproducts qp "
                      "ON qp.quantity_id=a.expectedquantity_id WHERE a.area_id=4 ORDER BY qp.product_id"),
                 QString("2,2;3,1"));
        // Zero totals are left out, as a product that is planned but not present may have such a
        // row.
        QCOMPARE(rows("SELECT qp.product_id, qp.total FROM areas a JOIN quantityproducts qp "
                      "ON qp.quantity_id=a.actualquantity_id WHERE a.area_id=4 AND qp.total<>0"),
                 QString("2,1"));
        // The page is the list again, and it shows the new area beside the one that was there.
        QCOMPARE(model("areasmodel")->rowCount(), 2);
    }

    void areaRemovesOnlyHeldTags()
    {
        freshAreas();
        open("FormArea.qml", {{"objectName", "FormArea"}, {"area_id", 1}});
        QCOMPARE(PageFixture::text(page(), "formtitle"), QString("Edit Area"));
        // Switches scanning from the planned level to the present one, so the tags below are taken
        // from what is there now.
        eval("editExpected = false");
        f.inPage("scanremove")->setProperty("checked", true);
        f.reader()->setEpcs({PageFixture::epc(2)}); // held only by the planned level
        // Product 1 has two tags planned, of which one is present. Removing the tag that is not
        // present must leave the count at 1 and not lower it to 0. The tag that is held then
        // brings it to 0, while the planned level stays at 2.
        QCOMPARE(eval("products.getQuantity(1, false)").toInt(), 1);
        f.reader()->setEpcs({PageFixture::epc(1)});
        QCOMPARE(eval("products.getQuantity(1, false)").toInt(), 0);
        QCOMPARE(eval("products.getQuantity(1, true)").toInt(), 2);
    }

    void areaSaveRefusals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Please specify an area name";
        QTest::newRow("taken here") << "Window" << "A area with this title in this location already exists";
        // A title is taken only by a live area of the same location. "Counter" exists in another
        // location and "Old" is deleted, so both may be used again here.
        QTest::newRow("taken elsewhere") << "Counter" << "";
        QTest::newRow("deleted") << "Old" << "";
    }

    void areaSaveRefusals()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        freshAreas();
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        PageFixture::push(f, "qrc:/UI/desktop/FormArea.qml", {{"objectName", "FormArea"}, {"area_id", 0}});
        setField("titlefield", title);
        eval("saveForm()");
        if (message.isEmpty()) {
            QCOMPARE(f.currentName(), QString("PagePlanogramHome"));
            // The accepted titles already occur in the table, so the query takes the newest live
            // row. Without the order and the limit, "Counter" would also give the row of the other
            // location.
            QCOMPARE(rows(QStringLiteral("SELECT location_id FROM areas WHERE title='%1' AND status=0 ORDER BY area_id DESC LIMIT 1").arg(title)),
                     QString("1"));
        } else {
            QCOMPARE(f.currentName(), QString("FormArea"));
            QCOMPARE(f.inPage("alert")->property("message").toString(), message);
            QCOMPARE(rows("SELECT COUNT(*) FROM areas"), QString("3"));
        }
    }

    void areaDeleted()
    {
        freshAreas();
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        eval("openRow(0)");
        QObject *confirm = f.inPage("confirmdelete");
        ShellFixture::click(f.inPage("deletebutton"));
        QVERIFY(confirm->property("visible").toBool());
        // Cancelling comes first: the question must close and the area must stay live. The same
        // question is then used again and confirmed.
        QMetaObject::invokeMethod(confirm, "cancelled");
        QVERIFY(!confirm->property("visible").toBool());
        QCOMPARE(rows("SELECT status FROM areas WHERE area_id=1"), QString("0"));
        ShellFixture::click(f.inPage("deletebutton"));
        QMetaObject::invokeMethod(confirm, "confirmed");
        QCoreApplication::processEvents();
        QCOMPARE(rows("SELECT status FROM areas WHERE area_id=1"), QString("1"));
        // The page of a deleted area has nothing left to show, so the delete leads back to the
        // list, which must already be empty.
        QCOMPARE(f.currentName(), QString("PagePlanogramHome"));
        QCOMPARE(model("areasmodel")->rowCount(), 0);
    }

    // A refused delete hides the question and shows its message on top.
    void refusedDeleteShowsMessage()
    {
        freshAreas();
        open("PagePlanogramDetails.qml", {{"objectName", "PagePlanogramDetails"}, {"area_id", 1}});
        QObject *confirm = f.inPage("confirmdelete");
        confirm->setProperty("visible", true);
        // An area changes where its location may be written.
        TestEnv::setRight("locations", "read");
        // The right was taken away after the page had opened, so the refusal has to come from a
        // check made when the delete is carried out.
        QMetaObject::invokeMethod(confirm, "confirmed");
        QCoreApplication::processEvents();
        QVERIFY(!confirm->property("visible").toBool());
        QVERIFY(!f.inPage("alert")->property("message").toString().isEmpty());
        QCOMPARE(rows("SELECT status FROM areas WHERE area_id=1"), QString("0"));
    }

    // Without the write right no write button shows and writes are refused.
    void readOnlyUser()
    {
        freshAreas();
        TestEnv::setRight("planograms", "read");
        TestEnv::setRight("locations", "read");
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        QVERIFY(!f.inPage("newareabutton")->property("visible").toBool());
        // newArea() is called directly because its button is hidden. Without the right it must not
        // even open the form.
        eval("newArea()");
        QCOMPARE(f.currentName(), QString("PagePlanogramHome"));
        eval("openRow(0)");
        QVERIFY(!f.inPage("deletebutton")->property("visible").toBool());
        QVERIFY(!f.inPage("editbutton")->property("visible").toBool());
        // The form is pushed directly as well, since no button leads to it. It hides its save
        // button, and saveForm() must still refuse.
        PageFixture::push(f, "qrc:/UI/desktop/FormArea.qml", {{"objectName", "FormArea"}, {"area_id", 1}});
        QVERIFY(!f.inPage("savebutton")->property("visible").toBool());
        setField("titlefield", "Renamed");
        eval("saveForm()");
        QCOMPARE(rows("SELECT title FROM areas WHERE area_id=1"), QString("Window"));
    }

    // The local server's demo data: two areas per shop whose present items
    // carry tags the demo reader's field holds.
    void demoDataAreas()
    {
        // The server is a separate program that need not be part of a build, so the test is
        // skipped and not failed without it.
        if (!DevServerProcess::available())
            QSKIP("ravel-devserver is not built");
        QTemporaryDir dir;
        DevServerProcess srv;
        QVERIFY2(srv.start(dir.path(), {"--demo-products", "60", "--iterations", "1000"}), qPrintable(srv.errorString()));
        // The server fills its store when it starts and is stopped before the store is read. The
        // queries below look at what it left behind.
        srv.stop();
        QFile field(QStringLiteral(RAVEL_SOURCE_DIR "/platform/nurapi/demo-field.json"));
        QVERIFY(field.open(QIODevice::ReadOnly));
        QSet<QString> fieldEpcs;
        // Collects the tags of all readers in the file into one set, so it does not matter which
        // reader holds a tag.
        for (const QJsonValue &r : QJsonDocument::fromJson(field.readAll()).object().value("readers").toArray())
            for (const QJsonValue &t : r.toObject().value("tags").toArray())
                fieldEpcs.insert(t.toObject().value("epc").toString());
        QVERIFY(!fieldEpcs.isEmpty());
        QCOMPARE(srv.storeRows("SELECT l.type, COUNT(*) FROM areas a JOIN locations l ON l.location_id=a.location_id "
                               "GROUP BY a.location_id ORDER BY a.location_id"),
                 QStringList({"STORE,2", "STORE,2"}));
        const QStringList tags = srv.storeRows("SELECT t.epc FROM areas a JOIN quantitytags qt ON qt.quantity_id=a.actualquantity_id "
                                               "JOIN productinstances pi ON pi.productinstance_id=qt.productinstance_id "
                                               "JOIN transponders t ON t.transponder_id=pi.transponder_id");
        // With no tags the loop below would check nothing and pass, so an empty result has to fail
        // here.
        QVERIFY(!tags.isEmpty());
        for (const QString &epc : tags)
            QVERIFY2(fieldEpcs.contains(epc), qPrintable(epc));
        const QStringList planned =
            srv.storeRows("SELECT COUNT(*) FROM areas a JOIN quantityproducts qp ON qp.quantity_id=a.expectedquantity_id");
        // At least one planned product for each of the four areas on average. A failed query gives
        // no first value, which counts as 0 and fails too.
        QVERIFY(planned.value(0).toInt() >= 4);
    }

    // Compares no pictures. The pages are filled so that the images show real content, and
    // cleanup() still fails the test on a captured warning.
    void screenshots()
    {
        freshAreas();
        open("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        ShellFixture::shoot(f.window(), "locations-list");
        PageFixture::push(f, "qrc:/UI/desktop/PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", 1}});
        eval("tabs.currentIndex = 1");
        ShellFixture::shoot(f.window(), "location-stock");
        PageFixture::push(f, "qrc:/UI/desktop/FormLocation.qml", {{"objectName", "FormLocation"}, {"location_id", 1}});
        // Opens the list of countries so that it is in the picture.
        PageFixture::eval(qobject_cast<QQuickItem *>(f.inPage("countrypicker")), "openList()");
        ShellFixture::shoot(f.window(), "location-form", ShellFixture::Still);
        open("PagePlanogramHome.qml", {{"objectName", "PagePlanogramHome"}});
        ShellFixture::shoot(f.window(), "planogram-list");
        PageFixture::push(f, "qrc:/UI/desktop/FormArea.qml", {{"objectName", "FormArea"}, {"area_id", 1}});
        // Two scanned tags give the form counts to show.
        f.reader()->setEpcs({PageFixture::epc(3), PageFixture::epc(5)});
        ShellFixture::shoot(f.window(), "area-form");
        open("PagePlanogramDetails.qml", {{"objectName", "PagePlanogramDetails"}, {"area_id", 1}});
        ShellFixture::shoot(f.window(), "planogram-details", ShellFixture::Still);
        f.window()->hide();
    }

    void detailsReachTheStockForm()
    {
        // The button must hand on the id of the location, or the stock form would open for another
        // one.
        open("PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", 1}});
        ShellFixture::click(f.inPage("editstockbutton"));
        QCOMPARE(f.currentName(), QString("FormLocationStock"));
        QCOMPARE(eval("location_id").toInt(), 1);
        // Loads the main window anew so that the test does not end on the stock form.
        QVERIFY(f.loadMain());
    }
};

// The class is declared in a .cpp file, so its meta-object code is pulled in by the include below.
// Without that line the slots could not be found and the program would not link.
RAVEL_TEST_MAIN(TestLocationPages)
#include "tst_locationpages.moc"
