// Label documents to ZPL: graphic fields of pictures, scaling and rounding
// at the printer's resolution, barcodes, offsets, field data that stays
// data, and the GTIN and price texts that fill a label.

#include "common/testenv.h"
#include "labels/zplrender.h"

#include "labels/labelzpl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Checks the text that LabelZpl produces, mostly by comparing whole ZPL strings. A label document
// goes through buildJob(), which writes a header, one command group per printable zone and this
// fixed tail; replaceInFields() then fills the placeholders the job still holds. Smaller tests
// call the picture encoder, the document and field size checks and the GTIN and price texts
// directly, and the last test passes a filled job to an external renderer. The tail carries the
// epc placeholder, so each job has one even when no zone asks for it.
const QString kTail = QStringLiteral("^FO45,40^WVN^RFW,H,,,E^FD*#!@epc@!#*^FS^PQ1,0,1,Y^XZ");

// Wraps zones in the JSON shape that buildJob() and documentProblem() read: sizes and zones sit
// inside a "label" object, and a document without that object counts as unreadable.
QString document(int width, int height, const QJsonArray &zones)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", width},
                                                                             {"resolutionHeight", height},
                                                                             {"zones", zones}}}})
                                 .toJson(QJsonDocument::Compact));
}

// Settings for one resolution. Document values are in dots at 300 dpi, so at(300) leaves them
// unscaled and lets a test look at one other effect alone.
LabelZpl::JobSettings at(int dpi, int xo = 0, int yo = 0)
{
    LabelZpl::JobSettings s;
    s.dpi = dpi;
    s.xoffset = xo;
    s.yoffset = yo;
    return s;
}

// The zone commands of a job: what lies between the header and the tail.
QString zonePart(const QString &job)
{
    // The 4 is the length of "^LS0", the last header command. The cut at the other end trusts that
    // the job closes with kTail, so a change to the tail has to be made in that constant too.
    const int start = job.indexOf(QLatin1String("^LS0")) + 4;
    return job.mid(start, job.size() - kTail.size() - start);
}

// The format has an alpha channel, which the transparent picture case needs.
QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

} // namespace

