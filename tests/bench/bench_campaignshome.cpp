// The campaigns home page with 200 current campaigns: time from pushing the
// page until every campaign's miniature has been built (the table scrolled
// down step by step, as its rows are built only when shown), beside
// generating the same 200 QML texts without creating them, same run.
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
QSet<int> g_built;

QString doc(int n)
{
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
        c.addBindValue(QStringLiteral("Campaign %1").arg(n, 3, 10, QLatin1Char('0')));
        c.addBindValue(n % 10 + 1);
        c.addBindValue(n % 3 == 0 ? doc(1000 + n) : QString());
        c.addBindValue(QStringLiteral("{\"location\":\"location:1\",\"category_ids\":[1]}"));
        c.exec();
    }
    db.commit();
}

bool waitFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(60000);
}

void countBuilt(QtMsgType, const QMessageLogContext &, const QString &message)
{
    static const QString marker = QStringLiteral("onCampaign_idChanged called: ");
    const int at = message.indexOf(marker);
    const int id = at >= 0 ? message.mid(at + marker.size()).trimmed().toInt() : 0;
    if (id > 0) // an emptied cell reports 0
        g_built.insert(id);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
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
    waitFrame(window);

    QElapsedTimer timer;
    timer.start();
    f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageCampaignsHome.qml")), QStringLiteral("PageCampaignsHome"));
    waitFrame(window);
    QObject *table = ShellFixture::find(f.current(), QStringLiteral("currentcampaigns"));
    QObject *flick = table ? qvariant_cast<QObject *>(table->property("flickableItem")) : nullptr;
    if (!flick) {
        std::fprintf(stderr, "the campaign list did not show\n");
        return 1;
    }
    const int rows = table->property("rowCount").toInt();
    // Scrolls a screen at a time until every campaign's miniature is built.
    const qreal step = flick->property("height").toReal();
    for (int guard = 0; g_built.size() < rows && guard < 10000; ++guard) {
        const qreal contentHeight = flick->property("contentHeight").toReal();
        const qreal y = flick->property("contentY").toReal();
        flick->setProperty("contentY", qMin(y + step, qMax<qreal>(0, contentHeight - step)));
        waitFrame(window);
    }
    const qint64 pageUs = timer.nsecsElapsed() / 1000;
    const int built = g_built.size();

    // The same texts, generated only.
    CampaignsModel model;
    timer.restart();
    qint64 characters = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        characters += model.getTemplate(model.getCampaignID(r)).size();
    const qint64 textUs = timer.nsecsElapsed() / 1000;

    qInstallMessageHandler(nullptr);
    std::printf("campaigns: %d   rows: %d   miniatures built: %d   text characters: %lld\n", kCampaigns, rows, built,
                characters);
    std::printf("%-44s %9.1f ms\n", "home page until every miniature is built", pageUs / 1000.0);
    std::printf("%-44s %9.1f ms\n", "the same 200 QML texts, generated only", textUs / 1000.0);
    std::printf("%-44s %9.1f\n", "ratio", textUs > 0 ? double(pageUs) / double(textUs) : 0.0);
    return built == rows && rows == kCampaigns ? 0 : 1;
}
