/*
 * Turns a JSON label document into a ZPL print job and fills it with data. documentProblem tells
 * whether a document can be printed; buildJob then writes one piece of ZPL per printable zone,
 * with marked placeholders where product data belongs. placeholderNames lists what a text still
 * needs, replaceInFields puts values in, and oversizedField finds data too long for a field.
 * Pictures can be kept apart from the job as single marks, so that the text work does not run over
 * their data, and withGraphics puts them back in the same order.
 */
#include "labelzpl.h"

#include "app/ravelhelper.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace LabelZpl {

namespace {

// Lengths of the document are dots of a 300-dpi grid, scaled in single
// precision as the printer's own tools do.
int floorScaled(double v, float s) { return int(std::floor(float(v) * s)); }
// Rounding up keeps a length above zero at one dot or more. At 203 dpi the scale is about 0.677,
// so 100 grid dots give 68 here and 67 from floorScaled.
int ceilScaled(double v, float s) { return int(std::ceil(float(v) * s)); }

// A zone number: the nearest whole number, or whole-number text.
double zoneNumber(const QJsonObject &zone, const QString &key)
{
    // A missing key or another JSON type gives 0, and so does text that is not a whole number: "
    // 12 " is 12, but "12.5" is 0.
    const QJsonValue v = zone.value(key);
    if (v.isDouble())
        return double(qRound64(v.toDouble()));
    if (v.isString())
        return v.toString().trimmed().toLongLong();
    return 0;
}

bool zoneFlag(const QJsonObject &zone, const QString &key)
{
    // Other types follow QVariant: a number other than 0 is true, the texts "0", "false" and ""
    // are false, and a missing key is false.
    const QJsonValue v = zone.value(key);
    if (v.isBool())
        return v.toBool();
    return v.toVariant().toBool();
}

QString compressRow(const QString &row)
{
    // In ZPL hex data a comma fills the rest of the row with zeros and an exclamation mark fills
    // it with ones. "00FF0000" becomes "00FF,", "00FFFFFF" becomes "00!", and a blank row is just
    // ",". A row that ends in another digit stays whole.
    QString r = row;
    if (r.endsWith(QLatin1Char('0'))) {
        int n = r.size();
        while (n > 0 && r.at(n - 1) == QLatin1Char('0'))
            --n;
        r = r.left(n) + QLatin1Char(',');
    } else if (r.endsWith(QLatin1Char('F'))) {
        int n = r.size();
        while (n > 0 && r.at(n - 1) == QLatin1Char('F'))
            --n;
        r = r.left(n) + QLatin1Char('!');
    }
    return r;
}

QJsonObject labelObject(const QString &document)
{
    // A document that does not parse, or has no "label" object, gives an empty object instead of
    // an error; documentProblem is where that is reported.
    return QJsonDocument::fromJson(document.toUtf8()).object().value(QStringLiteral("label")).toObject();
}

bool printsZone(const QString &type)
{
    // Must name the same types that buildJob has branches for, or documentProblem would accept a
    // label that prints nothing or refuse one that prints.
    return type == QLatin1String("text") || type == QLatin1String("prodtext") || type == QLatin1String("image")
           || type == QLatin1String("barcode");
}

// What a field is called in a message: the zone's own name, else its value.
QString fieldName(const QJsonObject &zone, const QString &value)
{
    const QString title = zone.value(QStringLiteral("title")).toVariant().toString().trimmed();
    return title.isEmpty() ? value : title;
}

} // namespace

