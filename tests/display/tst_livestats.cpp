/*
 * Feeds batches of tag reads to LiveStats under a clock the tests set themselves, then checks the
 * live table, its maxima and signals, and the rows written to the interactions and
 * interactionproducts tables. A test sets the clock, passes a batch through feed() and reads the
 * result with cell(), productRows() or visitRows(). Times are milliseconds from a fixed base, so
 * each limit can be tested on the exact value and one past it. A LiveStats counts tags in range
 * unless onPickup() switches it to counting tags that go away. Products and tags are added once,
 * while the log tables and settings are emptied before each test.
 */
#include "app/appsettings.h"
#include "app/core/sessionstate.h"
#include "app/ravelhelper.h"
#include "display/livestats.h"
#include "common/testenv.h"
#include "displayfixture.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

#include <limits>

#include <algorithm>

using namespace DisplayFixture;

namespace {

const QString A1 = epc(11); // product 1
const QString A2 = epc(12); // product 1
const QString B = epc(21);  // product 2
const QString Z = epc(31);  // product 3, deleted
const QString U = epc(41);  // product 1, untagged (tag status 1)
const QString X = epc(99);  // no tagged item

// Gives the text that the log should hold for a moment `ms` after the base. It uses the formatter
// of LiveStats itself, so pickupAndPutBack() also compares with a literal: at(1001) is "2026-03-02
// 09:00:01", without the millisecond.
QString at(qint64 ms)
{
    return LiveStats::timeText(QDateTime::fromMSecsSinceEpoch(baseMs() + ms, Qt::UTC));
}

// The columns of interactionproducts that the tests look at; duration is in whole seconds.
struct Row
{
    int interaction_id;
    int productinstance_id;
    QString start;
    QString end;
    int duration;
};

// Ordered by the table's own id, so the row written first is at index 0.
QList<Row> productRows()
{
    QList<Row> rows;
    QSqlQuery q(QStringLiteral("SELECT interaction_id, productinstance_id, start, end, duration "
                               "FROM interactionproducts ORDER BY interactionproduct_id"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt()});
    return rows;
}

// Each list holds interaction_id, device_id, start, end and duration, in that order, so at(2) is
// the start and at(4) the duration. A query that fails gives an empty list too, which is why
// failedVisitWriteLeavesNoOrphans() renames the table back before reading it.
QList<QVariantList> visitRows()
{
    QList<QVariantList> rows;
    QSqlQuery q(QStringLiteral("SELECT interaction_id, device_id, start, end, duration FROM interactions "
                               "ORDER BY interaction_id"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt()});
    return rows;
}

} // namespace

// The tests build their own LiveStats, so no table figures pass from one to the next. What they
// share is the database, the stored settings and the clock, which init() and cleanup() bring back
// to a known state.
class TestLiveStats : public QObject
{
    Q_OBJECT

    int m_a1 = 0;
    // The ids that addTag() returned, to be compared with productinstance_id in the written rows.
    int m_a2 = 0;
    int m_b = 0;

    // A batch read at `readAt` ms after the start, handled at `arriveAt`.
    static constexpr qint64 onTime = std::numeric_limits<qint64>::min();
    // The default for arriveAt is the lowest qint64 because 0 and negative offsets are real times
    // here: endLoggingWritesAllWithOneEnd() feeds a batch read at -1100 and handled at -900.
    static void feed(LiveStats &stats, qint64 readAt, const QStringList &epcs, qint64 arriveAt = onTime)
    {
        // The clock has to be set before the batch goes in, as its age is judged against the
        // current time while it is handled.
        RavelClock::setNowMs(baseMs() + (arriveAt == onTime ? readAt : arriveAt));
        stats.dataFeed(batch(baseMs() + readAt, epcs));
    }

    // The same tags read every 500 ms from `from` to `to`.
    static void feedEvery500(LiveStats &stats, qint64 from, qint64 to, const QStringList &epcs)
    {
        // Both ends are included: from 500 to 1500 gives batches at 500, 1000 and 1500. The step
        // is short enough to keep a tag in sight between two batches.
        for (qint64 t = from; t <= to; t += 500)
            feed(stats, t, epcs);
    }

    static QVariant cell(const LiveStats &stats, int row, const char *key)
    {
        // Roles are looked up by name, so the tests do not depend on their numbers. A name that
        // does not exist gives -1.
        const int role = stats.roleNames().key(QByteArray(key), -1);
        return stats.data(stats.index(row, 0), role);
    }

