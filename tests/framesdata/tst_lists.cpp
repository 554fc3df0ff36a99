// The catalogue list models against the fake catalogue service: one
// request at a time while typing, the rows and their picture addresses,
// prices, and the follow-up rules after each kind of reply.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "fakeframesdata.h"

#include "framesdata/framesdataapi.h"
#include "framesdata/framesdataproductsmodel.h"
#include "framesdata/framesdataquicksearchmodel.h"
#include "framesdata/framesdatasettings.h"

#include <QLocale>
#include <QSignalSpy>

// Drives the two catalogue list models, quick search and style configurations, through
// setSearchstring() and compares the requests the fake service received with the rows the model
// then holds. One signed-in account supplies the ticket for all tests; init() stores it again
// before each row, since one test removes it. A test arms a fault if it needs one, writes the
// search text, waits in settle() and only then reads rows or requests. While a request is under
// way, newly written text is kept and searched afterwards, unless the request failed at network
// level.
class TestFramesDataLists : public QObject
{
    Q_OBJECT

    FakeFramesData m_service;
    // Created before the sign-in, so the last slot can search the messages of the whole run.
    LogCapture *m_log = nullptr;
    // Kept for the whole run. Its held ticket is the source from which init() restores the stored
    // one.
    FramesDataSettings *m_account = nullptr;

    QStringList keywords()
    {
        // The keywords in the order the service received them, so a test can compare both their
        // number and their sequence.
        QStringList out;
        for (const QJsonValue &r : m_service.requests("/api/quicksearch"))
            out << r.toObject().value("params").toObject().value("keyword").toString();
        return out;
    }

