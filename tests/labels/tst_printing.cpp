// Print runs of the application-wide printer: settings, the queue, EPC
// registration, the raw job through a private CUPS server with a file
// queue, stock, catalogue values, and the raw-job calls against a recording
// stand-in of the spooler.

#include "common/craftedpictures.h"
#include "common/fulldisk.h"
#include "common/gate.h"
#include "common/scriptedserver.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "labels/testcups.h"
#include "labels/zplrender.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include "app/appsettings.h"
#include "app/core/mediapath.h"
#include "app/core/synchold.h"
#include "app/core/workerthreads.h"
#include "framesdata/framesdataproductmodel.h"
#include "labels/labelzpl.h"
#include "labels/printeremulator.h"
#include "labels/printerwidget.h"
#include "labels/rawdatatoprinter.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/products/productprices.h"
#include "models/stock/productquantitytablemodel.h"
#include "platform/spooler/spooler.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest/QtTest>

#include <functional>


namespace {

// Product 1 comes with a GTIN and product 2 with 0, so a run that prints a barcode for product 2
// has to make one first. Location 1 points at quantity 10, which is why the stock checks below
// count quantitytags under quantity_id 10. Both prices are 0, so a test that wants a printed price
// sets one itself.
const char *kFixture = R"SQL(
INSERT INTO products (product_id, sku, title, gtin, price, status) VALUES
  (1, 'RF-1', 'Red frame', 4006381333931, 0, 0),
  (2, 'BF-2', 'Blue frame', 0, 0, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
)SQL";

// The private server is started with this queue, and init() makes it the chooser's answer before
// each test. A test that wants another printer changes m_chosen, not this name.
const char *kQueue = "labels";

// Wraps the given zones in a label of 945 by 567 dots. An empty argument gives a document that
// parses but has an empty zone list, which serves as a plain label row in the settings tests and
// as the "no zones" refusal further down.
QString labelDocument(const QJsonArray &zones)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", 945}, {"resolutionHeight", 567}, {"zones", zones}}}})
                                 .toJson(QJsonDocument::Compact));
}

// Status 0 is a live label and 1 a deleted one. The id comes back as the highest in the table, so
// it is the new row's as long as ids grow with each insert and nothing else adds labels in
// between.
int insertLabel(const QString &doc, int status = 0)
{
    SqlTest::exec("INSERT INTO labels (title, json, status) VALUES ('L', ?, ?)", {doc.toUtf8(), status});
    return SqlTest::number("SELECT max(label_id) FROM labels");
}

// The spooler's calls, recorded, each either passed on to the real layer
// or failed as the test asks.
class RecordingSpooler : public Spooler::Api
{
public:
    // With a next layer the recorder passes on each call it does not refuse; without one it
    // answers for itself, as a spooler that accepts the job. The next layer is not owned and has
    // to outlive the recorder.
    explicit RecordingSpooler(Spooler::Api *next = nullptr) : m_next(next) {}

    // One entry per call, in call order, added before failAt is looked at, so a refused call shows
    // up too. Some entries carry arguments, such as "WritePrinter 5" for five bytes, and the tests
    // compare those strings exactly.
    QStringList calls;
    // The bytes of the latest WritePrinter call, kept even when that call is refused. Each call
    // replaces the value, so it equals the whole job because the job goes out in a single write.
    QByteArray written;
    // The name of the call to refuse; empty refuses none. "OpenPrinterW" refuses just the wide
    // open and lets the narrow one through, while "OpenPrinter" refuses both.
    QString failAt;
    // Taken off the count reported as written, while the call still succeeds and the full data is
    // recorded. With 5 bytes and a shortBy of 2 the caller is told 3.
    qint64 shortBy = 0;
    // Counts the opens that failAt lets through. Compared with closed, it shows whether a job
    // gives back the handle it got: a refused open must not be followed by a close.
    int opened = 0;
    int closed = 0;

    bool openPrinterW(const QString &name, Spooler::Handle *h) override
    {
        calls << "OpenPrinterW " + name;
        return open(failAt == "OpenPrinterW" || failAt == "OpenPrinter", h, [&] { return m_next->openPrinterW(name, h); });
    }
    // The name arrives as 8-bit bytes, so it is recorded in hex to keep the encoding visible:
    // "Zebré" in Latin-1 is recorded as 5a656272e9. This is the second try after a refused wide
    // open, which is why "OpenPrinterW" in failAt does not stop it.
    bool openPrinterA(const QByteArray &name, Spooler::Handle *h) override
    {
        calls << "OpenPrinterA " + QString::fromLatin1(name.toHex());
        return open(failAt == "OpenPrinter", h, [&] { return m_next->openPrinterA(name, h); });
    }
    // Zero is the refusal here, as in the Windows call of this name, so the answer without a next
    // layer has to be some nonzero number.
    quint32 startDocPrinter(Spooler::Handle h, const QByteArray &doc, const QByteArray &type) override
    {
        calls << "StartDocPrinter " + QString::fromLatin1(doc + " " + type);
        if (failAt == "StartDocPrinter")
            return 0;
        return m_next ? m_next->startDocPrinter(h, doc, type) : 7;
    }
    bool startPagePrinter(Spooler::Handle h) override { return call("StartPagePrinter", h, &Spooler::Api::startPagePrinter); }
    // A refusal returns before the out count is touched. Otherwise the count is set first, by the
    // next layer or to the full size, and shortBy is then taken off it, so a short write looks
    // like a success with too few bytes.
    bool writePrinter(Spooler::Handle h, const char *data, quint32 count, quint32 *out) override
    {
        calls << QStringLiteral("WritePrinter %1").arg(count);
        written = QByteArray(data, int(count));
        if (failAt == "WritePrinter")
            return false;
        const bool ok = m_next ? m_next->writePrinter(h, data, count, out) : (*out = count, true);
        *out = quint32(*out - shortBy);
        return ok;
    }
    bool endPagePrinter(Spooler::Handle h) override { return call("EndPagePrinter", h, &Spooler::Api::endPagePrinter); }
    bool endDocPrinter(Spooler::Handle h) override { return call("EndDocPrinter", h, &Spooler::Api::endDocPrinter); }
    // Counted before a possible refusal, so closed tells how often the caller tried to give the
    // handle back, whatever the answer was.
    bool closePrinter(Spooler::Handle h) override
    {
        ++closed;
        return call("ClosePrinter", h, &Spooler::Api::closePrinter);
    }

private:
    // The callable uses m_next, so it is run only when there is one. Without a next layer the
    // handle becomes the recorder's own address, which is never null and so cannot be mistaken for
    // a failed open.
    template <typename F>
    bool open(bool fail, Spooler::Handle *h, F next)
    {
        if (fail)
            return false;
        ++opened;
        if (m_next)
            return next();
        *h = this;
        return true;
    }
    // Shared by the calls that take nothing but the handle. The member pointer is called through
    // m_next, and since the methods are virtual it reaches the next layer's own override, not the
    // recorder's.
    bool call(const QString &name, Spooler::Handle h, bool (Spooler::Api::*f)(Spooler::Handle))
    {
        calls << name;
        if (failAt == name)
            return false;
        return m_next ? (m_next->*f)(h) : true;
    }
    Spooler::Api *m_next;
};


// A spooler that runs `onWrite` as the job's bytes go to it.
class HookedSpooler : public RecordingSpooler
{
public:
    // Runs before the base class records the write or looks at failAt. At that moment the run has
    // stored its tags but does not know the spooler's answer, which makes it the place to lock the
    // database or fill the disk between registration and outcome.
    std::function<void()> onWrite;
    bool writePrinter(Spooler::Handle h, const char *data, quint32 count, quint32 *out) override
    {
        if (onWrite)
            onWrite();
        return RecordingSpooler::writePrinter(h, data, count, out);
    }
};

