// The write right is checked where the write happens: every user against
// every entry point that writes, each either refused before it changes a
// row or allowed to write.

#include "common/fulldisk.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/core/permissions.h"
#include "display/createnewtemplatemodel.h"
#include "labels/labelbuildermodel.h"
#include "labels/printerwidget.h"
#include "models/locations/areamodel.h"
#include "models/locations/locationmodel.h"
#include "models/locations/storegroupmodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/shipmenthistorymodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/products/classificationmodels.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockreasons.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <functional>

namespace {

// Crosses four users with sixteen entry points that write, and checks that a refused call reports
// no success and moves neither of the database's change counters. users() supplies the rights and
// entries() the calls; each call builds its own model and reduces what happened to an Outcome,
// which the test holds against the entry's list of allowed users. A second test runs saves from
// entries() and moreSaves() against a full disk, and a third checks which sections guard a table.
// The entries use the fixture's ids directly, so the two must change together: product 100 was
// created by user 3, product 101 by user 1.
const char *kFixture = R"SQL(
INSERT INTO client (client_id, title, recurringcurrency) VALUES (1, 'Shop', 'GBP');
INSERT INTO users (user_id, name) VALUES (1, 'Admin'), (2, 'Clerk'), (3, 'Keeper'), (4, 'Tagger');
INSERT INTO categories (category_id, title, status) VALUES (1, 'Frames', 0);
INSERT INTO brands (brand_id, title, status) VALUES (1, 'Acme', 0);
INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Maker', 0);
INSERT INTO products (product_id, sku, title, category_id, brand_id, manufacturer_id, createdby, status) VALUES
  (100, 'KEEP-1', 'Keeper''s frame', 1, 1, 1, 3, 0),
  (101, 'ADM-1', 'Admin''s frame', 1, 1, 1, 1, 0);
INSERT INTO quantities (quantity_id, owner, status) VALUES (10, 'location', 0), (20, 'location', 0);
INSERT INTO countries (country_code, country) VALUES ('GB', 'United Kingdom');
INSERT INTO addresses (address_id, city, country_code) VALUES (1, 'Leeds', 'GB'), (2, 'Manchester', 'GB');
INSERT INTO locations (location_id, title, type, quantity_id, address_id, status) VALUES
  (1, 'Leeds Shop', 0, 10, 1, 0), (2, 'Manchester Shop', 0, 20, 2, 0);
INSERT INTO labels (label_id, title, json, status) VALUES (5, 'Shelf', '', 0), (6, 'Old', '', 0);
INSERT INTO shipmentstatuses (shipmentstatus_id, title, ordering) VALUES (1, 'Packing', 1);
INSERT INTO shipments (shipment_id, title, sender, recipient, status) VALUES (30, 'S-30', 1, 2, 0);
)SQL";

// A user's rights as a log-in stores them ("" for a section left out).
struct User
{
    int user_id;
    // Section name to level: "write", "read", "restrictedread", "restrictedwrite" or "".
    QMap<QString, QString> levels;
    // One map per location that the restricted levels are limited to, such as location_id 2 for
    // the writer; empty for users without a restricted level.
    QVariantList filters;
};

// Starts from maps that cover every section Permissions knows and then overrides single ones, so a
// section added there gets a level for each user without a change here. The keys are also the
// names used in Entry::allowed and in the test rows.
QMap<QString, User> users()
{
    QMap<QString, QString> all, read, tagsOnly;
    for (const QString &section : Permissions::sections()) {
        all.insert(section, "write");
        read.insert(section, "read");
        tagsOnly.insert(section, "");
    }
    // Has to follow the loop: insert replaces the value under a key, so the loop would set "tags"
    // back to "".
    tagsOnly.insert("tags", "write");
    QMap<QString, QString> clerk = read;
    clerk.insert("locations", "restrictedread");
    QMap<QString, QString> keeper = read;
    keeper.insert("locations", "restrictedwrite");
    keeper.insert("products", "restrictedwrite");
    keeper.insert("stockchecks", "write");
    return {{"administrator", {1, all, {}}},
            {"read-only clerk", {2, clerk, {QVariantMap{{"location_id", 1}}}}},
            {"writer at one location", {3, keeper, {QVariantMap{{"location_id", 2}}}}},
            {"tags alone", {4, tagsOnly, {}}}};
}

