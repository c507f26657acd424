/*
 * Drives the undo history with loads, fills, stores, clears and replays on a SharedState, and
 * holds what comes back against copies of the state. A change is made first, then History.Close
 * ends it as a step and tells whether it was kept; Undo and Redo then move over the closed steps.
 * Take turns a state into a Snapshot, so that two states compare with one ==. The random test
 * keeps its own stacks of snapshots beside the history and asks that the two agree, while the
 * other tests pin single rules: the memory a step takes, steps of many megabytes, the limit, and
 * groups.
 */
#include "image/UndoHistory.h"

#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "steps/StepReplay.h"
#include "sums/Checksum.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"
#include "sums/ClearRange.h"
#include "sums/FillGaps.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Everything an undo must give back, by value.
struct Snapshot {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> ranges;
    std::vector<std::string> overlaps;
    std::vector<std::string> lines;
    std::vector<std::string> sources;
    // Held beside the list because the two can differ: the list keeps at most kMaxOverlaps of one
    // load, while the count goes on.
    std::uint64_t overlapCount = 0;
    StepLog steps;

    // Compares member by member, so a new field joins the check by itself, provided its type has
    // an == of its own.
    bool operator==(const Snapshot&) const = default;
};

// The values pass through C varargs, so each must match its format exactly; callers cast or brace
// them for that reason. Text over 159 characters is cut. The longest one here, an overlap, comes
// to 104 at most: two addresses of 16 digits, seven numbers of 10, and 2 separators of the
// addresses among the rest.
std::string Text(const char* format, auto... values) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

Snapshot Take(const SharedState& state) {
    Snapshot s;
    // Copied out, so that later writes to the image do not reach a snapshot already taken.
    s.bytes.assign(state.Buffer.Bytes.data(), state.Buffer.Bytes.data() + state.Buffer.Size);
    const WrittenRanges& w = state.Written;
    for (const WrittenRange& r : w.Ranges()) {
        // The source goes in as its number, not its name, so a redo has to give a load the same
        // SourceId it had before.
        s.ranges.push_back(Text("%llx-%llx %u %u-%u", static_cast<long long>(r.first),
                                static_cast<long long>(r.last), r.source, r.firstLine, r.lastLine));
    }
    for (const Overlap& o : w.Overlaps()) {
        s.overlaps.push_back(Text("%llx-%llx %u %u-%u over %u %u-%u",
                                  static_cast<long long>(o.first), static_cast<long long>(o.last),
                                  o.source, o.firstLine, o.lastLine, o.earlier, o.earlierFirstLine,
                                  o.earlierLastLine));
    }
    for (const LineRun& l : w.Lines().Runs()) {
        s.lines.push_back(Text("%llx-%llx %u/%u/%u", static_cast<long long>(l.first),
                               static_cast<long long>(l.last), l.line, unsigned{l.length},
                               unsigned{l.phase}));
    }
    // Walks the ids from 0 up to NextSource, so the number of sources is compared too: undoing a
    // step that added a source must take that source away again.
    for (SourceId i = 0; i < w.NextSource(); ++i) {
        s.sources.push_back(std::to_string(static_cast<int>(w.Source(i).kind)) + w.Source(i).name);
    }
    s.overlapCount = w.OverlapCount();
    s.steps = state.Steps;
    return s;
}

