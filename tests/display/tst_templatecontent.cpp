// Content of a picked-up product on the local Ravel server's demo data: the
// real reader controller with a simulated reader announces the product, the
// content model generates its template and the QML engine creates it
// without errors. Pictures of a fixture template, live and static, with
// product data.
#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/mediapath.h"
#include "app/core/ravelclock.h"
#include "app/qmltypes.h"
#include "app/ravelhelper.h"
#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/testenv.h"
#include "display/templatedatamodel.h"
#include "readers/ravelcontroller.h"
#include "readers/readersim.h"
#include "shell/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

// The tests share one QML engine and one database, a copy of the demo data made in initTestCase().
// They read from that copy, and show() turns the generated text into live items in a window that
// each test owns.
class TestTemplateContent : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    // Has no parent and is lent to the engine as a context property, so cleanupTestCase() deletes
    // it by hand, after the engine.
    AppSettings *m_settings = nullptr;
    QTemporaryDir m_serverDir;

    // Creates a text in a window as the display window does; returns the
    // QML warnings and errors raised meanwhile.
    QStringList show(const QString &text, QQuickWindow *window, QPointer<QObject> &object)
    {
        // In place before the text is compiled, so that warnings from compiling, creating and the
        // first bindings are all caught. The filter keeps QML messages only.
        LogCapture capture(&LogCapture::qmlWarnings);
        QQmlComponent component(m_engine);
        component.setData(text.toUtf8(), QUrl(QStringLiteral("qrc:/UI/desktop/generatedTemplate")));
        // Returns with object still null. Callers therefore check the object first and print the
        // returned list as the reason.
        if (component.isError())
            return {component.errorString()};
        // Creation is split so that the item is already inside the window when completeCreate()
        // runs the bindings and completion handlers. setParentItem() sets the visual parent and
        // not the owner, which is why callers delete the object themselves.
        QObject *created = component.beginCreate(m_engine->rootContext());
        if (auto *item = qobject_cast<QQuickItem *>(created))
            item->setParentItem(window->contentItem());
        component.completeCreate();
        object = created;
        // Gives queued work a turn while the capture still listens, so late warnings count too.
        QCoreApplication::processEvents();
        return capture.messages();
    }

    // Draws two linked circles on a plain ground, so that a scaled or cropped picture can be told
    // from a filled rectangle in the screenshots. The painter is ended before saving, and the file
    // type follows from the path's suffix.
    static void picture(const QString &path, const QColor &colour)
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        QPainter p(&image);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(60, 70, 90, 90);
        p.drawEllipse(170, 70, 90, 90);
        p.drawLine(150, 110, 170, 110);
        p.end();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(image.save(path));
    }

