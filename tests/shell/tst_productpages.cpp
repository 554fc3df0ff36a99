// The desktop product pages in the main window: the product filter panel
// (criteria left alone at creation, a model given late, saved filters, the
// stock-age presets and calendars), the filter popups of the stock pages,
// and the product list. Screenshots go to the test's screenshots folder and
// to RAVEL_SCREENSHOT_DIR when set.

#include "common/productlists.h"
#include "common/logcapture.h"
#include "common/picturepeak.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shellfixture.h"
#include "stock/stockfixture.h"

#include "app/core/settingsstore.h"
#include "app/tableexport.h"
#include "framesdata/framesdataapi.h"
#include "readers/ravelcontroller.h"

#include <QQmlExpression>
#include <QTemporaryDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <functional>
#include <memory>

namespace {

// Lives from initTestCase() to cleanupTestCase(). In between, cleanup() takes its lines after each
// test function and each data row, so a warning counts against the row that caused it.
std::unique_ptr<LogCapture> g_warnings;

// Names handed to LogCapture::warningsNaming(). What that capture holds when a test ends makes
// cleanup() fail the test, so a document newly covered by these tests belongs in this list.
const QStringList kDocuments{"ElementProductFilter.qml", "FilterHost.qml",        "PageProductsHome.qml",
                             "ProductDelegate.qml",      "SectionSearch.qml",     "PageStockInventoryDetails.qml",
                             "FormWarehouseModeDiscrepancies.qml", "FormProduct.qml", "PageProductsDetails.qml",
                             "ProductLocator.qml", "WaitNote.qml"};

// Three live products and a deleted one; two price groups; one saved filter.
const char *const kProducts = R"SQL(
INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0), (2, 'Cases', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0), (2, 'Zed', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES
  (1, 'Trade', 'EUR', 0), (2, 'Retail', 'GBP', 0);
INSERT INTO products (product_id, title, sku, gtin, description, colour1, price, category_id, brand_id, manufacturer_id,
                      status, created) VALUES
  (1, 'Red frame', 'A-1', '5012345678900', 'round, thin', 'red', 1.5, 1, 1, 1, 0, '2020-01-01 00:00:01'),
  (2, 'Blue frame', 'B-42', '5012345678917', 'square "bold"', 'blue', 2, 1, 2, 1, 0, '2020-01-01 00:00:02'),
  (3, 'Green case', 'C-3', '5012345678924', 'hard', 'green', 3, 2, 1, 1, 0, '2020-01-01 00:00:03'),
  (4, 'Old case', 'D-4', '5012345678931', '', 'grey', 4, 2, 2, 1, 1, '2020-01-01 00:00:04');
INSERT INTO products_filters (filter_id, title, json, status) VALUES (1, 'Frames only', '', 0);
INSERT INTO transponders (transponder_id, epc, status) VALUES
  (1, '300000000000000000000001', 0), (2, '300000000000000000000002', 0), (3, '300000000000000000000003', 0);
INSERT INTO productinstances (productinstance_id, product_id, transponder_id, status, created) VALUES
  (11, 1, 1, 0, '2020-01-01 00:00:00'), (12, 1, 2, 0, '2020-01-01 00:00:00'), (13, 2, 3, 0, '2020-01-01 00:00:00');
)SQL";

// Evaluates a QML expression with the given object as its scope. Tests use it for what property()
// cannot reach, such as a call with arguments like rowsShownText(3, 3).
QVariant eval(QObject *scope, const QString &expression)
{
    return PageFixture::eval(scope, expression);
}

