// Channel table, scan order, address books, nets, AMD ring and ambush list.
#include <cstdio>
#include <cstring>
#include <string>

#include "database_fixture.h"

namespace {

// Exercises the in-memory station tables through their accessors, each test starting from a
// freshly loaded default database. The helpers build minimal records and leave the choice of slot
// to the table, so tests compare the returned pointer with the record at a known index to prove
// which slot was taken. Those pointers reach the live tables: tests age stations, fill slots or
// change permissions by writing through them, then call the function being checked. No test here
// saves a file.
ChannelRecord Channel(uint32_t groups, uint32_t permission = 3) {
  ChannelRecord r{};
  r.groups = groups;
  r.permission = permission;
  r.rx_frequency = 7100000;
  return r;
}

ChannelRecord* Add(uint32_t groups) {
  const ChannelRecord r = Channel(groups);
  return AddChannelRecord(&r);
}

OwnAddressRecord* AddOwn(const char* name) {
  OwnAddressRecord r{};
  std::snprintf(r.name, sizeof r.name, "%s", name);
  return AddOwnAddress(&r);
}

class TablesTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    LoadFresh();
  }
};

}  // namespace

TEST_F(TablesTest, ChannelSlotsAndStoreOfChannel100) {
  // These adds take channels 1 to 99, so the next one has to land on 100. Slot 0 is never handed
  // out by an add.
  for (int n = 1; n <= 99; ++n) ASSERT_NE(Add(1), nullptr);
  // Link quality is planted on channel 100 while its slot is still free, so the check below shows
  // that adding a channel wipes old values held by stations already in the book.
  UpdateLqa("W1AW", 100, 20, 20, 15);
  ChannelRecord* last = Add(1);
  ASSERT_EQ(last, GetChannelRecord(100));
  EXPECT_EQ(last->number, 100);
  EXPECT_EQ(last->retune, 1u);
  EXPECT_EQ(LqaBer(FindOtherAddress("W1AW")->lqa[100].measured), kLqaNoValue)
      << "a new channel starts without link quality";
  EXPECT_EQ(Add(1), nullptr);

  // Channel 100 is an ordinary channel for a store, slot 0 gets all groups.
  ChannelRecord r = Channel(2);
  r.number = 100;
  r.rx_frequency = 3500000;
  EXPECT_TRUE(StoreChannelRecord(&r));
  EXPECT_EQ(GetChannelRecord(100)->rx_frequency, 3500000u);
  r.number = 0;
  EXPECT_TRUE(StoreChannelRecord(&r));
  // The record passed in has groups 2, so 0xFFFF shows that the store replaces the mask for slot
  // 0.
  EXPECT_EQ(GetChannelRecord(0)->groups, 0xFFFFu);
  r.number = 101;
  EXPECT_FALSE(StoreChannelRecord(&r));
  EXPECT_EQ(GetChannelRecord(101), nullptr);

  EXPECT_EQ(SetChannelRxMode(5, 21), 21u);
  DeleteChannel(5);
  // A deleted channel refuses the change and returns 0, yet its record still holds mode 21:
  // deleting frees the slot without clearing this field.
  EXPECT_EQ(SetChannelRxMode(5, 22), 0u);
  EXPECT_EQ(GetChannelRecord(5)->rx_mode, 21u);
}

TEST_F(TablesTest, ScanOrderFollowsTheCurrentGroup) {
  EXPECT_EQ(NextScanChannel(), nullptr) << "no channel in use";
  // Groups are a bit mask, bit g for group g: 0x4 is 1 << 2, so channel 7 alone is in group 2 and
  // the other nine are in group 0.
  for (int n = 1; n <= 10; ++n) Add(n == 7 ? 0x4 : 0x1);
  SetCurrentGroup(2);
  // With a single match the scan has to wrap round the whole table and come back to the same
  // channel, in both directions.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NextScanChannel(), GetChannelRecord(7));
  EXPECT_EQ(PreviousScanChannel(), GetChannelRecord(7));
  EXPECT_EQ(CountChannelsInCurrentGroup(), 1);
  SetCurrentGroup(0);
  EXPECT_EQ(CountChannelsInCurrentGroup(), 9);
  SetCurrentGroup(16);  // no such group: ignored
  EXPECT_EQ(GetCurrentGroup(), 0);
  EXPECT_TRUE(IsChannelCallable(GetChannelRecord(1)));
  GetChannelRecord(1)->permission = 1;
  EXPECT_FALSE(IsChannelCallable(GetChannelRecord(1)));
}

