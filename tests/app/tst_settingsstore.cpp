// The settings store: what every reader of a key gets from an empty store,
// one stored value seen by every reader, and keys the store does not list.

#include "app/appsettings.h"
#include "app/core/settingsstore.h"
#include "common/testenv.h"
#include "display/displaymodesettings.h"
#include "display/livestats.h"
#include "framesdata/framesdatasettings.h"
#include "framesdata/framesdataapi.h"
#include "models/products/masterlistproductsmodel.h"
#include "models/products/productfiltermodel.h"
#include "models/products/productlistsettings.h"
#include "readers/ravelcontroller.h"
#include "readers/ravelveror.h"
#include "readers/readersim.h"
#include "sync/apitoken.h"

#include <QApplication>
#include <QSettings>

#include <functional>

using Reader = std::function<QVariant()>;
// QTest columns pass their values through QVariant, which needs the function type registered
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Reader)

namespace {

// Goes around SettingsStore to the same location, so a test can see what was really stored, and
// can plant a value under a key the store itself would refuse.
QSettings raw()
{
    return QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
}

// The reader's value, read from an empty store by a fresh object.
template <typename T>
Reader fresh(std::function<QVariant(T &)> get)
{
    // The getter is captured by value because the returned function outlives this call. The object
    // is built when the function runs, after init() has emptied the store; built along with the
    // data rows it could have loaded older values.
    return [get] {
        T object;
        return get(object);
    };
}

// These wrappers name the class once for many rows. A lambda does not let the compiler work out T
// by itself, so rows for classes without a wrapper spell out fresh<T>.
Reader appsettings(std::function<QVariant(AppSettings &)> get) { return fresh<AppSettings>(get); }
Reader displaymode(std::function<QVariant(DisplayModeSettings &)> get) { return fresh<DisplayModeSettings>(get); }
Reader framesdata(std::function<QVariant(FramesDataSettings &)> get) { return fresh<FramesDataSettings>(get); }
Reader controller(std::function<QVariant(RavelController &)> get) { return fresh<RavelController>(get); }

// A simulated reader, connected, so that it loads its own settings.
Reader reader(std::function<QVariant(RavelVeror &)> get)
{
    return [get] {
        // Shared by all calls, so each gets a number not used before: the first is 21, with serial
        // SN21 on COM21. No row meets a simulated reader, or settings kept under a serial number,
        // from the row before it.
        static int port = 20;
        ++port;
        // The simulated reader has to be there before readerconnect() looks for it on its port.
        NurSim::addSerialReader(port, ReaderSim::device(QStringLiteral("SN%1").arg(port)));
        RavelVeror r;
        r.readerconnect(QStringLiteral("COM%1").arg(port));
        // Returned as a text so that the comparison fails and says why, instead of comparing
        // values of a reader that never loaded its settings.
        if (!r.connected())
            return QVariant(QStringLiteral("not connected"));
        return get(r);
    };
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Nothing stored, not even the rights every test starts with.
    void init()
    {
        TestEnv::clearSettings();
        // Removing a group's name takes the keys below it as well, so permissions/products and the
        // like are gone too.
        raw().remove(QStringLiteral("permissions"));
    }

    // Each reader takes its default from the table: a fresh program reads
    // what the table lists, whichever object reads it.
    void readersTakeTheListedDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Reader>("read");

        // The key doubles as the row's name, so a failing row says which setting it was.
        const auto row = [](const char *key, Reader read) { QTest::newRow(key) << QString::fromLatin1(key) << read; };
        row("username", appsettings([](AppSettings &s) { return s.username(); }));
        row("user_id", appsettings([](AppSettings &s) { return s.user_id(); }));
        row("device_id", appsettings([](AppSettings &s) { return s.device_id(); }));
        row("location_id", appsettings([](AppSettings &s) { return s.location_id(); }));
        row("lastSynced", appsettings([](AppSettings &s) { return s.lastSynced(); }));
        row("ravelurl", appsettings([](AppSettings &s) { return s.ravelurl(); }));
        row("readertype", appsettings([](AppSettings &s) { return s.readertype(); }));
        row("rememberme", appsettings([](AppSettings &s) { return s.rememberme(); }));
        row("template_product_id", appsettings([](AppSettings &s) { return s.template_product_id(); }));
        row("salesmode", appsettings([](AppSettings &s) { return s.salesmode(); }));
        row("startindisplaymode", appsettings([](AppSettings &s) { return s.startindisplaymode(); }));
        row("masterproducts/show", appsettings([](AppSettings &s) { return s.showmasterproducts(); }));
        row("multipartsync", appsettings([](AppSettings &s) { return s.multipartsync(); }));
        row("planogramwarehousemode", appsettings([](AppSettings &s) { return s.planogramwarehousemode(); }));
        row("debugmode", appsettings([](AppSettings &s) { return s.debugmode(); }));
        row("planogramfromsales", appsettings([](AppSettings &s) { return s.planogramfromsales(); }));
        row("planogramfromshipments", appsettings([](AppSettings &s) { return s.planogramfromshipments(); }));
        row("autoSyncOnHome", appsettings([](AppSettings &s) { return s.autoSyncOnHome(); }));
        row("autoSyncTimer", appsettings([](AppSettings &s) { return s.autoSyncTimer(); }));
        row("autoSyncOnDisplay", appsettings([](AppSettings &s) { return s.autoSyncOnDisplay(); }));
        row("autoSyncOnDisplayTimer", appsettings([](AppSettings &s) { return s.autoSyncOnDisplayTimer(); }));
        row("displayunit", appsettings([](AppSettings &s) { return s.displayunit(); }));
        // Static getters need no object and are called as they are.
        row("ravelapi/client_id", [] { return ApiToken::clientId(); });
        row("ravelapi/client_secret", [] { return ApiToken::clientSecret(); });
        row("masterlist/host", [] { return MasterListProductsModel::host(); });

        // The class is written out here, as it has no wrapper above.
        row("productlistsettings/showFieldnames", fresh<ProductListSettings>([](ProductListSettings &s) { return s.showFieldnames(); }));
        row("productlistsettings/showEmpty", fresh<ProductListSettings>([](ProductListSettings &s) { return s.showEmpty(); }));
        row("livestats/minloggedinteraction", fresh<LiveStats>([](LiveStats &s) { return s.minloggedinteraction(); }));

        row("framesdata/user", framesdata([](FramesDataSettings &s) { return s.framesdatauser(); }));
        row("framesdata/szipcode", framesdata([](FramesDataSettings &s) { return s.framesdataszipcode(); }));
        row("framesdata/bzipcode", framesdata([](FramesDataSettings &s) { return s.framesdatabzipcode(); }));
        row("framesdata/locations", framesdata([](FramesDataSettings &s) { return s.framesdatalocations(); }));
        row("framesdata/showframesdata", framesdata([](FramesDataSettings &s) { return s.showframesdata(); }));
        row("framesdata/apiurl", [] { return FramesDataApi::apiAddress(); });
        row("framesdata/weburl", [] { return FramesDataApi::webAddress(); });
        row("framesdata/partnerid", [] { return FramesDataApi::partnerId(); });

        row("displaymode/url", displaymode([](DisplayModeSettings &s) { return s.url(); }));
        row("displaymode/window", displaymode([](DisplayModeSettings &s) { return s.window(); }));
        row("displaymode/trigger", displaymode([](DisplayModeSettings &s) { return s.trigger(); }));
        row("displaymode/menuactive", displaymode([](DisplayModeSettings &s) { return s.menuactive(); }));
        row("displaymode/menuposition", displaymode([](DisplayModeSettings &s) { return s.menuposition(); }));
        row("displaymode/delaypickup", displaymode([](DisplayModeSettings &s) { return s.delaypickup(); }));
        row("displaymode/pickuplost", displaymode([](DisplayModeSettings &s) { return s.pickuplost(); }));
        row("displaymode/delayrange", displaymode([](DisplayModeSettings &s) { return s.delayrange(); }));
        row("displaymode/contenttimeout", displaymode([](DisplayModeSettings &s) { return s.contenttimeout(); }));
        row("displaymode/contenttimeoutms", displaymode([](DisplayModeSettings &s) { return s.contenttimeoutms(); }));
        row("displaymode/menutimeoutms", displaymode([](DisplayModeSettings &s) { return s.menutimeoutms(); }));
        row("displaymode/menucolour", displaymode([](DisplayModeSettings &s) { return s.menucolour(); }));
        row("displaymode/menuwidth", displaymode([](DisplayModeSettings &s) { return s.menuwidth(); }));
        row("displaymode/menupadding", displaymode([](DisplayModeSettings &s) { return s.menupadding(); }));
        // Cast to int so that the variant holds a plain number, whose text can be compared with
        // that of the listed default.
        row("displaymode/homescreen", displaymode([](DisplayModeSettings &s) { return int(s.homescreen()); }));
        row("displaymode/template_id", displaymode([](DisplayModeSettings &s) { return s.template_id(); }));
        row("displaymode/product_id", displaymode([](DisplayModeSettings &s) { return s.product_id(); }));
        row("displaymode/json", displaymode([](DisplayModeSettings &s) { return s.json(); }));
        row("displaymode/camera_deviceId", displaymode([](DisplayModeSettings &s) { return s.camera_deviceId(); }));

        row("timedscan/minutes", controller([](RavelController &c) { return c.timedminutes(); }));
        row("timedscan/cycles", controller([](RavelController &c) { return c.timedcycles(); }));
        row("timedscan/minpower", controller([](RavelController &c) { return c.timedminpower(); }));
        row("timedscan/maxpower", controller([](RavelController &c) { return c.timedmaxpower(); }));

        // %1 stands for the serial number. The test fills in SN1 for the lookup while the reader
        // itself has another serial; both fall under the same pattern and so must give the same
        // default.
        row("displaymode/readers/%1/displaymodeactive", reader([](RavelVeror &r) { return r.displaymodeactive(); }));
        row("displaymode/readers/%1/globalpower", reader([](RavelVeror &r) { return r.globalpower(); }));
        row("displaymode/readers/%1/powerpercent", reader([](RavelVeror &r) { return r.powerpercent(); }));
        row("displaymode/readers/%1/sensitivity", reader([](RavelVeror &r) { return r.sensitivity(); }));
        row("displaymode/readers/%1/rounds", reader([](RavelVeror &r) { return r.rounds(); }));
        // Antenna 1 and the others have different defaults, true and false, so one of each kind is
        // read.
        row("displaymode/readers/%1/antenna1", reader([](RavelVeror &r) { return r.getAntenna(1); }));
        row("displaymode/readers/%1/antenna2", reader([](RavelVeror &r) { return r.getAntenna(2); }));
        row("displaymode/readers/%1/antennapower1", reader([](RavelVeror &r) { return r.getAntPower(1); }));
        row("displaymode/readers/%1/antennapower3", reader([](RavelVeror &r) { return r.getAntPower(3); }));
    }

