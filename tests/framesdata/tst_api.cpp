// Catalogue addresses, the ticket in stored picture addresses, the reading
// rules of replies and the log text that leaves secrets out.

#include "common/testenv.h"

#include "app/core/logsafe.h"
#include "app/core/settingsstore.h"
#include "framesdata/framesdataapi.h"

#include <QJsonDocument>

// The tests compare what static functions of FramesDataApi and LogSafe return for given input,
// without starting the fake service. The settings are the only state they share, so a test that
// changes one has to put it back.
class TestFramesDataApi : public QObject
{
    Q_OBJECT

private slots:
    // The setting ends in a slash while the expected addresses have just one slash before "api",
    // so building an address must not double it.
    void initTestCase() { SettingsStore::write("framesdata/apiurl", "http://cat.example:8080/"); }

    void requestAddresses_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray base = "http://cat.example:8080";
        // Unencoded, the slashes and ".." in "10/../2?x" would lead to another path and the "?"
        // would begin the query. As %2F and %3F they stay part of the id.
        QTest::newRow("style id is one path segment")
            << FramesDataApi::styleConfigurationsByStyleUrl("10/../2?x", "T-1") << base + "/api/styleconfigurations/10%2F..%2F2%3Fx?auth=T-1";
        // A bare "+" in a query may be read as a blank, so it has to be sent as %2B, and the blank
        // itself as %20.
        QTest::newRow("keyword syntax encoded")
            << FramesDataApi::quickSearchUrl("T", "a&b=c #+") << base + "/api/quicksearch?auth=T&status=A&keyword=a%26b%3Dc%20%23%2B";
        // An empty ticket still leaves "auth=" in the address, the form into which withTicket()
        // can put a ticket later.
        QTest::newRow("upc") << FramesDataApi::styleConfigurationsByUpcUrl("", "0123 4") << base + "/api/styleconfigurations?auth=&upc=0123%204";
        QTest::newRow("manufacturers") << FramesDataApi::manufacturersUrl("T") << base + "/api/manufacturers?auth=T";
    }
    void requestAddresses()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, expected);
        // Compares the encoded bytes, because toString() shows some escapes decoded, such as %20
        // as a blank, and would hide a missing one.
        QCOMPARE(url.toEncoded(), expected);
    }

    void partnerIdIsASetting()
    {
        // Has to come before the write below: this is the value used while the setting is absent.
        QCOMPARE(FramesDataApi::partnerId(), QStringLiteral("5B21D7C0-3A94-4E6F-8D12-70C4E9A1B3F8"));
        SettingsStore::write("framesdata/partnerid", "OTHER");
        QVERIFY(FramesDataApi::authenticationUrl("u", "", "", 1).toString().contains("partnerid=OTHER&username=u"));
        // Removed again so that the default applies to whatever runs afterwards.
        SettingsStore().remove("framesdata/partnerid");
    }

    // The whole "auth" value is replaced, whatever its length, so the size
    // and anything after it stay.
    void withTicket_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("expected");
        const QString p = FramesDataApi::ticketPlaceholder();
        QTest::newRow("36") << "x/7/1?auth=" + QString(36, 'A') + "&size=Large" << p << "x/7/1?auth=" + p + "&size=Large";
        // Too short by 6 for a 36-character ticket, and the next row too long by 4. Replacing a
        // fixed number of characters would eat into "&size=Large" here and leave 4 old characters
        // there.
        QTest::newRow("30") << "x/7/1?auth=" + QString(30, 'A') + "&size=Large" << p << "x/7/1?auth=" + p + "&size=Large";
        QTest::newRow("40") << "x/7/1?auth=" + QString(40, 'A') + "&size=Large" << p << "x/7/1?auth=" + p + "&size=Large";
        QTest::newRow("placeholder to short ticket") << "x?auth=" + p + "&size=XL&fpc=1" << "SHORT" << "x?auth=SHORT&size=XL&fpc=1";
        QTest::newRow("at the end") << "x?size=XL&auth=" + p << "T" << "x?size=XL&auth=T";
        // An empty value is filled in like any other, so an address built without a ticket can be
        // completed later.
        QTest::newRow("empty value") << "x?auth=&size=XL" << "T" << "x?auth=T&size=XL";
        // Without an "auth" parameter the address stays as it is; none is added.
        QTest::newRow("no auth") << "x?size=XL" << "T" << "x?size=XL";
    }
    void withTicket()
    {
        QFETCH(QString, address);
        QFETCH(QString, ticket);
        QFETCH(QString, expected);
        QCOMPARE(FramesDataApi::withTicket(address, ticket), expected);
    }

    void imageAddresses()
    {
        QVERIFY(FramesDataApi::isImageAddress("http://cat.example:8080/api/images?auth=x"));
        QVERIFY(FramesDataApi::isImageAddress("http://cat.example:8080/api/images/1/2?auth=x"));
        // The path must end after "images" or go on with "/" or "?", so a longer name that merely
        // begins the same way is not taken.
        QVERIFY(!FramesDataApi::isImageAddress("http://cat.example:8080/api/imagesX"));
        // The right path on another host does not count: the address has to begin with the one in
        // the settings.
        QVERIFY(!FramesDataApi::isImageAddress("http://other/api/images?auth=x"));
        QCOMPARE(FramesDataApi::imageByManufacturer(12, "0 1", "T"), QStringLiteral("http://cat.example:8080/api/images/12/0%201?auth=T&size=Large"));
    }

    void readingRules_data()
    {
        // Each column after "json" is the result of one reader for the same value: text(), id(),
        // id32(), anyValue() and flag(). Values of an unsuitable type give the reader's empty
        // result, "", 0 or "FALSE".
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("id32");
        QTest::addColumn<QString>("any");
        QTest::addColumn<QString>("flag");
        // Digits in a string are not converted: both id readers give 0, and only text() and
        // anyValue() see the 12.
        QTest::newRow("string") << QByteArray("\"12\"") << "12" << qint64(0) << 0 << "12" << "FALSE";
        QTest::newRow("whole number") << QByteArray("1234") << "" << qint64(1234) << 1234 << "1234" << "FALSE";
        // id() cuts 12.5 down to 12, while id32() takes whole numbers only and gives 0.
        QTest::newRow("fraction") << QByteArray("12.5") << "" << qint64(12) << 0 << "12.5" << "FALSE";
        // 5000000000 is above the 32-bit limit of 2147483647, so id32() gives 0 and not a wrapped
        // number, and anyValue() must write all the digits without an exponent.
        QTest::newRow("beyond 32 bits") << QByteArray("5000000000") << "" << qint64(5000000000) << 0 << "5000000000" << "FALSE";
        QTest::newRow("true") << QByteArray("true") << "" << qint64(0) << 0 << "true" << "TRUE";
        QTest::newRow("false") << QByteArray("false") << "" << qint64(0) << 0 << "false" << "FALSE";
        // flag() wants a JSON true; the word in a string is not enough.
        QTest::newRow("string true") << QByteArray("\"true\"") << "true" << qint64(0) << 0 << "true" << "FALSE";
        QTest::newRow("null") << QByteArray("null") << "" << qint64(0) << 0 << "" << "FALSE";
        QTest::newRow("object") << QByteArray("{}") << "" << qint64(0) << 0 << "" << "FALSE";
    }
    void readingRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QFETCH(int, id32);
        QFETCH(QString, any);
        QFETCH(QString, flag);
        const QJsonObject o = QJsonDocument::fromJson("{\"k\":" + json + "}").object();
        QCOMPARE(FramesDataApi::text(o, "k"), text);
        QCOMPARE(FramesDataApi::id(o, "k"), id);
        QCOMPARE(FramesDataApi::id32(o, "k"), id32);
        QCOMPARE(FramesDataApi::anyValue(o, "k"), any);
        QCOMPARE(FramesDataApi::flag(o, "k"), flag);
        QCOMPARE(FramesDataApi::text(o, "K"), QString()); // keys are case-sensitive
    }

    void logTextLeavesSecretsOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the value goes; the parameter's name and the rest of the address remain, so the log
        // still shows which request was made.
        QTest::newRow("auth value") << "x/api/images?auth=SECRET&size=XL" << "x/api/images?auth=&size=XL";
        QTest::newRow("auth at the end") << "x?upc=1&auth=SECRET" << "x?upc=1&auth=";
        QTest::newRow("partner id") << "a?partnerid=SECRET&username=u" << "a?partnerid=&username=u";
        // The address sits inside a sentence, so the replacement has to work on free text and stop
        // at the "&".
        QTest::newRow("error text with address")
            << "Error transferring http://h/api/quicksearch?auth=SECRET&status=A - server replied: Unauthorized"
            << "Error transferring http://h/api/quicksearch?auth=&status=A - server replied: Unauthorized";
        // The mask has eight characters whatever the value's length, here six, so it does not give
        // the length away.
        QTest::newRow("ticket in a reply dump") << "{\"auth\":{\"AuthorizationTicket\": \"SECRET\"}}"
                                                << "{\"auth\":{\"AuthorizationTicket\": \"********\"}}";
        // There is no closing quote to stop at, so everything up to the end of the text is
        // replaced, the "<<not json" mark included, and a quote is put behind the mask.
        QTest::newRow("ticket in a cut-off reply") << "{\"auth\":{\"AuthorizationTicket\":\"7678B8BE-3AB7<<not json"
                                                   << "{\"auth\":{\"AuthorizationTicket\":\"********\"";
        // Text with nothing to hide must come through unchanged, "=>" included.
        QTest::newRow("nothing secret") << "getData(0, title) => Orion" << "getData(0, title) => Orion";
    }
    void logTextLeavesSecretsOut()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LogSafe::redactedText(text), expected);
    }

    void logObjectsLeaveSecretsOut()
    {
        // The login's reply has its ticket under "auth", and the agreement's reply below under
        // "Auth"; both spellings must be covered, at one level of nesting.
        const QJsonObject reply{{"auth", QJsonObject{{"AuthorizationTicket", "SECRET"}, {"RenewalMessage", "m"}}}};
        QVERIFY(!QJsonDocument(LogSafe::redacted(reply)).toJson().contains("SECRET"));
        const QJsonObject agreement{{"Auth", QJsonObject{{"AuthorizationTicket", "SECRET"}}}};
        QVERIFY(!QJsonDocument(LogSafe::redacted(agreement)).toJson().contains("SECRET"));
        // The overload for a QUrl has to leave out the partner id as well as the ticket, which the
        // next check covers.
        QVERIFY(!LogSafe::redacted(QUrl("http://h/api/authenticatepms?partnerid=SECRET&username=u")).contains("SECRET"));
        QVERIFY(!LogSafe::redacted(QUrl("http://h/api/manufacturers?auth=SECRET")).contains("SECRET"));
    }
};

RAVEL_TEST_MAIN(TestFramesDataApi)
#include "tst_api.moc"
