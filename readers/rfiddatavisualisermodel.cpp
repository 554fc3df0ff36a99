/*
 * Holds each row as a map from role name to value and recalculates every row on each update.
 * updateTagdata() and updateEpcs() follow the same path: skip ignored EPCs, find the row through
 * m_rowOfEpc, then either update it or look the tag up in the database and append it.
 * refreshRows() then derives ages, percentages and colours, and after updateTagdata() also trigger
 * times and antenna averages. One clock reading serves a whole update, so a tag read in it has an
 * age of 0. Rows are only appended until reset() empties the model, which keeps the stored row
 * positions valid.
 */
#include "rfiddatavisualisermodel.h"

#include "app/ravelhelper.h"
#include "app/core/ravelclock.h"

#include <QColor>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// The order must match the Roles enum in the header: entry i serves role Qt::UserRole + 1 + i. A
// name added to only one of the two shifts or hides the roles after it.
const char *const roleNameList[] = {
    "epc", "product_id", "image", "sku", "title", "category", "brand", "rssi", "reader", "antenna",
    "found", "foundpercent", "lastseen", "timesince", "rowcolour", "longestgap", "formattedgap",
    "signalstrength", "antennabias", "antennahistory", "calcolour", "triggertime", "formattedtriggertime",
};
constexpr int roleCount = int(sizeof roleNameList / sizeof roleNameList[0]);

// The row keys must be spelled exactly as in roleNameList, because data() looks values up by the
// names in that list.
const QString kEpc = QStringLiteral("epc");
const QString kProductId = QStringLiteral("product_id");
const QString kImage = QStringLiteral("image");
const QString kSku = QStringLiteral("sku");
const QString kTitle = QStringLiteral("title");
const QString kCategory = QStringLiteral("category");
const QString kBrand = QStringLiteral("brand");
const QString kRssi = QStringLiteral("rssi");
const QString kReader = QStringLiteral("reader");
const QString kAntenna = QStringLiteral("antenna");
const QString kFound = QStringLiteral("found");
const QString kFoundPercent = QStringLiteral("foundpercent");
const QString kLastSeen = QStringLiteral("lastseen");
const QString kTimeSince = QStringLiteral("timesince");
const QString kRowColour = QStringLiteral("rowcolour");
const QString kLongestGap = QStringLiteral("longestgap");
const QString kFormattedGap = QStringLiteral("formattedgap");
const QString kSignalStrength = QStringLiteral("signalstrength");
const QString kAntennaBias = QStringLiteral("antennabias");
const QString kAntennaHistory = QStringLiteral("antennahistory");
const QString kCalColour = QStringLiteral("calcolour");
const QString kTriggerTime = QStringLiteral("triggertime");
const QString kFormattedTriggerTime = QStringLiteral("formattedtriggertime");

// The clamp matters when the clock steps back: an age of -300 ms works out as alpha 280 in
// refreshRows() and is held at 255.
QColor colourWithAlpha(const char *name, int alpha)
{
    QColor c{QString::fromLatin1(name)};
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

// Milliseconds as "<seconds> seconds", single precision, six significant digits.
QString secondsText(qint64 ms)
{
    const float seconds = float(ms) / 1000.0f;
    // The 'g' format drops trailing zeros, so 2000 gives "2 seconds" and 1500 gives "1.5 seconds".
    return QStringLiteral("%1 seconds").arg(QString::number(double(seconds), 'g', 6));
}

QVariantMap historyEntry(const QVariant &signalstrength, const QVariant &reader, const QVariant &antenna)
{
    QVariantMap entry;
    entry.insert(kSignalStrength, signalstrength);
    entry.insert(kReader, reader);
    entry.insert(kAntenna, antenna);
    return entry;
}

} // namespace

RfidDataVisualiserModel::RfidDataVisualiserModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int RfidDataVisualiserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RfidDataVisualiserModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : roleCount;
}

// The column plays no part: a cell answers by role alone. Roles outside the list, Qt::DisplayRole
// among them, give an empty value, as does a key the row doesn't hold yet.
QVariant RfidDataVisualiserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const int n = role - Qt::UserRole;
    if (n < 1 || n > roleCount)
        return QVariant();
    return m_rows.at(index.row()).value(QLatin1String(roleNameList[n - 1]));
}