// What an entry point did: whether it reported success, and the refusal
// it reported (empty when none or when it has no message to carry).
struct Outcome
{
    // For calls watched by their signals, true means a success signal and no failure signal; other
    // entries fill it from a return value or from having reached the printer choice.
    bool done = false;
    QString refusal;
};

// Runs `act` on a record model and reads its outcome signals.
template <typename Model, typename Ok, typename Fail>
Outcome watch(Model &m, Ok ok, Fail fail, const std::function<void()> &act)
{
    // Both spies must exist before the act runs, since a spy records only what is emitted after it
    // was made.
    QSignalSpy succeeded(&m, ok);
    QSignalSpy failed(&m, fail);
    act();
    Outcome o;
    o.done = !succeeded.isEmpty() && failed.isEmpty();
    // The second test is for failure signals without arguments: their recorded list is empty and
    // taking its first element would be invalid. The refusal then stays empty while done is still
    // false.
    if (!failed.isEmpty() && !failed.first().isEmpty())
        o.refusal = failed.first().first().toString();
    return o;
}

// Shared by all entries and never reset, so titles, tag numbers and stock amounts differ from one
// test row to the next within a run.
int g_serial = 0;
QString unique(const char *stem)
{
    // Incremented before use: the first call with "Label" in a fresh process gives "Label 1", the
    // next call with "Shelf" gives "Shelf 2".
    return QStringLiteral("%1 %2").arg(QLatin1String(stem)).arg(++g_serial);
}

// A titled record, prepared (loaded, placed), given a new title and saved.
template <typename Model, typename Ok, typename Fail>
Outcome saveTitled(const char *stem, Ok ok, Fail fail, const std::function<void(Model &)> &prepare = {})
{
    // The model is built here, on each call, so it first exists after the test has put the user's
    // rights in place and carries nothing over from another row.
    Model m;
    if (prepare)
        prepare(m);
    // Set after prepare, so the new title is applied on top of a loaded record and is what the
    // save has to store.
    m.setTitle(unique(stem));
    return watch(m, ok, fail, [&] { m.save(); });
}

// Edits an existing product; the id decides whose it is. With 100 the writer at one location edits
// a product of their own, with 101 one that the administrator created.
Outcome productEdit(int product_id)
{
    ProductModel m;
    m.load(product_id);
    m.setTitle(unique("Frame"));
    return watch(m, &ProductModel::saveSuccessful, &ProductModel::saveFailed, [&] { m.save(); });
}

// The same edit on a location: 2 is in the writer's location filter, 1 is not.
Outcome locationEdit(int location_id)
{
    LocationModel m;
    m.load(location_id);
    m.setTitle(unique("Shop"));
    return watch(m, &LocationModel::saveSuccessful, &LocationModel::saveFailed, [&] { m.save(); });
}

// Each entry point with the users it lets write, and whether an allowed
// call changes rows (printing declined at the printer choice writes none).
struct Entry
{
    // Also the key by which the full disk test finds the entry, so it must be unique across
    // entries() and moreSaves().
    const char *name;
    // Names from users(). It stays empty in moreSaves(), whose entries run as the administrator
    // and are not checked against it.
    QStringList allowed;
    bool writes;
    // Called once per test row, after the rights are set; building the list of entries runs none
    // of them.
    std::function<Outcome()> run;
};

