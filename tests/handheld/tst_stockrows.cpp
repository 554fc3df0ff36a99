// The rows of the handheld stock and discrepancy pages, each in a small
// list on a page of the handheld window: the discrepancy row's ring and
// reason panel, the discrepancy spin box, the reason buttons of the older
// discrepancy row, the before-and-after row and the two count-text rows.

#include "handheldpages.h"

#include <QApplication>
#include <QtWebEngine>
#include <memory>

using namespace HandheldPages;

// Builds small QML pages as text, pushes them onto the handheld window, then reads named items
// back by object name and compares text, colour and geometry with a table of expected values. A
// test first calls page or rowPage, because the later lookups and taps act on whatever page is
// current. Signals from the rows under test are written by inline handlers into the page's own
// properties, last and taps, and read back from there. The two warehouse tests work on the real
// scan form instead, which stays on the stack between data rows and is driven by setting its
// model's properties.
class TestStockRows : public QObject, public ProbeSession
{
    Q_OBJECT


    // Pushes a page made of `body` (QML inside an Item `page` filling the
    // window) and returns it once drawn, its views filled; null otherwise.
    QQuickItem *page(const QString &body)
    {
        // The body is inserted by a single arg call, so callers must fill their own placeholders
        // first. The two properties on the root give the handlers in the body somewhere to record
        // signals; a new page starts them at an empty string and 0.
        QQuickItem *p = pushProbe(QStringLiteral("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\n"
                                                 "Item {\n id: page\n width: approot.width\n height: approot.height\n"
                                                 " property string last: \"\"\n property int taps: 0\n%1\n}\n")
                                      .arg(body)
                                      .toUtf8());
        // A page that could not be pushed skips the wait for drawing. Both failures come back as
        // null, which callers turn into a test failure with QVERIFY.
        return p && ShellFixture::drawn(f.window()) ? p : nullptr;
    }

    // One row of `component` over a one-element list with `roles`.
    QQuickItem *rowPage(const QString &roles, const QString &component, const QString &bindings)
    {
        // This arg overload fills the three markers in one pass, so a percent sign inside one
        // argument is not taken for a marker. ListElement accepts only constant values, which is
        // why callers write their numbers into the roles text instead of binding them.
        return page(QStringLiteral("ListView { anchors.fill: parent\n"
                                   " model: ListModel { ListElement { %1 } }\n"
                                   " delegate: %2 { width: 460\n %3 } }")
                        .arg(roles, component, bindings));
    }


    // Gives the colour as upper-case #RRGGBB without alpha, so expected values must be upper case
    // too. An item that is not found gives an empty string, which fails the comparison instead of
    // dereferencing null.
    QString colour(const QString &name, const char *property = "color")
    {
        return in(name) ? in(name)->property(property).value<QColor>().name(QColor::HexRgb).toUpper() : QString();
    }
    bool shown(const QString &name)
    {
        // isVisible is the effective state, so an item inside a hidden parent counts as not shown.
        // A name that is not found also gives false, so a check that something is hidden does not
        // prove that it exists.
        auto *item = qobject_cast<QQuickItem *>(in(name));
        return item && item->isVisible();
    }

    // The result is pasted into QML source, and the arg overload used with it takes strings only,
    // so a bool has to become the QML word first.
    static QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    // A real tap at the middle of an item.
    void tap(const QString &name)
    {
        auto *item = qobject_cast<QQuickItem *>(in(name));
        // A failure here returns from tap only. The calling test carries on to its next statement,
        // though it is already marked as failed.
        QVERIFY2(item, qPrintable(name));
        // The click goes to the window at scene coordinates, so it passes through normal hit
        // testing: an item lying on top, or one that takes no input, affects the result as it
        // would for a finger.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // QVERIFY leaves the function on failure, so the probes are not started without a
        // database.
        QVERIFY(TestEnv::createDatabase());
        startProbes();
        f.window()->show();
        // Later tests click at window positions and wait for drawing, so the window has to be on
        // screen before the first of them runs.
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    }

    // Qt Test calls this after each data row as well as after each plain test, so a problem
    // reported here belongs to the row that has just run.
    void cleanup() { checkWarnings(); }

    void cleanupTestCase() { stopProbes(); }

