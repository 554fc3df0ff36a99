import QtQuick 2.0

Image {
    Behavior on scale {
        NumberAnimation { duration: 200 }
    }
}
