// One device of the synchronisation soak: the program's session, sync
// controller and models in a process of their own, with their own settings,
// keyring entry, database and working folder, driven one command per line on
// standard input and answering one JSON object per line on standard output.
//
//   soak-device <folder> <server url> <device name> [single]
//
// RAVEL_SOAK_CLOCK_MS: how far the device's clock runs off the true time.
// "single" syncs by single messages (the setting multipartsync off); stock
// counts and the logout's upload still take the controller.
// Commands:
//   login <user> <password>   place <location id>   logout   sync
//   freshcopy   readdress   oldschema   stock <seed> [new | scan [<check id>]]
//   write <kind> <seed>   move <seed>   disk full|free|fillat <statement start>
//   arm <n>   armpath <text>   ready <kind> <seed>   once <kind> <record> [<epc>]
//   checkscan <seed> [<absent EPCs>]   checkdone <created> page|update [area]   clock <ms>
//   tagnew <product> <seed> [area]   tagsell <EPC> page|order   pack <title> <EPCs>
//   cancelship <title>   areaedit <product> <n>   areascan <absent EPCs>   setting <key> <0|1>   quit
// "checkscan" counts the warehouse in a stock check of its own (a figure or
// two unlike what this device holds), takes it to its discrepancy report
// and sends it; each product's count is journaled as a set with the check's
// creation stamp ("scan"). "checkdone" completes the check of that stamp
// (its "T" for the space): "page" saves its discrepancy report and sends it
// as the desktop's and the handheld's forms do (finishdiscrepancies, or
// the single message's sync), "update" asks for Update Location. "clock"
// sets the device's wall clock on or back by ms while the program runs.
// "ready" makes at the warehouse what an action that happens once works on
// ("cancel": an order sold there, "checkin": a shipment to it packed at the
// first shop, "tagsale": a new tag there, "accept": a request of the first
// shop to it); "once" does that action on the record as the server keys it
// (a cancel returns the stock, a tag is sold, a request accepted in full).
// "arm" makes the next command's n-th progress message or request kill this
// process (SIGKILL), so a sync dies part way as a killed program does;
// "armpath" kills it before it sends a request whose address holds the text.
// "disk" fills the disk under the program's databases at once or as the next
// statement that starts with the given text begins, or gives the space back.
// The tag commands work at the warehouse through the pages' models:
// "tagnew" registers a new tag of the product there (placed in the
// warehouse's planogram area with "area"), "tagsell" sells a tag on the
// sales page or the order page, "pack" packs a shipment of the tags (a
// comma list) to the first shop under a title of the soak's, "cancelship"
// sets that shipment Cancelled, "areaedit" types the area's count of a
// product (Edit Current Stock), "areascan" counts the area in a check of its
// own (its tags as held here, but those named absent) and sends it; a
// "checkscan" likewise does not find the EPCs named absent. Each answers
// "done" (false where this device does not hold what it needs) and the
// tags of the area it leaves live ("area").
// Each committed write is appended to <folder>/journal.jsonl and flushed to
// disk before the answer; each committed stock movement ("move": a sale or
// a shipment check-in at the warehouse, through the stock models) likewise
// to <folder>/movements.jsonl.

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "models/locations/planogramquantitytablemodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/products/classificationmodels.h"
#include "models/products/productmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "models/stock/stockinventorysql.h"
#include "models/stock/stockinventorytablemodel.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"
#include "soakwrites.h"
#include "common/fulldisk.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kOperationLimitMs = 180000; // a guard against a hang, not a wait

class Device : public QObject
{
    Q_OBJECT

public:
    Device(const QString &folder, const QString &name, bool single)
        : m_folder(folder), m_name(name), m_single(single)
    {
        m_journal.setFileName(folder + QStringLiteral("/journal.jsonl"));
        if (m_journal.open(QIODevice::ReadOnly)) {
            while (!m_journal.atEnd())
                if (!m_journal.readLine().trimmed().isEmpty())
                    ++m_seq;
            m_journal.close();
        }
        m_journal.open(QIODevice::Append | QIODevice::WriteOnly);
        m_session = new AppSettings;
        m_session->setMultipartsync(!m_single);
        connect(m_session, &AppSettings::processingmessageChanged, this, [this] { progress(); });
        NetworkAccess::setRequestHook([this](QNetworkAccessManager::Operation, QNetworkRequest &request) {
            if (!m_killPath.isEmpty() && request.url().toString().contains(m_killPath))
                die();
            progress();
        });
        connect(m_session, &AppSettings::showHome, this, [this] { m_stop = QStringLiteral("home"); });
        connect(m_session, &AppSettings::showDeviceSetup, this, [this] { m_stop = QStringLiteral("setup"); });
        connect(m_session, &AppSettings::showLogin, this, [this] { m_stop = QStringLiteral("login"); });
        connect(m_session->synccontroller(), &RavelSyncController::operationComplete, this, [this] { ++m_ended; });
        // Where a session tells its user of a failed synchronisation, if it does.
        if (m_session->metaObject()->indexOfSignal("syncFailed(QString)") >= 0)
            connect(m_session, SIGNAL(syncFailed(QString)), this, SLOT(syncFailed(QString)));
    }

