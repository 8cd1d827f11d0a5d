// The FED-STD-1052 data link: link, data and message state machines, their
// timers and data rates, the messages in flight with selective
// acknowledgement, and the upward events. Takes received modem bytes
// (ParseByte), the 10 ms tick, transmission-complete notices and messages to
// send; gives byte blocks to send (with the modem mode for each) and upward
// events (connect, disconnect, message received, confirmed, failed).
//
// Threads: every entry takes the object's lock, so one thread at a time runs
// inside; callbacks that reach back into the modem receiver run after the
// lock is released. A test can run two objects against each other.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dsp/datalink/datalink_frames.h"

namespace DataLinkProtocol {

// Events of the three machines.
enum : uint32_t {
  LINK_UP_REQUEST = 0, LINK_DROP_REQUEST, LINK_SEND_CONTROL_FRAME, LINK_SEND_DATA_SERIES,
  LINK_SEND_CONTROL_AND_DATA_SERIES, M_POLL, M_TRAFFIC_REQUEST, M_TRAFFIC_SENT, M_TRAFFIC_RECEIVED,
  M_TRAFFIC_FAILED, M_NOW_RECEIVER, M_NOW_TRANSMITTER, M_NOW_PROSPECTIVE_TRANSMITTER, D_DATA_SENT,
  D_LINK_DOWN, F_CONTROL_FRAME, F_DATA_FRAME, F_DATA_SERIES_COMPLETE, F_FRAME_START, F_FRAME_END,
  F_CONTROL_CRC_FAIL, F_TRANSMISSION_COMPLETE, M_IDLE_TIMEOUT, T_D_TIMEOUT, T_L_TIMEOUT, T_M_TIMEOUT,
  D_TRAFFIC_REQUEST_TIMEOUT, LINK_RESPONSE_TIMEOUT, LINK_FAILED_TIMER, LINK_SEND_CONTROL_FRAME_TIMEOUT,
  LINK_SEND_DATA_SERIES_TIMEOUT, LINK_SEND_CONTROL_AND_DATA_SERIES_TIMEOUT, SEND_DATA_ACK_FRAME_TIMER,
  kEventCount
};
const char* EventName(uint32_t event, char* buffer16);

// States of the three machines. A number without a name (none is ever
// entered) traces as the number.
enum LinkMachineState : int {
  DLP_LINK_IDLE_STATE = 0, DLP_LINK_CALLING_STATE, DLP_LINK_CALL_ACKNOWLEDGE_STATE, DLP_LINK_LINKED_UP_STATE,
  DLP_LINK_LINKED_UP_AWAITING_DATA_ACK_STATE  // named only: no transition enters it
};
enum DataMachineState : int {
  DLP_DATA_IDLE_STATE = 0, DLP_DATA_RECEIVING_STATE, DLP_DATA_NEGOTIATING_STATE, DLP_DATA_SENDING_STATE,
  DLP_DATA_TESTING_STATE  // named only
};
enum MessageMachineState : int {
  DLP_MSG_IDLE_STATE = 0, DLP_MSG_WAIT_LINKUP_STATE /* named only */, DLP_MSG_RECEIVE_STATE,
  DLP_MSG_TRANSMIT_STATE, DLP_MSG_PROSPECTIVE_TX_STATE  // entered by no event that is raised
};
const char* StateName(LinkMachineState state, char* buffer16);
const char* StateName(DataMachineState state, char* buffer16);
const char* StateName(MessageMachineState state, char* buffer16);

struct DataRateRecord {
  uint32_t mode = 6;
  uint32_t framesPerSeries = 64;
  uint32_t blockBits = 360;
  uint32_t rateCode = 3;
  uint32_t longInterleaver = 0;
  float blockSeconds = 0.6f;
  char name[16] = "600S";
};

// Settings words, in order.
struct Fs1052Settings {
  uint32_t immediateMode = 0;
  uint32_t negotiateEverySeries = 0;
  uint32_t arqMode = 0;
  uint32_t frameSize = 100;       // 56 to 1023
  uint32_t retryCount = 20;       // 1 to 100
  uint32_t trace = 0;
  uint32_t broadcastTransmissions = 1;  // 1 to 50
  uint32_t broadcastMode = 6;     // mode index 0 to 12
  uint32_t arqDefaultMode = 6;    // mode index 0 to 11
  uint32_t arqMinimumBps = 75;
  uint32_t arqMaximumBps = 2400;
};

struct DataLinkEventRecord {
  uint32_t type = 0;  // 0..6, see the constants below
  uint32_t priority = 0;
  uint32_t messageNumber = 0;
  std::vector<uint8_t> data;
  uint32_t size = 0;
  std::string remote, own;
};
constexpr uint32_t kEventConnectConfirm = 0, kEventConnectIndication = 1, kEventDisconnectIndication = 2,
                   kEventDisconnectConfirm = 3, kEventMessageReceived = 4, kEventMessageConfirm = 5,
                   kEventMessageFailed = 6;

class DataLink {
 public:
  static constexpr int kTxSlots = 20, kRxSlots = 20, kFrameStore = 255, kGapEntries = 255;
  // Largest message: the byte offsets of data frames have 21 bits.
  static constexpr uint32_t kMaxMessageBytes = kMaxBytePosition;
  // Receive buffers of all slots together, however large the peers announce.
  static constexpr uint32_t kMaxRxBufferBytes = 8u << 20;

