/*
 * Reads and writes the program's settings through QSettings, checked against a fixed table that
 * gives a key its type, its default and, where needed, a tidying step. Instance calls go through
 * find(), which looks for an exact name, then for a pattern, and logs a key that fits neither;
 * such a key is not read, written or removed. A default is handed out on reading and is not
 * written to the store. The static read() and write() do the same through a store made for the one
 * call.
 */
#include "app/core/settingsstore.h"

#include <QCameraInfo>
#include <QDebug>
#include <QHash>
#include <QVector>

namespace {

// The first camera the system offers, empty without one.
QVariant firstCamera()
{
    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    return cameras.isEmpty() ? QString() : cameras.first().deviceName();
}

// One row of the table. The last two members are null unless given, so most rows name just key,
// type and fallback; when `compute` is set, `fallback` is not used.
struct Setting {
    const char *key;
    QMetaType::Type type;
    QVariant fallback;
    QVariant (*compute)() = nullptr; // a default that depends on the machine
    QString (*tidy)(const QString &) = nullptr; // applied to a text as stored and as read
};

// Every key of the store. Patterns: "%1", "%2" match one path element (or
// the rest of one); the first matching pattern wins, so the narrower ones
// come first.
const QVector<Setting> &table()
{
    // Built once and not changed afterwards, so that the index can keep pointers to its rows. The
    // order of patterns decides real cases: "antennapower1" fits both "antennapower%2" (a number,
    // 100) and "antenna%2" (a switch, off) and must meet the first one first. In the same way
    // "antenna1" finds its own row, which is on by default, before the general one.
    static const QVector<Setting> settings{
        // Session and device
        {"username", QMetaType::QString, QString()},
        {"user_id", QMetaType::Int, 0},
        {"device_id", QMetaType::Int, 0},
        {"location_id", QMetaType::Int, 0},
        {"device_schema", QMetaType::Double, 0.0},
        {"lastSynced", QMetaType::QString, QStringLiteral("0000-00-00 00:00:00")},
        // The server's time of the sync lastSynced came from, when later
        {"lastSyncedEcho", QMetaType::QString, QString()},
        {"rememberme", QMetaType::Bool, true},
        {"ravelurl", QMetaType::QString, QStringLiteral("http://127.0.0.1:8480/"), nullptr, &SettingsStore::serverAddress},
        {"cacheurl", QMetaType::QString, QString()},
        {"readertype", QMetaType::QString, QStringLiteral("veror")},
        {"template_product_id", QMetaType::Int, 0},
        {"salesmode", QMetaType::QString, QStringLiteral("Detagging")},
        {"startindisplaymode", QMetaType::Bool, false},
        // A clean copy of the database began and has not finished: the next
        // login copies again
        {"cleanCopyPending", QMetaType::Bool, false},
        // Where a damaged database was set aside, until that copy finishes
        {"damagedDatabaseKept", QMetaType::QString, QString()},
        // A copy asked for by a login after an address edit, until it finishes
        {"newAddressCopyPending", QMetaType::Bool, false},

        // Features and synchronisation options
        {"masterproducts/show", QMetaType::Bool, false},
        {"warehousemode", QMetaType::Bool, false},
        {"multipartsync", QMetaType::Bool, true},
        {"planogramwarehousemode", QMetaType::Bool, false},
        {"debugmode", QMetaType::Bool, false},
        {"planogramfromsales", QMetaType::Bool, false},
        {"planogramfromshipments", QMetaType::Bool, false},
        {"autoSyncOnHome", QMetaType::Bool, true},
        {"autoSyncTimer", QMetaType::LongLong, qlonglong(60000)},
        {"autoSyncOnDisplay", QMetaType::Bool, true},
        {"autoSyncOnDisplayTimer", QMetaType::LongLong, qlonglong(900000)},
        {"displayunit", QMetaType::Bool, false},

        // The user's rights, stored at login
        {"permissions/location_filters", QMetaType::QVariantList, QVariantList()},
        {"permissions/%1", QMetaType::QString, QString()},

        // REST client and its token's details (the tokens are credentials)
        {"ravelapi/client_id", QMetaType::QString, QStringLiteral("7b1e03f5a92c48d06e3f1a8b5c09d274")},
        {"ravelapi/client_secret", QMetaType::QString, QStringLiteral("3f1df691b9790159fae6cf00a2057418")},
        {"ravelapi/expires_in", QMetaType::Int, 0},
        {"ravelapi/scope", QMetaType::QString, QString()},
        {"ravelapi/token_type", QMetaType::QString, QString()},

        {"loginform/url", QMetaType::QString, QStringLiteral("https://www.merovant.com/ravel/login.php")},
        {"update/publisherkey", QMetaType::QString, QString()},
        {"masterlist/host", QMetaType::QString, QStringLiteral("http://127.0.0.1:8480/")},

        // Frames catalogue account
        {"framesdata/user", QMetaType::QString, QString()},
        {"framesdata/szipcode", QMetaType::QString, QString()},
        {"framesdata/bzipcode", QMetaType::QString, QString()},
        {"framesdata/locations", QMetaType::Int, 1},
        {"framesdata/showframesdata", QMetaType::Bool, false},
        {"framesdata/authtoken", QMetaType::QString, QString()},
        {"framesdata/apiurl", QMetaType::QString, QStringLiteral("http://api.framesdata.com")},
        {"framesdata/weburl", QMetaType::QString, QStringLiteral("http://www.framesdata.com")},
        {"framesdata/partnerid", QMetaType::QString, QStringLiteral("5B21D7C0-3A94-4E6F-8D12-70C4E9A1B3F8")},

        // Label printer
        // The stock additions of label runs under way (JSON), see PrinterWidget.
        {"printer/pendingstock", QMetaType::QString, QString()},
        {"printer/labelfirst", QMetaType::QString, QStringLiteral("brand")},
        {"printer/labelsecond", QMetaType::QString, QStringLiteral("title")},
        {"printer/labelthird", QMetaType::QString, QStringLiteral("price")},
        {"printer/labelfourth", QMetaType::QString, QString()},
        {"printer/labelbarcode", QMetaType::Bool, true},
        {"printer/labelcurrency", QMetaType::QString, QStringLiteral("Euro")},
        {"printer/labellogo", QMetaType::QString, QStringLiteral("ravel")},
        {"printer/labelcustomlogo", QMetaType::QString, QString()},
        {"printer/labelsize", QMetaType::QString, QStringLiteral("80x48")},
        {"printer/labeldpi", QMetaType::QString, QStringLiteral("203")},
        {"printer/labelfont", QMetaType::QString, QStringLiteral("A")},
        {"printer/labelfontwidth", QMetaType::QString, QString()},
        {"printer/labelfontheight", QMetaType::QString, QStringLiteral("16")},
        {"printer/labellineheight", QMetaType::QString, QStringLiteral("20")},
        {"printer/labelxoffset", QMetaType::QString, QStringLiteral("0")},
        {"printer/labelyoffset", QMetaType::QString, QStringLiteral("0")},
        {"printer/labelbarcodeformat", QMetaType::QString, QStringLiteral("EAN-13")},
        {"printer/labelbarcodefield", QMetaType::QString, QStringLiteral("gtin")},
        {"printer/label_id", QMetaType::Int, 0},

        // Product lists
        {"productlistsettings/showFieldnames", QMetaType::Bool, true},
        {"productlistsettings/showEmpty", QMetaType::Bool, true},
        {"productlist/%1", QMetaType::Bool, true},

        // Display mode
        {"displaymode/url", QMetaType::QString, QStringLiteral("about:blank")},
        {"displaymode/window", QMetaType::QString, QStringLiteral("Fullscreen")},
        {"displaymode/trigger", QMetaType::QString, QStringLiteral("In Range")},
        {"displaymode/menuactive", QMetaType::Bool, true},
        {"displaymode/menuposition", QMetaType::QString, QStringLiteral("Right")},
        {"displaymode/delaypickup", QMetaType::LongLong, qlonglong(1000)},
        {"displaymode/pickuplost", QMetaType::LongLong, qlonglong(60)},
        {"displaymode/delayrange", QMetaType::LongLong, qlonglong(5000)},
        {"displaymode/contenttimeout", QMetaType::QString, QStringLiteral("Timer")},
        {"displaymode/contenttimeoutms", QMetaType::LongLong, qlonglong(5000)},
        {"displaymode/menutimeoutms", QMetaType::LongLong, qlonglong(5000)},
        {"displaymode/menucolour", QMetaType::QString, QStringLiteral("#000000")},
        {"displaymode/menuwidth", QMetaType::Int, 200},
        {"displaymode/menupadding", QMetaType::Int, 20},
        {"displaymode/homescreen", QMetaType::Int, 0}, // website
        {"displaymode/template_id", QMetaType::Int, 0},
        {"displaymode/product_id", QMetaType::Int, 0},
        {"displaymode/json", QMetaType::QString, QString()},
        {"displaymode/camera_deviceId", QMetaType::QString, QVariant(), firstCamera},
        {"displaymode/keypadcode", QMetaType::QString, QString()}, // set per installation; none built in

        // Each reader, by serial number
        {"displaymode/readers/%1/displaymodeactive", QMetaType::Bool, true},
        {"displaymode/readers/%1/globalpower", QMetaType::Bool, true},
        {"displaymode/readers/%1/powerpercent", QMetaType::Int, 100},
        {"displaymode/readers/%1/sensitivity", QMetaType::Int, 50},
        {"displaymode/readers/%1/rounds", QMetaType::Int, 5},
        {"displaymode/readers/%1/antennapower%2", QMetaType::Int, 100},
        {"displaymode/readers/%1/antenna1", QMetaType::Bool, true},
        {"displaymode/readers/%1/antenna%2", QMetaType::Bool, false},

        {"livestats/minloggedinteraction", QMetaType::Int, 3},

        // Timed scan
        {"timedscan/polling", QMetaType::Bool, false},
        {"timedscan/minutes", QMetaType::Int, 1},
        {"timedscan/cycles", QMetaType::Int, 2},
        {"timedscan/minpower", QMetaType::Int, 50},
        {"timedscan/maxpower", QMetaType::Int, 100},
    };
    return settings;
}

// One path element of a pattern against one of a key: a placeholder ("%1")
// stands for whatever lies between the element's fixed ends (a reader not
// yet identified has an empty serial number).
bool elementMatches(const QStringRef &pattern, const QStringRef &element)
{
    // An element without "%" and a digit is plain text and must be equal. Just the first
    // placeholder of an element counts; a second one would be compared as text.
    const int mark = pattern.indexOf(QLatin1Char('%'));
    if (mark < 0 || mark + 1 >= pattern.size() || !pattern.at(mark + 1).isDigit())
        return pattern == element;
    const QStringRef head = pattern.left(mark);
    // Skips the "%" and one digit, so a placeholder number has a single digit. For "antenna%2" the
    // head is "antenna" and the tail is empty.
    const QStringRef tail = pattern.mid(mark + 2);
    // The length test keeps head and tail from sharing characters: without it "aba" would fit
    // "ab%1ba", as it starts with "ab" and ends with "ba".
    return element.size() >= head.size() + tail.size() && element.startsWith(head) && element.endsWith(tail);
}

bool keyMatches(const QVector<QStringRef> &pattern, const QString &key)
{
    // Empty elements are kept, so "displaymode/readers//rounds" still has four and fits the
    // pattern with an empty serial number.
    const QVector<QStringRef> have = key.splitRef(QLatin1Char('/'));
    // A placeholder does not reach across a "/": "permissions/a/b" has three elements and does not
    // fit "permissions/%1".
    if (pattern.size() != have.size())
        return false;
    for (int i = 0; i < pattern.size(); ++i) {
        if (!elementMatches(pattern.at(i), have.at(i)))
            return false;
    }
    return true;
}

// The table by exact key, and its patterns split into path elements.
struct Index {
    QHash<QString, const Setting *> exact;
    // Owns the text that the QStringRefs in `patterns` point into, so it must live as long as they
    // do and must not change once they are made.
    QVector<QString> patternKeys;
    QVector<QPair<QVector<QStringRef>, const Setting *>> patterns;

