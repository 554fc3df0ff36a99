#pragma once
// The one reader controller, published to the interface as `reader`: finds
// Nordic ID readers on serial ports and the network, keeps the connected
// ones, polls and scans them, sweeps their power over time and republishes
// fresh tag batches and tag records.

#include "display/displaymodesettings.h"
#include "display/livestats.h"
#include "platform/nurapi/nurapi.h"
#include "readers/ravelreader.h"
#include "readers/rfiddevicestablemodel.h"
#include "models/stock/productquantitytablemodel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>



class RavelEpcProcessor;

class RavelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap readers READ readers WRITE setReaders NOTIFY readersChanged)
    Q_PROPERTY(QString readermodel READ readermodel WRITE setReadermodel NOTIFY readermodelChanged)
    Q_PROPERTY(int connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int powerpercent READ powerpercent WRITE setPowerpercent NOTIFY powerpercentChanged)
    Q_PROPERTY(QStringList epcs READ epcs WRITE setEpcs NOTIFY epcsChanged)
    Q_PROPERTY(DisplayModeSettings *displaymode READ displaymode CONSTANT)
    Q_PROPERTY(LiveStats *livestats READ livestats CONSTANT)
    Q_PROPERTY(RfidDevicesTableModel *readertable READ readertable CONSTANT)
    Q_PROPERTY(bool polling READ polling WRITE setPolling NOTIFY pollingChanged)
    Q_PROPERTY(bool logging READ logging WRITE setLogging NOTIFY loggingChanged)
    Q_PROPERTY(int currentproducts READ currentproducts WRITE setCurrentproducts NOTIFY currentproductsChanged)
    Q_PROPERTY(QVariantList tagdata READ tagdata WRITE setTagdata NOTIFY tagdataChanged)
    Q_PROPERTY(QVariantList antennalist READ antennalist WRITE setAntennalist NOTIFY antennalistChanged)
    Q_PROPERTY(bool increasestockonwrite READ increasestockonwrite WRITE setIncreasestockonwrite NOTIFY increasestockonwriteChanged)
    Q_PROPERTY(bool decreasestockonwrite READ decreasestockonwrite WRITE setDecreasestockonwrite NOTIFY decreasestockonwriteChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool timedpolling READ timedpolling WRITE setTimedpolling NOTIFY timedpollingChanged)
    Q_PROPERTY(int timedminutes READ timedminutes WRITE setTimedminutes NOTIFY timedminutesChanged)
    Q_PROPERTY(int timedcycles READ timedcycles WRITE setTimedcycles NOTIFY timedcyclesChanged)
    Q_PROPERTY(int timedminpower READ timedminpower WRITE setTimedminpower NOTIFY timedminpowerChanged)
    Q_PROPERTY(int timedmaxpower READ timedmaxpower WRITE setTimedmaxpower NOTIFY timedmaxpowerChanged)
    Q_PROPERTY(int timedremaining READ timedremaining WRITE setTimedremaining NOTIFY timedremainingChanged)
    Q_PROPERTY(QString timedremainformatted READ timedremainformatted WRITE setTimedremainformatted NOTIFY timedremainformattedChanged)
    Q_PROPERTY(int timedcurrentpower READ timedcurrentpower WRITE setTimedcurrentpower NOTIFY timedcurrentpowerChanged)
    Q_PROPERTY(QTimer *timedtimer READ timedtimer WRITE setTimedtimer NOTIFY timedtimerChanged)
    Q_PROPERTY(QStringList log READ log WRITE setLog NOTIFY logChanged)
    // The EPC a tag holds and the EPC to write over it (hex text), for writeTag().
    Q_PROPERTY(QString oldepc READ oldepc WRITE setOldepc NOTIFY oldepcChanged)
    Q_PROPERTY(QString newepc READ newepc WRITE setNewepc NOTIFY newepcChanged)
    // Handheld reader state: reading mode (0 other, 1 tag scanning, 2 encoding,
    // 3 finder, 4 barcode, 5 barcode write cycle), scanner and trigger input.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY barcodeChanged)
    Q_PROPERTY(int batteryLevel READ batteryLevel WRITE setBatteryLevel NOTIFY batteryLevelChanged)
    Q_PROPERTY(bool triggerState READ triggerState WRITE setTriggerState NOTIFY triggerStateChanged)
    Q_PROPERTY(bool isWaiting READ isWaiting WRITE setIsWaiting NOTIFY isWaitingChanged)
    Q_PROPERTY(QString nearest READ nearest WRITE setNearest NOTIFY nearestChanged)
    Q_PROPERTY(bool confirmoverwrite READ confirmoverwrite WRITE setConfirmoverwrite NOTIFY confirmoverwriteChanged)
    // 0 to 1
    Q_PROPERTY(double signalstrength READ signalstrength WRITE setSignalstrength NOTIFY signalstrengthChanged)
    Q_PROPERTY(ProductQuantityTableModel *products READ products CONSTANT)
    Q_PROPERTY(int productsfound READ productsfound WRITE setProductsfound NOTIFY productsfoundChanged)
    Q_PROPERTY(int readPower READ readPower NOTIFY readPowerChanged)
    Q_PROPERTY(int readerSession READ readerSession WRITE setReaderSession NOTIFY readerSessionChanged)
    Q_PROPERTY(int triggerpressmode READ triggerpressmode WRITE setTriggerpressmode NOTIFY triggerpressmodeChanged)
    Q_PROPERTY(int totalpending READ totalpending WRITE setTotalpending NOTIFY totalpendingChanged)
    Q_PROPERTY(int totalcurrent READ totalcurrent WRITE setTotalcurrent NOTIFY totalcurrentChanged)

