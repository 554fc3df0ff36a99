/*
 * Turns batches of tag reads into a product table with handling counts and durations, and into
 * interaction rows in the database. dataFeed() fixes the time of a batch and passes it to
 * onPickupFeed(), where a tag's absence means handling, or to inRangeFeed(), where its presence
 * does. Both look up new tags through resolveTag(), keep open handlings in m_activeinteractions
 * and collect those that ended for writeInteractions(). Product rows are grouped under one visit
 * row, which is reused across short gaps. endLogging() closes what is open; reset() forgets tags
 * and table without writing.
 */
#include "display/livestats.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "display/displaylog.h"
#include "app/core/ravelclock.h"
#include "readers/ravelreader.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Row keys, in role order from Qt::UserRole + 1.
const char *const roleKeys[] = {"product_id", "gtin",  "sku",          "title",         "category",
                                "brand",      "manufacturer", "colour1", "colour2",     "price",
                                "image",      "interactions", "totalduration", "averageduration"};
// The 14 keys give 14 roles, from Qt::UserRole + 1 to Qt::UserRole + 14. The order must match the
// role enum, since data() uses the distance from ProductIdRole as an index here.
constexpr int roleCount = int(sizeof(roleKeys) / sizeof(roleKeys[0]));

// A batch older than this on arrival was held up on its way here.
constexpr qint64 freshnessMs = 100;

// A tag seen this recently counts among the current tags.
constexpr qint64 currentWindowMs = 1000;

QDateTime utcAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

LiveStats::LiveStats(QObject *parent)
    : QAbstractTableModel(parent)
{
    SettingsStore settings;
    m_minloggedinteraction = settings.value(QStringLiteral("livestats/minloggedinteraction")).toInt();
    // Single shot, because updateCurrenttags() works out a new delay each time it runs.
    m_currenttagsExpiry.setSingleShot(true);
    connect(&m_currenttagsExpiry, &QTimer::timeout, this, &LiveStats::updateCurrenttags);
}

// Shifts a time by the whole seconds between the two clocks. A difference of 4 ms rounds to 0 and
// changes nothing; 1,600 ms rounds to 2 and adds 2,000 ms.
QString LiveStats::timeText(const QDateTime &utc)
{
    // The server's offset to the second: the two clocks are read a moment
    // apart, and a millisecond's difference must not move a time a second.
    const qint64 correction = qRound64((RavelClock::storedNowMs() - RavelClock::wallMs()) / 1000.0) * 1000;
    // Converted to UTC first, so a value held in local time does not put local hours into the
    // text.
    return utc.toUTC().addMSecs(correction).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---- table -------------------------------------------------------------

int LiveStats::rowCount(const QModelIndex &parent) const
{
    // A table cell has no children, so a valid parent gives 0 rows.
    return parent.isValid() ? 0 : m_productorder.size();
}

int LiveStats::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : roleCount;
}

QVariant LiveStats::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_productorder.size())
        return QVariant();
    if (role < ProductIdRole || role > AverageDurationRole)
        return QVariant();
    // The role alone picks the value and the column plays no part: ProductIdRole + 3 reads "title"
    // in any column.
    return m_product.value(m_productorder.at(index.row())).value(QLatin1String(roleKeys[role - ProductIdRole]));
}

QHash<int, QByteArray> LiveStats::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < roleCount; ++i)
        roles.insert(ProductIdRole + i, QByteArray(roleKeys[i]));
    return roles;
}

