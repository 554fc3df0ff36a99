// The handheld location pages in the handheld window against the local
// Ravel server: the locations list and its search, the details page of
// stores, summaries and unknown ids, the location form's checks and saves,
// deleting and its refusals, the e-mailed stock list, the stock history,
// the stock popups, the embedded location form and a user without rights.

#include "handheldpages.h"
#include "models/locations/locationmodel.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtWebEngine>

using namespace HandheldPages;

// Runs the pages in one window and one database session, which initTestCase opens and
// cleanupTestCase closes. Tests start from the bottom page, drive the page through its named
// controls, then compare what it shows with SQL on the device's database or with the server's
// outbox. Rows that a test writes stay for the tests after it, so added locations carry the
// prefixes "Spare", "Supplier" or "Test ", which the list test filters out. A new test that adds a
// location needs one of these prefixes too.
class TestLocationPages : public QObject, public Session
{
    Q_OBJECT

public:
    TestLocationPages() : Session(Options::locationPages()) {}

private:
    // Puts the details page straight on the bottom page, so its depth is the same whichever page
    // was open before; deleteFromDetailsPage relies on that. A failed QVERIFY here returns from
    // this helper but not from the test that called it.
    void openDetails(int location_id)
    {
        popToBottom();
        pushPage("PageLocationDetails.qml", {{"objectName", "PageLocationDetails"}, {"location_id", location_id}});
        QVERIFY(waitFor("PageLocationDetails"));
    }