// One label filled the way the record shows the product: the whole job,
// one placeholder kind after the other, from a loaded ProductModel with its
// custom fields and prices (catalogue values off).
QString filledFromRecord(QString text, ProductModel &record)
{
    using LabelZpl::placeholder;
    // A price brings its own character set, so a field that holds just the price gets ^CI28 after
    // it to return to UTF-8. That replacement has to come first: the second pattern is the
    // beginning of the first, and would otherwise consume these fields without adding the ^CI28.
    const auto price = [&text](const QString &name, const QString &formatted) {
        const QString p = LabelZpl::priceText(formatted);
        text.replace("^FD" + placeholder(name) + "^FS", p + "^FS^CI28");
        text.replace("^FD" + placeholder(name), p);
    };
    // The ids the job names, not those that product values bring in.
    const QString job = text;
    // Gives the distinct ids in the order they first appear. It searches the copy taken above
    // because product 5 in the byte comparison has a title that itself contains a customfield:5
    // placeholder; by now that title is in the text and would add an id the label never named.
    const auto ids = [&job](const QString &kind) {
        QStringList found;
        QRegularExpressionMatchIterator it = QRegularExpression("@" + kind + ":(\\d+)@").globalMatch(job);
        while (it.hasNext()) {
            const QString id = it.next().captured(1);
            if (!found.contains(id))
                found << id;
        }
        return found;
    };
    // The order of these steps is part of the expected bytes. A value may bring in a placeholder
    // of its own: when a title contains the sku placeholder, the sku step is already over, whereas
    // a custom field placeholder in a title can still be reached by the later step. Moving a line
    // would change the result for such products.
    LabelZpl::replaceInFields(text, placeholder("gtin"), LabelZpl::gtinText(record.gtin()));
    LabelZpl::replaceInFields(text, placeholder("sku"), record.sku());
    LabelZpl::replaceInFields(text, placeholder("title"), record.title());
    LabelZpl::replaceInFields(text, placeholder("description"), record.description());
    LabelZpl::replaceInFields(text, placeholder("category"), record.category());
    LabelZpl::replaceInFields(text, placeholder("brand"), record.brand());
    LabelZpl::replaceInFields(text, placeholder("manufacturer"), record.manufacturer());
    LabelZpl::replaceInFields(text, placeholder("colour1"), record.colour1());
    for (const QString &id : ids("customfield"))
        LabelZpl::replaceInFields(text, placeholder("customfield:" + id), record.customfields()->getField(id.toInt()).value("value").toString());
    for (const QString &id : ids("productpricegroup"))
        price("productpricegroup:" + id, record.prices()->getPricegroup(id.toInt()).value("formattedamount").toString());
    // The byte comparison runs with the catalogue switched off, and a field that begins with a
    // catalogue placeholder then reads "Unavailable". The pattern includes ^FD, so such a
    // placeholder in the middle of a fixed text is left alone.
    for (const QString &name : LabelZpl::catalogueNames())
        text.replace("^FD" + placeholder(name), "^FDUnavailable");
    // The two branches reach different places. A real price goes only where the placeholder begins
    // a field, since it brings field commands with it; a price of 0 removes the placeholder
    // wherever it stands. "Now *#!@price@!#* only" thus becomes "Now  only" for a product without
    // a price.
    if (record.price() > 0)
        price("price", record.formattedprice());
    else
        text.replace(placeholder("price"), QString());
    return text;
}

// The job of a run as the record fills it: each queued product's labels in
// turn, each with the next of the run's EPCs.
QByteArray jobFromRecord(const QString &job, const QList<QPair<int, int>> &queue, const QStringList &epcs)
{
    // The EPC counter runs on through the whole queue and does not start again per product. With
    // rows of 3 and 1 labels, the first product takes EPCs 0 to 2 and the second takes EPC 3.
    ProductModel record;
    QByteArray bytes;
    int next = 0;
    for (const auto &row : queue) {
        record.load(row.first);
        const QString filled = filledFromRecord(job, record);
        // The product's text is filled once and copied for each label, because replace() changes
        // the string it is called on and the next label needs the placeholder back. With too few
        // EPCs, value() gives an empty string, so a missing tag shows as a byte difference and not
        // as a crash.
        for (int i = 0; i < row.second; ++i)
            bytes += QString(filled).replace(LabelZpl::placeholder("epc"), epcs.value(next++)).toUtf8();
    }
    return bytes;
}

} // namespace

// The tests share one CUPS server, one chooser callback and one warning box, set up once in
// initTestCase(), while init() gives each test a new database and the member defaults. The spooler
// layer is set for the whole process: a test that installs a recorder puts the real layer back
// with setApi(nullptr) before the recorder leaves scope, or later calls would go through a
// dangling pointer.
class TestPrinting : public QObject
{
    Q_OBJECT

    AppSettings *m_app = nullptr;
    // Started once for the whole class. Its output file is removed before each test, so printed()
    // shows the current test's job alone and a missing file proves that nothing was printed.
    TestCups m_cups;
    // Kept apart from TestCups::available() so that REQUIRE_CUPS can tell a machine without CUPS,
    // which skips, from a server that did not start, which fails.
    bool m_cupsUp = false;
    // The chooser's answer, read at the moment a run asks. Changing this or m_accept before
    // printing is therefore enough; the callback need not be installed again.
    QString m_chosen;
    bool m_accept = true;
    std::function<void()> m_whileChoosing; // runs while the printer is chosen
    int m_warnings = 0;

    // Each pair is a product id and its quantity. The rows go in through the model the widget
    // itself reads, so a test fills the queue the way a run finds it.
    void queue(PrinterWidget &p, std::initializer_list<std::pair<int, int>> rows)
    {
        for (const auto &r : rows)
            p.queuedproducts()->setQuantity(r.first, r.second);
    }

    // Three labels of product 1 that enter the stock of location 1.
    void queueThreeToStock(PrinterWidget &p)
    {
        // The label shows just the title, so it needs neither a barcode nor a catalogue lookup,
        // and what happens in the run comes down to tags, job and stock.
        p.setLabel_id(insertLabel(labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "title"}}})));
        p.setAddtoinventory(true);
        queue(p, {{1, 3}});
    }

    // The run's failure messages and its end, in the order they came.
    void record(PrinterWidget &p, QStringList &order)
    {
        // The list is captured by reference, so it has to live for as long as the widget can still
        // emit. The order is what matters: a page learns the reason of a failure before it hears
        // that the run is over.
        connect(&p, &PrinterWidget::printFailed, this, [&order](const QString &m) { order << "failed: " + m; });
        connect(&p, &PrinterWidget::printed, this, [&order] { order << "printed"; });
    }

    // A macro: QSKIP/QFAIL must return from the test function itself. An
    // installed CUPS that does not start is a failure, not a skip.
#define REQUIRE_CUPS()                                                                          \
    do {                                                                                        \
        if (!TestCups::available())                                                             \
            QSKIP("CUPS is not installed");                                                     \
        if (!m_cupsUp)                                                                          \
            QFAIL(qPrintable("the private CUPS server did not start: " + m_cups.error()));      \
    } while (0)

    // The join leaves out a transponder with no product instance, so a half-stored tag is not
    // counted. Sorting by transponder id gives the order of registration, which the tests match
    // against the order of the labels in the job.
    QStringList storedEpcs()
    {
        QStringList epcs;
        for (const QVariantList &r : SqlTest::rows("SELECT t.epc FROM transponders t JOIN productinstances i ON i.transponder_id=t.transponder_id ORDER BY t.transponder_id"))
            epcs << r.value(0).toString();
        return epcs;
    }