// Stretches the image to exactly the given dots, without keeping its proportions, and packs it at
// one bit per dot, where a set bit is black. A null image or a size of 0 or less gives a Graphic
// with nothing filled in.
Graphic encode(const QImage &image, int width, int height)
{
    Graphic g;
    if (image.isNull() || width <= 0 || height <= 0)
        return g;
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    if (scaled.isNull() || scaled.width() <= 0 || scaled.height() <= 0)
        return g;
    const int w = scaled.width();
    const int rows = scaled.height();
    // Rows are padded to whole groups of 4 bytes: 32 dots take 4 bytes, 33 take 8. The padding
    // bits stay 0 and so print white.
    g.bytesPerRow = ((w + 31) / 32) * 4;
    g.totalBytes = g.bytesPerRow * rows;
    g.raw = QByteArray(g.totalBytes, '\0');
    for (int y = 0; y < rows; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        // The leftmost dot is the highest bit: dot 10 falls in byte 1 with mask 0x80 >> 2 = 0x20.
        uchar *out = reinterpret_cast<uchar *>(g.raw.data()) + y * g.bytesPerRow;
        for (int x = 0; x < w; ++x) {
            // The colour decides, not the alpha channel.
            if (qGray(line[x]) < 128)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    const QString hex = QString::fromLatin1(g.raw.toHex().toUpper());
    QString kept;
    const int digitsPerRow = 2 * g.bytesPerRow;
    g.data.reserve(hex.size());
    for (int y = 0; y < rows; ++y) {
        const QString row = compressRow(hex.mid(y * digitsPerRow, digitsPerRow));
        // A colon repeats the row before it, so the first row cannot use one. `kept` needs no
        // update here, as the repeated row equals it.
        if (y > 0 && row == kept) {
            g.data += QLatin1Char(':');
        } else {
            g.data += row;
            kept = row;
        }
    }
    return g;
}

QString graphicField(const Graphic &graphic, int x, int y)
{
    // The byte total stands twice because ZPL asks for the size of the sent data and of the whole
    // graphic. A picture of 100 x 50 dots has 16 bytes per row and 800 in total: ^GFA,800,800,16.
    if (graphic.isNull())
        return QString();
    return QStringLiteral("^FO%1,%2^GFA,%3,%3,%4,%5^FS")
        .arg(x)
        .arg(y)
        .arg(graphic.totalBytes)
        .arg(graphic.bytesPerRow)
        .arg(graphic.data);
}

namespace {
const QLatin1String kOpen("*#!@");
const QLatin1String kClose("@!#*");
} // namespace

// The name "gtin" becomes "*#!@gtin@!#*". This is the text to pass to replaceInFields as the
// searched text.
QString placeholder(const QString &name)
{
    return kOpen + name + kClose;
}

// Collects the names between the marks, each once however often it occurs. An opening mark without
// a closing one ends the search.
QSet<QString> placeholderNames(const QString &text)
{
    QSet<QString> names;
    int at = text.indexOf(kOpen);
    while (at >= 0) {
        const int start = at + kOpen.size();
        const int end = text.indexOf(kClose, start);
        if (end < 0)
            break;
        names.insert(text.mid(start, end - start));
        at = text.indexOf(kOpen, end + kClose.size());
    }
    return names;
}

// ^ and ~ start ZPL commands, and _ starts a hex escape in a field under ^FH, so none of them can
// stand as plain data there.
bool needsEscape(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c == QLatin1Char('_'))
            return true;
    }
    return false;
}

// "A_B^" becomes "A_5FB_5E". Apply it once to raw data: a second pass would escape the underscores
// of the first.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == QLatin1Char('^'))
            out += QLatin1String("_5E");
        else if (c == QLatin1Char('~'))
            out += QLatin1String("_7E");
        else if (c == QLatin1Char('_'))
            out += QLatin1String("_5F");
        else
            out += c;
    }
    return out;
}

// ^FH has to come before its ^FD, and is added only for data that needs it.
QString fieldData(const QString &value)
{
    if (needsEscape(value))
        return QStringLiteral("^FH^FD") + escaped(value);
    return QStringLiteral("^FD") + value;
}

