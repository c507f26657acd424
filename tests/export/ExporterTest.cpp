/*
 * Checks exports of a memory image as Intel HEX, S-record and binary files, against exact file
 * text or bytes worked out separately. The tests create an image in the shared state, place data
 * that is marked as written, and pass options to PlanExport, which answers with planned files or
 * an error text. WriteExport then turns an accepted plan into files and reports through its
 * result, the message sink and, where given, a progress object. The order matters: the image must
 * exist before data is placed, and the data before planning, because a plan can depend on which
 * bytes are written.
 */
#include "export/Exporter.h"

#include "load/ParallelTextLoad.h"
#include "sums/FillRange.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/TuningGuard.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon::test {
namespace {

// Holds the state, a temporary directory, the message sink and the last plan for one test.
// GoogleTest builds a new fixture for each test, so images and files do not carry over between
// tests, though they do between rounds of a loop inside one.
class Exporter : public ::testing::Test {
  protected:
    // The ASSERT needs a void function and leaves just this helper when it fails; the calling test
    // goes on.
    void Image(std::int64_t first, std::int64_t last) { ASSERT_TRUE(state.NewImage(first, last)); }
    // Writes bytes at address as a load would, marking them written.
    void Put(std::int64_t address, const std::vector<std::uint8_t>& bytes) {
        // The copy has no bounds check of its own: the whole of bytes must fit in the image from
        // address on. It must not be empty either, because the marked range includes its last
        // address and size 0 would put that below the first.
        std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
        state.Written.MarkWritten(address, address + static_cast<std::int64_t>(bytes.size()) - 1,
                                  "test");
    }
    // Both ends are included, so Fill(0x10, 0x12, 0xAA) sets and marks three bytes.
    void Fill(std::int64_t first, std::int64_t last, int data) {
        FillRange(state.Buffer, first, last, data);
        state.Written.MarkWritten(first, last, "test");
    }
    // Fields not set here keep the defaults of ExportOptions; tests change them on the returned
    // copy.
    ExportOptions Options(ObjectFormat format, std::int64_t first, std::int64_t last) const {
        ExportOptions o;
        o.format = format;
        o.first = first;
        o.last = last;
        return o;
    }
    // Plans and writes; the plan must be accepted.
    ExportResult Run(const ExportOptions& o, const std::string& name) {
        // The plan stays in the fixture after the call. These checks are EXPECTs, so even a
        // refused plan goes on to WriteExport and the caller still gets a result to look at.
        plan = PlanExport(state, o, dir.file(name));
        EXPECT_EQ(plan.error, "");
        ExportResult result = WriteExport(state, plan, sink);
        EXPECT_FALSE(result.failed) << result.error;
        // A successful export must also be a silent one: messages go to the sink, and none is
        // expected here.
        EXPECT_TRUE(sink.empty());
        return result;
    }
    std::string Text(const std::string& name) const { return ReadFileBytes(dir.file(name)); }

