#include "printerwidget.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/core/picturegate.h"
#include "app/ravelhelper.h"
#include "app/core/settingsstore.h"
#include "app/core/synchold.h"
#include "app/core/workerthreads.h"
#include "framesdata/framesdataproductmodel.h"
#include "labels/labellog.h"
#include "labels/labelzpl.h"
#include "labels/rawdatatoprinter.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/products/productprices.h"
#include "models/stock/stocksql.h"
#include "sync/cachefile.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

PrinterWidget::PrinterChooser g_chooser;
int g_waitTimeoutMs = 30000;

bool dialogChooser(QWidget *parent, QString *printerName)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *printerName = printer.printerName();
    return true;
}

// The distinct ids of one kind of placeholder ("customfield", ...) among
// the placeholder names of a label, in ascending order.
QStringList placeholderIds(const QSet<QString> &names, const QString &kind)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    const QString prefix = kind + QLatin1Char(':');
    QStringList ids;
    for (const QString &name : names) {
        if (name.startsWith(prefix) && number.match(name.midRef(prefix.size())).hasMatch())
            ids << name.mid(prefix.size());
    }
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    return ids;
}

// Runs a local event loop until one of the signals fires or the time-out.
template <typename Wait>
void waitFor(Wait connectSignals)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connectSignals(&loop);
    timer.start(g_waitTimeoutMs);
    loop.exec();
}

// The label runs whose outcome is not settled yet, each noted in two files
// in a folder beside the database, made before the run stores its tags:
// "<run>.json" ({"location", "epcs", "stock", "at": the note's time in the
// stored clock}) and "<run>.sending". The second goes once the spooler
// accepted the job, the first once the run is settled: its tags taken back
// (never printed) or, with "stock", their stock in. Removing a file needs no
// space: a full disk after the print cannot make a printed run look
// unprinted. What a kill leaves tells the next start which of the two the
// run is. An earlier build noted runs in the settings store: those count
// as printed, as it counted them.
namespace PendingStock {

const QString kOldKey = QStringLiteral("printer/pendingstock");
const QString kRun = QStringLiteral("run");
const QString kLocation = QStringLiteral("location");
const QString kEpcs = QStringLiteral("epcs");
const QString kStock = QStringLiteral("stock");
const QString kAt = QStringLiteral("at");
const QString kPrinted = QStringLiteral("printed");
const QString kOld = QStringLiteral("old");

QString folder()
{
    return QFileInfo(Database::connection().databaseName()).absoluteFilePath() + QStringLiteral(".labelruns");
}

QString noteOf(const QString &run)
{
    return folder() + QLatin1Char('/') + run + QStringLiteral(".json");
}

QString sendingOf(const QString &run)
{
    return folder() + QLatin1Char('/') + run + QStringLiteral(".sending");
}

// Every run noted, oldest first, with "run" and "printed" filled in.
QJsonArray runs()
{
    QJsonArray all;
    for (const QJsonValue &value : QJsonDocument::fromJson(SettingsStore::read(kOldKey).toString().toUtf8()).array()) {
        QJsonObject entry = value.toObject();
        entry.insert(kStock, true);
        entry.insert(kPrinted, true);
        entry.insert(kOld, true);
        all.append(entry);
    }
    const QDir dir(folder());
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
        const QString run = info.completeBaseName();
        entry.insert(kRun, run);
        entry.insert(kPrinted, !QFile::exists(sendingOf(run)));
        all.append(entry);
    }
    return all;
}

// At start, with no run under way: what a kill left beside the notes (a
// mark whose note was never written or already went, a note's write cut
// short) goes.
void pruneLeftovers()
{
    const QDir dir(folder());
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = info.fileName();
        const bool note = name.endsWith(QLatin1String(".json"));
        const bool mark = name.endsWith(QLatin1String(".sending")) && QFile::exists(noteOf(info.completeBaseName()));
        if (note || mark)
            continue;
        qDebug() << "PrinterWidget: a label run's leftover is removed:" << name;
        QFile::remove(info.filePath());
    }
}

// The new run's id; empty when its note could not be made.
QString add(int location, const QStringList &epcs, bool stock)
{
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder()))
        return QString();
    const QByteArray note = QJsonDocument(QJsonObject{{kLocation, location},
                                                      {kEpcs, QJsonArray::fromStringList(epcs)},
                                                      {kStock, stock},
                                                      {kAt, StockSql::now()}})
                                .toJson(QJsonDocument::Compact);
    QSaveFile sending(sendingOf(run));
    QSaveFile file(noteOf(run));
    // The mark first: a note never stands without it until the print.
    if (sending.open(QIODevice::WriteOnly) && sending.commit() && file.open(QIODevice::WriteOnly)
        && file.write(note) == note.size() && file.commit())
        return run;
    qWarning() << "PrinterWidget: the label run could not be noted:" << sending.errorString() << file.errorString();
    QFile::remove(sendingOf(run));
    return QString();
}

