// The sales and pick-up figures of the report models against a store
// history of our own with a cancelled order at each location: every sales
// figure leaves it out; the overview's figures follow its product filter,
// its averages to two decimals; a brand sold or picked up only at the second
// location has its row in each brand comparison. Each expected figure is
// computed here from the fixture's rows.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include "app/core/sqlquerymodel.h"
#include "models/products/productfiltermodel.h"
#include "models/reports/productreportmodel.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportpointofsale.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reportstockbybrand.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

#include <QMap>
#include <QSqlRecord>
#include <QtMath>

#include <algorithm>
#include <functional>

using SqlTest::exec;

namespace {

// The price is what sold() multiplies units by, and initTestCase() writes the same number to the
// products table, so expected and shown revenue rest on one value.
struct Product
{
    int id;
    int brand;
    double price;
};
// Brand 3 is sold and picked up at the second location only.
// Product 4 is picked up at the second location only; product 5 is sold
// and never picked up.
const QList<Product> kProducts{{1, 1, 10}, {2, 1, 4.5}, {3, 2, 7.25}, {4, 3, 3}, {5, 1, 1.1}};
// The titles serve as keys of the brand figures, so they must differ from each other.
const QMap<int, QString> kBrands{{1, "Aurelia"}, {2, "Borea"}, {3, "Cirro"}};

// One order with its lines. A cancelled one is stored like the others, lines included, and differs
// only in the order's status.
struct Sale
{
    int location;
    int day; // of December 2026, local noon
    QList<QPair<int, int>> lines; // product, units
    bool cancelled;
};
// In the range North sells 2 + 1 + 2 + 3 = 8 units and South 2 + 5 = 7. Counting the cancelled
// orders would give 12 and 8, and letting in the 19th would add 7 at North, so each mistake shows
// up as a different number.
const QList<Sale> kSales{
    {1, 20, {{1, 2}, {3, 1}}, false},
    {1, 21, {{1, 3}, {2, 1}}, true},
    {1, 22, {{2, 2}}, false},
    {2, 21, {{3, 2}, {4, 5}}, false},
    {2, 22, {{1, 1}}, true},
    {1, 19, {{1, 7}}, false}, // the day before the range
    {1, 22, {{5, 3}}, false},
};
// Both days belong to the range, which makes three days.
const QDate kFirst(2026, 12, 20), kLast(2026, 12, 22);

struct Pickup
{
    int product;
    int seconds;
};
// The seconds of a session are its own length, not the sum of its pick-ups: the first session
// lasts 60 seconds while its pick-ups add up to 34.
struct Session
{
    int location;
    int day;
    int seconds;
    QList<Pickup> pickups;
};
// The first session holds product 1 twice, so counting sessions differs from counting pick-ups.
// North has two sessions on the 21st, so that a daily average there has something to divide.
const QList<Session> kSessions{
    {1, 20, 60, {{1, 10}, {1, 15}, {3, 9}}},
    {1, 21, 30, {{3, 12}}},
    {1, 21, 45, {{1, 7}, {2, 8}}},
    {1, 22, 50, {{1, 20}}},
    {2, 21, 40, {{4, 11}, {4, 6}, {3, 5}}},
    {1, 19, 99, {{1, 30}}}, // the day before the range
};

// The tables store times as UTC text, so a local time is converted before it is written: where
// local time is one hour ahead of UTC, noon becomes 11:00:00. Noon also stays clear of the day's
// edges.
QString utc(int day, const QTime &time = QTime(12, 0))
{
    return QDateTime(QDate(2026, 12, day), time, Qt::LocalTime).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// An id that is not in kProducts falls back to the first product, so sales and pick-ups in the
// lists above may use only ids that exist there.
const Product &product(int id)
{
    for (const Product &p : kProducts)
        if (p.id == id)
            return p;
    return kProducts.first();
}

// Both ends count as inside, the same rule the reports are held to.
bool inRange(int day, const QDate &first = kFirst, const QDate &last = kLast)
{
    const QDate d(2026, 12, day);
    return d >= first && d <= last;
}

using LineTest = std::function<bool(const Sale &, const QPair<int, int> &)>;

// Units (or revenue) of the sales that stand, in the range.
double sold(const LineTest &take, bool money = false, const QDate &first = kFirst, const QDate &last = kLast)
{
    // Revenue is left unrounded; callers that compare with rounded figures pass it through
    // cents(). For North the range gives 2 x 10 + 7.25 + 2 x 4.5 + 3 x 1.1 = 39.55.
    double sum = 0;
    for (const Sale &s : kSales)
        if (!s.cancelled && inRange(s.day, first, last))
            for (const auto &l : s.lines)
                if (take(s, l))
                    sum += money ? l.second * product(l.first).price : l.second;
    return sum;
}

// Builds the test for one order line that sold() applies, where 0 for brand or product means no
// restriction. It looks at neither the date nor the cancelled flag, which sold() checks itself.
// The lambda copies its arguments, so it can be used after at() has returned.
LineTest at(int location, int brand = 0, int productId = 0)
{
    return [=](const Sale &s, const QPair<int, int> &l) {
        return s.location == location && (brand == 0 || product(l.first).brand == brand)
            && (productId == 0 || l.first == productId);
    };
}

// Rounds to two decimals: 81 / 7 = 11.5714 becomes 1157 hundredths, that is 11.57.
double cents(double v) { return qRound64(v * 100) / 100.0; }

// The filter covers the three days of the fixture and belongs to the owner, so tests never delete
// it themselves. An empty json text names no location and no brand.
ProductFilterModel *filter(QObject *owner, const QString &json)
{
    auto *f = new ProductFilterModel();
    f->setParent(owner);
    f->setRangestart(kFirst);
    f->setRangeend(kLast);
    f->setJson(json);
    return f;
}

// Both conditions are needed: the data must be ready and no load may still be running. It gives up
// after 30 seconds and returns false, so callers must check the result before reading rows.
bool waitReady(ReportTableModel &m) { return QTest::qWaitFor([&] { return m.dataready() && !m.loading(); }, 30000); }

// Looks the role number up by its name. For a name the model does not have, key() gives 0, which
// is Qt::DisplayRole, so a misspelt name makes no error of its own but reads another value.
QVariant role(const QAbstractItemModel &m, int row, const QByteArray &name)
{
    return m.data(m.index(row, 0), m.roleNames().key(name));
}

using Figures = QMap<QString, double>;

// Both locations and the range, as the report pages set them.
template<typename Report>
void pick(Report &m)
{
    // A template, because it needs nothing from the report class but these four setters.
    m.setLocationIDFirst(1);
    m.setLocationIDSecond(2);
    m.setStartDate(kFirst);
    m.setEndDate(kLast);
}

// Each brand's figure at each location ("brand 1", "brand 2").
template<typename Report>
Figures byBrand(const char *first, const char *second)
{
    Report m;
    pick(m);
    // The reset comes after pick(), when both locations and the whole range are set. The rows are
    // then read at once, without waiting.
    m.reset();
    Figures got;
    for (int r = 0; r < m.rowCount(); ++r) {
        // The column heading is also the name of the role. Each row gives two figures, for example
        // "Aurelia 1" and "Aurelia 2", the same keys perBrand builds for the expected side.
        got[role(m, r, "Brand").toString() + " 1"] = role(m, r, first).toDouble();
        got[role(m, r, "Brand").toString() + " 2"] = role(m, r, second).toDouble();
    }
    return got;
}

} // namespace


// The lists above fill the database and are also what the expected figures are computed from, so a
// row added there changes both sides together. The tests share that one database, and a test that
// changes rights or settings must put them back before it ends.
class TestReportSalesFigures : public QObject
{
    Q_OBJECT