    // A search written meanwhile starts as the last one ends, so the
    // model is settled once it stops loading.
    static bool settle(FramesDataListModel &m)
    {
        // Returns at once if the model isn't loading, so it has to be called after the search text
        // is written. The limit of 10 s leaves room for several 1500 ms timeouts.
        return QTest::qWaitFor([&] { return !m.loading(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        m_log = new LogCapture;
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        FramesDataApi::setTimeoutMs(1500);
        m_account = new FramesDataSettings;
        m_account->setFramesdatauser("demo");
        m_account->setFramesdataszipcode("SW7 2AZ");
        m_account->setFramesdatabzipcode("SW7 2AZ");
        // Also puts the ticket into FramesDataApi's store, which is where the models take it from;
        // they are never handed the account.
        m_account->updateToken();
        QVERIFY(!FramesDataApi::storedTicket().isEmpty());
    }

    void init()
    {
        QVERIFY(m_service.reset());
        FramesDataApi::setStoredTicket(m_account->heldTicket());
    }

    void cleanupTestCase()
    {
        delete m_account;
        delete m_log;
    }

    // Three characters typed while the first request is in flight: two
    // requests, the second for all three.
    void typingSendsTwoRequests()
    {
        // "O" goes out at once and is held for 400 ms. "Or" and "Ori" are written in that time,
        // the later text replaces the earlier, and only "Ori" is sent when the first reply is in.
        QVERIFY(m_service.fail("slow", "/api/quicksearch", 1, {{"delay_ms", 400}}));
        FramesDataQuickSearchModel m;
        m.setSearchstring("O");
        m.setSearchstring("Or");
        m.setSearchstring("Ori");
        QVERIFY(settle(m));
        QCOMPARE(keywords(), QStringList({"O", "Ori"}));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.getData(0, "title"), QStringLiteral("Orion"));
    }

    void followUpAfterEachReply_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("rows");
        // What decides is whether the service answered at all. A reply that can't be used still
        // ends the search normally, so "Orion" follows and gives its one row. An HTTP error, a
        // timeout or a dropped connection ends it without a follow-up, which leaves no rows.
        QTest::newRow("success") << "" << QStringList({"Vela", "Orion"}) << 1;
        QTest::newRow("not JSON") << "malformed_json" << QStringList({"Vela", "Orion"}) << 1;
        QTest::newRow("empty body") << "blank" << QStringList({"Vela", "Orion"}) << 1;
        QTest::newRow("no envelope") << "no_envelope" << QStringList({"Vela", "Orion"}) << 1;
        QTest::newRow("HTTP error") << "http_error" << QStringList({"Vela"}) << 0;
        QTest::newRow("no answer") << "hang" << QStringList({"Vela"}) << 0;
        QTest::newRow("dropped connection") << "drop_connection" << QStringList({"Vela"}) << 0;
    }
    void followUpAfterEachReply()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, sent);
        QFETCH(int, rows);
        if (!failure.isEmpty())
            QVERIFY(m_service.fail(failure, "/api/quicksearch"));
        else
            QVERIFY(m_service.fail("slow", "/api/quicksearch", 1, {{"delay_ms", 200}}));
        FramesDataQuickSearchModel m;
        m.setSearchstring("Vela");
        m.setSearchstring("Orion");
        QVERIFY(settle(m));
        QCOMPARE(keywords(), sent);
        QCOMPARE(m.rowCount(), rows);
    }

    void directSearchIsFollowedBySearchstring()
    {
        FramesDataQuickSearchModel m;
        // search() leaves searchstring untouched. When "Vela" ends, the text just searched differs
        // from searchstring, and that difference starts the second search.
        m.search("Vela");
        QVERIFY(settle(m));
        // searchstring was never set: its empty text is searched next.
        QCOMPARE(keywords(), QStringList({"Vela", ""}));
        QCOMPARE(m.rowCount(), 3); // every active style
    }

    void keywordArrivesIntact_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("rows");
        QTest::newRow("ampersand, hash") << "Vela & Sons #2" << 1;
        // Sent unencoded, this would reach the service as keyword "a" plus a parameter b, and
        // everything from the # on would be lost.
        QTest::newRow("url syntax") << "a&b=c #+" << 0;
        QTest::newRow("percent") << "100%" << 0;
    }
    void keywordArrivesIntact()
    {
        QFETCH(QString, keyword);
        QFETCH(int, rows);
        FramesDataQuickSearchModel m;
        m.setSearchstring(keyword);
        QVERIFY(settle(m));
        // One request only: the text searched equals searchstring, so nothing follows.
        QCOMPARE(keywords(), QStringList({keyword}));
        QCOMPARE(m_service.requests("/api/quicksearch").first().toObject().value("params").toObject().value("status").toString(),
                 QStringLiteral("A"));
        QCOMPARE(m.rowCount(), rows);
    }

    void quickSearchRows()
    {
        FramesDataQuickSearchModel m;
        m.setSearchstring("Orion");
        QVERIFY(settle(m));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.columnCount(), 10);
        const QString ticket = FramesDataApi::storedTicket();
        const QString base = m_service.baseUrl() + "/api/images?auth=" + ticket;
        const QHash<QString, QString> expected{{"sku", "1001"}, {"manufacturer", "Northlight Optics"}, {"brand", "Aurelia"},
                                               {"category", "Optical Frames"}, {"title", "Orion"}, {"fdstatus", "A"},
                                               {"fdnew", ""}, {"fdmarket", "UK"}, {"image", base + "&size=XL&id=1001"},
                                               {"imagesmall", base + "&size=Thumb&id=1001"}};
        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(roles.size(), 10);
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            const QString name = QString::fromLatin1(it.value());
            QCOMPARE(m.getData(0, name), expected.value(name));
            // The column makes no difference: a role gives the same value in each of the 10
            // columns, so views may read a field from any of them.
            for (int column = 0; column < m.columnCount(); ++column)
                QCOMPARE(m.data(m.index(0, column), it.key()).toString(), expected.value(name));
        }
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("sku"));
        // Unknown names and rows outside the range, negative ones included, give an empty string.
        QCOMPARE(m.getData(0, "nonsense"), QString());
        QCOMPARE(m.getData(5, "title"), QString());
        QCOMPARE(m.getData(-1, "title"), QString());
    }

    void idsAsStringsReadAsZero()
    {
        QVERIFY(m_service.fail("string_ids", "/api/quicksearch"));
        FramesDataQuickSearchModel m;
        m.setSearchstring("Orion");
        QVERIFY(settle(m));
        QCOMPARE(m.rowCount(), 1);
        // The id arrives as a JSON string and is read as a number, which gives 0. The row is kept,
        // and the 0 also ends up in its picture address.
        QCOMPARE(m.getData(0, "sku"), QStringLiteral("0"));
        QCOMPARE(m.getData(0, "image"), m_service.baseUrl() + "/api/images?auth=" + FramesDataApi::storedTicket() + "&size=XL&id=0");
    }

    void noTicketSendsAnEmptyAuth()
    {
        FramesDataApi::setStoredTicket(QString());
        FramesDataQuickSearchModel m;
        m.setSearchstring("Orion");
        QVERIFY(settle(m));
        const QJsonObject params = m_service.requests("/api/quicksearch").first().toObject().value("params").toObject();
        // Checked separately, because reading a missing parameter would give an empty string as
        // well.
        QVERIFY(params.contains("auth"));
        QCOMPARE(params.value("auth").toString(), QString());
        QCOMPARE(m.rowCount(), 0); // the service refuses
    }

    void configurationRows()
    {
        FramesDataProductsModel m;
        m.setSearchstring("1001");
        QVERIFY(settle(m));
        QCOMPARE(m.columnCount(), 15);
        QCOMPARE(m.rowCount(), 2);
        const QString ticket = FramesDataApi::storedTicket();
        QCOMPARE(m.getData(0, "gtin"), QStringLiteral("5060000000005"));
        QCOMPARE(m.getData(0, "sku"), QStringLiteral("SKU-00005"));
        QCOMPARE(m.getData(0, "manufacturer"), QStringLiteral("Northlight Optics"));
        QCOMPARE(m.getData(1, "title"), QStringLiteral("Orion"));
        QCOMPARE(m.getData(0, "colour1"), QStringLiteral("Black"));
        QCOMPARE(m.getData(1, "colour1"), QStringLiteral("Tortoise")); // frame colour empty: its group
        QCOMPARE(m.getData(0, "colour2"), QStringLiteral("Clear"));
        // Configurations are addressed by their fpc, whereas quick search rows use the style id.
        QCOMPARE(m.getData(0, "image"), m_service.baseUrl() + "/api/images?auth=" + ticket + "&size=XL&fpc=NLO-ORI-BLK52");
        QCOMPARE(m.getData(0, "imagesmall"), m_service.baseUrl() + "/api/images?auth=" + ticket + "&size=Thumb&fpc=NLO-ORI-BLK52");
        QCOMPARE(m.getData(0, "formattedprice"), QString::fromUtf8("£129.00"));
        QCOMPARE(m.getPrice(1), 139.5);
        // There are two rows, so index 2 is just past the end: the price is 0 and the text below
        // is empty.
        QCOMPARE(m.getPrice(2), 0.0);
        QCOMPARE(m.getData(2, "gtin"), QString());
        QCOMPARE(m_service.requests("/api/styleconfigurations/1001").size(), 1);

        // The same id again sends nothing: the next id's request is the
        // only one that follows.
        m.setSearchstring("1001");
        m.setSearchstring("1002");
        QVERIFY(settle(m));
        const QJsonArray sent = m_service.requests();
        // The first search for 1001 and the one for 1002. Had the repeated id been sent, there
        // would be three.
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.last().toObject().value("path").toString().endsWith("/1002"));
    }

    void prices_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("formatted");
        // The expected text is built with QLocale, so it follows the locale data of the Qt in use.
        // EUR is formatted the Dutch way.
        QTest::newRow("EUR") << 0 << 159.0 << QLocale("nl_nl").toCurrencyString(159.0);
        // The price text can't be read as a number and becomes 0.0, while the currency is
        // recognised whatever its case.
        QTest::newRow("not a number, usd in lower case") << 1 << 0.0 << QLocale("en_us").toCurrencyString(0.0);
    }
    void prices()
    {
        QFETCH(int, row);
        QFETCH(double, price);
        QFETCH(QString, formatted);
        FramesDataProductsModel m;
        m.setSearchstring("1002");
        QVERIFY(settle(m));
        QCOMPARE(m.getPrice(row), price);
        QCOMPARE(m.getData(row, "formattedprice"), formatted);
    }

    void styleIdIsOnePathSegment()
    {
        FramesDataProductsModel m;
        m.setSearchstring("1001/../1002?x=1");
        QVERIFY(settle(m));
        QCOMPARE(m.rowCount(), 0);
        const QJsonArray sent = m_service.requests();
        QCOMPARE(sent.size(), 1);
        // The service saw the whole text as the last part of the path, so the slashes, dots and
        // question mark were escaped. Otherwise ".." could have led to style 1002 and "x=1" would
        // have become a parameter.
        QCOMPARE(sent.first().toObject().value("path").toString(), QStringLiteral("/api/styleconfigurations/1001/../1002?x=1"));
        QVERIFY(sent.first().toObject().value("outcome").toString().startsWith("HTTP 404"));
    }

    void logHoldsNoSecrets()
    {
        const QString ticket = m_account->heldTicket();
        const QStringList lines = m_log->messages();
        // Makes sure that something was captured; on an empty log the loop would check nothing.
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(ticket), qPrintable(line));
            QVERIFY2(!line.contains(FramesDataApi::partnerId()), qPrintable(line));
        }
    }
};

RAVEL_TEST_MAIN(TestFramesDataLists)
#include "tst_lists.moc"