// The spooler accepted the run's job.
bool markPrinted(const QString &run)
{
    return QFile::remove(sendingOf(run)) || !QFile::exists(sendingOf(run));
}

void remove(const QJsonObject &entry)
{
    if (entry.value(kOld).toBool()) {
        QJsonArray all = QJsonDocument::fromJson(SettingsStore::read(kOldKey).toString().toUtf8()).array();
        for (int i = all.size() - 1; i >= 0; --i)
            if (all.at(i).toObject().value(kRun) == entry.value(kRun))
                all.removeAt(i);
        SettingsStore settings;
        settings.setValue(kOldKey, all.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
        settings.sync();
        return;
    }
    const QString run = entry.value(kRun).toString();
    QFile::remove(noteOf(run));
    QFile::remove(sendingOf(run));
}

void remove(const QString &run)
{
    if (!run.isEmpty())
        remove(QJsonObject{{kRun, run}});
}

QStringList epcsOf(const QJsonObject &entry)
{
    QStringList epcs;
    for (const QJsonValue &epc : entry.value(kEpcs).toArray())
        epcs << epc.toString();
    return epcs;
}

// The run's tags that are live and not yet in the location's stock; false
// when they could not be read. `inStock`: how many of them are in it.
bool waitingTags(const QJsonObject &entry, QStringList *waiting, int *inStock)
{
    const QStringList epcs = epcsOf(entry);
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT t.epc, EXISTS (SELECT 1 FROM quantitytags AS qt JOIN locations AS l ON "
                             "l.quantity_id=qt.quantity_id WHERE l.location_id=:location AND "
                             "qt.productinstance_id=pi.productinstance_id AND qt.status=0) FROM transponders AS t JOIN "
                             "productinstances AS pi ON pi.transponder_id=t.transponder_id WHERE t.epc IN (%1) AND "
                             "t.status=0 AND pi.status=0")
                  .arg(StockSql::epcInList(epcs, "PrinterWidget::waitingTags")));
    q.bindValue(QStringLiteral(":location"), entry.value(kLocation).toInt());
    if (!q.exec()) {
        qWarning() << "PrinterWidget: the tags of a label run could not be read:" << q.lastError().text();
        return false;
    }
    *inStock = 0;
    while (q.next()) {
        if (q.value(1).toBool())
            ++*inStock;
        else
            *waiting << q.value(0).toString();
    }
    return true;
}

// Whether the location has a stock set the tags can enter.
bool hasStock(int location)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT quantity_id FROM locations WHERE location_id=:location AND quantity_id<>0"));
    q.bindValue(QStringLiteral(":location"), location);
    return q.exec() && q.next();
}

QString locationTitle(int location)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT title FROM locations WHERE location_id=:location"));
    q.bindValue(QStringLiteral(":location"), location);
    const QString title = q.exec() && q.next() ? q.value(0).toString() : QString();
    return title.isEmpty() ? QStringLiteral("location %1").arg(location) : title;
}

// Takes back the live tags of a run whose job no spooler accepted: their
// items and tags are retired, so their EPCs stay used and are never
// printed again. One transaction.
bool retireTags(const QStringList &epcs)
{
    QSqlDatabase db = Database::connection();
    if (QString error; !Database::beginWrite(db, &error)) {
        qWarning() << "PrinterWidget: the tags of a label run could not be taken back:" << error;
        return false;
    }
    const QString now = StockSql::now();
    const int user = StockSql::settingsUserId();
    const QString in = StockSql::epcInList(epcs, "PrinterWidget::retireTags");
    QSqlQuery items(db);
    items.prepare(QStringLiteral("UPDATE productinstances SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                 "status=0 AND transponder_id IN (SELECT transponder_id FROM transponders WHERE epc IN (%1))")
                      .arg(in));
    items.bindValue(QStringLiteral(":modified"), now);
    items.bindValue(QStringLiteral(":modifiedby"), user);
    QSqlQuery tags(db);
    tags.prepare(QStringLiteral("UPDATE transponders SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                "status=0 AND epc IN (%1)")
                     .arg(in));
    tags.bindValue(QStringLiteral(":modified"), now);
    tags.bindValue(QStringLiteral(":modifiedby"), user);
    if (items.exec() && tags.exec() && db.commit())
        return true;
    qWarning() << "PrinterWidget: the tags of a label run could not be taken back:" << items.lastError().text()
               << tags.lastError().text() << db.lastError().text();
    db.rollback();
    return false;
}

// What settling the run of `entry` did.
enum class Settled { Nothing, StockAdded, TakenBack, StockWaits, TakeBackWaits, NoStock };

// Settles one run: a printed one's stock goes in (stamped as of its print);
// at a start, one whose job no spooler accepted has its tags taken back.
// The entry goes once settled; `count`: the run's labels.
Settled settle(const QJsonObject &entry, bool atStart, int *count)
{
    const int location = entry.value(kLocation).toInt();
    const bool stock = entry.value(kStock).toBool();
    QStringList waiting;
    int inStock = 0;
    *count = epcsOf(entry).size();
    if (!waitingTags(entry, &waiting, &inStock))
        return entry.value(kPrinted).toBool() ? Settled::StockWaits : Settled::TakeBackWaits;
    *count = waiting.size() + inStock;
    // Stock goes in only once the job was accepted: a run whose tags are in
    // it was printed, whether its note says so or not.
    const bool printed = entry.value(kPrinted).toBool() || (stock && inStock > 0);
    if (!printed) {
        if (!atStart)
            return Settled::Nothing; // the run is under way
        if (!waiting.isEmpty() && !retireTags(waiting))
            return Settled::TakeBackWaits;
        remove(entry);
        return waiting.isEmpty() ? Settled::Nothing : Settled::TakenBack;
    }
    if (!stock || waiting.isEmpty()) {
        remove(entry);
        return stock && inStock > 0 && atStart ? Settled::StockAdded : Settled::Nothing;
    }
    if (!hasStock(location)) {
        remove(entry);
        return Settled::NoStock;
    }
    if (!RavelHelper::increaseStockByTags(location, waiting, entry.value(kAt).toString()))
        return Settled::StockWaits;
    remove(entry);
    return Settled::StockAdded;
}

} // namespace PendingStock

} // namespace

