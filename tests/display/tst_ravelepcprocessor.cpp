/*
 * Feeds a RavelEpcProcessor timed batches of tag EPCs and checks which products it announces and
 * withdraws under the triggers "On Pickup" and "In Range". A typical test stores the trigger
 * settings, builds an engine, loads its product map and hands a Script to run(), which sets
 * RavelClock before each doWork() call, so a threshold of a minute passes at once. The tests share
 * one database filled in initTestCase(), while settings and clock are reset after each test. The
 * last test instead puts the engine on a worker thread and talks to it through the queued signals
 * of FakeController.
 */
#include "app/core/database.h"
#include "display/displaymodesettings.h"
#include "display/ravelepcprocessor.h"
#include "common/testenv.h"
#include "displayfixture.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

using namespace DisplayFixture;

namespace {

// One scripted batch: when it is handled (ms after the start), what it
// holds, and which products it must announce and withdraw, in order.
struct Step
{
    // An offset from baseMs(), not from the step before, so a test that calls run() several times
    // carries its times on from one script to the next.
    qint64 at;
    QStringList epcs;
    // Compared as a whole list: the same ids in another order, or one announced twice, fail the
    // step.
    QList<int> loads;
    QList<int> removes;
};
using Script = QVector<Step>;

// Tags of the fixture.
const QString A1 = epc(11); // product 1
const QString A2 = epc(12); // product 1
const QString B = epc(21);  // product 2
const QString C = epc(31);  // product 3, stored in lower case
const QString D = epc(41);  // product 4, whose product row is missing
const QString X = epc(99);  // no tagged item
// Gets its row inside workerThreadHandOff(), so a map loaded before that does not hold it.
const QString E = epc(51);  // product 3, added while the engine runs

// Stands in for the reader controller's side of the hand-off.
class FakeController : public QObject
{
    Q_OBJECT
public:
    QList<int> loads;
    QList<int> removes;
    // Starts at -1 so that a count that never arrived differs from a reported 0.
    int currentproducts = -1;
    bool allOnMainThread = true;

signals:
    void operate(QStringList);
    void workerProductMap();
    // Tells a waiting test that the closing signal of a pass has reached the main thread.
    void handled();

public slots:
    void emitLoadProduct(int product_id) { note(); loads << product_id; }
    void emitRemoveProduct(int product_id) { note(); removes << product_id; }
    void setCurrentproducts(int n) { note(); currentproducts = n; }
    void handleResults(QString) { note(); emit handled(); }

private:
    // A latch: one call on another thread turns it false for good, so a single check at the end
    // covers every slot call.
    void note() { allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread(); }
};

} // namespace

// QTest::addColumn and QFETCH pass values through QVariant, which needs the type declared. The
// macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Script)

class TestRavelEpcProcessor : public QObject
{
    Q_OBJECT

private:
    static void storeTriggerSettings(const QString &trigger, qlonglong delaypickup, qlonglong pickuplost,
                                     qlonglong delayrange)
    {
        // Drops whatever was stored before, so the four values below are the whole stored display
        // mode setup of the test.
        TestEnv::clearSettings();
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        s.setValue("displaymode/trigger", trigger);
        s.setValue("displaymode/delaypickup", delaypickup);
        // Counted in seconds, while the other two thresholds are milliseconds: a value of 5 lets a
        // pickup last 5000 ms.
        s.setValue("displaymode/pickuplost", pickuplost);
        s.setValue("displaymode/delayrange", delayrange);
    }

    static void run(RavelEpcProcessor &engine, const Script &script)
    {
        for (int i = 0; i < script.size(); ++i) {
            const Step &step = script.at(i);
            // New spies for each step, so they hold the signals of this pass alone and not those
            // of earlier ones.
            QSignalSpy loads(&engine, &RavelEpcProcessor::loadProduct);
            QSignalSpy removes(&engine, &RavelEpcProcessor::removeProduct);
            // The clock must be set before doWork(), as the expected results depend on the time at
            // which the batch is handled.
            RavelClock::setNowMs(baseMs() + step.at);
            engine.doWork(step.epcs);
            QList<int> loaded, removed;
            for (const auto &args : loads)
                loaded << args.at(0).toInt();
            for (const auto &args : removes)
                removed << args.at(0).toInt();
            auto ids = [](const QList<int> &list) {
                QStringList texts;
                for (int id : list)
                    texts << QString::number(id);
                return texts.join(QLatin1Char(','));
            };
            const QString where = QStringLiteral("step %1 at %2 ms: loads [%3], removes [%4]")
                                      .arg(i)
                                      .arg(step.at)
                                      .arg(ids(loaded), ids(removed));
            QVERIFY2(loaded == step.loads, qPrintable(where));
            QVERIFY2(removed == step.removes, qPrintable(where));
        }
    }

