// The template builder element's website, rectangle, radius, product list,
// link and animation panels, and its match rule, list filter, custom list
// and template choice popups, in the test host.

#include "templatebuilder/builderhost.h"

#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>

using namespace BuilderFixtures;

namespace {

// Zones with values of their own: switching between them must keep them.
QString richDocument()
{
    // Tests address these zones by index, so the order is part of the fixture: 0 image, 1
    // rectangle, 2 product list, 3 website, 4 bare list, 5 text, 6 product image, 7 grid list. A
    // new zone belongs at the end. Neighbouring zones hold different values for the controls they
    // share, such as radius 30, 12 and 44, so a value left over from the previous zone shows up as
    // a wrong one.
    QJsonArray zones{
        QJsonObject{{"type", "image"}, {"title", "Picture"}, {"x", 0}, {"y", 0}, {"width", 400}, {"height", 300},
                    {"source", ""}, {"radius", 30}, {"animation", "Fade In"}, {"animationduration", 500}},
        QJsonObject{{"type", "rectangle"}, {"title", "Box"}, {"x", 10}, {"y", 10}, {"width", 400}, {"height", 300},
                    {"colour", "#FF00FF00"}, {"radius", 12}, {"borderWidth", 5}, {"borderColour", "#FF0000FF"},
                    {"clickableitem", "Yes"}, {"linkedpagetemplate", 2}},
        QJsonObject{{"type", "productlist"}, {"title", "Related"}, {"x", 20}, {"y", 20}, {"width", 600}, {"height", 300},
                    {"listtype", "Product Variations"}, {"groupingfield", "brand"}, {"uniquevariations", "Yes"},
                    {"listlayout", "Single Row"}, {"items", 7}, {"columns", 7}, {"rows", 1}, {"spacing", 4},
                    {"displaycontent", "Specific Template"}, {"displaycontenttemplate", 2}, {"clickableitems", "No"},
                    {"popupcontent", "Specific Template"}, {"animation", "Fade In Left"}, {"animationdelay", 250}},
        QJsonObject{{"type", "website"}, {"title", "Site"}, {"x", 30}, {"y", 30}, {"width", 400}, {"height", 300},
                    {"url", "https://example.com/?a=\"b\""}},
        // a list zone with hardly any keys: nothing may be filled in
        QJsonObject{{"type", "productlist"}, {"title", "Bare list"}, {"x", 40}, {"y", 40}, {"width", 400}, {"height", 300}},
        QJsonObject{{"type", "text"}, {"title", "Words"}, {"x", 50}, {"y", 50}, {"width", 400}, {"height", 300}, {"text", "Hi"}},
        QJsonObject{{"type", "prodimage"}, {"title", "Shot"}, {"x", 60}, {"y", 60}, {"width", 400}, {"height", 300},
                    {"imagefield", "image"}, {"radius", 44}},
        QJsonObject{{"type", "productlist"}, {"title", "Grid list"}, {"x", 70}, {"y", 70}, {"width", 400}, {"height", 300},
                    {"listtype", "Related Products"}, {"matchfilter", QJsonArray{"brand", "amount:5"}}, {"listlayout", "Grid"},
                    {"flow", "LeftToRight"}, {"items", 4}, {"columns", 2}, {"rows", 2}, {"spacing", 10},
                    {"displaycontent", "Product Image"}, {"clickableitems", "Yes"}, {"popupcontent", "Product Template"}},
    };
    QJsonObject t{{"title", "Rich"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                  {"scaling", "Letterbox"}, {"zones", zones}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// A template whose text zone holds QML's special characters.
const QString kTrickyText = QStringLiteral("say \"hi\" \\ back\\slash\nnext line { braces } }); Qt.quit(); //");

QString trickyDocument()
{
    // Quotes, a backslash, a line break and closing braces all sit in this one text. Building the
    // document through QJsonObject lets Qt do the JSON escaping, so the text read back from the
    // document is exactly kTrickyText.
    QJsonObject z{{"type", "text"}, {"title", "Tricky"}, {"x", 0}, {"y", 0}, {"width", 800}, {"height", 400},
                  {"text", kTrickyText}, {"colour", "#000000"}, {"fontFamily", "Arial"}, {"fontPixelSize", 20}};
    QJsonObject t{{"title", "Tricky"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                  {"scaling", "Letterbox"}, {"zones", QJsonArray{z}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

QStringList texts(QObject *root)
{
    // Collects the text of each QQuickText below the root, but not that of the root itself, since
    // findChildren returns descendants only. The class is matched by name because QQuickText is
    // not part of Qt's public headers.
    QStringList out;
    const auto all = root->findChildren<QObject *>();
    for (QObject *o : all)
        if (o->inherits("QQuickText"))
            out << o->property("text").toString();
    return out;
}

} // namespace

// Each test opens a host on a document, selects a zone, works the controls by object name, and
// then compares three places: the control, the zone in the builder's model, and the item on the
// board. The host is reopened and the tables are refilled for each test, so tests and data rows do
// not depend on one another.
class TestTemplateBuilderLists : public QObject, private BuilderHost
{
    Q_OBJECT

    QVariant get(const QString &control, const char *property) const
    {
        // A control that is not found gives an invalid QVariant, which reads as an empty string, 0
        // or false. Comparing with a real value then fails the test instead of crashing it.
        QObject *o = page(control);
        return o ? o->property(property) : QVariant();
    }
    // QList::value returns a null pointer for an index out of range, where at() would assert.
    QQuickItem *boardItem(int i) { return items("interfaceBoard").value(i); }
    // Null while the box holds no preview, so the result can be tested directly.
    QObject *preview(const QString &box) const { return get(box, "preview").value<QObject *>(); }
    // Activates the row of a template in the template choice table.
    void chooseTemplate(int template_id)
    {
        // The QVERIFY checks in here return from this helper only, not from the test that called
        // it. QTest still records the failure, but the caller runs on, so later checks may fail as
        // a consequence.
        auto *table = page("templatetable");
        QVERIFY(table);
        // The rows may arrive after the popup has opened, so the count is polled before any row is
        // read.
        QTRY_VERIFY(table->property("rowCount").toInt() > 0);
        // This variable holds two things in turn: first the template id read from the model, then,
        // on a match, the row number. If template 3 sits in row 2, the call sets it to 3, the
        // comparison matches and it becomes 2. After a miss it goes back to -1, so the check below
        // the loop can tell that nothing matched.
        int row = -1;
        QObject *model = table->property("model").value<QObject *>();
        QVERIFY(model);
        for (int i = 0; i < table->property("rowCount").toInt(); ++i) {
            QVERIFY(QMetaObject::invokeMethod(model, "getTemplateID", Q_RETURN_ARG(int, row), Q_ARG(int, i)));
            if (row == template_id) {
                row = i;
                break;
            }
            row = -1;
        }
        QVERIFY2(row >= 0, qPrintable(QString("template %1 not listed in %2 rows").arg(template_id).arg(table->property("rowCount").toInt())));
        // Setting the current row does not by itself choose the template, so the table's activated
        // signal is emitted by name as well, with the same row.
        table->setProperty("currentRow", row);
        QMetaObject::invokeMethod(table, "activated", Q_ARG(int, row));
        QCoreApplication::processEvents();
    }
    // Every preview box holds its placeholder and at most one preview.
    int previewCount(const QString &box)
    {
        // A missing box gives -1 and an empty one 0, so a mistyped box name cannot pass for a box
        // without a preview.
        auto *item = qobject_cast<QQuickItem *>(page(box));
        if (!item)
            return -1;
        // the placeholder stays; a layered preview brings its layer's source along
        int n = 0;
        // The visual children are counted, not the QObject children, because only those are drawn
        // in the box. Two previews on top of each other would look like one, yet count as 2 here.
        for (QQuickItem *child : item->childItems())
            if (child->objectName() != box + "placeholder" && !child->inherits("QQuickShaderEffectSource"))
                ++n;
        return n;
    }

private slots:
    void initTestCase() { setUpCase(); }
    void init()
    {
        // The shared set-up has to come first, since the statements below add to the tables it
        // prepares. The tests also count on template 1 being titled "Window" and template 2
        // "Three".
        setUpTest();
        // Emptied so that fields 7 and 8 are the only custom fields. The match rule test relies on
        // this twice: field 99 must not exist, and the field list must have no more than two rows
        // to search.
        QVERIFY(SqlTest::exec("DELETE FROM productfields"));
        QVERIFY(SqlTest::exec("INSERT INTO productfields (productfield_id, title, type, status) VALUES "
                              "(7, 'Lens', 'text', 0), (8, 'Frame', 'text', 0)"));
        // The custom list test stores the products 2, 1, 2, so it needs this second product.
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, title, sku, price, status) VALUES (2, 'Wayfarer', 'WF-2', 80, 0)"));
        // The stored QML and the JSON differ on purpose. The object name "storedqml" is a marker:
        // if an item of that name ever turns up, the column was run instead of the document. The
        // JSON goes in as a bound value because it is full of quotes and backslashes.
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                              "(3, 'Tricky', ?, 'import QtQuick 2.0; Item { objectName: \"storedqml\" }', 0, 0)",
                              {trickyDocument()}));
    }
    void cleanup() { tearDownTest(); }
    void cleanupTestCase() { tearDownCase(); }

    // Which of these panels each zone type shows.
    void panelsByType_data()
    {
        // The index is a zone's place in the document made from kTypes, and -1 stands for no zone.
        // A row lists the panels that must show; the ones it leaves out of the six must be hidden.
        // The link panel also shows for an unknown type and without a zone, but not for a product
        // list, which has its own settings for clickable items.
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("panels");
        const QString website("websitedetails"), rect("rectangledetails"), radius("radiusdetails"),
            list("productlistdetails"), links("nonlistlinks"), anim("animationdetails");
        QTest::newRow("text") << 0 << QStringList{links, anim};
        QTest::newRow("video") << 1 << QStringList{links, anim};
        QTest::newRow("image") << 2 << QStringList{radius, links, anim};
        QTest::newRow("website") << 3 << QStringList{website, links};
        QTest::newRow("rectangle") << 4 << QStringList{rect, radius, links, anim};
        QTest::newRow("prodtext") << 5 << QStringList{links, anim};
        QTest::newRow("prodimage") << 6 << QStringList{radius, links, anim};
        QTest::newRow("productlist") << 7 << QStringList{list, anim};
        QTest::newRow("camerafeed") << 8 << QStringList{links};
        QTest::newRow("unknown type") << 9 << QStringList{links};
        QTest::newRow("no zone") << -1 << QStringList{links};
    }
    void panelsByType()
    {
        QFETCH(int, index);
        QFETCH(QStringList, panels);
        openHost({{"doc", document(kTypes)}});
        select(index);
        // Comparing the two booleans catches both errors, a panel that is missing and one that
        // shows without being listed.
        for (const QString &p : {"websitedetails", "rectangledetails", "radiusdetails", "productlistdetails", "nonlistlinks",
                                 "animationdetails"})
            QVERIFY2(shown(page(p)) == panels.contains(p), qPrintable(p));
    }

    // Taking up a zone shows its values and stores nothing in any zone, in
    // whatever order the zones are chosen.
    void switchingZonesStoresNothing()
    {
        openHost({{"doc", richDocument()}});
        // Taken before the first selection, so a change made by opening any one zone, including
        // the first, is noticed.
        const QVariantList before = builder()->zones();
        // Goes through all the zones once, then jumps between types that share controls, such as 1
        // to 6 for the radius or 7 to 3 for the links. It also passes through -1, no zone, and
        // takes up a zone again from there.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 2, 4, 0, 7, 3, 1, 6, 2, 5, 4, -1, 2})
            select(i);
        // The whole list is compared, so a default written into a key the zone never had fails
        // just as a changed value does.
        QCOMPARE(builder()->zones(), before);
        // The bare list would gain keys first if a combo box or field wrote its default back while
        // being filled. QMap returns its keys sorted, hence the alphabetical order here.
        QCOMPARE(builder()->zones().value(4).toMap().keys(),
                 (QStringList{"height", "title", "type", "width", "x", "y"}));

        // each shows its own values
        select(0);
        QCOMPARE(get("radiusfield", "text").toString(), QString("30"));
        QCOMPARE(get("animationstyle", "currentText").toString(), QString("Fade In"));
        QCOMPARE(get("animationduration", "text").toString(), QString("500"));
        select(6);
        QCOMPARE(get("radiusfield", "text").toString(), QString("44"));
        select(1);
        QCOMPARE(get("radiusfield", "text").toString(), QString("12"));
        QCOMPARE(get("borderwidthfield", "text").toString(), QString("5"));
        // The document stores colours as #AARRGGBB, so "#FF00FF00" is opaque green and "#FF0000FF"
        // opaque blue.
        QCOMPARE(get("reccolour", "color").value<QColor>(), QColor(Qt::green));
        QCOMPARE(get("bordercolour", "color").value<QColor>(), QColor(Qt::blue));
        // the colour dialog sets a swatch directly; the next zone's colour shows all the same
        set("reccolour", "color", QColor(Qt::red));
        select(4);
        select(1);
        QCOMPARE(get("reccolour", "color").value<QColor>(), QColor(Qt::green));
        // The name beside the swatch is written in lower case and without the alpha of the stored
        // "#FF00FF00".
        QCOMPARE(get("reccolourname", "text").toString(), QString("#00ff00"));
        QVERIFY(get("clickableitemyes", "checked").toBool());
        select(3);
        QCOMPARE(get("websiteurl", "text").toString(), QString("https://example.com/?a=\"b\""));
        // The website zone has no "clickableitem" key, and a missing key shows as "No". The zone
        // seen just before had "Yes", so this also shows that the button was reset.
        QVERIFY(get("clickableitemno", "checked").toBool());
        select(2);
        QCOMPARE(get("listtypecombo", "currentText").toString(), QString("Product Variations"));
        // The zone stores the field's code, "brand", while the combo box shows its title, "Brand".
        QCOMPARE(get("variationgroupingfield", "currentText").toString(), QString("Brand"));
        QVERIFY(get("uniquevariationsyes", "checked").toBool());
        QCOMPARE(get("listlayoutcombo", "currentText").toString(), QString("Single Row"));
        QCOMPARE(get("itemsfield", "text").toString(), QString("7"));
        QCOMPARE(get("spacingfield", "text").toString(), QString("4"));
        QCOMPARE(get("displaycontentdropdown", "currentText").toString(), QString("Specific Template"));
        QVERIFY(get("clickableitemsno", "checked").toBool());
        // This zone does have a "popupcontent" value, but the control stays hidden as long as its
        // items are not clickable.
        QVERIFY(!shown(page("popupcontentdropdown")));
        QCOMPARE(get("animationstyle", "currentText").toString(), QString("Fade In Left"));
        QCOMPARE(get("animationdelay", "text").toString(), QString("250"));
        select(4);
        // Without a stored value the combo box selects no row at all. Falling back to row 0 would
        // show a choice the zone does not have.
        QCOMPARE(get("listtypecombo", "currentIndex").toInt(), -1);
        QCOMPARE(get("displaycontentdropdown", "currentIndex").toInt(), -1);
        QVERIFY(get("clickableitemsno", "checked").toBool());
        select(5);
        // another zone type: the display content shows nothing, so no text style panel for it
        QCOMPARE(get("displaycontentdropdown", "currentIndex").toInt(), -1);
        // Compared once more because the selections above came with checks in between and with a
        // swatch set by hand, and none of that may reach a zone either.
        QCOMPARE(builder()->zones(), before);
    }

    void websiteUrl_data()
    {
        // Quotes, braces and a backslash have to arrive unchanged both in the zone and in the
        // board item, with no escaping left in the text.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "https://example.com";
        QTest::newRow("quotes and braces") << "http://a/\"}{\\";
        QTest::newRow("empty") << "";
    }
    void websiteUrl()
    {
        QFETCH(QString, text);
        openHost({{"doc", document(kTypes)}});
        select(3);
        // Another text goes in first so that each row makes a real change. Without it the empty
        // row would pass even if typing did nothing, since a missing url also reads as an empty
        // string.
        type("websiteurl", "something else");
        type("websiteurl", text);
        QCOMPARE(zone(3).value("url").toString(), text);
        QCOMPARE(boardItem(3)->property("url").toString(), text);
    }

    // Border width: 0 to 100, an empty text 1, text with no number keeps it.
    void borderWidth_data()
    {
        // A number is read from the start of the text, so "12px" gives 12 and "3.7" gives 3. A
        // negative number is not raised to 0 but becomes 1, the same as an empty text, while 0
        // itself is accepted. "abc" expects 7 because that is what the test types just before.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too wide") << "250" << 100;
        QTest::newRow("with unit") << "12px" << 12;
        QTest::newRow("fraction") << "3.7" << 3;
        QTest::newRow("no number") << "abc" << 7;
    }
    void borderWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        openHost({{"doc", document(kTypes)}});
        select(4);
        // never given a border width: the field shows 0
        QCOMPARE(get("borderwidthfield", "text").toString(), QString("0"));
        // A known starting value: for a text without a number, finding 7 afterwards proves that
        // the old width was kept rather than reset.
        type("borderwidthfield", "7");
        type("borderwidthfield", text);
        QCOMPARE(zone(4).value("borderWidth"), QVariant(stored));
        QCOMPARE(boardItem(4)->property("borderWidth").toInt(), stored);
    }

    // Radius: 0 up to half the zone's width rounded up; image zones keep theirs.
    void radius_data()
    {
        // The limit is half the width, rounded up: width 100 allows 50, so "80" is cut to 50, and
        // width 101 allows 51, so "60" becomes 51. An empty text means 0 here, unlike the border
        // width, where it means 1. "x1" does not begin with a number and keeps the 9 typed before
        // it.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("past half") << 4 << 100 << "80" << 50;
        QTest::newRow("half") << 4 << 100 << "50" << 50;
        QTest::newRow("negative") << 4 << 100 << "-3" << 0;
        QTest::newRow("empty") << 4 << 100 << "" << 0;
        QTest::newRow("odd width") << 4 << 101 << "60" << 51;
        QTest::newRow("no number") << 4 << 100 << "x1" << 9;
        QTest::newRow("image") << 2 << 400 << "30" << 30;
        QTest::newRow("product image") << 6 << 400 << "250" << 200;
    }
    void radius()
    {
        QFETCH(int, index);
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, stored);
        openHost({{"doc", document(kTypes)}});
        // The width has to be set before the radius is typed, because the limit is worked out from
        // it.
        builder()->updateZoneValue(index, "width", width);
        select(index);
        type("radiusfield", "9");
        type("radiusfield", text);
        QCOMPARE(zone(index).value("radius"), QVariant(stored));
        QCOMPARE(boardItem(index)->property("radius").toInt(), stored);
        // The radius has to reach the small preview of the zone as well as the item on the board.
        QCOMPARE(items("previewRect").at(index)->property("radius").toInt(), stored);
        // taking up another zone and coming back keeps the radius
        select(index == 4 ? 2 : 4);
        // The zone visited in between has a width and radius of its own. Coming back must neither
        // cut this zone's radius to the other's limit nor leave the other's value in the field.
        select(index);
        QCOMPARE(zone(index).value("radius"), QVariant(stored));
        QCOMPARE(get("radiusfield", "text").toString(), QString::number(stored));
    }

    void animation_data()
    {
        // Numbers are read as for the border width, so "1500ms" gives 1500 and "2.9" gives 2, but
        // negative and empty texts give 0 and no upper limit is tested. "soon" keeps the 40 typed
        // before it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-200" << 0;
        QTest::newRow("with unit") << "1500ms" << 1500;
        QTest::newRow("fraction") << "2.9" << 2;
        QTest::newRow("no number") << "soon" << 40;
    }
    void animation()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        openHost({{"doc", document(kTypes)}});
        select(0);
        // A zone without an animation shows "None", and its timing fields stay hidden until a
        // style is chosen.
        QCOMPARE(get("animationstyle", "currentText").toString(), QString("None"));
        QVERIFY(!shown(page("animationduration")));
        set("animationstyle", "currentIndex", 2);
        QCOMPARE(zone(0).value("animation").toString(), QString("Fade In Left"));
        QVERIFY(shown(page("animationduration")) && shown(page("animationdelay")));
        // Each name serves twice, as the object name of the field and as the key in the zone, so
        // both fields go through the same cases.
        for (const char *field : {"animationduration", "animationdelay"}) {
            type(field, "40");
            type(field, text);
            QCOMPARE(zone(0).value(field), QVariant(stored));
        }
        set("animationstyle", "currentIndex", 0);
        // Switching the animation off stores the word "None"; the key is not removed.
        QCOMPARE(zone(0).value("animation").toString(), QString("None"));
        QVERIFY(!shown(page("animationduration")));
    }

    // Edits of the product list panel reach the zone and its canvas item;
    // the model derives the other count.
    void productListEdits()
    {
        openHost({{"doc", document(kTypes)}});
        select(7);
        QVERIFY(shown(page("productlistdetails")));
        QVERIFY(shown(page("editmatchrules")) && !shown(page("editfilter")));
        // With the items flowing from left to right the user sets the columns and the rows follow
        // from them, so only the columns field shows.
        QVERIFY(shown(page("columnsfield")) && !shown(page("rowsfield")));
        QCOMPARE(get("itemsfield", "text").toString(), QString("4"));
        // This one pointer is read throughout the test, so an edit has to update the board item in
        // place. Rebuilding the item would leave the pointer dangling.
        auto *item = boardItem(7);

        type("columnsfield", "3");
        QCOMPARE(zone(7).value("columns").toInt(), 3);
        // Four items in 3 columns need 4 / 3 rounded up, which is 2 rows.
        QCOMPARE(zone(7).value("rows").toInt(), 2);
        QCOMPARE(item->property("columns").toInt(), 3);
        QCOMPARE(item->property("rows").toInt(), 2);
        // a grid has at least one column
        type("columnsfield", "0");
        QCOMPARE(zone(7).value("columns").toInt(), 1);
        // The corrected value is written back into the field, so the "0" just typed does not stay
        // on show.
        QCOMPARE(get("columnsfield", "text").toString(), QString("1"));

        type("itemsfield", "10");
        set("listflowcombo", "currentIndex", 1);
        QCOMPARE(zone(7).value("flow").toString(), QString("TopToBottom"));
        // When the flow changes direction the two counts swap roles: rows are now typed and
        // columns derived.
        QVERIFY(!shown(page("columnsfield")) && shown(page("rowsfield")));
        type("rowsfield", "4");
        QCOMPARE(zone(7).value("rows").toInt(), 4);
        // Ten items in 4 rows need 10 / 4 rounded up, which is 3 columns.
        QCOMPARE(zone(7).value("columns").toInt(), 3);

        type("itemsfield", "7");
        set("listlayoutcombo", "currentIndex", 2);
        QCOMPARE(zone(7).value("listlayout").toString(), QString("Single Row"));
        // A single row has as many columns as items, here 7, and 1 row. Both counts are settled by
        // that, so the flow, columns and rows fields are all hidden.
        QCOMPARE(zone(7).value("columns").toInt(), 7);
        QCOMPARE(zone(7).value("rows").toInt(), 1);
        QCOMPARE(item->property("listlayout").toString(), QString("Single Row"));
        QVERIFY(!shown(page("listflowcombo")) && !shown(page("columnsfield")) && !shown(page("rowsfield")));

        set("listlayoutcombo", "currentIndex", 0);
        type("itemsfield", "4");
        // Neither count is typed in this part. Four items give 2 columns, and the fifth widens the
        // list to 3 columns, which still needs 2 rows.
        QCOMPARE(zone(7).value("columns").toInt(), 2);
        type("itemsfield", "5");
        QCOMPARE(zone(7).value("columns").toInt(), 3);
        QCOMPARE(zone(7).value("rows").toInt(), 2);
        QCOMPARE(item->property("items").toInt(), 5);

        const QList<QPair<QString, int>> itemCases{{"250", 100}, {"0", 1}, {"-3", 1}, {"12abc", 12}, {"", 1}, {"abc", 1}};
        for (const auto &c : itemCases) {
            // Typing 6 before each case makes sure the case itself causes the stored value, and
            // gives the text without a number something to keep.
            type("itemsfield", "6");
            type("itemsfield", c.first);
            // The range is 1 to 100, so "250" gives 100 and "0", "-3" and the empty text give 1.
            // For "abc" the number in the table is passed over, and the 6 typed just before must
            // still be there.
            QCOMPARE(zone(7).value("items"), QVariant(c.first == "abc" ? 6 : c.second));
        }
        const QList<QPair<QString, int>> spacingCases{{"-4", 0}, {"25", 25}, {"", 0}, {"wide", 0}};
        // Nothing is typed between these cases, so each starts from the result of the one before
        // it. "wide" follows the empty text, which stored 0, and the value is still 0 after it.
        for (const auto &c : spacingCases) {
            type("spacingfield", c.first);
            QCOMPARE(zone(7).value("spacing"), QVariant(c.second));
        }
        QCOMPARE(item->property("spacing").toInt(), 0);

        // list types and what they show
        set("listtypecombo", "currentIndex", 3);
        QCOMPARE(zone(7).value("listtype").toString(), QString("Product Variations"));
        QVERIFY(shown(page("variationgroupingfield")) && !shown(page("editmatchrules")));
        // The row is looked up by the field's code, so the test does not depend on the order of
        // the field list. If the lookup failed, the row would stay -1 and the check on the stored
        // code would fail.
        auto *fields = get("variationgroupingfield", "model").value<QObject *>();
        int brandRow = -1;
        QMetaObject::invokeMethod(fields, "indexOf", Q_RETURN_ARG(int, brandRow), Q_ARG(QString, "brand"));
        set("variationgroupingfield", "currentIndex", brandRow);
        QCOMPARE(zone(7).value("groupingfield").toString(), QString("brand"));
        set("uniquevariationsyes", "checked", true);
        QCOMPARE(zone(7).value("uniquevariations").toString(), QString("Yes"));
        set("listtypecombo", "currentIndex", 1);
        // Each list type shows only its own editor: match rules, filter, product list or grouping
        // field.
        QVERIFY(shown(page("editfilter")) && !shown(page("variationgroupingfield")));
        set("listtypecombo", "currentIndex", 2);
        QVERIFY(shown(page("editproductlist")));

        // display and popup content
        set("displaycontentdropdown", "currentIndex", 1);
        QCOMPARE(zone(7).value("displaycontent").toString(), QString("Product Text"));
        QVERIFY(shown(page("displayfielddropdown")) && !shown(page("displaytemplatepreview")));
        auto *displayFields = get("displayfielddropdown", "model").value<QObject *>();
        int titleRow = -1;
        QMetaObject::invokeMethod(displayFields, "indexOf", Q_RETURN_ARG(int, titleRow), Q_ARG(QString, "title"));
        set("displayfielddropdown", "currentIndex", titleRow);
        QCOMPARE(zone(7).value("displayfield").toString(), QString("title"));
        set("displaycontentdropdown", "currentIndex", 3);
        QVERIFY(shown(page("displaytemplatepreview")) && shown(page("displaytemplatepreviewplaceholder")));
        // "Specific Template" is selected but no template has been chosen yet, so the box shows
        // its placeholder and there is no title.
        QVERIFY(!shown(page("displaytemplatetitle")));
        // no stored value shows "No"
        QVERIFY(get("clickableitemsno", "checked").toBool());
        // Showing "No" for a missing value must not store it. The key may appear only once the
        // user picks an answer.
        QVERIFY(!zone(7).contains("clickableitems"));
        set("clickableitemsyes", "checked", true);
        QCOMPARE(zone(7).value("clickableitems").toString(), QString("Yes"));
        set("clickableitemsno", "checked", true);
        QCOMPARE(zone(7).value("clickableitems").toString(), QString("No"));
        QVERIFY(!shown(page("popupcontentdropdown")) && !shown(page("choosepopuptemplate")));
        set("clickableitemsyes", "checked", true);
        // Clickable items bring up the popup content choice, but the preview box waits until that
        // choice is "Specific Template".
        QVERIFY(shown(page("popupcontentdropdown")) && !shown(page("popuptemplatepreview")));
        set("popupcontentdropdown", "currentIndex", 1);
        QCOMPARE(zone(7).value("popupcontent").toString(), QString("Specific Template"));
        QVERIFY(shown(page("popuptemplatepreview")));

        // every value stored is a number where a number belongs
        for (const char *key : {"columns", "rows", "items", "spacing"})
            QVERIFY2(zone(7).value(key).type() == QVariant::Int || zone(7).value(key).type() == QVariant::Double
                         || zone(7).value(key).type() == QVariant::LongLong,
                     key);
    }

    // The match rules popup opens on the zone's rules; a custom field that is
    // gone keeps its code; the order dragged is what is stored.
    void matchRules()
    {
        QJsonObject list = zoneOf("productlist", 0);
        // The list mixes a plain rule, a custom field that exists, an amount, a code ending in a
        // digit, a word that is no rule, and a custom field that does not exist.
        list.insert("matchfilter", QJsonArray{"brand", "custom:8", "amount:5", "colour2", "nonsense", "custom:99"});
        QJsonObject t{{"title", "M"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                      {"zones", QJsonArray{list, zoneOf("text", 1)}}};
        openHost({{"doc", QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson())}});
        select(0);
        auto *popup = page("relatedmatchpopup");
        auto *rules = qobject_cast<QAbstractItemModel *>(page("relatedmatchmodel"));
        QVERIFY(rules);
        // Finds the number of the role by its name, so the test does not depend on how the model
        // numbers its roles.
        const int textRole = rules->roleNames().key("text");
        auto textsOf = [&] {
            QStringList out;
            for (int i = 0; i < rules->rowCount(); ++i)
                out << rules->index(i, 0).data(textRole).toString();
            return out;
        };
        // Six entries went in and five come out: "nonsense" is dropped, while the rule for the
        // removed field 99 stays in the list with a text that says so.
        QCOMPARE(textsOf(), (QStringList{"Match on Brand", "Match on Custom Field: Frame", "Match on Price +/- 5",
                                         "Match on Colour 2", "Match on Custom Field: (field 99 removed)"}));
        ShellFixture::click(page("editmatchrules"));
        QVERIFY(shown(popup));
        // The button of a rule that is already in the list is disabled, which keeps plain rules
        // from being added twice. Custom fields and amounts have no such limit in this test.
        QVERIFY(!get("rule_brand", "enabled").toBool());
        QVERIFY(get("rule_category", "enabled").toBool());
        ShellFixture::click(page("rule_category"));
        QVERIFY(!get("rule_category", "enabled").toBool());

        // no custom field chosen: nothing added
        set("customfieldoption", "currentIndex", -1);
        ShellFixture::click(page("addcustomrule"));
        // Five rules were loaded and the category was added, which makes 6. The click without a
        // chosen field must not add a seventh.
        QCOMPARE(textsOf().size(), 6);
        // Steps through the field list until "Lens" shows, whatever its row. The check inside ends
        // the search after the two rows that init() inserted, so a missing field fails the test
        // instead of looping for ever.
        for (int i = 0; get("customfieldoption", "currentText").toString() != "Lens"; ++i) {
            QVERIFY(i < 2);
            set("customfieldoption", "currentIndex", i);
        }
        ShellFixture::click(page("addcustomrule"));
        QCOMPARE(textsOf().last(), QString("Match on Custom Field: Lens"));

        // the amount as parseInt reads it
        const QList<QPair<QString, QString>> amounts{{"", "0"},     {"abc", "0"}, {"0", "0"}, {"12.5", "12"},
                                                     {"-3", "-3"},  {" 7kg", "7"}, {"0x10", "16"}};
        // Each round appends a rule, even when the amount is already in the list, so three of the
        // seven end up as "amount:0". A leading blank is skipped, "7kg" stops at the letter, and
        // "0x10" is read as hexadecimal 16.
        for (const auto &a : amounts) {
            type("matchvariance", a.first);
            ShellFixture::click(page("addamountrule"));
            QCOMPARE(textsOf().last(), "Match on Price +/- " + a.second);
        }

        // drag the last entry onto the first
        const int n = rules->rowCount();
        // The popup is a QML object, and QML functions with untyped parameters are called from C++
        // with QVariant arguments; plain int arguments would not match the signature.
        QMetaObject::invokeMethod(popup, "moveRule", Q_ARG(QVariant, n - 1), Q_ARG(QVariant, 0));
        ShellFixture::click(page("matchok"));
        QVERIFY(!shown(popup));
        // The zone receives codes, not the texts shown. The last rule, "amount:16", now leads and
        // the others keep their order behind it. "custom:99" has survived loading, moving and
        // saving unchanged.
        QCOMPARE(zone(0).value("matchfilter").toStringList(),
                 (QStringList{"amount:16", "brand", "custom:8", "amount:5", "colour2", "custom:99", "category",
                              "custom:7", "amount:0", "amount:0", "amount:0", "amount:12", "amount:-3", "amount:7"}));

        // edits left without OK are not what the popup opens on
        ShellFixture::click(page("editmatchrules"));
        ShellFixture::click(page("clearrules"));
        QCOMPARE(textsOf().size(), 0);
        // Clearing the list has to enable the buttons again, otherwise a rule removed this way
        // could not be added back.
        for (const auto &f : {"rule_category", "rule_brand", "rule_manufacturer", "rule_hasimage"})
            QVERIFY(get(f, "enabled").toBool());
        ShellFixture::click(page("matchok"));
        QCOMPARE(zone(0).value("matchfilter").toList().size(), 0);
        // An empty list must be stored as a list. A missing key would also count 0 entries above,
        // but an invalid QVariant cannot be converted to a list.
        QVERIFY(zone(0).value("matchfilter").canConvert<QVariantList>());
        // Changes the zone without going through the popup, so the next opening shows whether the
        // rules are read afresh from the zone or left over from the last time.
        builder()->updateZoneValue(0, "matchfilter", QVariantList{"hasimage"});
        ShellFixture::click(page("editmatchrules"));
        QCOMPARE(textsOf(), QStringList{"Product Has Image"});
        ShellFixture::click(page("matchok"));
        // a list of another type keeps the rules last loaded
        select(1);
        // Zone 1 is a text zone and has no rules of its own, so nothing is loaded and the model
        // stays as it was.
        QCOMPARE(textsOf(), QStringList{"Product Has Image"});
    }

    // The filter and custom list popups open on the active zone's values
    // and store what they show.
    void listPopupsOpenOnTheZone()
    {
        QJsonObject a = zoneOf("productlist", 0);
        a.insert("listtype", "Filtered Products");
        a.insert("productfilter", QJsonObject{{"searchstring", "Avi"}});
        // Product 2 appears twice on purpose, to show that the list is neither sorted nor cleared
        // of duplicates.
        a.insert("specificproducts", QJsonArray{2, 1, 2});
        QJsonObject b = zoneOf("productlist", 1);
        b.insert("listtype", "Custom Products");
        QJsonObject t{{"title", "L"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                      {"zones", QJsonArray{a, b}}};
        openHost({{"doc", QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson())}});
        // One filter model serves both zones, which is why the test keeps switching between them:
        // what was set for one zone must not show up for the other.
        QObject *filter = page("listfilter")->property("model").value<QObject *>();
        QVERIFY(filter);

        select(0);
        ShellFixture::click(page("editfilter"));
        QVERIFY(shown(page("listfilterpopup")));
        QCOMPARE(filter->property("searchstring").toString(), QString("Avi"));
        filter->setProperty("searchstring", "Way");
        ShellFixture::click(page("filterok"));
        QVERIFY(!shown(page("listfilterpopup")));
        // The zone takes the new filter when OK is pressed.
        QCOMPARE(zone(0).value("productfilter").toMap().value("searchstring").toString(), QString("Way"));

        select(1);
        set("listtypecombo", "currentIndex", 1);
        ShellFixture::click(page("editfilter"));
        // The second zone has no filter, so opening the popup has to empty the model, which still
        // holds "Way" from the first zone.
        QCOMPARE(filter->property("searchstring").toString(), QString());
        ShellFixture::click(page("filterok"));
        QCOMPARE(zone(1).value("productfilter").toMap().value("searchstring").toString(), QString());
        // and back: the first zone's filter again
        select(0);
        ShellFixture::click(page("editfilter"));
        QCOMPARE(filter->property("searchstring").toString(), QString("Way"));
        ShellFixture::click(page("filterok"));

        // custom products: a product twice stays twice, in order
        set("listtypecombo", "currentIndex", 2);
        ShellFixture::click(page("editproductlist"));
        QVERIFY(shown(page("listcustompopup")));
        QObject *chosen = page("customproducts")->property("model").value<QObject *>();
        QVERIFY(chosen);
        ShellFixture::click(page("customok"));
        // OK without an edit must store exactly the list the popup opened on.
        QCOMPARE(zone(0).value("specificproducts").toList(), (QVariantList{2, 1, 2}));
        ShellFixture::click(page("editproductlist"));
        QMetaObject::invokeMethod(chosen, "moveUp", Q_ARG(int, 1));
        QMetaObject::invokeMethod(chosen, "addProduct", Q_ARG(int, 1));
        ShellFixture::click(page("customok"));
        // Starting from 2, 1, 2, moving row 1 up gives 1, 2, 2, and adding product 1 puts it at
        // the end: 1, 2, 2, 1.
        QCOMPARE(zone(0).value("specificproducts").toList(), (QVariantList{1, 2, 2, 1}));
        // a zone without products opens empty and stores none
        select(1);
        set("listtypecombo", "currentIndex", 2);
        ShellFixture::click(page("editproductlist"));
        ShellFixture::click(page("customok"));
        // The popup showed the four products of the first zone just before, and none of them may
        // carry over.
        QCOMPARE(zone(1).value("specificproducts").toList().size(), 0);
    }

    // The template choice writes the key of the opener and shows one
    // preview with the title; taking the zone up again rebuilds it.
    void templateChoice_data()
    {
        // The three openers share one popup. Each row names a zone whose settings make the opener
        // visible, the button, the key it writes, and the box and title that show the result.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("display") << 2 << "choosedisplaytemplate" << "displaycontenttemplate" << "displaytemplatepreview"
                                 << "displaytemplatetitle";
        QTest::newRow("popup") << 7 << "choosepopuptemplate" << "popupcontenttemplate" << "popuptemplatepreview"
                               << "popuptemplatetitle";
        QTest::newRow("linked page") << 1 << "chooselinkedtemplate" << "linkedpagetemplate" << "linkedpagepreview"
                                     << "linkedpagetitle";
    }
    void templateChoice()
    {
        QFETCH(int, index);
        QFETCH(QString, opener);
        QFETCH(QString, key);
        QFETCH(QString, box);
        QFETCH(QString, title);
        openHost({{"doc", richDocument()}});
        // Zone 7 comes with "Product Template", which would keep the popup template button hidden.
        // The change is made before any zone is selected, and in the other rows it touches a zone
        // that is not under test.
        builder()->updateZoneValue(7, "popupcontent", "Specific Template");
        // Starts from the text zone, which has no template, so that selecting the zone under test
        // is a real change of zone.
        select(5);
        select(index);
        if (index == 2) {
            // the stored template is shown on taking the zone up
            QVERIFY(preview(box));
            QCOMPARE(get(title, "text").toString(), QString("Three"));
        }
        QVERIFY(shown(page(opener)));
        const QVariantMap before = zone(index);
        ShellFixture::click(page(opener));
        QVERIFY(shown(page("templateselectpopup")));
        // The popup remembers which key it was opened for, and that is how one popup can serve
        // three buttons.
        QCOMPARE(get("templateselectpopup", "templateSelectTarget").toString(), key);
        ShellFixture::click(page("cancelselect"));
        QVERIFY(!shown(page("templateselectpopup")));
        // Cancel leaves the whole zone as it was, not just the key that would have been written.
        QCOMPARE(zone(index), before);

        ShellFixture::click(page(opener));
        chooseTemplate(1);
        QVERIFY(!shown(page("templateselectpopup")));
        QCOMPARE(zone(index).value(key).toInt(), 1);
        QCOMPARE(get(title, "text").toString(), QString("Window"));
        QVERIFY(shown(page(title)));
        // A QPointer turns null when its object is destroyed, so it can tell later whether the
        // first preview is really gone.
        QPointer<QObject> first = preview(box);
        QVERIFY(first);
        QVERIFY(!shown(page(box + "placeholder")));
        QCOMPARE(previewCount(box), 1);
        // only the opener's key changed
        QVariantMap expected = before;
        expected.insert(key, 1);
        QCOMPARE(zone(index), expected);

        // the same choice again rebuilds the one preview
        ShellFixture::click(page(opener));
        chooseTemplate(1);
        // Polled because the old preview may be destroyed only once the event loop has run. The
        // count after it shows that a single new preview took its place.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(previewCount(box), 1);

        // Leaves for a different zone and comes back: zone 2 goes by way of 7, the others by way
        // of 2.
        select(index == 2 ? 7 : 2);
        select(index);
        QVERIFY(preview(box));
        QCOMPARE(previewCount(box), 1);
        QCOMPARE(get(title, "text").toString(), QString("Window"));
    }

    // A zone that links to a page shows the page's preview when taken up;
    // one that does not leaves the box as it was.
    void linkedPageOnZoneSwitch()
    {
        openHost({{"doc", richDocument()}});
        select(5);
        QVERIFY(get("clickableitemno", "checked").toBool());
        QVERIFY(!shown(page("linkedpagepreview")) && !shown(page("chooselinkedtemplate")));
        // The text zone has no link, and no zone with one has been taken up yet, so the box is
        // still empty.
        QVERIFY(!preview("linkedpagepreview"));
        set("clickableitemyes", "checked", true);
        QCOMPARE(zone(5).value("clickableitem").toString(), QString("Yes"));
        QVERIFY(shown(page("linkedpagepreview")) && shown(page("chooselinkedtemplate")));
        // no title while none is chosen
        QVERIFY(!shown(page("linkedpagetitle")));
        set("clickableitemno", "checked", true);
        QCOMPARE(zone(5).value("clickableitem").toString(), QString("No"));

        select(1);
        // Zone 1 is stored with a link to template 2, so its preview appears on selection alone,
        // without the popup.
        QVERIFY(preview("linkedpagepreview"));
        QCOMPARE(get("linkedpagetitle", "text").toString(), QString("Three"));
        QVERIFY(shown(page("linkedpagetitle")));
        QCOMPARE(previewCount("linkedpagepreview"), 1);
        select(0);
        select(1);
        // Zone 0 has no link. Going there and back must not put a second preview on top of the
        // first.
        QCOMPARE(previewCount("linkedpagepreview"), 1);
        QCOMPARE(zone(1).value("linkedpagetemplate").toInt(), 2);
    }

    // Previews are made from QML generated from each template's document,
    // with its text escaped, never from the stored QML column.
    void previewsAreEscaped()
    {
        openHost({{"doc", document(kTypes)}});
        select(0);
        set("clickableitemyes", "checked", true);
        ShellFixture::click(page("chooselinkedtemplate"));
        chooseTemplate(3);
        QObject *shownPreview = preview("linkedpagepreview");
        QVERIFY(shownPreview);
        // The comparison is with the complete string. If the quote in it were not escaped, the
        // text would end early and the rest would be read as QML, including the call to Qt.quit().
        QVERIFY(texts(shownPreview).contains(kTrickyText));
        QCOMPARE(get("linkedpagetitle", "text").toString(), QString("Tricky"));
        QVERIFY(!page("storedqml"));
        // the table's previews too
        ShellFixture::click(page("chooselinkedtemplate"));
        // Walks the visual tree with a list used as a stack, because items in a view are reached
        // reliably through childItems() but not always through QObject children. Only a
        // "previewimage" item whose own texts hold the whole string counts.
        auto tableShowsIt = [&] {
            QList<QQuickItem *> todo{qobject_cast<QQuickItem *>(page("templatetable"))};
            while (!todo.isEmpty()) {
                QQuickItem *item = todo.takeLast();
                if (item->objectName() == QLatin1String("previewimage") && texts(item).contains(kTrickyText))
                    return true;
                todo << item->childItems();
            }
            return false;
        };
        // Polled, since the previews in the table may be finished only some time after the popup
        // opens.
        QTRY_VERIFY(tableShowsIt());
        QVERIFY(!page("storedqml"));
        ShellFixture::click(page("cancelselect"));
    }

    // The element with the product list panel, for a look by eye.
    void screenshot()
    {
        // Nothing is compared with a reference picture here. The test fails only if the scrolling
        // area around the panel is not found or a step such as choosing the template fails.
        openHost({{"doc", richDocument()}});
        select(7);
        set("displaycontentdropdown", "currentIndex", 3);
        ShellFixture::click(page("choosedisplaytemplate"));
        chooseTemplate(2);
        ShellFixture::shoot(f.window(), "templatebuilder-productlist");
        // and the lower half of the panel, with the chosen template's preview
        auto *panel = qobject_cast<QQuickItem *>(page("productlistdetails"));
        // Climbs the visual parents to the Flickable that scrolls the panel, since the panel
        // itself cannot scroll.
        QQuickItem *flick = panel;
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        // Places the lower edge of the view 60 pixels below the end of the panel. With the panel
        // at 300, 500 high, in a view of 600, contentY becomes 260; the view then ends at 860 and
        // the panel at 800.
        flick->setProperty("contentY", panel->y() + panel->height() - flick->height() + 60);
        ShellFixture::shoot(f.window(), "templatebuilder-productlist-lower");
        // Back to the top, so that the match rules button is in view again before it is clicked.
        flick->setProperty("contentY", 0);
        ShellFixture::click(page("editmatchrules"));
        ShellFixture::shoot(f.window(), "templatebuilder-matchrules");
        ShellFixture::click(page("matchok"));
        select(1);
        ShellFixture::shoot(f.window(), "templatebuilder-rectangle");
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here
// too, after the class; without it the program would not link.
RAVEL_TEST_MAIN(TestTemplateBuilderLists)
#include "tst_templatebuilderlists.moc"
