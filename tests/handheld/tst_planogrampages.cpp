// The handheld planogram and help pages in the handheld window against the
// local Ravel server and the simulated handheld reader: the areas list with
// its colours, filters and figures, the details page's stocked level and
// product rows, the stock form filled by tag batches and by hand, the area
// form's checks and where it leads, the replenishment scan, the rights, and
// the online help.

#include "handheldpages.h"
#include "app/core/webviews.h"
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QQmlComponent>
#include <QSqlQuery>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

namespace {
// Fixes the location and status=0 as well as the title, so a same-named area of another store, or
// one that is no longer live, is not matched. Tests look the id up here instead of writing ids
// down.
int areaId(const QString &title, int location_id)
{
    return scalar(QStringLiteral("SELECT area_id FROM areas WHERE title='%1' AND location_id=%2 AND status=0")
                      .arg(title)
                      .arg(location_id))
        .toInt();
}

// The total a stock set holds of a product.
int setTotal(int quantity_id, int product_id)
{
    // SUM over no rows is NULL in SQL, and COALESCE turns that into 0. A product the set does not
    // hold therefore reads the same as one held with a total of 0.
    return scalar(QStringLiteral("SELECT COALESCE(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1 AND product_id=%2")
                      .arg(quantity_id)
                      .arg(product_id))
        .toInt();
}

// Live tags of products that no area of the location plans, first `limit`.
QStringList unplannedEpcs(int limit)
{
    QStringList epcs;
    QSqlQuery q;
    // Walks from tag to product instance to product and wants status 0 at all three levels. The
    // descending order on the EPC makes the choice repeatable: the same data gives the same tags
    // on the next call.
    q.exec(QStringLiteral("SELECT t.epc FROM transponders t "
                          "JOIN productinstances pi ON pi.transponder_id=t.transponder_id AND pi.status=0 "
                          "JOIN products p ON p.product_id=pi.product_id AND p.status=0 "
                          "WHERE t.status=0 ORDER BY t.epc DESC LIMIT %1")
               .arg(limit));
    // Fewer matches than the limit give a shorter list, and a failed query gives an empty one, so
    // the caller has to check the size before it relies on the tags.
    while (q.next())
        epcs << q.value(0).toString();
    return epcs;
}
} // namespace

// QObject has to be the first base class for moc. Qt Test runs the private slots in the order they
// are declared, against one session whose database and settings carry over. That order matters:
// the worked case reads "2 of 6" for Front Window before the stock form changes its current stock,
// and the drawer test counts on tracked areas alone before the navigation test adds an untracked
// one.
class TestPlanogramPages : public QObject, public Session
{
    Q_OBJECT

public:
    TestPlanogramPages() : Session(Options::locationPages()) {}

private:
    // The tile sits on the bottom page, so whatever an earlier test left on the stack is popped
    // first. A failing QVERIFY in here marks the test as failed but returns from this helper only;
    // the calling test carries on.
    void openAreas()
    {
        popToBottom();
        f.click(control("tilePlanogram"));
        QVERIFY(waitFor("PagePlanogramHome"));
    }

    // Goes through the areas list first, so that a step back from the details page lands on
    // PagePlanogramHome. The objectName is handed over with the page because waitFor() recognises
    // the page by it.
    void openArea(int area_id)
    {
        openAreas();
        pushPage("PagePlanogramDetails.qml", {{"objectName", "PagePlanogramDetails"}, {"area_id", area_id}});
        QVERIFY(waitFor("PagePlanogramDetails"));
    }

    // Reads the property from whatever page is on top at the time of the call. The details page
    // and the stock form both have one, so a pointer fetched before a page change must not be
    // taken for the new page's table.
    QObject *products() { return qvariant_cast<QObject *>(f.current()->property("products")); }

