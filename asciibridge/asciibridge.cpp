/*
 * Passes the reader interface's calls to a TslDotNet session and mirrors the outcome into the
 * inherited properties. After a connect, scan, nearest search, tag write or info query, the
 * connection state is read back from the session. Tag reports travel in two steps: appendPending
 * collects EPCs under the mutex, then pendingcomplete merges them into epcs and signals once.
 * Settings are stored per serial number, so getInfo has to identify the reader before they are
 * loaded or saved.
 */
#include "asciibridge/asciibridge.h"

#include "asciibridge/tsldotnet.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSettings>

AsciiBridge::AsciiBridge(QObject *parent)
    : RavelReader(parent)
{
    // The base class starts with this flag true; setConnected(true) would then see no change, and
    // the first successful open would emit nothing.
    m_connected = false; // until a port opens
    qDebug() << "AsciiBridge contructor";
    m_session = std::make_unique<TslDotNet>(this);
}

AsciiBridge::~AsciiBridge()
{
    // Closes the port (and stops the reader thread) while the bridge the
    // session reports to is still whole.
    m_session.reset();
}

void AsciiBridge::readerconnect(QString port)
{
    connectOnPort(port);
    setConnectionaddress(port);
    getInfo();
}

void AsciiBridge::readerdisconnect()
{
}

void AsciiBridge::scan()
{
    m_session->scan();
    setConnected(m_session->isConnected());
}

void AsciiBridge::pollStart()
{
}

void AsciiBridge::pollEnd()
{
}

// The keys contain the current serial number, so calling this before identification reads the
// group of the placeholder "-". A missing key gives its default: both switches on, power 100,
// antenna 1 active.
void AsciiBridge::loadSettings()
{
    QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    qDebug().noquote() << QStringLiteral("Loading Settings From: ") + settings.fileName();
    m_displaymodeactive = settings.value(settingsKey(QStringLiteral("displaymodeactive")), true).toBool();
    m_globalpower = settings.value(settingsKey(QStringLiteral("globalpower")), true).toBool();
    m_powerpercent = settings.value(settingsKey(QStringLiteral("powerpercent")), 100).toInt();
    setAntenna(1, settings.value(settingsKey(QStringLiteral("antenna1")), true).toBool());
    qDebug().noquote() << QStringLiteral("OK\r\n");
}

void AsciiBridge::saveSettings()
{
    qDebug() << "AsciiBridge::saveSettings";
    QSettings settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"));
    settings.setValue(settingsKey(QStringLiteral("displaymodeactive")), m_displaymodeactive);
    settings.setValue(settingsKey(QStringLiteral("globalpower")), m_globalpower);
    settings.setValue(settingsKey(QStringLiteral("powerpercent")), m_powerpercent);
    settings.setValue(settingsKey(QStringLiteral("antenna1")), getAntenna(1));
}

QString AsciiBridge::findNearestEpc()
{
    qDebug() << "AsciiBridge::findNearestEpc";
    m_session->findNearestEpc();
    setConnected(m_session->isConnected());
    return m_nearest;
}

bool AsciiBridge::writeTag(QByteArray oldepc, QByteArray newepc)
{
    // An empty selection matches any tag in the field; a new EPC of another
    // length would not fit the PC word, which is not rewritten.
    if (oldepc.isEmpty()) {
        setStatus(QStringLiteral("TSL Write Tag refused - no old EPC to select the tag by"));
        return false;
    }
    // Sizes are in bytes: 12 against 12 passes, 16 against 12 is refused before the session is
    // asked. An empty new EPC also ends here, since the old one has content.
    if (newepc.size() != oldepc.size()) {
        setStatus(QStringLiteral("TSL Write Tag refused - the new EPC has %1 bytes, the old one %2")
                      .arg(newepc.size())
                      .arg(oldepc.size()));
        return false;
    }
    const bool ok = m_session->writeTag(oldepc, newepc);
    setConnected(m_session->isConnected());
    return ok;
}

