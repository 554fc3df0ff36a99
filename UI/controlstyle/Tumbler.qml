import QtQuick 2.6
import QtQuick.Controls 2.0
import QtQuick.Controls.impl 2.15
import QtQuick.Templates 2.15 as T

T.Tumbler {
    id: control

    implicitWidth: 60
    implicitHeight: 200

    delegate: Text {
        id: label
        text: modelData
        font.family: "Liberation Sans"
        color: control.visualFocus ? "#0066ff" : "#26282a"
        opacity: (1.0 - Math.abs(Tumbler.displacement) / (control.visibleItemCount / 2)) * (control.enabled ? 1 : 0.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // TumblerView holds the path view (clipped, visibleItemCount + 1 items,
    // current item kept in the middle, drag margin half its width). A path
    // view set here directly loses the tumbler's initial currentIndex, since
    // it takes the model while the tumbler is still being created.
    contentItem: TumblerView {
        id: pathView
        model: control.model
        delegate: control.delegate

        property real delegateHeight: control.availableHeight / control.visibleItemCount

        path: Path {
            startX: pathView.width / 2
            startY: -pathView.delegateHeight / 2
            PathLine {
                x: pathView.width / 2
                y: (control.visibleItemCount + 1) * pathView.delegateHeight - pathView.delegateHeight / 2
            }
        }
    }
}