    // The discrepancy row's ring: exact percentage, colour and arc, and its
    // reason panel only for missing items.
    void discrepancyRing_data()
    {
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<double>("arc");
        // The arc is the share of a full circle: 3 / 5 = 0.6, and 0.6 * 360 = 216 degrees.
        QTest::newRow("3 of 5") << 3 << 5 << "60%" << "red" << 216.0;
        // The percentage is cut after two decimals, not rounded: 66.666... reads 66.66%. The arc
        // keeps the exact share, 240 degrees.
        QTest::newRow("2 of 3") << 2 << 3 << "66.66%" << "red" << 240.0;
        QTest::newRow("3 of 4") << 3 << 4 << "75%" << "orange" << 270.0;
        QTest::newRow("9 of 10") << 9 << 10 << "90%" << "green" << 324.0;
        // In floating point 0.57 * 100 comes out just under 57, so plain truncation would show
        // 56.99%. This row pins the exact text.
        QTest::newRow("57 of 100") << 57 << 100 << "57%" << "red" << 205.2;
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "green" << 322.2;
        // Nothing expected leaves no ratio to show. Items found anyway give N/A with a full green
        // ring, while 0 of 0 gives 0% with an empty red one.
        QTest::newRow("2 of 0") << 2 << 0 << "N/A" << "green" << 360.0;
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red" << 0.0;
        // The text may pass 100% but the arc stops at a full circle: 1.5 * 360 would be 540, and
        // 360 is expected.
        QTest::newRow("3 of 2") << 3 << 2 << "150%" << "green" << 360.0;
    }

    void discrepancyRing()
    {
        QFETCH(int, confirmed);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        QFETCH(double, arc);
        // Negative means missing items: 3 of 5 gives -2 and the panel must show, while 3 of 2
        // gives +1 and it must stay hidden. The same number fills both total and unknown, so
        // nothing has been put down to a reason yet.
        const int total = confirmed - expected;
        QVERIFY(rowPage(QStringLiteral("confirmed: %1; expected: %2; total: %3; unknown: %3; imagesmall: \"\"; title: \"Frame\"")
                            .arg(confirmed)
                            .arg(expected)
                            .arg(total),
                        "DelegateStockInventoryDiscrepancy", "totaltext: model.total; roleList: []"));
        QCOMPARE(text("percent"), percent);
        QCOMPARE(in("ring")->property("colorCircle").toString(), colour);
        // Polled instead of read once, so the arc has time to reach its end value. The tolerance
        // absorbs rounding in values such as 205.2.
        QTRY_VERIFY(qAbs(in("ring")->property("arcEnd").toDouble() - arc) < 0.01);
        QCOMPARE(text("caption"), QStringLiteral("(%1 of %2)").arg(confirmed).arg(expected));
        QCOMPARE(shown("panel"), total < 0);
    }

    // The reason panel shows magnitudes; each reason can take items while
    // some are uncategorised and give back what it holds.
    void discrepancyPanel_data()
    {
        QTest::addColumn<int>("unknown");
        QTest::addColumn<int>("stolen");
        QTest::addColumn<QString>("uncategorised");
        QTest::addColumn<QString>("categorised");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("stolenCanGiveBack");
        // In these rows unknown and stolen add up to the total of -2. Adding to a reason needs
        // unknown below zero, and giving back needs that reason below zero.
        QTest::newRow("nothing explained") << -2 << 0 << "2" << "0" << true << false;
        QTest::newRow("one stolen") << -1 << -1 << "1" << "1" << true << true;
        QTest::newRow("all explained") << 0 << -2 << "0" << "2" << false << true;
    }

