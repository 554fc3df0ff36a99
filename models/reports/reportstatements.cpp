// The statements of the report types and the chart outputs built from their
// rows. Runs on whichever thread calls compute(), on that thread's own
// database connection.

#include "models/reports/reporttablemodel.h"

#include "app/core/database.h"
#include "app/core/logsafe.h"
#include "app/core/ravelclock.h"
#include "app/ravelhelper.h"
#include "models/reports/reportdays.h"
#include "models/reports/reportorders.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportData {

namespace {

// Returns a reference to function-local statics, built on first use, so nothing is copied per
// lookup. Each named list has 12 colours. Any other name, compared case-sensitively, gets the 30
// fallback colours, so the result is never empty; paletteColour() divides by its size and depends
// on that.
const QStringList &palette(const QString &name)
{
    static const QHash<QString, QStringList> named{
        {QStringLiteral("red"), {"#e94540", "#aa418d", "#e54072", "#783f6b", "#f25957", "#be4999", "#ea4f87", "#914577", "#f86e70", "#d673b7", "#f578a6", "#a45490"}},
        {QStringLiteral("blue"), {"#0093b1", "#3d96d4", "#3ca6a0", "#8dba00", "#61aec4", "#60a6e0", "#59ada6", "#a1c651", "#add2e4", "#abcef1", "#93c4c1", "#badc74"}},
        {QStringLiteral("yellow"), {"#ffe400", "#fec100", "#fe7c00", "#d16d23", "#ffec48", "#fece00", "#fe9611", "#e08135", "#ffed70", "#ffda5a", "#ffaa42", "#e69b5f"}},
        {QStringLiteral("lightblue"), {"#001830", "#0b4669", "#2b6f92", "#2f89aa", "#52a9c5", "#74d9eb", "#47586a", "#4f7a93", "#6697b0", "#69aac2", "#82c1d5", "#9be4f1"}},
        {QStringLiteral("green"), {"#07423c", "#04574f", "#177871", "#349b97", "#73c5af", "#a5dfc9", "#4c7772", "#4a8680", "#589e99", "#6db7b4", "#9ad5c5", "#bee8d8"}},
        {QStringLiteral("brown"), {"#321e1d", "#4c2212", "#563a2e", "#b46f48", "#d8b285", "#7a5547", "#6b5d5c", "#7e6054", "#857168", "#c9977b", "#e3c7a7", "#9f847a"}},
        {QStringLiteral("purple"), {"#2e0726", "#49103d", "#61285b", "#7e4780", "#a86fb6", "#c299df", "#684c62", "#7c5373", "#8d6489", "#a27aa3", "#c097ca", "#d3b5e8"}},
    };
    static const QStringList fallback{
        "#ff0000", "#ffbf00", "#a7bf8f", "#00cccc", "#00238c", "#ff8080", "#ffefbf", "#68a629", "#00a6a6", "#bf80ff",
        "#f20000", "#997c26", "#26331a", "#435959", "#39264d", "#997373", "#66604d", "#7fff9f", "#0040ff", "#ff00bf",
        "#7f0000", "#403000", "#1a662d", "#809fff", "#ffbfef", "#400000", "#7fff00", "#00ffff", "#737c99", "#994d86"};
    const auto it = named.constFind(name);
    return it == named.constEnd() ? fallback : *it;
}

// Shared by the totals and the grouped figures, so that both count the same rows. Filter fragments
// and callers refer to the aliases ip, i, pi and p. The left joins keep a pick-up whose instance
// or product has no row, unless a filter drops it.
const char *pickupSource =
    "FROM interactionproducts AS ip LEFT JOIN interactions AS i ON ip.interaction_id = i.interaction_id "
    "LEFT JOIN productinstances AS pi ON ip.productinstance_id = pi.productinstance_id "
    "LEFT JOIN products AS p ON pi.product_id=p.product_id ";

// The upper bound is the start of the day after rangeend and is exclusive: 1 to 3 May runs from
// the start of 1 May to just before the start of 4 May. It is tested on ip.end, so a pick-up that
// runs past that moment is left out. The dev and prod fragments are appended as they are, so each
// must be empty or a complete condition starting with AND and ending in a space.
QString pickupWhere(const FilterSnapshot &f)
{
    // The range's local days, as stored UTC times.
    return QStringLiteral("WHERE ip.start >= '%1' AND ip.end < '%2' ")
               .arg(ReportDays::dayStart(f.rangestart), ReportDays::dayStart(f.rangeend.addDays(1)))
        + f.dev + f.prod;
}

// Ends inside the WHERE clause, so a caller may append GROUP BY directly. Orders without a
// quantity row are dropped by the NOT NULL test in spite of the left join. The days come from
// start and end here, not from rangestart and rangeend as for pick-ups.
QString salesSource(const FilterSnapshot &f)
{
    return QStringLiteral("FROM orders AS o LEFT JOIN quantityproducts AS qp ON o.quantity_id=qp.quantity_id "
                          "LEFT JOIN products AS p ON p.product_id=qp.product_id WHERE qp.quantity_id IS NOT NULL "
                          "AND ")
        + ReportOrders::sale() + QStringLiteral(" AND ") + ReportDays::within(QStringLiteral("o.saledate"), f.start, f.end)
        + QLatin1Char(' ') + f.loc + f.prod;
}

// One sink per thread, null by default: recording on one thread does not pick up statements run on
// another.
thread_local QStringList *t_sink = nullptr;

// SQL: a share in percent, to the two decimals the report pages write
// shares in (their rings and tables).
QString shownShare(const QString &part, const QString &whole)
{
    // The caller must pass a whole that is a real number, such as 8.0: 3 of 8.0 gives 37.5, while
    // SQLite would divide the integers 3/8 to 0. A whole of 0.0 gives NULL, not an error.
    return QStringLiteral("ROUND((%1/%2)*100, 2)").arg(part, whole);
}

// Runs a statement; a failure is logged with its error and yields no rows.
bool run(QSqlQuery &q, const QString &sql, const QVariantMap &binds = {})
{
    // Noted before it runs, so a statement that fails is recorded too.
    noteStatement(sql, binds);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        // Values are bound only once prepare() has succeeded; if it fails, ok stays false and the
        // error is logged below.
        ok = q.prepare(sql);
        if (ok) {
            for (auto it = binds.begin(); it != binds.end(); ++it)
                q.bindValue(it.key(), it.value());
            ok = q.exec();
        }
    }
    if (!ok)
        qWarning() << "Report statement failed:" << q.lastError().text() << sql;
    return ok;
}

