// The template lists: TemplatesModel (campaign flag, search, previews and
// their cache, local times) and the template picker TemplateListModel
// (entries one event-loop turn late, shared preview files made from the
// row's document, never from its stored QML).
#include "app/ravelhelper.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatelists.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest/QtTest>

#include <ctime>

using SqlTest::exec;

namespace {

// A minimal document with one text zone. The marker comes back in the generated QML as text:
// "DOC", which shows which row's document a preview was made from.
QString marked(const QString &marker)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
        {"resolutionWidth", 100}, {"resolutionHeight", 100}, {"layout", "Landscape"},
        {"zones", QJsonArray{QJsonObject{{"type", "text"}, {"text", marker}}}}}}}).toJson(QJsonDocument::Compact));
}

// Looks the role up by name, so it serves both models. A set ignores order and would hide a
// repeated title, which is why the tests also check the number of rows.
QSet<QString> titles(QAbstractItemModel &m)
{
    QSet<QString> out;
    const int role = m.roleNames().key("title");
    for (int r = 0; r < m.rowCount(); ++r)
        out.insert(m.data(m.index(r, 0), role).toString());
    return out;
}

bool anyMessage(QtMsgType, const QMessageLogContext &, const QString &) { return true; }

// Stored as the QML of row 1. It would quit the program if it were run, so it must never turn up
// in a preview or a preview file, but the models may still show and search it as text.
const char *kServerQml = "import QtQuick 2.2; Item { Component.onCompleted: Qt.quit() }";

} // namespace

class TestTemplateLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // one hour east of UTC, no summer time
        qputenv("TZ", "XXX-1");
        // Makes the C library read TZ again. In this notation the sign is reversed: "XXX-1" lies
        // one hour ahead of UTC, which rowsAndTimes() relies on.
        tzset();
        // Qt needs the type registered before a queued signal or call can carry a value of it.
        qRegisterMetaType<Template>("Template");
        QVERIFY(TestEnv::createDatabase());
    }

    void init()
    {
        QVERIFY(exec("DELETE FROM templates"));
        // The bound values fill the question marks from left to right: the QML of row 1, then the
        // documents of rows 2, 4, 5 and 6. Row 2 is the default template, row 4 has status 1 and
        // must not be listed, and rows 2 and 6 hold equal documents so that pickerFiles() can see
        // them share a file.
        QVERIFY(exec("INSERT INTO templates (template_id, title, qml, json, campaigntemplate, status, created, "
                     "defaulttemplate) VALUES "
                     "(1, 'Plain', ?, '', 0, 0, '2020-01-31 23:30:00', 0), "
                     "(2, 'Doc', '', ?, 0, 0, '2020-01-01 10:00:00', 1), "
                     "(3, 'Camp', '', '', 1, 0, '2020-01-01 10:00:00', 0), "
                     "(4, 'Deleted', '', ?, 0, 1, '2020-01-01 10:00:00', 0), "
                     "(5, 'O''Brien', '', ?, 0, 0, '2020-01-01 10:00:00', 0), "
                     "(6, 'Same', '', ?, 0, 0, '2020-01-01 10:00:00', 0)",
                     {kServerQml, marked("DOC"), marked("DEL"), marked("OB"), marked("DOC")}));
    }

    void campaignFlag()
    {
        TemplatesModel m;
        QCOMPARE(titles(m), (QSet<QString>{"Plain", "Doc", "O'Brien", "Same"}));
        QCOMPARE(m.count(), 4);
        QSignalSpy changed(&m, &TemplatesModel::campaigntemplatesChanged);
        {
            // Catches each message while the flag is set to the value it already has. The missing
            // start line shows that the rows are not read again.
            LogCapture log(&anyMessage);
            m.setCampaigntemplates(false);
            QVERIFY(!log.contains("TemplatesModel QString method start"));
        }
        QCOMPARE(changed.size(), 0);
        m.setCampaigntemplates(true);
        QCOMPARE(changed.size(), 1);
        // With the flag on, Camp joins the list and Plain leaves it. Both have an empty json
        // column, so the missing document shuts out only the row that is not a campaign template.
        QCOMPARE(titles(m), (QSet<QString>{"Doc", "Camp", "O'Brien", "Same"}));
    }

    void search()
    {
        TemplatesModel m;
        // A lone quote must work as plain search text. It finds the one title that contains it.
        m.search("'");
        QCOMPARE(titles(m), (QSet<QString>{"O'Brien"}));
        m.search("Qt.quit"); // the stored text is searched too
        QCOMPARE(titles(m), (QSet<QString>{"Plain"}));
        m.search("%' OR 1=1 --");
        QCOMPARE(m.count(), 0);
        // A refresh keeps the current search, so the list stays empty. Only the empty search after
        // it brings the four rows back.
        m.refresh();
        QCOMPARE(m.count(), 0);
        m.search("");
        QCOMPARE(m.count(), 4);
        QCOMPARE(m.roleNames().value(Qt::UserRole + 1), QByteArray("template_id"));
    }

    void rowsAndTimes()
    {
        TemplatesModel m;
        const int row = m.indexOf(1);
        QCOMPARE(m.getTemplateID(row), 1);
        QVERIFY(!m.hasJson(row));
        QVERIFY(m.hasJson(m.indexOf(2)));
        QVERIFY(!m.hasJson(99));
        // Rows outside the list give 0 as the template id.
        QCOMPARE(m.getTemplateID(-1), 0);
        // An unknown id also gives row 0, so a result of 0 does not show that the id is in the
        // list. previews() uses this: an unlisted id shows the first row's template.
        QCOMPARE(m.indexOf(77), 0);
        // The stored time is UTC: 23:30 on 31 January plus one hour is 00:30 on 1 February, so the
        // date and the month have to move along with the hour.
        const QString created = m.data(m.index(row, 0), m.roleNames().key("created")).toString();
        QCOMPARE(created, QDateTime(QDate(2020, 2, 1), QTime(0, 30), Qt::LocalTime).toString());
        // The expected text above is formatted through the same local time zone, so this line
        // fixes the hour itself.
        QVERIFY(created.contains(QLatin1String("00:30:00")));
    }

    void previews()
    {
        TemplatesModel m;
        const QString first = m.getTemplate(5, 3);
        QVERIFY(first.contains(QStringLiteral("        product_id: 3; \n")));
        QVERIFY(first.contains(QStringLiteral("layer.enabled")));
        // The second call asks for product 12 and still gets the text made for product 3, because
        // the product is not part of the cache key.
        QCOMPARE(m.getTemplate(5, 12), first); // cached by template id
        // With false as the last argument the preview is made anew for the given product, and the
        // cached text is neither used nor replaced. The comparison after it confirms that the
        // cache still holds the first text.
        const QString live = m.getTemplate(5, 12, false);
        QVERIFY(live.contains(QStringLiteral("        product_id: 12; \n")));
        QVERIFY(live.contains(QStringLiteral("    state: \"START\";  \n")));
        QCOMPARE(m.getTemplate(5, 12), first);
        // an id not listed: the first row's template
        QCOMPARE(m.getTemplate(77, 1, false), m.getTemplate(m.getTemplateID(0), 1, false));
        // a row kept only as QML: the error screen, never the stored text
        QCOMPARE(m.getTemplate(1, 1, false), RavelHelper::errorTemplate("x").toString());
        // The cached way gives the same error screen as the uncached one.
        QCOMPARE(m.getTemplate(1), RavelHelper::errorTemplate("x").toString());
    }

    void pickerEntriesArriveOneTurnLate()
    {
        TemplateListModel m;
        QCOMPARE(m.rowCount(), 0);
        // The constructor only queues the filling of the list. One pass of the event loop brings
        // in five entries: the default entry and the four listed templates.
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 5);
        const QHash<int, QByteArray> roles = m.roleNames();
        QCOMPARE(m.data(m.index(0, 0), roles.key("title")).toString(), QStringLiteral("{Use Default Template}"));
        // The default entry has template id 0, the same value that a row outside the list gives
        // below.
        QCOMPARE(m.getTemplateID(0), 0);
        QCOMPARE(titles(m), (QSet<QString>{"{Use Default Template}", "Plain", "Doc", "O'Brien", "Same"}));
        QCOMPARE(m.getTemplate(0), QString());
        // For the row kept only as QML the picker gives an empty string here, while the file it
        // makes for that row holds the error screen.
        QCOMPARE(m.getTemplate(1), QString());
        QVERIFY(m.getTemplate(2).contains(QStringLiteral("text: \"DOC\"")));
        QCOMPARE(m.getTemplateID(99), 0);
        QCOMPARE(m.indexOf(77), 0);
    }

    void pickerFiles()
    {
        TemplateListModel m;
        // Without this pass the list would still be empty and no entry would have an address to
        // read.
        QCoreApplication::processEvents();
        const QHash<int, QByteArray> roles = m.roleNames();
        auto url = [&](int template_id) {
            return m.data(m.index(m.indexOf(template_id), 0), roles.key("templateurl")).toString();
        };
        // equal documents share one file; the default entry is the default template's
        QCOMPARE(url(2), url(6));
        // Entry 0 has no document of its own. It shares the file of row 2, the one with
        // defaulttemplate 1.
        QCOMPARE(url(0), url(2));
        QVERIFY(url(2) != url(5));
        QFile doc(QUrl(url(2)).toLocalFile());
        QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(url(2)));
        const QByteArray text = doc.readAll();
        QVERIFY(text.contains("text: \"DOC\""));
        // The file name starts with the MD5 of the file's own bytes. Equal texts thus get equal
        // names, which is how rows 2 and 6 come to share one file.
        QVERIFY(QFileInfo(doc).fileName().startsWith(
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex())));
        // a row kept only as QML: its file holds the error screen
        QFile plain(QUrl(url(1)).toLocalFile());
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray plainText = plain.readAll();
        QVERIFY(!plainText.contains("Qt.quit"));
        QCOMPARE(QString::fromUtf8(plainText), RavelHelper::errorTemplate("x").toString());
        // the stored text is still shown as data
        QCOMPARE(m.data(m.index(m.indexOf(1), 0), roles.key("qml")).toString(), QString::fromLatin1(kServerQml));
    }
};

RAVEL_TEST_MAIN(TestTemplateLists)
#include "tst_templatelists.moc"