    void discrepancyPanel()
    {
        QFETCH(int, unknown);
        QFETCH(int, stolen);
        QFETCH(QString, uncategorised);
        QFETCH(QString, categorised);
        QFETCH(bool, canAdd);
        QFETCH(bool, stolenCanGiveBack);
        // The handlers overwrite last instead of appending, so it holds just the latest signal and
        // has to be emptied before each tap.
        QVERIFY(rowPage(QStringLiteral("confirmed: 3; expected: 5; total: -2; unknown: %1; stolen: %2; imagesmall: \"\"")
                            .arg(unknown)
                            .arg(stolen),
                        "DelegateStockInventoryDiscrepancy",
                        "totaltext: model.total; stolen: model.stolen; roleList: []\n"
                        " onIncrease: page.last = \"increase \" + reason\n"
                        " onDecrease: page.last = \"decrease \" + reason"));
        QCOMPARE(text("totaldiscrepancies"), QString("2"));
        QCOMPARE(text("textunknown"), uncategorised);
        QCOMPARE(text("categorised"), categorised);
        QObject *box = in("textstolen");
        // The model keeps missing items as negative counts and the box shows the magnitude, so
        // stolen -1 must read 1.
        QCOMPARE(box->property("value").toInt(), -stolen);
        QCOMPARE(box->property("canIncrease").toBool(), canAdd);
        QCOMPARE(box->property("canDecrease").toBool(), stolenCanGiveBack);
        // No defective count is supplied in this row, so there is nothing to give back whatever
        // the stolen count is.
        QCOMPARE(in("textdefective")->property("canDecrease").toBool(), false);

        // plus puts one more item down to the reason, minus gives one back
        QQuickItem *p = f.current();
        auto *stolenBox = qobject_cast<QQuickItem *>(box);
        // The button is looked up inside the stolen box, not in the whole page, so the tap lands
        // on this reason's own plus or minus.
        const auto tapIn = [&](const char *button) {
            auto *b = qobject_cast<QQuickItem *>(ShellFixture::find(stolenBox, button));
            const QPointF c = b->mapToScene(QPointF(b->width() / 2, b->height() / 2));
            QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
        };
        p->setProperty("last", "");
        tapIn("up");
        // Plus sends a decrease because the counts are negative: one more stolen item takes stolen
        // from -1 to -2. Minus sends an increase for the same reason, -1 back to 0. A refused
        // button must leave last empty; a null and an empty QString compare equal.
        QCOMPARE(p->property("last").toString(), canAdd ? QString("decrease stolen") : QString());
        p->setProperty("last", "");
        tapIn("down");
        QCOMPARE(p->property("last").toString(), stolenCanGiveBack ? QString("increase stolen") : QString());
        // the row changes nothing itself
        QCOMPARE(box->property("value").toInt(), -stolen);
    }