  struct Callbacks {
    std::function<void(const uint8_t*, int32_t, const char* modeName)> send;
    std::function<void()> parserReset;
    std::function<void(const char*)> trace;
    // Lines the operator must see whatever the trace setting.
    std::function<void(const char*)> report;
  };

  explicit DataLink(Callbacks callbacks);
  ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void Initialise();
  void Configure(const Fs1052Settings& settings);
  Fs1052Settings Settings();
  void SetOwnAddress(const std::string& own);
  void SetRemoteAddress(const std::string& remote);
  std::string RemoteAddress();
  void SetTraceEnabled(bool on);

  // Entries.
  void ParseByte(uint8_t byte);
  // The modem receiver lost its lock or found a new transmission.
  void RestartParser();
  void TimerTick();
  void OnTransmissionComplete();
  void OnAleLinkUp();
  void OnAleLinkDown();
  void Reset();
  // Queues a message; false (with a report) when it cannot be sent: all
  // slots in use, empty or too large.
  bool QueueMessage(const uint8_t* data, uint32_t size, uint32_t priority, uint32_t messageNumber, bool broadcast);
  bool HasPendingTxMessage();
  // How long the message being sent may go without a byte acknowledged
  // before the link is given up and every message waiting fails:
  // (retry count + 1) x (the air time of the longest full series an
  // allowed rate sends, with its block, + 25.4 s + 78.8 s); 4242 s with
  // the default 20 retries and 100-byte frames (97.8 s at 75NS).
  float StallBoundSeconds();
  std::unique_ptr<DataLinkEventRecord> PollUpperEvent();

  // For tests.
  void PostUpperEventForTest(uint32_t type, uint32_t number);
  int LsmState();
  int DsmState();
  int MsmState();
  int FreeTimerSlots();

 private:
  struct TxSlot {
    bool inUse = false;
    uint32_t broadcast = 0, messageId = 0, priority = 0, messageNumber = 0, sizeBits = 0, sizeBytes = 0;
    uint32_t nextByte = 0, ackPosition = 0, transmissionsLeft = 0;
    std::vector<uint8_t> data;
  };
  struct RxSlot {
    bool inUse = false;
    uint32_t messageId = 0, priority = 0, sizeBits = 0, sizeBytes = 0, nextByte = 0, position = 0;
    std::vector<uint8_t> buffer;
  };
  struct SeriesParameters {
    uint32_t relativeRate = 0, rate = 0, interleaver = 0, bytesPerFrame = 0, frames = 0;
    bool operator==(const SeriesParameters&) const = default;
  };
  struct Timer {
    bool active = false;
    uint32_t reload = 0;
    int32_t remaining = 0;
  };
  struct Gap {
    int64_t offset = -1;
    uint32_t length = 0;
  };

