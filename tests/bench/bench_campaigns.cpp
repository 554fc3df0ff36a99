// Time of a campaign save with 500 template fields and 200 locations, beside
// inserting the same rows in one prepared transaction; and of the campaign
// list with 1,000 campaigns reading every row's location and filter texts,
// beside the bare list query and the same title look-ups per distinct filter
// (medians of five rounds).
// Run by hand: bench_campaigns

#include "app/core/clientindexes.h"
#include "bench/benchcommon.h"
#include "models/reports/campaignlists.h"
#include "models/reports/campaignmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace {

// The three counts size the fixture and are also what the checks compare against. The printed
// labels spell the same numbers out as text, so a changed count needs its label changed with it.
constexpr int kFields = 500;
constexpr int kLocations = 200;
constexpr int kCampaigns = 1000;

void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    // Without one transaction around the loops every insert would be committed on its own, which
    // makes filling the tables far slower.
    db.transaction();
    QSqlQuery f, l, c;
    f.prepare("INSERT INTO templatefields (templatefield_id, template_id, fieldname, title, type, value) VALUES (?, 1, ?, ?, 'text', 'v')");
    for (int i = 1; i <= kFields; ++i) {
        // Values go to the placeholders in the order they are added, and exec starts that count
        // over, so one prepared query serves the whole loop.
        f.addBindValue(i);
        f.addBindValue(QStringLiteral("f%1").arg(i));
        f.addBindValue(QStringLiteral("Field %1").arg(i));
        f.exec();
    }
    l.prepare("INSERT INTO locations (location_id, title, status) VALUES (?, ?, 0)");
    for (int i = 1; i <= kLocations; ++i) {
        l.addBindValue(i);
        l.addBindValue(QStringLiteral("Store %1").arg(i));
        l.exec();
    }
    c.prepare("INSERT INTO campaigns (title, template_id, filter, status, campaign_end) VALUES (?, 1, ?, 0, '0000-00-00 00:00:00')");
    for (int i = 1; i <= kCampaigns; ++i) {
        c.addBindValue(QStringLiteral("Campaign %1").arg(i));
        // The remainder keeps the location within 1 to 200: campaign 199 gets location 200,
        // campaign 200 gets location 1. The 1,000 campaigns therefore share 200 distinct filters,
        // five campaigns to each, so work done per distinct filter costs a fifth of work done per
        // row.
        c.addBindValue(QStringLiteral("{\"location\":\"location:%1\",\"category_id\":\"1,2\"}").arg(i % kLocations + 1));
        c.exec();
    }
    db.commit();
}

