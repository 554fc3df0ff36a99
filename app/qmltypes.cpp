/*
 * Fills Qt's process-wide QML type registry, so that QML documents can reach the application's C++
 * classes by name. The work is split over three functions that do not call each other: one gives
 * each media picker a module of its own, and the other two both add to the module
 * com.merovant.ravel. A QML document has to be loaded after the functions that register its types
 * have run, otherwise its imports or element names do not resolve. Registering a type only records
 * how to build it; the objects come later, when QML instantiates an element or first touches a
 * singleton. The model function also hands PictureGate its services and makes a few C++ types
 * known to the metatype system.
 */
#include "qmltypes.h"

#include "app/core/picturegate.h"
#include "app/core/rowwatch.h"
#include "app/core/webviews.h"
#include "app/dummyobject.h"
#include "app/ravelhelper.h"
#include "sync/networkaccess.h"
#include "models/movements/shipmenthistorymodel.h"
#include "models/movements/shipmentmodel.h"
#include "models/movements/shipmentsmodel.h"
#include "models/movements/ordermodel.h"
#include "models/movements/ordersmodel.h"
#include "models/movements/stocktransfermodels.h"
#include "models/movements/locationfulfilment.h"
#include "models/movements/stocktransfercart.h"
#include "models/movements/quickscanmodels.h"
#include "models/movements/detaglistmodel.h"
#include "app/core/sortfilterproxymodel.h"
#include "labels/labelbuildermodel.h"
#include "labels/labelsmodel.h"
#include "models/products/classificationmodels.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "models/products/additionalfields.h"
#include "models/products/fieldpickers.h"
#include "models/products/masterlistproductsmodel.h"
#include "models/products/productfiltermodel.h"
#include "models/products/productinstancesmodel.h"
#include "models/products/productsmodel.h"
#include "models/products/productprices.h"
#include "display/createnewtemplatemodel.h"
#include "display/displaymodesettings.h"
#include "display/orderedproductlist.h"
#include "display/templatebuildermodel.h"
#include "display/templatefontsmodel.h"
#include "display/templatedatamodel.h"
#include "display/templatelists.h"
#include "display/templatemodel.h"
#include "readers/ravelveror.h"
#include "readers/rfiddatavisualisermodel.h"
#include "models/stock/locationhistorymodel.h"
#include "models/stock/locationsquantitiestablemodel.h"
#include "models/stock/locationsstockmodel.h"
#include "models/stock/productquantitiesmodel.h"
#include "models/stock/productquantitytablemodel.h"
#include "models/stock/stockreasons.h"
#include "models/stock/stockinventorydiscrepancies.h"
#include "models/stock/stockinventorymodel.h"
#include "models/stock/stockinventoriesmodel.h"
#include "models/stock/stockdiscrepancytablemodel.h"
#include "models/stock/stockbreakdownmodel.h"
#include "models/stock/stockproxymodel.h"
#include "models/stock/stockinventorytablemodel.h"
#include "models/stock/warehousemodemodel.h"
#include "models/locations/locationmodel.h"
#include "models/locations/locationsmodel.h"
#include "models/locations/addressmodel.h"
#include "models/locations/countriesmodel.h"
#include "models/locations/groupmodel.h"
#include "models/locations/groupsmodel.h"
#include "models/locations/storegroupmodel.h"
#include "models/locations/storegroupstreemodel.h"
#include "models/locations/locationstablemodel.h"
#include "models/locations/areastablemodel.h"
#include "models/locations/areamodel.h"
#include "models/locations/areasmodel.h"
#include "models/locations/planogramalerts.h"
#include "models/locations/planogramchangedfiltermodel.h"
#include "models/locations/planogramquantitytablemodel.h"
#include "models/locations/planogramsmarkdowntablemodel.h"
#include "framesdata/framesdatasettings.h"
#include "framesdata/framesdataquicksearchmodel.h"
#include "framesdata/framesdataproductsmodel.h"
#include "framesdata/framesdataproductmodel.h"
#include "models/products/productlistsettings.h"
#include "models/reports/campaignlists.h"
#include "models/reports/campaignmodel.h"
#include "models/reports/securityevents.h"
#include "sync/ravelsynccontroller.h"
#include "models/reports/reportgeneratormodel.h"
#include "models/reports/productreportmodel.h"
#include "models/reports/reportstockage.h"
#include "models/reports/reportbrands.h"
#include "models/reports/reportstockbybrand.h"
#include "models/reports/reportproductinteraction.h"
#include "models/reports/reportinteraction.h"
#include "models/reports/reportsales.h"
#include "models/reports/reportcomparison.h"
#include "models/reports/reportpointofsale.h"