private slots:
    void initTestCase()
    {
        // Qt runs none of the tests when initTestCase() fails, so a missing full-disk hook stops
        // the class here and does not let the disk tests pass without a full disk.
        QVERIFY(FullDisk::install());
        m_app = new AppSettings(nullptr);
        // Takes the place of the printer dialog. The hook runs before the name and the answer are
        // read, so a test can change the world while the user would be choosing, for instance by
        // logging out.
        PrinterWidget::setPrinterChooser([this](QWidget *, QString *name) {
            if (m_whileChoosing)
                m_whileChoosing();
            *name = m_chosen;
            return m_accept;
        });
        PrinterWidget::setWaitTimeoutMs(1500);
        // Counts the spooler's warnings where a real box would wait for a click nobody gives.
        // rawJobCalls() checks the count.
        Spooler::setWarningBox([this](const QString &, const QString &, const QString &) { ++m_warnings; });
        // No CUPS, or one that fails to start, does not stop the class: the tests that use a
        // recorder without a next layer need no server and still run.
        if (TestCups::available())
            m_cupsUp = m_cups.start(QString::fromLatin1(kQueue));
    }

    void cleanupTestCase()
    {
        m_cups.stop();
        Spooler::setApi(nullptr);
    }

    // Puts back what a previous test may have changed: database, user, location, settings, the
    // chooser's answers and the printed output. m_whileChoosing is not among them, so a test that
    // sets it clears it again after its run.
    void init()
    {
        QVERIFY(StockFixture::fresh(kFixture));
        StockTest::setUser(m_app, 7);
        m_app->setDevice_id(2);
        m_app->setLocation_id(1);
        TestEnv::clearSettings();
        // Set after clearSettings(), so that clearing the settings cannot take the stored user
        // away again.
        StockTest::setStoredUser(7);
        m_chosen = QString::fromLatin1(kQueue);
        m_accept = true;
        m_warnings = 0;
        QFile::remove(m_cups.output());
    }

    void freshSettingsAndTheirStore()
    {
        // The one label in the database. Its id is what the widget's label_id of 0, meaning none
        // chosen, has to turn into once a run starts.
        const int first = insertLabel(labelDocument({}));
        PrinterWidget p;
        QCOMPARE(p.labelfirst(), QStringLiteral("brand"));
        QCOMPARE(p.labeldpi(), QStringLiteral("203"));
        QCOMPARE(p.labelbarcode(), true);
        QCOMPARE(p.labelbarcodeformat(), QStringLiteral("EAN-13"));
        QCOMPARE(p.label_id(), 0);
        QCOMPARE(p.addtoinventory(), false);
        QSignalSpy changed(&p, &PrinterWidget::labeldpiChanged);
        // Setting the value it already has must not announce a change, or a bound view would react
        // to nothing. The next call, with a new value, brings the count to 1.
        p.setLabeldpi("203");
        QCOMPARE(changed.count(), 0);
        p.setLabeldpi("300");
        p.setAddtoinventory(true);
        QCOMPARE(changed.count(), 1);
        // A setter changes the object alone; the store is written when a run starts.
        QVERIFY(!QSettings("Merovant", "Ravel").contains("printer/labeldpi"));

        m_accept = false;
        QSignalSpy printed(&p, &PrinterWidget::printed);
        // Nothing is queued, so nothing prints, yet the run still ends with printed(), stores the
        // settings and replaces the missing label by the first live one.
        p.printQueuedLabels();
        QCOMPARE(printed.count(), 1);
        QCOMPARE(p.label_id(), first);
        QSettings s("Merovant", "Ravel");
        QCOMPARE(s.value("printer/labeldpi").toString(), QStringLiteral("300"));
        QCOMPARE(s.value("printer/label_id").toInt(), first);
        // Adding to the stock is a choice for one run, not a lasting setting. It is left out of
        // the store, and the new widget below starts with false although this one had true.
        QVERIFY(!s.contains("printer/addtoinventory"));

        PrinterWidget again;
        QCOMPARE(again.labeldpi(), QStringLiteral("300"));
        QCOMPARE(again.addtoinventory(), false);
    }

    // What prints is what the chooser shows: a deleted label is no choice.
    void deletedLabelCountsAsNone()
    {
        // The deleted label is inserted first and so has the lower id: a run that took the first
        // row without looking at its status would choose it, and the comparison with the live id
        // would fail.
        const int gone = insertLabel(labelDocument({}), 1);
        const int live = insertLabel(labelDocument({}));
        PrinterWidget p;
        p.setLabel_id(gone);
        m_accept = false;
        p.printQueuedLabels();
        QCOMPARE(p.label_id(), live);
        QCOMPARE(QSettings("Merovant", "Ravel").value("printer/label_id").toInt(), live);
    }

    void emulatorStoresAndReports()
    {
        PrinterEmulator e;
        QSignalSpy printed(&e, &PrinterEmulator::printed);
        e.setAddtoinventory("yes");
        e.printQueuedLabels();
        QCOMPARE(printed.count(), 1);
        QSettings s("Merovant", "Ravel");
        // The key has to be checked for itself, because toInt() gives 0 for a missing key as well.
        // Without a label in the database the emulator stores an explicit 0.
        QVERIFY(s.contains("printer/label_id"));
        QCOMPARE(s.value("printer/label_id").toInt(), 0);
        QVERIFY(!s.contains("printer/addtoinventory"));
        // With a label now present, the same emulator picks it up on its next run, so the choice
        // is made anew at each start and not once at construction.
        const int live = insertLabel(labelDocument({}));
        e.setLabelcurrency("Pound");
        e.printQueuedLabels();
        QCOMPARE(e.label_id(), live);
        QCOMPARE(printed.count(), 2);
        // the printer object reads what its stand-in stored, and back
        PrinterWidget p;
        QCOMPARE(p.labelcurrency(), QStringLiteral("Pound"));
        QCOMPARE(p.label_id(), live);
        QCOMPARE(PrinterEmulator().labelcurrency(), QStringLiteral("Pound"));
    }

    // Quantities 2 and 1: three labels in one raw job, each with its own
    // EPC, registered before sending, in the queue file byte for byte.
    void runLandsInTheQueue()
    {
        REQUIRE_CUPS();
        // Records and passes on to the real layer, so one run gives both the exact call sequence
        // and a file printed by CUPS to compare it with.
        RecordingSpooler recorder(&Spooler::api());
        Spooler::setApi(&recorder);
        // Each zone has its task: the title tells the products apart in the job, the barcode
        // forces a GTIN to be made for product 2, and the fixed text stands for what is the same
        // on each label.
        const QString doc = labelDocument({QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 40}, {"fontPixelSize", 40}, {"field", "title"}},
                                           QJsonObject{{"type", "barcode"}, {"x", 30}, {"y", 200}, {"width", 450}, {"height", 150}, {"barcodetext", true}},
                                           QJsonObject{{"type", "text"}, {"x", 30}, {"y", 100}, {"fontPixelSize", 30}, {"text", "Sale"}}});
        PrinterWidget p;
        p.setLabel_id(insertLabel(doc));
        p.setAddtoinventory(true);
        queue(p, {{1, 2}, {2, 1}});
        QSignalSpy printed(&p, &PrinterWidget::printed);
        QSignalSpy failed(&p, &PrinterWidget::printFailed);
        p.printQueuedLabels();
        // The sending is over when printQueuedLabels() returns; only the stock update may still be
        // going on, and that does not need the spooler. The recorder can be taken out here.
        Spooler::setApi(nullptr);
        // The run ends once its tags are in the stock.
        QVERIFY(printed.count() == 1 || printed.wait(30000));
        QCOMPARE(printed.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(p.queuedproducts()->products(), 0);

        const QStringList epcs = storedEpcs();
        QCOMPARE(epcs.size(), 3);
        QCOMPARE(QSet<QString>(epcs.begin(), epcs.end()).size(), 3);
        // Two instances of product 1 and then one of product 2, in the order of the queue. The
        // order of the labels in the job is checked against the same sequence below.
        QCOMPARE(SqlTest::rows("SELECT product_id FROM productinstances ORDER BY productinstance_id"),
                 (QList<QVariantList>{{1}, {1}, {2}}));
        // Product 2 had no GTIN: one was made for its EAN-13 barcode.
        QVERIFY(SqlTest::scalar("SELECT gtin FROM products WHERE product_id=2").toLongLong() != 0);
        // The tags entered the location's stock.
        QCOMPARE(SqlTest::number("SELECT count(*) FROM quantitytags WHERE quantity_id=10 AND status=0"), 3);

        const QString job = QString::fromLocal8Bit(recorder.written);
        QCOMPARE(job.count("^XA"), 3);
        QVERIFY(job.indexOf("Red frame") < job.indexOf("Blue frame"));
        QCOMPARE(job.count("Red frame"), 2);
        for (int i = 0; i < 3; ++i)
            QVERIFY(job.contains("^RFW,H,,,E^FD" + epcs.at(i) + "^FS"));
        QVERIFY(job.indexOf(epcs.at(0)) < job.indexOf(epcs.at(1)));
        QVERIFY(job.contains("^FD4006381333931^FS"));
        // The placeholder's opening mark must not be left anywhere: one that stayed would be
        // printed as text on the label.
        QVERIFY(!job.contains("*#!@"));
        QCOMPARE(recorder.calls.first(), "OpenPrinterW " + QString::fromLatin1(kQueue));
        QVERIFY(recorder.calls.contains("StartDocPrinter BarCode RAW"));
        QCOMPARE(recorder.closed, 1);

        // CUPS writes the file after it has accepted the job, so the content is polled for.
        // Comparing with the recorded bytes shows that nothing was filtered or converted on the
        // way.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printed(), recorder.written, 30000);
        // Drawing the labels needs an outside renderer, so this check is an extra: without one the
        // byte comparison above still counts.
        if (ZplRender::available()) {
            QString error;
            QCOMPARE(ZplRender::labels(m_cups.printed(), TestEnv::root(), &error), 3);
        }
    }

    // The printed tags enter the stock off the interface thread: the run
    // returns while another connection holds the database, and ends
    // (printed()) once they are in, the hold on synchronisation kept until
    // then; a failure is told before printed(); the program's end waits
    // for them.
    void stockUpdateOffTheInterfaceThread_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("programEnds"); // the program ends while the tags go in
        QTest::addColumn<int>("stocked");       // the tags in the shop's stock after
        QTest::addColumn<QStringList>("order");
        const QString notAdded = "failed: The labels were printed, but their tags could not be added to the stock of this location.";
        QTest::newRow("added") << 1 << false << 3 << QStringList{"printed"};
        QTest::newRow("program ends meanwhile") << 1 << true << 3 << QStringList{"printed"};
        // Location 2 has no quantity row to add to. The labels have been printed by then and their
        // tags stay registered, so the run reports the missing stock as a failure and still ends
        // with printed().
        QTest::newRow("location without stock") << 2 << false << 0 << QStringList{notAdded, "printed"};
    }

    void stockUpdateOffTheInterfaceThread()
    {
        QFETCH(int, location);
        QFETCH(bool, programEnds);
        QFETCH(int, stocked);
        QFETCH(QStringList, order);
        SqlTest::exec("INSERT INTO locations (location_id, title, quantity_id, status) VALUES (2, 'Back room', 0, 0)");
        m_app->setLocation_id(location);
        // SQLite lets one connection write at a time. A second connection to the same database can
        // therefore hold up the stock update for as long as the test likes.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "printing-blocker");
        // Qt wants a connection's handles gone before removeDatabase(). This guard is declared
        // before the query below, and locals are destroyed in reverse order, so the query is gone
        // by the time the guard runs. Moving the query above it would break that.
        const auto removeOther = qScopeGuard([&other] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("printing-blocker");
        });
        QVERIFY(other.open());
        QSqlQuery lock(other);
        HookedSpooler spooler;
        // The tags are stored; then another connection takes the write lock.
        spooler.onWrite = [&lock] { QVERIFY(lock.exec("BEGIN IMMEDIATE")); };
        Spooler::setApi(&spooler);
        const auto restore = qScopeGuard([] { Spooler::setApi(nullptr); });
        PrinterWidget p;
        queueThreeToStock(p);
        QStringList seen;
        record(p, seen);
        p.printQueuedLabels();
        // The run has returned with the lock still held and has said nothing yet. Had it added the
        // stock on this thread, it would have waited for a lock that is released only further
        // down.
        QCOMPARE(seen, QStringList());
        QVERIFY(SyncHold::held());
        // Reading works while the other connection holds the write lock, since BEGIN IMMEDIATE
        // keeps out writers and not readers. The three tags were stored before the job went out.
        QCOMPARE(storedEpcs().size(), 3);
        QVERIFY(lock.exec("ROLLBACK"));
        // stopAll() has to wait for the stock update, so the tags are counted right after it with
        // no event loop turn in between. The printed() signal may still be on its way and is
        // waited for afterwards.
        if (programEnds) {
            WorkerThreads::stopAll();
            QCOMPARE(SqlTest::number("SELECT count(*) FROM quantitytags WHERE quantity_id=10 AND status=0"), stocked);
        }
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains("printed"), 30000);
        QCOMPARE(seen, order);
        QVERIFY(!SyncHold::held());
        QCOMPARE(SqlTest::number("SELECT count(*) FROM quantitytags WHERE quantity_id=10 AND status=0"), stocked);
        // One history entry for the whole run, not one per tag, and none when nothing entered the
        // stock.
        QCOMPARE(SqlTest::number("SELECT count(*) FROM locationhistory"), stocked > 0 ? 1 : 0);
        QCOMPARE(p.queuedproducts()->products(), 0);
    }

    // The disk is full as the printed tags' stock goes in: the run says the
    // labels were printed and their stock follows, and keeps it noted; the
    // next run, with the space back, adds it (as of its print) before its own.
    void stockOnAFullDiskFollows()
    {
        RecordingSpooler spooler;
        Spooler::setApi(&spooler);
        // A failed check returns from the test at once, so the disk and the spooler are put back
        // by a guard; otherwise the tests that follow would run on a full disk.
        const auto restore = qScopeGuard([] {
            Spooler::setApi(nullptr);
            FullDisk::setFull(false);
        });
        // A run whose tags still have something to be done leaves a file in this directory beside
        // the database. One file means one open run, none means that all is settled.
        const QDir notes(QFileInfo(QSqlDatabase::database().databaseName()).absoluteFilePath() + ".labelruns");
        const auto stocked = [] { return SqlTest::number("SELECT count(*) FROM quantitytags WHERE quantity_id=10 AND status=0"); };
        {
            // The first widget lives in its own block so that it is gone before the second run.
            // The later widget can then know about the open stock only from the note on disk.
            PrinterWidget p;
            queueThreeToStock(p);
            QStringList seen;
            record(p, seen);
            // The disk fills when the run looks up the location's stock. That is late enough for
            // the tags to be stored and the job to be sent, as the three stored EPCs and the stock
            // of 0 below confirm.
            FullDisk::fillAt("SELECT quantity_id FROM locations");
            p.printQueuedLabels();
            QTRY_VERIFY_WITH_TIMEOUT(seen.contains("printed"), 30000);
            QCOMPARE(seen, (QStringList{"failed: The 3 labels were printed, but their tags could not be added to the stock of this "
                                        "location yet (is the disk full?). They are added as soon as the disk allows.",
                                        "printed"}));
        }
        FullDisk::setFull(false);
        QCOMPARE(storedEpcs().size(), 3);
        QCOMPARE(stocked(), 0);
        QCOMPARE(notes.entryList(QDir::Files).size(), 1);
        PrinterWidget p;
        p.setLabel_id(insertLabel(labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "title"}}})));
        p.setAddtoinventory(true);
        queue(p, {{1, 1}});
        QStringList seen;
        record(p, seen);
        p.printQueuedLabels();
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains("printed"), 30000);
        QCOMPARE(seen, QStringList{"printed"});
        // Three tags from the noted run and one from this run. The totals per product below have
        // to agree with the number of tags, both as total and as tagged plus untagged.
        QCOMPARE(stocked(), 4);
        QCOMPARE(SqlTest::number("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=10 AND product_id=1"), 4);
        QCOMPARE(SqlTest::number("SELECT SUM(tagged+untagged) FROM quantityproducts WHERE quantity_id=10 AND product_id=1"), 4);
        // The history shows the order: the noted run takes the stock from 0 to 3, then this one
        // from 3 to 4. Had the new run gone first, the rows would read 0 to 1 and 1 to 4.
        QCOMPARE(SqlTest::rows("SELECT old_quantity, new_quantity FROM locationhistoryproducts WHERE product_id=1 ORDER BY "
                               "locationhistoryproduct_id"),
                 (QList<QVariantList>{{0, 3}, {3, 4}}));
        QCOMPARE(notes.entryList(QDir::Files), QStringList());
    }

    // The spooler refuses the job as the disk fills: its tags cannot be taken
    // back yet. The run says so, no other run starts, and no synchronisation
    // or logout (which would send the live tags of labels never printed)
    // until they are taken back, as soon as the space returns.
    void refusedOnAFullDisk()
    {
        HookedSpooler spooler;
        spooler.failAt = "WritePrinter";
        // The disk fills between the storing of the tags and the refusal of the job, so the run
        // has tags to take back at the very moment it cannot write.
        spooler.onWrite = [] { FullDisk::setFull(true); };
        Spooler::setApi(&spooler);
        const auto restore = qScopeGuard([] {
            Spooler::setApi(nullptr);
            FullDisk::setFull(false);
        });
        const QDir notes(QFileInfo(QSqlDatabase::database().databaseName()).absoluteFilePath() + ".labelruns");
        PrinterWidget p;
        queueThreeToStock(p);
        QStringList seen;
        record(p, seen);
        p.printQueuedLabels();
        QCOMPARE(seen, (QStringList{"failed: The labels could not be sent to the printer \"labels\", and their tags could "
                                    "not be taken back yet (is the disk full?). No synchronisation or logout starts "
                                    "until they are: they are taken back as soon as the disk allows, or at the next start.",
                                    "printed"}));
        // The tags are still live in the database although no label carries them. The hold checked
        // next keeps them from being sent on before they are removed.
        QCOMPARE(storedEpcs().size(), 3);
        QVERIFY(SyncHold::held());
        // What waits for the hold finds the run's tags gone.
        int liveWhenReleased = -1;
        // The callback looks at the database at the moment of release. The starting value of -1
        // shows a callback that never ran; 0 shows that the tags were removed first and the
        // waiting work let go afterwards.
        SyncHold::whenReleased(this, [&] { liveWhenReleased = storedEpcs().size(); });
        seen.clear();
        p.printQueuedLabels();
        QCOMPARE(seen, (QStringList{"failed: The tags of the labels the printer did not take could not be taken back yet "
                                    "(is the disk full?). Print again once the disk has space.",
                                    "printed"}));
        QVERIFY(SyncHold::held());
        // Nobody prints again here: the space alone is enough, and the widget retries by itself.
        // The wait ends when the hold is given up.
        FullDisk::setFull(false);
        QTRY_VERIFY_WITH_TIMEOUT(!SyncHold::held(), 30000);
        QCOMPARE(liveWhenReleased, 0);
        QCOMPARE(notes.entryList(QDir::Files), QStringList());
        // One write for two runs: the second was turned away before it reached the spooler.
        QCOMPARE(spooler.calls.filter("WritePrinter").size(), 1);
    }

    // A run with no label to print sends nothing and says so, the queue
    // kept as it was; a cancelled dialog empties the queue without a word.
    void runsThatPrintNothing_data()
    {
        QTest::addColumn<int>("quantity"); // -1: nothing queued
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("productGone");
        QTest::addColumn<bool>("asked");   // the printer was asked for
        QTest::addColumn<bool>("nothing"); // "nothing to print" told
        // An empty queue and a quantity of 0 are seen before the printer is chosen, so the user is
        // not asked in vain. A deleted product comes to light only after the choice, and a
        // cancelled choice is the user's own decision and needs no message.
        QTest::newRow("empty queue") << -1 << true << false << false << true;
        QTest::newRow("quantity 0") << 0 << true << false << false << true;
        QTest::newRow("product gone") << 2 << true << true << true << true;
        QTest::newRow("cancelled") << 2 << false << false << true << false;
    }

    void runsThatPrintNothing()
    {
        QFETCH(int, quantity);
        QFETCH(bool, accept);
        QFETCH(bool, productGone);
        QFETCH(bool, asked);
        QFETCH(bool, nothing);
        RecordingSpooler recorder;
        Spooler::setApi(&recorder);
        m_accept = accept;
        int choices = 0;
        m_whileChoosing = [&choices] { ++choices; };
        PrinterWidget p;
        p.setLabel_id(insertLabel(labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "title"}}})));
        p.setAddtoinventory(true);
        // A quantity of 0 is set on a product that is already queued, the way a user counts a row
        // down. What the queue then holds is read into queued below and not assumed.
        if (quantity >= 0) {
            queue(p, {{2, 1}});
            p.queuedproducts()->setQuantity(2, quantity);
        }
        const int queued = p.queuedproducts()->products();
        if (productGone)
            SqlTest::exec("DELETE FROM products WHERE product_id=2");
        // Products are part of the dump because making a GTIN writes to that table. An equal dump
        // afterwards shows that neither a GTIN nor a tag was left by a run that printed nothing.
        const QStringList before = StockTest::dump({"products", "transponders", "productinstances", "quantitytags"});
        QStringList order;
        record(p, order);
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        m_whileChoosing = nullptr;
        QCOMPARE(choices, asked ? 1 : 0);
        QCOMPARE(order.size(), nothing ? 2 : 1);
        if (nothing)
            QVERIFY2(order.at(0).contains("nothing to print"), qPrintable(order.at(0)));
        QCOMPARE(order.last(), QStringLiteral("printed"));
        // With nothing to print the queue stays as it was, so the user can correct it. Cancelling
        // gives it up and leaves 0.
        QCOMPARE(p.queuedproducts()->products(), nothing ? queued : 0);
        // nothing stored (no tag, no GTIN) and nothing sent
        QCOMPARE(StockTest::dump({"products", "transponders", "productinstances", "quantitytags"}), before);
        QCOMPARE(recorder.calls, QStringList());
    }

    // Against CUPS: an empty queue makes no job at all.
    void emptyQueueSendsNothing()
    {
        REQUIRE_CUPS();
        PrinterWidget p;
        QStringList order;
        record(p, order);
        // Counted before the run, so that jobs from earlier tests on the same queue do not matter:
        // only the difference does.
        const int jobs = TestCups::jobsToPrint(QString::fromLatin1(kQueue));
        p.printQueuedLabels();
        QCOMPARE(order.size(), 2);
        QVERIFY(order.at(0).contains("nothing to print"));
        QCOMPARE(TestCups::jobsToPrint(QString::fromLatin1(kQueue)), jobs);
        QVERIFY(!QFile::exists(m_cups.output()));
        // the raw layer itself still takes an empty document
        QVERIFY(RawDataToPrinter(QString::fromLatin1(kQueue), QString(), 0));
        QCOMPARE(TestCups::jobsToPrint(QString::fromLatin1(kQueue)), jobs);
    }

    // A run whose send or registration fails takes back its tags and adds
    // no stock; the page learns why before printed().
    void failedRunsLeaveTheDatabase_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("refuseSecondTag");
        QTest::addColumn<QString>("answer"); // a part of the spooler's, shown
        QTest::newRow("refused queue") << "no-such-queue" << false << "";
        // "rejecting" is no queue of its own. The test uses the ordinary queue under this row and
        // tells it to refuse jobs, and the reason CUPS gives has to reach the message.
        QTest::newRow("job refused") << "rejecting" << false << "accepting";
        QTest::newRow("failed registration") << QString::fromLatin1(kQueue) << true << "";
    }

    void failedRunsLeaveTheDatabase()
    {
        REQUIRE_CUPS();
        QFETCH(QString, printer);
        QFETCH(bool, refuseSecondTag);
        QFETCH(QString, answer);
        m_chosen = printer;
        // a queue that is there but refuses every job
        const bool rejecting = printer == "rejecting";
        if (rejecting) {
            m_chosen = QString::fromLatin1(kQueue);
            QVERIFY(TestCups::setAccepting(m_chosen, false));
        }
        // The queue is shared with the other tests, so it has to accept jobs again even when a
        // check below returns early.
        const auto accepting = qScopeGuard([&] {
            if (rejecting)
                TestCups::setAccepting(QString::fromLatin1(kQueue), true);
        });
        // The trigger lets the first instance in, while the table is empty, and stops the second,
        // which finds one row there. The run thus fails with part of its tags stored, and the dump
        // comparison shows that this part is undone as well.
        if (refuseSecondTag)
            QVERIFY(TestEnv::execScript(QString(), "CREATE TRIGGER boom BEFORE INSERT ON productinstances WHEN (SELECT count(*) FROM productinstances) >= 1 BEGIN SELECT RAISE(ABORT, 'boom'); END;"));
        const QStringList before = StockTest::dump({"transponders", "productinstances", "quantities", "quantitytags", "quantityproducts", "locationhistory"});
        PrinterWidget p;
        queueThreeToStock(p);
        QStringList order;
        record(p, order);
        const int jobs = TestCups::jobsToPrint(QString::fromLatin1(kQueue));
        p.printQueuedLabels();
        QCOMPARE(order.size(), 2);
        QVERIFY(order.at(0).startsWith("failed: "));
        // the reason the spooler gave
        QVERIFY2(order.at(0).contains(answer, Qt::CaseInsensitive), qPrintable(order.at(0)));
        QCOMPARE(order.at(1), QStringLiteral("printed"));
        QCOMPARE(StockTest::dump({"transponders", "productinstances", "quantities", "quantitytags", "quantityproducts", "locationhistory"}), before);
        // the queue the user built stays for another try
        QCOMPARE(p.queuedproducts()->products(), 1);
        QCOMPARE(p.queuedproducts()->getQuantity(1), 3);
        // nothing went to the printer: no job was taken
        QCOMPARE(TestCups::jobsToPrint(QString::fromLatin1(kQueue)), jobs);
        QVERIFY(!QFile::exists(m_cups.output()));
    }

    // A label that would print blank or that a printer cannot take is
    // refused before any tag or GTIN is stored, and nothing is sent.
    void refusedLabels_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("message"); // a part of it
        QTest::addColumn<QString>("sql");     // run before printing
        QTest::addColumn<QString>("undo");    // and after it
        const QJsonArray title{QJsonObject{{"type", "prodtext"}, {"field", "title"}}};
        // labelDocument() has a fixed size, so the size cases build their own document. The zone
        // is the same valid title each time, which leaves the size as the one reason for the
        // refusal.
        const auto sized = [](int w, int h, const QJsonArray &zones) {
            return QString::fromUtf8(QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", w}, {"resolutionHeight", h}, {"zones", zones}}}})
                                         .toJson(QJsonDocument::Compact));
        };
        QTest::newRow("no label") << QString() << "no label to print" << QString() << QString();
        QTest::newRow("does not parse") << "{\"label\":{\"zones\":[" << "cannot be read" << QString() << QString();
        QTest::newRow("no zones") << labelDocument({}) << "no zones" << QString() << QString();
        QTest::newRow("zero size") << sized(0, 0, title) << "0 x 0 dots" << QString() << QString();
        QTest::newRow("negative size") << sized(-639, -383, title) << "-639 x -383 dots" << QString() << QString();
        QTest::newRow("fixed text too long")
            << labelDocument({QJsonObject{{"type", "text"}, {"title", "Small print"}, {"text", QString(10000, 'x')}}}) << "\"Small print\"" << QString() << QString();
        // The label itself is fine; the value is what is too long. The test gives the long
        // description to product 2, the second in the queue, so the run has to look at each queued
        // product before it stores the first tag.
        QTest::newRow("product value too long")
            << labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "description"}}}) << "\"description\"" << QString() << QString();
        // Renaming the table makes reading the products fail without touching a product. The undo
        // statement gives it its name back, and the guard in the test runs it even after a failed
        // check.
        QTest::newRow("products cannot be read") << labelDocument(title) << "could not be read" << "ALTER TABLE categories RENAME TO gone"
                                                 << "ALTER TABLE gone RENAME TO categories";
    }

    void refusedLabels()
    {
        QFETCH(QString, doc);
        QFETCH(QString, message);
        QFETCH(QString, sql);
        QFETCH(QString, undo);
        SqlTest::exec("UPDATE products SET description=? WHERE product_id=2", {QString(10000, 'd')});
        RecordingSpooler recorder;
        Spooler::setApi(&recorder);
        PrinterWidget p;
        p.setLabel_id(insertLabel(doc));
        p.setAddtoinventory(true);
        queue(p, {{1, 2}, {2, 1}});
        if (!sql.isEmpty())
            SqlTest::exec(sql);
        const auto restore = qScopeGuard([&undo] {
            if (!undo.isEmpty())
                SqlTest::exec(undo);
        });
        QStringList order;
        record(p, order);
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        QCOMPARE(order.size(), 2);
        QVERIFY2(order.at(0).startsWith("failed: ") && order.at(0).contains(message), qPrintable(order.at(0)));
        QVERIFY(order.at(0).contains("Nothing was printed"));
        QCOMPARE(order.at(1), QStringLiteral("printed"));
        // No call at all, not even an open: the refusal comes before the printer is touched. The
        // checks below say the same for the database, with the queue kept as the user built it.
        QVERIFY(recorder.calls.isEmpty());
        QCOMPARE(p.queuedproducts()->products(), 2);
        QCOMPARE(p.queuedproducts()->getQuantity(1), 2);
        QCOMPARE(p.queuedproducts()->getQuantity(2), 1);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM productinstances"), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM quantitytags"), 0);
        QCOMPARE(SqlTest::scalar("SELECT gtin FROM products WHERE product_id=2").toLongLong(), 0LL);
    }

    // Every format reads its field data as UTF-8; a price's own character
    // set ends with its field.
    void nonLatinTextPrints()
    {
        REQUIRE_CUPS();
        SqlTest::exec("UPDATE products SET title=?, price=12.5 WHERE product_id=1", {QStringLiteral("Ñandú Привет 価格 €5")});
        SqlTest::exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (3, 'Shop', 'GBP', 0)");
        SqlTest::exec("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (1, 3, 12.5, 0)");
        RecordingSpooler recorder(&Spooler::api());
        Spooler::setApi(&recorder);
        PrinterWidget p;
        // The price zone comes first on purpose. If its character set did not end with its field,
        // the title and the fixed text after it would be read wrongly.
        p.setLabel_id(insertLabel(labelDocument({QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 40}, {"fontPixelSize", 40}, {"field", "productpricegroup:3"}},
                                                 QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 140}, {"fontPixelSize", 40}, {"field", "title"}},
                                                 QJsonObject{{"type", "text"}, {"x", 30}, {"y", 240}, {"fontPixelSize", 40}, {"text", QStringLiteral("Größe ½")}}})));
        queue(p, {{1, 2}});
        QSignalSpy failed(&p, &PrinterWidget::printFailed);
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        QCOMPARE(failed.count(), 0);
        const QByteArray job = recorder.written;
        // Each of the two labels begins with ^CI28 of its own. Counting ^XA alone as well shows
        // that there is no third format that starts without it.
        QCOMPARE(job.count("^XA^CI28^"), 2);
        QCOMPARE(job.count("^XA"), 2);
        QVERIFY(job.contains(QStringLiteral("^CI2,156,36^FD$12.50^FS^CI28^").toUtf8()));
        QVERIFY(job.contains(QStringLiteral("^FDÑandú Привет 価格 €5^FS").toUtf8()));
        QVERIFY(job.contains(QStringLiteral("^FDGröße ½^FS").toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printed(), job, 30000);
        if (ZplRender::available()) {
            QString error;
            QCOMPARE(ZplRender::labels(m_cups.printed(), TestEnv::root(), &error), 2);
        }
    }

    // A print server that takes the connection and never answers, or none
    // at all: the run fails within the spooler's time-out, the window's
    // event loop turns meanwhile, a second run, a logout and a sync wait for
    // the outcome, and the run's tags are gone before anything else runs.
    void unansweringServer_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("silent server") << true;
        QTest::newRow("stopped server") << false;
    }

    void unansweringServer()
    {
        QFETCH(bool, listening);
        // Nothing in this test answers a connection to this server, so a client gets through and
        // then waits in vain. Closing it leaves a port where nobody listens, which gives the
        // second case without guessing a free number.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const quint16 port = silent.serverPort();
        if (!listening)
            silent.close();
        // The CUPS client takes its server from this variable. Its old value and the spooler's
        // time-out are kept and put back right after the run, ahead of the first check that could
        // return early and leave later tests without a server.
        const QByteArray cupsServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
        const int timeout = Spooler::timeoutMs();
        Spooler::setTimeoutMs(500);
        m_app->setLoggedIn(true);

        PrinterWidget p;
        queueThreeToStock(p);
        QStringList order;
        record(p, order);
        QSignalSpy logins(m_app, &AppSettings::showLogin);
        // Ticks of the interface thread while the job is with the spooler.
        int heldTicks = 0;
        int tagsWhileHeld = 0;
        QTimer tick;
        // An interval of 0 fires on each turn of the event loop. A tick that arrives while the job
        // is being sent proves that the window is not frozen meanwhile.
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, this, [&] {
            // Ticks before the hold do nothing and are not counted. The first held tick finds the
            // counter at 0, raises it and goes on to the calls below; later ones raise it and
            // return, so the second run and the logout are asked for once.
            if (!SyncHold::held() || heldTicks++ > 0)
                return;
            // The three tags are in the database while the outcome is open, and gone when the run
            // has failed. This is the state that the hold keeps others from seeing.
            tagsWhileHeld = SqlTest::number("SELECT count(*) FROM transponders");
            p.printQueuedLabels();
            m_app->logout();
            order << QStringLiteral("logins while held: %1").arg(logins.count());
        });
        tick.start();
        p.printQueuedLabels();
        tick.stop();
        Spooler::setTimeoutMs(timeout);
        qputenv("CUPS_SERVER", cupsServer);

        QVERIFY(!SyncHold::held());
        QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM productinstances"), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM quantitytags"), 0);
        // The logout asked for while held ran once the run had ended.
        QCOMPARE(logins.count(), heldTicks > 0 ? 1 : 0);
        // A silent server holds the job long enough for a tick, so the full order can be checked.
        // A closed port may fail at once: there may then be no tick and two entries, or one that
        // adds the refused run and the login count and makes four.
        if (listening) {
            QVERIFY(heldTicks > 0);
            QCOMPARE(tagsWhileHeld, 3);
            QCOMPARE(order.size(), 4);
            QCOMPARE(order.at(0), QStringLiteral("failed: Labels are being printed: wait until they are done."));
            QCOMPARE(order.at(1), QStringLiteral("logins while held: 0"));
            QVERIFY2(order.at(2).contains("could not be sent to the printer"), qPrintable(order.at(2)));
            QCOMPARE(order.at(3), QStringLiteral("printed"));
        } else {
            QCOMPARE(order.size(), 2 + (heldTicks > 0 ? 2 : 0));
            QVERIFY2(order.at(order.size() - 2).contains("could not be sent to the printer"), qPrintable(order.join('\n')));
            QCOMPARE(order.last(), QStringLiteral("printed"));
        }
    }

    // A logout while the run waits (here for the printer's choice) leaves
    // no session to store the tags under: nothing is stored or sent.
    void logoutWhileWaitingPrintsNothing()
    {
        m_app->setLoggedIn(true);
        PrinterWidget p;
        queueThreeToStock(p);
        QStringList order;
        record(p, order);
        // The chooser runs after the start of the run and before tags are stored, so the session
        // ends in the middle of it. The run has to notice this on its return from the choice.
        m_whileChoosing = [this] { m_app->logout(); };
        p.printQueuedLabels();
        m_whileChoosing = nullptr;
        QVERIFY(!m_app->loggedIn());
        QCOMPARE(order, QStringList({"failed: The session ended while the labels were prepared. Nothing was printed.",
                                     "printed"}));
        QCOMPARE(SqlTest::number("SELECT count(*) FROM transponders"), 0);
        QCOMPARE(SqlTest::number("SELECT count(*) FROM productinstances"), 0);
        QVERIFY(!QFile::exists(m_cups.output()));
    }

    void catalogueValues_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("answer"); // "ok", "fail", "silent"
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("fields"); // the label shows catalogue values
        QTest::newRow("catalogue off") << false << "ok" << "^FDUnavailable^FS" << "^FDUnavailable^FS" << true;
        // The colour from the catalogue contains a ^, which would start a new ZPL command. It is
        // written as _5E, its hex code, and ^FH before the field tells the printer to read it so.
        QTest::newRow("answering") << true << "ok" << "^FDRay^FS" << "^FH^FDRed_5Eblack^FS" << true;
        QTest::newRow("failing") << true << "fail" << "^FD^FS" << "^FD^FS" << true;
        QTest::newRow("silent") << true << "silent" << "^FD^FS" << "^FD^FS" << true;
        // A label without catalogue fields must not ask the catalogue at all. The empty strings
        // for brand and colour match any job, so the row tests only that no request was made.
        QTest::newRow("no catalogue field: no lookup") << true << "ok" << QString() << QString() << false;
    }

    void catalogueValues()
    {
        QFETCH(bool, show);
        QFETCH(QString, answer);
        QFETCH(QString, brand);
        QFETCH(QString, colour);
        QFETCH(bool, fields);
        ScriptedServer catalogue;
        // The handler of the silent case waits at this gate. The run has to give up waiting by
        // itself and print with empty fields, since the gate opens only after the checks.
        Gate silence; // a silent catalogue answers only after the test
        // Raised on the server's own thread and read on the test's, hence atomic.
        std::atomic<int> asked{0};
        catalogue.on("/api/styleconfigurations", [&](const httplib::Request &req, httplib::Response &res) {
            ++asked;
            if (answer == "silent") {
                silence.pass();
                return;
            }
            if (answer == "fail") {
                res.status = 500;
                return;
            }
            QCOMPARE(QString::fromStdString(req.get_param_value("upc")), QStringLiteral("4006381333931"));
            res.set_content(R"({"StyleConfigurations":{"BrandName":"Ray","Configurations":[{"FrameColor":"Red^black"}]}})", "application/json");
        });
        QVERIFY(catalogue.start() > 0);
        StockTest::setSetting("framesdata/apiurl", catalogue.baseUrl().chopped(1));
        StockTest::setSetting("framesdata/showframesdata", show);

        RecordingSpooler recorder;
        Spooler::setApi(&recorder);
        PrinterWidget p;
        p.setLabel_id(insertLabel(fields ? labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "fdsBrandName"}},
                                                          QJsonObject{{"type", "prodtext"}, {"field", "fdcFrameColor"}}})
                                         : labelDocument({QJsonObject{{"type", "prodtext"}, {"field", "title"}}})));
        queue(p, {{1, 1}});
        QSignalSpy printed(&p, &PrinterWidget::printed);
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        QCOMPARE(printed.count(), 1);
        const QString job = QString::fromLocal8Bit(recorder.written);
        QVERIFY2(job.contains(brand), qPrintable(job));
        QVERIFY2(job.contains(colour), qPrintable(job));
        QCOMPARE(asked.load() > 0, show && fields);
        QCOMPARE(storedEpcs().size(), 1);
        // The gate is opened before the server is stopped, so that no handler is still waiting at
        // it when stop() is called.
        silence.open();
        catalogue.stop();
    }

    // Product values, prices by price group, custom fields and unknown
    // placeholders in a filled label.
    void filledValues()
    {
        // The sku holds both characters that need care: ^ starts a command, and _ is the mark of a
        // hex code once ^FH is on, so it has to be written as _5F itself. The GTIN has eleven
        // digits, to see how a short one is completed.
        SqlTest::exec("UPDATE products SET sku='B^F_2', gtin=12345678901 WHERE product_id=2");
        SqlTest::exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES (3, 'Shop', 'GBP', 0), (4, 'Web', 'EUR', 0)");
        SqlTest::exec("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES (2, 3, 12.5, 0), (2, 4, 7.25, 0)");
        RecordingSpooler recorder;
        Spooler::setApi(&recorder);
        PrinterWidget p;
        const auto field = [](const char *name) { return QJsonObject{{"type", "prodtext"}, {"field", name}}; };
        p.setLabel_id(insertLabel(labelDocument({field("sku"), field("gtin"), field("price"), field("colour2"), field("customfield:5"),
                                                 field("productpricegroup:3"), field("productpricegroup:4"), field("productpricegroup:3"),
                                                 QJsonObject{{"type", "barcode"}, {"format", "Code 39"}, {"field", "sku"}}})));
        queue(p, {{2, 1}});
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        const QString job = QString::fromLocal8Bit(recorder.written);
        QVERIFY2(job.contains("^FO0,0^FH^FDB_5EF_5F2^FS"), qPrintable(job));
        QVERIFY(job.contains("^B3N,,,N,N^FH^FDB_5EF_5F2^FS"));
        // Eleven digits become thirteen: a zero in front and a check digit at the end. For
        // 012345678901 the weighted sum is 20 + 3 x 26 = 98, and 2 are missing to the next ten.
        QVERIFY(job.contains("^FD0123456789012^FS"));
        QVERIFY(job.contains("^FO0,0^FD^FS"));                 // price 0: empty data
        QVERIFY(job.contains("^FD*#!@colour2@!#*^FS"));        // no such value: left as it is
        // Price group 3 stands on the label twice and has to be filled in both places. The euro
        // price below has a comma, so the formatting follows the currency of the group.
        QCOMPARE(job.count(QStringLiteral("^CI2,156,36^FD$12.50^FS")), 2);
        QCOMPARE(job.count(QStringLiteral("^CI0,21,36^FD$7,25^FS")), 1);
        // Product 2 has no custom field 5. A known kind without a value prints empty, while the
        // unknown colour2 above stays as it is.
        QVERIFY(!job.contains("customfield"));
    }

    // Whatever a label holds (pictures, product values, custom fields,
    // prices, unknown and catalogue placeholders, placeholders inside fixed
    // text and in product values), a run prints for each product the bytes
    // of the job filled from its record.
    void labelBytesMatchTheRecord_data()
    {
        QTest::addColumn<QString>("doc");
        const auto field = [](const QString &name, int y) {
            return QJsonObject{{"type", "prodtext"}, {"x", 20}, {"y", y}, {"fontPixelSize", 30}, {"field", name}};
        };
        // The source names the file that the test draws and saves under the media folder. Pictures
        // are mixed with product fields so that the bulky picture data stands between the places
        // to be filled.
        const auto picture = [](int x, int y, int w, int h) {
            return QJsonObject{{"type", "image"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"source", "ravel://labels/logo.png"}};
        };
        const auto text = [](const QString &t, int y) {
            return QJsonObject{{"type", "text"}, {"x", 20}, {"y", y}, {"fontPixelSize", 20}, {"text", t}};
        };
        const QJsonObject ean{{"type", "barcode"}, {"x", 20}, {"y", 300}, {"width", 400}, {"height", 120}, {"barcodetext", true}};
        const auto code39 = [](const QString &name) {
            return QJsonObject{{"type", "barcode"}, {"format", "Code 39"}, {"x", 20}, {"y", 420}, {"width", 300}, {"height", 80}, {"field", name}};
        };
        QTest::newRow("pictures and product values")
            << labelDocument({picture(0, 0, 945, 300), field("title", 20), field("sku", 60), field("description", 100), field("category", 140),
                              field("brand", 180), field("manufacturer", 220), picture(500, 300, 400, 200), field("colour1", 260), ean});
        // Field 9 does not exist, and field 5 appears twice as a field and once more inside a
        // fixed text. A run that fills only whole fields, or only the first match, would give
        // different bytes.
        QTest::newRow("custom fields")
            << labelDocument({field("customfield:5", 20), picture(0, 60, 300, 100), field("customfield:6", 180), field("customfield:9", 220),
                              field("customfield:5", 260), text("Size *#!@customfield:5@!#* / *#!@customfield:6@!#*", 300), code39("customfield:6")});
        // Group 8 is deleted and group 9 does not exist, while groups 3 to 5 have different
        // currencies. The title at the end shows whether the character set is back to UTF-8 after
        // the prices.
        QTest::newRow("prices")
            << labelDocument({field("productpricegroup:3", 20), field("productpricegroup:4", 60), field("productpricegroup:5", 100),
                              picture(500, 0, 400, 300), field("productpricegroup:8", 140), field("productpricegroup:9", 180), field("price", 220),
                              field("productpricegroup:3", 260), text("Now *#!@price@!#* only", 300), field("title", 340)});
        QTest::newRow("unknown, catalogue and tag placeholders")
            << labelDocument({picture(0, 0, 200, 200), field("colour2", 20), field("fdsBrandName", 60), field("fdcFrameColor", 100),
                              text("*#!@epc@!#* and *#!@nothing@!#*", 140), field("epc", 180), code39("sku")});
        // A control character in the fixed text must come through unchanged and must not be
        // confused with whatever marks the place of a picture while the job is filled.
        QTest::newRow("picture data mark in fixed text")
            << labelDocument({picture(0, 0, 300, 100), text(QStringLiteral("odd \u0001 text *#!@title@!#*"), 20), field("title", 60), picture(0, 200, 300, 100)});
        QTest::newRow("every kind in one field")
            << labelDocument({picture(0, 0, 945, 567), text("*#!@sku@!#*|*#!@customfield:6@!#*|*#!@title@!#*|*#!@productpricegroup:4@!#*", 20),
                              field("gtin", 60), field("productpricegroup:4", 100), field("customfield:6", 140)});
    }

    void labelBytesMatchTheRecord()
    {
        QFETCH(QString, doc);
        SqlTest::exec("INSERT INTO categories (category_id, title, status) VALUES (1, 'Optical', 0)");
        SqlTest::exec("INSERT INTO brands (brand_id, title, status) VALUES (1, 'Ray^Ban', 0)");
        SqlTest::exec("INSERT INTO manufacturers (manufacturer_id, title, status) VALUES (1, 'Lux_Co', 0)");
        // Product 3 has a value of each kind, product 4 has special characters in its sku and
        // mostly empty fields, and product 5 has placeholders in its title and odd characters in
        // its description. Together with the two fixture products they cover full, empty and
        // hostile-looking values in one queue.
        SqlTest::exec("INSERT INTO products (product_id, sku, title, description, category_id, brand_id, manufacturer_id, colour1, gtin, price, status) VALUES "
                      "(3, 'S-3', ?, ?, 1, 1, 1, 'red', 40063813339, 12.5, 0), "
                      "(4, 'B^F_2', 'Plain', '', 0, 0, 0, '', 4006381333931, 0, 0), "
                      "(5, 'X-5', '*#!@sku@!#* and *#!@customfield:5@!#*', ?, 0, 0, 0, '', 123456789012, 3, 0)",
                      {QStringLiteral("Ñandú frame"), QStringLiteral("Привет ~ 価格"), QStringLiteral("odd \u0001 text \uFFFF end")});
        SqlTest::exec("INSERT INTO productfields (productfield_id, title, type, status) VALUES (5, 'Size', 'text', 0), (6, 'Note', 'text', 0)");
        SqlTest::exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value, status) VALUES (50, 5, '52 mm', 0), (60, 6, 'A^B_C~D', 0), (61, 6, '', 0)");
        // The last number of each row is the status: product 4 has a value for field 5 whose link
        // is deleted, so its label must show none. Product 4's price in group 3 is deleted below
        // in the same way.
        SqlTest::exec("INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) VALUES (3, 50, 0), (3, 60, 0), (4, 50, 1), (5, 61, 0)");
        SqlTest::exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code, status) VALUES "
                      "(3, 'Shop', 'GBP', 0), (4, 'Web', 'EUR', 0), (5, 'US', 'USD', 0), (8, 'Old', 'GBP', 1)");
        SqlTest::exec("INSERT INTO productprices (product_id, productpricegroup_id, amount, status) VALUES "
                      "(3, 3, 12.5, 0), (3, 4, 1234.56, 0), (3, 5, 7, 0), (3, 8, 9.99, 0), (4, 3, 0.5, 1), (5, 4, 3.2, 0)");
        QImage logo(120, 60, QImage::Format_ARGB32);
        logo.fill(Qt::white);
        {
            // The painter lives in its own block because it has to be finished with the image
            // before the image is saved.
            QPainter painter(&logo);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPoint(60, 30), 40, 20);
            painter.drawRect(5, 5, 10, 50);
        }
        QVERIFY(QDir().mkpath(MediaPath::root() + "labels"));
        QVERIFY(logo.save(MediaPath::root() + "labels/logo.png"));

        RecordingSpooler recorder;
        Spooler::setApi(&recorder);
        PrinterWidget p;
        p.setLabel_id(insertLabel(doc));
        p.setLabeldpi("300");
        queue(p, {{3, 3}, {1, 1}, {4, 1}, {5, 2}, {2, 1}});
        // The queue's own order, as the run reads it.
        ProductQuantityTableModel *queued = p.queuedproducts();
        // The expected job follows the rows as the model lists them, whatever order they were
        // queued in. The roles are looked up by name, so their numbers do not matter here.
        const QHash<int, QByteArray> roles = queued->roleNames();
        QList<QPair<int, int>> rows;
        for (int r = 0; r < queued->products(); ++r)
            rows.append({queued->data(queued->index(r, 0), roles.key("product_id")).toInt(),
                         queued->data(queued->index(r, 0), roles.key("quantity")).toInt()});
        QCOMPARE(rows.size(), 5);
        QSignalSpy failed(&p, &PrinterWidget::printFailed);
        p.printQueuedLabels();
        Spooler::setApi(nullptr);
        QCOMPARE(failed.count(), 0);
        // The job before it is filled, with its placeholders still in it. jobFromRecord() fills it
        // a second way, slowly and from the loaded product, and the run's output has to agree with
        // that.
        const QString job = p.genLabelZPL();
        QVERIFY(job.contains("^GFA,"));
        // Product 2 had no GTIN: the run made one, which its label shows.
        QVERIFY(SqlTest::scalar("SELECT gtin FROM products WHERE product_id=2").toLongLong() != 0);
        // Built after the run on purpose: the records then include the GTIN made for product 2,
        // and the EPCs exist. The quantities 3, 1, 1, 2 and 1 make the eight tags checked next.
        const QByteArray expected = jobFromRecord(job, rows, storedEpcs());
        QCOMPARE(storedEpcs().size(), 8);
        if (recorder.written != expected) {
            // Finds the first byte that differs. If one job is merely the beginning of the other,
            // the search stops at the end of the shorter one.
            int at = 0;
            while (at < expected.size() && at < recorder.written.size() && expected.at(at) == recorder.written.at(at))
                ++at;
            // The job is too large to print whole, so the message shows up to 160 bytes, starting
            // 80 before the difference or at the beginning. The two excerpts go into one arg()
            // call so that a percent sign followed by a digit in the first is not taken for a
            // place to fill.
            QFAIL(qPrintable(QStringLiteral("first difference at byte %1 of %2:\n  printed  %3\n  expected %4")
                                 .arg(at)
                                 .arg(expected.size())
                                 .arg(QString::fromUtf8(recorder.written.mid(qMax(0, at - 80), 160)),
                                      QString::fromUtf8(expected.mid(qMax(0, at - 80), 160)))));
        }
    }

    // A label's picture is judged before it is decoded for the job: one too
    // large for its file adds nothing and costs little; a photo prints.
    void labelPictureCost_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("printed");
        // A square of 60,000 pixels has 3.6 billion of them, which is gigabytes even at one byte
        // each. Its size has to be read from the file and refused before decoding starts.
        QTest::newRow("progressive claiming 60,000 square") << "huge.jpg" << false;
        QTest::newRow("12 MP progressive photo") << "photo12p.jpg" << true;
    }

    void labelPictureCost()
    {
        QFETCH(QString, file);
        QFETCH(bool, printed);
        QVERIFY(QDir().mkpath(MediaPath::root() + "labels"));
        const QString stored = CraftedPictures::storePicture(MediaPath::root() + "labels", file);
        QVERIFY(!stored.isEmpty());
        const QJsonObject zone{{"type", "image"}, {"x", 0}, {"y", 0}, {"width", 600}, {"height", 400}, {"source", "ravel://labels/" + file}};
        PrinterWidget p;
        p.setLabel_id(insertLabel(labelDocument({zone})));
        p.setLabeldpi("300");
        // The peak of a process only ever rises, so without a reset an earlier test's peak could
        // hide what this picture costs.
        QVERIFY2(CraftedPictures::resetPeakMemory(), "the peak memory cannot be reset");
        const qint64 before = CraftedPictures::residentMemoryKb();
        const QString job = p.genLabelZPL();
        const qint64 grewMb = (CraftedPictures::peakMemoryKb() - before) / 1024;
        qInfo("%s: peak grew %lld MB", qPrintable(file), grewMb);
        QCOMPARE(job.contains("^GFA,"), printed);
        // The limit applies to the refused picture only, since decoding a real photo may well take
        // more. It is also left out where the measured peak is not that of the program itself.
        if (!printed && CraftedPictures::peaksMeasureTheProgram())
            QVERIFY2(grewMb < 64, qPrintable(QStringLiteral("grew %1 MB").arg(grewMb)));
    }

    // The raw-job calls: order, clean-up on every failure, short writes.
    void rawJobCalls_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("tail"); // calls after the opens
        QTest::addColumn<int>("warnings");
        // The sequence of a job that goes through. Failures cut it down: what has been begun is
        // ended again, and what never began is not.
        const QStringList all{"StartDocPrinter BarCode RAW", "StartPagePrinter", "WritePrinter 5", "EndPagePrinter", "EndDocPrinter", "ClosePrinter"};
        QTest::newRow("accepted") << "" << 0 << true << all << 0;
        // The narrow open steps in when the wide one is refused, and from there the job runs as
        // usual and succeeds.
        QTest::newRow("wide open fails") << "OpenPrinterW" << 0 << true << all << 0;
        QTest::newRow("no open") << "OpenPrinter" << 0 << false << QStringList{} << 0;
        QTest::newRow("document refused") << "StartDocPrinter" << 0 << false << QStringList{"StartDocPrinter BarCode RAW", "ClosePrinter"} << 0;
        // The document was started but the page was not, so EndDocPrinter is called and
        // EndPagePrinter is not.
        QTest::newRow("page refused") << "StartPagePrinter" << 0 << false << QStringList{"StartDocPrinter BarCode RAW", "StartPagePrinter", "EndDocPrinter", "ClosePrinter"} << 0;
        QTest::newRow("write refused") << "WritePrinter" << 0 << false << QStringList{"StartDocPrinter BarCode RAW", "StartPagePrinter", "WritePrinter 5", "EndPagePrinter", "EndDocPrinter", "ClosePrinter"} << 0;
        QTest::newRow("page end refused") << "EndPagePrinter" << 0 << false << QStringList{"StartDocPrinter BarCode RAW", "StartPagePrinter", "WritePrinter 5", "EndPagePrinter", "EndDocPrinter", "ClosePrinter"} << 0;
        QTest::newRow("document end refused") << "EndDocPrinter" << 0 << false << all << 0;
        // Each call succeeds, but the spooler reports 3 of 5 bytes. The job is still ended in
        // order, then counted as failed, and this is the one case in the table that warns the
        // user.
        QTest::newRow("short write") << "" << 2 << false << all << 1;
    }

    void rawJobCalls()
    {
        QFETCH(QString, failAt);
        QFETCH(int, shortBy);
        QFETCH(bool, result);
        QFETCH(QStringList, tail);
        QFETCH(int, warnings);
        RecordingSpooler recorder;
        recorder.failAt = failAt;
        recorder.shortBy = shortBy;
        Spooler::setApi(&recorder);
        // The é is there for the narrow open, where it has to be a single Latin-1 byte. A plain
        // ASCII name would look the same in most encodings and prove nothing.
        const QString name = QStringLiteral("Zebr\u00e9");
        // The text has six characters but the count says 5, so the write must follow the count.
        // The recorded bytes are ^XA^X.
        const bool ok = RawDataToPrinter(name, "^XA^XZ", 5);
        Spooler::setApi(nullptr);
        QCOMPARE(bool(ok), result);
        QCOMPARE(m_warnings, warnings);
        // The wide open is tried first each time. Both values of failAt that begin with
        // "OpenPrinter" refuse it, so the narrow call is expected after it in those rows and in no
        // other.
        QStringList opens{"OpenPrinterW " + name};
        if (failAt.startsWith("OpenPrinter"))
            opens << "OpenPrinterA " + QString::fromLatin1(name.toLatin1().toHex());
        QCOMPARE(recorder.calls, opens + tail);
        // Holds for success and failure alike: one close for one open, and none when no open
        // succeeded.
        QCOMPARE(recorder.closed, recorder.opened);
        if (recorder.calls.contains("WritePrinter 5"))
            QCOMPARE(recorder.written, QByteArray("^XA^XZ").left(5));
    }

    // The real layer against the private server: byte for byte, empty jobs
    // too; a queue that does not exist cannot be opened.
    void rawJobThroughCups()
    {
        REQUIRE_CUPS();
        const QString text = QString::fromLocal8Bit("^XA^FDlabel^FS^XZ");
        // The length is that of the encoded bytes, not of the QString, since the two differ as
        // soon as a text has characters outside ASCII.
        QVERIFY(RawDataToPrinter(QString::fromLatin1(kQueue), text, DWORD(text.toLocal8Bit().size())));
        QTRY_COMPARE_WITH_TIMEOUT(m_cups.printed(), text.toLocal8Bit(), 30000);
        QVERIFY(!RawDataToPrinter(QStringLiteral("missing"), text, DWORD(text.size())));
    }
};

RAVEL_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
