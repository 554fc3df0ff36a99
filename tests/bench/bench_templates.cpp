// Times of template generation over a large catalogue (100,000 products):
// a 20-zone template with a related list (three match filters) and a
// 12-cell "Specific Template" list, beside the bare SQLite queries of those
// lists; and the content model choosing among 200 active campaigns, beside
// the bare campaign query. Each figure is the best of several runs; the
// ratios compare figures of the same run.
// Run by hand: bench_templates

#include "bench/benchcommon.h"
#include "common/testenv.h"

#include "app/core/clientindexes.h"
#include "app/ravelhelper.h"
#include "display/templatedatamodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

using Bench::exec;

// Large enough that a missing index shows in the timings. The list filters match few of these
// rows: category, brand and manufacturer together repeat every 20 * 17 * 13 = 4420 products.
constexpr int kProducts = 100000;
constexpr int kCampaigns = 200;
// The product the lists and campaigns are measured for. By the formulas in fill() it has category
// 4242 % 20 + 1 = 3, brand 4242 % 17 + 1 = 10 and manufacturer 4242 % 13 + 1 = 5. Products 4242,
// 8662, 13082 and so on share all three, 22 in the catalogue, so a related list of 12 can be
// filled.
constexpr int kShown = 4242;

QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Drawn once per cell of the filtered list. It has no product list of its own, so nesting stops
// after one level, which the document count in main() relies on.
QString cellTemplate()
{
    return compact(QJsonObject{{"template", QJsonObject{
        {"resolutionWidth", 400}, {"resolutionHeight", 400}, {"layout", "Landscape"},
        {"zones", QJsonArray{QJsonObject{{"type", "prodimage"}, {"width", 400}, {"height", 300}},
                             QJsonObject{{"type", "prodtext"}, {"field", "title"}, {"y", 300}},
                             QJsonObject{{"type", "prodtext"}, {"field", "formattedprice"}, {"y", 350}}}}}}});
}

// 18 simple zones, six of each kind, plus the two lists make the 20 zones. The simple zones all
// carry the same keys whatever their kind.
QString bigTemplate()
{
    QJsonArray zones;
    for (int i = 0; i < 18; ++i) {
        const QString kind = i % 3 == 0 ? "text" : i % 3 == 1 ? "prodtext" : "rectangle";
        zones << QJsonObject{{"type", kind}, {"x", i * 10}, {"y", i * 10}, {"width", 300}, {"height", 60},
                             {"text", "Zone"}, {"field", "title"}, {"colour", "#FF000000"}, {"fontPixelSize", 20},
                             {"animation", "Fade In"}, {"animationduration", 300}};
    }
    zones << QJsonObject{{"type", "productlist"}, {"listtype", "Related Products"},
                         {"matchfilter", QJsonArray{"category", "brand", "manufacturer"}}, {"items", 12},
                         {"listlayout", "Grid"}, {"columns", 6}, {"rows", 2}, {"width", 1800}, {"height", 400},
                         {"displaycontent", "Product Image"}, {"clickableitems", "Yes"}};
    // Category 3 is also the shown product's category, and bareLists() repeats it as a literal.
    // Template 2 must be the row that fill() stores from cellTemplate().
    zones << QJsonObject{{"type", "productlist"}, {"listtype", "Filtered Products"},
                         {"productfilter", QJsonObject{{"category_ids", "3"}}}, {"items", 12}, {"listlayout", "Grid"},
                         {"columns", 6}, {"rows", 2}, {"width", 1800}, {"height", 400},
                         {"displaycontent", "Specific Template"}, {"displaycontenttemplate", 2}};
    return compact(QJsonObject{{"template", QJsonObject{{"resolutionWidth", 1920}, {"resolutionHeight", 1080},
                                                        {"layout", "Landscape"}, {"zones", zones}}}});
}

// Fills the default connection, so the database must have been created first. The rows go in as
// one transaction, which spares a commit per insert; the indexes and then the statistics are made
// afterwards, over the complete data.
void fill()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    for (int c = 1; c <= 20; ++c) {
        exec(QStringLiteral("INSERT INTO categories (category_id, title) VALUES (%1, 'Category %1')").arg(c));
        exec(QStringLiteral("INSERT INTO brands (brand_id, title) VALUES (%1, 'Brand %1')").arg(c));
        exec(QStringLiteral("INSERT INTO manufacturers (manufacturer_id, title) VALUES (%1, 'Maker %1')").arg(c));
    }
    QSqlQuery p;
    p.prepare("INSERT INTO products (product_id, sku, title, category_id, brand_id, manufacturer_id, image, "
              "template_id, status) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");
    for (int n = 1; n <= kProducts; ++n) {
        // Values bind by position, so this order must follow the column list above; after each
        // exec() the binding starts again at the first placeholder.
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(n % 20 + 1);
        // The remainder by 17 is already below 20, so only brands 1 to 17 get products, and
        // likewise only manufacturers 1 to 13 below.
        p.addBindValue(n % 17 % 20 + 1);
        p.addBindValue(n % 13 % 20 + 1);
        p.addBindValue(QStringLiteral("ravel://products/source/%1.jpg").arg(n));
        p.exec();
    }
    exec("INSERT INTO templates (template_id, title, json, defaulttemplate) VALUES (1, 'Big', ?, 1), (2, 'Cell', ?, 0)",
         {bigTemplate(), cellTemplate()});
    QSqlQuery c;
    c.prepare("INSERT INTO campaigns (title, filter, template_id, product_override, campaign_start, campaign_end, status) "
              "VALUES (?, ?, 2, 1, '2020-01-01 00:00:00', '0000-00-00 00:00:00', 0)");
    for (int n = 1; n <= kCampaigns; ++n) {
        // only the last campaign matches the shown product
        c.addBindValue(QStringLiteral("Campaign %1").arg(n));
        // Brand 99 does not exist, as fill() makes only 1 to 20. It matters for campaigns 2, 22,
        // up to 182, whose category is 3 like the shown product's: the brand alone keeps those ten
        // from matching.
        c.addBindValue(n == kCampaigns ? QStringLiteral("{\"category_ids\":\"%1\"}").arg(kShown % 20 + 1)
                                       : QStringLiteral("{\"category_ids\":\"%1\",\"brand_ids\":\"99\"}").arg(n % 20 + 1));
        c.exec();
    }
    db.commit();
    ClientIndexes::create();
    exec("ANALYZE");
}