// Puts a value in place of each occurrence of the searched text. A value without special
// characters is a plain replacement; otherwise the field around it must also be switched to hex
// escapes. With "A^B", "^FD*#!@sku@!#*^FS" becomes "^FH^FDA_5EB^FS".
void replaceInFields(QString &text, const QString &searched, const QString &value)
{
    if (!needsEscape(value)) {
        text.replace(searched, value);
        return;
    }
    const QString safe = escaped(value);
    int from = 0;
    while (true) {
        const int at = text.indexOf(searched, from);
        if (at < 0)
            break;
        text.replace(at, searched.size(), safe);
        // Continues after the inserted value, so that a value containing the searched text is not
        // filled again.
        from = at + safe.size();
        // The field this data belongs to reads hex escapes: its other data
        // holds none of the escaped characters (such data already has ^FH).
        const int fd = text.lastIndexOf(QLatin1String("^FD"), at);
        if (fd >= 0 && !text.midRef(fd, at - fd).contains(QLatin1String("^FS"))
            && !(fd >= 3 && text.midRef(fd - 3, 3) == QLatin1String("^FH"))) {
            // Reached when the nearest ^FD is still open at this place and has no ^FH yet; a
            // second placeholder in the same field adds none. The insertion moves the text by 3,
            // and `from` must follow.
            text.insert(fd, QLatin1String("^FH"));
            from += 3;
        }
    }
}

