/*
 * Stores a reader's state and announces changes. Most setters follow one pattern: return on an
 * equal value, otherwise store first and emit second, so a slot reading the property back sees the
 * new value and a binding that writes it back does not loop. The EPC list is the exception that
 * takes a lock, and it also counts its replacements for drivers that keep an index of it.
 */
#include "asciibridge/ravelreader.h"

RavelReader::RavelReader(QObject *parent)
    : QObject(parent)
{
}

RavelReader::~RavelReader() = default;

QString RavelReader::settingsKey(const QString &name) const
{
    // Works on a copy, so the property keeps the serial as reported. The ranges are ASCII only, so
    // an accented letter is replaced too: serial "1128/A 7" with name "globalpower" gives
    // "displaymode/readers/1128_A_7/globalpower".
    QString serial = m_serialnumber;
    for (QChar &c : serial) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!safe)
            c = QLatin1Char('_');
    }
    return QStringLiteral("displaymode/readers/%1/%2").arg(serial, name);
}

// A number seen for the first time raises the count antennas() returns; a known one is
// overwritten. No signal is emitted.
void RavelReader::setAntenna(int antenna, bool active)
{
    m_antennas.insert(antenna, active);
}

bool RavelReader::getAntenna(int antenna)
{
    // value() does not insert, so asking about an unknown antenna returns false without changing
    // the count, as operator[] would.
    return m_antennas.value(antenna, false);
}

void RavelReader::setAntPower(int antenna, int powerpercent)
{
    m_antennaPower.insert(antenna, powerpercent);
}

int RavelReader::getAntPower(int antenna)
{
    return m_antennaPower.value(antenna, 100);
}

QStringList RavelReader::epcs() const
{
    QMutexLocker locker(&m_epcsMutex);
    return m_epcs;
}

void RavelReader::setEpcs(QStringList epcs)
{
    {
        // The list and its generation change under one lock, so a merge on another thread cannot
        // see the new list with the old count. The scope ends before the signal, because slots may
        // call epcs(), which takes the same mutex.
        QMutexLocker locker(&m_epcsMutex);
        m_epcs = epcs;
        ++m_epcsGeneration;
    }
    emit epcsChanged(epcs);
}

void RavelReader::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
}

void RavelReader::setPowerpercent(int powerpercent)
{
    if (m_powerpercent == powerpercent)
        return;
    m_powerpercent = powerpercent;
    emit powerpercentChanged(powerpercent);
}

void RavelReader::setErrormsg(QString errormsg)
{
    if (m_errormsg == errormsg)
        return;
    m_errormsg = errormsg;
    emit errormsgChanged(errormsg);
}

void RavelReader::setState(RavelReader::State state)
{
    // No transition is checked: any state may follow any other.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RavelReader::setConnectiontype(QString connectiontype)
{
    if (m_connectiontype == connectiontype)
        return;
    m_connectiontype = connectiontype;
    emit connectiontypeChanged(connectiontype);
}

void RavelReader::setConnectionaddress(QString connectionaddress)
{
    if (m_connectionaddress == connectionaddress)
        return;
    m_connectionaddress = connectionaddress;
    emit connectionaddressChanged(connectionaddress);
}

void RavelReader::setDevicename(QString devicename)
{
    if (m_devicename == devicename)
        return;
    m_devicename = devicename;
    emit devicenameChanged(devicename);
}

void RavelReader::setDevicemanufacturer(QString devicemanufacturer)
{
    if (m_devicemanufacturer == devicemanufacturer)
        return;
    m_devicemanufacturer = devicemanufacturer;
    emit devicemanufacturerChanged(devicemanufacturer);
}

void RavelReader::setDevicetype(QString devicetype)
{
    if (m_devicetype == devicetype)
        return;
    m_devicetype = devicetype;
    emit devicetypeChanged(devicetype);
}

// Also switches the group settingsKey names, but loads and saves nothing itself.
void RavelReader::setSerialnumber(QString serialnumber)
{
    if (m_serialnumber == serialnumber)
        return;
    m_serialnumber = serialnumber;
    emit serialnumberChanged(serialnumber);
}

void RavelReader::setSettingspage(QString settingspage)
{
    if (m_settingspage == settingspage)
        return;
    m_settingspage = settingspage;
    emit settingspageChanged(settingspage);
}

void RavelReader::setDisplaymodeactive(bool displaymodeactive)
{
    if (m_displaymodeactive == displaymodeactive)
        return;
    m_displaymodeactive = displaymodeactive;
    emit displaymodeactiveChanged(displaymodeactive);
}

void RavelReader::setGlobalpower(bool globalpower)
{
    if (m_globalpower == globalpower)
        return;
    m_globalpower = globalpower;
    emit globalpowerChanged(globalpower);
}

// Emits on each call, without comparing the lists.
void RavelReader::setTagdata(QVariantList tagdata)
{
    m_tagdata = tagdata;
    emit tagdataChanged(m_tagdata);
}

void RavelReader::setSensitivity(int sensitivity)
{
    if (m_sensitivity == sensitivity)
        return;
    m_sensitivity = sensitivity;
    emit sensitivityChanged(sensitivity);
}
