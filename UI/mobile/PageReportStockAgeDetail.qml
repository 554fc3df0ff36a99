import QtQuick 2.2
import "."

// A report row's detail page with nothing to show.
Rectangle {
    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977
}