  // Answer timeouts, seconds: a reply to a control frame, and the shorter
  // wait of a sender that has just asked.
  static constexpr float kReplyTimeout = 48.8f;
  static constexpr float kShortTimeout = 25.4f;
  static constexpr float kLongestRetryTimeout = 78.8f;
  // How long a linked-up peer may send nothing before the link is lost.
  static constexpr float kLinkFailedSeconds = 1000.0f;

  using Lock = std::unique_lock<std::recursive_mutex>;
  void AfterUnlock(Lock& lock);
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Parser handlers.
  void OnControlFrame(ControlFrameRecord& frame);
  void OnDataFrame(const DataFrameRecord& frame);
  void DumpControlFrame(const ControlFrameRecord& f, bool transmit);
  void DumpDataFrame(const DataFrameRecord& f, bool transmit);

  // Machines.
  void Deliver(uint32_t event, const ControlFrameRecord* c, const DataFrameRecord* d, bool framesFirst);
  void LinkStateMachine(uint32_t event, const ControlFrameRecord* c);
  void StepLinkStateMachine(uint32_t event, const ControlFrameRecord* c);
  void DataStateMachine(uint32_t event, const ControlFrameRecord* c, const DataFrameRecord* d);
  void MessageStateMachine(uint32_t event);
  void RaiseDsmSends();
  // One more answer wait without success; false (and the link given up in
  // a second) past the retry count.
  bool CountRetry();
  // The sender's wait for a DATA ACK ended without one: ask for it again.
  void AskForDataAck();

  // Timers and rates.
  void StartTimer(float seconds, uint32_t event);
  void CancelTimer(uint32_t event);
  void CancelAllTimers();
  double AirtimeSeconds(uint32_t bits, const DataRateRecord& r) const;
  uint32_t TxSeriesBits() const;
  uint32_t RxSeriesBits() const;
  uint32_t ControlFrameBits() const;
  float DataAckTimeout() const;
  float ControlReplyTimeout() const;
  float RxSeriesAirtime() const;
  float RandomRetryTimeout();
  void SetDataRate(uint32_t mode, DataRateRecord& r);
  void StepRateUp(DataRateRecord& r);
  void StepRateDown(DataRateRecord& r);
  void SetDataRateByCode(uint32_t code, uint32_t longIl, DataRateRecord& r);
  void SetDataRateRelative(uint32_t code, uint32_t longIl, DataRateRecord& r);
  void AdaptRate(uint32_t relative, uint32_t rate, uint32_t longIl, DataRateRecord& r);
  void SelectRatesForMode();
  void AdaptRateAfterAck(uint32_t sent, uint32_t acked);
  uint32_t LinkTimeoutField() const;

  // Frames to send.
  void BeginControlFrame();
  void SetFrameRateInfo();
  void SetFrameMessageInfo();
  void SetFrameAckType(uint32_t type);
  void SetFrameAddresses(uint32_t addressMode);
  void FinishPreset(uint32_t addressMode, uint32_t type);
  struct PresetRow {
    uint32_t ack;
    bool rate, message;
    uint32_t addressMode, type;
    bool replyWithData, drop;
  };
  void Preset(const PresetRow& row);
  void PrepareRateFrame();
  void PrepareMessageFrame();
  void PrepareHeraldAck();
  void PrepareHeraldAckWithMessage();
  void PrepareDataAck();
  void PrepareDataAckWithRate();
  void PrepareDataAckWithMessage();
  void PrepareAckRequest();
  void PrepareLinkDrop();
  void RepeatDataAck(bool rate, bool message);
  void SetFrameLinkState(uint32_t state);
  void SendControlFrame();
  void SendDataSeries();
  void SendControlAndDataSeries();
  void Transmit(const std::vector<uint8_t>& block, const char* modeName);
  void AppendDataFrames(std::vector<uint8_t>& block, const DataRateRecord* rateOverride);

