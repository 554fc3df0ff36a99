// The report loader page and its filter panel: this month's range, the
// filter buttons, Done, the coupling of the comparison dates, the quick
// ranges and campaigns loaded into a filter; its chart-and-table sections
// and its overview.

#include "app/tableexport.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shellfixture.h"

#include <QApplication>
#include <QSettings>
#include <QSqlQuery>

#include <ctime>

namespace {
// Days are shown and counted in the zone of TZ (CTest runs it west and
// east of UTC); without one, in a zone west of UTC.
const bool kZone = [] {
    // Runs while globals are initialised, before main, so the zone is fixed before any test turns
    // a stored UTC time into a local day. An empty TZ counts as unset here, and a zone given from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "America/New_York");
    // Changing the environment alone need not reach the C library's local time functions; tzset
    // makes them read TZ again.
    tzset();
    return true;
}();

// Wraps a day as a local date and time for the page's script functions, which get a moment rather
// than a bare day. Midday is hours away from either midnight, so a clock change cannot tip the
// value into the neighbouring day.
QVariant noon(const QDate &d)
{
    return QVariant(QDateTime(d, QTime(12, 0)));
}

// Gives a database time counted back from today, so the figures stay recent whenever the test
// runs: on 10 March 2026, day(2) is "2026-03-08 10:00:00". The day is today's local one and the
// time of day is appended as given.
QString day(int daysAgo, const char *time = "10:00:00")
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}
} // namespace

// Each test opens a new page through openPage(), changes the QML objects by property, click or
// script call, and reads the result back from their properties. The database rows and the save
// dialog hook are set up once in initTestCase() and shared, so a test must not count on what
// another left in m_saved, nor change the rows others rely on. The QML types are unknown to C++
// here, which is why everything is handled as a plain QObject.
class TestReportLoader : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // File names offered to the save dialog, in the order of the exports. The hook set in
    // initTestCase() appends to it and nothing empties it between tests, so a test clears it just
    // before its own export clicks.
    QStringList m_saved;

    // Asked for afresh on each use, as are the filters and the panel, because every openPage()
    // builds new objects and cleanup() closes the old ones.
    QObject *page() { return f.current(); }
    QObject *filter(int n) { return f.inPage(QString("filter%1").arg(n)); }
    QObject *panel() { return f.inPage("filterselect"); }
    // A missing or unset property gives an invalid date, which then fails the comparison with the
    // expected day. The object itself must not be null.
    QDate date(QObject *o, const char *name) { return o->property(name).toDate(); }

    void openPage()
    {
        QVERIFY(f.loadMain());
        // Puts the home screen in place before the report page is pushed, so there is a page to go
        // back to; tabs() relies on this when it clicks the back button.
        emit f.settings()->showHome();
        f.push(QUrl("qrc:/UI/desktop/PageReportLoader.qml"), "PageReportLoader");
        QCOMPARE(f.currentName(), QString("PageReportLoader"));
        // The tests use these three objects without checking for null, so their presence is
        // established here.
        QVERIFY(filter(1) && filter(2) && panel());
    }

    // Calls a script function that takes two arguments. QML functions are exposed with QVariant
    // parameters and a QVariant result, so both arguments and the return value must be passed as
    // QVariant for the call to be matched. If it is not matched, the result stays an invalid
    // variant.
    QVariant call2(QObject *target, const char *function, const QVariant &a, const QVariant &b)
    {
        QVariant result;
        QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                  Q_ARG(QVariant, b));
        // Lets queued signals and deferred work caused by the call run before the caller looks at
        // properties.
        QCoreApplication::processEvents();
        return result;
    }

