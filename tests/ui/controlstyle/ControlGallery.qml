// One of each control of the control style in the states normal, pressed,
// checked (or its nearest equivalent), disabled and keyboard focus. Cells
// are named "<Control>_<state>" for the test.
import QtQuick 2.6
import QtQuick.Window 2.2
import QtQuick.Controls 2.0

Window {
    id: window
    width: 1000
    height: 1450
    visible: true
    color: "#ffffff"

    readonly property var states: ["normal", "pressed", "checked", "disabled", "focus"]
    readonly property int cellWidth: 160

    Column {
        x: 10
        y: 10
        spacing: 10

        Row {
            spacing: 8
            Item { width: 110; height: 20 }
            Repeater {
                model: window.states
                Text { width: window.cellWidth; text: modelData; font.bold: true }
            }
        }

        GalleryRow {
            title: "Button"
            cell: Component {
                Button {
                    text: "Button"
                    checkable: true
                    down: cellState === "pressed"
                    checked: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "Button flat"
            name: "ButtonFlat"
            cell: Component {
                Button {
                    text: "Flat"
                    flat: true
                    checkable: true
                    down: cellState === "pressed"
                    checked: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "ToolButton"
            cell: Component {
                ToolButton {
                    text: "Tool"
                    checkable: true
                    down: cellState === "pressed"
                    checked: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "TabButton"
            cell: Component {
                TabButton {
                    width: 120
                    text: "Tab"
                    down: cellState === "pressed"
                    checked: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "TextField\n(3rd: text)"
            name: "TextField"
            cell: Component {
                TextField {
                    width: 150
                    placeholderText: "Placeholder"
                    text: cellState === "checked" ? "Typed text" : ""
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "TextArea\n(3rd: text)"
            name: "TextArea"
            cell: Component {
                TextArea {
                    width: 150
                    placeholderText: "Placeholder"
                    text: cellState === "checked" ? "Typed text" : ""
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "SpinBox\n(2nd: + held)"
            name: "SpinBox"
            cell: Component {
                SpinBox {
                    width: 150
                    value: cellState === "checked" ? 42 : 5
                    editable: true
                    up.pressed: cellState === "pressed"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "ComboBox\n(3rd: index 1)"
            name: "ComboBox"
            cell: Component {
                ComboBox {
                    width: 150
                    model: ["First", "Second", "Third"]
                    currentIndex: cellState === "checked" ? 1 : 0
                    pressed: cellState === "pressed"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "CheckBox"
            cell: Component {
                CheckBox {
                    text: "Check"
                    down: cellState === "pressed"
                    checked: cellState !== "normal" && cellState !== "pressed"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "CheckBox\npartial"
            name: "CheckBoxPartial"
            cell: Component {
                CheckBox {
                    text: "Partial"
                    tristate: true
                    checkState: Qt.PartiallyChecked
                    down: cellState === "pressed"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "RadioButton"
            cell: Component {
                RadioButton {
                    text: "Radio"
                    autoExclusive: false
                    down: cellState === "pressed"
                    checked: cellState === "checked" || cellState === "disabled"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "Switch"
            cell: Component {
                Switch {
                    text: "Switch"
                    down: cellState === "pressed"
                    checked: cellState === "checked" || cellState === "disabled"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "ItemDelegate\n(3rd: highl.)"
            name: "ItemDelegate"
            cell: Component {
                ItemDelegate {
                    width: 150
                    text: "Item"
                    down: cellState === "pressed"
                    highlighted: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "CheckDelegate"
            cell: Component {
                CheckDelegate {
                    width: 150
                    text: "Check"
                    down: cellState === "pressed"
                    checked: cellState === "checked" || cellState === "disabled"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "RadioDelegate"
            cell: Component {
                RadioDelegate {
                    width: 150
                    text: "Radio"
                    autoExclusive: false
                    down: cellState === "pressed"
                    checked: cellState === "checked" || cellState === "disabled"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "SwitchDelegate"
            cell: Component {
                SwitchDelegate {
                    width: 150
                    text: "Switch"
                    down: cellState === "pressed"
                    checked: cellState === "checked" || cellState === "disabled"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "SwipeDelegate"
            cell: Component {
                SwipeDelegate {
                    width: 150
                    text: "Swipe"
                    down: cellState === "pressed"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "MenuItem\n(3rd: checked)"
            name: "MenuItem"
            cell: Component {
                MenuItem {
                    width: 150
                    text: "Menu item"
                    checkable: true
                    down: cellState === "pressed"
                    checked: cellState === "checked"
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "GroupBox"
            cell: Component {
                GroupBox {
                    width: 150
                    title: "Group"
                    enabled: cellState !== "disabled"
                    Text { text: "Content" }
                }
            }
        }
        GalleryRow {
            title: "Label"
            cell: Component {
                Label {
                    text: "Label <a href=\"x\">link</a>"
                    textFormat: Text.StyledText
                    enabled: cellState !== "disabled"
                }
            }
        }
        GalleryRow {
            title: "Tumbler\n(3rd: index 3)"
            name: "Tumbler"
            cell: Component {
                Tumbler {
                    height: 120
                    visibleItemCount: 5
                    model: 10
                    currentIndex: cellState === "checked" ? 3 : 1
                    enabled: cellState !== "disabled"
                }
            }
        }

        // Pop-ups: an open combo box list, a tool tip and a default-style
        // pop-up side by side.
        Row {
            spacing: 40
            Item { width: 70; height: 1 }
            ComboBox {
                id: openCombo
                objectName: "ComboBox_open"
                width: 150
                model: ["First", "Second", "Third", "Fourth"]
                currentIndex: 1
            }
            Button {
                id: tipOwner
                objectName: "ToolTip_owner"
                text: "With tip"
                ToolTip {
                    id: tip
                    objectName: "ToolTip_open"
                    text: "A tool tip"
                    timeout: -1
                    delay: 0
                }
            }
            Item {
                objectName: "Popup_owner"
                width: 120
                height: 40
                Popup {
                    id: plainPopup
                    objectName: "Popup_open"
                    width: 100
                    height: 60
                    closePolicy: Popup.NoAutoClose
                }
            }
        }
    }

    function openPopups() {
        openCombo.popup.open()
        tip.open()
        plainPopup.open()
    }
}
