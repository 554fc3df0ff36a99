// The handheld pickers and fixed pages of the location pages, each on a
// small page pushed onto the handheld window: the country picker, the area
// picker, the location selector, the replenishment section and the static
// help pages.

#include "handheldpages.h"

#include <QApplication>
#include <QColor>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

// Drives handheld QML elements through QtTest: each test pushes a page, sets properties or taps,
// then reads results back by object name. The database is filled once in initTestCase and the
// tests share those rows, so the row counts they expect depend on the inserts there, and a new
// area or location can change several of them. QTRY checks poll where a list or height settles
// over later turns of the event loop, while plain QCOMPARE lines demand the result at once.
class TestLocationElements : public QObject, public ProbeSession
{
    Q_OBJECT


    QQuickItem *page(const QByteArray &body)
    {
        // The body becomes the content of a bare Item, and the directory import is what lets it
        // name elements such as ElementAreaPicker directly. The returned item is the root that
        // rowsNamed searches.
        return pushProbe("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\nItem {\n" + body + "\n}\n", Pop::Immediate);
    }


    // A name that isn't found gives false, so a negated check holds for an absent item as well as
    // a hidden one. In Qt Quick, visible is also false when a parent is hidden.
    bool shown(const QString &name) { return in(name) && in(name)->property("visible").toBool(); }

    // The rows a view made of the given type, top to bottom.
    QList<QQuickItem *> rowsNamed(QQuickItem *root, const char *className)
    {
        QList<QQuickItem *> out;
        // The class name of a type defined in QML carries a generated suffix, so only its
        // beginning can be compared. Another type whose name starts the same way would be picked
        // up too.
        for (QQuickItem *i : allItems(root))
            if (QByteArray(i->metaObject()->className()).startsWith(className) && i->isVisible())
                out << i;
        // The order of items in the tree need not be the order on screen. Scene positions make
        // rows comparable whatever their parents are, and first(), at(1) and last() in the tests
        // rely on this sort.
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return out;
    }