private slots:
    // Builds the data once for all tests, in a fixed order: the server fills its store and is
    // stopped before the file is copied, and the database is opened only on the finished copy.
    // Without a built server the QSKIP here skips the whole class.
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server was not built");
        // The demo data as the local server creates it.
        QVERIFY(m_serverDir.isValid());
        DevServerProcess server;
        QVERIFY2(server.start(m_serverDir.path(), {"--demo-products", "30"}), qPrintable(server.errorString()));
        server.stop();
        const QString store = m_serverDir.filePath("devserver-store/devserver.db");
        // QFile::copy() refuses to overwrite, so a database left by an earlier run has to go
        // first.
        QFile::remove(QString::fromLatin1(Database::fileName));
        QVERIFY(QFile::copy(store, QString::fromLatin1(Database::fileName)));
        QVERIFY(Database::openDefault());

        // Pictures for the products, in the local media folder.
        const QList<QColor> colours{QColor("#344459"), QColor("#8a5a44"), QColor("#3f7f5f"), QColor("#7f3f6f")};
        // Four pictures, numbered 0 to 3, match the remainder by 4 in the UPDATE below: product 7
        // gets demo3. The references use the media scheme, so they resolve to the files written
        // here.
        for (int i = 0; i < colours.size(); ++i)
            picture(MediaPath::root() + QStringLiteral("products/source/demo%1.png").arg(i), colours.at(i));
        QSqlQuery q;
        QVERIFY(q.exec("UPDATE products SET image='ravel://products/source/demo' || (product_id % 4) || '.png'"));

        // Registered under these names so that the types can be carried by queued signals.
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        registerModelQmlTypes();
        m_engine = new QQmlEngine(this);
        m_settings = new AppSettings(nullptr);
        m_engine->rootContext()->setContextProperty(QStringLiteral("appsettings"), m_settings);
    }

    void cleanupTestCase()
    {
        // The engine goes first, because its root context still points at the settings.
        delete m_engine;
        delete m_settings;
    }

    // pickedUpProductContent() sets the clock by hand. Restoring it here instead of at the end of
    // that test also covers a run that stops at a failed check.
    void cleanup() { RavelClock::useSystemTime(); }

    // The default template of the demo data has a document, so demo
    // products get content.
    void demoDefaultTemplateHasDocument()
    {
        QSqlQuery q("SELECT json FROM templates WHERE defaulttemplate=1");
        QVERIFY(q.next());
        const QJsonObject t = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object().value("template").toObject();
        // Collects the kinds of zone without counting them; the checks ask that each of the four
        // kinds occurs at least once, so the demo template may grow freely.
        QSet<QString> types;
        for (const QJsonValue &z : t.value("zones").toArray())
            types.insert(z.toObject().value("type").toString());
        QVERIFY(types.contains("text"));
        QVERIFY(types.contains("prodtext"));
        QVERIFY(types.contains("prodimage"));
        QVERIFY(types.contains("productlist"));
    }

    // Runs the whole path: two tags lie on the simulated reader, one is taken away, the controller
    // reports its product, the content model turns that id into QML, and the engine creates it.
    // Time is driven by hand, so the result does not depend on how fast the machine is.
    void pickedUpProductContent()
    {
        QSqlQuery q("SELECT t.epc, pi.product_id FROM productinstances AS pi JOIN transponders AS t ON "
                    "pi.transponder_id=t.transponder_id WHERE pi.status=0 AND t.status=0 LIMIT 2");
        QVERIFY(q.next());
        const QByteArray epcA = q.value(0).toByteArray();
        const int productA = q.value(1).toInt();
        QVERIFY(q.next());
        const QByteArray epcB = q.value(0).toByteArray();

        // Offers one made-up port, COM3, whose number matches the reader added to the simulator
        // below. Lister, trigger mode and reader are all set up before the controller is
        // constructed.
        RavelController::setSerialPortLister([] {
            return QList<RavelController::SerialPort>{
                {QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}};
        });
        NurSim::reset();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("displaymode/trigger", "On Pickup");
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(dev, {tag(epcA.constData()), tag(epcB.constData())});
        const qint64 start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
        RavelClock::setNowMs(start);

        // the controller logs each batch the engine has taken
        LogCapture handled([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            return msg.startsWith(QLatin1String("RavelController::handleResults"));
        });
        auto c = std::make_unique<RavelController>();
        deliver();
        QSignalSpy loads(c.get(), &RavelController::loadProduct);
        c->pollStart();
        // each batch is taken before the clock moves on
        auto cycle = [&](qint64 ms) {
            // Moves the clock, sends one batch and waits until the controller has logged that it
            // was handled. Without the wait, a batch could be processed after the next clock step
            // and be given the wrong time.
            RavelClock::setNowMs(start + ms);
            const int before = handled.messages().size();
            NurSim::streamCycle(dev);
            deliver();
            QTRY_VERIFY(handled.messages().size() > before);
        };
        // Five cycles, at 0 to 1000 ms, with both tags in view, so that the product is known as
        // present before it disappears.
        for (qint64 t = 0; t <= 1000; t += 250)
            cycle(t);
        NurSim::setTags(dev, {tag(epcB.constData())}); // taken off the shelf
        // Only the second tag is left, which makes the first product the one picked up. The loop
        // ends as soon as the signal arrives and gives up after 6000 ms, at most 20 cycles.
        for (qint64 t = 1250; t <= 6000 && loads.isEmpty(); t += 250)
            cycle(t);
        QTRY_COMPARE(loads.size(), 1);
        QCOMPARE(loads.at(0).at(0).toInt(), productA);
        c->pollEnd();

        // the window's content layer
        TemplateDataModel content;
        content.setProduct_id(loads.at(0).at(0).toInt());
        QCOMPARE(content.title(), QStringLiteral("Default Template: Standard Product"));
        // Matches the generated line exactly, with its eight leading spaces and the space after
        // the semicolon, so a change in the generator's layout shows up here.
        QVERIFY(content.templateqml().contains(QStringLiteral("        product_id: %1; \n").arg(productA)));
        QQuickWindow window;
        window.resize(1280, 720);
        QPointer<QObject> object;
        const QStringList warnings = show(content.templateqml(), &window, object);
        QVERIFY2(object, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(object->property("product_id").toInt(), productA);
        ShellFixture::shoot(&window, QStringLiteral("template-demo-live"), ShellFixture::Still);
        // Deleted while the window still exists, as the window does not own the item.
        delete object;
    }

    // The fixture template with every product zone, live and static.
    void fixtureScreens_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << true;
        QTest::newRow("static") << false;
    }

    // The same document is generated once for each mode and must load without a single QML
    // warning. The product with the lowest id is used so that runs on the same demo data show the
    // same one.
    void fixtureScreens()
    {
        QFETCH(bool, live);
        QSqlQuery q("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1");
        QVERIFY(q.next());
        const int product = q.value(0).toInt();
        // The zones reach for cases that are easy to break: a text with quotes and a backslash
        // that must be escaped in QML, a price field with a number after the colon, a video, and a
        // product list with two match filters.
        const QJsonArray zones{
            QJsonObject{{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"colour", "#FFF4F1EA"}},
            QJsonObject{{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 1920}, {"height", 140}, {"colour", "#FF344459"}},
            QJsonObject{{"type", "text"}, {"text", "Today's \"pick\" \\ in store"}, {"x", 60}, {"y", 30}, {"width", 1200},
                        {"height", 80}, {"colour", "#FFFFFFFF"}, {"fontPixelSize", 56}, {"fontFamily", "Arial"},
                        {"fontBold", true}},
            QJsonObject{{"type", "prodimage"}, {"x", 60}, {"y", 190}, {"width", 760}, {"height", 570},
                        {"fillMode", "PreserveAspectFit"}},
            QJsonObject{{"type", "prodtext"}, {"field", "title"}, {"x", 880}, {"y", 200}, {"width", 980}, {"height", 140},
                        {"colour", "#FF344459"}, {"fontPixelSize", 54}, {"fontFamily", "Arial"}, {"fontBold", true},
                        {"wrapMode", "WordWrap"}},
            QJsonObject{{"type", "prodtext"}, {"field", "sku"}, {"x", 880}, {"y", 360}, {"width", 980}, {"height", 60},
                        {"colour", "#FF555555"}, {"fontPixelSize", 36}, {"fontFamily", "Arial"}},
            QJsonObject{{"type", "prodtext"}, {"field", "productpricegroup:1"}, {"x", 880}, {"y", 450}, {"width", 980},
                        {"height", 100}, {"colour", "#FFB03A2E"}, {"fontPixelSize", 72}, {"fontFamily", "Arial"},
                        {"fontBold", true}},
            QJsonObject{{"type", "video"}, {"source", "ravel://templates/none.mp4"}, {"x", 880}, {"y", 580},
                        {"width", 300}, {"height", 180}},
            QJsonObject{{"type", "productlist"}, {"listtype", "Related Products"},
                        {"matchfilter", QJsonArray{"category", "brand"}}, {"items", 4}, {"listlayout", "Single Row"},
                        {"columns", 4}, {"rows", 1}, {"spacing", 30}, {"x", 60}, {"y", 800}, {"width", 1800},
                        {"height", 250}, {"displaycontent", "Product Image"}, {"clickableitems", "Yes"}}};
        const QString json = QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
            {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"}, {"scaling", "Letterbox"},
            {"letterboxColour", "#FF000000"}, {"zones", zones}}}}).toJson(QJsonDocument::Compact));
        const QString text = RavelHelper::qmlFromJson(json, product, live, true, 1).toString();
        QQuickWindow window;
        // 1280 by 720 is two thirds of the 1920 by 1080 canvas on both axes, so the picture fills
        // the window without letterbox bars.
        window.resize(1280, 720);
        QPointer<QObject> object;
        const QStringList warnings = show(text, &window, object);
        QVERIFY2(object, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        // Checked for the live text alone: there the product's picture must resolve to the local
        // file written in initTestCase().
        if (live)
            QVERIFY(text.contains(QStringLiteral("source: \"file:")));
        ShellFixture::shoot(&window, live ? QStringLiteral("template-fixture-live") : QStringLiteral("template-fixture-static"),
                            ShellFixture::Still);
        delete object;
    }
};

RAVEL_TEST_MAIN(TestTemplateContent)
#include "tst_templatecontent.moc"