    Index()
    {
        // The first pass collects all the pattern texts. Splitting them in this same loop would
        // leave references to strings that move when the vector grows.
        for (const Setting &s : table()) {
            const QString key = QString::fromLatin1(s.key);
            if (key.contains(QLatin1Char('%')))
                patternKeys << key;
            else
                exact.insert(key, &s);
        }
        // The second pass walks the table in the same order with the same test for "%", so `next`
        // stays in step with the rows. Patterns keep the table's order, on which the first match
        // depends.
        int next = 0;
        for (const Setting &s : table()) {
            // at() gives a reference to the string in the vector; splitting a temporary copy
            // instead would leave the parts pointing at freed text.
            if (QByteArray(s.key).contains('%'))
                patterns.append({patternKeys.at(next++).splitRef(QLatin1Char('/')), &s});
        }
    }
};

const Setting *lookup(const QString &key)
{
    // Built by the first lookup and only read after that. C++ makes the building of a local static
    // safe between threads.
    static const Index index;
    // An exact name wins wherever it stands in the table: "permissions/location_filters" is a
    // list, while another single name under "permissions/" falls to the text pattern.
    if (const Setting *s = index.exact.value(key))
        return s;
    for (const auto &pattern : index.patterns) {
        if (keyMatches(pattern.first, key))
            return pattern.second;
    }
    return nullptr;
}

// lookup() with a log entry for an unknown key, which catches a misspelt name at its first use.
// The callers must handle the null it then returns.
const Setting *find(const QString &key)
{
    const Setting *s = lookup(key);
    if (!s)
        qCritical().noquote() << "Unknown setting" << key;
    return s;
}

// A computed default is worked out anew at each call and not kept, so the camera offered follows
// what the system lists at that moment.
QVariant fallbackOf(const Setting &s)
{
    return s.compute ? s.compute() : s.fallback;
}

} // namespace

