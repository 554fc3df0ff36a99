import QtQuick 2.2
import com.merovant.ravel 1.0

// In place of a web page that is not shown (WebViews.allowed is false).
Rectangle {
    objectName: "webviewnotice"
    color: "#f4f4f4"
    border.color: "#c8c8c8"
    clip: true

    Text {
        objectName: "webviewnoticetext"
        anchors.fill: parent
        anchors.margins: 10
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        font.pixelSize: 24
        color: "#333333"
        textFormat: Text.PlainText
        text: WebViews.notice
    }
}
