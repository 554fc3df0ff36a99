// The font families offered to text zones: installed common families, the
// template's own font files (a test font copied into a temporary folder),
// and fonts that the builder carries through its document.
#include "app/core/mediapath.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "display/templatefontsmodel.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Gives the list as pairs of family and kind, such as "- System -" or "Custom". Each column is
// read with its own role, the family with UserRole + 1 in column 0 and the kind with UserRole + 2
// in column 1.
QList<QPair<QString, QString>> rows(const TemplateFontsModel &m)
{
    QList<QPair<QString, QString>> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << qMakePair(m.data(m.index(r, 0), Qt::UserRole + 1).toString(),
                         m.data(m.index(r, 1), Qt::UserRole + 2).toString());
    return out;
}

} // namespace

class TestTemplateFonts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_font;   // file address of our own font file
    QString m_family; // its family
    QString m_font2;

    // Returns a file address and not a path, because that is the form in which the model takes its
    // fonts and gives them back.
    QString copyFont(const QString &from, const QString &name)
    {
        const QString to = m_dir.filePath(name);
        QFile::copy(from, to);
        return QUrl::fromLocalFile(to).toString();
    }

private slots:
    void initTestCase()
    {
        const QString source = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        QVERIFY2(QFile::exists(source), "a test font file is needed");
        m_font = copyFont(source, "Brand.ttf");
        m_font2 = copyFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "Mono.ttf");
        // A file that exists but cannot be loaded, a different case from "gone.ttf", which is
        // never made.
        QFile junk(m_dir.filePath("junk.ttf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a font");
        junk.close();
        // The font is registered here to learn its family name from Qt instead of writing it into
        // the test. addApplicationFont() takes a path, hence the step back from the address, and
        // it returns -1 on failure.
        const int id = QFontDatabase::addApplicationFont(QUrl(m_font).toLocalFile());
        QVERIFY(id != -1);
        m_family = QFontDatabase::applicationFontFamilies(id).value(0);
    }

    void newModelListsInstalledCommonFamilies()
    {
        TemplateFontsModel m;
        QList<QPair<QString, QString>> expected;
        // Walks the installed families in Qt's order and keeps the common ones. The lists are
        // compared as lists, so the model has to keep that order as well.
        for (const QString &f : QFontDatabase().families())
            if (TemplateFontsModel::systemFamilies().contains(f))
                expected << qMakePair(f, QString("- System -"));
        QCOMPARE(rows(m), expected);
        QCOMPARE(m.columnCount(), 2);
        // The machine may have none of the common families, and then there is no cell to ask.
        // Roles other than the two in use must give an invalid value.
        if (m.rowCount() > 0) {
            QVERIFY(!m.data(m.index(0, 0), Qt::DisplayRole).isValid());
            QVERIFY(!m.data(m.index(0, 0), Qt::UserRole + 3).isValid());
        }
        QCOMPARE(m.get(-1), QVariantMap());
    }

    // QtTest calls this after initTestCase(), so the font addresses are already filled in.
    void addingFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("one") << QStringList{m_font} << QStringList{m_font};
        // The path list keeps a repeated file twice, while its family is offered only once, as the
        // counts in addingFiles() check.
        QTest::newRow("twice") << QStringList{m_font, m_font} << QStringList{m_font, m_font};
        // Files that do not load are dropped without ending the run, so the font after them is
        // still added and the order is kept.
        QTest::newRow("unloadable between")
            << QStringList{m_font, QUrl::fromLocalFile(m_dir.filePath("junk.ttf")).toString(),
                           QUrl::fromLocalFile(m_dir.filePath("gone.ttf")).toString(), m_font2}
            << QStringList{m_font, m_font2};
        // A reference is kept even though no font can be loaded for it yet. Dropping it would lose
        // the font from the template's document.
        QTest::newRow("reference without local copy")
            << QStringList{"ravel://templates/notyet.ttf"} << QStringList{"ravel://templates/notyet.ttf"};
    }
    void addingFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, paths);
        QSettings().setValue("cacheurl", "http://media.example/u/");
        TemplateFontsModel m;
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy pathSignals(&m, &TemplateFontsModel::customFontPathsChanged);
        m.loadFonts(files);
        // The model resets once for each file given, loadable or not: the four files of the third
        // row give four resets and two paths.
        QCOMPARE(resets.count(), files.size());
        // Loading a list is not reported as a change of the paths, so a listener on this signal
        // hears nothing from loadFonts().
        QCOMPARE(pathSignals.count(), 0);
        QCOMPARE(m.customFontPaths(), paths);
        // Either 1 or 0 and never 2: the family is listed once, however often its file was added.
        QCOMPARE(m.customFontNames().count(m_family), paths.contains(m_font) ? 1 : 0);
        const auto all = rows(m);
        QCOMPARE(all.count(qMakePair(m_family, QString("Custom"))), paths.contains(m_font) ? 1 : 0);
        QSettings().remove("cacheurl");
    }

    void namesSetterLeavesRows()
    {
        TemplateFontsModel m;
        const auto before = rows(m);
        QSignalSpy spy(&m, &TemplateFontsModel::customFontNamesChanged);
        // The first call changes the names and signals; the second brings an equal list and stays
        // silent. Neither touches the rows, which take up the new names only at reset().
        m.setCustomFontNames({m_family});
        m.setCustomFontNames({m_family});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(rows(m), before);
        m.reset();
        QVERIFY(rows(m).contains(qMakePair(m_family, QString("Custom"))));
    }

    void builderKeepsFonts()
    {
        QSettings().setValue("cacheurl", "http://media.example/u/");
        const QString doc = QString::fromUtf8(QJsonDocument(QJsonObject{{"template", QJsonObject{
            {"resolutionWidth", 100}, {"resolutionHeight", 100},
            {"fonts", QJsonArray{"ravel://templates/notyet.ttf", m_font}}}}}).toJson(QJsonDocument::Compact));
        TemplateBuilderModel m;
        m.setJson(doc);
        // Nothing is saved here: the fonts go in through setJson() and must come out of genJSON()
        // in the same order, with the unresolved reference unchanged and the local address still
        // local.
        const QJsonArray fonts = QJsonDocument::fromJson(m.genJSON()).object()["template"].toObject()["fonts"].toArray();
        QCOMPARE(fonts, (QJsonArray{"ravel://templates/notyet.ttf", m_font}));
        QSettings().remove("cacheurl");
    }
};

RAVEL_TEST_MAIN(TestTemplateFonts)
#include "tst_templatefonts.moc"