// Appends a product on its first interaction. Returns false when the query fails or finds no row
// with status 0, and resolveTag() then ignores the tag.
bool LiveStats::loadProductRow(int product_id)
{
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral(
        "SELECT p.product_id, p.gtin, p.sku, p.title, c.title AS category, b.title AS brand, "
        "m.title AS manufacturer, p.colour1, p.colour2, p.price, p.image FROM products AS p "
        "LEFT JOIN categories AS c ON p.category_id = c.category_id "
        "LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
        "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id "
        "WHERE p.product_id=:product_id AND p.status=0 LIMIT 1"));
    query.bindValue(QStringLiteral(":product_id"), product_id);
    if (!query.exec()) {
        qWarning() << "LiveStats: product query failed:" << query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;

    QVariantMap row;
    row.insert(QStringLiteral("product_id"), query.value(0).toInt());
    row.insert(QStringLiteral("gtin"), query.value(1).toString());
    row.insert(QStringLiteral("sku"), query.value(2).toString());
    row.insert(QStringLiteral("title"), query.value(3).toString());
    row.insert(QStringLiteral("category"), query.value(4).toString());
    row.insert(QStringLiteral("brand"), query.value(5).toString());
    row.insert(QStringLiteral("manufacturer"), query.value(6).toString());
    row.insert(QStringLiteral("colour1"), query.value(7).toString());
    row.insert(QStringLiteral("colour2"), query.value(8).toString());
    row.insert(QStringLiteral("price"), query.value(9).toDouble());
    row.insert(QStringLiteral("image"), RavelHelper::getImage(query.value(10)));
    // The row exists because an interaction has just begun, so it starts at 1 and the caller must
    // not count that one again.
    row.insert(QStringLiteral("interactions"), 1);
    row.insert(QStringLiteral("totalduration"), qlonglong(0));
    row.insert(QStringLiteral("averageduration"), 0.0);

    const int at = m_productorder.size();
    // Announced before the containers change, because rowCount() is read from m_productorder. The
    // map and the order list must gain the product together.
    beginInsertRows(QModelIndex(), at, at);
    m_product.insert(product_id, row);
    m_productorder.append(product_id);
    endInsertRows();
    if (m_maxInteractions < 1)
        setMaxInteractions(1);
    return true;
}

// Adds one interaction and then recomputes the durations, since the divisor of the average
// changed: 6,000 ms over 2 is 3,000, over 3 it is 2,000. It emits no dataChanged; callers follow
// it with productRowChanged().
void LiveStats::countInteraction(int product_id)
{
    auto row = m_product.find(product_id);
    if (row == m_product.end())
        return;
    const int interactions = row->value(QStringLiteral("interactions")).toInt() + 1;
    row->insert(QStringLiteral("interactions"), interactions);
    if (interactions > m_maxInteractions)
        setMaxInteractions(interactions);
    refreshDurations(product_id);
}

// Sums the durations of the product's tags. Two tags with 3,000 and 1,500 ms and 3 interactions
// give a total of 4,500 and an average of 1,500.
void LiveStats::refreshDurations(int product_id)
{
    auto row = m_product.find(product_id);
    if (row == m_product.end())
        return;
    qlonglong total = 0;
    for (const QString &epc : m_tagsbyproduct.value(product_id))
        total += m_tagduration.value(epc, 0);
    const int interactions = row->value(QStringLiteral("interactions")).toInt();
    const double average = interactions > 0 ? double(total) / interactions : 0.0;
    row->insert(QStringLiteral("totalduration"), total);
    row->insert(QStringLiteral("averageduration"), average);
    // The maxima only rise here. An average that falls leaves its maximum where it was until
    // clearTable() sets it to 0.
    if (total > m_maxTotalDuration)
        setMaxTotalDuration(total);
    if (average > m_maxAverageDuration)
        setMaxAverageDuration(average);
}

void LiveStats::productRowChanged(int product_id)
{
    const int r = m_productorder.indexOf(product_id);
    // An id that is not in the table, such as the 0 used for an unknown tag, is passed over.
    if (r < 0)
        return;
    const QModelIndex cell = index(r, 1);
    emit dataChanged(cell, cell);
}

// Sends no row signals of its own, so it has to run between beginResetModel() and endResetModel(),
// as in reset().
void LiveStats::clearTable()
{
    m_product.clear();
    m_productorder.clear();
    setMaxInteractions(0);
    setMaxTotalDuration(0);
    setMaxAverageDuration(0);
}

// ---- tracking ----------------------------------------------------------