public:
    // A serial port as the system lists it.
    struct SerialPort {
        QString portName;
        QString description;
        QString manufacturer;
    };
    using SerialPortLister = std::function<QList<SerialPort>()>;

    // Replaces the system's serial port list (tests); an empty function
    // goes back to QSerialPortInfo.
    static void setSerialPortLister(SerialPortLister lister);

    explicit RavelController(QObject *parent = nullptr);
    ~RavelController() override;

    QVariantMap readers() const { return m_readersProperty; }
    QString readermodel() const { return m_readermodel; }
    int connected() const { return m_connected; }
    bool active() const { return m_active; }
    int powerpercent() const { return m_powerpercent; }
    QStringList epcs() const { return m_epcs; }
    DisplayModeSettings *displaymode() const { return m_displaymode; }
    LiveStats *livestats() const { return m_livestats; }
    RfidDevicesTableModel *readertable() const { return m_readertable; }
    bool polling() const { return m_polling; }
    bool logging() const { return m_logging; }
    int currentproducts() const { return m_currentproducts; }
    QVariantList tagdata() const;
    QVariantList antennalist() const { return m_antennalist; }
    bool increasestockonwrite() const { return m_increasestockonwrite; }
    bool decreasestockonwrite() const { return m_decreasestockonwrite; }
    bool isProcessing() const { return m_isProcessing; }
    bool timedpolling() const { return m_timedpolling; }
    int timedminutes() const { return m_timedminutes; }
    int timedcycles() const { return m_timedcycles; }
    int timedminpower() const { return m_timedminpower; }
    int timedmaxpower() const { return m_timedmaxpower; }
    int timedremaining() const { return m_timedremaining; }
    QString timedremainformatted() const { return m_timedremainformatted; }
    int timedcurrentpower() const { return m_timedcurrentpower; }
    QTimer *timedtimer() const { return m_timedtimer; }
    QStringList log() const { return m_log; }
    QString oldepc() const { return m_oldepc; }
    QString newepc() const { return m_newepc; }
    int mode() const { return m_mode; }
    QString barcode() const { return m_barcode; }
    int batteryLevel() const { return m_batteryLevel; }
    bool triggerState() const { return m_triggerState; }
    bool isWaiting() const { return m_isWaiting; }
    QString nearest() const { return m_nearest; }
    bool confirmoverwrite() const { return m_confirmoverwrite; }
    double signalstrength() const { return m_signalstrength; }
    // Created on first use, once the database holds the catalogue columns;
    // both first count the tags held but not yet counted.
    ProductQuantityTableModel *products();
    int productsfound();
    int readPower() const { return m_readPower; }
    int readerSession() const { return m_readerSession; }
    int triggerpressmode() const { return m_triggerpressmode; }
    int totalpending() const { return m_totalpending; }
    int totalcurrent() const { return m_totalcurrent; }

    Q_INVOKABLE QStringList getAllValidTags();
    Q_INVOKABLE RavelReader *reader(QString port);
    Q_INVOKABLE void setReadPower(int power);
    Q_INVOKABLE void debugAddTags(int limit);
    Q_INVOKABLE void debugAddTags() { debugAddTags(1); }
    // Display mode starts: the tag-trigger engine forgets the tags and the
    // products of earlier scans, so a product in the field shows anew.
    Q_INVOKABLE void forgetDisplayTags();

    // The first serial reader registered; scans and tag writing need it.
    RavelReader *primaryReader() const { return m_primary; }
    // Registered readers in key order.
    QMap<QString, RavelReader *> registeredReaders() const { return m_readerMap; }

    void connectToReaders();
    void discoverReaders();
    void appendLog(const QString &text);
    void logNurError(int code);

    // The product of the live transponder with this EPC; 0 for none.
    int findTaggedProduct(QString epc);

