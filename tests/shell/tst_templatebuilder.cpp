// The template builder element in its test host: loading, the zone details
// panel, the canvas, the active zone, the preview window and the save.

#include "templatebuilder/builderhost.h"

using namespace BuilderFixtures;

// Each test opens a fresh host with openHost, works the panel through its named items and compares
// the zone list with the canvas and the miniature. The helpers, such as type, key, zone and items,
// come from BuilderHost. QObject has to stay the first base class, as moc requires.
class TestTemplateBuilder : public QObject, private BuilderHost
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name among the private slots, so they are declared here and pass
    // the work on to the host.
    void initTestCase() { setUpCase(); }
    void init() { setUpTest(); }
    void cleanup() { tearDownTest(); }
    void cleanupTestCase() { tearDownCase(); }

    // A stored template or a document from the host: one canvas item and one
    // miniature per zone in zone order, the titles listed, the last selected.
    void loadingSelectsTheLastZone_data()
    {
        // The first column holds the properties given to the host and the second the zone types
        // expected from them, in order. An empty map opens the builder with no zones.
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("template_id") << QVariantMap{{"templateId", 2}} << QStringList{"text", "image", "rectangle"};
        QTest::newRow("json") << QVariantMap{{"doc", document(kTypes)}} << kTypes;
        QTest::newRow("empty") << QVariantMap{} << QStringList{};
    }
    void loadingSelectsTheLastZone()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(QStringList, types);
        openHost(properties);
        // One number drives the checks below: with 3 zones the active one is 2, and with none it
        // is -1, which means nothing is selected.
        const int n = types.size();
        QCOMPARE(builder()->zones().size(), n);
        QCOMPARE(items("interfaceBoard").size(), n);
        QCOMPARE(items("previewRect").size(), n);
        QCOMPARE(builder()->activeZone(), n - 1);
        QStringList titles;
        for (const QString &t : types)
            titles << "Zone " + t;
        QCOMPARE(builder()->property("titlesArray").toStringList(), titles);
        if (n > 0)
            QCOMPARE(page("zonesDropDown")->property("currentIndex").toInt(), n - 1);
        // The selected zone is marked by a border of 20, and the others must have 0.
        for (int i = 0; i < n; ++i) {
            QCOMPARE(border(i), i == n - 1 ? 20 : 0);
            // the canvas item's caption names its kind; an unknown type gets a plain item
            QCOMPARE(items("interfaceBoard").at(i)->objectName().isEmpty(), false);
        }
        QCOMPARE(page("zonename")->property("text").toString(), n ? titles.last() : QString());
        // The fixtures place zones 10 apart from 100, so the last of three has x 120. A "mystery"
        // zone at the end is expected at 1800, and an empty document gives 0.
        const int lastX = n == 0 ? 0 : types.last() == "mystery" ? 1800 : 100 + (n - 1) * 10;
        QCOMPARE(page("xField")->property("text").toString(), n ? QString::number(lastX) : QString());
        // With no zones this asks for zone -1, which has no x and so reads as 0.
        QCOMPARE(zone(n - 1).value("x").toInt(), lastX);
    }

    // The redraw sets each type's stored values on its canvas item.
    void canvasItemsTakeTheZoneValues()
    {
        openHost({{"doc", document(kTypes)}});
        // The list follows zone order, so an index here is the zone's index in kTypes.
        const auto board = items("interfaceBoard");
        QCOMPARE(board.at(0)->property("text").toString(), QString("Hello"));
        QCOMPARE(board.at(4)->property("color").value<QColor>(), QColor(Qt::red));
        QCOMPARE(board.at(4)->property("radius").toInt(), 24);
        QCOMPARE(items("previewRect").at(4)->property("radius").toInt(), 24);
        // A miniature takes the zone's shape but not its colour: zone 4 is red on the canvas, yet
        // its miniature has a palette colour given by its position.
        QCOMPARE(items("previewRect").at(4)->property("color").value<QColor>(), QColor("#fec9b8"));
        QCOMPARE(board.at(7)->property("columns").toInt(), 2);
        QCOMPARE(board.at(7)->property("rows").toInt(), 2);
        // Two columns by two rows must give four cells.
        QCOMPARE(board.at(7)->property("items").toInt(), 4);
        QCOMPARE(board.at(2)->property("x").toInt(), 120);
        QCOMPARE(board.at(9)->property("width").toInt(), 400);
        // palette by position: zone 8 takes zone 0's colour
        QCOMPARE(items("previewRect").at(8)->property("color").value<QColor>(), QColor("#9bdaf3"));
    }

    void validZoneByType_data()
    {
        QTest::addColumn<int>("index");
        // The column is a QVariant because validZone accepts either a list of types or a single
        // type name, and both forms are tried.
        QTest::addColumn<QVariant>("types");
        QTest::addColumn<bool>("result");
        QTest::newRow("image in list") << 2 << QVariant(QVariantList{"image", "prodimage"}) << true;
        QTest::newRow("text not in list") << 0 << QVariant(QVariantList{"image", "prodimage"}) << false;
        QTest::newRow("image alone") << 2 << QVariant(QString("image")) << true;
        // The type must match as a whole. "image" is part of "prodimage", but that does not count.
        QTest::newRow("prodimage is not image") << 6 << QVariant(QString("image")) << false;
        // Index -1 clears the selection, and the answer must then be false for whatever type is
        // asked.
        QTest::newRow("no zone") << -1 << QVariant(QString("text")) << false;
    }
    void validZoneByType()
    {
        QFETCH(int, index);
        QFETCH(QVariant, types);
        QFETCH(bool, result);
        openHost({{"doc", document(kTypes)}});
        builder()->setActiveZone(index);
        QCoreApplication::processEvents();
        QCOMPARE(call("validZone", types).toBool(), result);
    }

    // Typed geometry passes the bounds and reaches the zone, its canvas item
    // and its miniature; text with no number keeps the zone's value.
    void geometryFields_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        // The limits come from a 1920 x 1080 board. A zone 400 wide can start at 1920 - 400 = 1520
        // at most, so 1600 is cut to that.
        QTest::newRow("x cut at the edge") << 400 << "xField" << "1600" << "x" << 1520;
        QTest::newRow("x negative") << 400 << "xField" << "-5" << "x" << 0;
        QTest::newRow("x cleared") << 400 << "xField" << "" << "x" << 0;
        // The zone starts at x 100, which leaves 1920 - 100 = 1820 for its width. 2000 and 1850
        // are both cut to this, though 1850 is less than the board's own width.
        QTest::newRow("width past the board") << 400 << "widthTextField" << "2000" << "width" << 1820;
        QTest::newRow("width past the edge") << 400 << "widthTextField" << "1850" << "width" << 1820;
        // A cleared width becomes 1, while a typed 0 is kept as 0. A cleared x, by contrast,
        // becomes 0.
        QTest::newRow("width cleared") << 400 << "widthTextField" << "" << "width" << 1;
        QTest::newRow("width zero") << 400 << "widthTextField" << "0" << "width" << 0;
        QTest::newRow("height inside") << 400 << "heightTextField" << "900" << "height" << 900;
        // The zone starts at y 50, so 1080 - 50 = 1030 is left for its height.
        QTest::newRow("height cut") << 400 << "heightTextField" << "1200" << "height" << 1030;
        QTest::newRow("y leading number") << 400 << "yField" << "12px" << "y" << 12;
        // The upper limit wins over the lower one: 1920 - 2000 = -80, and x takes that value
        // although a negative x is otherwise raised to 0.
        QTest::newRow("zone wider than the board") << 2000 << "xField" << "0" << "x" << -80;
        QTest::newRow("no number") << 400 << "xField" << "abc" << "x" << 100;
    }
    void geometryFields()
    {
        QFETCH(int, width);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, stored);
        openHost({{"doc", oneZone(width)}});
        type(field, text);
        QCOMPARE(zone(0).value(key).toInt(), stored);
        // The value has to be stored as a number. Text such as "1520" would pass the toInt check
        // above unnoticed.
        QVERIFY(zone(0).value(key).type() != QVariant::String);
        QCOMPARE(items("interfaceBoard").at(0)->property(key.toUtf8().constData()).toInt(), stored);
        QCOMPARE(items("previewRect").at(0)->property(key.toUtf8().constData()).toInt(), stored);
        // The field must show the corrected number after the cut. The row with no number checks
        // the stored value alone.
        if (text != "abc")
            QCOMPARE(page(field)->property("text").toString(), QString::number(stored));
    }

    void nudging_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("zkey");
        QTest::addColumn<int>("result");
        QTest::newRow("right") << 100 << int(Qt::Key_Right) << "x" << 101;
        QTest::newRow("left at 0") << 0 << int(Qt::Key_Left) << "x" << 0;
        // The same limit applies as for typing: a zone 400 wide at 1520 touches the edge and may
        // not go further.
        QTest::newRow("right at the edge") << 1520 << int(Qt::Key_Right) << "x" << 1520;
        QTest::newRow("down") << 100 << int(Qt::Key_Down) << "y" << 51;
        QTest::newRow("up") << 100 << int(Qt::Key_Up) << "y" << 49;
    }
    void nudging()
    {
        QFETCH(int, x);
        QFETCH(int, key);
        QFETCH(QString, zkey);
        QFETCH(int, result);
        openHost({{"doc", oneZone()}});
        type("xField", QString::number(x));
        // The local variable key hides the host's function of the same name, so this-> is needed.
        this->key(key);
        QCOMPARE(zone(0).value(zkey).toInt(), result);
        // the field still follows the zone's item afterwards
        items("interfaceBoard").at(0)->setProperty("x", 300);
        QCoreApplication::processEvents();
        // Moving the canvas item directly stands for a drag. The field and the stored zone must
        // both follow, which shows that typing and nudging did not break the bindings.
        QCOMPARE(page("xField")->property("text").toString(), QString("300"));
        QCOMPARE(zone(0).value("x").toInt(), 300);
    }

    void zoneOperations_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selected");
        const QStringList three{"text", "image", "rectangle"};
        // At either end of the list the move has nowhere to go, and both the order and the
        // selection stay as they were.
        QTest::newRow("back on the first") << 0 << "zoneback" << three << 0;
        QTest::newRow("forward on the last") << 2 << "zoneforward" << three << 2;
        // A move swaps the zone with its neighbour, and the selection goes along: the rectangle
        // goes from index 2 to 1 and stays selected.
        QTest::newRow("back on the last") << 2 << "zoneback" << QStringList{"text", "rectangle", "image"} << 1;
        QTest::newRow("forward on the first") << 0 << "zoneforward" << QStringList{"image", "text", "rectangle"} << 1;
        // The copy is added at the end, not beside its source, and becomes the selected zone, at
        // index 3.
        QTest::newRow("duplicate the first") << 0 << "zoneduplicate" << QStringList{"text", "image", "rectangle", "text"} << 3;
        // With zone 1 gone, the rectangle moves up from index 2 to 1 and is selected.
        QTest::newRow("delete the middle") << 1 << "zonedelete" << QStringList{"text", "rectangle"} << 1;
    }
    void zoneOperations()
    {
        QFETCH(int, active);
        QFETCH(QString, button);
        QFETCH(QStringList, order);
        QFETCH(int, selected);
        openHost({{"templateId", 2}});
        builder()->setActiveZone(active);
        QCoreApplication::processEvents();
        ShellFixture::click(page(button));
        QStringList types;
        for (const QVariant &z : builder()->zones())
            types << z.toMap().value("type").toString();
        QCOMPARE(types, order);
        QCOMPARE(builder()->activeZone(), selected);
        QCOMPARE(items("interfaceBoard").size(), order.size());
        QCOMPARE(page("zonesDropDown")->property("currentIndex").toInt(), selected);
        // Titles move with their zones, and a copy keeps the title of its source, so the name can
        // be worked out from the type.
        QCOMPARE(page("zonename")->property("text").toString(), "Zone " + order.at(selected));
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(border(i), i == selected ? 20 : 0);
    }

    // With no zone selected the panel's controls change nothing.
    void noZoneSelected()
    {
        openHost({{"templateId", 2}});
        builder()->setActiveZone(-1);
        QCoreApplication::processEvents();
        // A copy of the whole list, compared again at the end, catches a change to any value in
        // any zone and not just to x or the title.
        const QVariantList before = builder()->zones();
        QCOMPARE(page("xField")->property("text").toString(), QString());
        QCOMPARE(page("zonename")->property("text").toString(), QString());
        // With index -1 the buttons must neither move, copy nor remove a zone.
        for (const char *b : {"zoneback", "zoneforward", "zoneduplicate", "zonedelete"})
            ShellFixture::click(page(b));
        type("xField", "5");
        type("zonename", "Renamed");
        key(Qt::Key_Right);
        QCOMPARE(builder()->zones(), before);
    }

    // Choosing from the drop-down, renaming, and switching zones stores
    // nothing but the name typed.
    void dropDownAndName()
    {
        openHost({{"doc", document(kTypes)}});
        QObject *box = page("zonesDropDown");
        const QVariantList before = builder()->zones();
        // Goes through the zones by the drop-down. The second check makes sure that the builder's
        // answer to the new selection does not push the box to another index.
        for (int i = 0; i < kTypes.size(); ++i) {
            box->setProperty("currentIndex", i);
            QCoreApplication::processEvents();
            QCOMPARE(builder()->activeZone(), i);
            QCOMPARE(box->property("currentIndex").toInt(), i);
        }
        // While the selection changes, the panel's fields are filled with another zone's values.
        // None of these may be written back to a zone.
        QCOMPARE(builder()->zones(), before);
        box->setProperty("currentIndex", 1);
        QCoreApplication::processEvents();
        type("zonename", "Clip");
        QCOMPARE(zone(1).value("title").toString(), QString("Clip"));
        QCOMPARE(builder()->property("titlesArray").toStringList().at(1), QString("Clip"));
        // Leaving the renamed zone must not carry "Clip" over to the next one.
        builder()->setActiveZone(2);
        QCoreApplication::processEvents();
        QCOMPARE(zone(2).value("title").toString(), QString("Zone image"));
        QCOMPARE(zone(1).value("title").toString(), QString("Clip"));
    }

    // The miniature and the board follow the resolution and the layout.
    void scales_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<double>("miniature");
        QTest::addColumn<QString>("resolution");
        // The miniature's frame is 270 wide, so a landscape template is scaled by 270 / 1920 =
        // 0.140625.
        QTest::newRow("landscape") << "Landscape" << 0.140625 << "Template Resolution: 1920 x 1080";
        // The frame keeps its size in portrait, so its height sets the scale: 151.875 / 1920 =
        // 0.0791015625.
        QTest::newRow("portrait") << "Portrait" << 0.0791015625 << "Template Resolution: 1080 x 1920";
    }
    void scales()
    {
        QFETCH(QString, layout);
        QFETCH(double, miniature);
        QFETCH(QString, resolution);
        openHost({{"doc", document({"text"}, layout)}});
        QCOMPARE(page("previewMain")->property("width").toDouble(), 270.0);
        QCOMPARE(page("previewMain")->property("height").toDouble(), 151.875);
        QCOMPARE(page("previewRect")->property("scale").toDouble(), miniature);
        QCOMPARE(page("resolutiontext")->property("text").toString(), resolution);
        // The board's ratio is read and not fixed here. The test asks that the board and the text
        // agree with it: a ratio of 0.5 would have to read "Scale Factor: 50.00%".
        const double ratio = page("ibback")->property("scaleRatio").toDouble();
        QCOMPARE(page("interfaceBoard")->property("scale").toDouble(), ratio);
        QCOMPARE(page("scaletext")->property("text").toString(),
                 "Scale Factor: " + QString::number(ratio * 100, 'f', 2) + "%");
    }

    // A save without local files: the sync first, then contentjson; the host
    // is told to close only when it shows Cancel.
    void saveHandsTheDocumentBack_data()
    {
        QTest::addColumn<bool>("closable");
        QTest::newRow("product form") << false;
        QTest::newRow("popup host") << true;
    }
    void saveHandsTheDocumentBack()
    {
        QFETCH(bool, closable);
        openHost({{"templateId", 2}, {"closable", closable}});
        QCOMPARE(shown(page("cancelbuilder")), closable);
        // Loading selects the last zone, so this x belongs to zone 2 and is looked for there in
        // the stored document.
        type("xField", "7");
        // Drops the steps recorded so far, so that the next take holds just those of the save.
        saveSteps->take();
        ShellFixture::click(page("savechanges"));
        const QStringList steps = saveSteps->take();
        // The order matters as well as the number: the sync comes first and the document second.
        QCOMPARE(steps.size(), 2);
        QVERIFY2(steps.at(0).contains("\"sync\""), qPrintable(steps.join('\n')));
        QVERIFY(steps.at(1).contains("host stored contentjson"));
        // The host receives the document as JSON text, with the zones in an array under
        // "template".
        const QJsonObject t = QJsonDocument::fromJson(host()->property("stored").toString().toUtf8()).object()["template"].toObject();
        QCOMPARE(t["zones"].toArray().size(), 3);
        QCOMPARE(t["zones"].toArray().at(2).toObject()["x"].toInt(), 7);
        QCOMPARE(host()->property("closed").toInt(), closable ? 1 : 0);
        QVERIFY(page("builderalert")->property("message").toString().isEmpty());
        // The save has started a sync. Waiting for it here keeps it from running on into the next
        // test.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
    }

    // A picked file that cannot be uploaded: the overlay ends, the element
    // shows why, and neither a sync nor a document goes to the host.
    void failedUploadKeepsTheDocument()
    {
        // A real picture is written to the test's own folder, so that the zone points at a file
        // that exists and the save has something to upload.
        const QString path = dir.filePath("shopfront.png");
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        openHost({{"templateId", 2}, {"closable", true}});
        // Zone 1 of this template is the image. Its source is set to a local file URL, as when a
        // file is picked.
        builder()->updateZoneValue(1, "source", QUrl::fromLocalFile(path).toString());
        saveSteps->take();
        ShellFixture::click(page("savechanges"));
        QVERIFY(saveSteps->take().isEmpty());
        QVERIFY(f.loadingMessage().isEmpty());
        QVERIFY(host()->property("stored").toString().isEmpty());
        QCOMPARE(host()->property("closed").toInt(), 0);
        QVERIFY(shown(page("builderalert")));
        QVERIFY(!page("builderalert")->property("message").toString().isEmpty());
        // The zone keeps the local file, so the choice is not lost and the save can be tried
        // again.
        QCOMPARE(zone(1).value("source").toString(), QUrl::fromLocalFile(path).toString());
    }

    void cancelAndProgress()
    {
        openHost({{"templateId", 2}, {"closable", true}});
        ShellFixture::click(page("cancelbuilder"));
        QCOMPARE(host()->property("closed").toInt(), 1);
        QVERIFY(host()->property("stored").toString().isEmpty());
        // The signal carries bytes and the overlay shows megabytes: 5242880 / 1048576 = 5 and
        // 10485760 / 1048576 = 10.
        emit builder()->uploadProgress(5242880, 10485760);
        QObject *loading = f.named("loading");
        QCOMPARE(loading->property("uploadprogress").toDouble(), 5.0);
        QCOMPARE(loading->property("uploadtotal").toDouble(), 10.0);
    }

    // Preview replaces what the window showed; closing stops and removes it.
    void previewWindow()
    {
        openHost({{"templateId", 2}});
        auto *window = qobject_cast<QQuickWindow *>(page("previewwindow"));
        // The lookup by page may give no window, so the builder's own children are searched as
        // well.
        if (!window)
            window = builder()->findChild<QQuickWindow *>("previewwindow");
        QVERIFY(window);
        ShellFixture::click(page("previewbutton"));
        // The second click is the point of the test: the window must still hold one item, not two
        // on top of each other.
        ShellFixture::click(page("previewbutton"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->contentItem()->childItems().size(), 1);
        window->close();
        QCoreApplication::processEvents();
        QVERIFY(!window->isVisible());
        // The item may be removed a little after the window closes, so the check is repeated until
        // it holds or times out.
        QTRY_COMPARE(window->contentItem()->childItems().size(), 0);
    }

    void screenshot()
    {
        openHost({{"doc", document(kTypes)}});
        builder()->setActiveZone(4);
        ShellFixture::shoot(f.window(), "templatebuilder-zones");
    }
};

// The class is declared in this .cpp, so its moc output has to be included here.
RAVEL_TEST_MAIN(TestTemplateBuilder)
#include "tst_templatebuilder.moc"