private slots:
    void initTestCase()
    {
        // A fixed locale keeps texts and dates independent of the machine's settings, and it has
        // to be in force before the first page is created.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(TestEnv::createDatabase());
        QSqlQuery q;
        // Campaign 1 has dates and campaign 2 has zero dates, which stand for none; the creation
        // time of the second then matters. loadCampaign() expects these two and one further row in
        // the selector, so another campaign here changes its count and may shift its row numbers.
        QVERIFY(q.exec("INSERT INTO campaigns (campaign_id, title, campaign_start, campaign_end, status, created) VALUES"
                       " (1, 'Autumn Window', '2026-09-01 00:00:00', '2026-10-15 00:00:00', 0, '2026-08-20 09:00:00'),"
                       " (2, 'Open Ended', '0000-00-00 00:00:00', '0000-00-00 00:00:00', 0, '2026-07-03 10:00:00')"));
        // a store with a display device, two products and a day of pick-ups
        SqlTest::exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Store A', 100, 0)");
        // Device 11 links the interactions below to Store A, which is how a filter on location 1
        // can find them.
        SqlTest::exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1)");
        SqlTest::exec("INSERT INTO brands (brand_id, title) VALUES (1, 'Brand 1')");
        SqlTest::exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')");
        SqlTest::exec("INSERT INTO products (product_id, title, sku, brand_id, category_id, manufacturer_id, price, image, "
                      "status) VALUES (1, 'P1', 'S1', 1, 1, 1, 2.5, '', 0), (2, 'P2', 'S2', 1, 1, 1, 3.5, '', 0)");
        // The instances are created 300 days back, long before the interactions that use them.
        SqlTest::exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES "
                      "(1, 1, 0, ?), (2, 2, 0, ?)",
                      {day(300), day(300)});
        // One interaction two days ago and one yesterday, both inside the last seven days that
        // screenshotFigures() asks for.
        SqlTest::exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (1, 11, ?, ?, 120), "
                      "(2, 11, ?, ?, 60)",
                      {day(2), day(2, "10:05:00"), day(1), day(1, "10:05:00")});
        // Spreads four pick-ups over the two interactions and products: 1 and 2 are instance 1 in
        // interaction 1, 3 is instance 2 in interaction 1, and 4 is instance 2 in interaction 2.
        // Each product gets two, while the interactions get three and one. The day follows the
        // interaction, two days ago for the first three and yesterday for the last.
        for (int i = 1; i <= 4; ++i)
            SqlTest::exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, "
                          "start, end, duration) VALUES (?, ?, ?, ?, ?, 10)",
                          {i, i < 4 ? 1 : 2, i < 3 ? 1 : 2, day(i < 4 ? 2 : 1), day(i < 4 ? 2 : 1, "10:01:00")});
        // The permission is written and synced before f.setUp(), so that it is already stored when
        // the fixture starts.
        QSettings settings("Merovant", "Ravel");
        settings.setValue("permissions/reports", "write");
        settings.sync();
        f.setUp();
        // Takes the place of the save dialog, which would otherwise stop the run to wait for a
        // user. It records just the suggested name. The lambda holds this object, so
        // cleanupTestCase() has to take it out again.
        TableExport::setSaveDialog([this](const QString &, const QString &name, const QString &) {
            m_saved << name;
            return QString();
        });
    }

    // Removes the hook while the object it captured still exists.
    void cleanupTestCase() { TableExport::setSaveDialog({}); }
    // Qt Test calls this after every test function and every data row, so each row starts from a
    // closed window and openPage() can load a new one.
    void cleanup() { f.closeMain(); }

    // The month a page opened on a given day covers.
    void month_data()
    {
        // The column names and types must match the QFETCH lines of month(). The rows cover months
        // of 28, 29, 30 and 31 days, and days at the very end of a month, where stepping to the
        // next month by number alone would overshoot.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("last of January") << QDate(2026, 1, 31) << QDate(2026, 1, 1) << QDate(2026, 1, 31);
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("common February") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("December") << QDate(2026, 12, 17) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("April") << QDate(2026, 4, 30) << QDate(2026, 4, 1) << QDate(2026, 4, 30);
    }

    void month()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        openPage();
        // The day is passed in rather than read from the clock, so month ends and leap years can
        // be checked on any date. The loop further down can test the opening range against the
        // real current month alone.
        QCOMPARE(f.call(page(), "firstOfMonth", noon(today)).toDate(), start);
        QCOMPARE(f.call(page(), "lastOfMonth", noon(today)).toDate(), end);
        // both filters open on the current month, and only the first has dates of its own
        const QDate now = QDate::currentDate();
        for (int n : {1, 2}) {
            QCOMPARE(date(filter(n), "rangestart"), QDate(now.year(), now.month(), 1));
            QCOMPARE(date(filter(n), "rangeend"), QDate(now.year(), now.month(), now.daysInMonth()));
            // With this flag set, edits wait for an explicit update; doneRecomputes() checks the
            // effect.
            QVERIFY(filter(n)->property("manualupdatesignal").toBool());
        }
        QVERIFY(!filter(1)->property("synceddates").toBool());
        QVERIFY(filter(2)->property("synceddates").toBool());
    }

    // The comparison button reads " - None Selected - " only while the
    // second filter is empty and has the first filter's dates.
    void buttonTexts()
    {
        openPage();
        QObject *b1 = f.inPage("filter1button");
        QObject *b2 = f.inPage("filter2button");
        QCOMPARE(b1->property("text").toString(), filter(1)->property("buttontitle").toString());
        QCOMPARE(b2->property("text").toString(), QString(" - None Selected - "));

        // Both the text and its match type are set to give the filter a criterion. The empty flag
        // need not change at once, so it is polled before the button is read.
        filter(2)->setProperty("searchtitlestring", "shirt");
        filter(2)->setProperty("searchtitletype", "contains");
        QTRY_VERIFY(!filter(2)->property("empty").toBool());
        QCOMPARE(b2->property("text").toString(), filter(2)->property("buttontitle").toString());
        QVERIFY(b2->property("text").toString() != " - None Selected - ");
        // Clearing the criteria is enough to bring the placeholder back, because the dates were
        // never parted from the first filter's.
        QMetaObject::invokeMethod(filter(2), "clear");
        QTRY_COMPARE(b2->property("text").toString(), QString(" - None Selected - "));

        // dates of its own, by the end alone
        filter(2)->setProperty("rangeend", date(filter(1), "rangeend").addDays(-1));
        QCOMPARE(b2->property("text").toString(), filter(2)->property("buttontitle").toString());
        filter(2)->setProperty("rangeend", date(filter(1), "rangeend"));
        QCOMPARE(b2->property("text").toString(), QString(" - None Selected - "));
    }

    // Edits reach the reports only through Done, which hides the panel.
    void doneRecomputes()
    {
        openPage();
        // The string form of the signal is needed because the filters' class is not known at
        // compile time.
        QSignalSpy updated1(filter(1), SIGNAL(filterUpdated()));
        QSignalSpy updated2(filter(2), SIGNAL(filterUpdated()));
        ShellFixture::click(f.inPage("filter1button"));
        QVERIFY(panel()->property("visible").toBool());
        QCOMPARE(panel()->property("filtermodel").value<QObject *>(), filter(1));
        QVERIFY(panel()->property("mainfilter").toBool());

        filter(1)->setProperty("rangestart", QDate(2026, 3, 2));
        filter(1)->setProperty("location", "s:1");
        // Gives a queued signal the chance to arrive; without this the count of zero could pass
        // merely because delivery was still pending.
        QCoreApplication::processEvents();
        QCOMPARE(updated1.count(), 0);
        ShellFixture::click(f.inPage("donebutton"));
        QCOMPARE(updated1.count(), 1);
        // The second filter received the new start through the date coupling, yet Done on the
        // first filter's panel must not announce it.
        QCOMPARE(updated2.count(), 0);
        QVERIFY(!panel()->property("visible").toBool());

        ShellFixture::click(f.inPage("filter2button"));
        QCOMPARE(panel()->property("filtermodel").value<QObject *>(), filter(2));
        QVERIFY(!panel()->property("mainfilter").toBool());
        // Nothing was edited in the panel this time, and Done still emits once, for the filter the
        // panel shows and not for the other.
        ShellFixture::click(f.inPage("donebutton"));
        QCOMPARE(updated1.count(), 1);
        QCOMPARE(updated2.count(), 1);
    }

    // While the dates are matched, the first filter's start and end are
    // copied into the second; never the other way round.
    void dateCoupling()
    {
        openPage();
        QObject *f1 = filter(1);
        QObject *f2 = filter(2);
        // Matching is on when the page opens; the copying checked next depends on it.
        QVERIFY(panel()->property("matchfilterdates").toBool());
        f1->setProperty("rangestart", QDate(2026, 2, 3));
        f1->setProperty("rangeend", QDate(2026, 2, 20));
        QCOMPARE(date(f2, "rangestart"), QDate(2026, 2, 3));
        QCOMPARE(date(f2, "rangeend"), QDate(2026, 2, 20));
        // A direct write to the comparison is kept even while matching is on, and the first filter
        // stays at 3 February. This 1 January start also serves as a marker for the steps below.
        f2->setProperty("rangestart", QDate(2026, 1, 1));
        QCOMPARE(date(f1, "rangestart"), QDate(2026, 2, 3));

        ShellFixture::click(f.inPage("filter2button"));
        QObject *box = f.inPage("matchdates");
        QObject *row = f.inPage("daterow");
        QObject *calendars = f.inPage("dateoptions");
        // While the dates are matched, the panel offers the tick box for the comparison but hides
        // both the date row and the calendars.
        QVERIFY(box->property("visible").toBool());
        QVERIFY(!row->property("visible").toBool());
        QVERIFY(!calendars->property("visible").toBool());

        // Turning matching off reveals the date row but leaves the calendars collapsed. The
        // filter's synceddates flag has to follow the panel, and the first filter's move to 5
        // February must no longer be copied.
        f.call(panel(), "setMatching", false);
        QVERIFY(!f2->property("synceddates").toBool());
        QVERIFY(row->property("visible").toBool());
        QVERIFY(!calendars->property("visible").toBool());
        f1->setProperty("rangestart", QDate(2026, 2, 5));
        QCOMPARE(date(f2, "rangestart"), QDate(2026, 1, 1));

        // ticking again copies nothing until the next change of the first filter
        f.call(panel(), "setMatching", true);
        QVERIFY(f2->property("synceddates").toBool());
        QVERIFY(!row->property("visible").toBool());
        QCOMPARE(date(f2, "rangestart"), QDate(2026, 1, 1));
        // Start and end are copied separately. Changing the end to 25 February brings over that
        // end alone, and the comparison keeps its 1 January start until the first filter's start
        // changes too.
        f1->setProperty("rangeend", QDate(2026, 2, 25));
        QCOMPARE(date(f2, "rangestart"), QDate(2026, 1, 1));
        QCOMPARE(date(f2, "rangeend"), QDate(2026, 2, 25));
        f1->setProperty("rangestart", QDate(2026, 2, 6));
        QCOMPARE(date(f2, "rangestart"), QDate(2026, 2, 6));
    }

    void quickRanges_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("last month in January") << "Last Month" << QDate(2026, 1, 12) << QDate(2025, 12, 1)
                                               << QDate(2025, 12, 31);
        // The 31st is the awkward day: February has no such day, so merely lowering the month
        // number would run over into March. The range must still be 1 to 29 February 2024.
        QTest::newRow("last month in March") << "Last Month" << QDate(2024, 3, 31) << QDate(2024, 2, 1)
                                             << QDate(2024, 2, 29);
        // Thirty days are subtracted and both ends belong to the range. From 15 March 2026, 15
        // days back is 28 February and 15 more is 13 February; in 2024 the 29th takes one of them,
        // which gives 14 February.
        QTest::newRow("30 days, common year") << "Last 30 Days" << QDate(2026, 3, 15) << QDate(2026, 2, 13)
                                              << QDate(2026, 3, 15);
        QTest::newRow("30 days, leap year") << "Last 30 Days" << QDate(2024, 3, 15) << QDate(2024, 2, 14)
                                            << QDate(2024, 3, 15);
        QTest::newRow("this month, December") << "This Month" << QDate(2026, 12, 5) << QDate(2026, 12, 1)
                                              << QDate(2026, 12, 31);
        QTest::newRow("this year") << "This Year" << QDate(2026, 6, 9) << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        // On 1 January the range is the whole of the year that ended the day before.
        QTest::newRow("last year") << "Last Year" << QDate(2026, 1, 1) << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    }

    void quickRanges()
    {
        QFETCH(QString, button);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        openPage();
        // The panel must be open on the first filter beforehand, since applyRange is given no
        // filter and works on the one the panel holds.
        ShellFixture::click(f.inPage("filter1button"));
        // The range is chosen by the button's name, with the day passed in so that the rows do not
        // depend on the clock.
        call2(panel(), "applyRange", button, noon(today));
        QCOMPARE(date(filter(1), "rangestart"), start);
        QCOMPARE(date(filter(1), "rangeend"), end);
        // The calendars must show the new range as well, or the panel would disagree with the
        // filter it edits.
        QCOMPARE(f.inPage("calstart")->property("selectedDate").toDate(), start);
        QCOMPARE(f.inPage("calend")->property("selectedDate").toDate(), end);
        // the matched comparison follows
        QCOMPARE(date(filter(2), "rangestart"), start);
        QCOMPARE(date(filter(2), "rangeend"), end);
    }

    // A campaign's dates, or its creation day and today where it has none,
    // as the local days of the stored UTC times; the first row resets the
    // filter to this month and all locations.
    void loadCampaign_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate now = QDate::currentDate();
        // Works out the expected day in the zone of the run. In New York, 1 September 2026 at
        // 00:00 UTC is 31 August at 20:00, so the expected start is 31 August; east of UTC it
        // stays 1 September.
        auto localDay = [](const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC).toLocalTime().date(); };
        QTest::newRow("with dates") << 1 << localDay(QDate(2026, 9, 1), QTime(0, 0)) << localDay(QDate(2026, 10, 15), QTime(0, 0));
        // 10:00 UTC on 3 July is 06:00 the same day in New York. The end is today because this
        // campaign has none stored.
        QTest::newRow("without dates") << 2 << localDay(QDate(2026, 7, 3), QTime(10, 0)) << now;
        QTest::newRow("none") << 0 << QDate(now.year(), now.month(), 1)
                              << QDate(now.year(), now.month(), now.daysInMonth());
    }

    void loadCampaign()
    {
        QFETCH(int, row);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        openPage();
        ShellFixture::click(f.inPage("filter1button"));
        // A location set beforehand gives the first row something to reset; without it the check
        // for row 0 would pass even if nothing were cleared.
        filter(1)->setProperty("location", "s:7");
        QObject *combo = f.inPage("campaignselect");
        // The two campaigns of initTestCase() and the leading row that stands for none.
        QCOMPARE(combo->property("count").toInt(), 3);
        combo->setProperty("currentIndex", row);
        ShellFixture::click(f.inPage("loadcampaignbutton"));
        QCOMPARE(date(filter(1), "rangestart"), start);
        QCOMPARE(date(filter(1), "rangeend"), end);
        if (row == 0)
            QCOMPARE(filter(1)->property("location").toString(), QString());
        // Whatever the row, the location tree has to agree with the filter after loading.
        QCOMPARE(f.inPage("storegrouptree")->property("location").toString(),
                 filter(1)->property("location").toString());
    }

    // The panel collapses its calendars when it changes filter, not when
    // it is reopened on the same one.
    void calendarBlock()
    {
        openPage();
        QObject *calendars = f.inPage("dateoptions");
        // The calendars are open the first time the panel shows the first filter, and closing and
        // reopening on that filter keeps them so. The detour through the second filter is what
        // collapses them.
        ShellFixture::click(f.inPage("filter1button"));
        QVERIFY(calendars->property("visible").toBool());
        ShellFixture::click(f.inPage("donebutton"));
        ShellFixture::click(f.inPage("filter1button"));
        QVERIFY(calendars->property("visible").toBool());
        ShellFixture::click(f.inPage("donebutton"));
        ShellFixture::click(f.inPage("filter2button"));
        ShellFixture::click(f.inPage("donebutton"));
        ShellFixture::click(f.inPage("filter1button"));
        QVERIFY(!calendars->property("visible").toBool());
        ShellFixture::click(f.inPage("startdatebutton"));
        QVERIFY(calendars->property("visible").toBool());
        // The outer limits are fixed, while the inner ones follow the range: the start calendar
        // stops at the current end and the end calendar begins at the current start, so a click
        // cannot turn the range round.
        QCOMPARE(f.inPage("calstart")->property("minimumDate").toDate(), QDate(2015, 1, 1));
        QCOMPARE(f.inPage("calend")->property("maximumDate").toDate(), QDate(2099, 12, 31));
        QCOMPARE(f.inPage("calstart")->property("maximumDate").toDate(), date(filter(1), "rangeend"));
        QCOMPARE(f.inPage("calend")->property("minimumDate").toDate(), date(filter(1), "rangestart"));
    }

    // Overview and Stock Age load with the page; the other tabs when first shown.
    void tabs()
    {
        openPage();
        // Two things are needed to count as loaded: the loader exists in the page and it has
        // created its item.
        auto loaded = [this](const char *name) {
            QObject *loader = f.inPage(name);
            return loader && loader->property("item").value<QObject *>() != nullptr;
        };
        QVERIFY(loaded("overviewloader"));
        QVERIFY(loaded("stockageloader"));
        QObject *section = f.inPage("stockageloader")->property("item").value<QObject *>();
        QCOMPARE(section->property("filter1").value<QObject *>(), filter(1));
        QCOMPARE(section->property("filter2").value<QObject *>(), filter(2));
        QVERIFY(section->property("mergechartdaterange").toBool());
        // Before its tab is shown the sales loader itself is absent, not merely empty, which is
        // why section() has to look for it repeatedly.
        QVERIFY(!f.inPage("salesloader"));

        ShellFixture::click(f.inPage("backbutton"));
        QCOMPARE(f.currentName(), QString("PageHomeScreen"));
    }

    // A chart-and-table section, loaded by showing its tab.
    QObject *section(int index, const char *loader)
    {
        f.inPage("tabbedcontent")->setProperty("currentIndex", index);
        QObject *l = nullptr;
        (void)QTest::qWaitFor([&] { return (l = f.inPage(loader)) && l->property("item").value<QObject *>(); }, 10000);
        return l ? l->property("item").value<QObject *>() : nullptr;
    }
    // Searches below one section instead of the whole page, since sections share object names:
    // both the sessions and the interactions section have a "mergebox".
    QObject *inSection(QObject *s, const QString &name)
    {
        return ShellFixture::find(qobject_cast<QQuickItem *>(s), name);
    }
    // The named object must exist. Qt Quick reports an item as not visible when a parent is
    // hidden, so the section's tab has to be the current one.
    bool shown(QObject *s, const char *name) { return inSection(s, name)->property("visible").toBool(); }

    // Which charts, legend entries, merge box and totals column show.
    void sectionVisibility_data()
    {
        QTest::addColumn<QString>("comparison"); // "none", "criteria" or "dates"
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        // Merging is on in this row too, yet without a comparison there is nothing to merge: the
        // single chart shows, and the merged one stays hidden along with the box that controls it.
        QTest::newRow("no comparison") << "none" << true << QStringList{"chart1", "legend1"}
                                       << QStringList{"chart2", "chartmerged", "legend2", "mergebox", "total2column"};
        QTest::newRow("criteria, merged") << "criteria" << true
                                          << QStringList{"chartmerged", "legend2", "mergebox", "total2column"}
                                          << QStringList{"chart1", "chart2"};
        QTest::newRow("criteria, split") << "criteria" << false
                                         << QStringList{"chart1", "chart2", "legend2", "mergebox", "total2column"}
                                         << QStringList{"chartmerged"};
        // dates of its own make the comparison filter non-empty as well
        QTest::newRow("dates of its own") << "dates" << true
                                          << QStringList{"chartmerged", "legend2", "mergebox", "total2column"}
                                          << QStringList{"chart1", "chart2"};
    }

    void sectionVisibility()
    {
        QFETCH(QString, comparison);
        QFETCH(bool, merge);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        openPage();
        QObject *s = section(1, "sessionsloader");
        QVERIFY(s->property("mergechartdaterange").toBool());
        QCOMPARE(inSection(s, "mergebox")->property("checked").toBool(), true);
        if (comparison == "criteria") {
            filter(2)->setProperty("searchtitlestring", "shirt");
            filter(2)->setProperty("searchtitletype", "contains");
            QTRY_VERIFY(!filter(2)->property("empty").toBool());
        } else if (comparison == "dates") {
            // Coupling is switched off first so that the start set next counts as the comparison's
            // own date. No search text is involved, which shows that dates alone bring up the
            // comparison parts.
            filter(2)->setProperty("synceddates", false);
            filter(2)->setProperty("rangestart", QDate(2025, 1, 1));
        }
        if (!merge) {
            QObject *box = inSection(s, "mergebox");
            box->setProperty("checked", false);
            ShellFixture::click(box);
        }
        // The section's property must follow the box; the visibility checks below depend on it.
        QCOMPARE(s->property("mergechartdaterange").toBool(), merge);
        // The name is passed as the failure message, since the line number alone would not tell
        // which part of the list failed.
        for (const QString &name : visible)
            QVERIFY2(shown(s, qPrintable(name)), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!shown(s, qPrintable(name)), qPrintable(name));
    }

    // The totals columns carry the filters' location titles as they change.
    void sectionTotalsTitles()
    {
        openPage();
        QObject *s = section(4, "salesloader");
        QObject *column = inSection(s, "total1column");
        // Location 1 is Store A from initTestCase(). Its title may arrive after the location is
        // set, so it is awaited before the column heading is compared.
        filter(1)->setProperty("location", "location:1");
        QTRY_VERIFY(filter(1)->property("locationtitle").toString().contains("Store A"));
        QCOMPARE(column->property("title").toString(),
                 "Sales Total (" + filter(1)->property("locationtitle").toString() + ")");
        // No wait is needed here: the expected heading is built from whatever title the filter has
        // at that moment, and the column must agree with it at any time.
        filter(2)->setProperty("location", "location:1");
        QCOMPARE(inSection(s, "total2column")->property("title").toString(),
                 "Sales Total (" + filter(2)->property("locationtitle").toString() + ")");
    }

    // The cover goes only when both models are ready.
    void sectionLoadingCover()
    {
        openPage();
        QObject *s = section(3, "durationloader");
        QObject *chart = inSection(s, "reportdurationchart");
        QObject *table = inSection(s, "reportduration");
        QVERIFY(chart && table);
        QObject *cover = inSection(s, "loadingcover");
        // the main filter is empty: nothing loads and the cover stays
        QVERIFY(cover->property("visible").toBool());
        // The flags are set by hand to go through the cases one by one: table alone, chart alone,
        // then both. The table's flag is taken back before the chart's is set, or the chart would
        // never be tested by itself.
        table->setProperty("dataready", true);
        QVERIFY(cover->property("visible").toBool());
        table->setProperty("dataready", false);
        chart->setProperty("dataready", true);
        QVERIFY(cover->property("visible").toBool());
        table->setProperty("dataready", true);
        QVERIFY(!cover->property("visible").toBool());
    }

    // The names carry the main filter's range, whatever the comparison's.
    void sectionExportNames_data()
    {
        // Dates in the names are written as yy-MM-dd, so 1 March 2021 becomes 21-03-01. The
        // chart's name comes first in each list because the test clicks the chart export first.
        // The sessions and interactions sections offer the same names.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("sessions") << 1 << "sessionsloader"
                                  << QStringList{"InteractionChartData_21-03-01_21-03-31.csv",
                                                 "InteractionData_21-03-01_21-03-31.csv"};
        QTest::newRow("interactions") << 2 << "interactionsloader"
                                      << QStringList{"InteractionChartData_21-03-01_21-03-31.csv",
                                                     "InteractionData_21-03-01_21-03-31.csv"};
        QTest::newRow("duration") << 3 << "durationloader"
                                  << QStringList{"InteractionChartDuration_21-03-01_21-03-31.csv",
                                                 "InteractionDuration_21-03-01_21-03-31.csv"};
        QTest::newRow("sales") << 4 << "salesloader"
                               << QStringList{"SalesChartData_21-03-01_21-03-31.csv", "SalesData_21-03-01_21-03-31.csv"};
    }

    void sectionExportNames()
    {
        QFETCH(int, index);
        QFETCH(QString, loader);
        QFETCH(QStringList, names);
        openPage();
        // The temporary Latin-1 copy lives until the end of this full statement, so the pointer
        // stays valid throughout the call.
        QObject *s = section(index, loader.toLatin1().constData());
        // Matching has to go off before the ranges are set; otherwise the first filter's 2021
        // dates would be copied over the 2020 ones and a name built from the wrong filter could
        // not be told apart.
        f.call(f.inPage("filterselect"), "setMatching", false);
        filter(2)->setProperty("rangestart", QDate(2020, 1, 1));
        filter(2)->setProperty("rangeend", QDate(2020, 2, 1));
        filter(1)->setProperty("rangestart", QDate(2021, 3, 1));
        filter(1)->setProperty("rangeend", QDate(2021, 3, 31));
        m_saved.clear();
        ShellFixture::click(inSection(s, "exportchartbutton"));
        ShellFixture::click(inSection(s, "exporttablebutton"));
        // Comparing the whole list also catches a missing export, a second one or a changed order.
        QCOMPARE(m_saved, names);
    }

    // The overview: tile and legend texts, the covers of empty charts, the
    // full list behind "View All" and its export name.
    void overview()
    {
        openPage();
        QObject *o = f.inPage("overviewloader")->property("item").value<QObject *>();
        QVERIFY(o);
        // Percentages are cut to one decimal, not rounded: 66.666 gives 66.6% where rounding would
        // give 66.7%.
        QCOMPARE(f.call(o, "percentval", 66.666).toString(), QString("66.6%"));
        QCOMPARE(f.call(o, "percentval", 45.678).toString(), QString("45.6%"));
        QVariant text;
        QObject *summary = f.inPage("reportsummary");
        QMetaObject::invokeMethod(o, "tileText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, "sessions"),
                                  Q_ARG(QVariant, " sessions"));
        // The tile adds 1 to the key for the main filter's figure, so "sessions" is read from
        // "sessions1". A figure that is not there is shown as 0.
        const QVariant sessions = summary->property("data").toMap().value("sessions1");
        QCOMPARE(text.toString(), (sessions.isValid() ? sessions.toString() : QString("0")) + " sessions");
        // The arguments are the label, then percentage and count for the main filter, then the
        // same pair for the comparison. With no comparison chosen, the 25 and the 3 must not
        // appear in the text.
        QMetaObject::invokeMethod(o, "legendText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, "Frames"),
                                  Q_ARG(QVariant, 33.3333), Q_ARG(QVariant, 12), Q_ARG(QVariant, 25),
                                  Q_ARG(QVariant, 3));
        QCOMPARE(text.toString(), QString("Frames - 33.3% (12 Interactions)"));
        // a top-products chart is covered while its model has no rows
        for (const char *type : {"topinteractionproducts", "topsalesproducts", "lowconversionproducts"}) {
            QObject *model = f.inPage(QString("report") + type);
            QObject *cover = f.inPage(QString("nodata_") + type);
            // The count is written straight into the model, so the cover can be checked both ways
            // without depending on the figures in the database.
            model->setProperty("count", 0);
            QVERIFY2(cover->property("visible").toBool(), type);
            model->setProperty("count", 2);
            QVERIFY2(!cover->property("visible").toBool(), type);
        }

        filter(2)->setProperty("searchtitlestring", "shirt");
        filter(2)->setProperty("searchtitletype", "contains");
        QTRY_VERIFY(!filter(2)->property("empty").toBool());
        // The same arguments as before, now with a comparison, so the second pair appears. A whole
        // number keeps no decimals: 25 gives 25%, while 33.3333 is cut to 33.3%.
        QMetaObject::invokeMethod(o, "legendText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, "Frames"),
                                  Q_ARG(QVariant, 33.3333), Q_ARG(QVariant, 12), Q_ARG(QVariant, 25),
                                  Q_ARG(QVariant, 3));
        QCOMPARE(text.toString(), QString("Frames - 33.3% (12 Interactions) vs 25% (3 Interactions)"));
        QMetaObject::invokeMethod(o, "tileText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, "sold"),
                                  Q_ARG(QVariant, " products"));
        // Only the shape is checked, a figure with its unit on each side of "vs", because the
        // numbers depend on what has been loaded.
        QVERIFY2(text.toString().contains(" products vs ") && text.toString().endsWith(" products"),
                 qPrintable(text.toString()));

        QObject *full = f.inPage("topproductsfull");
        ShellFixture::click(f.inPage("viewall_topsalesproductsfull"));
        QCOMPARE(full->property("reporttype").toString(), QString("topsalesproductsfull"));
        // Either property will do as a sign that the details are open; one that the object lacks
        // reads as false.
        QVERIFY(f.inPage("topchartdetails")->property("opened").toBool()
                || f.inPage("topchartdetails")->property("visible").toBool());
        // The name joins the full list's report type, set by the click above, with the day passed
        // in: 5 March 2024 gives 24-03-05. The export button further down uses the current day
        // instead.
        QCOMPARE(f.call(o, "detailExportName", QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0)))).toString(),
                 QString("topsalesproductsfull_24-03-05.csv"));
        m_saved.clear();
        ShellFixture::click(f.inPage("exportdetailbutton"));
        QCOMPARE(m_saved, QStringList{"topsalesproductsfull_" + QDate::currentDate().toString("yy-MM-dd") + ".csv"});
        // the detail table's columns follow the full list's roles
        QObject *table = f.inPage("topcharttable");
        // The columns are built from the model's roles, which may arrive later, so the count is
        // polled.
        QTRY_COMPARE(table->property("columnCount").toInt(), full->property("roleList").toList().size());
        ShellFixture::click(f.inPage("closedetailbutton"));
    }

    // The page with a comparison chosen, then with the panel open on it.
    void screenshot()
    {
        openPage();
        filter(2)->setProperty("searchtitlestring", "shirt");
        filter(2)->setProperty("searchtitletype", "contains");
        ShellFixture::shoot(f.window(), "reportloader_comparison", ShellFixture::Still);
        ShellFixture::click(f.inPage("filter2button"));
        // With matching on, the comparison's date row would be hidden and the start date button
        // with it; turning it off first lets the next click open the calendars for the picture.
        f.call(panel(), "setMatching", false);
        ShellFixture::click(f.inPage("startdatebutton"));
        ShellFixture::shoot(f.window(), "reportloader_panel", ShellFixture::Still);
    }

    // The overview and the split sales charts with figures for the store,
    // compared with the same store's P2 products.
    void screenshotFigures()
    {
        openPage();
        filter(1)->setProperty("location", "location:1");
        // Seven days back to today takes in the interactions of yesterday and the day before. The
        // comparison gets no dates of its own here, since they follow through the coupling.
        filter(1)->setProperty("rangestart", QDate::currentDate().addDays(-7));
        filter(1)->setProperty("rangeend", QDate::currentDate());
        filter(2)->setProperty("location", "location:1");
        filter(2)->setProperty("searchtitlestring", "P2");
        filter(2)->setProperty("searchtitletype", "contains");
        // The panel and its Done button are not used here, so the held-back edits are announced by
        // hand; otherwise the reports would not load for the new filters.
        QMetaObject::invokeMethod(filter(1), "emitUpdateSignal");
        QMetaObject::invokeMethod(filter(2), "emitUpdateSignal");
        // The pictures are worth taking only once the figures have arrived, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(figuresReady(f.current()), 30000);
        ShellFixture::shoot(f.window(), "reportloader_overview_figures", ShellFixture::Still);
        QObject *scroll = f.inPage("overviewscroll");
        // The scroll view moves its content through an inner flickable, so the lower charts are
        // brought into view by setting that item's contentY.
        QObject *flick = scroll->property("flickableItem").value<QObject *>();
        flick->setProperty("contentY", 500);
        ShellFixture::shoot(f.window(), "reportloader_overview_pies", ShellFixture::Still);
        flick->setProperty("contentY", 1400);
        ShellFixture::shoot(f.window(), "reportloader_overview_bars", ShellFixture::Still);
        QObject *s = section(4, "salesloader");
        QObject *interactions = section(2, "interactionsloader");
        // The merge is undone so that the picture shows the two separate charts, and the figures
        // are awaited again, as this section was loaded later than the overview.
        inSection(interactions, "mergebox")->setProperty("checked", false);
        ShellFixture::click(inSection(interactions, "mergebox"));
        QTRY_VERIFY_WITH_TIMEOUT(figuresReady(interactions), 30000);
        ShellFixture::shoot(f.window(), "reportloader_split_interactions", ShellFixture::Still);
        Q_UNUSED(s)
    }
};

// The class with Q_OBJECT is declared in a source file and not a header, so its generated
// meta-object code has to be included at the end, after the class is complete.
RAVEL_TEST_MAIN(TestReportLoader)
#include "tst_reportloader.moc"
