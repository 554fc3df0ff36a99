import QtQuick 2.2

// The common base of the label builder's zone items on its board.
Rectangle {
    width: 50
    height: 50
}
