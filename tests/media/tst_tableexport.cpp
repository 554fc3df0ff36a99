// CSV and PDF exports of a table model read through its role names: the
// quoting rule, the column titles from the database, the columns left out,
// every row fetched for CSV, and PDF cells printed as written.

#include "common/testenv.h"

#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/tableexport.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/resource.h>


namespace {
// A table whose rows arrive in batches, like a query model's.
class LazyTable : public QAbstractTableModel
{
public:
    // Members initialise in declaration order, so m_rows already holds the rows when m_loaded is
    // computed. It must read m_rows, since rows has been moved from. With 1000 rows and a batch of
    // 256 the model starts with 256 rows visible.
    LazyTable(QStringList roles, QVector<QStringList> rows, int batch)
        : m_roles(std::move(roles)), m_rows(std::move(rows)), m_batch(batch), m_loaded(qMin(batch, m_rows.size()))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_roles.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The role alone picks the value and the index's column is ignored. Role 257, which is
        // Qt::UserRole + 1, is entry 0 of a row, 258 is entry 1. roleNames() must keep the same
        // base.
        const int column = role - 257;
        // The bound is m_loaded, not the size of m_rows, so a row that was not fetched yet reads
        // as an invalid QVariant.
        if (!index.isValid() || index.row() >= m_loaded || column < 0 || column >= m_roles.size())
            return QVariant();
        // QStringList::value gives an empty string when a row has fewer entries than there are
        // roles.
        return m_rows.at(index.row()).value(column);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int c = 0; c < m_roles.size(); ++c)
            names.insert(257 + c, m_roles.at(c).toUtf8());
        return names;
    }

    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_loaded < m_rows.size(); }

    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        // The last batch may be short: 1000 rows in batches of 256 load as 256, 512, 768 and then
        // 232 more. Callers ask canFetchMore() first, because with nothing left the range below
        // would end before it starts.
        const int more = qMin(m_batch, m_rows.size() - m_loaded);
        // The last row argument is inclusive, hence the - 1. The count changes between the begin
        // and end calls, as Qt's model contract requires.
        beginInsertRows(QModelIndex(), m_loaded, m_loaded + more - 1);
        m_loaded += more;
        endInsertRows();
    }

private:
    QStringList m_roles;
    QVector<QStringList> m_rows;
    int m_batch;
    int m_loaded;
};

// A table whose named roles are numbered as given, with its own column
// count: each role's value is its name in lower case.
class NumberedTable : public QAbstractTableModel
{
public:
    // The column count is independent of the number of roles, so a test can describe a model with
    // more named roles than columns.
    NumberedTable(QMap<int, QByteArray> roles, int columns) : m_roles(std::move(roles)), m_columns(columns) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_columns; }
    // Row and column play no part in the value, so the exported cell shows which role was read:
    // role "Title" yields "title".
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_roles.contains(role))
            return QVariant();
        return QString::fromUtf8(m_roles.value(role)).toLower();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        // A QHash has no dependable order, so the ascending order of m_roles is lost here and the
        // exporter has to order the roles by number itself.
        QHash<int, QByteArray> names;
        for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it)
            names.insert(it.key(), it.value());
        return names;
    }

private:
    QMap<int, QByteArray> m_roles;
    int m_columns;
};

// Gives the names consecutive role numbers from first on: numbered(257, {"Title", "Total"}) maps
// 257 to Title and 258 to Total.
QMap<int, QByteArray> numbered(int first, const QList<QByteArray> &names)
{
    QMap<int, QByteArray> roles;
    for (int i = 0; i < names.size(); ++i)
        roles.insert(first + i, names.at(i));
    return roles;
}

// A file that cannot be opened reads as empty, so comparing with non-empty expected content also
// fails when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString outPath(const char *name) { return TestEnv::root() + QStringLiteral("/") + QLatin1String(name); }

// Files of this process may not grow past `bytes` while it lives: a write
// past it fails part way, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops.
        // An oversized write then returns an error that the exporter can handle.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler does, so the small limit is never in force
        // with the default, process-ending action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};
} // namespace

