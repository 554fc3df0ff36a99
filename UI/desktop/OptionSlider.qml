import QtQuick 2.4
import QtQuick.Controls 1.4

// A settings slider with the stored value as text beside it. The slider
// reports a new value on release; `write` hands it to the option's owner.
// With `follows` false it takes the stored value once, at creation.
Row {
    id: root
    spacing: 10

    property real stored: 0
    property alias minimumValue: slider.minimumValue
    property alias maximumValue: slider.maximumValue
    property alias stepSize: slider.stepSize
    property alias value: slider.value
    property string unit: ""
    property bool follows: true
    property bool ready: false
    signal write(real value)

    Slider {
        id: slider
        objectName: "slider"
        width: 300
        updateValueWhileDragging: false
        onValueChanged: if (root.ready && Math.round(value) !== Math.round(root.stored)) root.write(Math.round(value))
    }

    Text {
        objectName: "slidertext"
        anchors.verticalCenter: parent.verticalCenter
        text: root.stored + root.unit
    }

    // A stored value off the slider's steps shows at the nearest step and
    // is not written back.
    onStoredChanged: {
        if (!follows || !ready)
            return
        ready = false
        slider.value = stored
        ready = true
    }

    Component.onCompleted: {
        slider.value = stored
        ready = true
    }
}
