import QtQuick 2.0
import "."

// A label and value row of a report detail page. Titles come from the
// database, so the row shows its texts as plain text.
FieldContent {
    Component.onCompleted: {
        for (var i = 0; i < children.length; ++i) {
            if (children[i].textFormat !== undefined)
                children[i].textFormat = Text.PlainText
        }
    }
}