    void readersTakeTheListedDefault()
    {
        QFETCH(QString, key);
        QFETCH(Reader, read);
        // For example "displaymode/readers/%1/rounds" is looked up as
        // "displaymode/readers/SN1/rounds". Keys without %1 pass unchanged.
        const QVariant listed = SettingsStore::defaultValue(QString(key).replace(QStringLiteral("%1"), QStringLiteral("SN1")));
        // A key missing from the table gives an invalid variant, whose text is empty. Without this
        // check a getter returning an empty text would match it.
        QVERIFY2(listed.isValid(), qPrintable(key));
        // Compared as text because getter and table may use different number types: an int 5 and a
        // 64-bit 5 both read "5".
        QCOMPARE(read().toString(), listed.toString());
    }

    // A value stored once reaches the settings object and the models alike.
    void oneStoredValueReachesEveryReader()
    {
        // init() empties the settings but makes no database, so this test makes its own before the
        // model is built.
        QVERIFY(TestEnv::createDatabase());
        SettingsStore::write(QStringLiteral("location_id"), 7);

        AppSettings app;
        QCOMPARE(app.location_id(), 7);

        ProductFilterModel filter;
        // The location is looked up in the filter map with the stock filter switched on.
        filter.setInstock(true);
        QCOMPARE(filter.filtermap().value(QStringLiteral("location_id")).toInt(), 7);
    }

