// The template builder element's popups and dialogs in its test host: the
// font manager, adding zones, the template set-up, the colour dialog and
// the file dialogs with the uploads they allow.

#include "templatebuilder/builderhost.h"

#include "app/core/mediapath.h"
#include "common/devserverprocess.h"
#include "display/templatefontsmodel.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>

using namespace BuilderFixtures;

namespace {

// Wraps the zones in the "template" object, the same nesting the tests unwrap again from genJSON()
// and from the host's stored text. Zones keep their array order, so the first one passed in is
// later zone(0) and takes activate(0).
QString templateOf(const QJsonArray &zones, int width = 1920, int height = 1080)
{
    QJsonObject t{{"title", "Popups"}, {"resolutionWidth", width}, {"resolutionHeight", height},
                  {"layout", "Landscape"}, {"scaling", "Letterbox"}, {"zones", zones}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// Writes a small solid picture and returns its file address, creating the parent folders first
// because QImage::save does not. An empty string means the save failed, so callers check for it
// before they use the address.
QString picture(const QString &path, Qt::GlobalColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? QUrl::fromLocalFile(path).toString() : QString();
}

// Gives -1 for a null object or one that is not an item model, so a comparison with a real row
// count fails instead of mistaking a wrong object for an empty list.
int rows(QObject *model)
{
    auto *m = qobject_cast<QAbstractItemModel *>(model);
    return m ? m->rowCount() : -1;
}

} // namespace

// The tests reach controls by object name through page() and check the outcome in builder(),
// zone() and the canvas items. One index serves all of these: zone(i), activate(i) and
// items("interfaceBoard").at(i) mean the same zone. Each test opens its host before it touches the
// builder, with a stored template id, a document, or nothing for a new template.
class TestTemplateBuilderPopups : public QObject, private BuilderHost
{
    Q_OBJECT

    DevServerProcess m_server;

    TemplateFontsModel *fonts() const { return builder()->fonts(); }
    // Searches the builder's own object tree first and falls back to page(), so callers need not
    // know which of the two holds a dialog. The result can still be null when neither finds the
    // name.
    QObject *dialog(const QString &name) const
    {
        QObject *o = builder()->findChild<QObject *>(name);
        return o ? o : page(name);
    }
    // A missing control fails the test under its own name. The failed check returns from this
    // helper alone, so the calling test runs on to its next line with the failure recorded. The
    // base call has to be qualified because this member hides the other click.
    void click(const QString &name)
    {
        QObject *o = page(name);
        QVERIFY2(o, qPrintable(name));
        ShellFixture::click(o);
    }
    // Invokes the dialog's "chosen" by name with the address, so no file has to be picked by hand.
    // The lookup needs the exact signature, a single QUrl. Events are then processed so that
    // queued work is done before the caller checks results.
    void choose(const QString &dialogName, const QUrl &url)
    {
        QObject *d = dialog(dialogName);
        QVERIFY2(d, qPrintable(dialogName));
        QVERIFY(QMetaObject::invokeMethod(d, "chosen", Q_ARG(QUrl, url)));
        QCoreApplication::processEvents();
    }
    // The colour is set before "accepted" is invoked, so that whatever reacts to the acceptance
    // finds the new value. In the other order the previous colour would be the one applied.
    void acceptColour(const QColor &colour)
    {
        QObject *d = dialog("colorDialog");
        QVERIFY(d);
        QVERIFY(d->setProperty("color", colour));
        QVERIFY(QMetaObject::invokeMethod(d, "accepted"));
        QCoreApplication::processEvents();
    }
    // Takes -1 for no active zone, as a row of colourTargets does. Processing events lets bindings
    // and queued updates settle before a test clicks or compares.
    void activate(int i)
    {
        builder()->setActiveZone(i);
        QCoreApplication::processEvents();
    }
    bool isShown(const QString &name) const { return shown(page(name)); }
    // An empty result means the source font is not installed or the copy failed, and the callers
    // turn that into a skip. The old target is removed first because QFile::copy refuses to
    // overwrite an existing file.
    QString copyFont(const QString &source, const QString &target)
    {
        if (!QFile::exists(source))
            return QString();
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        return QFile::copy(source, target) ? target : QString();
    }

private slots:
    void initTestCase() { setUpCase(); }
    // The row goes in after setUpTest, so each test starts with template 3 present and empty. The
    // tests for the add zone popup and the hidden set-up open it by that id.
    void init()
    {
        setUpTest();
        // a stored template without zones
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                              "(3, 'Empty', ?, '', 0, 0)",
                              {templateOf({})}));
    }
    void cleanup() { tearDownTest(); }
    void cleanupTestCase() { tearDownCase(); }

