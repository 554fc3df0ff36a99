// The program's Qt Quick Controls 2 style: every document resolves through
// the style path and loads, the controls keep their sizes and state colours,
// and a page with one of each control renders without QML warnings.

#include "app/startup.h"
#include "common/logcapture.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {


// The qrc form of the style's folder, for comparing against the base URLs that QML contexts
// report; initTestCase() names the same folder by its ":/" resource path. The trailing slash
// matters, because callers append a bare document name such as "Button.qml".
const QString styleUrl = QStringLiteral("qrc:/UI/controlstyle/");

// RAVEL_SOURCE_DIR has to be a string literal, since it is joined to the path by literal
// concatenation at compile time. The gallery page is thus read from the source tree at run time,
// not from the resources.
QString galleryPath()
{
    return QStringLiteral(RAVEL_SOURCE_DIR "/tests/ui/controlstyle/ControlGallery.qml");
}

// The colour seen when `colour` (with its own alpha) is drawn at `opacity`
// over `background`.
QColor over(const QColor &colour, qreal opacity = 1.0, const QColor &background = Qt::white)
{
    // Plain source-over blending with an opaque result. For #485f73 at 0.3 over white, red is 72 *
    // 0.3 + 255 * 0.7 = 200, green 207 and blue 213, so a disabled button's face is expected at
    // about #c8cfd5.
    const qreal a = colour.alphaF() * opacity;
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// Compares channel by channel and ignores alpha. The default of 3 absorbs rounding in blending,
// yet keeps the style's close greys apart: #bdbebf and #c2c2c2 differ by 5 in red and do not
// match. A larger tolerance would start to merge such neighbours.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// QQuickWindow::grabWindow() gives a null image with the software renderer
// on the offscreen platform (its backing store has no image to hand over);
// the screen's copy of the window's next frame is taken then.
QImage grab(QQuickWindow *window)
{
    QImage image = window->grabWindow();
    // A platform that can read back its own frame stops here; the slower path below waits for a
    // real frame.
    if (!image.isNull())
        return image;
    // The spy has to exist before update() asks for a frame, or a frame swapped in between would
    // go unnoticed and the wait would run its full ten seconds.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    // A timeout is only reported, and the screen is still copied. The caller then gets whatever
    // the window last showed, so a later colour check fails with the warning beside it.
    if (!swapped.wait(10000))
        qWarning() << "the window rendered no frame";
    return window->screen()->grabWindow(window->winId()).toImage();
}

// Gives null for a null control and also for an object without a "contentItem" property, because
// an invalid QVariant converts to a null pointer. Callers use that null to fall back to another
// part of the control.
QObject *contentItemOf(QObject *control)
{
    return control ? control->property("contentItem").value<QObject *>() : nullptr;
}

// Searches the visual tree and the object tree (pop-ups live in the latter).
QObject *findNamed(QObject *root, const QString &name)
{
    // Depth first, returning the first match, with visual children tried before object children.
    // The two trees overlap, so an item can be visited twice, which costs time but does not change
    // the result. A null root ends the search with null.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Items declared in QML can have a visual parent that differs from their QObject parent, so
    // the walk over root->children() below would not reach them all by itself.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findNamed(child, name))
                return found;
        }
    }
    for (QObject *child : root->children()) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Appends matches in visual-tree order, parents before their children; the contains() test keeps
// an item from being listed twice. It follows childItems() alone, so a pop-up object that is not
// an item is not collected. `root` must not be null.
void collectNamed(QQuickItem *root, const QString &suffix, QList<QQuickItem *> *found)
{
    if (root->objectName().endsWith(suffix) && !found->contains(root))
        found->append(root);
    for (QQuickItem *child : root->childItems())
        collectNamed(child, suffix, found);
}

// The URL of the document in which `object` was written, or an empty string for null and for
// objects without a QML context. A control in a test snippet belongs to the snippet, so tests ask
// about a part inside the control, whose context is the style document that declares it.
QString documentOf(QObject *object)
{
    QQmlContext *context = object ? qmlContext(object) : nullptr;
    return context ? context->baseUrl().toString() : QString();
}

} // namespace

// Fixture for the style tests. initTestCase() selects the style, then starts the warning capture
// and the shared engine. A test builds its QML through create() or windowWith(), and cleanup()
// destroys that object and fails the test if QML warnings were logged. The gallery tests share one
// window and two screenshots, made on first use by renderGallery(). Qt Test calls a slot named
// with "_data" to fill the table of the slot it is named after, and runs cleanup() after each row.
class ControlStyleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after the last cleanup() has read the log. Resetting an empty pointer does nothing, so
    // this also holds when initTestCase() stopped before the capture was made.
    void cleanupTestCase() { m_log.reset(); }
    void cleanup();

    void styleSelection();
    void documentsResolve_data();
    void documentsResolve();
    void uncoveredControlsFallBack_data();
    void uncoveredControlsFallBack();
    void indicatorsResolve_data();
    void indicatorsResolve();
    void indicatorWithoutControl_data();
    void indicatorWithoutControl();
    void newerControlsApiStaysAvailable_data();
    void newerControlsApiStaysAvailable();
    void qmlWarningsAreCaught();


    void geometry_data();
    void geometry();
    void comboBoxRows_data();
    void comboBoxRows();
    void textFieldPlaceholder_data();
    void textFieldPlaceholder();
    void switchHandleFollowsPosition();

    void galleryRenders();
    void galleryColours_data();
    void galleryColours();

private:
    // The returned object belongs to m_object: do not delete it, and do not use it after the next
    // create() or after cleanup(). The default URL lies outside the style's folder, so
    // documentOf() can tell snippet objects from style objects.
    QObject *create(const QByteArray &qml, const QUrl &url = QUrl(QStringLiteral("file:///snippet.qml")));
    QQuickWindow *windowWith(const QByteArray &body);
    // Returns false when the page does not load or its window does not become active. m_sheet
    // stays null then, so the next caller tries again.
    bool renderGallery();
    QImage sheetFor(const QString &cell) const;

    // Created once in initTestCase() and owned by the fixture as its QObject child, so compiled
    // documents are shared between the tests.
    QQmlEngine *m_engine = nullptr;
    // What the current test created. It lives until the test's cleanup() or until another create()
    // replaces it.
    std::unique_ptr<QObject> m_object;
    // Kept apart from m_object on purpose: cleanup() must not destroy the gallery between rows,
    // because later rows look up item positions in it. QPointer turns null if the window is
    // deleted elsewhere.
    QPointer<QQuickWindow> m_gallery;
    // The gallery with its pop-ups open, taken before the focus cells are visited. A non-null
    // image also marks the gallery as rendered.
    QImage m_sheet;
    // A copy of m_sheet with each "_focus" cell replaced by a picture taken while that cell held
    // focus.
    QImage m_focusSheet;
    std::unique_ptr<LogCapture> m_log;
    QString m_shotDir;
};

void ControlStyleTest::initTestCase()
{
    // Qt Quick Controls settles on its style when the module is first loaded, so this has to come
    // before any document that imports QtQuick.Controls.
    QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));
    // The geometry rows compare text widths and font families, so a run without the program's
    // fonts is stopped here; Qt Test skips the test functions when initTestCase() fails.
    QVERIFY(Startup::loadFonts() > 0);
    // Started before the engine exists, so that no document is loaded uncaptured.
    m_log = std::make_unique<LogCapture>(LogCapture::qmlWarnings);
    m_engine = new QQmlEngine(this);
    m_shotDir = TestEnv::root() + QStringLiteral("/screenshots");
    // mkpath() also succeeds when the folder is already there, so repeated runs reuse it.
    QVERIFY(QDir().mkpath(m_shotDir));
}

