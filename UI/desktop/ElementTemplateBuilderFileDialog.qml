import QtQuick 2.4
import QtQuick.Dialogs 1.2

// A file dialog of the builder: one local file, handed to `chosen`.
FileDialog {
    title: "Please choose a file"
    selectMultiple: false
    visible: false
    signal chosen(url fileUrl)
    onAccepted: chosen(fileUrl)
}