    // ---- font manager ----

    // The table lists the common installed families; a chosen file shows
    // its family and address, is added only on Save, then offered as
    // "Custom" and stored with the template.
    void fontManager()
    {
        // The copy is called Brand.ttf while the test later expects the family "DejaVu Serif",
        // which shows that the name is read from the font's contents and not from its file name.
        const QString font = copyFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", dir.filePath("fonts/Brand.ttf"));
        if (font.isEmpty())
            QSKIP("the DejaVu fonts are not installed");
        openHost({{"doc", oneZone()}});
        QObject *table = page("fonttable");
        QVERIFY(table);
        // The count is taken before anything is added and is the baseline for the later checks.
        // The family must also be missing from the list at this point, otherwise finding it after
        // Save would prove nothing.
        const int before = rows(fonts());
        for (int r = 0; r < before; ++r)
            QCOMPARE(fonts()->get(r).value("type").toString(), QString("- System -"));
        QCOMPARE(fonts()->indexOfFont("DejaVu Serif"), -1);

        page("fontmanagerpopup")->setProperty("visible", true);
        click("addfont");
        QVERIFY(isShown("fontdetailspopup"));
        // Save with no file: nothing is added, the details close
        click("savefont");
        QVERIFY(!isShown("fontdetailspopup"));
        QCOMPARE(rows(fonts()), before);
        QVERIFY(fonts()->customFontPaths().isEmpty());

        const QUrl url = QUrl::fromLocalFile(font);
        click("addfont");
        choose("fontdialog", url);
        // Choosing a file only fills in the pending address and family. The row count stays at its
        // baseline until Save is clicked with a choice present.
        QCOMPARE(fonts()->fontpath(), url.toString());
        QCOMPARE(fonts()->fontname(), QString("DejaVu Serif"));
        QCOMPARE(page("fontnametext")->property("text").toString(), QString("Font Name: DejaVu Serif"));
        QCOMPARE(page("fontpathtext")->property("text").toString(), url.toString());
        // Close adds nothing and keeps the choice
        click("closefontdetails");
        QCOMPARE(rows(fonts()), before);
        // No file is chosen this second time. The Save that follows works on the choice that
        // survived the Close, which is why the family name is checked again first.
        click("addfont");
        QCOMPARE(fonts()->fontname(), QString("DejaVu Serif"));
        click("savefont");
        QVERIFY(!isShown("fontdetailspopup"));
        QVERIFY(isShown("fontmanagerpopup"));
        // The rows are counted through the table's own model property, not through fonts(), so
        // this also shows that the new font reaches the table the user sees.
        QCOMPARE(rows(table->property("model").value<QObject *>()), before + 1);
        const int row = fonts()->indexOfFont("DejaVu Serif");
        QVERIFY(row >= 0);
        QCOMPARE(fonts()->get(row).value("type").toString(), QString("Custom"));
        QCOMPARE(fonts()->customFontPaths(), QStringList{url.toString()});
        // The list holds the system families as well, yet the generated document carries a single
        // entry: just the custom font is written with the template.
        const QJsonObject t = QJsonDocument::fromJson(builder()->genJSON()).object()["template"].toObject();
        QCOMPARE(t["fonts"].toArray().size(), 1);
        click("closefonts");
        QVERIFY(!isShown("fontmanagerpopup"));
    }