signals:
    void loadProduct(int productid);
    void removeProduct(int productid);
    void findingTag();
    void noTagsFound();
    void rewriteConfirmation(QString currentepc, int product_id);
    void writingTag();
    void writingFailed();
    void writingComplete();
    void stockUpdated();
    void workerProductMap();
    void operate(QStringList epcs);
    void readermodelChanged(QString readermodel);
    void connectedChanged(int connected);
    void activeChanged(bool active);
    void powerpercentChanged(int powerpercent);
    void epcsChanged(QStringList epcs);
    void pollingChanged(bool polling);
    void loggingChanged(bool logging);
    void readersChanged(QVariantMap readers);
    void currentproductsChanged(int currentproducts);
    void tagdataChanged(QVariantList tagdata);
    void antennalistChanged(QVariantList antennalist);
    void isProcessingChanged(bool isProcessing);
    void timedpollingChanged(bool timedpolling);
    void timedminutesChanged(int timedminutes);
    void timedcyclesChanged(int timedcycles);
    void timedminpowerChanged(int timedminpower);
    void timedmaxpowerChanged(int timedmaxpower);
    void timedremainingChanged(int timedremaining);
    void timedcurrentpowerChanged(int timedcurrentpower);
    void timedtimerChanged(QTimer *timedtimer);
    void timedremainformattedChanged(QString timedremainformatted);
    void foundReader(QString ip);
    void logChanged(QStringList log);
    void increasestockonwriteChanged(bool increasestockonwrite);
    void decreasestockonwriteChanged(bool decreasestockonwrite);
    void oldepcChanged(QString oldepc);
    void newepcChanged(QString newepc);
    void modeChanged(int mode);
    void barcodeChanged(QString barcode);
    void batteryLevelChanged(int batteryLevel);
    void triggerStateChanged(bool triggerState);
    void isWaitingChanged(bool isWaiting);
    void nearestChanged(QString arg);
    void confirmoverwriteChanged(bool confirmoverwrite);
    void signalstrengthChanged(double signalstrength);
    void productsfoundChanged(int productsfound);
    void readPowerChanged(int readPower);
    void readerSessionChanged(int readerSession);
    void triggerpressmodeChanged(int triggerpressmode);
    void totalpendingChanged(int totalpending);
    void totalcurrentChanged(int totalcurrent);

public slots:
    void emitReader(QString ip);
    void addReader(QString ip);
    void refresh();
    void openAppStore();
    void scan();
    void pollStart();
    void pollEnd();
    void timedStart();
    void timedUpdate();
    void reset();
    void emitWritingFailed();
    void emitWritingComplete();
    void loadSettings();
    void saveSettings();
    void updatePolling(RavelReader::State readerstate);
    void updateProductMap();
    void checkConnected();
    void handleResults(QString result);
    void emitLoadProduct(int product_id);
    void emitRemoveProduct(int product_id);
    void write(int product_id);
    // Keeps the product to write: in mode 5 a trigger pull publishes the
    // nearest tag as `nearest`; a pull in mode 2 then writes a new EPC for
    // the product over that tag.
    void prepWrite(int product_id);
    // Looks for the product's tags while the mode is 3; `signalstrength`
    // follows the strongest of them in each round.
    void findProduct(int product_id);
    void rewriteTag(QString currentepc, int product_id);
    void updateStock(int newproductinstance_id, QString oldepc);
    void updateStock(int newproductinstance_id) { updateStock(newproductinstance_id, QString()); }
    void updateStock() { updateStock(0, QString()); }
    // Writes `newepc` over the tag that holds `oldepc` with the writing
    // reader; writingComplete or writingFailed follows.
    bool writeTag();

    void setReadermodel(QString readermodel);
    void setConnected(int connected);
    void setActive(bool active);
    void setPowerpercent(int powerpercent);
    void setEpcs(QStringList epcs);
    void setPolling(bool polling);
    void setLogging(bool logging);
    void setReaders(QVariantMap readers);
    void setCurrentproducts(int currentproducts);
    void setTagdata(QVariantList tagdata);
    void setAntennalist(QVariantList antennalist);
    void setIsProcessing(bool isProcessing);
    void setTimedpolling(bool timedpolling);
    void setTimedminutes(int timedminutes);
    void setTimedcycles(int timedcycles);
    void setTimedminpower(int timedminpower);
    void setTimedmaxpower(int timedmaxpower);
    void setTimedremaining(int timedremaining);
    void setTimedcurrentpower(int timedcurrentpower);
    void setTimedtimer(QTimer *timedtimer);
    void setTimedremainformatted(QString timedremainformatted);
    void setLog(QStringList log);
    void setIncreasestockonwrite(bool increasestockonwrite);
    void setDecreasestockonwrite(bool decreasestockonwrite);
    void setOldepc(QString oldepc);
    void setNewepc(QString newepc);
    void setMode(int mode);
    void setBarcode(QString barcode);
    void setBatteryLevel(int batteryLevel);
    // Held in mode 1, the trigger polls the readers until released.
    void setTriggerState(bool triggerState);
    void setIsWaiting(bool isWaiting);
    void setNearest(QString nearest);
    void setConfirmoverwrite(bool confirmoverwrite);
    void setSignalstrength(double signalstrength);
    void setProductsfound(int productsfound);
    void setReaderSession(int readerSession);
    void setTriggerpressmode(int triggerpressmode);
    void setTotalpending(int totalpending);
    void setTotalcurrent(int totalcurrent);

