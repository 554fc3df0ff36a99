// The touch elements of the handheld front end, each placed on a small page
// pushed onto the handheld window: the product rows (gauge, discs, field
// column), the quantity rows, the overlays, the scan feedback, the header
// bar, the page loader and the pick controls.

#include "app/appsettings.h"
#include "handheldpages.h"
#include "models/products/productlistsettings.h"
#include "readers/ravelcontroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QtWebEngine>
#include <cmath>
#include <memory>

using namespace HandheldPages;

// Drives the QML elements through small pages and reads their state back by object name. Most
// tests build a page with page(), find items with in() or shown(), then set a property or click
// and compare; the table-driven ones take their rows from the method of the same name ending in
// _data. Window, page stack, settings, reader and catalogue account are reached through the shared
// fixture f and outlive a single page, so several tests end by putting values back. Results
// carried by a binding are compared at once, while those that wait for delegates, loading or
// animation are polled with the QTRY macros. The session stays logged out throughout, and some
// tests depend on that.
class TestHandheldElements : public QObject, public ProbeSession
{
    Q_OBJECT


    // Pushes a page made of `body` (QML inside an Item filling the page)
    // and returns it.
    QQuickItem *page(const QByteArray &body)
    {
        // The body lands inside the root Item, so properties declared at its top level belong to
        // the returned page, and a direct child reaches them as `parent`. A body that needs
        // further imports cannot add them, since QML wants imports ahead of the root object.
        return pushProbe("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\nItem {\n" + body + "\n}\n");
    }


    // A missing item counts as not shown, the same as a hidden one. For an item, "visible" reads
    // the effective state, so a child of a hidden parent gives false even if its own flag is set.
    bool shown(const QString &name) { return in(name) && in(name)->property("visible").toBool(); }

private slots:
    void initTestCase()
    {
        // QVERIFY leaves the function on failure, so no probe is started without a database.
        QVERIFY(TestEnv::createDatabase());
        startProbes();
        QCOMPARE(f.currentName(), QString("PageLoginScreen"));
    }

    // QtTest calls this after each test function and again after each data row, so the check is
    // tied to the row that just ran.
    void cleanup() { checkWarnings(); }

    void cleanupTestCase() { stopProbes(); }

