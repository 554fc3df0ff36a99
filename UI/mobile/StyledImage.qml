import QtQuick 2.0

// An image whose scale changes (the press feedback) are animated.
Image {
    Behavior on scale {
        NumberAnimation { duration: 200 }
    }
}
