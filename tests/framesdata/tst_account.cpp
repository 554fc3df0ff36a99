// The catalogue account against the fake catalogue service: request forms,
// the ticket at login and save, the interactive verification with the
// agreement to the terms, and what reaches the log.

#include "common/logcapture.h"
#include "common/testenv.h"
#include "fakeframesdata.h"

#include "app/core/settingsstore.h"
#include "framesdata/framesdataapi.h"
#include "framesdata/framesdatasettings.h"

#include <QSignalSpy>

namespace {
// init() writes it to the settings before each test, since one test replaces it, and the last test
// searches the log for it.
const char *kPartnerId = "5B21D7C0-3A94-4E6F-8D12-70C4E9A1B3F8";
}

// One service process and one log capture serve all the tests. init() resets the service, the
// partner id and the stored ticket, but not the account settings, so those carry over from test to
// test. Qt Test runs the slots in the order of declaration, which the log check at the end depends
// on.
class TestFramesDataAccount : public QObject
{
    Q_OBJECT

    FakeFramesData m_service;
    // Created in initTestCase() before the first request, so that the last test can look through
    // the messages of the whole run.
    LogCapture *m_log = nullptr;
    // Not cleared by init(): it grows over the whole run.
    QStringList m_tickets; // every ticket seen, to look for in the log

    // Goes through the public setters, so changing a value here also empties the verification
    // texts, as setterRules() shows.
    void account(FramesDataSettings &s, const QString &user, const QString &szip = QString(),
                 const QString &bzip = QString(), int locations = 1)
    {
        s.setFramesdatauser(user);
        s.setFramesdataszipcode(szip);
        s.setFramesdatabzipcode(bzip);
        s.setFramesdatalocations(locations);
    }

    // The account the service accepts. The "wrong zip code" row differs from it only in the
    // shipping zip code.
    void demo(FramesDataSettings &s) { account(s, "demo", "SW7 2AZ", "SW7 2AZ", 1); }

    // Call it after each step that may bring a new ticket, before a later step replaces that
    // ticket. Empty tickets are left out because every string contains the empty one, which would
    // make the log check fail on its first line.
    void remember(const FramesDataSettings &s)
    {
        if (!s.heldTicket().isEmpty())
            m_tickets << s.heldTicket();
    }

    // Gives an empty object when nothing was received, so a test fails on a compared value and
    // last() is not called on an empty array.
    QJsonObject lastParams(const QString &path)
    {
        const QJsonArray r = m_service.requests(path);
        return r.isEmpty() ? QJsonObject() : r.last().toObject().value("params").toObject();
    }

private slots:
    void initTestCase()
    {
        m_log = new LogCapture;
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // Keeps the "no answer" rows short. It must stay above the 500 ms delay of the slow reply
        // and below the limits of the QTRY checks, which are 5 seconds by default.
        FramesDataApi::setTimeoutMs(1500);
    }

    // Qt Test calls this before each data row too, not just once for each test function.
    void init()
    {
        // The exact request counts in the tests rely on starting from zero, and a failure injected
        // but not used up must not hit the next test.
        QVERIFY(m_service.reset());
        SettingsStore::write("framesdata/partnerid", kPartnerId);
        // The stored ticket belongs to FramesDataApi and not to a settings object, so it would
        // outlive the test that obtained it.
        FramesDataApi::setStoredTicket(QString());
    }

    void cleanupTestCase() { delete m_log; }