void ControlStyleTest::cleanup()
{
    // The object goes first, so a warning raised while its bindings are torn down is still in the
    // log read next and counts against the test that caused it.
    m_object.reset();
    // take() also empties the log, so one row's warnings are not reported again for the next. The
    // check sits here and not in the tests, which is why several test bodies look as if they
    // verify very little.
    const QStringList warnings = m_log->take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QObject *ControlStyleTest::create(const QByteArray &qml, const QUrl &url)
{
    QQmlComponent component(m_engine);
    component.setData(qml, url);
    // Gives null when the text does not compile or an object cannot be built. The error string is
    // logged then, since the caller's QVERIFY would show just a null pointer.
    QObject *object = component.create();
    if (!object)
        qWarning().noquote() << "QQmlComponent:" << component.errorString();
    // Takes ownership, even of null. The previous object is destroyed at this point, after the new
    // one has been built, so both exist for a moment.
    m_object.reset(object);
    return object;
}

// A visible window holding `body`; the window is the test's object.
QQuickWindow *ControlStyleTest::windowWith(const QByteArray &body)
{
    // `body` is pasted in as child content of the Window, so it must be a complete QML object. The
    // 2.15 import makes properties from later revisions of the controls usable in it.
    QObject *object = create("import QtQuick 2.15\nimport QtQuick.Window 2.2\nimport QtQuick.Controls 2.15\n"
                             "Window { width: 400; height: 400; visible: true\n"
                             + body + "\n}");
    // Null when create() failed or the root is not a window; callers check the returned pointer
    // before using it.
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (window) {
        window->requestActivate();
        // A window that stays inactive is reported but still returned, because layout tests work
        // without it. Tests that need active focus fail at their own focus check.
        if (!QTest::qWaitForWindowActive(window))
            qWarning() << "window did not become active";
        window->grabWindow(); // polishes and lays out every item
    }
    return window;
}

void ControlStyleTest::styleSelection()
{
    // The style was set as a path, ":/UI/controlstyle", and name() reports the last path element.
    QCOMPARE(QQuickStyle::name(), QStringLiteral("controlstyle"));
    QVERIFY(QFile::exists(QStringLiteral(":/UI/controlstyle/Button.qml")));
    // The directory holds control documents only: each one loads.
    const QStringList entries = QDir(QStringLiteral(":/UI/controlstyle")).entryList(QDir::Files);
    // With an empty listing the loop below would pass without having checked a document.
    QVERIFY(!entries.isEmpty());
    for (const QString &entry : entries) {
        // Also catches stray files, such as a qmldir or an image, that end up in the style's
        // resource folder.
        QVERIFY2(entry.endsWith(QLatin1String(".qml")), qPrintable(entry));
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/UI/controlstyle/") + entry));
        // A component may still be loading after its constructor returns, and isReady() is false
        // until then. The retrying macro runs the event loop while it waits.
        QTRY_VERIFY(!component.isLoading());
        // Loading compiles the document and the types it uses, but creates no object. Errors in
        // bindings are left to the tests that instantiate the controls.
        QVERIFY2(component.isReady(), qPrintable(entry + QLatin1Char(' ') + component.errorString()));
    }
}

// Two rows per control, 19 controls and 38 rows in total. A control added to the style needs its
// name in this list to be covered here.
void ControlStyleTest::documentsResolve_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("besideControls1");

    const char *controls[] = {"Button",       "ToolButton",     "TabButton",     "TextField",     "TextArea",
                              "SpinBox",      "ComboBox",       "Tumbler",       "MenuItem",      "ToolTip",
                              "CheckBox",     "RadioButton",    "Switch",        "ItemDelegate",  "CheckDelegate",
                              "RadioDelegate", "SwitchDelegate", "SwipeDelegate", "GroupBox"};
    // The tags become "Button" and "QQC2.Button", so one variant can be run by name from the
    // command line.
    for (const char *control : controls) {
        QTest::addRow("%s", control) << QString::fromLatin1(control) << false;
        QTest::addRow("QQC2.%s", control) << QString::fromLatin1(control) << true;
    }
}

// A control created through QtQuick.Controls, unqualified or as QQC2 beside
// Controls 1 (as the desktop pages import it), is built by our document.
void ControlStyleTest::documentsResolve()
{
    QFETCH(QString, control);
    QFETCH(bool, besideControls1);

    // Ids cannot be read from C++, so the root carries the control in property `c`. This also
    // reaches ToolTip, which is a pop-up and no visual child of the Item. With Controls 1 imported
    // as well, an unqualified Button would be the Controls 1 type, hence the QQC2 prefix.
    const QByteArray qml = besideControls1
                               ? "import QtQuick 2.6\nimport QtQuick.Controls 1.4\nimport QtQuick.Controls 2.0 as QQC2\n"
                                 "Item { property var c: inner\n QQC2." + control.toLatin1() + " { id: inner } }"
                               : "import QtQuick 2.6\nimport QtQuick.Controls 2.0\n"
                                 "Item { property var c: inner\n " + control.toLatin1() + " { id: inner } }";
    QObject *root = create(qml);
    QVERIFY(root);
    QObject *instance = root->property("c").value<QObject *>();
    QVERIFY(instance);
    // Text inputs are their own content; their background or placeholder
    // comes from the document.
    QObject *visual = contentItemOf(instance);
    // The order matters: the content item is tried first, then the background, then the first
    // visual child. value(0) gives null on an empty list, documentOf() then gives an empty string,
    // and the comparison below fails.
    if (!visual)
        visual = instance->property("background").value<QObject *>();
    if (!visual)
        visual = qobject_cast<QQuickItem *>(instance)->childItems().value(0);
    // For Button the expected URL is "qrc:/UI/controlstyle/Button.qml". A control that fell back
    // to Qt's own style would show a path inside Qt's module instead.
    QCOMPARE(documentOf(visual), styleUrl + control + QStringLiteral(".qml"));
}

// Controls for which the style has no document. If one of them gets a document later, its row here
// fails and the name belongs in documentsResolve_data().
void ControlStyleTest::uncoveredControlsFallBack_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("ProgressBar") << QStringLiteral("ProgressBar");
    QTest::newRow("ScrollIndicator") << QStringLiteral("ScrollIndicator");
    QTest::newRow("Slider") << QStringLiteral("Slider");
    QTest::newRow("Frame") << QStringLiteral("Frame");
}

void ControlStyleTest::uncoveredControlsFallBack()
{
    QFETCH(QString, control);
    QObject *root = create("import QtQuick 2.6\nimport QtQuick.Controls 2.0\n"
                           "Item { property var c: inner\n " + control.toLatin1() + " { id: inner } }");
    QVERIFY(root);
    QObject *instance = root->property("c").value<QObject *>();
    QVERIFY(instance);
    // The background comes first here, the reverse of documentsResolve(), with the content item as
    // the fallback. Either is a part written in the document under test.
    QObject *visual = instance->property("background").value<QObject *>();
    if (!visual)
        visual = contentItemOf(instance);
    QVERIFY(visual);
    const QString document = documentOf(visual);
    // Both halves are needed: the first rules out our style, the second requires Qt's Controls 2
    // folder, so an empty URL from a missing context does not pass.
    QVERIFY2(!document.startsWith(styleUrl) && document.contains(QLatin1String("/QtQuick/Controls.2/")),
             qPrintable(document));
}