    QJsonObject run(const QStringList &words)
    {
        const QString command = words.value(0);
        m_told.clear();
        if (command == QLatin1String("login"))
            return login(words.value(1), words.value(2));
        if (command == QLatin1String("place"))
            return place(words.value(1).toInt());
        if (command == QLatin1String("logout"))
            return logout();
        if (command == QLatin1String("sync")) {
            m_session->postMessage(QStringLiteral("sync"));
            return outcome(!m_single);
        }
        if (command == QLatin1String("freshcopy")) {
            m_session->postMessage(QStringLiteral("clean_copy"));
            return outcome(false);
        }
        if (command == QLatin1String("readdress"))
            return readdress();
        if (command == QLatin1String("oldschema")) {
            // A database from before the server's schema: a table is missing,
            // so the next login copies the database afresh.
            QSqlQuery drop;
            return {{"ok", drop.exec(QStringLiteral("DROP TABLE IF EXISTS countries"))}};
        }
        if (command == QLatin1String("stock"))
            return stock(words.value(1).toUInt(), words.value(2), words.value(3).toInt());
        if (command == QLatin1String("disk"))
            return disk(words.value(1), words.mid(2).join(QLatin1Char(' ')));
        if (command == QLatin1String("write"))
            return write(words.value(1), words.value(2).toUInt());
        if (command == QLatin1String("move"))
            return move(words.value(1).toUInt(), words.value(2));
        if (command == QLatin1String("ready"))
            return ready(words.value(1), words.value(2).toUInt());
        if (command == QLatin1String("once"))
            return once(words.value(1), words.value(2).toInt(), words.value(3));
        if (command == QLatin1String("checkscan"))
            return checkScan(words.value(1).toUInt(), epcList(words.value(2)));
        if (command == QLatin1String("checkdone"))
            return checkDone(words.value(1).replace(QLatin1Char('T'), QLatin1Char(' ')), words.value(2),
                             words.value(3) == QLatin1String("area"));
        if (command == QLatin1String("tagnew"))
            return tagNew(words.value(1).toInt(), words.value(2).toUInt(), words.value(3) == QLatin1String("area"));
        if (command == QLatin1String("tagsell"))
            return tagSell(words.value(1), words.value(2) == QLatin1String("order"));
        if (command == QLatin1String("pack"))
            return pack(words.value(1), epcList(words.value(2)));
        if (command == QLatin1String("cancelship"))
            return cancelShipment(words.value(1));
        if (command == QLatin1String("areaedit"))
            return areaEdit(words.value(1).toInt(), words.value(2).toInt());
        if (command == QLatin1String("areascan"))
            return areaScan(epcList(words.value(1)));
        if (command == QLatin1String("setting")) {
            if (words.value(1) != QLatin1String("planogramfromsales"))
                return {{"ok", false}, {"error", QStringLiteral("unknown setting ") + words.value(1)}};
            m_session->setPlanogramfromsales(words.value(2) == QLatin1String("1"));
            m_session->save();
            return {{"ok", true}};
        }
        if (command == QLatin1String("clock")) {
            m_skew += words.value(1).toLongLong();
            RavelClock::setSkewMs(m_skew);
            return {{"ok", true}, {"skew", double(m_skew)}};
        }
        if (command == QLatin1String("arm")) {
            m_killAt = words.value(1).toInt();
            m_progress = 0;
            return {{"ok", true}};
        }
        if (command == QLatin1String("armpath")) {
            m_killPath = words.value(1);
            return {{"ok", true}};
        }
        return {{"ok", false}, {"error", QStringLiteral("unknown command ") + command}};
    }

public slots:
    void syncFailed(const QString &message) { m_told = message; }

private:
    void progress()
    {
        if (m_killAt > 0 && ++m_progress >= m_killAt)
            die();
    }

    static void die()
    {
        std::fflush(stdout);
        ::raise(SIGKILL);
    }

    bool quiet() const
    {
        return !m_session->isWaiting() && !m_session->isSyncing() && !m_session->synccontroller()->processing();
    }

    QJsonObject state(bool ok) const
    {
        const QString error = m_session->errormsg().isEmpty() ? m_told : m_session->errormsg();
        return {{"ok", ok},
                {"error", error},
                {"notice", m_session->synccontroller()->noticemsg()},
                {"success", m_session->successmsg()},
                {"loggedIn", m_session->loggedIn()},
                {"user", m_session->user_id()},
                {"device", m_session->device_id()},
                {"location", m_session->location_id()},
                {"stop", m_stop}};
    }

    // Waits until the session and its controller rest, then reports.
    QJsonObject outcome(bool controller = true)
    {
        QCoreApplication::processEvents();
        const bool rested = QTest::qWaitFor([this] { return quiet(); }, kOperationLimitMs);
        m_killAt = 0;
        m_killPath.clear();
        if (!rested)
            return {{"ok", false}, {"error", QStringLiteral("the operation never ended")}};
        const bool succeeded = !controller || m_session->synccontroller()->lastOperationSucceeded();
        return state(succeeded && m_session->errormsg().isEmpty());
    }

    QJsonObject login(const QString &user, const QString &password)
    {
        m_stop.clear();
        m_session->setUsername(user);
        m_session->setPassword(password);
        const int ended = m_ended;
        m_session->postMessage(QStringLiteral("login"));
        // A login ends on a page, or with its chain failed and its error shown.
        const bool done = QTest::qWaitFor([this, ended] {
            if (!quiet() || (m_stop.isEmpty() && m_ended == ended))
                return false;
            QCoreApplication::processEvents();
            return quiet();
        }, kOperationLimitMs);
        m_killAt = 0;
        m_killPath.clear();
        if (!done)
            return {{"ok", false}, {"error", QStringLiteral("the login never ended")}};
        return state(m_session->loggedIn() && m_stop != QLatin1String("login"));
    }

    // Device Setup: a name (the device's, unless it has one) and a place.
    QJsonObject place(int location)
    {
        m_stop.clear();
        if (m_session->device_title().trimmed().isEmpty())
            m_session->setDevice_title(m_name);
        m_session->setLocation_id(location);
        if (!m_session->saveDeviceSettings())
            return {{"ok", false}, {"error", QStringLiteral("Device Setup saved nothing")}};
        return outcome(!m_single);
    }

    // The settings page saving another form of the server's address: the
    // device is unknown there, so its next login registers it and copies
    // the database afresh.
    QJsonObject readdress()
    {
        const QString url = m_session->ravelurl();
        const int scheme = url.indexOf(QStringLiteral("://"));
        const QString head = url.left(scheme);
        m_session->setRavelurl((head == head.toLower() ? head.toUpper() : head.toLower()) + url.mid(scheme));
        m_session->save();
        return state(m_session->device_id() == 0);
    }

    QJsonObject logout()
    {
        m_stop.clear();
        m_session->logout();
        const bool done = QTest::qWaitFor([this] { return quiet(); }, kOperationLimitMs);
        m_killAt = 0;
        m_killPath.clear();
        if (!done)
            return {{"ok", false}, {"error", QStringLiteral("the logout never ended")}};
        // Changes that could not be sent keep the user logged in until they
        // choose to log out anyway; they wait here for their writer.
        const QString blocked = m_session->loggedIn() ? m_session->errormsg() : QString();
        if (m_session->loggedIn())
            QMetaObject::invokeMethod(m_session, "logoutAnyway");
        QJsonObject result = state(!m_session->loggedIn());
        if (!blocked.isEmpty())
            result.insert(QStringLiteral("blocked"), blocked);
        return result;
    }

    QJsonObject disk(const QString &how, const QString &statement)
    {
        if (how == QLatin1String("full"))
            FullDisk::setFull(true);
        else if (how == QLatin1String("free"))
            FullDisk::setFull(false);
        else if (how == QLatin1String("fillat") && !statement.isEmpty())
            FullDisk::fillAt(statement.toUtf8());
        else
            return {{"ok", false}, {"error", QStringLiteral("unknown disk command ") + how}};
        return {{"ok", true}, {"full", FullDisk::full()}, {"refused", FullDisk::refused()}};
    }

