// The display window's home-screen template: a custom document or a template
// row (deleted or not), live or as a preview, and the title shown for it.
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/displaymodesettings.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The text goes into the JSON as it is, without escaping, so it must not hold a quote or a
// backslash.
QString doc(const QString &text)
{
    return QStringLiteral("{\"template\":{\"resolutionWidth\":100,\"resolutionHeight\":100,\"layout\":\"Landscape\","
                          "\"zones\":[{\"type\":\"text\",\"text\":\"%1\"}]}}").arg(text);
}

} // namespace

class TestHomeScreenTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        // The zone texts name their row, so finding "row two" in a result shows which document was
        // used. Row 2 is deleted and row 3 has an empty title.
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, status) VALUES "
                              "(1, 'Live one', ?, 0), (2, 'Binned one', ?, 1), (3, '', ?, 0)",
                              {doc("row one"), doc("row two"), doc("row three")}));
    }
    // The settings are stored as they are set, so liveAndPreview(), which sets no document, could
    // otherwise start with one left by another test.
    void init() { TestEnv::clearSettings(); }

    void cases_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contains");
        // Both a document and template 1 are given; the document decides the content and the
        // title.
        QTest::newRow("custom wins") << doc("custom") << 1 << "Custom" << "custom";
        QTest::newRow("row") << "" << 1 << "Live one" << "row one";
        QTest::newRow("deleted row") << "" << 2 << "Binned one" << "row two";
        QTest::newRow("untitled row") << "" << 3 << "No Template Selected" << "row three";
        // Id 0 and an id without a row both give the error text, not an empty result.
        QTest::newRow("none") << "" << 0 << "No Template Selected" << "Template Error";
        QTest::newRow("missing row") << "" << 77 << "No Template Selected" << "Template Error";
    }
    void cases()
    {
        QFETCH(QString, json);
        QFETCH(int, templateId);
        QFETCH(QString, title);
        QFETCH(QString, contains);
        DisplayModeSettings s;
        s.setJson(json);
        s.setTemplate_id(templateId);
        // getTemplate() sets the title as a side effect, so the old title has to be read first.
        const QString before = s.templatetitle();
        QSignalSpy titled(&s, &DisplayModeSettings::templatetitleChanged);
        const QString preview = s.getTemplate();
        QCOMPARE(s.templatetitle(), title);
        // A signal is due only if the title changes. Starting from "No Template Selected", the
        // live row changes it to "Live one" and gives 1, while the case without a template keeps
        // it and gives 0.
        const int signalled = before == title ? 0 : 1;
        QCOMPARE(titled.count(), signalled);
        QVERIFY2(preview.contains(contains), qPrintable(preview.left(400)));
        // Passing true gives the same result as passing nothing, so the preview is the default.
        QCOMPARE(s.getTemplate(true), preview);
        QCOMPARE(titled.count(), signalled); // same title: no second signal
    }

    void liveAndPreview()
    {
        DisplayModeSettings s;
        s.setTemplate_id(1);
        const QString live = s.getTemplate(false);
        const QString preview = s.getTemplate();
        // The close signal is what tells the two forms apart here; the preview must not declare
        // it.
        QVERIFY(live.contains("signal close"));
        QVERIFY(!preview.contains("signal close"));
        QVERIFY(preview.contains("row one"));
    }
};

RAVEL_TEST_MAIN(TestHomeScreenTemplate)
#include "tst_homescreentemplate.moc"