// Three indicator documents serve two controls each, a button and its list delegate, so a change
// to one indicator shows in both.
void ControlStyleTest::indicatorsResolve_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("indicator");
    QTest::newRow("CheckBox") << "CheckBox" << "CheckIndicator";
    QTest::newRow("RadioButton") << "RadioButton" << "RadioIndicator";
    QTest::newRow("Switch") << "Switch" << "SwitchIndicator";
    QTest::newRow("CheckDelegate") << "CheckDelegate" << "CheckIndicator";
    QTest::newRow("RadioDelegate") << "RadioDelegate" << "RadioIndicator";
    QTest::newRow("SwitchDelegate") << "SwitchDelegate" << "SwitchIndicator";
}

// The two-state controls take their indicator from the document beside them.
void ControlStyleTest::indicatorsResolve()
{
    QFETCH(QString, control);
    QFETCH(QString, indicator);
    QObject *root = create("import QtQuick 2.6\nimport QtQuick.Controls 2.0\n"
                           "Item { property var c: inner\n " + control.toLatin1() + " { id: inner } }");
    QVERIFY(root);
    auto *item = root->property("c").value<QObject *>()->property("indicator").value<QQuickItem *>();
    QVERIFY(item);
    // The indicator draws its state from the control it is given, so it has to point back at the
    // very control that holds it. An indicator wired to another object, or to none, would stay in
    // its resting look.
    QCOMPARE(item->property("control").value<QObject *>(), root->property("c").value<QObject *>());
    const QList<QQuickItem *> parts = item->childItems();
    QVERIFY(!parts.isEmpty());
    // The indicator item itself is declared in the control's document, for instance CheckBox.qml.
    // Its children are declared in CheckIndicator.qml, so the first child is the one to ask.
    QCOMPARE(documentOf(parts.first()), styleUrl + indicator + QStringLiteral(".qml"));
}

void ControlStyleTest::indicatorWithoutControl_data()
{
    QTest::addColumn<QString>("indicator");
    QTest::newRow("check") << QStringLiteral("CheckIndicator");
    QTest::newRow("radio") << QStringLiteral("RadioIndicator");
    QTest::newRow("switch") << QStringLiteral("SwitchIndicator");
}

// An indicator not yet given its control shows the resting look quietly.
void ControlStyleTest::indicatorWithoutControl()
{
    QFETCH(QString, indicator);
    // Loaded by URL and not through a control, so the `control` property keeps its initial value.
    // A binding that reads a missing control without a guard logs a warning, which cleanup() turns
    // into a failure.
    QQmlComponent component(m_engine, QUrl(styleUrl + indicator + QStringLiteral(".qml")));
    m_object.reset(component.create());
    QVERIFY2(m_object, qPrintable(component.errorString()));
    // All three indicators share a height of 28, so the controls that hold them line up.
    QCOMPARE(m_object->property("implicitHeight").toReal(), 28.0);
}

// Each row is a whole control that sets properties from later revisions of the templates. The text
// is QML, so a wrong property name shows up when the row runs and not at compile time.
void ControlStyleTest::newerControlsApiStaysAvailable_data()
{
    QTest::addColumn<QByteArray>("control");

    QTest::newRow("button icon and display")
        << QByteArray("Button { text: 'b'; icon.name: 'edit'; display: AbstractButton.TextOnly }");
    QTest::newRow("tool button action") << QByteArray("ToolButton { action: Action { text: 'Go' } }");
    QTest::newRow("editable combo box") << QByteArray("ComboBox { editable: true; model: ['a', 'b'] }");
    QTest::newRow("item delegate icon") << QByteArray("ItemDelegate { text: 'x'; icon.source: '' }");
    QTest::newRow("check box next state")
        << QByteArray("CheckBox { tristate: true; nextCheckState: function() { return Qt.Checked } }");
    QTest::newRow("text field placeholder colour") << QByteArray("TextField { placeholderTextColor: 'red' }");
    QTest::newRow("spin box wheel") << QByteArray("SpinBox { editable: true; wheelEnabled: true }");
    QTest::newRow("attached tool tip")
        << QByteArray("Button { text: 'b'; ToolTip.text: 'tip'; ToolTip.delay: 0; ToolTip.timeout: 1000 }");
    QTest::newRow("group box insets") << QByteArray("GroupBox { title: 'g'; topInset: 2 }");
}

// Pages import Qt Quick Controls 2.15: properties that the templates gained
// after 2.0 must stay usable on the style's controls.
void ControlStyleTest::newerControlsApiStaysAvailable()
{
    QFETCH(QByteArray, control);
    // Assigning an unknown property makes the component fail to load, so windowWith() returns
    // null. Problems that arise when the bindings run are left to cleanup().
    QQuickWindow *window = windowWith("Column { " + control + " }");
    QVERIFY(window);
}

// The warning check of these tests sees a broken binding.
void ControlStyleTest::qmlWarningsAreCaught()
{
    // A reference error in a binding does not stop creation: the object exists, the property keeps
    // its default and the engine logs a warning.
    QVERIFY(create("import QtQuick 2.6\nItem { property int n: undefinedThing.width }"));
    // Reading the log here also empties it. Without that, the warning provoked on purpose would
    // make cleanup() fail this very test.
    QVERIFY(!m_log->take().isEmpty());
}

