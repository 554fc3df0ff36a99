// The handheld untagging and quick-scan pages in the handheld window, against
// the local Ravel server and the simulated handheld reader: the reasons and
// the causes they write, the location-stock question, a failing marking, a
// user who may only read tags, and the quick scan's save, e-mail and saved
// list.

#include "common/picturepeak.h"
#include "handheldpages.h"

#include <QApplication>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

using namespace HandheldPages;

class TestSalePages : public QObject, public Session
{
    Q_OBJECT

public:
    TestSalePages() : Session(Options::readerPages(QStringLiteral("10"))) {}

private:
    int m_batch = 0;

    // The untag page, as the drawer entry opens it: without properties.
    void openUntag()
    {
        popToBottom();
        pushPage("PageUntagProducts.qml", {});
        QVERIFY(waitFor("PageUntagProducts"));
    }

    struct Batch {
        int location = 0;
        int quantity = 0;
        int product = 0;
        QStringList epcs;
    };

    // A new location whose stock holds `held` of a live product and counts the
    // first `counted` of `tags` new tags of it.
    Batch makeBatch(int tags, int counted, int held)
    {
        Batch b;
        const int n = ++m_batch;
        b.product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        exec("INSERT INTO quantities (owner) VALUES ('location')");
        b.quantity = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        exec(QStringLiteral("INSERT INTO locations (title, quantity_id, status) VALUES ('Untag Room %1', %2, 0)")
                 .arg(n).arg(b.quantity));
        b.location = scalar("SELECT MAX(location_id) FROM locations").toInt();
        for (int i = 0; i < tags; ++i) {
            const QString epc = QStringLiteral("E28011606000020AB%1%2").arg(n, 3, 10, QChar('0')).arg(i, 4, 10, QChar('0'));
            b.epcs << epc;
            exec(QStringLiteral("INSERT INTO transponders (epc, status) VALUES ('%1', 0)").arg(epc));
            exec(QStringLiteral("INSERT INTO productinstances (product_id, transponder_id, location_id, status) "
                                "VALUES (%1, (SELECT MAX(transponder_id) FROM transponders), %2, 0)")
                     .arg(b.product).arg(b.location));
            if (i < counted)
                exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
                                    "VALUES (%1, (SELECT MAX(productinstance_id) FROM productinstances), 0)")
                         .arg(b.quantity));
        }
        if (held > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged) VALUES (%1, %2, %3, %4)")
                     .arg(b.quantity).arg(b.product).arg(held).arg(counted));
        return b;
    }

    int liveTags(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM transponders WHERE status=0 AND epc IN ('%1')")
                          .arg(b.epcs.join("','"))).toInt();
    }
    int stock(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1")
                          .arg(b.quantity)).toInt();
    }
    int histories(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE location_id=%1").arg(b.location)).toInt();
    }
    // The location's history entries in order, "cause:old:new:variance".
    QString entries(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT GROUP_CONCAT(e, ',') FROM (SELECT cause || ':' || old_quantity || ':' || "
                                     "new_quantity || ':' || variance AS e FROM locationhistory WHERE location_id=%1 "
                                     "ORDER BY locationhistory_id)")
                          .arg(b.location))
            .toString();
    }
    QObject *table() { return control("productquantities"); }
    bool visible(const QString &name) { return control(name)->property("visible").toBool(); }

    // The scans the server holds for the location, through the page's list.
    int savedScans()
    {
        QObject *list = control("quickscansmodel");
        // every request of the list answered, loads from the page's start too
        const auto answered = [list] {
            const auto replies = list->findChildren<QNetworkReply *>();
            return std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); });
        };
        (void)QTest::qWaitFor(answered, 30000);
        QMetaObject::invokeMethod(list, "reload");
        if (!QTest::qWaitFor([&] { return answered() && list->property("status").toInt() == 1; }, 30000))
            return -1;
        return list->property("recordsTotal").toInt();
    }

    QObject *page() const { return qvariant_cast<QObject *>(f.stack()->property("currentItem")); }
    QObject *formTable() const { return qvariant_cast<QObject *>(page()->property("quantities")); }
    QString alertText() { return control("alert")->property("message").toString(); }

    void openForm(int order_id = 0)
    {
        popToBottom();
        QVariantMap properties{{"objectName", "FormOrder"}};
        if (order_id)
            properties.insert("order_id", order_id);
        pushPage("FormOrder.qml", properties);
        QVERIFY(waitFor("FormOrder"));
    }

    // A saved sale of `quantity` of the batch's product at its location,
    // with a billing address in `country`.
    int makeSale(const Batch &b, int quantity, const QString &country = QString())
    {
        exec("INSERT INTO quantities (owner) VALUES ('order')");
        const int set = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, untagged) VALUES (%1, %2, %3, %3)")
                 .arg(set).arg(b.product).arg(quantity));
        int address = 0;
        if (!country.isEmpty()) {
            exec(QStringLiteral("INSERT INTO addresses (address1, city, country_code) VALUES ('1 Rue Haute', 'Lille', '%1')")
                     .arg(country));
            address = scalar("SELECT MAX(address_id) FROM addresses").toInt();
        }
        exec(QStringLiteral("INSERT INTO orders (location_id, quantity_id, billingaddress_id, shippingaddress_id, "
                            "saledate, created, modified, status) VALUES (%1, %2, %3, %3, '2026-12-01 10:00:00', "
                            "'2026-12-01 10:00:00', '2026-12-01 10:00:00', 0)")
                 .arg(b.location).arg(set).arg(address));
        return scalar("SELECT MAX(order_id) FROM orders").toInt();
    }

    // From the form's "Save" to the untag question answered "Yes" with the
    // reason at `position`, or as a sale when it is -1.
    void answerUntag(int position)
    {
        f.click(control("savebutton"));
        QVERIFY(visible("untagcat"));
        if (position < 0) {
            control("saleradio")->setProperty("checked", true);
        } else {
            control("otherradio")->setProperty("checked", true);
            control("reasoncombo")->setProperty("currentIndex", position);
        }
        f.click(control("untagyes"));
        QVERIFY(!visible("untagcat"));
    }

    // A token of the demo user for the server's REST interface.
    QByteArray bearer()
    {
        const QByteArray form = QByteArray("grant_type=password&username=") + DevServerProcess::AdminUser
                                + "&password=" + DevServerProcess::AdminPassword
                                + "&scope=readonly%20write&client_id=" + DevServerProcess::OAuthClientId
                                + "&client_secret=" + DevServerProcess::OAuthClientSecret;
        QByteArray reply;
        m_server.request("POST", "api/oauth/token", form, &reply,
                         {{"Content-Type", "application/x-www-form-urlencoded"}});
        return "Bearer " + QJsonDocument::fromJson(reply).object().value("access_token").toString().toUtf8();
    }

    // Stores a scan of the batch on the server; returns its id.
    int serverScan(const QByteArray &token, const QString &note, const Batch &b, int location)
    {
        const QJsonObject data{{"products", QJsonArray{QJsonObject{{"product_id", b.product}, {"quantity", b.epcs.size()}}}},
                               {"epcs", QJsonArray::fromStringList(b.epcs)},
                               {"note", note},
                               {"location_id", location}};
        QByteArray reply;
        m_server.request("POST", "api/quickscan", QJsonDocument(QJsonObject{{"data", data}}).toJson(), &reply,
                         {{"Authorization", token}, {"Content-Type", "application/json"}});
        return QJsonDocument::fromJson(reply).object().value("quickscan_id").toInt();
    }

    void openScan(int id)
    {
        popToBottom();
        pushPage("PageQuickScanDetails.qml", {{"objectName", "PageQuickScanDetails"}, {"quickscan_id", id}});
        QVERIFY(waitFor("PageQuickScanDetails"));
        QObject *scan = control("quickscanmodel");
        QVERIFY(QTest::qWaitFor([&] { return scan->property("status").toInt() != 2; }, 30000));
    }

    // Reads the batch, answers the reason question with `reason` and "Yes".
    void untag(const Batch &b, int reason)
    {
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(table()->property("totalquantity").toInt(), b.epcs.size());
        f.click(control("untagbutton"));
        QVERIFY(visible("untagcat"));
        control("reasoncombo")->setProperty("currentIndex", reason);
        f.click(control("untagyes"));
        QVERIFY(!visible("untagcat"));
    }