PrinterWidget::PrinterWidget(QWidget *parent)
    : LabelPrinter(parent)
{
    m_product = new ProductModel();
    m_product->setParent(this);
    m_stockUpdate.onFinished(this, &PrinterWidget::stockUpdateReturned);
    // A stock update under way when the program ends still commits.
    WorkerThreads::onAppEnd(this, [this] { m_stockUpdate.wait(); });
}

PrinterWidget::~PrinterWidget()
{
    m_stockUpdate.wait();
    if (m_stocking)
        SyncHold::end();
    // At the program's end: tags still not taken back stay noted for the start.
    if (!retryTakeBack())
        SyncHold::end();
}

void PrinterWidget::setPrinterChooser(const PrinterChooser &chooser)
{
    g_chooser = chooser;
}

void PrinterWidget::setWaitTimeoutMs(int ms)
{
    g_waitTimeoutMs = ms;
}

// ---- the job of one label ----

QImage PrinterWidget::labelImage(const QString &stored)
{
    QString source = RavelHelper::getImage(stored).toString();
    QUrl url(source);
    if (!url.isLocalFile()) {
        qDebug() << "fileurl not local: " << url;
        // Only media-cache references can be fetched; nothing else is waited for.
        if (stored.startsWith(QLatin1String("ravel://"))) {
            CacheFile file(stored);
            waitFor([&file](QEventLoop *loop) { QObject::connect(&file, &CacheFile::downloadEnd, loop, &QEventLoop::quit); });
            qDebug() << "should be downloaded now, so try again";
            source = RavelHelper::getImage(stored).toString();
            qDebug() << "ravelurl: " << stored;
            qDebug() << "map[source]: " << source;
            url = QUrl(source);
            qDebug() << "fileurl: " << url;
        }
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : source;
    qDebug() << "Image Path: " << path;
    // Judged before it is decoded, at no more than the shown bound: one
    // refused or unreadable adds nothing to the label.
    bool refused = true;
    QImage image;
    if (!path.isEmpty())
        image = PictureGate::load(path, QSize(), &refused);
    if (refused) {
        qDebug() << "Unable to load file";
        return QImage();
    }
    qDebug() << "Able to load file";
    return image;
}

QString PrinterWidget::storedDocument() const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT json FROM labels WHERE label_id=:label_id LIMIT 1"));
    query.bindValue(QStringLiteral(":label_id"), m_label_id);
    if (query.exec() && query.next())
        return QString::fromUtf8(query.value(0).toByteArray());
    return QString();
}

QString PrinterWidget::genLabelZPL()
{
    return buildLabel(storedDocument(), nullptr);
}

QString PrinterWidget::buildLabel(const QString &document, QStringList *fieldNames, QByteArrayList *graphics)
{
    LabelZpl::JobSettings settings;
    settings.dpi = m_labeldpi.toInt();
    settings.xoffset = m_labelxoffset.toInt();
    settings.yoffset = m_labelyoffset.toInt();
    settings.font = m_labelfont;
    return LabelZpl::buildJob(document, settings, [this](const QString &source) { return labelImage(source); }, fieldNames, graphics);
}

// ---- filling ----