// The two names decide where QSettings keeps the values. With either one changed, settings already
// saved would no longer be found.
SettingsStore::SettingsStore()
    : m_settings(QStringLiteral("Merovant"), QStringLiteral("Ravel"))
{
}

QVariant SettingsStore::value(const QString &key) const
{
    const Setting *s = find(key);
    if (!s)
        return QVariant();
    // Only a missing key takes the default (a machine-dependent one is
    // worked out only then).
    if (!m_settings.contains(key))
        return fallbackOf(*s);
    if (s->tidy)
        return s->tidy(m_settings.value(key).toString());
    // Returned as the backend holds it, not converted to the table's type: an INI file gives a
    // switch back as the text "true", which toBool() understands. Callers should convert the
    // result themselves.
    return m_settings.value(key);
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    const Setting *s = find(key);
    if (!s)
        return;
    // A null value (an empty text, say) becomes the type's null value.
    QVariant typed = value;
    // convert() works in place: for an Int setting the text "12" becomes 12, while "abc" fails, is
    // logged and leaves the stored value as it was. The null test looks at `value` and not
    // `typed`, since a failed conversion leaves `typed` null too.
    if (typed.userType() != int(s->type) && !typed.convert(s->type) && !value.isNull()) {
        // Names the key and the two types but not the value, which for some keys is a credential.
        qCritical().noquote() << QStringLiteral("Setting %1 takes a %2, not a %3")
                                     .arg(key, QLatin1String(QMetaType::typeName(s->type)), QLatin1String(value.typeName()));
        return;
    }
    if (s->tidy)
        typed = s->tidy(typed.toString());
    // QSettings may hold the change in memory for a while; sync() writes it out and tells whether
    // that worked.
    m_settings.setValue(key, typed);
}