int LiveStats::currenttags() const
{
    // Counted afresh at each call; m_currenttags only remembers the last announced number.
    const qint64 now = RavelClock::nowMs();
    return int(std::count_if(m_lastseen.cbegin(), m_lastseen.cend(),
                             [now](qint64 seen) { return now - seen <= currentWindowMs; }));
}

void LiveStats::updateCurrenttags()
{
    const qint64 now = RavelClock::nowMs();
    int count = 0;
    qint64 firstExpiry = -1;
    for (const qint64 seen : qAsConst(m_lastseen)) {
        if (now - seen > currentWindowMs)
            continue;
        ++count;
        // A tag still counts at exactly 1,000 ms, so it drops out one millisecond later. Seen at
        // 5,000, it expires at 6,001; at 5,400 the timer is set to 601 ms.
        const qint64 expiry = seen + currentWindowMs + 1;
        if (firstExpiry < 0 || expiry < firstExpiry)
            firstExpiry = expiry;
    }
    // With no current tag there is nothing to wait for. Otherwise the timer brings the count down
    // even if no further batch arrives.
    if (firstExpiry < 0)
        m_currenttagsExpiry.stop();
    else
        m_currenttagsExpiry.start(int(std::max<qint64>(firstExpiry - now, 1)));
    if (count != m_currenttags) {
        m_currenttags = count;
        emit currenttagsChanged(count);
    }
}

// Open interactions are dropped unwritten, so endLogging() has to come first where they should be
// kept. The feed time and the visit fields stay as they are.
void LiveStats::reset()
{
    beginResetModel();
    m_knowntags.clear();
    m_tagsbyproduct.clear();
    m_lastseen.clear();
    m_tagduration.clear();
    m_ignorelist.clear();
    m_onshelf.clear();
    m_inhand.clear();
    m_missing.clear();
    m_productinstances.clear();
    m_activeinteractions.clear();
    clearTable();
    endResetModel();
    // With m_lastseen empty this stops the timer and announces 0 if another count was shown
    // before.
    updateCurrenttags();
}

void LiveStats::dataFeed(QStringList tags)
{
    const qint64 arrival = RavelClock::nowMs();
    qDebug() << "LiveStats::dataFeed started: " << arrival << " tags: " << tags.size();

    // The batch is handled at the time it was read. A batch held up while
    // the interface thread was busy is still handled, in order, so that a
    // stall neither loses sightings nor makes every shelf tag look picked up.
    qint64 now = arrival;
    qint64 readAt = 0;
    // The first entry may be the read time of the batch and not a tag; it is taken off so that it
    // is not treated as one.
    if (!tags.isEmpty() && RavelReader::batchTime(tags.first(), &readAt)) {
        tags.removeFirst();
        const qint64 age = arrival - readAt;
        // Arriving at 10,000 and read at 9,500, a batch is dropped if logging ended at 9,600, but
        // handled if it ended at 9,400.
        if (age > freshnessMs && readAt <= m_endedat) {
            qDebug() << "LiveStats::dataFeed read before the end of logging, SKIPPING";
            return;
        }
        if (age > freshnessMs)
            qDebug() << "LiveStats::dataFeed Getting Old: " << age << " PROCESSING AT READ TIME";
        else
            qDebug() << "LiveStats::dataFeed Still New: " << age << " PROCESSING";
        // A read time ahead of the arrival is cut to the arrival, so no tag is marked as seen in
        // the future.
        now = std::min(readAt, arrival);
    }
    // Batches of several readers may cross: the time line does not run
    // backwards, unless the system clock itself was set back.
    if (arrival >= m_feedtime)
        now = std::max(now, m_feedtime);
    m_feedtime = now;
    const QDateTime nowUtc = utcAt(now);

    const int previousactive = m_activeinteractions.size();
    QSet<QString> tologandremove;
    if (m_onpickup)
        onPickupFeed(tags, now, tologandremove);
    else
        inRangeFeed(tags, now, tologandremove);

    // A visit begins or resumes when the open interactions go from none to some. After a gap of 30
    // seconds the earlier visit goes on; after 31 a new one starts.
    if (previousactive == 0 && !m_activeinteractions.isEmpty()) {
        if (m_interaction_end.isValid() && m_interaction_end.secsTo(nowUtc) > 30)
            m_interaction_id = 0;
        if (m_interaction_id == 0) {
            m_interaction_start = nowUtc;
            m_interaction_end = m_interaction_start;
            // The id has three states: 0 is no visit, -1 is begun but without a row, and above 0
            // is the row's key. writeInteractions() turns -1 into a key.
            m_interaction_id = -1;
            qDebug() << "\n\nNEW INTERACTION START: " << m_interaction_id << " => " << m_interaction_start;
        }
    }

    if (!tologandremove.isEmpty()) {
        qDebug() << "\nEND PRODUCT INTERACTION";
        QStringList ended = tologandremove.values();
        // The set has no fixed order, so sorting makes the order of the written rows repeatable.
        std::sort(ended.begin(), ended.end());
        writeInteractions(ended, nowUtc);
    }
    updateCurrenttags();
}

