/*
 * Keeps display settings in members and mirrors them to the "displaymode/" keys. The constructor
 * fills the members silently through loadSettings(); after that a setter passes its value to
 * assign(), which compares, stores and signals, and a stored setting is then written under its own
 * key. follow() feeds another instance's signals into the same assign() without the write, so one
 * instance stays the writer. getTemplate() combines the custom document or template id with the
 * product id into QML text. The template title and trigger timing live in memory only.
 */
#include "display/displaymodesettings.h"
#include "app/core/settingsstore.h"
#include "app/ravelhelper.h"
#include "display/templatebuildermodel.h"

#include <QDebug>

namespace {

// The key is wrapped without decoding, so it has to be a Latin-1 literal. The write is a static
// call, so setters need no store object of their own.
void writeKey(const char *key, const QVariant &value)
{
    SettingsStore::write(QLatin1String(key), value);
}

// Millisecond and second values are 64-bit; read them whole.
qlonglong readLong(const SettingsStore &settings, const char *key)
{
    // Text that is no number gives 0. An int would end at 2,147,483,647, which in milliseconds is
    // about 24.8 days.
    return settings.value(QLatin1String(key)).toLongLong();
}

} // namespace

// These two texts have no key in the store, so they get their starting values here; loadSettings()
// leaves them alone.
DisplayModeSettings::DisplayModeSettings(QObject *parent)
    : QObject(parent)
    , m_templatetitle(QStringLiteral("No Template Selected"))
    , m_triggertiming(QStringLiteral("Fixed"))
{
    // homescreenChanged crosses threads and reaches spies and QML.
    qRegisterMetaType<DisplayModeSettings::Homescreen>("DisplayModeSettings::Homescreen");
    // Runs inside the constructor, so the object already holds the stored values when a caller
    // first sees it.
    loadSettings();
}

// Asks for the default and not the current value, so the result stays the same after setUrl().
// Being static, it needs no instance.
QString DisplayModeSettings::defaultUrl()
{
    return SettingsStore::defaultValue(QStringLiteral("displaymode/url")).toString();
}

QString DisplayModeSettings::camera_deviceId() const
{
    qDebug() << "DisplayModeSettings::camera_deviceId requested: " << m_camera_deviceId;
    return m_camera_deviceId;
}

// Assigns the members directly. If it is called again later, bindings and followers hear nothing
// of the new values and keep what they had.
void DisplayModeSettings::loadSettings()
{
    SettingsStore settings;
    qDebug() << "Loading Settings From: " << settings.fileName();

    m_url = settings.value(QStringLiteral("displaymode/url")).toString();
    m_window = settings.value(QStringLiteral("displaymode/window")).toString();
    m_trigger = settings.value(QStringLiteral("displaymode/trigger")).toString();
    m_menuactive = settings.value(QStringLiteral("displaymode/menuactive")).toBool();
    m_menuposition = settings.value(QStringLiteral("displaymode/menuposition")).toString();
    m_delaypickup = readLong(settings, "displaymode/delaypickup");
    m_pickuplost = readLong(settings, "displaymode/pickuplost");
    m_delayrange = readLong(settings, "displaymode/delayrange");
    m_contenttimeout = settings.value(QStringLiteral("displaymode/contenttimeout")).toString();
    m_contenttimeoutms = readLong(settings, "displaymode/contenttimeoutms");
    m_menutimeoutms = readLong(settings, "displaymode/menutimeoutms");
    m_menucolour = settings.value(QStringLiteral("displaymode/menucolour")).toString();
    m_menuwidth = settings.value(QStringLiteral("displaymode/menuwidth")).toInt();
    m_menupadding = settings.value(QStringLiteral("displaymode/menupadding")).toInt();
    // Stored as a plain number: 0 is Website and 1 is Template. Text that is no number also reads
    // as 0, so it ends as Website.
    m_homescreen = static_cast<Homescreen>(settings.value(QStringLiteral("displaymode/homescreen")).toInt());
    m_template_id = settings.value(QStringLiteral("displaymode/template_id")).toInt();
    m_product_id = settings.value(QStringLiteral("displaymode/product_id")).toInt();
    m_json = settings.value(QStringLiteral("displaymode/json")).toString();
    m_keypadcode = settings.value(QStringLiteral("displaymode/keypadcode")).toString();

    m_camera_deviceId = settings.value(QStringLiteral("displaymode/camera_deviceId")).toString();
    qDebug() << "DisplayModeSettings::loadSettings: camera_deviceId: " << m_camera_deviceId;
}