    QObject *m_owner = nullptr;

    // What each model shows for the fixture, as "name: figure".
    Figures shown(const QString &figure)
    {
        // Stays empty when a model is not ready in time or the figure's name is unknown. The
        // caller then fails on the missing keys, so no error needs reporting from here.
        Figures got;
        if (figure == "overview") {
            ReportSummaryModel m(nullptr, filter(m_owner, R"({"location":"location:1"})"), filter(m_owner, R"({"location":"location:2"})"));
            if (QTest::qWaitFor([&] { return m.dataready(); }, 30000)) {
                got["1"] = m.data().value("sold1").toDouble();
                got["2"] = m.data().value("sold2").toDouble();
            }
        } else if (figure == "saleschart" || figure == "sales" || figure == "topsalesproductsfull"
                   || figure == "topprofitproductsfull") {
            ReportTableModel m(m_owner, figure, filter(m_owner, R"({"location":"location:1"})"),
                               filter(m_owner, R"({"location":"location:2"})"));
            if (!waitReady(m))
                return got;
            for (int i = 0; i < m.rowCount(); ++i) {
                const QVariantMap row = m.get(i);
                // The daily chart has one row per date, the other three one per product, so the
                // key is the date or the product id. The number behind it tells the location.
                const QString key = figure == "saleschart" ? row.value("date").toString() : row.value("product_id").toString();
                // Revenue added up in floating point can be off in the last digits, as 3 x 1.1 is
                // not exactly 3.3, so both sides are rounded to cents.
                got[key + " 1"] = cents(row.value("total1").toDouble());
                got[key + " 2"] = cents(row.value("total2").toDouble());
            }
        } else if (figure == "brandsales") {
            got = byBrand<ReportSales>("Total Sale (Location 1)", "Total Sale (Location 2)");
        } else if (figure == "pointofsale") {
            // The last day is set before the model is built, so its days end with the fixture's
            // last day and not with today. The setting is static and outlives the model, which is
            // why it is set to a null date again afterwards.
            ReportPointOfSale::setLastDayForTesting(kLast);
            ReportPointOfSale m;
            m.setLocation_id(1);
            for (int r = 0; r < m.rowCount(); ++r)
                got[m.record(r).value("dt").toString()] = m.record(r).value("total").toDouble();
            ReportPointOfSale::setLastDayForTesting(QDate());
        } else if (figure == "producttab") {
            // The rows hold one location each and a total, and the total is skipped because the
            // expected side lists only North and South. Product 1 has 2 units at North and 0 at
            // South, where its only order is cancelled, yet South must still have its row.
            ProductReportModel m;
            m.setRangestart(kFirst);
            m.setRangeend(kLast);
            m.setProduct_id(1);
            for (int r = 0; r < m.rowCount(); ++r)
                if (!m.get(r).value("location").toString().contains("TOTAL"))
                    got[m.get(r).value("location").toString()] = m.get(r).value("sales").toDouble();
        } else if (figure == "productsalestable" || figure == "productsaleschart") {
            ReportProductInteraction m;
            pick(m);
            if (figure == "productsalestable") {
                SqlQueryModel *t = m.tablesales();
                // The table runs its statement on the next turn of the event loop.
                if (!QTest::qWaitFor([&] { return t->rowCount() > 0; }, 30000))
                    return got;
                for (int r = 0; r < t->rowCount(); ++r) {
                    const QSqlRecord rec = t->record(r);
                    got[rec.value("title").toString() + " 1"] = rec.value("income1").toDouble();
                    got[rec.value("title").toString() + " 2"] = rec.value("income2").toDouble();
                }
            } else {
                // The chart can be read straight after the setters, while the table above has to
                // be waited for. The dataset's position plus 1 stands for the location in the key,
                // giving "2026-12-20 1" as perDay does.
                const QVariantList labels = m.chartsales().value("labels").toList();
                const QVariantList sets = m.chartsales().value("datasets").toList();
                for (int i = 0; i < labels.size(); ++i)
                    for (int n = 0; n < sets.size(); ++n)
                        got[labels.at(i).toString() + QStringLiteral(" %1").arg(n + 1)] =
                            sets.at(n).toMap().value("data").toList().value(i).toDouble();
            }
        } else if (figure == "stockout") {
            // Stock out is compared in units, the brand sales above in revenue.
            got = byBrand<ReportStockByBrand>("Stock Out (Store1)", "Stock Out (Store2)");
        }
        return got;
    }

private slots:
    // Runs once before all tests. The rows go in from the places down to the single pick-ups, with
    // ids chosen here so that later inserts can refer to them.
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'North', 100, 0), (2, 'South', 200, 0)");
        exec("INSERT INTO devices (device_id, location_id) VALUES (11, 1), (12, 2)");
        for (auto it = kBrands.begin(); it != kBrands.end(); ++it)
            exec("INSERT INTO brands (brand_id, title) VALUES (?, ?)", {it.key(), it.value()});
        for (const Product &p : kProducts) {
            exec("INSERT INTO products (product_id, title, sku, brand_id, category_id, manufacturer_id, price, image, status) "
                 "VALUES (?, ?, ?, ?, 1, 1, ?, '', 0)",
                 {p.id, QStringLiteral("P%1").arg(p.id), QStringLiteral("S%1").arg(p.id), p.brand, p.price});
            // Each product has exactly one instance, with the same id as the product. That is why
            // the pick-ups below can store the product's number as their productinstance_id.
            exec("INSERT INTO productinstances (productinstance_id, product_id, status, created) VALUES (?, ?, 0, '2026-01-01 10:00:00')",
                 {p.id, p.id});
        }
        // The order sets are numbered from 501 on, apart from the 100 and 200 that the locations
        // use as their quantity_id, so lines of an order are not mixed with theirs.
        int set = 500;
        for (const Sale &s : kSales) {
            ++set;
            // The order and its lines are joined by the set number only. Cancelled orders get
            // status 1, standing ones 0.
            exec("INSERT INTO orders (location_id, quantity_id, saledate, created, status) VALUES (?, ?, ?, ?, ?)",
                 {s.location, set, utc(s.day), utc(s.day), s.cancelled ? 1 : 0});
            for (const auto &l : s.lines)
                exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)", {set, l.first, l.second});
        }
        // The pick-up counter runs on across sessions, because its ids must be unique in the whole
        // table.
        int session = 0, pickup = 0;
        for (const Session &s : kSessions) {
            ++session;
            // A session has no location column, only its device: 11 stands at North, 12 at South.
            // Start and end are five minutes apart for all sessions, while the duration column
            // holds the fixture's seconds, so a figure worked out from the times would give 300
            // and be noticed.
            exec("INSERT INTO interactions (interaction_id, device_id, start, end, duration) VALUES (?, ?, ?, ?, ?)",
                 {session, s.location == 1 ? 11 : 12, utc(s.day, QTime(12, 0)), utc(s.day, QTime(12, 5)), s.seconds});
            for (const Pickup &p : s.pickups)
                exec("INSERT INTO interactionproducts (interactionproduct_id, interaction_id, productinstance_id, start, end, duration) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {++pickup, session, p.product, utc(s.day, QTime(12, 1)), utc(s.day, QTime(12, 2)), p.seconds});
        }
    }

    // QTest calls init() and cleanup() around every data row, even when the row fails half way.
    // Each row thus gets a new owner, and its filters go with it.
    void init() { m_owner = new QObject; }
    void cleanup()
    {
        delete m_owner;
        m_owner = nullptr;
    }

    // A cancelled order is no sale, in every sales figure of every model.
    void cancelledOrderIsNoSale_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<Figures>("expected");
        auto perLocation = [](const std::function<double(int)> &f) { return Figures{{"1", f(1)}, {"2", f(2)}}; };
        // Each day is its own range of one day, and days without a sale keep a 0. Three days and
        // two locations make six keys, with 0 for North on the 21st, where the only order is
        // cancelled.
        auto perDay = [](bool money, int locations) {
            Figures e;
            for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
                for (int loc = 1; loc <= locations; ++loc)
                    e[d.toString(Qt::ISODate) + QStringLiteral(" %1").arg(loc)] =
                        money ? cents(sold(at(loc), true, d, d)) : sold(at(loc), false, d, d);
            return e;
        };
        // The suffix is a switch and no part of the key: "all" keeps products without a sale,
        // anything else leaves them out. In the present fixture each product is sold somewhere, so
        // both forms give the same ten keys.
        auto perProduct = [](bool money, const QString &suffix) {
            Figures e;
            for (const Product &p : kProducts) {
                const double a = cents(sold(at(1, 0, p.id), money)), b = cents(sold(at(2, 0, p.id), money));
                if (a > 0 || b > 0 || suffix == "all") {
                    e[QString::number(p.id) + " 1"] = a;
                    e[QString::number(p.id) + " 2"] = b;
                }
            }
            return e;
        };
        // A brand counts as soon as one location has sold it, and then gets a figure for both. In
        // units that is 7 and 0 for Aurelia, 1 and 2 for Borea, 0 and 5 for Cirro.
        auto perBrand = [](bool money) {
            Figures e;
            for (auto it = kBrands.begin(); it != kBrands.end(); ++it) {
                const double a = cents(sold(at(1, it.key()), money)), b = cents(sold(at(2, it.key()), money));
                if (a > 0 || b > 0) {
                    e[it.value() + " 1"] = a;
                    e[it.value() + " 2"] = b;
                }
            }
            return e;
        };

        // 8 units for North and 7 for South.
        QTest::newRow("overview units") << "overview" << perLocation([](int loc) { return sold(at(loc)); });
        QTest::newRow("daily sales chart") << "saleschart" << perDay(false, 2);
        QTest::newRow("products' sales table") << "sales" << perProduct(false, "");
        QTest::newRow("units ranking") << "topsalesproductsfull" << perProduct(false, "all");
        QTest::newRow("revenue ranking") << "topprofitproductsfull" << perProduct(true, "all");
        QTest::newRow("brand sales") << "brandsales" << perBrand(true);
        QTest::newRow("stock out by brand") << "stockout" << perBrand(false);
        Figures pos;
        // Goes back so far that the window has kDays days with the last one included; with 3 it
        // would begin on the 20th. Days outside kFirst to kLast are asked for one by one, so the
        // order of the 19th counts here if the window reaches it.
        for (QDate d = kLast.addDays(1 - ReportPointOfSale::kDays); d <= kLast; d = d.addDays(1))
            pos[d.toString(Qt::ISODate)] = sold(at(1), false, d, d);
        QTest::newRow("point of sale") << "pointofsale" << pos;
        QTest::newRow("product tab") << "producttab"
                                     << Figures{{"North", sold(at(1, 0, 1))}, {"South", sold(at(2, 0, 1))}};
        // Left unrounded, since the comparison allows a tiny difference. Products sold at neither
        // location would have no row.
        Figures income;
        for (const Product &p : kProducts) {
            const double a = sold(at(1, 0, p.id), true), b = sold(at(2, 0, p.id), true);
            if (a > 0 || b > 0) {
                income[QStringLiteral("P%1 1").arg(p.id)] = a;
                income[QStringLiteral("P%1 2").arg(p.id)] = b;
            }
        }
        QTest::newRow("product interaction sales table") << "productsalestable" << income;
        QTest::newRow("product interaction sales chart") << "productsaleschart" << perDay(true, 2);
    }

    void cancelledOrderIsNoSale()
    {
        QFETCH(QString, figure);
        QFETCH(Figures, expected);
        const Figures got = shown(figure);
        // Goes through the shown figures first, so that a failure names the figure and both
        // values. A key nobody expects is compared with -1 and fails even if its value is 0.
        for (auto it = got.begin(); it != got.end(); ++it)
            QVERIFY2(qAbs(it.value() - expected.value(it.key(), -1)) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 shown, %3 expected").arg(it.key()).arg(it.value()).arg(expected.value(it.key(), -1))));
        // Catches what the loop cannot see, namely rows that are missing, and also an empty result
        // after a timeout. The keys of a QMap are sorted, so the order of the model's rows plays
        // no part.
        QCOMPARE(got.keys(), expected.keys());
    }

    // The overview's figures over the filter's products only; its averages
    // are quotients to two decimals.
    void overviewFollowsProductFilter_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("location");
        // Must name the same brand as the json text, with 0 for no brand filter, because the
        // expected figures are computed from this number and not from the text. Each row needs at
        // least one matching session, since the averages divide by their count.
        QTest::addColumn<int>("brand");
        QTest::newRow("every product at North") << R"({"location":"location:1"})" << 1 << 0;
        QTest::newRow("Aurelia at North") << R"({"location":"location:1","brand_ids":"1"})" << 1 << 1;
        QTest::newRow("Borea at North") << R"({"location":"location:1","brand_ids":"2"})" << 1 << 2;
        QTest::newRow("Cirro at South") << R"({"location":"location:2","brand_ids":"3"})" << 2 << 3;
    }

    void overviewFollowsProductFilter()
    {
        QFETCH(QString, json);
        QFETCH(int, location);
        QFETCH(int, brand);
        int sessions = 0, pickups = 0;
        double sessionSeconds = 0, pickupSeconds = 0;
        for (const Session &s : kSessions) {
            if (s.location != location || !inRange(s.day))
                continue;
            int matched = 0;
            for (const Pickup &p : s.pickups)
                if (brand == 0 || product(p.product).brand == brand) {
                    ++matched;
                    pickupSeconds += p.seconds;
                }
            // A session counts once if at least one of its pick-ups matches, and then with its
            // full length. For Aurelia at North the 30-second session with only product 3 drops
            // out, leaving 3 sessions and 5 pick-ups.
            if (matched > 0) {
                ++sessions;
                sessionSeconds += s.seconds;
                pickups += matched;
            }
        }
        // The model takes two filters, but only the figures ending in 1 are compared, so the
        // second one can stay empty.
        ReportSummaryModel m(nullptr, filter(m_owner, json), filter(m_owner, ""));
        QVERIFY(QTest::qWaitFor([&] { return m.dataready(); }, 30000));
        const QVariantMap d = m.data();
        QCOMPARE(d.value("sessions1").toInt(), sessions);
        QCOMPARE(d.value("productinteractions1").toInt(), pickups);
        // The averages for Aurelia at North are 5 / 3 = 1.67 products and (60 + 45 + 50) / 3 =
        // 51.67 seconds per session, and 60 / 5 = 12 seconds per pick-up.
        QCOMPARE(d.value("avgproducts1").toDouble(), cents(double(pickups) / sessions));
        QCOMPARE(d.value("duration1").toDouble(), cents(sessionSeconds / sessions));
        QCOMPARE(d.value("avgproductduration1").toDouble(), cents(pickupSeconds / pickups));
        const double units = sold(at(location, brand));
        QCOMPARE(d.value("sold1").toDouble(), units);
        // The average per day is a text with three decimals over all days of the range, including
        // days without a sale. For all products at North that is 8 / 3, shown as 2.667.
        QCOMPARE(d.value("avgsold1").toString(), QString::number(units / (kFirst.daysTo(kLast) + 1), 'f', 3));
    }

    // Every product picked up at either location has its row in each
    // two-location table, 0 (no pick-up) at the other; averages keep two
    // decimals.
    void everyProductOfEitherLocation_data()
    {
        // The name also chooses the model: names that begin with "table" are read from
        // ReportProductInteraction, the others are types of ReportTableModel.
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("average");
        QTest::newRow("generator pick-ups") << "interactions" << false;
        QTest::newRow("generator product pick-ups") << "productinteractions" << false;
        QTest::newRow("generator durations") << "duration" << true;
        QTest::newRow("product interaction pick-ups") << "tableinteractions" << false;
        QTest::newRow("product interaction durations") << "tableduration" << true;
    }
    void everyProductOfEitherLocation()
    {
        QFETCH(QString, table);
        QFETCH(bool, average);
        // Index 0 is North and 1 is South. The name hides the function at() inside this test, so
        // sold(at(...)) cannot be used here.
        QMap<QString, QPair<int, double>> at[2]; // per title: pick-ups, seconds
        for (const Session &s : kSessions)
            if (inRange(s.day))
                for (const Pickup &p : s.pickups) {
                    auto &e = at[s.location - 1][QStringLiteral("P%1").arg(p.product)];
                    e.first += 1;
                    e.second += p.seconds;
                }
        Figures expected;
        // Takes the products of both locations together and writes a figure for each location. A
        // product without pick-ups at one of them is read as a count of 0 and gives 0 without a
        // division: product 4 has 0 at North and (11 + 6) / 2 = 8.5 seconds at South.
        for (int n = 0; n < 2; ++n)
            for (auto it = at[n].begin(); it != at[n].end(); ++it)
                for (int k = 0; k < 2; ++k) {
                    const auto e = at[k].value(it.key());
                    expected[it.key() + QStringLiteral(" %1").arg(k + 1)] =
                        e.first == 0 ? 0 : average ? cents(e.second / e.first) : e.first;
                }

        Figures got;
        if (table.startsWith("table")) {
            ReportProductInteraction m;
            pick(m);
            SqlQueryModel *t = table == "tableduration" ? m.tableduration() : m.tableinteractions();
            // These tables fill on a later turn of the event loop, so the rows have to be waited
            // for. The fixture has pick-ups in the range, hence more than 0 rows is a sure end to
            // the wait.
            QVERIFY(QTest::qWaitFor([&] { return t->rowCount() > 0; }, 30000));
            for (int r = 0; r < t->rowCount(); ++r)
                for (int k = 1; k <= 2; ++k)
                    got[t->record(r).value("title").toString() + QStringLiteral(" %1").arg(k)] =
                        t->record(r).value(QStringLiteral("total%1").arg(k)).toDouble();
        } else {
            ReportTableModel m(m_owner, table, filter(m_owner, R"({"location":"location:1"})"),
                               filter(m_owner, R"({"location":"location:2"})"));
            QVERIFY(waitReady(m));
            for (int r = 0; r < m.rowCount(); ++r)
                for (int k = 1; k <= 2; ++k)
                    got[m.get(r).value("title").toString() + QStringLiteral(" %1").arg(k)] =
                        m.get(r).value(QStringLiteral("total%1").arg(k)).toDouble();
        }
        // The two maps must match key by key and exactly in value, so a row too many fails as well
        // as one missing.
        QCOMPARE(got, expected);
    }

    // The pick-ups chart filtered by brand counts that brand's pick-ups
    // only, not every pick-up of a session that holds one.
    void filteredPickupChart()
    {
        // Both filters are set to North and differ only in the brand. The 1 and 2 in the keys
        // therefore stand for Aurelia and Borea here, not for locations.
        ReportTableModel m(m_owner, "productinteractionschart", filter(m_owner, R"({"location":"location:1","brand_ids":"1"})"),
                           filter(m_owner, R"({"location":"location:1","brand_ids":"2"})"));
        QVERIFY(waitReady(m));
        Figures expected, got;
        // Starts all days at 0, because the chart has a row for days without a pick-up too, such
        // as the 22nd for Borea.
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
            for (int k = 1; k <= 2; ++k)
                expected[d.toString(Qt::ISODate) + QStringLiteral(" %1").arg(k)] = 0;
        // The session of the 20th holds two pick-ups of Aurelia and one of Borea. Counting all
        // pick-ups of a session that matches would give 3 for both brands instead of 2 and 1.
        for (const Session &s : kSessions)
            if (s.location == 1 && inRange(s.day))
                for (const Pickup &p : s.pickups)
                    if (product(p.product).brand <= 2)
                        expected[QDate(2026, 12, s.day).toString(Qt::ISODate) + QStringLiteral(" %1").arg(product(p.product).brand)] += 1;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int k = 1; k <= 2; ++k)
                got[m.get(r).value("date").toString() + QStringLiteral(" %1").arg(k)] = m.get(r).value(QStringLiteral("total%1").arg(k)).toDouble();
        QCOMPARE(got, expected);
    }

    // The daily duration chart: each day's average session length at each
    // location, to two decimals ((30 + 45) / 2 = 37.5 at North on the 21st).
    void durationChart()
    {
        ReportTableModel m(m_owner, "durationchart", filter(m_owner, R"({"location":"location:1"})"),
                           filter(m_owner, R"({"location":"location:2"})"));
        QVERIFY(waitReady(m));
        // Number of sessions and their seconds, per date and location. Days without a session are
        // not in the map and are read as a count of 0 below.
        QMap<QString, QPair<int, double>> sessions;
        for (const Session &s : kSessions)
            if (inRange(s.day)) {
                auto &e = sessions[QDate(2026, 12, s.day).toString(Qt::ISODate) + QStringLiteral(" %1").arg(s.location)];
                e.first += 1;
                e.second += s.seconds;
            }
        Figures expected, got;
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
            for (int k = 1; k <= 2; ++k) {
                const auto e = sessions.value(d.toString(Qt::ISODate) + QStringLiteral(" %1").arg(k));
                expected[d.toString(Qt::ISODate) + QStringLiteral(" %1").arg(k)] = e.first == 0 ? 0 : cents(e.second / e.first);
            }
        for (int r = 0; r < m.rowCount(); ++r)
            for (int k = 1; k <= 2; ++k)
                got[m.get(r).value("date").toString() + QStringLiteral(" %1").arg(k)] = m.get(r).value(QStringLiteral("total%1").arg(k)).toDouble();
        QCOMPARE(got, expected);
        // The drawn chart must show the same numbers as the rows. The first dataset is North, and
        // index 1 is the second day of the range, the 21st.
        const QVariantList shown = m.chartdata().value("datasets").toList().value(0).toMap().value("data").toList();
        QCOMPARE(shown.value(1).toDouble(), expected.value("2026-12-21 1"));
    }

    // Units sold per pick-up, as a percentage: a product with no pick-up
    // under a filter has no figure there, and one never picked up is in
    // neither list; the figures come in rank order, those without last.
    void conversions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("highest") << "highconversionproducts";
        QTest::newRow("lowest") << "lowconversionproducts";
        QTest::newRow("highest, every product") << "highconversionproductsfull";
    }
    void conversions()
    {
        QFETCH(QString, type);
        // Holds for the short and the full list of the highest; only the list of the lowest is
        // ranked upwards.
        const bool high = type.startsWith("high");
        // Pick-ups at North only: 4 of product 1, 1 of product 2 and 2 of product 3. South's
        // pick-ups matter below just for whether a product gets a row.
        QMap<int, int> pickups;
        for (const Session &s : kSessions)
            if (s.location == 1 && inRange(s.day))
                for (const Pickup &p : s.pickups)
                    pickups[p.product] += 1;
        QMap<int, QVariant> expected; // product: figure at location 1 (null: none)
        QList<double> ranked;
        for (const Product &p : kProducts) {
            // One pick-up in the range at either location is enough for a row. Product 4 has its
            // pick-ups only at South, so it is listed with no figure for North, while product 5 is
            // left out although it is sold.
            bool anywhere = pickups.contains(p.id);
            for (const Session &s : kSessions)
                for (const Pickup &q : s.pickups)
                    anywhere = anywhere || (q.product == p.id && inRange(s.day));
            if (!anywhere)
                continue;
            if (pickups.value(p.id) == 0) {
                expected.insert(p.id, QVariant());
                continue;
            }
            // Product 1 gives 2 / 4 x 100 = 50, product 2 gives 200 and product 3 again 50, so the
            // highest list runs 200, 50, 50.
            const double figure = sold(at(1, 0, p.id)) / pickups.value(p.id) * 100;
            expected.insert(p.id, figure);
            ranked << figure;
        }
        // Only the figures are ranked, not the products, so the two products at 50 may come in
        // either order.
        std::sort(ranked.begin(), ranked.end());
        if (high)
            std::reverse(ranked.begin(), ranked.end());

        ReportTableModel m(m_owner, type, filter(m_owner, R"({"location":"location:1"})"), filter(m_owner, R"({"location":"location:2"})"));
        QVERIFY(waitReady(m));
        QMap<int, QVariant> got;
        QList<double> order;
        bool figureAfterNone = false;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant v = m.get(r).value("total1");
            // A null of any type is turned into a plain empty QVariant, so that it equals the one
            // in the expected map.
            got.insert(m.get(r).value("product_id").toInt(), v.isNull() ? QVariant() : QVariant(v.toDouble()));
            if (!v.isNull()) {
                // Until a row without a figure comes, the number of figures collected equals the
                // row index. If it is smaller when a figure turns up, some earlier row had none,
                // and the order is wrong.
                figureAfterNone = figureAfterNone || order.size() < r;
                order << v.toDouble();
            }
        }
        QCOMPARE(got, expected);
        QCOMPARE(order, ranked);
        QVERIFY(!figureAfterNone);
    }

    // The product page's statistics: only the locations the user may read,
    // and the total of those.
    void productStatisticsRights_data()
    {
        // The filters matter for the restricted level, where they name the locations the user may
        // read. With none given, only the total row is left and it shows 0.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QVariantList>("filters");
        QTest::addColumn<QList<int>>("locations");
        QTest::newRow("reader") << "read" << QVariantList{} << QList<int>{1, 2};
        QTest::newRow("clerk of North") << "restrictedread" << QVariantList{QVariantMap{{"location_id", 1}}} << QList<int>{1};
        QTest::newRow("clerk of South") << "restrictedread" << QVariantList{QVariantMap{{"location_id", 2}}} << QList<int>{2};
        QTest::newRow("clerk of no location") << "restrictedread" << QVariantList{} << QList<int>{};
    }
    void productStatisticsRights()
    {
        QFETCH(QString, level);
        QFETCH(QVariantList, filters);
        QFETCH(QList<int>, locations);
        const QMap<int, QString> titles{{1, "North"}, {2, "South"}};
        QStringList expected;
        double total = 0;
        for (int loc : locations) {
            // Product 3 sells 1 unit at North and 2 at South, so the reader sees both and a total
            // of 3, the clerk of South 2 and a total of 2.
            expected << QStringLiteral("%1 %2").arg(titles.value(loc)).arg(sold(at(loc, 0, 3)));
            total += sold(at(loc, 0, 3));
        }
        expected << QStringLiteral("<b>TOTAL</b> <b>%1</b>").arg(total);

        // The right and the filter must be in place before the model gets its product, since the
        // rows are to follow them.
        TestEnv::setRight("locations", level);
        TestEnv::setSetting("permissions/location_filters", filters);
        ProductReportModel m;
        m.setRangestart(kFirst);
        m.setRangeend(kLast);
        m.setProduct_id(3);
        // Rights and filters go back to the full set before anything is compared. A failing
        // QCOMPARE leaves the function at once, and the tests after it would otherwise run with
        // the narrowed rights.
        TestEnv::grantAllRights();
        TestEnv::setSetting("permissions/location_filters", QVariantList{});
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.get(r).value("location").toString() + " " + m.get(r).value("sales").toString();
        QCOMPARE(got, expected);
    }

    // A brand picked up only at the second location has its row, 0 at the
    // first (the brand sales and stock out rows are in the table above).
    void brandPickedUpAtSecondLocationOnly()
    {
        ReportInteraction m;
        pick(m);
        m.reset();
        // Pairs of pick-ups at the first and second location for each brand: 5 and 0 for Aurelia,
        // 2 and 1 for Borea, 0 and 2 for Cirro.
        QMap<QString, QPair<int, int>> got, expected;
        for (int r = 0; r < m.rowCount(); ++r)
            got[role(m, r, "Brand").toString()] = {role(m, r, "Interactions Total (Location 1)").toInt(),
                                                   role(m, r, "Interactions Total (Location 2)").toInt()};
        for (const Session &s : kSessions)
            if (inRange(s.day))
                for (const Pickup &p : s.pickups) {
                    // The first access to a brand creates its pair with two zeros, which gives
                    // Cirro its 0 for North without a separate step.
                    auto &e = expected[kBrands.value(product(p.product).brand)];
                    (s.location == 1 ? e.first : e.second) += 1;
                }
        QCOMPARE(got, expected);
    }
};

RAVEL_TEST_MAIN(TestReportSalesFigures)
#include "tst_reportsalesfigures.moc"