    // Taps the middle of an item, as a finger would.
    void drop(const char *name)
    {
        QQuickItem *item = qobject_cast<QQuickItem *>(in(name));
        // A failure here returns from this helper only; the calling test is marked failed but
        // carries on with its next line.
        QVERIFY(item);
        // The click needs window coordinates: an item 300 wide and 40 high whose corner is at (0,
        // 100) is hit at (150, 120).
        const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom'), "
                     "('FR', 'France'), ('IE', 'Ireland'), ('DE', 'Germany'), ('ES', 'Spain'), ('IT', 'Italy'), "
                     "('NL', 'Netherlands'), ('BE', 'Belgium')"));
        QVERIFY(exec("INSERT INTO addresses (address_id, address1, city, country_code) VALUES "
                     "(1, '12 High Street', 'London', 'GB'), (2, '48 Market Street', 'Manchester', 'GB')"));
        // Harbour Optics has address 0, which matches no inserted address, yet the selector must
        // still list it among its three locations.
        QVERIFY(exec("INSERT INTO locations (location_id, title, type, address_id) VALUES "
                     "(1, 'Kensington Shop', 'STORE', 1), (2, 'Manchester Shop', 'STORE', 2), "
                     "(3, 'Harbour Optics', 'SUPPLIER', 0)"));
        // Of these four, only areas 1 and 2 should appear for location 1: area 3 has status 1 and
        // area 4 belongs to location 2.
        QVERIFY(exec("INSERT INTO areas (area_id, location_id, title, status) VALUES (1, 1, 'Front Window', 0), "
                     "(2, 1, 'Counter Display', 0), (3, 1, 'Old Shelf', 1), (4, 2, 'Manchester Window', 0)"));
        startProbes();
    }

    // QtTest calls this after each test function and after each data row, so warnings are checked
    // once per help page.
    void cleanup() { checkWarnings(); }

    void cleanupTestCase() { stopProbes(); }

    // The country picker shows the chosen code's name, keeps its text for
    // an unknown code, lists every country and takes a tapped row.
    void countryPicker()
    {
        QQuickItem *p = page("ElementCountryPicker { id: picker; objectName: \"picker\"; width: 300 }");
        QVERIFY(p);
        QObject *picker = in("picker");
        QCOMPARE(text("countryinput"), QString("Select country"));
        QCOMPARE(picker->property("country").toString(), QString("Select country"));
        picker->setProperty("country_code", "FR");
        QCOMPARE(text("countryinput"), QString("France"));
        QCOMPARE(picker->property("country").toString(), QString("France"));
        picker->setProperty("country_code", "XX");
        QCOMPARE(text("countryinput"), QString("France"));

        // Taken while the list is closed, since it is both the unit for the open list's height and
        // the height the picker must return to.
        const qreal box = qobject_cast<QQuickItem *>(picker)->height();
        drop("countrydropdown");
        QVERIFY(shown("countryoptions"));
        // eight countries: the list stops at five box heights
        QTRY_VERIFY(rowsNamed(p, "DelegateCountryPicker").size() >= 5);
        QQuickItem *list = qobject_cast<QQuickItem *>(in("countryoptions"));
        QTRY_COMPARE(list->height(), 5 * box);
        // a tap on "Germany" chooses it and closes the list
        QQuickItem *germany = nullptr;
        // The label is expected as the second entry of allItems for the row, so rearranging the
        // delegate's children breaks this lookup. The size check keeps at(1) in range.
        for (QQuickItem *row : rowsNamed(p, "DelegateCountryPicker"))
            if (allItems(row).size() > 1 && allItems(row).at(1)->property("text").toString() == "Germany")
                germany = row;
        QVERIFY(germany);
        // Emitting the signal directly means the row need not be scrolled into the visible part of
        // the list, as a real click would require.
        QMetaObject::invokeMethod(germany, "clicked");
        QCoreApplication::processEvents();
        QCOMPARE(picker->property("country_code").toString(), QString("DE"));
        QCOMPARE(text("countryinput"), QString("Germany"));
        QVERIFY(!shown("countryoptions"));
        QTRY_COMPARE(qobject_cast<QQuickItem *>(picker)->height(), box);
        // The row pointer is used again after the list has closed, so the delegate has to outlive
        // the closing.
        QVERIFY(germany->property("highlight").toBool());
    }

    // The area picker: the chosen area's title, typing unchooses it and
    // searches, a search without results closes the list 20 taller.
    void areaPicker()
    {
        QQuickItem *p = page("ElementAreaPicker { id: picker; objectName: \"picker\"; width: 300; location_id: 1 }");
        QVERIFY(p);
        QObject *picker = in("picker");
        QQuickItem *root = qobject_cast<QQuickItem *>(picker);
        QCOMPARE(text("areainput"), QString());
        picker->setProperty("area_id", 2);
        QCOMPARE(text("areainput"), QString("Counter Display"));
        QCOMPARE(picker->property("title").toString(), QString("Counter Display"));
        const qreal box = root->height();

        // the drop button lists the live areas of the location
        drop("areadropdown");
        QVERIFY(shown("areaoptions"));
        QTRY_COMPARE(rowsNamed(p, "DelegatePickerOption").size(), 2);
        drop("areadropdown");
        QVERIFY(!shown("areaoptions"));

        // typing: no area chosen, the list narrows
        in("areainput")->setProperty("text", "Front");
        // Setting the text from code counts as typing: area 2 was chosen, and the change resets
        // the id to 0.
        QCOMPARE(picker->property("area_id").toInt(), 0);
        QVERIFY(shown("areaoptions"));
        QTRY_COMPARE(rowsNamed(p, "DelegatePickerOption").size(), 1);
        QMetaObject::invokeMethod(rowsNamed(p, "DelegatePickerOption").first(), "clicked");
        QCoreApplication::processEvents();
        // Choosing a row writes its title into the same field, and that change must not count as
        // typing, or the id would fall back to 0 and the list reopen.
        QCOMPARE(picker->property("area_id").toInt(), 1);
        QCOMPARE(text("areainput"), QString("Front Window"));
        QVERIFY(!shown("areaoptions"));

        // nothing found: closed, 20 taller than the box
        in("areainput")->setProperty("text", "Old Shelf");
        // Old Shelf is an exact title in location 1, but its status of 1 keeps it out of the
        // search, so nothing is found.
        QCOMPARE(picker->property("area_id").toInt(), 0);
        QVERIFY(!shown("areaoptions"));
        QTRY_COMPARE(root->height(), box + 20);
        // an id that names no area after one was shown: the prompt
        picker->setProperty("area_id", 1);
        // Area 1 is set first so that a title is showing. Unlike the country picker, which keeps
        // its old text for an unknown code, this one replaces it.
        picker->setProperty("area_id", 99);
        QCOMPARE(text("areainput"), QString(" - Please Select An Area - "));
    }

    // The location selector: its button's texts, the panel, the search and
    // the exclusions.
    void locationSelector()
    {
        QQuickItem *p = page("Column { width: 400; LocationSelector { id: selector; objectName: \"selector\" } }");
        QVERIFY(p);
        QObject *selector = in("selector");
        QCOMPARE(text("selectortitle"), QString("No Location Specified"));
        QCOMPARE(text("selectoraddress"), QString("Click to change"));
        selector->setProperty("location_id", 2);
        QCOMPARE(text("selectortitle"), QString("Manchester Shop"));
        QCOMPARE(text("selectoraddress"), QString("48 Market Street"));
        selector->setProperty("location_id", 999);
        QCOMPARE(text("selectortitle"), QString("No Location Specified"));
        // Only the texts fall back for an unknown location; the id that was set is kept.
        QCOMPARE(selector->property("location_id").toInt(), 999);

        // disabled: grey and taps do nothing
        selector->setProperty("disabled", true);
        QQuickItem *button = qobject_cast<QQuickItem *>(in("selectorbutton"));
        QCOMPARE(button->property("color").value<QColor>(), QColor("darkgrey"));
        drop("selectorbutton");
        QVERIFY(!shown("locationsearch"));
        selector->setProperty("disabled", false);
        drop("selectorbutton");
        QVERIFY(shown("locationsearch"));
        QTRY_COMPARE(rowsNamed(p, "LocationDelegate").size(), 3);

        // No single seeded value contains this phrase. Each word has to be matched separately,
        // Market in the address and Manchester in the title or city, which leaves location 2.
        in("locsearch")->setProperty("text", "Market Manchester");
        QTRY_COMPARE(rowsNamed(p, "LocationDelegate").size(), 1);
        in("locsearch")->setProperty("text", "");
        // Ids are passed as strings. With the search emptied, three locations less 1 and 3 leave
        // location 2.
        selector->setProperty("excluded", QStringList{"1", "3"});
        QTRY_COMPARE(rowsNamed(p, "LocationDelegate").size(), 1);
        QMetaObject::invokeMethod(rowsNamed(p, "LocationDelegate").first(), "clicked");
        QCoreApplication::processEvents();
        QCOMPARE(selector->property("location_id").toInt(), 2);
        QVERIFY(!shown("locationsearch"));
    }

    // The replenishment section: fixed rows, each opening the planogram
    // details page without an area.
    void replenishmentSection()
    {
        popToBottom();
        f.push(QUrl("qrc:/UI/mobile/SectionReplenishment.qml"), "SectionReplenishment");
        QQuickItem *p = f.current();
        const QList<QQuickItem *> rows = rowsNamed(p, "ReplenishmentDelegate");
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.first()->property("titletext").toString(), QString("Featured Display Area"));
        QCOMPARE(rows.first()->property("quantitytext").toString(), QString("125 / 154"));
        QCOMPARE(rows.last()->property("quantitytext").toString(), QString("240 / 255"));
        QMetaObject::invokeMethod(rows.at(1), "clicked");
        // The depth counts the bottom page, this section and the details page, which is why the
        // test starts by popping to the bottom.
        QTRY_COMPARE(f.depth(), 3);
        QCOMPARE(f.current()->property("pagetitle").toString(), QString("Planogram Details"));
        QCOMPARE(f.current()->property("area_id").toInt(), 0);
        popToBottom();
    }

    // The static help pages: headings, square image buttons a third of the
    // column wide, and a scroll indicator hidden at rest.
    void staticHelpPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("buttons");
        QTest::newRow("getting started") << "PageHelpGettingStarted.qml" << "Getting Started" << 0;
        QTest::newRow("products") << "PageHelpProducts.qml" << "Products & Tagging" << 1;
        QTest::newRow("locations") << "PageHelpLocations.qml" << "Locations" << 1;
        QTest::newRow("planograms") << "PageHelpPlanograms.qml" << "Planogram" << 1;
        QTest::newRow("syncing") << "PageHelpSyncing.qml" << "Cloud Synchronisation" << 1;
        QTest::newRow("stock checking") << "PageHelpStockChecking.qml" << "Stock Checking" << 1;
        QTest::newRow("quick scan") << "PageHelpQuickScan.qml" << "Quick Scan" << 1;
        QTest::newRow("goods") << "PageHelpShipments.qml" << "Goods In & Out" << 2;
    }

    void staticHelpPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, heading);
        QFETCH(int, buttons);
        popToBottom();
        f.push(QUrl("qrc:/UI/mobile/" + file), QString());
        QQuickItem *p = f.current();
        QVERIFY(p);
        QQuickItem *content = qobject_cast<QQuickItem *>(f.find(p, "content"));
        QVERIFY(content);
        // The heading must stay the first child of the content item.
        QCOMPARE(content->childItems().first()->property("text").toString(), heading);
        QList<QQuickItem *> images;
        for (QQuickItem *i : allItems(content))
            if (QByteArray(i->metaObject()->className()).startsWith("MenuButton"))
                images << i;
        // Checked before the loop, so a page that lost its buttons fails here instead of passing
        // with nothing to measure.
        QCOMPARE(images.size(), buttons);
        for (QQuickItem *b : images) {
            // A third is rarely a whole number, so under one pixel of difference is allowed: 400
            // wide gives 133.33, and 133 passes.
            QVERIFY(qAbs(b->width() - content->width() / 3) < 1);
            QCOMPARE(b->height(), b->width());
        }
        QCOMPARE(f.find(p, "verticalScrollBar")->property("opacity").toDouble(), 0.0);
        popToBottom();
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // This attribute takes effect only if set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestLocationElements tc;
    // The exit code is the number of failed tests, zero when all pass.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_locationelements.moc"
