/*
 * Declares the object that QML binds to for display settings and that other instances can follow.
 * A property write lands in a slot, which compares, stores and signals through the private
 * assign(); the getters read members and do not touch the store. Construction loads the members,
 * so no separate loadSettings() call is needed before use. An instance tied to another with
 * follow() takes its changes from the signals, which is why those carry the new value.
 */
#pragma once
// Display-mode settings: home screen, display window, tag trigger, content
// and menu time-outs, menu look and the security camera. Stored values live
// under "displaymode/" in the settings store; each setter writes its key at
// once when the value changes, loadSettings() assigns without signals.

#include <QObject>
#include <QString>

class DisplayModeSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Homescreen homescreen READ homescreen WRITE setHomescreen NOTIFY homescreenChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString trigger READ trigger WRITE setTrigger NOTIFY triggerChanged)
    Q_PROPERTY(bool menuactive READ menuactive WRITE setMenuactive NOTIFY menuactiveChanged)
    Q_PROPERTY(QString menuposition READ menuposition WRITE setMenuposition NOTIFY menupositionChanged)
    Q_PROPERTY(qlonglong menutimeoutms READ menutimeoutms WRITE setMenutimeoutms NOTIFY menutimeoutmsChanged)
    Q_PROPERTY(QString menucolour READ menucolour WRITE setMenucolour NOTIFY menucolourChanged)
    Q_PROPERTY(int menuwidth READ menuwidth WRITE setMenuwidth NOTIFY menuwidthChanged)
    Q_PROPERTY(int menupadding READ menupadding WRITE setMenupadding NOTIFY menupaddingChanged)
    Q_PROPERTY(QString contenttimeout READ contenttimeout WRITE setContenttimeout NOTIFY contenttimeoutChanged)
    Q_PROPERTY(qlonglong contenttimeoutms READ contenttimeoutms WRITE setContenttimeoutms NOTIFY contenttimeoutmsChanged)
    Q_PROPERTY(qlonglong delaypickup READ delaypickup WRITE setDelaypickup NOTIFY delaypickupChanged)
    Q_PROPERTY(qlonglong pickuplost READ pickuplost WRITE setPickuplost NOTIFY pickuplostChanged)
    Q_PROPERTY(qlonglong delayrange READ delayrange WRITE setDelayrange NOTIFY delayrangeChanged)
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(QString templatetitle READ templatetitle WRITE setTemplatetitle NOTIFY templatetitleChanged)
    Q_PROPERTY(QString camera_deviceId READ camera_deviceId WRITE setCamera_deviceId NOTIFY camera_deviceIdChanged)
    Q_PROPERTY(QString triggertiming READ triggertiming WRITE setTriggertiming NOTIFY triggertimingChanged)
    // The code of the display's hidden settings corner ("displaymode/keypadcode").
    Q_PROPERTY(QString keypadcode READ keypadcode WRITE setKeypadcode NOTIFY keypadcodeChanged)

public:
    // The numbers are what the store holds, so an existing value must keep its number; renumbering
    // would change the meaning of settings already saved.
    enum Homescreen { Website = 0, Template = 1 };
    // Makes the names known to the meta-object system, so QML can write
    // DisplayModeSettings.Template once the type is registered there.
    Q_ENUM(Homescreen)

    explicit DisplayModeSettings(QObject *parent = nullptr);

    // Makes this instance follow `source`: every change of a stored value
    // there is assigned here (on this object's thread, signalled, not
    // written: the source writes the store). Used by the tag-trigger engine
    // so that settings-page changes reach it while the program runs.
    void follow(const DisplayModeSettings *source);

    Homescreen homescreen() const { return m_homescreen; }
    QString url() const { return m_url; }
    QString window() const { return m_window; }
    QString trigger() const { return m_trigger; }
    bool menuactive() const { return m_menuactive; }
    QString menuposition() const { return m_menuposition; }
    qlonglong menutimeoutms() const { return m_menutimeoutms; }
    QString menucolour() const { return m_menucolour; }
    int menuwidth() const { return m_menuwidth; }
    int menupadding() const { return m_menupadding; }
    QString contenttimeout() const { return m_contenttimeout; }
    qlonglong contenttimeoutms() const { return m_contenttimeoutms; }
    qlonglong delaypickup() const { return m_delaypickup; }
    qlonglong pickuplost() const { return m_pickuplost; }
    qlonglong delayrange() const { return m_delayrange; }
    int template_id() const { return m_template_id; }
    int product_id() const { return m_product_id; }
    QString json() const { return m_json; }
    QString templatetitle() const { return m_templatetitle; }
    // Defined in the source file because each read is also logged.
    QString camera_deviceId() const;
    QString triggertiming() const { return m_triggertiming; }
    QString keypadcode() const { return m_keypadcode; }

    // Gives the default address, not the one in use; url() gives that.
    static QString defaultUrl();

    // The home-screen template's QML text: the custom document when one is
    // set, else the template row; a static preview unless `preview` is false.
    Q_INVOKABLE QString getTemplate(bool preview = true);