    // Writes keep the key's type (the registry stores each type its own
    // way): a text that is no number is refused for a number.
    void writesKeepTheKeysType()
    {
        {
            SettingsStore s;
            // An int goes in and a 64-bit number comes out, since the key's type decides and not
            // the caller's. Below, the number 5 written to readertype likewise comes back as a
            // text.
            s.setValue(QStringLiteral("autoSyncTimer"), 120000);
            QCOMPARE(s.value(QStringLiteral("autoSyncTimer")).userType(), int(QMetaType::LongLong));
            s.setValue(QStringLiteral("readertype"), 5);
            QCOMPARE(s.value(QStringLiteral("readertype")).userType(), int(QMetaType::QString));
        }
        // Read after the block has ended, by an object that knows the value from the store alone.
        QCOMPARE(AppSettings().autoSyncTimer(), 120000);

        // Announced ahead of the write, because QtTest matches messages as they arrive; the test
        // also fails if the message never comes. The pattern covers the start of the message and
        // leaves the rest open.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Setting user_id takes a int")));
        SettingsStore::write(QStringLiteral("user_id"), QStringLiteral("five"));
        // Checked in the raw store: the refused text must leave no entry at all, not even a
        // converted 0.
        QVERIFY(!raw().contains(QStringLiteral("user_id")));
    }