TEST_F(TablesTest, CurrentChannelIsACopy) {
  ChannelRecord r = Channel(1);
  r.rx_frequency = 10000000;
  r.number = 3;
  StoreChannelRecord(&r);
  SelectChannel(3);
  EXPECT_EQ(GetCurrentChannel(), 3);
  SetCurrentRxFrequency(10001000);
  EXPECT_EQ(GetCurrentRxFrequency(), 10001000u);
  ChannelRecord stored{};
  CopyCurrentChannelRecord(&stored);
  // The new frequency went to the working copy only; the table still holds 10000000 for channel 3.
  EXPECT_EQ(stored.rx_frequency, 10000000u);
  SetSoundingPeriod(30);
  RestartChannelSoundingCountdown();
  // The countdown restarts at one less than the period, 30 - 1 = 29, and is kept in the table's
  // own record.
  EXPECT_EQ(GetChannelRecord(3)->sounding_countdown, 29);
}

TEST_F(TablesTest, AddOtherAddressRulesAndTheFullBook) {
  EXPECT_EQ(AddOtherAddress("", 1, 0, 0), nullptr);
  EXPECT_EQ(AddOtherAddress("ABCDEFGHIJKLMNOP", 1, 0, 0), nullptr) << "16 characters";
  OtherAddressRecord* op = AddOtherAddress("OPER", 0, 0, 0);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->twr, 2048u);
  EXPECT_EQ(op->tt, 1045u);
  EXPECT_EQ(op->heard_age, kNeverAge);
  // A measurement is planted so that the second add has something to clear.
  UpdateLqa("OPER", 4, 20, 20, 15);
  // The same name again, as a dynamic entry: made dynamic, link quality gone.
  EXPECT_EQ(AddOtherAddress("OPER", 1, 0, 0), op);
  EXPECT_EQ(op->dynamic, 1u);
  EXPECT_EQ(op->lqa[4].measured_age, kNeverAge);

  DeleteOtherAddress(op->index);

  // Fill the book: operator entries and dynamic ones of different ages.
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    if (GetOtherAddressRecord(i)->used) continue;
    const std::string name = "S" + std::to_string(i);
    OtherAddressRecord* o = AddOtherAddress(name.c_str(), i % 2, 0, 0);
    ASSERT_NE(o, nullptr);
    // Odd entries are dynamic, with ages from 0 to 96. The first odd i with i % 97 == 96 is 193,
    // since 96 itself is even and so an operator entry.
    if (i % 2) o->heard_age = i % 97;
  }
  // The dynamic station heard longest ago (the first of equals).
  int stalest = -1;
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    const OtherAddressRecord* o = GetOtherAddressRecord(i);
    // The strict comparison keeps the first of equal ages; with >= the test would expect a
    // different slot from the one the book reuses.
    if (o->dynamic == 1 && (stalest < 0 || o->heard_age > GetOtherAddressRecord(stalest)->heard_age))
      stalest = i;
  }
  // A leftover value is planted in the slot about to be reused, so the zero expected below proves
  // that the record was reset.
  GetOtherAddressRecord(stalest)->last_channel = 9;
  OtherAddressRecord* fresh = AddOtherAddress("NEWONE", 1, 0, 0);
  ASSERT_EQ(fresh, GetOtherAddressRecord(stalest));
  EXPECT_STREQ(fresh->name, "NEWONE");
  EXPECT_EQ(fresh->heard_age, 0) << "the new station does not inherit the old one's age";
  EXPECT_EQ(fresh->last_channel, 0);

  // Only operator entries (and dynamic ones just heard): nothing fits.
  for (int i = 0; i < kOtherAddressSlots; ++i) {
    OtherAddressRecord* o = GetOtherAddressRecord(i);
    if (o->dynamic == 1) o->heard_age = 0;
  }
  EXPECT_EQ(AddOtherAddress("NOROOM", 1, 0, 0), nullptr);
  ResetDynamicOtherAddresses();
  EXPECT_EQ(FindOtherAddress("NEWONE"), nullptr);
  // S0 was added with i % 2 == 0, as an operator entry, so the reset of dynamic entries must leave
  // it.
  EXPECT_NE(FindOtherAddress("S0"), nullptr);
}