// Builds the job from first command to last, zone by zone in document order. `fieldNames` receives
// one name for each ^FD written, in the same order, which is how oversizedField names a field; a
// new branch that writes ^FD must add a name too. With `graphics` given, picture data is returned
// there and the job holds a mark for each picture.
QString buildJob(const QString &document, const JobSettings &settings, const ImageLoader &loadImage, QStringList *fieldNames,
                 QByteArrayList *graphics)
{
    QByteArrayList apart;
    QVector<int> marks; // where each picture's data stands in the job
    const float s = float(settings.dpi) / 300.0f;
    const int xo = settings.xoffset;
    const int yo = settings.yoffset;
    const QJsonObject label = labelObject(document);
    QStringList names;

    QString job;
    job += QStringLiteral("^XA");
    // Field data is UTF-8.
    job += QStringLiteral("^CI28");
    job += QStringLiteral("^MMF");
    job += QStringLiteral("^PRA,A,A");
    // toInt() gives 0 for a size stored as text or with a fraction. At 203 dpi a width of 800
    // becomes 542 dots.
    job += QStringLiteral("^PW%1").arg(ceilScaled(label.value(QStringLiteral("resolutionWidth")).toInt(), s));
    job += QStringLiteral("^LL0%1^LS0").arg(ceilScaled(label.value(QStringLiteral("resolutionHeight")).toInt(), s));

    const QJsonArray zones = label.value(QStringLiteral("zones")).toArray();
    qDebug() << "zonearray: " << zones;
    for (const QJsonValue &entry : zones) {
        qDebug() << "entry: " << entry;
        const QJsonObject zone = entry.toObject();
        const QString type = zone.value(QStringLiteral("type")).toString();
        const int x = floorScaled(zoneNumber(zone, QStringLiteral("x")), s) + xo;
        const int y = floorScaled(zoneNumber(zone, QStringLiteral("y")), s) + yo;
        if (type == QLatin1String("text") || type == QLatin1String("prodtext")) {
            job += QStringLiteral("^CF%1,%2").arg(settings.font).arg(ceilScaled(zoneNumber(zone, QStringLiteral("fontPixelSize")), s));
            job += QStringLiteral("^FO%1,%2").arg(x).arg(y);
            if (type == QLatin1String("text")) {
                job += fieldData(zone.value(QStringLiteral("text")).toVariant().toString());
                names << fieldName(zone, QStringLiteral("text"));
            } else {
                const QString field = zone.value(QStringLiteral("field")).toVariant().toString();
                job += QStringLiteral("^FD") + placeholder(field);
                names << fieldName(zone, field);
            }
            job += QStringLiteral("^FS");
        } else if (type == QLatin1String("image")) {
            const QString source = zone.value(QStringLiteral("source")).toVariant().toString();
            const QImage picture = loadImage ? loadImage(source) : QImage();
            const int w = ceilScaled(zoneNumber(zone, QStringLiteral("width")), s);
            const int h = ceilScaled(zoneNumber(zone, QStringLiteral("height")), s);
            // A picture that is missing or scales to nothing adds nothing.
            Graphic graphic = encode(picture, w, h);
            // Empty pictures are left out of both lists, so the marks and the data keep matching
            // one to one.
            if (graphics && !graphic.isNull()) {
                apart << graphic.data.toLatin1();
                graphic.data = graphicMark();
                job += graphicField(graphic, x, y);
                marks << job.lastIndexOf(graphicMark());
            } else {
                job += graphicField(graphic, x, y);
            }
        } else if (type == QLatin1String("barcode")) {
            const QString line = zoneFlag(zone, QStringLiteral("barcodetext")) ? QStringLiteral("Y") : QStringLiteral("N");
            const QString orientation = zoneFlag(zone, QStringLiteral("upsidedown")) ? QStringLiteral("I") : QStringLiteral("N");
            // The bar width comes from whole division: a zone 300 dots wide at 300 dpi gives 300 /
            // 95 = 3. The bounds keep narrow zones at 1 and wide ones at 10.
            int m = ceilScaled(zoneNumber(zone, QStringLiteral("width")), s) / 95;
            m = qBound(1, m, 10);
            // A scale set on the zone wins over the computed one, as number or text, if it is a
            // whole number from 1 to 10; otherwise the computed one stays.
            if (zone.contains(QStringLiteral("barcodescale"))) {
                bool ok = false;
                const int chosen = zone.value(QStringLiteral("barcodescale")).toVariant().toString().toInt(&ok);
                if (ok && chosen >= 1 && chosen <= 10)
                    m = chosen;
            }
            int h = floorScaled(zoneNumber(zone, QStringLiteral("height")), s);
            // Leaves room for the text line, which grows with the bar width: 200 dots at scale 3
            // leave 161 for the bars. The minimum of 10 must come after this, as the result can be
            // negative.
            if (line == QLatin1String("Y"))
                h -= 13 * m;
            h = qMax(h, 10);
            // The strings go into one arg() call, so a percent sign in a field name is not taken
            // for a marker. Any other format, or none, prints EAN-13 from the gtin placeholder,
            // whatever the zone's own field says.
            if (zone.value(QStringLiteral("format")).toString() == QLatin1String("Code 39")) {
                const QString field = zone.value(QStringLiteral("field")).toVariant().toString();
                job += QStringLiteral("^FO%1,%2^BY%3,2,%4^B3%5,,,%6,N^FD%7^FS")
                           .arg(x).arg(y).arg(m).arg(h).arg(orientation, line, placeholder(field));
                names << fieldName(zone, field);
            } else {
                job += QStringLiteral("^FO%1,%2^BY%3,2,%4^BE%5,,%6,N^FD%7^FS")
                           .arg(x).arg(y).arg(m).arg(h).arg(orientation, line, placeholder(QStringLiteral("gtin")));
                names << fieldName(zone, QStringLiteral("gtin"));
            }
        }
    }
    // Added to each job, even one without zones: the RFID write with its epc placeholder, then one
    // copy and the end of the label. Its name goes last, like its ^FD.
    job += QStringLiteral("^FO45,40^WVN^RFW,H,,,E^FD*#!@epc@!#*^FS^PQ1,0,1,Y^XZ");
    names << QStringLiteral("epc");
    if (fieldNames)
        *fieldNames = names;
    if (graphics) {
        graphics->clear();
        // Extra marks can come from the label's own text, and withGraphics could not tell them
        // apart. The data is then put back from the last mark to the first, so the earlier
        // positions stay right, and `graphics` stays empty.
        if (job.count(graphicMark()) == apart.size()) {
            *graphics = apart;
        } else {
            // The mark stands elsewhere too: the pictures' data goes back in.
            for (int i = marks.size() - 1; i >= 0; --i)
                job.replace(marks.at(i), 1, QString::fromLatin1(apart.at(i)));
        }
    }
    return job;
}