    // Values with URL syntax in them reach the service intact, each as one
    // value; the user name keeps its surrounding blanks.
    void requestForms_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("locations");
        QTest::newRow("plain") << "demo" << "SW7 2AZ" << 3;
        // Unencoded, "&" and "=" would split the value, "#" would end the query and "+" could be
        // read as a blank. The literal "%20" must arrive as those three characters, not decoded to
        // a blank.
        QTest::newRow("url syntax") << "a&b=c #+" << "x?y/z%20" << 1;
        QTest::newRow("surrounding blanks") << "  demo  " << " 12345 " << 0;
        QTest::newRow("non-ascii") << QString::fromUtf8("Zoë Optik") << QString::fromUtf8("Čáslav") << 12;
    }
    void requestForms()
    {
        QFETCH(QString, user);
        QFETCH(QString, zip);
        QFETCH(int, locations);
        FramesDataSettings s;
        // The "b" makes the two zip codes differ, so swapped fields would show: "SW7 2AZ" is sent
        // as shipping and "SW7 2AZb" as billing zip code. Whether the service accepts the account
        // does not matter here; only the parameters are checked.
        account(s, user, zip, zip + "b", locations);
        s.updateToken();
        remember(s);
        const QJsonObject p = lastParams("/api/authenticatepms");
        QCOMPARE(p.value("username").toString(), user);
        QCOMPARE(p.value("szipcode").toString(), zip);
        QCOMPARE(p.value("bzipcode").toString(), zip + "b");
        QCOMPARE(p.value("locations").toString(), QString::number(locations));
        QCOMPARE(p.value("partnerid").toString(), QStringLiteral("<partner>"));
        // The count rules out any parameter beyond the five compared above.
        QCOMPARE(p.size(), 5);

        // The agreement carries the partner id and the user name alone.
        s.setShowterms(true);
        // verify() signs the agreement only when the terms are shown and agreed to. Both are set
        // by hand here, so no successful authentication is needed first.
        s.setAgreeterms(true);
        s.verify();
        // verify() returns before the reply, so the event loop has to run until busy drops;
        // updateToken() above has its result ready on return.
        QTRY_VERIFY(!s.busy());
        remember(s);
        const QJsonObject a = lastParams("/api/signreadmeagreement");
        QCOMPARE(a.value("username").toString(), user);
        QCOMPARE(a.value("partnerid").toString(), QStringLiteral("<partner>"));
        QCOMPARE(a.size(), 2);
    }

    // The ticket at login (and save): every reply the service may give.
    void updateTokenOutcomes_data()
    {
        // "failure" is a mode for fail() and "more" its extra fields; an empty "failure" injects
        // nothing. "on" is the expected state of the catalogue switch.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("more");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("on");
        const QString unreachable = "Unable to connect to FramesData";
        QTest::newRow("accepted") << "demo" << "" << QJsonObject() << "" << true;
        // An accepted login can still leave a text in framesdataerror, so that text alone does not
        // mean the login failed.
        QTest::newRow("renewal message") << "renewing" << "" << QJsonObject()
                                         << "Your FramesData subscription ends on 31 January" << true;
        QTest::newRow("refused account") << "lapsed" << "" << QJsonObject() << "Your FramesData subscription has lapsed" << false;
        QTest::newRow("unknown user") << "nobody" << "" << QJsonObject()
                                      << "The user name nobody is not registered with FramesData" << false;
        QTest::newRow("wrong zip code") << "demo-wrongzip" << "" << QJsonObject()
                                        << "The shipping zip code does not match this account" << false;
        QTest::newRow("injected refusal") << "demo" << "refuse" << QJsonObject{{"message", "Account on hold"}}
                                          << "Account on hold" << false;
        QTest::newRow("HTTP 403 with Message") << "demo" << "http_error"
                                               << QJsonObject{{"status", 403}, {"message", "Forbidden"}} << "Forbidden" << false;
        // At login only the exact key "auth" counts. The same ticket under "Auth", the key of the
        // agreement's reply, is treated as no answer; verifyOutcomes() shows verify() taking that
        // reply as a confirmation.
        QTest::newRow("agreement key") << "demo" << "rename" << QJsonObject{{"rename_to", "Auth"}} << unreachable << false;
        QTest::newRow("key in capitals") << "demo" << "rename" << QJsonObject{{"rename_to", "AUTH"}} << unreachable << false;
        QTest::newRow("empty object") << "demo" << "no_envelope" << QJsonObject() << unreachable << false;
        QTest::newRow("not JSON") << "demo" << "malformed_json" << QJsonObject() << unreachable << false;
        QTest::newRow("empty body") << "demo" << "blank" << QJsonObject() << unreachable << false;
        QTest::newRow("connection dropped") << "demo" << "drop_connection" << QJsonObject() << unreachable << false;
        // The service stays silent, so this row ends through the 1500 ms request timeout.
        QTest::newRow("no answer") << "demo" << "hang" << QJsonObject() << unreachable << false;
    }
    void updateTokenOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, failure);
        QFETCH(QJsonObject, more);
        QFETCH(QString, error);
        QFETCH(bool, on);
        if (!failure.isEmpty())
            QVERIFY(m_service.fail(failure, "/api/authenticatepms", 1, more));
        FramesDataSettings s;
        // "demo-wrongzip" only selects this branch; the user name sent is "demo".
        if (user == "demo-wrongzip")
            account(s, "demo", "N1 1AA", "SW7 2AZ", 1);
        else if (user == "demo")
            demo(s);
        else
            account(s, user);
        // An old notice is set first, so the accepted row, which expects an empty text, proves
        // that updateToken() clears it.
        s.setFramesdataerror("earlier notice");
        s.updateToken();
        remember(s);
        QCOMPARE(s.framesdataerror(), error);
        QCOMPARE(s.showframesdata(), on);
        QCOMPARE(SettingsStore::read("framesdata/showframesdata").toBool(), on);
        // The ticket follows the switch: 36 characters when the login is accepted, with or without
        // a renewal message, and none after a failure.
        QCOMPARE(s.heldTicket().size(), on ? 36 : 0);
        QCOMPARE(FramesDataApi::storedTicket(), s.heldTicket());
        // The ticket never reaches the settings file.
        QCOMPARE(SettingsStore::read("framesdata/authtoken").toString(), QString());
        // The verification texts belong to verify(); a login leaves them alone, whatever its
        // outcome.
        QVERIFY(s.verifysuccess().isEmpty() && s.verifyerror().isEmpty() && !s.busy());
    }

    void wrongPartnerIdIsRefused()
    {
        // init() puts the right id back before the next test.
        SettingsStore::write("framesdata/partnerid", "00000000-1111-2222-3333-444444444444");
        FramesDataSettings s;
        demo(s);
        s.updateToken();
        QCOMPARE(s.framesdataerror(), QStringLiteral("The partner id is not valid"));
        QVERIFY(!s.showframesdata());
        // Shows that the changed setting was really sent, so the refusal has the expected cause.
        QCOMPARE(lastParams("/api/authenticatepms").value("partnerid").toString(), QStringLiteral("<wrong>"));
    }

    void updateTokenSkips()
    {
        FramesDataSettings s;
        // A name of blanks only counts as no user and nothing is sent, although blanks around a
        // real name are passed on unchanged.
        account(s, "   ");
        s.updateToken();
        QCOMPARE(m_service.requests().size(), 0);

        demo(s);
        s.updateToken();
        const QString ticket = s.heldTicket();
        QVERIFY(!ticket.isEmpty());
        remember(s);
        s.updateToken(); // already authorised
        // Still the one request of the first call, as a held ticket makes updateToken() return
        // without asking.
        QCOMPARE(m_service.requests().size(), 1);

        // load empties the stored ticket only; the held one still skips.
        s.load();
        QCOMPARE(FramesDataApi::storedTicket(), QString());
        // The object's ticket and the stored one are separate: after load() they differ until a
        // new ticket is obtained.
        QCOMPARE(s.heldTicket(), ticket);
        s.updateToken();
        QCOMPARE(m_service.requests().size(), 1);
    }

    void saveStoresAccountAndRenewsTicket()
    {
        FramesDataSettings s;
        demo(s);
        s.updateToken();
        // Kept for comparison with the ticket of the later save, which must be a new one.
        const QString first = s.heldTicket();
        remember(s);

        // A failing save: the verification texts are emptied, the notice shows it.
        s.setVerifysuccess("old success");
        s.setVerifyerror("old error");
        QVERIFY(m_service.fail("refuse", "/api/authenticatepms", 1, {{"message", "Try later"}}));
        // save() asks for a ticket even while one is held, where updateToken() alone would skip.
        // The injected refusal showing up in the notice proves that a request went out.
        s.save();
        QCOMPARE(s.framesdataerror(), QStringLiteral("Try later"));
        QVERIFY(s.verifysuccess().isEmpty() && s.verifyerror().isEmpty());
        // The old ticket is gone although no new one came. A refused verify() behaves differently
        // and keeps both tickets, see agreementFlow().
        QVERIFY(s.heldTicket().isEmpty());
        QVERIFY(FramesDataApi::storedTicket().isEmpty());
        QVERIFY(!s.showframesdata());

        // The injection covered one request, so this save reaches the normal reply.
        s.save();
        remember(s);
        QVERIFY(!s.heldTicket().isEmpty());
        QVERIFY(s.heldTicket() != first);
        QVERIFY(s.showframesdata());
        QCOMPARE(SettingsStore::read("framesdata/user").toString(), QStringLiteral("demo"));
        QCOMPARE(SettingsStore::read("framesdata/szipcode").toString(), QStringLiteral("SW7 2AZ"));
        QCOMPARE(SettingsStore::read("framesdata/locations").toInt(), 1);

        // A fresh object reads the account back, with no ticket and the
        // catalogue off, whatever the setting said before.
        FramesDataSettings again;
        QCOMPARE(again.framesdatauser(), QStringLiteral("demo"));
        QCOMPARE(again.framesdatabzipcode(), QStringLiteral("SW7 2AZ"));
        QVERIFY(!again.showframesdata());
        // Creating the object is enough to write false over the true that the successful save left
        // in the settings.
        QCOMPARE(SettingsStore::read("framesdata/showframesdata").toBool(), false);
        QVERIFY(FramesDataApi::storedTicket().isEmpty());

        // An empty user: both tickets go, nothing is sent, the switch stays.
        s.setFramesdatauser("");
        // Taken just before the save, so the comparison covers this one call and not the requests
        // made above.
        const int sent = m_service.requests().size();
        s.save();
        QCOMPARE(m_service.requests().size(), sent);
        QVERIFY(s.heldTicket().isEmpty() && FramesDataApi::storedTicket().isEmpty());
        // Checks the object's own switch; the stored setting was already turned off by `again`.
        QVERIFY(s.showframesdata());
    }

    void verifyOutcomes_data()
    {
        // "agreed" is set before verify(), "terms" says whether the terms are shown afterwards,
        // and "success" and "error" are two separate texts that can both be filled.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("more");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<bool>("on");
        const QString unreachable = "Unable to connect to FramesData";
        // Both texts are set at once: the account works and the catalogue is on, while the error
        // text only reminds of the terms.
        QTest::newRow("accepted, terms pending") << "demo" << false << "" << QJsonObject() << "Verification Successful!"
                                                 << "But you still need to agree to the terms of use" << true << true;
        // Agreeing beforehand does not skip the authentication, because the terms are not shown
        // yet; it only drops the reminder.
        QTest::newRow("accepted, terms agreed") << "demo" << true << "" << QJsonObject() << "Verification Successful!" << ""
                                                << false << true;
        // verify() puts the renewal message in brackets behind the success text, where a login
        // puts it into framesdataerror.
        QTest::newRow("renewal") << "renewing" << true << "" << QJsonObject()
                                 << "Verification Successful! (Your FramesData subscription ends on 31 January)" << ""
                                 << false << true;
        QTest::newRow("refused") << "lapsed" << false << "" << QJsonObject() << ""
                                 << "Your FramesData subscription has lapsed" << false << false;
        QTest::newRow("HTTP 500 with Message") << "demo" << false << "http_error" << QJsonObject() << "" << "Injected failure"
                                               << false << false;
        QTest::newRow("empty object") << "demo" << false << "no_envelope" << QJsonObject() << "" << unreachable << false << false;
        QTest::newRow("not JSON") << "demo" << false << "malformed_json" << QJsonObject() << "" << unreachable << false
                                  << false;
        QTest::newRow("no answer") << "demo" << false << "hang" << QJsonObject() << "" << unreachable << false << false;
        // A reply under "Auth" is read as a signed agreement, whichever request it answers, so the
        // terms are not shown although "agreed" is false.
        QTest::newRow("agreement key confirms") << "demo" << false << "rename" << QJsonObject{{"rename_to", "Auth"}}
                                                << "Confirmation Successful!" << "" << false << true;
        QTest::newRow("blank user") << "  " << false << "" << QJsonObject() << "" << "No user details entered" << false << false;
    }
    void verifyOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(bool, agreed);
        QFETCH(QString, failure);
        QFETCH(QJsonObject, more);
        QFETCH(QString, success);
        QFETCH(QString, error);
        QFETCH(bool, terms);
        QFETCH(bool, on);
        if (!failure.isEmpty())
            QVERIFY(m_service.fail(failure, "/api/authenticatepms", 1, more));
        FramesDataSettings s;
        if (user == "demo")
            demo(s);
        else
            account(s, user);
        s.setAgreeterms(agreed);
        // Created before verify() so that it sees both changes, on and off, which gives 2. A blank
        // user is turned away before busy is ever set, which gives 0.
        QSignalSpy busy(&s, &FramesDataSettings::busyChanged);
        s.verify();
        // The longer limit leaves room for the row that ends only at the request timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!s.busy(), 10000);
        remember(s);
        QCOMPARE(busy.count(), user.trimmed().isEmpty() ? 0 : 2);
        QCOMPARE(s.verifysuccess(), success);
        QCOMPARE(s.verifyerror(), error);
        QCOMPARE(s.showterms(), terms);
        QCOMPARE(s.showframesdata(), on);
        // Holds after failures too: init() emptied the stored ticket and a new object holds none,
        // so both are empty.
        QCOMPARE(FramesDataApi::storedTicket(), s.heldTicket());
    }

    void agreementFlow()
    {
        FramesDataSettings s;
        demo(s);
        s.verify();
        QTRY_VERIFY(!s.busy());
        remember(s);
        // Nothing was agreed to, so a successful verification ends with the terms on show, which
        // the next steps build on.
        QVERIFY(s.showterms());

        // Not yet agreed: another authentication, not the agreement.
        s.verify();
        QTRY_VERIFY(!s.busy());
        remember(s);
        QCOMPARE(m_service.requests("/api/signreadmeagreement").size(), 0);
        // One from the first verify() and one from the repeat.
        QCOMPARE(m_service.requests("/api/authenticatepms").size(), 2);

        s.setAgreeterms(true);
        s.verify();
        // Checked before the wait: verify() hides the terms as it sends the agreement, not when
        // the reply arrives.
        QVERIFY(!s.showterms());
        QTRY_VERIFY(!s.busy());
        remember(s);
        QCOMPARE(m_service.requests("/api/signreadmeagreement").size(), 1);
        QCOMPARE(s.verifysuccess(), QStringLiteral("Confirmation Successful!"));
        QCOMPARE(s.verifyerror(), QString());
        QVERIFY(s.showframesdata());

        // A later refusal leaves the tickets as they were.
        const QString ticket = s.heldTicket();
        QVERIFY(m_service.fail("refuse", "/api/authenticatepms"));
        // The terms are hidden again, so this is an authentication although agreeterms is still
        // true.
        s.verify();
        QTRY_VERIFY(!s.busy());
        QCOMPARE(s.heldTicket(), ticket);
        QCOMPARE(FramesDataApi::storedTicket(), ticket);
        // Only the switch reacts to the refusal; the tickets obtained earlier stay usable in both
        // places.
        QVERIFY(!s.showframesdata());
    }

    void secondVerifyWhileWaitingIsIgnored()
    {
        // Half a second keeps the first request open while the second verify() is tried, and is
        // still well within the request timeout.
        QVERIFY(m_service.fail("slow", "/api/authenticatepms", 1, {{"delay_ms", 500}}));
        FramesDataSettings s;
        demo(s);
        s.verify();
        // busy is already set when verify() returns, which is what lets the second call be
        // recognised.
        QVERIFY(s.busy());
        s.verify();
        QTRY_VERIFY(!s.busy());
        remember(s);
        QCOMPARE(m_service.requests("/api/authenticatepms").size(), 1);
        QCOMPARE(s.verifysuccess(), QStringLiteral("Verification Successful!"));
    }

    void setterRules()
    {
        FramesDataSettings s;
        demo(s);
        s.setVerifysuccess("ok");
        s.setVerifyerror("bad");
        QSignalSpy locations(&s, &FramesDataSettings::framesdatalocationsChanged);
        s.setFramesdatalocations(1); // unchanged: texts stay
        QCOMPARE(locations.count(), 0);
        QCOMPARE(s.verifysuccess(), QStringLiteral("ok"));
        s.setFramesdatalocations(2);
        QCOMPARE(locations.count(), 1);
        // The signal carries the new value, 2, as its first argument.
        QCOMPARE(locations.first().first().toInt(), 2);
        QVERIFY(s.verifysuccess().isEmpty() && s.verifyerror().isEmpty());

        s.setVerifyerror("bad");
        // The zip code follows the same rule as the number of locations: a changed value makes an
        // earlier verification text out of date.
        s.setFramesdataszipcode("E1");
        QVERIFY(s.verifyerror().isEmpty());

        QSignalSpy show(&s, &FramesDataSettings::showframesdataChanged);
        s.setShowframesdata(true);
        // The setter writes the setting at once, without a save().
        QCOMPARE(SettingsStore::read("framesdata/showframesdata").toBool(), true);
        s.setShowframesdata(true);
        // Two calls with true give one signal, since the second changes nothing.
        QCOMPARE(show.count(), 1);
        s.setShowframesdata(false);
        QCOMPARE(SettingsStore::read("framesdata/showframesdata").toBool(), false);
    }

    void startsOffWhateverTheSettingSaid()
    {
        // Set to true first, so that the false read below can only come from creating the object.
        SettingsStore::write("framesdata/showframesdata", true);
        FramesDataSettings s;
        QVERIFY(!s.showframesdata());
        QCOMPARE(SettingsStore::read("framesdata/showframesdata").toBool(), false);
        // Only the switch is forced; the account values are still read from the settings.
        QCOMPARE(s.framesdatalocations(), SettingsStore::read("framesdata/locations").toInt());
    }

    void termsAddress()
    {
        // start() wrote the service's address to both catalogue settings, so the terms must be
        // found under baseUrl().
        QCOMPARE(FramesDataApi::termsUrl().toString(), m_service.baseUrl() + "/terms/termsandconditions.pdf");
        QByteArray body;
        QCOMPARE(m_service.get("/terms/termsandconditions.pdf", &body), 200);
        QVERIFY(body.startsWith("%PDF-"));
    }

    // Last: nothing logged so far holds the partner id or a ticket.
    void logHoldsNoSecrets()
    {
        // With no tickets gathered the loop below would prove nothing. This also means that the
        // test fails when run alone, as the earlier tests fill the list.
        QVERIFY(!m_tickets.isEmpty());
        const QStringList lines = m_log->messages();
        // A capture that recorded next to nothing would pass the checks below without showing
        // anything.
        QVERIFY(lines.size() > 20);
        // A ticket in a reply dump is masked even when the reply is cut off.
        static const QRegularExpression dumped(QStringLiteral("AuthorizationTicket\\W*[0-9A-F]"));
        for (const QString &line : lines) {
            // Ignores case, so the id written in lower case is found as well.
            QVERIFY2(!line.contains(QLatin1String(kPartnerId), Qt::CaseInsensitive), qPrintable(line));
            // Catches a ticket cut short, which the search for whole tickets would miss:
            // AuthorizationTicket":"7678 matches at the 7, because \W* passes over the quotes and
            // the colon.
            QVERIFY2(!dumped.match(line).hasMatch(), qPrintable(line));
            for (const QString &t : qAsConst(m_tickets))
                QVERIFY2(!line.contains(t), qPrintable(line));
        }
    }
};

RAVEL_TEST_MAIN(TestFramesDataAccount)
#include "tst_account.moc"