QHash<int, QByteArray> RfidDataVisualiserModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < roleCount; ++i)
        roles.insert(Qt::UserRole + 1 + i, roleNameList[i]);
    return roles;
}

// An index out of range yields a map with just a row colour, so a caller can still paint
// something; the other keys are absent.
QVariantMap RfidDataVisualiserModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size()) {
        QVariantMap filler;
        filler.insert(kRowColour, QColor(QStringLiteral("lightgrey")));
        return filler;
    }
    return m_rows.at(index);
}

void RfidDataVisualiserModel::setIgnoreproductless(bool ignoreproductless)
{
    if (m_ignoreproductless == ignoreproductless)
        return;
    m_ignoreproductless = ignoreproductless;
    emit ignoreproductlessChanged(ignoreproductless);
}

void RfidDataVisualiserModel::setTotaltags(int totaltags)
{
    if (m_totaltags == totaltags)
        return;
    m_totaltags = totaltags;
    emit totaltagsChanged(totaltags);
}

void RfidDataVisualiserModel::setTotalproducttags(int totalproducttags)
{
    if (m_totalproducttags == totalproducttags)
        return;
    m_totalproducttags = totalproducttags;
    emit totalproducttagsChanged(totalproducttags);
}

// Sets only the displayed text. The number that decides whether a new trigger time is longer is
// m_longestTrigger, so the two have to change together.
void RfidDataVisualiserModel::setLongesttrigger(QString longesttrigger)
{
    if (m_longesttrigger == longesttrigger)
        return;
    m_longesttrigger = longesttrigger;
    emit longesttriggerChanged(longesttrigger);
}

void RfidDataVisualiserModel::reset()
{
    beginResetModel();
    m_rows.clear();
    m_rowOfEpc.clear();
    m_ignored.clear();
    // found counts restart with the rows, so the number of updates they are divided by has to
    // restart too.
    m_updates = 0;
    setTotaltags(0);
    setTotalproducttags(0);
    setLongesttrigger(QStringLiteral("None"));
    m_longestTrigger = 0;
    endResetModel();
}