// Moves a tag between on shelf, in hand and missing by how long it has gone unread. Leaving the
// shelf opens an interaction; returning, or staying away too long, ends it.
void LiveStats::onPickupFeed(const QStringList &tags, qint64 now, QSet<QString> &tologandremove)
{
    qDebug() << "On Pickup Mode";
    const QDateTime nowUtc = utcAt(now);

    // Done first, so a tag in this batch has an unread time of 0 in the checks below.
    for (const QString &epc : tags) {
        qCDebug(lcDisplayTags) << "updating last seen: " << epc;
        m_lastseen.insert(epc, now);
    }
    const QSet<QString> inBatch(tags.cbegin(), tags.cend());

    // Walks a copy, so the iterators stay valid even if a slot reached by a signal from the loop
    // changes m_lastseen.
    const QHash<QString, qint64> lastseen = m_lastseen;
    for (auto it = lastseen.cbegin(); it != lastseen.cend(); ++it) {
        const QString &epc = it.key();
        const qint64 seen = it.value();
        if (m_ignorelist.contains(epc))
            continue;
        qCDebug(lcDisplayTags) << "Checking tag: " << epc;

        if (m_onshelf.contains(epc)) {
            qCDebug(lcDisplayTags) << "tag is onshelf:";
            // With m_minmissing at 2,000, a tag last read at 5,000 counts as picked up from 7,001
            // on.
            if (now - seen > m_minmissing) {
                m_onshelf.remove(epc);
                m_inhand.insert(epc);
                // Credits the waiting time before the pickup was noticed. It comes before the
                // counting and the lookup below, so both take it into the product's figures.
                m_tagduration[epc] += m_minmissing;
                if (m_knowntags.contains(epc)) {
                    const int product_id = m_knowntags.value(epc);
                    qCDebug(lcDisplayTags) << "tag known: " << epc;
                    m_activeinteractions.insert(epc, nowUtc);
                    countInteraction(product_id);
                    productRowChanged(product_id);
                } else {
                    // The database is asked only at the first pickup, so tags that just lie on the
                    // shelf cost no query.
                    resolveTag(epc, nowUtc);
                }
            }
        } else if (m_inhand.contains(epc)) {
            qCDebug(lcDisplayTags) << "tag is inhand:";
            // Measured from the last read, not from the pickup, so m_maxmissing includes the
            // m_minmissing wait.
            if (now - seen > m_maxmissing) {
                qCDebug(lcDisplayTags) << "tag moving from inhand to missing:";
                m_inhand.remove(epc);
                m_missing.insert(epc);
                tologandremove.insert(epc);
            } else if (inBatch.contains(epc)) {
                qCDebug(lcDisplayTags) << "tag returning to onshelf from inhand:";
                m_inhand.remove(epc);
                m_onshelf.insert(epc);
                tologandremove.insert(epc);
            } else {
                // The time since the previous batch: handled at 5,000 and now at 5,300, the tag
                // gains 300 ms.
                const qint64 held = now - m_lastfeed;
                qCDebug(lcDisplayTags) << "tag staying inhand and adding :" << held;
                m_tagduration[epc] += held;
                const int product_id = m_knowntags.value(epc, 0);
                refreshDurations(product_id);
                productRowChanged(product_id);
            }
        } else if (m_missing.contains(epc)) {
            qCDebug(lcDisplayTags) << "tag is missing:";
            // Its interaction ended when it went missing, so coming back only returns it to the
            // shelf.
            if (inBatch.contains(epc)) {
                m_missing.remove(epc);
                m_onshelf.insert(epc);
            }
        } else {
            qCDebug(lcDisplayTags) << "tag is completely new:";
            // A new tag begins on the shelf with no duration; it can count as picked up only after
            // it has been read here once.
            m_tagduration.insert(epc, 0);
            m_onshelf.insert(epc);
        }
    }
    // Set after the loop, because the in-hand branch still needs the time of the previous batch.
    m_lastfeed = now;
}