    // The found-against-expected gauge: a truncated percentage, a colour by
    // the rounded one and an arc of at most a full circle.
    void gauge_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("arc"); // NaN: no arc
        // 2/3 is 66.666...%, which rounding would print as 66.67%; the expected text cuts it at
        // two decimals. The arc is the same share of the circle: 2/3 * 360 = 240.
        QTest::newRow("2 of 3") << 2 << 3 << "66.66%" << "red" << 240.0;
        // The text keeps 89.5%, but the colour goes by the rounded 90 and is therefore green. The
        // arc uses the unrounded share: 0.895 * 360 = 322.2.
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "green" << 322.2;
        // In doubles 0.57 * 100 comes out just under 57, so cutting that product without care
        // would print 56.99%. This row pins the whole number.
        QTest::newRow("57 of 100") << 57 << 100 << "57%" << "red" << 205.2;
        // 75 is already orange and, in the next row, 90 is already green, while 57 and 66.66 are
        // red.
        QTest::newRow("3 of 4") << 3 << 4 << "75%" << "orange" << 270.0;
        QTest::newRow("9 of 10") << 9 << 10 << "90%" << "green" << 324.0;
        // The percentage may pass 100, but the arc may not: 1.5 * 360 would be 540 and is held at
        // 360.
        QTest::newRow("6 of 4") << 6 << 4 << "150%" << "green" << 360.0;
        // Something found where nothing was expected has no percentage, yet counts as complete: a
        // full green circle.
        QTest::newRow("5 of 0") << 5 << 0 << "N/A" << "green" << 360.0;
        // Zero over zero is NaN in QML's arithmetic. The text still has to read 0%, and the arc
        // end stays NaN, unlike the next row, where 0 of 5 gives a real arc of length 0.
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red" << qQNaN();
        QTest::newRow("0 of 5") << 0 << 5 << "0%" << "red" << 0.0;
    }

    void gauge()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        QFETCH(double, arc);
        QVERIFY(page(QStringLiteral("ProductDelegateQuantity { width: 400; currenttext: %1; expectedtext: %2 }")
                         .arg(found)
                         .arg(expected)
                         .toUtf8()));
        QCOMPARE(text("percenttext"), percent);
        QCOMPARE(text("counttext"), QStringLiteral("(%1 of %2)").arg(found).arg(expected));
        QObject *circle = in("progresscircle");
        QCOMPARE(circle->property("colorCircle").toString(), colour);
        const double end = circle->property("arcEnd").toDouble();
        // NaN is unequal to everything, itself included, so it needs its own test. The other arcs
        // get a tolerance of 0.01 because values such as 322.2 have no exact double.
        if (std::isnan(arc))
            QVERIFY(std::isnan(end));
        else
            QVERIFY2(qAbs(end - arc) < 0.01, qPrintable(QString::number(end)));
        QVERIFY(shown("gauge"));
        QVERIFY(!shown("quantitydisc"));
    }

    // The quantity text or the sub-location flag replace the gauge.
    void quantityDiscs_data()
    {
        QTest::addColumn<QString>("props");
        QTest::addColumn<bool>("gauge");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("sublocation");
        QTest::newRow("gauge") << "" << true << false << false;
        QTest::newRow("quantity") << "quantitytext: \"4\"" << false << true << false;
        QTest::newRow("sublocation") << "sublocation: true" << false << false << true;
        // The two discs do not exclude each other: either one is enough to hide the gauge, and
        // both can stand together.
        QTest::newRow("both discs") << "quantitytext: \"4\"; sublocation: true" << false << true << true;
    }

    void quantityDiscs()
    {
        QFETCH(QString, props);
        QFETCH(bool, gauge);
        QFETCH(bool, quantity);
        QFETCH(bool, sublocation);
        // The counts stay at 3 of 4 in all rows, so only the extra properties can decide what
        // shows.
        QVERIFY(page(QStringLiteral("ProductDelegateQuantity { width: 400; currenttext: 3; expectedtext: 4; %1 }")
                         .arg(props)
                         .toUtf8()));
        QCOMPARE(shown("gauge"), gauge);
        // The "(x of y)" line belongs to the gauge and must come and go with it.
        QCOMPARE(shown("counttext"), gauge);
        QCOMPARE(shown("quantitydisc"), quantity);
        QCOMPARE(shown("sublocationdisc"), sublocation);
        QVERIFY(!shown("storewidelabel"));
    }

    // The field column of the product rows: skipped columns, empty values,
    // a rebuild on a new list, the store-wide line of a planogram row.
    void fieldColumn_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::newRow("quantity row") << "ProductDelegateQuantity" << "contentcol";
        QTest::newRow("search row") << "ProductDelegate" << "content";
        QTest::newRow("fields and quantity row") << "DelegateProductQuantitySpinbox" << "contentcol";
    }

    void fieldColumn()
    {
        QFETCH(QString, row);
        QFETCH(QString, column);
        ProductListSettings *ls = f.settings()->productlistsettings();
        // Both switches live in the shared settings, so they are set here rather than assumed; a
        // row that failed halfway may have left them on.
        ls->setShowEmpty(false);
        ls->setShowFieldnames(false);
        // The roles sit in a property of the page, not in the delegate, so that the test can swap
        // the list later while the same row stays alive. The model's one element has a value for
        // each of the eight roles, which means a field left out of the column was skipped by the
        // row and not for lack of data.
        QVERIFY(page(QStringLiteral(
                         "property var roles: [{field: \"title\", title: \"Title\"}, {field: \"brand\", title: \"Brand\"},"
                         " {field: \"sku\", title: \"SKU\"}, {field: \"gtin\", title: \"GTIN\"},"
                         " {field: \"quantity\", title: \"Quantity\"}, {field: \"imagesmall\", title: \"Image\"},"
                         " {field: \"storewide\", title: \"Store\"}, {field: \"madeup\", title: \"Made Up\"}]\n"
                         "ListView { objectName: \"list\"; width: 400; height: 600\n"
                         " model: ListModel { ListElement { title: \"Frame A\"; brand: \"\"; sku: \"S1\"; gtin: 0;"
                         " quantity: 2; imagesmall: \"\"; storewide: 12; madeup: \"x\" } }\n"
                         " delegate: %1 { objectName: \"row\"; width: 400; roleList: roles } }")
                         .arg(row)
                         .toUtf8()));
        QObject *rowItem = nullptr;
        // The view may create its delegate only once the event loop runs, so the lookup is
        // repeated. The inner parentheses make the assignment itself the tested value.
        QTRY_VERIFY((rowItem = in("row")));
        QQuickItem *col = qobject_cast<QQuickItem *>(ShellFixture::find(qobject_cast<QQuickItem *>(rowItem), column));
        QVERIFY(col);
        QStringList texts;
        QStringList visible;
        // Each child of the column is taken for a field, hidden ones included. Anything else
        // placed in there, such as a spacer or a Repeater, would add an empty name to the list and
        // fail the comparison.
        for (QQuickItem *child : col->childItems()) {
            texts << child->property("fieldname").toString();
            if (child->isVisible())
                visible << child->property("text").toString();
        }
        // No row builds "imagesmall", and only the search row builds "quantity" and "storewide".
        // Of the eight roles that leaves five fields in the two quantity rows and seven in the
        // search row, in the order of the role list.
        QStringList expectedFields{"title", "brand", "sku", "gtin"};
        if (row == "ProductDelegate")
            expectedFields << "quantity" << "storewide";
        expectedFields << "madeup";
        QCOMPARE(texts, expectedFields);
        // empty brand and a GTIN of 0 hide; an unknown field shows
        QStringList expectedVisible{"Frame A", "S1"};
        if (row == "ProductDelegate")
            expectedVisible << "2" << "12";
        expectedVisible << "x";
        QCOMPARE(visible, expectedVisible);

        // The switches are flipped with the row already built, so the existing fields have to
        // react through their bindings; a value read only at creation would fail the direct checks
        // below.
        ls->setShowEmpty(true);
        ls->setShowFieldnames(true);
        int shownCount = 0;
        for (QQuickItem *child : col->childItems())
            shownCount += child->isVisible() ? 1 : 0;
        // With empty values allowed, the brand and the zero GTIN appear too, so the visible count
        // equals the number of fields built: 5 or 7.
        QCOMPARE(shownCount, expectedFields.size());
        QCOMPARE(col->childItems().first()->property("text").toString(), QString("Title: Frame A"));
        ls->setShowEmpty(false);
        ls->setShowFieldnames(false);

        // a second list leaves only its own fields
        f.current()->setProperty("roles", QVariantList{QVariantMap{{"field", "sku"}, {"title", "SKU"}}});
        // Polled, because the old fields may leave the column only in a later pass of the event
        // loop.
        QTRY_COMPARE(col->childItems().size(), 1);
        QCOMPARE(col->childItems().first()->property("fieldname").toString(), QString("sku"));
        // The role list now names only "sku", yet the label still gives the 12 from the model: the
        // store-wide line does not depend on the field list.
        if (row == "ProductDelegateQuantity")
            QCOMPARE(ShellFixture::find(qobject_cast<QQuickItem *>(rowItem), "storewidelabel")->property("text").toString(),
                     QString("In Stock: 12"));
    }

    // The quantity rows report taps and hold no count of their own.
    void quantityRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("edit") << "ProductDelegateEditQuantity" << "quantitytext";
        QTest::newRow("edit tagged") << "ProductDelegateEditTaggedQuantity" << "quantitytext";
        QTest::newRow("list") << "DelegateProductQuantitiesList" << "quantitytext";
        // This row keeps tagged and untagged counts apart, so its editable number has another
        // property name, and the test picks another text item for it below.
        QTest::newRow("quantities edit") << "DelegateProductQuantitiesEdit" << "untaggedtext";
    }

    void quantityRows()
    {
        QFETCH(QString, row);
        QFETCH(QString, quantity);
        // The handlers count on the page, outside the row under test, so the signals can be
        // checked separately from the number displayed. Passing both strings to one arg() call
        // fills %1 and %2 in a single pass.
        QQuickItem *p = page(QStringLiteral("property int inc: 0; property int dec: 0\n"
                                            "%1 { objectName: \"row\"; width: 400; %2: \"0\"\n"
                                            " onIncrease: parent.inc++; onDecrease: parent.dec++ }")
                                 .arg(row, quantity)
                                 .toUtf8());
        QVERIFY(p);
        QObject *r = in("row");
        // Two taps up and one down give different totals, so swapped signals would show as 1 and
        // 2.
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(r), "incbutton"));
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(r), "incbutton"));
        ShellFixture::click(ShellFixture::find(qobject_cast<QQuickItem *>(r), "decbutton"));
        QCOMPARE(p->property("inc").toInt(), 2);
        QCOMPARE(p->property("dec").toInt(), 1);
        // After three taps the text is still the "0" it was given; whoever uses the row must
        // handle the signals and write the new number back.
        QCOMPARE(r->property(qPrintable(quantity)).toString(), QString("0"));
        // a short quantity keeps two buttons' width; a long one widens
        const QString valueName = quantity == "untaggedtext" ? "textuntagged" : "textquantity";
        QQuickItem *value = qobject_cast<QQuickItem *>(ShellFixture::find(qobject_cast<QQuickItem *>(r), valueName));
        QCOMPARE(value->width(), 2 * value->height());
        // Forty digits cannot fit in the minimum width. The new width is read straight after, so
        // it has to follow the text through a binding.
        r->setProperty(qPrintable(quantity), QString(40, QChar('9')));
        QVERIFY(value->width() > 2 * value->height());
    }

    void loadingOverlay()
    {
        // This overlay is part of the window and not of a probe page, hence f.named() instead of
        // in(). It would cover later tests if its message were left set.
        QObject *loading = f.named("loading");
        QVERIFY(!loading->property("visible").toBool());
        // The sizes go in as strings and come out as numbers: "2.50" is shown as 2.5, while "1.25"
        // keeps both decimals.
        loading->setProperty("uploadtotal", "2.50");
        loading->setProperty("uploadprogress", "1.25");
        QObject *line = ShellFixture::find(qobject_cast<QQuickItem *>(loading), "uploadline");
        QCOMPARE(line->property("text").toString(), QString("1.25MB / 2.5MB"));
        loading->setProperty("uploadtotal", 0);
        QVERIFY(!qobject_cast<QQuickItem *>(line)->parentItem()->isVisible());
        loading->setProperty("message", "Working");
        QVERIFY(loading->property("visible").toBool());
        loading->setProperty("message", "");
        QVERIFY(!loading->property("visible").toBool());
    }

    void alertAndConfirmation()
    {
        QQuickItem *p = page("property int yes: 0; property int no: 0\n"
                             "PageAlert { objectName: \"alert\" }\n"
                             "PageConfirmation { objectName: \"confirm\"; question: \"Save?\"; saveoption: true\n"
                             " onConfirmed: parent.yes++; onCancelled: parent.no++ }");
        QVERIFY(p);
        QObject *alert = in("alert");
        QVERIFY(!alert->property("visible").toBool());
        // The message is both content and switch: setting it opens the alert, and the OK button
        // closes it by clearing the message, so the same text can be raised again later.
        alert->setProperty("message", "Long text");
        QVERIFY(alert->property("visible").toBool());
        ShellFixture::click(in("alertok"));
        QCOMPARE(alert->property("message").toString(), QString());

        QObject *confirm = in("confirm");
        confirm->setProperty("visible", true);
        QVERIFY(shown("confirmcancel"));
        ShellFixture::click(in("confirmyes"));
        QCOMPARE(p->property("yes").toInt(), 1);
        // "Yes" only emits confirmed and leaves the question open; the page that asked has to
        // close it. "No" below emits cancelled and closes by itself.
        QVERIFY(confirm->property("visible").toBool());
        ShellFixture::click(in("confirmno"));
        QCOMPARE(p->property("no").toInt(), 1);
        QVERIFY(!confirm->property("visible").toBool());
        confirm->setProperty("visible", true);
        // The third button closes without a signal, so the count of cancelled stays at 1 and the
        // caller hears nothing.
        ShellFixture::click(in("confirmcancel"));
        QVERIFY(!confirm->property("visible").toBool());
        QCOMPARE(p->property("no").toInt(), 1);
        confirm->setProperty("saveoption", false);
        // The dialog must be open again before the button is checked, because inside a closed one
        // the button would read as hidden whatever saveoption says.
        confirm->setProperty("visible", true);
        QVERIFY(!shown("confirmcancel"));
    }

    // The scan overlay follows the trigger and the processing flag; the hint
    // bar slides away at the first trigger change.
    void scanFeedback()
    {
        RavelController *r = f.reader();
        // Debug mode brings up the hint bar without a connected reader. The last check of this
        // test turns it off again and accepts a visible bar only if a reader is connected.
        f.settings()->setDebugmode(true);
        QVERIFY(page("ElementScanProgress { objectName: \"progress\" }\nElementScanSuggest { objectName: \"suggest\" }"));
        QObject *progress = in("progress");
        QVERIFY(!progress->property("visible").toBool());
        // The reader's properties are set by hand to play a scan. The pending count is added to
        // the text only while it is above zero: "12 + 3", then plain "12".
        r->setTotalcurrent(12);
        r->setTotalpending(3);
        r->setIsProcessing(true);
        QVERIFY(progress->property("visible").toBool());
        QCOMPARE(text("scanheading"), QString("Processing Found Tags"));
        QCOMPARE(text("scancount"), QString("Tags Detected: 12 + 3"));
        r->setTotalpending(0);
        QCOMPARE(text("scancount"), QString("Tags Detected: 12"));

        QObject *suggest = in("suggest");
        QVERIFY(suggest->property("visible").toBool());
        QVERIFY(suggest->property("showscansuggest").toBool());
        r->setMode(0); // no polling from this page
        // Processing is still on here, so the changed heading shows that the trigger takes
        // precedence over it.
        r->setTriggerState(true);
        QCOMPARE(text("scanheading"), QString("Scanning In Progress"));
        QVERIFY(!suggest->property("showscansuggest").toBool());
        r->setTriggerState(false);
        // Releasing the trigger does not bring the hint back; it goes at the first change and
        // stays away.
        QVERIFY(!suggest->property("showscansuggest").toBool());
        // The trigger is already released, so clearing the processing flag removes the last reason
        // for the overlay to show.
        r->setIsProcessing(false);
        QVERIFY(!progress->property("visible").toBool());
        r->setTotalcurrent(0);
        f.settings()->setDebugmode(false);
        QVERIFY(!suggest->property("visible").toBool() || r->connected() != 0);
    }

    void pageLoader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("note");
        QTest::newRow("empty") << "" << true << "awaiting";
        QTest::newRow("valid") << "PageDatabaseTotals.qml" << false << "";
    }

    void pageLoader()
    {
        QFETCH(QString, file);
        QFETCH(bool, cover);
        QFETCH(QString, note);
        QVERIFY(page(QStringLiteral("ElementPageLoader { page: \"%1\" }").arg(file).toUtf8()));
        // The cover may lift only after the page has been pushed and its content loaded, so its
        // state is polled.
        QTRY_COMPARE(shown("cover"), cover);
        if (!note.isEmpty())
            QVERIFY(shown(note));
    }

    // The header bar: the back button and title swap with the depth; the
    // menu's log-in rows hide while logged out.
    void headerBar()
    {
        // Puts a second page on the stack, which is what makes the back button appear.
        QVERIFY(page("Item {}"));
        QObject *header = f.named("header");
        QQuickItem *back = qobject_cast<QQuickItem *>(ShellFixture::find(qobject_cast<QQuickItem *>(header), "backButton"));
        QTRY_COMPARE(back->opacity(), 1.0);
        QVariant result;
        // Functions written in QML take and return QVariant, so the call has to name both that
        // way; the invalid QVariant reaches the function as undefined.
        QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
        // The opacity is polled so that a fade can run out. The width must then be 0 as well, or
        // an invisible button would still take up room in the bar.
        QTRY_COMPARE(back->opacity(), 0.0);
        QCOMPARE(back->width(), 0.0);
        // Precondition for the menu checks: settings and help are offered without a session, the
        // device and log-out rows are not.
        QVERIFY(!f.settings()->loggedIn());
        auto row = [&](const char *name) {
            return ShellFixture::find(qobject_cast<QQuickItem *>(header), name)->property("visible").toBool();
        };
        QVERIFY(row("menuSettings"));
        QVERIFY(row("menuHelp"));
        QVERIFY(!row("menuDevice"));
        QVERIFY(!row("logoutBtn"));
    }

    // The catalogue account tab shows the account object's state: a blank
    // user is refused without a request, a request under way hides the
    // button, terms still to agree turn "Verify" into "Confirm".
    void catalogueAccountTab()
    {
        QObject *fd = qvariant_cast<QObject *>(f.settings()->property("framesdata"));
        QVERIFY(fd);
        QVERIFY(page("ElementThirdPartySettings { anchors.fill: parent }"));
        QTRY_VERIFY(in("fduser"));
        // The three blanks reach the account object untrimmed, so the blank test has to happen at
        // verification and not while typing.
        in("fduser")->setProperty("text", "   ");
        QCOMPARE(fd->property("framesdatauser").toString(), QString("   "));
        ShellFixture::click(in("verifybutton"));
        QVERIFY(shown("errorrow"));
        QCOMPARE(fd->property("verifyerror").toString(), QString("No user details entered"));
        // The refusal is there right after the click and busy is still false, so nothing has been
        // sent.
        QVERIFY(!fd->property("busy").toBool());
        // an edit clears the outcome
        in("fduser")->setProperty("text", "shop");
        QVERIFY(!shown("errorrow"));
        // The remaining states are set directly on the account object, which lets the tab be
        // checked without any server answering.
        fd->setProperty("busy", true);
        QVERIFY(shown("busyrow"));
        QVERIFY(!shown("verifybutton"));
        fd->setProperty("busy", false);
        fd->setProperty("showterms", true);
        QCOMPARE(text("verifybutton"), QString("Confirm"));
        QVERIFY(shown("termsrow"));
        // The account object belongs to the settings and survives this page, so the terms flag and
        // the user name are put back.
        fd->setProperty("showterms", false);
        in("fduser")->setProperty("text", "");
    }

    // The drawer window opens on the stored style whatever its case; a style
    // it does not list shows the first entry and asks for a restart. Logged
    // out, its entries open nothing.
    void drawerWindow_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("note");
        QTest::newRow("material in mixed case") << "mAtErIaL" << 1 << 0.0;
        QTest::newRow("unknown style") << "Fusion" << 0 << 1.0;
    }

    void drawerWindow()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(double, note);
        // Has to be stored before the window is created below, since the window picks its entry as
        // it opens.
        QSettings().setValue("style", stored);
        QQmlComponent component(f.engine(), QUrl("qrc:/main.qml"));
        // The scoped pointer destroys this second window even when a check returns early.
        QScopedPointer<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QObject *box = window->findChild<QObject *>("styleBox");
        QVERIFY(box);
        QCOMPARE(box->property("currentIndex").toInt(), index);
        QCOMPARE(window->findChild<QObject *>("restartNote")->property("opacity").toDouble(), note);
        QVERIFY(!f.settings()->loggedIn());
        const int depth = window->findChild<QObject *>("stackView")->property("depth").toInt();
        QVariant ok;
        // A refused entry has to do two things: return false and leave the window's own stack at
        // the depth it had before.
        QMetaObject::invokeMethod(window.data(), "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 0));
        QVERIFY(!ok.toBool());
        QCOMPARE(window->findChild<QObject *>("stackView")->property("depth").toInt(), depth);
    }

    // The back key pops a stacked page and is left alone on the first one.
    void backKey()
    {
        QVERIFY(page("Item {}"));
        // The first page and the probe on top of it.
        QCOMPARE(f.depth(), 2);
        QKeyEvent popKey(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
        QCoreApplication::sendEvent(f.stack(), &popKey);
        // sendEvent() delivers at once and the event lives on the stack, so its accepted flag can
        // be read here. Accepting means the key was used up by the pop.
        QVERIFY(popKey.isAccepted());
        QCOMPARE(f.depth(), 1);
        QKeyEvent firstPage(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
        QCoreApplication::sendEvent(f.stack(), &firstPage);
        // With nothing to pop, the key must stay unaccepted so that it can pass on to whatever
        // handles back next.
        QVERIFY(!firstPage.isAccepted());
        QCOMPARE(f.depth(), 1);
    }

    // A newer version opens the update offer; the same version does not.
    void updateOffer()
    {
        QObject *popup = f.named("updatePopup");
        QVERIFY(popup);
        const QString current = f.settings()->currentversion();
        f.settings()->setLatestversion(current);
        QVERIFY(!popup->property("visible").toBool());
        // Adding a component gives a newer version whatever the current one is; 1.2, for example,
        // becomes 1.2.1.
        f.settings()->setLatestversion(current + ".1");
        QTRY_VERIFY(popup->property("visible").toBool());
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());
        // Set back only after the popup has closed; an equal version does not open it again for
        // the tests that follow.
        f.settings()->setLatestversion(current);
    }

    void dropdownShowsIndexUntilPicked()
    {
        QVERIFY(page("ElementDropdown { objectName: \"dropdown\"; model: [\"a\", \"b\"] }"));
        QCOMPARE(text("currentvalue"), QString("0"));
        QObject *dropdown = in("dropdown");
        dropdown->setProperty("currentIndex", 1);
        // Changing the index from code does not count as a pick, so the text moves from "0" to "1"
        // and not to the entry "b".
        QCOMPARE(text("currentvalue"), QString("1"));
    }

    void screenshotProductRows()
    {
        // One picture holds a red gauge (2 of 3), a green one (179 of 200), a quantity disc and
        // the tagged/untagged edit row. Only the building of the page is verified here; the looks
        // are left to the viewer.
        QVERIFY(page("Column { width: parent.width\n"
                     " ProductDelegateQuantity { currenttext: 2; expectedtext: 3 }\n"
                     " ProductDelegateQuantity { currenttext: 179; expectedtext: 200 }\n"
                     " ProductDelegateQuantity { quantitytext: \"7\" }\n"
                     " DelegateProductQuantitiesEdit { titletext: \"Frame A\"; brandtext: \"Brand\"; categorytext: \"Optical\";"
                     " untaggedtext: \"1\"; taggedtext: \"4\"; totaltext: \"5\" } }"));
        ShellFixture::shoot(f.window(), "handheld-product-rows", ShellFixture::Still);
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Qt reads this attribute when the application object is created, and QtWebEngine needs it to
    // share its contexts; both this line and initialize() therefore come before QApplication.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestHandheldElements tc;
    // The result becomes the exit code, which is zero only when no test failed.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_handheldelements.moc"
