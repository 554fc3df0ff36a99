// The product list page over 100,000 products with 5 price groups: time to
// its first painted frame, and from a click on the "Title" heading to the
// repainted frame; each beside the bare query of the rows shown, same run.
// Run by hand: bench_productlist [products] (100 gives the small catalogue
// the first frame at 100,000 is held against).

#include "bench/benchcommon.h"
#include "shell/shellfixture.h"

#include "app/core/clientindexes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Fills a database, opens the product list page in the shell window and times two waits: from
// pushing the page to its next frame, and from changing the sorted column to the next frame. The
// row count of the page's model then becomes the LIMIT of bareQuery, so both sides of a ratio
// cover the same number of rows. kProducts needs its final value before fixture() runs, and the
// window must have drawn once before the first timer starts.
int kProducts = 100000; // or the first argument
constexpr int kPriceGroups = 5;

void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    Bench::exec("INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP')");
    for (int g = 1; g <= kPriceGroups; ++g)
        Bench::exec(QStringLiteral("INSERT INTO productpricegroups (productpricegroup_id, title) VALUES (%1, 'Group %1')")
                        .arg(g));
    QSqlQuery p, pp;
    p.prepare("INSERT INTO products (product_id, title, sku, gtin, price, status, created) VALUES (?, ?, ?, ?, ?, 0, ?)");
    pp.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (?, ?, ?)");
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        // Multiplying by 7919 shuffles the titles against the ids, so sorting by title can't just
        // follow insertion order: with 100,000 products, product 1 is "Product 7919" and product
        // 13 is "Product 2947".
        p.addBindValue(QStringLiteral("Product %1").arg((n * 7919) % kProducts));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(QStringLiteral("50%1").arg(n, 11, 10, QLatin1Char('0')));
        p.addBindValue(n % 100);
        // The created time is the same for every product, so in the order by created and
        // product_id the id decides.
        p.addBindValue(QStringLiteral("2024-01-01 00:00:00"));
        p.exec();
        for (int g = 1; g <= kPriceGroups; ++g) {
            pp.addBindValue(n);
            pp.addBindValue(g);
            pp.addBindValue(n % 100 + g);
            pp.exec();
        }
    }
    db.commit();
}

qint64 bareQuery(const QString &order, int rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT p.*, (SELECT group_concat(amount) FROM productprices pp WHERE pp.product_id = p.product_id) "
                          "FROM products p WHERE p.status = 0 ORDER BY %1 LIMIT %2")
               .arg(order)
               .arg(rows));
    // Steps through the result so that fetching the rows is timed too, not just starting the
    // query.
    while (q.next()) {
    }
    return timer.nsecsElapsed() / 1000;
}

bool waitFrame(QQuickWindow *window)
{
    // The spy must exist before update() asks for a frame, or a swap could pass unseen. wait()
    // runs the event loop and gives false if no frame is swapped within 60 seconds.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(60000);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Qt reads these variables as it starts up, so they are set before QApplication is made;
    // values already in the environment win.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0)
        kProducts = QString::fromLocal8Bit(argv[1]).toInt();
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fixture();
    // the indexes the program makes for its own queries after a clean copy
    ClientIndexes::create();
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("permissions/products", "write");

    ShellFixture f;
    f.setUp();
    QQuickWindow *window = f.loadMain();
    if (!window)
        return 1;
    window->show();
    // Gets the shell's own first frame out of the way, so that the time below covers the page
    // alone.
    waitFrame(window);

    QElapsedTimer timer;
    timer.start();
    f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageProductsHome.qml")), QStringLiteral("PageTaggingHome"));
    const bool painted = waitFrame(window);
    const qint64 firstUs = timer.nsecsElapsed() / 1000;
    auto *model = qobject_cast<QAbstractItemModel *>(ShellFixture::find(f.current(), QStringLiteral("productsmodel")));
    QObject *table = ShellFixture::find(f.current(), QStringLiteral("pagetable"));
    if (!model || !table || !painted) {
        std::fprintf(stderr, "the product list did not show\n");
        return 1;
    }
    const int rows = model->rowCount();
    const qint64 bareFirstUs = bareQuery(QStringLiteral("p.created DESC, p.product_id DESC"), rows);

    int titleColumn = -1;
    const int columns = table->property("columnCount").toInt();
    // titleColumn stays -1 if no column has the role "title"; the sort step is then still timed,
    // but its line says WRONG.
    for (int c = 0; c < columns; ++c) {
        QVariant column;
        QMetaObject::invokeMethod(table, "getColumn", Q_RETURN_ARG(QVariant, column), Q_ARG(QVariant, c));
        if (QObject *o = column.value<QObject *>(); o && o->property("role").toString() == QLatin1String("title"))
            titleColumn = c;
    }
    timer.restart();
    table->setProperty("sortIndicatorColumn", titleColumn);
    const bool repainted = waitFrame(window);
    const qint64 sortUs = timer.nsecsElapsed() / 1000;
    const int sortedRows = model->rowCount();
    const qint64 bareSortUs = bareQuery(QStringLiteral("p.title ASC"), sortedRows);

    auto line = [](const char *what, qint64 us, qint64 bare, bool ok) {
        // us and bare are microseconds: 50000 against 2500 prints 50.0 ms, 2.5 ms and ratio 20.0.
        // A bare time of 0 prints ratio 0.0 instead of dividing by it.
        std::printf("%-44s %9.1f ms   bare query %8.1f ms   ratio %6.1f   %s\n", what, us / 1000.0, bare / 1000.0,
                    bare > 0 ? double(us) / double(bare) : 0.0, ok ? "ok" : "WRONG");
    };
    std::printf("products: %d   rows shown: %d\n", kProducts, rows);
    line("product list, first painted frame", firstUs, bareFirstUs, rows > 0);
    line("product list, sort by Title, repaint", sortUs, bareSortUs, repainted && sortedRows > 0 && titleColumn > 0);
    f.closeMain();
    return 0;
}
