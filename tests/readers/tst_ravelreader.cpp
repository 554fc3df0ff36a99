// The reader interface: initial values, setters and the settings they write.

#include "common/testenv.h"
#include "readers/ravelreader.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>

namespace {

// The smallest driver: records what the interface calls.
class StubReader : public RavelReader
{
    Q_OBJECT
public:
    using RavelReader::RavelReader;
    // Keeps the ports in call order, so a test can see which argument an omitted port turns into.
    QStringList connectedPorts;

    QString findNearestEpc() override { return QString(); }
    bool writeTag(QByteArray, QByteArray) override { return false; }

public slots:
    void readerconnect(QString port) override { connectedPorts.append(port); }
    void readerdisconnect() override {}
    void scan() override {}
    void pollStart() override {}
    void pollEnd() override {}
    void loadSettings() override {}
    void saveSettings() override {}
};

// Opens a new QSettings for each call, so the answer comes from the settings and not from a
// reader's member. An absent key gives an invalid QVariant.
QVariant stored(const QString &key)
{
    return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).value(key);
}

} // namespace

class TestRavelReader : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well as each test, which storedSetters needs: a key left by an
    // earlier row would break its check that nothing is stored.
    void init() { TestEnv::clearSettings(); }

    // A reader that has not connected yet: idle, nothing read, and the page
    // for no reader as its settings page. Its stored settings start at the
    // values storedSetters writes as current.
    void initialValues()
    {
        StubReader r;
        QCOMPARE(r.state(), RavelReader::Idle);
        QCOMPARE(r.settingspage(), QStringLiteral("PageRfidSettingsNone.qml"));
        QVERIFY(r.epcs().isEmpty());
        QVERIFY(r.tagdata().isEmpty());
    }

    // The current column must equal the reader's initial value, because storedSetters writes it
    // first and expects silence. A new default in the reader needs a new value here.
    void storedSetters_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("changed");
        QTest::newRow("displaymodeactive") << "displaymodeactive" << QVariant(true) << QVariant(false);
        QTest::newRow("globalpower") << "globalpower" << QVariant(true) << QVariant(false);
        QTest::newRow("powerpercent") << "powerpercent" << QVariant(100) << QVariant(40);
        QTest::newRow("sensitivity") << "sensitivity" << QVariant(50) << QVariant(100);
        QTest::newRow("rounds") << "rounds" << QVariant(5) << QVariant(8);
    }

    // A change is signalled once and written under the reader's serial
    // number; setting the current value does neither.
    void storedSetters()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, current);
        QFETCH(QVariant, changed);
        StubReader r;
        r.setSerialnumber(QStringLiteral("1234"));
        // Going through the meta property lets one body test bool and int setters alike, and gives
        // the matching notify signal without naming it in the table.
        const QMetaProperty prop = r.metaObject()->property(r.metaObject()->indexOfProperty(property.toLatin1()));
        QSignalSpy spy(&r, prop.notifySignal());
        const QString key = QStringLiteral("displaymode/readers/1234/") + property;

        QVERIFY(prop.write(&r, current));
        QCOMPARE(spy.count(), 0);
        // An invalid value means the key is absent. Comparing with the default would not tell an
        // unwritten key from one written needlessly.
        QVERIFY(!stored(key).isValid());

        QVERIFY(prop.write(&r, changed));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first(), changed);
        // Compared as text because a settings backend may return a bool or a number as a string.
        QCOMPARE(stored(key).toString(), changed.toString());
    }

    // Until a serial number is set, the group is named "-". The value must differ from the initial
    // 5 rounds, since setting the current value writes nothing.
    void keysBeforeTheSerialIsKnown()
    {
        StubReader r;
        r.setRounds(2);
        QCOMPARE(stored(QStringLiteral("displaymode/readers/-/rounds")).toInt(), 2);
    }

    void antennas()
    {
        StubReader r;
        r.setSerialnumber(QStringLiteral("1234"));
        // Antenna 7 has no entry and reads as disabled at 100 percent. Asking must not create one,
        // or antennas() would give 2 after antenna 2 is set.
        QCOMPARE(r.getAntenna(7), false);
        QCOMPARE(r.getAntPower(7), 100);

        r.setAntenna(2, false);
        QCOMPARE(r.antennas(), 1); // a disabled antenna still counts
        QCOMPARE(stored(QStringLiteral("displaymode/readers/1234/antenna2")).toBool(), false);
        // toBool() gives false for an absent key too, so this check is what proves that false was
        // written.
        QVERIFY(stored(QStringLiteral("displaymode/readers/1234/antenna2")).isValid());
        r.setAntenna(2, true);
        QCOMPARE(r.antennas(), 1);
        QCOMPARE(r.getAntenna(2), true);

        r.setAntPower(3, 55);
        QCOMPARE(r.getAntPower(3), 55);
        QCOMPARE(r.antennas(), 1); // powers are a map of their own
        QCOMPARE(stored(QStringLiteral("displaymode/readers/1234/antennapower3")).toInt(), 55);
    }

    // An equal list is still a new delivery, also when it is empty, so these setters must not skip
    // the current value as the stored ones do.
    void listsAreSignalledEveryTime()
    {
        StubReader r;
        QSignalSpy epcs(&r, &RavelReader::epcsChanged);
        QSignalSpy tagdata(&r, &RavelReader::tagdataChanged);
        r.setEpcs({QStringLiteral("A")});
        r.setEpcs({QStringLiteral("A")});
        r.setTagdata({});
        r.setTagdata({});
        QCOMPARE(epcs.count(), 2);
        QCOMPARE(tagdata.count(), 2);
    }

    void sameFailureSignalledOnce()
    {
        StubReader r;
        QSignalSpy spy(&r, &RavelReader::errormsgChanged);
        r.setErrormsg(QStringLiteral("broken"));
        r.setErrormsg(QStringLiteral("broken"));
        r.setErrormsg(QStringLiteral("other"));
        QCOMPARE(spy.count(), 2);
    }

    // Only a decimal time is a batch's time element; EPC texts, however
    // short, are not.
    void batchTime_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("isTime");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("present date") << "1700000000000" << true << qint64(1700000000000);
        QTest::newRow("one digit") << "7" << true << qint64(7);
        QTest::newRow("largest") << "9223372036854775807" << true << qint64(9223372036854775807);
        // As many digits as the largest value above, 19, so a check of the length alone could not
        // refuse it.
        QTest::newRow("beyond 64 bits") << "9999999999999999999" << false << qint64(0);
        QTest::newRow("96-bit EPC") << "E2000000000000000000AAAA" << false << qint64(0);
        QTest::newRow("short EPC") << "E200" << false << qint64(0);
        // Fits a qint64 easily and is still refused, while 1, 13 and 19 digits are accepted: being
        // a number is not enough.
        QTest::newRow("EPC of digits") << "30001234" << false << qint64(0);
        QTest::newRow("23 digits") << QString(23, QLatin1Char('1')) << false << qint64(0);
        QTest::newRow("negative") << "-170000000000" << false << qint64(0);
        QTest::newRow("spaced") << " 170000000000" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }

    void batchTime()
    {
        QFETCH(QString, first);
        QFETCH(bool, isTime);
        QFETCH(qint64, ms);
        qint64 got = 0;
        QCOMPARE(RavelReader::batchTime(first, &got), isTime);
        // Refused rows expect 0, so a rejected text must not leave a partly parsed number behind.
        QCOMPARE(got, ms);
    }

    void connectWithoutPortMeansAutomatic()
    {
        StubReader r;
        // Succeeds only if the meta object has a readerconnect without parameters, which moc adds
        // for a default argument. The override then receives an empty port.
        QVERIFY(QMetaObject::invokeMethod(&r, "readerconnect"));
        QCOMPARE(r.connectedPorts, QStringList{QString()});
    }
};

RAVEL_TEST_MAIN(TestRavelReader)
#include "tst_ravelreader.moc"
