/*
 * Turns batches of seen tags into load and remove signals for products. doWork reads the clock and
 * the trigger once, hands the batch to one of two strategies and then reports how many products
 * are active. Both look tags up in the product map that updateProductMap fills, keep a time per
 * tag between batches and share the list of announced products. Timeouts are checked only inside
 * doWork, so batches, empty ones included, have to keep arriving for a product to time out.
 */
#include "display/ravelepcprocessor.h"

#include "app/core/database.h"
#include "display/displaylog.h"
#include "display/displaymodesettings.h"
#include "app/core/ravelclock.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

RavelEpcProcessor::RavelEpcProcessor(QObject *parent)
    : QObject(parent)
    , m_displaymode(new DisplayModeSettings(this))
{
}

void RavelEpcProcessor::followSettings(const DisplayModeSettings *settings)
{
    m_displaymode->follow(settings);
}

void RavelEpcProcessor::updateProductMap()
{
    qDebug() << "RavelController::updateProductMap called";
    // Takes one reload off the count without going below 0, also when noteQueuedReload raises it
    // meanwhile. With three queued, the calls read 3, 2 and 1, and only the last goes on to the
    // query; a direct call reads 0 and loads too.
    int queued = m_queuedReloads.load();
    while (queued > 0 && !m_queuedReloads.compare_exchange_weak(queued, queued - 1)) {
    }
    if (queued > 1)
        return; // a later reload is queued behind this one
    m_productmap.clear();

    QThread *thread = QThread::currentThread();
    QSqlQuery query(Database::connection());
    query.setForwardOnly(true);
    // The test on t.epc also drops instances without a transponder, as a NULL fails it. Keys are
    // kept as stored while the batches are upper-cased, so the epc column has to hold upper-case
    // text to match.
    if (!query.exec(QStringLiteral(
            "SELECT t.epc, p.product_id FROM productinstances AS pi "
            "LEFT JOIN products AS p ON pi.product_id = p.product_id "
            "LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id "
            "WHERE t.epc!='' AND pi.product_id!=0 GROUP BY t.epc"))) {
        qWarning() << "RavelEpcProcessor::updateProductMap QUERY FAILED:" << query.lastError().text();
        return;
    }
    while (query.next()) {
        if (thread->isInterruptionRequested()) {
            qDebug() << "RavelEpcProcessor::updateProductMap stopped: the thread ends";
            // Leaves no partly filled map behind.
            m_productmap.clear();
            return;
        }
        const QString epc = query.value(0).toString();
        const int product_id = query.value(1).toInt();
        m_productmap.insert(epc, product_id);
        qCDebug(lcDisplayTags) << "EPC MAP: " << epc << " - " << product_id;
    }
}

void RavelEpcProcessor::forgetTags()
{
    // No removeProduct goes out for the products dropped here; listeners only get the count 0.
    m_expected.clear();
    m_pickedup.clear();
    m_activeproducts.clear();
    m_rangecount.clear();
    m_inrange.clear();
    emit updateCurrentProducts(0);
}

void RavelEpcProcessor::doWork(QStringList epcs)
{
    qDebug() << "Inside RavelEpcProcessor::doWork";
    qCDebug(lcDisplayTags) << "doWork epcs: " << epcs;

    const qint64 now = RavelClock::nowMs();
    const QString trigger = m_displaymode->trigger();
    if (trigger == QLatin1String("On Pickup"))
        onPickup(epcs, now);
    else if (trigger == QLatin1String("In Range"))
        inRange(epcs, now);

    emit updateCurrentProducts(m_activeproducts.size());
    emit resultReady(QString());
}