void PrinterWidget::fillProduct(const QString &job, const QSet<QString> &present, const ProductModel::LabelValues &product,
                                QString &text)
{
    using LabelZpl::placeholder;
    auto fill = [&present](QString &text, const QString &name, const QString &value) {
        if (present.contains(name))
            LabelZpl::replaceInFields(text, placeholder(name), value);
    };
    text.resize(0);
    text.append(job);
    fill(text, QStringLiteral("gtin"), LabelZpl::gtinText(product.gtin));
    fill(text, QStringLiteral("sku"), product.sku);
    fill(text, QStringLiteral("title"), product.title);
    fill(text, QStringLiteral("description"), product.description);
    fill(text, QStringLiteral("category"), product.category);
    fill(text, QStringLiteral("brand"), product.brand);
    fill(text, QStringLiteral("manufacturer"), product.manufacturer);
    fill(text, QStringLiteral("colour1"), product.colour1);

    const QStringList fields = placeholderIds(present, QStringLiteral("customfield"));
    for (const QString &id : fields)
        LabelZpl::replaceInFields(text, placeholder(QStringLiteral("customfield:") + id), product.customfields.value(id.toInt()));
    qDebug() << "Label Customfields: " << fields;
    qCDebug(lcLabelText) << "Label: " << text;

    const QStringList groups = placeholderIds(present, QStringLiteral("productpricegroup"));
    for (const QString &id : groups) {
        const QString formatted = product.pricegroups.value(id.toInt());
        qDebug() << "formattedprice: " << formatted;
        fillPrice(text, placeholder(QStringLiteral("productpricegroup:") + id), formatted);
        qCDebug(lcLabelText) << "Priced Label: " << text;
    }
    qDebug() << "Label productpricegroups: " << groups;
    qCDebug(lcLabelText) << "Label: " << text;

    fillCatalogue(text, present, product.gtin);

    if (present.contains(QStringLiteral("price"))) {
        if (product.price > 0) {
            qDebug() << "formattedprice: " << product.formattedprice;
            fillPrice(text, placeholder(QStringLiteral("price")), product.formattedprice);
        } else {
            text.replace(placeholder(QStringLiteral("price")), QString());
        }
    }
}

// A price selects its own character set; the fields after it are UTF-8 again.
void PrinterWidget::fillPrice(QString &text, const QString &placeholder, const QString &formatted)
{
    const QString price = LabelZpl::priceText(formatted);
    text.replace(QStringLiteral("^FD") + placeholder + QStringLiteral("^FS"), price + QStringLiteral("^FS^CI28"));
    text.replace(QStringLiteral("^FD") + placeholder, price);
}

