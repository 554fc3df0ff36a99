// The raw tag view: rows per EPC, found percentage, gaps, colours, trigger
// times, antenna bias and the product lookup, on scripted tag streams with
// the readers' clock fixed.

#include "app/qmltypes.h"
#include "common/testenv.h"
#include "common/sqlhelpers.h"
#include "app/core/ravelclock.h"
#include "readers/rfiddatavisualisermodel.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Start of the fixed clock, in milliseconds as setNowMs takes it. The tests express later moments
// as offsets from it, and the value needs 64 bits.
const qint64 t0 = 1700000000000;
const QString product = QStringLiteral("E20000000000000000000001");   // live transponder with product 7
const QString deleted = QStringLiteral("E20000000000000000000002");   // transponder deleted (status 1)
const QString unlinked = QStringLiteral("E20000000000000000000003");  // live transponder, no product
const QString unknown = QStringLiteral("E20000000000000000000004");   // no transponder

// One read as a reader would report it. The strength goes into scaledRssi, which the model gives
// back as signalstrength, while rssi stays the raw value. The timestamp is 1 in every record
// although lastseen is expected to equal the set clock, so reads are timed by RavelClock and not
// by this field.
QVariantMap rec(const QString &epc, const QString &reader = QStringLiteral("COM3"), int antenna = 1,
                int strength = 60, int rssi = -40)
{
    return {{"epc", epc}, {"rssi", rssi}, {"scaledRssi", strength}, {"readeraddress", reader},
            {"antennaId", antenna}, {"timestamp", 1}, {"freq", 866000u}, {"pc", 0x3000},
            {"channel", 1}, {"epcLen", 12}};
}

// Builds the batch for one update. An EPC listed twice gives two reads in the same update, and an
// empty list gives an update without reads, which still counts towards the found percentage.
QVariantList recs(const QStringList &epcs)
{
    QVariantList list;
    for (const QString &e : epcs)
        list.append(rec(e));
    return list;
}

using SqlTest::exec;

// The fades change only the opacity, from 255 for fresh to 0 for gone. The base colours, orange
// and green, are checked once in firstUpdateAfterReset.
int alpha(const QVariant &colour) { return colour.value<QColor>().alpha(); }

} // namespace

