import QtQuick 2.2
import QtQuick.Controls 1.2

Calendar {
}
