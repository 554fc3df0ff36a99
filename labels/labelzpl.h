#pragma once
// ZPL of label documents: graphic fields of pictures, the job of one label
// with placeholders for product values and the EPC, and the rules that
// fill those placeholders.

#include <QByteArrayList>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace LabelZpl {

// One picture as a ZPL graphic field.
struct Graphic
{
    int totalBytes = 0;
    int bytesPerRow = 0;
    QByteArray raw;   // the bitmap, rows of whole 32-bit words
    QString data;     // the compressed rows
    bool isNull() const { return bytesPerRow == 0; }
};

// Scales the picture to width × height dots (ignoring its aspect ratio,
// nearest pixel) and makes one bit per dot, 1 for black (grey below 128).
// A picture that is null or scales to nothing gives a null graphic.
Graphic encode(const QImage &image, int width, int height);
// "^FO<x>,<y>^GFA,<total>,<total>,<per row>,<data>^FS"; empty for a null graphic.
QString graphicField(const Graphic &graphic, int x, int y);

// The placeholder of a product value, the EPC or a catalogue value.
QString placeholder(const QString &name);
// The names of the placeholders in a text, each once.
QSet<QString> placeholderNames(const QString &text);

// Field data that stays data: a value holding "^", "~" or "_" (the hex
// escape character) is written hex-escaped behind ^FH.
bool needsEscape(const QString &value);
QString escaped(const QString &value);
// "^FD" and the value, with "^FH" in front when the value needs escapes.
QString fieldData(const QString &value);
// Replaces every occurrence of `searched` by `value`; when the value needs
// escapes it is written escaped and its field gets ^FH.
void replaceInFields(QString &text, const QString &searched, const QString &value);

struct JobSettings
{
    int dpi = 203;
    int xoffset = 0;
    int yoffset = 0;
    QString font = QStringLiteral("A");
};

// The picture of an image zone's stored source; a null image when it
// cannot be had.
using ImageLoader = std::function<QImage(const QString &source)>;

// Stands in a job for the data of a picture kept apart.
inline QChar graphicMark() { return QChar(0x0001); }

// The job of one label from the text of a label document. `fieldNames`,
// when given, receives the name of each field's data (^FD) in job order:
// the zone's title, else its product value ("title", "gtin", ...).
// `graphics`, when given, receives the data of each picture in job order,
// and the job holds graphicMark() in its place; when the job's other text
// holds the mark itself, the data stays in the job and `graphics` is empty.
QString buildJob(const QString &document, const JobSettings &settings, const ImageLoader &loadImage,
                 QStringList *fieldNames = nullptr, QByteArrayList *graphics = nullptr);
// A job with each mark replaced by the next of `graphics`.
QString withGraphics(const QString &job, const QByteArrayList &graphics);

// Why a label document cannot be printed (no document, not readable, a
// width or height of 0 or less, no zone that prints); empty when it can.
QString documentProblem(const QString &document);

// Longest field data a printer takes (^FD), in bytes as sent.
constexpr int maxFieldBytes = 3072;
// The name of the first field of a filled label whose data is longer than
// maxFieldBytes in UTF-8, with its size; empty when every field fits.
QString oversizedField(const QString &label, const QStringList &fieldNames, int *bytes = nullptr);

// The barcode text of a GTIN.
QString gtinText(qlonglong gtin);
// A formatted price as ZPL field data with its character set.
QString priceText(const QString &formattedPrice);

// The catalogue placeholder names, in filling order.
const QStringList &catalogueNames();

} // namespace LabelZpl