    // A file of its own per probe: the engine caches documents by address.
    std::unique_ptr<QObject> probe(const QString &name, const QString &body)
    {
        // The name becomes the file name, so two probes with different bodies need different
        // names. productRow() builds it from its figures, for example PlanogramRow179x200.
        const QString path = m_dir.path() + "/" + name + ".qml";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        // The two imports are put in front here, so a body holds just the item to build and can
        // name the components under qrc:/UI/mobile directly.
        file.write(("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\n" + body).toUtf8());
        // Closing writes the buffered text out. The engine opens the file by its path a moment
        // later and could otherwise read it empty or cut off.
        file.close();
        QQmlComponent component(f.engine(), QUrl::fromLocalFile(path));
        // The created object has no parent, so the unique_ptr owns it and the caller decides how
        // long it lives. The component itself may go at the end of this function.
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private slots:
    // Runs once before the first test and before the _data functions, so those may rely on a
    // started session.
    void initTestCase()
    {
        START_HANDHELD();
        // The SQL lookups in the tests name location 1 outright. With another location chosen, the
        // pages would show areas that the lookups do not find.
        QCOMPARE(settings()->location_id(), 1);
        settings()->setDebugmode(false);
    }

    void cleanupTestCase() { stopHandheld(); }

    // Runs after each data row as well as after each plain test, so a warning is reported against
    // the row that caused it and a failure set up on the server does not reach the next one.
    void cleanup()
    {
        m_server.resetFailures();
        checkWarnings();
    }

    // The row colour of the areas list, and the figures of a worked area.
    void areaRowColours_data()
    {
        // A QVariant column, since the flag reaches rowColour() in two forms: as a bool, and as
        // the number the database stores.
        QTest::addColumn<QVariant>("sublocation");
        QTest::addColumn<int>("actualexpected");
        QTest::addColumn<int>("expectedquantity");
        QTest::addColumn<int>("newitems");
        QTest::addColumn<QString>("colour");
        QTest::newRow("correct") << QVariant(false) << 10 << 10 << 0 << "#B0E57C";
        // Stock that matches exactly, 10 of 10, still loses the green colour as soon as one item
        // turns up that was not planned.
        QTest::newRow("one extra") << QVariant(false) << 10 << 10 << 1 << "#B4D8E7";
        QTest::newRow("one missing") << QVariant(false) << 9 << 10 << 0 << "#FFAEAE";
        QTest::newRow("nothing desired, nothing there") << QVariant(false) << 0 << 0 << 0 << "#B0E57C";
        // The figures alone, 0 of 5 with 3 extra, would call for another colour. Grey shows that
        // the untracked flag is weighed before the counts.
        QTest::newRow("untracked") << QVariant(true) << 0 << 5 << 3 << "lightgrey";
        QTest::newRow("untracked as stored (1)") << QVariant(1) << 5 << 5 << 0 << "lightgrey";
    }

    void areaRowColours()
    {
        QFETCH(QVariant, sublocation);
        QFETCH(int, actualexpected);
        QFETCH(int, expectedquantity);
        QFETCH(int, newitems);
        QFETCH(QString, colour);
        // The function depends on its arguments alone, so the rows share one opened page. Just the
        // first row, or a row after a page change, has to open it.
        if (f.currentName() != "PagePlanogramHome")
            openAreas();
        QVariant result;
        // A function written in QML takes and returns QVariant. The argument types are matched by
        // name, so passing int or bool directly would make the call fail instead of converting.
        QVERIFY(QMetaObject::invokeMethod(f.current(), "rowColour", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, sublocation), Q_ARG(QVariant, actualexpected),
                                          Q_ARG(QVariant, expectedquantity), Q_ARG(QVariant, newitems)));
        QCOMPARE(result.toString(), colour);
    }