// A row yields one number, so two measures are often packed as first * 1000 + second: 100040 means
// 100 wide and 40 high. This works while the second value stays below 1000. Rows whose expression
// is a condition expect 1.0, the number a true result converts to.
void ControlStyleTest::geometry_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    // `c` is the control, `ref` a plain "Liberation Sans" text of `text`.
    const QString shortText = QStringLiteral("Ok");
    const QString longText = QStringLiteral("A rather long label for this control");
    QTest::newRow("button minimum") << QByteArray("Button { text: ref.text }") << shortText
                                    << "c.implicitWidth * 1000 + c.implicitHeight" << 100040.0;
    QTest::newRow("button grows with text") << QByteArray("Button { text: ref.text }") << longText
                                            << "c.implicitWidth - ref.implicitWidth" << 16.0;
    // The page asks for 40 pixels and the button's text keeps the style's size, so the difference
    // is 0. The label row further down expects the opposite, with the page's size taken over.
    QTest::newRow("button ignores page font") << QByteArray("Button { text: ref.text; font.pixelSize: 40 }")
                                              << shortText << "c.contentItem.font.pixelSize - ref.font.pixelSize"
                                              << 0.0;
    QTest::newRow("button text family") << QByteArray("Button { text: ref.text }") << shortText
                                        << "c.contentItem.font.family === 'Liberation Sans'" << 1.0;
    QTest::newRow("tool button minimum") << QByteArray("ToolButton { }") << shortText
                                         << "c.implicitWidth * 1000 + c.implicitHeight" << 40040.0;
    QTest::newRow("tab button width") << QByteArray("TabButton { text: ref.text }") << longText
                                      << "c.implicitWidth - ref.implicitWidth" << 12.0;
    QTest::newRow("label takes page font") << QByteArray("Label { text: ref.text; font.pixelSize: 40 }") << shortText
                                           << "c.font.pixelSize" << 40.0;
    QTest::newRow("label family") << QByteArray("Label { text: ref.text }") << shortText
                                  << "c.font.family === 'Liberation Sans' && Qt.colorEqual(c.color, '#26282a')"
                                     " && Qt.colorEqual(c.linkColor, '#45a7d7')"
                                  << 1.0;
    QTest::newRow("text field default width") << QByteArray("TextField { }") << shortText
                                              << "c.implicitWidth * 1000 + c.implicitHeight" << 200040.0;
    // The placeholder is the long text twice in one run. Its width need not be exactly twice that
    // of a single run, so the row tests a bound slightly below the usual 16 pixels of padding.
    QTest::newRow("text field long placeholder") << QByteArray("TextField { placeholderText: ref.text + ref.text }")
                                                 << longText << "c.implicitWidth > 2 * ref.implicitWidth + 15" << 1.0;
    QTest::newRow("text area with placeholder") << QByteArray("TextArea { placeholderText: ref.text }") << longText
                                                << "c.implicitWidth - ref.implicitWidth" << 16.0;
    QTest::newRow("spin box minimum") << QByteArray("SpinBox { }") << shortText
                                      << "c.implicitWidth * 1000 + c.implicitHeight" << 140040.0;
    // 46 pixels on the left and 46 on the right, which leaves 108 of the 200 for the number.
    QTest::newRow("spin box text inset") << QByteArray("SpinBox { width: 200 }") << shortText
                                         << "c.contentItem.x * 1000 + (c.width - c.contentItem.x - c.contentItem.width)"
                                         << 46046.0;
    // With `from` above `to` the validator still needs its bounds in ascending order: 0 * 1000 +
    // 10 = 10. Bounds passed on unsorted would give 10 * 1000 + 0 = 10000.
    QTest::newRow("spin box reversed range") << QByteArray("SpinBox { from: 10; to: 0 }") << shortText
                                             << "c.validator.bottom * 1000 + c.validator.top" << 10.0;
    QTest::newRow("combo box minimum") << QByteArray("ComboBox { }") << shortText
                                       << "c.implicitWidth * 1000 + c.implicitHeight" << 120040.0;
    // The arrow starts 12 pixels from the left edge, and the text keeps 8 pixels more than the
    // arrow's width clear on that side. The next row checks the same 8 without mirroring.
    QTest::newRow("mirrored combo box") << QByteArray("ComboBox { width: 200; LayoutMirroring.enabled: true }")
                                        << shortText << "c.indicator.x * 1000 + c.contentItem.leftPadding - c.indicator.width"
                                        << 12008.0;
    QTest::newRow("combo box text keeps clear of arrow") << QByteArray("ComboBox { width: 200 }") << shortText
                                                         << "c.contentItem.rightPadding - c.indicator.width" << 8.0;
    // In a mirrored box 200 wide the plus button moves to x = 0 and the minus button to x = 160,
    // so 0 * 1000 + 160.
    QTest::newRow("mirrored spin box") << QByteArray("SpinBox { width: 200; LayoutMirroring.enabled: true }")
                                       << shortText << "c.up.indicator.x * 1000 + c.down.indicator.x" << 160.0;
    QTest::newRow("check box width") << QByteArray("CheckBox { text: ref.text }") << shortText
                                     << "c.implicitWidth - ref.implicitWidth" << 46.0;
    QTest::newRow("check box height") << QByteArray("CheckBox { text: ref.text }") << shortText
                                      << "c.implicitHeight" << 40.0;
    QTest::newRow("check box ignores page font") << QByteArray("CheckBox { text: ref.text; font.pixelSize: 40 }")
                                                 << shortText << "c.contentItem.font.pixelSize - ref.font.pixelSize"
                                                 << 0.0;
    QTest::newRow("radio button width") << QByteArray("RadioButton { text: ref.text }") << shortText
                                        << "c.implicitWidth - ref.implicitWidth" << 46.0;
    // 28 more than the check box's 46, because the switch's track is 56 wide where the check box's
    // square is 28.
    QTest::newRow("switch width") << QByteArray("Switch { text: ref.text }") << shortText
                                  << "c.implicitWidth - ref.implicitWidth" << 74.0;
    // Without text the 28 wide box is centred: (100 - 28) / 2 = 36.
    QTest::newRow("check box without text centres box") << QByteArray("CheckBox { width: 100 }") << shortText
                                                        << "c.indicator.x" << 36.0;
    // The box sits 6 pixels from the right edge, 200 - 6 - 28 = 166, and the text leaves 34 pixels
    // free there, the box and its 6 pixel margin.
    QTest::newRow("mirrored check box") << QByteArray("CheckBox { width: 200; text: ref.text; LayoutMirroring.enabled: true }")
                                        << shortText << "c.indicator.x * 1000 + c.contentItem.rightPadding"
                                        << 166034.0;
    // The height is 40 or the text's height plus 24, whichever is larger. Subtracting that maximum
    // leaves 0 when the rule holds, so just the width of 100 remains in the result.
    QTest::newRow("item delegate minimum") << QByteArray("ItemDelegate { text: ref.text }") << shortText
                                           << "c.implicitWidth * 1000 + c.implicitHeight - Math.max(40, ref.implicitHeight + 24)" << 100000.0;
    QTest::newRow("item delegate keeps weight only")
        << QByteArray("ItemDelegate { text: ref.text; font.weight: Font.DemiBold; font.pixelSize: 40 }") << shortText
        << "c.contentItem.font.weight === Font.DemiBold && c.contentItem.font.pixelSize === ref.font.pixelSize" << 1.0;
    QTest::newRow("check delegate width") << QByteArray("CheckDelegate { text: ref.text }") << longText
                                          << "c.implicitWidth - ref.implicitWidth" << 64.0;
    // The 28 high indicator plus 24, so a one-line check row is taller than a plain item row of
    // 40.
    QTest::newRow("check delegate height") << QByteArray("CheckDelegate { text: ref.text }") << shortText
                                           << "c.implicitHeight" << 52.0;
    QTest::newRow("radio delegate width") << QByteArray("RadioDelegate { text: ref.text }") << longText
                                          << "c.implicitWidth - ref.implicitWidth" << 64.0;
    QTest::newRow("switch delegate width") << QByteArray("SwitchDelegate { text: ref.text }") << longText
                                           << "c.implicitWidth - ref.implicitWidth" << 92.0;
    // The same centring as for the check box, with the wider track: (200 - 56) / 2 = 72.
    QTest::newRow("switch delegate without text centres")
        << QByteArray("SwitchDelegate { width: 200 }") << shortText << "c.indicator.x" << 72.0;
    QTest::newRow("mirrored check delegate")
        << QByteArray("CheckDelegate { width: 200; text: ref.text; LayoutMirroring.enabled: true }") << shortText
        << "c.indicator.x * 1000 + c.contentItem.leftPadding" << 12040.0;
    // 36 wider and 24 higher than the bare text, packed into one number.
    QTest::newRow("swipe delegate size") << QByteArray("SwipeDelegate { text: ref.text }") << shortText
                                         << "(c.implicitWidth - ref.implicitWidth) * 1000 + c.implicitHeight - ref.implicitHeight"
                                         << 36024.0;
    QTest::newRow("group box without title") << QByteArray("GroupBox { }") << shortText
                                             << "c.topPadding * 1000 + c.background.y" << 12000.0;
    // With a title the frame starts 6 pixels below the text, and the content 12 pixels further
    // down at 18. Without a title, as the row above shows, the frame starts at the very top.
    QTest::newRow("group box with title")
        << QByteArray("GroupBox { title: ref.text; Rectangle { implicitWidth: 150; implicitHeight: 30 } }") << shortText
        << "(c.background.y - ref.implicitHeight) * 1000 + c.contentItem.y - ref.implicitHeight" << 6018.0;
    // Width is 150 + 24 = 174. Height without the title's text is 30 for the child, 18 above it
    // and 12 below, so 60.
    QTest::newRow("group box takes its one child's size")
        << QByteArray("GroupBox { title: ref.text; Rectangle { implicitWidth: 150; implicitHeight: 30 } }") << shortText
        << "c.implicitWidth * 1000 + c.implicitHeight - ref.implicitHeight" << 174060.0;
    QTest::newRow("group box as wide as its title") << QByteArray("GroupBox { title: ref.text }") << longText
                                                    << "c.implicitWidth - ref.implicitWidth" << 24.0;
    QTest::newRow("tumbler keeps its first index") << QByteArray("Tumbler { model: 10; currentIndex: 3 }") << shortText
                                                   << "c.currentIndex" << 3.0;
    QTest::newRow("tumbler rows") << QByteArray("Tumbler { model: 10 }") << shortText
                                  << "c.contentItem.delegateHeight" << 40.0;
    // No room is kept for a check mark: 0 * 1000 + 200. The next row shows the indent of a
    // checkable item, which equals the indicator's width plus the spacing.
    QTest::newRow("menu item not checkable") << QByteArray("MenuItem { text: ref.text }") << shortText
                                             << "c.contentItem.leftPadding * 1000 + c.implicitWidth" << 200.0;
    QTest::newRow("menu item checkable indents")
        << QByteArray("MenuItem { text: ref.text; checkable: true }") << shortText
        << "c.contentItem.leftPadding - c.indicator.width - c.spacing" << 0.0;
}