// Undoes the split made by buildJob: the first mark takes the first picture, and so on. An empty
// list returns the job unchanged, which is also right when buildJob has put the data back itself.
QString withGraphics(const QString &job, const QByteArrayList &graphics)
{
    if (graphics.isEmpty())
        return job;
    QString whole;
    int size = job.size();
    for (const QByteArray &data : graphics)
        size += data.size();
    whole.reserve(size);
    int from = 0;
    for (const QByteArray &data : graphics) {
        const int at = job.indexOf(graphicMark(), from);
        if (at < 0)
            break;
        whole.append(job.midRef(from, at - from));
        whole.append(QLatin1String(data));
        // The mark is one character long.
        from = at + 1;
    }
    whole.append(job.midRef(from));
    return whole;
}

// Returns a message for the user, or an empty string when the label can be printed. The checks go
// from the outside in: text, JSON, size, zones.
QString documentProblem(const QString &document)
{
    if (document.trimmed().isEmpty())
        return QStringLiteral("There is no label to print: choose a label first.");
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document.toUtf8(), &error);
    const QJsonValue label = parsed.object().value(QStringLiteral("label"));
    if (error.error != QJsonParseError::NoError || !label.isObject())
        return QStringLiteral("The label cannot be read: its document is damaged.");
    const QJsonObject object = label.toObject();
    const int width = object.value(QStringLiteral("resolutionWidth")).toInt();
    const int height = object.value(QStringLiteral("resolutionHeight")).toInt();
    if (width <= 0 || height <= 0)
        return QStringLiteral("The label's size of %1 x %2 dots is not valid: open it in the label builder and set its size.")
            .arg(width)
            .arg(height);
    const QJsonArray zones = object.value(QStringLiteral("zones")).toArray();
    for (const QJsonValue &zone : zones) {
        // One printable zone is enough; zones of unknown type are passed over, as in buildJob.
        if (printsZone(zone.toObject().value(QStringLiteral("type")).toString()))
            return QString();
    }
    return QStringLiteral("The label has no zones to print.");
}

// Returns the name of the first field whose data is longer than maxFieldBytes, or an empty string
// if none is. `bytes` is written only when such a field is found. A field beyond the given names
// is called by its number, counted from 1.
QString oversizedField(const QString &label, const QStringList &fieldNames, int *bytes)
{
    int from = 0;
    for (int k = 0;; ++k) {
        const int fd = label.indexOf(QLatin1String("^FD"), from);
        if (fd < 0)
            return QString();
        const int fs = label.indexOf(QLatin1String("^FS"), fd + 3);
        const int end = fs < 0 ? label.size() : fs;
        // The limit is in UTF-8 bytes, not characters: a euro sign counts 3, and so does an escape
        // such as _5E. A field without ^FS runs to the end of the text.
        const int size = label.midRef(fd + 3, end - fd - 3).toUtf8().size();
        if (size > maxFieldBytes) {
            if (bytes)
                *bytes = size;
            return k < fieldNames.size() ? fieldNames.at(k) : QStringLiteral("field %1").arg(k + 1);
        }
        if (fs < 0)
            return QString();
        from = fs + 3;
    }
}