// An Intel HEX record of bytes at a 16-bit address.
std::string HexRecord(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    // The count has two digits, so at most 255 bytes fit one record; the callers here give 40 or
    // fewer.
    std::string line = Text(":%02X%04X00", static_cast<unsigned>(bytes.size()), address & 0xFFFF);
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8 & 0xFF) + (address & 0xFF);
    for (const std::uint8_t b : bytes) {
        line += Text("%02X", unsigned{b});
        sum += b;
    }
    // The checksum brings the sum of all the record's bytes to 0 modulo 256. For {1, 2, 3} at
    // 0x1000 the sum is 3 + 0x10 + 0 + 6 = 0x19, so the record ends in E7. The outer mask matters
    // when the sum is already a multiple of 256: 0x100 becomes 00 and not three digits.
    return line + Text("%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

// The window is 0x800 bytes, small enough that random steps keep landing on each other's bytes.
constexpr std::int64_t kFirst = 0x1000;
constexpr std::int64_t kLast = 0x17FF;

class UndoHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.NewImage(kFirst, kLast));
        // Asked for once only: tests that make another image later do not call it again and still
        // have their steps recorded.
        state.KeepHistory();
    }

    void Load(const std::string& name, const std::string& text, std::int64_t first = kFirst,
              std::int64_t last = kLast, std::int64_t offset = 0) {
        // The path and the offset are handed to the loader through the state, so both must be set
        // before the call, and both stay there after it.
        state.LoadFilePath = temp.write(name, text);
        state.LoadOffset = offset;
        LoadObjectFile(state, sink, first, last, name);
        // Cleared whatever the load came to, so a failed load does not show here; the tests look
        // at the state it left.
        state.ErrorFlag = kErrorNone;
    }
    // False when refused (the address inside the range).
    bool StoreCrc(std::int64_t first, std::int64_t last, std::int64_t at) {
        // Found by name and dereferenced at once, so the catalogue must hold this name. Its value
        // is 16 bits wide and takes two bytes at the address.
        const ChecksumAlgorithm crc = *FindChecksumAlgorithm("CRC-16/XMODEM");
        const std::uint64_t value = ComputeChecksum(state.Buffer, first, last, crc);
        // StoreChecksum returns something that tests true when it refuses, hence the negation.
        return !StoreChecksum(state, at, value, crc, ByteOrder::BigEndian, first, last);
    }

    test::TempDir temp;
    test::RecordingSink sink;
    SharedState state;
};

