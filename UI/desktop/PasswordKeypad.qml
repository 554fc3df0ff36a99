import QtQuick 2.4
import "."

// A 4-digit code keypad; the digits typed show as "*".
Rectangle {
    id: root
    width: 500
    height: 400
    color: "white"

    property string entered: ""
    // The code that unlocks; only exactly 4 digits can ever match.
    property string code: reader.displaymode.keypadcode
    signal passwordCorrect()

    function addValue(value) {
        if (entered.length >= 4)
            return
        if (entered.length === 0)
            display.text = "*"
        else
            display.text = display.text + "*"
        entered = entered + value
    }

    function reset() {
        display.text = "Enter Code"
        entered = ""
    }

    function matches(entry) {
        var fourDigits = /^[0-9]{4}$/
        return fourDigits.test(code) && fourDigits.test(entry) && entry === code
    }

    function submit() {
        if (matches(entered)) {
            display.text = "Correct Code"
            entered = ""
            passwordCorrect()
        } else {
            display.text = "Incorrect Code"
            entered = ""
        }
    }

    Column {
        id: box
        anchors.fill: parent
        anchors.margins: 6
        spacing: 8

        Rectangle {
            width: box.width
            height: 64
            color: "black"
            Text {
                id: display
                objectName: "keypaddisplay"
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 36
                text: "Enter Code"
            }
        }

        Column {
            spacing: 6
            Grid {
                id: grid
                columns: 3
                spacing: 6
                readonly property real keyWidth: box.width / 3 - grid.spacing * 2 / 3
                readonly property real keyHeight: (box.height - 72) / 4 - grid.spacing * 3 / 4

                Repeater {
                    model: ["7", "8", "9", "4", "5", "6", "1", "2", "3"]
                    PasswordKeypadButton {
                        objectName: "key" + modelData
                        width: grid.keyWidth
                        height: grid.keyHeight
                        text: modelData
                        onClicked: root.addValue(text)
                    }
                }
                PasswordKeypadButton {
                    objectName: "keyReset"
                    width: grid.keyWidth
                    height: grid.keyHeight
                    text: "Reset"
                    onClicked: root.reset()
                }
                PasswordKeypadButton {
                    objectName: "key0"
                    width: grid.keyWidth
                    height: grid.keyHeight
                    text: "0"
                    onClicked: root.addValue("0")
                }
                PasswordKeypadButton {
                    objectName: "keySubmit"
                    width: grid.keyWidth
                    height: grid.keyHeight
                    text: "Submit"
                    onClicked: root.submit()
                }
            }
        }
    }
}