// Turns a date or date-time into yyyy-MM-dd and drops the time of day. A value with no valid date
// gives an empty string, so the tests can write "no date" as "".
QString iso(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around each function and each
// data row. Every test therefore starts from the rows of kProducts and a newly loaded main window.
// The expected titles, counts and ids below come from those rows, so a change to kProducts means
// checking them all.
class TestProductPages : public QObject
{
    Q_OBJECT

    ShellFixture f;

    // Asks for the current page anew on each call. After a push or a click on a back button it
    // gives a different item, so a pointer taken earlier does not follow the navigation.
    QQuickItem *page() const { return f.current(); }

    // Opens the host page with the two panels and their models. It returns null when the page did
    // not come to the top or the late panel never appeared, so callers check the result before
    // they use panel().
    QQuickItem *pushHost()
    {
        // The objectName passed here is the name that currentName() is compared with on the next
        // lines.
        PageFixture::push(f, QUrl::fromLocalFile(QFINDTESTDATA("productpages/FilterHost.qml")).toString(),
                          {{"objectName", "FilterHost"}});
        if (f.currentName() != "FilterHost")
            return nullptr;
        // The late panel is not expected to exist as soon as the page does. Waiting up to five
        // seconds for it lets a test use either panel straight away.
        if (!QTest::qWaitFor([&] { return page()->property("latepanel").value<QObject *>() != nullptr; }, 5000))
            return nullptr;
        return page();
    }
    // The name is a property of the host page: "panel" got its model at creation, "latepanel" got
    // it afterwards. The result is null if the property holds no object.
    QObject *panel(const char *which = "panel") const { return page()->property(which).value<QObject *>(); }
    // Looks up an item by name below root. When there is none it logs the name and the root and
    // returns null. That warning tells which lookup went wrong, as most callers use the result
    // directly.
    static QObject *in(QObject *root, const QString &name)
    {
        QObject *o = ShellFixture::find(qobject_cast<QQuickItem *>(root), name);
        if (!o)
            qWarning() << "no" << name << "in" << root;
        return o;
    }
    // Calls a function declared in QML. Such functions take and return QVariant through the
    // meta-object system, so both the argument and the result are wrapped in one. At most one
    // argument is passed on.
    static QVariant call(QObject *target, const char *function, const QVariantList &args = {})
    {
        QVariant result;
        bool ok = false;
        // The number of arguments has to match the function's declaration for invokeMethod() to
        // find it, so a call without arguments needs its own branch.
        if (args.isEmpty())
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result));
        else
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]));
        if (!ok)
            qWarning() << "no function" << function << "on" << target;
        // Lets work queued by the function run before the caller looks at the result.
        QCoreApplication::processEvents();
        return result;
    }
    // Midday leaves room for a shift between local time and UTC on the way through QML: anything
    // under twelve hours in either direction stays on the same calendar day.
    static QVariant noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

    // Changes the right for products alone. The tests use "write" and "read", and a page has to be
    // opened again to be checked under the new level.
    void setRight(const QString &level) { TestEnv::setRight(QStringLiteral("products"), level); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        f.settings()->setUser_id(7);
        // The server address points at this machine, so requests sent to it stay local.
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
        // The capture starts last, so messages logged while the database and the settings are set
        // up do not count against the first test.
        g_warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming(kDocuments));
    }

    // Runs before each test function and each data row. The tables are filled and the right is set
    // before the window loads, so the window starts with both in place.
    void init()
    {
        QVERIFY(StockFixture::fresh(kProducts));
        // The right is set each time because listActionsAndRights() leaves it at "read".
        setRight("write");
        QVERIFY(f.loadMain());
    }

    void cleanup()
    {
        // Runs the work still queued, so that a warning it causes is charged to this test and not
        // to the next one.
        QCoreApplication::processEvents();
        const QStringList warnings = g_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        // The window closes while the capture is still in place. The capture is then released here
        // and not left to static destruction after main has returned.
        f.closeMain();
        g_warnings.reset();
    }

    // A panel, given its model as it is created or later, leaves every
    // criterion of the model as it was and shows them.
    void filterPanelLeavesCriteriaAlone_data()
    {
        // Both columns hold names of properties of the host page, so one test body serves both
        // panels.
        QTest::addColumn<QString>("panelName");
        QTest::addColumn<QString>("modelName");
        QTest::newRow("model at creation") << "panel" << "filtermodel";
        QTest::newRow("model set late") << "latepanel" << "latemodel";
    }
    // The expected criteria are already set on the host's models and this test does not write them
    // first. A panel that wrote its own defaults into the model while being built would show up as
    // a changed value.
    void filterPanelLeavesCriteriaAlone()
    {
        QFETCH(QString, panelName);
        QFETCH(QString, modelName);
        QVERIFY(pushHost());
        QObject *p = panel(panelName.toLatin1());
        QObject *model = page()->property(modelName.toLatin1()).value<QObject *>();
        QVERIFY(p && model);
        QCOMPARE(p->property("model").value<QObject *>(), model);
        // Price group 2 is Retail in GBP in kProducts, which is why the price box further down has
        // to read "Retail (GBP)".
        QCOMPARE(model->property("pricegroup").toInt(), 2);
        QCOMPARE(iso(model->property("stockyoungerdate")), QString("2023-03-01"));
        QCOMPARE(iso(model->property("stockolderdate")), QString("2023-04-01"));
        QCOMPARE(in(p, "pricefield")->property("currentText").toString(), QString("Retail (GBP)"));
        // The text is compared with the model's own count, so the check does not depend on how
        // many products match.
        QCOMPARE(in(p, "matchingtext")->property("text").toString(),
                 model->property("matchingproducts").toString() + " Products");
        // The two host models carry different criteria. The first has category 1, any stock and a
        // title starting with "Red"; the second has brand 2.
        if (modelName == "filtermodel") {
            QCOMPARE(model->property("category_ids").toList(), QVariantList{1});
            QVERIFY(in(p, "categorybox1")->property("checked").toBool());
            QVERIFY(!in(p, "categorybox2")->property("checked").toBool());
            QVERIFY(model->property("instockany").toBool());
            QVERIFY(in(p, "checkinstockany")->property("checked").toBool());
            QCOMPARE(model->property("searchtitletype").toString(), QString("starts"));
            QCOMPARE(in(p, "titlematchtype")->property("currentText").toString(), QString("Starts With"));
            QCOMPARE(in(p, "titlesearchtext")->property("text").toString(), QString("Red"));
            QCOMPARE(model->property("searchfield").toString(), QString("sku"));
        } else {
            QCOMPARE(model->property("brand_ids").toList(), QVariantList{2});
            QVERIFY(in(p, "brandbox2")->property("checked").toBool());
        }
        // dates held by the model show as a range
        QVERIFY(in(p, "agerange")->property("checked").toBool());

        // the user's choice of price field is written
        QVERIFY(QMetaObject::invokeMethod(in(p, "pricefield"), "activated", Q_ARG(int, 1)));
        // Entry 1 of the box stands for price group 1, so the signal a user's choice would send
        // has to reach the model.
        QCOMPARE(model->property("pricegroup").toInt(), 1);
        // This is the opposite direction: the model changes and the box has to follow. Group 0 is
        // shown as the cost price.
        model->setProperty("pricegroup", 0);
        QCOMPARE(in(p, "pricefield")->property("currentText").toString(), QString("Cost Price (GBP)"));
    }

    // Age presets count from the panel's day; the calendars keep the start
    // no later than the end.
    void filterPanelAgeDates_data()
    {
        // The dates are QVariant columns so that a row can leave a press out. "younger" and
        // "older" are the two dates expected in the model, with "" for no date.
        QTest::addColumn<QVariant>("today");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("pressStart");
        QTest::addColumn<QVariant>("pressEnd");
        QTest::addColumn<QString>("younger");
        QTest::addColumn<QString>("older");
        // A default QVariant is invalid, and the test body skips the calendar press for it.
        const QVariant none;
        QTest::newRow("none") << noon(2024, 1, 31) << "none" << none << none << "" << "";
        // On 31 January 2024 the "younger" preset puts both dates on that same day.
        QTest::newRow("newer, January") << noon(2024, 1, 31) << "younger" << none << none << "2024-01-31"
                                        << "2024-01-31";
        // The "older" preset ends on the panel's day and starts on 2015-01-01. The row with an end
        // press has the same start although its day is in March.
        QTest::newRow("older, January") << noon(2024, 1, 1) << "older" << none << none << "2015-01-01"
                                        << "2024-01-01";
        QTest::newRow("range, leap February") << noon(2024, 2, 29) << "range" << none << none << "2024-02-29"
                                              << "2024-02-29";
        // The range starts as 29 February to 29 February. Pressing 31 January as the start moves
        // only the start, since it still lies before the end.
        QTest::newRow("range, start pressed") << noon(2024, 2, 29) << "range" << noon(2024, 1, 31) << none
                                              << "2024-01-31" << "2024-02-29";
        QTest::newRow("start after end moves end") << noon(2024, 3, 1) << "older" << noon(2024, 2, 29) << none
                                                   << "2024-02-29" << "2024-03-01";
        // The range starts as 1 March to 1 March. Pressing 1 January as the end would leave the
        // start two months after it, so the start moves to 1 January as well.
        QTest::newRow("end before start moves start") << noon(2024, 3, 1) << "range" << none << noon(2024, 1, 1)
                                                      << "2024-01-01" << "2024-01-01";
        // The end moves from 1 March to 29 February. That is still later than the start in 2015,
        // so the start stays.
        QTest::newRow("older, end pressed") << noon(2024, 3, 1) << "older" << none << noon(2024, 2, 29)
                                            << "2015-01-01" << "2024-02-29";
    }
    void filterPanelAgeDates()
    {
        QFETCH(QVariant, today);
        QFETCH(QString, mode);
        QFETCH(QVariant, pressStart);
        QFETCH(QVariant, pressEnd);
        QFETCH(QString, younger);
        QFETCH(QString, older);
        QVERIFY(pushHost());
        QObject *p = panel();
        QObject *model = page()->property("filtermodel").value<QObject *>();
        // The day has to be set before a mode is chosen, because the preset is worked out from it.
        // Fixing it also makes the results the same on whatever date the test runs.
        p->setProperty("today", today);
        call(p, "chooseAgeMode", {mode});
        QCOMPARE(in(p, "agesearchtype")->property("searchtype").toString(), mode);
        // The presses come after the preset because they adjust the dates it has just written. The
        // start goes first, then the end; no row uses both.
        if (pressStart.isValid())
            call(p, "pickStart", {pressStart});
        if (pressEnd.isValid())
            call(p, "pickEnd", {pressEnd});
        QCOMPARE(iso(model->property("stockyoungerdate")), younger);
        QCOMPARE(iso(model->property("stockolderdate")), older);
        // Without an age limit the model holds no dates, so there is nothing to compare the
        // calendars with.
        if (!younger.isEmpty()) {
            QCOMPARE(in(p, "calstart")->property("selectedDate").toDate(), QDate::fromString(younger, Qt::ISODate));
            QCOMPARE(in(p, "calend")->property("selectedDate").toDate(), QDate::fromString(older, Qt::ISODate));
        }
    }

    // Starts from the first host model, which already has category 1 ticked and any stock chosen.
    // The steps build on one another, so their order matters.
    void filterPanelCategoriesAndStock()
    {
        QVERIFY(pushHost());
        QObject *p = panel();
        QObject *model = page()->property("filtermodel").value<QObject *>();
        // folded: only the ticked box shows, no " - Any - "
        QVERIFY(in(p, "categorybox1")->property("visible").toBool());
        // Category 2 is not ticked, so it stays hidden until the list is unfolded by the button
        // clicked next.
        QVERIFY(!in(p, "categorybox2")->property("visible").toBool());
        ShellFixture::click(in(p, "categoryoptionsbutton"));
        QVERIFY(in(p, "categorybox2")->property("visible").toBool());
        // Setting "checked" stands in for the user's tick; the panel has to carry it to the model.
        // The model's list goes from {1} to {1, 2} here and to {2} once box 1 is cleared.
        in(p, "categorybox2")->setProperty("checked", true);
        QCOMPARE(model->property("category_ids").toList().size(), 2);
        in(p, "categorybox1")->setProperty("checked", false);
        QCOMPARE(model->property("category_ids").toList(), QVariantList{2});

        // reload follows the model without calling add or remove
        QVERIFY(QMetaObject::invokeMethod(model, "addCategory", Q_ARG(int, 1), Q_ARG(QString, "Frames")));
        // The spy is made after addCategory(), so it counts only changes caused by reload(). A
        // reload that ticked the boxes and wrote the ticks back to the model would raise the count
        // above 0.
        QSignalSpy ids(model, SIGNAL(category_idsChanged(QVariantList)));
        call(p, "reload");
        QCOMPARE(ids.count(), 0);
        QVERIFY(in(p, "categorybox1")->property("checked").toBool());
        QVERIFY(in(p, "categorybox2")->property("checked").toBool());

        // the two stock choices exclude each other
        in(p, "checkinstock")->setProperty("checked", true);
        // The host model began with "instockany" set, so this also shows that the earlier choice
        // has been switched off in both the model and the panel.
        QVERIFY(model->property("instock").toBool());
        QVERIFY(!model->property("instockany").toBool());
        QVERIFY(!in(p, "checkinstockany")->property("checked").toBool());
        // The clear button has to reset the model and the box together.
        ShellFixture::click(in(p, "stockclearbutton"));
        QVERIFY(!model->property("instock").toBool());
        QVERIFY(!in(p, "checkinstock")->property("checked").toBool());

        // "Is Blank" hides the text and keeps it
        QObject *matchtype = in(p, "titlematchtype");
        // Entry 4 of the match box has to write "isnull" to the model. The signal is sent
        // directly, as it would be after a user's choice.
        QVERIFY(QMetaObject::invokeMethod(matchtype, "activated", Q_ARG(int, 4)));
        QCOMPARE(model->property("searchtitletype").toString(), QString("isnull"));
        QVERIFY(!in(p, "titlesearchtext")->property("visible").toBool());
        // The search text "Red" is still in the model although its field is hidden.
        QCOMPARE(model->property("searchtitlestring").toString(), QString("Red"));
    }

    // Follows one filter through refusal, saving, copying, clearing, loading and deletion. Each
    // step relies on the state the one before it left, and the database begins with a single saved
    // filter, "Frames only".
    void filterPanelSavedFilters()
    {
        QVERIFY(pushHost());
        QObject *p = panel();
        QObject *model = page()->property("filtermodel").value<QObject *>();
        QCOMPARE(in(p, "filtertitle")->property("text").toString(), QString(" - No Filter Currently Loaded - "));
        // With no saved row behind the filter there is nothing to write changes back to, so only
        // "Save As" is offered.
        QVERIFY(!in(p, "savechangesbutton")->property("visible").toBool());
        QCOMPARE(in(p, "saveasbutton")->property("text").toString(), QString("Save As"));

        // an empty title is refused in the popup and the titling row closes
        ShellFixture::click(in(p, "saveasbutton"));
        QVERIFY(p->property("saveopen").toBool());
        ShellFixture::click(in(p, "titlesavebutton"));
        QVERIFY(!p->property("saveopen").toBool());
        // The popup may become visible only after some events have run, so this check waits for
        // it.
        QTRY_VERIFY(in(p, "errorPopup")->property("visible").toBool());
        QCOMPARE(in(p, "errorpopupmessage")->property("text").toString(), QString("Please specify a filter title"));
        ShellFixture::click(in(p, "errorokbutton"));

        // a clashing title is refused too; a fresh one saves
        ShellFixture::click(in(p, "saveasbutton"));
        // This is the title of the filter that kProducts puts in the table, hence the clash.
        in(p, "savetitlefield")->setProperty("text", "Frames only");
        ShellFixture::click(in(p, "titlesavebutton"));
        QCOMPARE(in(p, "errorpopupmessage")->property("text").toString(),
                 QString("A filter with this title already exists"));
        ShellFixture::click(in(p, "errorokbutton"));
        ShellFixture::click(in(p, "saveasbutton"));
        in(p, "savetitlefield")->setProperty("text", "Red frames");
        ShellFixture::click(in(p, "titlesavebutton"));
        const int saved = model->property("filter_id").toInt();
        // Id 1 belongs to "Frames only", so a filter saved as a new row gets a higher one. The id
        // is kept to find this filter again in the chooser.
        QVERIFY(saved > 1);
        QCOMPARE(in(p, "saveasbutton")->property("text").toString(), QString("Save As New Copy"));
        QVERIFY(in(p, "deletebutton")->property("visible").toBool());

        // copy then cancel unties the filter from its row
        ShellFixture::click(in(p, "saveasbutton"));
        // Cancelling does not bring the tie to the saved row back: the id stays 0, while the row
        // itself remains in the table and is loaded again below.
        ShellFixture::click(in(p, "titlecancelbutton"));
        QCOMPARE(model->property("filter_id").toInt(), 0);
        QCOMPARE(model->property("title").toString(), QString(" - No Filter Currently Loaded - "));

        // clear all, then load the saved one back: its category is ticked
        ShellFixture::click(in(p, "clearallbutton"));
        QVERIFY(model->property("category_ids").toList().isEmpty());
        QVERIFY(!in(p, "categorybox1")->property("checked").toBool());
        ShellFixture::click(in(p, "loadbutton"));
        QObject *chooser = in(p, "existingfilters");
        // The two entries are "Frames only" and the "Red frames" filter saved above.
        QCOMPARE(chooser->property("count").toInt(), 2);
        int row = -1;
        // The row is looked up by id, so the test does not depend on the order in which the
        // chooser lists the filters.
        for (int i = 0; i < 2; ++i)
            if (eval(chooser, QString("model.get(%1).filter_id").arg(i)).toInt() == saved)
                row = i;
        QVERIFY(row >= 0);
        chooser->setProperty("currentIndex", row);
        ShellFixture::click(in(p, "chooseloadbutton"));
        QCOMPARE(model->property("filter_id").toInt(), saved);
        // Category 1 was cleared before loading, so a ticked box shows that the criterion came
        // back from the saved filter.
        QVERIFY(in(p, "categorybox1")->property("checked").toBool());

        // delete empties the criteria and the chooser no longer offers it
        ShellFixture::click(in(p, "deletebutton"));
        QCOMPARE(model->property("filter_id").toInt(), 0);
        QVERIFY(model->property("category_ids").toList().isEmpty());
        ShellFixture::click(in(p, "loadbutton"));
        // Opening the chooser again has to read the list afresh: two entries become one after the
        // deletion.
        QCOMPARE(chooser->property("count").toInt(), 1);
        ShellFixture::click(in(p, "chooseCancelbutton"));
        QVERIFY(!p->property("loadopen").toBool());
    }

    // The stock check page's filter popup holds a panel over its own model.
    void stockPageFilterPopupShowsPanel()
    {
        PageFixture::push(f, "qrc:/UI/desktop/PageStockInventoryDetails.qml",
                          {{"objectName", "PageStockInventoryDetails"}, {"stockinventory_id", 0}});
        QCOMPARE(f.currentName(), QString("PageStockInventoryDetails"));
        QList<QQuickItem *> panels;
        // Walks the item tree and collects every filter panel in it. The class name of a QML type
        // carries a generated suffix after the document's name, so only the beginning is compared.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            const QString type = item->metaObject()->className();
            if (type.startsWith("ElementProductFilter"))
                panels << item;
            // A tab builds its content only once it is active. It is activated before its children
            // are visited, so content made at once is found in the same pass.
            if (type.startsWith("Tab_QMLTYPE") && !item->property("active").toBool())
                item->setProperty("active", true); // every tab's content
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        // Each attempt walks the whole page again. If it finds no panel the list is emptied and
        // the attempt counts as false, so the macro tries again until its timeout.
        QTRY_VERIFY((walk(page()), !panels.isEmpty()) || (panels.clear(), false));
        QObject *mainModel = eval(page(), "maintablefiltermodel").value<QObject *>();
        QVERIFY(mainModel);
        QCOMPARE(panels.first()->property("model").value<QObject *>(), mainModel);
        // Group 0 and no date are the unset values here, so the panel has added no criterion of
        // its own to the page's model.
        QCOMPARE(mainModel->property("pricegroup").toInt(), 0);
        QVERIFY(!mainModel->property("stockyoungerdate").toDate().isValid());
    }

    // An empty picture leaves the text column its width; a click counts once,
    // a press released outside the row not at all.
    void productDelegate()
    {
        PageFixture::push(f, QUrl::fromLocalFile(QFINDTESTDATA("productpages/DelegateHost.qml")).toString(),
                          {{"objectName", "DelegateHost"}});
        QCOMPARE(f.currentName(), QString("DelegateHost"));
        auto *row = qobject_cast<QQuickItem *>(in(page(), "delegate0"));
        QVERIFY(row);
        const qreal pads = eval(row, "appstyle.pads").toReal();
        // With no picture the thumbnail has to collapse to a height of 0.
        QCOMPARE(in(row, "thumbnail")->property("height").toReal(), 0.0);
        // The row gives up two pads and then three more, and the text gets three quarters of the
        // rest. A row 500 wide with pads of 10 would give (500 - 20 - 30) * 3 / 4 = 337.5.
        QCOMPARE(in(row, "textcolumn")->property("width").toReal(), (row->width() - 2 * pads - 3 * pads) * 3 / 4);
        QVERIFY(row->height() > 2 * pads);
        QQuickWindow *window = f.window();
        // Mouse events are sent through the window, so it has to be shown and exposed before the
        // clicks below.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The point is converted to scene coordinates, because the mouse functions take positions
        // relative to the window and not to the row.
        const QPoint inside = row->mapToScene(QPointF(20, row->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(page()->property("clicks").toInt(), 1);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
        // The pointer moves 200 pixels beyond the row's height before the button is let go. The
        // count has to stay at the 1 left by the first click.
        QTest::mouseMove(window, QPoint(inside.x(), int(row->height()) + 200));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(inside.x(), int(row->height()) + 200));
        QCOMPARE(page()->property("clicks").toInt(), 1);
    }

    void shootFilterPanel()
    {
        QVERIFY(pushHost());
        // Unfolds the categories so that the picture shows the unticked one too.
        ShellFixture::click(in(panel(), "categoryoptionsbutton"));
        QQuickWindow *window = f.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ShellFixture::shoot(window, "productfilterpanel", ShellFixture::Still);
    }

private:
    // The product list page, opened as the home screen opens it.
    QQuickItem *openList()
    {
        // The page is given the name "PageTaggingHome", which differs from its document's name.
        // Tests that return to the list look for this name.
        PageFixture::push(f, "qrc:/UI/desktop/PageProductsHome.qml", {{"objectName", "PageTaggingHome"}});
        if (f.currentName() != "PageTaggingHome")
            return nullptr;
        return page();
    }
    // Searches the current page, so it finds the list's model only while the list page is on top.
    QObject *products() const { return in(page(), "productsmodel"); }
    QString rowsShown() const { return in(page(), "rowsshown")->property("text").toString(); }
    // Reads the titles in row order, so a comparison checks the sorting as well as the content.
    // The role is looked up by name and not by a fixed number.
    QStringList titles() const
    {
        auto *m = qobject_cast<QAbstractItemModel *>(products());
        QStringList out;
        const int role = m->roleNames().key("title");
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data(role).toString();
        return out;
    }
    // Works as a user does: fill in the box, press the button, then wait until the lists have
    // settled. A failing QVERIFY in here returns from search() alone, but the test is already
    // marked as failed.
    void search(const QString &text)
    {
        in(page(), "searchbox")->setProperty("text", text);
        ShellFixture::click(in(page(), "searchbutton"));
        QVERIFY(productListsSettled(page()));
    }

private slots:
    void listTexts_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all rows") << "rowsShownText(3, 3)" << "Showing 3 rows";
        // When fewer rows are shown than exist, the text gives both numbers; when they are equal
        // it gives one.
        QTest::newRow("some rows") << "rowsShownText(12, 340)" << "Showing 12 of 340 rows";
        QTest::newRow("none of none") << "rowsShownText(0, 0)" << "Showing 0 rows";
        // JavaScript counts months from 0, so month 11 is December and the name has to read
        // 21-12-06.
        QTest::newRow("export, December") << "exportName(new Date(2021, 11, 6, 12))" << "ProductList_21-12-06.csv";
        QTest::newRow("export, January") << "exportName(new Date(2024, 0, 5, 12))" << "ProductList_24-01-05.csv";
        QTest::newRow("export, leap day") << "exportName(new Date(2024, 1, 29, 12))" << "ProductList_24-02-29.csv";
    }
    // The text functions are called on the page itself with fixed numbers and dates, so neither
    // the table's content nor the current day affects the result.
    void listTexts()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QVERIFY(openList());
        QCOMPARE(eval(page(), expression).toString(), expected);
    }

    // The list shows a costly picture in its rows at their shown size.
    void listPictureCost_data() { PicturePeak::addRows(); }
    void listPictureCost()
    {
        // The directory is static, so all data rows share one, and it is removed when the program
        // ends.
        static QTemporaryDir dir;
        const QString path = PicturePeak::file(dir.path());
        QVERIFY(!path.isEmpty());
        // Every product gets the same picture, and this happens before the page opens so that the
        // list reads the new addresses.
        QVERIFY(SqlTest::exec("UPDATE products SET image = ?", {QUrl::fromLocalFile(path).toString()}));
        // The page is opened inside the first callback, so that its loading falls within the
        // check. The second callback asks about the page that is current by then.
        PicturePeak::check([this] { QVERIFY(openList()); }, [this] { return PicturePeak::gated(page()); });
    }

    void listSearchesAndFilters()
    {
        QVERIFY(openList());
        // Three of the four products count, because "Old case" has status 1.
        QCOMPARE(rowsShown(), QString("Showing 3 rows"));
        // The list starts with the newest product: the creation times and the ids both run from 3
        // down to 1.
        QCOMPARE(titles(), (QStringList{"Green case", "Blue frame", "Red frame"}));
        search("frame");
        QCOMPARE(rowsShown(), QString("Showing 2 of 3 rows"));
        // both words, each in some column
        search("red thin");
        // "red" is in the title and "thin" only in the description, so the match has to look at
        // both columns.
        QCOMPARE(titles(), QStringList{"Red frame"});
        // The apostrophe has to be taken as plain text. No product contains this word, so the
        // right answer is an empty list and not an error.
        search("o'brien");
        QCOMPARE(titles(), QStringList());
        ShellFixture::click(in(page(), "clearbutton"));
        QCOMPARE(in(page(), "searchbox")->property("text").toString(), QString());
        QCOMPARE(rowsShown(), QString("Showing 3 rows"));

        // the filter panel narrows the list
        QObject *popup = in(page(), "filterpopup");
        QVERIFY(!popup->property("visible").toBool());
        ShellFixture::click(in(page(), "filterbutton"));
        QVERIFY(popup->property("visible").toBool());
        QObject *panel = in(page(), "productfilter");
        // The panel works directly on the page's own filter model, which is how a tick in it
        // reaches the list.
        QCOMPARE(panel->property("model").value<QObject *>(), in(page(), "productfiltermodel"));
        ShellFixture::click(in(panel, "categoryoptionsbutton"));
        in(panel, "categorybox2")->setProperty("checked", true);
        QVERIFY(productListsSettled(page()));
        // Category 2 also holds "Old case", but the deleted product must not come back through the
        // filter.
        QCOMPARE(titles(), QStringList{"Green case"});
        QCOMPARE(rowsShown(), QString("Showing 1 of 3 rows"));
        ShellFixture::click(in(page(), "filterclosebutton"));
        // Closing the popup hides the panel and leaves the criteria in force, so the count below
        // is unchanged.
        QVERIFY(!popup->property("visible").toBool());
        QCOMPARE(rowsShown(), QString("Showing 1 of 3 rows"));

        // sorting by a column heading
        in(panel, "categorybox2")->setProperty("checked", false);
        QVERIFY(productListsSettled(page()));
        QObject *table = in(page(), "pagetable");
        // The column is found by its role, so the test does not fix its position. The check below
        // refuses both "not found" (-1) and the first column (0).
        int titleColumn = -1;
        for (int c = 0; c < table->property("columnCount").toInt(); ++c)
            if (eval(table, QString("getColumn(%1).role").arg(c)).toString() == "title")
                titleColumn = c;
        QVERIFY(titleColumn > 0);
        // the heading's arrow and the list agree from the first click
        QCOMPARE(table->property("sortIndicatorOrder").toInt(), int(Qt::DescendingOrder));
        // Only the column changes; the order is still descending, so the titles run from R to B.
        table->setProperty("sortIndicatorColumn", titleColumn);
        QCOMPARE(products()->property("sortRole").toByteArray(), QByteArray("title"));
        QCOMPARE(titles(), (QStringList{"Red frame", "Green case", "Blue frame"}));
        // Now only the order changes, and the same column has to be sorted again the other way.
        table->setProperty("sortIndicatorOrder", Qt::AscendingOrder);
        QCOMPARE(titles(), (QStringList{"Blue frame", "Green case", "Red frame"}));
    }

    // Tags the readers report replace the list, whatever page started the
    // reading and with the filter overlay open; the counts stay.
    void listFollowsReportedTags_data()
    {
        QTest::addColumn<QStringList>("epcs");
        QTest::addColumn<QStringList>("expected");
        // Tags 1 and 2 belong to two items of product 1. The list has a row for each tag, so the
        // title appears twice.
        QTest::newRow("two tags of one product") << QStringList{"300000000000000000000001", "300000000000000000000002"}
                                                 << QStringList{"Red frame", "Red frame"};
        // Tag 3 belongs to product 2 and tag 1 to product 1. The expected titles are not in the
        // order of the tags, and the test sorts both sides.
        QTest::newRow("tags of two products")
            << QStringList{"300000000000000000000003", "300000000000000000000001"}
            << QStringList{"Blue frame", "Red frame"};
        // A tag that belongs to no item leaves the list empty, unlike an empty report, which
        // brings all products back.
        QTest::newRow("unknown tag") << QStringList{"30000000000000000000FFFF"} << QStringList{};
        QTest::newRow("no tags") << QStringList{} << QStringList{"Green case", "Blue frame", "Red frame"};
    }
    void listFollowsReportedTags()
    {
        QFETCH(QStringList, epcs);
        QFETCH(QStringList, expected);
        QVERIFY(openList());
        ShellFixture::click(in(page(), "filterbutton"));
        // One tag is reported first, so that the row's own report has something to replace.
        // Otherwise an empty report would change nothing and the "no tags" row would prove little.
        f.reader()->setEpcs({"300000000000000000000003"});
        // Events run between the two reports so that the page handles the first before the second
        // arrives.
        QCoreApplication::processEvents();
        f.reader()->setEpcs(epcs);
        QCoreApplication::processEvents();
        QStringList got = titles();
        // For two different products the order of the rows is not part of the check, so both lists
        // are sorted. The size test comes first because "expected" has two entries only in those
        // rows.
        if (epcs.size() == 2 && expected[0] != expected[1]) {
            got.sort();
            expected.sort();
        }
        QCOMPARE(got, expected);
        // The text goes on counting the products, so it reads 3 even when the reported tags give
        // two rows or none.
        QCOMPARE(rowsShown(), QString("Showing 3 rows"));
        QVERIFY(in(page(), "filterpopup")->property("visible").toBool());
    }

    void listExportsEveryRow()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("out.csv");
        QString proposed;
        // Replaces the save dialog, so no window waits for a user. The callback notes the proposed
        // name and answers with the path in the temporary directory.
        TableExport::setSaveDialog([&](const QString &, const QString &name, const QString &) {
            proposed = name;
            return file;
        });
        // a catalogue picture: shown with the ticket, never exported with it
        SettingsStore::write("framesdata/apiurl", "http://cat.example");
        FramesDataApi::setStoredTicket("11111111-2222-3333-4444-555555555555");
        // Product 1 matches the search for "frame" below, so its picture address ends up in the
        // exported rows.
        QVERIFY(SqlTest::exec("UPDATE products SET image='http://cat.example/api/images?auth=00000000-0000-0000-0000-000000000000&id=7' "
                     "WHERE product_id=1"));
        // (a picture the view fails to load is reported by the engine with its address)
        LogCapture ticketLines([](QtMsgType, const QMessageLogContext &, const QString &m) {
            // Keeps the messages that contain the start of the ticket. Those that also name a
            // place in a QML document are left out, for the reason given above.
            return m.contains("11111111") && !m.contains(".qml:");
        });
        QVERIFY(openList());
        // The search is done before the export, so the file has to hold the two matching products
        // and not all three.
        search("frame");
        ShellFixture::click(in(page(), "exportbutton"));
        const QStringList leaked = ticketLines.take();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join('\n')));
        // The ticket and the address are stored settings shared with later tests, so they are
        // emptied again before the file is examined.
        FramesDataApi::setStoredTicket(QString());
        SettingsStore::write("framesdata/apiurl", "");
        // Takes out the callback, which refers to local variables of this test.
        TableExport::setSaveDialog({});
        QCOMPARE(proposed, "ProductList_" + QDate::currentDate().toString("yy-MM-dd") + ".csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        // One heading line and one line for each of the two products found.
        QCOMPARE(lines.size(), 3);
        // Each price group has its own column, named after its title in kProducts.
        QVERIFY2(lines[0].contains("Trade") && lines[0].contains("Retail"), qPrintable(lines[0]));
        QVERIFY(text.contains("\"round, thin\""));
        // In CSV a quote inside a field is doubled and the field is quoted as a whole, so square
        // "bold" becomes "square ""bold""".
        QVERIFY(text.contains("\"square \"\"bold\"\"\""));
        QVERIFY(text.contains("api/images?auth=00000000-0000-0000-0000-000000000000&id=7"));
        QVERIFY(!text.contains("11111111"));
    }

    // Each action opens a page and goes back again. The stack depth is compared after most steps,
    // so a page left behind or closed twice is noticed.
    void listActionsAndRights()
    {
        QVERIFY(openList());
        QObject *table = in(page(), "pagetable");
        QObject *copy = in(page(), "copybutton");
        // No row is current yet, so there is nothing to copy, while a new product can be made at
        // once.
        QVERIFY(!copy->property("visible").toBool());
        QVERIFY(in(page(), "newbutton")->property("visible").toBool());
        table->setProperty("currentRow", 1);
        QVERIFY(copy->property("visible").toBool());

        // a row opens the details page of its product
        const int depth = f.depth();
        // The list runs 3, 2, 1 by product id, so row 1 is product 2, the blue frame.
        QVERIFY(QMetaObject::invokeMethod(table, "activated", Q_ARG(int, 1)));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth + 1);
        QCOMPARE(page()->property("product_id").toInt(), 2);
        ShellFixture::click(in(page(), "backbutton"));
        QCOMPARE(f.currentName(), QString("PageTaggingHome"));

        // "New Product" opens an empty form, "Make A Copy" a copy of the row
        ShellFixture::click(in(page(), "newbutton"));
        QCOMPARE(f.depth(), depth + 1);
        QCOMPARE(page()->property("pagetitle").toString(), QString("New Product"));
        // The empty SKU shows that nothing from the current row has slipped into the new form.
        QCOMPARE(page()->property("sku").toString(), QString());
        ShellFixture::click(in(page(), "backbutton"));
        QCOMPARE(f.depth(), depth);
        table->setProperty("currentRow", 1);
        ShellFixture::click(in(page(), "copybutton"));
        QCOMPARE(f.depth(), depth + 1);
        // The copy has product id 0, so it is not tied to the product it came from. Its SKU gets a
        // number to set it apart: "B-42" becomes "B-42 (2)".
        QCOMPARE(page()->property("product_id").toInt(), 0);
        QCOMPARE(page()->property("sku").toString(), QString("B-42 (2)"));
        ShellFixture::click(in(page(), "backbutton"));
        QCOMPARE(f.depth(), depth);

        // batch printing starts with an empty queue
        ShellFixture::click(in(page(), "batchprintbutton"));
        QCOMPARE(f.currentName(), QString("PageBatchPrint"));
        QCOMPARE(page()->property("queue").value<QObject *>()->property("products").toInt(), 0);
        ShellFixture::click(in(page(), "backbutton"));
        QCOMPARE(f.depth(), depth);

        ShellFixture::click(in(page(), "customfieldsbutton"));
        QCOMPARE(f.depth(), depth + 1);
        // Here a null result is the expected one: the page must have no item called "notice".
        QVERIFY(!in(page(), "notice"));
        ShellFixture::click(in(page(), "backbutton"));

        // reading only: no new product or copy
        setRight("read");
        // The list is closed and opened again, so that its buttons are checked on a page created
        // under the new right.
        ShellFixture::click(in(page(), "backbutton"));
        QVERIFY(openList());
        // A row is made current first, so the copy button can be hidden only because of the right
        // and not for want of a row.
        in(page(), "pagetable")->setProperty("currentRow", 0);
        QVERIFY(!in(page(), "copybutton")->property("visible").toBool());
        QVERIFY(!in(page(), "newbutton")->property("visible").toBool());
    }

    void productLocatorAndSearchSection()
    {
        PageFixture::push(f, "qrc:/UI/desktop/SectionSearch.qml", {{"objectName", "SectionSearch"}});
        QCOMPARE(f.currentName(), QString("SectionSearch"));
        QObject *list = in(page(), "productlist");
        QCOMPARE(list->property("count").toInt(), 3);
        // a product opens the locator on it
        QObject *row = nullptr;
        // The assignment inside the condition keeps the row once the list has created its current
        // item, which may take a few events.
        QTRY_VERIFY((row = list->property("currentItem").value<QObject *>()) != nullptr);
        const int depth = f.depth();
        QVERIFY(QMetaObject::invokeMethod(row, "clicked"));
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth + 1);
        // The first row is product 3, as on the product list, where the newest comes first.
        QCOMPARE(page()->property("product_id").toInt(), 3);
        QObject *product = in(page(), "activeProduct");
        QCOMPARE(product->property("title").toString(), QString("Green case"));
        // the fixed sample of last-seen places; no picture takes no room
        QCOMPARE(in(page(), "locations")->property("count").toInt(), 6);
        QCOMPARE(in(page(), "image")->property("height").toReal(), 0.0);
        // The opacity is read as a bool, so this holds only when it is exactly 0.
        QVERIFY(!in(page(), "verticalScrollBar")->property("opacity").toBool());
    }

    void waitNoteOpensTagFound()
    {
        // The note needs some page to sit on; the delegate's host serves for that, and its rows
        // play no part here.
        PageFixture::push(f, QUrl::fromLocalFile(QFINDTESTDATA("productpages/DelegateHost.qml")).toString(),
                          {{"objectName", "DelegateHost"}});
        QVERIFY(page());
        QQmlComponent note(f.engine(), QUrl("qrc:/UI/desktop/WaitNote.qml"));
        // The note is created in the page's context, so it can use the names known there.
        // beginCreate() stops before the bindings are finished, which leaves room to set the
        // parent.
        QObject *object = note.beginCreate(f.engine()->contextForObject(page()));
        QVERIFY2(object, qPrintable(note.errorString()));
        // The parent has to be set before completeCreate(), so that the note can take its width
        // from it. The width check below relies on this.
        qobject_cast<QQuickItem *>(object)->setParentItem(page());
        note.completeCreate();
        QCOMPARE(in(page(), "countdown")->property("text").toString(), QString("5"));
        QCOMPARE(qobject_cast<QQuickItem *>(object)->width(), page()->width());
        const int depth = f.depth();
        // the page comes once the count has reached 1
        QSignalSpy counted(in(page(), "countdown"), SIGNAL(textChanged(QString)));
        // The wait is longer than the five seconds QTRY_VERIFY allows by default, because the
        // count has to run down first.
        QTRY_VERIFY_WITH_TIMEOUT(f.depth() != depth, 15000);
        QCOMPARE(f.depth(), depth + 1);
        QStringList numbers;
        for (const QList<QVariant> &args : qAsConst(counted))
            numbers << args.at(0).toString();
        // The 5 was on show before the spy was made, so it is not among the changes. No "0" may
        // appear: the page opens once 1 has been shown.
        QCOMPARE(numbers, QStringList({"4", "3", "2", "1"}));
        // The note was created by hand and a parent item does not own it, so the test deletes it.
        delete object;
    }

    void shootList()
    {
        QVERIFY(openList());
        // A current row makes the copy button visible in the picture.
        in(page(), "pagetable")->setProperty("currentRow", 1);
        QQuickWindow *window = f.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ShellFixture::shoot(window, "productlist", ShellFixture::Still);
        // The second picture is taken on the same page with the filter popup open over the list.
        ShellFixture::click(in(page(), "filterbutton"));
        ShellFixture::shoot(window, "productlistfilter", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestProductPages)
#include "tst_productpages.moc"
