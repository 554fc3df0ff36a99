// The finished-template record: load, save with its field values (a picked
// file uploaded first), bin and default, failures reported, no writes
// without a user; and its fields list with resolved media values.
#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatemodel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <mutex>

using SqlTest::exec;
using SqlTest::number;
using SqlTest::scalar;

namespace {

AppSettings *session()
{
    // Built on the first call, which comes from init() once the test is running, and never
    // deleted, so all callers share one object until the process ends.
    static AppSettings *s = new AppSettings;
    return s;
}

} // namespace

// The expected values rest on the two rows that init() writes anew before each test. Template 5 is
// in the bin and not the default, with an image field 7 and a text field 8; template 6 is the
// default and has no fields. A changed seed value shows up in strings such as "Five10" further
// down.
class TestTemplateRecord : public QObject
{
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_dir;
    // Guards m_posts and m_reply, because the server's handler runs on a thread of its own while
    // the test resets or changes them.
    std::mutex m_lock;
    int m_posts = 0;
    std::string m_reply;

    // Gives the file URL a picker would hand over. The content includes the name, so different
    // names give different files. The local QFile closes on return, so the bytes are on disk
    // before the caller uses the URL.
    QString picked(const QString &name)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("picture " + name.toUtf8());
        return QUrl::fromLocalFile(f.fileName()).toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_posts;
            res.set_content(m_reply, "application/json");
        });
        QVERIFY(m_server.start() > 0);
    }

    void init()
    {
        // Must come before the inserts: the trigger left by the "insert" case of
        // failuresReported() would refuse them, and its fixed name could not be created a second
        // time.
        QVERIFY(exec("DROP TRIGGER IF EXISTS failing"));
        QVERIFY(exec("DELETE FROM templates"));
        QVERIFY(exec("DELETE FROM templatefields"));
        QVERIFY(exec("INSERT INTO templates (template_id, title, qml, defaulttemplate, status) VALUES "
                     "(5, 'Five', 'Item {}', 0, 1), (6, 'Six', '', 1, 0)"));
        QVERIFY(exec("INSERT INTO templatefields (templatefield_id, template_id, fieldname, title, type, value) VALUES "
                     "(7, 5, 'hero', 'Hero', 'image', 'ravel://templates/hero.png'), "
                     "(8, 5, 'caption', 'Caption', 'text', 'Hello')"));
        // Set again for each test because noUserNoWrite() leaves the user at 0. The 4 is also the
        // createdby value that newRecord() expects.
        session()->setUser_id(4);
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        std::lock_guard<std::mutex> g(m_lock);
        m_posts = 0;
        m_reply = "{\"success\":{\"filename\":\"ravel://templates/a.png\"}}";
    }

    // Shows that setting the same id twice is no shortcut: fieldsChanged comes twice. The image
    // value comes out as a local file URL and the plain text unchanged. Only the path is compared,
    // so an empty hero.png will do.
    void loadAndFields()
    {
        QDir().mkpath(MediaPath::root() + "templates");
        QFile hero(MediaPath::root() + "templates/hero.png");
        QVERIFY(hero.open(QIODevice::WriteOnly));
        hero.close();
        TemplateModel m;
        QSignalSpy fields(&m, &TemplateModel::fieldsChanged);
        m.setTemplate_id(5);
        m.setTemplate_id(5); // the same id loads again
        QCOMPARE(fields.count(), 2);
        QCOMPARE(m.title(), QString("Five"));
        QCOMPARE(m.qml(), QString("Item {}"));
        TemplateFieldsModel *f = m.fields();
        QCOMPARE(f->count(), 2);
        // The role is looked up by name, as a page would do it, and then pinned to its number.
        // Qt::UserRole itself carries no value, which the last check of this test confirms.
        const int value = f->roleNames().key("value");
        QCOMPARE(value, Qt::UserRole + 5);
        QCOMPARE(f->data(f->index(0, 0), value).toString(),
                 QUrl::fromLocalFile(hero.fileName()).toString());
        QCOMPARE(f->data(f->index(1, 0), value).toString(), QString("Hello"));
        QVERIFY(!f->data(f->index(0, 0), Qt::UserRole).isValid());
    }

    // A picked image and a plain text go through one save. The signals are counted right after
    // save(), so the call must have finished the upload and the writes by the time it returns.
    void saveWithFields()
    {
        TemplateModel m;
        m.load(5);
        const QString file = picked("a.png");
        m.updateField(7, file);
        m.updateField(8, "Goodbye");
        QSignalSpy ok(&m, &TemplateModel::saveSuccessful);
        // The title is not touched here, so the one titleChanged counted below comes from save()
        // itself.
        QSignalSpy changed(&m, &TemplateModel::titleChanged);
        m.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(number("SELECT status FROM templates WHERE template_id=5"), 0); // back from the bin
        QCOMPARE(scalar("SELECT value FROM templatefields WHERE templatefield_id=7").toString(),
                 QString("ravel://templates/a.png"));
        QCOMPARE(scalar("SELECT value FROM templatefields WHERE templatefield_id=8").toString(), QString("Goodbye"));
        // The row holds the name from the server's reply, while the model still answers with the
        // file that was picked. An id without a field gives an empty string.
        QCOMPARE(m.getFieldValue(7), file);
        QCOMPARE(m.getFieldValue(99), QString());
        // One post for two changed fields: the text of field 8 is not sent.
        QCOMPARE(m_posts, 1);
    }

    void newRecord()
    {
        TemplateModel m;
        QSignalSpy failed(&m, &TemplateModel::saveFailed);
        m.save();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QString("Please specify a title"));
        m.setTitle("Fresh");
        m.setQml("Item {}");
        m.save();
        // init() inserted ids 5 and 6, so a higher id shows that a new row was made and that the
        // model took over its id.
        QVERIFY(m.template_id() > 6);
        // The columns are joined into one text: title "Fresh", status 0 and createdby 4 give
        // "Fresh04".
        QCOMPARE(scalar("SELECT title || status || createdby FROM templates WHERE template_id=?", {m.template_id()})
                     .toString(),
                 QString("Fresh04"));
    }

    // Each row names the statement to be refused. Id 0 makes save() insert, id 5 makes it update.
    // The two WHEN clauses tell the halves of makeDefault() apart: one refuses a write of 0 to
    // defaulttemplate, the other a write of 1.
    void failuresReported_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("templateId");
        QTest::newRow("insert") << "save" << "BEFORE INSERT ON templates" << 0;
        QTest::newRow("update") << "save" << "BEFORE UPDATE ON templates" << 5;
        QTest::newRow("field") << "save" << "BEFORE UPDATE ON templatefields" << 5;
        QTest::newRow("trash") << "trash" << "BEFORE UPDATE ON templates" << 5;
        QTest::newRow("default, clearing") << "default" << "BEFORE UPDATE ON templates WHEN NEW.defaulttemplate=0" << 5;
        QTest::newRow("default, setting") << "default" << "BEFORE UPDATE ON templates WHEN NEW.defaulttemplate=1" << 5;
    }
    void failuresReported()
    {
        QFETCH(QString, op);
        QFETCH(QString, trigger);
        QFETCH(int, templateId);
        // RAISE(ABORT) makes the matching statement fail with the text "refused", which must then
        // turn up in the argument of saveFailed.
        QVERIFY(exec(QString("CREATE TRIGGER failing %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
        TemplateModel m;
        m.load(templateId);
        m.setTitle("Changed");
        m.updateField(8, "Changed");
        QSignalSpy ok(&m, &TemplateModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateModel::saveFailed);
        if (op == "save")
            m.save();
        else if (op == "trash")
            m.trash();
        else
            m.makeDefault();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains("refused"));
        QCOMPARE(m.template_id(), templateId);
        // all or nothing
        QCOMPARE(number("SELECT template_id FROM templates WHERE defaulttemplate=1"), 6);
        // AND binds before OR in SQL, so this counts rows titled "Changed" plus template 5 if its
        // status became 0. Zero means the template row is as before, also when it was a field that
        // got refused.
        QCOMPARE(number("SELECT COUNT(*) FROM templates WHERE title='Changed' OR status=0 AND template_id=5"), 0);
        QCOMPARE(scalar("SELECT value FROM templatefields WHERE templatefield_id=8").toString(), QString("Hello"));
    }

    void refusedUpload()
    {
        {
            // The lock ends with this block. Held during save(), it would block the handler that
            // save() is waiting for.
            std::lock_guard<std::mutex> g(m_lock);
            m_reply = "{\"error\":\"no\"}";
        }
        TemplateModel m;
        m.load(5);
        const QString file = picked("b.png");
        m.updateField(7, file);
        QSignalSpy ok(&m, &TemplateModel::saveSuccessful);
        QSignalSpy failed(&m, &TemplateModel::saveFailed);
        m.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // After a refused upload the failure is reported, yet the field's row holds the local URL
        // of the picked file.
        QCOMPARE(scalar("SELECT value FROM templatefields WHERE templatefield_id=7").toString(), file);
    }

    void defaultAndTrash()
    {
        TemplateModel m;
        m.load(5);
        QSignalSpy ok(&m, &TemplateModel::saveSuccessful);
        m.makeDefault();
        // group_concat yields a plain 5 only if template 5 is the sole default; with template 6
        // still set, the text would list both ids.
        QCOMPARE(number("SELECT group_concat(template_id) FROM templates WHERE defaulttemplate=1"), 5);
        // makeDefault() changes the table, not the property of the loaded model, which stays at 0.
        QCOMPARE(m.defaulttemplate(), 0);
        m.trash();
        QCOMPARE(number("SELECT status FROM templates WHERE template_id=5"), 1);
        QCOMPARE(ok.count(), 2);
        // A model that has loaded no template reports success for both calls instead of a failure.
        TemplateModel fresh;
        QSignalSpy freshOk(&fresh, &TemplateModel::saveSuccessful);
        fresh.trash();
        fresh.makeDefault();
        QCOMPARE(freshOk.count(), 2);
    }

    void noUserNoWrite()
    {
        session()->setUser_id(0);
        TemplateModel m;
        m.load(5);
        m.setTitle("Changed");
        QSignalSpy failed(&m, &TemplateModel::saveFailed);
        m.save();
        m.trash();
        m.makeDefault();
        QCOMPARE(failed.count(), 3);
        // Title "Five", status 1 and defaulttemplate 0 join to "Five10", so one comparison shows
        // that none of the three calls wrote to the row.
        QCOMPARE(scalar("SELECT title || status || defaulttemplate FROM templates WHERE template_id=5").toString(),
                 QString("Five10"));
    }
};

RAVEL_TEST_MAIN(TestTemplateRecord)
#include "tst_templaterecord.moc"
