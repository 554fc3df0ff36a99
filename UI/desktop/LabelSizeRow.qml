import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Layouts 1.1
import "LabelRules.js" as Rules

// One size of a custom label in millimetres, inches (shown only) and dots.
RowLayout {
    property int dots: 0
    signal dotsEdited(int value)

    Text { text: "mm:" }
    TextField { objectName: "mm"; Layout.preferredWidth: 63; readOnly: true; text: Rules.mmText(dots) }
    Text { text: "inches:" }
    TextField { objectName: "inches"; Layout.preferredWidth: 63; readOnly: true; text: Rules.inchText(dots) }
    Text { text: "dots:" }
    TextField {
        objectName: "dots"
        Layout.preferredWidth: 63
        text: String(dots)
        onTextChanged: {
            var v = Rules.readDots(text)
            if (v !== null && v !== dots)
                dotsEdited(v)
        }
    }
}
