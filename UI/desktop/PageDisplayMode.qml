import QtQuick 2.4
import QtQuick.Controls 1.4
import QtWebEngine 1.3
import com.merovant.ravel 1.0
import "."

// The customer-facing display: the home screen (a web page or a display
// template), the picked-up product's content over it, the settings icon,
// the live statistics and the hidden settings corner.
Item {
    id: root
    width: 1280
    height: 720

    readonly property var dm: reader.displaymode
    readonly property bool websiteHome: dm.homescreen === DisplayModeSettings.Website

    function stopVideos() {
        console.log("pageDisplayMode stopVIdeos")
        ravellayer.stopVideos()
    }

    Component.onDestruction: stopVideos()

    // The home web page; where web pages are not shown, a notice in its place.
    Loader {
        id: webloader
        objectName: "webloader"
        anchors.fill: parent
        sourceComponent: WebViews.allowed ? webcomponent : (root.websiteHome ? noticecomponent : null)
    }
    Component {
        id: webcomponent
        WebEngineView {
            objectName: "webview"
            url: root.websiteHome ? root.dm.url : ""
        }
    }
    Component {
        id: noticecomponent
        WebViewNotice {}
    }

    Column {
        objectName: "loadingindicator"
        anchors.centerIn: parent
        spacing: 10
        visible: root.websiteHome && !!webloader.item && webloader.item.loading === true
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading: " + (webloader.item && webloader.item.url !== undefined ? webloader.item.url : "")
        }
    }

    Item {
        id: ravelbacklayer
        objectName: "ravelbacklayer"
        anchors.fill: parent

        Component.onCompleted: {
            console.log("ravelbacklayer onCompleted")
            if (root.dm.homescreen !== DisplayModeSettings.Template)
                return
            console.log("ravelbacklayer creating template")
            var text = root.dm.getTemplate(false)
            try {
                Qt.createQmlObject(text, ravelbacklayer, "generatedHomescreen")
            } catch (e) {
                console.log("generatedHomescreen: " + e)
                return
            }
            var home = ravelbacklayer.children[0]
            if (!home)
                return
            // The error screen declares neither member: it stays as it is.
            if (home.hasOwnProperty("clickToCloseEnabled"))
                home.clickToCloseEnabled = false
            else
                console.log("generatedHomescreen has no clickToCloseEnabled")
            if (home.hasOwnProperty("timeoutEnabled"))
                home.timeoutEnabled = false
            else
                console.log("generatedHomescreen has no timeoutEnabled")
        }
    }

    RavelLayer {
        id: ravellayer
        objectName: "ravellayer"
        anchors.fill: parent
    }

    StyledImage {
        id: settingsicon
        objectName: "settingsicon"
        width: 32
        height: 32
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        source: "qrc:/images/settings.png"
        smooth: true
        StyledMouseArea {
            objectName: "settingsiconarea"
            onClicked: settings.state = "PASSWORD"
        }
    }

    Rectangle {
        id: statspanel
        objectName: "statspanel"
        width: 550
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        color: Qt.rgba(0.5, 0.5, 0.5, 0.5)
        visible: settings.showStats

        ElementRealtimeStats {
            id: chartcontainer
            objectName: "chartcontainer"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 5
            height: 200
        }

        ListView {
            id: statslist
            objectName: "statslist"
            anchors.top: chartcontainer.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 5
            spacing: 5
            clip: true
            model: reader.livestats
            footerPositioning: ListView.OverlayFooter
            footer: Button {
                objectName: "resetlivestats"
                width: statslist.width
                height: 50
                z: 2
                text: "Reset Live Stats"
                visible: reader.livestats.maxInteractions !== 0
                onClicked: {
                    reader.livestats.reset()
                    chartcontainer.ypoints = chartcontainer.zeros(60)
                    chartcontainer.ymax = 10
                    chartcontainer.ylastmax = 10
                    chartcontainer.requestPaint()
                }
            }
            delegate: Rectangle {
                width: 540
                height: 50
                color: "white"
                readonly property var stats: reader.livestats
                function bar(value, max) {
                    return max > 0 ? value / max * 115 : 0
                }
                Row {
                    anchors.fill: parent
                    spacing: 4
                    Image {
                        width: 100
                        height: 50
                        sourceSize.width: 100
                        sourceSize.height: 50
                        source: Pictures.address(model.image ? model.image : "")
                    }
                    Text {
                        width: 100
                        font.pixelSize: 10
                        wrapMode: Text.WordWrap
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.title ? model.title : ""
                    }
                    Grid {
                        width: 300
                        columns: 3
                        rowSpacing: 4
                        columnSpacing: 4
                        anchors.verticalCenter: parent.verticalCenter

                        Text { width: 100; font.pixelSize: 10; text: "Interactions" }
                        Text { width: 100; font.pixelSize: 10; text: model.interactions }
                        StatsBar { objectName: "interactionsbar"; fill: "red"; length: bar(model.interactions, stats.maxInteractions) }

                        Text { font.pixelSize: 10; text: "Total Duration" }
                        Text { font.pixelSize: 10; text: (model.totalduration / 1000).toFixed(2) + " secs" }
                        StatsBar { fill: "green"; length: bar(model.totalduration, stats.maxTotalDuration) }

                        Text { font.pixelSize: 10; text: "Average Duration" }
                        Text { font.pixelSize: 10; text: (model.averageduration / 1000).toFixed(2) + " secs" }
                        StatsBar { fill: "blue"; length: bar(model.averageduration, stats.maxAverageDuration) }
                    }
                }
            }
        }
    }

    SettingsSection {
        id: settings
        objectName: "settingssection"
        anchors.fill: parent
    }
}