// Sizes, paddings and font rules of the controls, measured against a plain
// text in the style's font.
void ControlStyleTest::geometry()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, text);
    QFETCH(QString, expression);
    QFETCH(double, expected);

    // Inserts the id right after the first brace, so "Button { text: ref.text }" becomes "Button {
    // id: c; text: ref.text }". Later braces belong to nested objects and stay as they are; a row
    // must therefore begin with the measured control itself.
    const int brace = control.indexOf('{');
    const QByteArray withId = control.left(brace + 1) + " id: c;" + control.mid(brace + 1);
    // The text is pasted between single quotes, so a row's text must not contain a quote or a
    // backslash. The root has no window, which is enough for reading implicit sizes and paddings.
    QObject *root = create("import QtQuick 2.6\nimport QtQuick.Controls 2.0\nItem {\n"
                           "Text { id: ref; font.family: 'Liberation Sans'; text: '" + text.toUtf8() + "' }\n"
                           + withId + "\n"
                           "function check() { return " + expression.toUtf8() + " }\n}");
    QVERIFY(root);
    QVariant result;
    // A function written in QML returns its result as a QVariant, so the return argument has to be
    // one. The call fails if `check` does not exist.
    QVERIFY(QMetaObject::invokeMethod(root, "check", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toDouble(), expected);
}

// The model comes in three shapes: plain strings, script objects and a ListModel. The last two
// need textRole to say which field is shown. The test makes entry 1 current, so a row needs at
// least two entries.
void ControlStyleTest::comboBoxRows_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("strings") << QByteArray("model: ['Red', 'Green', 'Blue']") << QStringList{"Red", "Green", "Blue"};
    QTest::newRow("objects with text role")
        << QByteArray("textRole: 'name'; model: [{ name: 'Oak', id: 1 }, { name: 'Ash', id: 2 }, { name: 'Elm', id: 3 }]")
        << QStringList{"Oak", "Ash", "Elm"};
    QTest::newRow("list model with text role")
        << QByteArray("textRole: 'name'; model: ListModel { ListElement { name: 'North' } ListElement { name: 'South' }"
                      " ListElement { name: 'West' } }")
        << QStringList{"North", "South", "West"};
}

// The open list shows one row per entry, the current one in demi-bold and the
// highlighted one with the delegate's highlight; rows exist only while open.
void ControlStyleTest::comboBoxRows()
{
    QFETCH(QByteArray, setup);
    QFETCH(QStringList, rows);

    QQuickWindow *window = windowWith("ComboBox { objectName: 'combo'; width: 150; currentIndex: 1; " + setup + " }");
    QVERIFY(window);
    QObject *combo = window->findChild<QObject *>(QStringLiteral("combo"));
    QVERIFY(combo);
    // Entry 1 is current from the start, so the closed box has to show its text before the list
    // has ever been opened.
    QCOMPARE(combo->property("displayText").toString(), rows.at(1));
    QObject *popup = combo->property("popup").value<QObject *>();
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    QVERIFY(list);
    // No delegates are made for a list that has not been opened; the same is checked again after
    // closing.
    QCOMPARE(list->property("count").toInt(), 0);

    QVERIFY(QMetaObject::invokeMethod(popup, "open"));
    // The returned image is not used. Rendering forces the list to be polished, and that is when
    // it creates its rows.
    window->grabWindow();
    QCOMPARE(list->property("count").toInt(), rows.size());
    // The list overlaps the box by one pixel, so that their borders do not add up to a double
    // line.
    QCOMPARE(popup->property("y").toReal(), combo->property("height").toReal() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        QQuickItem *row = nullptr;
        // itemAtIndex() gives null for an entry whose row has not been created, so QVERIFY(row)
        // has to come before the row is read.
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i)));
        QVERIFY(row);
        QCOMPARE(row->property("text").toString(), rows.at(i));
        // The rows come from the style's own ItemDelegate, so its colours and fonts hold in the
        // list as well.
        QCOMPARE(documentOf(contentItemOf(row)), styleUrl + QStringLiteral("ItemDelegate.qml"));
        const QFont font = contentItemOf(row)->property("font").value<QFont>();
        QCOMPARE(font.weight(), i == 1 ? int(QFont::DemiBold) : int(QFont::Normal));
        QCOMPARE(row->property("highlighted").toBool(), i == combo->property("highlightedIndex").toInt());
    }

    QVERIFY(QMetaObject::invokeMethod(popup, "close"));
    window->grabWindow();
    QCOMPARE(list->property("count").toInt(), 0);
}

// The placeholder hides as soon as there is typed or composing text. A focused empty field keeps
// it when aligned left or right, but a centred one hides it, since the cursor would stand in the
// middle of the words.
void ControlStyleTest::textFieldPlaceholder_data()
{
    QTest::addColumn<QByteArray>("alignment");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<bool>("visible");

    QTest::newRow("left, empty") << QByteArray("AlignLeft") << false << QString() << QString() << true;
    QTest::newRow("left, empty, focused") << QByteArray("AlignLeft") << true << QString() << QString() << true;
    QTest::newRow("right, empty, focused") << QByteArray("AlignRight") << true << QString() << QString() << true;
    QTest::newRow("centred, empty") << QByteArray("AlignHCenter") << false << QString() << QString() << true;
    QTest::newRow("centred, empty, focused") << QByteArray("AlignHCenter") << true << QString() << QString() << false;
    QTest::newRow("left, typed") << QByteArray("AlignLeft") << true << QStringLiteral("x") << QString() << false;
    QTest::newRow("left, composing") << QByteArray("AlignLeft") << true << QString() << QStringLiteral("ni") << false;
}