// The save dialog is replaced by a lambda that records its arguments and returns m_answer. A test
// that goes through saveAsCSV or saveAsPDF therefore sets m_answer first, and that path, not the
// suggested name, is where the file lands. The writeCsv, writePdf and buildHtml tests bypass the
// dialog.
class TestTableExport : public QObject
{
    Q_OBJECT

private:
    QString m_caption, m_name, m_filter;
    // Path the replaced dialog returns; an empty string stands for a cancelled dialog.
    QString m_answer;

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::createDatabase());
        QSqlQuery q;
        // Groups 1 and 2 differ in status: csvExport expects the title Retail for pricegroup1,
        // while pricegroup2 keeps its role name although a title exists. The comma in the field
        // title below makes the header row need quoting too.
        QVERIFY(q.exec("INSERT INTO productpricegroups (productpricegroup_id, title, status) VALUES (1, 'Retail', 0)"));
        QVERIFY(q.exec("INSERT INTO productpricegroups (productpricegroup_id, title, status) VALUES (2, 'Old', 1)"));
        QVERIFY(q.exec("INSERT INTO productfields (productfield_id, title, status) VALUES (7, 'Colour, shade', 0)"));
        TableExport::setSaveDialog([this](const QString &caption, const QString &name, const QString &filter) {
            m_caption = caption;
            m_name = name;
            m_filter = filter;
            return m_answer;
        });
    }

    // The installed lambda captures this, so it must not stay in place after the test object is
    // gone.
    void cleanupTestCase() { TableExport::setSaveDialog({}); }

    void csvField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Oak frame" << "Oak frame";
        QTest::newRow("comma") << "Oak, large" << "\"Oak, large\"";
        QTest::newRow("quote without comma") << "12\" frame" << "\"12\"\" frame\"";
        // Each of the two quotes is doubled, making four, and the enclosing pair brings the result
        // to six.
        QTest::newRow("only quotes") << "\"\"" << "\"\"\"\"\"\"";
        QTest::newRow("quote and comma") << "12\" frame, oak" << "\"12\"\" frame, oak\"";
        QTest::newRow("line break") << "first\nsecond" << "\"first\nsecond\"";
        QTest::newRow("lone carriage return") << "first\rsecond" << "\"first\rsecond\"";
        QTest::newRow("carriage return") << "first\r\nsecond \"x\"" << "\"first\r\nsecond \"\"x\"\"\"";
        QTest::newRow("empty") << "" << "";
    }

    void csvField()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(TableExport::csvField(value), expected);
    }

    void csvExport()
    {
        QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
        settings.setValue(QStringLiteral("cacheurl"), QStringLiteral("http://srv/imagecache/u/"));
        settings.sync();
        // A file URL below the media root is expected to come out with the root replaced by
        // cacheurl, keeping products/source/a.jpg. The second row's https address must pass
        // unchanged.
        const QString localImage = QUrl::fromLocalFile(MediaPath::root() + "products/source/a.jpg").toString();
        // Nine roles go in and six columns come out: imagesmall, origquantity and Chart Color are
        // dropped, and the cells after them must still line up with their titles.
        LazyTable model({"title", "pricegroup1", "pricegroup2", "productfield7", "imagesmall", "origquantity",
                         "Chart Color", "image", "qty"},
                        {{"Oak, large", "9.99", "8.00", "red", "s.jpg", "3", "#ff0000", localImage, "4"},
                         {"Pine", "5", "4", "blue", "t.jpg", "1", "#00ff00", "https://cdn.example/p.jpg", "2"}},
                        10);
        m_answer = outPath("products.csv");
        TableExport::saveAsCSV(&model, QStringLiteral("Products.csv"));
        QCOMPARE(m_caption, QStringLiteral("Save File"));
        QCOMPARE(m_name, QStringLiteral("Products.csv"));
        QCOMPARE(m_filter, QStringLiteral("Comma Seperated Value Files (*.csv)"));
        QCOMPARE(QString::fromUtf8(readFile(m_answer)),
                 QStringLiteral("title,Retail,pricegroup2,\"Colour, shade\",image,qty\r\n"
                                "\"Oak, large\",9.99,8.00,red,http://srv/imagecache/u/products/source/a.jpg,4\r\n"
                                "Pine,5,4,blue,https://cdn.example/p.jpg,2\r\n"));
    }

    // Column c is the c-th user role in ascending order, whatever number the
    // roles start at; roles past the column count stay out.
    void roleNumbering_data()
    {
        // The map travels inside a QVariant because QFETCH is a macro: the comma in QMap<int,
        // QByteArray> would split its type argument in two.
        QTest::addColumn<QVariant>("roles");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("csv");
        const auto roles = [](const QMap<int, QByteArray> &m) { return QVariant::fromValue(m); };
        QTest::newRow("from UserRole + 1") << roles(numbered(257, {"Title", "Total"})) << 2
                                           << "Title,Total\r\ntitle,total\r\n";
        // the stock age table: eight roles from Qt::UserRole, eight columns
        QTest::newRow("from UserRole, chart colour last")
                << roles(numbered(256, {"Title", "Product ID", "Newest Age", "Newest Tagged", "Oldest Age",
                                        "Oldest Tagged", "Created", "Chart Color"}))
                << 8
                << "Title,Product ID,Newest Age,Newest Tagged,Oldest Age,Oldest Tagged,Created\r\n"
                   "title,product id,newest age,newest tagged,oldest age,oldest tagged,created\r\n";
        // Chart Color is the fifth role with four columns, so the count already excludes it. In
        // the row above it lies within the eight columns and has to be left out by name.
        QTest::newRow("from UserRole, fewer columns than roles")
                << roles(numbered(256, {"Brand", "Sale 1", "Sale 2", "Brand ID", "Chart Color"})) << 4
                << "Brand,Sale 1,Sale 2,Brand ID\r\nbrand,sale 1,sale 2,brand id\r\n";
        QTest::newRow("extra roles after the columns")
                << roles(numbered(257, {"brand", "total", "statuslabel", "type"})) << 2
                << "brand,total\r\nbrand,total\r\n";
        QMap<int, QByteArray> withDisplay = numbered(257, {"a", "b"});
        // Qt::DisplayRole is 0 and sorts before the user roles. If it counted as a column, the two
        // columns would be display and a instead of a and b.
        withDisplay.insert(Qt::DisplayRole, "display");
        QTest::newRow("Qt's own roles are not columns") << roles(withDisplay) << 2 << "a,b\r\na,b\r\n";
    }

    void roleNumbering()
    {
        QFETCH(QVariant, roles);
        QFETCH(int, columns);
        QFETCH(QString, csv);
        NumberedTable model(roles.value<QMap<int, QByteArray>>(), columns);
        // The data rows share one file name, so each export must replace the previous content for
        // the comparison to hold.
        QVERIFY(TableExport::writeCsv(&model, outPath("numbered.csv")));
        QCOMPARE(QString::fromUtf8(readFile(outPath("numbered.csv"))), csv);
        QVERIFY(!TableExport::buildHtml(&model).contains(QStringLiteral("Chart Color")));
    }

    // Every row is fetched for the CSV; the PDF holds the rows loaded so far.
    void csvFetchesAllRowsPdfDoesNot()
    {
        QVector<QStringList> rows;
        for (int i = 0; i < 1000; ++i)
            rows << QStringList{QString::number(i)};
        LazyTable csvModel({"n"}, rows, 256);
        QVERIFY(TableExport::writeCsv(&csvModel, outPath("many.csv")));
        const QByteArray csv = readFile(outPath("many.csv"));
        // 1000 data rows plus the header row, each ended by a line break.
        QCOMPARE(csv.count("\r\n"), 1001);
        QVERIFY(csv.endsWith("999\r\n"));

        // A fresh model is needed, since the CSV export has already fetched all rows of csvModel.
        LazyTable pdfModel({"n"}, rows, 256);
        QCOMPARE(TableExport::buildHtml(&pdfModel).count(QStringLiteral("<tr>")), 1 + 256);
    }

    void cancelledDialogWritesNothing()
    {
        LazyTable model({"n"}, {{"1"}}, 10);
        // The suggested names below are full paths in the test folder, so an export that ignored
        // the cancelled dialog and used the suggestion would be noticed.
        m_answer.clear();
        TableExport::saveAsCSV(&model, outPath("cancelled.csv"));
        TableExport::saveAsPDF(&model, outPath("cancelled.pdf"));
        QVERIFY(!QFile::exists(outPath("cancelled.csv")));
        QVERIFY(!QFile::exists(outPath("cancelled.pdf")));
        QVERIFY(!TableExport::writeCsv(&model, outPath("no/such/folder.csv")));
    }

    void pdfHtmlIsEscaped()
    {
        // Unlike the CSV, the HTML keeps the imagesmall column; Chart Color is left out of both.
        LazyTable model({"title", "Chart Color", "imagesmall"}, {{"<b>A & B</b>", "#fff", "s.jpg"}}, 10);
        const QString html = TableExport::buildHtml(&model);
        QVERIFY(html.startsWith(QStringLiteral("<table border=\"1\" style=\"width:100%\"><tr>")));
        QCOMPARE(html, QStringLiteral("<table border=\"1\" style=\"width:100%\"><tr><td>title</td><td>imagesmall</td></tr>"
                                      "<tr><td>&lt;b&gt;A &amp; B&lt;/b&gt;</td><td>s.jpg</td></tr></table>"));
    }

    // The PDF prints a title holding markup characters as written.
    void pdfPrintsValuesAsWritten()
    {
        LazyTable model({"title", "Chart Color"}, {{"Frames <Oak> & Pine", "#fff"}, {"Plain", "#000"}}, 10);
        m_answer = outPath("table.pdf");
        TableExport::saveAsPDF(&model, QStringLiteral("Table.pdf"));
        QCOMPARE(m_filter, QStringLiteral("Text Files (*.pdf)"));
        QVERIFY(readFile(m_answer).startsWith("%PDF"));
        // The skip comes after the signature check, so without the tool the test still proves that
        // a PDF was written.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QProcess p;
        // The dash as output name makes pdftotext write the text to standard output.
        p.start(QStringLiteral("pdftotext"), {m_answer, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Frames <Oak> & Pine")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Plain")));
        QVERIFY(!text.contains(QStringLiteral("#fff")));
    }

    void pdfWithoutNameWritesNothing()
    {
        LazyTable model({"n"}, {{"1"}}, 10);
        QVERIFY(!TableExport::writePdf(&model, QString()));
    }

    // A write that fails part way leaves no damaged file behind, and the
    // user hears of it; the same export with room is saved.
    void failedWriteLeavesNoFile_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("csv") << false;
        QTest::newRow("pdf") << true;
    }

    void failedWriteLeavesNoFile()
    {
        QFETCH(bool, pdf);
        QVector<QStringList> rows;
        for (int i = 0; i < 2000; ++i)
            rows << QStringList{QStringLiteral("Frame %1 in oak, walnut and pine").arg(i)};
        // The batch equals the row count, so all rows are loaded from the start. The PDF holds
        // loaded rows only and would otherwise be smaller.
        LazyTable model({"title"}, rows, rows.size());
        AppSettings settings;
        QSignalSpy failed(&settings, &AppSettings::exportFailed);
        // The name "x" has no effect on the target, as the replaced dialog returns m_answer.
        const auto run = [&] { pdf ? settings.saveAsPDF(&model, "x") : settings.saveAsCSV(&model, "x"); };
        m_answer = outPath(pdf ? "full.pdf" : "full.csv");
        {
            // The CSV comes to about 75 KB, 2000 quoted lines of 35 to 38 bytes, so 16384 bytes
            // cut it off part way. The block ends the limit before the second run, which needs the
            // room.
            FileSizeLimit limit(16 * 1024);
            QVERIFY(limit.set());
            run();
        }
        QVERIFY(!QFile::exists(m_answer));
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(m_answer), qPrintable(failed.first().first().toString()));

        run();
        QCOMPARE(failed.count(), 1);
        // A size above the limit shows that the first run really had more to write than it was
        // allowed.
        QVERIFY(QFileInfo(m_answer).size() > 16 * 1024);
    }

    // The settings object's slots reach the exports.
    void settingsSlots()
    {
        AppSettings settings;
        LazyTable model({"n"}, {{"1"}}, 10);
        m_answer = outPath("via-settings.csv");
        settings.saveAsCSV(&model, QStringLiteral("x.csv"));
        QCOMPARE(readFile(m_answer), QByteArray("n\r\n1\r\n"));
    }
};

RAVEL_TEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