void AsciiBridge::connectOnPort(QString port)
{
    m_session->connectOnPort(port);
    setConnected(m_session->isConnected());
}

void AsciiBridge::disconnectFromPort()
{
    m_session->disconnectFromPort();
    setConnected(false);
}

QMap<QString, QVariant> AsciiBridge::getInfo()
{
    qDebug() << "AsciiBridge::getInfo";
    const QMap<QString, QVariant> info = m_session->getInfo();
    setDevicetype(QStringLiteral("Portable"));
    const QString serial = info.value(QStringLiteral("serialnumber")).toString();
    // The first four characters choose the name: a serial beginning "1153" gives the wearable, an
    // empty or shorter one ends as "Unknown Reader".
    const QString model = serial.left(4);
    if (model == QLatin1String("1128"))
        setDevicename(QStringLiteral("1128 Bluetooth ® UHF RFID Reader"));
    else if (model == QLatin1String("1153"))
        setDevicename(QStringLiteral("1153 Bluetooth® Wearable UHF RFID Reader"));
    else
        setDevicename(QStringLiteral("Unknown Reader"));
    setDevicemanufacturer(info.value(QStringLiteral("devicemanufacturer")).toString());
    setSerialnumber(serial);
    // Tests the serial stored one line above, not an earlier one; when it is empty, the settings
    // page stays as it was.
    if (!m_serialnumber.isEmpty())
        setSettingspage(QStringLiteral("PageRfidSettingsTsl.qml"));
    const QMap<QString, QVariant> second = m_session->getInfo();
    setConnected(m_session->isConnected());
    return second;
}

void AsciiBridge::appendPending(const QString &epc)
{
    QMutexLocker locker(&m_epcsMutex);
    m_pending.append(epc);
}

// With epcs A, B and pending B, C, C, only the first C is appended and receivers get A, B, C in
// one signal. With nothing pending, even a replaced list stays untouched.
void AsciiBridge::pendingcomplete()
{
    qDebug() << "processPending start";
    QStringList published;
    bool changed = false;
    {
        QMutexLocker locker(&m_epcsMutex);
        if (!m_pending.isEmpty()) {
            if (m_seenGeneration != m_epcsGeneration) {
                // A host replaced the list: drop its duplicates and rebuild
                // the set once; later merges only look up the new EPCs.
                changed = m_epcs.removeDuplicates() > 0;
                m_seen = QSet<QString>(m_epcs.cbegin(), m_epcs.cend());
                m_seenGeneration = m_epcsGeneration;
            }
            for (const QString &epc : qAsConst(m_pending)) {
                if (m_seen.contains(epc))
                    continue;
                // Recorded at once, so a repeat of the same EPC later in this batch is skipped
                // too.
                m_seen.insert(epc);
                m_epcs.append(epc);
                changed = true;
            }
            m_pending.clear();
            if (changed)
                published = m_epcs;
        }
    }
    // Emitted after the lock is released: the mutex is not recursive, so a directly connected slot
    // calling epcs() would deadlock. Receivers get the copy taken under the lock.
    if (changed)
        emit epcsChanged(published);
    qDebug() << "processPending end";
}

void AsciiBridge::test()
{
    m_session->ReadCurrentValues();
}

void AsciiBridge::setStatus(QString status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(m_status);
    qDebug().noquote() << QStringLiteral("status: ") + m_status;
}

// Has no equality check, unlike its neighbours, so finding the same tag again still notifies.
void AsciiBridge::setNearest(QString nearest)
{
    m_nearest = nearest;
    emit nearestChanged(m_nearest);
}

void AsciiBridge::setLowestRssi(int lowestRssi)
{
    if (m_lowestRssi == lowestRssi)
        return;
    m_lowestRssi = lowestRssi;
    emit lowestRssiChanged(m_lowestRssi);
}

void AsciiBridge::setLowestEpc(QString lowestEpc)
{
    if (m_lowestEpc == lowestEpc)
        return;
    m_lowestEpc = lowestEpc;
    emit lowestEpcChanged(m_lowestEpc);
}