void ControlStyleTest::textFieldPlaceholder()
{
    QFETCH(QByteArray, alignment);
    QFETCH(bool, focused);
    QFETCH(QString, typed);
    QFETCH(QString, preedit);
    QFETCH(bool, visible);

    QQuickWindow *window = windowWith("TextField { objectName: 'field'; placeholderText: 'Search'; "
                                      "horizontalAlignment: TextInput." + alignment + " }");
    QVERIFY(window);
    auto *field = window->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(field);
    QQuickItem *placeholder = nullptr;
    // The placeholder is found by the text it shows. This assumes that no other child item shows
    // "Search"; if one did, the last in the list would be taken.
    for (QQuickItem *child : field->childItems()) {
        if (child->property("text").toString() == QLatin1String("Search"))
            placeholder = child;
    }
    QVERIFY(placeholder);
    QCOMPARE(placeholder->position(), QPointF(10, 6));

    if (focused)
        field->forceActiveFocus(Qt::MouseFocusReason);
    // Keys go to the window and reach the field through its active focus, so a row that types text
    // must also set `focused`. toLatin1() limits the typed text to Latin-1 characters.
    for (const QChar ch : typed)
        QTest::keyClick(window, ch.toLatin1());
    if (!preedit.isEmpty()) {
        // Text still being composed by an input method is not part of the field's `text` property.
        // A placeholder bound to an empty `text` alone would stay visible underneath it.
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(field, &event);
    }
    // Fails as well when the window did not become active, so a false result below is not put down
    // to the placeholder.
    QCOMPARE(field->hasActiveFocus(), focused);
    QCOMPARE(placeholder->isVisible(), visible);

    // The border follows any focus, mouse focus included.
    auto *background = field->property("background").value<QObject *>();
    QCOMPARE(background->property("border").value<QObject *>()->property("width").toInt(), focused ? 2 : 1);
}

// The handle's centre follows the switch's position across the track; it
// follows directly while the switch is held and glides after a release.
void ControlStyleTest::switchHandleFollowsPosition()
{
    QQuickWindow *window = windowWith("Switch { objectName: 'sw' }");
    QVERIFY(window);
    auto *control = window->findChild<QQuickItem *>(QStringLiteral("sw"));
    QVERIFY(control);
    auto *indicator = control->property("indicator").value<QQuickItem *>();
    QVERIFY(indicator);
    // The handle is taken as the second child, after the track. Reordering the children in the
    // indicator document breaks this test.
    QQuickItem *handle = indicator->childItems().at(1);
    QCOMPARE(handle->x(), 0.0);

    // `down` is set by hand to stand for a held switch. The handle then jumps, so its new place
    // can be read straight after the change, without running the event loop.
    control->setProperty("down", true);
    control->setProperty("checked", true);
    QCOMPARE(handle->x(), 28.0);
    control->setProperty("checked", false);
    QCOMPARE(handle->x(), 0.0);

    // Released, the same change starts an animation. No events are processed before the next
    // check, so the handle cannot have arrived at 28 yet.
    control->setProperty("down", false);
    control->setProperty("checked", true);
    QVERIFY(handle->x() < 28.0); // under way, not there yet
}

bool ControlStyleTest::renderGallery()
{
    // Rendering takes seconds, while galleryColours() runs for many rows, so the pictures are made
    // once and reused.
    if (!m_sheet.isNull())
        return true;
    QQmlComponent component(m_engine, QUrl::fromLocalFile(galleryPath()));
    m_gallery = qobject_cast<QQuickWindow *>(component.create());
    if (!m_gallery) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    connect(this, &QObject::destroyed, m_gallery.data(), &QObject::deleteLater);
    m_gallery->requestActivate();
    if (!QTest::qWaitForWindowActive(m_gallery))
        return false;
    // Opened before the first picture, so that pop-up cells such as "ComboBox_open" and
    // "ToolTip_open" are part of the same sheet.
    QMetaObject::invokeMethod(m_gallery, "openPopups");
    m_sheet = grab(m_gallery);

    // One control at a time holds keyboard focus: grab each focus cell in
    // turn and paste it onto a copy of the sheet.
    m_focusSheet = m_sheet;
    QPainter painter(&m_focusSheet);
    QList<QQuickItem *> items;
    collectNamed(m_gallery->contentItem(), QStringLiteral("_focus"), &items);
    for (QQuickItem *item : items) {
        // The controls show their focus look for keyboard reasons such as Tab; a mouse reason
        // would set the focus without it. Taking focus also removes it from the previous item.
        item->forceActiveFocus(Qt::TabFocusReason);
        const QImage shot = grab(m_gallery);
        // The cell is widened by 4 pixels on each side, so a frame drawn just outside the item
        // comes along: a 100 by 40 item gives 108 by 48. Scene coordinates are used directly as
        // image pixels, which presumes a device pixel ratio of 1.
        const QRect cell = item->mapRectToScene(QRectF(-4, -4, item->width() + 8, item->height() + 8)).toAlignedRect();
        painter.drawImage(cell.topLeft(), shot.copy(cell));
    }
    // The painter has to finish before the image is saved or copied by the tests.
    painter.end();
    return true;
}

// Cells named "..._focus" look focused in m_focusSheet alone. Other cells are read from the
// untouched sheet, so a pasted neighbour cannot affect them.
QImage ControlStyleTest::sheetFor(const QString &cell) const
{
    return cell.endsWith(QLatin1String("_focus")) ? m_focusSheet : m_sheet;
}

// The page with one control per state renders under the style without a
// single QML warning, every row with something drawn; the screenshots are
// kept in the test's folder.
void ControlStyleTest::galleryRenders()
{
    QVERIFY(renderGallery());
    QVERIFY(!m_sheet.isNull());
    QVERIFY(m_sheet.save(m_shotDir + QStringLiteral("/gallery.png")));
    QVERIFY(m_focusSheet.save(m_shotDir + QStringLiteral("/gallery-focus.png")));

    // One picture per control row, every state side by side.
    QList<QQuickItem *> items;
    // A gallery row has one "_normal" cell, which stands for the whole row here.
    collectNamed(m_gallery->contentItem(), QStringLiteral("_normal"), &items);
    // Guards against a page that loads but holds few or no cells, in which case the loop below
    // would check next to nothing.
    QVERIFY(items.size() > 20);
    for (QQuickItem *item : items) {
        const QString name = item->objectName();
        QQuickItem *row = item->parentItem()->parentItem()->parentItem(); // loader, cell, row
        const QRect rect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))
                               .toAlignedRect()
                               .adjusted(-4, -4, 4, 4);
        // Cut from the focus sheet, so the row's picture shows the focused state along with the
        // others.
        const QImage picture = m_focusSheet.copy(rect);
        // Something is drawn on the page's background in every row.
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += picture.pixel(x, y) != background ? 1 : 0;
        QVERIFY2(drawn > 0, qPrintable(name));
        // The file is named by the part before the first underscore: "Button_normal" is saved as
        // "Button.png".
        QVERIFY(picture.save(m_shotDir + QLatin1Char('/') + name.section(QLatin1Char('_'), 0, 0) + QStringLiteral(".png")));
    }
    qInfo().noquote() << "screenshots in" << m_shotDir;
}