private slots:
    void initTestCase()
    {
        START_HANDHELD();
        settings()->setDebugmode(true);
    }

    void cleanupTestCase() { stopHandheld(); }

    void cleanup()
    {
        exec("DROP TRIGGER IF EXISTS addresseslocked");
        m_server.resetFailures();
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        checkWarnings();
    }

    // A user who may only read tags sees no "Untag".
    void untagNeedsTagsWrite()
    {
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        openUntag();
        QVERIFY(!visible("untagbutton"));
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        openUntag();
        QVERIFY(visible("untagbutton"));
    }

    // Each reason's position gives the cause of the history that the stock
    // reduction writes; 2 held and 3 counted tags: the count is corrected
    // up to the 3 first, as an order's sale corrects it, and the 3 leave 0.
    void untagReducesStockWithCause_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("cause");
        QTest::newRow("sold") << 0 << 3;
        QTest::newRow("unknown") << 1 << 6;
        QTest::newRow("untracked sale") << 2 << 7;
        QTest::newRow("untracked transfer") << 3 << 8;
        QTest::newRow("defective") << 4 << 9;
        QTest::newRow("used for parts") << 5 << 10;
        QTest::newRow("lack of turnover") << 6 << 11;
        QTest::newRow("stolen") << 7 << 12;
        QTest::newRow("other") << 8 << 13;
    }

    void untagReducesStockWithCause()
    {
        QFETCH(int, position);
        QFETCH(int, cause);
        openUntag();
        const Batch b = makeBatch(3, 3, 2);
        const int orders = scalar("SELECT COUNT(*) FROM orders").toInt();
        untag(b, position);
        QCOMPARE(table()->property("untagcause").toInt(), cause);
        // the stock question lists the location
        QTRY_VERIFY(visible("confirmremove"));
        QTRY_COMPARE(QQmlProperty::read(control("removelist"), "count").toInt(), 1);
        QCOMPARE(liveTags(b), 3);
        f.click(control("reducestock"));
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(liveTags(b), 0);
        QCOMPARE(stock(b), 0);
        QCOMPARE(entries(b), QStringLiteral("7:2:3:1,%1:3:0:-3").arg(cause));
        QCOMPARE(scalar("SELECT COUNT(*) FROM orders").toInt(), orders); // no order, also for "sold"
        // the page stays, empty, and has posted a sync
        QCOMPARE(f.currentName(), QString("PageUntagProducts"));
        QCOMPARE(table()->property("totalquantity").toInt(), 0);
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
    }

    // The other ways out of the questions.
    void untagAnswers_data()
    {
        QTest::addColumn<int>("counted");    // tags that the location counts
        QTest::addColumn<QString>("answer"); // button of the stock question, or "no"
        QTest::addColumn<int>("liveAfter");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("listAfter");
        QTest::newRow("counted nowhere: no question") << 0 << QString() << 0 << 5 << 0;
        QTest::newRow("keep the stock") << 2 << "keepstock" << 0 << 5 << 0;
        QTest::newRow("cancel") << 2 << "cancelremove" << 2 << 5 << 2;
        QTest::newRow("no to the reason") << 2 << "no" << 2 << 5 << 2;
    }

    void untagAnswers()
    {
        QFETCH(int, counted);
        QFETCH(QString, answer);
        QFETCH(int, liveAfter);
        QFETCH(int, stockAfter);
        QFETCH(int, listAfter);
        openUntag();
        const Batch b = makeBatch(2, counted, 5);
        if (answer == "no") {
            reader()->setEpcs(b.epcs);
            QTRY_COMPARE(table()->property("totalquantity").toInt(), 2);
            f.click(control("untagbutton"));
            f.click(control("untagno"));
            QVERIFY(!visible("untagcat"));
        } else {
            untag(b, 7);
            if (!answer.isEmpty()) {
                QTRY_VERIFY(visible("confirmremove"));
                f.click(control(answer));
            }
        }
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(liveTags(b), liveAfter);
        QCOMPARE(stock(b), stockAfter);
        QCOMPARE(histories(b), 0);
        QCOMPARE(table()->property("totalquantity").toInt(), listAfter);
        // the chosen reason outlives the answer
        QCOMPARE(control("reasoncombo")->property("currentIndex").toInt(), answer == "no" ? 1 : 7);
    }

    // The same tag in many batches counts once; after "Clear" it counts again.
    void untagCountsTagsOnce()
    {
        openUntag();
        const Batch b = makeBatch(2, 0, 0);
        reader()->setEpcs(b.epcs);
        reader()->setEpcs(b.epcs.mid(0, 1));
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(table()->property("totalquantity").toInt(), 2);
        f.click(control("clearbutton"));
        QCOMPARE(table()->property("totalquantity").toInt(), 0);
        reader()->setEpcs(b.epcs.mid(0, 1));
        QTRY_COMPARE(table()->property("totalquantity").toInt(), 1);
    }

    // A marking that fails writes nothing, keeps the list and says so.
    void untagFailureKeepsList()
    {
        openUntag();
        const Batch b = makeBatch(2, 0, 0);
        QVERIFY(exec("CREATE TRIGGER untag_refused BEFORE UPDATE ON productinstances BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
        untag(b, 1);
        const QString message = control("alert")->property("message").toString();
        QVERIFY(exec("DROP TRIGGER untag_refused"));
        QVERIFY2(!message.isEmpty(), "no failure shown");
        QCOMPARE(liveTags(b), 2);
        QCOMPARE(table()->property("totalquantity").toInt(), 2);
        QVERIFY(f.loadingMessage().isEmpty());
        control("alert")->setProperty("message", "");
        m_qmlWarnings->take(); // the model's own log of the refused statement
    }


    // The sale form's reasons for another untagging: each position gives the
    // cause of the history that the stock reduction writes; 2 held and 3
    // counted tags: corrected up to the 3, which leave 0; the page then
    // syncs and closes.
    void saleFormReasonCauses_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("cause");
        const char *names[] = {"unspecified", "untracked sale", "untracked transfer", "defective",
                               "used for parts", "lack of turnover", "stolen"};
        for (int i = 0; i < 7; ++i)
            QTest::newRow(names[i]) << i << 6 + i;
    }

    void saleFormReasonCauses()
    {
        QFETCH(int, position);
        QFETCH(int, cause);
        openForm();
        QCOMPARE(page()->property("pagetitle").toString(), QString("New Sale"));
        const Batch b = makeBatch(3, 3, 2);
        const int orders = scalar("SELECT COUNT(*) FROM orders").toInt();
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(formTable()->property("totalquantity").toInt(), 3);
        answerUntag(position);
        QCOMPARE(formTable()->property("untagcause").toInt(), cause);
        QTRY_VERIFY(visible("confirmremove"));
        QTRY_COMPARE(QQmlProperty::read(control("removelist"), "count").toInt(), 1);
        f.click(control("reducestock"));
        QVERIFY(waitFor("PageHomeScreen"));
        QCOMPARE(liveTags(b), 0);
        QCOMPARE(stock(b), 0);
        QCOMPARE(entries(b), QStringLiteral("7:2:3:1,%1:3:0:-3").arg(cause));
        QCOMPARE(scalar("SELECT COUNT(*) FROM orders").toInt(), orders);
    }

    // A sale: the order is written, its stock taken from the device's
    // location with cause 3 and its tags retired; the page closes.
    void saleSavedAsOrder()
    {
        const Batch b = makeBatch(2, 0, 5);
        settings()->setLocation_id(b.location);
        openForm();
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(formTable()->property("totalquantity").toInt(), 2);
        answerUntag(-1);
        QVERIFY(visible("custdetails"));
        f.click(control("custsave"));
        QVERIFY2(waitFor("PageHomeScreen"), qPrintable(f.currentName() + ": " + alertText()));
        settings()->setLocation_id(1);
        QCOMPARE(liveTags(b), 0);
        const int order = scalar(QStringLiteral("SELECT MAX(order_id) FROM orders WHERE location_id=%1 AND status=0")
                                     .arg(b.location)).toInt();
        QVERIFY(order > 0);
        QCOMPARE(stock(b), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE cause=3 AND cause_id=%1").arg(order)).toInt(), 1);
        // the billing address starts on the United Kingdom
        QCOMPARE(scalar(QStringLiteral("SELECT a.country_code FROM orders o JOIN addresses a ON a.address_id=o.billingaddress_id "
                                       "WHERE o.order_id=%1").arg(order)).toString(), QString("GB"));
        // no customer typed: none written, the order has none
        QCOMPARE(scalar(QStringLiteral("SELECT customer_id FROM orders WHERE location_id=%1").arg(b.location)).toInt(), 0);
    }

    // An order written without its billing address is still a sale (its
    // stock and tags have moved, so it is not saved again): the page says
    // which address failed and closes only once that is read.
    void saleAddressFailureIsSaid()
    {
        const Batch b = makeBatch(1, 0, 1);
        settings()->setLocation_id(b.location);
        QVERIFY(exec("CREATE TRIGGER addresseslocked BEFORE INSERT ON addresses BEGIN "
                     "SELECT RAISE(ABORT, 'addresses locked'); END"));
        openForm();
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(formTable()->property("totalquantity").toInt(), 1);
        answerUntag(-1);
        f.click(control("custsave"));
        const QString said = alertText();
        QVERIFY(exec("DROP TRIGGER addresseslocked"));
        settings()->setLocation_id(1);
        QCOMPARE(said, QString("Billing address: Address was unable to be saved to the database"));
        QCOMPARE(f.currentName(), QString("FormOrder"));
        QCOMPARE(liveTags(b), 0);
        QCOMPARE(stock(b), 0);
        const int order = scalar(QStringLiteral("SELECT MAX(order_id) FROM orders WHERE location_id=%1 AND status=0")
                                     .arg(b.location)).toInt();
        QVERIFY(order > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT billingaddress_id FROM orders WHERE order_id=%1").arg(order)).toInt(), 0);
        control("alert")->setProperty("message", "");
        QVERIFY2(waitFor("PageHomeScreen"), qPrintable(f.currentName()));
    }

    // Saves that cannot go through say why and leave the page open with its
    // list: an all-zero list, and rows added by hand untagged for another
    // reason (they carry no tags).
    void saleFormRefusals_data()
    {
        QTest::addColumn<bool>("asorder");
        QTest::addColumn<QString>("message");
        QTest::newRow("order of nothing") << true << "A order must contain products";
        QTest::newRow("hand rows untagged") << false
                                            << "The listed products were added by hand and carry no tags: they were left unchanged.";
    }

    void saleFormRefusals()
    {
        QFETCH(bool, asorder);
        QFETCH(QString, message);
        openForm();
        const Batch b = makeBatch(1, 0, 0);
        const int orders = scalar("SELECT COUNT(*) FROM orders").toInt();
        QMetaObject::invokeMethod(page(), "setByHand", Q_ARG(QVariant, b.product), Q_ARG(QVariant, asorder ? 0 : 2));
        QCOMPARE(formTable()->property("products").toInt(), 1);
        answerUntag(asorder ? -1 : 0);
        if (asorder)
            f.click(control("custsave"));
        QCOMPARE(alertText(), message);
        QCOMPARE(f.currentName(), QString("FormOrder"));
        QVERIFY(f.loadingMessage().isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM orders").toInt(), orders);
        QCOMPARE(formTable()->property("products").toInt(), 1);
        control("alert")->setProperty("message", "");
        QCOMPARE(f.currentName(), QString("FormOrder"));
    }

    // Scanned tags with a row added by hand: the tags are retired, the page
    // says the hand row was left unchanged and closes once that is read.
    void saleFormHandRowNotice()
    {
        openForm();
        const Batch b = makeBatch(1, 0, 0);
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(formTable()->property("totalquantity").toInt(), 1);
        const int other = scalar(QStringLiteral("SELECT product_id FROM products WHERE status=0 AND product_id != %1 "
                                                "LIMIT 1").arg(b.product)).toInt();
        QMetaObject::invokeMethod(page(), "setByHand", Q_ARG(QVariant, other), Q_ARG(QVariant, 1));
        answerUntag(6);
        QCOMPARE(liveTags(b), 0);
        QCOMPARE(alertText(), QString("Products added by hand carry no tags: they were left unchanged."));
        QCOMPARE(f.currentName(), QString("FormOrder"));
        control("alert")->setProperty("message", "");
        QVERIFY(waitFor("PageHomeScreen"));
    }

    // "Manually Add Products" opens the product list at its top, where its
    // search field is: with a few hundred products a list opened further down
    // leaves no way to find one.
    void saleManualAddOpensAtSearch()
    {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO products (title, gtin, status) SELECT 'Listed Frame ' || i, 'LF' || i, 0 FROM n");
        const auto drop = qScopeGuard([this] { exec("DELETE FROM products WHERE title LIKE 'Listed Frame %'"); });
        openForm();
        control("manualswitch")->setProperty("checked", true);
        QTRY_VERIFY(control("manualaddbutton")->property("enabled").toBool());
        f.click(control("manualaddbutton"));
        QObject *popup = control("productsearchPopup");
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *list = qobject_cast<QQuickItem *>(control("productlist"));
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() >= 300);
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        popup->setProperty("visible", false);
    }

    // Editing a sale whose billing address is in France: the picker starts
    // there and saving keeps it.
    void saleEditKeepsCountry()
    {
        const Batch b = makeBatch(0, 0, 0);
        const int order = makeSale(b, 2, "FR");
        const int address = scalar(QStringLiteral("SELECT billingaddress_id FROM orders WHERE order_id=%1").arg(order)).toInt();
        openForm(order);
        QCOMPARE(page()->property("pagetitle").toString(), QString("Edit Sale"));
        QCOMPARE(formTable()->property("totalquantity").toInt(), 2);
        f.click(control("savebutton"));
        QVERIFY(visible("custdetails"));
        control("custyes")->setProperty("checked", true);
        QObject *picker = ShellFixture::find(qobject_cast<QQuickItem *>(control("billingfields")), "countrypicker");
        QVERIFY(picker);
        QCOMPARE(picker->property("currentText").toString(), QString("France"));
        f.click(control("custsave"));
        QVERIFY(waitFor("PageHomeScreen"));
        QCOMPARE(scalar(QStringLiteral("SELECT country_code FROM addresses WHERE address_id=%1").arg(address)).toString(),
                 QString("FR"));
        QCOMPARE(scalar(QStringLiteral("SELECT billingaddress_id FROM orders WHERE order_id=%1").arg(order)).toInt(), address);
    }

    // The sale's date as the page writes dates, in local time, whichever
    // form the sale was stored in (the handheld's own is ISO text).
    void saleDateShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("handheld's ISO text") << "2026-12-30T08:03:10.000";
        QTest::newRow("desktop's text") << "2026-12-30 08:03:10";
    }
    void saleDateShown()
    {
        QFETCH(QString, stored);
        const Batch b = makeBatch(0, 0, 1);
        const int order = makeSale(b, 1);
        exec(QStringLiteral("UPDATE orders SET saledate='%1' WHERE order_id=%2").arg(stored).arg(order));
        popToBottom();
        pushPage("PageOrderDetails.qml", {{"objectName", "PageOrderDetails"}, {"order_id", order}});
        QVERIFY(waitFor("PageOrderDetails"));
        const QDateTime sold(QDate(2026, 12, 30), QTime(8, 3, 10), Qt::UTC);
        QVERIFY(control("saledate"));
        QCOMPARE(control("saledate")->property("fieldvalue").toString(),
                 QLocale::system().toString(sold.toLocalTime(), QLocale::LongFormat));
    }

    // Cancelling with the stock back: status 1, one cause-4 history; the
    // cancelled sale offers neither edit nor a second cancel, and a second
    // cancel of the record returns nothing again.
    void saleCancelOnce()
    {
        const Batch b = makeBatch(0, 0, 1);
        const int order = makeSale(b, 2);
        popToBottom();
        pushPage("PageOrderDetails.qml", {{"objectName", "PageOrderDetails"}, {"order_id", order}});
        QVERIFY(waitFor("PageOrderDetails"));
        QVERIFY(visible("editorder"));
        f.click(control("cancelorder"));
        QVERIFY(visible("confirmdelete"));
        control("returnyes")->setProperty("checked", true);
        f.click(control("confirmcancel"));
        QVERIFY(waitFor("PageHomeScreen"));
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM orders WHERE order_id=%1").arg(order)).toInt(), 1);
        QCOMPARE(stock(b), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) || ':' || MAX(cause) || ':' || MAX(cause_id) FROM locationhistory "
                                       "WHERE location_id=%1").arg(b.location)).toString(),
                 QStringLiteral("1:4:%1").arg(order));
        pushPage("PageOrderDetails.qml", {{"objectName", "PageOrderDetails"}, {"order_id", order}});
        QVERIFY(waitFor("PageOrderDetails"));
        QVERIFY(!visible("editorder"));
        QVERIFY(!visible("cancelorder"));
        page()->setProperty("returnstockoncancel", true);
        QMetaObject::invokeMethod(page(), "cancel");
        // Cancelled already: the page says so and stays, nothing moves.
        QCOMPARE(alertText(), QStringLiteral("This order was already cancelled"));
        QCOMPARE(f.currentName(), QStringLiteral("PageOrderDetails"));
        control("alert")->setProperty("message", "");
        QCOMPARE(stock(b), 3);
        QCOMPARE(histories(b), 1);
    }

    // The sales list: regular sales by default, cancelled ones struck
    // through when chosen, none with neither; a search by customer.
    void salesList()
    {
        const Batch b = makeBatch(0, 0, 0);
        const int regular = makeSale(b, 1);
        const int cancelled = makeSale(b, 1);
        exec(QStringLiteral("UPDATE orders SET status=1 WHERE order_id=%1").arg(cancelled));
        exec("INSERT INTO customers (firstname, lastname) VALUES ('Ada', 'Quill')");
        exec(QStringLiteral("UPDATE orders SET customer_id=(SELECT MAX(customer_id) FROM customers) WHERE order_id=%1")
                 .arg(regular));
        settings()->setLocation_id(b.location);
        popToBottom();
        pushPage("PageOrdersHome.qml", {{"objectName", "PageOrdersHome"}});
        QVERIFY(waitFor("PageOrdersHome"));
        QObject *list = control("listview");
        const auto count = [&] { return QQmlProperty::read(list, "count").toInt(); };
        QTRY_COMPARE(count(), 1);
        control("showcancelled")->setProperty("checked", true);
        QTRY_COMPARE(count(), 2);
        control("showregular")->setProperty("checked", false);
        QTRY_COMPARE(count(), 1);
        QTRY_VERIFY(control("saledate"));
        QVERIFY(qvariant_cast<QFont>(control("saledate")->property("font")).strikeOut());
        control("showcancelled")->setProperty("checked", false);
        QTRY_COMPARE(count(), 0);
        control("showregular")->setProperty("checked", true);
        control("searchfield")->setProperty("text", "quill");
        QTRY_COMPARE(count(), 1);
        control("searchfield")->setProperty("text", "N/A");
        QTRY_COMPARE(count(), 0);
        settings()->setLocation_id(1);
    }

    // A user who may only read tags can look at sales but not change them.
    void salesNeedTagsWrite()
    {
        const Batch b = makeBatch(0, 0, 0);
        const int order = makeSale(b, 1);
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        openForm();
        QVERIFY(!visible("savebutton"));
        popToBottom();
        pushPage("PageOrderDetails.qml", {{"objectName", "PageOrderDetails"}, {"order_id", order}});
        QVERIFY(waitFor("PageOrderDetails"));
        QVERIFY(!visible("editorder"));
        QVERIFY(!visible("cancelorder"));
        // a cancel forced through the panel is refused
        f.click(control("confirmcancel"));
        QVERIFY(!alertText().isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM orders WHERE order_id=%1").arg(order)).toInt(), 0);
        control("alert")->setProperty("message", "");
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    // The custom reason editor shows a refused save and stays open.
    void reasonEditorShowsRefusal()
    {
        openForm();
        QObject *editor = control("reasonaddPopup");
        QMetaObject::invokeMethod(control("reasoneditorPopup"), "open");
        f.click(control("addreason"));
        QTRY_VERIFY(editor->property("opened").toBool());
        control("reasontitle")->setProperty("text", "");
        f.click(control("reasonsave"));
        QCOMPARE(control("reasonerror")->property("text").toString(), QString("Please specify a title"));
        QVERIFY(editor->property("visible").toBool());
        control("reasontitle")->setProperty("text", "Water damage");
        f.click(control("reasonsave"));
        QTRY_VERIFY(!editor->property("visible").toBool());
        QCOMPARE(scalar("SELECT COUNT(*) FROM stockcustomreasons WHERE title='Water damage' AND status=0").toInt(), 1);
        QMetaObject::invokeMethod(control("reasoneditorPopup"), "close");
    }

    // A scan saved with its description: each server answer and what the
    // page shows for it.
    void quickScanSave_data()
    {
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("saved");
        QTest::newRow("saved") << -1 << "savedsuccess" << 1;
        // the stand-in answers an injected error with HTTP 500: a failed
        // request, told with its reason
        QTest::newRow("server error") << int(DevServerProcess::ErrorReply) << "savedfailure" << 0;
        QTest::newRow("expired token") << int(DevServerProcess::Forbidden) << "savedsuccess" << 1;
    }

    void quickScanSave()
    {
        QFETCH(int, failure);
        QFETCH(QString, popup);
        QFETCH(int, saved);
        popToBottom();
        f.click(control("quickbutton"));
        QVERIFY(waitFor("PageQuickScan"));
        const Batch b = makeBatch(2, 0, 0);
        reader()->setEpcs(b.epcs);
        QObject *scan = control("productquantities");
        QTRY_COMPARE(scan->property("totalquantity").toInt(), 2);
        // two units of one product
        QCOMPARE(QQmlProperty::read(control("rowtotal"), "contentItem.text").toString(), QString("Showing 1 Products"));
        QVERIFY(visible("savebutton"));
        const int before = savedScans();
        if (failure >= 0)
            QVERIFY(m_server.fail(DevServerProcess::Failure(failure), "api/quickscan"));
        f.click(control("savebutton"));
        QVERIFY(visible("addanote"));
        control("descnote")->setProperty("text", "Front shelf");
        f.click(control("notesave"));
        QObject *submit = control("quickscansubmit");
        QTRY_VERIFY_WITH_TIMEOUT(submit->property("status").toInt() != 2, 30000);
        QCOMPARE(submit->property("note").toString(), QString("Front shelf"));
        for (const QString &name : {QString("savedsuccess"), QString("savedfailure")})
            QTRY_COMPARE(visible(name), name == popup);
        if (popup == "savedfailure") {
            const QString reason = control("savedfailure")->property("reason").toString();
            QVERIFY2(reason.startsWith("The quick scan could not be saved.") && reason.contains("answered with an error"),
                     qPrintable(reason));
        }
        QCOMPARE(savedScans(), before + saved);
        // the scan stays on the page
        QCOMPARE(scan->property("totalquantity").toInt(), 2);
        QMetaObject::invokeMethod(control("savedsuccess"), "close");
        QMetaObject::invokeMethod(control("savedfailure"), "close");
        QCoreApplication::processEvents();
    }

    // The rows of what a quick scan found show a costly picture at their
    // shown size.
    void quickScanPictureCost_data() { PicturePeak::addRows(); }
    void quickScanPictureCost()
    {
        const QString path = PicturePeak::file(m_dir.path());
        QVERIFY(!path.isEmpty());
        QSqlQuery q;
        q.prepare("UPDATE products SET image=?");
        q.addBindValue(QUrl::fromLocalFile(path).toString());
        QVERIFY(q.exec());
        popToBottom();
        f.click(control("quickbutton"));
        QVERIFY(waitFor("PageQuickScan"));
        const Batch b = makeBatch(1, 0, 0);
        PicturePeak::check([&] { reader()->setEpcs(b.epcs); }, [this] { return PicturePeak::gated(f.current()); });
        QVERIFY(q.exec("UPDATE products SET image=''"));
    }

    // The body the quick-scan page posts, exactly.
    void quickScanSubmitBody()
    {
        popToBottom();
        f.click(control("quickbutton"));
        QVERIFY(waitFor("PageQuickScan"));
        const Batch b = makeBatch(2, 0, 0);
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(control("productquantities")->property("totalquantity").toInt(), 2);
        QVERIFY(m_server.resetFailures());
        f.click(control("savebutton"));
        control("descnote")->setProperty("text", "Back room");
        f.click(control("notesave"));
        QTRY_VERIFY_WITH_TIMEOUT(visible("savedsuccess"), 30000);
        // what the page handed the submission, and what the server counted of it
        QObject *submit = control("quickscansubmit");
        QCOMPARE(submit->property("products").toList(),
                 QVariantList({QVariantMap{{"product_id", b.product}, {"quantity", 2}}}));
        QCOMPARE(submit->property("epcs").toStringList(), b.epcs);
        QCOMPARE(submit->property("note").toString(), QString("Back room"));
        QObject *list = control("quickscansmodel");
        list->setProperty("searchstring", "Back room");
        QTRY_COMPARE_WITH_TIMEOUT(list->property("status").toInt(), 1, 30000);
        QVariantMap row;
        QMetaObject::invokeMethod(list, "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, 0));
        QCOMPARE(row.value("tags").toInt(), 2);
        QCOMPARE(row.value("products").toInt(), 1);
        QCOMPARE(row.value("location_id").toInt(), settings()->location_id());
        QMetaObject::invokeMethod(control("savedsuccess"), "close");
    }

    // A scan's details for each server answer.
    void quickScanDetails_data()
    {
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("total");
        QTest::newRow("shown") << -1 << 1 << 3;
        QTest::newRow("expired token") << int(DevServerProcess::Forbidden) << 1 << 3;
        QTest::newRow("server error") << int(DevServerProcess::ErrorReply) << 3 << 0;
        QTest::newRow("blank reply") << int(DevServerProcess::Blank) << 1 << 0;
    }

    void quickScanDetails()
    {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(int, total);
        const Batch b = makeBatch(3, 0, 0);
        const int id = serverScan(bearer(), "Details", b, 1);
        QVERIFY(id > 0);
        if (failure >= 0)
            QVERIFY(m_server.fail(DevServerProcess::Failure(failure), "api/quickscan/"));
        openScan(id);
        QObject *scan = control("quickscanmodel");
        QCOMPARE(scan->property("status").toInt(), status);
        QObject *table = qvariant_cast<QObject *>(scan->property("products"));
        QCOMPARE(table->property("totalquantity").toInt(), total);
        QCOMPARE(visible("errortext"), status == 3);
        QCOMPARE(visible("loadingtext"), false);
        QCOMPARE(visible("emailbutton"), total > 0);
        // the scan's tags are all of one product
        QCOMPARE(QQmlProperty::read(control("rowtotal"), "contentItem.text").toString(),
                 QStringLiteral("Showing %1 Products").arg(total > 0 ? 1 : 0));
    }

    // No id: nothing asked, no status text.
    void quickScanDetailsWithoutId()
    {
        QVERIFY(m_server.resetFailures());
        openScan(0);
        QCOMPARE(control("quickscanmodel")->property("status").toInt(), 0);
        QVERIFY(!visible("errortext"));
        QVERIFY(!visible("emailbutton"));
        for (const QString &path : m_server.requestPaths())
            QVERIFY2(!path.startsWith("api/quickscan"), qPrintable(path));
    }

    // E-mailing a scan from its details: the server's answer picks the popup.
    void quickScanDetailsEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("popup");
        QTest::newRow("sent") << "shop@example.com" << "emailsuccessPopup";
        QTest::newRow("refused address") << "" << "emailfailedPopup";
    }

    void quickScanDetailsEmail()
    {
        QFETCH(QString, address);
        QFETCH(QString, popup);
        const Batch b = makeBatch(1, 0, 0);
        openScan(serverScan(bearer(), "Mail me", b, 1));
        const int mails = m_server.outbox().size();
        f.click(control("emailbutton"));
        control("emailfield")->setProperty("text", address);
        f.click(control("emailsubmit"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(popup), 30000);
        QCOMPARE(m_server.outbox().size(), mails + (address.isEmpty() ? 0 : 1));
        QMetaObject::invokeMethod(control(popup), "close");
        QCoreApplication::processEvents();
    }

    // The saved scans page: the first page of ten, narrowed by the search.
    void quickScansSavedPage()
    {
        const QByteArray token = bearer();
        const Batch b = makeBatch(1, 0, 0);
        for (int i = 0; i < 11; ++i)
            QVERIFY(serverScan(token, QStringLiteral("Paged scan %1").arg(i), b, b.location) > 0);
        serverScan(token, "Elsewhere", b, 1);
        settings()->setLocation_id(b.location);
        popToBottom();
        pushPage("PageQuickScanSaved.qml", {});
        QVERIFY(waitFor("PageQuickScanSaved"));
        QObject *list = control("listview");
        QObject *scans = control("quickscansmodel");
        QTRY_COMPARE_WITH_TIMEOUT(scans->property("status").toInt(), 1, 30000);
        QTRY_COMPARE(QQmlProperty::read(list, "count").toInt(), 10);
        QCOMPARE(scans->property("recordsTotal").toInt(), 11);
        control("searchfield")->setProperty("text", "scan 10");
        QTRY_COMPARE_WITH_TIMEOUT(scans->property("status").toInt(), 1, 30000);
        QTRY_COMPARE(QQmlProperty::read(list, "count").toInt(), 1);
        control("searchfield")->setProperty("text", "nothing like it");
        QTRY_COMPARE_WITH_TIMEOUT(scans->property("status").toInt(), 1, 30000);
        QTRY_COMPARE(QQmlProperty::read(list, "count").toInt(), 0);
        settings()->setLocation_id(1);
    }

    // The prototype screen in a host that gives it a product, a template and
    // a settings overlay: shown at once, closed once by the 10 s time-out.
    void prototypeScreen()
    {
        QQmlComponent host(f.engine());
        host.setData("import QtQuick 2.0\nimport \"qrc:/UI/mobile\"\n"
                     "Item { width: 1920; height: 1080\n"
                     "  property int closes: 0\n property var sections: []\n"
                     "  QtObject { id: product; property string framecolour: \"Tortoise\"; property string lenscolour: \"Grey\" }\n"
                     "  QtObject { id: template; objectName: \"template\"; property var price: 0 }\n"
                     "  Item { id: settings; objectName: \"settings\"; states: State { name: \"PASSWORD\" } }\n"
                     "  RavelNew { objectName: \"screen\"; onClose: closes++ }\n"
                     "  RavelMenu { objectName: \"menu\"; width: 480; height: 1080\n"
                     "    onLoadSection: sections = sections.concat([mainsection]) }\n"
                     "}\n", QUrl("qrc:/UI/mobile/tst_host.qml"));
        std::unique_ptr<QObject> root(host.create(f.engine()->rootContext()));
        QVERIFY2(root, qPrintable(host.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        QObject *screen = ShellFixture::find(item, "screen");
        QObject *timer = screen->findChild<QObject *>("timeout");
        QVERIFY(timer);
        QCOMPARE(screen->property("state").toString(), QString("START"));
        QVERIFY(screen->property("visible").toBool());
        QCOMPARE(timer->property("interval").toInt(), 10000);
        QVERIFY(timer->property("running").toBool());
        QMetaObject::invokeMethod(timer, "triggered");
        QCOMPARE(screen->property("state").toString(), QString("STOP"));
        QVERIFY(!screen->property("visible").toBool());
        QVERIFY(!timer->property("running").toBool());
        QCOMPARE(root->property("closes").toInt(), 1);
        // with the time-out off the timer runs out and nothing happens
        screen->setProperty("timeoutEnabled", false);
        screen->setProperty("state", "START");
        QVERIFY(screen->property("visible").toBool());
        QMetaObject::invokeMethod(timer, "triggered");
        QCOMPARE(screen->property("state").toString(), QString("START"));
        QCOMPARE(root->property("closes").toInt(), 1);

        // the menu: the price shows only while truthy; the section names
        QObject *menu = ShellFixture::find(item, "menu");
        QObject *price = ShellFixture::find(qobject_cast<QQuickItem *>(menu), "pricepanel");
        QObject *frame = ShellFixture::find(qobject_cast<QQuickItem *>(menu), "framepanel");
        QCOMPARE(frame->property("value").toString(), QString("Tortoise"));
        QVERIFY(!price->property("visible").toBool());
        root->findChild<QObject *>("template")->setProperty("price", "0.00");
        QVERIFY(price->property("visible").toBool());
        QObject *small = ShellFixture::find(qobject_cast<QQuickItem *>(menu), "mainmenusmall");
        QVERIFY(small);
        QStringList sent;
        for (QQuickItem *button : small->findChildren<QQuickItem *>()) {
            if (QByteArray(button->metaObject()->className()).startsWith("MainMenuSmallButton"))
                QMetaObject::invokeMethod(button, "buttonPressed");
        }
        QCOMPARE(root->property("sections").toStringList(),
                 QStringList({"frames", "sunglasses", "lenses", "contacts", "media"}));
    }

    // Pictures of the sale form with products, the untag page and the
    // quick-scan page.
    void screenshots()
    {
        openForm();
        const Batch b = makeBatch(3, 0, 0);
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(formTable()->property("totalquantity").toInt(), 3);
        control("manualswitch")->setProperty("checked", true);
        ShellFixture::shoot(f.window(), "handheld-sale-form", ShellFixture::Still);
        openUntag();
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(table()->property("totalquantity").toInt(), 3);
        ShellFixture::shoot(f.window(), "handheld-untag", ShellFixture::Still);
        popToBottom();
        f.click(control("quickbutton"));
        QVERIFY(waitFor("PageQuickScan"));
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(control("productquantities")->property("totalquantity").toInt(), 3);
        ShellFixture::shoot(f.window(), "handheld-quick-scan", ShellFixture::Still);
        popToBottom();
    }

    // The quick-scan row builds one line per field but the image, and a new
    // field list replaces the lines instead of adding a second set.
    void quickScanRowFields()
    {
        QQmlComponent component(f.engine(), QUrl("qrc:/UI/mobile/DelegateProductQuickScan.qml"));
        std::unique_ptr<QObject> row(component.create(f.engine()->rootContext()));
        QVERIFY2(row, qPrintable(component.errorString()));
        auto *content = qobject_cast<QQuickItem *>(ShellFixture::find(qobject_cast<QQuickItem *>(row.get()), "content"));
        QVERIFY(content);
        const auto entry = [](const char *field) { return QVariant(QVariantMap{{"field", field}, {"title", field}}); };
        const QList<QPair<QVariantList, int>> cases = {
            {{entry("title"), entry("imagesmall"), entry("sku")}, 2},
            {{entry("title"), entry("sku"), entry("brand")}, 3},
            {{entry("imagesmall")}, 0},
            {{entry("sku")}, 1},
        };
        for (const auto &c : cases) {
            row->setProperty("roleList", c.first);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(content->childItems().size(), c.second);
        }
    }
};

RAVEL_TEST_MAIN(TestSalePages)
#include "tst_salepages.moc"