private:
    // Stops the tag-trigger thread (a map load in progress ends early) and
    // waits for it; nothing reaches the worker afterwards.
    void stopWorker();
    static void discoveryNotification(NUR_HANDLE hApi, uint32_t timestamp, int type, const void *data, int dataLen);
    void registerReader(const QString &key, RavelReader *reader);
    void releaseReader(RavelReader *reader);
    void releaseDiscoveryHandle();
    // Gives every reader its own power back after a timed sweep.
    void endSweep();
    // Marks the old tag's item sold and takes it out of stock, with history
    // (decreasestockonwrite); joins a transaction the caller has open. False
    // when nothing was written.
    bool markOldTagSold(const QString &oldepc);
    // Adds one item of the instance's product to the current location's
    // stock set: 1 written, 0 skipped (no location, set or product), -1 failed.
    int addToLocationStock(QSqlDatabase &db, int productinstance_id);

    QVariantMap m_readersProperty;
    QString m_readermodel = QStringLiteral("veror");
    int m_connected = 0;
    bool m_active = false;
    int m_powerpercent = 100;
    QStringList m_epcs;
    LiveStats *m_livestats = nullptr;
    DisplayModeSettings *m_displaymode = nullptr;
    RfidDevicesTableModel *m_readertable = nullptr;
    QThread m_workerThread;
    RavelEpcProcessor *m_worker = nullptr; // lives on m_workerThread until it stops
    bool m_polling = false;
    bool m_logging = false;
    int m_currentproducts = 0;
    QVariantList m_tagdata;
    // The reader of the latest batch: its records are the controller's
    // while nothing listens to tagdataChanged (and they are not relayed).
    QPointer<RavelReader> m_tagReader;
    QVariantList m_antennalist;
    bool m_increasestockonwrite = false;
    bool m_decreasestockonwrite = false;
    bool m_isProcessing = false;
    bool m_timedpolling = false;
    int m_timedminutes = 0;
    int m_timedcycles = 0;
    int m_timedminpower = 0;
    int m_timedmaxpower = 0;
    int m_timedremaining = 0;
    QString m_timedremainformatted;
    int m_timedcurrentpower = 75;
    QTimer *m_timedtimer = nullptr;
    QStringList m_log;
    QString m_oldepc;
    QString m_newepc;

    int m_mode = 0;
    QString m_barcode;
    int m_batteryLevel = 100;
    bool m_triggerState = false;
    bool m_isWaiting = false;
    QString m_nearest;
    bool m_confirmoverwrite = false;
    double m_signalstrength = 0;
    ProductQuantityTableModel *m_products = nullptr;
    int m_productsfound = 0;
    int m_readPower = 29;
    int m_readerSession = 0;
    int m_triggerpressmode = 0;
    int m_totalpending = 0;
    int m_totalcurrent = 0;
    bool m_scanning = false;    // a scan() or trigger poll is running
    QSet<QString> m_heldEpcs;   // distinct EPCs of the current trigger hold
    QStringList m_uncounted;    // held EPCs not yet given to the products table
    QTimer *m_triggerTimer = nullptr;
    int m_prepProduct = 0;      // product kept by prepWrite
    int m_findProduct = 0;      // product looked for by findProduct
    QSet<QString> m_findEpcs;   // its live tags
    QTimer *m_findTimer = nullptr;
    bool m_findingNearest = false;
    void findRound();
    // The nearest tag's EPC for a prepared product; a miss is no failed write.
    QString nearestEpc();
    void nearestPull();
    // Readers' records are relayed only while tagdataChanged has receivers.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    void relayTagdata(RavelReader *r, bool on);
    // Adds a batch to the products found while a scan or a trigger hold runs.
    void collectBatch(const QStringList &epcs);
    // Gives the uncounted EPCs to the products table; with announce, the
    // new productsfound is signalled.
    void countHeld(bool announce);
    ProductQuantityTableModel *table();

    QMap<QString, RavelReader *> m_readerMap;
    QPointer<RavelReader> m_primary;
    NUR_HANDLE m_discoveryHandle = NUR_INVALID_HANDLE;
    bool m_sweeping = false; // the readers hold the sweep's power
};