// The test rows store an index into this list and the test builds the list again to look it up, so
// the order must be the same on each call.
QList<Entry> entries()
{
    // These must match the keys of users() letter for letter: with another spelling, contains()
    // would be false and the user's rows would expect a refusal.
    const QString admin = "administrator", keeper = "writer at one location", tagger = "tags alone";
    return {
        {"label create", {admin}, true,
         [] { return saveTitled<LabelBuilderModel>("Label", &LabelBuilderModel::saveSuccessful, &LabelBuilderModel::saveFailed); }},
        {"label edit", {admin}, true,
         [] {
             // Label 5 is kept for editing and label 6 for deleting, so the edit rows don't depend
             // on whether a delete row ran before them.
             return saveTitled<LabelBuilderModel>("Shelf", &LabelBuilderModel::saveSuccessful,
                                                  &LabelBuilderModel::saveFailed, [](LabelBuilderModel &m) { m.load(5); });
         }},
        {"label delete", {admin}, true,
         [] {
             // Deleting reports through the same two signals as saving, so watch() serves here
             // too.
             LabelBuilderModel m;
             m.load(6);
             return watch(m, &LabelBuilderModel::saveSuccessful, &LabelBuilderModel::saveFailed, [&] { m.trash(); });
         }},
        {"batch print", {admin, tagger}, false,
         [] {
             // Set when the call gets as far as choosing a printer, which is what counts as done
             // here. Returning false then declines the printer, so an allowed run ends without
             // writing.
             bool asked = false;
             PrinterWidget::setPrinterChooser([&asked](QWidget *, QString *) {
                 asked = true;
                 return false;
             });
             PrinterWidget p;
             // One label for product 101, so that there is something to print.
             p.queuedproducts()->setQuantity(101, 1);
             QSignalSpy failed(&p, &PrinterWidget::printFailed);
             p.printQueuedLabels();
             // The chooser holds a reference to the local variable asked and is set on the class,
             // not on this widget, so it must be cleared before the function returns.
             PrinterWidget::setPrinterChooser({});
             return Outcome{asked, failed.isEmpty() ? QString() : failed.first().first().toString()};
         }},
        {"label tag store", {admin, tagger}, true,
         [] {
             ProductModel m;
             m.load(101);
             // Sixteen fixed hex digits and the serial padded to eight make 24 digits, or 96 bits.
             // Serial 26, for example, ends the EPC in 0000001A. A new serial each time keeps the
             // tag from being one that is already stored.
             const QString epc = QStringLiteral("3E70A4B200010001%1").arg(++g_serial, 8, 16, QLatin1Char('0')).toUpper();
             // The result is a plain bool, so a refusal here has no message and the test judges it
             // by done and the change counters.
             return Outcome{m.saveNewEpc(epc), QString()};
         }},
        {"own product edit", {admin, keeper}, true, [] { return productEdit(100); }},
        {"other's product edit", {admin}, true, [] { return productEdit(101); }},
        {"category create", {admin}, true,
         [] { return saveTitled<CategoryModel>("Category", &CategoryModel::saveSuccessful, &CategoryModel::saveFailed); }},
        {"location edit inside the filters", {admin, keeper}, true, [] { return locationEdit(2); }},
        {"location edit outside the filters", {admin}, true, [] { return locationEdit(1); }},
        {"location stock edit", {admin, keeper}, true,
         [] {
             // Location 2 and quantity 20 belong together in the fixture. The amount comes from
             // the serial, so it differs from the one saved by the row before.
             ProductQuantityTableModel m;
             m.setLocation_id(2);
             m.setQuantity_id(20);
             m.setQuantity(100, ++g_serial);
             return watch(m, &ProductQuantityTableModel::saveSuccessful, &ProductQuantityTableModel::saveFailed,
                          [&] { m.save(); });
         }},
        {"store group create", {admin}, true,
         [] { return saveTitled<StoreGroupModel>("Group", &StoreGroupModel::saveSuccessful, &StoreGroupModel::saveFailed); }},
        {"area create", {admin, keeper}, true,
         [] {
             // Placed at location 2, inside the writer's filter.
             return saveTitled<AreaModel>("Area", &AreaModel::saveSuccessful, &AreaModel::saveFailed,
                                          [](AreaModel &m) { m.setLocation_id(2); });
         }},
        {"stock reason create", {admin, keeper}, true,
         [] {
             return saveTitled<StockCustomReasonModel>("Reason", &StockCustomReasonModel::saveSuccessful,
                                                       &StockCustomReasonModel::saveFailed);
         }},
        {"shipment status", {admin}, true,
         [] {
             // Like the tag store, this returns only success or failure; status 1 is the fixture's
             // "Packing" row.
             ShipmentHistoryModel m;
             m.setShipment_id(30);
             return Outcome{m.updateHistory(1, unique("Note")), QString()};
         }},
        {"template create", {admin}, true,
         [] {
             return saveTitled<CreateNewTemplateModel>("Template", &CreateNewTemplateModel::saveSuccessfull,
                                                       &CreateNewTemplateModel::saveFailed);
         }},
    };
}