    // Whether the per-thread connection of another thread sees our tables.
    static bool workerConnectionReachesDatabase()
    {
        bool reaches = false;
        QThread *probe = QThread::create([&reaches] {
            QSqlQuery q(Database::connection());
            // Succeeds even when the table has no rows. It fails when the connection cannot find
            // the table, which is the case the callers skip on.
            reaches = q.exec(QStringLiteral("SELECT COUNT(*) FROM productinstances"));
        });
        probe->start();
        // The result is written by the other thread through a reference, so it may be read only
        // after the thread has ended.
        probe->wait();
        delete probe;
        return reaches;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(addLookups());
        QVERIFY(addProduct(1, "Aviator"));
        QVERIFY(addProduct(2, "Round"));
        QVERIFY(addProduct(3, "Square"));
        QVERIFY(addTag(1, A1));
        QVERIFY(addTag(1, A2, 1, 1)); // untagged items keep driving the engine
        QVERIFY(addTag(2, B));
        QVERIFY(addTag(3, C.toLower()));
        // No addProduct(4) goes with this, which gives the tag an item but no product.
        QVERIFY(addTag(4, D));
    }

    void cleanup()
    {
        // A time set by a script would otherwise stay in force for the next test or data row.
        RavelClock::useSystemTime();
        TestEnv::clearSettings();
    }

    void script_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<qlonglong>("delaypickup");
        QTest::addColumn<qlonglong>("pickuplost");
        QTest::addColumn<qlonglong>("delayrange");
        QTest::addColumn<Script>("script");

        const qint64 hours3 = 3 * 3600 * 1000;