void RavelEpcProcessor::onPickup(const QStringList &epcs, qint64 now)
{
    qDebug() << "m_displaymode->trigger==On Pickup";

    for (const QString &raw : epcs) {
        const QString epc = raw.toUpper();
        if (m_productmap.contains(epc)) {
            m_expected.insert(epc, now);
            qCDebug(lcDisplayTags) << "found valid tag!!!!!!!!!!!!!!";
        } else {
            qCDebug(lcDisplayTags) << "unknown tag";
        }
    }

    const qint64 delaypickup = m_displaymode->delaypickup();
    // The loop removes entries from m_expected, so it walks a copy, which also keeps the epc
    // reference valid. With a delay of 2000, a tag last seen at 1000 counts as picked up in the
    // first batch from 3001 on; seen again at 3500, it is back in m_expected and its product is
    // removed.
    const QMap<QString, qint64> expected = m_expected;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString &epc = it.key();
        qCDebug(lcDisplayTags) << "Expected Tag: " << epc << " Seen: " << it.value();

        // Seen again after a pickup: put back.
        if (m_pickedup.contains(epc)) {
            const int id = productOf(epc);
            emit removeProduct(id);
            m_activeproducts.removeAll(id);
            m_pickedup.remove(epc);
        }

        if (now - it.value() > delaypickup) {
            const int id = productOf(epc);
            if (m_activeproducts.contains(id)) {
                qDebug() << "ignore loadProduct: m_activeproducts already contains: " << id;
                qDebug() << "m_activeproducts: " << m_activeproducts;
            } else {
                qDebug() << "emit loadProduct: " << id;
                emit loadProduct(id);
                m_activeproducts.append(id);
            }
            m_pickedup.insert(epc, now);
            m_expected.remove(epc);
        }
    }

    // pickuplost is scaled by 1000 to fit the millisecond times; delaypickup above is compared as
    // it is.
    const qint64 lostAfter = m_displaymode->pickuplost() * 1000;
    QStringList lost;
    const QMap<QString, qint64> pickedup = m_pickedup;
    for (auto it = pickedup.cbegin(); it != pickedup.cend(); ++it) {
        if (now - it.value() > lostAfter) {
            const int id = productOf(it.key());
            emit removeProduct(id);
            m_activeproducts.removeAll(id);
            lost.append(it.key());
        }
    }
    for (const QString &epc : qAsConst(lost))
        m_pickedup.remove(epc);
}

void RavelEpcProcessor::inRange(const QStringList &epcs, qint64 now)
{
    qDebug() << "m_displaymode->trigger==In Range";

    bool loaded = false;
    for (const QString &raw : epcs) {
        qCDebug(lcDisplayTags) << "Saw: " << raw;
        const QString epc = raw.toUpper();
        auto counted = m_rangecount.find(epc);
        // A first sighting stores 0 and loads nothing; the next one makes it 1 and loads the
        // product, also when both are in one batch. At most one product loads per batch. A tag
        // whose product is unknown or already active stays in the count map and is tried again at
        // its next sighting.
        if (counted != m_rangecount.end()) {
            ++counted.value();
            if (counted.value() > 0 && !loaded) {
                const int id = productOf(epc);
                if (!m_activeproducts.contains(id) && id != 0) {
                    m_inrange.insert(epc, now);
                    m_rangecount.erase(counted);
                    qDebug() << "Attempting to load epc: " << epc << "product: " << id;
                    emit loadProduct(id);
                    m_activeproducts.append(id);
                    loaded = true;
                }
            }
        } else if (m_inrange.contains(epc)) {
            m_inrange.insert(epc, now);
        } else {
            m_rangecount.insert(epc, 0);
        }
    }

    const qint64 delayrange = m_displaymode->delayrange();
    const QMap<QString, qint64> inrange = m_inrange;
    for (auto it = inrange.cbegin(); it != inrange.cend(); ++it) {
        if (now - it.value() > delayrange) {
            const int id = productOf(it.key());
            m_inrange.remove(it.key());
            qDebug() << "Removing product: " << id;
            emit removeProduct(id);
            m_activeproducts.removeAll(id);
        }
    }
}
