#pragma once
// Set-up the benchmarks share: a quiet log, the database, the stored user,
// statements that report their failure, generated EPCs, and a file's pages
// dropped from the page cache.

#include "common/sqlhelpers.h"
#include "common/testenv.h"

#include <QAbstractItemModel>
#include <QLoggingCategory>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Bench {

// Turns the debug output off, and the warnings too unless keepWarnings.
inline void quietLog(bool keepWarnings = false)
{
    QLoggingCategory::setFilterRules(keepWarnings ? QStringLiteral("*.debug=false")
                                                  : QStringLiteral("*.debug=false\n*.warning=false"));
}

// Creates the database from the schema file; says so on stderr when it cannot.
inline bool createDatabase()
{
    if (TestEnv::createDatabase())
        return true;
    std::fprintf(stderr, "cannot create the database\n");
    return false;
}

// The user id in the settings store (what the stock-set writers stamp rows with).
inline void setStoredUser(int user)
{
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue(QStringLiteral("user_id"), user);
}

// Statements of the tests; a failure is a warning with the statement.
using SqlTest::exec;
using SqlTest::number;

// The EPC of generated item i (24 hex digits).
inline QString epcOf(int i)
{
    return QStringLiteral("E2801160600002%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
}

// Items 1..items, item n of product (n - 1) % products + 1, tagged with
// epcOf(n) (transponder n).
inline void tagItems(int items, int products)
{
    QSqlQuery t, i;
    t.prepare("INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) VALUES (?, ?, ?)");
    for (int n = 1; n <= items; ++n) {
        t.addBindValue(n);
        t.addBindValue(epcOf(n));
        t.exec();
        i.addBindValue(n);
        i.addBindValue((n - 1) % products + 1);
        i.addBindValue(n);
        i.exec();
    }
}

// Products 1..products with items tagged items spread over them; location
// 1's stock set 1 holds every item.
inline void taggedLocation(int products, int items)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery p;
    p.prepare("INSERT INTO products (product_id, title, sku, created) VALUES (?, ?, ?, '2024-01-01 00:00:00')");
    for (int n = 1; n <= products; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.exec();
    }
    tagItems(items, products);
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Warehouse', 1)");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
         "SELECT 1, product_id, COUNT(*), 0, COUNT(*) FROM productinstances GROUP BY product_id");
    exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 1, productinstance_id, 0 FROM productinstances");
    db.commit();
}

// What a table's first painted frame reads: every role of its first rows
// through data(). The number of valid values read.
inline int firstFrame(const QAbstractItemModel &m, int rows = 50)
{
    const QList<int> roles = m.roleNames().keys();
    int valid = 0;
    for (int r = 0; r < rows && r < m.rowCount(); ++r) {
        const QModelIndex at = m.index(r, 0);
        for (int role : roles)
            valid += m.data(at, role).isValid() ? 1 : 0;
    }
    return valid;
}

// The longest stall of the calling thread's event loop while it runs: the
// longest gap between the ticks of a short timer, less the tick.
class StallProbe
{
public:
    explicit StallProbe(int tickMs = 5)
    {
        m_timer.setInterval(tickMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Milliseconds of the longest stall since start().
    qint64 stop()
    {
        tick();
        m_timer.stop();
        return qMax<qint64>(0, m_longest - m_timer.interval());
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The bare read of a stock set: its product counts and its tags. The
// number of products.
inline int bareSetRead(int quantity_id)
{
    int products = 0;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare("SELECT product_id, SUM(total) FROM quantityproducts WHERE quantity_id=? AND total != 0 GROUP BY product_id");
    q.addBindValue(quantity_id);
    q.exec();
    while (q.next())
        ++products;
    q.prepare("SELECT t.epc FROM quantitytags AS qt JOIN productinstances AS pi ON pi.productinstance_id=qt.productinstance_id "
              "JOIN transponders AS t ON t.transponder_id=pi.transponder_id WHERE qt.quantity_id=? AND qt.status=0");
    q.addBindValue(quantity_id);
    q.exec();
    while (q.next())
        ;
    return products;
}

// Drops a database file's pages and its log's from the page cache, as after
// a reboot.
inline void dropCached(const QString &file)
{
    for (const QString &path : {file, file + QStringLiteral("-wal")}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// How many times a measured step runs: RAVEL_BENCH_RUNS, default 7.
inline int runs()
{
    const int n = std::atoi(qgetenv("RAVEL_BENCH_RUNS").constData());
    return n > 0 ? n : 7;
}

// The times, in milliseconds and sorted, of runs() calls of step, each after
// an untimed call of setup.
template<typename Setup, typename Step>
std::vector<double> timesMs(Setup setup, Step step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs(); ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// The least, middle, greatest and mean of a set of figures.
struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
    double mean = 0;
};

inline Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.median = v[v.size() / 2];
    s.max = v.back();
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / v.size();
    return s;
}

// The median time, in milliseconds, of runs() calls of step, each after an
// untimed call of setup.
template<typename Setup, typename Step>
double medianMs(Setup setup, Step step)
{
    const std::vector<double> ms = timesMs(setup, step);
    return ms[ms.size() / 2];
}

// The median time, in milliseconds, of runs() calls of step.
template<typename Step>
double medianMs(Step step)
{
    return medianMs([] {}, step);
}

} // namespace Bench
