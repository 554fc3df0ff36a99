#pragma once
// Whether this process may show web pages. The web engine's sandbox does not
// run for root, and an unsandboxed renderer would load addresses from the
// settings and the server's data with root's rights: a process running as
// root shows a notice in place of each web view instead.

#include <QObject>
#include <QString>

namespace WebViews {

// False when running as root; the first refusal says why in the log.
bool allowed();

// The text shown in place of a refused web view.
QString notice();

// Tests: 1 answers as for a normal user, 0 as for root, -1 asks the system.
void forceForTests(int allowed);

} // namespace WebViews

// The same answers for QML (the WebViews singleton), read at each use.
class WebViewPolicy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool allowed READ allowed CONSTANT)
    Q_PROPERTY(QString notice READ notice CONSTANT)

public:
    using QObject::QObject;
    bool allowed() const { return WebViews::allowed(); }
    QString notice() const { return WebViews::notice(); }
};
