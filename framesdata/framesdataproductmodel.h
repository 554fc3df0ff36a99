/*
 * Exposes one catalogue product to QML and C++ as a flat set of Qt properties, and declares the
 * steps of the network lookup that fills them. Text to look up enters through setSearchstring() or
 * search(), a network reply through replyReceived(), and the style and configuration JSON through
 * fill(). The 92 catalogue values (fds and fdc) are described by a private table that ties a name
 * and a JSON key to a member and its setter, so code can loop over them. The other properties
 * stand outside that naming scheme and include the few that are not text. All results are left in
 * the object's own members, so a caller reads them there after loadingComplete().
 */
#pragma once
// One product of the FramesData catalogue: a frame style and one of its
// configurations, looked up by a code (UPC or other barcode text), with the
// product fields the import writes and the id of the matching local
// product. Writing `searchstring` starts a lookup; `loadingComplete` marks
// the end of each one.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

// Both classes are used here through pointers alone, so a declaration is enough and users of this
// header do not pull in the network headers. A source file that calls a method on either one has
// to include the real header itself.
class QNetworkAccessManager;
class QNetworkReply;

// Each property is spelled out in five places: the Q_PROPERTY line, an inline getter, a change
// signal, a setter slot and a member. The names follow one pattern: fdsAge goes with fdsAge(),
// fdsAgeChanged, setFdsAge() and m_fdsAge. The code moc generates refers to the first four by
// name, so renaming one without the others stops the build. A new fds or fdc field also needs a
// row in catalogueFields(), and the compiler does not notice if that row is absent. As a QObject
// the model cannot be copied; pass it by pointer.
class FramesDataProductModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString sku READ sku WRITE setSku NOTIFY skuChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(qlonglong gtin READ gtin WRITE setGtin NOTIFY gtinChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY brandChanged)
    Q_PROPERTY(QString manufacturer READ manufacturer WRITE setManufacturer NOTIFY manufacturerChanged)
    Q_PROPERTY(QString framestatus READ framestatus WRITE setFramestatus NOTIFY framestatusChanged)
    Q_PROPERTY(QString framecolourcode READ framecolourcode WRITE setFramecolourcode NOTIFY framecolourcodeChanged)
    Q_PROPERTY(QString eyesize READ eyesize WRITE setEyesize NOTIFY eyesizeChanged)
    Q_PROPERTY(QString templelength READ templelength WRITE setTemplelength NOTIFY templelengthChanged)
    Q_PROPERTY(QString bridgesize READ bridgesize WRITE setBridgesize NOTIFY bridgesizeChanged)
    Q_PROPERTY(QString pricedesc READ pricedesc WRITE setPricedesc NOTIFY pricedescChanged)
    Q_PROPERTY(QString colour1 READ colour1 WRITE setColour1 NOTIFY colour1Changed)
    Q_PROPERTY(QString colour2 READ colour2 WRITE setColour2 NOTIFY colour2Changed)
    Q_PROPERTY(double price READ price WRITE setPrice NOTIFY priceChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(QString fdsManufacturerFramesMasterID READ fdsManufacturerFramesMasterID WRITE setFdsManufacturerFramesMasterID NOTIFY fdsManufacturerFramesMasterIDChanged)
    Q_PROPERTY(QString fdsBrandFramesMasterID READ fdsBrandFramesMasterID WRITE setFdsBrandFramesMasterID NOTIFY fdsBrandFramesMasterIDChanged)
    Q_PROPERTY(QString fdsCollectionFramesMasterID READ fdsCollectionFramesMasterID WRITE setFdsCollectionFramesMasterID NOTIFY fdsCollectionFramesMasterIDChanged)
    Q_PROPERTY(QString fdsStyleFramesMasterID READ fdsStyleFramesMasterID WRITE setFdsStyleFramesMasterID NOTIFY fdsStyleFramesMasterIDChanged)
    Q_PROPERTY(QString fdsManufacturerName READ fdsManufacturerName WRITE setFdsManufacturerName NOTIFY fdsManufacturerNameChanged)
    Q_PROPERTY(QString fdsBrandName READ fdsBrandName WRITE setFdsBrandName NOTIFY fdsBrandNameChanged)
    Q_PROPERTY(QString fdsCollectionName READ fdsCollectionName WRITE setFdsCollectionName NOTIFY fdsCollectionNameChanged)
    Q_PROPERTY(QString fdsStyleName READ fdsStyleName WRITE setFdsStyleName NOTIFY fdsStyleNameChanged)
    Q_PROPERTY(QString fdsStyleStatus READ fdsStyleStatus WRITE setFdsStyleStatus NOTIFY fdsStyleStatusChanged)
    Q_PROPERTY(QString fdsStyleCreatedOn READ fdsStyleCreatedOn WRITE setFdsStyleCreatedOn NOTIFY fdsStyleCreatedOnChanged)
    Q_PROPERTY(QString fdsStyleDiscontinuedOn READ fdsStyleDiscontinuedOn WRITE setFdsStyleDiscontinuedOn NOTIFY fdsStyleDiscontinuedOnChanged)
    Q_PROPERTY(QString fdsStyleLastModifiedOn READ fdsStyleLastModifiedOn WRITE setFdsStyleLastModifiedOn NOTIFY fdsStyleLastModifiedOnChanged)
    Q_PROPERTY(QString fdsProductGroup READ fdsProductGroup WRITE setFdsProductGroup NOTIFY fdsProductGroupChanged)
    Q_PROPERTY(QString fdsAge READ fdsAge WRITE setFdsAge NOTIFY fdsAgeChanged)
    Q_PROPERTY(QString fdsGender READ fdsGender WRITE setFdsGender NOTIFY fdsGenderChanged)
    Q_PROPERTY(QString fdsMaterial READ fdsMaterial WRITE setFdsMaterial NOTIFY fdsMaterialChanged)
    Q_PROPERTY(QString fdsMaterialDescription READ fdsMaterialDescription WRITE setFdsMaterialDescription NOTIFY fdsMaterialDescriptionChanged)
    Q_PROPERTY(QString fdsPreciousMetal READ fdsPreciousMetal WRITE setFdsPreciousMetal NOTIFY fdsPreciousMetalChanged)
    Q_PROPERTY(QString fdsPreciousMetalDescription READ fdsPreciousMetalDescription WRITE setFdsPreciousMetalDescription NOTIFY fdsPreciousMetalDescriptionChanged)
    Q_PROPERTY(QString fdsCountry READ fdsCountry WRITE setFdsCountry NOTIFY fdsCountryChanged)
    Q_PROPERTY(QString fdsTemple READ fdsTemple WRITE setFdsTemple NOTIFY fdsTempleChanged)
    Q_PROPERTY(QString fdsTempleDescription READ fdsTempleDescription WRITE setFdsTempleDescription NOTIFY fdsTempleDescriptionChanged)
    Q_PROPERTY(QString fdsBridge READ fdsBridge WRITE setFdsBridge NOTIFY fdsBridgeChanged)
    Q_PROPERTY(QString fdsBridgeDescription READ fdsBridgeDescription WRITE setFdsBridgeDescription NOTIFY fdsBridgeDescriptionChanged)
    Q_PROPERTY(QString fdsLens READ fdsLens WRITE setFdsLens NOTIFY fdsLensChanged)
    Q_PROPERTY(QString fdsLensDescription READ fdsLensDescription WRITE setFdsLensDescription NOTIFY fdsLensDescriptionChanged)
    Q_PROPERTY(QString fdsTrim READ fdsTrim WRITE setFdsTrim NOTIFY fdsTrimChanged)
    Q_PROPERTY(QString fdsTrimDescription READ fdsTrimDescription WRITE setFdsTrimDescription NOTIFY fdsTrimDescriptionChanged)
    Q_PROPERTY(QString fdsClipSunglass READ fdsClipSunglass WRITE setFdsClipSunglass NOTIFY fdsClipSunglassChanged)
    Q_PROPERTY(QString fdsClipSunglassDescription READ fdsClipSunglassDescription WRITE setFdsClipSunglassDescription NOTIFY fdsClipSunglassDescriptionChanged)
    Q_PROPERTY(QString fdsSideshields READ fdsSideshields WRITE setFdsSideshields NOTIFY fdsSideshieldsChanged)
    Q_PROPERTY(QString fdsSideshieldsDescription READ fdsSideshieldsDescription WRITE setFdsSideshieldsDescription NOTIFY fdsSideshieldsDescriptionChanged)
    Q_PROPERTY(QString fdsEdgeType READ fdsEdgeType WRITE setFdsEdgeType NOTIFY fdsEdgeTypeChanged)
    Q_PROPERTY(QString fdsCaseType READ fdsCaseType WRITE setFdsCaseType NOTIFY fdsCaseTypeChanged)
    Q_PROPERTY(QString fdsCaseDescription READ fdsCaseDescription WRITE setFdsCaseDescription NOTIFY fdsCaseDescriptionChanged)
    Q_PROPERTY(QString fdsHinge READ fdsHinge WRITE setFdsHinge NOTIFY fdsHingeChanged)
    Q_PROPERTY(QString fdsRim READ fdsRim WRITE setFdsRim NOTIFY fdsRimChanged)
    Q_PROPERTY(QString fdsFrameShape READ fdsFrameShape WRITE setFdsFrameShape NOTIFY fdsFrameShapeChanged)
    Q_PROPERTY(QString fdsShapeDescription READ fdsShapeDescription WRITE setFdsShapeDescription NOTIFY fdsShapeDescriptionChanged)
    Q_PROPERTY(QString fdsMonthIntro READ fdsMonthIntro WRITE setFdsMonthIntro NOTIFY fdsMonthIntroChanged)
    Q_PROPERTY(QString fdsYearIntro READ fdsYearIntro WRITE setFdsYearIntro NOTIFY fdsYearIntroChanged)
    Q_PROPERTY(QString fdsFeatures READ fdsFeatures WRITE setFdsFeatures NOTIFY fdsFeaturesChanged)
    Q_PROPERTY(QString fdsFramePDID READ fdsFramePDID WRITE setFdsFramePDID NOTIFY fdsFramePDIDChanged)
    Q_PROPERTY(QString fdsFramesPD READ fdsFramesPD WRITE setFdsFramesPD NOTIFY fdsFramesPDChanged)
    Q_PROPERTY(QString fdsFramesPDDescription READ fdsFramesPDDescription WRITE setFdsFramesPDDescription NOTIFY fdsFramesPDDescriptionChanged)
    Q_PROPERTY(QString fdsLensVision READ fdsLensVision WRITE setFdsLensVision NOTIFY fdsLensVisionChanged)
    Q_PROPERTY(QString fdsLensVisionDescription READ fdsLensVisionDescription WRITE setFdsLensVisionDescription NOTIFY fdsLensVisionDescriptionChanged)
    Q_PROPERTY(QString fdsRX READ fdsRX WRITE setFdsRX NOTIFY fdsRXChanged)
    Q_PROPERTY(QString fdsRXDescription READ fdsRXDescription WRITE setFdsRXDescription NOTIFY fdsRXDescriptionChanged)
    Q_PROPERTY(QString fdsWarranty READ fdsWarranty WRITE setFdsWarranty NOTIFY fdsWarrantyChanged)
    Q_PROPERTY(QString fdsWarrantyDescription READ fdsWarrantyDescription WRITE setFdsWarrantyDescription NOTIFY fdsWarrantyDescriptionChanged)
    Q_PROPERTY(QString fdsStyleNew READ fdsStyleNew WRITE setFdsStyleNew NOTIFY fdsStyleNewChanged)
    Q_PROPERTY(QString fdsBestSeller READ fdsBestSeller WRITE setFdsBestSeller NOTIFY fdsBestSellerChanged)
    Q_PROPERTY(QString fdsMarket READ fdsMarket WRITE setFdsMarket NOTIFY fdsMarketChanged)
    Q_PROPERTY(QString fdsFrameType READ fdsFrameType WRITE setFdsFrameType NOTIFY fdsFrameTypeChanged)
    Q_PROPERTY(QString fdcStyleFramesMasterID READ fdcStyleFramesMasterID WRITE setFdcStyleFramesMasterID NOTIFY fdcStyleFramesMasterIDChanged)
    Q_PROPERTY(QString fdcConfigurationFramesMasterID READ fdcConfigurationFramesMasterID WRITE setFdcConfigurationFramesMasterID NOTIFY fdcConfigurationFramesMasterIDChanged)
    Q_PROPERTY(QString fdcConfigurationFPC READ fdcConfigurationFPC WRITE setFdcConfigurationFPC NOTIFY fdcConfigurationFPCChanged)
    Q_PROPERTY(QString fdcUPC READ fdcUPC WRITE setFdcUPC NOTIFY fdcUPCChanged)
    Q_PROPERTY(QString fdcSKU READ fdcSKU WRITE setFdcSKU NOTIFY fdcSKUChanged)
    Q_PROPERTY(QString fdcFrameColorGroup READ fdcFrameColorGroup WRITE setFdcFrameColorGroup NOTIFY fdcFrameColorGroupChanged)
    Q_PROPERTY(QString fdcFrameColor READ fdcFrameColor WRITE setFdcFrameColor NOTIFY fdcFrameColorChanged)
    Q_PROPERTY(QString fdcFrameColorCode READ fdcFrameColorCode WRITE setFdcFrameColorCode NOTIFY fdcFrameColorCodeChanged)
    Q_PROPERTY(QString fdcLensColor READ fdcLensColor WRITE setFdcLensColor NOTIFY fdcLensColorChanged)
    Q_PROPERTY(QString fdcLensColorCode READ fdcLensColorCode WRITE setFdcLensColorCode NOTIFY fdcLensColorCodeChanged)
    Q_PROPERTY(QString fdcEyeSize READ fdcEyeSize WRITE setFdcEyeSize NOTIFY fdcEyeSizeChanged)
    Q_PROPERTY(QString fdcA READ fdcA WRITE setFdcA NOTIFY fdcAChanged)
    Q_PROPERTY(QString fdcB READ fdcB WRITE setFdcB NOTIFY fdcBChanged)
    Q_PROPERTY(QString fdcED READ fdcED WRITE setFdcED NOTIFY fdcEDChanged)
    Q_PROPERTY(QString fdcEDAngle READ fdcEDAngle WRITE setFdcEDAngle NOTIFY fdcEDAngleChanged)
    Q_PROPERTY(QString fdcTempleLength READ fdcTempleLength WRITE setFdcTempleLength NOTIFY fdcTempleLengthChanged)
    Q_PROPERTY(QString fdcBridgeSize READ fdcBridgeSize WRITE setFdcBridgeSize NOTIFY fdcBridgeSizeChanged)
    Q_PROPERTY(QString fdcDBL READ fdcDBL WRITE setFdcDBL NOTIFY fdcDBLChanged)
    Q_PROPERTY(QString fdcSTS READ fdcSTS WRITE setFdcSTS NOTIFY fdcSTSChanged)
    Q_PROPERTY(QString fdcCircumference READ fdcCircumference WRITE setFdcCircumference NOTIFY fdcCircumferenceChanged)
    Q_PROPERTY(QString fdcZTilt READ fdcZTilt WRITE setFdcZTilt NOTIFY fdcZTiltChanged)
    Q_PROPERTY(QString fdcFCRV READ fdcFCRV WRITE setFdcFCRV NOTIFY fdcFCRVChanged)
    Q_PROPERTY(QString fdcChangedPrice READ fdcChangedPrice WRITE setFdcChangedPrice NOTIFY fdcChangedPriceChanged)
    Q_PROPERTY(QString fdcNewPrice READ fdcNewPrice WRITE setFdcNewPrice NOTIFY fdcNewPriceChanged)
    Q_PROPERTY(QString fdcCompletePrice READ fdcCompletePrice WRITE setFdcCompletePrice NOTIFY fdcCompletePriceChanged)
    Q_PROPERTY(QString fdcFrontPrice READ fdcFrontPrice WRITE setFdcFrontPrice NOTIFY fdcFrontPriceChanged)
    Q_PROPERTY(QString fdcTemplesPrice READ fdcTemplesPrice WRITE setFdcTemplesPrice NOTIFY fdcTemplesPriceChanged)
    Q_PROPERTY(QString fdcHalfTemplesPrice READ fdcHalfTemplesPrice WRITE setFdcHalfTemplesPrice NOTIFY fdcHalfTemplesPriceChanged)
    Q_PROPERTY(QString fdcPriceDescription READ fdcPriceDescription WRITE setFdcPriceDescription NOTIFY fdcPriceDescriptionChanged)
    Q_PROPERTY(QString fdcPriceLastModifiedOn READ fdcPriceLastModifiedOn WRITE setFdcPriceLastModifiedOn NOTIFY fdcPriceLastModifiedOnChanged)
    Q_PROPERTY(QString fdcConfigurationImageName READ fdcConfigurationImageName WRITE setFdcConfigurationImageName NOTIFY fdcConfigurationImageNameChanged)
    Q_PROPERTY(QString fdcConfigurationLastModifiedOn READ fdcConfigurationLastModifiedOn WRITE setFdcConfigurationLastModifiedOn NOTIFY fdcConfigurationLastModifiedOnChanged)
    Q_PROPERTY(QString fdcConfigurationCreatedOn READ fdcConfigurationCreatedOn WRITE setFdcConfigurationCreatedOn NOTIFY fdcConfigurationCreatedOnChanged)
    Q_PROPERTY(QString fdcConfigurationStatus READ fdcConfigurationStatus WRITE setFdcConfigurationStatus NOTIFY fdcConfigurationStatusChanged)
    Q_PROPERTY(QString fdcConfigurationDefault READ fdcConfigurationDefault WRITE setFdcConfigurationDefault NOTIFY fdcConfigurationDefaultChanged)
    Q_PROPERTY(QString fdcMarket READ fdcMarket WRITE setFdcMarket NOTIFY fdcMarketChanged)
    Q_PROPERTY(QString fdcCurrency READ fdcCurrency WRITE setFdcCurrency NOTIFY fdcCurrencyChanged)

public:
    // The default argument lets the model be created without arguments, which a type that QML
    // instantiates needs. With a parent given, Qt deletes the model together with that parent;
    // without one, the creator owns it. The keyword explicit keeps a plain QObject pointer from
    // turning into a model by accident.
    explicit FramesDataProductModel(QObject *parent = nullptr);

    // The getters from here to fdcCurrency() return the stored member and do nothing else: no
    // lookup is started and no value is computed. They can be called at any time, but during a
    // lookup they show whatever the members hold at that moment. A returned QString is a value of
    // its own, cheap through implicit sharing, and does not change when the model later moves on
    // to another product.
    QString searchstring() const { return m_searchstring; }
    // Reports the stored flag and does not ask the network manager whether a request is running.
    // Because the property is writable, code outside the class can change this answer through
    // setLoading().
    bool loading() const { return m_loading; }
    QString sku() const { return m_sku; }
    QString title() const { return m_title; }
    // A 13-digit code such as 4006381333931 is far above the 32-bit limit of 2147483647, hence the
    // 64-bit type. A number cannot keep leading zeros: 012345678905 is held as 12345678905. Where
    // the exact digits matter, use a text field such as fdcUPC. QML sees the value as a double,
    // which is exact up to 2^53, about 9.007e15, so codes of up to 14 digits survive the trip.
    qlonglong gtin() const { return m_gtin; }
    QString category() const { return m_category; }
    QString brand() const { return m_brand; }
    QString manufacturer() const { return m_manufacturer; }
    QString framestatus() const { return m_framestatus; }
    QString framecolourcode() const { return m_framecolourcode; }
    // Held separately from fdcEyeSize(). The same goes for templelength() and bridgesize() beside
    // their fdc namesakes: each getter reads its own member, so the two of a pair can differ, for
    // example after one of them has been edited through its setter.
    QString eyesize() const { return m_eyesize; }
    QString templelength() const { return m_templelength; }
    QString bridgesize() const { return m_bridgesize; }
    QString pricedesc() const { return m_pricedesc; }
    QString colour1() const { return m_colour1; }
    QString colour2() const { return m_colour2; }
    // A binary double, so an amount such as 19.99 is stored as the nearest representable value.
    // Round it for display, and do not rely on exact equality after arithmetic. The fdc price
    // fields are text and have to be converted before they can be compared with this one.
    double price() const { return m_price; }
    QString image() const { return m_image; }
    int product_id() const { return m_product_id; }
    // First of the 55 fds values. All of them are QString, whatever they describe, so a caller
    // that needs a number, a date or a yes/no has to convert the text and decide what an empty
    // string means.
    QString fdsManufacturerFramesMasterID() const { return m_fdsManufacturerFramesMasterID; }
    QString fdsBrandFramesMasterID() const { return m_fdsBrandFramesMasterID; }
    QString fdsCollectionFramesMasterID() const { return m_fdsCollectionFramesMasterID; }
    QString fdsStyleFramesMasterID() const { return m_fdsStyleFramesMasterID; }
    QString fdsManufacturerName() const { return m_fdsManufacturerName; }
    QString fdsBrandName() const { return m_fdsBrandName; }
    QString fdsCollectionName() const { return m_fdsCollectionName; }
    QString fdsStyleName() const { return m_fdsStyleName; }
    QString fdsStyleStatus() const { return m_fdsStyleStatus; }
    // The three style dates are plain text and the type does not enforce a format. Comparing them
    // as strings goes character by character, so "10/1" sorts before "9/1"; parse them before
    // ordering or computing with them.
    QString fdsStyleCreatedOn() const { return m_fdsStyleCreatedOn; }
    QString fdsStyleDiscontinuedOn() const { return m_fdsStyleDiscontinuedOn; }
    QString fdsStyleLastModifiedOn() const { return m_fdsStyleLastModifiedOn; }
    QString fdsProductGroup() const { return m_fdsProductGroup; }
    QString fdsAge() const { return m_fdsAge; }
    QString fdsGender() const { return m_fdsGender; }
    QString fdsMaterial() const { return m_fdsMaterial; }
    QString fdsMaterialDescription() const { return m_fdsMaterialDescription; }
    QString fdsPreciousMetal() const { return m_fdsPreciousMetal; }
    QString fdsPreciousMetalDescription() const { return m_fdsPreciousMetalDescription; }
    QString fdsCountry() const { return m_fdsCountry; }
    QString fdsTemple() const { return m_fdsTemple; }
    QString fdsTempleDescription() const { return m_fdsTempleDescription; }
    QString fdsBridge() const { return m_fdsBridge; }
    QString fdsBridgeDescription() const { return m_fdsBridgeDescription; }
    QString fdsLens() const { return m_fdsLens; }
    QString fdsLensDescription() const { return m_fdsLensDescription; }
    QString fdsTrim() const { return m_fdsTrim; }
    QString fdsTrimDescription() const { return m_fdsTrimDescription; }
    QString fdsClipSunglass() const { return m_fdsClipSunglass; }
    QString fdsClipSunglassDescription() const { return m_fdsClipSunglassDescription; }
    QString fdsSideshields() const { return m_fdsSideshields; }
    QString fdsSideshieldsDescription() const { return m_fdsSideshieldsDescription; }
    QString fdsEdgeType() const { return m_fdsEdgeType; }
    QString fdsCaseType() const { return m_fdsCaseType; }
    QString fdsCaseDescription() const { return m_fdsCaseDescription; }
    QString fdsHinge() const { return m_fdsHinge; }
    QString fdsRim() const { return m_fdsRim; }
    QString fdsFrameShape() const { return m_fdsFrameShape; }
    QString fdsShapeDescription() const { return m_fdsShapeDescription; }
    QString fdsMonthIntro() const { return m_fdsMonthIntro; }
    QString fdsYearIntro() const { return m_fdsYearIntro; }
    QString fdsFeatures() const { return m_fdsFeatures; }
    QString fdsFramePDID() const { return m_fdsFramePDID; }
    QString fdsFramesPD() const { return m_fdsFramesPD; }
    QString fdsFramesPDDescription() const { return m_fdsFramesPDDescription; }
    QString fdsLensVision() const { return m_fdsLensVision; }
    QString fdsLensVisionDescription() const { return m_fdsLensVisionDescription; }
    QString fdsRX() const { return m_fdsRX; }
    QString fdsRXDescription() const { return m_fdsRXDescription; }
    QString fdsWarranty() const { return m_fdsWarranty; }
    QString fdsWarrantyDescription() const { return m_fdsWarrantyDescription; }
    // Text, not bool, and so is fdsBestSeller(). A bare truth test in QML is true for any
    // non-empty string, including "0" and "false", so compare with the expected text instead.
    QString fdsStyleNew() const { return m_fdsStyleNew; }
    QString fdsBestSeller() const { return m_fdsBestSeller; }
    QString fdsMarket() const { return m_fdsMarket; }
    QString fdsFrameType() const { return m_fdsFrameType; }
    // First of the 37 fdc values, again all QString. Several have an fds counterpart, such as
    // fdcMarket beside fdsMarket and fdcStyleFramesMasterID beside fdsStyleFramesMasterID. They
    // are separate members, so pick the prefix with care.
    QString fdcStyleFramesMasterID() const { return m_fdcStyleFramesMasterID; }
    QString fdcConfigurationFramesMasterID() const { return m_fdcConfigurationFramesMasterID; }
    QString fdcConfigurationFPC() const { return m_fdcConfigurationFPC; }
    QString fdcUPC() const { return m_fdcUPC; }
    QString fdcSKU() const { return m_fdcSKU; }
    QString fdcFrameColorGroup() const { return m_fdcFrameColorGroup; }
    QString fdcFrameColor() const { return m_fdcFrameColor; }
    QString fdcFrameColorCode() const { return m_fdcFrameColorCode; }
    QString fdcLensColor() const { return m_fdcLensColor; }
    QString fdcLensColorCode() const { return m_fdcLensColorCode; }
    QString fdcEyeSize() const { return m_fdcEyeSize; }
    QString fdcA() const { return m_fdcA; }
    QString fdcB() const { return m_fdcB; }
    QString fdcED() const { return m_fdcED; }
    QString fdcEDAngle() const { return m_fdcEDAngle; }
    QString fdcTempleLength() const { return m_fdcTempleLength; }
    QString fdcBridgeSize() const { return m_fdcBridgeSize; }
    QString fdcDBL() const { return m_fdcDBL; }
    QString fdcSTS() const { return m_fdcSTS; }
    QString fdcCircumference() const { return m_fdcCircumference; }
    QString fdcZTilt() const { return m_fdcZTilt; }
    QString fdcFCRV() const { return m_fdcFCRV; }
    QString fdcChangedPrice() const { return m_fdcChangedPrice; }
    QString fdcNewPrice() const { return m_fdcNewPrice; }
    QString fdcCompletePrice() const { return m_fdcCompletePrice; }
    QString fdcFrontPrice() const { return m_fdcFrontPrice; }
    QString fdcTemplesPrice() const { return m_fdcTemplesPrice; }
    QString fdcHalfTemplesPrice() const { return m_fdcHalfTemplesPrice; }
    QString fdcPriceDescription() const { return m_fdcPriceDescription; }
    QString fdcPriceLastModifiedOn() const { return m_fdcPriceLastModifiedOn; }
    QString fdcConfigurationImageName() const { return m_fdcConfigurationImageName; }
    QString fdcConfigurationLastModifiedOn() const { return m_fdcConfigurationLastModifiedOn; }
    QString fdcConfigurationCreatedOn() const { return m_fdcConfigurationCreatedOn; }
    QString fdcConfigurationStatus() const { return m_fdcConfigurationStatus; }
    QString fdcConfigurationDefault() const { return m_fdcConfigurationDefault; }
    QString fdcMarket() const { return m_fdcMarket; }
    QString fdcCurrency() const { return m_fdcCurrency; }

    // The value of a catalogue field (fds... or fdc..., exact name); "" for
    // any other name.
    Q_INVOKABLE QString getValue(QString field);

    // The names of the catalogue fields, style fields first.
    static QStringList catalogueFieldNames();

signals:
    // Carries no argument and belongs to no property, so a listener is not told whether the
    // product was found. It has to read the properties to learn the outcome. Use this signal
    // rather than loadingChanged to react to the end of a lookup, since loading can also be
    // written from outside.
    void loadingComplete();
    // The change signals start here, one for each property and typed like it. Their bodies are
    // generated by moc and must not be written by hand. None of them covers a group of fields, so
    // a handler that needs several values from the same product should wait for loadingComplete()
    // instead of reading the others from inside one change handler, when they may still belong to
    // the previous product.
    void loadingChanged(bool loading);
    // Concerns the search text alone. It says nothing about whether the product fields already
    // match the new text.
    void searchstringChanged(QString searchstring);
    // The order of the signals differs from that of the getters, here and in the lines below. This
    // has no effect, because Q_PROPERTY links them by name.
    void framestatusChanged(QString framestatus);
    void framecolourcodeChanged(QString framecolourcode);
    void eyesizeChanged(QString eyesize);
    void templelengthChanged(QString templelength);
    void pricedescChanged(QString pricedesc);
    void bridgesizeChanged(QString bridgesize);
    void skuChanged(QString sku);
    void gtinChanged(qlonglong gtin);
    void categoryChanged(QString category);
    void brandChanged(QString brand);
    void manufacturerChanged(QString manufacturer);
    void imageChanged(QString image);
    // The underscore carries over into the derived names: the setter is setProduct_id() and a QML
    // handler is written onProduct_idChanged.
    void product_idChanged(int product_id);
    void titleChanged(QString title);
    void colour1Changed(QString colour1);
    void colour2Changed(QString colour2);
    void priceChanged(double price);
    // Change signals of the fds fields. Code that loops over the catalogue table gets no pointer
    // to these, since a table row holds a member and a setter but no signal. To watch one field,
    // connect to its signal by name.
    void fdsManufacturerFramesMasterIDChanged(QString fdsManufacturerFramesMasterID);
    void fdsBrandFramesMasterIDChanged(QString fdsBrandFramesMasterID);
    void fdsCollectionFramesMasterIDChanged(QString fdsCollectionFramesMasterID);
    void fdsStyleFramesMasterIDChanged(QString fdsStyleFramesMasterID);
    void fdsManufacturerNameChanged(QString fdsManufacturerName);
    void fdsBrandNameChanged(QString fdsBrandName);
    void fdsCollectionNameChanged(QString fdsCollectionName);
    void fdsStyleNameChanged(QString fdsStyleName);
    void fdsStyleStatusChanged(QString fdsStyleStatus);
    void fdsStyleCreatedOnChanged(QString fdsStyleCreatedOn);
    void fdsStyleDiscontinuedOnChanged(QString fdsStyleDiscontinuedOn);
    void fdsStyleLastModifiedOnChanged(QString fdsStyleLastModifiedOn);
    void fdsProductGroupChanged(QString fdsProductGroup);
    void fdsAgeChanged(QString fdsAge);
    void fdsGenderChanged(QString fdsGender);
    void fdsMaterialChanged(QString fdsMaterial);
    void fdsMaterialDescriptionChanged(QString fdsMaterialDescription);
    void fdsPreciousMetalChanged(QString fdsPreciousMetal);
    void fdsPreciousMetalDescriptionChanged(QString fdsPreciousMetalDescription);
    void fdsCountryChanged(QString fdsCountry);
    void fdsTempleChanged(QString fdsTemple);
    void fdsTempleDescriptionChanged(QString fdsTempleDescription);
    void fdsBridgeChanged(QString fdsBridge);
    void fdsBridgeDescriptionChanged(QString fdsBridgeDescription);
    void fdsLensChanged(QString fdsLens);
    void fdsLensDescriptionChanged(QString fdsLensDescription);
    void fdsTrimChanged(QString fdsTrim);
    void fdsTrimDescriptionChanged(QString fdsTrimDescription);
    void fdsClipSunglassChanged(QString fdsClipSunglass);
    void fdsClipSunglassDescriptionChanged(QString fdsClipSunglassDescription);
    void fdsSideshieldsChanged(QString fdsSideshields);
    void fdsSideshieldsDescriptionChanged(QString fdsSideshieldsDescription);
    void fdsEdgeTypeChanged(QString fdsEdgeType);
    void fdsCaseTypeChanged(QString fdsCaseType);
    void fdsCaseDescriptionChanged(QString fdsCaseDescription);
    void fdsHingeChanged(QString fdsHinge);
    void fdsRimChanged(QString fdsRim);
    void fdsFrameShapeChanged(QString fdsFrameShape);
    void fdsShapeDescriptionChanged(QString fdsShapeDescription);
    void fdsMonthIntroChanged(QString fdsMonthIntro);
    void fdsYearIntroChanged(QString fdsYearIntro);
    void fdsFeaturesChanged(QString fdsFeatures);
    void fdsFramePDIDChanged(QString fdsFramePDID);
    void fdsFramesPDChanged(QString fdsFramesPD);
    void fdsFramesPDDescriptionChanged(QString fdsFramesPDDescription);
    void fdsLensVisionChanged(QString fdsLensVision);
    void fdsLensVisionDescriptionChanged(QString fdsLensVisionDescription);
    void fdsRXChanged(QString fdsRX);
    void fdsRXDescriptionChanged(QString fdsRXDescription);
    void fdsWarrantyChanged(QString fdsWarranty);
    void fdsWarrantyDescriptionChanged(QString fdsWarrantyDescription);
    void fdsStyleNewChanged(QString fdsStyleNew);
    void fdsBestSellerChanged(QString fdsBestSeller);
    void fdsMarketChanged(QString fdsMarket);
    void fdsFrameTypeChanged(QString fdsFrameType);
    // Change signals of the fdc fields, built on the same pattern as the fds ones above.
    void fdcStyleFramesMasterIDChanged(QString fdcStyleFramesMasterID);
    void fdcConfigurationFramesMasterIDChanged(QString fdcConfigurationFramesMasterID);
    void fdcConfigurationFPCChanged(QString fdcConfigurationFPC);
    void fdcUPCChanged(QString fdcUPC);
    void fdcSKUChanged(QString fdcSKU);
    void fdcFrameColorGroupChanged(QString fdcFrameColorGroup);
    void fdcFrameColorChanged(QString fdcFrameColor);
    void fdcFrameColorCodeChanged(QString fdcFrameColorCode);
    void fdcLensColorChanged(QString fdcLensColor);
    void fdcLensColorCodeChanged(QString fdcLensColorCode);
    void fdcEyeSizeChanged(QString fdcEyeSize);
    void fdcAChanged(QString fdcA);
    void fdcBChanged(QString fdcB);
    void fdcEDChanged(QString fdcED);
    void fdcEDAngleChanged(QString fdcEDAngle);
    void fdcTempleLengthChanged(QString fdcTempleLength);
    void fdcBridgeSizeChanged(QString fdcBridgeSize);
    void fdcDBLChanged(QString fdcDBL);
    void fdcSTSChanged(QString fdcSTS);
    void fdcCircumferenceChanged(QString fdcCircumference);
    void fdcZTiltChanged(QString fdcZTilt);
    void fdcFCRVChanged(QString fdcFCRV);
    // The doubled word is the naming pattern at work: the property is fdcChangedPrice and the
    // suffix Changed is added to it. A signal named fdcChangedPrice would clash with the getter.
    void fdcChangedPriceChanged(QString fdcChangedPrice);
    void fdcNewPriceChanged(QString fdcNewPrice);
    void fdcCompletePriceChanged(QString fdcCompletePrice);
    void fdcFrontPriceChanged(QString fdcFrontPrice);
    void fdcTemplesPriceChanged(QString fdcTemplesPrice);
    void fdcHalfTemplesPriceChanged(QString fdcHalfTemplesPrice);
    void fdcPriceDescriptionChanged(QString fdcPriceDescription);
    void fdcPriceLastModifiedOnChanged(QString fdcPriceLastModifiedOn);
    void fdcConfigurationImageNameChanged(QString fdcConfigurationImageName);
    void fdcConfigurationLastModifiedOnChanged(QString fdcConfigurationLastModifiedOn);
    void fdcConfigurationCreatedOnChanged(QString fdcConfigurationCreatedOn);
    void fdcConfigurationStatusChanged(QString fdcConfigurationStatus);
    void fdcConfigurationDefaultChanged(QString fdcConfigurationDefault);
    void fdcMarketChanged(QString fdcMarket);
    void fdcCurrencyChanged(QString fdcCurrency);

public slots:
    // Takes its text by value, so the argument stays intact even if the caller passes the model's
    // own search text and that member is changed while the method runs. A const reference to the
    // member would change along with it. As a public slot it can be called from QML directly,
    // without writing the searchstring property. It returns nothing; the outcome shows up in the
    // properties and signals.
    void search(QString searchstring);
    // The signature fits QNetworkAccessManager::finished, which hands over the completed reply.
    // Unless automatic deletion is switched on, Qt leaves freeing such a reply to the application,
    // and inside a slot connected to that signal this has to be done with deleteLater(), not
    // delete. A manager reports all its requests through that one signal, so with overlapping
    // lookups the replies can arrive in a different order from the searches.
    void replyReceived(QNetworkReply *reply);
    // One object can serve one lookup after another, so a value that is neither reset nor
    // overwritten stays behind from the product before. Keep this in mind when adding a member.
    // Callers holding results they still need should copy them out before calling this.
    void clear();

    // The setters start here. They return nothing, so a caller cannot learn from the call whether
    // a value was taken over; read the property back or listen to its change signal.
    void setLoading(bool loading);
    // Unlike a plain field setter, this one has a lookup as its consequence. A QML text field
    // bound straight to searchstring may therefore trigger a search with each edit, so write the
    // property when the code is complete. The slot returns no result; wait for loadingComplete().
    void setSearchstring(const QString &searchstring);
    void setFramestatus(const QString &framestatus);
    void setFramecolourcode(const QString &framecolourcode);
    void setEyesize(const QString &eyesize);
    void setTemplelength(const QString &templelength);
    void setPricedesc(const QString &pricedesc);
    void setBridgesize(const QString &bridgesize);
    void setSku(const QString &sku);
    // Takes a number, so barcode text has to be converted first. QString::toLongLong() returns 0
    // for text that is empty or not a number, which equals the initial value of the member; check
    // its ok argument if the difference matters.
    void setGtin(qlonglong gtin);
    void setCategory(const QString &category);
    void setBrand(const QString &brand);
    void setManufacturer(const QString &manufacturer);
    void setImage(const QString &image);
    void setProduct_id(int product_id);
    void setTitle(const QString &title);
    void setColour1(const QString &colour1);
    void setColour2(const QString &colour2);
    void setPrice(double price);
    // The fds and fdc setters share one signature, void with a const QString reference. That is
    // what allows a pointer to any of them to be stored in CatalogueField::setter. Changing one to
    // take its text by value or to return bool makes its pointer a different type, which no longer
    // fits a table row.
    void setFdsManufacturerFramesMasterID(const QString &fdsManufacturerFramesMasterID);
    void setFdsBrandFramesMasterID(const QString &fdsBrandFramesMasterID);
    void setFdsCollectionFramesMasterID(const QString &fdsCollectionFramesMasterID);
    void setFdsStyleFramesMasterID(const QString &fdsStyleFramesMasterID);
    void setFdsManufacturerName(const QString &fdsManufacturerName);
    void setFdsBrandName(const QString &fdsBrandName);
    void setFdsCollectionName(const QString &fdsCollectionName);
    void setFdsStyleName(const QString &fdsStyleName);
    void setFdsStyleStatus(const QString &fdsStyleStatus);
    void setFdsStyleCreatedOn(const QString &fdsStyleCreatedOn);
    void setFdsStyleDiscontinuedOn(const QString &fdsStyleDiscontinuedOn);
    void setFdsStyleLastModifiedOn(const QString &fdsStyleLastModifiedOn);
    void setFdsProductGroup(const QString &fdsProductGroup);
    void setFdsAge(const QString &fdsAge);
    void setFdsGender(const QString &fdsGender);
    void setFdsMaterial(const QString &fdsMaterial);
    void setFdsMaterialDescription(const QString &fdsMaterialDescription);
    void setFdsPreciousMetal(const QString &fdsPreciousMetal);
    void setFdsPreciousMetalDescription(const QString &fdsPreciousMetalDescription);
    void setFdsCountry(const QString &fdsCountry);
    void setFdsTemple(const QString &fdsTemple);
    void setFdsTempleDescription(const QString &fdsTempleDescription);
    void setFdsBridge(const QString &fdsBridge);
    void setFdsBridgeDescription(const QString &fdsBridgeDescription);
    void setFdsLens(const QString &fdsLens);
    void setFdsLensDescription(const QString &fdsLensDescription);
    void setFdsTrim(const QString &fdsTrim);
    void setFdsTrimDescription(const QString &fdsTrimDescription);
    void setFdsClipSunglass(const QString &fdsClipSunglass);
    void setFdsClipSunglassDescription(const QString &fdsClipSunglassDescription);
    void setFdsSideshields(const QString &fdsSideshields);
    void setFdsSideshieldsDescription(const QString &fdsSideshieldsDescription);
    void setFdsEdgeType(const QString &fdsEdgeType);
    void setFdsCaseType(const QString &fdsCaseType);
    void setFdsCaseDescription(const QString &fdsCaseDescription);
    void setFdsHinge(const QString &fdsHinge);
    void setFdsRim(const QString &fdsRim);
    void setFdsFrameShape(const QString &fdsFrameShape);
    void setFdsShapeDescription(const QString &fdsShapeDescription);
    void setFdsMonthIntro(const QString &fdsMonthIntro);
    void setFdsYearIntro(const QString &fdsYearIntro);
    void setFdsFeatures(const QString &fdsFeatures);
    void setFdsFramePDID(const QString &fdsFramePDID);
    void setFdsFramesPD(const QString &fdsFramesPD);
    void setFdsFramesPDDescription(const QString &fdsFramesPDDescription);
    void setFdsLensVision(const QString &fdsLensVision);
    void setFdsLensVisionDescription(const QString &fdsLensVisionDescription);
    void setFdsRX(const QString &fdsRX);
    void setFdsRXDescription(const QString &fdsRXDescription);
    void setFdsWarranty(const QString &fdsWarranty);
    void setFdsWarrantyDescription(const QString &fdsWarrantyDescription);
    void setFdsStyleNew(const QString &fdsStyleNew);
    void setFdsBestSeller(const QString &fdsBestSeller);
    void setFdsMarket(const QString &fdsMarket);
    void setFdsFrameType(const QString &fdsFrameType);
    // The fdc setters keep to the signature of the fds ones for the same reason: one pointer type
    // has to fit them all.
    void setFdcStyleFramesMasterID(const QString &fdcStyleFramesMasterID);
    void setFdcConfigurationFramesMasterID(const QString &fdcConfigurationFramesMasterID);
    void setFdcConfigurationFPC(const QString &fdcConfigurationFPC);
    void setFdcUPC(const QString &fdcUPC);
    void setFdcSKU(const QString &fdcSKU);
    void setFdcFrameColorGroup(const QString &fdcFrameColorGroup);
    void setFdcFrameColor(const QString &fdcFrameColor);
    void setFdcFrameColorCode(const QString &fdcFrameColorCode);
    void setFdcLensColor(const QString &fdcLensColor);
    void setFdcLensColorCode(const QString &fdcLensColorCode);
    void setFdcEyeSize(const QString &fdcEyeSize);
    void setFdcA(const QString &fdcA);
    void setFdcB(const QString &fdcB);
    void setFdcED(const QString &fdcED);
    void setFdcEDAngle(const QString &fdcEDAngle);
    void setFdcTempleLength(const QString &fdcTempleLength);
    void setFdcBridgeSize(const QString &fdcBridgeSize);
    void setFdcDBL(const QString &fdcDBL);
    void setFdcSTS(const QString &fdcSTS);
    void setFdcCircumference(const QString &fdcCircumference);
    void setFdcZTilt(const QString &fdcZTilt);
    void setFdcFCRV(const QString &fdcFCRV);
    void setFdcChangedPrice(const QString &fdcChangedPrice);
    void setFdcNewPrice(const QString &fdcNewPrice);
    void setFdcCompletePrice(const QString &fdcCompletePrice);
    void setFdcFrontPrice(const QString &fdcFrontPrice);
    void setFdcTemplesPrice(const QString &fdcTemplesPrice);
    void setFdcHalfTemplesPrice(const QString &fdcHalfTemplesPrice);
    void setFdcPriceDescription(const QString &fdcPriceDescription);
    void setFdcPriceLastModifiedOn(const QString &fdcPriceLastModifiedOn);
    void setFdcConfigurationImageName(const QString &fdcConfigurationImageName);
    void setFdcConfigurationLastModifiedOn(const QString &fdcConfigurationLastModifiedOn);
    void setFdcConfigurationCreatedOn(const QString &fdcConfigurationCreatedOn);
    void setFdcConfigurationStatus(const QString &fdcConfigurationStatus);
    void setFdcConfigurationDefault(const QString &fdcConfigurationDefault);
    void setFdcMarket(const QString &fdcMarket);
    void setFdcCurrency(const QString &fdcCurrency);

private:
    // One row of the catalogue table: what a field is called, where its value sits in the JSON and
    // how it reaches the object. The struct has no constructor, so rows can be written as brace
    // lists in the order of the members below. Swapping name and key still compiles, as both are
    // const char pointers, whereas swapping source and reading does not. Trailing entries left out
    // become null, and calling through a null setter is undefined behaviour.
    struct CatalogueField {
        // Names the same two JSON objects that fill() receives, one for the style and one for the
        // configuration. Style is 0 and so is what a zero-initialised row would hold.
        enum Source { Style, Configuration };
        // How the JSON value is to be read matters because QJsonValue::toString() does not
        // convert: for the number 54 or the value true it returns an empty string, without an
        // error. A field whose JSON type is not a string therefore needs a reading other than a
        // plain toString().
        enum Reading { Text, AnyValue, Flag };
        // Points to text the row does not own, normally a string literal, which lives as long as
        // the program. Comparing two such pointers with == compares addresses, so turn one side
        // into a QString or QLatin1String when searching by name.
        const char *name;
        // Kept apart from name, so the JSON spelling and the property name can differ. A misspelt
        // key is not reported by the compiler or by Qt: QJsonObject::value() returns an undefined
        // value for it, and toString() on that gives an empty string.
        const char *key;
        // Lets two rows use the same key without conflict, since the key is then looked up in
        // different objects. Pairs such as fdsMarket and fdcMarket show why a key alone would not
        // be enough to identify a value.
        Source source;
        // Affects the conversion alone. The target is a QString in all three cases, so a Flag
        // field also ends up as text.
        Reading reading;
        // A pointer to member is not an address but a position within the class, used as
        // this->*field.member. One shared table can therefore serve all instances. The type admits
        // QString members alone, so loading, gtin, price and product_id cannot be given a row.
        QString FramesDataProductModel::*member;
        // Called as (this->*field.setter)(value); the outer parentheses are needed because a call
        // binds tighter than ->*. Assigning through member instead would change the value without
        // emitting a signal, leaving QML bindings stale. Both pointers in a row must belong to the
        // same field, which the compiler cannot check: m_fdsLens paired with setFdsLensDescription
        // compiles.
        void (FramesDataProductModel::*setter)(const QString &);
    };
    // Being static, it can also be used from catalogueFieldNames(), which has no object to work
    // on. It returns a reference, so the vector has to outlive the call, and const keeps callers
    // from altering a table that all instances share. Loop over it with const auto & to avoid
    // copying the rows.
    static const QVector<CatalogueField> &catalogueFields();

    // Expects exactly one style and one configuration, so where a style comes in several
    // configurations the choice has to be made before the call. Both parameters have the same
    // type, and passing them in the wrong order compiles without complaint. The ticket comes in as
    // a separate argument and has no member of its own in this class, so it must be used here or
    // passed on.
    void fill(const QJsonObject &style, const QJsonObject &configuration, const QString &ticket);
    // Takes no arguments, so whatever it needs to know about the product must already be in the
    // members. Call it after fill(), not before.
    void import();
    // Gets the reply itself, which gives access to its error code and error text. The reply must
    // still exist at this point. An earlier deleteLater() in the same slot is fine, because the
    // object lives on until control returns to the event loop; a direct delete is not.
    void networkFailure(QNetworkReply *reply);
    // Has no parameter for a cause, so the details of a network error have to be dealt with where
    // the reply is at hand, as in networkFailure(). It can equally serve a failure that has no
    // network error behind it.
    void failureEnd();
    // Counterpart of failureEnd(). Both are ordinary private methods, not slots, so ending a
    // lookup stays in the hands of this class.
    void successEnd();

    // Null until it is assigned, so it must be set before a request is sent through it. The class
    // declares no destructor of its own; the manager's lifetime therefore depends on its QObject
    // parent or another owner, not on a delete written here.
    QNetworkAccessManager *m_manager = nullptr;
    // Internal state without property, getter or signal, so QML neither sees it nor hears of
    // changes to it. It is separate from m_searchstring, and the two need not be equal.
    QString m_lastsearch;

    // The text members need no initialiser, as a QString starts out null. A null string compares
    // equal to "", so a comparison cannot tell a field that was never set from one set to empty
    // text; isNull() can.
    QString m_searchstring;
    // The bool and the numeric members below carry initialisers because C++ would otherwise leave
    // them with indeterminate values in a new object.
    bool m_loading = false;
    QString m_sku;
    QString m_title;
    qlonglong m_gtin = 0;
    QString m_category;
    QString m_brand;
    QString m_manufacturer;
    QString m_framestatus;
    QString m_framecolourcode;
    QString m_eyesize;
    QString m_templelength;
    QString m_bridgesize;
    QString m_pricedesc;
    QString m_colour1;
    QString m_colour2;
    // Zero is the starting value as well as a possible price, so by itself it does not show that a
    // price was received.
    double m_price = 0;
    QString m_image;
    // Starts at 0. It holds the result for the current product, so do not carry it over to another
    // lookup.
    int m_product_id = 0;
    // The fds members have to remain QString, since CatalogueField::member accepts no other type.
    // They start empty, and getValue() also returns "" for an unknown name, so an empty answer may
    // mean a missing value or a misspelt name. Check the name against catalogueFieldNames() to
    // tell which.
    QString m_fdsManufacturerFramesMasterID;
    QString m_fdsBrandFramesMasterID;
    QString m_fdsCollectionFramesMasterID;
    QString m_fdsStyleFramesMasterID;
    QString m_fdsManufacturerName;
    QString m_fdsBrandName;
    QString m_fdsCollectionName;
    QString m_fdsStyleName;
    QString m_fdsStyleStatus;
    QString m_fdsStyleCreatedOn;
    QString m_fdsStyleDiscontinuedOn;
    QString m_fdsStyleLastModifiedOn;
    QString m_fdsProductGroup;
    QString m_fdsAge;
    QString m_fdsGender;
    QString m_fdsMaterial;
    QString m_fdsMaterialDescription;
    QString m_fdsPreciousMetal;
    QString m_fdsPreciousMetalDescription;
    QString m_fdsCountry;
    QString m_fdsTemple;
    QString m_fdsTempleDescription;
    QString m_fdsBridge;
    QString m_fdsBridgeDescription;
    QString m_fdsLens;
    QString m_fdsLensDescription;
    QString m_fdsTrim;
    QString m_fdsTrimDescription;
    QString m_fdsClipSunglass;
    QString m_fdsClipSunglassDescription;
    QString m_fdsSideshields;
    QString m_fdsSideshieldsDescription;
    QString m_fdsEdgeType;
    QString m_fdsCaseType;
    QString m_fdsCaseDescription;
    QString m_fdsHinge;
    QString m_fdsRim;
    QString m_fdsFrameShape;
    QString m_fdsShapeDescription;
    QString m_fdsMonthIntro;
    QString m_fdsYearIntro;
    QString m_fdsFeatures;
    QString m_fdsFramePDID;
    QString m_fdsFramesPD;
    QString m_fdsFramesPDDescription;
    QString m_fdsLensVision;
    QString m_fdsLensVisionDescription;
    QString m_fdsRX;
    QString m_fdsRXDescription;
    QString m_fdsWarranty;
    QString m_fdsWarrantyDescription;
    QString m_fdsStyleNew;
    QString m_fdsBestSeller;
    QString m_fdsMarket;
    QString m_fdsFrameType;
    // The fdc members are under the same type rule as the fds ones. After renaming one, its table
    // row must follow; a stale pointer fails to compile, but the name string in the row does not.
    QString m_fdcStyleFramesMasterID;
    QString m_fdcConfigurationFramesMasterID;
    QString m_fdcConfigurationFPC;
    QString m_fdcUPC;
    QString m_fdcSKU;
    QString m_fdcFrameColorGroup;
    QString m_fdcFrameColor;
    QString m_fdcFrameColorCode;
    QString m_fdcLensColor;
    QString m_fdcLensColorCode;
    QString m_fdcEyeSize;
    QString m_fdcA;
    QString m_fdcB;
    QString m_fdcED;
    QString m_fdcEDAngle;
    QString m_fdcTempleLength;
    QString m_fdcBridgeSize;
    QString m_fdcDBL;
    QString m_fdcSTS;
    QString m_fdcCircumference;
    QString m_fdcZTilt;
    QString m_fdcFCRV;
    QString m_fdcChangedPrice;
    QString m_fdcNewPrice;
    QString m_fdcCompletePrice;
    QString m_fdcFrontPrice;
    QString m_fdcTemplesPrice;
    QString m_fdcHalfTemplesPrice;
    QString m_fdcPriceDescription;
    QString m_fdcPriceLastModifiedOn;
    // Separate from m_image, which is the value behind the image property. Changing one member
    // does not change the other.
    QString m_fdcConfigurationImageName;
    QString m_fdcConfigurationLastModifiedOn;
    QString m_fdcConfigurationCreatedOn;
    QString m_fdcConfigurationStatus;
    QString m_fdcConfigurationDefault;
    QString m_fdcMarket;
    // The amounts are stored without a unit: m_price is a bare number and the fdc prices are
    // separate strings. This is the one member that names a currency, so show or store it together
    // with them.
    QString m_fdcCurrency;
};
