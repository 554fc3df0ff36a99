// The application-wide objects publish the label printer as "printer", and
// the label types are registered for the pages.

#include "common/testenv.h"

#include "app/qmltypes.h"
#include "app/startup.h"
#include "labels/labelbuildermodel.h"
#include "labels/labelsmodel.h"
#include "labels/printerwidget.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest/QtTest>

// Starts the application objects on a bare engine, then loads a small QML page that uses them the
// way a real page would. The C++ side checks the context property first, and the page then proves
// that the type names resolve and that the printer is visible to bindings.
class TestLabelWiring : public QObject
{
    Q_OBJECT

private slots:
    void printerAndTypes()
    {
        QVERIFY(TestEnv::createDatabase());
        QQmlEngine engine;
        Startup::addImportPaths(&engine);
        // Objects and types must both exist before component.create(), since the page's binding
        // reads printer while it is being created.
        const Startup::AppObjects objects = Startup::createAppObjects(&engine);
        registerModelQmlTypes();
        // The cast gives null when the property is absent or holds another class.
        auto *printer = qobject_cast<PrinterWidget *>(engine.rootContext()->contextProperty("printer").value<QObject *>());
        QVERIFY(printer);
        QCOMPARE(printer, objects.printer);
        QVERIFY(printer->queuedproducts());

        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.0\nimport com.merovant.ravel 1.0\n"
                          "Item { property var list: LabelsModel {} \n LabelBuilderModel { objectName: \"builder\" }\n"
                          "  property string dpi: printer.labeldpi }",
                          QUrl());
        QScopedPointer<QObject> item(component.create());
        // create() returns null on a QML error, and errorString() then tells which line failed.
        QVERIFY2(item, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<LabelsModel *>(item->property("list").value<QObject *>()));
        QVERIFY(item->findChild<LabelBuilderModel *>("builder"));
        QCOMPARE(item->property("dpi").toString(), QStringLiteral("203"));
    }
};

RAVEL_TEST_MAIN(TestLabelWiring)
#include "tst_labelwiring.moc"
