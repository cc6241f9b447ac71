/*
 * Checks ParseReportDescriptor and input-report decoding against byte descriptors from the
 * testdata set. A parsed descriptor holds its top-level collections in order, each with its usage
 * pair, report IDs, capabilities and fields. It also records whether report IDs are used and
 * carries notes for items the parser skipped. MakeDataItems builds the input items of one
 * collection, and UnpackInputReport fills them from one report, leaving them untouched when the
 * report's ID belongs to another collection. A refused descriptor must come with an error text.
 */
#include "transport/hid_descriptor.h"

#include <gtest/gtest.h>

#include "transport/descriptors.h"

namespace vantor {
namespace {

using namespace testdata;

// Expected capabilities of a descriptor that holds a single collection: the byte lengths of input,
// output and feature reports, and the counts of input button and value caps.
struct CollectionCase {
  const char* name;
  std::vector<uint8_t> descriptor;
  uint16_t usagePage, usage;
  uint16_t input, output, feature;
  uint16_t inputButtons, inputValues;
};

class CollectionShape : public ::testing::TestWithParam<CollectionCase> {};

// The parse must succeed with exactly one collection before its caps are compared.
TEST_P(CollectionShape, GivesUsageLengthsAndCaps) {
  const CollectionCase& c = GetParam();
  std::string error;
  auto parsed = ParseReportDescriptor(c.descriptor, &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->collections.size(), 1u);
  const HidCapabilities& caps = parsed->collections[0].caps;
  EXPECT_EQ(caps.usagePage, c.usagePage);
  EXPECT_EQ(caps.usage, c.usage);
  EXPECT_EQ(caps.inputReportByteLength, c.input);
  EXPECT_EQ(caps.outputReportByteLength, c.output);
  EXPECT_EQ(caps.featureReportByteLength, c.feature);
  EXPECT_EQ(caps.numberInputButtonCaps, c.inputButtons);
  EXPECT_EQ(caps.numberInputValueCaps, c.inputValues);
}

INSTANTIATE_TEST_SUITE_P(
    RealDevices, CollectionShape,
    ::testing::Values(
        CollectionCase{"keyboard", kBootKeyboard, 0x01, 0x06, 9, 2, 0, 2, 0},
        CollectionCase{"mouse", kBootMouse, 0x01, 0x02, 4, 0, 0, 1, 2},
        CollectionCase{"consumer", kConsumerControl, 0x0C, 0x01, 3, 0, 0, 1, 0},
        CollectionCase{"vendor", kVendorCommand, 0xFF1C, 0x92, 64, 64, 0, 0, 1},
        CollectionCase{"axis", kScaledAxis, 0x01, 0x05, 2, 0, 0, 0, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Concatenated descriptors yield one collection each, in order. Each collection keeps only the
// report IDs declared inside it, so HasInputReportId(4) is false for the consumer collection.
TEST(ReportDescriptor, SeveralCollectionsInOneInterfaceKeepOrderAndReportIds) {
  auto parsed = ParseReportDescriptor(Concat({NumberedKeyboard(), kConsumerControl, kVendorCommand}));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->usesReportIds);
  ASSERT_EQ(parsed->collections.size(), 3u);
  EXPECT_EQ(parsed->collections[0].usage, 0x06);
  EXPECT_EQ(parsed->collections[0].reportIds, std::vector<uint8_t>{1});
  EXPECT_EQ(parsed->collections[1].usagePage, 0x0C);
  EXPECT_EQ(parsed->collections[1].reportIds, std::vector<uint8_t>{3});
  EXPECT_EQ(parsed->collections[2].usagePage, 0xFF1C);
  EXPECT_EQ(parsed->collections[2].reportIds, std::vector<uint8_t>{4});
  EXPECT_EQ(parsed->collections[2].caps.inputReportByteLength, 64);
  EXPECT_TRUE(parsed->collections[1].HasInputReportId(3));
  EXPECT_FALSE(parsed->collections[1].HasInputReportId(4));
}

// A delimiter set that opens and closes once is read without any note.
TEST(ReportDescriptor, BalancedDelimitersAreAccepted) {
  // Two alternative usages for one button, in a delimiter set.
  const std::vector<uint8_t> d = {0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0xA9, 0x01, 0x09, 0x01,
                                  0x09, 0x02, 0xA9, 0x00, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
                                  0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x01, 0xC0};
  std::string error;
  auto parsed = ParseReportDescriptor(d, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->collections[0].caps.inputReportByteLength, 2);
  EXPECT_TRUE(parsed->notes.empty());
}

// Byte lengths include the leading report-ID byte, so the longer report of 31 bytes gives 32. The
// IDs are listed in the order they are declared.
TEST(ReportDescriptor, SeveralReportIdsInOneCollectionTakeTheLongest) {
  // Vendor collection with a 7-byte report 5 and a 31-byte report 6.
  const std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26,
                                  0xFF, 0x00, 0x75, 0x08, 0x85, 0x05, 0x95, 0x07, 0x09, 0x01,
                                  0x81, 0x02, 0x85, 0x06, 0x95, 0x1F, 0x09, 0x01, 0x81, 0x02, 0xC0};
  auto parsed = ParseReportDescriptor(d);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->collections[0].caps.inputReportByteLength, 32);
  EXPECT_EQ(parsed->collections[0].reportIds, (std::vector<uint8_t>{5, 6}));
}

// What the Linux HID core skips with a warning: the descriptor is accepted, the rest of it reads
// as if the skipped item were not there, and a note says what was skipped and where.
struct SkippedCase {
  const char* name;
  std::vector<uint8_t> descriptor;
  std::vector<uint8_t> sameAs;  // the descriptor without the skipped item
  // Expected notes, in order. Each note gives the kind of item, its tag in lower-case hex, and the
  // byte offset of the item from the start of the whole descriptor.
  std::vector<std::string> notes;
};

class SkippedWithANote : public ::testing::TestWithParam<SkippedCase> {};

// The parse with the item is compared field by field with the parse without it, and that plain
// parse must itself carry no notes. A skip therefore leaves no trace beyond its note.
TEST_P(SkippedWithANote, ReadsAsWithoutTheItem) {
  const SkippedCase& c = GetParam();
  std::string error;
  auto parsed = ParseReportDescriptor(c.descriptor, &error);
  ASSERT_TRUE(parsed) << error;
  auto plain = ParseReportDescriptor(c.sameAs, &error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(plain->notes.empty());
  EXPECT_EQ(parsed->notes, c.notes);
  EXPECT_EQ(parsed->usesReportIds, plain->usesReportIds);
  ASSERT_EQ(parsed->collections.size(), plain->collections.size());
  for (size_t i = 0; i < plain->collections.size(); ++i) {
    const HidCollection& got = parsed->collections[i];
    const HidCollection& want = plain->collections[i];
    EXPECT_EQ(got.usagePage, want.usagePage);
    EXPECT_EQ(got.usage, want.usage);
    EXPECT_EQ(got.reportIds, want.reportIds);
    EXPECT_EQ(got.caps.inputReportByteLength, want.caps.inputReportByteLength);
    EXPECT_EQ(got.caps.outputReportByteLength, want.caps.outputReportByteLength);
    EXPECT_EQ(got.caps.numberInputButtonCaps, want.caps.numberInputButtonCaps);
    EXPECT_EQ(got.caps.numberInputValueCaps, want.caps.numberInputValueCaps);
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (size_t f = 0; f < want.fields.size(); ++f) {
      EXPECT_EQ(got.fields[f].bitOffset, want.fields[f].bitOffset) << "field " << f;
      EXPECT_EQ(got.fields[f].usagePage, want.fields[f].usagePage) << "field " << f;
      EXPECT_EQ(got.fields[f].usages, want.fields[f].usages) << "field " << f;
    }
  }
}

// Boot mouse whose 5 padding bits are declared as 5 bits plus a zero-width constant field.
const std::vector<uint8_t> kZeroWidthPadding = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
    0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0x75, 0x00,
    0x95, 0x04, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08,
    0x95, 0x01, 0x81, 0x06, 0xC0};
// kZeroWidthPadding with the zero-width field left out; the parse with the skip must match this
// one.
const std::vector<uint8_t> kWithoutZeroWidthPadding = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
    0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01,
    0x05, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0};

// A vendor collection with an unknown main item (tag 0xD, one data byte) between two fields. The
// usage given just before it goes with it: the next field has only its own usage.
const std::vector<uint8_t> kUnknownMainBetweenFields = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x02, 0x09, 0x10, 0x81, 0x02, 0x09, 0x77, 0xD1, 0x05, 0x09, 0x11, 0x81, 0x02, 0xC0};
// The same vendor collection without the unknown item and the usage given just before it.
const std::vector<uint8_t> kWithoutUnknownMain = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x02, 0x09, 0x10, 0x81, 0x02, 0x09, 0x11, 0x81, 0x02, 0xC0};