    SharedState state;
    TempDir dir;
    RecordingSink sink;
    ExportPlan plan;
};

TEST_F(Exporter, LinearHexAcrossOneMebibyteHasOnly04RecordsAndNoneAcross64KiB) {
    // The 32 bytes lie evenly around 0x100000, so they need two base records, 000F and 0010, each
    // followed by 16 bytes at offsets FFF0 and 0000.
    Image(0xF0000, 0x10FFFF);
    Fill(0xFFFF0, 0x10000F, 0x5A);
    const ExportResult r = Run(Options(ObjectFormat::IntelHex, 0xFFFF0, 0x10000F), "q.hex");
    // A record's checksum makes all its bytes add up to 0 modulo 256. The first one: 02 + 04 + 0F
    // = 15, and 100 - 15 = EB, all in hex.
    EXPECT_EQ(Text("q.hex"), ":02000004000FEB\r\n"
                             ":10FFF0005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A61\r\n"
                             ":020000040010EA\r\n"
                             ":100000005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A50\r\n"
                             ":00000001FF\r\n");
    ASSERT_EQ(r.files.size(), 1U);
    EXPECT_EQ(r.files[0].first, 0xFFFF0);
    EXPECT_EQ(r.files[0].last, 0x10000F);
}

TEST_F(Exporter, HexRecordsAreCutAt64KiBAndStartRecordsFollowTheAddressing) {
    Image(0, 0x2FFFF);
    // These 24 bytes cross 0x20000, so the record is cut there: 8 bytes at FFF8, then 16 at offset
    // 0 of the next block instead of a full first record.
    Fill(0x1FFF8, 0x2000F, 0x11);
    ExportOptions o = Options(ObjectFormat::IntelHex, 0x1FFF8, 0x2000F);
    o.hexAddressing = HexAddressing::Segment;
    // With segment addressing the start becomes a type 03 record of segment and offset: 1000:2345,
    // as 0x1000 * 16 + 0x2345 = 0x12345. The linear run below gets a type 05 record with the plain
    // 32-bit address instead.
    o.start = 0x12345;
    o.lineEnd = LineEnd::Lf;
    Run(o, "seg.hex");
    EXPECT_EQ(Text("seg.hex"), ":020000021000EC\n"
                               ":08FFF800111111111111111179\n"
                               ":020000022000DC\n"
                               ":1000000011111111111111111111111111111111E0\n"
                               ":040000031000234581\n"
                               ":00000001FF\n");

    o.hexAddressing = HexAddressing::Linear;
    o.start = 0x08000123;
    o.lineEnd = LineEnd::CrLf;
    // The single byte at 0 lies outside the filled range. Since writtenOnly is off it is exported
    // all the same, with the blank value FF.
    o.first = 0;
    o.last = 0;
    Run(o, "lin.hex");
    // The base record comes first even in block 0: a reader needs no default.
    EXPECT_EQ(Text("lin.hex"), ":020000040000FA\r\n"
                               ":01000000FF00\r\n"
                               ":0400000508000123CB\r\n"
                               ":00000001FF\r\n");
}

// One row of the table below: name labels the test, and expected is the complete text of the file.
struct SRecordCase {
    const char* name;
    SRecordType type;
    const char* expected;
};

class SRecordTypes : public Exporter, public ::testing::WithParamInterface<SRecordCase> {};

TEST_P(SRecordTypes, OneTypeWithItsEndRecordHeaderAndCount) {
    Image(0, 0xFFFF);
    Put(0x100, {0x12, 0x34, 0x56, 0x78});
    // The last address, 0x103, fits in 16 bits, which is why the Auto row gets S1. No start is
    // set, so the end records carry address 0.
    ExportOptions o = Options(ObjectFormat::SRecord, 0x100, 0x103);
    o.sRecordType = GetParam().type;
    o.header = "HDR";
    o.count = true;
    Run(o, "out.s");
    EXPECT_EQ(Text("out.s"), GetParam().expected);
}

// The same four bytes are written with addresses of 2, 3 and 4 bytes. The length byte counts
// address, data and checksum, so it grows 07, 08, 09, and the checksum, the complement of the sum,
// falls E3, E2, E1. The end record pairs with the data type: S9 with S1, S8 with S2, S7 with S3.
INSTANTIATE_TEST_SUITE_P(
    Types, SRecordTypes,
    ::testing::Values(SRecordCase{"auto_is_S1", SRecordType::Auto,
                                  "S00600004844521B\r\nS107010012345678E3\r\nS5030001FB\r\n"
                                  "S9030000FC\r\n"},
                      SRecordCase{"S2", SRecordType::S2,
                                  "S00600004844521B\r\nS20800010012345678E2\r\nS5030001FB\r\n"
                                  "S804000000FB\r\n"},
                      SRecordCase{"S3", SRecordType::S3,
                                  "S00600004844521B\r\nS3090000010012345678E1\r\nS5030001FB\r\n"
                                  "S70500000000FA\r\n"}),
    RowName());

TEST_F(Exporter, SRecordAutoTypeFollowsTheLastAddressAndTheEndCarriesTheStart) {
    // The first address would fit S1, but the last, 0x1000F, needs 24 bits. The type is chosen
    // once for the file, so the first record is S2 as well.
    Image(0xFFF0, 0x1000F);
    Fill(0xFFF0, 0x1000F, 0);
    ExportOptions o = Options(ObjectFormat::SRecord, 0xFFF0, 0x1000F);
    o.start = 0x0100;
    // Thirty-two data bytes, three of address and one checksum give the length 24 in S224. The one
    // record runs across 0x10000, where a HEX record would be cut.
    o.recordLength = 0x20;
    Run(o, "a.s");
    const std::string text = Text("a.s");
    EXPECT_EQ(text.substr(0, 10), "S22400FFF0"); // S2 from the first record on
    EXPECT_EQ(text.substr(text.size() - 14), "S804000100FA\r\n");
}

TEST_F(Exporter, WrittenOnlyLeavesGapsWithoutRecords) {
    Image(0, 0x2FFFF);
    Fill(0x10, 0x12, 0xAA);
    // This run crosses a 64 KiB boundary, so it takes two data records of two bytes, each after
    // its own base record, although nothing is missing between them.
    Fill(0x1FFFE, 0x20001, 0xBB);
    ExportOptions o = Options(ObjectFormat::IntelHex, 0, 0x2FFFF);
    o.writtenOnly = true;
    const ExportResult r = Run(o, "w.hex");
    EXPECT_EQ(Text("w.hex"), ":020000040000FA\r\n"
                             ":03001000AAAAAAEF\r\n"
                             ":020000040001F9\r\n"
                             ":02FFFE00BBBB8B\r\n"
                             ":020000040002F8\r\n"
                             ":02000000BBBB88\r\n"
                             ":00000001FF\r\n");
    // The gap does not split a HEX export into several files. The result gives the ends of the
    // data found, not of the range asked for, and counts data bytes alone: 3 + 2 + 2 = 7.
    ASSERT_EQ(r.files.size(), 1U);
    EXPECT_EQ(r.files[0].first, 0x10);
    EXPECT_EQ(r.files[0].last, 0x20001);
    EXPECT_EQ(r.files[0].bytes, 7);
}

TEST_F(Exporter, WrittenOnlyBinaryWritesOneFileARangeNamedAfterItsFirstAddress) {
    Image(0x08000000, 0x0800FFFF);
    Put(0x08000000, {1, 2});
    Put(0x08000002, {3}); // touching ranges of two loads are one range
    Put(0x08001000, {4});
    ExportOptions o = Options(ObjectFormat::Binary, 0x08000000, 0x0800FFFF);
    o.writtenOnly = true;
    // The range is moved so that its first address becomes 0x100. The file names use the moved
    // addresses: 0x08001000 is 0x1000 into the range and so becomes 00001100.
    o.to = 0x100;
    const ExportResult r = Run(o, "app.bin");
    ASSERT_EQ(r.files.size(), 2U);
    EXPECT_EQ(r.files[0].path, dir.file("app-00000100.bin"));
    EXPECT_EQ(r.files[1].path, dir.file("app-00001100.bin"));
    EXPECT_EQ(Text("app-00000100.bin"), std::string("\1\2\3"));
    EXPECT_EQ(Text("app-00001100.bin"), std::string("\4"));
    // Exactly the two range files may be there: no app.bin and no temporary file left over.
    EXPECT_EQ(dir.names().size(), 2U);
}

TEST_F(Exporter, NamesTakeTheSuffixBeforeTheExtension) {
    EXPECT_EQ(NameWithSuffix("/d/app.bin", "0"), "/d/app-0.bin");
    // A dot in a directory name is not an extension, so the suffix goes at the very end.
    EXPECT_EQ(NameWithSuffix("/d.x/app", "0"), "/d.x/app-0");
    EXPECT_EQ(NameWithSuffix("a.b.hex", "08000000"), "a.b-08000000.hex");
    // A leading dot belongs to the name and does not start an extension.
    EXPECT_EQ(NameWithSuffix("/d/.hex", "1"), "/d/.hex-1");
}

// What a ROM set's lane k must hold, worked out byte by byte: the range with
// its words reversed, then every N-th group of W bytes.
struct Lane {
    std::string bytes;
    std::set<std::int64_t> written; // offsets into the lane
};

// Builds the expected lanes without using the exporter. The range must hold a whole number of swap
// words, or the reversal would read past o.last, and swap, lanes and laneWidth must be at least 1.
std::vector<Lane> ExpectedLanes(const SharedState& s, const ExportOptions& o) {
    const std::int64_t size = o.last - o.first + 1;
    std::string swapped(static_cast<std::size_t>(size), '\0');
    std::vector<bool> written(static_cast<std::size_t>(size));
    for (std::int64_t p = 0; p < size; ++p) {
        // word is the start of the word that holds p, and from mirrors p inside it. With swap 4
        // and p = 5, word is 4 and from is 4 + (3 - 1) = 6. The written mark moves along with its
        // byte.
        const std::int64_t word = p / o.swap * o.swap;
        const std::int64_t from = word + (o.swap - 1 - (p - word));
        swapped[static_cast<std::size_t>(p)] = static_cast<char>(*s.Buffer.At(o.first + from));
        written[static_cast<std::size_t>(p)] = s.Written.IsWritten(o.first + from);
    }
    std::vector<Lane> lanes(static_cast<std::size_t>(o.lanes));
    for (std::int64_t p = 0; p < size; ++p) {
        // Groups are dealt to the lanes in turn. With 2 lanes of width 2, bytes 0-1 go to lane 0,
        // 2-3 to lane 1, and 4-5 to lane 0 again, at its offsets 2 and 3.
        const std::int64_t group = p / o.laneWidth;
        Lane& lane = lanes[static_cast<std::size_t>(group % o.lanes)];
        if (written[static_cast<std::size_t>(p)]) {
            // The mark is taken before the byte is appended, while the lane's size is still the
            // offset that byte will get.
            lane.written.insert(static_cast<std::int64_t>(lane.bytes.size()));
        }
        lane.bytes += swapped[static_cast<std::size_t>(p)];
    }
    return lanes;
}

TEST_F(Exporter, LanesAndSwapsMatchAByteByByteModel) {
    // The fixed seed makes every run go through the same rounds, so a round named in a failure can
    // be repeated.
    std::mt19937 random(7);
    const auto between = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 300; ++round) {
        Image(0x1000, 0x10FF);
        for (std::int64_t a = state.Buffer.First; a <= state.Buffer.Last; ++a) {
            *state.Buffer.At(a) = static_cast<std::uint8_t>(random());
        }
        for (int n = between(1, 6); n > 0; --n) {
            const int at = between(0, 0xF0);
            // The furthest mark is 0x1000 + 0xF0 + 12 = 0x10FC, still inside the image. Marks may
            // overlap or lie past the end of the exported range.
            state.Written.MarkWritten(0x1000 + at, 0x1000 + at + between(0, 12), "test");
        }
        ExportOptions o = Options(ObjectFormat::Binary, 0x1000, 0x1000 + 8 * between(1, 30) - 1);
        o.lanes = std::vector<int>{1, 2, 4, 8}[static_cast<std::size_t>(between(0, 3))];
        o.laneWidth =
            o.lanes == 8 ? 1 : std::vector<int>{1, 2}[static_cast<std::size_t>(between(0, 1))];
        o.swap = std::vector<int>{1, 2, 4, 8}[static_cast<std::size_t>(between(0, 3))];
        // Both values are powers of two, so the larger is a multiple of the smaller: a range of
        // whole units suits both the swap and the lanes. The start, 0x1000, is a multiple of every
        // unit that can come up.
        const std::int64_t unit =
            std::max<std::int64_t>(o.swap, std::int64_t{o.lanes} * o.laneWidth);
        o.last = o.first + (o.last - o.first + 1) / unit * unit - 1;
        if (o.last < o.first) {
            continue;
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": lanes " + std::to_string(o.lanes) +
                     " width " + std::to_string(o.laneWidth) + " swap " + std::to_string(o.swap));
        const std::vector<Lane> lanes = ExpectedLanes(state, o);

        // Whole lanes, as binaries.
        const ExportResult whole = Run(o, "rom.bin");
        // File k is compared with lane k below, so the counts must agree before either list is
        // indexed.
        ASSERT_EQ(whole.files.size(), lanes.size());
        for (std::size_t k = 0; k < lanes.size(); ++k) {
            EXPECT_EQ(ReadFileBytes(whole.files[k].path), lanes[k].bytes) << "lane " << k;
        }

        // Only their written bytes, as HEX read back by the loader.
        o.format = ObjectFormat::IntelHex;
        o.writtenOnly = true;
        o.verify = true;
        plan = PlanExport(state, o, dir.file("rom.hex"));
        std::set<std::int64_t> any;
        for (const Lane& lane : lanes) {
            any.insert(lane.written.begin(), lane.written.end());
        }
        // All marks may fall behind a short range, for instance at 0x1020 when it ends at 0x1007.
        // With nothing to write the plan must be refused, not come out empty without an error.
        if (any.empty()) {
            EXPECT_NE(plan.error, "");
            continue;
        }
        ASSERT_EQ(plan.error, "");
        for (const PlannedFile& f : plan.files) {
            std::set<std::int64_t> offsets;
            // Spans count in offsets into the lane and include both ends. The sets must be equal,
            // so a missing written byte fails as much as an extra blank one.
            for (const StreamSpan& s : f.spans) {
                for (std::int64_t j = s.lo; j <= s.hi; ++j) {
                    offsets.insert(j);
                }
            }
            EXPECT_EQ(offsets, lanes[static_cast<std::size_t>(f.lane)].written)
                << "lane " << f.lane;
        }
        const ExportResult r = WriteExport(state, plan, sink);
        EXPECT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.verified.size(), plan.files.size());
    }
}

struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(ExportOptions&);
    const char* says;
};

// Each row starts from the valid export that the test sets up, Intel HEX of 0xFFFF0-0x10000F, and
// breaks it. The message must name the offending value. Two examples of limits: moved to FFFFFFF0,
// the 32 bytes would end past 32 bits; and 0x110000 is one past the last address of the image.
const Refusal kRefusals[] = {
    {"segment_above_1mib", [](ExportOptions& o) { o.hexAddressing = HexAddressing::Segment; },
     "would hold data up to 0010000F"},
    {"segment_start_above_1mib",
     [](ExportOptions& o) {
         o.hexAddressing = HexAddressing::Segment;
         // The data is cut down to one byte below 1 MiB, so the start address is all that is left
         // to refuse.
         o.first = o.last = 0xFFFF0;
         o.start = 0x100000;
     },
     "the start address 00100000"},
    {"s1_too_small",
     [](ExportOptions& o) {
         o.format = ObjectFormat::SRecord;
         o.sRecordType = SRecordType::S1;
     },
     "S1 records cannot hold the address 0010000F"},
    {"s1_end_cannot_hold_start",
     [](ExportOptions& o) {
         o.format = ObjectFormat::SRecord;
         o.sRecordType = SRecordType::S2;
         // This takes 25 bits, one more than the 24-bit address of an S8 record.
         o.start = 0x01000000;
     },
     "S8 end record of S2 records cannot hold the start address 01000000"},
    {"s3_record_length_FB",
     [](ExportOptions& o) {
         o.format = ObjectFormat::SRecord;
         o.sRecordType = SRecordType::S3;
         // The length byte must also cover four address bytes and the checksum: FB + 4 + 1 = 100,
         // one over its limit of FF.
         o.recordLength = 0xFB;
     },
     "record length FB is too long for S3 records: at most FA"},
    {"s2_record_length_FC_auto",
     [](ExportOptions& o) {
         o.format = ObjectFormat::SRecord;
         // The type is left open here. The last address, 0x10000F, leads to S2, whose three
         // address bytes allow one data byte more than S3: FF - 3 - 1 = FB.
         o.recordLength = 0xFC;
     },
     "too long for S2 records: at most FB"},
    {"record_length_0", [](ExportOptions& o) { o.recordLength = 0; }, "1 to FF"},
    {"record_length_100", [](ExportOptions& o) { o.recordLength = 0x100; }, "1 to FF"},
    {"lanes_misaligned",
     [](ExportOptions& o) {
         o.lanes = 4;
         o.laneWidth = 2;
         // Gives 0xFFFFC, a multiple of 4 but not of the 4 * 2 = 8 bytes that one round of all
         // lanes takes.
         o.first = 0xFFFF8 + 4;
     },
     "4 lanes of 2-byte groups need a range that starts at a multiple of 8"},
    {"lanes_odd_size",
     [](ExportOptions& o) {
         o.lanes = 2;
         // Leaves 31 bytes, which two lanes cannot share evenly.
         o.last = 0x10000E;
     },
     "holds a multiple of 2 bytes"},
    {"swap_misaligned",
     [](ExportOptions& o) {
         o.swap = 8;
         o.first = 0xFFFF4;
     },
     "a swap of 8-byte words needs a range that starts at a multiple of 8"},
    {"nothing_written",
     [](ExportOptions& o) {
         o.writtenOnly = true;
         // This address is inside the image but before the filled part, so the range is valid and
         // merely has nothing written in it.
         o.first = o.last = 0xF0000;
     },
     "nothing is written in 000F0000-000F0000"},
    {"relocation_past_the_top", [](ExportOptions& o) { o.to = 0xFFFFFFF0; }, "past FFFFFFFF"},
    {"header_too_long",
     [](ExportOptions& o) {
         o.format = ObjectFormat::SRecord;
         // The header record has 255 countable bytes, of which two go to its address and one to
         // the checksum, leaving 252.
         o.header = std::string(253, 'h');
     },
     "at most 252"},
    {"range_outside_the_image", [](ExportOptions& o) { o.last = 0x110000; }, "not a range of"},
};