    // The demo area plans three products twice each and holds two of them
    // once: 2 of 6, 33.33 %, understocked.
    void areasListWorkedCase()
    {
        openAreas();
        QCOMPARE(control("storefield")->property("fieldvalue").toString(), QString("Kensington Shop"));
        auto *m = qobject_cast<QAbstractItemModel *>(control("areasmodel"));
        QVERIFY(m);
        // The model fills after the page is shown, hence the wait before rows are looked for.
        QTRY_VERIFY(m->rowCount() >= 2);
        QQuickItem *list = qobject_cast<QQuickItem *>(control("listview"));
        QQuickItem *row = nullptr;
        // The row is found by its title text, since the order of the list is not fixed here. From
        // the text it climbs two parents to the item that also holds the count, the ring and the
        // other parts.
        for (QQuickItem *i : allItems(list))
            if (i->objectName() == "titletext" && i->property("text").toString() == "Front Window")
                row = i->parentItem()->parentItem();
        QVERIFY(row);
        // The desired total is read from the area's expected set rather than written as 6, so the
        // caption is checked against the data the page itself draws on.
        const int expected = scalar(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id="
                                                   "(SELECT expectedquantity_id FROM areas WHERE area_id=%1)")
                                        .arg(areaId("Front Window", 1)))
                                 .toInt();
        QCOMPARE(f.find(row, "counttext")->property("text").toString(), QString("(2 of %1)").arg(expected));
        QCOMPARE(f.find(row, "extratext")->property("text").toString(), QString(" + 0 extra"));
        QCOMPARE(f.find(row, "ring")->property("colorCircle").toString(), QString("red"));
        QVERIFY(f.find(row, "descriptiontext")->property("visible").toBool());
        QVERIFY(!f.find(row, "untrackeddisc")->property("visible").toBool());
        // The colour is held two levels further up than the parts of the row, on the item that
        // wraps it.
        QQuickItem *wrapper = row->parentItem()->parentItem();
        // QColor::name() gives lower-case hex, so the #FFAEAE that rowColour() returns appears
        // here as #ffaeae.
        QCOMPARE(wrapper->property("rowcolour").value<QColor>().name(), QString("#ffaeae"));
    }

    // The drawer's boxes filter and group the list.
    void areasDrawer()
    {
        openAreas();
        auto *m = qobject_cast<QAbstractItemModel *>(control("areasmodel"));
        QTRY_VERIFY(m->rowCount() >= 2);
        // Taken before any box is touched; ticking the box again has to bring back exactly this
        // many rows.
        const int all = m->rowCount();
        QObject *tracked = control("showplanograms");
        QVERIFY(tracked);
        tracked->setProperty("checked", false);
        QCOMPARE(m->rowCount(), 0); // the demo areas are all tracked
        QVERIFY(!m->property("showplanograms").toBool());
        tracked->setProperty("checked", true);
        QCOMPARE(m->rowCount(), all);
        QObject *group = control("groupresults");
        group->setProperty("checked", true);
        QVERIFY(m->property("groupresults").toBool());
        // ListView.section is a grouped property, so it is read as an object first. Its "property"
        // names the model role the rows are grouped by, and an empty name means no grouping.
        QCOMPARE(control("listview")->property("section").value<QObject *>()->property("property").toString(),
                 QString("comparison"));
        group->setProperty("checked", false);
        QCOMPARE(control("listview")->property("section").value<QObject *>()->property("property").toString(), QString());
    }

    // The stocked-level bar of the details page follows the area's totals.
    void stockedLevelBand_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "#5cb85c";
        QTest::newRow("149 of 200") << 149 << 200 << "74.5%" << "#f0ad4e";
        // 2 / 3 is 66.666... per cent. The text cuts off after two decimals and reads 66.66%;
        // rounding would give 66.67%.
        QTest::newRow("2 of 3") << 2 << 3 << "66.66%" << "#d9504c";
        // With nothing desired there is nothing to divide by. The bar shows 0% in the lowest
        // colour instead of a full level.
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "#d9504c";
    }

    void stockedLevelBand()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        openArea(areaId("Counter Display", 1));
        QObject *table = products();
        // the area's own products set aside, one product carries the figures
        QMetaObject::invokeMethod(table, "clearLevel", Q_ARG(bool, true));
        // The flag picks the level: true is the desired one, false the current one. Both are
        // emptied, because any product left in either would add to the totals the bar is drawn
        // from.
        QMetaObject::invokeMethod(table, "clearLevel", Q_ARG(bool, false));
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        // One product now makes up both totals. For "149 of 200" its desired count is 200 and its
        // current count 149, which gives 74.5%.
        QMetaObject::invokeMethod(table, "setQuantity", Q_ARG(int, product), Q_ARG(int, expected), Q_ARG(bool, true));
        QMetaObject::invokeMethod(table, "setQuantity", Q_ARG(int, product), Q_ARG(int, found), Q_ARG(bool, false));
        // Lets queued updates run, so that the texts and the bar reflect the new totals before
        // they are read.
        QCoreApplication::processEvents();
        QCOMPARE(control("levelpercent")->property("text").toString(), percent);
        QCOMPARE(control("levelcount")->property("text").toString(), QString("(%1 of %2 expected)").arg(found).arg(expected));
        QCOMPARE(control("levelfill")->property("color").value<QColor>().name(), colour);
        QQuickItem *fill = qobject_cast<QQuickItem *>(control("levelfill"));
        QQuickItem *bar = qobject_cast<QQuickItem *>(control("levelbar"));
        // A full level is the bar's width less 2. With a bar 202 wide, 149 of 200 should fill 200
        // * 149 / 200 = 149.
        const double w = bar->width() - 2;
        // The test for zero avoids 0 / 0, whose result is not a number and would fail any
        // comparison. A difference of less than one unit is allowed.
        QVERIFY(qAbs(fill->width() - (expected ? w * found / expected : 0)) < 1);
        QVERIFY(!shown("levelnew"));
        // nothing was saved
        back();
    }

    // The planogram product row: the text truncated, the colour rounded.
    void productRow_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "green";
        // 74.5 rounds to 75 and is orange, while the 74.2 of the next row rounds to 74 and is red.
        // The text keeps the decimals in both cases.
        QTest::newRow("149 of 200") << 149 << 200 << "74.5%" << "orange";
        QTest::newRow("371 of 500") << 371 << 500 << "74.2%" << "red";
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red";
        // Stock without a desired count has no percentage, so the text is N/A. The row is still
        // green, unlike 0 of 0, which counts as 0% and is red.
        QTest::newRow("5 of 0") << 5 << 0 << "N/A" << "green";
        // The text may pass 100%, but the ring may not: 30 of 20 would be an arc of 540 degrees,
        // which the check on arcEnd rules out.
        QTest::newRow("30 of 20") << 30 << 20 << "150%" << "green";
    }

    void productRow()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        auto view = probe(QStringLiteral("PlanogramRow%1x%2").arg(actual).arg(expected),
                          QStringLiteral("ListView { width: 400; height: 300\n"
                                         "  model: ListModel { ListElement { actual: %1; expected: %2; imagesmall: \"\"; title: \"Frame\" } }\n"
                                         "  delegate: DelegateProductPlanogramSpinbox { width: 400; roleList: [] } }\n")
                              .arg(actual)
                              .arg(expected));
        QVERIFY(view);
        QQuickItem *root = qobject_cast<QQuickItem *>(view.get());
        QObject *text = nullptr;
        // The ListView builds its delegate some time after the probe is created, so the search is
        // repeated until the row exists.
        QTRY_VERIFY((text = ShellFixture::find(root, "percent")) != nullptr);
        QCOMPARE(text->property("text").toString(), percent);
        QObject *ring = ShellFixture::find(root, "ring");
        QCOMPARE(ring->property("colorCircle").toString(), colour);
        // never beyond a full circle; no arc when nothing is desired or there
        const double arc = ring->property("arcEnd").toDouble();
        // Written as "not greater" on purpose: an arc that is not a number, as 0 / 0 gives, passes
        // here and in the check below, where "at most 360" would fail it.
        QVERIFY(!(arc > 360));
        if (actual == 0)
            QVERIFY(!(arc > 0));
        QCOMPARE(ShellFixture::find(root, "caption")->property("text").toString(),
                 QStringLiteral("(%1 of %2)").arg(actual).arg(expected));
        // no storewide role: no "In Stock" line
        QVERIFY(!ShellFixture::find(root, "storewidelabel")->property("visible").toBool());
    }

    // Tag batches fill the current level; a hand count above 99 stays; the
    // save writes both to the area's stock set and returns to the details.
    void stockFormByTagsAndHand()
    {
        const int area = areaId("Front Window", 1);
        openArea(area);
        // Kept to show later that saving goes back to this page and does not put a second details
        // page on the stack.
        const int detailsDepth = f.depth();
        // The set's id is read up front, so the final check looks at the very set the area had
        // when the form was opened.
        const int actualSet = scalar(QStringLiteral("SELECT actualquantity_id FROM areas WHERE area_id=%1").arg(area)).toInt();
        f.click(control("currentbutton"));
        QVERIFY(waitFor("FormPlanogramStock"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("Edit Current Stock"));
        QCOMPARE(control("levellabel")->property("text").toString(), QString("Adjusting Current Stock Level"));
        // Fetched again after the page change: this is the form's table, not the one of the
        // details page underneath.
        QObject *table = products();
        const int before = table->property("totalactual").toInt();

        const QStringList epcs = unplannedEpcs(3);
        QVERIFY(epcs.size() == 3);
        // Asks for a rise of at least one. The exact number after the batch is taken from the
        // table itself, since the later checks need that figure.
        scanInto(table, epcs, "totalactual", before + 1);
        const int scanned = table->property("totalactual").toInt();
        QVERIFY(scanned > before);
        QVERIFY(f.current()->property("unsavedchanges").toBool());
        // the same tags again count nothing
        QMetaObject::invokeMethod(table, "addTags", Q_ARG(QStringList, epcs), Q_ARG(bool, false));
        // A tag counts once however often it is read. A reader reports the same tag many times, so
        // without this rule the stock would grow with each pass.
        QCOMPARE(table->property("totalactual").toInt(), scanned);

        // a hand count above 99, with the spin boxes shown
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        control("manualswitch")->setProperty("checked", true);
        QVERIFY(f.current()->property("allowmanualadjust").toBool());
        // This is the page's own function, as the spin boxes are part of the page, and it takes
        // QVariants. The table's getQuantity() below takes an int and the flag, where false asks
        // for the current level.
        QMetaObject::invokeMethod(f.current(), "setQuantity", Q_ARG(QVariant, product), Q_ARG(QVariant, 150));
        int quantity = 0;
        QMetaObject::invokeMethod(table, "getQuantity", Q_RETURN_ARG(int, quantity), Q_ARG(int, product), Q_ARG(bool, false));
        QCOMPARE(quantity, 150);
        // the list laid out again: no spin box cuts the count
        QVERIFY(ShellFixture::drawn(f.window()));
        // Boxes of other products hold small counts and are passed over. A box that shows more
        // than 99 can belong to the hand-set product alone and has to show its 150 in full.
        for (QQuickItem *i : allItems(qobject_cast<QQuickItem *>(control("listview"))))
            if (i->objectName() == "box" && i->property("value").toInt() > 99)
                QCOMPARE(i->property("value").toInt(), 150);

        // the back button asks first; "Cancel" keeps the form
        const int depth = f.depth();
        back();
        // An unchanged depth shows that the back button opened the question and left the form
        // where it was.
        QCOMPARE(f.depth(), depth);
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        control("confirmwithoutsave")->setProperty("visible", false);

        // Remembered now, because the form and its table are gone once the save has returned to
        // the details page.
        const int edited = table->property("totalactual").toInt();
        f.click(control("savebutton"));
        QTRY_VERIFY(control("confirmchangesPopup")->property("visible").toBool());
        // The popup sets the level from before the edits against the one about to be saved;
        // nothing has been written yet.
        QCOMPARE(control("oldtotal")->property("fieldvalue").toString(), QString::number(before));
        QCOMPARE(control("newtotal")->property("fieldvalue").toString(),
                 QString::number(table->property("totalactual").toInt()));
        // At least two rows differ: one or more from the scanned tags, and the product set by
        // hand.
        QVERIFY(f.current()->property("changedrows").toInt() >= 2);
        QVERIFY(!control("nochanges")->property("visible").toBool());
        f.click(control("changessave"));
        QVERIFY(waitFor("PagePlanogramDetails"));
        QCOMPARE(f.depth(), detailsDepth);
        // The total is read from the area's own set in the database, so this covers what was
        // written and not just what the page shows.
        QCOMPARE(setTotal(actualSet, product), 150);
        // the details page shows the saved level
        QCOMPARE(products()->property("totalactual").toInt(), edited);
    }

    // The area form: its checks, and where a save leads.
    void areaFormChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no title") << "" << "Please specify an area name";
        // The title belongs to an area of the location the session works in. The form is opened
        // for a new area, so there is no row of its own that the match could be.
        QTest::newRow("title of a live area here") << "Front Window" << "A area with this title in this location already exists";
    }

    void areaFormChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        openAreas();
        f.click(control("newareabutton"));
        QVERIFY(waitFor("FormArea"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("New Planogram"));
        control("titlefield")->setProperty("text", title);
        f.click(control("savebutton"));
        // Read without waiting: the check runs within the click, before any saving starts. That is
        // also why no loading message may be left behind.
        QCOMPARE(control("alert")->property("message").toString(), message);
        QVERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(f.currentName(), QString("FormArea"));
        control("alert")->setProperty("message", "");
        // untick and tick: unchanged but unsaved, so the back button asks
        control("trackedbox")->setProperty("checked", false);
        // sublocation is the opposite of the tick: an unticked box means untracked, which is
        // sublocation true.
        QVERIFY(f.current()->property("sublocation").toBool());
        control("trackedbox")->setProperty("checked", true);
        QVERIFY(!f.current()->property("sublocation").toBool());
        back();
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        // Emits the popup's signal directly. In this form "cancelled" leaves without saving, so
        // the areas list comes back.
        QMetaObject::invokeMethod(control("confirmwithoutsave"), "cancelled");
        QVERIFY(waitFor("PagePlanogramHome"));
    }

    void areaFormNavigation()
    {
        // a new area: the details page takes the form's place
        openAreas();
        // With the list at depth 2, the form opens at depth 3 and the details page that follows
        // the save is at depth 3 too. Had the form stayed underneath, the depth would be 4.
        const int depth = f.depth();
        f.click(control("newareabutton"));
        QVERIFY(waitFor("FormArea"));
        control("titlefield")->setProperty("text", "Test Till Point");
        control("descriptionfield")->setProperty("text", "by the till");
        control("trackedbox")->setProperty("checked", false);
        f.click(control("savebutton"));
        QCOMPARE(control("alert")->property("message").toString(), QString());
        QVERIFY(waitFor("PagePlanogramDetails"));
        QCOMPARE(f.depth(), depth + 1);
        // nameAt() counts from 0, so depth - 1 is the place the list had when it was on top.
        QCOMPARE(f.nameAt(depth - 1), QString("PagePlanogramHome"));
        QCOMPARE(control("fieldarea")->property("fieldvalue").toString(), QString("Test Till Point"));
        QVERIFY(f.current()->property("sublocation").toBool());
        // untracked: no desired level, no stocked level
        QVERIFY(!shown("desiredbutton"));
        QVERIFY(!shown("levelbar"));
        QVERIFY(shown("currentbutton"));
        // The unticked box has to arrive in the table as 1, the stored form that the row colour
        // test also feeds in.
        QCOMPARE(scalar("SELECT sublocation FROM areas WHERE title='Test Till Point'").toInt(), 1);

        // an edit from the details page comes back to the same page
        QObject *details = f.current();
        f.click(control("editdetailsbutton"));
        QVERIFY(waitFor("FormArea"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("Edit Planogram"));
        control("titlefield")->setProperty("text", "Test Till Point East");
        f.click(control("savebutton"));
        QVERIFY(waitFor("PagePlanogramDetails"));
        // Compares the objects, not the names: a fresh details page would carry the same name but
        // would mean a second page had been opened.
        QCOMPARE(f.current(), details);
        QCOMPARE(f.depth(), depth + 1);
        QCOMPARE(control("fieldarea")->property("fieldvalue").toString(), QString("Test Till Point East"));
    }

    // The stock popup of the details page opens again for the same product
    // however it was closed.
    void productPopupReopens()
    {
        openArea(areaId("Front Window", 1));
        QObject *popup = control("productpopup");
        const int product = scalar(QStringLiteral("SELECT product_id FROM quantityproducts WHERE quantity_id="
                                                  "(SELECT expectedquantity_id FROM areas WHERE area_id=%1) LIMIT 1")
                                       .arg(areaId("Front Window", 1)))
                                .toInt();
        // Closing with the popup's own button and closing it from outside go different ways, and
        // both must leave it ready to open again.
        for (const char *how : {"done", "close"}) {
            // Setting the id is what opens the popup. It reacts to the change, so the id has to be
            // 0 again before the same product can open it a second time; the last line of the loop
            // checks that.
            popup->setProperty("product_id", product);
            QTRY_VERIFY(popup->property("visible").toBool());
            // the product's field lines
            QTRY_VERIFY(qobject_cast<QQuickItem *>(control("detcontent"))->childItems().size() > 0);
            // Wrapped in QByteArray because == between two char pointers would compare addresses
            // and not the text.
            if (QByteArray(how) == "done")
                f.click(control("productdone"));
            else
                QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
            QCOMPARE(popup->property("product_id").toInt(), 0);
        }
    }

    // The replenishment scan: refused without a reader, started in debug
    // mode with the area's desired stock as its expected stock.
    void replenishmentScan()
    {
        const int area = areaId("Front Window", 1);
        openArea(area);
        settings()->setDebugmode(false);
        // without debug mode only a connected reader allows a scan
        QCOMPARE(control("replenishbutton")->property("enabled").toBool(), reader()->property("connected").toBool());
        // Debug mode allows the scan whether or not a reader is connected, so the button has to be
        // enabled from here on.
        settings()->setDebugmode(true);
        QVERIFY(control("replenishbutton")->property("enabled").toBool());
        // Counted before the click, to show that starting a scan adds exactly one stock check.
        const int checks = scalar("SELECT COUNT(*) FROM stockinventory").toInt();
        f.click(control("replenishbutton"));
        QVERIFY(waitFor("FormStockInventoryPerformScan"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockinventory").toInt(), checks + 1);
        const int id = f.current()->property("stockinventory_id").toInt();
        QCOMPARE(scalar(QStringLiteral("SELECT area_id FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt(), area);
        // The setting outlives this test, so it goes back to the value that initTestCase() chose.
        settings()->setDebugmode(false);
    }

    // Pictures of the areas list and of an area's details with data.
    void screenshots()
    {
        openAreas();
        ShellFixture::shoot(f.window(), "handheld-planogram-areas", ShellFixture::Still);
        openArea(areaId("Front Window", 1));
        ShellFixture::shoot(f.window(), "handheld-planogram-details", ShellFixture::Still);
    }

    // The help page shows the server's help/ios page and hides its note.
    void onlineHelp()
    {
        // 1 makes the pages use the web view and 0 makes them show the notice. The -1 at the end
        // of both help tests takes the override away again.
        WebViews::forceForTests(1); // the test machine may run as root
        QByteArray body;
        // Asks the server directly first. If this fails, the server does not serve the page, and
        // the window is not to blame.
        QCOMPARE(m_server.request("GET", "help/ios", QByteArray(), &body), 200);
        QVERIFY(body.contains("<html"));
        popToBottom();
        QMetaObject::invokeMethod(f.named("header"), "openMenuSection", Q_ARG(QVariant, "PageHelp.qml"));
        // The current page can be missing for a moment while pages change, so it is tested before
        // its title is read.
        QTRY_VERIFY(f.current() && f.current()->property("pagetitle").toString() == "Help");
        QCOMPARE(f.named("header")->property("title").toString(), QString("Help"));
        QObject *web = control("helpwindow");
        QCOMPARE(web->property("url").toUrl(), QUrl(m_server.baseUrl() + "help/ios"));
        QObject *note = control("helpnote");
        QCOMPARE(note->property("text").toString(), QString("Must be online to access help documentation"));
        // The web engine has to start and load the page before the note goes, which can take far
        // longer than the usual wait.
        QTRY_VERIFY_WITH_TIMEOUT(!note->property("visible").toBool(), 60000);
        // The text is still there: the note is hidden, not emptied.
        QCOMPARE(note->property("text").toString(), QString("Must be online to access help documentation"));
        popToBottom();
        WebViews::forceForTests(-1);
    }

    // Run as root, the help page shows a notice in place of the web page.
    void helpAsRoot()
    {
        WebViews::forceForTests(0);
        popToBottom();
        QMetaObject::invokeMethod(f.named("header"), "openMenuSection", Q_ARG(QVariant, "PageHelp.qml"));
        QTRY_VERIFY(f.current() && f.current()->property("pagetitle").toString() == "Help");
        QObject *notice = control("webviewnoticetext");
        QVERIFY(notice);
        QCOMPARE(notice->property("text").toString(), WebViews::notice());
        // The web item must not exist at all. A hidden one would still have started the web
        // engine.
        QVERIFY(!f.current()->findChild<QObject *>("helpwindow"));
        popToBottom();
        WebViews::forceForTests(-1);
    }

    // Without the planogram write right the pages offer no change.
    void readOnlyUser()
    {
        // Earlier tests left changes made as administrator. Any running work is waited for, a sync
        // is posted and waited for too, and then the user changes.
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 120000));
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 120000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        // A failed check inside logIn() returns from logIn() alone. Without this stop, the checks
        // below would run with the wrong user's rights.
        if (QTest::currentTestFailed())
            return;
        openAreas();
        QVERIFY(!shown("newareabutton"));
        openArea(areaId("Front Window", 1));
        // The button's name is the message, so a failure tells which of the four was still shown.
        for (const char *b : {"editdetailsbutton", "desiredbutton", "currentbutton", "replenishbutton"})
            QVERIFY2(!shown(b), b);
        // a form pushed anyway refuses to save
        pushPage("FormArea.qml", {{"objectName", "FormArea"}, {"area_id", areaId("Front Window", 1)}});
        QVERIFY(waitFor("FormArea"));
        control("titlefield")->setProperty("text", "Front Window Renamed");
        f.click(control("savebutton"));
        // Any message will do here; the database check after it shows that the new title was not
        // written.
        QVERIFY(!control("alert")->property("message").toString().isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM areas WHERE title='Front Window Renamed'").toInt(), 0);
        popToBottom();
        // Logs the administrator in again, so the session does not end this test with the clerk's
        // rights.
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }
};

// The order counts. isolate() comes before anything else runs, and the shared OpenGL contexts and
// QtWebEngine have to be set up before the QApplication exists. The fixed locale keeps number and
// date formats from following the machine.
int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    Startup::prepareWebView();
    QApplication app(argc, argv);
    TestPlanogramPages tc;
    // The result is the number of failed tests, so 0 tells the caller that they passed.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_planogrampages.moc"