void LiveStats::inRangeFeed(const QStringList &tags, qint64 now, QSet<QString> &tologandremove)
{
    qDebug() << "In Range Mode";
    const QDateTime nowUtc = utcAt(now);

    for (const QString &epc : tags) {
        qCDebug(lcDisplayTags) << "checking tag: " << epc;
        auto known = m_knowntags.constFind(epc);
        if (known != m_knowntags.cend()) {
            qCDebug(lcDisplayTags) << "tag known: " << epc;
            const int product_id = known.value();
            const qint64 seen = m_lastseen.value(epc, 0);
            // With a threshold of 3,000, reads at 5,000 and 7,000 add 2,000 ms to one interaction;
            // a read at 11,000 leaves a gap of 4,000 and counts a new one.
            if (now - seen > m_threshold) {
                m_activeinteractions.insert(epc, nowUtc);
                countInteraction(product_id);
            } else {
                m_tagduration[epc] += now - seen;
                refreshDurations(product_id);
            }
            productRowChanged(product_id);
        } else {
            qCDebug(lcDisplayTags) << "tag not known: " << epc;
            if (!m_ignorelist.contains(epc)) {
                qCDebug(lcDisplayTags) << "not in ignore list: " << epc;
                m_tagduration.insert(epc, 0);
                resolveTag(epc, nowUtc);
            }
        }
        // Updated last, since the gap above is taken from the old value. Ignored tags are recorded
        // too and so count among the current tags.
        m_lastseen.insert(epc, now);
    }

    // Ends handlings unread for more than a second. They are only collected here, because
    // writeInteractions() removes entries from this same map.
    for (auto it = m_activeinteractions.cbegin(); it != m_activeinteractions.cend(); ++it) {
        const auto seen = m_lastseen.constFind(it.key());
        if (seen != m_lastseen.cend() && now - seen.value() > 1000)
            tologandremove.insert(it.key());
    }
    qDebug() << "m_product.size(): " << m_product.size();
}

// Finds the product of a tag and opens its first interaction. A tag that leads to no listed
// product goes to m_ignorelist and is not looked up again until reset().
void LiveStats::resolveTag(const QString &epc, const QDateTime &nowUtc)
{
    int product_id = 0;
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral(
        "SELECT pi.product_id, pi.productinstance_id FROM productinstances AS pi "
        "LEFT JOIN transponders AS t ON t.transponder_id = pi.transponder_id "
        "WHERE t.epc=:epc AND t.status=0 AND pi.status=0 LIMIT 1"));
    query.bindValue(QStringLiteral(":epc"), epc);
    if (!query.exec())
        qWarning() << "LiveStats: tag query failed:" << query.lastError().text();
    else if (query.next()) {
        product_id = query.value(0).toInt();
        m_productinstances.insert(epc, query.value(1).toInt());
    }

    if (product_id != 0) {
        qCDebug(lcDisplayTags) << "product_id found: " << product_id;
        // Taken before loadProductRow() adds the row, because the choice below depends on whether
        // the product was there already.
        const bool listed = m_product.contains(product_id);
        if (listed || loadProductRow(product_id)) {
            qCDebug(lcDisplayTags) << (listed ? "tag is new but matches known product: " : "inserted product: ") << epc;
            // The tag joins its product first, so the time credited to it
            // counts in the product's figures.
            m_knowntags.insert(epc, product_id);
            m_tagsbyproduct[product_id].append(epc);
            m_activeinteractions.insert(epc, nowUtc);
            // A row already listed needs its count raised. A new row starts at 1, so only its
            // durations are brought up to date.
            if (listed)
                countInteraction(product_id);
            else
                refreshDurations(product_id);
            productRowChanged(product_id);
            return;
        }
    }
    qDebug() << "no product_id found, ignoring: " << epc;
    m_ignorelist.insert(epc);
}

