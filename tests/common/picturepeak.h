#pragma once
// What a page costs to show a picture: the one table of pictures every page
// is opened with, and the check of the process's peak growth and of what
// shows (the photo at its own shape, or the plain placeholder).

#include <QQuickItem>
#include <QString>

#include <functional>

namespace PicturePeak {

// The columns "file", "photo" (false: a placeholder shows), "smallCopy"
// and "budgetMb" (0: measured only), with a row per picture: a progressive
// JPEG claiming 60,000 x 60,000 (stored as sent, no small copy), a 24 MP
// (6000 x 4000) progressive photo, and (`withSmallCopy`) that photo in the
// media folder beside the server's small copy of it.
void addRows(bool withSmallCopy = true);

// The stored picture of the current row, written into `dir` once (into the
// media folder, with its small copy, for a row with one).
QString file(const QString &dir);

// The first picture element below `root` shown through the picture gate,
// or null.
QQuickItem *gated(QQuickItem *root);

// Resets the peak, calls `open` (which opens the page with the row's
// picture), waits for `find` to give the picture element and for it to be
// ready, then checks the growth against the row's budget and what shows:
// a list, card or row (`row`) shows the small copy where there is one.
void check(const std::function<void()> &open, const std::function<QQuickItem *()> &find, bool row = true);

} // namespace PicturePeak