TEST_F(TablesTest, DefineNetMessagesAndMembers) {
  AddOwn("ME");
  AddOwn("ME2");
  AddOtherAddress("DYN", 1, 0, 0);
  UpdateLqa("DYN", 2, 20, 20, 15);

  struct Case {
    std::vector<const char*> names;
    int result;
    const char* box;      // message box, or nullptr
    const char* console;  // console text, or nullptr
  };
  // The first name is the net's and may not already be an own or other address, even a dynamic
  // one. The names after it must include exactly one own address.
  const Case cases[] = {
      {{}, 0, "Missing NET Address", nullptr},
      {{"ME"}, 0, nullptr, "* INVALID NET ADDRESS ME\n"},
      {{"DYN"}, 0, nullptr, "* INVALID NET ADDRESS DYN\n"},
      {{"NETX", "ME", "A1", "ME2"}, 0, "Only One OWN Address Allowed ME2", nullptr},
      {{"NETX", "A1", "A2"}, 0, "Missing OWN Address", nullptr},
  };
  for (const Case& c : cases) {
    front_.boxes.clear();
    EXPECT_EQ(DefineNet(c.names.data(), static_cast<int>(c.names.size())), c.result);
    if (c.box) {
      ASSERT_EQ(front_.boxes.size(), 1u);
      EXPECT_EQ(front_.boxes[0], c.box);
    }
    if (c.console) {
      // Console lines are not cleared between cases, so the count of one relies on each expected
      // text naming a different address.
      EXPECT_EQ(front_.Count(c.console), 1);
    }
    // A refused definition must leave no half-made net behind.
    EXPECT_EQ(FindNet("NETX"), nullptr);
  }

  const char* good[] = {"NET1", "A1", "DYN", "lower", "ME", "B2"};
  front_.boxes.clear();
  ASSERT_EQ(DefineNet(good, 6), 1);
  EXPECT_TRUE(front_.boxes.empty());
  const NetRecord* net = FindNet("NET1");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->member_count, 4) << "the name that is not an address is left out";
  EXPECT_EQ(net->member[0], FindOtherAddress("A1")->index);
  EXPECT_EQ(net->member[1], FindOtherAddress("DYN")->index);
  EXPECT_EQ(net->member[2], FindOwnAddress("ME")->index);
  // The stored members run A1, DYN, ME, B2, so ME is at 2 counted from zero and 3 counted from
  // one. Counting the dropped name would give 3 and 4.
  EXPECT_EQ(net->own_slot_0, 2u);
  EXPECT_EQ(net->own_slot_1, 3u);
  EXPECT_EQ(FindOtherAddress("DYN")->dynamic, 0u) << "a member becomes an operator entry";
  EXPECT_EQ(FindOtherAddress("DYN")->lqa[2].measured_age, kNeverAge);
  EXPECT_TRUE(IsOtherAddressInUse(FindOtherAddress("B2")->index));
  EXPECT_TRUE(IsOwnAddressInUse(FindOwnAddress("ME")->index));
  EXPECT_FALSE(IsOwnAddressInUse(FindOwnAddress("ME2")->index));

  // A full net table is reported, not taken for success.
  for (int i = 0; i < kNetSlots; ++i)
    if (!GetNetRecord(i)->used) {
      // Slots are filled directly in the records, which needs no own address or members for each
      // net.
      GetNetRecord(i)->used = 1;
      std::snprintf(GetNetRecord(i)->name, kAddressSize, "N%d", i);
    }
  const char* more[] = {"NET2", "ME"};
  EXPECT_EQ(DefineNet(more, 2), 0);
  // The boxes were last cleared before the successful definition, which added none, so this one
  // comes from the full table.
  EXPECT_EQ(front_.boxes.size(), 1u);
}

TEST_F(TablesTest, NetLookupByPrefix) {
  AddOwn("ME");
  const char* a[] = {"ALPHA", "ME"};
  const char* b[] = {"ALTER", "ME"};
  DefineNet(a, 2);
  DefineNet(b, 2);
  // Both nets begin with AL and the first defined wins, as it does for an empty prefix. ALTXYZ
  // finds ALTER because three matching characters are enough, while ALX agrees with neither net in
  // its third.
  EXPECT_EQ(FindNetByPrefix("AL"), FindNet("ALPHA"));
  EXPECT_EQ(FindNetByPrefix("ALTXYZ"), FindNet("ALTER"));
  EXPECT_EQ(FindNetByPrefix("ALX"), nullptr);
  EXPECT_EQ(FindNetByPrefix(""), FindNet("ALPHA"));
}

TEST_F(TablesTest, OwnAddressesAndMyAddress) {
  EXPECT_EQ(AddOwn("ABCDEFGHIJKLMNO"), GetOwnAddressRecord(0));
  // Fifteen characters is the longest name that fits with its NUL. Adding it again returns the
  // existing slot instead of using a second one.
  EXPECT_EQ(AddOwn("ABCDEFGHIJKLMNO"), GetOwnAddressRecord(0));
  OwnAddressRecord too_long{};
  std::memset(too_long.name, 'A', sizeof too_long.name);  // no room for the NUL
  EXPECT_EQ(AddOwnAddress(&too_long), nullptr);
  EXPECT_EQ(SetMyAddress("NOTMINE"), nullptr);
  EXPECT_EQ(SetMyAddress("ABCDEFGHIJKLMNO"), GetOwnAddressRecord(0));
  EXPECT_EQ(GetMyAddressRecord(), GetOwnAddressRecord(0));
  // Slot 0 is already taken, so starting at 1 fills the table exactly and EXTRA finds no room.
  for (int i = 1; i < kOwnAddressSlots; ++i) AddOwn(("O" + std::to_string(i)).c_str());
  EXPECT_EQ(AddOwn("EXTRA"), nullptr);
}