// Every kind of step, in random sequences with undo and redo between them,
// held against copies of the whole image taken before and after each step:
// an undo gives back exactly the state before, a redo exactly the one after,
// and the history never holds more than its limit.
TEST_F(UndoHistoryTest, RandomStepsUndoneAndRedoneGiveBackEveryPartExactly) {
    // The fixed seed repeats the same sequence with one build. Another standard library may map
    // the numbers differently, and calls with two picks among their arguments may evaluate them in
    // another order, so an op number from a failure belongs to the build that printed it.
    std::mt19937 rng(20270104);
    const auto pick = [&](std::int64_t low, std::int64_t high) {
        // Both ends are included.
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
    };
    // Counts on through all the runs, so each load gets a file name of its own and does not write
    // over a file that an earlier step still refers to.
    int files = 0;
    // Records anywhere, in any order, some past the window.
    const auto hexText = [&] {
        std::string text;
        const int records = static_cast<int>(pick(1, 12));
        for (int r = 0; r < records; ++r) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pick(1, 40)));
            for (std::uint8_t& b : bytes) {
                // At least a quarter of the bytes are FF, the value of an unwritten byte: writing
                // one there changes no byte of the image but still marks it written.
                b = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0xFF : pick(0, 255));
            }
            // A record of 40 bytes at 0x0FF0 runs to 0x1017 and so crosses the start of the
            // window.
            text += HexRecord(static_cast<std::uint32_t>(pick(0x0F00, 0x1820)), bytes);
        }
        return text + ":00000001FF\r\n";
    };
    // TI-TXT sections anywhere, in any order.
    const auto tiText = [&] {
        std::string text;
        for (int s = static_cast<int>(pick(1, 3)); s > 0; --s) {
            text += Text("@%04X\n", static_cast<unsigned>(pick(0x0F80, 0x17F0)));
            // Counting down puts the line ends where n is 33, 17 and 1, so the section's last byte
            // always ends its line. With 40 bytes the lines hold 8, 16 and 16.
            for (int n = static_cast<int>(pick(1, 40)); n > 0; --n) {
                text +=
                    Text("%02X%c", static_cast<unsigned>(pick(0, 255)), n % 16 == 1 ? '\n' : ' ');
            }
            text += '\n';
        }
        return text + "q\n";
    };
    const auto binText = [&] {
        std::string bin(static_cast<std::size_t>(pick(1, 700)), '\0');
        for (char& c : bin) {
            c = static_cast<char>(pick(0, 255));
        }
        return bin;
    };
    for (int run = 0; run < 12; ++run) {
        ASSERT_TRUE(state.NewImage(kFirst, kLast));
        // Some runs with a limit small enough that old steps go.
        const std::uint64_t limit = run % 3 == 2 ? 3000 : UndoHistory::kDefaultLimit;
        state.History.SetLimit(limit);
        // These mirror the history as two stacks: the back of past is what the next undo must
        // give, the back of future what the next redo must give. The name vectors move in step
        // with them, and now is the state at present.
        std::vector<Snapshot> past;   // the state before each step that can be undone
        std::vector<Snapshot> future; // the state after each step that can be redone
        std::vector<std::string> pastNames;
        std::vector<std::string> futureNames;
        Snapshot now = Take(state);
        for (int op = 0; op < 60; ++op) {
            const std::int64_t kind = pick(0, 14);
            if (kind <= 1) {
                const bool undone = state.History.Undo();
                ASSERT_EQ(undone, !past.empty()) << "op " << op;
                if (undone) {
                    // The state being left is what a redo must bring back, so it is saved before
                    // now is taken anew.
                    future.push_back(now);
                    now = Take(state);
                    ASSERT_EQ(now, past.back()) << "undo at op " << op;
                    past.pop_back();
                    futureNames.push_back(pastNames.back());
                    pastNames.pop_back();
                }
                continue;
            }
            if (kind == 2) {
                const bool redone = state.History.Redo();
                ASSERT_EQ(redone, !future.empty()) << "op " << op;
                if (redone) {
                    // The step just redone is the next one to undo, so its name has moved to the
                    // undo side.
                    ASSERT_EQ(state.History.UndoName(), futureNames.back());
                    past.push_back(now);
                    now = Take(state);
                    ASSERT_EQ(now, future.back()) << "redo at op " << op;
                    future.pop_back();
                    pastNames.push_back(futureNames.back());
                    futureNames.pop_back();
                }
                continue;
            }
            // Each case sets the name the history must report for its step. A case that uses
            // continue skips both the snapshot and Close, which holds only as long as it has
            // changed nothing: a refused call must leave the state untouched.
            std::string name;
            switch (kind) {
            case 3:
            case 4: {
                name = "f" + std::to_string(files++) + ".hex";
                const std::int64_t first = pick(kFirst, kLast);
                Load(name, hexText(), first, pick(first, kLast));
                name.insert(0, "Load ");
                break;
            }
            case 5: {
                name = "b" + std::to_string(files++) + ".bin";
                Load(name, binText(), kFirst, kLast, pick(0, 0x700));
                name.insert(0, "Load ");
                break;
            }
            case 6:
                // The two ends are picked apart from each other, so the first may lie above the
                // last; the store then wraps around the end of the image.
                StoreBlock(state, pick(kFirst, kLast), pick(kFirst, kLast),
                           static_cast<int>(pick(0, 255)));
                name = "Block Store";
                break;
            case 7: {
                const std::int64_t first = pick(kFirst, kLast);
                FillGaps(state, first, pick(first, kLast), static_cast<int>(pick(0, 255)));
                name = "Fill Gaps";
                break;
            }
            case 8: {
                const std::int64_t first = pick(kFirst, kLast - 2);
                // The range ends by kLast - 2 and the address by kLast - 1, so the two bytes of
                // the CRC fit in the image and there is room outside the range.
                if (!StoreCrc(first, pick(first, kLast - 2), pick(kFirst, kLast - 1))) {
                    continue;
                }
                name = "Checksum Store";
                break;
            }
            case 9: {
                const std::int64_t first = pick(kFirst, kLast);
                ClearRange(state, first, pick(first, std::min(kLast, first + 0x300)));
                name = "Clear Range";
                break;
            }
            case 10: {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pick(1, 300)));
                for (std::uint8_t& b : bytes) {
                    b = static_cast<std::uint8_t>(pick(0, 255));
                }
                if (PutBytes(state, pick(kFirst, kLast), bytes)) {
                    continue; // past the end
                }
                name = "Put";
                break;
            }
            case 11: {
                const std::int64_t first = pick(kFirst, kLast);
                const std::vector<std::uint8_t> pattern{static_cast<std::uint8_t>(pick(0, 255)),
                                                        static_cast<std::uint8_t>(pick(0, 255))};
                // The range may be a single byte, shorter than the pattern, or of odd length, and
                // must be accepted all the same.
                ASSERT_FALSE(FillPattern(state, first, pick(first, kLast), pattern));
                name = "Pattern Fill";
                break;
            }
            case 13: {
                name = "t" + std::to_string(files++) + ".txt";
                state.LoadFilePath = temp.write(name, tiText());
                // An earlier binary load may have left an offset of up to 0x700 in the state.
                state.LoadOffset = 0;
                LoadObjectFileAs(state, sink, kFirst, kLast, name, LoadFormat::TiTxt);
                state.ErrorFlag = kErrorNone;
                name.insert(0, "Load ");
                break;
            }
            case 12:
                if (pick(0, 3) != 0) {
                    continue; // Buffer Clear and Reload lose much: seldom
                }
                state.ClearImage();
                name = "Buffer Clear";
                break;
            default:
                if (pick(0, 2) != 0 || state.Steps.Files().empty()) {
                    continue;
                }
                // One of the files rebuilt with other contents, and the image made again.
                const std::vector<std::string> loaded = state.Steps.Files();
                const std::string& path =
                    loaded[static_cast<std::size_t>(pick(0, std::ssize(loaded) - 1))];
                // Written under the same file name, so the logged step reads the new contents. The
                // suffix, given when the file was first made, keeps them in the format that step
                // expects.
                temp.write(std::filesystem::path(path).filename().string(),
                           path.ends_with(".hex")   ? hexText()
                           : path.ends_with(".txt") ? tiText()
                                                    : binText());
                // However many steps are run again, the history takes the whole rebuild as one
                // step.
                ReplaySteps(state, sink);
                name = "Reload";
                break;
            }
            const Snapshot before = now;
            now = Take(state);
            const UndoHistory::Closed closed = state.History.Close();
            if (!closed.added) {
                // Only a step that changed nothing, or one too large to keep.
                ASSERT_TRUE(closed.tooLarge || now == before) << name << " at op " << op;
                if (closed.tooLarge) {
                    // A step too large to keep takes the whole history with it, undo and redo
                    // alike, so the mirrors are emptied too.
                    ASSERT_GT(closed.needed, limit);
                    past.clear();
                    pastNames.clear();
                    future.clear();
                    futureNames.clear();
                }
                // A step that changed nothing leaves the history as it was. The future stays as
                // well, so a redo is still possible after it.
                ASSERT_EQ(state.History.StepsDone(), past.size());
                continue;
            }
            ASSERT_EQ(state.History.UndoName(), name);
            past.push_back(before);
            pastNames.push_back(name);
            // A new step ends what could be redone.
            future.clear();
            futureNames.clear();
            // The oldest steps go first when the limit is reached.
            ASSERT_LE(state.History.StepsDone(), past.size());
            // The history tells only how many steps remain, so the difference is what it dropped:
            // with 8 in past and 6 done, the first two go. The check above keeps this unsigned
            // subtraction from wrapping.
            const auto dropped =
                static_cast<std::ptrdiff_t>(past.size() - state.History.StepsDone());
            past.erase(past.begin(), past.begin() + dropped);
            pastNames.erase(pastNames.begin(), pastNames.begin() + dropped);
            ASSERT_LE(state.History.Memory(), limit);
        }
        // Everything undone, then everything redone.
        while (!past.empty()) {
            ASSERT_EQ(state.History.UndoName(), pastNames.back());
            ASSERT_TRUE(state.History.Undo());
            future.push_back(now);
            now = Take(state);
            ASSERT_EQ(now, past.back());
            past.pop_back();
            futureNames.push_back(pastNames.back());
            pastNames.pop_back();
        }
        // Together with the loop this shows that the history held exactly as many steps as past
        // did.
        ASSERT_FALSE(state.History.CanUndo());
        // Steps undone before the ops ended are still in future, so this may go on beyond the
        // state the loop above started from.
        while (!future.empty()) {
            ASSERT_EQ(state.History.RedoName(), futureNames.back());
            futureNames.pop_back();
            ASSERT_TRUE(state.History.Redo());
            now = Take(state);
            ASSERT_EQ(now, future.back());
            future.pop_back();
        }
        ASSERT_FALSE(state.History.CanRedo());
    }
}

