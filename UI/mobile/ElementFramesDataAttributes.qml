import QtQuick 2.7
import "."

// The catalogue attributes of a product, shown while the catalogue is in
// use; the catalogue's identifiers only in debug mode as well.
Column {
    id: root
    // a FramesDataProductModel holding the product's catalogue record
    property var source: null
    readonly property bool shown: appsettings.framesdata.showframesdata

    // caption, property, identifier row
    readonly property var rows: [
        ["ManufacturerFramesMasterID", "fdsManufacturerFramesMasterID", true],
        ["BrandFramesMasterID", "fdsBrandFramesMasterID", true],
        ["CollectionFramesMasterID", "fdsCollectionFramesMasterID", true],
        ["StyleFramesMasterID", "fdsStyleFramesMasterID", true],
        ["Manufacturer Name", "fdsManufacturerName", false],
        ["Brand Name", "fdsBrandName", false],
        ["Collection Name", "fdsCollectionName", false],
        ["Style Name", "fdsStyleName", false],
        ["Style Status", "fdsStyleStatus", false],
        ["Style Created On", "fdsStyleCreatedOn", false],
        ["Style Discontinued On", "fdsStyleDiscontinuedOn", false],
        ["Style Last Modified On", "fdsStyleLastModifiedOn", false],
        ["Product Group", "fdsProductGroup", false],
        ["Age", "fdsAge", false],
        ["Gender", "fdsGender", false],
        ["Material", "fdsMaterial", false],
        ["MaterialDescription", "fdsMaterialDescription", false],
        ["Precious Metal", "fdsPreciousMetal", false],
        ["Precious Metal Description", "fdsPreciousMetalDescription", false],
        ["Country", "fdsCountry", false],
        ["Temple", "fdsTemple", false],
        ["Temple Description", "fdsTempleDescription", false],
        ["Bridge", "fdsBridge", false],
        ["Bridge Description", "fdsBridgeDescription", false],
        ["Lens", "fdsLens", false],
        ["Lens Description", "fdsLensDescription", false],
        ["Trim", "fdsTrim", false],
        ["Trim Description", "fdsTrimDescription", false],
        ["Clip Sunglass", "fdsClipSunglass", false],
        ["Clip Sunglass Description", "fdsClipSunglassDescription", false],
        ["Sideshields", "fdsSideshields", false],
        ["Sideshields Description", "fdsSideshieldsDescription", false],
        ["Edge Type", "fdsEdgeType", false],
        ["Case Type", "fdsCaseType", false],
        ["Case Description", "fdsCaseDescription", false],
        ["Hinge", "fdsHinge", false],
        ["Rim", "fdsRim", false],
        ["Frame Shape", "fdsFrameShape", false],
        ["Shape Description", "fdsShapeDescription", false],
        ["Month Intro", "fdsMonthIntro", false],
        ["Year Intro", "fdsYearIntro", false],
        ["Features", "fdsFeatures", false],
        ["FramePDID", "fdsFramePDID", true],
        ["Frames PD", "fdsFramesPD", false],
        ["Frames PD Description", "fdsFramesPDDescription", false],
        ["Lens Vision", "fdsLensVision", false],
        ["Lens Vision Description", "fdsLensVisionDescription", false],
        ["RX", "fdsRX", false],
        ["RX Description", "fdsRXDescription", false],
        ["Warranty", "fdsWarranty", false],
        ["Warranty Description", "fdsWarrantyDescription", false],
        ["Style New", "fdsStyleNew", false],
        ["Best Seller", "fdsBestSeller", false],
        ["Market", "fdsMarket", false],
        ["Frame Type", "fdsFrameType", false],
        ["StyleFramesMasterID", "fdcStyleFramesMasterID", true],
        ["ConfigurationFramesMasterID", "fdcConfigurationFramesMasterID", true],
        ["Configuration FPC", "fdcConfigurationFPC", false],
        ["UPC", "fdcUPC", false],
        ["SKU", "fdcSKU", false],
        ["Frame Color Group", "fdcFrameColorGroup", false],
        ["Frame Color", "fdcFrameColor", false],
        ["Frame Color Code", "fdcFrameColorCode", false],
        ["Lens Color", "fdcLensColor", false],
        ["Lens Color Code", "fdcLensColorCode", false],
        ["Eye Size", "fdcEyeSize", false],
        ["A", "fdcA", false],
        ["B", "fdcB", false],
        ["ED", "fdcED", false],
        ["ED Angle", "fdcEDAngle", false],
        ["Temple Length", "fdcTempleLength", false],
        ["Bridge Size", "fdcBridgeSize", false],
        ["DBL", "fdcDBL", false],
        ["STS", "fdcSTS", false],
        ["Circumference", "fdcCircumference", false],
        ["Z Tilt", "fdcZTilt", false],
        ["FCRV", "fdcFCRV", false],
        ["Changed Price", "fdcChangedPrice", false],
        ["New Price", "fdcNewPrice", false],
        ["Complete Price", "fdcCompletePrice", false],
        ["Front Price", "fdcFrontPrice", false],
        ["Temples Price", "fdcTemplesPrice", false],
        ["Half Temples Price", "fdcHalfTemplesPrice", false],
        ["Price Description", "fdcPriceDescription", false],
        ["Price Last Modified On", "fdcPriceLastModifiedOn", false],
        ["Configuration Image Name", "fdcConfigurationImageName", false],
        ["Configuration Last Modified On", "fdcConfigurationLastModifiedOn", false],
        ["Configuration Created On", "fdcConfigurationCreatedOn", false],
        ["Configuration Status", "fdcConfigurationStatus", false],
        ["Configuration Default", "fdcConfigurationDefault", false],
        ["Market", "fdcMarket", false],
        ["Currency", "fdcCurrency", false]
    ]

    FieldContent {
        objectName: "framesdataheader"
        fieldname: "<b>Additional Frames Data Information</b>"
        fieldvalue: ""
        visible: root.shown
    }
    Repeater {
        model: root.rows
        FieldContent {
            objectName: "framesdatarow"
            fieldname: modelData[0]
            fieldvalue: root.source && root.source[modelData[1]] !== undefined ? root.source[modelData[1]] : ""
            visible: root.shown && (!modelData[2] || appsettings.debugmode)
        }
    }
}