double ratio(qint64 a, qint64 b)
{
    // A plain time that rounds down to 0 gives a ratio of 0.0 instead of a division by zero.
    return b > 0 ? double(a) / double(b) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    Bench::setStoredUser(3);
    fixture();
    // Called after the fixture and before the first timer, so its cost stays out of every figure.
    ClientIndexes::create();

    QElapsedTimer timer;
    CampaignModel model;
    model.load(0); // every template field, with its default value
    model.setTitle("Bench");
    for (int i = 1; i <= kLocations; ++i)
        model.addLocation(i);
    // The fields are loaded and the locations added by now, so the first figure is the save alone.
    timer.start();
    model.save();
    const qint64 firstMs = timer.elapsed();
    timer.restart();
    // The same model is saved again with nothing changed. The row counts are taken after both
    // saves, so a second save that added field rows to the campaign instead of updating them would
    // be counted as 1,000 and print WRONG.
    model.save();
    const qint64 againMs = timer.elapsed();

    timer.restart();
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery l, f;
        // The id 999999 keeps these rows apart from the saved campaign's, since the counts below
        // select by the model's own campaign_id.
        l.prepare("INSERT INTO campaignlocations (campaign_id, location_id, created, createdby, modified, modifiedby, status) "
                  "VALUES (999999, ?, 'x', 3, 'x', 3, 0)");
        for (int i = 1; i <= kLocations; ++i) {
            l.addBindValue(i);
            l.exec();
        }
        f.prepare("INSERT INTO templatecampaignfields (templatefield_id, campaign_id, value, created, createdby, modified, "
                  "modifiedby, status) VALUES (?, 999999, 'v', 'x', 3, 'x', 3, 0)");
        for (int i = 1; i <= kFields; ++i) {
            f.addBindValue(i);
            f.exec();
        }
        db.commit();
    }
    const qint64 plainMs = timer.elapsed();
    const bool saved = Bench::number(QStringLiteral("SELECT COUNT(*) FROM templatecampaignfields WHERE campaign_id=%1").arg(model.campaign_id())) == kFields
                       && Bench::number(QStringLiteral("SELECT COUNT(*) FROM campaignlocations WHERE campaign_id=%1 AND status=0").arg(model.campaign_id())) == kLocations;
    std::printf("%-58s %8lld ms   plain inserts %6lld ms   ratio %.1f   %s\n", "CampaignModel::save, new, 500 fields 200 locations",
                static_cast<long long>(firstMs), static_cast<long long>(plainMs), ratio(firstMs, plainMs), saved ? "ok" : "WRONG");
    std::printf("%-58s %8lld ms   plain inserts %6lld ms   ratio %.1f\n", "CampaignModel::save, again (upserts)",
                static_cast<long long>(againMs), static_cast<long long>(plainMs), ratio(againMs, plainMs));

    // The list and its bare query, in microseconds: the median of five rounds.
    constexpr int kRounds = 5;
    QVector<qint64> listUs, bareUs;
    int listRows = 0, rows = 0, texts = 0;
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        // The model is built anew inside the timed part of each round, so its construction is
        // measured and nothing held in the object carries over to the next round.
        CampaignsModel list;
        const QHash<int, QByteArray> roles = list.roleNames();
        // QHash::key returns 0 for a name it does not find, which is Qt::DisplayRole, so a renamed
        // role would not stop the run here.
        const int locationsRole = roles.key("locations");
        const int filterRole = roles.key("filterstring");
        texts = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            texts += list.data(list.index(row, 0), locationsRole).toString().isEmpty() ? 0 : 1;
            texts += list.data(list.index(row, 0), filterRole).toString().isEmpty() ? 0 : 1;
        }
        listUs << timer.nsecsElapsed() / 1000;
        listRows = list.rowCount();
        timer.restart();
        QSqlQuery bare;
        bare.exec("SELECT c.*, t.qml AS templateqml, t.json AS templatejson FROM campaigns AS c LEFT JOIN templates AS t "
                  "ON c.template_id=t.template_id WHERE c.status=0 ORDER BY c.title COLLATE NOCASE ASC");
        // The list's texts look up the location and category titles once per
        // distinct filter: the baseline does the same look-ups, bare.
        rows = 0;
        QSet<QString> filters;
        const int filterCol = bare.record().indexOf("filter");
        while (bare.next()) {
            ++rows;
            filters.insert(bare.value(filterCol).toString());
        }
        QSqlQuery location, categories;
        location.prepare("SELECT title FROM locations WHERE location_id=?");
        for (const QString &filter : qAsConst(filters)) {
            const QJsonObject obj = QJsonDocument::fromJson(filter.toUtf8()).object();
            // The part after the colon is the id: "location:57" gives 57. A text without a colon
            // gives 0.
            location.addBindValue(obj.value("location").toString().section(':', 1).toInt());
            location.exec();
            while (location.next())
                location.value(0);
            // The list "1,2" is put into the SQL as text, because a single placeholder would bind
            // it as one value and not as two ids.
            categories.exec(QStringLiteral("SELECT title FROM categories WHERE category_id IN (%1)")
                                .arg(obj.value("category_id").toString()));
            while (categories.next())
                categories.value(0);
        }
        bareUs << timer.nsecsElapsed() / 1000;
    }
    std::sort(listUs.begin(), listUs.end());
    std::sort(bareUs.begin(), bareUs.end());
    // With five sorted rounds index 2 is the middle one, so a single slow round, such as a first
    // one with cold caches, does not set the result. An even kRounds would pick the upper of the
    // two middle values.
    const qint64 listMedian = listUs.at(kRounds / 2);
    const qint64 bareMedian = bareUs.at(kRounds / 2);
    // At least kCampaigns rows are asked for, not exactly that many, because the campaign saved
    // above can be listed too. Each row must give both texts: 1,001 rows need 2,002. The text
    // count is reset every round, so it speaks for the last one.
    std::printf("%-58s %8.1f ms   bare query and titles %9.1f ms   ratio %.1f   %s\n", "CampaignsModel, 1,000 campaigns, locations+filterstring",
                listMedian / 1000.0, bareMedian / 1000.0, ratio(listMedian, bareMedian),
                listRows >= kCampaigns && rows >= kCampaigns && texts == 2 * listRows ? "ok" : "WRONG");
    return 0;
}