// More saves of the pages, for a full disk.
QList<Entry> moreSaves()
{
    // Kept apart from entries() because entryPoint_data() would otherwise cross them with the
    // users, and their empty allowed lists would expect a refusal even for the administrator.
    return {
        {"location create", {}, true,
         [] {
             return saveTitled<LocationModel>("Shop", &LocationModel::saveSuccessful, &LocationModel::saveFailed,
                                              [](LocationModel &m) {
                                                  // The load comes first so that the country is set on
                                                  // the address the model holds at the time of saving;
                                                  // GB is the country in the fixture.
                                                  m.load(0);
                                                  m.address()->setCountry_code(QStringLiteral("GB"));
                                              });
         }},
        {"product field create", {}, true,
         [] {
             return saveTitled<ProductCustomFieldModel>("Field", &ProductCustomFieldModel::saveSuccessful,
                                                        &ProductCustomFieldModel::saveFailed);
         }},
        {"stock transfer create", {}, true,
         [] {
             StockTransferModel m;
             return watch(m, &StockTransferModel::saveSuccessful, &StockTransferModel::saveFailed, [&] { m.save(); });
         }},
        {"order create", {}, true,
         [] {
             OrderModel m;
             m.quantities()->setQuantity(100, 1);
             return watch(m, &OrderModel::saveSuccessful, &OrderModel::saveFailed, [&] { m.save(); });
         }},
        {"shipment create", {}, true,
         [] {
             ShipmentModel m;
             m.setSender(1);
             m.setRecipient(2);
             m.quantities()->setQuantity(100, 1);
             m.setShipmentstatus_id(1);
             return watch(m, &ShipmentModel::saveSuccessful, &ShipmentModel::saveFailed, [&] { m.save(); });
         }},
    };
}

// Rows changed on the main thread's connection, and commits by others.
QPair<qint64, qint64> changes()
{
    // Two counters are needed because SQLite's total_changes() counts only rows changed through
    // the connection that asks, while data_version moves when another connection commits. A write
    // made on a worker's own connection would show up only in the second.
    return {SqlTest::scalar("SELECT total_changes()").toLongLong(), SqlTest::scalar("PRAGMA data_version").toLongLong()};
}

} // namespace

// One database and one session object serve all rows, so allowed writes pile up from row to row.
// The tests therefore compare the state before and after a call instead of expecting fixed
// contents.
class TestWriteRights : public QObject
{
    Q_OBJECT