void LiveStats::writeInteractions(QStringList epcs, const QDateTime &end)
{
    qDebug() << "tologandremove: " << epcs;
    qDebug() << "m_activeinteractions: " << m_activeinteractions;

    QSqlDatabase db = Database::connection();
    // One visit row and its product rows are written together or not at all.
    const bool ownTransaction = Database::beginWrite(db);
    // Kept so that a failed write can put the visit back as it was.
    const int previousId = m_interaction_id;
    const QDateTime previousEnd = m_interaction_end;
    bool written = false;
    bool failed = false;

    for (const QString &epc : qAsConst(epcs)) {
        const auto active = m_activeinteractions.constFind(epc);
        if (active == m_activeinteractions.cend())
            continue;
        const QDateTime start = active.value();
        const qint64 secs = start.secsTo(end);

        // Shorter handlings get no row: 4 seconds with a minimum of 5 is dropped, exactly 5 is
        // written.
        if (!failed && secs >= m_minloggedinteraction) {
            // The visit row is created by the first product worth logging, so a visit of only
            // short handlings leaves none.
            if (m_interaction_id == -1) {
                const qint64 visitSecs = m_interaction_start.secsTo(end);
                QSqlQuery visit(db);
                visit.prepare(QStringLiteral("INSERT INTO interactions (device_id, start, end, duration) "
                                             "VALUES (:device_id, :start, :end, :duration)"));
                visit.bindValue(QStringLiteral(":device_id"), SessionState::deviceId());
                visit.bindValue(QStringLiteral(":start"), timeText(m_interaction_start));
                visit.bindValue(QStringLiteral(":end"), timeText(end));
                visit.bindValue(QStringLiteral(":duration"), visitSecs);
                const int id = visit.exec() ? visit.lastInsertId().toInt() : 0;
                if (id <= 0) {
                    qWarning() << "LiveStats: writing the interaction failed:" << visit.lastError().text();
                    failed = true;
                } else {
                    m_interaction_id = id;
                    m_interaction_end = end;
                    qDebug() << "\n\nINTERACTION GIVEN ID: " << m_interaction_id << " => " << m_interaction_start
                             << " - " << end << "(" << visitSecs << " secs)";
                }
            }
            if (!failed) {
                QSqlQuery product(db);
                product.prepare(QStringLiteral(
                    "INSERT INTO interactionproducts (interaction_id, productinstance_id, start, end, duration) "
                    "VALUES (:interaction_id, :productinstance_id, :start, :end, :duration)"));
                product.bindValue(QStringLiteral(":interaction_id"), m_interaction_id);
                product.bindValue(QStringLiteral(":productinstance_id"), m_productinstances.value(epc, 0));
                product.bindValue(QStringLiteral(":start"), timeText(start));
                product.bindValue(QStringLiteral(":end"), timeText(end));
                product.bindValue(QStringLiteral(":duration"), secs);
                if (product.exec()) {
                    written = true;
                } else {
                    qWarning() << "LiveStats: writing the product interaction failed:" << product.lastError().text();
                    failed = true;
                }
            }
        }
        // Leaves the map in every case, written or not, so the same handling is not passed in a
        // second time.
        m_activeinteractions.remove(epc);
    }

    // Stretches the visit to this end, but only if a product row was added. From 12:00:00 to
    // 12:01:10 the duration becomes 70 seconds, pauses included.
    if (!failed && written && m_interaction_id > 0) {
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE interactions SET end=:end, duration=:duration "
                                      "WHERE interaction_id=:interaction_id"));
        update.bindValue(QStringLiteral(":end"), timeText(end));
        update.bindValue(QStringLiteral(":duration"), m_interaction_start.secsTo(end));
        update.bindValue(QStringLiteral(":interaction_id"), m_interaction_id);
        if (update.exec()) {
            m_interaction_end = end;
        } else {
            qWarning() << "LiveStats: updating the interaction failed:" << update.lastError().text();
            failed = true;
        }
    }

    if (failed) {
        // Nothing of this write stays, so no product row lacks its visit;
        // a visit not yet written is written by the next write.
        if (ownTransaction)
            db.rollback();
        // If a visit row was inserted and rolled back, its id points at nothing. Going back to -1
        // makes the next write insert the visit again.
        m_interaction_id = previousId;
        m_interaction_end = previousEnd;
    } else if (ownTransaction) {
        db.commit();
    }
}

