/*
 * Checks how DisplayModeSettings keeps its values: the defaults on an empty store, setters that
 * write their key at once, silent loading, saving, and a follower object on another thread. The
 * table-driven tests reach the properties by name through the Qt meta-object, so one test body
 * serves many properties, while stored() looks at the settings store without going through the
 * object. The store is the state the tests share, so it is cleared before each test and each data
 * row. A new object built on the same store shows what was really kept.
 */
#include "display/displaymodesettings.h"
#include "common/testenv.h"

#include <QApplication>
#include <QCameraInfo>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

namespace {

// Opens the store anew and reads one raw key. A key that was not written gives an invalid
// QVariant, which the tests use to prove that nothing was stored.
QVariant stored(const QString &key)
{
    QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    return s.value(key);
}

// Looks a property up at run time. An unknown name gives index -1 and so an invalid QMetaProperty,
// whose write() returns false; a misspelt row therefore fails its test instead of passing
// unnoticed.
QMetaProperty metaProperty(const QObject &object, const char *name)
{
    return object.metaObject()->property(object.metaObject()->indexOfProperty(name));
}

// A spy on the change signal of every property.
QList<QSharedPointer<QSignalSpy>> spyOnAll(DisplayModeSettings &settings)
{
    // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers.
    QList<QSharedPointer<QSignalSpy>> spies;
    const QMetaObject *meta = settings.metaObject();
    // propertyOffset() is the index of the first property the class itself declares, so inherited
    // ones such as objectName are left out.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        spies << QSharedPointer<QSignalSpy>::create(&settings, meta->property(i).notifySignal());
    return spies;
}

int signalsSeen(const QList<QSharedPointer<QSignalSpy>> &spies)
{
    // A spy is a list with one entry per emission, so the sum of the sizes is the count over all
    // properties; 0 means that no change was announced.
    int n = 0;
    for (const auto &spy : spies)
        n += spy->size();
    return n;
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot of the same name without the ending.
class TestDisplayModeSettings : public QObject
{
    Q_OBJECT

private slots:
    // Setters store at once, so without this a value written by one row would be loaded as the
    // starting value of the next.
    void init() { TestEnv::clearSettings(); }

    void defaults_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("expected");
        // The camera default depends on the machine: the first camera's device name, or an empty
        // string where there is none. The expected value is therefore worked out here and not
        // fixed.
        const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
        QTest::newRow("homescreen") << QByteArray("homescreen") << QVariant(int(DisplayModeSettings::Website));
        QTest::newRow("url") << QByteArray("url") << QVariant(DisplayModeSettings::defaultUrl());
        QTest::newRow("window") << QByteArray("window") << QVariant("Fullscreen");
        QTest::newRow("trigger") << QByteArray("trigger") << QVariant("In Range");
        QTest::newRow("menuactive") << QByteArray("menuactive") << QVariant(true);
        QTest::newRow("menuposition") << QByteArray("menuposition") << QVariant("Right");
        QTest::newRow("menutimeoutms") << QByteArray("menutimeoutms") << QVariant(5000LL);
        QTest::newRow("menucolour") << QByteArray("menucolour") << QVariant("#000000");
        QTest::newRow("menuwidth") << QByteArray("menuwidth") << QVariant(200);
        QTest::newRow("menupadding") << QByteArray("menupadding") << QVariant(20);
        QTest::newRow("contenttimeout") << QByteArray("contenttimeout") << QVariant("Timer");
        QTest::newRow("contenttimeoutms") << QByteArray("contenttimeoutms") << QVariant(5000LL);
        QTest::newRow("delaypickup") << QByteArray("delaypickup") << QVariant(1000LL);
        QTest::newRow("pickuplost") << QByteArray("pickuplost") << QVariant(60LL);
        QTest::newRow("delayrange") << QByteArray("delayrange") << QVariant(5000LL);
        QTest::newRow("template_id") << QByteArray("template_id") << QVariant(0);
        QTest::newRow("product_id") << QByteArray("product_id") << QVariant(0);
        QTest::newRow("json") << QByteArray("json") << QVariant(QString());
        QTest::newRow("templatetitle") << QByteArray("templatetitle") << QVariant("No Template Selected");
        QTest::newRow("triggertiming") << QByteArray("triggertiming") << QVariant("Fixed");
        QTest::newRow("camera_deviceId") << QByteArray("camera_deviceId")
                                         << QVariant(cameras.isEmpty() ? QString() : cameras.first().deviceName());
    }

    void defaults()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, expected);
        DisplayModeSettings settings;
        QVariant value = settings.property(name.constData());
        // The enumeration comes back as a variant of its own type while the row holds a plain int,
        // so it is converted before the two are compared.
        if (name == "homescreen")
            value = value.toInt();
        QCOMPARE(value, expected);
    }

    void setterWritesItsKeyAtOnce_data()
    {
        // Each value must differ from the property's default, and also from the one the test steps
        // to in between: true for the flag, 0 for the others. A row that breaks this would miss a
        // change signal or a write.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("url") << QByteArray("url") << QVariant("https://shop.example/");
        QTest::newRow("window") << QByteArray("window") << QVariant("Windowed");
        QTest::newRow("trigger") << QByteArray("trigger") << QVariant("On Pickup");
        QTest::newRow("menuactive") << QByteArray("menuactive") << QVariant(false);
        QTest::newRow("menuposition") << QByteArray("menuposition") << QVariant("Bottom");
        QTest::newRow("menutimeoutms") << QByteArray("menutimeoutms") << QVariant(9000LL);
        QTest::newRow("menucolour") << QByteArray("menucolour") << QVariant("#ff0000");
        QTest::newRow("menuwidth") << QByteArray("menuwidth") << QVariant(320);
        QTest::newRow("menupadding") << QByteArray("menupadding") << QVariant(8);
        QTest::newRow("contenttimeout") << QByteArray("contenttimeout") << QVariant("Tag");
        QTest::newRow("contenttimeoutms") << QByteArray("contenttimeoutms") << QVariant(12000LL);
        QTest::newRow("delaypickup") << QByteArray("delaypickup") << QVariant(1500LL);
        QTest::newRow("pickuplost") << QByteArray("pickuplost") << QVariant(90LL);
        QTest::newRow("delayrange") << QByteArray("delayrange") << QVariant(2500LL);
        QTest::newRow("homescreen") << QByteArray("homescreen") << QVariant(int(DisplayModeSettings::Template));
        QTest::newRow("template_id") << QByteArray("template_id") << QVariant(7);
        QTest::newRow("product_id") << QByteArray("product_id") << QVariant(42);
        QTest::newRow("json") << QByteArray("json") << QVariant("{\"zones\":[]}");
        QTest::newRow("camera_deviceId") << QByteArray("camera_deviceId") << QVariant("/dev/video7");
    }

    void setterWritesItsKeyAtOnce()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        const QString key = QStringLiteral("displaymode/") + QString::fromLatin1(name);
        // The enumeration compares by number.
        auto text = [&name](const QVariant &v) { return name == "homescreen" ? QString::number(v.toInt()) : v.toString(); };
        DisplayModeSettings settings;
        const QMetaProperty prop = metaProperty(settings, name.constData());
        // notifySignal() finds the change signal that belongs to the property, so the rows need
        // not name it.
        QSignalSpy changed(&settings, prop.notifySignal());

        QVERIFY(prop.write(&settings, value));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(text(changed.at(0).at(0)), text(value));
        QCOMPARE(text(stored(key)), text(value)); // before any saveSettings()

        // The same value again: no signal, no write.
        TestEnv::clearSettings();
        // The store has just been emptied, so a second write would bring the key back and be seen
        // below. The object still holds the value and treats the call as no change.
        QVERIFY(prop.write(&settings, value));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!stored(key).isValid());

        // A new object reads it back.
        QVERIFY(prop.write(&settings, value.type() == QVariant::Bool ? QVariant(true) : QVariant(0)));
        // The write before this one moved the property to another value, because repeating the
        // current one would be ignored and leave the emptied store without the key. For menuwidth
        // the steps are 320, 0, 320, and the last stores 320 again.
        QVERIFY(prop.write(&settings, value));
        DisplayModeSettings reread;
        QCOMPARE(text(reread.property(name.constData())), text(value));
    }

    void unstoredValues_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("initial");
        QTest::newRow("triggertiming") << QByteArray("triggertiming") << "Dynamic" << "Fixed";
        QTest::newRow("templatetitle") << QByteArray("templatetitle") << "Custom" << "No Template Selected";
    }

    void unstoredValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, value);
        QFETCH(QString, initial);
        DisplayModeSettings settings;
        QSignalSpy changed(&settings, metaProperty(settings, name.constData()).notifySignal());
        // For an undeclared name setProperty() returns false and adds a dynamic property, so this
        // check also guards the spelling in the row.
        QVERIFY(settings.setProperty(name.constData(), value));
        QCOMPARE(changed.size(), 1);
        settings.saveSettings();
        // Neither the setter nor the explicit save may leave a key behind.
        QVERIFY(!stored(QStringLiteral("displaymode/") + QString::fromLatin1(name)).isValid());
        QCOMPARE(DisplayModeSettings().property(name.constData()).toString(), initial);
    }

    void loadSettingsAssignsSilently()
    {
        DisplayModeSettings settings;
        const auto spies = spyOnAll(settings);
        {
            // The object already exists with its defaults, so these values can reach it only
            // through loadSettings(). The block ends this QSettings object before the load.
            QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            s.setValue("displaymode/trigger", "On Pickup");
            s.setValue("displaymode/delaypickup", 2500);
            s.setValue("displaymode/menuwidth", 150);
            // The enumeration is stored as a number; 1 is read back as Template.
            s.setValue("displaymode/homescreen", 1);
        }
        // No change signal tells of the loaded values, so code that uses them has to read them
        // after this call.
        settings.loadSettings();
        QCOMPARE(settings.trigger(), QStringLiteral("On Pickup"));
        QCOMPARE(settings.delaypickup(), 2500LL);
        QCOMPARE(settings.menuwidth(), 150);
        QCOMPARE(settings.homescreen(), DisplayModeSettings::Template);
        QCOMPARE(signalsSeen(spies), 0);
    }

    // Starts from an empty store and a fresh object, so the keys found are those saveSettings()
    // writes, defaults included. A key added there must be added to this list too, in sorted
    // order.
    void saveSettingsWritesEveryStoredKey()
    {
        DisplayModeSettings settings;
        const auto spies = spyOnAll(settings);
        settings.saveSettings();
        QCOMPARE(signalsSeen(spies), 0);
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        s.beginGroup(QStringLiteral("displaymode"));
        QStringList keys = s.childKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"camera_deviceId", "contenttimeout", "contenttimeoutms", "delaypickup",
                                    "delayrange", "homescreen", "json", "menuactive", "menucolour", "menupadding",
                                    "menuposition", "menutimeoutms", "menuwidth", "pickuplost", "product_id",
                                    "template_id", "trigger", "url", "window"}));
        QCOMPARE(s.value("delayrange").toLongLong(), 5000LL);
    }

    // Millisecond values beyond 32 bits come back whole.
    void longValuesRoundTrip()
    {
        // The largest signed 32-bit value is 2147483647; cut to 32 bits, 3000000000 would come
        // back as -1294967296. The two properties get values one apart, so a mix-up between them
        // would show as well.
        const qlonglong weeks = 3000000000LL;
        {
            // The first object is gone before the second is built, so the values can only have
            // come through the store.
            DisplayModeSettings settings;
            settings.setMenutimeoutms(weeks);
            settings.setContenttimeoutms(weeks + 1);
        }
        DisplayModeSettings settings;
        QCOMPARE(settings.menutimeoutms(), weeks);
        QCOMPARE(settings.contenttimeoutms(), weeks + 1);
    }

    // A follower on another thread receives each change in order, with the
    // value that was set.
    void followerTracksChanges()
    {
        DisplayModeSettings source;
        DisplayModeSettings follower;
        follower.follow(&source);
        QThread thread;
        // An object can be moved only from the thread it lives on and only if it has no parent, so
        // the follower is a plain local without one.
        follower.moveToThread(&thread);
        thread.start();

        source.setTrigger("On Pickup");
        source.setDelaypickup(1200);
        // Two changes of one property check the order: applied the wrong way round, they would
        // leave 1200.
        source.setDelaypickup(1300);
        source.setHomescreen(DisplayModeSettings::Template);
        source.setTriggertiming("Dynamic"); // not a stored value: not followed

        QString trigger;
        qlonglong delaypickup = 0;
        DisplayModeSettings::Homescreen homescreen = DisplayModeSettings::Website;
        QString triggertiming;
        // Queued behind whatever the setters posted to the follower's thread, so it runs after
        // those changes. It blocks this thread until it is done, which is why the lambda may fill
        // the locals by reference. Called this way from the follower's own thread it would
        // deadlock.
        QMetaObject::invokeMethod(
            &follower,
            [&] {
                trigger = follower.trigger();
                delaypickup = follower.delaypickup();
                homescreen = follower.homescreen();
                triggertiming = follower.triggertiming();
                // Only the thread that owns the object can send it back. After this the follower
                // belongs to the main thread again, which destroys it at the end of the test.
                follower.moveToThread(qApp->thread());
            },
            Qt::BlockingQueuedConnection);
        // The thread must have ended before its QThread object goes out of scope, as destroying a
        // running QThread aborts the program.
        thread.quit();
        thread.wait();
        QCOMPARE(trigger, QStringLiteral("On Pickup"));
        QCOMPARE(delaypickup, 1300LL);
        QCOMPARE(homescreen, DisplayModeSettings::Template);
        QCOMPARE(triggertiming, QStringLiteral("Fixed"));
    }
};

RAVEL_TEST_MAIN(TestDisplayModeSettings)
#include "tst_displaymodesettings.moc"
