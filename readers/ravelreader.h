#pragma once
// The abstract RFID reader: one object per physical reader. Drivers derive
// from it and implement the nine pure operations.
//
// Tag batch (epcs): EPCs as upper-case hex in delivery order. A batch from
// continuous reading starts with the time it was assembled (ms since the
// epoch in decimal, 13 digits for present dates); a scan batch has none.
// Tag record (tagdata): one map per tag read with the keys epc, timestamp,
// rssi, scaledRssi, freq, pc, channel, antennaId (from 1), epcLen and
// readeraddress.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class RavelReader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(int powerpercent READ powerpercent WRITE setPowerpercent NOTIFY powerpercentChanged)
    Q_PROPERTY(QString errormsg READ errormsg WRITE setErrormsg NOTIFY errormsgChanged)
    Q_PROPERTY(QStringList epcs READ epcs WRITE setEpcs NOTIFY epcsChanged)
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString connectiontype READ connectiontype WRITE setConnectiontype NOTIFY connectiontypeChanged)
    Q_PROPERTY(QString connectionaddress READ connectionaddress WRITE setConnectionaddress NOTIFY connectionaddressChanged)
    Q_PROPERTY(QString devicename READ devicename WRITE setDevicename NOTIFY devicenameChanged)
    Q_PROPERTY(QString devicemanufacturer READ devicemanufacturer WRITE setDevicemanufacturer NOTIFY devicemanufacturerChanged)
    Q_PROPERTY(QString devicetype READ devicetype WRITE setDevicetype NOTIFY devicetypeChanged)
    Q_PROPERTY(QString serialnumber READ serialnumber WRITE setSerialnumber NOTIFY serialnumberChanged)
    Q_PROPERTY(QString settingspage READ settingspage WRITE setSettingspage NOTIFY settingspageChanged)
    Q_PROPERTY(int antennas READ antennas)
    Q_PROPERTY(bool displaymodeactive READ displaymodeactive WRITE setDisplaymodeactive NOTIFY displaymodeactiveChanged)
    Q_PROPERTY(bool globalpower READ globalpower WRITE setGlobalpower NOTIFY globalpowerChanged)
    Q_PROPERTY(int sensitivity READ sensitivity WRITE setSensitivity NOTIFY sensitivityChanged)
    Q_PROPERTY(int rounds READ rounds WRITE setRounds NOTIFY roundsChanged)
    Q_PROPERTY(QVariantList tagdata READ tagdata WRITE setTagdata NOTIFY tagdataChanged)

public:
    enum State { Idle = 0, Scanning = 1, Polling = 2, Writing = 3 };
    Q_ENUM(State)

    explicit RavelReader(QObject *parent = nullptr);
    ~RavelReader() override;

    bool connected() const { return m_connected; }
    int powerpercent() const { return m_powerpercent; }
    QString errormsg() const { return m_errormsg; }
    QStringList epcs() const { return m_epcs; }
    State state() const { return m_state; }
    QString connectiontype() const { return m_connectiontype; }
    QString connectionaddress() const { return m_connectionaddress; }
    QString devicename() const { return m_devicename; }
    QString devicemanufacturer() const { return m_devicemanufacturer; }
    QString devicetype() const { return m_devicetype; }
    QString serialnumber() const { return m_serialnumber; }
    QString settingspage() const { return m_settingspage; }
    int antennas() const { return m_antennas.size(); }
    bool displaymodeactive() const { return m_displaymodeactive; }
    bool globalpower() const { return m_globalpower; }
    int sensitivity() const { return m_sensitivity; }
    int rounds() const { return m_rounds; }
    QVariantList tagdata() const;

    Q_INVOKABLE void setAntenna(int antenna, bool active);
    Q_INVOKABLE bool getAntenna(int antenna);
    Q_INVOKABLE void setAntPower(int antenna, int powerpercent);
    Q_INVOKABLE int getAntPower(int antenna);
    Q_INVOKABLE virtual QString findNearestEpc() = 0;
    Q_INVOKABLE virtual bool writeTag(QByteArray oldepc, QByteArray newepc) = 0;

    // Whether the first element of a batch is its time element, and the
    // time: milliseconds since the epoch in decimal. An EPC's text has two
    // digits per byte, so an odd number of decimal digits (13 for present
    // dates) cannot be one; anything else is an EPC, however short.
    static bool batchTime(const QString &first, qint64 *ms);

    // A power the reader uses for a while (the controller's timed sweep)
    // without it becoming the reader's stored setting: `powerpercent` and the
    // module follow it, the settings key keeps the saved power, and
    // releasePower() goes back to that. setPowerpercent while held changes
    // the saved power too.
    void holdPower(int powerpercent);
    void releasePower();
    bool powerHeld() const { return m_powerHeld; }
    // The power as stored in the settings: the held-over one while held.
    int savedPowerpercent() const { return m_powerHeld ? m_savedPowerpercent : m_powerpercent; }