void SettingsStore::remove(const QString &key)
{
    // The check also stops an empty key, which QSettings::remove() would take to mean every
    // setting. After a removal the key reads as its default again.
    if (find(key))
        m_settings.remove(key);
}

// True just for a value that is stored; a key that would be answered from its default gives false.
bool SettingsStore::contains(const QString &key) const
{
    return find(key) && m_settings.contains(key);
}

bool SettingsStore::sync()
{
    m_settings.sync();
    // QSettings::sync() returns nothing, so a failed write shows only in the status asked for
    // afterwards.
    return m_settings.status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings.fileName();
}

QString SettingsStore::serverAddress(const QString &address)
{
    const QString text = address.trimmed();
    // An empty address stays empty, so "none set" does not turn into "/". Tidying twice changes
    // nothing more: " host " becomes "host/" and then stays "host/", which matters as the step
    // runs both on writing and on reading.
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QVariant SettingsStore::read(const QString &key)
{
    // QSettings objects with the same names share their data within the process, so this
    // short-lived store sees what another one has set but not yet written out.
    return SettingsStore().value(key);
}

void SettingsStore::write(const QString &key, const QVariant &value)
{
    SettingsStore().setValue(key, value);
}

// Does not look at the stored value, so it tells what a key would fall back to even when it is
// set. An unknown key is logged and gives an invalid value.
QVariant SettingsStore::defaultValue(const QString &key)
{
    const Setting *s = find(key);
    return s ? fallbackOf(*s) : QVariant();
}

// Uses lookup() and not find(), so that asking about a key that may not exist logs nothing.
bool SettingsStore::isKnown(const QString &key)
{
    return lookup(key) != nullptr;
}