// Returns the shortest run in milliseconds, which leaves out runs slowed by other work on the
// machine. With times at 0 the starting value 1e18 would come back.
double best(int times, const std::function<void()> &run)
{
    double out = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        out = qMin(out, double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

// Steps through the whole result, since SQLite finds rows as they are asked for and exec() alone
// would not pay for them. Returns the row count, or -1 when the statement fails.
int rows(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return -1;
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The lists' statements as plain SQL: the three candidate sets, their
// entries, the filtered ids and one template read per cell.
void bareLists()
{
    rows("SELECT category_id, brand_id, manufacturer_id FROM products WHERE product_id=?", {kShown});
    // The ids are worked out from kShown with the formulas of fill(), not taken from the query
    // above; change both places together.
    rows("SELECT product_id FROM products WHERE category_id=? AND status=0", {kShown % 20 + 1});
    rows("SELECT product_id FROM products WHERE brand_id=? AND status=0", {kShown % 17 % 20 + 1});
    rows("SELECT product_id FROM products WHERE manufacturer_id=? AND status=0", {kShown % 13 % 20 + 1});
    rows("SELECT p.product_id, p.image, p.template_id, t.json FROM products AS p LEFT JOIN templates AS t ON "
         "p.template_id=t.template_id WHERE p.product_id IN (SELECT product_id FROM products WHERE category_id=? "
         "AND brand_id=? AND manufacturer_id=? LIMIT 12)",
         {kShown % 20 + 1, kShown % 17 % 20 + 1, kShown % 13 % 20 + 1});
    rows("SELECT p.product_id, p.image, p.template_id, t.json FROM products AS p LEFT JOIN templates AS t ON "
         "p.template_id=t.template_id WHERE p.product_id IN (SELECT product_id FROM products WHERE category_id IN (3) "
         "LIMIT 12)");
    for (int i = 0; i < 12; ++i)
        rows("SELECT json FROM templates WHERE template_id=? LIMIT 1", {2});
}

// The zero date means no limit. As text it sorts before every real date, so the end test needs its
// own comparison for it. All 200 campaigns pass, and each row is stepped through.
void bareCampaigns()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.exec("SELECT * FROM campaigns WHERE (campaign_start <= '2026-01-01 00:00:00' OR campaign_start = "
           "'0000-00-00 00:00:00') AND (campaign_end >= '2026-01-01 00:00:00' OR campaign_end = "
           "'0000-00-00 00:00:00') AND status=0");
    while (q.next())
        q.value(0);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    fill();

    const QString json = bigTemplate();
    QString text;
    // The text of the last run is kept for the cell check below.
    const double gen = best(5, [&] { text = RavelHelper::qmlFromJson(json, kShown, true, true, 1).toString(); });
    const double bare = best(5, bareLists);
    std::printf("qmlFromJson, 20 zones, related list (3 filters) + 12-cell Specific Template list: %.2f ms\n", gen);
    std::printf("bare SQLite queries of those lists: %.2f ms\n", bare);
    std::printf("ratio: %.2f\n", gen / bare);
    // the top document and one nested document per "Specific Template" cell
    if (text.count(QLatin1String("    id :rooti")) != 13)
        std::printf("warning: the Specific Template list has fewer than 12 cells\n");

    int id = 0;
    const double choose = best(5, [&] {
        TemplateDataModel model;
        // The id alternates between 4262 and 4242. A step of 20 keeps the category at 3, which is
        // all the last campaign filters on. A new model is built in each run, so its construction
        // and destruction are timed too.
        model.setProduct_id(kShown + (++id % 2) * 20); // a new product, same campaign
    });
    const double campaigns = best(5, bareCampaigns);
    std::printf("TemplateDataModel choosing among %d active campaigns: %.2f ms\n", kCampaigns, choose);
    std::printf("bare campaign query: %.2f ms\n", campaigns);
    std::printf("ratio: %.2f\n", choose / campaigns);
    return 0;
}
