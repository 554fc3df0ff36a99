/*
 * Holds one reader's settings, connection state and latest tag batch, and signals changes to
 * listeners. Lasting settings go to SettingsStore under the reader's serial number, so that number
 * must be in place before a setter that stores runs. Power has two layers: a temporary hold that
 * is never stored, and the reader's own value, which comes back on release. Tag records are built
 * at once when someone listens to their signal, otherwise on the first read.
 */
#include "readers/ravelreader.h"
#include "app/core/settingsstore.h"

#include <QDebug>
#include <QMetaMethod>

RavelReader::RavelReader(QObject *parent)
    : QObject(parent)
{
}

RavelReader::~RavelReader() = default;

// Accepts a batch's first entry as a time only if it is an odd count of decimal digits, at most
// 19. An EPC in whole hex bytes has an even length, so even an all-digit one is refused, while a
// 13-digit millisecond time passes. `ms` may be null and is left untouched on failure.
bool RavelReader::batchTime(const QString &first, qint64 *ms)
{
    if (first.isEmpty() || first.size() > 19 || first.size() % 2 == 0)
        return false;
    // toLongLong alone would also accept a sign or surrounding spaces.
    for (const QChar c : first)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Nineteen digits can still exceed qint64, for example 9999999999999999999; the conversion
    // then clears ok.
    bool ok = false;
    const qint64 value = first.toLongLong(&ok);
    if (ok && ms)
        *ms = value;
    return ok;
}

// Changing the serial number changes the key of later writes; values already stored under the
// former number are not moved.
QString RavelReader::settingsKey(const QString &name) const
{
    return QStringLiteral("displaymode/readers/%1/%2").arg(m_serialnumber, name);
}

void RavelReader::writeSetting(const QString &name, const QVariant &value) const
{
    SettingsStore::write(settingsKey(name), value);
}

// Stores on each call, even for an unchanged value, and emits no signal.
void RavelReader::setAntenna(int antenna, bool active)
{
    m_antennas.insert(antenna, active);
    writeSetting(QStringLiteral("antenna%1").arg(antenna), active);
}

bool RavelReader::getAntenna(int antenna)
{
    return m_antennas.value(antenna, false);
}

void RavelReader::setAntPower(int antenna, int powerpercent)
{
    m_antennaPower.insert(antenna, powerpercent);
    writeSetting(QStringLiteral("antennapower%1").arg(antenna), powerpercent);
}

// An antenna with no entry counts as full power, whereas getAntenna() treats one as off.
int RavelReader::getAntPower(int antenna)
{
    return m_antennaPower.value(antenna, 100);
}

void RavelReader::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
}

void RavelReader::holdPower(int powerpercent)
{
    // Only the first hold saves the reader's own power. From 80, holds of 30 and then 50 still
    // release to 80; saving on each hold would bring back 30.
    if (!m_powerHeld) {
        m_powerHeld = true;
        m_savedPowerpercent = m_powerpercent;
    }
    if (m_powerpercent == powerpercent)
        return;
    m_powerpercent = powerpercent;
    emit powerpercentChanged(powerpercent);
}

void RavelReader::releasePower()
{
    if (!m_powerHeld)
        return;
    m_powerHeld = false;
    if (m_powerpercent == m_savedPowerpercent)
        return;
    m_powerpercent = m_savedPowerpercent;
    emit powerpercentChanged(m_powerpercent);
}

// During a hold the new value replaces both the power in use and the one to restore. With 80 saved
// and 30 held, setting 60 stores and signals 60, and a later release returns to 60.
void RavelReader::setPowerpercent(int powerpercent)
{
    if (m_powerHeld) {
        // Compared separately from the power in use: setting 30 while 30 is held over 80 must
        // still be stored, though nothing is signalled.
        if (m_savedPowerpercent != powerpercent) {
            m_savedPowerpercent = powerpercent;
            writeSetting(QStringLiteral("powerpercent"), powerpercent);
        }
        if (m_powerpercent != powerpercent) {
            m_powerpercent = powerpercent;
            emit powerpercentChanged(powerpercent);
        }
        return;
    }
    if (m_powerpercent == powerpercent)
        return;
    m_powerpercent = powerpercent;
    emit powerpercentChanged(powerpercent);
    writeSetting(QStringLiteral("powerpercent"), powerpercent);
}

void RavelReader::setErrormsg(QString errormsg)
{
    qDebug() << "RavelReader::setErrormsg: " << errormsg;
    if (m_errormsg == errormsg)
        return;
    m_errormsg = errormsg;
    emit errormsgChanged(errormsg);
}

// Signals even when the list is unchanged, so a repeated batch still reaches listeners.
void RavelReader::setEpcs(QStringList epcs)
{
    m_epcs = epcs;
    emit epcsChanged(m_epcs);
}

void RavelReader::setState(RavelReader::State state)
{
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
    writeSetting(QStringLiteral("displaymodeactive"), displaymodeactive);
}

void RavelReader::setGlobalpower(bool globalpower)
{
    if (m_globalpower == globalpower)
        return;
    m_globalpower = globalpower;
    emit globalpowerChanged(globalpower);
    writeSetting(QStringLiteral("globalpower"), globalpower);
}

void RavelReader::setTagdata(QVariantList tagdata)
{
    // Drops a builder still waiting, or the next tagdata() call would overwrite these records with
    // older ones.
    m_pendingTagdata = nullptr;
    m_tagdata = tagdata;
    emit tagdataChanged(m_tagdata);
}

// Without listeners, `make` is kept and no signal is sent. It may run much later or, if another
// batch replaces it, not at all, so whatever it captures must stay valid until then.
void RavelReader::publishTagdata(std::function<QVariantList()> make)
{
    static const QMetaMethod changed = QMetaMethod::fromSignal(&RavelReader::tagdataChanged);
    if (isSignalConnected(changed)) {
        setTagdata(make());
        return;
    }
    m_tagdata.clear();
    m_pendingTagdata = std::move(make);
}

QVariantList RavelReader::tagdata() const
{
    // Runs the waiting builder once and keeps its result; later reads return the same records
    // until the next batch.
    if (m_pendingTagdata) {
        m_tagdata = m_pendingTagdata();
        m_pendingTagdata = nullptr;
    }
    return m_tagdata;
}

void RavelReader::setSensitivity(int sensitivity)
{
    if (m_sensitivity == sensitivity)
        return;
    m_sensitivity = sensitivity;
    emit sensitivityChanged(sensitivity);
    writeSetting(QStringLiteral("sensitivity"), sensitivity);
}

void RavelReader::setRounds(int rounds)
{
    if (m_rounds == rounds)
        return;
    m_rounds = rounds;
    emit roundsChanged(rounds);
    writeSetting(QStringLiteral("rounds"), rounds);
}
