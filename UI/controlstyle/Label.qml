import QtQuick 2.6
import QtQuick.Templates 2.15 as T

T.Label {
    id: control

    color: "#26282a"
    linkColor: "#45a7d7"
    font.family: "Liberation Sans"
}