    // Finds a product's row by its id, or gives -1 if the product is not in the table.
    static int rowOf(const LiveStats &stats, int product_id)
    {
        for (int r = 0; r < stats.rowCount(); ++r)
            if (cell(stats, r, "product_id").toInt() == product_id)
                return r;
        return -1;
    }

    // A tag unseen for longer than minmissing counts as picked up, and one unseen for longer than
    // maxmissing as missing. Both limits are in milliseconds, and a time exactly equal to the
    // limit does not pass it.
    static void onPickup(LiveStats &stats, qlonglong minmissing, qlonglong maxmissing)
    {
        stats.setOnpickup(true);
        stats.setMinmissing(minmissing);
        stats.setMaxmissing(maxmissing);
    }

private slots:
    // A1 and A2 are two tags of one product, so tests can tell what is kept per tag from what is
    // kept per product. The last three tags must not lead to a row.
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(addLookups());
        QVERIFY(addProduct(1, "Aviator"));
        QVERIFY(addProduct(2, "Round"));
        QVERIFY(addProduct(3, "Square", 1));
        m_a1 = addTag(1, A1);
        m_a2 = addTag(1, A2);
        m_b = addTag(2, B);
        // An id of 0 would mean that the tag was not added, so all three must be non-zero.
        QVERIFY(m_a1 && m_a2 && m_b);
        QVERIFY(addTag(3, Z));
        QVERIFY(addTag(1, U, 1));
    }

    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(exec("DELETE FROM interactionproducts"));
        QVERIFY(exec("DELETE FROM interactions"));
        // tagsWithoutLiveProductAreIgnoredUntilReset() makes product 3 live, so it is marked
        // deleted again for the tests after it.
        QVERIFY(exec("UPDATE products SET status=1 WHERE product_id=3"));
    }

    // Runs after a failed test as well, so a clock stopped by one test does not carry over into
    // the next.
    void cleanup() { RavelClock::useSystemTime(); }

    // ---- the table ----

    void emptyTable()
    {
        LiveStats stats;
        QCOMPARE(stats.rowCount(), 0);
        QCOMPARE(stats.maxInteractions(), 0);
        // The table has no rows, so index() gives an invalid index, and data() must answer that
        // with an empty variant.
        QCOMPARE(stats.data(stats.index(0, 0), stats.roleNames().key("product_id")), QVariant());
    }

    void rowRoles_data()
    {
        QTest::addColumn<QByteArray>("name"); // a role name; "" the display role, "-" none of the table's
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("product_id") << QByteArray("product_id") << QVariant(1);
        QTest::newRow("gtin") << QByteArray("gtin") << QVariant(QStringLiteral("5012345000001"));
        QTest::newRow("sku") << QByteArray("sku") << QVariant(QStringLiteral("SKU1"));
        QTest::newRow("title") << QByteArray("title") << QVariant(QStringLiteral("Aviator"));
        QTest::newRow("category") << QByteArray("category") << QVariant(QStringLiteral("Frames"));
        QTest::newRow("brand") << QByteArray("brand") << QVariant(QStringLiteral("Ray"));
        QTest::newRow("manufacturer") << QByteArray("manufacturer") << QVariant(QStringLiteral("Lux"));
        QTest::newRow("colour1") << QByteArray("colour1") << QVariant(QStringLiteral("Black"));
        QTest::newRow("colour2") << QByteArray("colour2") << QVariant(QStringLiteral("Gold"));
        QTest::newRow("price") << QByteArray("price") << QVariant(10.5);
        // The fixture's product is expected to show whatever the helper gives for an empty image
        // name.
        QTest::newRow("image") << QByteArray("image") << RavelHelper::getImage(QStringLiteral(""));
        QTest::newRow("interactions") << QByteArray("interactions") << QVariant(1);
        // One sighting has no length yet: time is counted from one sighting to the next, so the
        // total and the average start at 0.
        QTest::newRow("totalduration") << QByteArray("totalduration") << QVariant(qlonglong(0));
        QTest::newRow("averageduration") << QByteArray("averageduration") << QVariant(0.0);
        QTest::newRow("display role") << QByteArray("") << QVariant();
        QTest::newRow("role of no column") << QByteArray("-") << QVariant();
    }

    void rowRoles()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, expected);
        LiveStats stats;
        const QList<int> roles = stats.roleNames().keys();
        // One above the highest role in use is a number that the table cannot know, whatever roles
        // it gains later.
        const int role = name.isEmpty() ? int(Qt::DisplayRole)
                         : name == "-"  ? *std::max_element(roles.begin(), roles.end()) + 1
                                        : stats.roleNames().key(name, -1);
        // Catches a row whose name is not a role of the table, which would otherwise be asked for
        // as role -1.
        QVERIFY(role != -1);
        QSignalSpy inserted(&stats, &QAbstractItemModel::rowsInserted);
        feed(stats, 0, {A1});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(stats.rowCount(), 1);
        QCOMPARE(stats.maxInteractions(), 1);
        QCOMPARE(stats.data(stats.index(0, 0), role), expected);
        QCOMPARE(stats.data(stats.index(0, stats.columnCount() - 1), role), expected); // every column alike
        QCOMPARE(stats.data(QModelIndex(), role), QVariant());
    }

    void durationsAndMaxima()
    {
        LiveStats stats; // In Range, threshold 5000
        QSignalSpy maxTotal(&stats, &LiveStats::maxTotalDurationChanged);
        // The total grows by 1500 ms for A2 and 3000 ms for A1, which makes 4500. The gap of A2
        // from 1500 to 7500 is over the threshold, so it adds an interaction but no time: 4500
        // over 3 interactions is 1500.
        feed(stats, 0, {A1, A2});                   // row added, then A2 counts a second interaction
        feedEvery500(stats, 500, 1500, {A1, A2});   // A2: 1500 ms
        feedEvery500(stats, 2000, 3000, {A1});      // A1: 3000 ms
        feed(stats, 7500, {A2});              // gap over the threshold: third interaction
        feed(stats, 7500, {A2});              // refreshes the figures, adds nothing
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 3);
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 4500LL);
        QCOMPARE(cell(stats, 0, "averageduration").toDouble(), 1500.0);
        QCOMPARE(stats.maxInteractions(), 3);
        QCOMPARE(stats.maxTotalDuration(), 4500LL);
        // Only a lower bound, because the average stood higher before the third interaction: 4500
        // over 2 is 2250, and a maximum does not come down again.
        QVERIFY(stats.maxAverageDuration() >= 1500.0);

        // The maxima stay when another row is lower, until reset.
        feed(stats, 8000, {B});
        // Product 2 now has one interaction and 500 ms, both below the maxima of product 1.
        feed(stats, 8500, {B});
        QCOMPARE(stats.rowCount(), 2);
        QCOMPARE(stats.maxTotalDuration(), 4500LL);
        QCOMPARE(stats.maxInteractions(), 3);

        QSignalSpy modelReset(&stats, &QAbstractItemModel::modelReset);
        // Counted just before the reset, so that the fall from 4500 to 0 can be checked to give a
        // single signal.
        const int changesBefore = maxTotal.size();
        stats.reset();
        QCOMPARE(modelReset.size(), 1);
        QCOMPARE(stats.rowCount(), 0);
        QCOMPARE(stats.maxInteractions(), 0);
        QCOMPARE(stats.maxTotalDuration(), 0LL);
        QCOMPARE(stats.maxAverageDuration(), 0.0);
        QCOMPARE(maxTotal.size(), changesBefore + 1);
    }

    // The row's figures after a run of batches ("ms:EPC,EPC"): the average
    // is the total over the interactions whenever either changes, and the
    // time a pick-up credits is in the total at once. Worked by hand: in
    // range A1 holds 1000 ms, then a gap over the threshold counts a second
    // interaction; on pick-up (minmissing 500) each pick-up credits 500 ms
    // and A1 held 200 ms more before going back.
    void figuresFollowEachChange_data()
    {
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QString>("expected"); // interactions|total|average
        QTest::newRow("in range, second interaction") << false << QStringList{"0:A1", "500:A1", "1000:A1", "7000:A1"}
                                                      << "2|1000|500";
        QTest::newRow("first pick-up") << true << QStringList{"0:A1,B", "501:B"} << "1|500|500";
        // The first pick-up gives 500 ms at 501 and 200 more at 701. The time from 701 until A1 is
        // back at 1000 is not added. At 1600 it has been away for 600 ms, which credits another
        // 500: 1200 over 2 is 600.
        QTest::newRow("second pick-up") << true << QStringList{"0:A1,B", "501:B", "701:B", "1000:A1,B", "1600:B"}
                                        << "2|1200|600";
        QTest::newRow("pick-up of another tag of the row")
            << true << QStringList{"0:A1,A2,B", "501:A2,B", "1000:A1,A2,B", "1600:A1,B"} << "2|1000|500";
    }
    void figuresFollowEachChange()
    {
        QFETCH(bool, pickup);
        QFETCH(QStringList, batches);
        QFETCH(QString, expected);
        const QHash<QString, QString> epcs{{"A1", A1}, {"A2", A2}, {"B", B}};
        LiveStats stats;
        if (pickup)
            onPickup(stats, 500, 60000);
        // "701:B" is split at the colon into the time 701 and the list of names after it, and each
        // name is replaced by its tag.
        for (const QString &b : batches) {
            QStringList tags;
            for (const QString &name : b.section(':', 1).split(','))
                tags << epcs.value(name);
            feed(stats, b.section(':', 0, 0).toLongLong(), tags);
        }
        const int row = rowOf(stats, 1);
        QVERIFY(row >= 0);
        // Joined into one string, so a failure shows all three figures side by side.
        QCOMPARE(QStringLiteral("%1|%2|%3")
                     .arg(cell(stats, row, "interactions").toInt())
                     .arg(cell(stats, row, "totalduration").toLongLong())
                     .arg(cell(stats, row, "averageduration").toDouble()),
                 expected);
    }

    // ---- On Pickup ----

    void pickupAndPutBack()
    {
        LiveStats stats;
        // B stays in every batch of this test as a tag that is never lifted, so a batch without A1
        // still shows that the reader is working.
        onPickup(stats, 1000, 60000);
        feed(stats, 0, {A1, B});
        feed(stats, 1000, {B}); // exactly minmissing: still on the shelf
        QCOMPARE(stats.rowCount(), 0);
        feed(stats, 1001, {B}); // picked up
        QCOMPARE(stats.rowCount(), 1);
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        // The pick-up is counted in the table at once, but there is no row in the log until the
        // interaction ends, so the id is still -1.
        QCOMPARE(stats.interaction_id(), -1);
        // The interaction starts with the batch that showed A1 to be gone, not with its last
        // sighting at 0. The total is counted differently: it is credited with the 1000 ms of
        // minmissing as well, hence 1999 at 2000.
        QCOMPARE(stats.interaction_start(), QDateTime::fromMSecsSinceEpoch(baseMs() + 1001, Qt::UTC));
        feed(stats, 2000, {B}); // in hand: 1000 + 999 ms
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 1999LL);
        feed(stats, 5000, {B, A1}); // put back after 3.999 s

        const QList<QVariantList> visits = visitRows();
        // From 1001 to 5000 is 3999 ms, which is cut to 3 whole seconds and not rounded to 4.
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits.at(0), (QVariantList{stats.interaction_id(), SessionState::deviceId(), at(1001),
                                             at(5000), 3}));
        const QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).interaction_id, stats.interaction_id());
        QCOMPARE(rows.at(0).productinstance_id, m_a1);
        QCOMPARE(rows.at(0).start, at(1001));
        QCOMPARE(rows.at(0).end, at(5000));
        QCOMPARE(rows.at(0).duration, 3);
        QCOMPARE(rows.at(0).start, QStringLiteral("2026-03-02 09:00:01"));
        QCOMPARE(stats.interaction_end(), QDateTime::fromMSecsSinceEpoch(baseMs() + 5000, Qt::UTC));
    }

    // A display whose clock runs 7 minutes ahead of the server's, as its
    // last sync measured: the visit's times are stored on the server's.
    void interactionTimesOnTheServersClock()
    {
        const qint64 fast = 7 * 60 * 1000;
        RavelClock::setServerOffsetMs(-fast);
        // A failed QCOMPARE leaves the function early; the guard clears the offset in that case
        // too, so later tests keep the right time.
        const auto clockRight = qScopeGuard([] { RavelClock::setServerOffsetMs(0); });
        LiveStats stats;
        onPickup(stats, 1000, 60000);
        feed(stats, 0, {A1, B});
        feed(stats, 1001, {B}); // picked up
        feed(stats, 5000, {B, A1}); // put back
        const QList<QVariantList> visits = visitRows();
        QCOMPARE(visits.size(), 1);
        // The pick-up at 09:00:01 on the display is 08:53:01 on the server. Both ends shift by the
        // same 7 minutes, so the duration stays at 3 seconds.
        QCOMPARE(visits.at(0).at(2).toString(), QStringLiteral("2026-03-02 08:53:01"));
        QCOMPARE(visits.at(0).at(3).toString(), QStringLiteral("2026-03-02 08:53:05"));
        const QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).start, QStringLiteral("2026-03-02 08:53:01"));
        QCOMPARE(rows.at(0).end, QStringLiteral("2026-03-02 08:53:05"));
        QCOMPARE(rows.at(0).duration, 3);
    }

    void pickupGoesMissingAndReturns()
    {
        LiveStats stats;
        // maxmissing is counted from the last sighting at 0, not from the pick-up at 1001, so the
        // limit of 5000 is passed at 5001.
        onPickup(stats, 1000, 5000);
        feed(stats, 0, {A1, B});
        feed(stats, 1001, {B}); // A1 in hand
        feed(stats, 3000, {B});
        feed(stats, 5000, {B}); // unseen 5000 ms: still in hand
        QCOMPARE(productRows().size(), 0);
        feed(stats, 5001, {B}); // missing: written, ending now
        QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).end, at(5001));
        // From the pick-up at 1001 to 5001 is exactly 4 seconds.
        QCOMPARE(rows.at(0).duration, 4);

        feed(stats, 8000, {B}); // missing tags stay missing while unseen
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        feed(stats, 9000, {A1, B}); // back on the shelf
        // A1 was back at 9000, which alone adds no interaction. Here it has been away for 1001 ms,
        // so this is a new pick-up and the second interaction.
        feed(stats, 10001, {B});    // picked up again
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 2);
        QCOMPARE(stats.maxInteractions(), 2);
    }

    // A busy interface thread holds batches back; they still arrive in
    // order and are handled at the time they were read.
    void heldUpBatchesAreNotLost()
    {
        LiveStats stats;
        onPickup(stats, 1000, 60000);
        for (qint64 t = 0; t <= 1000; t += 100)
            feed(stats, t, {A1, B});
        // Two seconds of batches reach the log only at 3000; the first batch
        // after the hold-up happens to miss A1. Dropping the held batches
        // would make A1 look picked up.
        for (qint64 t = 1100; t <= 3000; t += 100)
            feed(stats, t, {A1, B}, 3000);
        // A1 was last read at 3000, so it has been away for only 100 ms. Counted from the last
        // batch that came on time, at 1000, it would be 2100 ms and over the limit.
        feed(stats, 3100, {B});
        feed(stats, 3200, {A1, B});
        QCOMPARE(stats.rowCount(), 0);

        // A real pickup during a hold-up is still timed by the reads.
        for (qint64 t = 3300; t <= 4400; t += 100)
            feed(stats, t, {B}, 6000);
        // A1 was last read at 3200, so by read times it is picked up at 4300, the first batch more
        // than 1000 ms later, and is back at 4500.
        feed(stats, 4500, {B, A1}, 6000);
        feed(stats, 6100, {A1, B});
        QCOMPARE(productRows().size(), 0); // 0.2 s in hand: too short to be written
        QCOMPARE(stats.rowCount(), 1);
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        // The pick-up credits 1000 ms and the batch at 4400 adds 100. The interaction still counts
        // in the table although it is too short for the log.
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 1100LL);
    }

    void crossingBatchesKeepTimeForward()
    {
        LiveStats stats;
        onPickup(stats, 1000, 60000);
        feed(stats, 0, {A1, B});
        feed(stats, 1500, {B}); // A1 in hand, 1000 ms
        feed(stats, 2000, {B});
        feed(stats, 1900, {B}, 2000); // another reader's older batch
        // The older batch adds nothing and takes nothing away: the 1000 ms credited at 1500 and
        // the 500 up to 2000 remain.
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 1500LL);
        feed(stats, 2500, {B});
        // The next 500 ms are counted from 2000. Had the time gone back to 1900, the total would
        // be 2100.
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 2000LL);
    }

    // ---- In Range ----

    void inRangeInteractions()
    {
        LiveStats stats;
        stats.setMinloggedinteraction(3);
        feedEvery500(stats, 0, 4000, {A1}); // new tag: row and interaction at once
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        // The total runs from the first sighting to the latest one, so it equals the time of the
        // last batch.
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 4000LL);
        feed(stats, 5100, {B}); // A1 unseen 1100 ms: its interaction ends
        QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).productinstance_id, m_a1);
        QCOMPARE(rows.at(0).start, at(0));
        // The written end is the time of the batch that ended the interaction, not the last
        // sighting at 4000. So the log has 5 seconds, cut from 5.1, while the table stays at 4000
        // ms.
        QCOMPARE(rows.at(0).end, at(5100));
        QCOMPARE(rows.at(0).duration, 5);

        feed(stats, 7100, {A1}); // 2 s gap, within the threshold: duration only
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        // A1 was last seen at 4000, and the whole 3100 ms since then are added because they are
        // within the 5000 ms threshold, even though an interaction was written in between.
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 7100LL);
        feed(stats, 12101, {A1}); // gap above the threshold: new interaction
        // From 7100 to 12101 is 5001 ms, one more than the threshold allows.
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 2);
        feed(stats, 12200, {A2}); // another tag of a product in the table
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 3);
        QCOMPARE(stats.rowCount(), 2);
    }

    void shortInteractionCountsButIsNotWritten()
    {
        LiveStats stats;
        stats.setMinloggedinteraction(3);
        feedEvery500(stats, 0, 1000, {A1});
        // A batch without tags still carries its time, and that is enough to end interactions.
        // From 0 to 2999 is one millisecond short of the 3 second minimum.
        feed(stats, 2999, {}); // 2.999 s
        QCOMPARE(productRows().size(), 0);
        // No visit is written either: a visit row exists only when at least one product
        // interaction is long enough to log.
        QCOMPARE(visitRows().size(), 0);
        QCOMPARE(stats.interaction_id(), -1);
        QCOMPARE(cell(stats, 0, "interactions").toInt(), 1);
        QCOMPARE(cell(stats, 0, "totalduration").toLongLong(), 1000LL);
    }

    void visitsShareRowWithin30Seconds_data()
    {
        QTest::addColumn<int>("gapSecs");
        QTest::addColumn<int>("visits");
        QTest::newRow("30 s apart: one visit") << 30 << 1;
        QTest::newRow("31 s apart: two visits") << 31 << 2;
    }

    void visitsShareRowWithin30Seconds()
    {
        QFETCH(int, gapSecs);
        QFETCH(int, visits);
        LiveStats stats;
        stats.setMinloggedinteraction(3);
        feedEvery500(stats, 0, 4000, {A1});
        feed(stats, 5100, {}); // first customer written, visit ends at 5.1 s
        // The pause is measured from the end of the first visit at 5100. With 30 seconds the
        // second customer starts at 35100, with 31 at 36100.
        const qint64 second = 5100 + gapSecs * 1000;
        feedEvery500(stats, second, second + 4000, {B});
        feed(stats, second + 5100, {});

        const QList<QVariantList> rows = visitRows();
        QCOMPARE(rows.size(), visits);
        const QList<Row> products = productRows();
        QCOMPARE(products.size(), 2);
        // The second product row must point to the last visit, which is the shared row in one case
        // and the new one in the other.
        QCOMPARE(products.at(1).interaction_id, rows.last().at(0).toInt());
        if (visits == 1) {
            QCOMPARE(rows.at(0).at(2).toString(), at(0));
            QCOMPARE(rows.at(0).at(3).toString(), at(second + 5100));
            // A shared visit runs from the first customer's start to the second's end, pause
            // included: 40200 ms gives 40 seconds.
            QCOMPARE(rows.at(0).at(4).toInt(), int((second + 5100) / 1000));
        } else {
            QCOMPARE(rows.at(1).at(2).toString(), at(second));
            QCOMPARE(rows.at(1).at(4).toInt(), 5);
        }
    }

    // ---- end of logging, reset, ignored tags ----

    void endLoggingWritesAllWithOneEnd()
    {
        LiveStats stats;
        stats.setMinloggedinteraction(3);
        const QDateTime endBefore = stats.interaction_end();
        // Logging is ended before the first batch to show that an end with nothing open leaves
        // neither a row nor a new end time. That end still counts as a mark: batches read before
        // it are dropped.
        RavelClock::setNowMs(baseMs() - 1000);
        stats.endLogging(); // nothing under way
        QCOMPARE(stats.interaction_end(), endBefore);
        QCOMPARE(visitRows().size(), 0);
        feed(stats, -1100, {A1}, -900); // read before that end: not handled
        QCOMPARE(stats.rowCount(), 0);

        feedEvery500(stats, 0, 500, {A1});
        feedEvery500(stats, 1000, 2000, {A1, B});
        RavelClock::setNowMs(baseMs() + 4500);
        stats.endLogging();
        // Both tags are still open at 4500 and get that same end. A1 has run since 0 and has 4
        // seconds, B since 1000 and has 3, both within one visit.
        const QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).end, at(4500));
        QCOMPARE(rows.at(1).end, at(4500));
        QCOMPARE(rows.at(0).duration, 4);
        QCOMPARE(rows.at(1).duration, 3);
        QCOMPARE(visitRows().size(), 1);
        QCOMPARE(stats.interaction_end(), QDateTime::fromMSecsSinceEpoch(baseMs() + 4500, Qt::UTC));
        QCOMPARE(stats.rowCount(), 2); // the table stays

        // A batch read before the end, handled after it, starts nothing.
        feed(stats, 4400, {A2}, 4600);
        // If the late batch had opened an interaction for A2, this second end would write it as a
        // third row.
        RavelClock::setNowMs(baseMs() + 9000);
        stats.endLogging();
        QCOMPARE(productRows().size(), 2);
    }

    void resetDiscardsUnwritten()
    {
        LiveStats stats;
        // With a minimum of 0 any open interaction would be written, so finding no row below can
        // only be the effect of the reset.
        stats.setMinloggedinteraction(0);
        feedEvery500(stats, 0, 2000, {A1});
        stats.reset();
        QCOMPARE(stats.rowCount(), 0);
        RavelClock::setNowMs(baseMs() + 5000);
        stats.endLogging();
        QCOMPARE(productRows().size(), 0);
    }

    void tagsWithoutLiveProductAreIgnoredUntilReset()
    {
        LiveStats stats;
        // One tag of a deleted product, one that is no longer in use and one that is unknown: none
        // of them gives a row.
        feed(stats, 0, {Z, U, X});
        QCOMPARE(stats.rowCount(), 0);
        QVERIFY(exec("UPDATE products SET status=0 WHERE product_id=3"));
        feed(stats, 100, {Z});
        // The product is live by now, yet the tag is still ignored: its first lookup is
        // remembered, and neither another sighting nor a long gap repeats it.
        feed(stats, 6000, {Z});
        QCOMPARE(stats.rowCount(), 0);
        // The reset forgets the ignored tags, so the next sighting looks the product up again and
        // finds it live.
        stats.reset();
        feed(stats, 6100, {Z});
        QCOMPARE(stats.rowCount(), 1);
        QCOMPARE(cell(stats, 0, "product_id").toInt(), 3);
    }

    // ---- the batch's time element ----

    void batchTime_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<qint64>("arriveAt");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<qint64>("handledAt");
        // The read time is plain decimal text in milliseconds, placed first in the list ahead of
        // the tags.
        const QString read = QString::number(baseMs() + 1000);
        QTest::newRow("100 ms old") << QStringList{read, A1} << qint64(1100) << true << qint64(1000);
        QTest::newRow("101 ms old, handled at its read time")
            << QStringList{read, A1} << qint64(1101) << true << qint64(1000);
        // This row separates read time from arrival time clearly: the start must be the text for
        // 1000, five seconds before the one for 6000.
        QTest::newRow("5 s old, handled at its read time")
            << QStringList{read, A1} << qint64(6000) << true << qint64(1000);
        QTest::newRow("no time element") << QStringList{A1} << qint64(1500) << true << qint64(1500);
        QTest::newRow("23-character element is a time")
            << QStringList{QStringLiteral("00000%1").arg(baseMs() + 1000, 18, 10, QLatin1Char('0')).right(23), A1}
            << qint64(1050) << true << qint64(1000);
        // Text that is no number is taken as one more tag, which belongs to no product. The batch
        // then counts as read when it arrives.
        QTest::newRow("first element not a time is a tag") << QStringList{QStringLiteral("soon"), A1} << qint64(1000)
                                                           << true << qint64(1000);
    }

    void batchTime()
    {
        QFETCH(QStringList, tags);
        QFETCH(qint64, arriveAt);
        QFETCH(bool, handled);
        QFETCH(qint64, handledAt);
        LiveStats stats;
        // Lets endLogging() write the interaction whatever its length, so the handling time can be
        // read back as the start of the row.
        stats.setMinloggedinteraction(0);
        RavelClock::setNowMs(baseMs() + arriveAt);
        stats.dataFeed(tags);
        QCOMPARE(stats.rowCount(), handled ? 1 : 0);
        if (!handled)
            return;
        RavelClock::setNowMs(baseMs() + 9000);
        stats.endLogging();
        const QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).start, at(handledAt));
    }

    // ---- faults of the log ----

    void failedVisitWriteLeavesNoOrphans()
    {
        LiveStats stats;
        stats.setMinloggedinteraction(3);
        feedEvery500(stats, 0, 4000, {A1});
        // Without its table the visit row cannot be written, while interactionproducts is still
        // there. The product row must then be given up as well, since it would refer to no visit.
        QVERIFY(exec("ALTER TABLE interactions RENAME TO interactions_away"));
        feed(stats, 5100, {});
        QVERIFY(exec("ALTER TABLE interactions_away RENAME TO interactions"));
        QCOMPARE(productRows().size(), 0);
        QCOMPARE(stats.interaction_id(), -1);

        // B comes within 30 seconds and the visit is still open, so the write that succeeds now
        // keeps the start at 0 that the first customer gave it. The interaction of A1 is not
        // written later.
        feedEvery500(stats, 6000, 10000, {B});
        feed(stats, 11100, {});
        const QList<QVariantList> visits = visitRows();
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits.at(0).at(2).toString(), at(0));
        const QList<Row> rows = productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).productinstance_id, m_b);
        QCOMPARE(rows.at(0).interaction_id, visits.at(0).at(0).toInt());
    }

    // ---- properties ----

    void currenttagsCountsRecentSightings()
    {
        LiveStats stats;
        feed(stats, 0, {A1, X});
        feed(stats, 600, {B});
        RavelClock::setNowMs(baseMs() + 1000);
        // A sighting counts up to and including 1000 ms. X is counted too, although it belongs to
        // no product.
        QCOMPARE(stats.currenttags(), 3);
        RavelClock::setNowMs(baseMs() + 1001);
        // One millisecond later the sightings at 0 are too old and only B, seen at 600, is left.
        QCOMPARE(stats.currenttags(), 1);
    }

    // Each change is told: by a batch, by sightings growing old with no
    // batch arriving, and by a reset; an unchanged count is not.
    void currenttagsTellsEachChange()
    {
        LiveStats stats;
        QSignalSpy changed(&stats, &LiveStats::currenttagsChanged);
        // Gives the count that the latest signal carried, or -1 if there was none, which no real
        // count can be.
        auto last = [&changed] { return changed.isEmpty() ? -1 : changed.last().at(0).toInt(); };
        feed(stats, 0, {A1, X});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(last(), 2);
        // The same two tags again leave the count at 2, so there is no second signal.
        feed(stats, 400, {A1, X});
        QCOMPARE(changed.size(), 1);
        feed(stats, 600, {B});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(last(), 3);

        // A1 and X were last seen at 400, B at 600.
        RavelClock::setNowMs(baseMs() + 1401);
        // The test clock stands still at 1401, but wait() runs the event loop for up to 3 seconds
        // of real time, in which LiveStats must notice the change by itself. A1 and X are 1001 ms
        // old by then, B only 801.
        QVERIFY(changed.wait(3000));
        QCOMPARE(last(), 1);
        QCOMPARE(stats.currenttags(), 1);

        stats.reset();
        QCOMPARE(last(), 0);
        QCOMPARE(stats.currenttags(), 0);
    }

    void minloggedinteractionIsStored()
    {
        {
            // Written before the object is built, because the stored minimum is read on
            // construction.
            QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
            s.setValue("livestats/minloggedinteraction", 7);
        }
        LiveStats stats;
        QCOMPARE(stats.minloggedinteraction(), 7);
        QSignalSpy changed(&stats, &LiveStats::minloggedinteractionChanged);
        stats.setMinloggedinteraction(7);
        QCOMPARE(changed.size(), 0);
        stats.setMinloggedinteraction(2);
        QCOMPARE(changed.size(), 1);
        QSettings s(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        QCOMPARE(s.value("livestats/minloggedinteraction").toInt(), 2);
        TestEnv::clearSettings();
        // With the store emptied, a new object falls back to the built-in minimum of 3 seconds.
        QCOMPARE(LiveStats().minloggedinteraction(), 3);
    }

    // A fresh table counts in range, with a new interaction after a 5 s gap
    // (durationsAndMaxima); on pickup a product is in hand after 500 ms away.
    void pickupAfterTheStandardTimeAway()
    {
        LiveStats stats;
        // Only the mode is switched and neither limit is set, so the built-in one decides when A1
        // counts as picked up.
        stats.setOnpickup(true);
        feed(stats, 0, {A1, B});
        feed(stats, 500, {B}); // exactly the standard time away: still on the shelf
        QCOMPARE(stats.rowCount(), 0);
        feed(stats, 501, {B});
        QCOMPARE(stats.rowCount(), 1);
        QCOMPARE(cell(stats, 0, "product_id").toInt(), 1);
    }
};

RAVEL_TEST_MAIN(TestLiveStats)
#include "tst_livestats.moc"