// Reads the first column of the first row. A failed statement, no row and a NULL, such as SUM()
// over nothing, all end up as 0, so a caller cannot tell them apart.
qint64 firstInteger(const QString &sql)
{
    QSqlQuery q(Database::connection());
    if (!run(q, sql) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Like firstInteger(), but keeps decimals, which sums of prices need.
double firstNumber(const QString &sql)
{
    QSqlQuery q(Database::connection());
    if (!run(q, sql) || !q.next())
        return 0;
    return q.value(0).toDouble();
}

QList<QVariantMap> readRows(QSqlQuery &q)
{
    QList<QVariantMap> rows;
    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << rec.fieldName(c);
    while (q.next()) {
        QVariantMap row;
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            // The image column is the one value that is converted on the way; the rest are passed
            // on as the driver returns them.
            row.insert(names.at(c), names.at(c) == QLatin1String("image") ? RavelHelper::getImage(v) : v);
        }
        rows.append(row);
    }
    return rows;
}

QList<QVariantMap> select(const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(Database::connection());
    // Has to be set before the statement runs. The rows are read once from first to last, so the
    // driver need not cache them for going back.
    q.setForwardOnly(true);
    if (!run(q, sql, binds))
        return {};
    return readRows(q);
}

// One series in the form the charts take: n = 1 gives the first location's label and colour, any
// other number the second's.
QVariantMap dataset(int n, const QVariantList &data)
{
    const bool first = n == 1;
    const QString rgb = first ? QStringLiteral("151,187,205") : QStringLiteral("151,187,150");
    return QVariantMap{{QStringLiteral("label"), first ? QStringLiteral("Location 1") : QStringLiteral("Location 2")},
                       {QStringLiteral("fillColor"), QStringLiteral("rgba(%1,0.2)").arg(rgb)},
                       {QStringLiteral("strokeColor"), QStringLiteral("rgba(%1,1)").arg(rgb)},
                       {QStringLiteral("highlightFill"), QStringLiteral("#fff")},
                       {QStringLiteral("highlightStroke"), QStringLiteral("rgba(%1,1)").arg(rgb)},
                       {QStringLiteral("data"), data}};
}

QVariantMap chartMap(const QVariantList &labels, const QVariantList &datasets)
{
    return QVariantMap{{QStringLiteral("labels"), labels},
                       {QStringLiteral("datasets"), datasets},
                       {QStringLiteral("scaleBeginAtZero"), true},
                       {QStringLiteral("scaleStartValue"), 0}};
}

// Parallel lists for the chart maps. L, V1 and V2 cover every row; L1 with V1w, and L2 with V2w,
// hold only the days inside the first or second filter's own range. A label and its value must be
// appended together, since they are matched by position.
struct Lists
{
    QVariantList L, V1, V2, L1, V1w, L2, V2w;
};

// The combined chart gets its second series only when a second location is set. The two single
// charts are built in either case and are empty when their lists are, as for the ranking, which
// fills only L, V1 and V2.
void buildChartMaps(const Snapshot &s, const Lists &l, Result &r)
{
    QVariantList sets{dataset(1, l.V1)};
    if (!s.filter2location.isEmpty())
        sets << dataset(2, l.V2);
    r.chartdata = chartMap(l.L, sets);
    r.chartdata1 = chartMap(l.L1, {dataset(1, l.V1w)});
    r.chartdata2 = chartMap(l.L2, {dataset(2, l.V2w)});
    r.charts = true;
}

// Both ends count as inside. An invalid day or range gives false, so an unset second filter
// collects no points.
bool within(const QDate &d, const FilterSnapshot &f)
{
    return d.isValid() && f.rangestart.isValid() && f.rangeend.isValid() && d >= f.rangestart && d <= f.rangeend;
}

// The x value of a chart point: local midnight of an ISO day in milliseconds since the epoch.
qreal dayMsecs(const QString &day)
{
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch();
}

// ---- product tables ----

QString productTableStatement(const Snapshot &s)
{
    const FilterSnapshot &a = s.f[0];
    const FilterSnapshot &b = s.f[1];
    if (s.type == QLatin1String("sales")) {
        // Units sold per product for one filter. Wrapped in parentheses, so it can be joined as a
        // table.
        auto inner = [](const FilterSnapshot &f) {
            return QStringLiteral("(SELECT qp.product_id, SUM(qp.`total`) AS totalsales ") + salesSource(f)
                + QStringLiteral("GROUP BY qp.product_id)");
        };
        // The totals come from left joins, so a product sold under one filter only is NULL on the
        // other side: IFNULL shows it as 0 and the WHERE keeps it. SQLite sorts NULL as smallest,
        // so with DESC products sold only under the second filter come last.
        return QStringLiteral("SELECT prod.*, b.title AS brand, IFNULL(locationa.totalsales,0) AS total1, "
                              "IFNULL(locationb.totalsales,0) AS total2 FROM products AS prod "
                              "LEFT JOIN brands AS b ON b.brand_id=prod.brand_id LEFT JOIN ")
            + inner(a) + QStringLiteral(" as locationa ON locationa.product_id=prod.product_id LEFT JOIN ") + inner(b)
            + QStringLiteral(" as locationb ON locationb.product_id=prod.product_id "
                             "WHERE prod.status=0 AND (locationa.totalsales>0 OR locationb.totalsales>0) "
                             "ORDER BY locationa.totalsales DESC, prod.sku ASC");
    }
    // Both remaining kinds, interactions and productinteractions, count rows and thus share one
    // statement.
    const bool duration = s.type == QLatin1String("duration");
    // A decimal average, to two decimals.
    const QString figure = duration ? QStringLiteral("ROUND(AVG(ip.duration), 2) AS numinteractions")
                                    : QStringLiteral("COUNT(*) AS numinteractions");
    // The average takes in each pick-up that starts in the range, even if it ends later; the count
    // also requires its end to lie before the upper bound.
    auto cond = [duration](const FilterSnapshot &f) {
        return (duration ? QStringLiteral("WHERE ip.start >= '%1' AND ip.start < '%2' ")
                         : QStringLiteral("WHERE ip.start >= '%1' AND ip.end < '%2' "))
                   .arg(ReportDays::dayStart(f.rangestart), ReportDays::dayStart(f.rangeend.addDays(1)))
            + f.dev + f.prod;
    };
    // One row per product for one filter. A pick-up whose instance is not found has a NULL
    // product_id and forms a group of its own; the final statement therefore joins with IS, which
    // matches NULL to NULL where = would not.
    auto side = [&](const FilterSnapshot &f) {
        return QStringLiteral("SELECT pi.product_id, ") + figure
            + QStringLiteral(" FROM `interactionproducts` AS ip LEFT JOIN productinstances AS pi ON ip.productinstance_id=pi.productinstance_id "
                             "LEFT JOIN products AS p ON p.product_id=pi.product_id "
                             "LEFT JOIN interactions AS i ON ip.interaction_id=i.interaction_id ")
            + cond(f) + QStringLiteral("GROUP BY pi.product_id");
    };
    // Every product picked up at either location: the union of both sides.
    const QString A = side(a);
    const QString B = side(b);
    // (Each side computed once; no FULL OUTER JOIN, so older SQLite runs it.)
    return QStringLiteral("WITH locationa AS (") + A + QStringLiteral("), locationb AS (") + B
        + QStringLiteral(") SELECT p.*, br.title AS brand, u.product_id, IFNULL(locationa.numinteractions,0) AS total1, "
                         "IFNULL(locationb.numinteractions,0) AS total2 FROM (SELECT product_id FROM locationa "
                         "UNION SELECT product_id FROM locationb) AS u "
                         "LEFT JOIN locationa ON locationa.product_id IS u.product_id "
                         "LEFT JOIN locationb ON locationb.product_id IS u.product_id "
                         "LEFT JOIN products AS p ON p.product_id=u.product_id LEFT JOIN brands AS br ON br.brand_id=p.brand_id "
                         "ORDER BY p.brand_id, p.title");
}

// ---- daily charts ----

void dailyChart(const Snapshot &s, Result &r)
{
    const bool sales = s.type == QLatin1String("saleschart");
    // The chart spans both ranges: 3 to 9 May and 1 to 5 May give 1 to 9 May. A second filter
    // without a valid start leaves the first one's range in place.
    QDate low = s.f[0].rangestart;
    if (s.f[1].rangestart.isValid() && s.f[1].rangestart < low)
        low = s.f[1].rangestart;
    QDate high = s.f[0].rangeend;
    if (s.f[1].rangestart.isValid() && s.f[1].rangeend > high)
        high = s.f[1].rangeend;
    // Builds the per-day figures of filter n, 0 or 1. Every variant must return a day column that
    // equals calendar_table.dt as text, named intdate, or saleday for sales, because the outer
    // joins use those names. Each arg() call works on its own literal before the fragments are
    // added, so a percent sign inside a fragment is not taken for a placeholder.
    auto perDay = [&](int n) {
        const FilterSnapshot &f = s.f[n];
        // Each row on the local day of its stored UTC time.
        QString column = QStringLiteral("i.start");
        if (sales)
            column = QStringLiteral("o.saledate");
        else if (s.type == QLatin1String("productinteractionschart"))
            column = QStringLiteral("ip.start");
        const QString day = ReportDays::localDay(column, low, high);
        if (s.type == QLatin1String("interactionschart"))
            return QStringLiteral("SELECT COUNT(*) AS interactions, %1 AS intdate FROM interactions AS i WHERE 1 ").arg(day) + f.dev
                + f.intprod
                + QStringLiteral("AND start>='%1' AND end<'%2' GROUP BY intdate")
                      .arg(ReportDays::dayStart(f.rangestart), ReportDays::dayStart(f.rangeend.addDays(1)));
        // The placeholders take the filter's number, :f1start for n = 0 and :f2start for n = 1, so
        // both halves can stand in one statement. They are bound further down, for this type
        // alone.
        if (s.type == QLatin1String("productinteractionschart"))
            return QStringLiteral("SELECT COUNT(*) AS interactions, %1 AS intdate FROM interactionproducts AS ip ").arg(day) + QStringLiteral(
                                  "LEFT JOIN interactions AS i ON ip.interaction_id=i.interaction_id WHERE 1 ")
                // The filtered products' own pick-ups.
                + f.dev + f.pickprod
                + QStringLiteral("AND ip.start >= :f%1start AND ip.start < :f%1next GROUP BY intdate").arg(n + 1);
        // Both halves average over the whole charted span and not only over their own filter's
        // range; the split by range happens later, when the rows are read.
        if (s.type == QLatin1String("durationchart"))
            return QStringLiteral("SELECT ROUND(AVG(duration), 2) AS interactions, %1 AS intdate FROM interactions AS i WHERE 1 ").arg(day)
                + f.dev + f.intprod
                // Only the charted days: the calendar join drops the others.
                + QStringLiteral("AND ") + ReportDays::within(QStringLiteral("i.start"), low.toString(Qt::ISODate), high.toString(Qt::ISODate))
                + QStringLiteral(" GROUP BY intdate");
        // What remains is saleschart: units sold per local day.
        return QStringLiteral("SELECT %1 AS saleday, SUM(qp.`total`) AS totalsales ").arg(day) + salesSource(f)
            + QStringLiteral("GROUP BY saleday");
    };

    qDebug().noquote() << "dlow: " << low.toString(Qt::ISODate) << " dhigh: " << high.toString(Qt::ISODate);

    // The calendar supplies one row per day, so a day without data still appears, with 0, and the
    // line has no gaps. Filter 1 becomes total1 and filter 2 becomes total2.
    const QString sql = (sales ? QStringLiteral("SELECT ct.dt AS date, IFNULL(i.totalsales,0) AS total1, IFNULL(a.totalsales,0) AS total2 "
                                                "FROM calendar_table AS ct LEFT JOIN (")
                               : QStringLiteral("SELECT ct.dt AS date, IFNULL(i.interactions,0) AS total1, IFNULL(a.interactions,0) AS total2 "
                                                "FROM calendar_table AS ct LEFT JOIN ("))
        + perDay(0) + (sales ? QStringLiteral(") AS i ON i.saleday = ct.dt LEFT JOIN (") : QStringLiteral(") AS i ON i.intdate = ct.dt LEFT JOIN ("))
        + perDay(1) + (sales ? QStringLiteral(") AS a ON a.saleday = ct.dt ") : QStringLiteral(") AS a ON a.intdate = ct.dt "))
        + QStringLiteral("WHERE dt >= :reportstart AND dt <= :reportend ORDER BY dt");
    if (s.type != QLatin1String("durationchart"))
        qDebug().noquote() << s.type + QStringLiteral(": ") + sql;

    // The dates turn into ISO text, which compares with dt in calendar order. Both ends are
    // included.
    QVariantMap binds{{QStringLiteral(":reportstart"), low}, {QStringLiteral(":reportend"), high}};
    if (s.type == QLatin1String("productinteractionschart")) {
        binds.insert(QStringLiteral(":f1start"), ReportDays::dayStart(s.f[0].rangestart));
        binds.insert(QStringLiteral(":f1next"), ReportDays::dayStart(s.f[0].rangeend.addDays(1)));
        binds.insert(QStringLiteral(":f2start"), ReportDays::dayStart(s.f[1].rangestart));
        binds.insert(QStringLiteral(":f2next"), ReportDays::dayStart(s.f[1].rangeend.addDays(1)));
    }
    r.rows = select(sql, binds);

    const bool average = s.type == QLatin1String("durationchart");
    Lists l;
    // Each day goes into the full lists, and also into a filter's own lists and points when it
    // lies in that filter's range. With ranges 3 to 9 May and 1 to 5 May, 4 May is in both and 1
    // May only in the second.
    for (const QVariantMap &row : qAsConst(r.rows)) {
        const QString d = row.value(QStringLiteral("date")).toString();
        // Counts are whole; an average keeps its two decimals.
        const QVariant p = average ? QVariant(row.value(QStringLiteral("total1")).toDouble())
                                   : QVariant(row.value(QStringLiteral("total1")).toInt());
        const QVariant q = average ? QVariant(row.value(QStringLiteral("total2")).toDouble())
                                   : QVariant(row.value(QStringLiteral("total2")).toInt());
        const QDate day = QDate::fromString(d, Qt::ISODate);
        l.L << d;
        l.V1 << p;
        l.V2 << q;
        if (within(day, s.f[0])) {
            l.L1 << d;
            l.V1w << p;
            r.f1.append(QPointF(dayMsecs(d), p.toDouble()));
        }
        if (within(day, s.f[1])) {
            l.L2 << d;
            l.V2w << q;
            r.f2.append(QPointF(dayMsecs(d), q.toDouble()));
        }
        // The points over the full span carry the first filter's values only.
        r.xy.append(QPointF(dayMsecs(d), p.toDouble()));
    }
    buildChartMaps(s, l, r);
}

// ---- stock age ----

void addPies(const Snapshot &s, Result &r, const QList<QVariantMap> &kept, const QString &labelKey)
{
    // Colours go by position, so a label has the same colour in both pies and in the table rows,
    // which are coloured by the same index. kept may be r.rows itself, so this loop must not
    // change r.rows.
    for (int i = 0; i < kept.size(); ++i) {
        const QVariantMap &row = kept.at(i);
        const QString colour = paletteColour(s.palette, i);
        const QString label = row.value(labelKey).toString();
        r.pie1 << QVariantMap{{"label", label}, {"value", row.value("total1").toInt()}, {"color", colour}};
        r.slices1 << Slice{label, row.value("total1").toDouble(), colour};
        // Without a second filter its pie stays empty, not filled with zero slices.
        if (!s.filter2empty) {
            r.pie2 << QVariantMap{{"label", label}, {"value", row.value("total2").toInt()}, {"color", colour}};
            r.slices2 << Slice{label, row.value("total2").toDouble(), colour};
        }
    }
    r.pies = true;
}

void stockAge(const Snapshot &s, Result &r)
{
    // Ages in whole local days.
    const QDate today = RavelClock::today();
    const QString source = QStringLiteral("FROM quantitytags AS qt LEFT JOIN productinstances AS pi ON qt.productinstance_id=pi.productinstance_id "
                                          "LEFT JOIN products AS p ON pi.product_id=p.product_id WHERE qt.status=0 AND pi.status=0 AND p.status=0 ");
    // The totals use the same source and conditions as the groups below, so the shares of the
    // bands relate to exactly the tags being grouped.
    qint64 n[2];
    for (int k = 0; k < 2; ++k)
        n[k] = firstInteger(QStringLiteral("SELECT COUNT(*) AS counter ") + source + s.f[k].qty + s.f[k].prod);
    // Number of tags per age band for one filter, the band being worked out from the creation time
    // of the instance.
    auto tags = [&](int k) {
        return QStringLiteral("SELECT agegroup, COUNT(*) AS total FROM (SELECT ") + ReportDays::ageBandCase(QStringLiteral("pi.created"), today, true)
            + QStringLiteral(" AS agegroup ") + source + s.f[k].qty + s.f[k].prod + QStringLiteral(") GROUP BY agegroup");
    };
    // Derives the list of bands from the calendar, with the first and last day of each. The
    // agegroup texts have to equal those from tags(), as the join matches on them.
    const QString ds = QStringLiteral("SELECT ") + ReportDays::ageBandCase(QStringLiteral("dt"), today, false)
        + QStringLiteral(" AS agegroup, MIN(dt) AS rangestart, MAX(dt) AS rangeend FROM calendar_table GROUP BY agegroup ORDER BY dt DESC");
    // Starting from the bands keeps one without tags in the result, with 0. The .0 appended to
    // each count forces real division: 1 of 3 tags gives 33.33. With no tags at all the share is
    // NULL.
    const QString sql = QStringLiteral("SELECT ds.agegroup, IFNULL(t1.total, 0)  AS total1, %1 AS percent1, "
                                       "IFNULL(t2.total, 0) AS total2, %2 AS percent2, ds.rangestart, ds.rangeend FROM (")
                            .arg(shownShare(QStringLiteral("IFNULL(t1.total, 0)"), QStringLiteral("%1.0").arg(n[0])),
                                 shownShare(QStringLiteral("IFNULL(t2.total, 0)"), QStringLiteral("%1.0").arg(n[1])))
        + ds + QStringLiteral(") AS ds LEFT JOIN (") + tags(0) + QStringLiteral(") AS t1 ON t1.agegroup=ds.agegroup LEFT JOIN (") + tags(1)
        + QStringLiteral(") AS t2 ON t2.agegroup=ds.agegroup");
    qDebug().noquote() << "stockage query: " + sql;
    r.rows = select(sql);
    // Must use the same index and palette as addPies(), so that table and pie agree.
    for (int i = 0; i < r.rows.size(); ++i)
        r.rows[i].insert(QStringLiteral("colour"), paletteColour(s.palette, i));
    addPies(s, r, r.rows, QStringLiteral("agegroup"));
}

// ---- overviews ----

void overview(const Snapshot &s, Result &r)
{
    QString table, key;
    if (s.type == QLatin1String("categoryoverview")) {
        table = QStringLiteral("categories");
        key = QStringLiteral("category_id");
    } else if (s.type == QLatin1String("brandoverview")) {
        table = QStringLiteral("brands");
        key = QStringLiteral("brand_id");
    } else {
        table = QStringLiteral("manufacturers");
        key = QStringLiteral("manufacturer_id");
    }
    // Counts every pick-up under the filter, including those whose product has no brand, category
    // or manufacturer. Such pick-ups match no row below, so the percentages can add up to less
    // than 100.
    const qint64 n1 = pickupTotal(s.f[0]);
    const qint64 n2 = pickupTotal(s.f[1]);
    // Pick-ups per group key for one filter, on the same source and conditions as the totals
    // above.
    auto group = [&](int k) {
        return QStringLiteral("SELECT p.%1, COUNT(*) AS total ").arg(key) + QLatin1String(pickupSource) + pickupWhere(s.f[k])
            + QStringLiteral("GROUP BY p.") + key;
    };
    // A range without pick-ups gives its groups 0 %.
    const QString sql = QStringLiteral("SELECT b.title, IFNULL(g1.total,0) as total1, IFNULL((IFNULL(g1.total, 0)/%1.0)*100, 0) AS percent1, "
                                       "IFNULL(g2.total,0) as total2, IFNULL((IFNULL(g2.total, 0)/%2.0)*100, 0) AS percent2 FROM %3 AS b ")
                            .arg(n1)
                            .arg(n2)
                            .arg(table)
        + QStringLiteral("LEFT JOIN (") + group(0) + QStringLiteral(") AS g1 ON g1.%1=b.%1 LEFT JOIN (").arg(key) + group(1)
        + QStringLiteral(") AS g2 ON g2.%1=b.%1 WHERE (total1>0 OR total2>0) ORDER BY total1 DESC").arg(key);
    qDebug().noquote() << "querystring: " + sql;
    // Sorted by the first filter's count, so the rows that stay separate below are its largest
    // groups, whatever the second filter's order would be.
    const QList<QVariantMap> all = select(sql);
    const int n = all.size();
    int k = 0;
    qint64 t1 = 0, t2 = 0;
    float p1 = 0, p2 = 0;
    for (int i = 0; i < n; ++i) {
        QVariantMap row = all.at(i);
        // The first five rows are kept as they are; the rest are only summed. With 8 groups, rows
        // 0 to 4 stay and k ends at 3.
        if (i < 5) {
            row.insert(QStringLiteral("colour"), paletteColour(s.palette, i));
            r.rows << row;
        } else {
            ++k;
            t1 += row.value("total1").toLongLong();
            t2 += row.value("total2").toLongLong();
            p1 += row.value("percent1").toFloat();
            p2 += row.value("percent2").toFloat();
        }
    }
    // Taken before the summary row is added, so addPies() handles the separate groups only and the
    // summary gets its own entries below.
    const QList<QVariantMap> kept = r.rows;
    addPies(s, r, kept, QStringLiteral("title"));
    if (k >= 1) {
        const QString colour = paletteColour(s.palette, n);
        // Three folded groups read "3 Others", a single one "1 Other".
        const QString title = QStringLiteral("%1 Other").arg(k) + (k > 1 ? QStringLiteral("s") : QString());
        r.rows << QVariantMap{{"title", title}, {"total1", t1}, {"percent1", p1}, {"total2", t2}, {"percent2", p2}, {"colour", colour}};
        r.pie1 << QVariantMap{{"label", title}, {"value", int(t1)}, {"color", colour}};
        if (!s.filter2empty)
            r.pie2 << QVariantMap{{"label", title}, {"value", int(t2)}, {"color", colour}};
    }
}

// ---- rankings ----

// SQLite joins at most 64 tables in one statement.
constexpr int kMaxJoinedTables = 64;

// Fills two SQL parts that belong together: columns refers to aliases that joins defines, so both
// must go into the same statement, with products under the alias b. Both arguments are
// overwritten.
void extraColumns(bool conversion, QString &columns, QString &joins)
{
    columns = QStringLiteral(", cat.title AS category, bra.title AS brand, man.title AS manufacturer ");
    joins = QStringLiteral("LEFT JOIN categories AS cat ON b.category_id=cat.category_id LEFT JOIN brands AS bra ON b.brand_id=bra.brand_id "
                           "LEFT JOIN manufacturers AS man ON b.manufacturer_id=man.manufacturer_id ");
    QList<int> groups, fields;
    {
        QSqlQuery q(Database::connection());
        // If this statement fails, its list stays empty and the table just lacks those columns.
        // Only ids of status 0 are used.
        if (run(q, QStringLiteral("SELECT * FROM productpricegroups WHERE status=0")))
            while (q.next())
                groups << q.value(QStringLiteral("productpricegroup_id")).toInt();
        if (run(q, QStringLiteral("SELECT * FROM productfields WHERE status=0")))
            while (q.next())
                fields << q.value(QStringLiteral("productfield_id")).toInt();
    }
    // products, three titles, the per-product figures and their own tables
    const int fixed = 1 + 3 + (conversion ? 4 : 2) * 4;
    // A price group costs one join and a field two. Conversion rankings start at 1 + 3 + 4 * 4 =
    // 20 tables, the others at 12, which leaves 52: 10 groups and 21 fields still fit, with 22
    // fields the sum is 66 and every extra column becomes a subquery.
    const bool joined = fixed + groups.size() + 2 * fields.size() <= kMaxJoinedTables;
    // The id goes into both aliases and column names, so group 7 gives ppg7 and pricegroup7. The
    // result columns have the same names in either form, so readers of the rows need not know
    // which was used.
    for (int id : qAsConst(groups)) {
        if (joined) {
            columns += QStringLiteral(", ppg%1.amount AS pricegroup%1 ").arg(id);
            joins += QStringLiteral("LEFT JOIN productprices AS ppg%1 ON b.product_id=ppg%1.product_id AND ppg%1.productpricegroup_id=%1 ").arg(id);
        } else {
            // A subquery in a column list yields a single value; the ORDER BY makes that the price
            // with the lowest productprice_id.
            columns += QStringLiteral(", (SELECT amount FROM productprices WHERE product_id=b.product_id AND productpricegroup_id=%1 "
                                      "ORDER BY productprice_id LIMIT 1) AS pricegroup%1 ")
                           .arg(id);
        }
    }
    for (int id : qAsConst(fields)) {
        if (joined) {
            columns += QStringLiteral(", pfv%1.value AS productfield%1 ").arg(id);
            joins += QStringLiteral("LEFT JOIN productfieldproducts AS pfp%1 ON pfp%1.product_id=b.product_id AND pfp%1.status=0 AND "
                                    "pfp%1.productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=%1) "
                                    "LEFT JOIN productfieldvalues AS pfv%1 ON pfv%1.productfieldvalue_id = pfp%1.productfieldvalue_id ")
                         .arg(id);
        } else {
            // Several values of one field are folded into one text, such as "red, blue", as the
            // subquery can return just one value.
            columns += QStringLiteral(", (SELECT group_concat(v.value, ', ') FROM productfieldproducts AS fp "
                                      "JOIN productfieldvalues AS v ON v.productfieldvalue_id=fp.productfieldvalue_id "
                                      "WHERE fp.product_id=b.product_id AND fp.status=0 AND v.productfield_id=%1) AS productfield%1 ")
                           .arg(id);
        }
    }
}

void ranking(const Snapshot &s, Result &r)
{
    // The full variant is the same ranking with extra columns and no limit. Its suffix is cut from
    // this copy only; s.type keeps it, which the chart test at the end relies on.
    QString type = s.type;
    const bool full = type.endsWith(QLatin1String("full"));
    if (full)
        type.chop(4);
    const bool conversion = type == QLatin1String("highconversionproducts") || type == QLatin1String("lowconversionproducts");
    const qint64 n1 = pickupTotal(s.f[0]);
    const qint64 n2 = pickupTotal(s.f[1]);

    QString columns, joins, limit = QStringLiteral(" LIMIT 10");
    if (full) {
        extraColumns(conversion, columns, joins);
        limit.clear();
    }
    // A per-product figure over pick-ups. The caller's expression has to name its result total,
    // since the outer statements read that column.
    auto pickups = [&](int k, const QString &figure) {
        return QStringLiteral("SELECT p.product_id, ") + figure + QLatin1Char(' ') + QLatin1String(pickupSource) + pickupWhere(s.f[k])
            + QStringLiteral("GROUP BY p.product_id");
    };
    // The counterpart over order lines, under the same naming rule.
    auto sales = [&](int k, const QString &figure) {
        return QStringLiteral("SELECT qp.product_id, ") + figure + QLatin1Char(' ') + salesSource(s.f[k]) + QStringLiteral("GROUP BY qp.product_id");
    };

    QString sql;
    if (conversion) {
        // g1 and g2 are units sold, g3 and g4 pick-ups, for filter 1 and 2. Three units sold on 12
        // pick-ups give (3 / 12.0) * 100 = 25; the factor 1.0 keeps SQLite from dividing whole
        // numbers. columns opens with a comma when filled and is empty otherwise, so it fits
        // straight after b.*.
        sql = QStringLiteral("SELECT b.* ") + columns
            + QStringLiteral(" , IFNULL(g3.total,0) as interact1, IFNULL(g1.total,0) as sales1, "
                             "(IFNULL(g1.total, 0)/(IFNULL(g3.total,0)*1.0))*100 AS total1, IFNULL(g4.total,0) as interact2, "
                             "IFNULL(g2.total,0) as sales2, (IFNULL(g2.total, 0)/(IFNULL(g4.total,0)*1.0))*100 AS total2 "
                             "FROM products AS b ")
            + joins + QStringLiteral("LEFT JOIN (") + sales(0, QStringLiteral("SUM(qp.`total`) AS total"))
            + QStringLiteral(") AS g1 ON g1.product_id=b.product_id LEFT JOIN (") + sales(1, QStringLiteral("SUM(qp.`total`) AS total"))
            + QStringLiteral(") AS g2 ON g2.product_id=b.product_id LEFT JOIN (") + pickups(0, QStringLiteral("COUNT(*) AS total"))
            + QStringLiteral(") AS g3 ON g3.product_id=b.product_id LEFT JOIN (") + pickups(1, QStringLiteral("COUNT(*) AS total"))
            + QStringLiteral(") AS g4 ON g4.product_id=b.product_id ")
            // Units sold per pick-up: a product never picked up has no
            // figure (NULL) and no rank; one picked up under filter 2 only
            // comes after the ranked ones.
            + QStringLiteral("WHERE g3.total > 0 OR g4.total > 0 ")
            + (type == QLatin1String("highconversionproducts") ? QStringLiteral("ORDER BY total1 IS NULL, total1 DESC, interact1 DESC")
                                                                : QStringLiteral("ORDER BY total1 IS NULL, total1 ASC, interact1 DESC"))
            + limit;
    } else {
        QString g1, g2;
        // Each share is of the same figure's total in the range.
        double t1 = n1, t2 = n2;
        // Ranks by number of pick-ups, for which the totals already set are the right whole.
        if (type == QLatin1String("topinteractionproducts")) {
            g1 = pickups(0, QStringLiteral("COUNT(*) AS total"));
            g2 = pickups(1, QStringLiteral("COUNT(*) AS total"));
        } else if (type == QLatin1String("topdurationproducts")) {
            g1 = pickups(0, QStringLiteral("SUM(ip.duration) AS total"));
            g2 = pickups(1, QStringLiteral("SUM(ip.duration) AS total"));
            // The share is of the summed duration, so the pick-up count in t1 and t2 has to be
            // replaced.
            t1 = firstInteger(QStringLiteral("SELECT SUM(ip.duration) AS counter ") + QLatin1String(pickupSource) + pickupWhere(s.f[0]));
            t2 = firstInteger(QStringLiteral("SELECT SUM(ip.duration) AS counter ") + QLatin1String(pickupSource) + pickupWhere(s.f[1]));
        } else if (type == QLatin1String("topsalesproducts")) {
            g1 = sales(0, QStringLiteral("SUM(qp.`total`) AS total"));
            g2 = sales(1, QStringLiteral("SUM(qp.`total`) AS total"));
            t1 = firstNumber(QStringLiteral("SELECT SUM(qp.`total`) ") + salesSource(s.f[0]));
            t2 = firstNumber(QStringLiteral("SELECT SUM(qp.`total`) ") + salesSource(s.f[1]));
        } else {
            // Revenue to the account currency's decimals.
            const QString revenue = QStringLiteral("ROUND(SUM(qp.`total`) * p.price, %1) AS total")
                                        .arg(RavelHelper::currencyDecimals(RavelHelper::accountCurrency()));
            // Ranks by units times the product's price: 3 units at 9.99 give 29.97. The rows are
            // grouped by product, so p.price is the same throughout a group. The totals below are
            // summed without rounding.
            g1 = sales(0, revenue);
            g2 = sales(1, revenue);
            t1 = firstNumber(QStringLiteral("SELECT SUM(qp.`total` * p.price) ") + salesSource(s.f[0]));
            t2 = firstNumber(QStringLiteral("SELECT SUM(qp.`total` * p.price) ") + salesSource(s.f[1]));
        }
        // The totals are written with six decimals, which makes them real numbers in SQL: 10 of
        // 40.000000 gives 25. A total of 0.000000 makes the share NULL. Products without any
        // figure stay in the list with 0 and sort last.
        sql = QStringLiteral("SELECT b.* ") + columns
            + QStringLiteral(" , IFNULL(g1.total,0) as total1, (IFNULL(g1.total, 0)/%1)*100 AS percent1, IFNULL(g2.total,0) as total2, "
                             "(IFNULL(g2.total, 0)/%2)*100 AS percent2 FROM products AS b ")
                  .arg(QString::number(t1, 'f', 6), QString::number(t2, 'f', 6))
            + joins + QStringLiteral("LEFT JOIN (") + g1 + QStringLiteral(") AS g1 ON g1.product_id=b.product_id LEFT JOIN (") + g2
            + QStringLiteral(") AS g2 ON g2.product_id=b.product_id ORDER BY total1 DESC, total2 DESC") + limit;
    }
    qDebug().noquote() << "querystring: " + sql;
    r.rows = select(sql);
    r.clearsPies = true;

    // Compares the untrimmed type, so only the ten-row variant gets a chart; the full one delivers
    // rows alone.
    if (s.type == QLatin1String("topinteractionproducts")) {
        // By name: the products table's own column order varies.
        Lists l;
        for (const QVariantMap &row : qAsConst(r.rows)) {
            l.L << row.value(QStringLiteral("sku")).toString();
            l.V1 << row.value(QStringLiteral("total1")).toInt();
            l.V2 << row.value(QStringLiteral("total2")).toInt();
        }
        buildChartMaps(s, l, r);
    }
}

// Exact, case-sensitive match against a short list of names.
bool isOneOf(const QString &type, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (type == QLatin1String(n))
            return true;
    return false;
}

} // namespace

