// The picture update of products without a picture, against the fake
// catalogue service and a small product table.

#include "common/logcapture.h"
#include "app/core/sessionstate.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "fakeframesdata.h"

#include "app/appsettings.h"
#include "app/ravelhelper.h"
#include "framesdata/framesdataapi.h"
#include "framesdata/framesdatasettings.h"
#include "sync/networkaccess.h"

#include <QNetworkReply>

#include <QSignalSpy>
#include <QTimer>

#include <memory>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

// Runs FramesDataSettings::updateImages() against a fake catalogue service and checks which
// products end up with a picture address. The rows below are the starting point of each test row,
// since init() empties both tables and loads them again. signIn() has to come before
// updateImages(), because a run without a ticket never asks for the manufacturers. A run fetches
// the manufacturers map, matches products by manufacturer name and looks up the rest by UPC; the
// address it stores holds a placeholder instead of the ticket. Further tests cover failed replies,
// a second call during a run, the display of a stored address and the disk cache.
const char *kRows = R"SQL(
INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'LUXOTTICA® Group');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (2, 'luxotica');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (3, 'Northlight Optics');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (4, 'Orchard Labs');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (5, ' Solent Frames');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (6, 'Unknown Maker');
INSERT INTO manufacturers (manufacturer_id, title) VALUES (7, 'Meridian Eyewear');
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (1, 111, 1, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (2, 222, 2, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (3, 5060000000005, 3, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (4, 5060000000004, 4, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (5, 5060000000009, 5, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (6, 0, 3, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (7, 333, 6, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (8, 444, 3, NULL, 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (9, 555, 3, 'ravel://products/source/a.jpg', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (10, 666, 3, '', 1);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (11, '', 3, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (12, 777, 0, '', 0);
INSERT INTO products (product_id, gtin, manufacturer_id, image, status) VALUES (13, 888, 7, '', 0);
)SQL";

} // namespace

// Qt Test runs the private slots in the order they are declared. logHoldsNoSecrets() depends on
// that: it stands last so that it can search the messages and tickets gathered by the slots before
// it.
class TestFramesDataImages : public QObject
{
    Q_OBJECT

    FakeFramesData m_service;
    LogCapture *m_log = nullptr;
    // Tickets of all sign-ins so far. init() leaves the list alone, because logHoldsNoSecrets()
    // searches the log for each of them.
    QStringList m_tickets;

    // A NULL picture comes back as an empty string here, which is why product 8 is expected as "".
    QString image(int productId) { return scalar("SELECT image FROM products WHERE product_id=?", {productId}).toString(); }

    QString address(int manufacturer, const QString &upc)
    {
        // The address as it is stored, with the placeholder where a ticket would go. UPC and
        // placeholder are filled in by one arg() call, so a % sequence inside the UPC can't be
        // taken for the next marker. Manufacturer 110 and UPC 111 give the path
        // /api/images/110/111.
        return m_service.baseUrl() + QStringLiteral("/api/images/%1/%2?auth=%3&size=Large")
                                         .arg(manufacturer)
                                         .arg(upc, FramesDataApi::ticketPlaceholder());
    }

    // An account with a ticket.
    void signIn(FramesDataSettings &s)
    {
        s.setFramesdatauser("demo");
        s.setFramesdataszipcode("SW7 2AZ");
        s.setFramesdatabzipcode("SW7 2AZ");
        s.updateToken();
        // The ticket is already held when updateToken() returns, so it can be recorded without
        // waiting.
        m_tickets << s.heldTicket();
    }

private slots:
    void initTestCase()
    {
        m_log = new LogCapture;
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // Bounds how long an unanswered request holds up a run, yet leaves room for the 400 ms
        // delay used further down.
        FramesDataApi::setTimeoutMs(1500);
        QVERIFY(TestEnv::createDatabase());
    }

    void init()
    {
        // The request counts in the tests are exact, so the service has to forget the previous
        // row's requests and faults first.
        QVERIFY(m_service.reset());
        QVERIFY(exec("DELETE FROM products"));
        QVERIFY(exec("DELETE FROM manufacturers"));
        // The script is cut at each semicolon, so no value in kRows may contain one. What follows
        // the last statement is only a line break, which the trimmed() test skips.
        for (const QString &sql : QString::fromUtf8(kRows).split(';', Qt::SkipEmptyParts))
            if (!sql.trimmed().isEmpty())
                QVERIFY(exec(sql));
    }

    void cleanupTestCase() { delete m_log; }

    void picturesByNameOrUpc_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alias in capitals with ®") << 1 << address(110, "111");
        QTest::newRow("misspelt alias") << 2 << address(110, "222");
        QTest::newRow("name without ® matches the map's ® name") << 3 << address(101, "5060000000005");
        // The manufacturers map knows this name, but with id 0, and 0 counts as no match. The UPC
        // lookup then finds manufacturer 105.
        QTest::newRow("map id 0: found by UPC") << 4 << address(105, "5060000000004");
        // The title is stored as ' Solent Frames'. The blank is not trimmed before names are
        // compared, so the name match fails and the UPC decides.
        QTest::newRow("surrounding blank: found by UPC") << 5 << address(105, "5060000000009");
        // Manufacturer 3 would match by name, yet gtin 0 rules out an address. The product still
        // counts as processed.
        QTest::newRow("gtin 0 untouched") << 6 << "";
        QTest::newRow("unknown everywhere") << 7 << "";
        QTest::newRow("NULL picture untouched") << 8 << "";
        QTest::newRow("picture kept") << 9 << "ravel://products/source/a.jpg";
        QTest::newRow("any status") << 10 << address(101, "666");
        // An empty gtin is not handled like 0: the name match is enough, and the address has
        // nothing between its last slash and the question mark.
        QTest::newRow("empty gtin by name") << 11 << address(101, "");
        QTest::newRow("no manufacturer, UPC unknown") << 12 << "";
        QTest::newRow("map name in capitals") << 13 << address(102, "888");
    }
    void picturesByNameOrUpc()
    {
        QFETCH(int, product);
        QFETCH(QString, expected);
        FramesDataSettings s;
        signIn(s);
        QSignalSpy total(&s, &FramesDataSettings::rowsTotalChanged);
        s.updateImages();
        QCOMPARE(image(product), expected);
        // The total changes twice, to 11 at the start and back to 0 at the end, while the
        // processed count keeps its final value. The 11 are the 13 products less product 8, whose
        // picture is NULL, and product 9, which has one.
        QCOMPARE(total.count(), 2);
        QCOMPARE(total.at(0).first().toInt(), 11);
        QCOMPARE(s.rowsTotal(), 0);
        QCOMPARE(s.rowsProcessed(), 11);
        // One manufacturers request, one UPC lookup per product without a
        // name match (products 4, 5, 7 and 12).
        QCOMPARE(m_service.requests("/api/manufacturers").size(), 1);
        QCOMPARE(m_service.requests("/api/styleconfigurations").size(), 4);
        if (!expected.isEmpty() && expected.startsWith("http")) {
            QCOMPARE(scalar("SELECT modifiedby FROM products WHERE product_id=?", {product}).toInt(), SessionState::userId());
            QVERIFY(scalar("SELECT modified FROM products WHERE product_id=?", {product}).toString() != "0000-00-00 00:00:00");
        }
        QVERIFY(!image(product).contains(s.heldTicket()));
    }

    void manufacturerMap()
    {
        FramesDataSettings s;
        signIn(s);
        QCOMPARE(s.getManufacturerFramesMasterID("luxottica"), 0); // empty before the first run
        s.updateImages();
        QCOMPARE(s.getManufacturerFramesMasterID("luxottica"), 110);
        // Names are compared exactly against lower-case keys, so a caller has to lower the case
        // before asking.
        QCOMPARE(s.getManufacturerFramesMasterID("Luxottica"), 0);
        QCOMPARE(s.getManufacturerFramesMasterID("northlight optics"), 101);
        QCOMPARE(s.getManufacturerFramesMasterID("orchard labs"), 0);

        // A run whose manufacturers reply lacks its key keeps the map.
        QVERIFY(m_service.fail("no_envelope", "/api/manufacturers"));
        s.updateImages();
        QCOMPARE(s.getManufacturerFramesMasterID("luxottica"), 110);
    }

    void idsAsStringsReadAsZero()
    {
        QVERIFY(m_service.fail("string_ids", "/api/", -1));
        FramesDataSettings s;
        signIn(s);
        s.updateImages();
        // The ids arrive as JSON strings and are read as numbers, which gives 0. As 0 means no
        // match, neither the name nor the UPC leads to an address.
        QCOMPARE(s.getManufacturerFramesMasterID("luxottica"), 0);
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE image LIKE 'http%'"), 0);
    }

    void unreachableServiceChangesNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("HTTP error") << "http_error";
        QTest::newRow("no answer") << "hang";
        QTest::newRow("not JSON") << "malformed_json";
    }
    void unreachableServiceChangesNothing()
    {
        QFETCH(QString, failure);
        FramesDataSettings s;
        signIn(s);
        // Only two requests hang, which costs about 2 x 1500 ms; the rule added below answers the
        // others at once. Hanging throughout would add a timeout for each product looked up by
        // UPC.
        QVERIFY(m_service.fail(failure, "/api/", failure == "hang" ? 2 : -1));
        if (failure == "hang")
            QVERIFY(m_service.fail("http_error", "/api/", -1));
        LogCapture log;
        s.updateImages();
        QCOMPARE(number("SELECT COUNT(*) FROM products WHERE image LIKE 'http%'"), 0);
        // A run without usable replies still steps through all 11 rows, resets the total and
        // commits. It merely has no address to write.
        QCOMPARE(s.rowsTotal(), 0);
        QCOMPARE(s.rowsProcessed(), 11);
        QVERIFY(log.contains("Attempted commit, outcome:  true"));
    }

    void runsOnlyWithATicket()
    {
        FramesDataSettings s;
        s.updateImages(); // no ticket, catalogue off
        signIn(s);
        s.setShowframesdata(false);
        s.updateImages();
        // Neither call got as far as its first request: one had no ticket, the other had a ticket
        // but the catalogue switched off. Only this path is counted, because signing in talks to
        // the service as well.
        QCOMPARE(m_service.requests("/api/manufacturers").size(), 0);
        QCOMPARE(s.rowsProcessed(), 0);
    }

    void secondRunWhileWaitingIsIgnored()
    {
        FramesDataSettings s;
        signIn(s);
        // The delay keeps the first run waiting, so that the timer's call is sure to land inside
        // it.
        QVERIFY(m_service.fail("slow", "/api/manufacturers", 1, {{"delay_ms", 400}}));
        // runs in the first turn of the run's wait for its first answer
        QTimer::singleShot(0, &s, &FramesDataSettings::updateImages);
        s.updateImages();
        // A second run that got through would have sent its own request and made this 2.
        QCOMPARE(m_service.requests("/api/manufacturers").size(), 1);
        QCOMPARE(image(1), address(110, "111"));
    }

    // The stored address keeps the placeholder and its size whatever the
    // length of the ticket; shown, it carries the current ticket.
    void ticketOfAnyLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("30") << 30;
        QTest::newRow("36") << 36;
        QTest::newRow("40") << 40;
    }
    void ticketOfAnyLength()
    {
        QFETCH(int, length);
        QVERIFY(m_service.setTicketLength(length));
        FramesDataSettings s;
        signIn(s);
        QCOMPARE(s.heldTicket().size(), length);
        s.updateImages();
        QCOMPARE(image(1), address(110, "111"));
        const QString shown = RavelHelper::getImage(image(1)).toString();
        QCOMPARE(shown, m_service.baseUrl() + "/api/images/110/111?auth=" + s.heldTicket() + "&size=Large");
        QCOMPARE(RavelHelper::getImageSmall(image(1)).toString(),
                 m_service.baseUrl() + "/api/images/110/111?auth=" + s.heldTicket() + "&size=Thumb");
        // storableImage() reverses getImage(): the current ticket turns back into the placeholder,
        // so a shown address can be saved again.
        QCOMPARE(RavelHelper::storableImage(shown), image(1));
        // The address the interface is given loads a picture.
        QByteArray body;
        // The fake service's get() takes a path with its query, so scheme and host are removed
        // from the address first.
        QCOMPARE(m_service.get(QUrl(shown).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), &body), 200);
        QVERIFY(body.startsWith("\x89PNG"));
    }

    // Picture addresses carry the ticket: the interface's disk cache keeps
    // none of them, while other addresses of the same host are cached.
    void picturesSkipTheDiskCache()
    {
        FramesDataSettings s;
        signIn(s);
        // Without a parent the manager belongs to the unique_ptr alone. The cache belongs to the
        // manager and must not be deleted separately.
        std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::createCached(nullptr));
        auto *cache = qobject_cast<RNetworkDiskCache *>(manager->cache());
        QVERIFY(cache);
        const QUrl picture(FramesDataApi::imageByStyle(s.heldTicket(), "XL", 1001));
        const QUrl terms = FramesDataApi::termsUrl();
        for (const QUrl &url : {picture, terms}) {
            QNetworkReply *reply = manager->get(QNetworkRequest(url));
            QVERIFY(NetworkWait::waitForReply(reply, 10000));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QVERIFY(!reply->readAll().isEmpty());
            reply->deleteLater();
        }
        QCoreApplication::processEvents();
        QVERIFY(!cache->metaData(picture).isValid());
        QVERIFY(!QFile::exists(cache->cacheFileName(picture)));
        // The counterpart to the two checks above: the terms page was cached, so the picture is
        // missing by rule and not because the cache stored nothing.
        QVERIFY(QFile::exists(cache->cacheFileName(terms)));
    }

    void logHoldsNoSecrets()
    {
        const QStringList lines = m_log->messages();
        // With an empty capture the loop below would pass without looking at a single line.
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(FramesDataApi::partnerId()), qPrintable(line));
            // Each string contains the empty string, so an empty ticket would make every line
            // fail; it is let through instead.
            for (const QString &t : qAsConst(m_tickets))
                QVERIFY2(t.isEmpty() || !line.contains(t), qPrintable(line));
        }
    }
};

RAVEL_TEST_MAIN(TestFramesDataImages)
#include "tst_images.moc"