// A step keeps the bytes it changed, not the image: a load counts the bytes
// it wrote, one byte stored into the loaded range then costs a chunk.
TEST_F(UndoHistoryTest, AStepHoldsWhatItChangedNotTheImage) {
    ASSERT_TRUE(state.NewImage(0, 0xFFFFF));
    Load("big.bin", std::string(0x80000, '\x12'), 0, 0xFFFFF);
    state.History.Close();
    const std::uint64_t loaded = state.History.Memory();
    // Half of the 1 MiB image is loaded: its 0x80000 bytes must be counted, with less than 4096
    // more for everything else.
    EXPECT_GE(loaded, 0x80000u);
    EXPECT_LT(loaded, 0x80000u + 4096);
    StoreBlock(state, 0x40000, 0x40000, 0x34);
    state.History.Close();
    // Unsigned, so a total that fell below the earlier one would wrap to a huge number and fail as
    // well.
    EXPECT_LT(state.History.Memory() - loaded, 4096u);
    ASSERT_TRUE(state.History.Undo());
    ASSERT_TRUE(state.History.Undo());
    EXPECT_EQ(state.Written.BytesWritten(), 0);
    EXPECT_EQ(*state.Buffer.At(0x40000), 0xFF);
    ASSERT_TRUE(state.History.Redo());
    ASSERT_TRUE(state.History.Redo());
    // The neighbour of the stored byte shows that redoing the store touched only its own address.
    EXPECT_EQ(*state.Buffer.At(0x3FFFF), 0x12);
    EXPECT_EQ(*state.Buffer.At(0x40000), 0x34);
}