// Writes the members whether they changed or not, so calling it on an instance that only follows
// another would put that instance's copies into the store.
void DisplayModeSettings::saveSettings()
{
    SettingsStore settings;
    settings.setValue(QStringLiteral("displaymode/url"), m_url);
    settings.setValue(QStringLiteral("displaymode/window"), m_window);
    settings.setValue(QStringLiteral("displaymode/trigger"), m_trigger);
    settings.setValue(QStringLiteral("displaymode/menuactive"), m_menuactive);
    settings.setValue(QStringLiteral("displaymode/menuposition"), m_menuposition);
    settings.setValue(QStringLiteral("displaymode/delaypickup"), m_delaypickup);
    settings.setValue(QStringLiteral("displaymode/pickuplost"), m_pickuplost);
    settings.setValue(QStringLiteral("displaymode/delayrange"), m_delayrange);
    settings.setValue(QStringLiteral("displaymode/contenttimeout"), m_contenttimeout);
    settings.setValue(QStringLiteral("displaymode/contenttimeoutms"), m_contenttimeoutms);
    settings.setValue(QStringLiteral("displaymode/menutimeoutms"), m_menutimeoutms);
    settings.setValue(QStringLiteral("displaymode/menucolour"), m_menucolour);
    settings.setValue(QStringLiteral("displaymode/menuwidth"), m_menuwidth);
    settings.setValue(QStringLiteral("displaymode/menupadding"), m_menupadding);
    // Written as an int to match the toInt() in loadSettings().
    settings.setValue(QStringLiteral("displaymode/homescreen"), int(m_homescreen));
    settings.setValue(QStringLiteral("displaymode/template_id"), m_template_id);
    settings.setValue(QStringLiteral("displaymode/product_id"), m_product_id);
    settings.setValue(QStringLiteral("displaymode/json"), m_json);
    settings.setValue(QStringLiteral("displaymode/camera_deviceId"), m_camera_deviceId);
    // An empty code is left out, so a bulk save does not blank a code already in the store.
    // setKeypadcode() differs: it writes an empty text too when that is a change.
    if (!m_keypadcode.isEmpty())
        settings.setValue(QStringLiteral("displaymode/keypadcode"), m_keypadcode);
}

void DisplayModeSettings::setKeypadcode(QString keypadcode)
{
    if (assign(m_keypadcode, keypadcode, &DisplayModeSettings::keypadcodeChanged))
        writeKey("displaymode/keypadcode", m_keypadcode);
}

// Member and value share one type T, so both must have exactly the same type; an int passed for a
// qlonglong member would not compile. The body is in this source file, so the template can be used
// only here.
template <typename T, typename Signal>
bool DisplayModeSettings::assign(T &member, const T &value, Signal signal)
{
    // Stopping on an equal value keeps two objects or bindings that feed each other from
    // signalling in a circle.
    if (member == value)
        return false;
    // Stored before the signal, so a directly connected slot that calls the getter sees the new
    // value. The settings store is written only after assign() returns, so such a slot would still
    // find the old value there.
    member = value;
    emit(this->*signal)(value);
    return true;
}