TEST_F(TablesTest, AmdRingWrapsAndBoundsItsFields) {
  AmdRecord a{};
  std::memset(a.sender, 'S', sizeof a.sender);  // 16 bytes, unterminated
  a.crc_status = 2;
  // The ring holds 100 messages, so the 101st, MSG 100, overwrites MSG 0 in slot 0 and leaves the
  // index at 1, where the oldest message, MSG 1, still stands.
  for (int i = 0; i < 101; ++i) {
    std::snprintf(a.text, sizeof a.text, "MSG %d", i);
    a.channel = static_cast<uint32_t>(i);
    StoreAmd(&a);
  }
  EXPECT_EQ(GetAmdRingIndex(), 1);
  EXPECT_STREQ(GetAmdStore()[0].text, "MSG 100");
  EXPECT_STREQ(GetAmdStore()[1].text, "MSG 1");
  EXPECT_EQ(std::strlen(GetAmdStore()[0].sender), 15u);
  // The caller passed 2, so the stored zero shows that this field is not copied as given.
  EXPECT_EQ(GetAmdStore()[0].crc_status, 0u);

  // A ring index out of range (a foreign file) stays inside the ring.
  GetAleDatabase()->amd_ring_index = 250;
  StoreAmd(&a);
  // 250 is reduced to 250 % 100 = 50 before the store, and the index then moves on to 51.
  EXPECT_EQ(GetAmdRingIndex(), 51);
  ClearAmds();
  ListAmds();
  EXPECT_EQ(front_.Count(" NO AMD HAS BEEN RECEIVED\n"), 1);
}

TEST_F(TablesTest, AmbushList) {
  EXPECT_EQ(AddAmbushAddress(""), 0);
  EXPECT_EQ(IsAmbushAddress(""), 0) << "an empty name never matches a free slot";
  // The 20 letters are cut to the first 15, A to O. Lookups below use that short form, and adding
  // the long name again counts as a duplicate.
  EXPECT_EQ(AddAmbushAddress("ABCDEFGHIJKLMNOPQRST"), 1);
  EXPECT_EQ(IsAmbushAddress("ABCDEFGHIJKLMNO"), 1);
  EXPECT_EQ(AddAmbushAddress("ABCDEFGHIJKLMNOPQRST"), 0) << "listed already";
  std::string long_text(120, 'X');
  EXPECT_EQ(SetAmbushText("ABCDEFGHIJKLMNO", long_text.c_str()), 1);
  // The text of 120 characters is cut to the 91 that fit before the NUL.
  EXPECT_EQ(std::strlen(GetAmbushText("ABCDEFGHIJKLMNO")), 91u);
  EXPECT_STREQ(GetAmbushText("NOBODY"), "");
  EXPECT_EQ(SetAmbushFlag("ABCDEFGHIJKLMNO", 1), 1);
  EXPECT_EQ(GetAmbushFlag("ABCDEFGHIJKLMNO"), 1u);
  // The entry's own flag is not enough: ambush_enabled in the configuration must be set as well.
  EXPECT_FALSE(IsAmbushActive("ABCDEFGHIJKLMNO"));
  GetConfig()->ambush_enabled = 1;
  EXPECT_TRUE(IsAmbushActive("ABCDEFGHIJKLMNO"));
  EXPECT_EQ(DeleteAmbushAddress("ABCDEFGHIJKLMNO"), 1);
  EXPECT_FALSE(IsAmbushActive("ABCDEFGHIJKLMNO"));
  // Every add can succeed only if the deletion above really freed its entry.
  for (int i = 0; i < kAmbushEntries; ++i) EXPECT_EQ(AddAmbushAddress(("A" + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(AddAmbushAddress("FULL"), 0);
}

TEST_F(TablesTest, LpKeys) {
  SetLpKey(4, 0xFFABCDEF01234567ull, 0x3);
  const LpKeyRecord* k = GetLpKeyRecord(4);
  // The upper 32 bits are 0xFFABCDEF; keeping 24 of them drops the leading FF.
  EXPECT_EQ(k->key_high, 0xABCDEFu) << "56 bits: the high part keeps 24";
  EXPECT_EQ(k->key_low, 0x01234567u);
  EXPECT_EQ(k->valid, 1u);
  ClearLpKey(4);
  // The pointer taken before the clear still refers to the live record, so it sees the change.
  EXPECT_EQ(k->valid, 0u);
  EXPECT_EQ(GetLpKeyRecord(5), nullptr);
}