// Fills the row in place. A true result means a transponder row matched; because of the left joins
// its product columns can still be null, which is why hasProduct() is a separate test.
bool RfidDataVisualiserModel::lookupProduct(const QString &epc, QVariantMap *row) const
{
    // The keys are set before the query runs, so a row has them all even when the query fails or
    // finds nothing.
    row->insert(kEpc, epc);
    for (const QString &key : {kProductId, kImage, kSku, kTitle, kCategory, kBrand})
        row->insert(key, QString());

    QSqlQuery query;
    query.prepare(QStringLiteral(
        "SELECT p.product_id, p.sku, p.title, c.title AS category, b.title AS brand, p.image "
        "FROM transponders AS t "
        "LEFT JOIN productinstances AS pi ON t.transponder_id=pi.transponder_id "
        "LEFT JOIN products AS p ON pi.product_id=p.product_id "
        "LEFT JOIN categories AS c ON p.category_id=c.category_id "
        "LEFT JOIN brands AS b ON p.brand_id=b.brand_id "
        "WHERE t.epc=:epc AND t.status=0 LIMIT 1"));
    query.bindValue(QStringLiteral(":epc"), epc);
    if (!query.exec()) {
        qDebug() << "RfidDataVisualiserModel::lookupProduct" << query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;
    // The positions follow the SELECT list, where image comes last: a column added or moved there
    // must be matched here.
    row->insert(kProductId, query.value(0));
    row->insert(kSku, query.value(1));
    row->insert(kTitle, query.value(2));
    row->insert(kCategory, query.value(3));
    row->insert(kBrand, query.value(4));
    row->insert(kImage, RavelHelper::getImageSmall(query.value(5)));
    return true;
}

// Null, zero and the empty text left by an unsuccessful lookup all count as no product.
bool RfidDataVisualiserModel::hasProduct(const QVariantMap &row)
{
    const QVariant id = row.value(kProductId);
    return !id.isNull() && id.toLongLong() != 0;
}

// The append must stand between beginInsertRows() and endInsertRows(), and the position is taken
// before it, so it is the new row's index.
void RfidDataVisualiserModel::appendRow(const QString &epc, const QVariantMap &row)
{
    const int at = m_rows.size();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    m_rowOfEpc.insert(epc, at);
    endInsertRows();
}

void RfidDataVisualiserModel::updateTagdata(QVariantList tagdata)
{
    // Counted before the rows are refreshed, so the percentage never divides by zero after an
    // update. An empty list counts as well: it lowers the percentages and ages the rows.
    ++m_updates;
    const qint64 now = RavelClock::nowMs();

    for (const QVariant &item : qAsConst(tagdata)) {
        const QVariantMap record = item.toMap();
        const QString epc = record.value(kEpc).toString();
        if (m_ignored.contains(epc))
            continue;
        const QVariant rssi = record.value(QStringLiteral("rssi"));
        const QVariant strength = record.value(QStringLiteral("scaledRssi"));
        const QVariant reader = record.value(QStringLiteral("readeraddress"));
        const QVariant antenna = record.value(QStringLiteral("antennaId"));

        const int at = m_rowOfEpc.value(epc, -1);
        if (at >= 0) {
            // The reference stays good because nothing is appended to m_rows before the continue.
            QVariantMap &row = m_rows[at];
            row.insert(kLastSeen, now);
            row.insert(kFound, row.value(kFound).toInt() + 1);
            row.insert(kRssi, rssi);
            row.insert(kSignalStrength, strength);
            row.insert(kReader, reader);
            row.insert(kAntenna, antenna);
            QVariantList history = row.value(kAntennaHistory).toList();
            // Reads pile up here until refreshRows() averages them and empties the list.
            history.append(historyEntry(strength, reader, antenna));
            row.insert(kAntennaHistory, history);
            continue;
        }

        QVariantMap row;
        const bool known = lookupProduct(epc, &row);
        // Remembering the EPC spares a database query on each later read. A known transponder
        // without a product is not remembered: it is looked up again at its next read, so a
        // product linked in the meantime lets it in.
        if (!known && m_ignoreproductless)
            m_ignored.insert(epc);
        // Views may read the row as soon as it is appended, before refreshRows() runs, so it
        // starts with usable values.
        row.insert(kFound, 1);
        row.insert(kLastSeen, now);
        row.insert(kTimeSince, qint64(0));
        row.insert(kRowColour, colourWithAlpha("orange", 255));
        row.insert(kRssi, rssi);
        row.insert(kSignalStrength, strength);
        row.insert(kReader, reader);
        row.insert(kAntenna, antenna);
        row.insert(kAntennaHistory, QVariantList{historyEntry(strength, reader, antenna)});

        const bool product = hasProduct(row);
        if (m_ignoreproductless && !product)
            continue;
        appendRow(epc, row);
        setTotaltags(m_totaltags + 1);
        if (product)
            setTotalproducttags(m_totalproducttags + 1);
    }

    // The window is tested only when tag data arrives, so averages can span more than a second if
    // updates are sparse.
    const bool biasWindow = now - m_lastBias > 1000;
    if (biasWindow)
        m_lastBias = now;
    refreshRows(now, true, biasWindow);
}

// Works from bare EPCs, so an existing row keeps its last signal, reader and antenna, and a new
// one gets placeholders that a later updateTagdata() read replaces.
void RfidDataVisualiserModel::updateEpcs(QStringList epcs)
{
    ++m_updates;
    const qint64 now = RavelClock::nowMs();

    for (const QString &epc : qAsConst(epcs)) {
        if (m_ignored.contains(epc))
            continue;
        const int at = m_rowOfEpc.value(epc, -1);
        if (at >= 0) {
            QVariantMap &row = m_rows[at];
            row.insert(kLastSeen, now);
            row.insert(kFound, row.value(kFound).toInt() + 1);
            continue;
        }

        QVariantMap row;
        const bool known = lookupProduct(epc, &row);
        if (!known && m_ignoreproductless)
            m_ignored.insert(epc);
        row.insert(kFound, 1);
        row.insert(kLastSeen, now);
        row.insert(kTimeSince, qint64(0));
        row.insert(kRowColour, colourWithAlpha("orange", 255));
        row.insert(kRssi, QString());
        row.insert(kReader, QStringLiteral("Unknown"));
        row.insert(kAntenna, QStringLiteral("Unknown"));
        if (m_ignoreproductless && !hasProduct(row))
            continue;
        appendRow(epc, row);
    }

    // Without the full refresh, the trigger values stay as they were and the collected antenna
    // history is left for the next updateTagdata().
    refreshRows(now, false, false);
}

void RfidDataVisualiserModel::refreshRows(qint64 now, bool full, bool biasWindow)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        QVariantMap &row = m_rows[i];
        const int found = row.value(kFound).toInt();
        // Cut, not rounded, to two decimals: found in 1 of 3 updates gives 33.33. The base is all
        // updates since the reset, not since the tag first appeared, and an EPC listed twice in
        // one update counts twice, so the figure can pass 100.
        const float percent = std::trunc(float(found) / float(m_updates) * 100.0f * 100.0f) / 100.0f;
        row.insert(kFoundPercent, QString::number(double(percent), 'g', 6));

        const qint64 timesince = now - row.value(kLastSeen).toLongLong();
        row.insert(kTimeSince, timesince);
        // Rows just read have an age of 0, so the gap grows only in updates that miss the tag.
        // Missed at 1000 ms and 2000 ms after its last read, a tag has a gap of 2000, which stays
        // when it is read again.
        const qint64 longestgap = qMax(row.value(kLongestGap).toLongLong(), timesince);
        row.insert(kLongestGap, longestgap);
        row.insert(kFormattedGap, secondsText(longestgap));
        // Fades linearly over three seconds: age 0 gives 255, 1500 gives 127, and 3000 or more
        // gives 0.
        const int rowAlpha = timesince <= 3000 ? int(255.0 - double(timesince) / 3000.0 * 255.0) : 0;
        row.insert(kRowColour, colourWithAlpha("orange", rowAlpha));

        if (full) {
            // The 500 ms margin also keeps the divisor below above zero for a tag with no gap yet.
            // With a longest gap of 1500 the trigger time is 2000, and an age of 1000 gives alpha
            // 127.
            const qint64 triggertime = longestgap + 500;
            row.insert(kTriggerTime, triggertime);
            const QString formattedtrigger = secondsText(triggertime);
            row.insert(kFormattedTriggerTime, formattedtrigger);
            const int calAlpha = timesince > triggertime
                ? 0
                : int(255.0f - float(timesince) / float(triggertime) * 255.0f);
            row.insert(kCalColour, colourWithAlpha("green", calAlpha));
            if (triggertime > m_longestTrigger) {
                m_longestTrigger = triggertime;
                setLongesttrigger(formattedtrigger);
            }

            if (biasWindow) {
                QVariantMap bias;
                QHash<QString, int> counts;
                const QVariantList history = row.value(kAntennaHistory).toList();
                for (const QVariant &h : history) {
                    const QVariantMap entry = h.toMap();
                    const QString key = QStringLiteral("%1:%2")
                                            .arg(entry.value(kReader).toString())
                                            .arg(entry.value(kAntenna).toInt());
                    const int n = ++counts[key];
                    const int previous = bias.value(key).toInt();
                    // A running average in whole numbers, cut at each step: strengths 10, 20 and
                    // 31 from one antenna give 10, then 15, then (15 * 2 + 31) / 3 = 20.
                    bias.insert(key, (previous * (n - 1) + entry.value(kSignalStrength).toInt()) / n);
                }
                row.insert(kAntennaBias, bias);
                // Emptying the history starts the next window afresh and bounds its growth. A row
                // with no reads in a window ends up with an empty average map.
                row.insert(kAntennaHistory, QVariantList());
            }
        }

        // The empty role list tells views that any role may have changed. It is sent for each row,
        // since ages move on even for tags not read.
        emit dataChanged(index(i, 0), index(i, roleCount - 1), {});
    }
}
