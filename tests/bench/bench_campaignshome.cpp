// The campaigns home page with 200 current campaigns, beside generating the
// same 200 QML texts without creating them, same run:
// - time from pushing the page to its first frame, and until every miniature
//   in view is complete (the table builds a row only when it shows it);
// - time until every campaign's miniature has been built, the table scrolled
//   down a screen at a time (paid a few rows per frame while scrolling).
// Run by hand: bench_campaignshome

#include "bench/benchcommon.h"
#include "shell/shellfixture.h"
#include "app/core/clientindexes.h"
#include "models/reports/campaignlists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kCampaigns = 200;
// Campaign ids whose miniature has reported itself, filled by countBuilt and read by main. As a
// set it counts a campaign once, however often scrolling makes the table build its row again.
QSet<int> g_built;

QString doc(int n)
{
    // The number goes into the visible text, so each layout differs. Templates use 1 to 10 and
    // campaigns with their own json use 1000 + n, so the two ranges do not meet.
    return QStringLiteral("{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\","
                          "\"zones\":[{\"type\":\"text\",\"text\":\"Campaign %1\",\"x\":40,\"y\":40,\"width\":900,"
                          "\"height\":200},{\"type\":\"prodtext\",\"field\":\"title\",\"x\":40,\"y\":300,"
                          "\"width\":900,\"height\":100}]}}")
        .arg(n);
}

void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    Bench::exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')");
    Bench::exec("INSERT INTO locations (location_id, title, type, status) VALUES (1, 'Shop', 'STORE', 0)");
    // One arg call replaces every %1 in the text: p = 7 gives id 7, 'Product 7' and 'SKU7'.
    for (int p = 1; p <= 20; ++p)
        Bench::exec(QStringLiteral("INSERT INTO products (product_id, title, sku, category_id, status) VALUES "
                                   "(%1, 'Product %1', 'SKU%1', 1, 0)").arg(p));
    QSqlQuery t, c;
    t.prepare("INSERT INTO templates (template_id, title, json, campaigntemplate, status) VALUES (?, ?, ?, 1, 0)");
    for (int n = 1; n <= 10; ++n) {
        t.addBindValue(n);
        t.addBindValue(QStringLiteral("Template %1").arg(n));
        t.addBindValue(doc(n));
        t.exec();
    }
    c.prepare("INSERT INTO campaigns (title, template_id, json, filter, status, campaign_start, campaign_end) "
              "VALUES (?, ?, ?, ?, 0, '0000-00-00 00:00:00', '0000-00-00 00:00:00')");
    for (int n = 1; n <= kCampaigns; ++n) {
        // Padding to three digits makes the titles sort by number: "Campaign 002" comes before
        // "Campaign 010".
        c.addBindValue(QStringLiteral("Campaign %1").arg(n, 3, 10, QLatin1Char('0')));
        c.addBindValue(n % 10 + 1);
        // Every third campaign, 66 of the 200, carries its own json; the other 134 leave it empty
        // and have only their template_id to go by.
        c.addBindValue(n % 3 == 0 ? doc(1000 + n) : QString());
        c.addBindValue(QStringLiteral("{\"location\":\"location:1\",\"category_ids\":[1]}"));
        c.exec();
    }
    db.commit();
}

// Preview cells in view of the table, and how many of them hold their
// miniature.
struct InView
{
    int cells = 0;
    int complete = 0;
};

// Cells with campaign_id 0 show no campaign and are left out; counted, they could keep complete
// below cells for good. A cell is complete once its content property holds an object.
InView inView(QQuickItem *flick)
{
    InView seen;
    for (QQuickItem *cell : itemsInView(flick, QStringLiteral("previewimage"))) {
        if (cell->property("campaign_id").toInt() == 0)
            continue;
        ++seen.cells;
        if (qvariant_cast<QObject *>(cell->property("content")))
            ++seen.complete;
    }
    return seen;
}

bool waitFrame(QQuickWindow *window)
{
    // The spy must exist before the update is requested, or the swap could be missed. The update
    // is needed because an unchanged scene draws no new frame and the wait would run its full 60
    // seconds. While waiting, the event loop runs, so the page goes on building.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(60000);
}