// Connects later changes only and copies no present values; both instances start alike when each
// has loaded the same store. This object is the context of the connections, so a slot runs on its
// thread and the connections end when either object is destroyed.
void DisplayModeSettings::follow(const DisplayModeSettings *source)
{
    if (!source || source == this)
        return;

    // Values arrive by copy, so a queued delivery carries the value that
    // was set, not whatever the source holds when the event is handled.
#define RAVEL_FOLLOW(signalName, member, type)                                                   \
    connect(source, &DisplayModeSettings::signalName, this,                                      \
            [this](type value) { assign(member, value, &DisplayModeSettings::signalName); })
    // For example, setUrl("x") on the source emits urlChanged("x"); the lambda assigns "x" here
    // and this object emits its own urlChanged, with no write. The type given must be the member's
    // exact type, because assign() deduces one T from both.
    RAVEL_FOLLOW(urlChanged, m_url, QString);
    RAVEL_FOLLOW(windowChanged, m_window, QString);
    RAVEL_FOLLOW(triggerChanged, m_trigger, QString);
    RAVEL_FOLLOW(menuactiveChanged, m_menuactive, bool);
    RAVEL_FOLLOW(menupositionChanged, m_menuposition, QString);
    RAVEL_FOLLOW(contenttimeoutChanged, m_contenttimeout, QString);
    RAVEL_FOLLOW(delaypickupChanged, m_delaypickup, qlonglong);
    RAVEL_FOLLOW(pickuplostChanged, m_pickuplost, qlonglong);
    RAVEL_FOLLOW(delayrangeChanged, m_delayrange, qlonglong);
    // Queued delivery of this enum relies on the type registration in the constructor.
    RAVEL_FOLLOW(homescreenChanged, m_homescreen, DisplayModeSettings::Homescreen);
    RAVEL_FOLLOW(template_idChanged, m_template_id, int);
    RAVEL_FOLLOW(product_idChanged, m_product_id, int);
    RAVEL_FOLLOW(jsonChanged, m_json, QString);
    RAVEL_FOLLOW(camera_deviceIdChanged, m_camera_deviceId, QString);
    RAVEL_FOLLOW(contenttimeoutmsChanged, m_contenttimeoutms, qlonglong);
    RAVEL_FOLLOW(menutimeoutmsChanged, m_menutimeoutms, qlonglong);
    RAVEL_FOLLOW(menucolourChanged, m_menucolour, QString);
    RAVEL_FOLLOW(menupaddingChanged, m_menupadding, int);
    RAVEL_FOLLOW(menuwidthChanged, m_menuwidth, int);
#undef RAVEL_FOLLOW
}

void DisplayModeSettings::setUrl(QString url)
{
    // The write takes the member and not the argument. If a slot on urlChanged calls setUrl("b")
    // during setUrl("a"), the inner call writes "b" and the outer one then writes the member,
    // again "b", so store and member agree. The other stored setters follow the same pattern.
    if (assign(m_url, url, &DisplayModeSettings::urlChanged))
        writeKey("displaymode/url", m_url);
}

void DisplayModeSettings::setWindow(QString window)
{
    if (assign(m_window, window, &DisplayModeSettings::windowChanged))
        writeKey("displaymode/window", m_window);
}

void DisplayModeSettings::setTrigger(QString trigger)
{
    if (assign(m_trigger, trigger, &DisplayModeSettings::triggerChanged))
        writeKey("displaymode/trigger", m_trigger);
}

void DisplayModeSettings::setMenuactive(bool menuactive)
{
    if (assign(m_menuactive, menuactive, &DisplayModeSettings::menuactiveChanged))
        writeKey("displaymode/menuactive", m_menuactive);
}

void DisplayModeSettings::setMenuposition(QString menuposition)
{
    if (assign(m_menuposition, menuposition, &DisplayModeSettings::menupositionChanged))
        writeKey("displaymode/menuposition", m_menuposition);
}

void DisplayModeSettings::setContenttimeout(QString contenttimeout)
{
    // This text and the millisecond value in setContenttimeoutms() are separate settings; setting
    // one does not recompute the other.
    if (assign(m_contenttimeout, contenttimeout, &DisplayModeSettings::contenttimeoutChanged))
        writeKey("displaymode/contenttimeout", m_contenttimeout);
}

void DisplayModeSettings::setDelaypickup(qlonglong delaypickup)
{
    if (assign(m_delaypickup, delaypickup, &DisplayModeSettings::delaypickupChanged))
        writeKey("displaymode/delaypickup", m_delaypickup);
}

void DisplayModeSettings::setPickuplost(qlonglong pickuplost)
{
    if (assign(m_pickuplost, pickuplost, &DisplayModeSettings::pickuplostChanged))
        writeKey("displaymode/pickuplost", m_pickuplost);
}

void DisplayModeSettings::setDelayrange(qlonglong delayrange)
{
    if (assign(m_delayrange, delayrange, &DisplayModeSettings::delayrangeChanged))
        writeKey("displaymode/delayrange", m_delayrange);
}

