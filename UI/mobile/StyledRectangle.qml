import QtQuick 2.0
import "."

Rectangle {
    Behavior on scale {
        NumberAnimation { duration: 200 }
    }
}