signals:
    void noTagsFound();
    void writingFailed();
    void writingComplete();
    void connectedChanged(bool connected);
    void powerpercentChanged(int powerpercent);
    void errormsgChanged(QString errormsg);
    void epcsChanged(QStringList epcs);
    void stateChanged(RavelReader::State state);
    void connectiontypeChanged(QString connectiontype);
    void connectionaddressChanged(QString connectionaddress);
    void devicenameChanged(QString devicename);
    void devicemanufacturerChanged(QString devicemanufacturer);
    void devicetypeChanged(QString devicetype);
    void serialnumberChanged(QString serialnumber);
    void settingspageChanged(QString settingspage);
    void displaymodeactiveChanged(bool displaymodeactive);
    void globalpowerChanged(bool globalpower);
    void tagdataChanged(QVariantList tagdata);
    void sensitivityChanged(int sensitivity);
    void roundsChanged(int rounds);

public slots:
    virtual void readerconnect(QString port) = 0;
    void readerconnect() { readerconnect(QString()); }
    virtual void readerdisconnect() = 0;
    virtual void scan() = 0;
    virtual void pollStart() = 0;
    virtual void pollEnd() = 0;
    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;

    void setConnected(bool connected);
    void setPowerpercent(int powerpercent);
    void setErrormsg(QString errormsg);
    void setEpcs(QStringList epcs);
    void setState(RavelReader::State state);
    void setConnectiontype(QString connectiontype);
    void setConnectionaddress(QString connectionaddress);
    void setDevicename(QString devicename);
    void setDevicemanufacturer(QString devicemanufacturer);
    void setDevicetype(QString devicetype);
    void setSerialnumber(QString serialnumber);
    void setSettingspage(QString settingspage);
    void setDisplaymodeactive(bool displaymodeactive);
    void setGlobalpower(bool globalpower);
    void setTagdata(QVariantList tagdata);
    void setSensitivity(int sensitivity);
    void setRounds(int rounds);

protected:
    // The records of a batch, made by `make`: at once while tagdataChanged
    // has a receiver, else when tagdata is read.
    void publishTagdata(std::function<QVariantList()> make);
    // The settings key "displaymode/readers/<serialnumber>/<name>".
    QString settingsKey(const QString &name) const;
    void writeSetting(const QString &name, const QVariant &value) const;

    State m_state = Idle;
    QString m_connectiontype = QStringLiteral("USB");
    QString m_connectionaddress = QStringLiteral("-");
    QString m_devicename = QStringLiteral("-");
    QString m_devicemanufacturer = QStringLiteral("-");
    QString m_devicetype = QStringLiteral("-");
    QString m_serialnumber = QStringLiteral("-");
    QString m_settingspage = QStringLiteral("PageRfidSettingsNone.qml");
    bool m_displaymodeactive = true;
    bool m_globalpower = true;
    int m_sensitivity = 50;
    int m_rounds = 5;
    mutable QVariantList m_tagdata;
    // Builds the latest records when they are first read: a batch of
    // thousands of tags nobody shows costs no maps.
    mutable std::function<QVariantList()> m_pendingTagdata;
    QMap<int, bool> m_antennas;
    QMap<int, int> m_antennaPower;
    bool m_connected = true;
    int m_powerpercent = 100;
    QString m_errormsg;
    QStringList m_epcs;
    bool m_powerHeld = false;
    int m_savedPowerpercent = 100;
};