#include "platform/mediapicker/mediapicker.h"
#include "display/contentcreator.h"

#include <QQmlEngine>
#include <QSortFilterProxyModel>

// Every model class is a QML type of "com.merovant.ravel" 1.0 under its own
// class name, registered in this order. A line stays commented out until its
// class exists.
void registerQmlTypes()
{
    // The arguments are module, major version, minor version and element name. After "import
    // IOSCamera 1.0", writing "IOSCamera {}" in QML creates a CameraPicker, so here the element
    // name differs from the class name. No platform condition surrounds these three lines, so the
    // imports resolve wherever this function is built and called.
    qmlRegisterType<CameraPicker>("IOSCamera", 1, 0, "IOSCamera");
    qmlRegisterType<GalleryPicker>("IOSGallery", 1, 0, "IOSGallery");
    // Each picker has its own module, so importing IOSCamera does not bring in IOSVideo. The
    // strings are matched only when QML is loaded: changing one here still compiles, and the
    // documents that import the old name then fail at run time.
    qmlRegisterType<VideoPicker>("IOSVideo", 1, 0, "IOSVideo");
}

// Adds the reader type to the same module that registerModelQmlTypes fills. If only the model
// function has run, importing com.merovant.ravel succeeds but RavelVeror is not known as a type in
// it.
void registerReaderQmlTypes()
{
    // The module name is written out here and again as uri in registerModelQmlTypes. The two
    // strings must stay identical; changing just one would split the types over two modules, and
    // QML would need a second import.
    qmlRegisterType<RavelVeror>("com.merovant.ravel", 1, 0, "RavelVeror");
}