void DisplayModeSettings::setHomescreen(DisplayModeSettings::Homescreen homescreen)
{
    // The cast keeps the stored form a number, which is what loadSettings() reads back.
    if (assign(m_homescreen, homescreen, &DisplayModeSettings::homescreenChanged))
        writeKey("displaymode/homescreen", int(m_homescreen));
}

void DisplayModeSettings::setTemplate_id(int template_id)
{
    if (assign(m_template_id, template_id, &DisplayModeSettings::template_idChanged))
        writeKey("displaymode/template_id", m_template_id);
}

void DisplayModeSettings::setProduct_id(int product_id)
{
    if (assign(m_product_id, product_id, &DisplayModeSettings::product_idChanged))
        writeKey("displaymode/product_id", m_product_id);
}

void DisplayModeSettings::setJson(QString json)
{
    // A non-empty text here takes precedence over the template id in getTemplate(); setting it to
    // empty brings the template row back into use.
    if (assign(m_json, json, &DisplayModeSettings::jsonChanged))
        writeKey("displaymode/json", m_json);
}

void DisplayModeSettings::setTemplatetitle(QString templatetitle)
{
    // No write follows, because getTemplate() works the title out again at each call.
    assign(m_templatetitle, templatetitle, &DisplayModeSettings::templatetitleChanged);
}

void DisplayModeSettings::setCamera_deviceId(QString camera_deviceId)
{
    // Logged before the comparison, so a request that changes nothing still shows in the log.
    qDebug() << "DisplayModeSettings::setCamera_deviceId requested: " << camera_deviceId;
    if (assign(m_camera_deviceId, camera_deviceId, &DisplayModeSettings::camera_deviceIdChanged))
        writeKey("displaymode/camera_deviceId", m_camera_deviceId);
}

void DisplayModeSettings::setTriggertiming(QString triggertiming)
{
    // Held in memory only, so a new instance starts at "Fixed" again.
    assign(m_triggertiming, triggertiming, &DisplayModeSettings::triggertimingChanged);
}

void DisplayModeSettings::setContenttimeoutms(qlonglong contenttimeoutms)
{
    if (assign(m_contenttimeoutms, contenttimeoutms, &DisplayModeSettings::contenttimeoutmsChanged))
        writeKey("displaymode/contenttimeoutms", m_contenttimeoutms);
}

void DisplayModeSettings::setMenutimeoutms(qlonglong menutimeoutms)
{
    if (assign(m_menutimeoutms, menutimeoutms, &DisplayModeSettings::menutimeoutmsChanged))
        writeKey("displaymode/menutimeoutms", m_menutimeoutms);
}

void DisplayModeSettings::setMenucolour(QString menucolour)
{
    if (assign(m_menucolour, menucolour, &DisplayModeSettings::menucolourChanged))
        writeKey("displaymode/menucolour", m_menucolour);
}

void DisplayModeSettings::setMenupadding(int menupadding)
{
    if (assign(m_menupadding, menupadding, &DisplayModeSettings::menupaddingChanged))
        writeKey("displaymode/menupadding", m_menupadding);
}

void DisplayModeSettings::setMenuwidth(int menuwidth)
{
    if (assign(m_menuwidth, menuwidth, &DisplayModeSettings::menuwidthChanged))
        writeKey("displaymode/menuwidth", m_menuwidth);
}

// Also updates templatetitle, so a call can emit templatetitleChanged. With a custom document set,
// m_template_id is not looked at: json "{...}" with template id 7 gives the title "Custom" and the
// custom document.
QString DisplayModeSettings::getTemplate(bool preview)
{
    QString document;
    if (!m_json.isEmpty()) {
        qDebug() << "display mode storing custom json";
        setTemplatetitle(QStringLiteral("Custom"));
        document = m_json;
    } else {
        qDebug() << "display mode loading template: " << m_template_id;
        TemplateBuilderModel builder;
        builder.load(m_template_id);
        const QString title = builder.title();
        // An empty title from the builder is shown as the same placeholder the constructor sets.
        setTemplatetitle(title.isEmpty() ? QStringLiteral("No Template Selected") : title);
        // Copied out here because the builder is destroyed at the end of this branch.
        document = builder.json();
    }
    // The flag is inverted: getTemplate() passes false as the third argument, and
    // getTemplate(false) passes true.
    return RavelHelper::qmlFromJson(document, m_product_id, !preview, true, 1).toString();
}