    // A stock-count step: a new check of this device's location, or the
    // next step of one of its checks ("new" and "scan <id>" choose).
    QJsonObject stock(quint32 seed, const QString &choice, int chosenCheck)
    {
        QRandomGenerator rnd(seed);
        const int location = m_session->location_id();
        QList<QPair<int, int>> checks;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT stockinventory_id, status FROM stockinventory WHERE location_id=? "
                                 "AND status BETWEEN 2 AND 7 ORDER BY stockinventory_id"));
        q.addBindValue(location);
        if (q.exec())
            while (q.next())
                checks.append({q.value(0).toInt(), q.value(1).toInt()});
        RavelSyncController *c = m_session->synccontroller();
        QString step;
        int id = 0;
        if (choice == QLatin1String("scan")) {
            // The check named, or the newest open one (the server may have
            // stored the new check under another key).
            const auto chosen = std::find_if(checks.cbegin(), checks.cend(),
                                             [chosenCheck](const QPair<int, int> &c) { return c.first == chosenCheck; });
            if (checks.isEmpty())
                return {{"ok", false}, {"error", QStringLiteral("no open check here")}, {"step", "scan"}};
            checks = {chosen == checks.cend() ? checks.last() : *chosen};
        }
        if (choice == QLatin1String("new") || (choice.isEmpty() && (checks.isEmpty() || rnd.bounded(4) == 0))) {
            StockInventorySql::Row row;
            row.location_id = location;
            row.status = 1;
            const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!StockInventorySql::writeRow(Database::connection(), &row, m_session->user_id(), now))
                return {{"ok", false}, {"error", QStringLiteral("the stock check was not stored")}, {"step", "create"}};
            step = QStringLiteral("createstockcount");
            id = row.stockinventory_id;
        } else {
            const QPair<int, int> check = checks.at(rnd.bounded(checks.size()));
            id = check.first;
            if (choice.isEmpty() && rnd.bounded(8) == 0)
                step = QStringLiteral("deletescan");
            else if (check.second <= 2)
                step = QStringLiteral("finishscan1");
            else if (check.second <= 4)
                step = QStringLiteral("finishscan2");
            else
                step = QStringLiteral("updatelocation");
        }
        c->performOperation(step, id);
        QJsonObject result = outcome();
        result.insert(QStringLiteral("step"), step);
        result.insert(QStringLiteral("check"), id);
        return result;
    }

    // The live products the warehouse holds a row of, the first of the
    // movements' products.
    QList<int> warehouseProducts()
    {
        QList<int> products;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT qp.product_id FROM quantityproducts qp JOIN locations l ON "
                                 "l.quantity_id=qp.quantity_id JOIN products p ON p.product_id=qp.product_id AND "
                                 "p.status=0 WHERE l.location_id=? ORDER BY qp.product_id LIMIT ?"));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(SoakWrites::movementProducts());
        if (q.exec())
            while (q.next())
                products << q.value(0).toInt();
        return products;
    }

    // A stock movement at the warehouse: a sale of one or two of a product
    // it holds, or a check-in of one or two, as the order and shipment
    // forms make them; with "new", a check-in of one of a product the
    // warehouse holds no row of (another device may make its first row
    // too); with "set", a total typed into the warehouse's quantity table
    // (a set: the later set wins, what moves after it stays on top).
    QJsonObject move(quint32 seed, const QString &asked)
    {
        QRandomGenerator rnd(seed);
        QString kind = asked;
        const int location = SoakWrites::movementLocation();
        // A count may be below 0 (two devices sold the last unit).
        const auto count = [location](int product, bool *read) {
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                                     "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?"));
            q.addBindValue(location);
            q.addBindValue(product);
            *read = q.exec() && q.next();
            return *read ? q.value(0).toInt() : 0;
        };
        QList<int> products;
        for (int pass = 0; pass < 2 && products.isEmpty(); ++pass) {
            // Every live product has a row there: a movement of one instead.
            if (pass == 1 && kind == QLatin1String("new"))
                kind.clear();
            else if (pass == 1)
                break;
            if (kind != QLatin1String("new")) {
                products = warehouseProducts();
                continue;
            }
            QSqlQuery q;
            // Live products: the forms take no trashed one.
            q.prepare(QStringLiteral("SELECT p.product_id FROM products p WHERE p.status=0 AND p.product_id NOT IN "
                                     "(SELECT qp.product_id FROM quantityproducts qp JOIN locations l ON "
                                     "l.quantity_id=qp.quantity_id WHERE l.location_id=?) ORDER BY p.product_id "
                                     "LIMIT 2"));
            q.addBindValue(location);
            if (q.exec())
                while (q.next())
                    products << q.value(0).toInt();
        }
        if (products.isEmpty())
            return {{"ok", false}, {"error", QStringLiteral("the warehouse holds nothing")}};
        const int product = products.at(rnd.bounded(products.size()));
        bool readBefore = false, readAfter = false;
        const int before = count(product, &readBefore);
        QJsonObject entry{{"device", m_name}, {"product", product}, {"user", m_session->user_id()},
                          {"t", double(QDateTime::currentMSecsSinceEpoch())}};
        int expected = 0;
        if (kind == QLatin1String("set")) {
            int n = int(rnd.bounded(6));
            if (n == before) // a total typed as it stands sets nothing
                n = (n + 1) % 6;
            ProductQuantityTableModel m;
            m.loadLocation(location);
            QSignalSpy saved(&m, &ProductQuantityTableModel::saveSuccessful);
            m.setQuantity(product, n);
            m.save();
            if (saved.count() != 1)
                return {{"ok", false}, {"error", QStringLiteral("the typed total was not saved")}};
            entry.insert(QStringLiteral("set"), n);
            expected = n;
        } else {
            // A sale only of what the warehouse holds: no correction. A
            // check-in ends at 0 at least, as the forms end it.
            const int n = kind == QLatin1String("new") ? 1 : qMax(1 + int(rnd.bounded(2)), -before);
            const bool sale = kind != QLatin1String("new") && before >= n && rnd.bounded(2) == 0;
            ProductQuantityTableModel m;
            m.setQuantity(product, n);
            if (sale)
                m.stockRemove(location, 3, 0);
            else
                m.stockAdd(location, 1, 0);
            const int moved = sale ? -n : n;
            entry.insert(QStringLiteral("moved"), moved);
            expected = before + moved;
        }
        const int after = count(product, &readAfter);
        if (!readBefore || !readAfter || after != expected)
            return {{"ok", false}, {"error", QStringLiteral("the movement was not stored")}};
        {
            // The time its line carries: what a set is judged by.
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT lp.created FROM locationhistoryproducts lp JOIN locationhistory h ON "
                                     "h.locationhistory_id=lp.locationhistory_id WHERE h.location_id=? AND "
                                     "lp.product_id=? ORDER BY lp.locationhistoryproduct_id DESC LIMIT 1"));
            q.addBindValue(location);
            q.addBindValue(product);
            if (q.exec() && q.next())
                entry.insert(QStringLiteral("at"), q.value(0).toString());
        }
        if (!journalMovement(entry))
            return {{"ok", false}, {"error", QStringLiteral("the movement journal could not be written")}};
        return {{"ok", true}, {"entry", entry}, {"first", kind == QLatin1String("new")}};
    }

    // With the product's identity beside its key: a product made here takes
    // the key the server gives it when it goes up.
    bool journalMovement(const QJsonObject &entry) { return journalMovements({entry}); }
    bool journalMovements(const QList<QJsonObject> &entries)
    {
        QByteArray line;
        for (QJsonObject entry : entries) {
            QSqlQuery q;
            q.prepare(QStringLiteral("SELECT sku FROM products WHERE product_id=?"));
            q.addBindValue(entry.value(QStringLiteral("product")).toInt());
            if (q.exec() && q.next())
                entry.insert(QStringLiteral("sku"), q.value(0).toString());
            line += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        }
        QFile movements(m_folder + QStringLiteral("/movements.jsonl"));
        return movements.open(QIODevice::Append | QIODevice::WriteOnly) && movements.write(line) == line.size()
               && movements.flush() && ::fsync(movements.handle()) == 0;
    }

    // A stock check of the warehouse scanned here: its scan and confirmed
    // sets hold what this device holds there, with one or two of the
    // movements' products counted at a figure of their own and the tags
    // found; the scan page saves it as counted, the check waits at its
    // discrepancy report and goes up.
    // With `area`, the warehouse's planogram area is counted as it is held
    // here, and nothing is journaled: the soak keeps its own account. The
    // tags named `absent` are not found, and their products counted without
    // them.
    QJsonObject checkScan(quint32 seed, const QStringList &absent, bool area = false)
    {
        QRandomGenerator rnd(seed);
        const int location = SoakWrites::movementLocation();
        const int user = m_session->user_id();
        const QList<int> products = warehouseProducts();
        if (products.isEmpty() && !area)
            return {{"ok", false}, {"error", QStringLiteral("the warehouse holds nothing")}};
        const int areaId = area ? warehouseArea() : 0;
        if (area && areaId == 0)
            return {{"ok", false}, {"error", QStringLiteral("the warehouse has no area here")}};
        QHash<int, int> counted;
        for (int i = 0, n = area ? 0 : 1 + int(rnd.bounded(2)); i < n; ++i)
            counted.insert(products.at(rnd.bounded(products.size())), int(rnd.bounded(7)));
        const double scannedAt = double(QDateTime::currentMSecsSinceEpoch());
        const QString t = RavelClock::storedNow();
        qint64 check = 0;
        qint64 sets[2] = {0, 0};
        QString error;
        const bool stored = Database::inWrite(Database::connection(), [&](QString *) {
            QSqlQuery q;
            if (!q.exec(area ? QStringLiteral("SELECT actualquantity_id FROM areas WHERE area_id=%1").arg(areaId)
                             : QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=%1").arg(location))
                || !q.next())
                return false;
            const qint64 held = q.value(0).toLongLong();
            q.finish();
            for (qint64 &set : sets) {
                if (!q.exec(QStringLiteral("SELECT IFNULL(MAX(quantity_id), 0) + 1 FROM quantities")) || !q.next())
                    return false;
                set = q.value(0).toLongLong();
                q.finish();
                q.prepare(QStringLiteral("INSERT INTO quantities (quantity_id, owner, created, createdby, modified, "
                                         "modifiedby) VALUES (?, 'scscan1', ?, ?, ?, ?)"));
                for (const QVariant &v : QVariantList{set, t, user, t, user})
                    q.addBindValue(v);
                if (!q.exec())
                    return false;
                q.prepare(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total, "
                                         "created, createdby, modified, modifiedby) SELECT ?, product_id, SUM(tagged), "
                                         "SUM(untagged), SUM(total), ?, ?, ?, ? FROM quantityproducts WHERE quantity_id=? "
                                         "GROUP BY product_id"));
                for (const QVariant &v : QVariantList{set, t, user, t, user, held})
                    q.addBindValue(v);
                if (!q.exec())
                    return false;
                for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
                    q.prepare(QStringLiteral("INSERT OR IGNORE INTO quantityproducts (quantity_id, product_id, tagged, "
                                             "untagged, total, created, createdby, modified, modifiedby) SELECT ?, ?, 0, "
                                             "0, 0, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM quantityproducts WHERE "
                                             "quantity_id=? AND product_id=?)"));
                    for (const QVariant &v : QVariantList{set, it.key(), t, user, t, user, set, it.key()})
                        q.addBindValue(v);
                    if (!q.exec())
                        return false;
                    q.prepare(QStringLiteral("UPDATE quantityproducts SET tagged=0, untagged=?, total=? WHERE "
                                             "quantity_id=? AND product_id=?"));
                    for (const QVariant &v : QVariantList{it.value(), it.value(), set, it.key()})
                        q.addBindValue(v);
                    if (!q.exec())
                        return false;
                }
                q.prepare(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, "
                                         "createdby, modified, modifiedby) SELECT ?, productinstance_id, 0, ?, ?, ?, ? "
                                         "FROM quantitytags WHERE quantity_id=? AND status=0"));
                for (const QVariant &v : QVariantList{set, t, user, t, user, held})
                    q.addBindValue(v);
                if (!q.exec())
                    return false;
                // What is not there is not found.
                for (const QString &epc : absent) {
                    q.prepare(QStringLiteral("SELECT qt.quantitytag_id, pi.product_id FROM quantitytags qt JOIN "
                                             "productinstances pi ON pi.productinstance_id=qt.productinstance_id JOIN "
                                             "transponders tr ON tr.transponder_id=pi.transponder_id WHERE "
                                             "qt.quantity_id=? AND tr.epc=?"));
                    q.addBindValue(set);
                    q.addBindValue(epc);
                    if (!q.exec())
                        return false;
                    QList<QPair<qint64, int>> rows;
                    while (q.next())
                        rows.append({q.value(0).toLongLong(), q.value(1).toInt()});
                    q.finish();
                    for (const auto &row : qAsConst(rows)) {
                        q.prepare(QStringLiteral("DELETE FROM quantitytags WHERE quantitytag_id=?"));
                        q.addBindValue(row.first);
                        if (!q.exec())
                            return false;
                        if (counted.contains(row.second))
                            continue;
                        q.prepare(QStringLiteral("UPDATE quantityproducts SET total=MAX(0, total-1), tagged=MAX(0, "
                                                 "tagged-1) WHERE quantity_id=? AND product_id=?"));
                        q.addBindValue(set);
                        q.addBindValue(row.second);
                        if (!q.exec())
                            return false;
                    }
                }
            }
            if (!q.exec(QStringLiteral("SELECT IFNULL(MAX(stockinventory_id), 0) + 1 FROM stockinventory")) || !q.next())
                return false;
            check = q.value(0).toLongLong();
            q.finish();
            q.prepare(QStringLiteral("UPDATE quantities SET owner='scconfirmed' WHERE quantity_id=?"));
            q.addBindValue(sets[1]);
            if (!q.exec())
                return false;
            q.prepare(QStringLiteral("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, "
                                     "scan1quantity_id, confirmedquantity_id, status, created, createdby, modified, "
                                     "modifiedby) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?)"));
            for (const QVariant &v : QVariantList{check, location, areaId, sets[0], sets[1], t, user, t, user})
                q.addBindValue(v);
            return q.exec();
        }, &error);
        if (!stored)
            return {{"ok", false}, {"error", QStringLiteral("the scan was not stored: ") + error}};
        {
            StockInventoryTableModel page;
            page.setStockinventory_id(int(check));
            QSignalSpy saved(&page, &StockCheckTable::saveSuccessful);
            page.setStatus_id(3);
            page.save();
            if (saved.count() != 1 || page.status_id() != 4)
                return {{"ok", false}, {"error", QStringLiteral("the scan page did not save the check")}};
        }
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE stockinventory SET status=7 WHERE stockinventory_id=?"));
        q.addBindValue(check);
        if (!q.exec())
            return {{"ok", false}, {"error", QStringLiteral("the check did not reach its discrepancy report")}};
        // What the check counted of each product: a set as of the scan.
        QList<QJsonObject> entries;
        q.prepare(QStringLiteral("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id=? GROUP BY "
                                 "product_id"));
        q.addBindValue(sets[1]);
        if (!q.exec())
            return {{"ok", false}, {"error", QStringLiteral("the check's count could not be read")}};
        QJsonObject areaCounted;
        while (q.next()) {
            entries << QJsonObject{{"device", m_name}, {"product", q.value(0).toInt()}, {"user", user},
                                   {"set", q.value(1).toInt()}, {"scan", t}, {"t", scannedAt}};
            areaCounted.insert(q.value(0).toString(), q.value(1).toInt());
        }
        q.finish();
        if (area)
            entries.clear();
        if (!entries.isEmpty() && !journalMovements(entries))
            return {{"ok", false}, {"error", QStringLiteral("the movement journal could not be written")}};
        // The check goes up, as its scan pages send it, in a later second.
        if (!QTest::qWaitFor([&t] { return RavelClock::storedNow() > t; }, 5000))
            return {{"ok", false}, {"error", QStringLiteral("the device's clock stands still")}};
        QJsonObject result;
        if (m_single) {
            m_session->postMessage(QStringLiteral("sync"));
            result = outcome(false);
        } else {
            m_session->synccontroller()->performOperation(QStringLiteral("syncupload"));
            result = outcome();
        }
        result.insert(QStringLiteral("check"), int(check));
        result.insert(QStringLiteral("created"), t);
        result.insert(QStringLiteral("warehousemode"), m_session->warehousemode());
        if (area) {
            result.insert(QStringLiteral("counted"), areaCounted);
            result.insert(QStringLiteral("t"), scannedAt);
        }
        return result;
    }

    // The check of the warehouse created at `created` completed here.
    QJsonObject checkDone(const QString &created, const QString &how, bool area = false)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT stockinventory_id, status FROM stockinventory WHERE location_id=? AND "
                                 "created=? AND status<>0 AND (IFNULL(area_id, 0)<>0)=%1 ORDER BY stockinventory_id DESC LIMIT 1")
                      .arg(area ? 1 : 0));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(created);
        if (!q.exec() || !q.next())
            return {{"ok", false}, {"error", QStringLiteral("no such check here")}, {"nocheck", true}};
        const int check = q.value(0).toInt();
        const int status = q.value(1).toInt();
        q.finish();
        QJsonObject result;
        if (how == QLatin1String("update")) {
            if (status != 7)
                return {{"ok", false}, {"error", QStringLiteral("the check is at stage %1").arg(status)},
                        {"nocheck", true}, {"status", status}};
            m_session->synccontroller()->performOperation(QStringLiteral("updatelocation"), check);
            result = outcome();
        } else {
            // The discrepancy form: its model saves on a worker, then the
            // form hands the check to the server.
            StockDiscrepancyTableModel page;
            page.setStockinventory_id(check);
            QSignalSpy saved(&page, &StockDiscrepancyTableModel::saveSuccessful);
            QSignalSpy failed(&page, &StockDiscrepancyTableModel::saveFailed);
            page.asyncSave();
            if (!QTest::qWaitFor([&] { return saved.count() + failed.count() > 0; }, kOperationLimitMs) || saved.isEmpty())
                return {{"ok", false},
                        {"error", failed.isEmpty() ? QStringLiteral("the report's save never ended")
                                                   : failed.first().at(0).toString()}};
            if (!m_single && page.status_id() > 6) {
                m_session->synccontroller()->performOperation(QStringLiteral("finishdiscrepancies"), check);
                result = outcome();
            } else if (!m_single) {
                m_session->synccontroller()->performOperation(QStringLiteral("syncupload"));
                result = outcome();
            } else {
                m_session->postMessage(QStringLiteral("sync"));
                result = outcome(false);
            }
        }
        result.insert(QStringLiteral("check"), check);
        result.insert(QStringLiteral("from"), status);
        result.insert(QStringLiteral("warehousemode"), m_session->warehousemode());
        return result;
    }

    static QStringList epcList(const QString &text)
    {
        return text == QLatin1String("-") ? QStringList() : text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // The warehouse's planogram area, as this device holds it.
    static int warehouseArea()
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT area_id FROM areas WHERE location_id=? AND status=0 ORDER BY area_id LIMIT 1"));
        q.addBindValue(SoakWrites::movementLocation());
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }

    // The tags live in the warehouse's area here.
    static QJsonArray areaTags()
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT DISTINCT t.epc FROM areas ar JOIN quantitytags qt ON "
                                 "qt.quantity_id=ar.actualquantity_id AND qt.status=0 JOIN productinstances pi ON "
                                 "pi.productinstance_id=qt.productinstance_id JOIN transponders t ON "
                                 "t.transponder_id=pi.transponder_id WHERE ar.area_id=? ORDER BY t.epc"));
        q.addBindValue(warehouseArea());
        QJsonArray tags;
        if (q.exec())
            while (q.next())
                tags.append(q.value(0).toString());
        return tags;
    }

    static bool liveProduct(int product)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT status FROM products WHERE product_id=?"));
        q.addBindValue(product);
        return q.exec() && q.next() && q.value(0).toInt() == 0;
    }

    // Registers `epc` as a new item of `product` and adds it to `location`'s
    // stock, as the tagging page does.
    static bool registerTag(const QString &epc, int product, const QString &now, int user, int location)
    {
        QSqlQuery q;
        bool ok = q.exec(QStringLiteral("SELECT IFNULL(MAX(transponder_id), 0) + 1, (SELECT IFNULL(MAX("
                                        "productinstance_id), 0) + 1 FROM productinstances) FROM transponders"))
                  && q.next();
        const qint64 tag = ok ? q.value(0).toLongLong() : 0;
        const qint64 item = ok ? q.value(1).toLongLong() : 0;
        q.finish();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status, created, createdby, "
                                            "modified, modifiedby) VALUES (?, ?, 0, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{tag, epc, now, user, now, user})
            q.addBindValue(v);
        ok = ok && q.exec();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO productinstances (productinstance_id, product_id, "
                                            "transponder_id, status, created, createdby, modified, modifiedby) "
                                            "VALUES (?, ?, ?, 0, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{item, product, tag, now, user, now, user})
            q.addBindValue(v);
        return ok && q.exec() && RavelHelper::increaseStockByTags(location, {epc});
    }

    // A new tag of `product` at the warehouse, as the tagging page registers
    // it; with `area`, placed in the warehouse's area on the planogram page.
    QJsonObject tagNew(int product, quint32 seed, bool area)
    {
        QRandomGenerator rnd(seed);
        if (!liveProduct(product))
            return {{"ok", true}, {"done", false}};
        const QString epc = QStringLiteral("3E70A4B3%1%2")
                                .arg(m_name.right(1).toInt() + (m_name.startsWith(QLatin1Char('w')) ? 50 : 0), 2, 10,
                                     QLatin1Char('0'))
                                .arg(quint64(rnd.generate64() & 0xFFFFFFFFFFFFFull), 14, 16, QLatin1Char('0'))
                                .toUpper();
        if (!registerTag(epc, product, RavelClock::storedNow(), m_session->user_id(), SoakWrites::movementLocation()))
            return {{"ok", false}, {"error", QStringLiteral("the tag was not made")}};
        bool placed = false;
        if (area && warehouseArea() > 0) {
            PlanogramQuantityTableModel page;
            page.load(warehouseArea());
            page.addTags({epc}, false);
            placed = page.save() && areaTags().contains(epc);
            if (!placed)
                return {{"ok", false}, {"error", QStringLiteral("the tag was not placed in the area")}, {"epc", epc},
                        {"done", true}};
        }
        return {{"ok", true}, {"done", true}, {"epc", epc}, {"placed", placed}, {"area", areaTags()}};
    }

    // A tag sold at the warehouse on the order page: false where the page
    // does not take it; *done whether the save went through, *told what
    // its failure said.
    static bool orderTagSale(const QString &epc, bool *done, QString *told = nullptr)
    {
        OrderModel o;
        o.quantities()->addTags({epc});
        if (o.quantities()->totalquantity() != 1)
            return false;
        o.setLocation_id(SoakWrites::movementLocation());
        QSignalSpy saved(&o, &OrderModel::saveSuccessful);
        QSignalSpy failed(&o, &OrderModel::saveFailed);
        o.save();
        *done = saved.count() == 1;
        if (told)
            *told = failed.isEmpty() ? QString() : failed.first().at(0).toString();
        return true;
    }

    // A tag sold at the warehouse on the sales page or the order page.
    QJsonObject tagSell(const QString &epc, bool order)
    {
        const bool inArea = areaTags().contains(epc);
        bool done = false;
        QString told;
        if (order) {
            if (!orderTagSale(epc, &done, &told))
                return {{"ok", true}, {"done", false}};
        } else {
            // The untag page's "Reduce Location's Stock Levels".
            ProductQuantityTableModel sale;
            sale.addTags({epc});
            if (sale.totalquantity() != 1)
                return {{"ok", true}, {"done", false}};
            sale.setRemovestockconfirm(true);
            done = sale.markTagsSold(true);
        }
        return {{"ok", true}, {"done", done}, {"told", told}, {"inarea", inArea}, {"area", areaTags()}};
    }

    // A shipment of the tags from the warehouse to the first shop, made and
    // packed on the shipment page.
    QJsonObject pack(const QString &title, const QStringList &epcs)
    {
        ShipmentModel s;
        s.setSender(SoakWrites::movementLocation());
        s.setRecipient(1);
        s.setTitle(title);
        s.quantities()->addTags(epcs);
        if (epcs.isEmpty() || s.quantities()->totalquantity() != epcs.size())
            return {{"ok", true}, {"done", false}};
        s.setShipmentstatus_id(1);
        QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
        s.save();
        if (saved.count() != 1)
            return {{"ok", false}, {"error", QStringLiteral("the shipment was not saved")}};
        ShipmentModel packed;
        packed.setShipment_id(s.shipment_id());
        QSignalSpy packedSaved(&packed, &ShipmentModel::saveSuccessful);
        packed.setShipmentstatus_id(2);
        packed.save();
        if (packedSaved.count() != 1)
            return {{"ok", false}, {"error", QStringLiteral("the shipment was not packed")}};
        return {{"ok", true}, {"done", true}, {"shipment", s.shipment_id()}, {"area", areaTags()}};
    }

    // The shipment of the title set Cancelled on its page, where it is
    // packed here.
    QJsonObject cancelShipment(const QString &title)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT shipment_id FROM shipments WHERE title=? AND status=0 ORDER BY shipment_id "
                                 "DESC LIMIT 1"));
        q.addBindValue(title);
        if (!q.exec() || !q.next())
            return {{"ok", true}, {"done", false}};
        const int id = q.value(0).toInt();
        q.finish();
        ShipmentModel s;
        s.setShipment_id(id);
        if (s.shipmentstatus_id() != 2)
            return {{"ok", true}, {"done", false}, {"status", s.shipmentstatus_id()}};
        QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
        QSignalSpy failed(&s, &ShipmentModel::saveFailed);
        s.setShipmentstatus_id(6);
        s.save();
        return {{"ok", true},
                {"done", saved.count() == 1},
                {"told", failed.isEmpty() ? QString() : failed.first().at(0).toString()},
                {"area", areaTags()}};
    }

    // Edit Current Stock on the planogram page: the area's count of the
    // product typed.
    QJsonObject areaEdit(int product, int n)
    {
        const int area = warehouseArea();
        if (area == 0 || !liveProduct(product))
            return {{"ok", true}, {"done", false}};
        PlanogramQuantityTableModel page;
        page.load(area);
        if (page.getQuantity(product, false) == n)
            return {{"ok", true}, {"done", false}};
        page.setQuantity(product, n, false);
        if (!page.save())
            return {{"ok", false}, {"error", QStringLiteral("the area's count was not saved")}};
        return {{"ok", true}, {"done", true}, {"t", double(QDateTime::currentMSecsSinceEpoch())}, {"area", areaTags()}};
    }

    QJsonObject areaScan(const QStringList &absent)
    {
        QJsonObject result = checkScan(0, absent, true);
        result.insert(QStringLiteral("area"), areaTags());
        return result;
    }

    // The warehouse's count of `product` here.
    static int warehouseCount(int product)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT IFNULL(SUM(qp.total), 0) FROM quantityproducts qp JOIN locations l ON "
                                 "l.quantity_id=qp.quantity_id WHERE l.location_id=? AND qp.product_id=?"));
        q.addBindValue(SoakWrites::movementLocation());
        q.addBindValue(product);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }

    QJsonObject ready(const QString &kind, quint32 seed)
    {
        QRandomGenerator rnd(seed);
        const int location = SoakWrites::movementLocation();
        const QList<int> products = warehouseProducts();
        if (products.isEmpty())
            return {{"ok", false}, {"error", QStringLiteral("the warehouse holds nothing")}};
        const int product = products.at(rnd.bounded(products.size()));
        const int n = 1 + int(rnd.bounded(2));
        const int before = warehouseCount(product);
        const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QJsonObject entry{{"device", m_name},
                          {"product", product},
                          {"user", m_session->user_id()},
                          {"at", now},
                          {"t", double(QDateTime::currentMSecsSinceEpoch())}};
        QJsonObject out{{"ok", true}, {"product", product}, {"units", n}};
        if (kind == QLatin1String("cancel")) {
            OrderModel o;
            o.quantities()->setQuantity(product, n);
            o.setLocation_id(location);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            o.save();
            if (saved.count() != 1)
                return {{"ok", false}, {"error", QStringLiteral("the order was not saved")}};
            // A sale of more than the warehouse holds ends at 0; its cancel
            // returns what the order holds.
            entry.insert(QStringLiteral("moved"), warehouseCount(product) - before);
        } else if (kind == QLatin1String("checkin")) {
            ShipmentModel s;
            s.setSender(1);
            s.setRecipient(location);
            s.quantities()->setQuantity(product, n);
            s.setShipmentstatus_id(1);
            QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
            s.save();
            ShipmentModel packed;
            packed.setShipment_id(s.shipment_id());
            QSignalSpy packedSaved(&packed, &ShipmentModel::saveSuccessful);
            packed.setShipmentstatus_id(2);
            if (saved.count() == 1)
                packed.save();
            if (saved.count() != 1 || packedSaved.count() != 1)
                return {{"ok", false}, {"error", QStringLiteral("the shipment was not packed")}};
        } else if (kind == QLatin1String("tagsale")) {
            const QString epc = QStringLiteral("3E70A4B2%1%2")
                                    .arg(m_name.right(1).toInt(), 2, 10, QLatin1Char('0'))
                                    .arg(quint64(rnd.generate64() & 0xFFFFFFFFFFFFull), 14, 16, QLatin1Char('0'))
                                    .toUpper();
            if (!registerTag(epc, product, now, m_session->user_id(), location))
                return {{"ok", false}, {"error", QStringLiteral("the tag was not made")}};
            entry.insert(QStringLiteral("moved"), 1);
            out.insert(QStringLiteral("epc"), epc);
            out.insert(QStringLiteral("units"), 1);
        } else if (kind == QLatin1String("accept")) {
            StockTransferModel t;
            t.setSender_id(1);
            t.setState(QStringLiteral("PENDING"));
            t.save();
            StockTransferRequestModel r;
            r.setStocktransfer_id(t.stocktransfer_id());
            r.setSender_id(1);
            r.setRecipient_id(location);
            r.setResponse(QStringLiteral("AWAITING RESPONSE"));
            r.requestedquantity()->setQuantity(product, n);
            r.save();
            if (r.stocktransferrequest_id() <= 0)
                return {{"ok", false}, {"error", QStringLiteral("the request was not saved")}};
        } else {
            return {{"ok", false}, {"error", QStringLiteral("unknown action ") + kind}};
        }
        if (entry.contains(QStringLiteral("moved"))
            && (warehouseCount(product) != before + entry.value("moved").toInt() || !journalMovement(entry)))
            return {{"ok", false}, {"error", QStringLiteral("the movement was not stored")}};
        return out;
    }

    QJsonObject once(const QString &kind, int record, const QString &epc)
    {
        bool done = false;
        QString error;
        if (kind == QLatin1String("cancel")) {
            OrderModel o;
            o.setOrder_id(record);
            o.setReturnstockoncancel(true);
            QSignalSpy saved(&o, &OrderModel::saveSuccessful);
            QSignalSpy failed(&o, &OrderModel::saveFailed);
            o.cancel();
            done = saved.count() == 1;
            error = failed.isEmpty() ? QString() : failed.first().at(0).toString();
        } else if (kind == QLatin1String("checkin")) {
            ShipmentModel s;
            s.setShipment_id(record);
            if (s.shipmentstatus_id() != 2)
                return {{"ok", true}, {"done", false}, {"status", s.shipmentstatus_id()}};
            QSignalSpy saved(&s, &ShipmentModel::saveSuccessful);
            s.setShipmentstatus_id(5);
            s.save();
            done = saved.count() == 1;
        } else if (kind == QLatin1String("tagsale")) {
            if (!orderTagSale(epc, &done))
                return {{"ok", true}, {"done", false}};
        } else if (kind == QLatin1String("accept")) {
            StockTransferRequestModel answer;
            answer.setStocktransferrequest_id(record);
            answer.acceptedquantity()->addFromExistingQuantity(answer.requestedquantity_id());
            answer.setResponse(QStringLiteral("ACCEPTED"));
            QSignalSpy made(&answer, &StockTransferRequestModel::saveAndRedirect);
            QSignalSpy failed(&answer, &StockTransferRequestModel::saveFailed);
            answer.save();
            done = made.count() == 1;
            error = failed.isEmpty() ? QString() : failed.first().at(0).toString();
        }
        return {{"ok", true}, {"done", done}, {"told", error}};
    }

    QString token(bool authorised)
    {
        return (authorised ? QStringLiteral("soak-") : SoakWrites::unauthorisedPrefix())
               + QStringLiteral("%1-%2").arg(m_name).arg(m_seq + 1);
    }

    // A random live row of a table whose writes any user may build on.
    int pick(QRandomGenerator &rnd, const QString &table, const QString &key, const QString &ident)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE status=0 AND %3 NOT LIKE ? ORDER BY %1")
                      .arg(key, table, ident));
        q.addBindValue(SoakWrites::unauthorisedPrefix() + QLatin1Char('%'));
        QList<int> ids;
        if (q.exec())
            while (q.next())
                ids.append(q.value(0).toInt());
        return ids.isEmpty() ? 0 : ids.at(rnd.bounded(ids.size()));
    }

    // The row's identity and version as stored here now.
    bool readRow(const SoakWrites::Table &t, const QString &where, const QVariant &value, QString *ident,
                 QString *version, int *id = nullptr)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT %1, %2, %3, status FROM %4 WHERE %5=?")
                      .arg(QString::fromLatin1(t.key), QString::fromLatin1(t.ident),
                           t.hasDescription ? QStringLiteral("IFNULL(description,'')") : QStringLiteral("''"),
                           QString::fromLatin1(t.name), where));
        q.addBindValue(value);
        if (!q.exec() || !q.next())
            return false;
        if (id)
            *id = q.value(0).toInt();
        *ident = q.value(1).toString();
        *version = SoakWrites::version(q.value(2).toString(), q.value(3).toInt());
        return !q.next();
    }

    QJsonObject write(const QString &kind, quint32 seed)
    {
        QRandomGenerator rnd(seed);
        const int user = m_session->user_id();
        const bool authorised = SoakWrites::mayWriteCatalogue(user);
        const QString tok = token(authorised);
        QString table;
        QString ident;
        QString parent;
        QString op = QStringLiteral("create");
        QJsonObject before;   // tracked columns before an edit
        QString changed;      // the tracked column an edit changes, when not the description or status

        if (kind == QLatin1String("brand")) {
            table = QStringLiteral("brands");
            BrandModel b;
            b.setTitle(tok);
            b.setDescription(tok);
            b.save();
            ident = tok;
        } else if (kind == QLatin1String("category")) {
            table = QStringLiteral("categories");
            CategoryModel c;
            c.setTitle(tok);
            c.save();
            ident = tok;
        } else if (kind == QLatin1String("product")) {
            table = QStringLiteral("products");
            const int category = pick(rnd, QStringLiteral("categories"), QStringLiteral("category_id"), QStringLiteral("title"));
            const int brand = pick(rnd, QStringLiteral("brands"), QStringLiteral("brand_id"), QStringLiteral("title"));
            const int maker = pick(rnd, QStringLiteral("manufacturers"), QStringLiteral("manufacturer_id"), QStringLiteral("title"));
            if (!category || !brand || !maker)
                return {{"ok", false}, {"error", QStringLiteral("no category, brand or manufacturer to use")}};
            ProductModel p;
            p.setSku(tok);
            p.setTitle(tok);
            p.setDescription(tok);
            p.setCategory_id(category);
            p.setBrand_id(brand);
            p.setManufacturer_id(maker);
            p.save();
            ident = tok;
        } else if (kind == QLatin1String("brandedit")) {
            table = QStringLiteral("brands");
            op = QStringLiteral("edit");
            const int id = pick(rnd, table, QStringLiteral("brand_id"), QStringLiteral("title"));
            if (!id || !readRow(*SoakWrites::table(table), QStringLiteral("brand_id"), id, &ident, &parent))
                return {{"ok", false}, {"error", QStringLiteral("no brand to edit")}};
            before = trackedValues(table, ident);
            BrandModel b;
            b.load(id);
            b.setDescription(tok);
            b.save();
        } else if (kind == QLatin1String("productedit") || kind == QLatin1String("producttrash")
                   || kind == QLatin1String("productcolour")) {
            table = QStringLiteral("products");
            op = kind == QLatin1String("producttrash") ? QStringLiteral("trash") : QStringLiteral("edit");
            const int id = pick(rnd, table, QStringLiteral("product_id"), QStringLiteral("sku"));
            if (!id || !readRow(*SoakWrites::table(table), QStringLiteral("product_id"), id, &ident, &parent))
                return {{"ok", false}, {"error", QStringLiteral("no product to change")}};
            before = trackedValues(table, ident);
            ProductModel p;
            p.load(id);
            if (kind == QLatin1String("productedit")) {
                p.setDescription(tok);
                p.save();
            } else if (kind == QLatin1String("productcolour")) {
                // Another column of the row than the description edits change.
                p.setColour1(tok);
                p.save();
                changed = QStringLiteral("colour1");
            } else {
                p.trash();
            }
        } else {
            return {{"ok", false}, {"error", QStringLiteral("unknown write ") + kind}};
        }

        // What is stored now says whether the write was committed.
        const SoakWrites::Table &t = *SoakWrites::table(table);
        QString storedIdent;
        QString stored;
        if (!readRow(t, QString::fromLatin1(t.ident), ident, &storedIdent, &stored))
            return {{"ok", false}, {"error", QStringLiteral("the write was not stored")}, {"authorised", authorised}};
        QString expected;
        if (op == QLatin1String("create"))
            expected = SoakWrites::version(t.hasDescription ? tok : QString(), 0);
        else if (op == QLatin1String("edit") && changed.isEmpty())
            expected = SoakWrites::version(tok, 0);
        else if (op == QLatin1String("edit"))
            expected = parent;
        else
            expected = parent.left(parent.lastIndexOf(QLatin1Char('|'))) + QStringLiteral("|1");
        const QJsonObject now = trackedValues(table, ident);
        if (stored != expected || (!changed.isEmpty() && now.value(changed).toString() != tok))
            return {{"ok", false}, {"error", QStringLiteral("the write was not stored")}, {"authorised", authorised}};

        // What the write set of each tracked column.
        QJsonObject columns;
        if (op == QLatin1String("create"))
            columns = now;
        else if (op == QLatin1String("trash"))
            columns.insert(QStringLiteral("status"), now.value(QStringLiteral("status")));
        else
            columns.insert(changed.isEmpty() ? QStringLiteral("description") : changed, tok);
        QJsonObject entry{{"device", m_name}, {"seq", m_seq + 1}, {"kind", op},      {"table", table},
                          {"ident", ident},   {"version", stored}, {"user", user}, {"authorised", authorised},
                          {"columns", columns}};
        if (op != QLatin1String("create")) {
            entry.insert(QStringLiteral("parent"), parent);
            entry.insert(QStringLiteral("before"), before);
        }
        if (!journal(entry))
            return {{"ok", false}, {"error", QStringLiteral("the journal could not be written")}};
        QJsonObject result{{"ok", true}, {"entry", entry}};
        return result;
    }

    // The tracked columns of the row known by its identity, as text.
    QJsonObject trackedValues(const QString &table, const QString &ident)
    {
        const SoakWrites::Table &t = *SoakWrites::table(table);
        const QStringList columns = SoakWrites::trackedColumns(table);
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                      .arg(columns.join(QStringLiteral(", ")), table, QString::fromLatin1(t.ident)));
        q.addBindValue(ident);
        QJsonObject out;
        if (q.exec() && q.next())
            for (int i = 0; i < columns.size(); ++i)
                out.insert(columns.at(i), q.value(i).toString());
        return out;
    }

    bool journal(const QJsonObject &entry)
    {
        const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        if (m_journal.write(line) != line.size() || !m_journal.flush())
            return false;
        ++m_seq;
        return ::fsync(m_journal.handle()) == 0;
    }

    QString m_folder;
    QString m_name;
    bool m_single = false;
    QFile m_journal;
    int m_seq = 0;
    AppSettings *m_session = nullptr;
    QString m_stop;
    int m_killAt = 0;
    int m_progress = 0;
    QString m_killPath;
    int m_ended = 0;       // operations the controller ended
    QString m_told;        // a failed synchronisation the session told its user of
    qint64 m_skew = qEnvironmentVariable("RAVEL_SOAK_CLOCK_MS").toLongLong(); // the wall clock's, off the true time
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: soak-device <folder> <server url> <device name>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString url = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    const bool single = argc > 4 && qstrcmp(argv[4], "single") == 0;
    TestEnv::isolateIn(folder);
    // Under every database this process opens: a disk the soak can fill.
    if (!FullDisk::install()) {
        std::fprintf(stderr, "soak-device: the disk layer does not install\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The device's clock, off the true time as the soak chose for it.
    RavelClock::setSkewMs(qEnvironmentVariableIntValue("RAVEL_SOAK_CLOCK_MS"));
    {
        QSettings st(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        st.setValue(QStringLiteral("ravelurl"), url);
        st.setValue(QStringLiteral("multipartsync"), !single);
        st.sync();
    }
    if (!Database::openDefault(QStringLiteral("ravel.rvd"))) {
        std::fprintf(stderr, "soak-device: the database does not open\n");
        return 1;
    }
    Device device(folder, name, single);
    std::printf("{\"ready\":true}\n");
    std::fflush(stdout);

    // Commands are read between operations only: each one runs to its end.
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.first() == QLatin1String("quit"))
            break;
        const QJsonObject reply = device.run(words);
        std::printf("%s\n", QJsonDocument(reply).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}

#include "soakdevice.moc"
