#pragma once
// The application-wide label printer: settings, print queue and print runs.

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "labels/labelprinter.h"
#include "labels/rawdatatoprinter.h"
#include "models/products/productmodel.h"
#include "models/stock/stockasyncsave.h"

class QTimer;

class PrinterWidget : public LabelPrinter
{
    Q_OBJECT
    Q_PROPERTY(bool addtoinventory READ addtoinventory WRITE setAddtoinventory NOTIFY addtoinventoryChanged)

public:
    explicit PrinterWidget(QWidget *parent = nullptr);
    ~PrinterWidget() override;

    bool addtoinventory() const { return m_addtoinventory; }

    // The job of one label from the document `label_id` for the current
    // resolution, offsets and font.
    QString genLabelZPL();

    // Shows the print dialog; true with the chosen printer's name when the
    // user accepted it. Tests put their own chooser in place.
    using PrinterChooser = std::function<bool(QWidget *parent, QString *printerName)>;
    static void setPrinterChooser(const PrinterChooser &chooser);
    // Longest wait for a catalogue answer or a label picture.
    static void setWaitTimeoutMs(int ms);

    // At start: the label runs a kill or a full disk left unsettled. A run
    // whose job the spooler accepted has its stock added (as of its print);
    // one whose job it had not accepted has its tags taken back (their EPCs
    // stay used). What it did or could not do yet, for the user; empty when
    // there is nothing to tell.
    static QString completePendingStock();

signals:
    void addtoinventoryChanged(bool addtoinventory);
    // Why a print run printed or stored less than asked, before printed().
    void printFailed(QString message);

public slots:
    void printQueuedLabels();
    void setAddtoinventory(bool addtoinventory);

private:
    QImage labelImage(const QString &source);
    QString storedDocument() const;
    QString buildLabel(const QString &document, QStringList *fieldNames, QByteArrayList *graphics = nullptr);
    // Fills the product's values into a copy of `job`, in `text` (a buffer
    // kept from label to label); `present`: the job's placeholder names.
    void fillProduct(const QString &job, const QSet<QString> &present, const ProductModel::LabelValues &product, QString &text);
    void fillPrice(QString &text, const QString &placeholder, const QString &formatted);
    // Fills the catalogue values among the `present` placeholder names.
    void fillCatalogue(QString &text, const QSet<QString> &present, qlonglong gtin);
    bool forgetEpcs(const QStringList &epcs);
    // Hands the job that `job` puts together (on the sending thread) to the spooler.
    RawPrint::Result sendJob(const QString &printerName, const std::function<QByteArray()> &job, QString *reason);
    // Whether the queue holds a label to print.
    bool anyQueuedLabel() const;
    // `epoch`: the session the run was asked in (SessionState::epoch).
    // False when nothing was printed (printFailed says why).
    bool printRun(const QString &printerName, quint64 epoch);
    // The printed tags enter this location's stock on a worker thread, the
    // hold on synchronisation and logout kept until they are in; the run
    // ends (printed()) once they are.
    // `run`: the run's note, removed once the stock is in; kept while it
    // cannot go in yet (a full disk), for the next run or start.
    void addToStock(const QStringList &epcs, const QString &run);
    void stockUpdateReturned();
    // Ends the run (printed()) unless its tags are still entering the stock.
    void endRun();
    // The tags of a run no spooler took, which could not be taken back (a
    // full disk): tried again until they are, the hold on synchronisation
    // and logout kept meanwhile, so that none of them goes up. True once
    // they are taken back (or there were none).
    bool retryTakeBack();

    ProductModel *m_product = nullptr;

    bool m_addtoinventory = false;
    bool m_running = false;
    bool m_stocking = false; // the run's tags are entering the stock
    StockAsyncSave m_stockUpdate{this, "PrinterWidget"};
    QString m_takeBackRun; // the run whose tags wait to be taken back
    QStringList m_takeBackEpcs;
    QTimer *m_takeBackTimer = nullptr;
};
