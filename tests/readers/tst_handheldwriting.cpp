// The handheld reader members of the controller against a simulated serial
// reader: a prepared product written over the nearest tag by trigger pulls
// (mode 5 finds, mode 2 writes), a prepared search that finds no tag
// reported through nearest and not as a failed write, and the finder's signal strength for a
// product's tags only while the mode stays 3.

#include "app/appsettings.h"
#include "app/core/ravelclock.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "readers/ravelcontroller.h"
#include "readersim.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using ReaderSim::deliver;
using ReaderSim::tag;

namespace {
const char *freeEpc = "E2000000000000000000AAAA";
const char *ownEpc = "E2000000000000000000BBBB";
const int product = 42;

using SqlTest::exec;
using SqlTest::scalar;

// The product a live tag with this EPC belongs to; 0 for none.
int productOf(const QString &epc)
{
    return scalar(QStringLiteral("SELECT pi.product_id FROM transponders t JOIN productinstances pi ON "
                                 "pi.transponder_id=t.transponder_id WHERE t.status=0 AND t.epc='%1'").arg(epc))
        .toInt();
}
} // namespace

class TestHandheldWriting : public QObject
{
    Q_OBJECT

    AppSettings *m_session = nullptr;
    int m_device = 0;
    quint32 m_seconds = 0x6FEE6600;

    std::unique_ptr<RavelController> makeController()
    {
        auto c = std::make_unique<RavelController>();
        deliver();
        return c;
    }

    static void pull(RavelController *c)
    {
        c->setTriggerState(true);
        c->setTriggerState(false);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<RavelReader *>("RavelReader");
        qRegisterMetaType<RavelReader::State>("RavelReader::State");
        RavelController::setSerialPortLister(
            [] { return QList<RavelController::SerialPort>{{QStringLiteral("COM3"), QStringLiteral("USB Serial"), QStringLiteral("NUR Module")}}; });
        QVERIFY(TestEnv::createDatabase());
        m_session = new AppSettings;
    }

    void init()
    {
        NurSim::reset();
        TestEnv::clearSettings();
        RavelClock::setNowMs(qint64(m_seconds) * 1000);
        m_session->setUser_id(10);
        m_session->setDevice_id(258);
        for (const char *table : {"transponders", "productinstances"})
            QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (1, '%1', 0)").arg(ownEpc)));
        QVERIFY(exec(QStringLiteral("INSERT INTO productinstances (transponder_id, product_id, status) VALUES (1, %1, 0)")
                         .arg(product)));
        m_device = NurSim::addSerialReader(3, ReaderSim::device(QStringLiteral("S3")));
    }

    void cleanup()
    {
        RavelClock::useSystemTime();
        m_seconds += 0x1000;
    }

    void cleanupTestCase() { delete m_session; }

    // mode 5: a pull publishes the nearest tag; then a mode-2 pull writes
    void preparedProductWrittenByPulls()
    {
        NurSim::setTags(m_device, {tag(freeEpc)});
        auto c = makeController();
        QVERIFY(c->primaryReader());
        QSignalSpy nearest(c.get(), &RavelController::nearestChanged);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);
        c->prepWrite(7);
        QCOMPARE(c->mode(), 5);
        pull(c.get());
        QCOMPARE(nearest.count(), 1);
        QCOMPARE(nearest.last().at(0).toString(), QString::fromLatin1(freeEpc));
        QCOMPARE(complete.count(), 0); // nothing written yet
        c->setMode(2);
        pull(c.get());
        QCOMPARE(complete.count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM productinstances WHERE product_id=7 AND status=0").toInt(), 1);
    }

    // a prepared product's search without a tag is news each time and no
    // failed write; write() reports it as no tag
    void noTagIsNoFailedWrite()
    {
        NurSim::setTags(m_device, {});
        auto c = makeController();
        QSignalSpy nearest(c.get(), &RavelController::nearestChanged);
        QSignalSpy failed(c.get(), &RavelController::writingFailed);
        QSignalSpy none(c.get(), &RavelController::noTagsFound);
        c->prepWrite(7);
        pull(c.get());
        pull(c.get());
        QCOMPARE(nearest.count(), 2);
        QVERIFY(nearest.last().at(0).toString().isEmpty());
        QCOMPARE(failed.count(), 0);
        c->write(7);
        QCOMPARE(none.count(), 1);
    }

    // the shell's reset on the next page drops the prepared product
    void resetDropsThePreparedProduct()
    {
        NurSim::setTags(m_device, {tag(freeEpc)});
        auto c = makeController();
        QSignalSpy nearest(c.get(), &RavelController::nearestChanged);
        QSignalSpy complete(c.get(), &RavelController::writingComplete);
        c->prepWrite(7);
        c->reset();
        c->setMode(5);
        pull(c.get());
        c->setMode(2);
        pull(c.get());
        QCOMPARE(nearest.count(), 0);
        QCOMPARE(complete.count(), 0);
    }

    // the strength follows the product's own tags, while the mode is 3
    void finderStrength_data()
    {
        QTest::addColumn<QStringList>("field");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<bool>("found");
        QTest::newRow("own tag near") << QStringList{ownEpc} << -30 << true;
        QTest::newRow("own tag far") << QStringList{ownEpc} << -80 << true;
        QTest::newRow("other tags only") << QStringList{freeEpc} << -30 << false;
        QTest::newRow("nothing read") << QStringList{} << -30 << false;
    }

    void finderStrength()
    {
        QFETCH(QStringList, field);
        QFETCH(int, rssi);
        QFETCH(bool, found);
        QList<NurSim::Tag> tags;
        for (const QString &epc : field)
            tags << tag(epc.toLatin1().constData(), {{0, rssi}});
        NurSim::setTags(m_device, tags);
        auto c = makeController();
        // asked before the page's mode is set, as a pushed finder does
        c->findProduct(product);
        c->reset();
        QSignalSpy waiting(c.get(), &RavelController::isWaitingChanged);
        c->setMode(3);
        if (found) {
            QTRY_VERIFY(c->signalstrength() > 0.0);
            QCOMPARE(c->signalstrength(), (rssi + 100) / 100.0);
        } else {
            // two whole rounds of the finder have read the field
            QTRY_VERIFY_WITH_TIMEOUT(std::count_if(waiting.cbegin(), waiting.cend(),
                                                   [](const QList<QVariant> &a) { return !a.at(0).toBool(); }) >= 2,
                                     10000);
            QCOMPARE(c->signalstrength(), 0.0);
        }
        c->setMode(1);
        QCOMPARE(c->signalstrength(), 0.0);
    }
};

RAVEL_TEST_MAIN(TestHandheldWriting)
#include "tst_handheldwriting.moc"