// Steps of many megabytes move their bytes in parts over the threads: a
// load over half of another, undone and redone, gives back both exactly.
TEST_F(UndoHistoryTest, LargeStepsComeBackExactly) {
    ASSERT_TRUE(state.NewImage(0, (48 << 20) - 1));
    std::mt19937 rng(7);
    std::string bytes(std::size_t{24} << 20, '\0');
    for (char& c : bytes) {
        // Random contents, so that a part put back in the wrong place does not pass for the right
        // one.
        c = static_cast<char>(rng());
    }
    const Snapshot empty = Take(state);
    Load("a.bin", bytes, 0, (48 << 20) - 1, 1 << 20);
    ASSERT_TRUE(state.History.Close().added);
    const Snapshot one = Take(state);
    std::reverse(bytes.begin(), bytes.end());
    // The first load covers 1 to 25 MiB and this one 13 to 37 MiB, so 12 MiB of each are shared.
    // Undoing it must restore the first load's bytes there and unwritten ones above 25 MiB.
    Load("b.bin", bytes, 0, (48 << 20) - 1, 13 << 20);
    ASSERT_TRUE(state.History.Close().added);
    const Snapshot two = Take(state);
    ASSERT_TRUE(state.History.Undo());
    EXPECT_EQ(Take(state), one);
    ASSERT_TRUE(state.History.Undo());
    EXPECT_EQ(Take(state), empty);
    ASSERT_TRUE(state.History.Redo());
    EXPECT_EQ(Take(state), one);
    ASSERT_TRUE(state.History.Redo());
    EXPECT_EQ(Take(state), two);
}

