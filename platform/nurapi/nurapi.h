#pragma once
// Our stand-in for the Nordic ID NUR API reader library: the operations,
// records, notification types and error codes the reader drivers use.
// Behind it sits an in-process simulated reader (see nursim.h).
//
// Every operation returns NUR_NO_ERROR (0) on success, else an error code,
// unless said otherwise. Notifications are delivered on a thread of the
// library's own, never on the caller's thread.

#include <cstdint>

typedef intptr_t NUR_HANDLE;
#define NUR_INVALID_HANDLE (static_cast<NUR_HANDLE>(-1))

// Error codes.
enum NUR_ERRORCODES {
    NUR_NO_ERROR = 0,
    NUR_ERROR_INVALID_COMMAND = 1,
    NUR_ERROR_INVALID_LENGTH = 2,
    NUR_ERROR_PARAMETER_OUT_OF_RANGE = 3,
    NUR_ERROR_RECEIVE_TIMEOUT = 4,
    NUR_ERROR_INVALID_PARAMETER = 5,
    NUR_ERROR_PROGRAM_FAILED = 6,
    NUR_ERROR_PARAMETER_MISMATCH = 7,
    NUR_ERROR_HW_MISMATCH = 8,
    NUR_ERROR_PAGE_PROGRAM = 10,
    NUR_ERROR_CRC_CHECK = 11,
    NUR_ERROR_CRC_MISMATCH = 12,
    NUR_ERROR_NOT_READY = 13,
    NUR_ERROR_APP_NOT_PRESENT = 14,
    NUR_ERROR_GENERAL = 16,
    NUR_ERROR_NO_TAG = 32,
    NUR_ERROR_RESP_AIR = 33,
    NUR_ERROR_G2_SELECT = 34,
    NUR_ERROR_MISSING_SELDATA = 35,
    NUR_ERROR_G2_ACCESS = 36,
    NUR_ERROR_G2_READ = 48,
    NUR_ERROR_G2_RD_PART = 49,
    NUR_ERROR_G2_WRITE = 64,
    NUR_ERROR_G2_WR_PART = 65,
    NUR_ERROR_G2_TAG_RESP = 66,
    NUR_ERROR_G2_SPECIAL = 80,
    NUR_ERROR_READER_HW = 96,
    NUR_ERROR_INVALID_HANDLE = 4096,
    NUR_ERROR_TRANSPORT = 4097,
    NUR_ERROR_TR_NOT_CONNECTED = 4098,
    NUR_ERROR_TR_TIMEOUT = 4099,
    NUR_ERROR_BUFFER_TOO_SMALL = 4100,
    NUR_ERROR_NOT_SUPPORTED = 4101,
    NUR_ERROR_NO_PAYLOAD = 4102,
    NUR_ERROR_INVALID_PACKET = 4103,
    NUR_ERROR_PACKET_TOO_LONG = 4104,
    NUR_ERROR_PACKET_CS_ERROR = 4105,
    NUR_ERROR_NOT_WORD_BOUNDARY = 4106,
    NUR_ERROR_FILE_NOT_FOUND = 4107,
    NUR_ERROR_FILE_INVALID = 4108,
    NUR_ERROR_MCU_ARCH = 4109,
    NUR_ERROR_G2_TAG_MEM_OVERRUN = 4110,
    NUR_ERROR_G2_TAG_MEM_LOCKED = 4111,
    NUR_ERROR_G2_TAG_INSUF_POWER = 4112,
    NUR_ERROR_G2_TAG_NON_SPECIFIC = 4113,
    NUR_ERROR_TR_SUSPENDED = 4114,
    NUR_ERROR_SERVER = 4115,
};

// Notification types.
enum NUR_NOTIFICATION {
    NUR_NOTIFICATION_LOG = 1,
    NUR_NOTIFICATION_PERIODIC_INVENTORY = 2,
    NUR_NOTIFICATION_PRGPRGRESS = 3,
    NUR_NOTIFICATION_TRDISCONNECTED = 4,
    NUR_NOTIFICATION_MODULEBOOT = 5,
    NUR_NOTIFICATION_TRCONNECTED = 6,
    NUR_NOTIFICATION_TRACETAG = 7,
    NUR_NOTIFICATION_IOCHANGE = 8,
    NUR_NOTIFICATION_TRIGGERREAD = 9,
    NUR_NOTIFICATION_HOPEVENT = 10,
    NUR_NOTIFICATION_INVENTORYSTREAM = 11,
    NUR_NOTIFICATION_INVENTORYEX = 12,
    NUR_NOTIFICATION_DEVSEARCH = 13,
};

// Module setup field selectors.
enum NUR_MODULESETUP_FLAGS : uint32_t {
    NUR_SETUP_TXLEVEL = 4,
    NUR_SETUP_OPFLAGS = 4096,
    NUR_SETUP_ANTMASKEX = 0x2000000,
    NUR_SETUP_PERANTPOWER_EX = 0x8000000,
    NUR_SETUP_RXSENS = 0x10000000,
};

#define NUR_OPFLAGS_INVSTREAM_ZEROS 2
#define NUR_MAX_ANTENNAS_EX 32
#define NUR_MAX_EPC_LENGTH 62

// Receiver sensitivity values of rxSensitivity.
enum { NUR_RXSENS_NOMINAL = 0, NUR_RXSENS_LOW = 1, NUR_RXSENS_HIGH = 2 };

// Transmit levels: 0 is full power, each step lower by 1 dB, 19 the lowest.
#define NUR_TXLEVEL_MAX 19