void PrinterWidget::fillCatalogue(QString &text, const QSet<QString> &present, qlonglong gtin)
{
    QStringList names;
    for (const QString &name : LabelZpl::catalogueNames()) {
        if (present.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return;
    if (!SettingsStore::read(QStringLiteral("framesdata/showframesdata")).toBool()) {
        for (const QString &name : names)
            text.replace(QStringLiteral("^FD") + LabelZpl::placeholder(name), QStringLiteral("^FDUnavailable"));
        return;
    }
    // The lookup's model lives for this label only.
    FramesDataProductModel catalogue(this);
    const QString searched = QString::number(gtin);
    waitFor([&catalogue, &searched](QEventLoop *loop) {
        QObject::connect(&catalogue, &FramesDataProductModel::loadingComplete, loop, &QEventLoop::quit);
        QObject::connect(&catalogue, &FramesDataProductModel::loadingChanged, loop, [loop](bool loading) {
            if (!loading)
                loop->quit();
        });
        catalogue.setSearchstring(searched);
        if (!catalogue.loading())
            QTimer::singleShot(0, loop, &QEventLoop::quit);
    });
    qDebug() << "should be downloaded now";
    for (const QString &name : names) {
        const QString value = catalogue.getValue(name);
        text.replace(QStringLiteral("^FD") + LabelZpl::placeholder(name), LabelZpl::fieldData(value));
        qDebug() << "Field: " << name << " Value: " << value;
    }
    qCDebug(lcLabelText) << "FD Label: " << text;
}

// ---- print run ----

bool PrinterWidget::forgetEpcs(const QStringList &epcs)
{
    if (epcs.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    // All of them or none: never a statement of its own.
    if (QString error; !Database::beginWrite(db, &error)) {
        qWarning() << "PrinterWidget: the tags of the run could not be removed:" << error;
        return false;
    }
    QSqlQuery item;
    item.prepare(QStringLiteral("DELETE FROM productinstances WHERE transponder_id IN (SELECT transponder_id FROM transponders WHERE epc=:epc)"));
    QSqlQuery tag;
    tag.prepare(QStringLiteral("DELETE FROM transponders WHERE epc=:epc"));
    bool ok = true;
    for (const QString &epc : epcs) {
        item.bindValue(QStringLiteral(":epc"), epc);
        tag.bindValue(QStringLiteral(":epc"), epc);
        if (!item.exec() || !tag.exec()) {
            qWarning() << "PrinterWidget: the tags of the run could not be removed:" << item.lastError().text() << tag.lastError().text();
            ok = false;
            break;
        }
    }
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

RawPrint::Result PrinterWidget::sendJob(const QString &printerName, const std::function<QByteArray()> &job,
                                        QString *reason)
{
    RawPrint::Result result = RawPrint::Result::Failed;
    QString answer;
    QThread *thread = QThread::create([&result, &answer, printerName, job] {
        const QByteArray bytes = job();
        qDebug() << "print job:" << bytes.size() << "bytes";
        result = RawPrint::send(printerName, bytes, quint32(bytes.size()), &answer);
    });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The window keeps painting and timers keep running while the spooler
    // works; input waits until the job is handed over.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Also when the loop ended because the application quits: every spooler
    // call is bounded by its time-out.
    thread->wait();
    delete thread;
    if (result == RawPrint::Result::ShortWrite)
        RawPrint::warnShortWrite();
    *reason = answer;
    return result;
}

namespace {

const QString kNothingToPrint = QStringLiteral("There is nothing to print: no label is queued. Nothing was sent to the printer.");

// How often the tags of a refused run that could not be taken back are tried again.
constexpr int kTakeBackRetryMs = 2000;

// Lets the window paint and its timers run between two long steps of a
// run; input waits, as while the spooler works.
void breathe()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// A filled label as bytes: its texts, and between each two of them a
// picture of the run (its index) or the label's EPC.
struct LabelBytes
{
    static constexpr int Epc = -1;
    QByteArrayList texts;
    QVector<int> between;
};

} // namespace

bool PrinterWidget::printRun(const QString &printerName, quint64 epoch)
{
    const QHash<int, QByteArray> roles = m_queuedproducts->roleNames();
    const int productRole = roles.key(QByteArrayLiteral("product_id"), -1);
    const int quantityRole = roles.key(QByteArrayLiteral("quantity"), -1);
    struct Planned
    {
        int product_id;
        int quantity;
        bool needsGtin;
        LabelBytes label;
    };
    QList<Planned> plan;
    bool anyLabel = false;
    for (int r = 0; r < m_queuedproducts->products(); ++r) {
        const QModelIndex index = m_queuedproducts->index(r, 0);
        const int product_id = m_queuedproducts->data(index, productRole).toInt();
        const int quantity = m_queuedproducts->data(index, quantityRole).toInt();
        plan.append({product_id, quantity, false, LabelBytes()});
        anyLabel = anyLabel || quantity > 0;
    }

    // A label that would print blank is refused before anything is stored.
    const QString document = storedDocument();
    if (anyLabel) {
        const QString problem = LabelZpl::documentProblem(document);
        if (!problem.isEmpty()) {
            emit printFailed(problem + QStringLiteral(" Nothing was printed."));
            return false;
        }
    }
    QStringList fieldNames;
    // The pictures' data, the bulk of a label and the same on every one,
    // is kept apart: labels are filled and encoded without it.
    QByteArrayList graphics;
    const QString label = buildLabel(document, &fieldNames, &graphics);
    qCDebug(lcLabelText) << "label: " << LabelZpl::withGraphics(label, graphics);
    const QSet<QString> present = LabelZpl::placeholderNames(label);

    // What the labels show of every product, read for the whole queue.
    QVector<int> productIds;
    productIds.reserve(plan.size());
    for (const Planned &p : qAsConst(plan))
        productIds << p.product_id;
    QVector<int> fieldIds;
    for (const QString &id : placeholderIds(present, QStringLiteral("customfield")))
        fieldIds << id.toInt();
    QVector<int> groupIds;
    for (const QString &id : placeholderIds(present, QStringLiteral("productpricegroup")))
        groupIds << id.toInt();
    QHash<int, ProductModel::LabelValues> products;
    if (!ProductModel::readLabelValues(productIds, fieldIds, groupIds, &products)) {
        emit printFailed(QStringLiteral("The products of the labels could not be read. Nothing was printed."));
        return false;
    }
    breathe();

    // One buffer fills every product's label; each keeps only its bytes.
    const QString epcPlaceholder = LabelZpl::placeholder(QStringLiteral("epc"));
    QString filled;
    filled.reserve(label.size() + 4096);
    QString whole; // the label with its pictures' data, filled
    auto split = [&epcPlaceholder](const QStringRef &text, LabelBytes *bytes) {
        const QVector<QStringRef> pieces = text.split(epcPlaceholder);
        for (int k = 0; k < pieces.size(); ++k) {
            if (k > 0)
                bytes->between << LabelBytes::Epc;
            bytes->texts << pieces.at(k).toUtf8();
        }
    };
    // False with the oversized field's name and size in `field` and `bytes`.
    auto fill = [&](const ProductModel::LabelValues &product, LabelBytes *out, QString *field, int *bytes) {
        *out = LabelBytes();
        fillProduct(label, present, product, filled);
        const QVector<QStringRef> parts = filled.splitRef(LabelZpl::graphicMark());
        if (parts.size() == graphics.size() + 1) {
            *field = LabelZpl::oversizedField(filled, fieldNames, bytes);
            for (int g = 0; g < parts.size(); ++g) {
                if (g > 0)
                    out->between << g - 1;
                split(parts.at(g), out);
            }
        } else {
            // A product value holds the mark: this label is filled whole.
            fillProduct(LabelZpl::withGraphics(label, graphics), present, product, whole);
            *field = LabelZpl::oversizedField(whole, fieldNames, bytes);
            split(QStringRef(&whole), out);
        }
        return field->isEmpty();
    };

    // Every wait (catalogue lookups, pictures) and every refusal comes before
    // anything is stored; a GTIN is made only once every label fits.
    const bool gtinBarcode = m_labelbarcodefield == QLatin1String("gtin") || m_labelbarcodeformat == QLatin1String("EAN-13");
    for (int r = 0; r < plan.size(); ++r) {
        Planned &p = plan[r];
        qDebug() << "m_queuedproducts: " << r;
        qDebug() << "product_id: " << p.product_id;
        qDebug() << "quantity: " << p.quantity;
        const auto product = products.constFind(p.product_id);
        if (p.product_id == 0 || product == products.cend()) {
            qWarning() << "PrinterWidget: no product" << p.product_id << "- nothing printed for it";
            p.quantity = 0;
            continue;
        }
        p.needsGtin = product->gtin == 0 && gtinBarcode;
        if (p.quantity <= 0)
            continue;
        QString field;
        int bytes = 0;
        if (!fill(*product, &p.label, &field, &bytes)) {
            emit printFailed(QStringLiteral("The field \"%1\" of the label holds %2 bytes for the product \"%3\"; a printer takes at most "
                                            "3,072 bytes in one field. Nothing was printed.")
                                 .arg(field)
                                 .arg(bytes)
                                 .arg(product->title));
            return false;
        }
    }
    // The queued products may all have gone meanwhile: nothing is stored or sent then.
    const bool anyPlanned = std::any_of(plan.cbegin(), plan.cend(), [](const Planned &p) { return p.quantity > 0; });
    if (!anyPlanned) {
        emit printFailed(kNothingToPrint);
        return false;
    }
    for (Planned &p : plan) {
        if (!p.needsGtin)
            continue;
        m_product->load(p.product_id);
        m_product->generateGtin();
        ProductModel::LabelValues &product = products[p.product_id];
        product.gtin = m_product->gtin();
        if (p.quantity > 0) {
            QString field;
            int bytes = 0;
            fill(product, &p.label, &field, &bytes);
        }
    }

    // The waits above let the window run: a logout meanwhile leaves no
    // session to store the tags under.
    breathe();
    if (SessionState::epoch() != epoch) {
        emit printFailed(QStringLiteral("The session ended while the labels were prepared. Nothing was printed."));
        return false;
    }

    // Nothing that a synchronisation already under way could upload.
    if (SyncHold::syncing()) {
        emit printFailed(QStringLiteral("A synchronisation is in progress: print again when it has finished. Nothing was printed."));
        return false;
    }

    int total = 0;
    for (const Planned &p : qAsConst(plan))
        total += qMax(0, p.quantity);
    QStringList epcs = m_product->generateNewEpcs(total);
    QVector<int> owners;
    owners.reserve(total);
    for (const Planned &p : qAsConst(plan)) {
        for (int i = 0; i < p.quantity; ++i)
            owners.append(p.product_id);
    }
    for (int i = 0; i < epcs.size(); ++i)
        qDebug() << "product: " << owners.at(i) << " epc: " << epcs.at(i);
    // From the tags' store until the spooler's outcome they may still be
    // taken back: no synchronisation or logout starts meanwhile.
    SyncHold::begin();
    // The run is noted before its tags are stored: a kill before the spooler
    // accepted the job leaves them for the next start to take back, one
    // after it their stock to add.
    const bool stocking = m_addtoinventory && !epcs.isEmpty();
    const QString run = epcs.isEmpty() ? QString() : PendingStock::add(SessionState::locationId(), epcs, stocking);
    if (!epcs.isEmpty() && run.isEmpty()) {
        SyncHold::end();
        emit printFailed(QStringLiteral("The label run could not be noted (is the disk full?); nothing was printed."));
        return false;
    }
    if (epcs.size() != total || !m_product->saveNewEpcs(epcs, owners)) {
        PendingStock::remove(run);
        SyncHold::end();
        emit printFailed(QStringLiteral("The tags of the labels could not be stored; nothing was printed."));
        return false;
    }
    breathe();

    // The labels' bytes, each joined at its pictures and EPC, put together
    // beside the spooler's call, off the interface thread.
    QList<LabelBytes> labels;
    QVector<int> copies;
    for (const Planned &p : qAsConst(plan)) {
        if (p.quantity > 0) {
            labels << p.label;
            copies << p.quantity;
        }
    }
    const auto job = [labels, copies, graphics, epcs] {
        const int epcSize = epcs.isEmpty() ? 0 : epcs.first().size();
        qint64 size = 0;
        for (int l = 0; l < labels.size(); ++l) {
            qint64 one = 0;
            for (const QByteArray &text : labels.at(l).texts)
                one += text.size();
            for (int between : labels.at(l).between)
                one += between == LabelBytes::Epc ? epcSize : graphics.at(between).size();
            size += one * copies.at(l);
        }
        QByteArray bytes;
        bytes.reserve(int(qMin<qint64>(size, std::numeric_limits<int>::max())));
        int next = 0;
        for (int l = 0; l < labels.size(); ++l) {
            const LabelBytes &label = labels.at(l);
            for (int i = 0; i < copies.at(l); ++i) {
                const QByteArray epc = epcs.at(next++).toLatin1();
                for (int k = 0; k < label.texts.size(); ++k) {
                    if (k > 0) {
                        const int between = label.between.at(k - 1);
                        bytes += between == LabelBytes::Epc ? epc : graphics.at(between);
                    }
                    bytes += label.texts.at(k);
                }
            }
        }
        return bytes;
    };
    qDebug() << "print job: " << total << " labels";

    QString reason;
    const bool sent = sendJob(printerName, job, &reason) == RawPrint::Result::Accepted;
    qDebug() << (sent ? "OK" : "NO") << reason;
    if (!sent) {
        const QString answer = reason.isEmpty() ? QString() : QStringLiteral(" The spooler answered: %1").arg(reason);
        if (forgetEpcs(epcs)) {
            PendingStock::remove(run);
            SyncHold::end();
            emit printFailed(QStringLiteral("The labels could not be sent to the printer \"%1\"; no tags were stored.%2").arg(printerName, answer));
            return false;
        }
        // Still live and noted (a full disk): the hold stays until they are
        // taken back, here as soon as the disk allows or at the next start.
        m_takeBackRun = run;
        m_takeBackEpcs = epcs;
        if (!m_takeBackTimer) {
            m_takeBackTimer = new QTimer(this);
            m_takeBackTimer->setInterval(kTakeBackRetryMs);
            connect(m_takeBackTimer, &QTimer::timeout, this, [this] { retryTakeBack(); });
        }
        m_takeBackTimer->start();
        emit printFailed(QStringLiteral("The labels could not be sent to the printer \"%1\", and their tags could not be "
                                        "taken back yet (is the disk full?). No synchronisation or logout starts until "
                                        "they are: they are taken back as soon as the disk allows, or at the next start.%2")
                             .arg(printerName, answer));
        return false;
    }
    // Printed: what a kill leaves from here on is the run's stock to add.
    if (!PendingStock::markPrinted(run))
        qWarning() << "PrinterWidget: the label run" << run << "was printed; its note could not say so";
    if (!stocking) {
        PendingStock::remove(run);
        SyncHold::end();
        return true;
    }
    addToStock(epcs, run);
    return true;
}

void PrinterWidget::addToStock(const QStringList &epcs, const QString &run)
{
    qDebug() << "Attempting to add tags to store inventory" << epcs.size();
    m_stocking = true;
    const auto update = [this, run, epcs](const StockAsyncSave::Post &post) {
        // This run's stock, then that of earlier printed runs still waiting
        // (a full disk kept them out): what is in, or stays noted.
        PendingStock::Settled settled = PendingStock::Settled::StockWaits;
        int count = epcs.size();
        for (const QJsonValue &value : PendingStock::runs()) {
            QJsonObject entry = value.toObject();
            const bool ours = entry.value(PendingStock::kRun).toString() == run;
            if (ours)
                entry.insert(PendingStock::kPrinted, true); // whatever its note could say
            else if (!entry.value(PendingStock::kPrinted).toBool())
                continue;
            int labels = 0;
            const PendingStock::Settled s = PendingStock::settle(entry, false, &labels);
            if (ours) {
                settled = s;
                count = labels;
            }
        }
        post([this, settled, count] {
            m_stockUpdate.ended();
            m_stocking = false;
            SyncHold::end();
            if (settled == PendingStock::Settled::StockWaits)
                emit printFailed(QStringLiteral("The %1 were printed, but their tags could not be added to the stock of this "
                                                "location yet (is the disk full?). They are added as soon as the disk allows.")
                                     .arg(count == 1 ? QStringLiteral("label") : QStringLiteral("%1 labels").arg(count)));
            else if (settled == PendingStock::Settled::NoStock)
                emit printFailed(QStringLiteral("The labels were printed, but their tags could not be added to the stock of this location."));
            endRun();
        });
    };
    // Should the last update still be running, this one runs here; its
    // outcome comes as it would from the worker.
    if (!m_stockUpdate.start(update))
        update([this](std::function<void()> fn) { QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection); });
}

QString PrinterWidget::completePendingStock()
{
    const auto labels = [](int n) { return n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n); };
    QStringList told;
    PendingStock::pruneLeftovers();
    for (const QJsonValue &value : PendingStock::runs()) {
        const QJsonObject entry = value.toObject();
        const int location = entry.value(PendingStock::kLocation).toInt();
        int count = 0;
        const PendingStock::Settled settled = PendingStock::settle(entry, true, &count);
        const QString where = PendingStock::locationTitle(location);
        QString text;
        switch (settled) {
        case PendingStock::Settled::Nothing:
            break;
        case PendingStock::Settled::StockAdded:
            text = QStringLiteral("An interrupted label run had printed its %1: their tags are in the stock of %2 now.")
                       .arg(labels(count), where);
            break;
        case PendingStock::Settled::TakenBack:
            text = QStringLiteral("A label run of %1 at %2 was interrupted before the printer took it: its tags were "
                                  "taken back and no stock was added. Print the labels again; any of them that did come "
                                  "out of the printer carry no valid tag.")
                       .arg(labels(count), where);
            break;
        case PendingStock::Settled::StockWaits:
            text = QStringLiteral("An interrupted label run had printed its %1, but their tags could not be added to the "
                                  "stock of %2 yet (is the disk full?). They are added as soon as the disk allows.")
                       .arg(labels(count), where);
            break;
        case PendingStock::Settled::TakeBackWaits:
            text = QStringLiteral("A label run of %1 at %2 was interrupted before the printer took it, and its tags "
                                  "could not be taken back yet (is the disk full?). No stock was added; the tags are taken "
                                  "back at the next start.")
                       .arg(labels(count), where);
            break;
        case PendingStock::Settled::NoStock:
            text = QStringLiteral("An interrupted label run had printed its %1, but %2 holds no stock their tags could enter.")
                       .arg(labels(count), where);
            break;
        }
        if (!text.isEmpty()) {
            qWarning().noquote() << "PrinterWidget:" << text;
            told << text;
        }
    }
    return told.join(QLatin1Char('\n'));
}

bool PrinterWidget::retryTakeBack()
{
    if (m_takeBackRun.isEmpty())
        return true;
    if (!forgetEpcs(m_takeBackEpcs))
        return false;
    qDebug() << "PrinterWidget: the tags of the refused label run" << m_takeBackRun << "were taken back";
    PendingStock::remove(m_takeBackRun);
    m_takeBackRun.clear();
    m_takeBackEpcs.clear();
    m_takeBackTimer->stop();
    SyncHold::end();
    return true;
}

void PrinterWidget::stockUpdateReturned()
{
    m_stockUpdate.complete();
}

void PrinterWidget::endRun()
{
    if (m_stocking || !m_running)
        return;
    m_running = false;
    emit printed();
}

void PrinterWidget::printQueuedLabels()
{
    qDebug() << "printQueuedLabels";
    if (m_running) {
        qWarning() << "PrinterWidget::printQueuedLabels: a print run is in progress";
        emit printFailed(QStringLiteral("Labels are being printed: wait until they are done."));
        return;
    }
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("transponders")); !refused.isEmpty()) {
        emit printFailed(refused);
        emit printed();
        return;
    }
    // The hold of a refused run whose tags wait to be taken back is its
    // own: no run starts over it.
    if (!retryTakeBack()) {
        emit printFailed(QStringLiteral("The tags of the labels the printer did not take could not be taken back yet (is "
                                        "the disk full?). Print again once the disk has space."));
        emit printed();
        return;
    }
    m_running = true;
    const quint64 epoch = SessionState::epoch();
    saveSettings();
    // A run with no label asks for no printer and sends nothing; the queue
    // stays as it is.
    if (!anyQueuedLabel()) {
        emit printFailed(kNothingToPrint);
        m_running = false;
        emit printed();
        return;
    }
    QString printerName;
    const bool accepted = g_chooser ? g_chooser(this, &printerName) : dialogChooser(this, &printerName);
    // A run that failed printed nothing: the queue the user built stays for
    // another try (printFailed said why). A cancelled dialog empties it.
    const bool keepQueue = accepted && !printRun(printerName, epoch);
    if (!keepQueue) {
        m_queuedproducts->clearQuantities();
        emit queuedproductsChanged();
    }
    m_product->load(0);
    endRun();
}

bool PrinterWidget::anyQueuedLabel() const
{
    const int quantityRole = m_queuedproducts->roleNames().key(QByteArrayLiteral("quantity"), -1);
    for (int r = 0; r < m_queuedproducts->products(); ++r) {
        if (m_queuedproducts->data(m_queuedproducts->index(r, 0), quantityRole).toInt() > 0)
            return true;
    }
    return false;
}

void PrinterWidget::setAddtoinventory(bool addtoinventory)
{
    if (m_addtoinventory == addtoinventory)
        return;
    m_addtoinventory = addtoinventory;
    emit addtoinventoryChanged(m_addtoinventory);
}
