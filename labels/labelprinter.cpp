/*
 * Keeps the label settings in step between the dialog's properties, the settings store and the
 * labels table. The constructor fills the fields from the store; the setters then change them in
 * memory through one shared template, which signals real changes. saveSettings goes the other way:
 * it reads each listed property by name, writes it, and checks the chosen label against the
 * database before writing its id last. A new setting therefore needs a property, a line in
 * loadSettings and an entry in the list of names.
 */
#include "labelprinter.h"

#include "app/core/database.h"
#include "app/core/settingsstore.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// The persisted properties except label_id, in the order they are written.
const QStringList &names()
{
    // Each entry is both the Q_PROPERTY name and the key after "printer/". It must match the
    // property exactly, because property() gives an invalid value for an unknown name and that
    // would be stored.
    static const QStringList list = {
        QStringLiteral("labelfirst"),      QStringLiteral("labelsecond"),     QStringLiteral("labelthird"),
        QStringLiteral("labelfourth"),     QStringLiteral("labelbarcode"),    QStringLiteral("labelcurrency"),
        QStringLiteral("labellogo"),       QStringLiteral("labelcustomlogo"), QStringLiteral("labelsize"),
        QStringLiteral("labeldpi"),        QStringLiteral("labelfont"),       QStringLiteral("labelfontwidth"),
        QStringLiteral("labelfontheight"), QStringLiteral("labellineheight"), QStringLiteral("labelxoffset"),
        QStringLiteral("labelyoffset"),    QStringLiteral("labelbarcodeformat"), QStringLiteral("labelbarcodefield"),
    };
    return list;
}

// The stored value of a persisted property, or its default.
QVariant stored(const char *name)
{
    // "labelsize" is read from "printer/labelsize", the key saveSettings builds too; the two
    // prefixes must stay equal.
    return SettingsStore::read(QStringLiteral("printer/") + QLatin1String(name));
}

} // namespace

LabelPrinter::LabelPrinter(QWidget *parent)
    : QDialog(parent)
{
    // The dialog is the parent of the queue and deletes it.
    m_queuedproducts = new ProductQuantityTableModel(this);
    loadSettings();
}

LabelPrinter::~LabelPrinter() = default;

// Fills the fields directly rather than through the setters, so no change signals go out.
void LabelPrinter::loadSettings()
{
    m_labelfirst = stored("labelfirst").toString();
    m_labelsecond = stored("labelsecond").toString();
    m_labelthird = stored("labelthird").toString();
    m_labelfourth = stored("labelfourth").toString();
    m_labelbarcode = stored("labelbarcode").toBool();
    m_labelcurrency = stored("labelcurrency").toString();
    m_labellogo = stored("labellogo").toString();
    m_labelcustomlogo = stored("labelcustomlogo").toString();
    m_labelsize = stored("labelsize").toString();
    m_labeldpi = stored("labeldpi").toString();
    m_labelfont = stored("labelfont").toString();
    m_labelfontwidth = stored("labelfontwidth").toString();
    m_labelfontheight = stored("labelfontheight").toString();
    m_labellineheight = stored("labellineheight").toString();
    m_labelxoffset = stored("labelxoffset").toString();
    m_labelyoffset = stored("labelyoffset").toString();
    m_labelbarcodeformat = stored("labelbarcodeformat").toString();
    m_labelbarcodefield = stored("labelbarcodefield").toString();
    // Text that is no number gives 0, which means no label is chosen.
    m_label_id = stored("label_id").toInt();
}

