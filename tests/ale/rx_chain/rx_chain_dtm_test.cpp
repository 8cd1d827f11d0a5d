// A DTM text message through the receive chain: a call for this station,
// then the caller's frame with the message in one block, each composed by
// the station's own transmitter and heard through the HF channel model, as
// a recording is.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ale/data_message_queues.h"
#include "ale/dtm_messages.h"
#include "ale/frame_composition.h"
#include "tools/alesig/air_path.h"
#include "tools/alesig/station_rx.h"
#include "tools/channel/hf_channel.h"

namespace {

using namespace alesig;

// The text has no line end, so its line waits for the rest of it (a next
// block, a next message) until it has waited its time. Once the recording
// has ended nothing more can come: the line is shown with its sender, once
// (the chain showed only the call).
TEST(RxChainDtm, AOneBlockTextAfterACallIsShownWithItsSender) {
  uint64_t seed = 1800;
  for (const std::string& text : {std::string("HELLO THERE"), std::string("A"), std::string(93, 'Q')}) {
    SCOPED_TRACE(text);
    SetUpStationRx({"ABC", "XYZ"});
    InitDataMessageQueues();
    AllocDtmBuffers();
    ResetMessageText();
    ResetDtmReceiver();
    SetStationOwnAddress("ABC");
    const ComposedFrame call = ComposeFrame(ComposeScanningCall, "XYZ", "ABC");
    SetDataMessageAddress("XYZ");
    std::vector<uint8_t> bytes(text.begin(), text.end());
    DataMessageRequest r{1, 0, 0, 2, static_cast<uint32_t>(bytes.size()), bytes.data()};
    ASSERT_EQ(QueueDataMessageBlocks(&r), 1);
    DataMessageSender::NextBlock();
    const ComposedFrame dtm = ComposeFrame(ComposeLinkedCall, "XYZ", "ABC");
    DataMessageSender::Flush();
    SetStationOwnAddress("XYZ");
    const Transmission first{&call, 2000.3, 30, 1.0};
    const std::vector<Transmission> on_air = {first, {&dtm, first.End() + 0.5 * kAirSampleRate, -40, 1.0}};
    hfsim::ChannelParams p = hfsim::ProfileParams(hfsim::Profile::kAwgn, kAirSampleRate);
    p.snr_db = 10.0;
    p.signal_power = call.power;
    p.seed = ++seed;
    std::set<uint32_t> sent(call.words.begin(), call.words.end());
    sent.insert(dtm.words.begin(), dtm.words.end());
    const RxRun run = ReceiveAudio(LevelToPcm16(hfsim::ApplyChannel(p, OnTheAir(on_air, -1, 12000))), sent);
    const size_t at = run.data.find("]<<[ABC");
    ASSERT_NE(at, std::string::npos) << run.data;
    EXPECT_NE(run.data.find("[DTM]" + text + "\n", at), std::string::npos) << run.data;
    EXPECT_EQ(run.data.find("[DTM]"), run.data.rfind("[DTM]")) << "shown once";
    EXPECT_EQ(run.false_words, 0);
  }
}

}  // namespace