// A region is given in the item's own coordinates, so rows do not depend on where the page places
// the cell. Flat areas are sampled at one pixel and must match fully. Text, marks and arrows have
// blended edges, so those rows ask for a minimum number of pixels in the pure colour.
void ControlStyleTest::galleryColours_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("minPixels"); // -1: every pixel; 0: none

    const QColor white(Qt::white);
    auto pixel = [](int x, int y) { return QRect(x, y, 1, 1); };

    // Buttons: face at the left edge, clear of the text.
    QTest::newRow("button normal") << "Button_normal" << pixel(4, 20) << QColor("#485f73") << -1;
    QTest::newRow("button pressed") << "Button_pressed" << pixel(4, 20) << QColor("#222222") << -1;
    QTest::newRow("button checked") << "Button_checked" << pixel(4, 20) << QColor("#353637") << -1;
    QTest::newRow("button disabled") << "Button_disabled" << pixel(4, 20) << over(QColor("#485f73"), 0.3) << -1;
    QTest::newRow("button focus face") << "Button_focus" << pixel(4, 20) << QColor("#f0f6ff") << -1;
    QTest::newRow("button focus border") << "Button_focus" << pixel(0, 20) << QColor("#0066ff") << -1;
    QTest::newRow("button focus text") << "Button_focus" << QRect(20, 10, 60, 20) << QColor("#0066ff") << 10;
    QTest::newRow("button normal text") << "Button_normal" << QRect(20, 10, 60, 20) << QColor("#ffffff") << 10;
    QTest::newRow("flat button at rest") << "ButtonFlat_normal" << pixel(4, 20) << white << -1;
    QTest::newRow("flat button pressed") << "ButtonFlat_pressed" << pixel(4, 20) << QColor("#222222") << -1;
    QTest::newRow("flat button checked") << "ButtonFlat_checked" << pixel(4, 20) << QColor("#353637") << -1;

    QTest::newRow("tool button at rest") << "ToolButton_normal" << pixel(2, 2) << white << -1;
    // The eight-digit form puts alpha first: 0x33 is 0.2, so dark grey 51 over white gives 51 *
    // 0.2 + 255 * 0.8 = 214.
    QTest::newRow("tool button pressed") << "ToolButton_pressed" << pixel(2, 2) << over(QColor("#33333333")) << -1;
    // Two factors multiply here, the colour's alpha of 0.2 and an opacity of 0.5: 34 * 0.1 + 255 *
    // 0.9 = 233.
    QTest::newRow("tool button checked")
        << "ToolButton_checked" << pixel(2, 2) << over(QColor(0x22, 0x22, 0x22, 0x33), 0.5) << -1;
    QTest::newRow("tool button disabled text") << "ToolButton_disabled" << QRect(6, 6, 28, 28) << QColor("#c2c2c2") << 5;

    QTest::newRow("tab normal") << "TabButton_normal" << pixel(3, 3) << QColor("#353637") << -1;
    QTest::newRow("tab pressed") << "TabButton_pressed" << pixel(3, 3) << QColor("#585a5c") << -1;
    QTest::newRow("tab checked") << "TabButton_checked" << pixel(3, 3) << white << -1;
    QTest::newRow("tab checked caption") << "TabButton_checked" << QRect(40, 8, 40, 24) << QColor("#353637") << 5;
    QTest::newRow("tab disabled face") << "TabButton_disabled" << pixel(3, 3) << QColor("#353637") << -1;

    QTest::newRow("text field border") << "TextField_normal" << pixel(0, 20) << QColor("#bdbebf") << -1;
    QTest::newRow("text field face") << "TextField_normal" << pixel(4, 3) << white << -1;
    QTest::newRow("text field placeholder") << "TextField_normal" << QRect(10, 6, 100, 28) << QColor("#bdbebf") << 10;
    QTest::newRow("text field focus border") << "TextField_focus" << pixel(1, 20) << QColor("#0066ff") << -1;
    QTest::newRow("text field disabled") << "TextField_disabled" << pixel(4, 3) << over(QColor("#353637"), 0.2) << -1;
    QTest::newRow("text field typed text") << "TextField_checked" << QRect(10, 6, 100, 28) << QColor("#353637") << 10;
    QTest::newRow("text area has no frame") << "TextArea_normal" << pixel(0, 10) << white << -1;
    QTest::newRow("text area placeholder") << "TextArea_normal" << QRect(10, 6, 100, 20) << QColor("#c2c2c2") << 10;

    QTest::newRow("spin box plus button") << "SpinBox_normal" << pixel(146, 3) << QColor("#e0e0e0") << -1;
    QTest::newRow("spin box plus pressed") << "SpinBox_pressed" << pixel(146, 3) << QColor("#d0d0d0") << -1;
    QTest::newRow("spin box minus not pressed") << "SpinBox_pressed" << pixel(3, 3) << QColor("#e0e0e0") << -1;
    // The centre of the 40 by 40 minus button, where the bar crosses; the row for the disabled box
    // reads the same point.
    QTest::newRow("spin box minus bar") << "SpinBox_normal" << pixel(20, 20) << QColor("#353637") << -1;
    QTest::newRow("spin box disabled bar") << "SpinBox_disabled" << pixel(20, 20) << QColor("#bdbebf") << -1;
    QTest::newRow("spin box disabled button") << "SpinBox_disabled" << pixel(3, 3) << QColor("#e0e0e0") << -1;
    QTest::newRow("spin box focus frame") << "SpinBox_focus" << pixel(40, 20) << QColor("#0066ff") << -1;

    QTest::newRow("combo box face") << "ComboBox_normal" << pixel(4, 4) << QColor("#e0e0e0") << -1;
    QTest::newRow("combo box pressed") << "ComboBox_pressed" << pixel(4, 4) << QColor("#d0d0d0") << -1;
    QTest::newRow("combo box disabled") << "ComboBox_disabled" << pixel(4, 4) << over(QColor("#e0e0e0"), 0.3) << -1;
    QTest::newRow("combo box arrow") << "ComboBox_normal" << QRect(100, 6, 44, 28) << QColor("#353637") << 10;
    QTest::newRow("combo box focus face") << "ComboBox_focus" << pixel(4, 4) << QColor("#f0f6ff") << -1;
    QTest::newRow("combo box focus arrow") << "ComboBox_focus" << QRect(100, 6, 44, 28) << QColor("#0066ff") << 10;
    // An open box keeps its pressed face, the same #d0d0d0 as in the pressed row.
    QTest::newRow("combo box open face") << "ComboBox_open" << pixel(4, 4) << QColor("#d0d0d0") << -1;
    // The point lies below the 40 high box, on the left edge of the opened list, which starts at y
    // = 39.
    QTest::newRow("combo box list frame") << "ComboBox_open" << pixel(0, 60) << QColor("#bdbebf") << -1;

    // Check box family: indicator at (6, 6), 28 square.
    QTest::newRow("check box unchecked") << "CheckBox_normal" << QRect(8, 8, 24, 24) << QColor("#353637") << 0;
    QTest::newRow("check box border") << "CheckBox_normal" << pixel(6, 20) << QColor("#909090") << -1;
    QTest::newRow("check box pressed") << "CheckBox_pressed" << pixel(9, 9) << QColor("#f6f6f6") << -1;
    QTest::newRow("check box pressed border") << "CheckBox_pressed" << pixel(6, 20) << QColor("#808080") << -1;
    QTest::newRow("check box mark") << "CheckBox_checked" << QRect(8, 8, 24, 24) << QColor("#353637") << 15;
    QTest::newRow("check box disabled") << "CheckBox_disabled" << pixel(9, 9) << over(QColor("#353637"), 0.2) << -1;
    QTest::newRow("check box focus border") << "CheckBox_focus" << pixel(7, 20) << QColor("#0066ff") << -1;
    QTest::newRow("check box focus mark") << "CheckBox_focus" << QRect(9, 9, 22, 22) << QColor("#0066ff") << 15;
    // A full match over 14 by 2 pixels, so the bar has to be solid and sit exactly on the pixel
    // grid.
    QTest::newRow("partial bar") << "CheckBoxPartial_normal" << QRect(13, 19, 14, 2) << QColor("#353637") << -1;
    QTest::newRow("partial shows no mark") << "CheckBoxPartial_normal" << QRect(8, 8, 24, 8) << QColor("#353637") << 0;
    // The centre of the indicator: 6 + 28 / 2 = 20 both ways. The radio rows read this one point
    // in different states.
    QTest::newRow("radio dot") << "RadioButton_checked" << pixel(20, 20) << QColor("#353637") << -1;
    QTest::newRow("radio unchecked") << "RadioButton_normal" << pixel(20, 20) << white << -1;
    QTest::newRow("radio pressed") << "RadioButton_pressed" << pixel(20, 20) << QColor("#f6f6f6") << -1;
    QTest::newRow("radio disabled") << "RadioButton_disabled" << pixel(20, 20) << over(QColor("#353637"), 0.2) << -1;
    QTest::newRow("radio focus") << "RadioButton_focus" << pixel(20, 20) << QColor("#f0f6ff") << -1;
    // The track spans x = 6 to 62. Switched off, the handle covers its left half, so the track is
    // read near the right end; switched on, it is read at 12 and the handle at 48, its centre.
    QTest::newRow("switch track off") << "Switch_normal" << pixel(56, 20) << QColor("#e0e0e0") << -1;
    QTest::newRow("switch track on") << "Switch_checked" << pixel(12, 20) << QColor("#353637") << -1;
    QTest::newRow("switch handle on") << "Switch_checked" << pixel(48, 20) << white << -1;
    QTest::newRow("switch disabled track") << "Switch_disabled" << pixel(12, 20) << over(QColor("#353637"), 0.3) << -1;
    QTest::newRow("switch disabled handle") << "Switch_disabled" << pixel(48, 20) << QColor("#fdfdfd") << -1;
    QTest::newRow("switch disabled label") << "Switch_disabled" << QRect(68, 6, 60, 28) << QColor("#bdbebf") << 5;

    // Delegates.
    QTest::newRow("item delegate at rest") << "ItemDelegate_normal" << pixel(3, 3) << white << -1;
    QTest::newRow("item delegate pressed") << "ItemDelegate_pressed" << pixel(3, 3) << QColor("#bdbebf") << -1;
    QTest::newRow("item delegate highlighted") << "ItemDelegate_checked" << pixel(3, 3) << QColor("#eeeeee") << -1;
    QTest::newRow("item delegate disabled text") << "ItemDelegate_disabled" << QRect(12, 10, 60, 20) << QColor("#bdbebf") << 5;
    QTest::newRow("item delegate focus") << "ItemDelegate_focus" << pixel(3, 3) << QColor("#e5efff") << -1;
    QTest::newRow("check delegate pressed") << "CheckDelegate_pressed" << pixel(3, 3) << QColor("#bdbebf") << -1;
    QTest::newRow("check delegate focus has no face") << "CheckDelegate_focus" << pixel(3, 3) << white << -1;
    // Here the indicator sits at the right end of the row. The region's centre, 112 + 12 by 14 +
    // 12, is the point (124, 26) that the radio delegate's dot is read at.
    QTest::newRow("check delegate mark at trailing edge")
        << "CheckDelegate_checked" << QRect(112, 14, 24, 24) << QColor("#353637") << 15;
    QTest::newRow("check delegate disabled box") << "CheckDelegate_disabled" << pixel(116, 18) << QColor("#353637") << -1;
    QTest::newRow("radio delegate dot") << "RadioDelegate_checked" << pixel(124, 26) << QColor("#353637") << -1;
    QTest::newRow("switch delegate track") << "SwitchDelegate_checked" << pixel(88, 26) << QColor("#353637") << -1;
    QTest::newRow("swipe delegate at rest") << "SwipeDelegate_normal" << pixel(3, 3) << white << -1;
    QTest::newRow("swipe delegate pressed") << "SwipeDelegate_pressed" << pixel(3, 3) << QColor("#bdbebf") << -1;
    QTest::newRow("swipe delegate focus") << "SwipeDelegate_focus" << pixel(3, 3) << QColor("#e5efff") << -1;

    QTest::newRow("menu item at rest") << "MenuItem_normal" << pixel(3, 3) << white << -1;
    QTest::newRow("menu item pressed") << "MenuItem_pressed" << pixel(3, 3) << QColor("#eeeeee") << -1;
    // The corner stays white while (3, 3) is grey in the same state, so the highlight does not
    // reach the item's edge.
    QTest::newRow("menu item highlight inset") << "MenuItem_pressed" << pixel(0, 0) << white << -1;
    QTest::newRow("menu item check") << "MenuItem_checked" << QRect(6, 6, 28, 28) << QColor("#353637") << 15;
    QTest::newRow("menu item unchecked") << "MenuItem_normal" << QRect(6, 6, 28, 28) << QColor("#353637") << 0;

    QTest::newRow("group box frame") << "GroupBox_normal" << pixel(0, 40) << QColor("#bdbebf") << -1;
    QTest::newRow("group box disabled frame") << "GroupBox_disabled" << pixel(0, 40) << QColor("#bdbebf") << -1;
    QTest::newRow("group box title") << "GroupBox_normal" << QRect(12, 0, 60, 16) << QColor("#353637") << 5;
    QTest::newRow("group box disabled title") << "GroupBox_disabled" << QRect(12, 0, 60, 16) << QColor("#bdbebf") << 5;

    // Rows are 40 high, so y = 40 to 80 covers the second visible value. Digits are thin, hence
    // the low minimum of 4 pixels.
    QTest::newRow("tumbler focus values") << "Tumbler_focus" << QRect(0, 40, 60, 40) << QColor("#0066ff") << 4;
    QTest::newRow("tumbler values") << "Tumbler_normal" << QRect(0, 40, 60, 40) << QColor("#26282a") << 4;
    QTest::newRow("tool tip border") << "ToolTip_open" << pixel(0, 5) << QColor("#353637") << -1;
}