// The list is not owned: it has to outlive the recording, which a call with null ends. It affects
// the calling thread only, so this must be called on the thread that runs compute().
void recordStatements(QStringList *sink)
{
    t_sink = sink;
}

void noteStatement(const QString &sql, const QVariantMap &binds)
{
    if (!t_sink)
        return;
    QString text = sql;
    // Writes each bound value in quotes in place of its placeholder, to give a readable statement.
    // Only the recorded text changes; the query itself still runs with bound values.
    for (auto it = binds.begin(); it != binds.end(); ++it)
        text.replace(it.key(), QLatin1Char('\'') + it.value().toString() + QLatin1Char('\''));
    t_sink->append(text);
}

// Any position is valid, as the index wraps round: with 12 colours, 14 gives 2. The second modulo
// handles negative positions, where C++ leaves a negative remainder: -1 becomes -1 + 12 = 11.
QString paletteColour(const QString &name, int position)
{
    const QStringList &list = palette(name);
    return list.at(((position % list.size()) + list.size()) % list.size());
}

// The whole for shares of pick-ups; uses the same source and conditions as the grouped figures,
// and is 0 if the statement fails.
qint64 pickupTotal(const FilterSnapshot &f)
{
    return firstInteger(QStringLiteral("SELECT COUNT(*) AS counter ") + QLatin1String(pickupSource) + pickupWhere(f));
}

