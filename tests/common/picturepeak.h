#pragma once
// What a page costs to show a picture: the one table of pictures every page
// is opened with, and the check of the process's peak growth and of what
// shows (the photo at its own shape, or the plain placeholder).

#include <QQuickItem>
#include <QString>

#include <functional>

namespace PicturePeak {

// The columns "file", "photo" (false: a placeholder shows) and "budgetMb"
// (0: measured only), with a row per picture: a progressive JPEG claiming
// 60,000 x 60,000 and a 24 MP (6000 x 4000) progressive photo.
void addRows();

// The stored picture of the current row, written into `dir` once.
QString file(const QString &dir);

// The first picture element below `root` shown through the picture gate,
// or null.
QQuickItem *gated(QQuickItem *root);

// Resets the peak, calls `open` (which opens the page with the row's
// picture), waits for `find` to give the picture element and for it to be
// ready, then checks the growth against the row's budget and what shows.
void check(const std::function<void()> &open, const std::function<QQuickItem *()> &find);

} // namespace PicturePeak