  // Messages.
  int SelectTxMessage() const;
  void StartTxMessage();
  uint32_t FillDataSeries();
  int MaxSeriesFrames(uint32_t framesPerSeries, const DataRateRecord& air) const;
  float StallSeconds() const;
  // (Re)starts the watch on the message being sent (T_M_TIMEOUT).
  void WatchProgress();
  void GiveUpStalledMessage();
  void ContinueSeries();
  void HandleDataAck(const ControlFrameRecord& f);
  void AcceptMessageHeader(const ControlFrameRecord& f);
  void AcceptHeraldAck(const ControlFrameRecord& f);
  bool PreemptForHigherPriority();
  void TakeFrameInfo(const ControlFrameRecord& f);
  void OpenRxMessage();
  int AllocRxSlot(uint32_t id, uint32_t sizeBits, uint32_t priority);
  void StoreDataFrame(const DataFrameRecord& f);
  void AckFrame(uint32_t s);
  bool UpdateGapList(uint32_t offset, uint32_t length, uint32_t& position);
  void ClearGapList();
  void ClearFrameStore();
  void ClearOwnAck();
  // Whether a frame of the series now ending was heard (and marked).
  bool HeardOfSeries() const;
  bool IsTxMessageComplete() const;
  bool IsRxMessageComplete() const;
  void PostUpperEvent(uint32_t type, uint32_t priority, uint32_t number, const uint8_t* data, uint32_t size);
  void PostMessageReceived();
  // The sender goes on with frames of the message last handed up (their
  // acknowledgement was lost): a HERALD ACK that it arrived whole.
  void AnswerForDeliveredMessage();
  void PostMessageConfirm();
  void FailAllTxMessages();
  void FreeAllRxMessages();
  void PostDisconnect(uint32_t type);
  void MachinesIdle();

  Callbacks cb;
  std::recursive_mutex mutex;
  bool receiverResetPending = false;
  FrameParser parser;

  Fs1052Settings settings;
  bool traceOn = false;
  std::string ownAddress, remoteAddress;
  bool aleLinked = false;

  LinkMachineState lsm = DLP_LINK_IDLE_STATE;
  DataMachineState dsm = DLP_DATA_IDLE_STATE;
  MessageMachineState msm = DLP_MSG_IDLE_STATE;
  bool sendControl = false, sendData = false, sendBoth = false;
  uint32_t retries = 0;
  uint32_t controlMode = kVariableArq;
  uint32_t peerNegotiation = 0;
  float linkTimeoutSeconds = 60.0f;

  Timer timers[kEventCount];  // one per event: StartTimer always has a slot
  uint32_t pollCounter = 0;
  uint32_t randomState = 1052;

  DataRateRecord controlRate, txRate, broadcastRate, rxRate;

  ControlFrameRecord out;
  bool replyWithData = false;
  bool ackCompletingSeries = false;
  ControlFrameRecord keptAck;
  bool keptAckExists = false;

  TxSlot tx[kTxSlots];
  RxSlot rx[kRxSlots];
  int currentTx = -1, currentRx = -1;
  // The message last handed up, until the next one begins.
  struct Delivered {
    bool valid = false;
    uint32_t messageId = 0, sizeBits = 0, priority = 0;
  } delivered;
  uint32_t messageIdCounter = 0;
  DataFrameRecord store[kFrameStore];
  SeriesParameters series, previousSeries;
  Gap gaps[kGapEntries];

  uint8_t ownBitmap[32] = {};
  uint32_t ownAckBit = 0, expectedAckBit = 0;
  uint32_t flowControl = 0;
  SeriesParameters announced;
  uint32_t announcedSizeBits = 0, announcedId = 0, announcedConnection = 0, announcedPriority = 0;
  uint32_t announcedNext = 0, announcedRxNext = 0;
  // Reported message fields for the station's own frames.
  uint32_t repSizeBits = 0, repId = 0, repConnection = 0, repPriority = 0, repNext = 0, repRxNext = 0;

  std::deque<std::unique_ptr<DataLinkEventRecord>> events;
};

// The station's data link.
DataLink& StationDataLink();
// The modem sound of a transmission has been played.
void OnTransmissionComplete();
}  // namespace DataLinkProtocol

// Stops the data link's event thread and joins it (sound-card close).
void StopDataLinkEventThread();