class TestLabelZpl : public QObject
{
    Q_OBJECT

private slots:
    // The placeholder names a label holds, each once; an unclosed one is none.
    void placeholderNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        const auto ph = [](const char *name) { return LabelZpl::placeholder(QString::fromLatin1(name)); };
        QTest::newRow("none") << "^XA^FDplain^FS^XZ" << QStringList{};
        // title stands in two fields but is expected once, and a name may contain a colon, as
        // customfield:7 does.
        QTest::newRow("fields and repeats")
            << "^FD" + ph("title") + "^FS^FD" + ph("customfield:7") + "^FS^FD" + ph("title") + ph("epc") + "^FS"
            << QStringList{"customfield:7", "epc", "title"};
        // gtin has the opening mark but no closing "@!#*", so the scan must stop at the end of the
        // text without reporting it.
        QTest::newRow("unclosed at the end") << "^FD" + ph("sku") + "^FS^FD*#!@gtin" << QStringList{"sku"};
    }
    void placeholderNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // Sorted so that the comparison does not depend on the order in which values() lists the
        // names.
        QStringList found = LabelZpl::placeholderNames(text).values();
        found.sort();
        QCOMPARE(found, names);
    }

    void graphicFields_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("field");

        // Rows are padded to whole groups of 32 dots, so 16 dots take 4 bytes and two rows take 8.
        // A comma fills the rest of a row with white, and a colon repeats the row above. The 4x4
        // picture is stretched to the asked size without keeping its proportions.
        QTest::newRow("white 16x2: white row, then repeated") << filled(4, 4, qRgb(255, 255, 255)) << 16 << 2 << "^FO50,50^GFA,8,8,4,,:^FS";
        // 30 ones and two zero padding bits make FFFFFFFC. The padding must stay white, so the
        // shorthand for a black rest cannot be used here.
        QTest::newRow("30 black dots: two padding dots, written in full") << filled(3, 1, qRgb(0, 0, 0)) << 30 << 1 << "^FO50,50^GFA,4,4,4,FFFFFFFC^FS";
        // With no padding the row is black to its end, which a single exclamation mark expresses.
        QTest::newRow("32 black dots: rest black") << filled(3, 1, qRgb(0, 0, 0)) << 32 << 1 << "^FO50,50^GFA,4,4,4,!^FS";
        QImage eight = filled(32, 1, qRgb(255, 255, 255));
        for (int x = 0; x < 8; ++x)
            eight.setPixel(x, 0, qRgb(0, 0, 0));
        QTest::newRow("first 8 of 32 black") << eight << 32 << 1 << "^FO50,50^GFA,4,4,4,FF,^FS";
        // The first row has to be written out because it ends in a white bit after black ones; the
        // second is still shortened to a colon.
        QTest::newRow("identical rows ending in neither") << filled(1, 1, qRgb(0, 0, 0)) << 30 << 2 << "^FO50,50^GFA,8,8,4,FFFFFFFC:^FS";
        // Alpha is ignored: the colour value alone decides, so a fully transparent black dot
        // prints.
        QTest::newRow("transparent black prints black") << filled(2, 2, qRgba(0, 0, 0, 0)) << 8 << 1 << "^FO50,50^GFA,4,4,4,FF,^FS";
        QTest::newRow("grey threshold: 127 black, 128 white") << filled(1, 1, qRgb(127, 127, 127)) << 8 << 1 << "^FO50,50^GFA,4,4,4,FF,^FS";
        QTest::newRow("grey 128 is white") << filled(1, 1, qRgb(128, 128, 128)) << 8 << 1 << "^FO50,50^GFA,4,4,4,,^FS";
        // With nothing to draw the whole field is left out, its ^FO origin included, so no empty
        // graphic reaches the printer.
        QTest::newRow("picture that did not load") << QImage() << 16 << 2 << "";
        QTest::newRow("no rows") << filled(4, 4, qRgb(0, 0, 0)) << 16 << 0 << "";
        QTest::newRow("no columns") << filled(4, 4, qRgb(0, 0, 0)) << 0 << 2 << "";
    }

    void graphicFields()
    {
        QFETCH(QImage, image);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, field);
        QCOMPARE(LabelZpl::graphicField(LabelZpl::encode(image, width, height), 50, 50), field);
    }

    void theWorkedExample()
    {
        const QString doc = document(945, 567, {QJsonObject{{"type", "prodtext"}, {"x", 30}, {"y", 40}, {"fontPixelSize", 40}, {"field", "title"}}});
        // The factor is 203/300. Width 945 gives 639.45 and becomes 640, height 567 gives 383.67
        // and becomes 384, font size 40 gives 27.07 and becomes 28. The position is cut instead:
        // 30 gives 20.3 and becomes 20, 40 becomes 27. In ^LL0384 the first 0 is a fixed prefix,
        // not padding.
        QCOMPARE(LabelZpl::buildJob(doc, at(203), {}),
                 QStringLiteral("^XA^CI28^MMF^PRA,A,A^PW640^LL0384^LS0^CFA,28^FO20,27^FD*#!@title@!#*^FS") + kTail);
    }

    // What makes a document print a blank label: refused before any tag.
    void documentProblems_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("problem"); // a part of the message; empty when it prints
        const QJsonArray text{QJsonObject{{"type", "text"}, {"text", "A"}}};
        QTest::newRow("printable") << document(945, 567, text) << "";
        QTest::newRow("no document") << QString() << "no label to print";
        // The JSON breaks off after the width, so this row exercises the parser's failure and not
        // a missing key.
        QTest::newRow("does not parse") << "{\"label\":{\"resolutionWidth\":945," << "cannot be read";
        QTest::newRow("not a label document") << "{\"zones\":[]}" << "cannot be read";
        QTest::newRow("zero size") << document(0, 0, text) << "0 x 0 dots";
        QTest::newRow("negative size") << document(-639, -383, text) << "-639 x -383 dots";
        QTest::newRow("zero height") << document(945, 0, text) << "945 x 0 dots";
        // QJsonValue::toInt() yields its default for a number with a fraction, so 10.5 is reported
        // as 0.
        QTest::newRow("fractional width") << "{\"label\":{\"resolutionWidth\":10.5,\"resolutionHeight\":7,\"zones\":[{\"type\":\"text\"}]}}" << "0 x 7 dots";
        QTest::newRow("no zones") << document(945, 567, {}) << "no zones";
        // Zones are counted by whether their type prints, not by the length of the array.
        QTest::newRow("only zones that never print")
            << document(945, 567, {QJsonObject{{"type", "video"}}, QJsonObject{{"type", "productlist"}}}) << "no zones";
    }

    void documentProblems()
    {
        QFETCH(QString, doc);
        QFETCH(QString, problem);
        // One message part is enough for a match, so the wording around it can change without
        // touching the table.
        const QString found = LabelZpl::documentProblem(doc);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // The ^FD limit counts the bytes sent: UTF-8 and hex escapes included;
    // the field is named by its zone's title, else by its product value.
    void oversizedFields_data()
    {
        QTest::addColumn<QJsonObject>("zone");
        QTest::addColumn<QString>("value"); // fills the product value
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("bytes");
        const auto text = [](const QString &t) { return QJsonObject{{"type", "text"}, {"title", "Slogan"}, {"text", t}}; };
        const QJsonObject description{{"type", "prodtext"}, {"field", "description"}};
        // The limit is inclusive: 3072 bytes pass and report no field and size 0.
        QTest::newRow("exactly the limit") << text(QString(3072, 'x')) << "" << "" << 0;
        QTest::newRow("one byte over") << text(QString(3073, 'x')) << "" << "Slogan" << 3073;
        // Each é takes two bytes in UTF-8, so 1537 letters make 3074 bytes although the character
        // count is far below the limit.
        QTest::newRow("two-byte letters") << text(QString(1537, QChar(0xe9))) << "" << "Slogan" << 3074;
        // Each caret is sent as _5E, three bytes, so 1025 of them make 3075.
        QTest::newRow("escaped carets") << text(QString(1025, '^')) << "" << "Slogan" << 3075;
        // This zone has no title, so the report falls back to its field name. The value arrives
        // after buildJob(), which is why the size can be judged only on the filled label.
        QTest::newRow("product value") << description << QString(10000, 'd') << "description" << 10000;
        QTest::newRow("product value that fits") << description << QString(3000, 'd') << "" << 0;
    }

    void oversizedFields()
    {
        QFETCH(QJsonObject, zone);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(int, bytes);
        QStringList names;
        // buildJob() collects the names that oversizedField() later needs to tell which field is
        // too long. The short "Sale" zone in front makes sure the name belongs to the second field
        // and is not simply the first in the list.
        QString label = LabelZpl::buildJob(document(945, 567, {QJsonObject{{"type", "text"}, {"text", "Sale"}}, zone}), at(300), {}, &names);
        // For the fixed text rows this finds no placeholder and changes nothing.
        LabelZpl::replaceInFields(label, LabelZpl::placeholder("description"), value);
        int size = 0;
        QCOMPARE(LabelZpl::oversizedField(label, names, &size), field);
        QCOMPARE(size, bytes);
    }

    void scalingAndRounding_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("zones");

        QTest::newRow("300 dpi uses values unchanged")
            << 300 << document(945, 567, {QJsonObject{{"type", "text"}, {"x", 31}, {"y", 41}, {"fontPixelSize", 40}, {"text", "Hi"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW945^LL0567^LS0" << "^CFA,40^FO31,41^FDHi^FS";
        // 300 × (203 / 300) is 203.0 in single precision: no extra dot.
        QTest::newRow("203 dpi: 300 gives 203, not 204")
            << 203 << document(300, 300, {QJsonObject{{"type", "text"}, {"x", 300}, {"y", 300}, {"fontPixelSize", 300}, {"text", "A"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW203^LL0203^LS0" << "^CFA,203^FO203,203^FDA^FS";
        // 2 scales to 1.35, which gives position 1 but font size 2; the label side of 10 scales to
        // 6.77 and becomes 7. Cutting sizes instead would shrink small text and could clip the
        // label.
        QTest::newRow("positions floor, sizes ceil")
            << 203 << document(10, 10, {QJsonObject{{"type", "text"}, {"x", 2}, {"y", 2}, {"fontPixelSize", 2}, {"text", "A"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW7^LL07^LS0" << "^CFA,2^FO1,1^FDA^FS";
        // The factor is 1 here, so the change from 4.6 to 5 and from 9.4 to 9 comes from rounding
        // to the nearest whole number before scaling, not from the floor and ceil used afterwards.
        QTest::newRow("numbers as text, fractions rounded")
            << 300 << document(10, 10, {QJsonObject{{"type", "text"}, {"x", "12"}, {"y", 4.6}, {"fontPixelSize", 9.4}, {"text", "A"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW10^LL010^LS0" << "^CFA,9^FO12,5^FDA^FS";
        QTest::newRow("missing keys read as 0")
            << 300 << document(10, 10, {QJsonObject{{"type", "text"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW10^LL010^LS0" << "^CFA,0^FO0,0^FD^FS";
        // Fixed text is not looked up as a field name; a prodtext zone is what turns "title" into
        // a placeholder.
        QTest::newRow("text equal to a placeholder name prints as written")
            << 300 << document(10, 10, {QJsonObject{{"type", "text"}, {"text", "title"}}})
            << "^XA^CI28^MMF^PRA,A,A^PW10^LL010^LS0" << "^CFA,0^FO0,0^FDtitle^FS";
        // The last zone has no type at all and is skipped like the unknown ones.
        QTest::newRow("other zone types add nothing")
            << 300 << document(10, 10, {QJsonObject{{"type", "video"}}, QJsonObject{{"type", "rectangle"}}, QJsonObject{{"type", "productlist"}}, QJsonObject{{"x", 3}}})
            << "^XA^CI28^MMF^PRA,A,A^PW10^LL010^LS0" << "";
        // buildJob() still returns a complete job for an empty document. Refusing such a document
        // is the work of documentProblem(), which a caller has to ask separately.
        QTest::newRow("no label row") << 203 << QString() << "^XA^CI28^MMF^PRA,A,A^PW0^LL00^LS0" << "";
        QTest::newRow("not a label document") << 203 << "{\"zones\":[]}" << "^XA^CI28^MMF^PRA,A,A^PW0^LL00^LS0" << "";
        // Only the width is lost: the height next to it is still read as 7.
        QTest::newRow("resolution with a fraction counts as 0") << 300 << "{\"label\":{\"resolutionWidth\":10.5,\"resolutionHeight\":7}}" << "^XA^CI28^MMF^PRA,A,A^PW0^LL07^LS0" << "";
    }

    void scalingAndRounding()
    {
        QFETCH(int, dpi);
        QFETCH(QString, doc);
        QFETCH(QString, header);
        QFETCH(QString, zones);
        const QString job = LabelZpl::buildJob(doc, at(dpi), {});
        QVERIFY2(job.startsWith(header), qPrintable(job));
        QVERIFY(job.endsWith(kTail));
        QCOMPARE(zonePart(job), zones);
    }

    void barcodes_data()
    {
        QTest::addColumn<QJsonObject>("zone");
        QTest::addColumn<QString>("zpl");

        const auto ean = [](QJsonObject extra) {
            // The field is set to sku on purpose: the expected EAN-13 strings hold the gtin
            // placeholder all the same, so that format does not follow the zone's field.
            QJsonObject z{{"type", "barcode"}, {"format", "EAN-13"}, {"height", 150}, {"barcodetext", false}, {"field", "sku"}};
            // insert() replaces an existing key, so a row can override a default such as the
            // format or the height.
            for (auto it = extra.begin(); it != extra.end(); ++it)
                z.insert(it.key(), it.value());
            return z;
        };
        // An EAN-13 symbol is 95 modules wide, and the module width is the whole number of times
        // that fits: 189 / 95 gives 1, 190 / 95 gives 2. The result is held between 1 and 10.
        QTest::newRow("narrow: module 1") << ean({{"width", 189}}) << "^FO0,0^BY1,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("190 dots: module 2") << ean({{"width", 190}}) << "^FO0,0^BY2,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("950 dots: module 10") << ean({{"width", 950}}) << "^FO0,0^BY10,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("wider still: module 10") << ean({{"width", 5000}}) << "^FO0,0^BY10,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("missing width: module 1") << ean({}) << "^FO0,0^BY1,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        // A chosen scale wins over the width, which alone would have given 10.
        QTest::newRow("scale 3 chosen") << ean({{"width", 950}, {"barcodescale", "3"}}) << "^FO0,0^BY3,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("scale Auto") << ean({{"width", 190}, {"barcodescale", "Auto"}}) << "^FO0,0^BY2,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("scale 0 ignored") << ean({{"width", 190}, {"barcodescale", "0"}}) << "^FO0,0^BY2,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        // Scales outside 1 to 10 are dropped and the width decides again, so 190 dots give module
        // 2.
        QTest::newRow("scale 11 ignored") << ean({{"width", 190}, {"barcodescale", "11"}}) << "^FO0,0^BY2,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        // The readable line takes 13 dots per module from the bars: 30 - 26 leaves 4, which is
        // raised to 10.
        QTest::newRow("line on: height less 13 per module, at least 10")
            << ean({{"width", 190}, {"height", 30}, {"barcodetext", true}}) << "^FO0,0^BY2,2,10^BEN,,Y,N^FD*#!@gtin@!#*^FS";
        // 100 - 26 leaves 74, above the minimum, so it is used as it is.
        QTest::newRow("line on, tall") << ean({{"width", 190}, {"height", 100}, {"barcodetext", true}}) << "^FO0,0^BY2,2,74^BEN,,Y,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("missing height: 10") << QJsonObject{{"type", "barcode"}} << "^FO0,0^BY1,2,10^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("upside down") << ean({{"upsidedown", true}}) << "^FO0,0^BY1,2,150^BEI,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("unknown format prints EAN-13") << ean({{"format", "QR"}}) << "^FO0,0^BY1,2,150^BEN,,N,N^FD*#!@gtin@!#*^FS";
        QTest::newRow("Code 39 prints its field")
            << QJsonObject{{"type", "barcode"}, {"format", "Code 39"}, {"x", 10}, {"y", 20}, {"width", 300}, {"height", 100}, {"field", "sku"}, {"upsidedown", true}, {"barcodetext", true}}
            << "^FO10,20^BY3,2,61^B3I,,,Y,N^FD*#!@sku@!#*^FS";
    }

    void barcodes()
    {
        QFETCH(QJsonObject, zone);
        QFETCH(QString, zpl);
        QCOMPARE(zonePart(LabelZpl::buildJob(document(100, 100, {zone}), at(300), {})), zpl);
    }

    // Offsets move every field origin, never the tag write, width or length.
    void offsetsMoveFieldOrigins()
    {
        // One zone of each kind that prints, because every kind writes its own ^FO and could miss
        // the offset separately.
        const QString doc = document(600, 300,
                                     {QJsonObject{{"type", "text"}, {"x", 10}, {"y", 20}, {"text", "T"}},
                                      QJsonObject{{"type", "prodtext"}, {"x", 0}, {"y", 0}, {"field", "sku"}},
                                      QJsonObject{{"type", "image"}, {"x", 1}, {"y", 2}, {"width", 8}, {"height", 1}, {"source", "pic"}},
                                      QJsonObject{{"type", "barcode"}, {"x", 30}, {"y", 40}}});
        const LabelZpl::ImageLoader black = [](const QString &) { return filled(1, 1, qRgb(0, 0, 0)); };
        const QString plus = LabelZpl::buildJob(doc, at(300, 5, -3), black);
        // With offsets 5 and -3 the text moves from 10,20 to 15,17. Results below zero are kept,
        // as in ^FO5,-3 for the field at the origin, while ^PW600, ^LL0300 and the tail stay as
        // they are.
        QCOMPARE(plus, QStringLiteral("^XA^CI28^MMF^PRA,A,A^PW600^LL0300^LS0^CFA,0^FO15,17^FDT^FS^CFA,0^FO5,-3^FD*#!@sku@!#*^FS"
                                      "^FO6,-1^GFA,4,4,4,FF,^FS^FO35,37^BY1,2,10^BEN,,N,N^FD*#!@gtin@!#*^FS")
                           + kTail);
        const QString minus = LabelZpl::buildJob(doc, at(300, -10, 7), black);
        // A negative x offset and a positive y offset: 10 - 10 is 0 and 20 + 7 is 27.
        QVERIFY(minus.contains(QLatin1String("^FO0,27^FDT")));
        QVERIFY(minus.endsWith(kTail));
    }

    // Pictures' data kept apart: the job holds a mark for each, and putting
    // the data back gives the whole job; a mark elsewhere in the job keeps
    // the data in it.
    void picturesKeptApart_data()
    {
        QTest::addColumn<QJsonArray>("zones");
        QTest::addColumn<int>("apart"); // pictures kept apart
        const auto picture = [](int x, int width) {
            return QJsonObject{{"type", "image"}, {"x", x}, {"y", 2}, {"width", width}, {"height", 3}, {"source", "pic"}};
        };
        const QJsonObject sku{{"type", "prodtext"}, {"field", "sku"}};
        QTest::newRow("none") << QJsonArray{sku} << 0;
        // The two widths differ, so the pictures encode to different data and putting them back in
        // the wrong order would show in the comparison.
        QTest::newRow("two, between fields") << QJsonArray{picture(0, 40), sku, picture(50, 8), sku} << 2;
        // The picture of width 0 yields no graphic field, so it must not use up a mark or an entry
        // in the list.
        QTest::newRow("one scales to nothing") << QJsonArray{picture(0, 0), sku, picture(50, 8)} << 1;
        const QString mark(LabelZpl::graphicMark());
        // If the label itself contains the mark, putting data back could not tell it from a
        // picture's place. The pictures then stay in the job and the list comes back empty.
        QTest::newRow("mark in fixed text") << QJsonArray{picture(0, 40), QJsonObject{{"type", "text"}, {"text", "a" + mark}}} << 0;
        QTest::newRow("mark in a field name") << QJsonArray{picture(0, 40), QJsonObject{{"type", "prodtext"}, {"field", mark}}} << 0;
    }

    void picturesKeptApart()
    {
        QFETCH(QJsonArray, zones);
        QFETCH(int, apart);
        const QString doc = document(300, 100, zones);
        const LabelZpl::ImageLoader stripes = [](const QString &) {
            QImage image = filled(16, 4, qRgb(255, 255, 255));
            // Black dots on one row out of four keep the rows from collapsing into the short forms
            // for uniform rows, so the data is longer than the mark that replaces it.
            for (int x = 0; x < 16; x += 3)
                image.setPixel(x, 1, qRgb(0, 0, 0));
            return image;
        };
        const QString whole = LabelZpl::buildJob(doc, at(300), stripes);
        // The old entry must be gone afterwards: buildJob() replaces the list's content and does
        // not append to it.
        QByteArrayList graphics{"left over"};
        QStringList names;
        const QString job = LabelZpl::buildJob(doc, at(300), stripes, &names, &graphics);
        QCOMPARE(graphics.size(), apart);
        if (apart > 0) {
            QCOMPARE(job.count(LabelZpl::graphicMark()), apart);
            QVERIFY(job.size() < whole.size());
            // The ^GFA command and its sizes stay in the job; the data behind them is what moves
            // to the list.
            QCOMPARE(job.count("^GFA,"), whole.count("^GFA,"));
        } else {
            QCOMPARE(job, whole);
        }
        // Also holds for an empty list, where the job has to come back unchanged.
        QCOMPARE(LabelZpl::withGraphics(job, graphics), whole);
    }

    void imageZoneAsksForItsStoredSource()
    {
        QStringList asked;
        const QString doc = document(100, 100, {QJsonObject{{"type", "image"}, {"width", 16}, {"height", 2}, {"source", "ravel://labels/a.png"}}});
        // The loader receives the source exactly as stored, so resolving it is left to the caller.
        // Returning a null image stands for a picture that failed to load, and the zone then adds
        // nothing to the job.
        const QString job = LabelZpl::buildJob(doc, at(300), [&asked](const QString &s) {
            asked << s;
            return QImage();
        });
        QCOMPARE(asked, QStringList{"ravel://labels/a.png"});
        QCOMPARE(zonePart(job), QString());
    }

    // Text that would end its field or start a command stays field data.
    void fieldDataStaysData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zpl");
        QTest::newRow("plain") << "Price 12" << "^CFA,0^FO0,0^FDPrice 12^FS";
        // The caret becomes an underscore and its hex code, 5E. ^FH in front of ^FD switches that
        // decoding on, and it is written only when the text needs it, as the plain row shows.
        QTest::newRow("caret") << "a^XZ" << "^CFA,0^FO0,0^FH^FDa_5EXZ^FS";
        QTest::newRow("tilde") << "~JR" << "^CFA,0^FO0,0^FH^FD_7EJR^FS";
        // The underscore introduces an escape, so once ^FH is active a literal one has to be
        // written as _5F.
        QTest::newRow("escape character") << "a_b" << "^CFA,0^FO0,0^FH^FDa_5Fb^FS";
    }

    void fieldDataStaysData()
    {
        QFETCH(QString, text);
        QFETCH(QString, zpl);
        QCOMPARE(zonePart(LabelZpl::buildJob(document(10, 10, {QJsonObject{{"type", "text"}, {"text", text}}}), at(300), {})), zpl);
    }

    void filledValuesStayData_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filled");
        QTest::newRow("plain value") << "^FO1,1^FD*#!@title@!#*^FS" << "Frame" << "^FO1,1^FDFrame^FS";
        // The ^FH has to be added in front of a ^FD that is already in the job, because the need
        // for it is known only when the value arrives.
        QTest::newRow("value with commands") << "^FO1,1^FD*#!@title@!#*^FS" << "x^FS^XZ~" << "^FO1,1^FH^FDx_5EFS_5EXZ_7E^FS";
        // Each of the two fields needs its own ^FH, since the command applies to a single field.
        QTest::newRow("twice, each field once") << "^FO1,1^FD*#!@title@!#*^FS^FO2,2^FDa *#!@title@!#*^FS" << "_"
                                                << "^FO1,1^FH^FD_5F^FS^FO2,2^FH^FDa _5F^FS";
        // The field already has ^FH from its fixed text, so no second one is added, and the
        // existing _5F is not escaped again.
        QTest::newRow("field already escaped") << "^FO1,1^FH^FDa_5F*#!@title@!#*^FS" << "^" << "^FO1,1^FH^FDa_5F_5E^FS";
    }

    void filledValuesStayData()
    {
        QFETCH(QString, job);
        QFETCH(QString, value);
        QFETCH(QString, filled);
        LabelZpl::replaceInFields(job, LabelZpl::placeholder(QStringLiteral("title")), value);
        QCOMPARE(job, filled);
    }

    void gtinTexts_data()
    {
        QTest::addColumn<qlonglong>("gtin");
        QTest::addColumn<QString>("text");
        // The check digit for 12345678901 is 2: the digits in odd places sum to 26, times 3 is 78,
        // plus 20 for the others makes 98, and 2 are missing to 100. A leading zero then fills it
        // up to 13 digits.
        QTest::newRow("11 digits: zero, digits, check") << 12345678901LL << "0123456789012";
        QTest::newRow("12 digits with a valid UPC-A check") << 123456789012LL << "0123456789012";
        // 3 is not the UPC-A check digit here, so the twelve digits count as an EAN-13 without its
        // check: 26 + 3 × 23 is 95, which gives 5.
        QTest::newRow("other 12 digits get a 13th") << 123456789013LL << "1234567890135";
        QTest::newRow("13 digits unchanged") << 4006381333931LL << "4006381333931";
        // The first digit is dropped and the last one kept as it is, without computing a new check
        // digit.
        QTest::newRow("14 digits keep the last 13") << 12345678901234LL << "2345678901234";
        // Shorter numbers are neither padded nor given a check digit.
        QTest::newRow("10 digits unchanged") << 1234567890LL << "1234567890";
        QTest::newRow("none") << 0LL << "0";
    }

    void gtinTexts()
    {
        QFETCH(qlonglong, gtin);
        QFETCH(QString, text);
        QCOMPARE(LabelZpl::gtinText(gtin), text);
    }

    void priceTexts_data()
    {
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("text");
        // The field text holds a dollar sign for every currency. The ^CI in front remaps code 36,
        // the dollar sign, to the character to be printed, which is why the command and ^FD come
        // back as one piece.
        QTest::newRow("pound") << QStringLiteral("£12.50") << "^CI2,156,36^FD$12.50";
        // The space after the euro sign is dropped and the decimal comma kept.
        QTest::newRow("euro") << QStringLiteral("€ 12,50") << "^CI0,21,36^FD$12,50";
        QTest::newRow("euro with thousands") << QStringLiteral("€ 1.234,56") << "^CI0,21,36^FD$1";
        QTest::newRow("euro without number") << QStringLiteral("€") << "^CI0,21,36^FD$";
        QTest::newRow("dollar") << QStringLiteral("$12.50") << "^CI0,36,36^FD$12.50";
        // An empty price gets no currency sign, unlike a lone euro sign, which still gives the
        // dollar sign.
        QTest::newRow("empty") << QString() << "^CI0,36,36^FD";
    }

    void priceTexts()
    {
        QFETCH(QString, formatted);
        QFETCH(QString, text);
        QCOMPARE(LabelZpl::priceText(formatted), text);
    }

    // A job of every zone kind, filled, is one label the renderer accepts.
    void rendererAcceptsAFilledJob()
    {
        // The renderer is an external tool, so a machine without it skips this test and does not
        // fail it.
        if (!ZplRender::available())
            QSKIP("node or zpl-renderer-js is missing (scripts/install-deps installs them)");
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(qRgb(255, 255, 255));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; x += 3)
                picture.setPixel(x, y, qRgb(0, 0, 0));
        // The caret in the fixed text and the tilde in the title filled in below send both
        // escaping paths through a real parser.
        const QString doc = document(945, 567,
                                     {QJsonObject{{"type", "text"}, {"x", 10}, {"y", 10}, {"fontPixelSize", 30}, {"text", "Sale ^ now"}},
                                      QJsonObject{{"type", "prodtext"}, {"x", 10}, {"y", 60}, {"fontPixelSize", 30}, {"field", "title"}},
                                      QJsonObject{{"type", "image"}, {"x", 500}, {"y", 10}, {"width", 300}, {"height", 150}, {"source", "p"}},
                                      QJsonObject{{"type", "barcode"}, {"x", 10}, {"y", 200}, {"width", 450}, {"height", 150}, {"barcodetext", true}},
                                      QJsonObject{{"type", "barcode"}, {"format", "Code 39"}, {"x", 10}, {"y", 400}, {"width", 450}, {"height", 100}, {"field", "sku"}}});
        QString job = LabelZpl::buildJob(doc, at(203), [&picture](const QString &) { return picture; });
        LabelZpl::replaceInFields(job, LabelZpl::placeholder("title"), "Round ~ frame");
        LabelZpl::replaceInFields(job, LabelZpl::placeholder("gtin"), LabelZpl::gtinText(4006381333931LL));
        LabelZpl::replaceInFields(job, LabelZpl::placeholder("sku"), "SKU123");
        // This placeholder comes from the tail, not from a zone, and has to be filled as well.
        LabelZpl::replaceInFields(job, LabelZpl::placeholder("epc"), "3E70A4B2000100020000ABCD");
        QTemporaryDir dir;
        QString error;
        QCOMPARE(ZplRender::labels(job.toLatin1(), dir.path(), &error), 1);
        // Two jobs in a row must count as two labels, which shows that the first one is properly
        // closed.
        QCOMPARE(ZplRender::labels((job + job).toLatin1(), dir.path(), &error), 2);
        // The check itself refuses a broken graphic field and a job without end.
        QString broken = job;
        // ^PQ1 occurs in the tail, so the bad field lands inside the label, with data that is not
        // hexadecimal.
        broken.replace(QLatin1String("^PQ1"), QLatin1String("^FO1,1^GFA,4,4,4,ZZZZ^FS^PQ1"));
        QCOMPARE(ZplRender::labels(broken.toLatin1(), dir.path(), &error), -1);
        // Dropping three characters removes the closing ^XZ; -1 is the result for a refused job,
        // as opposed to a count of labels.
        QCOMPARE(ZplRender::labels(job.chopped(3).toLatin1(), dir.path(), &error), -1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include that follows is needed to
// compile its meta-object code.
RAVEL_TEST_MAIN(TestLabelZpl)
#include "tst_labelzpl.moc"