// Two trailing zero bytes give two notes at consecutive offsets, because each zero byte is read as
// a whole item of its own.
INSTANTIATE_TEST_SUITE_P(
    KernelTolerance, SkippedWithANote,
    ::testing::Values(
        SkippedCase{"trailing_zero_byte", Concat({kBootMouse, {0x00}}), kBootMouse,
                    {"skipped an unknown main item (tag 0x0) at byte 50"}},
        SkippedCase{"two_trailing_zero_bytes_after_several_collections",
                    Concat({NumberedKeyboard(), kConsumerControl, {0x00, 0x00}}),
                    Concat({NumberedKeyboard(), kConsumerControl}),
                    {"skipped an unknown main item (tag 0x0) at byte 90",
                     "skipped an unknown main item (tag 0x0) at byte 91"}},
        SkippedCase{"unknown_main_item_between_fields", kUnknownMainBetweenFields,
                    kWithoutUnknownMain, {"skipped an unknown main item (tag 0xd) at byte 22"}},
        SkippedCase{"zero_width_padding", kZeroWidthPadding, kWithoutZeroWidthPadding,
                    {"skipped a field of report size 0 at byte 30"}},
        SkippedCase{"zero_width_data_field",
                    Concat({{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x00, 0x95, 0x08,
                             0x09, 0x05, 0x81, 0x02},
                            {0x75, 0x08, 0x95, 0x01, 0x09, 0x06, 0x81, 0x02, 0xC0}}),
                    {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x09, 0x06,
                     0x81, 0x02, 0xC0},
                    {"skipped a field of report size 0 at byte 13"}},
        SkippedCase{"reserved_item_type", Concat({{0x3D, 0x2A}, kScaledAxis}), kScaledAxis,
                    {"skipped an item of the reserved type (tag 0x3) at byte 0"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct BadCase {
  const char* name;
  std::vector<uint8_t> descriptor;
};

class Refused : public ::testing::TestWithParam<BadCase> {};

// A refusal must return no result together with a non-empty error.
TEST_P(Refused, WithAReason) {
  std::string error;
  EXPECT_FALSE(ParseReportDescriptor(GetParam().descriptor, &error));
  EXPECT_FALSE(error.empty());
}

// The outer End Collection turned into a zero byte.
std::vector<uint8_t> ZeroInPlaceOfLastEnd(std::vector<uint8_t> d) {
  // Keeps the length and replaces only the final byte.
  d.back() = 0x00;
  return d;
}

// Forty nested collections, each closed again. The structure is balanced, so the refusal can come
// only from the depth.
std::vector<uint8_t> DeeplyNested() {
  std::vector<uint8_t> d;
  for (int i = 0; i < 40; ++i) d.insert(d.end(), {0xA1, 0x01});
  for (int i = 0; i < 40; ++i) d.push_back(0xC0);
  return d;
}

// Skipped items do not balance collections: a zero byte neither closes one nor excuses an extra
// close. The too_long case is one byte over kMaxReportDescriptorSize.
INSTANTIATE_TEST_SUITE_P(
    Hostile, Refused,
    ::testing::Values(
        BadCase{"empty", {}},
        BadCase{"truncated_item", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x26, 0xFF}},
        BadCase{"truncated_long_item", {0xFE, 0x10, 0x00, 0x01}},
        BadCase{"end_without_collection", {0x05, 0x01, 0xC0}},
        BadCase{"collection_not_closed", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
        BadCase{"pop_without_push", {0x05, 0x01, 0xB4, 0xA1, 0x01, 0xC0}},
        BadCase{"report_id_zero", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        BadCase{"report_too_long",
                {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x20, 0x97, 0xFF, 0xFF, 0x00,
                 0x00, 0x09, 0x01, 0x81, 0x02, 0xC0}},
        // 12288 elements of 32 bits: each limit on its own is kept, the report is too long.
        BadCase{"report_longer_than_the_buffer",
                {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x20, 0x96, 0x00, 0x30, 0x09,
                 0x01, 0x81, 0x02, 0xC0}},
        BadCase{"report_size_beyond_256",
                {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x76, 0x01, 0x01, 0x95, 0x01, 0x81,
                 0x01, 0xC0}},
        BadCase{"report_count_beyond_12288",
                {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x01, 0x96, 0x01, 0x30, 0x81,
                 0x01, 0xC0}},
        BadCase{"nested_delimiter",
                {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA9, 0x01, 0xA9, 0x01, 0xA9, 0x00, 0xA9,
                 0x00, 0xC0}},
        BadCase{"delimiter_closed_unopened", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA9, 0x00, 0xC0}},
        BadCase{"delimiter_left_open", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA9, 0x01, 0xC0}},
        // What is skipped does not make up for what is missing or extra.
        BadCase{"zero_byte_in_place_of_end_collection", ZeroInPlaceOfLastEnd(kBootMouse)},
        BadCase{"end_collection_after_the_zero_byte", Concat({kBootMouse, {0x00, 0xC0}})},
        BadCase{"value_wider_than_32_bits",
                {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x40, 0x95, 0x01, 0x09, 0x01,
                 0x81, 0x02, 0xC0}},
        BadCase{"nested_too_deep", DeeplyNested()},
        BadCase{"no_collection", {0x05, 0x01, 0x09, 0x02}},
        BadCase{"too_long", std::vector<uint8_t>(kMaxReportDescriptorSize + 1, 0x00)}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Decodes report with the input items of the only (or given) collection.
std::vector<HidDataItem> Unpack(const std::vector<uint8_t>& descriptor,
                                const std::vector<uint8_t>& report, size_t collection = 0,
                                bool* ok = nullptr) {
  // A failed parse marks the case failed and gives no items. collections.at throws on an index
  // past the end.
  auto parsed = ParseReportDescriptor(descriptor);
  EXPECT_TRUE(parsed);
  if (!parsed) return {};
  const HidCollection& c = parsed->collections.at(collection);
  auto items = MakeDataItems(c, HidReportType::Input);
  // The items are returned whether or not decoding succeeded; ok, when given, carries the result.
  bool result = UnpackInputReport(c, report, items);
  if (ok != nullptr) *ok = result;
  return items;
}

TEST(UnpackInputReport, MouseButtonsAndSignedAxes) {
  // The first byte is the leading zero that an unnumbered report carries. The last byte, 0xF0, is
  // kept as rawValue and read as signed 8-bit for scaledValue: 240 - 256 = -16.
  auto items = Unpack(kBootMouse, {0x00, 0x05, 0x10, 0xF0});
  ASSERT_EQ(items.size(), 3u);
  ASSERT_TRUE(items[0].isButton);
  EXPECT_EQ(items[0].usagePage, 0x09);
  // The button item lists the pressed usages in its slots and fills the remaining slots with 0.
  EXPECT_EQ(items[0].usages, (std::vector<uint16_t>{1, 3, 0}));
  EXPECT_EQ(items[1].usage, 0x30);
  EXPECT_EQ(items[1].scaledValue, 16);
  EXPECT_EQ(items[2].usage, 0x31);
  EXPECT_EQ(items[2].rawValue, 0xF0u);
  EXPECT_EQ(items[2].scaledValue, -16);
  EXPECT_TRUE(items[2].isSet);
}

TEST(UnpackInputReport, KeyboardItemsKeepOnlyTheirOwnRange) {
  // The modifier item starts its range at 0xE0 and keeps 0xE1. The array bytes 0x04 and 0x05 go to
  // the second item, whose remaining slots are 0.
  auto items = Unpack(kBootKeyboard, {0x00, 0x02, 0x00, 0x04, 0x05, 0, 0, 0, 0});
  ASSERT_EQ(items.size(), 2u);
  // Both items share the keyboard page; each keeps the pressed usages within its range.
  EXPECT_EQ(items[0].usageMin, 0xE0);
  EXPECT_EQ(items[0].usages[0], 0xE1);
  EXPECT_EQ(items[0].usages[1], 0);
  EXPECT_EQ(items[1].usages[0], 0x04);
  EXPECT_EQ(items[1].usages[1], 0x05);
  EXPECT_EQ(items[1].usages[2], 0);
}

TEST(UnpackInputReport, ConsumerUsageAndReportIdFilter) {
  auto all = Concat({NumberedKeyboard(), kConsumerControl});
  // Report ID 3 selects the consumer collection, index 1. Its two value bytes are read low byte
  // first, 0x01 then 0x04, giving 0x0401.
  auto items = Unpack(all, {0x03, 0x01, 0x04}, 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].isSet);
  EXPECT_EQ(items[0].usages[0], 0x0401);

  // A report of another ID leaves the items untouched.
  auto other = Unpack(all, {0x01, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0}, 1);
  EXPECT_FALSE(other[0].isSet);
}

TEST(UnpackInputReport, ScalesByThePhysicalRange) {
  // The raw range 0 to 255 maps linearly onto -100 to 100: the two ends map to the two ends, and
  // 128 lands at 0.
  struct { uint8_t raw; int32_t scaled; } cases[] = {{0, -100}, {255, 100}, {128, 0}};
  for (auto c : cases) {
    auto items = Unpack(kScaledAxis, {0x00, c.raw});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].scaledValue, c.scaled) << int{c.raw};
  }
}

TEST(UnpackInputReport, ShortReportFailsWithoutReadingPastItsEnd) {
  bool ok = true;
  // Three bytes are one short of the mouse report, so decoding fails; an empty report fails too.
  Unpack(kBootMouse, {0x00, 0x01, 0x10}, 0, &ok);  // Y is missing
  EXPECT_FALSE(ok);
  auto items = Unpack(kBootMouse, {}, 0, &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vantor
