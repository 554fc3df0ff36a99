// Found against expected as the desktop shows it on the stock-check ring,
// the warehouse ring and a quantity row, worked out in whole numbers as
// the handheld does: 57 of 100 is 57%, never 56.99%. The documents load
// against the real application-wide context objects.

#include "app/qmltypes.h"
#include "app/startup.h"
#include "common/testenv.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Calls a QML function by name and gives its result as text. args must be empty or hold two
// values, since at(1) is read for any non-empty list. QML functions take and return QVariant,
// hence the QVariant wrapping.
QString invoke(QObject *object, const char *function, const QVariantList &args = {})
{
    QVariant result;
    bool ok = false;
    if (args.isEmpty())
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
    else
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.at(0)),
                                       Q_ARG(QVariant, args.at(1)));
    // A call that fails yields, say, "<no percentText>" and not an empty string, because an empty
    // ring text is a valid expected result below.
    return ok ? result.toString() : QStringLiteral("<no %1>").arg(QLatin1String(function));
}

} // namespace

class TestPercentFigures : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_details; // the stock check's details page
    std::unique_ptr<QObject> m_warehouse; // the warehouse scan form
    std::unique_ptr<QObject> m_row;       // a quantity row

    // Returns null when the document can't be created, after printing the QML errors; initTestCase
    // checks the pointers.
    std::unique_ptr<QObject> create(const char *document)
    {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/UI/desktop/") + QLatin1String(document)));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first document that imports Qt Quick Controls 2 is
        // loaded.
        QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));
        m_engine = new QQmlApplicationEngine(this);
        Startup::addImportPaths(m_engine);
        QVERIFY(TestEnv::createDatabase());
        Startup::createAppObjects(m_engine);
        registerModelQmlTypes();
        m_details = create("PageStockInventoryDetails.qml");
        m_warehouse = create("FormWarehouseModePerformScan.qml");
        m_row = create("ProductDelegateQuantity.qml");
        QVERIFY(m_details && m_warehouse && m_row);
        // a check with no scan open: the ring shows the check's own totals
        QVERIFY(m_details->setProperty("status_id", 1));
    }

    void cleanupTestCase()
    {
        // The documents go while their engine still lives; the engine is a child of this object
        // and is deleted later.
        m_row.reset();
        m_warehouse.reset();
        m_details.reset();
    }

    void percentages_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("ring"); // both rings
        QTest::addColumn<QString>("row");
        QTest::newRow("57 of 100") << 57 << 100 << "57%" << "57%";
        // In floating point 69 / 100 * 100 comes to 68.99999999999999, which would be cut to
        // 68.99.
        QTest::newRow("69 of 100") << 69 << 100 << "69%" << "69%";
        QTest::newRow("43 of 125") << 43 << 125 << "34.4%" << "34.4%";
        QTest::newRow("113 of 200") << 113 << 200 << "56.5%" << "56.5%";
        // 20000 / 3 is 6666 in whole numbers, so 66.66% and not the rounded 66.67%.
        QTest::newRow("2 of 3, cut down") << 2 << 3 << "66.66%" << "66.66%";
        // Not capped at 100: 7 / 4 is 1.75.
        QTest::newRow("more than expected") << 7 << 4 << "175%" << "175%";
        QTest::newRow("none of none") << 0 << 0 << "0%" << "0%";
        // Nothing can be divided by zero here, and the two displays differ: the ring stays blank
        // while the row says N/A. This case is why they have separate columns.
        QTest::newRow("found, none expected") << 3 << 0 << "" << "N/A";
    }
    void percentages()
    {
        QFETCH(int, found);
        QFETCH(int, expected);
        QFETCH(QString, ring);
        QFETCH(QString, row);
        // setProperty() returns false for a property the document doesn't declare, so a renamed
        // property fails here and not as a wrong percentage.
        QVERIFY(m_details->setProperty("totalexpected", expected));
        QVERIFY(m_details->setProperty("totalfoundexpected", found));
        QCOMPARE(invoke(m_details.get(), "ringPercentText"), ring);

        // The warehouse form keeps its totals on a child found by objectName, not on its root as
        // the details page does.
        QObject *scan = m_warehouse->findChild<QObject *>(QStringLiteral("stockmodel"));
        QVERIFY(scan);
        QVERIFY(scan->setProperty("totalexpected", expected));
        QVERIFY(scan->setProperty("totalfoundexpected", found));
        QCOMPARE(invoke(m_warehouse.get(), "ringPercentText"), ring);

        // The row's function takes its figures as arguments, found first, so no property is set
        // beforehand.
        QCOMPARE(invoke(m_row.get(), "percentText", {found, expected}), row);
    }
};

RAVEL_TEST_MAIN(TestPercentFigures)
#include "tst_percentfigures.moc"