// Brings a stored number to barcode digits. Over 13 digits the last 13 are kept, so 12345678901234
// gives 2345678901234; 11 and 12 digits are completed below, and other lengths stay as they are.
QString gtinText(qlonglong gtin)
{
    QString h = QString::number(gtin);
    if (h.size() > 13)
        h = h.right(13);
    if (h.size() == 12) {
        // Twelve digits may or may not include a check digit. If adding one to the zero and the
        // first 11 digits gives the same number back, the last digit was it and the zero is
        // enough; otherwise one is added to all 12.
        const QString padded = QStringLiteral("0") + h;
        if (RavelHelper::addCheckDigit(padded.left(12)) == padded)
            h = padded;
        else
            h = RavelHelper::addCheckDigit(h);
    } else if (h.size() == 11) {
        h = RavelHelper::addCheckDigit(h.rightJustified(12, QLatin1Char('0')));
    }
    return h;
}

// The result brings its own ^CI and ^FD, so it stands for the start of a field and not just its
// data. The dollar sign is character 36, the place the ^CI pair remaps, so the pair decides which
// sign prints.
QString priceText(const QString &formattedPrice)
{
    QString p = formattedPrice;
    if (p.contains(QStringLiteral("£"))) {
        p.replace(QStringLiteral("£"), QStringLiteral("$"));
        return QStringLiteral("^CI2,156,36^FD") + p;
    }
    if (p.contains(QStringLiteral("€"))) {
        // Keeps just the first number with its comma part: "12,50 €" gives "^CI0,21,36^FD$12,50".
        // Without a number the sign stands alone.
        static const QRegularExpression number(QStringLiteral("\\d+,?\\d*"));
        const QRegularExpressionMatch m = number.match(p);
        p = QStringLiteral("^CI0,21,36^FD$") + (m.hasMatch() ? m.captured(0) : QString());
        qDebug() << "new formattedprice: " << p;
        return p;
    }
    return QStringLiteral("^CI0,36,36^FD") + p;
}

const QStringList &catalogueNames()
{
    // Built on the first call and shared afterwards. The pieces join into one text that is split
    // at single spaces, so each piece but the last must end with a space or two names would run
    // together.
    static const QStringList names = QStringLiteral(
        "fdcCurrency fdcMarket fdcConfigurationDefault fdcConfigurationStatus fdcConfigurationCreatedOn "
        "fdcConfigurationLastModifiedOn fdcConfigurationImageName fdcPriceLastModifiedOn fdcPriceDescription "
        "fdcHalfTemplesPrice fdcTemplesPrice fdcFrontPrice fdcCompletePrice fdcNewPrice fdcChangedPrice fdcFCRV "
        "fdcZTilt fdcCircumference fdcSTS fdcDBL fdcBridgeSize fdcTempleLength fdcEDAngle fdcED fdcB fdcA "
        "fdcEyeSize fdcLensColorCode fdcLensColor fdcFrameColorCode fdcFrameColor fdcFrameColorGroup fdcSKU "
        "fdcUPC fdcConfigurationFPC fdsFrameType fdsMarket fdsBestSeller fdsStyleNew fdsWarrantyDescription "
        "fdsWarranty fdsRXDescription fdsRX fdsLensVisionDescription fdsLensVision fdsFramesPDDescription "
        "fdsFramesPD fdsFeatures fdsYearIntro fdsMonthIntro fdsShapeDescription fdsFrameShape fdsRim fdsHinge "
        "fdsCaseDescription fdsCaseType fdsEdgeType fdsSideshieldsDescription fdsSideshields "
        "fdsClipSunglassDescription fdsClipSunglass fdsTrimDescription fdsTrim fdsLensDescription fdsLens "
        "fdsBridgeDescription fdsBridge fdsTempleDescription fdsTemple fdsCountry fdsPreciousMetalDescription "
        "fdsPreciousMetal fdsMaterialDescription fdsMaterial fdsGender fdsAge fdsProductGroup "
        "fdsStyleLastModifiedOn fdsStyleDiscontinuedOn fdsStyleCreatedOn fdsStyleStatus fdsStyleName "
        "fdsCollectionName fdsBrandName fdsManufacturerName").split(QLatin1Char(' '));
    return names;
}

} // namespace LabelZpl