    // Keys the table does not list are refused, and say so.
    void unknownKeysAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        // Differs from the listed autoSyncTimer in letter case alone, so names have to match
        // exactly.
        QTest::newRow("no such key") << "autosynctimer";
        QTest::newRow("unknown group") << "nosuchgroup/url";
        QTest::newRow("unknown reader setting") << "displaymode/readers/SN1/volume";
        // Lacks the serial number's part of the path, so globalpower stands where the serial
        // belongs and no setting follows it.
        QTest::newRow("reader setting without a reader") << "displaymode/readers/globalpower";
        // The product list pattern takes one name after the group, as in productlist/pricegroup4;
        // a second level is outside it.
        QTest::newRow("deeper than the pattern") << "productlist/a/b";
    }

    void unknownKeysAreRefused()
    {
        QFETCH(QString, key);
        QVERIFY(!SettingsStore::isKnown(key));

        const QString logged = QStringLiteral("Unknown setting ") + key;
        // One announcement covers one message, so it is made again before the read further down.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(logged));
        SettingsStore::write(key, 1);
        QVERIFY(!raw().contains(key));

        // Planted past the store, so that the read has a value it could return. The key must be
        // refused for being unlisted, not for being empty.
        raw().setValue(key, 2);
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(logged));
        QVERIFY(!SettingsStore::read(key).isValid());
    }

    // Patterns: the narrower reader key wins over the wider one.
    void readerKeysFollowTheirPattern_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("first antenna on") << "displaymode/readers/SN1/antenna1" << QVariant(true);
        // Begins with the same characters as antenna1, yet must not be taken for the first
        // antenna.
        QTest::newRow("other antennas off") << "displaymode/readers/SN1/antenna12" << QVariant(false);
        // Also begins with "antenna"; matched by the wider antenna key it would give false instead
        // of 100.
        QTest::newRow("antenna power is not an antenna") << "displaymode/readers/SN1/antennapower1" << QVariant(100);
        // An empty serial between two slashes still counts as a reader's part of the path, unlike
        // a path that leaves the part out.
        QTest::newRow("reader without a serial number") << "displaymode/readers//rounds" << QVariant(5);
        QTest::newRow("a price group's column") << "productlist/pricegroup4" << QVariant(true);
        // As an ordinary permission this key would default to an empty text; its own entry makes
        // it an empty list.
        QTest::newRow("listed key inside a pattern's group") << "permissions/location_filters" << QVariant(QVariantList());
        QTest::newRow("a permission") << "permissions/products" << QVariant(QString());
    }

    void readerKeysFollowTheirPattern()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QVERIFY(SettingsStore::isKnown(key));
        // init() left the store empty, so what read() returns here is the default of the pattern
        // that matched.
        QCOMPARE(SettingsStore::read(key), expected);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
RAVEL_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