        // Each read restarts the wait: the longest gap is 500 ms, below the delay of 1000, so even
        // the final empty batch picks nothing up.
        QTest::newRow("pickup: shelf tag read every 500 ms never triggers")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1}, {}, {}},    {500, {A1}, {}, {}},  {1000, {A1}, {}, {}},
                      {1500, {A1}, {}, {}}, {2000, {A1}, {}, {}}, {2500, {}, {}, {}}};
        // The comparison is strict: a gap of 1000 ms at step 1000 is not enough, 1001 is. The
        // sighting at 1500 withdraws the product at once, without a delay.
        QTest::newRow("pickup: exactly the delay waits, a ms more picks up, seen again puts back")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1}, {}, {}},
                      {1000, {}, {}, {}},
                      {1001, {}, {1}, {}},
                      {1200, {}, {}, {}},
                      {1500, {A1}, {}, {1}},
                      {2000, {A1}, {}, {}}};
        // A1 returns at 1100 and withdraws product 1. A2 stays away, and its own pickup at 1001
        // runs out at 61002, after 60001 ms, which withdraws product 1 a second time.
        QTest::newRow("pickup: two tags of one product announce once, each withdraws")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1, A2}, {}, {}},
                      {1001, {}, {1}, {}},
                      {1100, {A1}, {}, {1}},
                      {61001, {A1}, {}, {}},
                      {61002, {A1}, {}, {1}}};
        // The loss is timed from the pickup at 1001, not from the last sighting at 0: 61001 makes
        // exactly 60000 ms and waits, 61002 exceeds it. The sighting at 62000 then starts a fresh
        // cycle.
        QTest::newRow("pickup: lost after pickuplost, forgotten, picked up again later")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {B}, {}, {}},
                      {1001, {}, {2}, {}},
                      {61001, {}, {}, {}},
                      {61002, {}, {}, {2}},
                      {62000, {B}, {}, {}},
                      {63001, {}, {2}, {}}};
        QTest::newRow("pickup: lower-case EPC in a batch matches")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {B.toLower()}, {}, {}}, {1001, {}, {2}, {}}, {1002, {B.toLower()}, {}, {2}}};
        // Batch EPCs match whatever their case, but the stored text has to be upper case already.
        // Neither spelling in the batch finds this tag.
        QTest::newRow("pickup: EPC stored in lower case never matches")
            << "On Pickup" << 1000LL << 60LL << 5000LL
            << Script{{0, {C}, {}, {}}, {0, {C.toLower()}, {}, {}}, {5000, {}, {}, {}}};
        QTest::newRow("pickup: unknown tag does nothing")
            << "On Pickup" << 1000LL << 60LL << 5000LL << Script{{0, {X}, {}, {}}, {5000, {}, {}, {}}};
        QTest::newRow("pickup: tag without its product row announces product 0")
            << "On Pickup" << 1000LL << 60LL << 5000LL << Script{{0, {D}, {}, {}}, {1001, {}, {0}, {}}};
        // Picked up at 3001, so the 5 s end at 8001 and the withdrawal comes one millisecond
        // later.
        QTest::newRow("pickup: stored thresholds 3000 ms and 5 s")
            << "On Pickup" << 3000LL << 5LL << 5000LL
            << Script{{0, {A1}, {}, {}},
                      {3000, {}, {}, {}},
                      {3001, {}, {1}, {}},
                      {8001, {}, {}, {}},
                      {8002, {}, {}, {1}}};

        // The gap is 10,800,000 ms against a delayrange of 5000: that limit does not expire a tag
        // which is registered but not yet announced.
        QTest::newRow("range: one sighting nothing, the second announces even hours later")
            << "In Range" << 1000LL << 60LL << 5000LL
            << Script{{0, {B}, {}, {}}, {hours3, {B}, {2}, {}}};
        // The order within the batch decides: B comes first at 100 and is announced, and A1 has to
        // wait for the next batch.
        QTest::newRow("range: two registered tags in one batch, only the first announced")
            << "In Range" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1, B}, {}, {}}, {100, {B, A1}, {2}, {}}, {200, {A1}, {1}, {}}};
        // Timed from the last sighting at 3000: 8000 is exactly 5000 ms later and keeps the
        // product, 8001 withdraws it.
        QTest::newRow("range: unseen past delayrange withdraws, next sighting registers again")
            << "In Range" << 1000LL << 60LL << 5000LL
            << Script{{0, {B}, {}, {}},
                      {100, {B}, {2}, {}},
                      {3000, {B}, {}, {}},
                      {8000, {}, {}, {}},
                      {8001, {}, {}, {2}},
                      {9000, {B}, {}, {}},
                      {9100, {B}, {2}, {}}};
        // Product 1 hangs on A1, last seen at 100, so it is withdrawn at 5101 although A2 is in
        // that very batch. A2 can announce it again from the next batch on.
        QTest::newRow("range: other tags of an active product neither refresh nor announce it")
            << "In Range" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1, A2}, {}, {}},
                      {100, {A1}, {1}, {}},
                      {200, {A2}, {}, {}},
                      {5101, {A2}, {}, {1}},
                      {5200, {A2}, {1}, {}}};
        QTest::newRow("range: stored delayrange 1000 ms")
            << "In Range" << 1000LL << 60LL << 1000LL
            << Script{{0, {B}, {}, {}}, {100, {B}, {2}, {}}, {1100, {}, {}, {}}, {1101, {}, {}, {2}}};
        // Unlike under "On Pickup", where D announces product 0, a tag without a product announces
        // nothing here.
        QTest::newRow("range: unknown and productless tags count without effect")
            << "In Range" << 1000LL << 60LL << 5000LL
            << Script{{0, {X, D}, {}, {}}, {100, {X, D}, {}, {}}, {200, {X, D}, {}, {}}};
        QTest::newRow("other trigger text changes nothing")
            << "Off" << 1000LL << 60LL << 5000LL
            << Script{{0, {A1, B}, {}, {}}, {100, {A1, B}, {}, {}}, {5000, {}, {}, {}}};
    }

    void script()
    {
        QFETCH(QString, trigger);
        QFETCH(qlonglong, delaypickup);
        QFETCH(qlonglong, pickuplost);
        QFETCH(qlonglong, delayrange);
        QFETCH(Script, script);

        // Stored before the engine is built. The rows with a delaypickup of 3000 or a delayrange
        // of 1000 pass only if the engine works with the stored values.
        storeTriggerSettings(trigger, delaypickup, pickuplost, delayrange);
        RavelEpcProcessor engine;
        engine.updateProductMap();
        run(engine, script);
    }

    void closingSignalsEveryPass()
    {
        storeTriggerSettings("On Pickup", 1000, 60, 5000);
        RavelEpcProcessor engine;
        engine.updateProductMap();
        QSignalSpy current(&engine, &RavelEpcProcessor::updateCurrentProducts);
        QSignalSpy result(&engine, &RavelEpcProcessor::resultReady);
        run(engine, Script{{0, {A1, B}, {}, {}}, {1001, {}, {1, 2}, {}}, {1100, {A1}, {}, {1}}});
        QCOMPARE(current.size(), 3);
        // The count is sent even for a pass that changes nothing. It then follows the
        // announcements: 2 after both pickups, 1 once A1 is back.
        QCOMPARE(current.at(0).at(0).toInt(), 0);
        QCOMPARE(current.at(1).at(0).toInt(), 2);
        QCOMPARE(current.at(2).at(0).toInt(), 1);
        QCOMPARE(result.size(), 3);
        QCOMPARE(result.at(2).at(0).toString(), QString());
    }

    // The product map is reloaded on request only.
    void productMapReloadsOnRequest()
    {
        storeTriggerSettings("In Range", 1000, 60, 5000);
        RavelEpcProcessor engine;
        engine.updateProductMap();
        const QString F = epc(61);
        QVERIFY(addTag(2, F));
        run(engine, Script{{0, {F}, {}, {}}, {100, {F}, {}, {}}});
        engine.updateProductMap();
        // One sighting is enough here because the two made before the reload already counted,
        // although the tag was still unknown then.
        run(engine, Script{{200, {F}, {2}, {}}});
    }

    // Built empty; of the reloads queued together only the last one reads,
    // and a direct call always does.
    void queuedReloadsReadOnce()
    {
        storeTriggerSettings("In Range", 1000, 60, 5000);
        RavelEpcProcessor engine;
        // No map has been loaded yet, so even the second sighting of a tag stored in the database
        // announces nothing.
        run(engine, Script{{0, {B}, {}, {}}, {100, {B}, {}, {}}});
        const QString G = epc(62);
        QVERIFY(addTag(2, G));
        engine.noteQueuedReload();
        engine.noteQueuedReload();
        // Two reloads are noted as queued, so this first call leaves the map empty and the batches
        // at 200 and 300 find no product.
        engine.updateProductMap();
        run(engine, Script{{200, {G}, {}, {}}, {300, {G}, {}, {}}});
        engine.updateProductMap();
        run(engine, Script{{400, {G}, {2}, {}}});
    }

    // A load on a thread asked to stop ends early and keeps nothing.
    void loadEndsWithItsThread()
    {
        if (!workerConnectionReachesDatabase())
            QSKIP("Database::connection() on a worker thread does not open the database file");
        storeTriggerSettings("In Range", 1000, 60, 5000);
        RavelEpcProcessor engine;
        engine.updateProductMap();
        QThread *stopping = QThread::create([&engine] {
            // Set by the thread on itself before the load starts, so the load meets the request
            // whatever the timing.
            QThread::currentThread()->requestInterruption();
            engine.updateProductMap();
        });
        stopping->start();
        QVERIFY(stopping->wait(10000));
        delete stopping;
        // A1 was in the map loaded first. Its second sighting announcing nothing shows that the
        // old map was dropped too, not kept.
        run(engine, Script{{0, {A1}, {}, {}}, {100, {A1}, {}, {}}});
    }

    // What the settings page changes reaches a running engine.
    void settingsChangesReachEngine()
    {
        storeTriggerSettings("In Range", 1000, 60, 5000);
        DisplayModeSettings pageSettings;
        RavelEpcProcessor engine;
        engine.updateProductMap();
        engine.followSettings(&pageSettings);

        run(engine, Script{{0, {A1}, {}, {}}, {1500, {}, {}, {}}});

        pageSettings.setTrigger("On Pickup");
        pageSettings.setDelaypickup(3000);
        // Product 1 is not expected at 5001, although A1 was last seen at 0: a sighting made under
        // "In Range" does not start a pickup after the switch.
        run(engine, Script{{2000, {B}, {}, {}}, {5000, {}, {}, {}}, {5001, {}, {2}, {}}});

        pageSettings.setPickuplost(2);
        // The new limit applies to a pickup already running: B was picked up at 5001, so 2 s are
        // exceeded at 7002.
        run(engine, Script{{7001, {}, {}, {}}, {7002, {}, {}, {2}}});

        pageSettings.setTrigger("In Range");
        pageSettings.setDelayrange(100);
        run(engine, Script{{8000, {B}, {}, {}}, {8050, {B}, {2}, {}}, {8151, {}, {}, {2}}});
    }

    // The controller's hand-off: the engine on its own thread with its own
    // database connection, results relayed back to the main thread.
    void workerThreadHandOff()
    {
        if (!workerConnectionReachesDatabase())
            QSKIP("Database::connection() on a worker thread does not open the database file");
        storeTriggerSettings("In Range", 1000, 60, 5000);
        DisplayModeSettings pageSettings;
        FakeController controller;
        QThread thread;
        // Stops the thread on every way out, including a failed QVERIFY. Declared after the
        // thread, the controller and the settings, it is destroyed before them, and a QThread must
        // not be destroyed while running.
        struct StopThread
        {
            QThread &thread;
            ~StopThread()
            {
                thread.quit();
                thread.wait();
            }
        } stopThread{thread};
        // Has no parent, since an object with a parent cannot be moved to another thread. Its
        // deletion is tied to the end of the thread instead.
        auto *engine = new RavelEpcProcessor;
        engine->followSettings(&pageSettings);
        engine->moveToThread(&thread);
        connect(&thread, &QThread::finished, engine, &QObject::deleteLater);
        connect(&controller, &FakeController::operate, engine, &RavelEpcProcessor::doWork);
        connect(&controller, &FakeController::workerProductMap, engine, &RavelEpcProcessor::updateProductMap);
        connect(engine, &RavelEpcProcessor::loadProduct, &controller, &FakeController::emitLoadProduct);
        connect(engine, &RavelEpcProcessor::removeProduct, &controller, &FakeController::emitRemoveProduct);
        connect(engine, &RavelEpcProcessor::updateCurrentProducts, &controller, &FakeController::setCurrentproducts);
        connect(engine, &RavelEpcProcessor::resultReady, &controller, &FakeController::handleResults);
        thread.start();

        QSignalSpy handled(&controller, &FakeController::handled);
        auto feed = [&](qint64 at, const QStringList &epcs) {
            RavelClock::setNowMs(baseMs() + at);
            // Taken before the batch is sent, so the loop below waits for the answer to this batch
            // and not an earlier one. Queued calls to one receiver arrive in the order emitted, so
            // announcements sent ahead of resultReady are noted by then.
            const int before = handled.size();
            emit controller.operate(epcs);
            while (handled.size() == before)
                QVERIFY(handled.wait(10000));
        };

        // A tag written while the engine runs, found after the map reload
        // on the worker's own connection.
        QVERIFY(addTag(3, E));
        // Reload and batch are both queued to the engine from this thread, so the reload is
        // handled first without waiting for it.
        emit controller.workerProductMap();
        feed(0, {E});
        feed(100, {E});
        QCOMPARE(controller.loads, QList<int>{3});
        QCOMPARE(controller.currentproducts, 1);

        pageSettings.setTrigger("On Pickup");
        feed(200, {B});
        // 1001 ms after the sighting of B, just past the delaypickup of 1000.
        feed(1201, {});
        QCOMPARE(controller.loads, (QList<int>{3, 2}));
        feed(1300, {B});
        QCOMPARE(controller.removes, QList<int>{2});
        QVERIFY(controller.allOnMainThread);

        // Turns null when the engine is destroyed, which shows that ending the thread really
        // deletes it.
        QPointer<RavelEpcProcessor> watch(engine);
        thread.quit();
        QVERIFY(thread.wait(10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull());
    }
};

// Two classes in this .cpp use Q_OBJECT, so the moc output has to be included after their
// definitions.
RAVEL_TEST_MAIN(TestRavelEpcProcessor)
#include "tst_ravelepcprocessor.moc"
