/*
 * Holds the label settings as Qt properties around a print queue that lives as long as the dialog.
 * Reads go straight to the fields; writes go through the slots, which compare, store and signal,
 * but touch neither the settings store nor the database. The constructor and saveSettings are
 * protected, so a derived class is what gets created and what decides when the current values are
 * made permanent. Until saveSettings runs, changes are held in memory and are lost with the
 * object.
 */
#pragma once
// What the label printer and its stand-in share: the print queue and the
// label settings ("printer/..." in the settings store), read once when the
// object is made and written at the start of every print run.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "models/stock/productquantitytablemodel.h"

// The property names are also used as text: saveSettings looks them up by name to read their
// values and uses them as store keys. Renaming one here needs the same change in that list and in
// loadSettings, and a value stored under the old key is no longer found.
class LabelPrinter : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(ProductQuantityTableModel *queuedproducts READ queuedproducts NOTIFY queuedproductsChanged)
    Q_PROPERTY(QString labelfirst READ labelfirst WRITE setLabelfirst NOTIFY labelfirstChanged)
    Q_PROPERTY(QString labelsecond READ labelsecond WRITE setLabelsecond NOTIFY labelsecondChanged)
    Q_PROPERTY(QString labelthird READ labelthird WRITE setLabelthird NOTIFY labelthirdChanged)
    Q_PROPERTY(QString labelfourth READ labelfourth WRITE setLabelfourth NOTIFY labelfourthChanged)
    Q_PROPERTY(bool labelbarcode READ labelbarcode WRITE setLabelbarcode NOTIFY labelbarcodeChanged)
    Q_PROPERTY(QString labelcurrency READ labelcurrency WRITE setLabelcurrency NOTIFY labelcurrencyChanged)
    Q_PROPERTY(QString labellogo READ labellogo WRITE setLabellogo NOTIFY labellogoChanged)
    Q_PROPERTY(QString labelcustomlogo READ labelcustomlogo WRITE setLabelcustomlogo NOTIFY labelcustomlogoChanged)
    Q_PROPERTY(QString labelsize READ labelsize WRITE setLabelsize NOTIFY labelsizeChanged)
    Q_PROPERTY(QString labeldpi READ labeldpi WRITE setLabeldpi NOTIFY labeldpiChanged)
    Q_PROPERTY(QString labelfont READ labelfont WRITE setLabelfont NOTIFY labelfontChanged)
    Q_PROPERTY(QString labelfontwidth READ labelfontwidth WRITE setLabelfontwidth NOTIFY labelfontwidthChanged)
    Q_PROPERTY(QString labelfontheight READ labelfontheight WRITE setLabelfontheight NOTIFY labelfontheightChanged)
    Q_PROPERTY(QString labellineheight READ labellineheight WRITE setLabellineheight NOTIFY labellineheightChanged)
    Q_PROPERTY(QString labelxoffset READ labelxoffset WRITE setLabelxoffset NOTIFY labelxoffsetChanged)
    Q_PROPERTY(QString labelyoffset READ labelyoffset WRITE setLabelyoffset NOTIFY labelyoffsetChanged)
    Q_PROPERTY(QString labelbarcodeformat READ labelbarcodeformat WRITE setLabelbarcodeformat NOTIFY labelbarcodeformatChanged)
    Q_PROPERTY(QString labelbarcodefield READ labelbarcodefield WRITE setLabelbarcodefield NOTIFY labelbarcodefieldChanged)
    Q_PROPERTY(int label_id READ label_id WRITE setLabel_id NOTIFY label_idChanged)

public:
    ~LabelPrinter() override;

    // The pointer stays owned by the dialog: callers must not delete it or keep it after the
    // dialog is gone.
    ProductQuantityTableModel *queuedproducts() const { return m_queuedproducts; }
    QString labelfirst() const { return m_labelfirst; }
    QString labelsecond() const { return m_labelsecond; }
    QString labelthird() const { return m_labelthird; }
    QString labelfourth() const { return m_labelfourth; }
    bool labelbarcode() const { return m_labelbarcode; }
    QString labelcurrency() const { return m_labelcurrency; }
    QString labellogo() const { return m_labellogo; }
    QString labelcustomlogo() const { return m_labelcustomlogo; }
    QString labelsize() const { return m_labelsize; }
    QString labelfont() const { return m_labelfont; }
    QString labelfontwidth() const { return m_labelfontwidth; }
    QString labelfontheight() const { return m_labelfontheight; }
    QString labellineheight() const { return m_labellineheight; }
    QString labelbarcodeformat() const { return m_labelbarcodeformat; }
    QString labelbarcodefield() const { return m_labelbarcodefield; }
    QString labelxoffset() const { return m_labelxoffset; }
    QString labelyoffset() const { return m_labelyoffset; }
    QString labeldpi() const { return m_labeldpi; }
    // May be 0 or name a label deleted since it was chosen; saveSettings settles it, so read it
    // for printing after that call.
    int label_id() const { return m_label_id; }