// Picks the builder for the type and returns everything by value. The input is only read, and
// apart from the recording sink and the log the outcome lives in the Result.
Result compute(const Snapshot &s)
{
    qDebug().noquote() << "ReportTableModel::asyncUpdateTableData() called => type: " + s.type;
    Result r;
    r.filter2empty = s.filter2empty;
    // Returns before any statement runs; early lets the caller tell this from a report that ran
    // and found no rows.
    if (!s.runnable) {
        qDebug() << "ReportTableModel::asyncUpdateTableData() ended early: no filters, no type or an empty first filter";
        r.early = true;
        return r;
    }
    const QString &t = s.type;
    if (isOneOf(t, {"interactions", "productinteractions", "duration", "sales"})) {
        const QString sql = productTableStatement(s);
        qDebug().noquote() << "m_tableinteractions query: " + sql;
        r.rows = select(sql);
    } else if (isOneOf(t, {"interactionschart", "productinteractionschart", "durationchart", "saleschart"})) {
        dailyChart(s, r);
    } else if (t == QLatin1String("stockagechart")) {
        stockAge(s, r);
    } else if (isOneOf(t, {"categoryoverview", "brandoverview", "manufactureroverview"})) {
        overview(s, r);
    } else {
        // The suffix counts only for rankings: it is removed here for the test, and ranking()
        // removes it again from the type itself. A type that matches nothing returns a Result
        // without rows and with early not set here.
        QString base = t;
        if (base.endsWith(QLatin1String("full")))
            base.chop(4);
        if (isOneOf(base, {"topinteractionproducts", "topdurationproducts", "topsalesproducts", "topprofitproducts",
                           "highconversionproducts", "lowconversionproducts"}))
            ranking(s, r);
    }
    return r;
}

} // namespace ReportData