    // The (title, type) of the rows the locations list shows, in order.
    QStringList listedTitles()
    {
        // If the control is not a model the cast gives null and the list stays empty, so the
        // caller's comparison fails with a readable difference instead of a crash.
        QStringList out;
        auto *m = qobject_cast<QAbstractItemModel *>(control("locationsmodel"));
        if (!m)
            return out;
        // roleNames() maps numbers to names, so key() looks the role up backwards. A name the
        // model does not have would give 0, which is Qt::DisplayRole, and not an error.
        const int role = m->roleNames().key("title");
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0), role).toString();
        return out;
    }

    // Units in stock at one location, read from the database as the expected value for the page.
    // Stock hangs on the location's quantity_id, hence the join. SUM over no rows is NULL, which
    // COALESCE turns into 0, so an unknown id such as 999 gives 0.
    int locationTotal(int location_id)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(qp.total),0) FROM quantityproducts qp "
                                     "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=%1")
                          .arg(location_id))
            .toInt();
    }

    // The products (not units) in stock at these locations together.
    int locationProducts(const QString &location_ids)
    {
        // Takes a ready list for the IN clause, such as "1, 2". Grouping by product before the
        // count makes a product held at both locations count once. Its quantities are summed
        // first: 3 and 2 count as one product, 2 and -2 as none.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT qp.product_id FROM quantityproducts qp "
                                     "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id IN (%1) "
                                     "GROUP BY qp.product_id HAVING SUM(qp.total) != 0)")
                          .arg(location_ids))
            .toInt();
    }

    // A location of the device's database that no test relies on.
    int spareLocation(const QString &title)
    {
        // The title goes into the SQL text as it is, so it must not hold a single quote. The row
        // gets no stock set or address, and status 0 marks it as not deleted.
        exec(QStringLiteral("INSERT INTO locations (title, type, status) VALUES ('%1', 'STORE', 0)").arg(title));
        // The highest id is the row just added as long as ids grow and nothing else inserts a
        // location in between.
        return scalar("SELECT MAX(location_id) FROM locations").toInt();
    }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        // The tests write the device's own location as a plain 1: in the SQL, in the "(THIS
        // LOCATION)" title and in the refused deletes. With another id their expectations would
        // not hold, so this is checked first.
        QCOMPARE(settings()->location_id(), 1);
    }

    void cleanupTestCase() { stopHandheld(); }

    // Qt Test calls this after each test function and, for the data-driven ones, after each row,
    // so a warning is reported against the row that caused it.
    void cleanup()
    {
        m_server.resetFailures();
        checkWarnings();
    }

    // The home tile opens the list: the summaries and the stores, one
    // section per type, narrowed by every search word.
    void locationsListAndSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        // The two summaries are expected in front of the stores whatever the search is, so the
        // rows below add just the stores that match.
        const QStringList summaries{"<b>ALL STORES</b>", "<b>IN TRANSIT</b>"};
        QTest::newRow("no search") << "" << summaries + QStringList{"Kensington Shop (THIS LOCATION)", "Manchester Shop"};
        // One word is in the address and the other in the title or city, say; the point is that
        // both must match, since Kensington Shop has to drop out.
        QTest::newRow("two words, two fields") << "Market Manchester" << summaries + QStringList{"Manchester Shop"};
        QTest::newRow("contact e-mail") << "manager@example" << summaries + QStringList{"Kensington Shop (THIS LOCATION)", "Manchester Shop"};
        QTest::newRow("no match keeps the summaries") << "Zanzibar" << summaries;
        // An apostrophe ends an SQL string unless it is escaped or bound. The row expects an
        // ordinary search without a match, with the summaries still listed.
        QTest::newRow("quote in the text") << "O'Brien" << summaries;
    }

    void locationsListAndSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        popToBottom();
        f.click(control("tileLocations"));
        QVERIFY(waitFor("PageLocationsHome"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("Locations"));
        // The list is read straight after this without waiting, so the search has to refresh the
        // model within the property change.
        control("locationsearch")->setProperty("text", search);
        QStringList listed = listedTitles();
        // other tests add locations of their own: only the demo estate counts
        listed.erase(std::remove_if(listed.begin(), listed.end(), [](const QString &t) {
                         // remove_if keeps the order of the titles that stay, so the comparison
                         // below still checks their order as well as their presence.
                         return t.startsWith("Spare") || t.startsWith("Supplier") || t.startsWith("Test ");
                     }),
                     listed.end());
        QCOMPARE(listed, titles);
        // "This Location" opens the device's own location
        f.click(control("thislocationbutton"));
        // The search text is still set here. Even for "Zanzibar", where no store is listed, the
        // button has to lead to location 1.
        QVERIFY(waitFor("PageLocationDetails"));
        QCOMPARE(f.current()->property("location_id").toInt(), 1);
    }

    // What the details page shows for the own store, another store, the
    // two summaries and an id without a row.
    void detailsPage_data()
    {
        QTest::addColumn<int>("location_id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("listtitle");
        // The full set belongs to the own store. Another store lacks "editstockbutton", as stock
        // is edited just where the device stands.
        const QStringList all{"editdetailsbutton", "editstockbutton", "deletebutton", "historybutton", "emailbutton"};
        QTest::newRow("own store") << 1 << "Kensington Shop" << all << "Products In Location";
        QTest::newRow("other store") << 2 << "Manchester Shop"
                                     << QStringList{"editdetailsbutton", "deletebutton", "historybutton", "emailbutton"}
                                     << "Products In Location";
        // An empty list title stands for a page without a stock section: detailsPage then expects
        // the list title, the total stock field and the count line to be hidden.
        QTest::newRow("warehouse (other type)") << 3 << "Central Warehouse"
                                                << QStringList{"editdetailsbutton", "deletebutton"} << "";
        QTest::newRow("all stores") << -1 << "In Stores" << QStringList() << "Products In Location";
        QTest::newRow("in transit") << -2 << "In Transit" << QStringList() << "Products In Transit";
        // An id without a row still gets the store's list title, but no name and no buttons.
        QTest::newRow("no such location") << 999 << "" << QStringList() << "Products In Location";
    }

    void detailsPage()
    {
        QFETCH(int, location_id);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, listtitle);
        openDetails(location_id);
        QCOMPARE(control("fieldlocation")->property("fieldvalue").toString(), title);
        // The column itself has to go when no button applies, as for the summaries and the unknown
        // id.
        QCOMPARE(shown("buttoncolumn"), !buttons.isEmpty());
        // The loop goes over all five names and not just the expected ones, so a button that is
        // shown but should not be fails too. The name is the failure message.
        for (const char *b : {"editdetailsbutton", "editstockbutton", "deletebutton", "historybutton", "emailbutton"})
            QVERIFY2(shown(b) == (buttons.contains(b) && shown("buttoncolumn")), b);
        // an id without a row loads as the empty location 0
        QCOMPARE(shown("fieldcontactname"), location_id > 0 && location_id != 999);
        QCOMPARE(shown("listtitle"), !listtitle.isEmpty());
        if (!listtitle.isEmpty()) {
            QCOMPARE(control("listtitle")->property("text").toString(), listtitle);
            QVERIFY(shown("fieldtotalstock"));
        } else {
            QVERIFY(!shown("fieldtotalstock"));
        }
        // the totals line and "Total Stock" follow the stock set
        QObject *table = control("locationquantities");
        const int total = table->property("totalquantity").toInt();
        // Location 3 is left out because its page loads no stock, so its total is 0 whatever the
        // database holds. For 999 the expected value is 0 as well, from the COALESCE in
        // locationTotal.
        if (location_id > 0 && location_id != 3)
            QCOMPARE(total, locationTotal(location_id));
        if (location_id == 999 || location_id == 3)
            QCOMPARE(total, 0);
        // "All stores" adds up the two stores and leaves the warehouse out.
        if (location_id == -1)
            QCOMPARE(total, locationTotal(1) + locationTotal(2));
        // the line counts products, one a row, not units
        const int products = qobject_cast<QAbstractItemModel *>(table)->rowCount();
        if (location_id > 0 && location_id != 3)
            QCOMPARE(products, locationProducts(QString::number(location_id)));
        // Both ids go into one query on purpose. A product held in both stores is one row of the
        // table, so adding two separate counts would give too many.
        if (location_id == -1)
            QCOMPARE(products, locationProducts("1, 2"));
        // no count line for a location whose stock the page does not load
        QCOMPARE(shown("rowtotal"), !listtitle.isEmpty());
        // The text is compared even where the line is hidden, since a property can be read whether
        // or not the item is visible.
        QCOMPARE(control("rowtotal")->property("text").toString(), QString("Showing %1 Products").arg(products));
    }

    // A filter narrows the totals line and offers the export choice.
    void filterNarrowsTotals()
    {
        openDetails(1);
        QObject *table = control("locationquantities");
        const int total = table->property("totalquantity").toInt();
        QVERIFY(total > 0);
        const int products = locationProducts("1");
        // At least one product must have several units. With 5 products of one unit each, a line
        // that wrongly counted units would also say 5 and the checks on its text would prove
        // nothing.
        QVERIFY(products > 0 && products < total);
        f.click(control("emailbutton"));
        QTRY_VERIFY(control("enteremailPopup")->property("visible").toBool());
        // Without a filter there is nothing to choose between, so the choice is hidden. The filter
        // is then set while the popup is open, and the choice has to appear in the open popup.
        QVERIFY(!shown("exportchoice"));
        control("productfilter")->setProperty("searchstring", "zzzz-no-such-product");
        QTRY_COMPARE(table->property("totalfilteredquantity").toInt(), 0);
        // The second number stays the unfiltered product count, so the line tells how much the
        // filter hides.
        QCOMPARE(control("rowtotal")->property("text").toString(), QString("Showing 0 of %1 Products").arg(products));
        QVERIFY(shown("exportchoice"));
        QMetaObject::invokeMethod(control("enteremailPopup"), "close");
        // its button removes the criterion
        QObject *button = control("filtercontrol");
        QVERIFY(button);
        f.click(button);
        // The filtered total returning to the full total shows that the criterion is really gone
        // from the table, not just its button from the page.
        QTRY_COMPARE(table->property("totalfilteredquantity").toInt(), total);
        QCOMPARE(control("rowtotal")->property("text").toString(), QString("Showing %1 Products").arg(products));
    }

    // The stock popups open again for the same product however they were
    // closed.
    void stockPopupsReopen()
    {
        openDetails(-1);
        auto *m = qobject_cast<QAbstractItemModel *>(control("locationquantities"));
        QVERIFY(m && m->rowCount() > 0);
        // Takes the product from the first row shown, so the test depends on no fixed product id.
        const int product = m->data(m->index(0, 0), m->roleNames().key("product_id")).toInt();
        QObject *popup = control("stockbylocation");
        // Setting product_id is what opens the popup. A property reports no change when it is
        // given the value it has, so the popup must fall back to 0 on closing, or the same product
        // could not be opened twice. Both ways of closing are tried: its own button and the
        // popup's close().
        for (const char *how : {"done", "close"}) {
            popup->setProperty("product_id", product);
            QTRY_VERIFY(popup->property("visible").toBool());
            auto *rows = qobject_cast<QAbstractItemModel *>(f.find(f.current(), "stockmodel"));
            QVERIFY(rows);
            // one line per location, the total last
            const int titleRole = rows->roleNames().key("title");
            QCOMPARE(rows->data(rows->index(rows->rowCount() - 1, 0), titleRole).toString(), QString("<b>TOTAL</b>"));
            if (QByteArray(how) == "done")
                f.click(f.find(f.current(), "stockdone"));
            else
                QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
            QCOMPARE(popup->property("product_id").toInt(), 0);
        }
        // The second pass of the loop proves reopening after the button; this third opening proves
        // it after close().
        popup->setProperty("product_id", product);
        QTRY_VERIFY(popup->property("visible").toBool());
        QMetaObject::invokeMethod(popup, "close");
    }

    // The form's checks reach the alert and keep the page; a good save
    // writes the location and closes the form after the sync.
    void locationFormValidation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty title") << "" << "GB" << "Please specify a location name";
        QTest::newRow("another location's title") << "Manchester Shop" << "GB" << "A location with this name already exists";
        // The title is new and valid here, so the country is the one thing left for the check to
        // refuse.
        QTest::newRow("unknown country") << "Test Nowhere" << "XX" << "Address was missing a country";
    }

    void locationFormValidation()
    {
        QFETCH(QString, title);
        QFETCH(QString, country);
        QFETCH(QString, message);
        popToBottom();
        f.click(control("tileLocations"));
        QVERIFY(waitFor("PageLocationsHome"));
        f.click(control("newlocationbutton"));
        QVERIFY(waitFor("FormLocation"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("New Location"));
        // Counted before the save so that a refused save can be shown to have added no row.
        const int before = scalar("SELECT COUNT(*) FROM locations").toInt();
        control("titlefield")->setProperty("text", title);
        // The address is an object of its own held by the page, so the country is set on it and
        // not on the form.
        QObject *address = qvariant_cast<QObject *>(f.current()->property("address"));
        address->setProperty("country_code", country);
        f.click(control("savebutton"));
        // Read without waiting: these checks run on the device, before any sync begins. The empty
        // loading message and the unchanged page below confirm that nothing was started.
        QCOMPARE(control("alert")->property("message").toString(), message);
        QVERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(f.currentName(), QString("FormLocation"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM locations").toInt(), before);
        // The alert keeps its text until it is cleared, and a later test that expects no message
        // would otherwise read this one.
        control("alert")->setProperty("message", "");
        // the back button asks before dropping the edits; "No" leaves
        const int depth = f.depth();
        control("cityfield")->setProperty("text", "Leeds");
        back();
        // The depth has to stay as it was: the changed city makes the page hold the back step and
        // ask first.
        QCOMPARE(f.depth(), depth);
        QVERIFY(control("confirmwithoutsave")->property("visible").toBool());
        // Emits the dialog's signal instead of clicking "No". The page may leave in a later turn
        // of the event loop, hence the QTRY below.
        QMetaObject::invokeMethod(control("confirmwithoutsave"), "cancelled");
        QTRY_COMPARE(f.depth(), depth - 1);
    }

    void locationFormSaves()
    {
        popToBottom();
        f.click(control("tileLocations"));
        QVERIFY(waitFor("PageLocationsHome"));
        f.click(control("newlocationbutton"));
        QVERIFY(waitFor("FormLocation"));
        // the Type selector shows the model's type and writes the pick
        QCOMPARE(control("typefield")->property("currentIndex").toInt(), 0);
        control("titlefield")->setProperty("text", "Supplier Harbour Optics");
        control("cityfield")->setProperty("text", "Bristol");
        control("contactemailfield")->setProperty("text", "orders@harbour.example");
        f.current()->setProperty("type", "SUPPLIER");
        // The type is set on the page and the selector has to follow it, from index 0 for a new
        // location to index 1 for SUPPLIER.
        QCOMPARE(control("typefield")->property("currentIndex").toInt(), 1);
        f.click(control("savebutton"));
        // A null QString equals an empty one, so this passes when the alert holds no text.
        QCOMPARE(control("alert")->property("message").toString(), QString());
        QVERIFY(waitFor("PageLocationsHome"));
        QSqlQuery q;
        // The inner join means that next() finds a row just when the address was saved and linked
        // to the location as well.
        QVERIFY(q.exec("SELECT l.type, a.city, l.contactemail, a.country_code, l.quantity_id FROM locations l "
                       "JOIN addresses a ON a.address_id=l.address_id WHERE l.title='Supplier Harbour Optics'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("SUPPLIER"));
        QCOMPARE(q.value(1).toString(), QString("Bristol"));
        QCOMPARE(q.value(2).toString(), QString("orders@harbour.example"));
        // The test sets no country. It has to come from the default locale that main() chooses,
        // which is why this checks for any value.
        QVERIFY(!q.value(3).toString().isEmpty());
        // A saved location must have a stock set of its own from the start, unlike the bare rows
        // of spareLocation.
        QVERIFY(q.value(4).toInt() > 0);
        // the list shows it once the search changes, under SUPPLIER
        control("locationsearch")->setProperty("text", "Harbour");
        QVERIFY(listedTitles().contains("Supplier Harbour Optics"));
    }

    // Deleting: the own location and the summaries are refused through
    // saveFailed; another location is marked deleted.
    void trashRefusals_data()
    {
        QTest::addColumn<int>("location_id");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own location") << 1 << false;
        QTest::newRow("all stores") << -1 << false;
        QTest::newRow("in transit") << -2 << false;
        QTest::newRow("new location") << 0 << false;
        // -100 is a placeholder, not an id: the test replaces it with the id of a location that it
        // adds just before deleting.
        QTest::newRow("another location") << -100 << true;
    }

    void trashRefusals()
    {
        QFETCH(int, location_id);
        QFETCH(bool, deleted);
        if (location_id == -100)
            location_id = spareLocation("Spare Trash Model");
        // Works on the model alone, without a page, so it shows that the refusal is in the model
        // and does not depend on a hidden button.
        LocationModel model;
        model.setLocation_id(location_id);
        // A spy records from its creation on, so both must exist before trash() is called.
        QSignalSpy failed(&model, &LocationModel::saveFailed);
        QSignalSpy succeeded(&model, &LocationModel::saveSuccessful);
        model.trash();
        // Exactly one of the two signals must come, and once. A refusal that also reported success
        // would fail here.
        QCOMPARE(succeeded.count(), deleted ? 1 : 0);
        QCOMPARE(failed.count(), deleted ? 0 : 1);
        // The summaries and the new location have ids of 0 or less and no row to look up, so the
        // status is checked for real ids alone.
        if (location_id > 0)
            QCOMPARE(scalar(QStringLiteral("SELECT status FROM locations WHERE location_id=%1").arg(location_id)).toInt(),
                     deleted ? 1 : 0);
    }

    // The details page leaves only when the delete succeeded.
    void deleteFromDetailsPage()
    {
        openDetails(1);
        const int depth = f.depth();
        f.click(control("deletebutton"));
        QVERIFY(control("confirmdelete")->property("visible").toBool());
        QMetaObject::invokeMethod(control("confirmdelete"), "confirmed");
        // Gives a queued page change the chance to happen. Without it the depth could be compared
        // too early and a page that leaves after a refusal would pass.
        QCoreApplication::processEvents();
        QCOMPARE(f.depth(), depth);
        QCOMPARE(f.currentName(), QString("PageLocationDetails"));
        QVERIFY(!control("alert")->property("message").toString().isEmpty());
        QCOMPARE(scalar("SELECT status FROM locations WHERE location_id=1").toInt(), 0);
        control("alert")->setProperty("message", "");

        const int spare = spareLocation("Spare Delete Page");
        openDetails(spare);
        f.click(control("deletebutton"));
        QMetaObject::invokeMethod(control("confirmdelete"), "confirmed");
        // The depth measured for location 1 holds for the spare one too, because openDetails puts
        // both pages at the same place. One less is the page beneath.
        QTRY_COMPARE(f.depth(), depth - 1);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM locations WHERE location_id=%1").arg(spare)).toInt(), 1);
    }

    // "Email Stock CSV": the server's mail lands in its outbox; a reply
    // with an error opens "Email Failed".
    void emailStockList_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("sent");
        QTest::newRow("all products") << "buyer@example.com" << false << true;
        QTest::newRow("filtered") << "buyer2@example.com" << true << true;
        // The app passes the empty address on and the refusal comes back as the server's reply,
        // which is what opens the failure popup.
        QTest::newRow("server refuses the address") << "" << false << false;
    }

    void emailStockList()
    {
        QFETCH(QString, address);
        QFETCH(bool, filtered);
        QFETCH(bool, sent);
        // Waits up to two minutes for work left by earlier tests, so that the reply awaited below
        // belongs to this test's request.
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 120000));
        openDetails(1);
        // The outbox keeps the mails of earlier rows, so the test compares against this count and
        // not against 0 or 1.
        const int mails = m_server.outbox().size();
        if (filtered)
            control("productfilter")->setProperty("searchstring", "a");
        f.click(control("emailbutton"));
        QTRY_VERIFY(control("enteremailPopup")->property("visible").toBool());
        control("emailfield")->setProperty("text", address);
        // The typed address must have reached the sync object before the submit, since the export
        // takes it from there.
        QCOMPARE(sync()->exportemail(), address);
        if (filtered) {
            // The choice appears just when the filter hides something. If "a" matches all
            // products, `filtered` is turned off so that the mail is expected to carry no filter,
            // as for the unfiltered row.
            QObject *radio = control("exportfilteredradio");
            if (radio->property("visible").toBool())
                radio->setProperty("checked", true);
            else
                filtered = false; // every product matched: nothing narrows the list
        }
        f.click(control("emailsubmit"));
        const char *result = sent ? "emailsuccessPopup" : "emailfailedPopup";
        // QTRY_VERIFY gives up after five seconds by default. The answer needs a trip to the
        // server, so this waits up to a minute.
        QVERIFY(QTest::qWaitFor([&] { return control(result)->property("visible").toBool(); }, 60000));
        QVERIFY(!control(sent ? "emailfailedPopup" : "emailsuccessPopup")->property("visible").toBool());
        const QJsonArray outbox = m_server.outbox();
        QCOMPARE(outbox.size(), mails + (sent ? 1 : 0));
        if (sent) {
            const QJsonObject mail = outbox.last().toObject();
            QCOMPARE(mail.value("email").toString(), address);
            QCOMPARE(mail.value("subject").toString(), QString("Stock at Kensington Shop"));
            // The filter must be present in a filtered export and absent otherwise; comparing the
            // two conditions covers both cases in one line.
            QCOMPARE(mail.value("filter").toString().isEmpty(), !filtered);
        }
        QMetaObject::invokeMethod(control(result), "close");
        // Lets the session settle before cleanup() checks for warnings and the next row sends its
        // request.
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 60000));
    }

    // The history rows: newest first, their texts and variance colours,
    // and the products of an entry.
    void historyRows()
    {
        // A new location has no history, so the list must show exactly the three entries added
        // below.
        const int spare = spareLocation("Spare History");
        const int product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        // The causes 2, 3 and 42 are the ones shown below as "Stock Check", "Sale" and "User
        // Adjustment". The last two entries share one time on purpose, to test the order of ties.
        QVERIFY(exec(QStringLiteral("INSERT INTO locationhistory (location_id, cause, old_quantity, new_quantity, variance, created) VALUES "
                                    "(%1, 2, 12, 9, -3, '2026-01-02 10:00:00'), (%1, 3, 9, 9, 0, '2026-01-03 10:00:00'), "
                                    "(%1, 42, 9, 14, 5, '2026-01-03 10:00:00')")
                         .arg(spare)));
        // The variance of -3 occurs once among this location's entries, so it picks out the stock
        // check.
        const int entry = scalar(QStringLiteral("SELECT locationhistory_id FROM locationhistory WHERE location_id=%1 AND variance=-3").arg(spare)).toInt();
        // The product went from 3 to 0 while the entry's total went from 12 to 9. "Was: 3" can
        // thus come from the product line alone and not from the entry.
        QVERIFY(exec(QStringLiteral("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, variance) "
                                    "VALUES (%1, %2, 3, 0, -3)").arg(entry).arg(product)));
        openDetails(spare);
        f.click(control("historybutton"));
        QVERIFY(waitFor("PageLocationHistory"));
        QCOMPARE(f.named("header")->property("title").toString(), QString("Location Stock History"));
        QQuickItem *list = qobject_cast<QQuickItem *>(control("listview"));
        QTRY_COMPARE(list->property("count").toInt(), 3);

        // The expected rows from top to bottom. The colour follows the sign of the variance: green
        // above zero, blue at zero, red below.
        struct Row { QString action; QString total; QString variance; QString colour; };
        // equal times: the later entry first
        const QList<Row> expected{{"Action: User Adjustment", "Total Stock: 9 -> 14", "Variance: 5", "#008000"},
                                  {"Action: Sale", "Total Stock: 9 -> 9", "Variance: 0", "#0000ff"},
                                  {"Action: Stock Check", "Total Stock: 12 -> 9", "Variance: -3", "#ff0000"}};
        // The rows are found through their "totaltext" item, and the row is two parents above it.
        // Changing the nesting of the delegate means changing this line as well.
        QList<QQuickItem *> rows;
        const auto items = allItems(list);
        for (QQuickItem *i : items)
            if (i->objectName() == "totaltext")
                rows << i->parentItem()->parentItem();
        // The order of items in the tree need not be the order on screen, so the rows are sorted
        // by their height in the scene, the topmost first.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.find(rows[i], "actiontext")->property("text").toString(), expected[i].action);
            QCOMPARE(f.find(rows[i], "totaltext")->property("text").toString(), expected[i].total);
            QCOMPARE(f.find(rows[i], "variancetext")->property("text").toString(), expected[i].variance);
            QCOMPARE(f.find(rows[i], "variancetext")->property("color").value<QColor>().name(), expected[i].colour);
            QVERIFY(f.find(rows[i], "datetext")->property("text").toString().startsWith("Date: "));
        }
        // the entry's products, with "Was", "Now" and a red change
        QMetaObject::invokeMethod(rows[2], "clicked");
        // rows[2] is the oldest entry, the stock check, and the one that was given a product.
        QObject *popup = control("historydetails");
        QTRY_VERIFY(popup->property("visible").toBool());
        QObject *historylist = control("historylist");
        QTRY_COMPARE(historylist->property("count").toInt(), 1);
        QObject *change = f.find(qobject_cast<QQuickItem *>(historylist), "changetext");
        QVERIFY(change);
        QCOMPARE(change->property("text").toString(), QString("Change: -3"));
        QCOMPARE(change->property("color").value<QColor>().name(), QString("#ff0000"));
        QCOMPARE(f.find(qobject_cast<QQuickItem *>(historylist), "wastext")->property("text").toString(), QString("Was: 3"));
        f.click(control("popupclose"));
        QTRY_VERIFY(!popup->property("visible").toBool());
        // an entry without products: only "Close"
        QMetaObject::invokeMethod(rows[0], "clicked");
        QTRY_VERIFY(popup->property("visible").toBool());
        // rows[0] has no products, so the count must fall from 1 to 0. A list that kept the
        // product of the entry opened before would fail here.
        QTRY_COMPARE(historylist->property("count").toInt(), 0);
        QMetaObject::invokeMethod(popup, "close");
        f.click(control("closebutton"));
        QVERIFY(waitFor("PageLocationDetails"));
    }

    // The embedded form saves the type it shows and a second save adds
    // another location rather than overwriting the first.
    void embeddedLocationForm()
    {
        // Writes a small QML file that embeds the form as another page would, and exposes it
        // through an alias so that the test can reach it.
        const QString path = m_dir.path() + "/EmbeddedFormProbe.qml";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("import QtQuick 2.7\nimport \"qrc:/UI/mobile\"\nItem { width: 400; height: 600\n"
                   "  property alias form: form\n  ElementFormLocation { id: form; anchors.fill: parent } }\n");
        file.close();
        popToBottom();
        // Uses the window's own engine, so the form runs with the same types and context as the
        // pages do.
        QQmlComponent component(f.engine(), QUrl::fromLocalFile(path));
        // The unique_ptr deletes the form at the end of the test and also when a failed check
        // returns early.
        std::unique_ptr<QObject> probe(component.create());
        // create() returns null when the QML does not load; the component's error text then says
        // why.
        QVERIFY2(probe, qPrintable(component.errorString()));
        QObject *form = qvariant_cast<QObject *>(probe->property("form"));
        // The signals are looked up by their text signature, because the test holds the form as a
        // plain QObject and has no C++ class to take a member pointer from.
        QSignalSpy saved(form, SIGNAL(saveSuccessful()));
        QSignalSpy failed(form, SIGNAL(saveFailed(QString)));

        QMetaObject::invokeMethod(form, "save");
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QString("Please specify a location name"));

        form->setProperty("title", "Supplier One");
        QMetaObject::invokeMethod(form, "save");
        QCOMPARE(saved.count(), 1);
        // Must be read straight after the save. The form goes back to 0 later, from the event
        // loop, and a wait placed before this line would lose the id.
        const int first = form->property("location_id").toInt();
        QVERIFY(first > 0);
        QTRY_COMPARE(form->property("location_id").toInt(), 0); // ready for the next supplier
        form->setProperty("title", "Supplier Two");
        QMetaObject::invokeMethod(form, "save");
        QCOMPARE(saved.count(), 2);
        QSqlQuery q;
        // "Supplier Harbour Optics" is left over from locationFormSaves and would make a third
        // row, so it is excluded. Ordering by id puts the first save first.
        QVERIFY(q.exec("SELECT title, type, quantity_id, address_id FROM locations WHERE title LIKE 'Supplier %' "
                       "AND title NOT LIKE '%Harbour%' ORDER BY location_id"));
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        // Two rows prove that the second save inserted a location; an overwrite would leave one,
        // titled "Supplier Two".
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString(), QString("Supplier One"));
        QCOMPARE(rows[1][0].toString(), QString("Supplier Two"));
        for (const QVariantList &r : rows)
            QCOMPARE(r[1].toString(), QString("SUPPLIER"));
        QVERIFY(rows[0][2] != rows[1][2]); // stock sets of their own
        QVERIFY(rows[0][3] != rows[1][3]); // and addresses
    }

    // Pictures of the locations list and of a store's details.
    void screenshots()
    {
        // The pictures are taken for people to look at and are not compared with anything; the
        // test fails if a page does not open.
        popToBottom();
        f.click(control("tileLocations"));
        QVERIFY(waitFor("PageLocationsHome"));
        ShellFixture::shoot(f.window(), "handheld-locations-list", ShellFixture::Still);
        openDetails(1);
        ShellFixture::shoot(f.window(), "handheld-location-details", ShellFixture::Still);
    }

    // Without the write right the page offers no change and refuses one.
    void readOnlyUser()
    {
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 120000));
        // Runs a sync as the current user and waits for it, so the changes of earlier tests are
        // dealt with before another user logs in.
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 120000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        // A failed check inside logIn ends that helper alone. Without this return the rest would
        // run as the wrong user and report misleading failures.
        if (QTest::currentTestFailed())
            return;
        openDetails(2);
        // "editstockbutton" is not in the list because location 2 does not show it to a user with
        // full rights either, so its absence would prove nothing.
        for (const char *b : {"editdetailsbutton", "deletebutton", "emailbutton"})
            QVERIFY2(!shown(b), b);
        // Reading the history needs no write right, so this button stays.
        QVERIFY(shown("historybutton"));
        // a delete asked for anyway is refused
        const int spare = spareLocation("Spare Read Only");
        openDetails(spare);
        // The delete button is hidden, so the dialog's signal is sent directly. The refusal then
        // has to come from the code behind the dialog.
        QMetaObject::invokeMethod(control("confirmdelete"), "confirmed");
        QCOMPARE(f.currentName(), QString("PageLocationDetails"));
        QVERIFY(!control("alert")->property("message").toString().isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM locations WHERE location_id=%1").arg(spare)).toInt(), 0);
        control("alert")->setProperty("message", "");
        pushPage("PageLocationsHome.qml", {{"objectName", "PageLocationsHome"}});
        QVERIFY(waitFor("PageLocationsHome"));
        QVERIFY(!shown("newlocationbutton"));
        popToBottom();
        // Logs the administrator in again, so tests run after this one find the rights they
        // expect.
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }
};

int main(int argc, char *argv[])
{
    // Comes before the application object is made, so that whatever reads the environment at
    // start-up sees the isolated one.
    TestEnv::isolate();
    // a shop in the United Kingdom: new addresses take its country
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Qt reads this attribute while the application object is constructed, so it must be set
    // before that; Qt WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while Qt is still running.
    TestLocationPages tc;
    // Returns the number of failed tests as the exit code, 0 when all passed.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_locationpages.moc"