// Each test builds its own model, feeds it batches of reads while it moves the clock by hand, and
// compares the rows through get() or data(). What the tests share is the database filled in
// initTestCase and the clock. The clock is set back before each test function and data row, but
// the database is not, so a test that adds rows has to delete them again.
class TestRfidDataVisualiserModel : public QObject
{
    Q_OBJECT

private:
    // Reads a cell by role name, the way get() keys its map. A name missing from the map gives an
    // invalid QVariant, which converts to 0 or an empty string, so a comparison with those values
    // alone does not prove that the role exists.
    static QVariant value(const RfidDataVisualiserModel &m, int row, const char *role)
    {
        return m.get(row).value(QLatin1String(role));
    }

private slots:
    // Fills the database once for all tests. Product 7 carries a category and a brand so that the
    // lookup has to follow both to their titles, and the three transponders cover a live one, a
    // deleted one and a live one without product.
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (3, 'Optical')"));
        QVERIFY(exec("INSERT INTO brands (brand_id, title) VALUES (4, 'Ray')"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, category_id, brand_id) VALUES (7, 'Frame A', 'SKU-7', 3, 4)"));
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (1, '%1', 0), (2, '%2', 1), (3, '%3', 0)")
                         .arg(product, deleted, unlinked)));
        // The deleted transponder 2 has a live link to product 7 as well. Only its own status can
        // therefore keep the product off its row, which separates that case from a transponder
        // without a link.
        QVERIFY(exec("INSERT INTO productinstances (product_id, transponder_id, status) VALUES (7, 1, 0), (7, 2, 0)"));
    }

    // Qt Test runs this before each test function and each data row, so time moved forward by one
    // test does not reach the next.
    void init() { RavelClock::setNowMs(t0); }
    // The clock is set through static calls and outlives the single tests, so it is handed back to
    // the system at the end.
    void cleanupTestCase() { RavelClock::useSystemTime(); }

    // Checks each value of a row after a single read. One read in one update is 100 percent, no
    // gap has opened yet, and the trigger time is the longest gap plus 500 ms, here 0 + 500.
    void firstUpdateAfterReset()
    {
        RfidDataVisualiserModel m;
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.reset();
        m.updateTagdata({rec(product)});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(inserted.count(), 1);
        // the whole row changed
        QCOMPARE(changed.count(), 1);
        // The two arguments of dataChanged are its top left and bottom right index, so the change
        // has to span from column 0 to the last column.
        QCOMPARE(changed.first().at(0).toModelIndex().column(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().column(), m.columnCount() - 1);
        QCOMPARE(value(m, 0, "found").toInt(), 1);
        QCOMPARE(value(m, 0, "foundpercent").toString(), QStringLiteral("100"));
        QCOMPARE(value(m, 0, "timesince").toLongLong(), 0);
        QCOMPARE(value(m, 0, "longestgap").toLongLong(), 0);
        QCOMPARE(value(m, 0, "formattedgap").toString(), QStringLiteral("0 seconds"));
        QCOMPARE(value(m, 0, "triggertime").toLongLong(), 500);
        QCOMPARE(value(m, 0, "formattedtriggertime").toString(), QStringLiteral("0.5 seconds"));
        QCOMPARE(m.longesttrigger(), QStringLiteral("0.5 seconds"));
        QCOMPARE(value(m, 0, "rowcolour").value<QColor>(), QColor("orange"));
        QCOMPARE(value(m, 0, "calcolour").value<QColor>(), QColor("green"));
        QCOMPARE(value(m, 0, "lastseen").toLongLong(), t0);
        // The product values and the latest read.
        QCOMPARE(value(m, 0, "product_id").toInt(), 7);
        QCOMPARE(value(m, 0, "sku").toString(), QStringLiteral("SKU-7"));
        QCOMPARE(value(m, 0, "title").toString(), QStringLiteral("Frame A"));
        QCOMPARE(value(m, 0, "category").toString(), QStringLiteral("Optical"));
        QCOMPARE(value(m, 0, "brand").toString(), QStringLiteral("Ray"));
        QCOMPARE(value(m, 0, "reader").toString(), QStringLiteral("COM3"));
        QCOMPARE(value(m, 0, "antenna").toInt(), 1);
        QCOMPARE(value(m, 0, "rssi").toInt(), -40);
        QCOMPARE(value(m, 0, "signalstrength").toInt(), 60);
        QCOMPARE(m.totaltags(), 1);
        QCOMPARE(m.totalproducttags(), 1);
        // The model's cells give the same values by role, whatever the column.
        const QHash<int, QByteArray> roles = m.roleNames();
        const int last = m.columnCount() - 1;
        // A role name that is absent maps to -1, for which no value is expected, so a renamed role
        // fails here instead of matching by chance.
        QCOMPARE(m.data(m.index(0, last), roles.key("epc", -1)).toString(), product);
        QCOMPARE(m.data(m.index(0, 0), roles.key("title", -1)).toString(), QStringLiteral("Frame A"));
        QCOMPARE(m.data(m.index(0, last), roles.key("formattedtriggertime", -1)).toString(), QStringLiteral("0.5 seconds"));
        const QList<int> keys = roles.keys();
        // One above the highest role number is certain to be a role the model does not name, and
        // it has to give an invalid value. The next check does the same for row 1, just past the
        // only row.
        QVERIFY(!m.data(m.index(0, 0), *std::max_element(keys.begin(), keys.end()) + 1).isValid());
        QVERIFY(!m.data(m.index(1, 0), roles.key("epc", -1)).isValid());
    }

    // A tag read once and then missing: its gap grows, both colours fade,
    // the trigger time follows the longest gap; a new read resets the gap
    // but not the longest gap.
    void gapsColoursAndTriggerTime()
    {
        // Expected state after one step. The field at is the offset from t0 in milliseconds, and
        // read tells whether the tag is in that step's update.
        struct Step {
            qint64 at;
            bool read;
            qint64 timesince, longestgap;
            const char *gap;
            int rowAlpha, calAlpha;
            qint64 trigger;
            const char *longest;
        };
        // The steps build on each other, so their order matters. The row alpha fits 255 * (1 -
        // timesince / 3000), cut off at 0: after 1500 ms it is 127. The other alpha fades over the
        // trigger time instead: 255 * (1 - 1500 / 2000) = 63, and at 4500 ms, with the longest gap
        // still 3000, 255 * (1 - 1000 / 3500) = 182. At 3500 the tag returns, and the 3500 ms
        // since its last read do not become the longest gap, which stays 3000.
        const Step steps[] = {
            {0, true, 0, 0, "0 seconds", 255, 255, 500, "0.5 seconds"},
            {1500, false, 1500, 1500, "1.5 seconds", 127, 63, 2000, "2 seconds"},
            {3000, false, 3000, 3000, "3 seconds", 0, 36, 3500, "3.5 seconds"},
            {3500, true, 0, 3000, "3 seconds", 255, 255, 3500, "3.5 seconds"},
            {4500, false, 1000, 3000, "3 seconds", 170, 182, 3500, "3.5 seconds"},
            {8000, false, 4500, 4500, "4.5 seconds", 0, 25, 5000, "5 seconds"},
        };
        RfidDataVisualiserModel m;
        m.reset();
        for (const Step &s : steps) {
            RavelClock::setNowMs(t0 + s.at);
            // A step without a read still sends an empty update, because the gap and the colours
            // are expected to move on with updates in which the tag is missing.
            m.updateTagdata(s.read ? QVariantList{rec(product)} : QVariantList());
            // All steps share the same checks, so the offset goes into each failure message to
            // tell which step broke.
            const QByteArray where = QByteArray::number(s.at);
            QVERIFY2(value(m, 0, "timesince").toLongLong() == s.timesince, where);
            QVERIFY2(value(m, 0, "longestgap").toLongLong() == s.longestgap, where);
            QVERIFY2(value(m, 0, "formattedgap").toString() == QLatin1String(s.gap), where);
            QVERIFY2(alpha(value(m, 0, "rowcolour")) == s.rowAlpha,
                     where + " row alpha " + QByteArray::number(alpha(value(m, 0, "rowcolour"))));
            QVERIFY2(alpha(value(m, 0, "calcolour")) == s.calAlpha,
                     where + " cal alpha " + QByteArray::number(alpha(value(m, 0, "calcolour"))));
            QVERIFY2(value(m, 0, "triggertime").toLongLong() == s.trigger, where);
            QVERIFY2(m.longesttrigger() == QLatin1String(s.longest), where);
        }
    }

    // The longest trigger is kept across rows; a shorter one does not replace it.
    void longestTriggerOverRows()
    {
        RfidDataVisualiserModel m;
        m.reset();
        m.updateTagdata({rec(product)});
        // The product is missing from the next update for 2000 ms, which makes its trigger time
        // 2000 + 500 = 2500.
        RavelClock::advance(2000);
        m.updateTagdata({rec(unknown)});
        QCOMPARE(m.longesttrigger(), QStringLiteral("2.5 seconds"));
        RavelClock::advance(500);
        m.updateTagdata({rec(product)});
        // New EPCs are appended, so row 1 is the unknown tag. Its gap is 500 ms and its trigger
        // time 1000, below the 2500 already held by row 0.
        QCOMPARE(value(m, 1, "triggertime").toLongLong(), 1000);
        QCOMPARE(m.longesttrigger(), QStringLiteral("2.5 seconds"));
    }

    // Each row lists the updates in order, one inner list per update. The percentage is the reads
    // found times 100 divided by the number of updates.
    void foundPercent_data()
    {
        QTest::addColumn<QList<QStringList>>("updates");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("percent");
        QTest::newRow("every update") << QList<QStringList>{{product}, {product}} << 2 << "100";
        // 200 / 3 is 66.666, and the expected text is cut after two decimals; rounding would give
        // 66.67. Whole results carry no decimals, as in 100 and 25.
        QTest::newRow("two of three") << QList<QStringList>{{product}, {product}, {}} << 2 << "66.66";
        QTest::newRow("one of three") << QList<QStringList>{{product}, {}, {}} << 1 << "33.33";
        QTest::newRow("empty updates count") << QList<QStringList>{{product}, {}, {}, {}} << 1 << "25";
        // Reads are counted, not updates with a read: four reads over two updates give 200, so the
        // value is not limited to 100.
        QTest::newRow("twice per update") << QList<QStringList>{{product, product}, {product, product}} << 4 << "200";
        // 100 / 7 is 14.2857, another case where cutting (14.28) and rounding (14.29) differ.
        QTest::newRow("one of seven") << QList<QStringList>{{product}, {}, {}, {}, {}, {}, {}} << 1 << "14.28";
    }
    // The clock stands still here, so the result depends on the counts alone. The first update of
    // every data row holds the product, so there is a row to check, and repeated reads must not
    // add a second one.
    void foundPercent()
    {
        QFETCH(QList<QStringList>, updates);
        QFETCH(int, found);
        QFETCH(QString, percent);
        RfidDataVisualiserModel m;
        m.reset();
        for (const QStringList &u : updates)
            m.updateTagdata(recs(u));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(value(m, 0, "found").toInt(), found);
        QCOMPARE(value(m, 0, "foundpercent").toString(), percent);
    }

    // Which EPCs get a row and how they count, with and without
    // ignoreproductless.
    void productLookup_data()
    {
        QTest::addColumn<QString>("epc");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("producttags");
        QTest::newRow("product") << product << false << true << 1;
        QTest::newRow("product, ignoring") << product << true << true << 1;
        QTest::newRow("no transponder") << unknown << false << true << 0;
        QTest::newRow("no transponder, ignoring") << unknown << true << false << 0;
        // The expectations equal those of an EPC without transponder: a deleted one gives a plain
        // row, or none when productless tags are ignored.
        QTest::newRow("deleted transponder") << deleted << false << true << 0;
        QTest::newRow("deleted transponder, ignoring") << deleted << true << false << 0;
        QTest::newRow("transponder without product") << unlinked << false << true << 0;
        QTest::newRow("transponder without product, ignoring") << unlinked << true << false << 0;
    }
    void productLookup()
    {
        QFETCH(QString, epc);
        QFETCH(bool, ignore);
        QFETCH(bool, shown);
        QFETCH(int, producttags);
        RfidDataVisualiserModel m;
        m.reset();
        // The flag has to be set before the update, because whether an EPC gets a row is decided
        // while its read is handled.
        m.setIgnoreproductless(ignore);
        // Created after the reset, so it counts only what the update emits: one signal when the
        // total changes and none when the tag is left out.
        QSignalSpy total(&m, &RfidDataVisualiserModel::totaltagsChanged);
        m.updateTagdata({rec(epc)});
        QCOMPARE(m.rowCount(), shown ? 1 : 0);
        QCOMPARE(m.totaltags(), shown ? 1 : 0);
        QCOMPARE(total.count(), shown ? 1 : 0);
        QCOMPARE(m.totalproducttags(), producttags);
        // A row without product stays visible but carries an empty title and a product_id that
        // converts to false.
        if (shown && producttags == 0) {
            QCOMPARE(value(m, 0, "title").toString(), QString());
            QVERIFY(!value(m, 0, "product_id").toBool());
        }
    }

    // With ignoreproductless, an EPC without live transponder is looked up
    // once and skipped until reset; one whose transponder has no product is
    // looked up again at its next read.
    void ignoredUntilReset()
    {
        const QString later = QStringLiteral("E20000000000000000000009");
        const QString linkedLater = QStringLiteral("E2000000000000000000000A");
        // This EPC starts with a live transponder but no product, while the other one has no
        // transponder at all. Both stay hidden at first, for different reasons.
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (10, '%1', 0)").arg(linkedLater)));
        RfidDataVisualiserModel m;
        m.reset();
        m.setIgnoreproductless(true);
        m.updateTagdata({rec(later), rec(linkedLater)});
        QCOMPARE(m.rowCount(), 0);

        // Now both EPCs lead to product 7. Only the one that already had a transponder may appear
        // at the next read, since the other is remembered as ignored.
        QVERIFY(exec(QStringLiteral("INSERT INTO transponders (transponder_id, epc, status) VALUES (11, '%1', 0)").arg(later)));
        QVERIFY(exec("INSERT INTO productinstances (product_id, transponder_id, status) VALUES (7, 11, 0), (7, 10, 0)"));
        m.updateTagdata({rec(later), rec(linkedLater)});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(value(m, 0, "epc").toString(), linkedLater);
        // With productless tags ignored, each counted tag has a product, so the two totals agree.
        QCOMPARE(m.totaltags(), m.totalproducttags());

        // The reset drops the remembered EPC, so the same read that was skipped before now finds
        // its product.
        m.reset();
        m.updateTagdata({rec(later)});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(value(m, 0, "epc").toString(), later);
        // Takes the added rows out again, links first, since the database is shared with the other
        // tests.
        QVERIFY(exec("DELETE FROM productinstances WHERE transponder_id IN (10, 11)"));
        QVERIFY(exec("DELETE FROM transponders WHERE transponder_id IN (10, 11)"));
    }

    // The average signal per reader antenna is computed at most once a
    // second from the reads since the last window.
    void antennaBias()
    {
        RavelClock::setNowMs(t0 + 100000);
        RfidDataVisualiserModel m;
        m.reset();
        m.updateTagdata({rec(product, "COM3", 1, 61), rec(product, "COM3", 1, 64), rec(product, "10.0.0.5", 2, -7)});
        QVariantMap bias = value(m, 0, "antennabias").toMap();
        QCOMPARE(bias.size(), 2);
        // The reads are averaged per key of reader address and antenna number: (61 + 64) / 2 =
        // 62.5, cut to 62.
        QCOMPARE(bias.value("COM3:1").toInt(), 62);
        QCOMPARE(bias.value("10.0.0.5:2").toInt(), -7);
        // Computing the bias closes the window and empties the history with it.
        QVERIFY(value(m, 0, "antennahistory").toList().isEmpty());

        // Within the second: no new bias, the history grows.
        RavelClock::advance(600);
        m.updateTagdata({rec(product, "COM3", 2, 10), rec(product, "COM3", 2, 21)});
        // Only 600 ms have passed since the last computation, so the two new reads must not touch
        // the bias and are only collected.
        QCOMPARE(value(m, 0, "antennabias").toMap(), bias);
        const QVariantList history = value(m, 0, "antennahistory").toList();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(1).toMap().value("signalstrength").toInt(), 21);
        QCOMPARE(history.at(1).toMap().value("antenna").toInt(), 2);

        // The next window holds only the reads since the last one.
        RavelClock::advance(500);
        // Now 600 + 500 = 1100 ms have passed, more than a second, so this update computes a new
        // bias that includes its own read.
        m.updateTagdata({rec(product, "COM3", 2, 30)});
        bias = value(m, 0, "antennabias").toMap();
        // Antenna 1 and the other reader had no reads in this window, so their old averages
        // disappear and are not carried over.
        QCOMPARE(bias.keys(), QStringList{"COM3:2"});
        QCOMPARE(bias.value("COM3:2").toInt(), 20); // (10, then (10+21)/2=15, then (15*2+30)/3=20
        QVERIFY(value(m, 0, "antennahistory").toList().isEmpty());
        // Negative averages truncate toward zero.
        RavelClock::advance(1500);
        // The average is -5.5. Truncation gives -5, where rounding down would give -6.
        m.updateTagdata({rec(product, "COM3", 1, -5), rec(product, "COM3", 1, -6)});
        QCOMPARE(value(m, 0, "antennabias").toMap().value("COM3:1").toInt(), -5);
    }

    // Updates from plain EPC lists have no reader data. Such rows still get a product and found
    // counts, but reader and antenna read Unknown, and neither the tag totals nor the longest
    // trigger change.
    void bareEpcList()
    {
        RfidDataVisualiserModel m;
        m.reset();
        QSignalSpy total(&m, &RfidDataVisualiserModel::totaltagsChanged);
        m.updateEpcs({product, unknown});
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(total.count(), 0);
        QCOMPARE(m.totaltags(), 0);
        QCOMPARE(m.totalproducttags(), 0);
        QCOMPARE(value(m, 0, "reader").toString(), QStringLiteral("Unknown"));
        QCOMPARE(value(m, 0, "antenna").toString(), QStringLiteral("Unknown"));
        QCOMPARE(value(m, 0, "rssi").toString(), QString());
        QCOMPARE(value(m, 0, "title").toString(), QStringLiteral("Frame A"));
        QCOMPARE(value(m, 0, "foundpercent").toString(), QStringLiteral("100"));
        // The trigger time and its colour have no value at all until the row receives a real read.
        QVERIFY(!m.data(m.index(0, 0), RfidDataVisualiserModel::TriggerTimeRole).isValid());
        QVERIFY(!m.data(m.index(0, 0), RfidDataVisualiserModel::CalColourRole).isValid());
        QCOMPARE(m.longesttrigger(), QStringLiteral("None"));

        RavelClock::advance(1000);
        m.updateEpcs({product});
        // Row 1 is the unknown tag, missing from the second list: its gap is 1000 ms, and one find
        // in two updates gives 50.
        QCOMPARE(value(m, 1, "timesince").toLongLong(), 1000);
        QCOMPARE(value(m, 1, "foundpercent").toString(), QStringLiteral("50"));

        // A full read of a known EPC fills in the existing row. Both kinds of update share one
        // count, so found is 2 + 1 = 3.
        m.updateTagdata({rec(product, "COM7", 3)});
        QCOMPARE(value(m, 0, "reader").toString(), QStringLiteral("COM7"));
        QCOMPARE(value(m, 0, "antenna").toInt(), 3);
        QCOMPARE(value(m, 0, "found").toInt(), 3);
        QVERIFY(m.data(m.index(0, 0), RfidDataVisualiserModel::TriggerTimeRole).isValid());
    }

    // The model holds one row, so -1 and 1 are the indexes directly on either side of the valid
    // range.
    void getOutsideRows_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("rowCount") << 1;
    }
    // Outside its rows get() answers with a filler that holds only a light grey row colour, not
    // with an empty map.
    void getOutsideRows()
    {
        QFETCH(int, index);
        RfidDataVisualiserModel m;
        m.updateTagdata({rec(product)});
        const QVariantMap filler = m.get(index);
        QCOMPARE(filler.keys(), QStringList{"rowcolour"});
        QCOMPARE(filler.value("rowcolour").value<QColor>(), QColor("lightgrey"));
    }

    void resetSignals()
    {
        RfidDataVisualiserModel m;
        QSignalSpy total(&m, &RfidDataVisualiserModel::totaltagsChanged);
        QSignalSpy producttotal(&m, &RfidDataVisualiserModel::totalproducttagsChanged);
        QSignalSpy longest(&m, &RfidDataVisualiserModel::longesttriggerChanged);
        QSignalSpy resetSpy(&m, &QAbstractItemModel::modelReset);
        // Resetting an empty model still announces a model reset, but totals and trigger that do
        // not change send no signal.
        m.reset();
        QCOMPARE(total.count() + producttotal.count() + longest.count(), 0);
        QCOMPARE(resetSpy.count(), 1);

        m.updateTagdata({rec(product), rec(unknown)});
        // Drops the signals caused by the update, so the counts below belong to the second reset
        // alone.
        total.clear();
        producttotal.clear();
        longest.clear();
        m.reset();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(total.count(), 1);
        // The signal carries the new total, which is 0 after a reset.
        QCOMPARE(total.first().first().toInt(), 0);
        QCOMPARE(producttotal.count(), 1);
        QCOMPARE(longest.count(), 1);
        QCOMPARE(m.longesttrigger(), QStringLiteral("None"));

        // A new count starts: one update now gives 100 percent.
        m.updateTagdata({rec(unknown)});
        // Had the number of updates survived the reset, one find in two updates would give 50
        // here.
        QCOMPARE(value(m, 0, "foundpercent").toString(), QStringLiteral("100"));
        QCOMPARE(m.longesttrigger(), QStringLiteral("0.5 seconds"));
    }

    // Creates the model from QML source. The types have to be registered before the component is
    // created, or the import cannot be resolved.
    void registeredForQml()
    {
        registerModelQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.0\nimport com.merovant.ravel 1.0\n"
                          "RfidDataVisualiserModel { ignoreproductless: true }",
                          QUrl());
        // Declared after the engine and the component, so the object is destroyed before them.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The cast shows that the QML name leads to this very class, and the last check that the
        // property set in QML reached it.
        auto *m = qobject_cast<RfidDataVisualiserModel *>(object.data());
        QVERIFY(m);
        QVERIFY(m->ignoreproductless());
    }
};

RAVEL_TEST_MAIN(TestRfidDataVisualiserModel)
#include "tst_rfiddatavisualisermodel.moc"