class Refusals : public Exporter, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, NameWhatCannotBeWrittenAndWriteNothing) {
    Image(0xF0000, 0x10FFFF);
    Fill(0xFFFF0, 0x10000F, 0x5A);
    ExportOptions o = Options(ObjectFormat::IntelHex, 0xFFFF0, 0x10000F);
    GetParam().change(o);
    // The refusal comes from planning alone; a refused plan must hold no files.
    const ExportPlan p = PlanExport(state, o, dir.file("x.hex"));
    EXPECT_NE(p.error.find(GetParam().says), std::string::npos) << p.error;
    EXPECT_TRUE(p.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Choices, Refusals, ::testing::ValuesIn(kRefusals), RowName());

TEST_F(Exporter, AReadOnlyTargetIsKeptAndNamedInTheMessage) {
    Image(0, 0xFF);
    const std::string path = dir.write("keep.hex", "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Permission bits do not stop a privileged user such as root, for whom the write would
    // succeed, so the test asks whether the file can really not be written.
    if (access(path.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running as a user who may write any file";
    }
    plan = PlanExport(state, Options(ObjectFormat::IntelHex, 0, 0xFF), path);
    const ExportResult r = WriteExport(state, plan, sink);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(sink.only().kind, MessageKind::WriteError);
    EXPECT_EQ(sink.only().file, path);
    EXPECT_EQ(ReadFileBytes(path), "old");
}

// Tells of every call and asks to stop at the stopAt-th one (0: never).
class CountingProgress : public WorkProgress {
  public:
    explicit CountingProgress(int stopAt) : stopAt_(stopAt) {}
    // The call is recorded before the comparison, so the count is at least 1 and a stopAt_ of 0
    // cannot match. False asks the export to stop, and just that one call gets it; a later one
    // would get true again.
    bool Going(std::int64_t done, std::int64_t total) override {
        calls.emplace_back(done, total);
        return static_cast<int>(calls.size()) != stopAt_;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;

  private:
    int stopAt_;
};

// A Cancel while a file is written leaves its old file as it was, or no file
// where there was none, and no temporary file beside it; in every format, the
// binary straight from the image and through a lane alike.
TEST_F(Exporter, ACancelledExportLeavesTheOldFileAndNoOther) {
    // 16 MiB and 64 KiB in all, an even number of bytes, as the row with two lanes needs.
    const std::int64_t last = (std::int64_t{16} << 20) + 0xFFFF;
    Image(0, last);
    Fill(0, last, 0x3C);
    struct Row {
        const char* name;
        ObjectFormat format;
        int lanes;
    };
    for (const Row& row :
         {Row{"c.hex", ObjectFormat::IntelHex, 1}, Row{"c.s", ObjectFormat::SRecord, 1},
          Row{"c.bin", ObjectFormat::Binary, 1}, Row{"lane.bin", ObjectFormat::Binary, 2}}) {
        SCOPED_TRACE(row.name);
        for (const bool old : {true, false}) {
            // A new directory for each case, so the listing at the end shows what this one export
            // left behind.
            TempDir here;
            ExportOptions o = Options(row.format, 0, last);
            o.lanes = row.lanes;
            plan = PlanExport(state, o, here.file(row.name));
            ASSERT_EQ(plan.error, "");
            // The path comes from the plan because two lanes make two files, whose names need not
            // be the row's own.
            const std::string path = plan.files.front().path;
            const std::string name = std::filesystem::path(path).filename().string();
            if (old) {
                here.write(name, "old");
            }
            // Stops at the very first report, before any file is complete.
            CountingProgress progress(1);
            const ExportResult r = WriteExport(state, plan, sink, &progress);
            // A cancel is a result of its own: not a failure, no message in the sink, and no file
            // listed as written.
            EXPECT_TRUE(r.cancelled);
            EXPECT_FALSE(r.failed);
            EXPECT_TRUE(r.files.empty());
            EXPECT_TRUE(sink.empty());
            const std::vector<std::string> left = here.names();
            if (old) {
                EXPECT_EQ(left, std::vector<std::string>{name});
                EXPECT_EQ(ReadFileBytes(path), "old");
            } else {
                EXPECT_TRUE(left.empty()) << left.front();
            }
        }
    }
}

// Without a Cancel the progress climbs to the data bytes of all files,
// twice over with their read-back.
TEST_F(Exporter, ProgressClimbsToEveryFilesBytes) {
    const test::TuningGuard guard;
    ParallelTextSettings().threshold = 0; // the read-back tells as it goes
    ParallelTextSettings().minProcessors = 1;
    ParallelTextSettings().batch = 0x10000;
    ParallelTextSettings().chunk = 0x1000;
    const std::int64_t last = (std::int64_t{1} << 20) - 1;
    Image(0, last);
    Fill(0, last, 0x3C);
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verified" : "written");
        ExportOptions o = Options(ObjectFormat::IntelHex, 0, last);
        // Each lane file holds half of the 1 MiB, so the steps from one file to the next fall at
        // multiples of 512 KiB.
        o.lanes = 2;
        o.verify = verify;
        CountingProgress progress(0);
        plan = PlanExport(state, o, dir.file("p.hex"));
        const ExportResult r = WriteExport(state, plan, sink, &progress);
        ASSERT_EQ(r.files.size(), 2U);
        ASSERT_FALSE(r.failed) << r.error;
        // More reports than the file boundaries alone would give, so progress is also told within
        // a file.
        ASSERT_GT(progress.calls.size(), 8U);
        const std::int64_t total = (last + 1) * (verify ? 2 : 1);
        // Read back, the first file's bytes (up to 512 KiB) are followed by
        // its read-back's (up to 1 MiB) before the second file is written.
        std::int64_t readBackTold = 0;
        for (std::size_t i = 1; i < progress.calls.size(); ++i) {
            EXPECT_LE(progress.calls[i - 1].first, progress.calls[i].first);
            EXPECT_EQ(progress.calls[i].second, total);
            // Adds 1 for each report strictly between 512 KiB and 1 MiB. When verifying, that
            // stretch is the first file's read-back; the ends are left out because finishing the
            // writing or the read-back could account for them. Without verifying it belongs to the
            // second file's writing, so the count is checked in the verified run alone.
            readBackTold +=
                progress.calls[i].first > (last + 1) / 2 && progress.calls[i].first < last + 1;
        }
        EXPECT_EQ(progress.calls.back().first, total);
        if (verify) {
            EXPECT_GT(readBackTold, 0);
        }
    }
}

TEST_F(Exporter, VerifyReadsEveryFileBack) {
    Image(0, 0x3FFFF);
    Fill(0x0FFFE, 0x10001, 0x01);
    Fill(0x30000, 0x3000F, 0x02);
    for (ObjectFormat f : kObjectFormats) {
        ExportOptions o = Options(f, 0, 0x3FFFF);
        o.writtenOnly = true;
        o.verify = true;
        o.lineEnd = LineEnd::Lf;
        // The format's name serves as the extension, so each format writes files of its own.
        const ExportResult r = Run(o, std::string("v.") + ObjectFormatName(f));
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            EXPECT_EQ(r.verified[i], r.files[i].path + ": verified " +
                                         std::to_string(r.files[i].bytes) + " bytes");
        }
        // Two separate written ranges make two binaries, of 4 and 16 bytes, while a text format
        // holds both in one file of 20.
        EXPECT_EQ(r.verified.size(), f == ObjectFormat::Binary ? 2U : 1U);
    }
}

// One-byte records whose text fills the first half of the file's buffer
// exactly: the start and end records then come right at its end, and each
// needs room of its own (under AddressSanitizer a write past it fails).
TEST_F(Exporter, StartAndEndRecordsAtTheEndOfTheBufferStayInIt) {
    Image(0, 0x7FFFF);
    // Blocks 2 and 6 get 0x8881 bytes and the other five one each, 69895 in all. One-byte records
    // take 15 characters and the seven base records 17, which makes 1048544, 32 short of 1 MiB.
    // The start and end records, 21 + 13 = 34, then run past that mark. Changing a range, the
    // record length or the line end loses this fit.
    for (std::int64_t block = 0; block < 7; ++block) {
        const std::int64_t at = block * 0x10000;
        Fill(at, block == 2 || block == 6 ? at + 0x8880 : at, static_cast<int>(0x11 * (block + 1)));
    }
    ExportOptions o = Options(ObjectFormat::IntelHex, 0, 0x68880);
    o.writtenOnly = true;
    o.recordLength = 1;
    // Address 0 is still a start address: setting it produces a start record, while leaving start
    // unset produces none.
    o.start = 0;
    o.verify = true;
    Run(o, "edge.hex");
    const std::string text = Text("edge.hex");
    EXPECT_EQ(text.substr(text.size() - 34), ":0400000500000000F7\r\n:00000001FF\r\n");
}

TEST_F(Exporter, ALargeMostlyBlankBinaryIsWarnedAbout) {
    // The size matters to the byte: this range is warned about, and the one below, exactly 64 MiB
    // and just as blank, is not.
    Image(0, (std::int64_t{64} << 20)); // one byte over 64 MiB
    Fill(0x300000, 0x300000, 0);
    const ExportOptions o = Options(ObjectFormat::Binary, 0, state.Buffer.Last);
    // Both exports are planned but not written, so no file of this size is produced.
    const ExportPlan p = PlanExport(state, o, "big.bin");
    ASSERT_EQ(p.warnings.size(), 1U);
    EXPECT_NE(p.warnings[0].find("67108865 bytes of which only 1 are written"), std::string::npos)
        << p.warnings[0];
    ExportOptions small = o;
    small.last = (std::int64_t{64} << 20) - 1;
    EXPECT_TRUE(PlanExport(state, small, "small.bin").warnings.empty());
}

} // namespace
} // namespace quillon::test