    // Fonts named by "ravel://" references load only from inside the media
    // folder; one that climbs out of it is neither loaded nor kept.
    void fontReferencesStayInTheMediaFolder_data()
    {
        // "place" is where the file really lies relative to the media folder and "reference" is
        // how the template names it. In the third row "templates/.." leads back to the folder
        // itself and the next ".." leaves it, so both climbing rows name the same outside file by
        // different routes.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("kept");
        QTest::newRow("inside") << "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
                                << "templates/brand.ttf" << "ravel://templates/brand.ttf" << true;
        QTest::newRow("climbing out") << "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf"
                                      << "../outside.ttf" << "ravel://../outside.ttf" << false;
        QTest::newRow("climbing out below a folder") << "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf"
                                                     << "../outside.ttf" << "ravel://templates/../../outside.ttf" << false;
    }
    void fontReferencesStayInTheMediaFolder()
    {
        QFETCH(QString, source);
        QFETCH(QString, place);
        QFETCH(QString, reference);
        QFETCH(bool, kept);
        // The path is cleaned so that a ".." in it becomes a plain location. In the climbing rows
        // a readable font really exists there, so a refusal comes from the reference and not from
        // a missing file.
        const QString target = QDir::cleanPath(MediaPath::root() + place);
        if (copyFont(source, target).isEmpty())
            QSKIP("the test font is not installed");
        openHost({{"doc", oneZone()}});
        // The names are recorded after the host is open and before the reference is added, so a
        // difference can come only from addFont. A kept reference must change the names as well as
        // the paths, and a refused one must change neither.
        const QStringList names = fonts()->customFontNames();
        fonts()->addFont(reference);
        QCOMPARE(fonts()->customFontPaths(), kept ? QStringList{reference} : QStringList{});
        QCOMPARE(fonts()->customFontNames() != names, kept);
        // The target can lie outside the folder that the test works in, so it is removed by hand.
        // If a comparison fails before this line, copyFont clears the leftover on the next run.
        QFile::remove(target);
    }

    // ---- add zone ----

