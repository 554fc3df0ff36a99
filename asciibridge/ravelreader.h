/*
 * Keeps one reader's state as notifying Qt properties and declares the operations a driver has to
 * supply. Drivers report by calling the setters, which are public slots, so a host or a QML page
 * can write the same fields. Fields are protected, which lets a driver fill them without a signal,
 * as when it loads settings. A driver that derives keys from settingsKey has to set the serial
 * number first.
 */
#pragma once
// The bridge library's own copy of the reader interface, so that the library
// links Qt Core alone. It differs from readers/ravelreader.h on purpose: no
// rounds, its setters only store (the bridge writes its settings itself),
// and epcs is guarded by a mutex that drivers share, because a driver may
// collect tags on a thread of its own. It has the same class name, so no
// target links both this library and ravelcore.

#include "asciibridge/asciibridge_global.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ASCIIBRIDGE_EXPORT RavelReader : public QObject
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
    Q_PROPERTY(QVariantList tagdata READ tagdata WRITE setTagdata NOTIFY tagdataChanged)

public:
    // The numbers are written out, so reordering the names does not change what a host sees. This
    // class never moves the state by itself.
    enum State { Idle = 0, Scanning = 1, Polling = 2, Writing = 3 };
    // Registers the names with the meta-object, so QML and debug output can use them; it has to
    // come after the enum.
    Q_ENUM(State)

    explicit RavelReader(QObject *parent = nullptr);
    ~RavelReader() override;

    bool connected() const { return m_connected; }
    int powerpercent() const { return m_powerpercent; }
    QString errormsg() const { return m_errormsg; }
    // Returns a copy made under the mutex, so the caller can walk it while another thread merges.
    QStringList epcs() const;
    State state() const { return m_state; }
    QString connectiontype() const { return m_connectiontype; }
    QString connectionaddress() const { return m_connectionaddress; }
    QString devicename() const { return m_devicename; }
    QString devicemanufacturer() const { return m_devicemanufacturer; }
    QString devicetype() const { return m_devicetype; }
    QString serialnumber() const { return m_serialnumber; }
    QString settingspage() const { return m_settingspage; }
    // Counts the antennas ever set, switched-off ones included: after setAntenna(1, true) and
    // setAntenna(2, false) it returns 2.
    int antennas() const { return m_antennas.size(); }
    bool displaymodeactive() const { return m_displaymodeactive; }
    bool globalpower() const { return m_globalpower; }
    int sensitivity() const { return m_sensitivity; }
    QVariantList tagdata() const { return m_tagdata; }

    Q_INVOKABLE void setAntenna(int antenna, bool active);
    Q_INVOKABLE bool getAntenna(int antenna);
    Q_INVOKABLE void setAntPower(int antenna, int powerpercent);
    // An antenna whose power was never set reports 100.
    Q_INVOKABLE int getAntPower(int antenna);
    Q_INVOKABLE virtual QString findNearestEpc() = 0;
    // Both arguments are raw bytes, not hex text: an EPC of 24 hex digits is passed as 12 bytes.
    Q_INVOKABLE virtual bool writeTag(QByteArray oldepc, QByteArray newepc) = 0;

signals:
    void noTagsFound();
    void writingFailed();
    void writingComplete();
    void connectedChanged(bool connected);
    void powerpercentChanged(int powerpercent);
    void errormsgChanged(QString errormsg);
    // Carries the whole list, not just the additions. It may be emitted on a driver's thread, so a
    // receiver using a direct connection has to be ready to run there.
    void epcsChanged(QStringList epcs);
    // The type is written with its class name because moc records signal types as text, and
    // string-based connections compare that text.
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

public slots:
    virtual void readerconnect(QString port) = 0;
    // Passes a null string as the port. An override of the one-argument form hides this overload
    // in the derived class, which needs a using declaration to keep it callable.
    void readerconnect() { readerconnect(QString()); }
    virtual void readerdisconnect() = 0;
    virtual void scan() = 0;
    virtual void pollStart() = 0;
    virtual void pollEnd() = 0;
    virtual void loadSettings() = 0;
    // The base class calls neither this nor loadSettings, and its setters do not trigger a save;
    // the driver or host picks the moment.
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

protected:
    // The settings key "displaymode/readers/<serialnumber>/<name>". The
    // serial number comes from the reader: only [A-Za-z0-9_-] of it enter
    // the key, anything else becomes "_", so it names one group and no other.
    QString settingsKey(const QString &name) const;

    State m_state = Idle;
    QString m_connectiontype = QStringLiteral("USB");
    QString m_connectionaddress = QStringLiteral("-");
    QString m_devicename = QStringLiteral("-");
    QString m_devicemanufacturer = QStringLiteral("-");
    QString m_devicetype = QStringLiteral("-");
    // The placeholder consists of a permitted key character, so settingsKey works before
    // identification and yields "displaymode/readers/-/<name>".
    QString m_serialnumber = QStringLiteral("-");
    QString m_settingspage = QStringLiteral("PageRfidSettingsNone.qml");
    bool m_displaymodeactive = true;
    bool m_globalpower = true;
    int m_sensitivity = 50;
    QVariantList m_tagdata;
    QMap<int, bool> m_antennas;
    // Separate from m_antennas: setting a power does not make antennas() count that antenna.
    QMap<int, int> m_antennaPower;
    // Starts true, so a driver that begins without a link has to clear it in its constructor.
    bool m_connected = true;
    int m_powerpercent = 100;
    QString m_errormsg;

    // Guards m_epcs, and whatever a driver collects tags in on other
    // threads. m_epcsGeneration counts the replacements by setEpcs.
    mutable QMutex m_epcsMutex;
    // A derived class that edits the list directly has to hold the mutex, and release it before
    // emitting epcsChanged.
    QStringList m_epcs;
    // Starts at 0 like a driver's own remembered count, which fits because list and index are both
    // empty then. Only inequality matters: two replacements between merges still cause one
    // rebuild.
    quint64 m_epcsGeneration = 0;
};
