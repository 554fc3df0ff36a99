#pragma once
// The soak's verdict, read from the server's store, each device's database
// and journal, and the server's log of the requests it answered.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace SoakCheck {

struct Figures
{
    int creates = 0;        // committed creates the server must hold
    int edits = 0;          // committed edits and deletes
    int refusedWrites = 0;  // committed writes their user had no right to make
    int lost = 0;           // committed writes not on the server
    int duplicated = 0;
    int reverted = 0;
    int wrongAuthor = 0;    // rows stored under another user than their writer
    int deviceDiffs = 0;    // rows a device holds otherwise than the server
    int stranded = 0;       // allowed writes never uploaded beside a write their user may not make
    int lostColumns = 0;    // a column's value given way to an older one by a write of another column
    int movements = 0;      // committed stock movements
    int countsOff = 0;      // counts on the server that are not the sum of their movements
    int brokenChains = 0;   // history lines that do not start where the line before ended
    int cutChains = 0;      // such lines written while an upload stopped part way left a count moved without its line
    int checksCompleted = 0; // stock checks of the warehouse complete on the server
    int checkSetsOff = 0;   // completed checks whose confirmed set is not what their scan counted
    int tags = 0;           // tags the soak made at the warehouse
    int tagRowsOff = 0;     // tags whose rows are live elsewhere than where the item is, or that read unsold when sold
    int areaChecksCompleted = 0;
    int areaCountsOff = 0;  // the area's counts on the server unlike its sets and what moved after them
};

// The soak's tags at the warehouse, each act on one ("epc", "product", "t"
// by the true clock, "event"): "made" there, "sold", "packed" into a
// shipment, "returned" by its cancel, "placed" in the warehouse's area and
// "areaout" (sold off the area by a device that takes sold tags off the
// planograms). Where the item is follows from them: at the warehouse,
// packed or sold; a sale or packing of what already left moves nothing.
// The area's sets ("kind" "typed": "product", "set", "t", "found" the
// area's live tags as the typing device left them; "kind" "scan":
// "created", "t" of an area check) count once complete on the server.

// The warehouse's count of each product it holds on the server, and the key of
// its last history line: what the movements start from.
struct CountStart
{
    QHash<int, int> totals; // product -> total
    qint64 lastLine = 0;
};
CountStart countStart(const QString &server);

// Each moved product's count on the server is its start, or the latest set
// (a typed total; a check's count as of its scan, 0 for what the scan did
// not find, once the check is complete on the server), plus every committed
// movement made after it by the true clock (`movements`: the devices'
// movement journals, a product known by its identity where the entry names
// it, else by its key); the server's history lines of it since the start
// chain from the start to that count; every other product keeps its start,
// a completed check's confirmed set holds what its scan counted, and no
// count row or history line names product 0. Uploads go a table a page, and
// the server keeps each page (`requests`, what it answered): one that
// stopped after the page of a product's count and before its lines leaves
// the count moved without them until the device sends them: the first line
// another device makes meanwhile starts from the moved count, and the late
// lines, which end at the count, start off the other way. Those two breaks
// are counted apart (cutChains); any other break is a fault.
// The tags' products count as their tags say: the latest set's count (its
// found tags), and each tag where it is if it moved after that set, else
// as the set found it, less the tags it missed that left since, as far as
// its figure exceeds its found tags (units counted by hand may be them);
// each tag's row is live at the warehouse exactly then,
// at no other location, and a sold tag reads sold.
QStringList checkMovements(const QString &server, const CountStart &start, const QList<QJsonObject> &movements,
                           const QJsonArray &requests, Figures *figures, const QList<QJsonObject> &tags = {});

// The warehouse's area under the same rules: its count of each product is
// its latest set plus what its tags did after it, and each tag's row is
// live in the area exactly where it is there by those rules.
QStringList checkArea(const QString &server, int area, const QList<QJsonObject> &tags,
                      const QList<QJsonObject> &areaSets, Figures *figures);

// Journal entries of every device, oldest first per device.
QList<QJsonObject> readJournal(const QString &path);

// Compares the committed writes with the server's rows and the requests it
// answered. `server` is an open connection on the server's store.
QStringList checkWrites(const QString &server, const QList<QJsonObject> &journal, const QJsonArray &requests,
                        Figures *figures);

// Rows of every table of the server's schema on the server and on a device,
// leaving out the rows of writes nobody may upload. Differences as text.
QStringList compareDevice(const QString &server, const QString &device, const QString &deviceName, Figures *figures);

// A digest of every row of every table of the server's schema.
QByteArray serverDigest(const QString &server);

} // namespace SoakCheck