signals:
    // The base class's own methods do not emit this.
    void printed();
    // The base class sets the queue pointer once, in its constructor, and does not emit this
    // signal.
    void queuedproductsChanged();
    // The change signals take their value as plain QString, bool or int, not by reference:
    // change() expects a signal of type void(T), and a const reference here would not compile.
    void labelfirstChanged(QString labelfirst);
    void labelsecondChanged(QString labelsecond);
    void labelthirdChanged(QString labelthird);
    void labelfourthChanged(QString labelfourth);
    void labelbarcodeChanged(bool labelbarcode);
    void labelcurrencyChanged(QString labelcurrency);
    void labellogoChanged(QString labellogo);
    void labelcustomlogoChanged(QString labelcustomlogo);
    void labelsizeChanged(QString labelsize);
    void labelfontChanged(QString labelfont);
    void labelfontwidthChanged(QString labelfontwidth);
    void labelfontheightChanged(QString labelfontheight);
    void labellineheightChanged(QString labellineheight);
    void labelbarcodeformatChanged(QString labelbarcodeformat);
    void labelbarcodefieldChanged(QString labelbarcodefield);
    void labelxoffsetChanged(QString labelxoffset);
    void labelyoffsetChanged(QString labelyoffset);
    void labeldpiChanged(QString labeldpi);
    void label_idChanged(int label_id);

public slots:
    // The setters take values as they come, with no check of range or format, and do nothing when
    // the value is unchanged.
    void setLabelfirst(const QString &labelfirst);
    void setLabelsecond(const QString &labelsecond);
    void setLabelthird(const QString &labelthird);
    void setLabelfourth(const QString &labelfourth);
    void setLabelbarcode(bool labelbarcode);
    void setLabelcurrency(const QString &labelcurrency);
    void setLabellogo(const QString &labellogo);
    void setLabelcustomlogo(const QString &labelcustomlogo);
    void setLabelsize(const QString &labelsize);
    void setLabelfont(const QString &labelfont);
    void setLabelfontwidth(const QString &labelfontwidth);
    void setLabelfontheight(const QString &labelfontheight);
    void setLabellineheight(const QString &labellineheight);
    void setLabelbarcodeformat(const QString &labelbarcodeformat);
    void setLabelbarcodefield(const QString &labelbarcodefield);
    void setLabelxoffset(const QString &labelxoffset);
    void setLabelyoffset(const QString &labelyoffset);
    void setLabeldpi(const QString &labeldpi);
    // Accepts an id that names no live label; the check waits until saveSettings.
    void setLabel_id(int label_id);

protected:
    // Makes the queue and reads the stored settings.
    explicit LabelPrinter(QWidget *parent = nullptr);

    // Writes every persisted setting, makes a `label_id` that names no live
    // label the first live label (without a change signal), writes it, and
    // logs each key with its value.
    void saveSettings();

    // Created in the constructor with this dialog as parent, so it is already set when a derived
    // class's constructor body runs.
    ProductQuantityTableModel *m_queuedproducts = nullptr;

    QString m_labelfirst;
    QString m_labelsecond;
    QString m_labelthird;
    QString m_labelfourth;
    bool m_labelbarcode = false;
    QString m_labelcurrency;
    QString m_labellogo;
    QString m_labelcustomlogo;
    QString m_labelsize;
    QString m_labelfont;
    QString m_labelfontwidth;
    QString m_labelfontheight;
    QString m_labellineheight;
    QString m_labelbarcodeformat;
    QString m_labelbarcodefield;
    // Offsets and dpi are held as text, so code that computes with them must convert them and deal
    // with text that is no number.
    QString m_labelxoffset;
    QString m_labelyoffset;
    QString m_labeldpi;
    // 0 means no label chosen; saveSettings then takes the first live one.
    int m_label_id = 0;

private:
    // Called once, from the constructor, to overwrite the fields.
    void loadSettings();
    // The body stands in labelprinter.cpp, so it can be used there alone. T is worked out from the
    // field, the value and the signal together, which must agree on it: QString, bool or int.
    template <typename T>
    void change(T &field, const T &value, void (LabelPrinter::*changed)(T));
};