void ControlStyleTest::galleryColours()
{
    QFETCH(QString, cell);
    QFETCH(QRect, region);
    QFETCH(QColor, colour);
    QFETCH(int, minPixels);

    // Called for each row, so a single row run by name also has its pictures.
    QVERIFY(renderGallery());
    QObject *object = findNamed(m_gallery->contentItem(), cell);
    QVERIFY2(object, qPrintable(cell));
    auto *item = qobject_cast<QQuickItem *>(object);
    // A pop-up object has no position in the scene; its background item does, and is the part
    // whose pixels are wanted.
    if (!item) // a pop-up: sample its visual item
        item = object->property("background").value<QQuickItem *>();
    QVERIFY(item);

    const QImage sheet = sheetFor(cell);
    // Maps the region from the item to the window, whose coordinates are those of the sheet.
    const QRect scene = item->mapRectToScene(QRectF(region)).toRect();
    int matching = 0;
    // Remembers the first pixel that did not match, with its place, for the message of a
    // full-match failure.
    QString first;
    // QRect's bottom() and right() are the last pixels inside, hence <=. A region of one pixel
    // runs the loops once.
    for (int y = scene.top(); y <= scene.bottom(); ++y) {
        for (int x = scene.left(); x <= scene.right(); ++x) {
            const QColor seen = sheet.pixelColor(x, y);
            if (near(seen, colour))
                ++matching;
            else if (first.isEmpty())
                first = QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(x).arg(y);
        }
    }
    // -1 needs all of these pixels to match, 0 allows none, and a positive value is a lower bound.
    const int total = scene.width() * scene.height();
    if (minPixels < 0)
        QVERIFY2(matching == total, qPrintable(QStringLiteral("expected %1, saw %2").arg(colour.name(), first)));
    else if (minPixels == 0)
        QVERIFY2(matching == 0, qPrintable(QStringLiteral("%1 pixels of %2").arg(matching).arg(colour.name())));
    else
        QVERIFY2(matching >= minPixels,
                 qPrintable(QStringLiteral("%1 pixels of %2, wanted %3").arg(matching).arg(colour.name()).arg(minPixels)));
}

RAVEL_TEST_MAIN(ControlStyleTest)
#include "tst_controlstyle.moc"