    AppSettings *m_session = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(FullDisk::install());
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(TestEnv::execScript(QString(), kFixture));
        m_session = new AppSettings;
        // The session works at location 2, the one the writer's filter names.
        m_session->setLocation_id(2);
    }

    void cleanupTestCase()
    {
        delete m_session;
        m_session = nullptr;
    }

    void entryPoint_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("allowed");
        // Used here for names and allowed users only; none of the calls is made. Four users and
        // sixteen entries give 64 rows, and the read-only clerk is in no allowed list, so all of
        // that user's rows expect a refusal.
        const QList<Entry> list = entries();
        for (const QString &user : users().keys()) {
            for (int i = 0; i < list.size(); ++i) {
                QTest::addRow("%s: %s", qPrintable(user), list.at(i).name)
                    << user << i << list.at(i).allowed.contains(user);
            }
        }
    }

    void entryPoint()
    {
        QFETCH(QString, user);
        QFETCH(int, entry);
        QFETCH(bool, allowed);
        const User u = users().value(user);
        // Covers every section, also those at "", so that no right of the previous row's user is
        // left behind.
        for (auto it = u.levels.constBegin(); it != u.levels.constEnd(); ++it)
            TestEnv::setRight(it.key(), it.value());
        TestEnv::setSetting("permissions/location_filters", u.filters);
        TestEnv::setSetting("user_id", u.user_id);
        // The user is switched in the stored settings and in the live session object, so that both
        // name the same user when the entry runs.
        m_session->setUser_id(u.user_id);

        const Entry e = entries().at(entry);
        // Taken after the rights and the session are set, so nothing those steps might write is
        // counted against the entry.
        const auto before = changes();
        const Outcome o = e.run();
        const bool changed = changes() != before;
        if (allowed) {
            QVERIFY2(o.done, qPrintable(o.refusal));
            QVERIFY(o.refusal.isEmpty());
            // Not simply true: an allowed batch print reaches the printer choice, is declined
            // there and must leave the counters as they were.
            QCOMPARE(changed, e.writes);
        } else {
            QVERIFY(!o.done);
            // Checked apart from done, because a call could report a failure after it had already
            // written.
            QVERIFY2(!changed, "a refused write changed rows");
            // Every refusal that travels as a message says what was refused.
            if (!o.refusal.isEmpty())
                QVERIFY2(o.refusal.startsWith("You do not have the right to change "), qPrintable(o.refusal));
        }
    }

    // A save that meets a full disk tells the page so, in a store's words.
    void fullDiskSaveSaysSo_data()
    {
        QTest::addColumn<QString>("entry");
        // Each name must exist in entries() or moreSaves(); one that is in neither leaves run
        // empty and fails the row at QVERIFY(run).
        for (const char *name : {"label create", "label edit", "own product edit", "category create",
                                 "location edit inside the filters", "store group create", "stock reason create",
                                 "template create", "location create", "product field create", "stock transfer create",
                                 "order create", "shipment create"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void fullDiskSaveSaysSo()
    {
        QFETCH(QString, entry);
        // The administrator may write everywhere, so the disk is the only thing meant to stop the
        // save.
        const User u = users().value(QStringLiteral("administrator"));
        for (auto it = u.levels.constBegin(); it != u.levels.constEnd(); ++it)
            TestEnv::setRight(it.key(), it.value());
        TestEnv::setSetting("permissions/location_filters", u.filters);
        TestEnv::setSetting("user_id", u.user_id);
        m_session->setUser_id(u.user_id);

        std::function<Outcome()> run;
        for (const Entry &e : entries() + moreSaves())
            if (entry == QLatin1String(e.name))
                run = e.run;
        QVERIFY(run);
        // The count must rise during the save; otherwise the save failed for another reason and
        // never met the full disk.
        const int refusedBefore = FullDisk::refused();
        FullDisk::setFull(true);
        const Outcome o = run();
        // Reset before the checks, because a failing QVERIFY returns from the function at once and
        // would leave the disk full for the rows that follow.
        FullDisk::setFull(false);
        QVERIFY(FullDisk::refused() > refusedBefore);
        QVERIFY(!o.done);
        QCOMPARE(o.refusal, QStringLiteral("Nothing was saved: the disk of this computer is full. Free some space on it "
                                           "(or ask whoever looks after this computer), then save again."));
    }

    // The tables each section guards, as one mapping: a table no section
    // guards is never refused; shipments take either goods section.
    void sections_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("transponders") << "transponders" << QStringList{"tags"};
        QTest::newRow("labels") << "labels" << QStringList{"products"};
        QTest::newRow("areas") << "areas" << QStringList{"locations"};
        QTest::newRow("shipments") << "shipments" << QStringList{"goodsin", "goodsout"};
        QTest::newRow("stock checks") << "stockinventory" << QStringList{"stockchecks"};
        QTest::newRow("interactions") << "interactions" << QStringList{};
        QTest::newRow("unknown") << "nosuchtable" << QStringList{};
    }

    void sections()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, sections);
        QCOMPARE(Permissions::writeSections(table), sections);
        for (const QString &section : Permissions::sections())
            TestEnv::setRight(section, "");
        // With every section at "", a table is refused exactly when some section guards it, so
        // interactions and the unknown table pass here with an empty refusal.
        QCOMPARE(Permissions::writeRefusal(table).isEmpty(), sections.isEmpty());
        // Gives one section at a time the write level and then lowers it to read. Shipments are
        // thus accepted with goodsin alone and again with goodsout alone, not because the first
        // was still set.
        for (const QString &section : sections) {
            TestEnv::setRight(section, "write");
            QVERIFY(Permissions::writeRefusal(table).isEmpty());
            TestEnv::setRight(section, "read");
        }
    }
};

RAVEL_TEST_MAIN(TestWriteRights)
#include "tst_writerights.moc"