    // Each kind gets exactly its starting keys, is appended and selected.
    void addZoneDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("extra");
        // Video and camera feed zones start with the same four keys. The image zone below has
        // neither a thumbnail nor a mute setting, so it does not share this map.
        const QVariantMap media{{"source", ""}, {"thumbnail", ""}, {"fillMode", "Stretch"}, {"mutevideo", "No"}};
        QTest::newRow("text") << "text" << QVariantMap{{"text", ""}, {"colour", "#000000"}, {"fontFamily", "Arial"}, {"fontPixelSize", 12}};
        QTest::newRow("video") << "video" << media;
        QTest::newRow("image") << "image" << QVariantMap{{"source", ""}, {"fillMode", "Stretch"}};
        QTest::newRow("website") << "website" << QVariantMap{{"url", ""}};
        QTest::newRow("rectangle") << "rectangle" << QVariantMap{{"colour", "#ffffff"}, {"radius", 0}};
        QTest::newRow("prodtext") << "prodtext" << QVariantMap{{"field", "sku"}, {"colour", "#000000"}, {"fontFamily", "Arial"}, {"fontPixelSize", 12}};
        QTest::newRow("prodimage") << "prodimage" << QVariantMap{{"fillMode", "Stretch"}};
        // The width of 450 here replaces the common 150 when the test merges this map over the
        // shared keys. The height stays at 150.
        QTest::newRow("productlist") << "productlist"
                                     << QVariantMap{{"listtype", "Related Products"},
                                                    {"matchfilter", QVariantList{"category", "brand", "manufacturer"}},
                                                    {"listlayout", "Grid"}, {"flow", "Left to Right"},
                                                    {"displaycontent", "Product Image"}, {"clickableitems", "Yes"},
                                                    {"popupcontent", "Product Template"}, {"items", 4}, {"columns", 2},
                                                    {"rows", 2}, {"spacing", 10}, {"width", 450}};
        QTest::newRow("camerafeed") << "camerafeed" << media;
    }
    void addZoneDefaults()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, extra);
        // Template 2 already holds three zones, so the new one must make four and sit at index 3.
        openHost({{"templateId", 2}});
        click("addzone");
        QVERIFY(isShown("addzonepopup"));
        QCOMPARE(page("addzonepopup")->property("title").toString(), QString());
        // Name and kind are set directly on the controls. Checking a kind's button is what changes
        // the popup's newzonetype, and that is verified before OK uses it.
        page("newzonename")->setProperty("text", "New " + type);
        page("zonetype_" + type)->setProperty("checked", true);
        QCOMPARE(page("addzonepopup")->property("newzonetype").toString(), type);
        click("addzoneok");
        QVERIFY(!isShown("addzonepopup"));
        QCOMPARE(builder()->zones().size(), 4);
        // These keys are common to every kind. The kind's own keys are inserted afterwards, so
        // they win where both name the same key, as the product list does with its width.
        QVariantMap expected{{"type", type}, {"title", "New " + type}, {"x", 0}, {"y", 0}, {"width", 150}, {"height", 150}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            expected.insert(it.key(), it.value());
        const QVariantMap added = zone(3);
        // A QVariantMap returns its keys sorted, so this compares the exact set of keys whatever
        // order they were added in. An extra key fails here just as a missing one does; the values
        // are compared separately below.
        QCOMPARE(QStringList(added.keys()), QStringList(expected.keys()));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(added.value(it.key()) == it.value(), qPrintable(it.key() + ": " + added.value(it.key()).toString()));
        // appended after the others and selected, with its canvas item
        QCOMPARE(zone(0).value("type").toString(), QString("text"));
        QCOMPARE(builder()->activeZone(), 3);
        QCOMPARE(items("interfaceBoard").size(), 4);
        QCOMPARE(page("zonename")->property("text").toString(), "New " + type);
    }

    // An empty name is refused until a zone is added; a template without
    // zones keeps the popup open; spaces make a name.
    void addZoneName()
    {
        openHost({{"templateId", 3}});
        QCOMPARE(builder()->zones().size(), 0);
        QVERIFY(isShown("addzonepopup"));
        QVERIFY(!isShown("setuptemplatepopup"));
        click("addzoneok");
        QVERIFY(isShown("errorTxt"));
        QVERIFY(isShown("addzonepopup"));
        // While the template has no zones, Cancel does not close the popup. Once a zone exists,
        // the same button hides it, as the second half of the test shows.
        click("addzonecancel");
        QVERIFY(isShown("addzonepopup"));
        QCOMPARE(builder()->zones().size(), 0);
        page("newzonename")->setProperty("text", "   ");
        click("addzoneok");
        QCOMPARE(builder()->zones().size(), 1);
        // The name is stored with its three spaces, untrimmed: only a truly empty text is refused.
        // The kind is "text" because no other was picked.
        QCOMPARE(zone(0).value("title").toString(), QString("   "));
        QCOMPARE(zone(0).value("type").toString(), QString("text"));
        QVERIFY(!isShown("errorTxt"));
        QVERIFY(!isShown("addzonepopup"));

        // a refused OK and a cancel: the error stays until a zone is added
        click("addzone");
        // This is refused although the last add used a name of spaces, so a successful add must
        // have emptied the name field.
        click("addzoneok");
        QVERIFY(isShown("errorTxt"));
        click("addzonecancel");
        QVERIFY(!isShown("addzonepopup"));
        click("addzone");
        QVERIFY(isShown("errorTxt"));
        page("newzonename")->setProperty("text", "Second");
        click("addzoneok");
        QVERIFY(!isShown("errorTxt"));
        QCOMPARE(builder()->zones().size(), 2);

        // once shown or hidden by a button, deleting every zone does not bring it back
        activate(1);
        // The zones are deleted from the last to the first, so removing index 1 leaves index 0
        // valid for the next step.
        click("zonedelete");
        activate(0);
        click("zonedelete");
        QCOMPARE(builder()->zones().size(), 0);
        QVERIFY(!isShown("addzonepopup"));
    }

    // ---- template set-up ----

    // A new template opens on the set-up; OK needs a title; then the add
    // zone popup follows. A stored template opens without it.
    void setupFirstForANewTemplate()
    {
        // With neither a document nor a template id the host starts a new template, whose title is
        // empty. That is why the first OK is refused.
        openHost({});
        QVERIFY(isShown("setuptemplatepopup"));
        QVERIFY(!isShown("addzonepopup"));
        click("setupok");
        QVERIFY(isShown("notitleerror"));
        QVERIFY(isShown("setuptemplatepopup"));
        page("templatetitlefield")->setProperty("text", "Spring window");
        // The title reaches the model as soon as the field's text changes, before OK is clicked.
        // OK checks the title and moves on to the next popup.
        QCOMPARE(builder()->title(), QString("Spring window"));
        click("setupok");
        QVERIFY(!isShown("notitleerror"));
        QVERIFY(!isShown("setuptemplatepopup"));
        QVERIFY(isShown("addzonepopup"));
        // "Edit Settings" shows it again
        page("newzonename")->setProperty("text", "First");
        click("addzoneok");
        click("editsettings");
        QVERIFY(isShown("setuptemplatepopup"));
    }

    void setupHiddenForStoredTemplates_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("stored with zones") << QVariantMap{{"templateId", 2}};
        QTest::newRow("document with zones") << QVariantMap{{"doc", oneZone()}};
        QTest::newRow("stored without zones") << QVariantMap{{"templateId", 3}};
    }
    void setupHiddenForStoredTemplates()
    {
        QFETCH(QVariantMap, properties);
        openHost(properties);
        QVERIFY(!isShown("setuptemplatepopup"));
    }

    // The resolution box shows the template's resolution; a choice writes
    // width then height and rescales the zones; one outside the list keeps.
    void setupResolution_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("zoneX");
        // The expected x is the zone's 100 scaled by new width over old width, without the
        // fraction. Going from 1366 to 2160 gives 100 * 2160 / 1366 = 158.1, so 158; from 1920 to
        // 1024 gives 53.3, so 53. The 800 x 600 row shows index 1 although its size is not that
        // option's, and choosing index 1 again leaves x at 100.
        QTest::newRow("iPad Pro, choose Surface") << 1366 << 1024 << 2 << 0 << 158;
        QTest::newRow("outside the list keeps 800 x 600") << 800 << 600 << 1 << 1 << 100;
        QTest::newRow("HDTV, choose iPad Mini") << 1920 << 1080 << 1 << 3 << 53;
    }
    void setupResolution()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, shownIndex);
        QFETCH(int, chosen);
        QFETCH(int, zoneX);
        QJsonObject z{{"type", "text"}, {"title", "Only"}, {"x", 100}, {"y", 50}, {"width", 300}, {"height", 200}};
        openHost({{"doc", templateOf({z}, width, height)}});
        QObject *combo = page("resolutioncombo");
        QCOMPARE(combo->property("currentIndex").toInt(), shownIndex);
        QCOMPARE(builder()->resolutionWidth(), width);
        QCOMPARE(builder()->resolutionHeight(), height);
        // The spies are created after the document has loaded, so changes made while opening are
        // not counted and a choice must account for exactly one change of each.
        QSignalSpy widths(builder(), &TemplateBuilderModel::resolutionWidthChanged);
        QSignalSpy heights(builder(), &TemplateBuilderModel::resolutionHeightChanged);
        combo->setProperty("currentIndex", chosen);
        QCoreApplication::processEvents();
        if (chosen == shownIndex) {
            // the current option writes nothing
            QCOMPARE(widths.size(), 0);
            QCOMPARE(builder()->resolutionWidth(), width);
        } else {
            // Both arrays follow the order of the options in the box, so the chosen index picks
            // the matching width and height.
            const int w[] = {2160, 1920, 1366, 1024};
            const int h[] = {1440, 1080, 1024, 768};
            QCOMPARE(builder()->resolutionWidth(), w[chosen]);
            QCOMPARE(builder()->resolutionHeight(), h[chosen]);
            QVERIFY(widths.size() == 1 && heights.size() == 1);
        }
        QCOMPARE(zone(0).value("x").toInt(), zoneX);
        QCOMPARE(combo->property("currentIndex").toInt(), chosen);
    }

    // Layout swaps the board and rescales the zones; scaling hides the
    // letterbox row but keeps its colour.
    void setupLayoutAndScaling()
    {
        openHost({{"doc", oneZone()}});
        click("editsettings");
        QVERIFY(page("layout_Landscape")->property("checked").toBool());
        click("layout_Portrait");
        QCOMPARE(builder()->layout(), QString("Portrait"));
        QCOMPARE(page("ibback")->property("layoutwidth").toInt(), 1080);
        QCOMPARE(page("ibback")->property("layoutheight").toInt(), 1920);
        QCOMPARE(page("resolutiontext")->property("text").toString(), QString("Template Resolution: 1080 x 1920"));
        // The zone is 400 wide on a board of 1920, and the board becomes 1080 wide when turned:
        // 400 * 1080 / 1920 = 225. The division is by whole numbers and leaves no remainder here.
        QCOMPARE(zone(0).value("width").toInt(), 400 * 1080 / 1920);
        QVERIFY(page("layout_Portrait")->property("checked").toBool());
        QVERIFY(!page("layout_Landscape")->property("checked").toBool());

        const QColor teal(0, 128, 128);
        // The colour is set before scaling moves through the other two modes, so finding it
        // unchanged after the return to Letterbox proves that hiding the row does not reset it.
        // The label writes alpha first: full alpha is FF and 128 is 80, giving #FF008080.
        builder()->setLetterboxColour(teal);
        QVERIFY(isShown("letterboxrow"));
        QVERIFY(page("scaling_0")->property("checked").toBool());
        click("scaling_1");
        QCOMPARE(builder()->scaling(), QString("Scale & Crop"));
        QVERIFY(!isShown("letterboxrow"));
        click("scaling_2");
        QCOMPARE(builder()->scaling(), QString("Distort"));
        QVERIFY(!isShown("letterboxrow"));
        click("scaling_0");
        QCOMPARE(builder()->scaling(), QString("Letterbox"));
        QVERIFY(isShown("letterboxrow"));
        QCOMPARE(builder()->letterboxColour(), teal);
        QCOMPARE(page("letterboxcolname")->property("text").toString(), QString("#FF008080"));
    }

    // ---- colour dialog ----

    // Each opener's target: the zone key it names, or the template's
    // letterbox colour; the swatch, label and canvas item show the stored text.
    void colourTargets_data()
    {
        // The stored text is alpha, red, green and blue in upper-case hex, so an alpha of 128
        // becomes the leading 80. It is empty in the last two rows because the test returns before
        // reading it: one writes to the template and the other has no zone to write to.
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("untouchedKey");
        // zone 0 text ("#000000"), zone 1 rectangle with both colours
        QTest::newRow("text colour") << 0 << "colour" << QColor(Qt::black) << "#FF000000" << "";
        QTest::newRow("half transparent keeps alpha") << 0 << "colour" << QColor(255, 0, 0, 128) << "#80FF0000" << "";
        QTest::newRow("rectangle fill") << 1 << "colour" << QColor(0, 0, 255) << "#FF0000FF" << "borderColour";
        QTest::newRow("rectangle border") << 1 << "borderColour" << QColor(0, 255, 0) << "#FF00FF00" << "colour";
        QTest::newRow("letterbox with a zone active") << 1 << "letterboxColour" << QColor(16, 32, 48) << "" << "colour";
        QTest::newRow("no active zone") << -1 << "colour" << QColor(Qt::white) << "" << "";
    }
    void colourTargets()
    {
        QFETCH(int, active);
        QFETCH(QString, target);
        QFETCH(QColor, colour);
        QFETCH(QString, stored);
        QFETCH(QString, untouchedKey);
        QJsonObject text{{"type", "text"}, {"title", "Words"}, {"x", 0}, {"y", 0}, {"width", 300}, {"height", 100},
                         {"colour", "#000000"}, {"text", "Hi"}};
        QJsonObject rect{{"type", "rectangle"}, {"title", "Box"}, {"x", 0}, {"y", 200}, {"width", 300}, {"height", 100},
                         {"colour", "#FFFFFFFF"}, {"borderColour", "#FF111111"}, {"borderWidth", 2}};
        openHost({{"doc", templateOf({text, rect})}});
        activate(active);
        // The snapshot is taken after the zone is activated and before the dialog is used, so
        // every later difference comes from the accepted colour.
        const QVariantList before = builder()->zones();
        QObject *dlg = dialog("colorDialog");
        QVERIFY(dlg);
        // a swatch and label stand in for the opener's
        QObject *box = page("letterboxcol");
        QObject *label = page("letterboxcolname");
        // These three properties tell the dialog which key to write and which swatch and label to
        // refresh. They must be set before the colour is accepted, because an opener normally
        // supplies them and this test bypasses it.
        dlg->setProperty("colourPreviewTarget", target);
        dlg->setProperty("colourPreviewBox", QVariant::fromValue(box));
        dlg->setProperty("colourPreviewText", QVariant::fromValue(label));
        // the element offers the same settings
        QCOMPARE(builder()->property("colourPreviewTarget").toString(), target);
        acceptColour(colour);
        // The letterbox target belongs to the template, so the active rectangle must stay as it
        // was even though it has colours of its own.
        if (target == "letterboxColour") {
            QCOMPARE(builder()->letterboxColour(), colour);
            QCOMPARE(builder()->zones(), before);
            return;
        }
        if (active < 0) {
            QCOMPARE(builder()->zones(), before);
            return;
        }
        QCOMPARE(zone(active).value(target).toString(), stored);
        if (!untouchedKey.isEmpty())
            QCOMPARE(zone(active).value(untouchedKey), before.at(active).toMap().value(untouchedKey));
        // The swatch and label belong to the letterbox row, yet they show the zone's colour here:
        // they follow the preview properties and not the target.
        QCOMPARE(box->property("color").value<QColor>(), QColor(stored));
        QCOMPARE(label->property("text").toString(), stored);
        QQuickItem *item = items("interfaceBoard").at(active);
        QCOMPARE(item->property(target.toUtf8().constData()).value<QColor>(), QColor(stored));
        // the other zone is untouched
        QCOMPARE(zone(1 - active), before.at(1 - active).toMap());
    }

    // "Choose" beside the letterbox colour opens the dialog on it; a
    // cancel changes nothing.
    void letterboxChooseAndCancel()
    {
        openHost({{"doc", oneZone()}});
        click("editsettings");
        QObject *dlg = dialog("colorDialog");
        // A different target is set first, so the check after the click can pass only if the
        // button really replaces it.
        dlg->setProperty("colourPreviewTarget", "colour");
        click("chooseletterbox");
        QCOMPARE(dlg->property("colourPreviewTarget").toString(), QString("letterboxColour"));
        QCOMPARE(dlg->property("colourPreviewBox").value<QObject *>(), page("letterboxcol"));
        QCOMPARE(dlg->property("colourPreviewText").value<QObject *>(), page("letterboxcolname"));
        const QVariantList before = builder()->zones();
        const QColor kept = builder()->letterboxColour();
        // The dialog already holds red when it is rejected, which shows that a changed colour in
        // the dialog has no effect until it is accepted. Accepting the same red afterwards does
        // apply it.
        dlg->setProperty("color", QColor(Qt::red));
        QVERIFY(QMetaObject::invokeMethod(dlg, "rejected"));
        QCoreApplication::processEvents();
        QCOMPARE(builder()->letterboxColour(), kept);
        QCOMPARE(builder()->zones(), before);
        acceptColour(QColor(Qt::red));
        QCOMPARE(builder()->letterboxColour(), QColor(Qt::red));
        QCOMPARE(page("letterboxcolname")->property("text").toString(), QString("#FFFF0000"));
        QCOMPARE(builder()->zones(), before);
        // The generated text is upper-cased before the comparison, so the test fixes the colour
        // and its alpha but not the case of the hex digits.
        QCOMPARE(QJsonDocument::fromJson(builder()->genJSON()).object()["template"].toObject()["letterboxColour"].toString().toUpper(),
                 QString("#FFFF0000"));
    }

    // ---- file dialogs ----

    // An image file goes to the active image zone and its canvas item as a
    // local address; a video file starts the still of the active video
    // zone without writing it; other zones take neither.
    void fileDialogsWriteTheActiveZone()
    {
        // In this document zone 0 is the text, zone 1 the video and zone 2 the image, and the
        // indexes below rely on that order.
        openHost({{"doc", document(kTypes)}});
        const QString png = picture(dir.filePath("picked/front.png"), Qt::darkCyan);
        QVERIFY(!png.isEmpty());
        activate(2);
        choose("newimagedialog", QUrl(png));
        QCOMPARE(zone(2).value("source").toString(), png);
        QCOMPARE(items("interfaceBoard").at(2)->property("source").toString(), png);
        // a text zone takes no image
        const QVariantMap textZone = zone(0);
        activate(0);
        choose("newimagedialog", QUrl(png));
        QCOMPARE(zone(0), textZone);
        // With the text zone active the video dialog must not start a still either. The picture's
        // address serves as well as a clip's, since the kind of the active zone decides.
        choose("fileDialogvideo", QUrl(png));
        QCOMPARE(builder()->pendingvideo(), QString());

        activate(1);
        const QVariantMap videoZone = zone(1);
        // No such clip is created, because just its address is compared. The pending value is
        // cleared at the end so that it does not outlast the checks.
        const QUrl clip = QUrl::fromLocalFile(dir.filePath("picked/clip.mp4"));
        choose("fileDialogvideo", clip);
        QCOMPARE(builder()->pendingvideo(), clip.toString());
        QCOMPARE(zone(1), videoZone);
        builder()->setPendingvideo(QString());
    }

    // Only files picked in the element are uploaded on save: a local
    // address that came with the stored document stays as it is.
    void savingUploadsOnlyPickedFiles()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        // The server is a member and is started only when it is not running yet, so it can outlive
        // a single test.
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(dir.path(), {"--demo-products", "5"}), qPrintable(m_server.errorString()));
        // Gives user 3 the right to write templates. The row is replaced if it already exists, so
        // the test does not depend on what the set-up left there.
        QVERIFY(SqlTest::exec("INSERT OR REPLACE INTO users (user_id, name, permissions) VALUES (3, 'Demo', ?)",
                              {QStringLiteral("{\"templates\":\"write\"}")}));
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setUsername(DevServerProcess::AdminUser);
        f.settings()->setPassword(DevServerProcess::AdminPassword);
        QVERIFY(f.settings()->saveSettings());
        // Both pictures exist on disk. The one that came with the document could therefore be
        // uploaded, and its absence from the server shows the rule at work and not an unreadable
        // file.
        const QString foreign = picture(dir.filePath("document/foreign.png"), Qt::darkRed);
        const QString picked = picture(dir.filePath("picked/chosen.png"), Qt::darkGreen);
        QVERIFY(!foreign.isEmpty() && !picked.isEmpty());
        QJsonObject a{{"type", "image"}, {"title", "Stored"}, {"x", 0}, {"y", 0}, {"width", 300}, {"height", 100},
                      {"source", foreign}, {"fillMode", "Stretch"}};
        QJsonObject b{{"type", "image"}, {"title", "Picked"}, {"x", 0}, {"y", 200}, {"width", 300}, {"height", 100},
                      {"source", ""}, {"fillMode", "Stretch"}};
        openHost({{"doc", templateOf({a, b})}, {"closable", true}});
        activate(1);
        choose("newimagedialog", QUrl(picked));
        saveSteps->take();
        click("savechanges");
        QTRY_VERIFY_WITH_TIMEOUT(!host()->property("stored").toString().isEmpty(), 30000);
        const QJsonArray zones = QJsonDocument::fromJson(host()->property("stored").toString().toUtf8())
                                     .object()["template"].toObject()["zones"].toArray();
        QVERIFY2(zones.at(1).toObject()["source"].toString().startsWith("ravel://templates/"),
                 qPrintable(host()->property("stored").toString()));
        QCOMPARE(zones.at(0).toObject()["source"].toString(), foreign);
        QStringList uploaded;
        // The server's media folder is searched with its subfolders and compared by file name
        // alone, so the test does not depend on where in the store an upload lands.
        QDirIterator it(dir.path() + "/devserver-store/media", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            uploaded << QFileInfo(it.next()).fileName();
        QVERIFY2(uploaded.contains("chosen.png"), qPrintable(uploaded.join(", ")));
        QVERIFY2(!uploaded.contains("foreign.png"), qPrintable(uploaded.join(", ")));
        // Waits for the remaining work to end before the test returns, so that clean-up does not
        // run in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 60000);
    }

    void screenshots()
    {
        openHost({{"doc", document(kTypes)}});
        click("addzone");
        ShellFixture::shoot(f.window(), "templatebuilder-addzone", ShellFixture::Still);
        click("addzonecancel");
        click("editsettings");
        ShellFixture::shoot(f.window(), "templatebuilder-setup", ShellFixture::Still);
        // The set-up closes only with a title, so one is filled in before OK. Each popup is closed
        // before the next is opened, which keeps it out of the following picture.
        page("templatetitlefield")->setProperty("text", "Window");
        click("setupok");
        QVERIFY(!isShown("setuptemplatepopup"));
        page("fontmanagerpopup")->setProperty("visible", true);
        ShellFixture::shoot(f.window(), "templatebuilder-fonts", ShellFixture::Still);
    }
};

RAVEL_TEST_MAIN(TestTemplateBuilderPopups)
#include "tst_templatebuilderpopups.moc"