signals:
    // The parameter types match the members' types exactly. follow() hands the value on to
    // assign(), which takes one type for both, so changing a type here means changing the member
    // and the follow() entry too.
    void urlChanged(QString url);
    void windowChanged(QString window);
    void triggerChanged(QString trigger);
    void menuactiveChanged(bool menuactive);
    void menupositionChanged(QString menuposition);
    void contenttimeoutChanged(QString contenttimeout);
    void delaypickupChanged(qlonglong delaypickup);
    void pickuplostChanged(qlonglong pickuplost);
    void delayrangeChanged(qlonglong delayrange);
    // The type is written with its class name so that it matches the name registered in the
    // constructor; queued connections look the type up by that text.
    void homescreenChanged(DisplayModeSettings::Homescreen homescreen);
    void template_idChanged(int template_id);
    void product_idChanged(int product_id);
    void jsonChanged(QString json);
    void templatetitleChanged(QString templatetitle);
    void camera_deviceIdChanged(QString camera_deviceId);
    void triggertimingChanged(QString triggertiming);
    void contenttimeoutmsChanged(qlonglong contenttimeoutms);
    void menutimeoutmsChanged(qlonglong menutimeoutms);
    void menucolourChanged(QString menucolour);
    void menupaddingChanged(int menupadding);
    void menuwidthChanged(int menuwidth);
    void keypadcodeChanged(QString keypadcode);

public slots:
    // Replaces the members without signals, so it suits start-up; a later call leaves bindings
    // showing the earlier values.
    void loadSettings();
    // Writes the whole stored set at once, while the setters below write single keys. It is not
    // needed after a setter.
    void saveSettings();

    void setUrl(QString url);
    void setWindow(QString window);
    void setTrigger(QString trigger);
    void setMenuactive(bool menuactive);
    void setMenuposition(QString menuposition);
    void setContenttimeout(QString contenttimeout);
    void setDelaypickup(qlonglong delaypickup);
    void setPickuplost(qlonglong pickuplost);
    void setDelayrange(qlonglong delayrange);
    void setHomescreen(DisplayModeSettings::Homescreen homescreen);
    void setTemplate_id(int template_id);
    void setProduct_id(int product_id);
    void setJson(QString json);
    // Changes memory only. getTemplate() calls it with the title of what it has just built, so a
    // title set from outside lasts until that next call.
    void setTemplatetitle(QString templatetitle);
    void setCamera_deviceId(QString camera_deviceId);
    // Also memory only; the value is gone when the instance is.
    void setTriggertiming(QString triggertiming);
    void setContenttimeoutms(qlonglong contenttimeoutms);
    void setMenutimeoutms(qlonglong menutimeoutms);
    void setMenucolour(QString menucolour);
    void setMenupadding(int menupadding);
    void setMenuwidth(int menuwidth);
    void setKeypadcode(QString keypadcode);

private:
    // Stores `value` in `member` and signals; true when it changed.
    template <typename T, typename Signal>
    bool assign(T &member, const T &value, Signal signal);

    // The values given here and below hold only until the constructor calls loadSettings(), apart
    // from the two texts that have no stored key.
    Homescreen m_homescreen = Website;
    QString m_url;
    QString m_window;
    QString m_trigger;
    bool m_menuactive = false;
    QString m_menuposition;
    // 64-bit, as are the other time values, so a long time-out in milliseconds is not cut to int
    // range.
    qlonglong m_menutimeoutms = 0;
    QString m_menucolour;
    int m_menuwidth = 0;
    int m_menupadding = 0;
    // Kept beside the millisecond value below and not derived from it; a caller that wants both
    // changed sets both.
    QString m_contenttimeout;
    qlonglong m_contenttimeoutms = 0;
    qlonglong m_delaypickup = 0;
    qlonglong m_pickuplost = 0;
    qlonglong m_delayrange = 0;
    // Used by getTemplate() only while m_json is empty.
    int m_template_id = 0;
    // Passed to the QML conversion with either kind of document, custom or template row.
    int m_product_id = 0;
    QString m_json;
    // Set by the constructor and by getTemplate(), and never read from the store.
    QString m_templatetitle;
    QString m_camera_deviceId;
    QString m_triggertiming;
    // Empty counts as "no code" for saveSettings(), which then leaves the stored key as it is.
    QString m_keypadcode;
};
