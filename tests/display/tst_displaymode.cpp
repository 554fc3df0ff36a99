// Display mode end to end: a simulated reader's stream through the reader
// controller to the tag-trigger engine on its thread and to the interaction
// log; a product taken off the shelf is shown, put back is withdrawn, and the
// interaction is written.
#include "common/logcapture.h"
#include "common/testenv.h"
#include "display/displaymodesettings.h"
#include "display/livestats.h"
#include "app/core/ravelclock.h"
#include "readers/ravelcontroller.h"
#include "readers/readersim.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {

const qint64 start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
const char *epcA = "E2000000000000000000AAAA";
const char *epcB = "E2000000000000000000BBBB";

// Batches the tag-trigger engine has finished, counted from the controller's
// log line for each result, so a test can let the engine catch up before it
// moves the clock on.

QString at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(start + ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestDisplayMode : public QObject
{
    Q_OBJECT

    // The batches the reader controller has taken.
    std::unique_ptr<LogCapture> m_handled;

private slots:
    void initTestCase()
    {
        m_handled = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            return msg.startsWith(QLatin1String("RavelController::handleResults"));
        });
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        RavelController::setSerialPortLister([] {
            return QList<RavelController::SerialPort>{
                {QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}};
        });
        QVERIFY(TestEnv::createDatabase());
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO products (product_id, title) VALUES (5, 'Aviator'), (6, 'Round')"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc) VALUES (1, '%1'), (2, '%2')")
                           .arg(epcA, epcB)));
        QVERIFY(q.exec("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) "
                       "VALUES (11, 5, 1), (12, 6, 2)"));
    }

    void cleanup() { RavelClock::useSystemTime(); }

    void pickupIsShownAndLogged()
    {
        NurSim::reset();
        TestEnv::clearSettings();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("displaymode/trigger", "On Pickup");
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(dev, {tag(epcA), tag(epcB)});
        RavelClock::setNowMs(start);

        auto c = std::make_unique<RavelController>();
        deliver();
        QSignalSpy loads(c.get(), &RavelController::loadProduct);
        QSignalSpy removes(c.get(), &RavelController::removeProduct);

        // The start sequence of the pages that open display mode.
        LiveStats *stats = c->livestats();
        DisplayModeSettings *settings = c->displaymode();
        stats->setOnpickup(settings->trigger() != QLatin1String("In Range"));
        stats->reset();
        c->setLogging(true);
        stats->setThreshold(settings->delayrange() + 5000);
        stats->setMinmissing(settings->delaypickup());
        stats->setMaxmissing(settings->pickuplost() * 1000);
        c->pollStart();

        // Each batch is taken by the engine before the clock moves on, as it
        // would be in real time; a slow machine must not shift its timing.
        auto cycle = [&](qint64 ms) {
            RavelClock::setNowMs(start + ms);
            const int before = m_handled->messages().size();
            NurSim::streamCycle(dev);
            deliver();
            QTRY_VERIFY(m_handled->messages().size() > before);
        };
        for (qint64 t = 0; t <= 1000; t += 250)
            cycle(t);
        NurSim::setTags(dev, {tag(epcB)}); // product 5 taken off the shelf
        for (qint64 t = 1250; t <= 6000; t += 250)
            cycle(t);
        QTRY_COMPARE(loads.size(), 1);
        QCOMPARE(loads.at(0).at(0).toInt(), 5);
        QCOMPARE(stats->rowCount(), 1);
        NurSim::setTags(dev, {tag(epcA), tag(epcB)}); // put back
        cycle(6250);
        QTRY_COMPARE(removes.size(), 1);
        QCOMPARE(removes.at(0).at(0).toInt(), 5);

        c->pollEnd();
        QSqlQuery q("SELECT productinstance_id, start, end, duration FROM interactionproducts");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 11);
        QCOMPARE(q.value(1).toString(), at(2250)); // unseen since 1000: more than 1000 ms at 2250
        QCOMPARE(q.value(2).toString(), at(6250));
        QCOMPARE(q.value(3).toInt(), 4);
        QVERIFY(!q.next());
    }

    // A scan in another page runs the engine too; display mode started
    // later, with the same tag still in the field, shows its product.
    void startAfterAScanShowsTheProduct()
    {
        NurSim::reset();
        TestEnv::clearSettings();
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("displaymode/trigger", "In Range");
        const int dev = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
        NurSim::setTags(dev, {tag(epcA)});
        RavelClock::setNowMs(start);

        auto c = std::make_unique<RavelController>();
        deliver();
        QSignalSpy loads(c.get(), &RavelController::loadProduct);
        auto cycle = [&](qint64 ms) {
            RavelClock::setNowMs(start + ms);
            const int before = m_handled->messages().size();
            NurSim::streamCycle(dev);
            deliver();
            QTRY_VERIFY(m_handled->messages().size() > before);
        };

        // The scan of a form: the engine takes the tag.
        c->pollStart();
        for (qint64 t = 0; t <= 1000; t += 250)
            cycle(t);
        c->pollEnd();
        QTRY_COMPARE(loads.size(), 1);

        // Display mode, a minute later, with the tag still in the field.
        c->forgetDisplayTags();
        c->setLogging(true);
        c->pollStart();
        for (qint64 t = 60000; t <= 60500; t += 250)
            cycle(t);
        c->pollEnd();
        QTRY_COMPARE(loads.size(), 2);
        QCOMPARE(loads.at(1).at(0).toInt(), 5);
        QCOMPARE(c->currentproducts(), 1);
    }
};

RAVEL_TEST_MAIN(TestDisplayMode)
#include "tst_displaymode.moc"