void countBuilt(QtMsgType, const QMessageLogContext &, const QString &message)
{
    static const QString marker = QStringLiteral("onCampaign_idChanged called: ");
    const int at = message.indexOf(marker);
    // "onCampaign_idChanged called: 17" gives 17, whatever stands before the marker. A message
    // without the marker, or with no number after it, gives 0 and is dropped.
    const int id = at >= 0 ? message.mid(at + marker.size()).trimmed().toInt() : 0;
    if (id > 0) // an emptied cell reports 0
        g_built.insert(id);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    // Both variables are only defaults, so a value set by the caller wins. They have to be in
    // place before QApplication is constructed, which picks the platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (!Bench::createDatabase())
        return 1;
    fixture();
    ClientIndexes::create();
    Bench::setStoredUser(3);
    QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).setValue("permissions/campaigns", "write");
    // Only the page's own line per miniature is kept, and counted.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\nqml.debug=true"));
    qInstallMessageHandler(countBuilt);

    ShellFixture f;
    f.setUp();
    QQuickWindow *window = f.loadMain();
    if (!window)
        return 1;
    window->resize(1280, 720);
    window->show();
    // The empty shell's first frame is waited for before the timer starts, so showing the window
    // is not charged to the page.
    waitFrame(window);

    QElapsedTimer timer;
    timer.start();
    f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageCampaignsHome.qml")), QStringLiteral("PageCampaignsHome"));
    waitFrame(window);
    const qint64 firstUs = timer.nsecsElapsed() / 1000;
    QObject *table = ShellFixture::find(f.current(), QStringLiteral("currentcampaigns"));
    auto *flick = table ? qvariant_cast<QQuickItem *>(table->property("flickableItem")) : nullptr;
    if (!flick) {
        std::fprintf(stderr, "the campaign list did not show\n");
        return 1;
    }
    InView seen = inView(flick);
    // No cells at all counts as not ready: 0 complete of 0 cells would otherwise end the wait
    // before the table has shown a row. The guard gives up after 1,000 frames, and the exit status
    // then reports the incomplete view.
    for (int guard = 0; (seen.cells == 0 || seen.complete < seen.cells) && guard < 1000; ++guard) {
        waitFrame(window);
        seen = inView(flick);
    }
    // The timer is not restarted between the three page figures, so each one includes those before
    // it.
    const qint64 visibleUs = timer.nsecsElapsed() / 1000;
    const int builtAtFirst = g_built.size();
    const int rows = table->property("rowCount").toInt();
    // Scrolls a screen at a time until every campaign's miniature is built.
    const qreal step = flick->property("height").toReal();
    for (int guard = 0; g_built.size() < rows && guard < 10000; ++guard) {
        const qreal contentHeight = flick->property("contentHeight").toReal();
        const qreal y = flick->property("contentY").toReal();
        // The position stops at the last full screen: with a height of 600 and 2,000 of content it
        // goes 0, 600, 1200, 1400 and stays there. The inner maximum keeps it at 0 when the
        // content is shorter than the view. The content height is read anew each time, as it may
        // change while rows are built.
        flick->setProperty("contentY", qMin(y + step, qMax<qreal>(0, contentHeight - step)));
        waitFrame(window);
    }
    const qint64 pageUs = timer.nsecsElapsed() / 1000;
    const int built = g_built.size();

    // The same texts, generated only.
    CampaignsModel model;
    // Restarted after the model is constructed, so only the text generation is timed.
    timer.restart();
    qint64 characters = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        characters += model.getTemplate(model.getCampaignID(r)).size();
    const qint64 textUs = timer.nsecsElapsed() / 1000;

    qInstallMessageHandler(nullptr);
    std::printf("campaigns: %d   rows: %d   miniatures built: %d   text characters: %lld\n", kCampaigns, rows, built,
                characters);
    std::printf("miniatures in view at the first frame: %d, complete: %d; built with the page: %d\n", seen.cells,
                seen.complete, builtAtFirst);
    auto ratio = [textUs](qint64 us) { return textUs > 0 ? double(us) / double(textUs) : 0.0; };
    std::printf("%-52s %9.1f ms   ratio %5.1f\n", "home page, first frame", firstUs / 1000.0, ratio(firstUs));
    std::printf("%-52s %9.1f ms   ratio %5.1f\n", "home page, every miniature in view complete", visibleUs / 1000.0,
                ratio(visibleUs));
    std::printf("%-52s %9.1f ms   ratio %5.1f\n", "home page, scrolled through until every one is built",
                pageUs / 1000.0, ratio(pageUs));
    std::printf("%-52s %9.1f ms\n", "the same 200 QML texts, generated only", textUs / 1000.0);
    // The exit status is 0 only if the table had all 200 rows, each miniature was built and the
    // view was complete before scrolling began.
    return built == rows && rows == kCampaigns && seen.cells > 0 && seen.complete == seen.cells ? 0 : 1;
}
