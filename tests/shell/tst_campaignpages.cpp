// The campaign pages against the real application objects: the campaigns
// home page (lists, live miniatures, search, preview window, preview
// product, rights), the campaign form (new campaign defaults, refused save,
// the round trip with a template, customised content holding a local
// picture uploaded to the local Ravel server, store scope and filter, and
// a copy's free title), the details page (disable then delete moving the
// campaign between the lists, a failed disable, the charts over the
// campaign's filter, scope and dates) and the miniature holder. Saves
// screenshots of the home page, the form and the details page.

#include "app/core/mediapath.h"
#include "app/ravelhelper.h"
#include "app/core/settingsstore.h"
#include "common/devserverprocess.h"
#include "common/logcapture.h"
#include "common/picturepeak.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shellfixture.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

using SqlTest::exec;

using TestEnv::setRight;

namespace {

// Messages that name a file under qrc:/UI/. cleanup() fails a test that leaves any here, so a test
// that provokes a warning on purpose has to take() it before it ends.
std::unique_ptr<LogCapture> g_qmlWarnings;
// The log lines of posted messages since the last take(). init() empties it, so a count covers one
// test unless the test empties it again.
std::unique_ptr<LogCapture> g_posts;

// The text goes into the JSON unescaped, so it must hold no quote or backslash. The extra zone
// brings its own comma and becomes zone 1 behind the text zone 0. Passing both values to one arg()
// call replaces them in a single pass, so a percent sign in the text is not taken for a
// placeholder.
QString doc(const QString &text, const QString &extraZone = QString())
{
    return QStringLiteral("{\"template\":{\"resolutionWidth\":1280,\"resolutionHeight\":720,\"layout\":\"Landscape\","
                          "\"letterboxColour\":\"#1d3557\",\"zones\":[{\"type\":\"text\",\"text\":\"%1\",\"x\":40,"
                          "\"y\":40,\"width\":1200,\"height\":200,\"colour\":\"#ffffff\",\"fontPixelSize\":140}%2]}}")
        .arg(text, extraZone.isEmpty() ? QString() : QStringLiteral(",") + extraZone);
}

// Every text shown below `root`.
QStringList texts(QQuickItem *root)
{
    QStringList found;
    if (!root)
        return found;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        // The class name is compared by its start because types derived in QML get a suffix; text
        // inputs and text editors match as well. isVisible() is the effective visibility, so a
        // text under a hidden parent is left out although the walk still goes into that parent.
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickText") && child->isVisible())
            found << child->property("text").toString();
        found << texts(child);
    }
    return found;
}

// The content objects a miniature holder shows (a layer's own texture
// source left out).
int contents(QQuickItem *holder)
{
    int n = 0;
    for (QQuickItem *child : holder->childItems())
        if (!QByteArray(child->metaObject()->className()).startsWith("QQuickShaderEffectSource"))
            ++n;
    return n;
}

// The log shows the message in quotes, and the quotes are part of the match: another message that
// merely contains the word sync is not counted.
int syncPosts()
{
    int n = 0;
    for (const QString &m : g_posts->messages())
        if (m.contains(QLatin1String("\"sync\"")))
            ++n;
    return n;
}

QVariant column(const QString &sql, const QVariantList &values = {})
{
    return SqlTest::scalar(sql, values);
}

// processEvents() alone does not deliver deletions that were deferred at the test's own loop
// level, so they are sent explicitly. The second call then handles what the deletions themselves
// caused.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Each test starts from the rows init() writes and a newly loaded window, while the application
// objects, the database connection and the server process are shared by all of them. Helpers look
// objects up in the page on top, so the same name can mean another object after a push or a pop.
class TestCampaignPages : public QObject
{
    Q_OBJECT

    ShellFixture f;
    // Holds the server's data and the picture of the round trip. Declared before the server, so it
    // is destroyed after it.
    QTemporaryDir m_dir;
    DevServerProcess m_server;

    // Looked up anew at each call and null when absent. Keep a returned pointer only as long as
    // its page stays on the stack.
    QObject *page(const QString &name) const { return f.inPage(name); }

    // Callers put objectName among the properties, since currentName() and the checks of which
    // page is on top read it from there.
    QQuickItem *pushPage(const QString &document, const QVariantMap &properties)
    {
        return f.push(QUrl("qrc:/UI/desktop/" + document), properties);
    }

    // The form's breadcrumb as it reads: its shown texts, a space apart.
    QString trail() const
    {
        QStringList texts;
        auto *path = qobject_cast<QQuickItem *>(page("path"));
        const auto items = path ? path->childItems() : QList<QQuickItem *>();
        for (QQuickItem *item : items) {
            if (item->isVisible())
                texts << item->property("text").toString();
        }
        // A shown child without a text property adds an empty string and would appear as a double
        // space in the result.
        return texts.join(' ');
    }

    QQuickItem *openHome()
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/desktop/PageCampaignsHome.qml")), QStringLiteral("PageCampaignsHome"));
        return f.current();
    }
    QQuickItem *openDetails(int campaign_id)
    {
        return pushPage("PageCampaignDetails.qml", {{"campaign_id", campaign_id}, {"objectName", "PageCampaignDetails"}});
    }

    // -1 stands for a table that is not there, so a missing table cannot pass for an empty one.
    int rows(const QString &table) const
    {
        QObject *t = page(table);
        return t ? t->property("rowCount").toInt() : -1;
    }

    void showPastTab()
    {
        page("tabbedcontent")->setProperty("currentIndex", 1);
        QCoreApplication::processEvents();
    }

    void activate(const QString &table, int row)
    {
        QObject *t = page(table);
        QVERIFY(t);
        // The row becomes current before the signal is emitted, so a handler that reads currentRow
        // instead of the argument sees the same row.
        t->setProperty("currentRow", row);
        QMetaObject::invokeMethod(t, "activated", Q_ARG(int, row));
        QCoreApplication::processEvents();
    }

    // The row of a campaign title in a list model of the current page.
    int rowOf(const QString &modelName, const QString &title) const
    {
        // The role number is found from its name, so the test does not depend on the order of the
        // model's columns. The first match wins. The model has to exist in the page on top; its
        // pointer is not checked.
        auto *m = qobject_cast<QAbstractItemModel *>(page(modelName));
        const int role = m->roleNames().key("title");
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(role).toString() == title)
                return r;
        return -1;
    }

    // Waits for the sync a page posted, then ends it as the main window would.
    void finishSync()
    {
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        settle();
    }

