import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import jbQuick.Charts 1.0
import "."

// Interactions against sales, January to July, for all stores and this store.
ColumnLayout {
    id: root

    property string pagetitle: "Reports"
    property int chart_width: 300
    property int chart_height: 300
    property int chart_spacing: 20
    property int text_height: 80
    property int row_height: 8

    // The bar chart data of two monthly series.
    function monthly(first, second) {
        return {
            labels: ["January", "February", "March", "April", "May", "June", "July"],
            datasets: [
                { fillColor: "rgba(220,220,220,0.5)", strokeColor: "rgba(220,220,220,1)", data: first },
                { fillColor: "rgba(151,187,205,0.5)", strokeColor: "rgba(151,187,205,1)", data: second }
            ]
        };
    }

    width: typeof approot !== "undefined" ? approot.width : 1280
    height: typeof approot !== "undefined" ? approot.height : 720

    Rectangle {
        id: breadcrumbtrail
        Layout.fillWidth: true
        height: trailrow.height + 10
        color: Style.primaryColor
        RowLayout {
            id: trailrow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 10
            Button {
                objectName: "homebutton"
                text: "Home"
                onClicked: stackView.pop(stackView.find(function (item) {
                    return item.objectName === "PageHomeScreen";
                }))
            }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Reports"; color: Style.primaryTextColor }
            Text { text: ">"; color: Style.primaryTextColor }
            Text { text: "Interactions vs Sales"; color: Style.primaryTextColor }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "backbutton"
                text: "Back"
                onClicked: stackView.cleanPop()
            }
        }
    }

    TabView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10

        Tab {
            title: "All Stores"
            anchors.margins: 10
            Chart {
                objectName: "allstoreschart"
                chartType: Charts.ChartType.BAR
                chartAnimated: true
                chartAnimationDuration: 2000
                chartAnimationEasing: Easing.OutBounce
                chartData: root.monthly([65, 43, 74, 92, 123, 147, 173], [53, 48, 56, 79, 96, 131, 140])
            }
        }
        Tab {
            title: "This Store"
            anchors.margins: 10
            Chart {
                objectName: "thisstorechart"
                chartType: Charts.ChartType.BAR
                chartAnimated: true
                chartAnimationDuration: 2000
                chartAnimationEasing: Easing.OutBounce
                chartData: root.monthly([65, 59, 90, 81, 56, 55, 40], [28, 48, 40, 19, 96, 27, 100])
            }
        }
    }
}
