import QtQuick 2.4

// The common root of a zone preview on an editor's board.
Rectangle {
    objectName: "rect"
    width: 50
    height: 50
}