private slots:
    void initTestCase()
    {
        // The log captures are made after the application objects, so messages from creating those
        // belong to no test.
        QVERIFY(TestEnv::createDatabase());
        f.setUp();
        g_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/")}));
        g_posts = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("AppSettings::postMessage"));
        });
    }

    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(exec("DELETE FROM categories"));
        QVERIFY(exec("DELETE FROM products"));
        QVERIFY(exec("DELETE FROM locations"));
        QVERIFY(exec("DELETE FROM templates"));
        QVERIFY(exec("DELETE FROM campaigns"));
        QVERIFY(exec("DELETE FROM campaignlocations"));
        QVERIFY(exec("DELETE FROM users"));
        // Left behind when failedDisable() stops early; with it in place every later UPDATE of
        // campaigns would fail.
        QVERIFY(exec("DROP TRIGGER IF EXISTS campaignslocked"));
        QVERIFY(exec("INSERT INTO categories (category_id, title) VALUES (1, 'Frames'), (2, 'Lenses')"));
        QVERIFY(exec("INSERT INTO products (product_id, title, sku, category_id, price, status) VALUES "
                     "(1, 'Aviator', 'AV-1', 1, 99.5, 0), (2, 'Wayfarer', 'WF-2', 1, 80, 0), "
                     "(3, 'Clear lens', 'CL-3', 2, 10, 0)"));
        QVERIFY(exec("INSERT INTO locations (location_id, title, type, status) VALUES "
                     "(1, 'Shop', 'STORE', 0), (2, 'Harbour Store', 'STORE', 0)"));
        // Template 1 has only JSON and template 2 only QML text, so the lists have to build
        // miniatures from both forms.
        QVERIFY(exec("INSERT INTO templates (template_id, title, json, qml, campaigntemplate, status) VALUES "
                     "(1, 'Window display', ?, '', 1, 0), (2, 'Legacy card', '', 'import QtQuick 2.0; Rectangle { color: \"red\" }', 1, 0)",
                     {doc("Window display")}));
        // An all-zero date means none. Campaigns 1, 2 and 5 make the current list (3 rows).
        // Campaign 3 ended in 2020 and campaign 4 has status 1, which makes the past list (2
        // rows). Campaign 6 has status 2 and belongs to neither. The row counts in the tests below
        // rest on this split.
        QVERIFY(exec("INSERT INTO campaigns (campaign_id, title, template_id, filter, campaign_start, campaign_end, "
                     "created, status) VALUES "
                     "(1, 'Autumn sale', 1, '{\"location\":\"location:2\"}', '0000-00-00 00:00:00', "
                     "'0000-00-00 00:00:00', '2026-01-05 10:00:00', 0), "
                     "(2, 'Winter', 1, '', '2098-12-01 00:00:00', '2099-01-01 00:00:00', '2026-01-05 10:00:00', 0), "
                     "(3, 'Spring old', 1, '', '2019-12-01 00:00:00', '2020-01-01 00:00:00', '2019-11-01 10:00:00', 0), "
                     "(4, 'Disabled one', 1, '', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '2019-11-01 10:00:00', 1), "
                     "(5, 'Legacy campaign', 2, '', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '2026-01-05 10:00:00', 0), "
                     "(6, 'Removed one', 1, '', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '2026-01-05 10:00:00', 2)"));
        // Both rights are granted by default; rights() overrides them before it opens a page.
        setRight("campaigns", "write");
        setRight("templates", "write");
        // The settings object outlives the tests, so this also undoes the server address that the
        // round trip sets. Requests stay on the local machine.
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setTemplate_product_id(0);
        f.settings()->setUser_id(3);
        // Both captures are emptied right before the window loads, so warnings of the load itself
        // count against this test.
        g_qmlWarnings->clear();
        g_posts->take();
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
    }

    void cleanup()
    {
        // Closing the window before reading the warnings includes those raised while its pages are
        // destroyed. The wait for idle keeps a sync of this test out of the next one.
        f.closeMain();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        QVERIFY(exec("DROP TRIGGER IF EXISTS campaignslocked"));
        const QStringList warnings = g_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        m_server.stop();
        g_posts.reset();
        g_qmlWarnings.reset();
    }

    // The details page's products show a costly picture at their shown size.
    void detailsPictureCost_data() { PicturePeak::addRows(); }
    void detailsPictureCost()
    {
        // Static, so the folder with the picture lasts over all data rows instead of being removed
        // after each.
        static QTemporaryDir dir;
        const QString path = PicturePeak::file(dir.path());
        QVERIFY(!path.isEmpty());
        // Without a WHERE clause all three products carry the picture, and campaign 2, opened
        // below, has no filter that would leave some of them out.
        QVERIFY(exec("UPDATE products SET image = ?", {QUrl::fromLocalFile(path).toString()}));
        // Both steps are handed over as functions because producttable exists only once
        // openDetails() has pushed its page.
        PicturePeak::check([this] { QVERIFY(openDetails(2)); },
                           [this] { return PicturePeak::gated(qobject_cast<QQuickItem *>(page("producttable"))); });
    }

    // ---- the campaigns home page ----

    void homeListsWithMiniatures()
    {
        QQuickItem *home = openHome();
        // Campaigns 1, 2 and 5. The rows are there as soon as the page is, while the miniatures
        // are waited for.
        QCOMPARE(rows("currentcampaigns"), 3);
        // Every row of the current list shows one miniature.
        QTRY_COMPARE(itemsNamed(home, "previewimage").size(), 3);
        for (QQuickItem *cell : itemsNamed(home, "previewimage"))
            QCOMPARE(contents(cell), 1);
        // The seeded rows account for these texts: campaigns 1 and 5 have no dates, campaign 2
        // starts on 1 December 2098, and campaign 1 has the filter location:2, which is the
        // Harbour Store.
        const QStringList shownTexts = texts(qobject_cast<QQuickItem *>(page("currentcampaigns")));
        QVERIFY(shownTexts.contains("No Start Date"));
        QVERIFY(shownTexts.contains("No End Date"));
        QVERIFY(shownTexts.contains("Mon 1 Dec 2098"));
        QVERIFY(shownTexts.contains("Store: Harbour Store"));
        QVERIFY(shownTexts.contains(QString::fromUtf8("\u2718")));
        ShellFixture::shoot(f.window(), "campaigns-home", ShellFixture::Still);

        // The past tab lists the ended and the disabled campaign; selecting
        // there leaves Preview hidden.
        showPastTab();
        // The rows are waited for after the switch of tabs. Campaign 3 is here for its end date
        // and campaign 4 for its status.
        QTRY_COMPARE(rows("pastcampaigns"), 2);
        QTRY_COMPARE(itemsNamed(home, "pastpreviewimage").size(), 2);
        page("pastcampaigns")->setProperty("currentRow", 0);
        // cRow follows the current list alone, so a selection in the past list leaves it at -1 and
        // the button, which depends on a selection, hidden.
        QCOMPARE(home->property("cRow").toInt(), -1);
        QVERIFY(!shown(page("previewbutton")));
    }

    // A long list builds the rows in view, each with its miniature, and
    // builds the others as they are scrolled to; the page opens with no row
    // selected.
    void homeBuildsRowsInView_data()
    {
        QTest::addColumn<bool>("past");
        QTest::newRow("current and future") << false;
        QTest::newRow("past and disabled") << true;
    }
    void homeBuildsRowsInView()
    {
        QFETCH(bool, past);
        // Enough rows that a list building all of them at once would differ clearly from one
        // building only those in view: 63 rows in the current list, 62 in the past one.
        constexpr int kMore = 60;
        QSqlQuery insert;
        QVERIFY(insert.prepare("INSERT INTO campaigns (title, template_id, filter, campaign_start, campaign_end, "
                               "created, status) VALUES (?, 1, '', '0000-00-00 00:00:00', '0000-00-00 00:00:00', "
                               "'2026-01-05 10:00:00', ?)"));
        // The number is padded to two digits, so sorting by title also sorts by number. With the
        // prefix Zz the added campaigns come after the seeded ones and number 60 is the last.
        // Status 1 alone moves a row to the past list, as none of them has an end date.
        for (int n = 1; n <= kMore; ++n) {
            insert.addBindValue(QStringLiteral("Zz campaign %1").arg(n, 2, 10, QLatin1Char('0')));
            insert.addBindValue(past ? 1 : 0);
            QVERIFY(insert.exec());
        }
        QQuickItem *home = openHome();
        QCOMPARE(home->property("cRow").toInt(), -1);
        QVERIFY(!shown(page("previewbutton")));
        if (past)
            showPastTab();
        const QString tableName = past ? "pastcampaigns" : "currentcampaigns";
        const QString cellName = past ? "pastpreviewimage" : "previewimage";
        // The base is 2 or 3 because of the seeded campaigns in the chosen list.
        QTRY_COMPARE(rows(tableName), (past ? 2 : 3) + kMore);
        auto *flick = qvariant_cast<QQuickItem *>(page(tableName)->property("flickableItem"));
        QVERIFY(flick);

        // Every cell in view holds one miniature.
        auto allHoldOne = [&](const QList<QQuickItem *> &cells) {
            for (QQuickItem *cell : cells)
                if (contents(cell) != 1)
                    return false;
            // No cells counts as not ready; otherwise the wait would succeed before the list has
            // built anything.
            return !cells.isEmpty();
        };
        QTRY_VERIFY(allHoldOne(itemsInView(flick, cellName)));
        // Integer division makes the limit 31 for both 62 and 63 rows, so at most 30 cells may
        // exist, counting those the view keeps just outside its visible part.
        QVERIFY(itemsNamed(flick, cellName).size() < rows(tableName) / 2);

        // The end of the list: its last campaign shows its miniature.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        QTRY_VERIFY(allHoldOne(itemsInView(flick, cellName)));
        QStringList titles = texts(flick);
        // 60 has two digits already, so the title needs no padding here. Finding it proves that
        // the view scrolled to the end and not just part of the way.
        QVERIFY2(titles.contains(QStringLiteral("Zz campaign %1").arg(kMore)), qPrintable(titles.join(", ")));
        // Scrolling must not select a row.
        QCOMPARE(home->property("cRow").toInt(), -1);
    }

    void homeSearch_data()
    {
        // The percent sign and the underscore are wildcards of SQL LIKE and would match every
        // title if they reached the query unescaped. No seeded title contains either, so the
        // expected count is 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("current");
        QTest::newRow("no match") << "zzz" << 0;
        QTest::newRow("part of a title, any case") << "AUTUMN" << 1;
        QTest::newRow("wildcards match literally") << "%" << 0;
        QTest::newRow("underscore matches literally") << "_" << 0;
        QTest::newRow("empty") << "" << 3;
    }
    void homeSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, current);
        openHome();
        // The past tab is opened first so that its table is there to be counted. Its 2 rows must
        // stay the same for every search text, even one that empties the current list.
        showPastTab();
        QTRY_COMPARE(rows("pastcampaigns"), 2);
        page("searchbox")->setProperty("text", text);
        // Compared without waiting: the search applies as soon as the text changes.
        QCOMPARE(rows("currentcampaigns"), current);
        QCOMPARE(rows("pastcampaigns"), 2);
        ShellFixture::click(page("clearsearch"));
        QCOMPARE(rows("currentcampaigns"), 3);
    }

    void homePreviewWindow()
    {
        QQuickItem *home = openHome();
        QVERIFY(!shown(page("previewbutton")));
        // Setting the row is enough to select it; the button shows from the selection alone,
        // before anything is activated.
        page("currentcampaigns")->setProperty("currentRow", 0);
        QCOMPARE(home->property("cRow").toInt(), 0);
        QVERIFY(shown(page("previewbutton")));
        ShellFixture::click(page("previewbutton"));
        auto *window = qobject_cast<QQuickWindow *>(page("previewwindow"));
        QVERIFY(window->isVisible());
        // The content object is the only child of the window, which makes first() on the next line
        // the content itself.
        QCOMPARE(window->contentItem()->childItems().size(), 1);
        // A QPointer turns null when its object is deleted, so the last check can tell content
        // that was destroyed from content that is merely hidden.
        QPointer<QQuickItem> content = window->contentItem()->childItems().first();
        // The display form, with its own close.
        QVERIFY(content->property("clickToCloseEnabled").toBool());
        // The content's own close has to close the window around it and release the content.
        // settle() is needed because that deletion is deferred.
        QMetaObject::invokeMethod(content, "close");
        settle();
        QVERIFY(!window->isVisible());
        QVERIFY(!content);
    }

    void homePreviewProduct_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("a product row") << true;
        QTest::newRow("cancel") << false;
    }
    void homePreviewProduct()
    {
        QFETCH(bool, choose);
        openHome();
        // Remembered so that the cancel row can show that the choice was left alone.
        const int before = f.settings()->property("template_product_id").toInt();
        ShellFixture::click(page("choosepreviewproduct"));
        QVERIFY(shown(page("previewproductpopup")));
        QObject *table = page("producttable");
        QTRY_COMPARE(table->property("rowCount").toInt(), 3);
        if (choose) {
            // The id is read from the chosen row, because the table's sort order is not the order
            // of insertion. It is read before the row is activated, as the choice also closes the
            // popup.
            auto *model = qobject_cast<QAbstractItemModel *>(qvariant_cast<QObject *>(table->property("model")));
            const int id = model->index(2, 0).data(model->roleNames().key("product_id")).toInt();
            activate("producttable", 2);
            QCOMPARE(f.settings()->property("template_product_id").toInt(), id);
        } else {
            ShellFixture::click(page("cancelchooser"));
            QCOMPARE(f.settings()->property("template_product_id").toInt(), before);
        }
        QVERIFY(!shown(page("previewproductpopup")));
    }

    // Without the rights the writes are hidden and refused.
    void rights_data()
    {
        QTest::addColumn<QString>("campaigns");
        QTest::addColumn<QString>("templates");
        QTest::newRow("both write") << "write" << "write";
        QTest::newRow("campaigns read") << "read" << "write";
        QTest::newRow("templates read") << "write" << "read";
    }
    void rights()
    {
        QFETCH(QString, campaigns);
        QFETCH(QString, templates);
        setRight("campaigns", campaigns);
        setRight("templates", templates);
        const bool write = campaigns == "write";
        QQuickItem *home = openHome();
        QCOMPARE(shown(page("newcampaign")), write);
        QCOMPARE(shown(page("templatesbutton")), templates == "write");
        // Called as a function although the button may be hidden: the function itself has to
        // refuse, not just the button disappear.
        f.call(home, "newCampaign");
        QCOMPARE(f.currentName(), QString(write ? "FormCampaign" : "PageCampaignsHome"));
        // Only pop when a page was pushed; after a refusal the home page is on top and has to stay
        // there.
        if (write)
            f.call(f.stack(), "cleanPop");
        f.call(home, "editTemplates");
        QCOMPARE(f.currentName(), QString(templates == "write" ? "PageTemplatesHome" : "PageCampaignsHome"));
        if (templates == "write")
            f.call(f.stack(), "cleanPop");

        QQuickItem *details = openDetails(1);
        for (const char *name : {"copybutton", "statusbutton", "editbutton"})
            QCOMPARE(shown(page(name)), write);
        // Skips the question and applies the change. With the right, status 0 becomes 1; without
        // it the row keeps 0.
        f.call(details, "confirmStatus");
        QCOMPARE(column("SELECT status FROM campaigns WHERE campaign_id=1").toInt(), write ? 1 : 0);
        f.call(f.stack(), "cleanPop");
        // A permitted change starts a sync, which has to end before the form is opened and saved.
        finishSync();

        // Campaign 2, because campaign 1 may have been disabled by the step before. In the data
        // row without the campaigns right the save must leave the stored title untouched.
        QQuickItem *form = pushPage("FormCampaign.qml", {{"campaign_id", 2}, {"objectName", "FormCampaign"}});
        QCOMPARE(shown(page("savebutton")), write);
        page("titlefield")->setProperty("text", "Winter changed");
        f.call(form, "saveCampaign");
        QCOMPARE(column("SELECT title FROM campaigns WHERE campaign_id=2").toString(),
                 QString(write ? "Winter changed" : "Winter"));
    }

    // Content declaring none, or only some, of the properties that a
    // miniature sets gets those it declares: the display form never closes
    // on a click nor times out in a cell.
    void miniatureSetsOnlyDeclaredProperties_data()
    {
        QTest::addColumn<bool>("displayForm");
        QTest::newRow("preview form") << false;
        QTest::newRow("display form") << true;
    }
    void miniatureSetsOnlyDeclaredProperties()
    {
        QFETCH(bool, displayForm);
        QQmlComponent component(f.engine());
        // The text is given an address inside the desktop folder so that DelegateCampaignPreview
        // is found as a neighbouring type. No file of that name has to exist.
        component.setData("import QtQuick 2.4\nDelegateCampaignPreview { width: 320; height: 180 }",
                          QUrl(QStringLiteral("qrc:/UI/desktop/TestMiniature.qml")));
        std::unique_ptr<QQuickItem> holder(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(holder, qPrintable(component.errorString()));
        const QString text = RavelHelper::qmlFromJson(doc("Cell"), 1, displayForm, true, 1).toString();
        // A list of name and value pairs, as show() expects them. Some content declares none of
        // these names, and the holder has to skip a name the content lacks.
        const QVariantList settings{QVariantList{"campaign_id", 5}, QVariantList{"clickToCloseEnabled", false},
                                    QVariantList{"timeoutEnabled", false}};
        // The second round shows content again in a holder that is already filled. The count stays
        // 1 only if the earlier content is removed, and its deletion is deferred, hence settle()
        // before counting.
        for (int round = 0; round < 2; ++round) {
            QVariant made;
            QVERIFY(QMetaObject::invokeMethod(holder.get(), "show", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, text),
                                              Q_ARG(QVariant, "dynamicSnippet1"), Q_ARG(QVariant, settings)));
            settle();
            QCOMPARE(contents(holder.get()), 1);
        }
        QQuickItem *content = holder->childItems().first();
        if (displayForm) {
            QCOMPARE(content->property("clickToCloseEnabled").toBool(), false);
            QCOMPARE(content->property("timeoutEnabled").toBool(), false);
        } else {
            // An invalid value means that the property is neither declared nor was added by the
            // holder as a dynamic one.
            QVERIFY(!content->property("clickToCloseEnabled").isValid());
        }
        // Text that does not compile leaves the holder empty; its error is logged.
        QVariant made;
        // The brace is never closed, so the text cannot compile. The earlier content has to go all
        // the same: the holder ends up empty, not showing the old campaign.
        QMetaObject::invokeMethod(holder.get(), "show", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, "Rectangle {"),
                                  Q_ARG(QVariant, "dynamicSnippet1"), Q_ARG(QVariant, settings));
        settle();
        QCOMPARE(contents(holder.get()), 0);
        // The error is reported under the name passed to show(). Taking the messages here also
        // keeps the expected warning from failing cleanup().
        QVERIFY(g_qmlWarnings->take().join('\n').contains("dynamicSnippet1"));
    }

    // Stored content, in a miniature or in the preview window, reaches none
    // of the application objects; only the preview product id.
    void contentGetsNoApplicationObjects_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("miniature") << false;
        QTest::newRow("preview window") << true;
    }
    void contentGetsNoApplicationObjects()
    {
        QFETCH(bool, window);
        // Differs from the 0 that init() sets, so reading 2 in the content proves that the value
        // came through and is no default.
        f.settings()->setTemplate_product_id(2);
        // Each of the saw properties turns true if the content reaches the real object.
        // appsettings still has to exist for the content, with the preview product's id but
        // without a postMessage function to call.
        const QString probe = QStringLiteral(
            "import QtQuick 2.4\nItem { anchors.fill: parent\n"
            "  property bool sawreader: reader !== null\n"
            "  property bool sawprinter: printer !== null\n"
            "  property bool sawsettings: typeof appsettings.postMessage === 'function'\n"
            "  property var previewproduct: appsettings.template_product_id\n}\n");
        QQuickItem *host = nullptr;
        std::unique_ptr<QQuickItem> holder;
        if (window) {
            openHome();
            QVariant made;
            QVERIFY(QMetaObject::invokeMethod(page("previewwindow"), "showContent", Q_RETURN_ARG(QVariant, made),
                                              Q_ARG(QVariant, probe)));
            // From here on both cases are checked alike: host is the item that contains the
            // content, whichever way it was shown.
            host = qobject_cast<QQuickWindow *>(page("previewwindow"))->contentItem();
        } else {
            QQmlComponent component(f.engine());
            component.setData("import QtQuick 2.4\nDelegateCampaignPreview { width: 320; height: 180 }",
                              QUrl(QStringLiteral("qrc:/UI/desktop/TestMiniature.qml")));
            holder.reset(qobject_cast<QQuickItem *>(component.create()));
            QVERIFY2(holder, qPrintable(component.errorString()));
            QVariant made;
            QVERIFY(QMetaObject::invokeMethod(holder.get(), "show", Q_RETURN_ARG(QVariant, made),
                                              Q_ARG(QVariant, probe), Q_ARG(QVariant, "dynamicSnippet1"),
                                              Q_ARG(QVariant, QVariantList())));
            // The component is local to this branch, but the holder it created is owned by the
            // pointer declared outside, so host remains valid for the checks.
            host = holder.get();
        }
        QCOMPARE(host->childItems().size(), 1);
        QQuickItem *content = host->childItems().first();
        QCOMPARE(content->property("sawreader").toBool(), false);
        QCOMPARE(content->property("sawprinter").toBool(), false);
        QCOMPARE(content->property("sawsettings").toBool(), false);
        QCOMPARE(content->property("previewproduct").toInt(), 2);
        // The probe fills its parent, so equal widths show that it was placed inside the host.
        QCOMPARE(content->width(), host->width());
        if (window)
            qobject_cast<QQuickWindow *>(page("previewwindow"))->close();
    }

    // ---- the campaign form ----

    void newFormAndEmptyTitle()
    {
        openHome();
        ShellFixture::click(page("newcampaign"));
        QCOMPARE(f.currentName(), QString("FormCampaign"));
        QQuickItem *form = f.current();
        QCOMPARE(trail(), QString("Home > Campaign Manager > New Campaign"));
        QCOMPARE(form->property("pagetitle").toString(), QString("New Campaign"));
        // Neither a start nor an end is the default, which is why the calendars and the start
        // button are hidden at first.
        QCOMPARE(page("nostartdate")->property("checked").toBool(), true);
        QCOMPARE(page("noenddate")->property("checked").toBool(), true);
        QVERIFY(!shown(page("dateoptions")));
        QVERIFY(!shown(page("startbutton")));
        QCOMPARE(page("templatetext")->property("text").toString(), QString("No Template Selected"));
        QVERIFY(!shown(page("customise")));
        QVERIFY(!shown(page("cancelcampaign")));
        QCOMPARE(page("pathpage")->property("text").toString(), QString("New Campaign"));
        QVERIFY(qobject_cast<QQuickItem *>(page("previewimage"))->childItems().isEmpty());

        // Unchecking "No Start Date" gives a start and shows the calendars,
        // the end one covered.
        page("nostartdate")->setProperty("checked", false);
        QCOMPARE(form->property("no_start_date").toBool(), false);
        // Unchecking alone has to supply a date; the test picks none.
        QVERIFY(form->property("campaign_start").toDateTime().isValid());
        QVERIFY(shown(page("dateoptions")));
        // Both calendars have an item called cover, so each search starts from its own calendar
        // and not from the page.
        QObject *endCover = ShellFixture::find(qobject_cast<QQuickItem *>(page("calend")), "cover");
        QObject *startCover = ShellFixture::find(qobject_cast<QQuickItem *>(page("calstart")), "cover");
        QVERIFY(shown(endCover));
        QVERIFY(!shown(startCover));
        ShellFixture::shoot(f.window(), "campaign-form", ShellFixture::Still);

        // Taken before the click, so the checks below show that the refused save neither left the
        // form nor stored a row.
        const int depth = f.depth();
        const int before = column("SELECT COUNT(*) FROM campaigns").toInt();
        ShellFixture::click(page("savebutton"));
        QCOMPARE(page("alert")->property("message").toString(), QString("Please specify a campaign title"));
        // An empty message means that the refusal does not leave the loading display up.
        QCOMPARE(f.loadingMessage(), QString());
        QCOMPARE(f.depth(), depth);
        QCOMPARE(column("SELECT COUNT(*) FROM campaigns").toInt(), before);
    }

    // A copy opens as a new campaign under a free title; saving it leaves
    // the copied campaign as it was.
    void copyHasAFreeTitle()
    {
        // Takes the first free-looking name, so the copy has to go on counting: (2) is used, (3)
        // is the first free title.
        QVERIFY(exec("INSERT INTO campaigns (campaign_id, title, template_id, status) VALUES (7, 'Autumn sale (2)', 1, 0)"));
        openDetails(1);
        ShellFixture::click(page("copybutton"));
        QQuickItem *form = f.current();
        QCOMPARE(f.currentName(), QString("FormCampaign"));
        // An id of 0 marks a campaign that is not stored yet, so saving inserts a row instead of
        // updating campaign 1.
        QCOMPARE(form->property("campaign_id").toInt(), 0);
        QCOMPARE(form->property("title").toString(), QString("Autumn sale (3)"));
        QCOMPARE(trail(), QString("Home > Campaign Manager > New Campaign"));
        QVERIFY(!shown(page("cancelcampaign")));
        ShellFixture::click(page("savebutton"));
        // Saving goes back to the page the form was opened from: the details page here, the home
        // page in the round trip.
        QCOMPARE(f.currentName(), QString("PageCampaignDetails"));
        // Counts exactly one row that took over the template and the store filter along with the
        // new title.
        QCOMPARE(column("SELECT COUNT(*) FROM campaigns WHERE title='Autumn sale (3)' AND template_id=1 AND "
                        "filter LIKE '%location:2%'").toInt(), 1);
        QCOMPARE(column("SELECT title FROM campaigns WHERE campaign_id=1").toString(), QString("Autumn sale"));
    }

    // A new campaign with a template, customised content holding a local
    // picture, a store scope and a filter, saved, synced and listed.
    void roundTripAgainstTheServer()
    {
        // Skipped, not failed, where the server program is absent; the other tests do not need it.
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        // Started on demand and left running until cleanupTestCase() stops it.
        if (!m_server.isRunning())
            QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "5"}), qPrintable(m_server.errorString()));
        // The id matches the user id that init() sets, so the signed-in user has a row with the
        // write rights.
        QVERIFY(exec("INSERT INTO users (user_id, name, permissions) VALUES (3, 'Demo', ?)",
                     {QStringLiteral("{\"campaigns\":\"write\",\"templates\":\"write\"}")}));
        f.settings()->setRavelurl(m_server.baseUrl());
        f.settings()->setUsername(DevServerProcess::AdminUser);
        f.settings()->setPassword(DevServerProcess::AdminPassword);
        QVERIFY(f.settings()->saveSettings());
        const QString picture = m_dir.filePath("picked/harbour.png");
        // Saving an image does not create missing folders, so the folder is made first.
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture));

        openHome();
        ShellFixture::click(page("newcampaign"));
        QQuickItem *form = f.current();
        QCOMPARE(f.currentName(), QString("FormCampaign"));
        page("titlefield")->setProperty("text", "Harbour week");
        // Store scope and filter.
        page("storetree")->setProperty("location", "location:2");
        QObject *filter = page("productfiltermodel");
        // categories come in as the filter element adds them (id and title)
        QVERIFY(QMetaObject::invokeMethod(filter, "addCategory", Q_ARG(int, 1), Q_ARG(QString, "Frames")));
        // The form's filter follows its models: the chosen store is in the text already, before
        // anything is saved.
        QVERIFY(form->property("filter").toString().contains("location:2"));

        // The template.
        page("templateselect")->setProperty("visible", true);
        // Both seeded templates are marked as campaign templates, so both are offered.
        QTRY_COMPARE(rows("templatetable"), 2);
        int windowRow = 0;
        {
            auto *m = qobject_cast<QAbstractItemModel *>(qvariant_cast<QObject *>(page("templatetable")->property("model")));
            // The row is looked up by title because the test does not rely on the order of the
            // table.
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data(m->roleNames().key("title")).toString() == "Window display")
                    windowRow = r;
        }
        // Activating the row has three effects, checked below: the form takes the template's id,
        // its title is shown, and the chooser closes. The preview then holds one content object.
        activate("templatetable", windowRow);
        QCOMPARE(form->property("template_id").toInt(), 1);
        QCOMPARE(page("templatetext")->property("text").toString(), QString("Window display"));
        QVERIFY(!shown(page("templateselect")));
        QCOMPARE(contents(qobject_cast<QQuickItem *>(page("previewimage"))), 1);

        // Customised content with a local picture.
        ShellFixture::click(page("customise"));
        QVERIFY(shown(page("templateeditorpopup")));
        QObject *builder = page("templatebuilder");
        // The extra zone follows the text zone in the document, so its index is 1, the index given
        // to updateZoneValue below.
        const QString zone = QStringLiteral("{\"type\":\"image\",\"source\":\"%1\",\"x\":0,\"y\":300,\"width\":320,"
                                            "\"height\":180}").arg(QUrl::fromLocalFile(picture).toString());
        builder->setProperty("json", doc("Harbour", zone));
        // the picture as the image editor picks it: only picked files are uploaded
        QVERIFY(QMetaObject::invokeMethod(builder, "updateZoneValue", Q_ARG(int, 1), Q_ARG(QString, "source"),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(picture).toString())));
        ShellFixture::click(page("savechanges"));
        // The editor closes only after the picture has been uploaded, so this waits up to 20
        // seconds for a request to the server.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(page("templateeditorpopup")), 20000);
        const QString content = form->property("json").toString();
        // The saved content must name the picture by its address on the server. A file address
        // left in it would mean nothing on another machine.
        QVERIFY2(content.contains("ravel://templates/"), qPrintable(content));
        QVERIFY(!content.contains("file:"));
        QCOMPARE(page("templatetext")->property("text").toString(), QString("Custom"));
        QCOMPARE(f.currentName(), QString("FormCampaign"));
        // Counted before the save, because the check at the end compares against it and not
        // against a fixed number.
        const int serverBefore = m_server.rowCount("campaigns");
        // What the save asks for: a sync (the picture's save asked for one
        // before; one waiting for a later second or following a download
        // posts again, and the home page's timer may have posted meanwhile).
        g_posts->take();
        ShellFixture::click(page("savebutton"));
        QTRY_COMPARE(f.currentName(), QString("PageCampaignsHome"));
        // At least one and not exactly one, since a repeated or waiting sync also writes a line.
        QVERIFY(syncPosts() >= 1);

        QSqlQuery q;
        QVERIFY(q.exec("SELECT template_id, json, filter FROM campaigns WHERE title='Harbour week' AND status=0"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.value(1).toString().contains("ravel://templates/"));
        QVERIFY(q.value(2).toString().contains("location:2"));
        {
            const QJsonObject saved = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object();
            // Compared as text by way of a variant, so the id passes whether it is stored as the
            // number 1 or as the string.
            QVERIFY2(saved.value("category_ids").toVariant().toString() == "1", qPrintable(q.value(2).toString()));
        }
        // There is no second row, so the campaign was stored once.
        QVERIFY(!q.next());
        // Listed on the home page, which the form's close refreshed.
        QVERIFY(rowOf("campaignsmodel", "Harbour week") >= 0);
        // Synced: once the running sync ends, the next one sends it.
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        // The running sync may have begun before the campaign was stored and so have left it out.
        // Another one is sent only if the server's count has not grown yet.
        if (m_server.rowCount("campaigns") == serverBefore)
            f.settings()->postMessage("sync");
        QTRY_VERIFY_WITH_TIMEOUT(m_server.rowCount("campaigns") > serverBefore, 30000);
    }

    // ---- the details page ----

    // Disabling moves a campaign from the current to the past list; deleting
    // it there removes it from both.
    void disableThenDelete()
    {
        QQuickItem *home = openHome();
        // Found by title, as the position depends on the list's order. The same title is then
        // looked for in both lists after each step.
        const int row = rowOf("campaignsmodel", "Autumn sale");
        activate("currentcampaigns", row);
        QCOMPARE(f.currentName(), QString("PageCampaignDetails"));
        QCOMPARE(page("statusbutton")->property("text").toString(), QString("Disable Campaign"));
        // Button and question depend on the stored status: status 0 offers to disable, status 1
        // offers to delete.
        QCOMPARE(page("confirmdelete")->property("question").toString(),
                 QString("Are you sure you wish to disable this campaign?"));
        ShellFixture::shoot(f.window(), "campaign-details", ShellFixture::Still);
        ShellFixture::click(page("statusbutton"));
        QVERIFY(shown(page("confirmdelete")));
        QMetaObject::invokeMethod(page("confirmdelete"), "confirmed");
        QCoreApplication::processEvents();
        QCOMPARE(column("SELECT status FROM campaigns WHERE campaign_id=1").toInt(), 1);
        QVERIFY(f.loadingMessage() != QString("Cancelling"));
        // Exactly one sync: the count starts from init(), and nothing earlier in this test posts
        // one.
        QCOMPARE(syncPosts(), 1);
        emit f.settings()->showHome();
        QCoreApplication::processEvents();
        // Compares the item itself, so the page returned to is the one opened at the start and not
        // a new one. Its lists must have refreshed for the checks that follow.
        QCOMPARE(f.current(), home);
        QCOMPARE(rowOf("campaignsmodel", "Autumn sale"), -1);
        // Read from the model, which is filled even while its tab is not showing.
        const int pastRow = rowOf("pastcampaignsmodel", "Autumn sale");
        QVERIFY(pastRow >= 0);

        showPastTab();
        // The two seeded rows and the campaign just disabled.
        QTRY_COMPARE(rows("pastcampaigns"), 3);
        activate("pastcampaigns", pastRow);
        QCOMPARE(f.currentName(), QString("PageCampaignDetails"));
        QCOMPARE(page("statusbutton")->property("text").toString(), QString("Delete Campaign"));
        QCOMPARE(page("confirmdelete")->property("question").toString(),
                 QString("Are you sure you wish to permanently delete this campaign?"));
        // The signal is emitted without opening the popup; the popup itself was checked in the
        // first half.
        QMetaObject::invokeMethod(page("confirmdelete"), "confirmed");
        QCoreApplication::processEvents();
        // Deleting keeps the row and marks it with status 2, which neither list shows.
        QCOMPARE(column("SELECT status FROM campaigns WHERE campaign_id=1").toInt(), 2);
        emit f.settings()->showHome();
        QCoreApplication::processEvents();
        QCOMPARE(f.current(), home);
        QCOMPARE(rowOf("campaignsmodel", "Autumn sale"), -1);
        QCOMPARE(rowOf("pastcampaignsmodel", "Autumn sale"), -1);
    }

    // A disable that fails clears "Cancelling", shows why and stays.
    void failedDisable()
    {
        // The trigger makes each UPDATE of campaigns fail, and ABORT undoes the statement. Its
        // message becomes the database error, which the alert below has to contain.
        QVERIFY(exec("CREATE TRIGGER campaignslocked BEFORE UPDATE ON campaigns BEGIN "
                     "SELECT RAISE(ABORT, 'campaigns are locked'); END"));
        openDetails(1);
        ShellFixture::click(page("statusbutton"));
        QMetaObject::invokeMethod(page("confirmdelete"), "confirmed");
        QCoreApplication::processEvents();
        // After the failure the loading message and the question have to be gone, or the user
        // would be left in front of a covered page.
        QCOMPARE(f.loadingMessage(), QString());
        QVERIFY(!shown(page("confirmdelete")));
        QVERIFY2(page("alert")->property("message").toString().contains("campaigns are locked"),
                 qPrintable(page("alert")->property("message").toString()));
        QCOMPARE(f.currentName(), QString("PageCampaignDetails"));
        // A change that was not stored must not ask for a sync.
        QCOMPARE(syncPosts(), 0);
        QCOMPARE(column("SELECT status FROM campaigns WHERE campaign_id=1").toInt(), 0);
    }

    // The charts cover the campaign's filter, store scope and dates.
    void chartsFollowTheCampaign_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QDate>("rangestart");
        QTest::addColumn<QDate>("rangeend");
        // The times are noon, so the stored UTC moment and its local day have the same date for
        // offsets from -12 up to just under +12 hours.
        QTest::newRow("both dates") << "2026-03-01 12:00:00" << "2026-03-10 12:00:00" << QDate(2026, 3, 1)
                                    << QDate(2026, 3, 10);
        // The expected start of 5 January is the creation date that init() gives campaign 1.
        QTest::newRow("no start: from creation") << "0000-00-00 00:00:00" << "2026-03-10 12:00:00"
                                                 << QDate(2026, 1, 5) << QDate(2026, 3, 10);
        QTest::newRow("no end: until today") << "2026-03-01 12:00:00" << "0000-00-00 00:00:00"
                                             << QDate(2026, 3, 1) << QDate::currentDate();
    }
    void chartsFollowTheCampaign()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QDate, rangestart);
        QFETCH(QDate, rangeend);
        // Written before the page is opened, so the page reads these dates when it loads the
        // campaign.
        QVERIFY(exec("UPDATE campaigns SET campaign_start=?, campaign_end=? WHERE campaign_id=1", {start, end}));
        QQuickItem *details = openDetails(1);
        QObject *report = details->findChild<QObject *>("reportmodel");
        QObject *campaignFilter = details->findChild<QObject *>("campaignfiltermodel");
        QVERIFY(report && campaignFilter);
        QObject *filter1 = qvariant_cast<QObject *>(report->property("filter1"));
        // The report must use the same filter as the campaign. Store and range are checked one by
        // one below, so that a failure names the part that differs.
        QCOMPARE(filter1->property("json").toString(), campaignFilter->property("json").toString());
        QCOMPARE(filter1->property("location").toString(), QString("location:2"));
        QCOMPARE(filter1->property("rangestart").toDate(), rangestart);
        QCOMPARE(filter1->property("rangeend").toDate(), rangeend);
        QCOMPARE(page("locations")->property("fieldvalue").toString(), QString("Store: Harbour Store"));

        // Each chart's days run over the campaign's range.
        QObject *chartTable = qvariant_cast<QObject *>(report->property("productinteractionschart"));
        auto days = [&] { return chartTable->property("chartdata").toMap().value("labels").toList().size(); };
        // Both ends of the range count: 1 to 10 March is 9 days apart and gives 10 labels, 5
        // January to 10 March gives 65. The figures arrive later than the page, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(days(), int(rangestart.daysTo(rangeend)) + 1, 30000);
    }

    // The Sales tab charts the units sold of the campaign's products, day by
    // local day over its range (from its creation when it has no start, to
    // today when it has no end) at its locations; a cancelled order is no
    // sale.
    void salesTabOverRangeAndScope_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("startAgo"); // days before today; -1: no start
        QTest::addColumn<int>("endAgo");   // -1: no end
        QTest::addColumn<int>("location"); // 0: every location
        QTest::addColumn<int>("category"); // 0: every product
        QTest::newRow("everything, open range") << "" << -1 << -1 << 0 << 0;
        QTest::newRow("one store, both dates") << R"({"location":"location:2"})" << 10 << 5 << 2 << 0;
        QTest::newRow("one category, no end") << R"({"category_ids":"2"})" << 15 << -1 << 0 << 2;
    }
    void salesTabOverRangeAndScope()
    {
        QFETCH(QString, filter);
        QFETCH(int, startAgo);
        QFETCH(int, endAgo);
        QFETCH(int, location);
        QFETCH(int, category);
        const QDate today = QDate::currentDate();
        // The start of the range for a campaign without a start date. The sale of 25 days ago lies
        // before it and must not be charted.
        const int createdAgo = 20;
        struct Sale { int location, ago, product, units; bool cancelled; };
        // For the open range the days add up to 3 units 18 days ago, 3 at 12, 5 at 8 (the
        // cancelled 2 left out), 2 at 7 and 4 today. Store 2 from 10 to 5 days ago has only the 2
        // units of day 7. Category 2 over the last 15 days has 5, 2 and 3.
        const QList<Sale> sales{{1, 25, 1, 4, false}, {1, 18, 1, 2, false}, {2, 18, 3, 1, false}, {2, 12, 2, 3, false},
                                {1, 8, 3, 5, false},  {2, 8, 1, 2, true},   {2, 7, 3, 2, false},  {1, 0, 2, 1, false},
                                {2, 0, 3, 3, false}};
        auto stored = [&](int ago) {
            // Local noon turned into UTC text: the stored moment still falls on the intended day
            // once it is read back in local time, whatever the zone of the machine.
            return QDateTime(today.addDays(-ago), QTime(12, 0), Qt::LocalTime).toUTC().toString("yyyy-MM-dd HH:mm:ss");
        };
        // init() does not clear these two tables, so sales left by an earlier data row would be
        // added to this one.
        QVERIFY(exec("DELETE FROM orders"));
        QVERIFY(exec("DELETE FROM quantityproducts"));
        // Counts up from 901, giving each order a stock set of its own. The shared number ties the
        // order to its line of products.
        int set = 900;
        for (const Sale &s : sales) {
            ++set;
            QVERIFY(exec("INSERT INTO orders (location_id, quantity_id, saledate, status) VALUES (?, ?, ?, ?)",
                         {s.location, set, stored(s.ago), s.cancelled ? 1 : 0}));
            QVERIFY(exec("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (?, ?, ?)", {set, s.product, s.units}));
        }
        // Campaign 5 is rewritten for each data row; -1 becomes the all-zero date that means no
        // date.
        QVERIFY(exec("UPDATE campaigns SET filter=?, campaign_start=?, campaign_end=?, created=? WHERE campaign_id=5",
                     {filter, startAgo < 0 ? QString("0000-00-00 00:00:00") : stored(startAgo),
                      endAgo < 0 ? QString("0000-00-00 00:00:00") : stored(endAgo),
                      QDateTime(today.addDays(-createdAgo), QTime(10, 0), Qt::LocalTime).toUTC().toString("yyyy-MM-dd HH:mm:ss")}));

        // Open ends are replaced the same way the page should do it: the creation day for a
        // missing start, today for a missing end.
        const QDate first = today.addDays(-(startAgo < 0 ? createdAgo : startAgo));
        const QDate last = today.addDays(-(endAgo < 0 ? 0 : endAgo));
        QVariantList expected;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            int units = 0;
            for (const Sale &s : sales) {
                // Repeats the seeded products: number 3 is in category 2, numbers 1 and 2 are in
                // category 1.
                const int productCategory = s.product == 3 ? 2 : 1;
                if (!s.cancelled && today.addDays(-s.ago) == d && (location == 0 || s.location == location)
                    && (category == 0 || productCategory == category))
                    units += s.units;
            }
            // Days without a sale are expected as well, with 0 units: the open range has 21
            // points. The pair is wrapped in a QVariant because append() with a bare list would
            // add its two elements instead of one nested list.
            expected.append(QVariant(QVariantList{d.toString(Qt::ISODate), units}));
        }

        QQuickItem *details = openDetails(5);
        QObject *report = details->findChild<QObject *>("reportmodel");
        QVERIFY(report);
        QObject *chart = qvariant_cast<QObject *>(report->property("saleschart"));
        QVERIFY(chart);
        // Turns the chart's separate labels and values into the same date and units pairs as the
        // expected list. value() gives defaults for missing entries, so before the figures arrive
        // this yields an empty list, and the wait below asks again.
        auto points = [&] {
            const QVariantMap data = chart->property("chartdata").toMap();
            const QVariantList labels = data.value("labels").toList();
            const QVariantList values = data.value("datasets").toList().value(0).toMap().value("data").toList();
            QVariantList out;
            for (int i = 0; i < labels.size(); ++i)
                out.append(QVariant(QVariantList{labels.at(i).toString(), values.value(i).toInt()}));
            return out;
        };
        // Comparing whole lists checks the order, the days and the units together, so a day too
        // many at either end fails too.
        QTRY_COMPARE_WITH_TIMEOUT(points(), expected, 30000);
    }
};

RAVEL_TEST_MAIN(TestCampaignPages)
#include "tst_campaignpages.moc"