// The module setup record (260 bytes). A flag word selects the fields a
// get fills or a set applies; the other fields are left alone.
struct NUR_MODULESETUP {
    int32_t linkFreq;          // 0
    int32_t rxDecoding;        // 4
    int32_t txLevel;           // 8: 0 (full power) .. 19 (lowest)
    int32_t txModulation;      // 12
    int32_t regionId;          // 16
    int32_t inventoryQ;        // 20
    int32_t inventorySession;  // 24
    int32_t inventoryRounds;   // 28
    int32_t antennaMask;       // 32
    int32_t scanSingleTriggerTimeout; // 36
    int32_t inventoryTriggerTimeout;  // 40
    int32_t selectedAntenna;   // 44
    int32_t opFlags;           // 48
    int32_t reserved1[17];     // 52
    int32_t antennaMaskEx;     // 120: bit n-1 = antenna n
    int32_t reserved2;         // 124
    int32_t antPowerEx[NUR_MAX_ANTENNAS_EX]; // 128: -1 none, else a transmit level
    int32_t rxSensitivity;     // 256: 0 nominal, 1 low, 2 high
};

// The reader information record (352 bytes). Texts are UTF-16, NUL padded.
struct NUR_READERINFO {
    char16_t serial[32];        // 0
    char16_t altSerial[32];     // 64
    char16_t name[32];          // 128
    char16_t fccId[48];         // 192
    char16_t hwVersion[16];     // 288
    int32_t swVerMajor;         // 320
    int32_t swVerMinor;         // 324
    char devBuild;              // 328
    char reserved0[3];
    int32_t numGpio;            // 332
    int32_t numSensors;         // 336
    int32_t numRegions;         // 340
    int32_t numAntennas;        // 344
    int32_t maxAntennas;        // 348
};

// One tag of the library's tag buffer.
struct NUR_TAG_DATA {
    uint16_t timestamp;         // 0: library time stamp, not a clock time
    int8_t rssi;                // 2
    int8_t scaledRssi;          // 3
    uint32_t freq;              // 4
    uint16_t pc;                // 8
    uint8_t channel;            // 10
    uint8_t antennaId;          // 11: from 0
    uint8_t epcLen;             // 12: bytes
    uint8_t epc[NUR_MAX_EPC_LENGTH]; // 13
};

// Result of a single inventory.
struct NUR_INVENTORY_RESPONSE {
    int32_t numTagsFound;
    int32_t numTagsMem;         // second word: tags now in the tag buffer's memory
    int32_t roundsDone;
    int32_t collisions;
    int32_t Q;
};

// Data of an inventory stream notification.
struct NUR_INVENTORYSTREAM_DATA {
    int32_t tagsAdded;
    int32_t stopped;            // second word: non-zero when the stream has stopped
    int32_t roundsDone;
    int32_t collisions;
    int32_t Q;
};

// Data of a network device found by discovery.
struct NUR_NETDEV_INFO {
    uint8_t ip[4];              // IPv4 address, most significant byte first
    int32_t hostMode;           // 0 server, 1 client
    uint8_t hostIp[4];          // the address the device reports back to in client mode
    int32_t hostPort;
    int32_t serverPort;         // the port it listens on (4333 for readers)
    char16_t name[32];
};

// Called by the library for every notification of a handle, on the library's
// own thread. `data` is valid only during the call.
typedef void (*NotificationCallback)(NUR_HANDLE hApi, uint32_t timestamp, int type,
                                     const void *data, int dataLen);

NUR_HANDLE NurApiCreate();
int NurApiFree(NUR_HANDLE hApi);
int NurApiSetNotificationCallback(NUR_HANDLE hApi, NotificationCallback callback);
int NurApiSetUsbAutoConnect(NUR_HANDLE hApi, int enable);
int NurApiConnectSerialPort(NUR_HANDLE hApi, int portNumber, int baudRate);
// Connects over a serial port given by name: a device path such as
// "/dev/ttyUSB0" where ports are not numbered.
int NurApiConnectSerialDevice(NUR_HANDLE hApi, const char *portName, int baudRate);
int NurApiConnectSocket(NUR_HANDLE hApi, const char *address, int port);
int NurApiIsConnected(NUR_HANDLE hApi);
int NurApiDisconnect(NUR_HANDLE hApi);
int NurApiPing(NUR_HANDLE hApi, char16_t *response);
int NurApiSetLogLevel(NUR_HANDLE hApi, int level);
int NurApiGetModuleSetup(NUR_HANDLE hApi, uint32_t flags, NUR_MODULESETUP *setup, int setupSize);
int NurApiSetModuleSetup(NUR_HANDLE hApi, uint32_t flags, NUR_MODULESETUP *setup, int setupSize);
int NurApiGetReaderInfo(NUR_HANDLE hApi, NUR_READERINFO *info, int infoSize);
int NurApiGetFWINFO(NUR_HANDLE hApi, char16_t *buffer, int bufferLen);
int NurApiGetErrorMessage(int error, char16_t *buffer, int bufferLen);
int NurApiStartInventoryStream(NUR_HANDLE hApi, int rounds, int q, int session);
int NurApiStopInventoryStream(NUR_HANDLE hApi);
int NurApiSimpleInventory(NUR_HANDLE hApi, NUR_INVENTORY_RESPONSE *response);
int NurApiFetchTags(NUR_HANDLE hApi, int includeMeta, int *tagsAdded);
int NurApiGetTagCount(NUR_HANDLE hApi, int *count);
int NurApiGetTagData(NUR_HANDLE hApi, int idx, NUR_TAG_DATA *tagData);
int NurApiClearTags(NUR_HANDLE hApi);
int NurApiWriteTagByEPC(NUR_HANDLE hApi, uint32_t passwd, int secured,
                        const uint8_t *epcBuffer, uint32_t epcBufferLen,
                        uint8_t bank, uint32_t address, int byteCount, const uint8_t *data);
int NurApiDiscoverDevices(NUR_HANDLE hApi, int timeoutMs);