// Goes from metatypes through two types backed by QML documents, the picture services and a
// singleton to the long run of model classes, and ends with a second singleton. The two QUrl
// registrations bind an element name to a document in the resources instead of a C++ class. Such a
// document is loaded when the type is used, so a wrong path shows up then and not here.
void registerModelQmlTypes()
{
    // Points to a string literal, which lives as long as the program, so the pointer stays valid
    // for the registry after this function returns.
    const char *uri = "com.merovant.ravel";
    // Has no effect at run time; it only marks the variable as used for the compiler.
    Q_UNUSED(uri)
    // objects that appsettings hands to the desktop pages
    qRegisterMetaType<FramesDataSettings *>("FramesDataSettings*");
    // Registers the pointer type, not a QML element: QML can receive such an object from C++ but
    // cannot write "ProductListSettings {}" on the strength of this line. The star belongs to the
    // registered name, because lookups by name compare the whole text. Copying a value of this
    // metatype copies the address, so ownership of the object does not change.
    qRegisterMetaType<ProductListSettings *>("ProductListSettings*");
    qRegisterMetaType<RavelSyncController *>("RavelSyncController*");
    // the template picker's entries travel through a queued signal
    qRegisterMetaType<Template>("Template");
    // generated template texts place product images with it
    qmlRegisterType(QUrl(QStringLiteral("qrc:/UI/desktop/RoundedImage.qml")), uri, 1, 0, "RoundedImage");
    // and put a notice in place of web pages where they are not shown
    qmlRegisterType(QUrl(QStringLiteral("qrc:/UI/desktop/WebViewNotice.qml")), uri, 1, 0, "WebViewNotice");
    // every picture file shows through one bounded decoder
    PictureGate::setServices({[] { return NetworkAccess::createCached(nullptr); }, &NetworkAccess::cachedData,
                              &RavelHelper::getImageSmall});
    // Comes after setServices, so the services are already in place when QML can first reach what
    // is registered here.
    PictureGate::registerQml(uri);
    // QML sees the class WebViewPolicy under the name WebViews and uses it directly, without
    // creating an element. The callback runs when an engine first needs the singleton, once for
    // each engine, so two engines would hold two separate objects.
    qmlRegisterSingletonType<WebViewPolicy>(uri, 1, 0, "WebViews", [](QQmlEngine *, QJSEngine *) -> QObject * {
        // Created without a parent because the engine takes ownership of an object returned from a
        // singleton callback and deletes it with itself.
        return new WebViewPolicy;
    });
    // From here on a plain registration lets QML create the class with its default constructor:
    // "GroupsModel {}" after importing version 1.0 makes a new GroupsModel owned by the QML side.
    // The class needs a full definition, hence the long include list, and it must be a QObject
    // that can be constructed without arguments.
    qmlRegisterType<GroupsModel>(uri, 1, 0, "GroupsModel");
    qmlRegisterType<GroupModel>(uri, 1, 0, "GroupModel");
    qmlRegisterType<LocationsModel>(uri, 1, 0, "LocationsModel");
    qmlRegisterType<LocationModel>(uri, 1, 0, "LocationModel");
    // The compiler does not compare the template argument with the string. Names such as
    // ShipmentsModel and ShipmentModel differ by one letter, and a mixed-up pair would compile and
    // give QML the wrong class.
    qmlRegisterType<ShipmentsModel>(uri, 1, 0, "ShipmentsModel");
    qmlRegisterType<ShipmentModel>(uri, 1, 0, "ShipmentModel");
    qmlRegisterType<ShipmentHistoryModel>(uri, 1, 0, "ShipmentHistoryModel");
    // The active registrations of the three quick scan types start here; the same names further
    // down are only comments.
    qmlRegisterType<QuickScanSubmitModel>(uri, 1, 0, "QuickScanSubmitModel");
    qmlRegisterType<QuickScansTableModel>(uri, 1, 0, "QuickScansTableModel");
    qmlRegisterType<QuickScanModel>(uri, 1, 0, "QuickScanModel");
    qmlRegisterType<ProductsModel>(uri, 1, 0, "ProductsModel");
    qmlRegisterType<ProductModel>(uri, 1, 0, "ProductModel");
    qmlRegisterType<ProductQuantitiesModel>(uri, 1, 0, "ProductQuantitiesModel");
    qmlRegisterType<AreaModel>(uri, 1, 0, "AreaModel");
    qmlRegisterType<AreasModel>(uri, 1, 0, "AreasModel");
    // Unlike Template above, which is only a metatype that signals can carry, these template
    // classes are elements that QML can create.
    qmlRegisterType<TemplateModel>(uri, 1, 0, "TemplateModel");
    qmlRegisterType<TemplatesModel>(uri, 1, 0, "TemplatesModel");
    qmlRegisterType<TemplateListModel>(uri, 1, 0, "TemplateListModel");
    qmlRegisterType<CategoriesModel>(uri, 1, 0, "CategoriesModel");
    qmlRegisterType<CategoryModel>(uri, 1, 0, "CategoryModel");
    qmlRegisterType<BrandsModel>(uri, 1, 0, "BrandsModel");
    qmlRegisterType<BrandModel>(uri, 1, 0, "BrandModel");
    qRegisterMetaType<BrandModel *>("BrandModel");
    qmlRegisterType<ManufacturersModel>(uri, 1, 0, "ManufacturersModel");
    qmlRegisterType<ManufacturerModel>(uri, 1, 0, "ManufacturerModel");
    qmlRegisterType<TemplateFieldsModel>(uri, 1, 0, "TemplateFieldsModel");
    qmlRegisterType<StockInventoryModel>(uri, 1, 0, "StockInventoryModel");
    qmlRegisterType<StockInventoriesModel>(uri, 1, 0, "StockInventoriesModel");
    qmlRegisterType<StockInventoryDiscrepancies>(uri, 1, 0, "StockInventoryDiscrepancies");
    qmlRegisterType<OrderModel>(uri, 1, 0, "OrderModel");
    qmlRegisterType<RowWatch>(uri, 1, 0, "RowWatch");
    qmlRegisterType<OrdersModel>(uri, 1, 0, "OrdersModel");
    qmlRegisterType<CustomerModel>(uri, 1, 0, "CustomerModel");
    qmlRegisterType<LocationHistoryModel>(uri, 1, 0, "LocationHistoryModel");
    qmlRegisterType<LocationHistoryProductsModel>(uri, 1, 0, "LocationHistoryProductsModel");
    qmlRegisterType<ShipmentStatusesModel>(uri, 1, 0, "ShipmentStatusesModel");
    qmlRegisterType<AddressModel>(uri, 1, 0, "AddressModel");
    qmlRegisterType<ReportStockByBrand>(uri, 1, 0, "ReportStockByBrand");
    qmlRegisterType<ReportProductInteraction>(uri, 1, 0, "ReportProductInteraction");
    qmlRegisterType<ReportStockAge>(uri, 1, 0, "ReportStockAge");
    qmlRegisterType<ReportInteraction>(uri, 1, 0, "ReportInteraction");
    qmlRegisterType<ReportSales>(uri, 1, 0, "ReportSales");
    qmlRegisterType<ReportCategoryComparison>(uri, 1, 0, "ReportCategoryComparison");
    qmlRegisterType<ReportPlanogramPerformance>(uri, 1, 0, "ReportPlanogramPerformance");
    qmlRegisterType<ReportManufacturerComparison>(uri, 1, 0, "ReportManufacturerComparison");
    qmlRegisterType<ReportPointOfSale>(uri, 1, 0, "ReportPointOfSale");
    qmlRegisterType<ProductInstancesModel>(uri, 1, 0, "ProductInstancesModel");
    qmlRegisterType<CountryModel>(uri, 1, 0, "CountryModel");
    qmlRegisterType<CountriesModel>(uri, 1, 0, "CountriesModel");
    qmlRegisterType<CampaignModel>(uri, 1, 0, "CampaignModel");
    qmlRegisterType<CampaignsModel>(uri, 1, 0, "CampaignsModel");
    qmlRegisterType<ReportBrands>(uri, 1, 0, "ReportBrands");
    // The application's own proxy class. Its name differs only by the leading Q from Qt's class
    // registered two lines below, and QML treats them as two unrelated types.
    qmlRegisterType<SortFilterProxyModel>(uri, 1, 0, "SortFilterProxyModel");
    qmlRegisterType<ProductQuantityTableModel>(uri, 1, 0, "ProductQuantityTableModel");
    // Exposes Qt's own proxy model unchanged, so an element of this type has Qt's standard
    // behaviour and none of what SortFilterProxyModel adds.
    qmlRegisterType<QSortFilterProxyModel>(uri, 1, 0, "QSortFilterProxyModel");
    qmlRegisterType<PlanogramQuantityTableModel>(uri, 1, 0, "PlanogramQuantityTableModel");
    qmlRegisterType<StockInventoryTableModel>(uri, 1, 0, "StockInventoryTableModel");
    qmlRegisterType<ProductFilterModel>(uri, 1, 0, "ProductFilterModel");
    qmlRegisterType<ProductFiltersModel>(uri, 1, 0, "ProductFiltersModel");
    qmlRegisterType<ProductFilterPrices>(uri, 1, 0, "ProductFilterPrices");
    qmlRegisterType<ProductActiveFiltersModel>(uri, 1, 0, "ProductActiveFiltersModel");
    qmlRegisterType<AdditionalFieldsModel>(uri, 1, 0, "AdditionalFieldsModel");
    qmlRegisterType<AdditionalFieldValuesModel>(uri, 1, 0, "AdditionalFieldValuesModel");
    qmlRegisterType<CreateNewTemplateModel>(uri, 1, 0, "CreateNewTemplateModel");
    qmlRegisterType<TemplateBuilderModel>(uri, 1, 0, "TemplateBuilderModel");
    // Registered without an element name, so QML cannot create one but can work with an instance
    // that C++ hands over, for example as the value of a property. That is why the call takes just
    // the module and the major version.
    qmlRegisterAnonymousType<TemplateFontsModel>(uri, 1);
    qmlRegisterType<TemplateDataModel>(uri, 1, 0, "TemplateDataModel");
    qmlRegisterType<ProductFieldsModel>(uri, 1, 0, "ProductFieldsModel");
    qmlRegisterType<ProductImageFieldsModel>(uri, 1, 0, "ProductImageFieldsModel");
    qmlRegisterType<ProductVideoFieldsModel>(uri, 1, 0, "ProductVideoFieldsModel");
    qmlRegisterType<ProductCustomFieldsModel>(uri, 1, 0, "ProductCustomFieldsModel");
    qmlRegisterType<ProductCustomFieldModel>(uri, 1, 0, "ProductCustomFieldModel");
    qmlRegisterType<ProductCustomFieldValuesModel>(uri, 1, 0, "ProductCustomFieldValuesModel");
    qmlRegisterType<StoreGroupsTreeModel>(uri, 1, 0, "StoreGroupsTreeModel");
    qmlRegisterType<StoreGroupsModel>(uri, 1, 0, "StoreGroupsModel");
    qmlRegisterType<StoreGroupModel>(uri, 1, 0, "StoreGroupModel");
    qmlRegisterType<ReportDateRange>(uri, 1, 0, "ReportDateRange");
    qmlRegisterType<ReportFilterModel>(uri, 1, 0, "ReportFilterModel");
    qmlRegisterType<ReportTableModel>(uri, 1, 0, "ReportTableModel");
    qmlRegisterType<ReportChartModel>(uri, 1, 0, "ReportChartModel");
    qmlRegisterType<ReportSummaryModel>(uri, 1, 0, "ReportSummaryModel");
    qmlRegisterType<OrderedProductListTableModel>(uri, 1, 0, "OrderedProductListTableModel");
    qmlRegisterType<LabelBuilderModel>(uri, 1, 0, "LabelBuilderModel");
    qmlRegisterType<LabelsModel>(uri, 1, 0, "LabelsModel");
    // Stands apart from the other custom field types above. QML finds a type by module, version
    // and name, so the distance between the lines makes no difference to it.
    qmlRegisterType<ProductCustomFieldValueModel>(uri, 1, 0, "ProductCustomFieldValueModel");
    qmlRegisterType<ReportGeneratorModel>(uri, 1, 0, "ReportGeneratorModel");
    qmlRegisterType<FramesDataQuickSearchModel>(uri, 1, 0, "FramesDataQuickSearchModel");
    qmlRegisterType<FramesDataProductsModel>(uri, 1, 0, "FramesDataProductsModel");
    qmlRegisterType<FramesDataProductModel>(uri, 1, 0, "FramesDataProductModel");
    qmlRegisterType<MasterListProductsModel>(uri, 1, 0, "MasterListProductsModel");
    qmlRegisterType<ProductPricesModel>(uri, 1, 0, "ProductPricesModel");
    qmlRegisterType<ProductPriceGroupsModel>(uri, 1, 0, "ProductPriceGroupsModel");
    qmlRegisterType<ProductPriceGroupModel>(uri, 1, 0, "ProductPriceGroupModel");
    qmlRegisterType<LocationsStockModel>(uri, 1, 0, "LocationsStockModel");
    qmlRegisterType<ShipmentsStockModel>(uri, 1, 0, "ShipmentsStockModel");
    qmlRegisterType<ProductReportModel>(uri, 1, 0, "ProductReportModel");
    qmlRegisterType<StockDiscrepancyTableModel>(uri, 1, 0, "StockDiscrepancyTableModel");
    // A creatable element, in contrast to FramesDataSettings and ProductListSettings above, which
    // are registered only as pointer metatypes. Each "DisplayModeSettings {}" in QML is therefore
    // an object of its own.
    qmlRegisterType<DisplayModeSettings>(uri, 1, 0, "DisplayModeSettings");
    qmlRegisterType<SecurityEventModel>(uri, 1, 0, "SecurityEventModel");
    qmlRegisterType<SecurityEventsModel>(uri, 1, 0, "SecurityEventsModel");
    qmlRegisterType<SecurityPhotosModel>(uri, 1, 0, "SecurityPhotosModel");
    // Its header lies with the readers, yet it is registered here, so it is available even when
    // registerReaderQmlTypes has not been called.
    qmlRegisterType<RfidDataVisualiserModel>(uri, 1, 0, "RfidDataVisualiserModel");
    qmlRegisterType<LocationsQuantitiesTableModel>(uri, 1, 0, "LocationsQuantitiesTableModel");
    qmlRegisterType<StockBreakdownModel>(uri, 1, 0, "StockBreakdownModel");
    qmlRegisterType<AreasTableModel>(uri, 1, 0, "AreasTableModel");
    qmlRegisterType<PlanogramAlertDays>(uri, 1, 0, "PlanogramAlertDays");
    qmlRegisterType<PlanogramAlertPercent>(uri, 1, 0, "PlanogramAlertPercent");
    qmlRegisterType<StockTransfersModel>(uri, 1, 0, "StockTransfersModel");
    qmlRegisterType<StockTransferModel>(uri, 1, 0, "StockTransferModel");
    qmlRegisterType<LocationFulfilment>(uri, 1, 0, "LocationFulfilment");
    qmlRegisterType<StockTransferCart>(uri, 1, 0, "StockTransferCart");
    qmlRegisterType<WarehouseModeModel>(uri, 1, 0, "WarehouseModeModel");
    qmlRegisterType<StockReasonsTableModel>(uri, 1, 0, "StockReasonsTableModel");
    qmlRegisterType<HistoryReasonsTableModel>(uri, 1, 0, "HistoryReasonsTableModel");
    qmlRegisterType<StockCustomReasonModel>(uri, 1, 0, "StockCustomReasonModel");
    qmlRegisterType<StockCustomReasonsModel>(uri, 1, 0, "StockCustomReasonsModel");
    qmlRegisterType<LocationsTableModel>(uri, 1, 0, "LocationsTableModel");
    qmlRegisterType<StockTransferRequestsModel>(uri, 1, 0, "StockTransferRequestsModel");
    qmlRegisterType<StockTransferRequestModel>(uri, 1, 0, "StockTransferRequestModel");
    qmlRegisterType<ProductQuantityChangedFilterModel>(uri, 1, 0, "ProductQuantityChangedFilterModel");
    qmlRegisterType<PlanogramChangedFilterModel>(uri, 1, 0, "PlanogramChangedFilterModel");
    qmlRegisterType<PlanogramsMarkdownTableModel>(uri, 1, 0, "PlanogramsMarkdownTableModel");
    qmlRegisterType<StockProxyModel>(uri, 1, 0, "StockProxyModel");
    // A separate element beside CategoriesModel; a QML document picks one or the other by name,
    // and registering this one does not replace the first.
    qmlRegisterType<EditableCategoriesModel>(uri, 1, 0, "EditableCategoriesModel");
//  qmlRegisterType<QuickScanSubmitModel>(uri, 1, 0, "QuickScanSubmitModel");
//  qmlRegisterType<QuickScansTableModel>(uri, 1, 0, "QuickScansTableModel");
//  qmlRegisterType<QuickScanModel>(uri, 1, 0, "QuickScanModel");
    qmlRegisterType<ShipmentCarrierModel>(uri, 1, 0, "ShipmentCarrierModel");
    qmlRegisterType<DetagListModel>(uri, 1, 0, "DetagListModel");
    qmlRegisterType<ReplenishmentListTableModel>(uri, 1, 0, "ReplenishmentListTableModel");
    // Another model needs its header included at the top and one line of this form, with an
    // element name that starts with a capital letter, as QML requires of type names.
    qmlRegisterType<CampaignSelectModel>(uri, 1, 0, "CampaignSelectModel");
    // display content is created only through it
    qmlRegisterSingletonType<ContentCreator>(uri, 1, 0, "ContentCreator",
                                             [](QQmlEngine *, QJSEngine *) -> QObject * { return new ContentCreator(); });
}