void LiveStats::endLogging()
{
    // Batches still on their way were read while logging ran; they must not
    // start interactions that nothing would end.
    const qint64 endMs = std::max(RavelClock::nowMs(), m_feedtime);
    // Set even when nothing is open, because dataFeed() compares late batches with it. The end is
    // never before the last feed time, so no handling ends before it began.
    m_endedat = endMs;
    if (m_activeinteractions.isEmpty())
        return;
    qDebug() << "\nEND ALL PRODUCT INTERACTIONS";
    qDebug() << "m_activeinteractions: " << m_activeinteractions;
    // The 30-second gap to the next visit is measured from here.
    m_interaction_end = utcAt(endMs);
    writeInteractions(m_activeinteractions.keys(), m_interaction_end);
}

// ---- properties --------------------------------------------------------

#define RAVEL_LIVESTATS_SETTER(Setter, member, type, signal)                                     \
    void LiveStats::Setter(type value)                                                           \
    {                                                                                            \
        if (member == value)                                                                     \
            return;                                                                              \
        member = value;                                                                          \
        emit signal(member);                                                                     \
    }

// Each generated setter returns on an equal value, then stores and signals. The maxima go through
// them as well, so charts or bindings hear only real changes.
RAVEL_LIVESTATS_SETTER(setThreshold, m_threshold, qlonglong, thresholdChanged)
RAVEL_LIVESTATS_SETTER(setMaxInteractions, m_maxInteractions, int, maxInteractionsChanged)
RAVEL_LIVESTATS_SETTER(setMaxTotalDuration, m_maxTotalDuration, qlonglong, maxTotalDurationChanged)
RAVEL_LIVESTATS_SETTER(setMaxAverageDuration, m_maxAverageDuration, double, maxAverageDurationChanged)
RAVEL_LIVESTATS_SETTER(setOnpickup, m_onpickup, bool, onpickupChanged)
RAVEL_LIVESTATS_SETTER(setMinmissing, m_minmissing, qlonglong, minmissingChanged)
RAVEL_LIVESTATS_SETTER(setMaxmissing, m_maxmissing, qlonglong, maxmissingChanged)
RAVEL_LIVESTATS_SETTER(setInteraction_id, m_interaction_id, int, interaction_idChanged)
RAVEL_LIVESTATS_SETTER(setInteraction_start, m_interaction_start, QDateTime, interaction_startChanged)
RAVEL_LIVESTATS_SETTER(setInteraction_end, m_interaction_end, QDateTime, interaction_endChanged)
#undef RAVEL_LIVESTATS_SETTER

void LiveStats::setMinloggedinteraction(int minloggedinteraction)
{
    // The value is in whole seconds, as writeInteractions() compares it with secsTo(). An
    // unchanged value causes neither a signal nor a write.
    if (m_minloggedinteraction == minloggedinteraction)
        return;
    m_minloggedinteraction = minloggedinteraction;
    emit minloggedinteractionChanged(m_minloggedinteraction);
    SettingsStore settings;
    // Stored at once and read back by the constructor, so the minimum carries over to the next
    // instance.
    settings.setValue(QStringLiteral("livestats/minloggedinteraction"), m_minloggedinteraction);
}