    // The warehouse scan form's ring: the shell's exact percentage, no text
    // when only new products were found; its stage line and phase by stage.
    void warehouseRing_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("colour");
        QTest::newRow("2 of 3") << 2 << 3 << "66.66%" << "red";
        QTest::newRow("30 of 40") << 30 << 40 << "75%" << "orange";
        QTest::newRow("68 of 75") << 68 << 75 << "90.66%" << "green";
        QTest::newRow("179 of 200") << 179 << 200 << "89.5%" << "green";
        QTest::newRow("57 of 100") << 57 << 100 << "57%" << "red";
        QTest::newRow("0 of 0") << 0 << 0 << "0%" << "red";
        // Unlike the product and discrepancy rows, which show N/A here, this form leaves the
        // percentage blank when nothing was expected. The ring is still green.
        QTest::newRow("5 of 0") << 5 << 0 << "" << "green";
    }

    void warehouseRing()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, percent);
        QFETCH(QString, colour);
        // The form is pushed once and reused by the following data rows. Before the push, other
        // pages are popped one at a time until only the bottom one is left. The argument and
        // result are QVariant because methods written in QML are invoked with that type.
        if (f.currentName() != "FormWarehouseModePerformScan") {
            while (f.depth() > 1) {
                QVariant result;
                QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            }
            f.push(QUrl("qrc:/UI/mobile/FormWarehouseModePerformScan.qml"), "FormWarehouseModePerformScan");
        }
        QObject *model = in("stockmodel");
        model->setProperty("totalexpected", expected);
        model->setProperty("totalfoundexpected", found);
        // New products are set to 3 in each row to show that they change neither the percentage
        // nor the expected count line: 2 of 3 still reads 66.66%.
        model->setProperty("totalfoundnew", 3);
        QCOMPARE(text("percent"), percent);
        QCOMPARE(in("ring")->property("colorCircle").toString(), colour);
        QCOMPARE(text("countline"), QStringLiteral("(%1 of %2 expected)").arg(found).arg(expected));
        QCOMPARE(text("newline"), QString("+3 new"));
        QVERIFY(shown("newline"));
        // Only the new-product count changes here, so the line disappearing depends on that value
        // alone.
        model->setProperty("totalfoundnew", 0);
        QVERIFY(!shown("newline"));
    }

    void warehouseStages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("initialTotal");
        // Stage and phase follow the status separately. The phase switches once, between 3 and 4,
        // together with the initial total appearing, and stays there for 6 and 7 although the
        // stage text moves on.
        QTest::newRow("1") << 1 << "Initialisation" << "Performing Initial Scan" << false;
        QTest::newRow("2") << 2 << "First Scan" << "Performing Initial Scan" << false;
        QTest::newRow("3") << 3 << "First Scan" << "Performing Initial Scan" << false;
        QTest::newRow("4") << 4 << "Verification Scan" << "Performing Verification Scan" << true;
        QTest::newRow("5") << 5 << "Verification Scan" << "Performing Verification Scan" << true;
        QTest::newRow("6") << 6 << "Discrepancy Report" << "Performing Verification Scan" << true;
        QTest::newRow("7") << 7 << "Complete" << "Performing Verification Scan" << true;
        // A status outside the named stages falls back to the first stage text, while the phase
        // still treats it as being past the first scan.
        QTest::newRow("9") << 9 << "Initialisation" << "Performing Verification Scan" << true;
    }

    void warehouseStages()
    {
        QFETCH(int, status);
        QFETCH(QString, stage);
        QFETCH(QString, phase);
        QFETCH(bool, initialTotal);
        if (f.currentName() != "FormWarehouseModePerformScan")
            f.push(QUrl("qrc:/UI/mobile/FormWarehouseModePerformScan.qml"), "FormWarehouseModePerformScan");
        // Setting the status on the form's model is enough to drive the stage, phase and initial
        // total; no scan or server step is involved.
        in("stockmodel")->setProperty("status_id", status);
        QCOMPARE(in("stage")->property("fieldvalue").toString(), stage);
        QCOMPARE(text("phase"), phase);
        QCOMPARE(shown("initialtotal"), initialTotal);
    }

    // The spin box only asks; a refused direction is greyed and silent,
    // also while the box is drawn faded.
    void discrepancySpinbox_data()
    {
        QTest::addColumn<bool>("canIncrease");
        QTest::addColumn<bool>("canDecrease");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both allowed") << true << true << false << true;
        QTest::newRow("plus refused") << false << true << false << true;
        QTest::newRow("minus refused, mirrored") << true << false << true << true;
        // The faded box still expects both signals. Here enabled changes only the opacity of the
        // number, and the two can flags decide what a tap does.
        QTest::newRow("faded, both allowed") << true << true << false << false;
    }

    void discrepancySpinbox()
    {
        QFETCH(bool, canIncrease);
        QFETCH(bool, canDecrease);
        QFETCH(bool, mirrored);
        QFETCH(bool, enabled);
        // The handlers append, so last records both taps in order: "+-" when both directions are
        // allowed, "-" when plus is refused.
        QVERIFY(page(QStringLiteral("ElementDiscrepancySpinbox { objectName: \"box\"; x: 20; y: 20; width: 200; value: -4\n"
                                    " canIncrease: %1; canDecrease: %2; mirrored: %3; enabled: %4\n"
                                    " onIncreased: page.last += \"+\"; onDecreased: page.last += \"-\" }")
                         .arg(boolText(canIncrease), boolText(canDecrease), boolText(mirrored), boolText(enabled))));
        // This box shows its value as given, sign included. The same text is expected after the
        // taps, since changing the value is left to whoever handles the signals.
        QCOMPARE(text("valuetext"), QString("-4"));
        QCOMPARE(colour("upglyph"), QString(canIncrease ? "#353637" : "#BDBEBF"));
        QCOMPARE(colour("downglyph"), QString(canDecrease ? "#353637" : "#BDBEBF"));
        QCOMPARE(in("valuetext")->property("opacity").toDouble(), enabled ? 1.0 : 0.3);
        auto *up = qobject_cast<QQuickItem *>(in("upindicator"));
        auto *down = qobject_cast<QQuickItem *>(in("downindicator"));
        // Mirroring swaps the sides: plus then lies left of minus. The taps below find the buttons
        // by name, so they work in either layout.
        QCOMPARE(up->x() < down->x(), mirrored);
        tap("upindicator");
        tap("downindicator");
        QCOMPARE(f.current()->property("last").toString(),
                 QString(canIncrease ? "+" : "") + QString(canDecrease ? "-" : ""));
        QCOMPARE(text("valuetext"), QString("-4"));
    }

    // The older discrepancy row: signed counts, "+" while items are
    // unexplained, "-" while the reason holds some.
    void legacyRowButtons()
    {
        // The counts are consistent: unknown -2, defective -1 and stolen 0 make up the total of
        // -3, which is 2 confirmed against 5 expected.
        QVERIFY(rowPage("confirmed: 2; expected: 5; total: -3; unknown: -2; defective: -1; stolen: 0; imagesmall: \"\"",
                        "DelegateStockInventoryDiscrepancyLegacy",
                        "totaltext: model.total; unknown: model.unknown; defective: model.defective; stolen: model.stolen\n"
                        " roleList: []\n"
                        " onIncrease: page.last += \"increase \" + reason + \";\"\n"
                        " onDecrease: page.last += \"decrease \" + reason + \";\""));
        QCOMPARE(text("wastext"), QString("Was: 5"));
        QCOMPARE(text("nowtext"), QString("Now: 2"));
        QCOMPARE(text("changetext"), QString("Change: -3"));
        // QColor turns the name into the hex form that colour() returns, so "red" is compared as
        // #FF0000.
        QCOMPARE(colour("changetext"), QColor("red").name().toUpper());
        QCOMPARE(text("textunknown"), QString("-2"));
        QCOMPARE(text("textdefective"), QString("-1"));
        QVERIFY(shown("line_unknown"));
        tap("incstolen");
        tap("decstolen");    // holds nothing: silent
        tap("decdefective");
        // The names run against the buttons because counts are negative: the plus on stolen asks
        // for a decrease from 0 to -1, the minus on defective for an increase from -1 to 0. As the
        // handlers append, a signal from the silent button would show up as an extra entry.
        QCOMPARE(f.current()->property("last").toString(), QString("decrease stolen;increase defective;"));
    }

    void legacyRowSurplusHasNoReasons()
    {
        // 7 confirmed against 5 expected is a surplus of 2. It is written with an explicit plus
        // sign, and the reason lines go because there is no missing item to explain.
        QVERIFY(rowPage("confirmed: 7; expected: 5; total: 2; unknown: 2; imagesmall: \"\"",
                        "DelegateStockInventoryDiscrepancyLegacy", "totaltext: model.total; roleList: []"));
        QCOMPARE(text("changetext"), QString("Change: +2"));
        QCOMPARE(colour("changetext"), QColor("green").name().toUpper());
        QVERIFY(!shown("line_unknown"));
        QVERIFY(!shown("line_stolen"));
    }

    // Before and after: the signed change, red for a loss; no change line
    // when nothing changed; the compared quantities never become field lines.
    void compareRow_data()
    {
        QTest::addColumn<int>("was");
        QTest::addColumn<int>("now");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("colour");
        // An empty change means the line must be hidden; the test then skips its text and colour.
        QTest::newRow("same") << 5 << 5 << "" << "";
        QTest::newRow("gain") << 5 << 8 << "Change: +3" << "green";
        QTest::newRow("loss") << 8 << 5 << "Change: -3" << "red";
        QTest::newRow("new product") << 0 << 2 << "Change: +2" << "green";
        QTest::newRow("removed") << 4 << 0 << "Change: -4" << "red";
    }

    void compareRow()
    {
        QFETCH(int, was);
        QFETCH(int, now);
        QFETCH(QString, change);
        QFETCH(QString, colour);
        // The role list deliberately asks for quantity and actual as well as title. Only the title
        // may become a line, as the Was and Now texts already carry the quantities.
        QVERIFY(rowPage(QStringLiteral("origquantity: %1; quantity: %2; imagesmall: \"\"; title: \"Frame\"; actual: 9")
                            .arg(was)
                            .arg(now),
                        "DelegateProductQuantityCompare",
                        "was: model.origquantity; now: model.quantity\n"
                        " roleList: [{field: \"quantity\", title: \"Qty\"}, {field: \"actual\", title: \"Actual\"},"
                        " {field: \"title\", title: \"Title\"}]"));
        QCOMPARE(text("wastext"), QStringLiteral("Was: %1").arg(was));
        QCOMPARE(text("nowtext"), QStringLiteral("Now: %1").arg(now));
        QCOMPARE(shown("changetext"), !change.isEmpty());
        if (!change.isEmpty()) {
            QCOMPARE(text("changetext"), change);
            // The fetched local variable named colour hides the method of that name, hence the
            // explicit this.
            QCOMPARE(this->colour("changetext"), QColor(colour).name().toUpper());
        }
        QObject *content = in("content");
        // The exact child count catches an extra line for quantity or actual, which checking the
        // title text alone would miss.
        QCOMPARE(qobject_cast<QQuickItem *>(content)->childItems().size(), 1);
        QVERIFY(qobject_cast<QQuickItem *>(content)->childItems().at(0)->property("text").toString().contains("Frame"));
    }

    // The count-text rows: nothing found outranks a match.
    void countRows_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("colour");
        for (const char *c : {"DelegateProductStockCheckSwipeable", "DelegateProductInventoryScan"}) {
            // The two components carry their background on different items. An empty box name
            // stands for the row itself; otherwise the colour sits on the inner item named here.
            const QString box = QString(c) == "DelegateProductInventoryScan" ? "" : "quantities";
            // Found equals expected here too, but the zero is tested first, so the row gets the
            // pale red and not the green of 5 of 5. Too few gives yellow and too many gives blue.
            QTest::addRow("%s 0 of 0", c) << c << box << 0 << 0 << "#FFAEAE";
            QTest::addRow("%s 5 of 5", c) << c << box << 5 << 5 << "#B0E57C";
            QTest::addRow("%s 3 of 5", c) << c << box << 3 << 5 << "#FFF0AA";
            QTest::addRow("%s 7 of 5", c) << c << box << 7 << 5 << "#B4D8E7";
        }
    }

    void countRows()
    {
        QFETCH(QString, component);
        QFETCH(QString, box);
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, colour);
        // The missing count is floored at zero, so 7 of 5 supplies 0 and not -2. The row gets an
        // object name because one of the two components is checked for colour on the row itself.
        QVERIFY(page(QStringLiteral("ListView { anchors.fill: parent\n"
                                    " model: ListModel { ListElement { expected: %1; missing: %2; imagesmall: \"\"; title: \"Frame\" } }\n"
                                    " delegate: %3 { objectName: \"row\"; width: 460; found: %4\n"
                                    "  roleList: [{field: \"imagesmall\", title: \"Image\"}, {field: \"expected\", title: \"Expected\"},"
                                    "  {field: \"title\", title: \"Title\"}] } }")
                         .arg(expected)
                         .arg(qMax(expected - found, 0))
                         .arg(component)
                         .arg(found)));
        QCOMPARE(this->colour(box.isEmpty() ? "row" : box), QString(colour));
        QCOMPARE(text("foundtext"), QStringLiteral("F: %1").arg(found));
        QCOMPARE(text("expectedtext"), QStringLiteral("E: %1").arg(expected));
        QCOMPARE(text("missingtext"), QStringLiteral("M: %1").arg(qMax(expected - found, 0)));
        // "expected" gets a line in these rows; "imagesmall" never does
        auto *content = qobject_cast<QQuickItem *>(in(box.isEmpty() ? "content" : "contentcol"));
        // Three fields are listed and two lines are expected, for expected and title; the picture
        // field is left out.
        QCOMPARE(content->childItems().size(), 2);
    }

    // The tappable scan row: one tap, one signal; its lines follow the
    // values they show, one line per field.
    void inventoryScanRowFollowsValues()
    {
        // The model has an object name as well as an id so that the test can find it from C++ and
        // change it while the row is on screen.
        QVERIFY(page("ListView { anchors.fill: parent\n"
                     " model: ListModel { id: lm; objectName: \"lm\"; ListElement { expected: 2; missing: 1; imagesmall: \"\"; title: \"Frame\" } }\n"
                     " delegate: DelegateProductInventoryScan { objectName: \"row\"; found: 1\n"
                     "  roleList: [{field: \"title\", title: \"Title\"}]\n"
                     "  onClicked: page.taps += 1 } }"));
        tap("row");
        QCOMPARE(f.current()->property("taps").toInt(), 1);
        QObject *lm = in("lm");
        // This changes one role of the existing element in place. The row has to update through
        // its bindings, not by being replaced with a new element.
        QMetaObject::invokeMethod(lm, "setProperty", Q_ARG(int, 0), Q_ARG(QString, "title"), Q_ARG(QVariant, "Mirror"));
        QCoreApplication::processEvents();
        auto *content = qobject_cast<QQuickItem *>(in("content"));
        // The count must settle at one: a refresh that added the new line without removing the old
        // one would leave two.
        QTRY_COMPARE(content->childItems().size(), 1);
        QVERIFY(content->childItems().at(0)->property("text").toString().contains("Mirror"));
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Context sharing is fixed when the application object is created, so the attribute has to be
    // set before QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestStockRows tc;
    // qExec returns the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_stockrows.moc"
