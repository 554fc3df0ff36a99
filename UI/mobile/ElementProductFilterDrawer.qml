import QtQuick 2.7
import QtQuick.Controls 2.0
import QtQuick.Layouts 1.1
import com.merovant.ravel 1.0
import "."

// Reader settings, list options and product search/filter criteria of a
// handheld list page. The page passes its list model and its own filter
// model and opens the drawer with open().
Drawer {
    id: viewsettingsdrawer

    property var listmodel
    property var filtermodel
    property bool stockcheck: false
    property bool discrepancy: false

    edge: Qt.RightEdge
    width: Math.min(approot.width, approot.height) / 4 * 3
    height: approot.height
    dragMargin: (stackView.currentItem && stackView.currentItem.objectName === "PageTaggingHome")
                ? Qt.styleHints.startDragDistance : 0

    function clearSearchAndFilters() {
        if (listView.headerItem)
            listView.headerItem.headerClearSearchAndFilters()
    }

    function cleanSearchAndFilters() {
        if (listView.headerItem)
            listView.headerItem.headerCleanSearchAndFilters()
    }

    // Sort roles are byte arrays; they reach scripts as ArrayBuffers.
    function roleText(value) {
        if (value === undefined || value === null)
            return ""
        if (typeof value === "object" && value.byteLength !== undefined) {
            var bytes = new Uint8Array(value)
            var text = ""
            for (var i = 0; i < bytes.length; i++)
                text += String.fromCharCode(bytes[i])
            return text
        }
        return String(value)
    }

    function hasMember(object, name) {
        return object !== undefined && object !== null && object[name] !== undefined
    }

    Connections {
        target: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel : null
        function onFilterRemoved() { viewsettingsdrawer.cleanSearchAndFilters() }
    }

    FontLoader {
        id: webFont
        source: "qrc:/UI/fonts/fontawesome-webfont.ttf"
    }

    ListModel {
        id: sortmodel
        ListElement { role: "created"; caption: "Sort by Created Date" }
        ListElement { role: "gtin"; caption: "Sort by GTIN" }
        ListElement { role: "sku"; caption: "Sort by SKU" }
        ListElement { role: "title"; caption: "Sort by Title" }
        ListElement { role: "category"; caption: "Sort by Category" }
        ListElement { role: "brand"; caption: "Sort by Brand" }
        ListElement { role: "manufacturer"; caption: "Sort by Manufacturer" }
        ListElement { role: "colour1"; caption: "Sort by Colour 1" }
        ListElement { role: "colour2"; caption: "Sort by Colour 2" }
    }

    property alias matchtypes: searchstringmodel

    ListModel {
        id: searchstringmodel
        ListElement { caption: "Contains"; value: "contains" }
        ListElement { caption: "Starts With"; value: "starts" }
        ListElement { caption: "Ends With"; value: "ends" }
        ListElement { caption: "Exact Match Only"; value: "exact" }
        ListElement { caption: "Is Blank"; value: "isnull" }
        ListElement { caption: "Is Not Blank"; value: "isnotnull" }
    }

    CategoriesModel { id: categoriesmodel }
    BrandsModel { id: brandsmodel }
    ManufacturersModel { id: manufacturersmodel }
    ProductFilterPrices { id: filterprices }
    ProductFieldsModel { id: customfieldsmodel }







    ListView {
        id: listView
        objectName: "drawerlist"
        anchors.fill: parent
        currentIndex: -1
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        header: ColumnLayout {
            id: headercolumn
            spacing: 0
            width: listView.width

            function headerClearSearchAndFilters() {
                searchtextfield.text = ""
                viewsettingsdrawer.filtermodel.clear()
                catoptions.showall = false
                braoptions.showall = false
                manoptions.showall = false
                console.log("checking catdels")
                catoptions.uncheckAll(true)
                braoptions.uncheckAll(true)
                manoptions.uncheckAll(false)
            }

            function headerCleanSearchAndFilters() {
                catoptions.showall = false
                braoptions.showall = false
                manoptions.showall = false
                console.log("checking catdels")
                catoptions.resync()
                braoptions.resync()
                manoptions.resync()
            }

            // Reader settings
            DrawerSectionCaption { text: "Reader Power Settings" }
            Item {
                Layout.fillWidth: true
                implicitHeight: appstyle.rowheight + 20
                Row {
                    id: powers
                    spacing: 10
                    width: parent.width - 20
                    anchors.centerIn: parent
                    DrawerLevelButton {
                        id: powerlow
                        objectName: "powerlow"
                        count: 3
                        source: "qrc:/images/power_low.png"
                        lit: reader.readPower === 10
                        onTapped: reader.setReadPower(10)
                    }
                    DrawerLevelButton {
                        id: powermed
                        objectName: "powermed"
                        count: 3
                        source: "qrc:/images/power_medium.png"
                        lit: reader.readPower === 20
                        onTapped: reader.setReadPower(20)
                    }
                    DrawerLevelButton {
                        id: powerhigh
                        objectName: "powerhigh"
                        count: 3
                        source: "qrc:/images/power_high.png"
                        lit: reader.readPower === 29
                        onTapped: reader.setReadPower(29)
                    }
                }
            }
            DrawerSectionCaption { text: "Tag Density / Session Mode" }
            Item {
                Layout.fillWidth: true
                implicitHeight: appstyle.rowheight + 20
                Row {
                    id: sessions
                    spacing: 10
                    width: parent.width - 20
                    anchors.centerIn: parent
                    DrawerLevelButton {
                        id: sessionlow
                        objectName: "sessionlow"
                        count: 4
                        source: "qrc:/images/session_s0.png"
                        label: "S0"
                        lit: reader.readerSession === 0
                        onTapped: reader.setReaderSession(0)
                    }
                    DrawerLevelButton {
                        id: sessionmed
                        objectName: "sessionmed"
                        count: 4
                        source: "qrc:/images/session_s1.png"
                        label: "S1"
                        lit: reader.readerSession === 1
                        onTapped: reader.setReaderSession(1)
                    }
                    DrawerLevelButton {
                        id: sessionhigh
                        objectName: "sessionhigh"
                        count: 4
                        source: "qrc:/images/session_s2.png"
                        label: "S2"
                        lit: reader.readerSession === 2
                        onTapped: reader.setReaderSession(2)
                    }
                    DrawerLevelButton {
                        id: sessionhigher
                        objectName: "sessionhigher"
                        count: 4
                        source: "qrc:/images/session_s3.png"
                        label: "S3"
                        lit: reader.readerSession === 3
                        onTapped: reader.setReaderSession(3)
                    }
                }
            }
            DrawerSectionCaption { text: "Reader Mode" }
            ButtonGroup { id: triggerpressGroup }
            Repeater {
                model: [ { caption: "Mixed Mode", value: 0 }, { caption: "RFID Only", value: 1 },
                         { caption: "Barcode Only", value: 2 } ]
                RadioDelegate {
                    objectName: "triggermode" + modelData.value
                    Layout.fillWidth: true
                    text: modelData.caption
                    ButtonGroup.group: triggerpressGroup
                    checked: reader.triggerpressmode == modelData.value
                    onCheckedChanged: {
                        if (checked && reader.triggerpressmode != modelData.value)
                            reader.triggerpressmode = modelData.value
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                padding: 10
                font.pixelSize: 10
                text: "In 'Mixed Mode' pulling and holding the trigger will perform an RFID scan while double clicking the trigger quickly will perform a single barcode scan. Other modes will perform only the action specified."
            }

            // List options
            DrawerSectionCaption {
                text: "Stock Check List Options"
                visible: viewsettingsdrawer.stockcheck
            }
            DrawerFlagRow {
                drawer: viewsettingsdrawer
                objectName: "showless"
                text: "Show Less Than Expected Stock"
                flag: "showless"
                shown: viewsettingsdrawer.stockcheck || viewsettingsdrawer.discrepancy
                background: Rectangle { implicitWidth: 100; implicitHeight: 40; color: "#FFAEAE" }
            }
            DrawerFlagRow {
                drawer: viewsettingsdrawer
                objectName: "showsame"
                text: "Show Same As Expected Stock"
                flag: "showsame"
                shown: viewsettingsdrawer.stockcheck
                background: Rectangle { implicitWidth: 100; implicitHeight: 40; color: "#B0E57C" }
            }
            DrawerFlagRow {
                drawer: viewsettingsdrawer
                objectName: "showmore"
                text: "Show More Than Expected Stock"
                flag: "showmore"
                shown: viewsettingsdrawer.stockcheck || viewsettingsdrawer.discrepancy
                background: Rectangle { implicitWidth: 100; implicitHeight: 40; color: "#B4D8E7" }
            }
            DrawerFlagRow {
                drawer: viewsettingsdrawer
                objectName: "groupresults"
                text: "Group Products By Scan Status"
                flag: "groupresults"
                shown: viewsettingsdrawer.stockcheck
            }
            DrawerFlagRow {
                drawer: viewsettingsdrawer
                objectName: "hidecategorised"
                text: "Hide Categorised"
                flag: "hidecategorised"
                shown: viewsettingsdrawer.discrepancy
            }
            DrawerSectionCaption { text: "Product List View Options" }
            ComboBox {
                id: sortcombo
                objectName: "sortcombo"
                Layout.fillWidth: true
                font.pixelSize: 10
                model: sortmodel
                textRole: "caption"
                property bool ready: false

                function selectSharedRole() {
                    var shared = viewsettingsdrawer.roleText(appsettings.productlistsettings.sortRole)
                    console.log("trying to set sortrole currentindex")
                    console.log("model.count: " + sortmodel.count)
                    console.log("appsettings.productlistsettings.sortRole: " + shared)
                    var idx = -1
                    for (var i = 0; i < sortmodel.count; i++) {
                        console.log("model.get(i).role: " + sortmodel.get(i).role)
                        if (shared == sortmodel.get(i).role)
                            idx = i
                    }
                    console.log("idx: " + idx)
                    currentIndex = idx
                }

                onCurrentIndexChanged: {
                    if (!ready || currentIndex < 0)
                        return
                    var role = sortmodel.get(currentIndex).role
                    if (viewsettingsdrawer.roleText(appsettings.productlistsettings.sortRole) !== role)
                        appsettings.productlistsettings.sortRole = role
                    console.log("Current Index is " + currentIndex)
                    if (viewsettingsdrawer.listmodel)
                        viewsettingsdrawer.listmodel.sortRole = role
                }
                Component.onCompleted: {
                    ready = true
                    selectSharedRole()
                }
                Connections {
                    target: appsettings.productlistsettings
                    function onSortRoleChanged() { sortcombo.selectSharedRole() }
                }
            }
            SwitchDelegate {
                id: sortorder
                objectName: "sortorder"
                Layout.fillWidth: true
                font.pixelSize: 10
                checked: appsettings.productlistsettings.sortOrder === Qt.DescendingOrder
                text: checked ? "Descending Order" : "Ascending Order"
                onCheckedChanged: {
                    var settings = appsettings.productlistsettings
                    if (checked && settings.sortOrder !== Qt.DescendingOrder) {
                        settings.sortOrder = Qt.DescendingOrder
                        if (viewsettingsdrawer.listmodel)
                            viewsettingsdrawer.listmodel.sortOrder = Qt.DescendingOrder
                    } else if (!checked && settings.sortOrder !== Qt.AscendingOrder) {
                        settings.sortOrder = Qt.AscendingOrder
                        if (viewsettingsdrawer.listmodel)
                            viewsettingsdrawer.listmodel.sortOrder = Qt.AscendingOrder
                    }
                }
            }

            // Search and filters
            DrawerSectionCaption {
                text: "Product Search"
                buttontext: "Clear Search"
                buttonvisible: searchtextfield.text !== ""
                onButtonClicked: searchtextfield.text = ""
            }
            TextField {
                id: searchtextfield
                objectName: "searchtextfield"
                Layout.fillWidth: true
                placeholderText: "Search..."
                text: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.searchstring : ""
                onTextChanged: {
                    if (viewsettingsdrawer.filtermodel && viewsettingsdrawer.filtermodel.searchstring !== text)
                        viewsettingsdrawer.filtermodel.searchstring = text
                }
                onEditingFinished: {
                    var lm = viewsettingsdrawer.listmodel
                    if (lm && typeof lm.performSearch === "function")
                        lm.performSearch(lm.search)
                }
                background: Rectangle {
                    implicitWidth: 200
                    implicitHeight: 40
                    color: searchtextfield.enabled ? "#ffffff" : "#353637"
                    border.width: searchtextfield.activeFocus ? 2 : 1
                    border.color: searchtextfield.activeFocus ? "#0066ff"
                                                              : (searchtextfield.enabled ? "#bdbebf" : "transparent")
                    Text {
                        text: "\uf002"
                        font.family: webFont.name
                        color: "#bdbebf"
                        font.pixelSize: parent.height * 0.6
                        anchors.right: parent.right
                        anchors.rightMargin: parent.height * 0.2
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            DrawerSectionCaption {
                text: "Product Filters"
                buttontext: "Clear All Filters"
                buttonvisible: viewsettingsdrawer.filtermodel ? !viewsettingsdrawer.filtermodel.empty : false
                objectName: "filterscaption"
                onButtonClicked: {
                    searchtextfield.text = ""
                    viewsettingsdrawer.filtermodel.clear()
                    catoptions.showall = false
                    braoptions.showall = false
                    manoptions.showall = false
                    console.log("checking catdels")
                    catoptions.uncheckAll(true)
                    braoptions.uncheckAll(true)
                    manoptions.uncheckAll(false)
                }
            }
            DrawerPickList {
                drawer: viewsettingsdrawer
                id: catoptions
                objectName: "catoptions"
                caption: "Category"
                kind: "Category"
                idRole: "category_id"
                logname: "catdels"
                model: categoriesmodel
                anytitle: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.categoriestitle : ""
            }
            DrawerPickList {
                drawer: viewsettingsdrawer
                id: braoptions
                objectName: "braoptions"
                caption: "Brand"
                kind: "Brand"
                idRole: "brand_id"
                logname: "bradels"
                model: brandsmodel
                anytitle: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.brandstitle : ""
            }
            DrawerPickList {
                drawer: viewsettingsdrawer
                id: manoptions
                objectName: "manoptions"
                caption: "Manufacturer"
                kind: "Manufacturer"
                idRole: "manufacturer_id"
                logname: "mandels"
                model: manufacturersmodel
                anytitle: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.manufacturerstitle : ""
            }
            DrawerSubHeader { text: "Price Range" }
            ComboBox {
                id: pricecombo
                objectName: "pricecombo"
                Layout.fillWidth: true
                model: filterprices
                textRole: "titlecode"
                function apply() {
                    if (currentIndex < 0 || !viewsettingsdrawer.filtermodel)
                        return
                    var row = filterprices.get(currentIndex)
                    if (row.productpricegroup_id === undefined)
                        return
                    console.log("Setting pricegroup:" + row.productpricegroup_id)
                    viewsettingsdrawer.filtermodel.pricegroup = row.productpricegroup_id
                }
                onCurrentIndexChanged: apply()
                Component.onCompleted: apply()
            }
            TextField {
                objectName: "pricemin"
                Layout.fillWidth: true
                font.pixelSize: 10
                placeholderText: "Min Price (Numbers Only)"
                text: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.pricemin : ""
                onTextChanged: {
                    if (viewsettingsdrawer.filtermodel && viewsettingsdrawer.filtermodel.pricemin !== text)
                        viewsettingsdrawer.filtermodel.pricemin = text
                }
            }
            TextField {
                objectName: "pricemax"
                Layout.fillWidth: true
                font.pixelSize: 10
                placeholderText: "Max Price (Numbers Only)"
                text: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.pricemax : ""
                onTextChanged: {
                    if (viewsettingsdrawer.filtermodel && viewsettingsdrawer.filtermodel.pricemax !== text)
                        viewsettingsdrawer.filtermodel.pricemax = text
                }
            }
            DrawerSubHeader { text: "In Stock" }
            CheckDelegate {
                id: checkthis
                objectName: "checkthis"
                Layout.fillWidth: true
                font.pixelSize: 10
                text: "This Location"
                checked: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.instock : false
                onCheckedChanged: {
                    var fm = viewsettingsdrawer.filtermodel
                    if (!fm)
                        return
                    if (fm.instock != checked)
                        fm.instock = checked
                    if (checked && checkany.checked)
                        fm.instockany = false
                }
            }
            CheckDelegate {
                id: checkany
                objectName: "checkany"
                Layout.fillWidth: true
                font.pixelSize: 10
                text: "Any Location"
                checked: viewsettingsdrawer.filtermodel ? viewsettingsdrawer.filtermodel.instockany : false
                onCheckedChanged: {
                    var fm = viewsettingsdrawer.filtermodel
                    if (!fm)
                        return
                    if (fm.instockany != checked)
                        fm.instockany = checked
                    if (checked && checkthis.checked)
                        fm.instock = false
                }
            }
            DrawerMatchBlock {
                drawer: viewsettingsdrawer
                objectName: "matchsku"
                caption: "SKU"
                typeProperty: "searchskutype"
                textProperty: "searchskustring"
            }
            DrawerMatchBlock {
                drawer: viewsettingsdrawer
                objectName: "matchgtin"
                caption: "GTIN"
                typeProperty: "searchgtintype"
                textProperty: "searchgtinstring"
            }
            DrawerMatchBlock {
                drawer: viewsettingsdrawer
                objectName: "matchtitle"
                caption: "Title"
                typeProperty: "searchtitletype"
                textProperty: "searchtitlestring"
            }
            DrawerMatchBlock {
                drawer: viewsettingsdrawer
                objectName: "matchfield"
                caption: "Other Field"
                typeProperty: "searchfieldtype"
                textProperty: "searchfieldstring"
                extra: ComboBox {
                    id: fieldcombo
                    objectName: "fieldcombo"
                    width: parent ? parent.width : 0
                    model: customfieldsmodel
                    textRole: "title"
                    function apply() {
                        if (currentIndex < 0 || !viewsettingsdrawer.filtermodel)
                            return
                        viewsettingsdrawer.filtermodel.searchfield = customfieldsmodel.getField(currentIndex)
                    }
                    onCurrentIndexChanged: apply()
                    Component.onCompleted: apply()
                }
            }
            Item {
                implicitWidth: 30
                implicitHeight: 30
            }
        }
    }
}