void LabelPrinter::saveSettings()
{
    SettingsStore store;
    QStringList lines;
    // label_id is left out of this loop because it must be checked against the table first.
    for (const QString &name : names()) {
        const QString key = QStringLiteral("printer/") + name;
        const QVariant value = property(name.toLatin1().constData());
        store.setValue(key, value);
        lines << key + QStringLiteral(": ") + value.toString();
    }
    // A label that is gone or deleted is no choice: the first live label
    // prints, as the label chooser shows it.
    if (m_label_id != 0) {
        // A failed query counts like a missing label. Example: id 7 with status 1 finds no row,
        // becomes 0, and ends as 3 if the first live row is label 3.
        QSqlQuery live(Database::connection());
        live.prepare(QStringLiteral("SELECT 1 FROM labels WHERE label_id=:label_id AND status=0"));
        live.bindValue(QStringLiteral(":label_id"), m_label_id);
        if (!live.exec() || !live.next())
            m_label_id = 0;
    }
    // Covers both an id that was never chosen and one just cleared above. With no live label, or a
    // failed query, the id stays 0 and 0 is stored. The query has no ORDER BY, so the database
    // decides which row is first.
    if (m_label_id == 0) {
        QSqlQuery query(Database::connection());
        if (query.exec(QStringLiteral("SELECT label_id FROM labels WHERE status=0 LIMIT 1")) && query.next())
            m_label_id = query.value(0).toInt();
    }
    store.setValue(QStringLiteral("printer/label_id"), m_label_id);
    lines << QStringLiteral("printer/label_id: ") + QString::number(m_label_id);
    for (const QString &line : qAsConst(lines))
        qDebug().noquote() << line;
}

// Does the work of the setters: an equal value returns early without a signal, which also stops
// two properties that set each other from signalling forever.
template <typename T>
void LabelPrinter::change(T &field, const T &value, void (LabelPrinter::*changed)(T))
{
    if (field == value)
        return;
    // Stored before the signal, so a slot that reads the property sees the new value.
    field = value;
    emit(this->*changed)(field);
}

void LabelPrinter::setLabelfirst(const QString &v) { change(m_labelfirst, v, &LabelPrinter::labelfirstChanged); }
void LabelPrinter::setLabelsecond(const QString &v) { change(m_labelsecond, v, &LabelPrinter::labelsecondChanged); }
void LabelPrinter::setLabelthird(const QString &v) { change(m_labelthird, v, &LabelPrinter::labelthirdChanged); }
void LabelPrinter::setLabelfourth(const QString &v) { change(m_labelfourth, v, &LabelPrinter::labelfourthChanged); }
void LabelPrinter::setLabelbarcode(bool v) { change(m_labelbarcode, v, &LabelPrinter::labelbarcodeChanged); }
void LabelPrinter::setLabelcurrency(const QString &v) { change(m_labelcurrency, v, &LabelPrinter::labelcurrencyChanged); }
void LabelPrinter::setLabellogo(const QString &v) { change(m_labellogo, v, &LabelPrinter::labellogoChanged); }
void LabelPrinter::setLabelcustomlogo(const QString &v) { change(m_labelcustomlogo, v, &LabelPrinter::labelcustomlogoChanged); }
void LabelPrinter::setLabelsize(const QString &v) { change(m_labelsize, v, &LabelPrinter::labelsizeChanged); }
void LabelPrinter::setLabelfont(const QString &v) { change(m_labelfont, v, &LabelPrinter::labelfontChanged); }
void LabelPrinter::setLabelfontwidth(const QString &v) { change(m_labelfontwidth, v, &LabelPrinter::labelfontwidthChanged); }
void LabelPrinter::setLabelfontheight(const QString &v) { change(m_labelfontheight, v, &LabelPrinter::labelfontheightChanged); }
void LabelPrinter::setLabellineheight(const QString &v) { change(m_labellineheight, v, &LabelPrinter::labellineheightChanged); }
void LabelPrinter::setLabelbarcodeformat(const QString &v)
{
    change(m_labelbarcodeformat, v, &LabelPrinter::labelbarcodeformatChanged);
}
void LabelPrinter::setLabelbarcodefield(const QString &v)
{
    change(m_labelbarcodefield, v, &LabelPrinter::labelbarcodefieldChanged);
}
void LabelPrinter::setLabelxoffset(const QString &v) { change(m_labelxoffset, v, &LabelPrinter::labelxoffsetChanged); }
void LabelPrinter::setLabelyoffset(const QString &v) { change(m_labelyoffset, v, &LabelPrinter::labelyoffsetChanged); }
void LabelPrinter::setLabeldpi(const QString &v) { change(m_labeldpi, v, &LabelPrinter::labeldpiChanged); }
void LabelPrinter::setLabel_id(int v) { change(m_label_id, v, &LabelPrinter::label_idChanged); }