// Too large a step starts the history anew and says by how much; the steps
// after it are undone as before.
TEST_F(UndoHistoryTest, AStepOverTheLimitStartsANewHistory) {
    Load("a.hex", HexRecord(0x1000, {1, 2, 3}) + ":00000001FF\r\n");
    EXPECT_TRUE(state.History.Close().added);
    state.History.SetLimit(1024);
    Load("b.bin", std::string(0x800, '\x55'));
    const UndoHistory::Closed large = state.History.Close();
    EXPECT_FALSE(large.added);
    EXPECT_TRUE(large.tooLarge);
    EXPECT_GT(large.needed, 0x800u);
    // The small first load can no longer be undone either, though it was kept before.
    EXPECT_FALSE(state.History.CanUndo());

    StoreBlock(state, 0x1000, 0x1000, 0x01);
    EXPECT_TRUE(state.History.Close().added);
    ASSERT_TRUE(state.History.Undo());
    // The large load itself stays in the image; only the way back before it is gone.
    EXPECT_EQ(*state.Buffer.At(0x1000), 0x55);
    EXPECT_FALSE(state.History.CanUndo());

    // Replacing more written bytes than the limit: not kept either (nor
    // captured beyond it), and the step after it is undone exactly.
    state.History.Redo();
    Load("c.bin", std::string(0x800, '\x66'));
    const UndoHistory::Closed over = state.History.Close();
    EXPECT_TRUE(over.tooLarge);
    EXPECT_GE(over.needed, 0x800u);
    EXPECT_FALSE(state.History.CanUndo());
    StoreBlock(state, 0x1001, 0x1001, 0x02);
    state.History.Close();
    ASSERT_TRUE(state.History.Undo());
    EXPECT_EQ(*state.Buffer.At(0x1001), 0x66);
    EXPECT_EQ(*state.Buffer.At(0x1000), 0x66);
}

// Steps closed into one group (typing that carries on) go and come back
// together; a new image starts a new history.
TEST_F(UndoHistoryTest, AGroupIsUndoneWholeAndANewImageForgetsTheSteps) {
    StoreBlock(state, 0x1000, 0x1000, 0x01);
    // The name given here replaces the step's own, and the returned group is what later steps pass
    // to join this one.
    const std::uint64_t group = state.History.Close("Typing").group;
    StoreBlock(state, 0x1001, 0x1001, 0x02);
    EXPECT_EQ(state.History.Close("Typing", group).group, group);
    StoreBlock(state, 0x1002, 0x1002, 0x03);
    state.History.Close("Typing", group);
    // Steps are counted one by one even within a group, yet the single undo below takes back all
    // three.
    EXPECT_EQ(state.History.StepsDone(), 3u);
    ASSERT_TRUE(state.History.Undo());
    EXPECT_FALSE(state.History.CanUndo());
    // The step log goes back with the bytes, so a replay after the undo would not store them
    // again.
    EXPECT_TRUE(state.Steps.steps().empty());
    EXPECT_EQ(state.History.RedoName(), "Typing");
    ASSERT_TRUE(state.History.Redo());
    EXPECT_EQ(state.Steps.steps().size(), 3u);
    // A group ended by another step is not joined again.
    FillGaps(state, kFirst, kLast, 0);
    state.History.Close();
    StoreBlock(state, 0x1003, 0x1003, 0x04);
    EXPECT_NE(state.History.Close("Typing", group).group, group);

    ASSERT_TRUE(state.NewImage(0, 0xFF));
    EXPECT_FALSE(state.History.CanUndo());
    // With nothing to undo the call just returns false.
    EXPECT_FALSE(state.History.Undo());
}

} // namespace
} // namespace quillon
